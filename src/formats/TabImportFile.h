#pragma once
// The text import's file: a spreadsheet's or a database's tab-delimited export, one record a
// line, read into the table the import wizard shows as its first list.
//
// - The bytes are decoded by DecodeText (a byte-order mark picks UTF-8 or UTF-16, otherwise
//   UTF-8 when valid, else Latin-1) and split into lines by SplitLines (LF, CRLF or a lone CR).
// - Fields are separated by single tabs; two tabs in a row give an empty field. No field
//   holds a tab.
// - A field in the spreadsheet's quotes is read bare (UnquoteField): spreadsheets quote a
//   tab-delimited field that holds a comma or a quote, and some quote every text cell, and
//   the school "Lakeside High" must not become a second school beside Lakeside High.
// - Every field is stored trimmed of white space at both ends, inside the quotes as well.
// - Lines keep their own number of fields; the table is as wide as the widest line.
// - Row k is line k: an empty file is one empty line, and blank lines stay where they are
//   until DropBlankRows takes them away.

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

struct TabFileReading {
    TabTable table;
    QString error;  // empty when the file was read; otherwise why not, as a phrase

    bool ok() const { return error.isEmpty(); }
};

// A field as the spreadsheet meant it: when it begins and ends with a double quote (two
// characters at least), that pair goes and every doubled quote inside stands for one
// ("\"O\"\"Brien\"" is O"Brien). Any other field, a quote elsewhere in it included, is kept as
// it is.
QString UnquoteField(QStringView field);

// The table of a decoded text.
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
