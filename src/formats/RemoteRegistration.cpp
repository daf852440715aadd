#include "formats/RemoteRegistration.h"

#include "formats/CategoryReference.h"
#include "platform/core/FolderItems.h"
#include "platform/core/Text.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

// Rows of the data once the marker, the header, the event line and the closing line are
// taken away: row 0 is the director's First Name.
constexpr qsizetype kDataStart = 5;  // line 6
constexpr int kDirectorFields = 11;  // First Name .. Cell Phone
constexpr qsizetype kExtensionRow = 11;
constexpr qsizetype kDirectorExtraRow = 12;
constexpr int kDirectorExtras = 4;
constexpr qsizetype kStudentCountRow = 16;
constexpr qsizetype kValueCountRow = 17;
constexpr qsizetype kFirstValueRow = 18;
constexpr int kOfficePhone = 8;
constexpr int kFixedStudentValues = 5;

// The doubled-line-breaks test needs lines 2 to 10.
constexpr qsizetype kMinLines = 10;

RemoteFileReading outcome(RemoteFileReading::Outcome o, const QString& reason = QString())
{
    RemoteFileReading r;
    r.outcome = o;
    r.reason = reason;
    return r;
}

RemoteFileReading damaged(const QString& reason)
{
    return outcome(RemoteFileReading::Outcome::Damaged, reason);
}

// Whole counts read from a line: the number at its start with the fraction dropped, held
// well inside 64 bits so that no product or sum below can overflow.
qint64 wholeCount(const QString& line)
{
    constexpr double cap = 1e15;
    const double v = std::trunc(Val(line));
    return qint64(std::clamp(v, -cap, cap));
}

// Whether a count line holds a number at all, as Val reads one: blanks, a sign, then a digit
// or a point and a digit ("3", "3.0", "3 students", ".5"). "many", "" and "-" hold none; Val
// would read them as 0 and a file would lose the values that follow its count.
bool holdsNumber(const QString& line)
{
    qsizetype i = 0;
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c.unicode() == 0xA0; };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    while (i < line.size() && blank(line.at(i)))
        ++i;
    if (i < line.size() && (line.at(i) == u'-' || line.at(i) == u'+'))
        ++i;
    if (i < line.size() && line.at(i) == u'.')
        ++i;
    return i < line.size() && digit(line.at(i));
}

// "1 student", "3 students": a count of students as a reason says it.
QString studentCount(qint64 students)
{
    return QStringLiteral("%1 %2").arg(students).arg(students == 1 ? QStringLiteral("student")
                                                                   : QStringLiteral("students"));
}

// A count line's text as a reason quotes it: every character shown plainly, and bounded, so
// that a long line does not fill the message.
QString quotedCount(const QString& line)
{
    return u'"' + ShownText(line, 40) + u'"';
}

// The first line with any characters of code 256 or more at its start dropped (a byte-order
// mark that survived decoding, or one written twice), compared with the marker.
bool isMarkerLine(const QString& line)
{
    qsizetype k = 0;
    while (k < line.size() && line.at(k).unicode() >= 256)
        ++k;
    return CiEquals(line.sliced(k), QLatin1String(kRemoteRegistrationMarker));
}

// The text without the end-of-file mark (Ctrl+Z) that an old editor or a copy in text mode
// writes after the last line: the mark ends the file, and blanks and line ends after it are
// nothing. A mark with text after it is no end: it stays a character of its line, so that a
// file never loses lines without a word.
QString withoutEndOfFileMark(QString text)
{
    qsizetype mark = -1;
    for (qsizetype k = text.size(); k > 0; --k) {
        const QChar c = text.at(k - 1);
        if (c == QChar(u'\x1A'))
            mark = k - 1;
        else if (!c.isSpace())
            break;
    }
    if (mark >= 0)
        text.truncate(mark);
    return text;
}

bool startsWithMarker(QByteArrayView bytes)
{
    const QStringList lines = SplitLines(DecodeText(bytes.toByteArray()));
    return !lines.isEmpty() && isMarkerLine(lines.first());
}

