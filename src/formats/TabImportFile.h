#pragma once
// The text import's file: a spreadsheet's or a database's tab-delimited export, one record a
// line, read into the table the import wizard shows as its first list.
//
// - The bytes are decoded by DecodeText (a byte-order mark picks UTF-8 or UTF-16, otherwise
//   UTF-8 when valid, else Latin-1) and split into lines by SplitLines (LF, CRLF or a lone CR).
// - Fields are separated by single tabs; two tabs in a row give an empty field.
// - A field in the spreadsheet's quotes is one field, whatever it holds: a spreadsheet quotes
//   a cell that holds a comma, a quote, a tab or a line break (some quote every text cell),
//   doubling each quote inside. The quotes go, a doubled quote stands for one, and each tab
//   and each line break (LF, CRLF or CR) inside becomes a blank, since no cell of the lists
//   holds either; the columns after it keep their places. "Lakeside High" must not become a
//   second school beside Lakeside High.
// - A field that opens with a quote no quote closes (a closing quote is followed by nothing
//   but blanks up to a tab, a line end or the end) is read as it stands on its line, as from a
//   file that was never quoted: "Lakeside" High keeps its quotes (see UnquoteField).
// - A quote closed on a later line joins lines into one record only where the file shows it
//   was quoted that way: somewhere a whole field stands in quotes that close on its own line,
//   or a doubled quote stands inside quotes. A file typed by hand never joins lines,
//   whatever its quotes hold: a stray `"Bud` at the end of one line and an inch mark `6'2"`
//   ending the next line's first field would otherwise make one student of two. Every record
//   that is read over several lines is listed in `spanned`, and every record whose quote was
//   read as it stands on its line although a later line could have closed it in `unjoined`,
//   each with the field that holds the quote, so that the wizard names them before anything
//   is imported: a stray quote joins nothing, and a spreadsheet's cell read apart is seen.
// - Every field is stored trimmed of white space at both ends, inside the quotes as well.
// - Records keep their own number of fields; the table is as wide as the widest record.
// - Row k is record k: one line of the file, or more where a quoted field holds line breaks.
//   An empty file is one empty record, and blank lines stay where they are until
//   DropBlankRows takes them away.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// A line with more fields than this is refused: no spreadsheet the import serves is that wide,
// and a file of nothing but tabs would otherwise become millions of cells.
inline constexpr qsizetype kTabFileMaxFields = 1000;
inline constexpr qint64 kTabFileMaxBytes = 16 * 1024 * 1024;

struct TabTable {
    // Row k holds the fields of line k. Empty fields at the end of a line are not stored;
    // cell() reads them as empty all the same.
    QList<QStringList> rows;
    // The most fields of any line read (trailing empty ones included), at least 1. Dropping
    // blank rows leaves it as it is, as the wizard's list keeps its columns.
    qsizetype columnCount = 1;

    qsizetype rowCount() const { return rows.size(); }
    // The field, or an empty text for any row or column outside the table or the line.
    QString cell(qsizetype row, qsizetype column) const;
    bool isBlankRow(qsizetype row) const;
};

// A record read over several lines of the file, its quoted line breaks read as blanks (or one
// whose quote was read as it stands on its line).
struct TabSpannedRecord {
    qsizetype row = 0;        // its row of the table, before blank rows are dropped
    qsizetype firstLine = 0;  // the file lines it stands on, from 1
    qsizetype lastLine = 0;
    qsizetype column = 0;     // the field that holds the quote, from 0 (the first such field)

    friend bool operator==(const TabSpannedRecord&, const TabSpannedRecord&) = default;
};

struct TabFileReading {
    TabTable table;
    QString error;  // empty when the file was read; otherwise why not, as a phrase
    // The records read over several lines, in file order; empty after an error.
    QList<TabSpannedRecord> spanned;
    // The records holding a quote read as it stands on its line although a quote on a later
    // line could have closed it (in a file that shows no spreadsheet quoting), in file order;
    // empty after an error.
    QList<TabSpannedRecord> unjoined;

    bool ok() const { return error.isEmpty(); }
};

// A field of one line as the spreadsheet meant it: when it begins and ends with a double
// quote (two characters at least), that pair goes and every doubled quote inside stands for
// one ("\"O\"\"Brien\"" is O"Brien). Any other field, a quote elsewhere in it included, is kept
// as it is. ReadTabText uses it for the fields no quote closes as a spreadsheet would.
QString UnquoteField(QStringView field);

// The table of a decoded text. A record wider than kTabFileMaxFields is refused, named by the
// file lines it stands on ("line 7 has ...", "the record on lines 7 to 9 has ...").
TabFileReading ReadTabText(const QString& text);
// The table of a file's bytes.
TabFileReading ReadTabBytes(QByteArrayView bytes);
// The table of the file at path: only a regular file of at most kTabFileMaxBytes is read,
// without waiting on a pipe or a device. A file without a record is refused too: one of 0
// bytes ("it is empty (0 bytes)") and one of blank lines only.
TabFileReading ReadTabFile(const QString& path);

// Takes away every blank row (a row whose fields are all empty): a line of nothing, or of tabs
// and blanks only, is no record, wherever it stands in the file. A table of blank rows only
// ends with none; the column count stays.
void DropBlankRows(TabTable& table);
