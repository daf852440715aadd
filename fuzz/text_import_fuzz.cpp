// Fuzz target: the text import's table work, over a tab-delimited file and the numbers the
// organiser typed for it.
//
// The first eight bytes are the numbers typed in the field list (director first name, school,
// the student's first and last names, category, grade, early/late request and one extra
// field): a column from 0 to 7, nothing, or a text that is no column; the rest is the file,
// read as the wizard reads it.
//
// Beyond not crashing, it checks what the wizard and the roster rely on:
//   - no blank line is left as a row, wherever it stood, and every line with text is;
//   - the table written back in the spreadsheet's quotes (every field quoted, every quote
//     inside doubled) reads as the same table: a quoted field is read bare, and only the
//     enclosing pair and the doubling go;
//   - sorting by a column keeps every row, orders the rows by the column's text with letter
//     case ignored, and keeps rows of equal text in the order they came;
//   - the distinct values of a sorted column are each one of its values, none twice (case
//     ignored), none empty, and every value of the column is among them;
//   - the early/late column comes out trimmed, filled in and with every row; its values are
//     listed once each, "No Request" first when a line had none, the others in sorted order,
//     also when its cells have blanks around them;
//   - the rows missing needed data are exactly those with an empty school, name or category;
//   - a table sorted by school gives one student per line, as wide as the roster, with the
//     line's school, and one director per distinct school, as wide as the director list,
//     whose school is that value.
//
// The same function runs over its seeds (tests/data/text_import) in the ordinary test build.

#include "FuzzCheck.h"
#include "formats/TextImport.h"

#include <QHash>
#include <QMap>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kRosterColumns = 12;
constexpr int kDirectorColumns = 15;

// The field rows the input types numbers into, with their targets.
struct TypedRow {
    int row;
    bool director;
    int target;
};
constexpr TypedRow kTyped[] = {
    {0, true, 0},
    {FieldRow::School, true, 2},
    {FieldRow::FirstName, false, 1},
    {FieldRow::LastName, false, 2},
    {FieldRow::Category, false, 3},
    {FieldRow::Grade, false, 5},
    {FieldRow::EarlyLate, false, 6},
    {20, false, 10},
};

QString typedNumber(uint8_t b)
{
    static const char* const kOdd[] = {"", "  ", "-1", "x", " 3 ", "99999999999", "1e3", "007"};
    if (b >= 0xf8) return QString::fromLatin1(kOdd[b - 0xf8]);
    return QString::number(b % 8);
}

QString key(const QString& s) { return s.toCaseFolded(); }

void checkSorted(const TabTable& before, const TabTable& sorted, qsizetype column)
{
    check(sorted.rowCount() == before.rowCount());
    check(sorted.columnCount == before.columnCount);
    for (qsizetype r = 1; r < sorted.rowCount(); ++r) check(!(key(sorted.cell(r, column)) < key(sorted.cell(r - 1, column))));
    // Rows of one text, in the order they came.
    QMap<QString, QList<QStringList>> was, is;
    for (qsizetype r = 0; r < before.rowCount(); ++r) was[key(before.cell(r, column))].append(before.rows[r]);
    for (qsizetype r = 0; r < sorted.rowCount(); ++r) is[key(sorted.cell(r, column))].append(sorted.rows[r]);
    check(was == is);
}

void checkDistinct(const TabTable& sorted, qsizetype column, const QStringList& values)
{
    QHash<QString, QString> listed;
    for (const QString& v : values) {
        check(!v.isEmpty());
        check(!listed.contains(key(v)));
        listed.insert(key(v), v);
    }
    QHash<QString, QString> first;  // the first of each run, as written
    for (qsizetype r = 0; r < sorted.rowCount(); ++r) {
        const QString cell = sorted.cell(r, column);
        if (!cell.isEmpty() && !first.contains(key(cell))) first.insert(key(cell), cell);
    }
    check(first == listed);
}

void checkEarlyLate(const TabTable& before, qsizetype column)
{
    TabTable t = before;
    const QStringList values = PrepareEarlyLateColumn(t, column);
    const QString noRequest = QString::fromLatin1(kNoRequest);
    check(t.rowCount() == before.rowCount());
    bool blank = false;
    for (qsizetype r = 0; r < before.rowCount(); ++r) blank = blank || before.cell(r, column).trimmed().isEmpty();
    check(values.isEmpty() == (before.rowCount() == 0));
    if (blank) check(values.first() == noRequest);
    QHash<QString, int> listed;
    for (const QString& v : values) {
        check(!listed.contains(key(v)));
        listed.insert(key(v), 0);
    }
    // The other values in sorted order.
    QString previous;
    for (const QString& v : values) {
        if (blank && key(v) == key(noRequest)) continue;
        check(previous.isNull() || previous < key(v));
        previous = key(v);
    }
    QMap<QString, qsizetype> count, countBefore;
    for (qsizetype r = 0; r < t.rowCount(); ++r) {
        const QString cell = t.cell(r, column);
        check(!cell.isEmpty() && cell == cell.trimmed());
        check(listed.contains(key(cell)));
        ++count[key(cell)];
    }
    for (qsizetype r = 0; r < before.rowCount(); ++r) {
        const QString was = before.cell(r, column).trimmed();
        ++countBefore[key(was.isEmpty() ? noRequest : was)];
    }
    check(count == countBefore);
}

