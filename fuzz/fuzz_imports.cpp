// Fuzz target: the remote-registration reader and the tab-delimited import reader over
// arbitrary bytes.
//
// Beyond not crashing, it checks what the import windows rely on:
//   - a remote file gives a registration, or is passed over, or is damaged with a reason,
//     never a half: only a registration carries a director and students;
//   - a registration has fifteen director fields, every student as many extra values as the
//     others, and every value came from a line of its own (the values and the 24 lines
//     around them fit in the file), and empty lines and lines of blanks after it, and the
//     end-of-file mark (Ctrl+Z) after those, change nothing;
//   - no value and no field holds a line end; no field holds a tab or blanks at its ends;
//   - a table is as wide as its widest record and no wider than the bound, one row a line
//     (fewer only where quoted fields hold line breaks, and never in a text that shows no
//     spreadsheet quoting: no doubled quote, no quote opening a field that a later quote on
//     its line could close);
//     a refused table is empty; dropping its blank rows leaves the rows with text, in order.
//
// The mutation test (tests/importfiles) runs the same checks in the ordinary test build.

#include "ImportFilesFuzz.h"

#include "formats/TabImportFile.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {

bool holdsLineEnd(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

QString remoteBreach(QByteArrayView bytes, qsizetype lineCount, RemoteFileReading::Outcome* outcome)
{
    using O = RemoteFileReading::Outcome;
    const RemoteFileReading r = ReadRemoteRegistration(bytes, QStringLiteral("Spring Festival 2025"));
    if (outcome)
        *outcome = r.outcome;
    if (r.outcome == O::Unreadable)
        return QStringLiteral("bytes read as an unreadable item");
    if (r.reason.isEmpty() != (r.outcome != O::Damaged))
        return QStringLiteral("a reason given without damage, or damage without a reason");
    if (r.outcome != O::Registration)
        return r.registration.director.isEmpty() && r.registration.students.isEmpty()
                   ? QString()
                   : QStringLiteral("records given with a skipped file");

    const RemoteRegistration& reg = r.registration;
    if (reg.director.size() != 15)
        return QStringLiteral("%1 director fields").arg(reg.director.size());
    const qsizetype extras = reg.students.isEmpty() ? 0 : reg.students.first().extras.size();
    if (23 + reg.students.size() * (5 + extras) + 1 > lineCount)
        return QStringLiteral("more values than lines");
    for (const QString& v : reg.director)
        if (holdsLineEnd(v))
            return QStringLiteral("a director field holds a line end");
    for (const RemoteStudent& s : reg.students) {
        if (s.extras.size() != extras)
            return QStringLiteral("students with different numbers of values");
        for (const QString& v : QStringList{s.firstName, s.lastName, s.grade, s.category, s.earlyLate} + s.extras)
            if (holdsLineEnd(v))
                return QStringLiteral("a student value holds a line end");
    }
    // Empty lines and lines of blanks after the closing line are nothing, and so is the
    // end-of-file mark after them: the same file with more of them, in its own encoding, reads
    // as the same registration.
    if (bytes.size() % 2 == 0 || !(bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))) {
        const QString padding = QStringLiteral("\n \n\t\n\n\x1A");
        QByteArray padded = bytes.toByteArray();
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
            const bool little = bytes.startsWith("\xFF\xFE");
            for (const QChar c : padding) {
                const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
                padded += little ? low : high;
                padded += little ? high : low;
            }
        } else {
            padded += padding.toLatin1();
        }
        const RemoteFileReading again = ReadRemoteRegistration(padded, QStringLiteral("Spring Festival 2025"));
        if (again.outcome != O::Registration || again.registration.director != reg.director ||
            again.registration.students.size() != reg.students.size())
            return QStringLiteral("blank lines and Ctrl+Z after the closing line changed the registration");
    }
    return QString();
}

