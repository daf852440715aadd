// Thousands of damaged copies of the fixtures (cut short, bytes flipped, counts changed, lines
// dropped, doubled or spliced from another file) through both readers: nothing crashes, and
// whatever is given back keeps the readers' promises.

#include "ImportFixtures.h"
#include "formats/TabImportFile.h"
#include "platform/core/Text.h"

#include <QDirIterator>
#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

QList<QByteArray> seeds()
{
    QList<QByteArray> out;
    QDirIterator it(importData(QString()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << fixtureBytes(it.next().mid(importData(QString()).size()));
    return out;
}

const char* const kNumbers[] = {"-1", "0", "1", "3", "4", "5", "7", "1000", "2147483648", "4294967297",
                                "9223372036854775808", "99999999999999999999", "1e308", "-1e308", "nan",
                                "inf", "3.5", "-0", "", "0x10", " 3", "7e"};

class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) {}

    size_t below(size_t n) { return n == 0 ? 0 : size_t(random_() % n); }

    QByteArray mutate(QByteArray bytes, const QByteArray& other)
    {
        const int steps = 1 + int(below(3));
        for (int s = 0; s < steps; ++s) {
            switch (below(6)) {
            case 0:  // cut short
                bytes.truncate(qsizetype(below(size_t(bytes.size()) + 1)));
                break;
            case 1:  // flip bits
                for (int k = 0, n = 1 + int(below(8)); k < n && !bytes.isEmpty(); ++k)
                    bytes[qsizetype(below(size_t(bytes.size())))] ^= char(1 << below(8));
                break;
            case 2:  // change the counts, wherever the layout puts them
                bytes = editLines(bytes, [&](QStringList& lines) {
                    const bool doubled = lines.size() > 1 && lines[1].isEmpty();
                    for (int line : {21, 22})
                        if (below(2)) {
                            const qsizetype at = doubled ? 2 * line : line;
                            if (at < lines.size())
                                lines[at] = QString::fromLatin1(kNumbers[below(std::size(kNumbers))]);
                        }
                });
                break;
            case 3:  // drop or double a run of lines
                bytes = editLines(bytes, [&](QStringList& lines) {
                    if (lines.isEmpty())
                        return;
                    const qsizetype at = qsizetype(below(size_t(lines.size())));
                    const qsizetype n = std::min<qsizetype>(1 + qsizetype(below(4)), lines.size() - at);
                    if (below(2))
                        lines.remove(at, n);
                    else
                        for (qsizetype k = 0; k < n; ++k)
                            lines.insert(at, lines[at + n - 1]);
                });
                break;
            case 4:  // a line of a random number anywhere
                bytes = editLines(bytes, [&](QStringList& lines) {
                    if (!lines.isEmpty())
                        lines[qsizetype(below(size_t(lines.size())))] =
                            QString::fromLatin1(kNumbers[below(std::size(kNumbers))]);
                });
                break;
            default:  // the start of one file and the end of another
                bytes = bytes.left(qsizetype(below(size_t(bytes.size()) + 1))) +
                        other.mid(qsizetype(below(size_t(other.size()) + 1)));
                break;
            }
        }
        return bytes;
    }

private:
    template <typename Edit>
    static QByteArray editLines(const QByteArray& bytes, Edit edit)
    {
        QStringList lines = SplitLines(DecodeText(bytes));
        edit(lines);
        return (lines.join(u'\n') + u'\n').toUtf8();
    }

    std::mt19937 random_;
};

void checkRemote(const QByteArray& bytes, std::map<RemoteFileReading::Outcome, int>& seen)
{
    using O = RemoteFileReading::Outcome;
    const RemoteFileReading r = ReadRemoteRegistration(bytes, kEvent);
    ++seen[r.outcome];
    ASSERT_NE(r.outcome, O::Unreadable);  // only an item of a folder can be unreadable
    ASSERT_EQ(r.reason.isEmpty(), r.outcome != O::Damaged) << r.reason.toStdString();
    if (r.outcome != O::Registration) {
        ASSERT_TRUE(r.registration.director.isEmpty());
        ASSERT_TRUE(r.registration.students.isEmpty());
        return;
    }
    const RemoteRegistration& reg = r.registration;
    ASSERT_EQ(reg.director.size(), 15);
    // Every value the reader gave came from a line of its own: 23 lines before the values,
    // five fixed values and the extras per student, the closing line.
    const qsizetype lines = SplitLines(DecodeText(bytes)).size();
    const qsizetype extras = reg.students.isEmpty() ? 0 : reg.students.first().extras.size();
    ASSERT_LE(23 + reg.students.size() * (5 + extras) + 1, lines);
    for (const RemoteStudent& s : reg.students) {
        ASSERT_EQ(s.extras.size(), extras);
        for (const QString& v : QStringList{s.firstName, s.lastName, s.grade, s.category, s.earlyLate} + s.extras)
            ASSERT_FALSE(v.contains(u'\n') || v.contains(u'\r'));
    }
}

void checkTab(const QByteArray& bytes)
{
    const TabFileReading r = ReadTabBytes(bytes);
    if (!r.ok()) {
        ASSERT_EQ(r.table.rowCount(), 0);
        return;
    }
    const TabTable& t = r.table;
    ASSERT_EQ(t.rowCount(), std::max<qsizetype>(1, SplitLines(DecodeText(bytes)).size()));
    ASSERT_GE(t.columnCount, 1);
    ASSERT_LE(t.columnCount, kTabFileMaxFields);
    for (const QStringList& row : t.rows) {
        ASSERT_LE(row.size(), t.columnCount);
        for (const QString& field : row) {
            ASSERT_EQ(field, field.trimmed());
            ASSERT_FALSE(field.contains(u'\t') || field.contains(u'\n') || field.contains(u'\r'));
        }
    }
    TabTable dropped = t;
    DropTrailingBlankRows(dropped);
    ASSERT_TRUE(dropped.rowCount() == 0 || !dropped.isBlankRow(dropped.rowCount() - 1));
}

TEST(MutatedFiles, ReadersSurviveThousandsOfDamagedFixtures)
{
    const QList<QByteArray> inputs = seeds();
    ASSERT_GE(inputs.size(), 20);
    Mutator mutator(1402);
    std::map<RemoteFileReading::Outcome, int> seen;
    for (int round = 0; round < 20000; ++round) {
        const QByteArray& seed = inputs[qsizetype(mutator.below(size_t(inputs.size())))];
        const QByteArray& other = inputs[qsizetype(mutator.below(size_t(inputs.size())))];
        const QByteArray bytes = mutator.mutate(seed, other);
        checkRemote(bytes, seen);
        checkTab(bytes);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "round " << round << ", input " << bytes.toBase64().constData();
            return;
        }
    }
    // The damage reached every branch of the remote reader, not only the marker test.
    for (auto o : {RemoteFileReading::Outcome::Registration, RemoteFileReading::Outcome::NotDataFile,
                   RemoteFileReading::Outcome::OtherEvent, RemoteFileReading::Outcome::Damaged})
        EXPECT_GT(seen[o], 100) << outcomeName(o) << " " << seen[o];
}

} // namespace
