/*
 * Carries a text import from a table and the numbers typed beside its fields to student and
 * director records. The checks come first: each reads its entries through ReadTypedNumber and
 * gives back an empty result when nothing is wrong, otherwise a message or the rows or names at
 * fault. The table is then reshaped by sorting, listing a column's distinct values and filling in
 * the early/late column. MakeTextImportRecords relies on that order: it needs entries that passed
 * the checks and rows sorted by school. Nothing is kept between calls, so the caller holds the
 * table and the order of the steps.
 */
#include "formats/TextImport.h"

#include "platform/core/Text.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const QString kEol = QStringLiteral("\n");

// The four fields every line must have: the school, the student's names, the category.
constexpr int kNeededRows[] = {FieldRow::School, FieldRow::FirstName, FieldRow::LastName, FieldRow::Category};

// More digits than this can name no column or category of anything the import reads.
constexpr qsizetype kMaxTypedDigits = 9;

// Returns a reference, so a row outside the list must answer with a text that outlives the call;
// hence the static. A reference into the list holds only while the list is left unchanged.
const QString& numberOf(const QList<ImportField>& fields, int row)
{
    static const QString none;
    return row >= 0 && row < fields.size() ? fields.at(row).number : none;
}

QString correctionsNeeded(const QString& first)
{
    return first + kEol + kEol + QStringLiteral("You will need to make corrections before continuing.");
}

} // namespace

// Tells three cases apart: a blank entry stays empty, "12" is valid with value 12, and "1a", "-1"
// or a number of ten digits is neither empty nor valid. Callers rely on that third case to refuse
// a bad entry instead of treating it as left out.
TypedNumber ReadTypedNumber(const QString& text)
{
    TypedNumber n;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return n;
    n.empty = false;
    // The digit bound comes before toInt because nine digits reach 999999999 at the most, which
    // fits an int, while ten digits may not.
    if (t.size() > kMaxTypedDigits)
        return n;
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return n;
    n.valid = true;
    n.value = t.toInt();
    return n;
}

// An entry that is blank or no number gives the value a TypedNumber starts with, so a caller that
// must know whether a number was typed has to ask ReadTypedNumber itself.
int FieldColumn(const QList<ImportField>& fields, int row)
{
    return ReadTypedNumber(numberOf(fields, row)).value;
}

// Columns count from 0: with a columnCount of 5, entry 4 passes and 5 is refused. An entry that is
// no plain number, such as "x" or "-1", gets the same message; a blank one passes here and is left
// to the checks for missing numbers.
QString FieldNumbersOutOfRange(const QList<ImportField>& fields, qsizetype columnCount)
{
    for (const ImportField& f : fields) {
        const TypedNumber n = ReadTypedNumber(f.number);
        if (!n.empty && (!n.valid || n.value > columnCount - 1))
            return correctionsNeeded(QStringLiteral(
                "One or more of the numbers entered in list box #2 are higher than the column count of list box #1."));
    }
    return QString();
}

QString MissingRequiredStudentNumbers(const QList<ImportField>& fields)
{
    QStringList names;
    // Only a blank entry counts as missing. One that is not a number is reported by
    // FieldNumbersOutOfRange instead.
    for (int row : kNeededRows)
        if (row < fields.size() && ReadTypedNumber(fields.at(row).number).empty)
            names << fields.at(row).name;
    if (names.isEmpty())
        return QString();
    return QStringLiteral("Required: Student's ") + names.join(QStringLiteral(", ")) + kEol + kEol +
           QStringLiteral("Please make corrections.");
}

// Gives the row numbers in ascending order, each at most once, however many of the needed cells
// are empty. cell() answers with an empty text beyond a short row's end, so a row with three
// fields is listed when a needed column is 3 or more.
QList<qsizetype> RowsMissingData(const TabTable& table, const QList<ImportField>& fields)
{
    int columns[std::size(kNeededRows)];
    for (size_t k = 0; k < std::size(kNeededRows); ++k)
        columns[k] = FieldColumn(fields, kNeededRows[k]);
    QList<qsizetype> rows;
    for (qsizetype r = 0; r < table.rowCount(); ++r)
        for (int c : columns)
            if (table.cell(r, c).isEmpty()) {
                rows.append(r);
                break;
            }
    return rows;
}

