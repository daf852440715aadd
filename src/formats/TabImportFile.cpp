#include "formats/TabImportFile.h"

#include "platform/core/FolderItems.h"
#include "platform/core/Text.h"

#include <algorithm>

QString TabTable::cell(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= rows.size())
        return QString();
    const QStringList& fields = rows.at(row);
    return column >= 0 && column < fields.size() ? fields.at(column) : QString();
}

bool TabTable::isBlankRow(qsizetype row) const
{
    // Trailing empty fields are never stored, so a blank row holds no fields at all.
    return row >= 0 && row < rows.size() && rows.at(row).isEmpty();
}

QString UnquoteField(QStringView field)
{
    constexpr QChar quote = u'"';
    if (field.size() < 2 || field.front() != quote || field.back() != quote)
        return field.toString();
    QString bare = field.sliced(1, field.size() - 2).toString();
    bare.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return bare;
}

namespace {

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// Blanks that may stand around a field's quotes: white space that neither ends the field nor
// the record.
bool isPadding(QChar c) { return c != u'\t' && !isLineBreak(c) && c.isSpace(); }

// Reads the records of a decoded text one field at a time. A field that opens with a quote
// runs to the quote that closes it, over tabs and line ends, when there is one: an odd run of
// quotes (the pairs in it are quotes of the text) followed by nothing but blanks up to a tab,
// a line end or the end. Without such a close, before any other odd run, the field is read as
// it stands on its line, quotes and all, as a file that was never quoted is.
//
// A close on a later line joins lines that, on their own, may well be records: a hand-typed
// `"Bud` at the end of one line and an inch mark `6'2"` ending the next line's first field read
// so would make one student of two. Such a field is read over its lines only when joinLines is
// set, which the caller does once the file has shown that it was written with a spreadsheet's
// quotes (quotingShown); otherwise it is read as it stands on its line.
class TabReader {
public:
    TabReader(const QString& text, bool joinLines) : text_(text), n_(text.size()), joinLines_(joinLines) {}

    // Whether a field read so far shows the spreadsheet's quoting: a whole field in quotes that
    // close on its own line, or a doubled quote inside quotes. A file typed by hand with a stray
    // quote or an inch mark has neither.
    bool quotingShown() const { return quotingShown_; }
    // How many fields so far were read as they stand on their line although a quote on a later
    // line could have closed them.
    qsizetype joinsRefused() const { return joinsRefused_; }
    // Whether the field read last was read over several lines, or was read as it stands on its
    // line although a later line could have closed its quote.
    bool fieldSpanned() const { return fieldSpanned_; }
    bool fieldRefused() const { return fieldRefused_; }

    bool atEnd() const { return at_ >= n_; }
    // The file line the reader stands on, from 1.
    qsizetype line() const { return line_; }
    // The file line on which the last record read ended.
    qsizetype recordEnd() const { return recordEnd_; }

