#pragma once
// The text import's work, apart from its wizard: the organiser's matching of the file's columns
// to the event's fields, the checks of that matching and of the file (each gives the message
// to show, or nothing), and the director and student records the file becomes. The wizard
// gathers the values from its lists, calls these, and shows and writes what they give.
//
// The table is the file as ReadTabFile gives it (TabImportFile.h). Numbers the organiser types
// are counted from 0: column 0 is the file's first column, number 0 the event's first category.

#include "formats/TabImportFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Rows of the field list: the director list's fifteen columns (rows 0 to 14), then the
// roster's columns but ID, School, Time, PLc and Jdg (row 15 on). Later steps read these rows
// by their place, whatever their headings say.
namespace FieldRow {
enum : int {
    School = 2,  // the school of the director and of every student of the line
    LastDirector = 14,
    FirstName = 15,  // the first student field
    LastName = 16,
    Category = 17,
    Grade = 18,
    EarlyLate = 19,
};
}

// One row of the field list.
struct ImportField {
    QString name;           // the list's heading; a "*" at its end marks a required field
    bool director = false;  // a director field (else a student field)
    int target = 0;         // its column in the director list or the roster
    QString number;         // as typed: the file's column that holds the field, or empty
};

// A number as the organiser typed it.
struct TypedNumber {
    bool empty = true;   // nothing typed (blanks only)
    bool valid = false;  // a whole number from 0 (digits only, blanks around them allowed)
    int value = 0;       // the number when valid, else 0
};
TypedNumber ReadTypedNumber(const QString& text);

// The file's column a field row reads: its number, or 0 when nothing usable is typed.
int FieldColumn(const QList<ImportField>& fields, int row);

// --- Checks: each answers the message to show, or the empty text when all is well ----------------

// Numbers of the field list that name no column of a table columnCount wide: beyond its last
// column, negative, or no number at all.
QString FieldNumbersOutOfRange(const QList<ImportField>& fields, qsizetype columnCount);
// The school, the student's first and last names and the category without a number.
QString MissingRequiredStudentNumbers(const QList<ImportField>& fields);
// The rows of the table whose school, first name, last name or category is empty.
QList<qsizetype> RowsMissingData(const TabTable& table, const QList<ImportField>& fields);
// Told when RowsMissingData found rows: the import cannot go on.
QString MissingDataMessage();
// The other required fields (a "*" at the end of the name) without a number, by their names in
// list order, and the question whether to go on without them, which names them: the list's
// narrow name column may cut a long name before its "*".
QStringList MissingOtherRequiredFields(const QList<ImportField>& fields);
QString MissingOtherRequiredQuestion(const QStringList& names);
// The Heading/Data choice not made.
QString HeadingOrDataMessage();

// One row of the file's category list: a value of the file and the number typed for it.
struct CategoryMatch {
    QString value;
    QString number;
};
// Numbers beyond the last of eventCategories event categories.
QString CategoryNumbersOutOfRange(const QList<CategoryMatch>& matches, qsizetype eventCategories);
// The first category left without a usable number (empty, negative, not a number).
QString CategoryWithoutNumber(const QList<CategoryMatch>& matches);

// --- The table ---------------------------------------------------------------------------------

// Orders the rows by the column's text, letter case ignored; rows of equal text keep their order.
void SortTableByColumn(TabTable& table, qsizetype column);
// The column's values of a table sorted by it, each once (letter case ignored, the first of a
// run as it is written), the empty value left out.
QStringList DistinctColumnValues(const TabTable& sorted, qsizetype column);

// What stands for "no request" in the early/late column.
inline constexpr char kNoRequest[] = "No Request";
// Trims the early/late column's cells and writes kNoRequest into the empty ones, the lines left
// in their order, and answers each value once in the order of the sorted column (letter case
// ignored, the first of the sorted column as it is written): kNoRequest first when a line had
// none.
QStringList PrepareEarlyLateColumn(TabTable& table, qsizetype column);

// --- The records -------------------------------------------------------------------------------

struct TextImportRecords {
    QList<QStringList> students;   // roster rows
    QList<QStringList> directors;  // director rows
};

// The records of a table sorted by school: one roster row per line, one director row per run
// of lines of one school (letter case ignored), from the first line of the run. A student's
// category becomes categoryReference[value folded] when the file's value is there, and stays
// as written otherwise. Fields whose target is beyond the lists' columns are left out.
TextImportRecords MakeTextImportRecords(const TabTable& sortedBySchool, const QList<ImportField>& fields,
                                        const QHash<QString, QString>& categoryReference, int rosterColumns,
                                        int directorColumns);

// A grade as the roster keeps it: its number in two digits ("9" and "9th" are "09", "K" is "00").
QString FormatGrade(const QString& grade);
// Whether a grade cell gives a grade: its text begins with a number ("9", "10th", "0"). Any
// other (an empty cell, "K", "Grade 9") FormatGrade makes 00, which grade seating reads as
// grade 0, so the import tells the organiser about it.
bool GradeIsNumber(const QString& grade);
// The most students UngradedStudentsMessage names; the others are counted, so that the
// message still fits the screen when a whole file has no grades.
inline constexpr int kUngradedNamed = 20;
// Told once at the end of an import about the students whose grade was no number and who
// were given 00, each named as "First Last, School". Empty when there is none.
QString UngradedStudentsMessage(const QStringList& students);

// The most records SpannedRecordsMessage names; the others are counted.
inline constexpr int kSpannedNamed = 20;
// The most characters of a quoted field the two messages below show: any field of a student
// is shown whole, and only a quote that ran far through the file is cut.
inline constexpr int kQuotedFieldShown = 300;
// Told when the file is read, before anything is imported, when records of table stand on
// several lines of the file: each is named by its lines and the field whose quote held them
// together, so that the organiser sees a quote that joined lines it should not have. Empty
// when there is none.
QString SpannedRecordsMessage(const TabTable& table, const QList<TabSpannedRecord>& spanned);
// Told as well when records of table hold a quote that a quote on a later line could have
// closed but that was read as it stands on its line (see TabFileReading::unjoined), each named
// by its line and the field holding the quote: a stray quote in a typed file, or a
// spreadsheet's cell read apart. Empty when there is none.
QString UnjoinedQuotesMessage(const TabTable& table, const QList<TabSpannedRecord>& unjoined);

// The organiser's codes for the early/late values: value as listed, code as chosen.
struct EarlyLateCoding {
    QString value;
    QString code;
};
// The request each listed value stands for, by the value folded: "E", "L" or empty (a value
// coded "NR", or coded nothing, asks for no time). The first listing of a value counts.
QHash<QString, QString> EarlyLateRequestsByValue(const QList<EarlyLateCoding>& codes);
// What a student's early/late value becomes: the request of its listing, or, for a value
// not listed, a plain E or L as it stands; anything else is no request.
QString EarlyLateRequest(const QString& value, const QHash<QString, QString>& requests);