// The table as a spreadsheet writes it with every field in quotes reads back as itself.
void checkQuotedRoundTrip(const TabTable& table)
{
    QStringList lines;
    for (const QStringList& row : table.rows) {
        QStringList quoted;
        for (QString field : row) quoted << u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
        lines << quoted.join(u'\t');
    }
    const TabFileReading again = ReadTabText(lines.join(u'\n'));
    check(again.ok());
    TabTable back = again.table;
    DropBlankRows(back);
    check(back.rows == table.rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = std::size(kTyped);
    if (size < kHeader) return 0;
    QList<ImportField> fields(22);
    for (size_t k = 0; k < kHeader; ++k) {
        const TypedRow& t = kTyped[k];
        fields[t.row] = {QStringLiteral("Field"), t.director, t.target, typedNumber(data[k])};
    }
    TabFileReading reading = ReadTabBytes(QByteArrayView(data + kHeader, qsizetype(size - kHeader)));
    if (!reading.ok()) return 0;
    TabTable table = std::move(reading.table);
    DropBlankRows(table);
    for (qsizetype r = 0; r < table.rowCount(); ++r) check(!table.isBlankRow(r));
    checkQuotedRoundTrip(table);

    // Rows missing needed data: exactly those with an empty needed cell.
    const QList<qsizetype> missing = RowsMissingData(table, fields);
    qsizetype next = 0;
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        bool empty = false;
        for (int row : {int(FieldRow::School), int(FieldRow::FirstName), int(FieldRow::LastName), int(FieldRow::Category)})
            empty = empty || table.cell(r, FieldColumn(fields, row)).isEmpty();
        check(empty == (next < missing.size() && missing[next] == r));
        if (empty) ++next;
    }
    check(next == missing.size());

    // The early/late column as read (trimmed already), and with blanks around some of its cells.
    const int earlyLate = FieldColumn(fields, FieldRow::EarlyLate);
    checkEarlyLate(table, earlyLate);
    TabTable padded = table;
    for (qsizetype r = 0; r < padded.rowCount(); ++r) {
        QStringList& row = padded.rows[r];
        if (row.size() <= earlyLate) row.resize(earlyLate + 1);
        if (data[r % kHeader] & 1) row[earlyLate].prepend(u' ');
        if (data[r % kHeader] & 2) row[earlyLate].append(QStringLiteral("\t "));
    }
    checkEarlyLate(padded, earlyLate);

    // The category values as list #3 shows them, each matched to an event category.
    // A field's column, whether it was mapped, the table sorted by it and its distinct values,
    // each checked, as the wizard's lists #3 and the records are made from them.
    struct SortedBy {
        int column;
        bool mapped;
        TabTable table;
        QStringList values;
    };
    const auto sortedBy = [&](int field) {
        SortedBy by{FieldColumn(fields, field), !ReadTypedNumber(fields[field].number).empty, table, {}};
        SortTableByColumn(by.table, by.column);
        checkSorted(table, by.table, by.column);
        by.values = DistinctColumnValues(by.table, by.column);
        checkDistinct(by.table, by.column, by.values);
        return by;
    };
    const SortedBy byCat = sortedBy(FieldRow::Category);
    const int category = byCat.column;
    const bool categoryMapped = byCat.mapped;
    const QStringList& categories = byCat.values;
    QHash<QString, QString> reference;
    for (qsizetype k = 0; k < categories.size(); k += 2)
        reference.insert(key(categories[k]), QStringLiteral("%1-Cat").arg(k % 100, 2, 10, QLatin1Char('0')));

    // The records, from the table sorted by school.
    const SortedBy bySch = sortedBy(FieldRow::School);
    const int school = bySch.column;
    const bool schoolMapped = bySch.mapped;
    const TabTable& bySchool = bySch.table;
    const QStringList& schools = bySch.values;
    const TextImportRecords records = MakeTextImportRecords(bySchool, fields, reference, kRosterColumns, kDirectorColumns);
    check(records.students.size() == bySchool.rowCount());
    for (qsizetype i = 0; i < records.students.size(); ++i) {
        const QStringList& s = records.students[i];
        check(s.size() == kRosterColumns);
        check(s[4] == bySchool.cell(i, school));
        const auto ref = reference.constFind(key(bySchool.cell(i, category)));
        if (categoryMapped && ref != reference.cend()) check(s[3] == *ref);
    }
    // Lines without a school, sorted first, make no director.
    check(records.directors.size() == schools.size());
    for (qsizetype k = 0; k < records.directors.size(); ++k) {
        check(records.directors[k].size() == kDirectorColumns);
        if (schoolMapped) check(records.directors[k][2] == schools[k]);
    }
    return 0;
}