    // The next field of the record; ended tells whether it was the record's last.
    QString field(bool& ended)
    {
        fieldSpanned_ = false;
        fieldRefused_ = false;
        qsizetype p = at_;
        while (p < n_ && isPadding(text_.at(p)))
            ++p;
        QString value;
        if (p < n_ && text_.at(p) == u'"' && quoted(p, value)) {
            // at_ stands after the closing quote.
        } else {
            qsizetype end = at_;
            while (end < n_ && text_.at(end) != u'\t' && !isLineBreak(text_.at(end)))
                ++end;
            value = UnquoteField(QStringView(text_).sliced(at_, end - at_).trimmed());
            at_ = end;
        }
        while (at_ < n_ && isPadding(text_.at(at_)))
            ++at_;
        ended = true;
        recordEnd_ = line_;
        if (at_ < n_) {
            if (text_.at(at_) == u'\t') {
                ended = false;
                ++at_;
            } else {
                at_ += text_.at(at_) == u'\r' && at_ + 1 < n_ && text_.at(at_ + 1) == u'\n' ? 2 : 1;
                ++line_;
            }
        }
        return value.trimmed();
    }

private:
    // The field that opens with the quote at open, when a quote closes it; at_ then stands
    // after the closing quote.
    bool quoted(qsizetype open, QString& value)
    {
        // The opening quote and the pairs right after it: an even number of quotes after the
        // opening one are quotes of the text, an odd number ends with the closing quote.
        qsizetype runEnd = open + 1;
        while (runEnd < n_ && text_.at(runEnd) == u'"')
            ++runEnd;
        qsizetype closing = -1;
        if ((runEnd - open - 1) % 2 == 1) {
            closing = runEnd - 1;
        } else {
            const qsizetype odd = nextOddRun(runEnd);
            if (odd < 0)
                return false;
            qsizetype end = odd;
            while (end < n_ && text_.at(end) == u'"')
                ++end;
            closing = end - 1;
        }
        qsizetype after = closing + 1;
        while (after < n_ && isPadding(text_.at(after)))
            ++after;
        if (after < n_ && text_.at(after) != u'\t' && !isLineBreak(text_.at(after)))
            return false;
        const bool overLines = nextOf(breakMark_, open + 1, isLineBreak) < closing;
        if (overLines && !joinLines_) {
            ++joinsRefused_;
            fieldRefused_ = true;
            // A quote between the two is a doubled quote of the text: a spreadsheet wrote it.
            if (nextOf(quoteMark_, open + 1, [](QChar c) { return c == u'"'; }) < closing)
                quotingShown_ = true;
            return false;
        }
        if (!overLines)
            quotingShown_ = true;
        fieldSpanned_ = overLines;

        value.reserve(closing - open);
        qsizetype breaks = 0;
        for (qsizetype k = open + 1; k < closing; ++k) {
            const QChar c = text_.at(k);
            if (c == u'"') {
                value += c;
                ++k;  // the second quote of the pair
            } else if (c == u'\t') {
                // A cell holds neither a tab nor a line break: each stands as one blank.
                value += u' ';
            } else if (isLineBreak(c)) {
                value += u' ';
                ++breaks;
                if (c == u'\r' && k + 1 < closing && text_.at(k + 1) == u'\n')
                    ++k;
            } else {
                value += c;
            }
        }
        line_ += breaks;
        at_ = closing + 1;
        return true;
    }

    // The start of the first run of an odd number of quotes at or after from, -1 when there is
    // none. What a scan found holds for every later start up to that run (the runs it passed
    // were even), so the text is scanned once however many fields open with a quote.
    qsizetype nextOddRun(qsizetype from)
    {
        if (scannedFrom_ >= 0 && from >= scannedFrom_ && (oddRun_ < 0 || from <= oddRun_))
            return oddRun_;
        scannedFrom_ = from;
        oddRun_ = -1;
        for (qsizetype k = from; k < n_;) {
            if (text_.at(k) != u'"') {
                ++k;
                continue;
            }
            qsizetype end = k;
            while (end < n_ && text_.at(end) == u'"')
                ++end;
            if ((end - k) % 2 == 1) {
                oddRun_ = k;
                break;
            }
            k = end;
        }
        return oddRun_;
    }

    // The first character at or after from for which is() holds, n_ when there is none. As
    // with the odd runs, what one scan found holds for every later start up to it, so each
    // mark costs one pass over the text however many fields ask.
    struct Mark {
        qsizetype from = -1;
        qsizetype at = -1;
    };
    template <typename Is>
    qsizetype nextOf(Mark& mark, qsizetype from, Is is) const
    {
        if (mark.from >= 0 && from >= mark.from && from <= mark.at)
            return mark.at;
        qsizetype k = from;
        while (k < n_ && !is(text_.at(k)))
            ++k;
        mark = Mark{from, k};
        return k;
    }

    const QString& text_;
    const qsizetype n_;
    const bool joinLines_;
    bool quotingShown_ = false;
    qsizetype joinsRefused_ = 0;
    bool fieldSpanned_ = false;
    bool fieldRefused_ = false;
    Mark breakMark_;
    Mark quoteMark_;
    qsizetype at_ = 0;
    qsizetype line_ = 1;
    qsizetype recordEnd_ = 1;
    qsizetype scannedFrom_ = -1;
    qsizetype oddRun_ = -1;
};

} // namespace