QString MissingDataMessage()
{
    return QStringLiteral("Your text file displayed in list box #1 is missing needed data. The import cannot be "
                          "continued.") +
           kEol + kEol + QStringLiteral("Rows that have errors are highlighted in yellow.") + kEol +
           QStringLiteral("Alternatively, you may have mismatched the numbers in list box #2.") + kEol +
           QStringLiteral("If your text file has errors, they will need to be corrected before importing.") + kEol +
           QStringLiteral("For an import to successful... School, Students First/Last Names, and Category must be "
                          "available.") +
           kEol + QStringLiteral("You will now need to close the Text File Import window.");
}

// The asterisk closing a field's name is itself the mark of a required field, so changing a name
// changes what is asked for here.
QStringList MissingOtherRequiredFields(const QList<ImportField>& fields)
{
    QStringList names;
    for (const ImportField& f : fields)
        if (f.name.endsWith(QLatin1Char('*')) && ReadTypedNumber(f.number).empty)
            names << f.name;
    return names;
}

QString MissingOtherRequiredQuestion(const QStringList& names)
{
    return QStringLiteral("There are ") + QString::number(names.size()) +
           QStringLiteral(" required numbers missing in list box #2. Continue anyway?") + kEol + kEol +
           QStringLiteral("Asterisks indicate required input.") + kEol + kEol +
           QStringLiteral("Without a number: ") + names.join(QStringLiteral(", "));
}

QString HeadingOrDataMessage()
{
    return QStringLiteral("Please select Heading or Data.");
}

// Numbers count from 0, so with 6 event categories 5 is the highest accepted. Entries that are
// blank or not numbers pass, and CategoryWithoutNumber catches them; both checks are needed before
// the numbers are used.
QString CategoryNumbersOutOfRange(const QList<CategoryMatch>& matches, qsizetype eventCategories)
{
    for (const CategoryMatch& m : matches) {
        const TypedNumber n = ReadTypedNumber(m.number);
        if (n.valid && n.value > eventCategories - 1)
            return correctionsNeeded(QStringLiteral("One or more of the numbers entered in list box #3 are higher "
                                                    "than the available numbers of list box #4."));
    }
    return QString();
}

// Stops at the first category without a usable number and names only that one; further ones show
// up when the check is run again.
QString CategoryWithoutNumber(const QList<CategoryMatch>& matches)
{
    for (const CategoryMatch& m : matches)
        if (!ReadTypedNumber(m.number).valid)
            return correctionsNeeded(
                QStringLiteral("The category \"%1\" in list box #3 has no number from list box #4.").arg(m.value));
    return QString();
}

// Sorts row numbers by case-folded keys made once, then moves the rows into place. Rows with equal
// keys keep their order, which decides whose spelling or data comes first for later steps. Keys
// compare as text, so "10" stands before "9", and rows with an empty cell come first.
void SortTableByColumn(TabTable& table, qsizetype column)
{
    const qsizetype n = table.rowCount();
    std::vector<QString> keys;
    keys.reserve(size_t(n));
    for (qsizetype r = 0; r < n; ++r)
        keys.push_back(table.cell(r, column).toCaseFolded());
    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    QList<QStringList> rows;
    rows.reserve(n);
    // Moving is possible because the keys are copies of their own and each row number occurs once
    // in order; table.rows holds moved-from rows until it is replaced below.
    for (qsizetype r : order)
        rows.append(std::move(table.rows[r]));
    table.rows = std::move(rows);
}

// Compares each value only with the one before, so the table must already be sorted by this
// column: Tap, Jazz, Tap unsorted would list Tap twice. Of equal values the first one's spelling
// is kept.
QStringList DistinctColumnValues(const TabTable& sorted, qsizetype column)
{
    QStringList values;
    // Starting empty makes the leading rows with an empty cell count as repeats.
    QString previous;
    for (qsizetype r = 0; r < sorted.rowCount(); ++r) {
        const QString value = sorted.cell(r, column);
        if (CiEquals(value, previous))
            continue;
        if (!value.isEmpty())
            values.append(value);
        previous = value;
    }
    return values;
}