// Whether the text may show a spreadsheet's quoting: a doubled quote, or a field opening with a
// quote that a later quote on its own line could close. Without either, no line is joined.
bool showsSpreadsheetQuoting(QByteArrayView bytes)
{
    const QString text = DecodeText(bytes.toByteArray());
    if (text.contains(QStringLiteral("\"\"")))
        return true;
    for (const QString& line : SplitLines(text)) {
        qsizetype start = 0;
        for (const QString& field : line.split(u'\t')) {
            const QString bare = field.trimmed();
            if (bare.startsWith(u'"')) {
                const qsizetype open = start + field.indexOf(u'"');
                if (line.indexOf(u'"', open + 1) >= 0)
                    return true;
            }
            start += field.size() + 1;
        }
    }
    return false;
}

QString tabBreach(QByteArrayView bytes, qsizetype lineCount)
{
    const TabFileReading r = ReadTabBytes(bytes);
    const TabTable& t = r.table;
    if (!r.ok())
        return t.rowCount() == 0 ? QString() : QStringLiteral("a refused file left rows");
    // One row a line, but where a quoted field holds line breaks: then fewer, never more.
    const bool quotes = DecodeText(bytes.toByteArray()).contains(u'"');
    const qsizetype lines = std::max<qsizetype>(1, lineCount);
    if (quotes ? t.rowCount() > lines || t.rowCount() < 1 : t.rowCount() != lines)
        return QStringLiteral("%1 rows for %2 lines").arg(t.rowCount()).arg(lineCount);
    if (!showsSpreadsheetQuoting(bytes) && t.rowCount() != lines)
        return QStringLiteral("%1 rows for %2 lines of a text quoted by hand").arg(t.rowCount()).arg(lineCount);
    // Each record read over several lines is named by the lines it stands on, in file order,
    // and the rows and the lines they cover add up.
    qsizetype covered = t.rowCount();
    qsizetype lastRow = -1;
    for (const TabSpannedRecord& s : r.spanned) {
        if (s.row <= lastRow || s.row >= t.rowCount() || s.firstLine < 1 || s.lastLine <= s.firstLine)
            return QStringLiteral("a record named over lines %1 to %2 at row %3").arg(s.firstLine).arg(s.lastLine).arg(s.row);
        lastRow = s.row;
        covered += s.lastLine - s.firstLine;
    }
    if (covered != lines)
        return QStringLiteral("%1 rows and their spans cover %2 of %3 lines").arg(t.rowCount()).arg(covered).arg(lines);
    if (t.columnCount < 1 || t.columnCount > kTabFileMaxFields)
        return QStringLiteral("%1 columns").arg(t.columnCount);
    for (const QStringList& row : t.rows) {
        if (row.size() > t.columnCount)
            return QStringLiteral("a row wider than the table");
        for (const QString& field : row)
            if (field != field.trimmed() || field.contains(u'\t') || holdsLineEnd(field))
                return QStringLiteral("a field with blanks at its ends, a tab or a line end");
    }
    // Dropping the blank rows keeps every row with text, in its order, and no other.
    TabTable dropped = t;
    DropBlankRows(dropped);
    QList<QStringList> records;
    for (qsizetype r = 0; r < t.rowCount(); ++r)
        if (!t.isBlankRow(r))
            records.append(t.rows.at(r));
    for (const QStringList& row : records)
        if (std::all_of(row.cbegin(), row.cend(), [](const QString& f) { return f.isEmpty(); }))
            return QStringLiteral("a row of empty fields not known as blank");
    if (dropped.rows != records)
        return QStringLiteral("dropping the blank rows changed the others");
    return QString();
}

} // namespace

QString ImportFilesBreach(QByteArrayView bytes, RemoteFileReading::Outcome* outcome)
{
    const qsizetype lineCount = SplitLines(DecodeText(bytes.toByteArray())).size();
    const QString remote = remoteBreach(bytes, lineCount, outcome);
    if (!remote.isEmpty())
        return QStringLiteral("remote file: ") + remote;
    const QString tab = tabBreach(bytes, lineCount);
    return tab.isEmpty() ? QString() : QStringLiteral("tab file: ") + tab;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString breach = ImportFilesBreach(QByteArrayView(data, qsizetype(size)));
    if (!breach.isEmpty()) {
        std::fprintf(stderr, "%s\n", breach.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