namespace {

TabFileReading readTabText(const QString& text, bool joinLines, bool* quotingShown, bool* joinRefused)
{
    TabFileReading result;
    TabTable& table = result.table;
    TabReader reader(text, joinLines);
    // An empty text is one empty line; a line end at the very end makes no record after it.
    do {
        const qsizetype firstLine = reader.line();
        QStringList fields;
        qsizetype fieldCount = 0;
        // The first field read over lines, and the first whose quote was read as it stands.
        qsizetype spannedField = -1;
        qsizetype refusedField = -1;
        for (bool ended = false; !ended;) {
            QString field = reader.field(ended);
            if (reader.fieldSpanned() && spannedField < 0)
                spannedField = fieldCount;
            if (reader.fieldRefused() && refusedField < 0)
                refusedField = fieldCount;
            // Counted on, but no longer kept, beyond the bound: the message says how wide it is.
            if (++fieldCount <= kTabFileMaxFields)
                fields.append(std::move(field));
        }
        if (fieldCount > kTabFileMaxFields) {
            const qsizetype lastLine = reader.recordEnd();
            result.table = TabTable();
            result.spanned.clear();
            result.unjoined.clear();
            // Read over joined lines, the refused record may stand on other lines.
            *quotingShown = reader.quotingShown();
            *joinRefused = reader.joinsRefused() > 0;
            result.error = (lastLine > firstLine
                                ? QStringLiteral("the record on lines %1 to %2 has").arg(firstLine).arg(lastLine)
                                : QStringLiteral("line %1 has").arg(firstLine)) +
                           QStringLiteral(" %1 fields, more than %2").arg(fieldCount).arg(kTabFileMaxFields);
            return result;
        }
        table.columnCount = std::max(table.columnCount, fieldCount);
        while (!fields.isEmpty() && fields.constLast().isEmpty())
            fields.removeLast();
        if (reader.recordEnd() > firstLine)
            result.spanned.append(TabSpannedRecord{table.rows.size(), firstLine, reader.recordEnd(), spannedField});
        if (refusedField >= 0)
            result.unjoined.append(TabSpannedRecord{table.rows.size(), firstLine, reader.recordEnd(), refusedField});
        table.rows.append(std::move(fields));
    } while (!reader.atEnd());
    *quotingShown = reader.quotingShown();
    *joinRefused = reader.joinsRefused() > 0;
    return result;
}

} // namespace

TabFileReading ReadTabText(const QString& text)
{
    bool quotingShown = false;
    bool joinRefused = false;
    TabFileReading result = readTabText(text, false, &quotingShown, &joinRefused);
    // A file that quotes as a spreadsheet does elsewhere may hold a cell with line breaks (and
    // tabs): read again, such a cell is one field as the spreadsheet wrote it. A file that
    // never quotes so keeps every line a record of its own, whatever its quotes hold.
    if (joinRefused && quotingShown)
        result = readTabText(text, true, &quotingShown, &joinRefused);
    return result;
}

TabFileReading ReadTabBytes(QByteArrayView bytes)
{
    return ReadTabText(DecodeText(bytes.toByteArray()));
}

TabFileReading ReadTabFile(const QString& path)
{
    const FileRead file = ReadBoundedFile(path, kTabFileMaxBytes);
    TabFileReading result;
    if (!file.ok()) {
        result.error = file.reason;
        return result;
    }
    // A file without a record is no import: said in the words the other imports use for an
    // empty file, before the wizard asks for its columns.
    if (file.bytes.isEmpty()) {
        result.error = QStringLiteral("it is empty (0 bytes)");
        return result;
    }
    result = ReadTabBytes(file.bytes);
    if (result.ok() && std::all_of(result.table.rows.cbegin(), result.table.rows.cend(),
                                   [](const QStringList& row) { return row.isEmpty(); })) {
        result.table = TabTable();
        result.spanned.clear();
        result.unjoined.clear();
        result.error = QStringLiteral("it holds nothing but blank lines");
    }
    return result;
}

void DropBlankRows(TabTable& table)
{
    table.rows.removeIf([](const QStringList& row) { return row.isEmpty(); });
}