// Lines 2, 4, 6, 8 and 10 empty: every value is followed by an empty line. Keep lines 1,
// 3, 5, ... (the even indexes). True when the lines were so.
bool repairDoubledLineBreaks(QStringList& lines)
{
    for (qsizetype k = 1; k < kMinLines; k += 2)
        if (!lines.at(k).isEmpty())
            return false;
    QStringList kept;
    kept.reserve(lines.size() / 2 + 1);
    for (qsizetype k = 0; k < lines.size(); k += 2)
        kept.append(std::move(lines[k]));
    lines = std::move(kept);
    return true;
}

// A line that holds nothing but end-of-file marks (Ctrl+Z), blanks aside.
bool onlyEndOfFileMark(const QString& line)
{
    const QString t = line.trimmed();
    return !t.isEmpty() && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c == QChar(u'\x1A'); });
}

// The lines among `from` .. `to` (indexes of the kept lines) that hold only an end-of-file
// mark, said with their numbers in the file as sent: such a line in the middle of a file is
// counted as a value, and a reason that only says "1 more value" leaves the school looking for
// a value it cannot see.
QString endOfFileMarksAmong(const QStringList& lines, qsizetype from, qsizetype to, bool doubled)
{
    QStringList numbers;
    qsizetype found = 0;
    for (qsizetype k = from; k < to; ++k) {
        if (!onlyEndOfFileMark(lines.at(k)))
            continue;
        if (++found <= 3)
            numbers << QString::number(doubled ? 2 * k + 1 : k + 1);
    }
    if (found == 0)
        return QString();
    QString said = found == 1 ? QStringLiteral("line ") : QStringLiteral("lines ");
    said += numbers.join(QStringLiteral(", "));
    if (found > 3)
        said += QStringLiteral(" and %1 more").arg(found - 3);
    return QStringLiteral(": ") + said + (found == 1 ? QStringLiteral(" holds") : QStringLiteral(" hold")) +
           QStringLiteral(" nothing but an end-of-file mark (Ctrl+Z)");
}

} // namespace

QString RemoteEventLine(const QString& eventName)
{
    return QStringLiteral("~`~") + eventName + QStringLiteral("@#$");
}

namespace {

// The reading of a file whose first line is the marker line.
RemoteFileReading readDataFile(QStringList& lines, const QString& eventName)
{
    for (const QString& line : lines)
        if (line.size() > kRemoteLineMaxChars)
            return damaged(QStringLiteral("a line is longer than %1 characters").arg(kRemoteLineMaxChars));
    if (lines.size() < kMinLines)
        return damaged(QStringLiteral("it is too short"));

    const bool doubled = repairDoubledLineBreaks(lines);
    if (!CiEquals(lines.at(4), RemoteEventLine(eventName)))
        return outcome(RemoteFileReading::Outcome::OtherEvent);

    // Empty lines and lines of blanks at the very end are nothing (a mail program may well
    // add them): the closing line is the last line that holds anything. Counted from the end
    // of the file instead, a file one value short would take its closing line for that value
    // as long as an empty line followed it.
    qsizetype ending = lines.size();
    while (ending > 0 && lines.at(ending - 1).trimmed().isEmpty())
        --ending;
    // The data rows run from line 6 to the line before the closing line.
    const qsizetype dataRows = ending - 1 - kDataStart;
    const auto row = [&](qsizetype r) -> const QString& { return lines.at(kDataStart + r); };
    if (dataRows < kFirstValueRow)
        return damaged(QStringLiteral("it is too short"));

    // A count line without a number cannot say how many values follow: read as 0 it would
    // drop the school's students without a word.
    if (!holdsNumber(row(kStudentCountRow)))
        return damaged(QStringLiteral("its number of students is %1, not a number")
                           .arg(quotedCount(row(kStudentCountRow))));
    if (!holdsNumber(row(kValueCountRow)))
        return damaged(QStringLiteral("its number of values per student is %1, not a number")
                           .arg(quotedCount(row(kValueCountRow))));
    const qint64 students = wholeCount(row(kStudentCountRow));
    const qint64 valuesEach = wholeCount(row(kValueCountRow));
    if (students < 0)
        return damaged(QStringLiteral("its number of students (%1) is below 0").arg(students));
    if (valuesEach < kFixedStudentValues)
        return damaged(QStringLiteral("its number of values per student (%1) is below %2")
                           .arg(valuesEach)
                           .arg(kFixedStudentValues));
    // students x valuesEach <= valueRows, asked without forming a product that may overflow.
    const qint64 valueRows = dataRows - kFirstValueRow;
    // A lone end-of-file mark among the values is read as one: named, so that it can be found.
    const QString marks = endOfFileMarksAmong(lines, kDataStart + kFirstValueRow, ending, doubled);
    if (students > 0 && valuesEach > valueRows / students)
        return damaged(QStringLiteral("it ends before the values of its %1").arg(studentCount(students)) + marks);
    // The counts must also take up every value: lines with text between the values counted
    // and the closing line are values the counts leave out (a count too small, or a student
    // more than counted).
    const qint64 extra = valueRows - students * valuesEach;
    if (extra > 0)
        return damaged(QStringLiteral("it has %1 more %2 than its %3 of %4 values %5")
                           .arg(extra)
                           .arg(extra == 1 ? QStringLiteral("value") : QStringLiteral("values"))
                           .arg(studentCount(students))
                           .arg(valuesEach)
                           .arg(students == 1 ? QStringLiteral("takes up") : QStringLiteral("each take up")) +
                       marks);

    RemoteFileReading result = outcome(RemoteFileReading::Outcome::Registration);
    RemoteRegistration& reg = result.registration;
    reg.director.reserve(kDirectorFields + kDirectorExtras);
    for (int f = 0; f < kDirectorFields; ++f)
        reg.director.append(row(f));
    for (int f = 0; f < kDirectorExtras; ++f)
        reg.director.append(row(kDirectorExtraRow + f));
    const QString& extension = row(kExtensionRow);
    if (!extension.isEmpty())
        reg.director[kOfficePhone] += QStringLiteral(" x") + extension;

    reg.students.reserve(qsizetype(students));
    for (qint64 i = 0; i < students; ++i) {
        const qsizetype base = kFirstValueRow + qsizetype(i * valuesEach);
        RemoteStudent s;
        s.firstName = row(base);
        s.lastName = row(base + 1);
        s.grade = row(base + 2);
        s.category = row(base + 3);
        s.earlyLate = row(base + 4);
        for (qsizetype j = kFixedStudentValues; j < valuesEach; ++j)
            s.extras.append(row(base + j));
        reg.students.append(std::move(s));
    }
    return result;
}

} // namespace

