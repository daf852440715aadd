#include "ftp/FTPListing.h"

#include "ftp/FTPPaths.h"
#include "platform/core/Text.h"

#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// ---------------------------------------------------------------------------
// Column tests shared by both readers

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// 0 to 11 for a three-letter month name in any letter case, else -1.
int monthIndex(QStringView s)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    if (s.size() != 3)
        return -1;
    char low[3];
    for (int i = 0; i < 3; ++i) {
        const char16_t u = s[i].unicode();
        if (u >= u'A' && u <= u'Z')
            low[i] = char(u - u'A' + 'a');
        else if (u >= u'a' && u <= u'z')
            low[i] = char(u);
        else
            return -1;
    }
    for (int m = 0; m < 12; ++m) {
        if (low[0] == months[m][0] && low[1] == months[m][1] && low[2] == months[m][2])
            return m;
    }
    return -1;
}

bool isDay(QStringView s)
{
    return (s.size() == 1 || s.size() == 2) && allDigits(s);
}

// "h:mm" or "hh:mm".
bool isClockTime(QStringView s)
{
    const qsizetype colon = s.indexOf(u':');
    return (colon == 1 || colon == 2) && s.size() == colon + 3 && allDigits(s.first(colon))
        && allDigits(s.sliced(colon + 1));
}

bool isTimeOrYear(QStringView s)
{
    return isClockTime(s) || (s.size() == 4 && allDigits(s));
}

// The date column of a Windows listing: digits with "-" or "/" between them.
bool isWindowsDate(QStringView s)
{
    if (s.isEmpty() || !isAsciiDigit(s.front()))
        return false;
    bool separator = false;
    for (const QChar c : s) {
        if (c == u'-' || c == u'/')
            separator = true;
        else if (!isAsciiDigit(c))
            return false;
    }
    return separator;
}

// The time column of a Windows listing: "02:15PM", "14:15".
bool isWindowsTime(QStringView s)
{
    if (s.size() > 2) {
        const QStringView half = s.last(2);
        if (half.compare(u"AM", Qt::CaseInsensitive) == 0
            || half.compare(u"PM", Qt::CaseInsensitive) == 0)
            s.chop(2);
    }
    return isClockTime(s);
}

bool isDirMark(QStringView s)
{
    return s.compare(u"<DIR>", Qt::CaseInsensitive) == 0;
}

// The number a column begins with; 0 when it begins with no digit. Numbers
// beyond qint64 read as its maximum.
qint64 leadingNumber(QStringView s)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : s) {
        if (!isAsciiDigit(c))
            break;
        const int digit = c.unicode() - u'0';
        if (value > (max - digit) / 10)
            return max;
        value = value * 10 + digit;
    }
    return value;
}

QStringView dropLeadingWhiteSpace(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.sliced(i);
}

// ---------------------------------------------------------------------------
// ParseDirListLine: fields cut at every single space, empty fields kept

using Fields = QVarLengthArray<QStringView, 48>;

void splitAtSpaces(QStringView line, Fields& fields)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype space = line.indexOf(u' ', start);
        if (space < 0) {
            fields.append(line.sliced(start));
            return;
        }
        fields.append(line.sliced(start, space - start));
        start = space + 1;
    }
}

class LineFields
{
public:
    explicit LineFields(QStringView line) : m_line(line) { splitAtSpaces(line, m_fields); }