// Changes the column in place and returns its distinct values for coding, with kNoRequest first
// when a cell was empty. A negative column leaves the table untouched.
QStringList PrepareEarlyLateColumn(TabTable& table, qsizetype column)
{
    if (column < 0)
        return {};
    // Trimmed before the values are sorted, so that a value written with blanks around it sorts
    // with its equals and the empty ones come first. The lines keep the file's order.
    for (QStringList& row : table.rows) {
        // Short rows are padded so that the column can be written. A blank row gains fields too
        // and is no longer blank to DropBlankRows, so blank rows have to be dropped before this
        // call.
        if (row.size() <= column)
            row.resize(column + 1);
        row[column] = row[column].trimmed();
    }
    // Sorting a one-column copy orders the values without disturbing the rows of the table.
    TabTable byRequest;
    byRequest.columnCount = 1;
    for (const QStringList& row : std::as_const(table.rows))
        byRequest.rows.append({row[column]});
    SortTableByColumn(byRequest, 0);
    const QString noRequest = QString::fromLatin1(kNoRequest);
    QStringList values;
    QSet<QString> listed;
    for (const QStringList& row : std::as_const(byRequest.rows)) {
        const QString cell = row[0].isEmpty() ? noRequest : row[0];
        // "No Request" written out in the file sorts among the N's, after the empty cells
        // that already listed it.
        if (!listed.contains(cell.toCaseFolded())) {
            listed.insert(cell.toCaseFolded());
            values.append(cell);
        }
    }
    // Filled in only after the sort: done earlier, the empty cells would sort among the N's
    // instead of coming first.
    for (QStringList& row : table.rows)
        if (row[column].isEmpty())
            row[column] = noRequest;
    return values;
}

// Each row gives one student, in row order, and each change of school gives one director, taken
// from the first row of that school. The rows must be sorted by school: A, B, A would give school
// A two director records. The keys of categoryReference must be case-folded, as the lookup folds
// the cell's text.
TextImportRecords MakeTextImportRecords(const TabTable& sortedBySchool, const QList<ImportField>& fields,
                                        const QHash<QString, QString>& categoryReference, int rosterColumns,
                                        int directorColumns)
{
    struct Mapping {
        int target;
        int column;
    };
    std::vector<Mapping> studentFields;
    std::vector<Mapping> directorFields;
    // The typed numbers are read once here, not again for every row. The bounds on target keep the
    // writes below inside the student and director lists. An entry that is no number is not
    // skipped, so FieldNumbersOutOfRange has to have passed first.
    for (int j = 0; j < fields.size(); ++j) {
        const TypedNumber n = ReadTypedNumber(fields.at(j).number);
        if (n.empty)
            continue;
        const int target = fields.at(j).target;
        if (j >= FieldRow::FirstName && target >= 0 && target < rosterColumns)
            studentFields.push_back({target, n.value});
        else if (j <= FieldRow::LastDirector && target >= 0 && target < directorColumns)
            directorFields.push_back({target, n.value});
    }
    const int school = FieldColumn(fields, FieldRow::School);
    const int category = FieldColumn(fields, FieldRow::Category);
    constexpr int kSchoolColumn = 4;    // the roster's School
    constexpr int kCategoryColumn = 3;  // the roster's Category
    const bool categoryMapped = !ReadTypedNumber(numberOf(fields, FieldRow::Category)).empty;

    TextImportRecords out;
    const qsizetype n = sortedBySchool.rowCount();
    out.students.reserve(n);
    QString previousSchool;
    for (qsizetype i = 0; i < n; ++i) {
        QStringList student(rosterColumns);
        if (kSchoolColumn < rosterColumns)
            student[kSchoolColumn] = sortedBySchool.cell(i, school);
        for (const Mapping& m : studentFields)
            student[m.target] = sortedBySchool.cell(i, m.column);
        // Runs after the mapped fields so that the reference's category replaces the file's own
        // text. A category the reference lacks leaves the cell as the mapping left it.
        if (categoryMapped && kCategoryColumn < rosterColumns) {
            const auto it = categoryReference.constFind(sortedBySchool.cell(i, category).toCaseFolded());
            if (it != categoryReference.cend())
                student[kCategoryColumn] = it.value();
        }
        out.students.append(std::move(student));

        const QString thisSchool = sortedBySchool.cell(i, school);
        if (CiEquals(thisSchool, previousSchool))
            continue;
        // Set only when the school changes, so all later rows of one school are compared with its
        // first spelling.
        previousSchool = thisSchool;
        QStringList director(directorColumns);
        for (const Mapping& m : directorFields)
            director[m.target] = sortedBySchool.cell(i, m.column);
        out.directors.append(std::move(director));
    }
    return out;
}

QString FormatGrade(const QString& grade)
{
    return FormatNumber(Val(grade), QStringLiteral("00"));
}

// "7" passes on its value and "0" on its first digit, while "K" or a blank text has neither and
// fails.
bool GradeIsNumber(const QString& grade)
{
    // Val reads 0 both for a text without a number and for a written 0: the first digit
    // tells them apart.
    if (Val(grade) != 0)
        return true;
    const QString t = grade.trimmed();
    return !t.isEmpty() && t.front() >= u'0' && t.front() <= u'9';
}