RemoteFileReading ReadRemoteRegistration(QByteArrayView bytes, const QString& eventName)
{
    QStringList lines = SplitLines(withoutEndOfFileMark(DecodeText(bytes.toByteArray())));
    if (lines.isEmpty() || !isMarkerLine(lines.first()))
        return outcome(RemoteFileReading::Outcome::NotDataFile);
    RemoteFileReading result = readDataFile(lines, eventName);
    result.lines = std::move(lines);
    return result;
}

RemoteFileReading ReadRemoteRegistrationItem(const QString& folder, const QString& name,
                                             const QString& eventName)
{
    const FileRead file = ReadBoundedFile(QDir(folder).filePath(name), kRemoteFileMaxBytes, folder);
    switch (file.status) {
    case FileRead::Status::Read:
        // Nothing in it to tell what it was meant to be: named, never passed over.
        if (file.bytes.isEmpty())
            return outcome(RemoteFileReading::Outcome::Empty, QStringLiteral("it is empty (0 bytes)"));
        return ReadRemoteRegistration(file.bytes, eventName);
    case FileRead::Status::TooLarge:
        // Its first bytes say whether it meant to be a data file.
        if (startsWithMarker(file.bytes))
            return damaged(file.reason);
        return outcome(RemoteFileReading::Outcome::NotDataFile);
    case FileRead::Status::Folder:
        return outcome(RemoteFileReading::Outcome::NotDataFile);
    case FileRead::Status::NotRegular:
    case FileRead::Status::OutsideFolder:
    case FileRead::Status::Unreadable:
        break;
    }
    return outcome(RemoteFileReading::Outcome::Unreadable, file.reason);
}

QString TwoDigitCategoryReference(const QString& value, const CategoryLookup& categories)
{
    // A value that reads as two categories stays as sent: the completion pass names it.
    if (categories.readsTwoWays(value)) return value;
    const int row = categories.rowOf(value);
    return row >= 0 && categories.at(row).active ? categories.reference(row) : value;
}