    int last() const { return int(m_fields.size()) - 1; } // n
    // A field beyond the last reads as empty.
    QStringView at(int i) const { return i >= 0 && i <= last() ? m_fields[i] : QStringView(); }
    // The first non-empty field from index i on; last() + 1 when there is none.
    int nonEmptyFrom(int i) const
    {
        while (i <= last() && m_fields[i].isEmpty())
            ++i;
        return i;
    }
    // The rest of the line from field i on, its spacing kept.
    QString restFrom(int i) const
    {
        if (i > last())
            return {};
        return m_line.sliced(m_fields[i].data() - m_line.data()).toString();
    }
    // The name of a line from field s: the rest of the line from field s with
    // leading white space removed; the last field alone when s is the last.
    QString nameFrom(int s) const
    {
        if (s > last())
            return {};
        if (s == last())
            return m_fields[s].toString();
        return dropLeadingWhiteSpace(m_line.sliced(m_fields[s].data() - m_line.data())).toString();
    }
    // The size: the first non-empty field from index j - 1 down to 2.
    qint64 sizeBefore(int j) const
    {
        for (int i = j - 1; i >= 2; --i) {
            if (!at(i).isEmpty())
                return leadingNumber(at(i));
        }
        return 0;
    }

private:
    QStringView m_line;
    Fields m_fields;
};

// The date column comes after at least three others (type and rights, owner,
// size), so an owner named like a month, with a small group number and a size
// of four digits after it, is never taken for a date.
constexpr int kColumnsBeforeDate = 3;

// The field of the month name. A month followed by a day and then a time or a
// year is the date column; an owner or a group named like a month is not. A
// line with none of those takes the first month name, and one without a month
// name 0 (the Windows form).
int findMonthField(const LineFields& f)
{
    int first = -1;
    int columnsBefore = 0;
    for (int j = 0; j <= f.last(); ++j) {
        if (monthIndex(f.at(j)) < 0) {
            columnsBefore += f.at(j).isEmpty() ? 0 : 1;
            continue;
        }
        if (first < 0)
            first = j;
        if (columnsBefore++ < kColumnsBeforeDate)
            continue;
        const int day = f.nonEmptyFrom(j + 1);
        if (!isDay(f.at(day)))
            continue;
        if (isTimeOrYear(f.at(f.nonEmptyFrom(day + 1))))
            return j;
    }
    return first < 0 ? 0 : first;
}

void readWindowsColumns(const LineFields& f, FTPParsedDirListLineClass& rec)
{
    rec.ModDate = f.at(0).toString();
    rec.ModTime = f.at(2).toString();
    const int k = f.nonEmptyFrom(3);
    int s = 0;
    if (k <= f.last()) {
        if (isDirMark(f.at(k))) {
            rec.IsDir = true;
        } else {
            rec.IsFile = true;
            rec.Size = leadingNumber(f.at(k));
        }
        s = f.nonEmptyFrom(k + 1);
        if (s > f.last())
            s = 0;
    }
    rec.Name = f.nameFrom(s);
}

void readBracketedColumns(const LineFields& f, int j, FTPParsedDirListLineClass& rec)
{
    rec.ModDate = f.at(j).toString() + u' ' + f.at(j + 1).toString();
    rec.ModTime = f.at(j + 2).toString();
    // The whole rest of the line: a name holding blanks stays one name, so the
    // list never shows a different file's name for it.
    rec.Name = f.restFrom(f.nonEmptyFrom(j + 3));
    if (f.at(0).compare(u"d", Qt::CaseInsensitive) == 0)
        rec.IsDir = true;
    else if (f.at(0) == u"-")
        rec.IsFile = true;
    rec.Size = f.sizeBefore(j);
}

void readUnixColumns(QStringView line, const LineFields& f, int j, FTPParsedDirListLineClass& rec)
{
    const QString month = f.at(j).toString();
    int s;
    if (f.at(j + 1).isEmpty()) {
        if (f.at(j + 3).isEmpty()) { // "Nov  7  2008"
            rec.ModDate = month + u' ' + f.at(j + 2).toString() + u' ' + f.at(j + 4).toString();
            rec.ModTime = QStringLiteral("00:00");
            s = j + 5;
        } else { // "Mar  4 09:30"
            rec.ModDate = month + u' ' + f.at(j + 2).toString();
            rec.ModTime = f.at(j + 3).toString();
            s = j + 4;
        }
    } else if (!f.at(j + 2).isEmpty()) { // "Mar 14 09:30"
        rec.ModDate = month + u' ' + f.at(j + 1).toString();
        rec.ModTime = f.at(j + 2).toString();
        s = j + 3;
    } else { // "Dec 21  2008"
        rec.ModDate = month + u' ' + f.at(j + 1).toString() + u' ' + f.at(j + 3).toString();
        rec.ModTime = QStringLiteral("00:00");
        s = j + 4;
    }
    rec.Name = f.nameFrom(s);
    switch (line.isEmpty() ? u'\0' : line.front().toLower().unicode()) {
    case u'd': rec.IsDir = true; break;
    case u'-': rec.IsFile = true; break;
    case u'l': rec.IsDir = rec.IsFile = true; break;
    default: break;
    }
    rec.Permissions = f.at(0).mid(1, 9).toString();
    rec.Size = f.sizeBefore(j);
}

} // namespace

