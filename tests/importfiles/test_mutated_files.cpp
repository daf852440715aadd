// Thousands of damaged copies of the fixtures (cut short, bytes flipped, counts changed, lines
// dropped, doubled or spliced from another file) through both readers: nothing crashes, and
// whatever is given back keeps the promises the fuzz target checks (fuzz/ImportFilesFuzz.h).

#include "ImportFixtures.h"
#include "fuzz/ImportFilesFuzz.h"
#include "platform/core/Text.h"

#include <QDirIterator>
#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Feeds randomly damaged fixtures to the import readers and stops at the first input that breaks a
// promise. The test loads the fixtures once and draws two per round; the mutator damages the first
// and takes from the second only when it splices. ImportFilesBreach then returns the broken
// promise, or an empty string, and the outcome that is tallied. All choices come from one
// generator, so adding or reordering a draw changes the inputs that follow.
QList<QByteArray> seeds()
{
    QList<QByteArray> out;
    QDirIterator it(importData(QString()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // The iterator yields paths under the fixture root, while fixtureBytes takes them relative to
    // it, so the root's length is cut off the front.
    while (it.hasNext())
        out << fixtureBytes(it.next().mid(importData(QString()).size()));
    return out;
}

// Several sit just past an integer limit: 2147483648 is 2^31, 9223372036854775808 is 2^63, and
// 4294967297 is 2^32 + 1, which would pass for 1 if cut to 32 bits.
const char* const kNumbers[] = {"-1", "0", "1", "3", "4", "5", "7", "1000", "2147483648", "4294967297",
                                "9223372036854775808", "99999999999999999999", "1e308", "-1e308", "nan",
                                "inf", "3.5", "-0", "", "0x10", " 3", "7e"};

class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) {}

    // Gives 0 to n - 1. Zero is answered apart because a remainder by zero is undefined.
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
                // An earlier step may have left nothing, and index 0 of an empty array is out of
                // range.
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
                    // The run is one to four lines, clipped at the end of the list.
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
        // Edited bytes come back as UTF-8 with plain line feeds, whatever the fixture's encoding;
        // only the byte-level steps keep the original form.
        QStringList lines = SplitLines(DecodeText(bytes));
        edit(lines);
        return (lines.join(u'\n') + u'\n').toUtf8();
    }

    std::mt19937 random_;
};

TEST(MutatedFiles, ReadersSurviveThousandsOfDamagedFixtures)
{
    const QList<QByteArray> inputs = seeds();
    // Also keeps the indexing below off an empty list.
    ASSERT_GE(inputs.size(), 20);
    Mutator mutator(1402);
    std::map<RemoteFileReading::Outcome, int> seen;
    for (int round = 0; round < 20000; ++round) {
        const QByteArray& seed = inputs[qsizetype(mutator.below(size_t(inputs.size())))];
        const QByteArray& other = inputs[qsizetype(mutator.below(size_t(inputs.size())))];
        const QByteArray bytes = mutator.mutate(seed, other);
        RemoteFileReading::Outcome outcome{};
        const QString breach = ImportFilesBreach(bytes, &outcome);
        // The input is printed whole because directory order is not fixed, so the round number
        // alone may not reproduce it elsewhere.
        ASSERT_TRUE(breach.isEmpty()) << breach.toStdString() << " in round " << round << ", input "
                                      << bytes.toBase64().constData();
        // Heavier damage could starve an outcome and fail the check below without any breach.
        ++seen[outcome];
    }
    // The damage reached every branch of the remote reader, not only the marker test.
    for (auto o : {RemoteFileReading::Outcome::Registration, RemoteFileReading::Outcome::NotDataFile,
                   RemoteFileReading::Outcome::OtherEvent, RemoteFileReading::Outcome::Damaged})
        EXPECT_GT(seen[o], 100) << outcomeName(o) << " " << seen[o];
}

} // namespace