QString UngradedStudentsMessage(const QStringList& students)
{
    if (students.isEmpty())
        return QString();
    // The list is cut at kUngradedNamed names and the rest counted: were the bound 10, 12 students
    // would give ten names and "...and 2 more."
    QString told = QStringLiteral("These students had no grade, or a grade that is not a number, and were given "
                                  "grade 00:") +
                   kEol + kEol + students.mid(0, kUngradedNamed).join(kEol);
    if (students.size() > kUngradedNamed)
        told += kEol + QStringLiteral("...and %1 more.").arg(students.size() - kUngradedNamed);
    return told + kEol + kEol + QStringLiteral("Please correct their grades in the Students window.");
}

namespace {

// The records named by their file lines and the field that holds the quote, by its column of
// list box #1 (from 0, as the organiser numbers them) and its text: the quote is in sight
// wherever the field stands in its record. kSpannedNamed of them at the most, the others
// counted.
QString namedRecords(const TabTable& table, const QList<TabSpannedRecord>& records)
{
    QStringList named;
    for (const TabSpannedRecord& s : records.mid(0, kSpannedNamed)) {
        const QString lines = s.lastLine > s.firstLine
                                  ? QStringLiteral("lines %1 to %2").arg(s.firstLine).arg(s.lastLine)
                                  : QStringLiteral("line %1").arg(s.firstLine);
        // The cell's text goes in last: a "%2" or "%3" in the file's own text would otherwise be
        // taken for a place marker by a later arg().
        named << QStringLiteral("%1, column %2: %3")
                     .arg(lines)
                     .arg(s.column)
                     .arg(ShownText(table.cell(s.row, s.column), kQuotedFieldShown));
    }
    QString told = named.join(kEol);
    if (records.size() > kSpannedNamed)
        told += kEol + QStringLiteral("...and %1 more.").arg(records.size() - kSpannedNamed);
    return told;
}

} // namespace

// Each record is looked up by its row number from the reading, so the table must still have its
// rows as read: once blank rows are dropped or the table is sorted, the text shown would come from
// another record.
QString SpannedRecordsMessage(const TabTable& table, const QList<TabSpannedRecord>& spanned)
{
    if (spanned.isEmpty())
        return QString();
    return QStringLiteral("These records of the file are each read over several lines, since a field in "
                          "quotes holds line breaks:") +
           kEol + kEol + namedRecords(table, spanned) + kEol + kEol +
           QStringLiteral("Each is one row of list box #1, its line breaks read as blanks. If a quote there is part "
                          "of the text and was not meant to hold the lines together, press Close, correct the file "
                          "and import it again.");
}

// Needs the table as it was read, for the same reason as SpannedRecordsMessage.
QString UnjoinedQuotesMessage(const TabTable& table, const QList<TabSpannedRecord>& unjoined)
{
    if (unjoined.isEmpty())
        return QString();
    return QStringLiteral("In these records of the file a quote opens a field that a quote on a later line "
                          "could close; each was read as it stands on its line, the quote as part of the text:") +
           kEol + kEol + namedRecords(table, unjoined) + kEol + kEol +
           QStringLiteral("If a quote there was meant to hold the lines of one cell together, the record's "
                          "later columns are out of place: press Close, correct the file and import it again.");
}

// When a value occurs twice, letter case ignored, its first coding wins. A code other than E or L
// is stored as an empty request, not left out, so that EarlyLateRequest finds it and goes no
// further.
QHash<QString, QString> EarlyLateRequestsByValue(const QList<EarlyLateCoding>& codes)
{
    QHash<QString, QString> requests;
    for (const EarlyLateCoding& c : codes) {
        const QString key = c.value.toCaseFolded();
        if (requests.contains(key))
            continue;
        const QString code = c.code.trimmed();
        requests.insert(key, CiEquals(code, QStringLiteral("E"))   ? QStringLiteral("E")
                             : CiEquals(code, QStringLiteral("L")) ? QStringLiteral("L")
                                                                    : QString());
    }
    return requests;
}

// The coding outranks the text: a value "E" coded as neither E nor L gives no request, though the
// text alone would read as early. Only a value absent from the coding is read directly, with
// blanks around it ignored, so " l " gives "L" and any other text an empty request.
QString EarlyLateRequest(const QString& value, const QHash<QString, QString>& requests)
{
    const auto it = requests.constFind(value.toCaseFolded());
    if (it != requests.cend())
        return it.value();
    const QString plain = value.trimmed();
    if (CiEquals(plain, QStringLiteral("E")))
        return QStringLiteral("E");
    if (CiEquals(plain, QStringLiteral("L")))
        return QStringLiteral("L");
    return QString();
}