FTPParsedDirListLineClass ParseDirListLine(const QString& line)
{
    FTPParsedDirListLineClass rec;
    const LineFields f(line);
    if (f.last() < 4)
        return rec;

    // A line that opens with a Windows date and time is a Windows line even
    // when its name holds a month word.
    const bool windowsColumns =
        isWindowsDate(f.at(0)) && isWindowsTime(f.at(f.nonEmptyFrom(1)));
    const int j = windowsColumns ? 0 : findMonthField(f);
    if (j == 0)
        readWindowsColumns(f, rec);
    else if (f.at(1).contains(u'[') && f.at(f.last() - 1).isEmpty())
        readBracketedColumns(f, j, rec);
    else
        readUnixColumns(line, f, j, rec);
    return rec;
}

// ---------------------------------------------------------------------------
// ParseDirectoryList

namespace {

// One column of a line, cut at runs of blanks.
struct Column
{
    qsizetype begin = 0;
    qsizetype end = 0;
    bool found() const { return end > begin; }
};

Column nextColumn(QStringView line, qsizetype& pos)
{
    while (pos < line.size() && line[pos] == u' ')
        ++pos;
    Column c{pos, pos};
    while (pos < line.size() && line[pos] != u' ')
        ++pos;
    c.end = pos;
    return c;
}

QStringView columnText(QStringView line, Column c)
{
    return line.sliced(c.begin, c.end - c.begin);
}

enum class EntryKind { None, File, Directory };

struct Entry
{
    EntryKind kind = EntryKind::None;
    QStringView name;
    qint64 size = -1; // the listed length; -1 when the line gives none
};

// A size column: digits only, else no size.
qint64 sizeColumn(QStringView column)
{
    return allDigits(column) ? leadingNumber(column) : qint64(-1);
}

EntryKind kindOfTypeColumn(QStringView line)
{
    if (line.isEmpty())
        return EntryKind::None;
    const QChar t = line.front();
    if (t == u'd' || t == u'D')
        return EntryKind::Directory;
    if (t == u'-')
        return EntryKind::File;
    return EntryKind::None; // links, devices, the total line
}

// A Unix line with its date as month, day of one or two digits and a time or a
// year: the name is everything after that column and one blank, so names with
// any spacing come whole. A line with bracketed rights pads its time column
// with blanks, which are no part of the name. Empty when the line has no such
// date.
std::optional<Entry> readUnixDateColumns(QStringView line)
{
    Column second, beforeMonth, beforeLast, last;
    qsizetype pos = 0;
    for (int index = 0;; ++index) {
        const Column c = nextColumn(line, pos);
        if (!c.found())
            return std::nullopt;
        if (index == 1)
            second = c;
        if (index >= kColumnsBeforeDate + 2 && isTimeOrYear(columnText(line, c))
            && isDay(columnText(line, last))
            && monthIndex(columnText(line, beforeLast)) >= 0) {
            QStringView name = line.sliced(std::min(c.end + 1, line.size()));
            if (columnText(line, second).startsWith(u'['))
                while (!name.isEmpty() && name.front() == u' ')
                    name = name.sliced(1);
            return Entry{kindOfTypeColumn(line), name, sizeColumn(columnText(line, beforeMonth))};
        }
        beforeMonth = beforeLast;
        beforeLast = last;
        last = c;
    }
}

// A Windows line: date, time, "<DIR>" or a size, then the name, which is the
// rest of the line after the blanks that follow the third column. strict: the
// date and time columns must look like them.
std::optional<Entry> readWindowsColumns(QStringView line, bool strict)
{
    qsizetype pos = 0;
    const Column date = nextColumn(line, pos);
    const Column time = nextColumn(line, pos);
    const Column third = nextColumn(line, pos);
    if (!third.found())
        return std::nullopt;
    if (strict && !(isWindowsDate(columnText(line, date)) && isWindowsTime(columnText(line, time))))
        return std::nullopt;
    const QStringView mark = columnText(line, third);
    EntryKind kind;
    if (isDirMark(mark))
        kind = EntryKind::Directory;
    else if (allDigits(mark))
        kind = EntryKind::File;
    else
        return std::nullopt;
    while (pos < line.size() && line[pos] == u' ')
        ++pos;
    return Entry{kind, line.sliced(pos), kind == EntryKind::File ? sizeColumn(mark) : qint64(-1)};
}

// The 1-based position of the leading blank of the first of " Jan " ... " Dec "
// that the line holds, months tried in calendar order; 0 when it holds none.
qsizetype monthTokenPosition(QStringView line)
{
    qsizetype first[12];
    std::fill(std::begin(first), std::end(first), -1);
    for (qsizetype i = 0; i + 4 < line.size(); ++i) {
        if (line[i] != u' ' || line[i + 4] != u' ')
            continue;
        const int m = monthIndex(line.sliced(i + 1, 3));
        if (m >= 0 && first[m] < 0)
            first[m] = i + 1;
    }
    for (const qsizetype p : first) {
        if (p > 0)
            return p;
    }
    return 0;
}

// The position rule for Unix lines whose date is in no known layout: the name
// starts 4 characters after the first ":" at or after the month token (after
// "hh:mm "), else 13 characters after the token (after " Mmm dd  yyyy ").
// monthPos is the token position of this line, or of the last line that had
// one.
Entry readUnixPositions(QStringView line, qsizetype monthPos)
{
    const qsizetype from = monthPos > 0 ? monthPos - 1 : 0;
    const qsizetype colon = from < line.size() ? line.indexOf(u':', from) : -1;
    const qsizetype start = colon >= 0 ? colon + 4 : monthPos + 12;
    QStringView name = start < line.size() ? line.sliced(start) : QStringView();
    while (!name.isEmpty() && name.front() == u' ')
        name = name.sliced(1);
    return Entry{kindOfTypeColumn(line), name};
}

// Whether every CR LF of a listing has a CR before it: the CR CR LF line end
// that a few servers write.
bool everyCrLfAfterCr(const QString& listing)
{
    bool any = false;
    for (qsizetype at = listing.indexOf(QLatin1String("\r\n")); at >= 0;
         at = listing.indexOf(QLatin1String("\r\n"), at + 2)) {
        if (at == 0 || listing[at - 1] != u'\r')
            return false;
        any = true;
    }
    return any;
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// A Unix rights column: the entry's type, then nine rights.
bool isRightsColumn(QStringView column)
{
    static const QString types = QStringLiteral("-bcdDlps");
    static const QString rights = QStringLiteral("-rwxsStTlL");
    if (column.size() < 10 || !types.contains(column[0]))
        return false;
    for (qsizetype i = 1; i < 10; ++i) {
        if (!rights.contains(column[i]))
            return false;
    }
    return true;
}

// Whether a line of a listing can begin with this text: an entry in one of the
// known forms, a Unix rights column, or the line giving the listing's total.
// The rest of a name that a line break cut never looks so (short of a name
// made to).
bool opensListingLine(QStringView text)
{
    if (readWindowsColumns(text, true) || readUnixDateColumns(text))
        return true;
    qsizetype pos = 0;
    const QStringView first = columnText(text, nextColumn(text, pos));
    if (isRightsColumn(first))
        return true;
    const Column second = nextColumn(text, pos);
    return first.compare(u"total", Qt::CaseInsensitive) == 0 && second.found()
        && allDigits(columnText(text, second));
}

} // namespace

QStringList ListingLines(const QString& listing)
{
    // The listing's own line end always ends a line.
    const QString end = everyCrLfAfterCr(listing)                 ? QStringLiteral("\r\r\n")
        : listing.contains(QLatin1String("\r\n"))                ? QStringLiteral("\r\n")
        : listing.contains(u'\n')                               ? QStringLiteral("\n")
                                                                 : QStringLiteral("\r");
    QStringList lines;
    auto add = [&lines](QStringView line) {
        if (!line.isEmpty())
            lines.append(line.toString());
    };
    for (const QStringView piece : QStringView(listing).split(end)) {
        // A line end of another kind, or a run of them, ends a line too when
        // a line follows it, or nothing at all; otherwise it belongs to the
        // name before it, which is then refused whole.
        qsizetype lineStart = 0;
        qsizetype at = 0;
        while (at < piece.size()) {
            if (!isLineBreak(piece[at])) {
                ++at;
                continue;
            }
            qsizetype after = at;
            while (after < piece.size() && isLineBreak(piece[after]))
                ++after;
            qsizetype next = after;
            while (next < piece.size() && !isLineBreak(piece[next]))
                ++next;
            if (at == lineStart || after == piece.size()
                || opensListingLine(piece.sliced(after, next - after))) {
                add(piece.sliced(lineStart, at - lineStart));
                lineStart = after;
            }
            at = after;
        }
        add(piece.sliced(lineStart));
    }
    return lines;
}

DirectoryListResult ParseDirectoryList(const QString& listing, bool nt,
                                       const QString& currentWorkingDirectory,
                                       FTPDirectoryList& dirList, int currentDirectoryIndex)
{
    DirectoryListResult result;
    if (!dirList.At(currentDirectoryIndex))
        return result;
    result.HasCurrentNode = true;

    // Nodes live on the heap, so appending children leaves this pointer valid.
    FTPDirectoryClass* const current = dirList.At(currentDirectoryIndex);
    const QString parentName = current->GetName();
    const int childDepth = current->GetDepth() + 1;
    const QStringList lines = ListingLines(listing);

    // The position rule's month token carries over from the last line that had
    // one. Few lines need it, so it is found only for those, looking back no
    // further than the last line already looked at.
    qsizetype monthPos = 0;
    qsizetype monthPosKnownUpTo = -1;
    auto monthPositionFor = [&](qsizetype at) {
        for (qsizetype k = at; k > monthPosKnownUpTo; --k) {
            if (const qsizetype p = monthTokenPosition(lines[k]); p > 0) {
                monthPos = p;
                break;
            }
        }
        monthPosKnownUpTo = at;
        return monthPos;
    };

    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QStringView line(lines[at]);
        std::optional<Entry> entry = readWindowsColumns(line, true);
        if (!entry)
            entry = readUnixDateColumns(line);
        if (!entry && nt)
            entry = readWindowsColumns(line, false);
        if (!entry && kindOfTypeColumn(line) != EntryKind::None)
            entry = readUnixPositions(line, monthPositionFor(at));
        if (!entry || entry->kind == EntryKind::None)
            continue;

        const QString name = entry->name.toString();
        if (entry->kind == EntryKind::Directory && (name == u"." || name == u".."))
            continue;
        switch (CheckServerName(name)) {
        case ServerNameUse::Skip:
            continue;
        case ServerNameUse::Refuse:
            result.RefusedNames.append({name, entry->kind == EntryKind::Directory});
            continue;
        case ServerNameUse::Take:
            break;
        }

        if (entry->kind == EntryKind::File) {
            current->AddFile(name, entry->size);
            ++result.FilesAdded;
        } else {
            const QString path = JoinServerPath(currentWorkingDirectory, name);
            dirList.Append(FTPDirectoryClass(path, parentName, childDepth));
            current->AddSubDirectory(path);
            ++result.SubDirectoriesAdded;
        }
    }
    return result;
}
