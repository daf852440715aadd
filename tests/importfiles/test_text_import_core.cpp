// The text import's core apart from its wizard: typed numbers, grades, early/late codes and the
// records a sorted table becomes.

#include "formats/TextImport.h"

#include <gtest/gtest.h>

namespace {

TEST(TextImportCore, TypedNumbersGradesAndRequests)
{
    const struct {
        const char* typed;
        bool empty, valid;
        int value;
    } numbers[] = {{"", true, false, 0}, {"  ", true, false, 0}, {"0", false, true, 0}, {" 12 ", false, true, 12},
                   {"-1", false, false, 0}, {"3a", false, false, 0}, {"1.5", false, false, 0},
                   {"99999999999", false, false, 0}};
    for (const auto& n : numbers) {
        const TypedNumber t = ReadTypedNumber(QString::fromLatin1(n.typed));
        EXPECT_EQ(t.empty, n.empty) << n.typed;
        EXPECT_EQ(t.valid, n.valid) << n.typed;
        EXPECT_EQ(t.value, n.value) << n.typed;
    }

    // Grades as the roster keeps them, and whether the file gave a grade at all: what is no
    // number becomes 00 and is told.
    const struct {
        const char* grade;
        const char* formatted;
        bool number;
    } grades[] = {{"9", "09", true},    {"12", "12", true},  {"9th", "09", true},       {"0", "00", true},
                  {"00", "00", true},   {" 7 ", "07", true}, {"K", "00", false},        {"", "00", false},
                  {"  ", "00", false},  {"-", "00", false},  {"Grade 9", "00", false}, {"x9", "00", false}};
    for (const auto& g : grades) {
        EXPECT_EQ(FormatGrade(QString::fromLatin1(g.grade)), QString::fromLatin1(g.formatted)) << g.grade;
        EXPECT_EQ(GradeIsNumber(QString::fromLatin1(g.grade)), g.number) << g.grade;
    }

    // Codes as the dialog holds them, "NR" still there when Finished was not pressed; the first
    // listing of a value counts; only E, L or nothing is ever stored.
    const QHash<QString, QString> requests = EarlyLateRequestsByValue(
        {{"Early", "E"}, {"late", "l"}, {"No Request", "NR"}, {"Morning", ""}, {"EARLY", "L"}, {"Evening", "x"}});
    const std::pair<const char*, const char*> coded[] = {{"early", "E"}, {"Late", "L"}, {"No Request", ""},
                                                         {"Morning", ""}, {"Evening", ""}, {"e", "E"},
                                                         {" L ", "L"}, {"Soon", ""}};
    for (const auto& [in, out] : coded)
        EXPECT_EQ(EarlyLateRequest(QString::fromLatin1(in), requests), QString::fromLatin1(out)) << in;
}

TEST(TextImportCore, StudentsGivenGrade00AreNamed)
{
    EXPECT_EQ(UngradedStudentsMessage({}), QString()) << "nothing to tell";
    EXPECT_EQ(UngradedStudentsMessage({"Kim Park, Adams Middle"}),
              "These students had no grade, or a grade that is not a number, and were given grade 00:\n\n"
              "Kim Park, Adams Middle\n\n"
              "Please correct their grades in the Students window.");
    // A long list names the first ones and counts the rest, so that the message fits the screen.
    QStringList many;
    for (int k = 1; k <= kUngradedNamed + 3; ++k) many << QStringLiteral("Student %1, Lincoln").arg(k);
    const QString told = UngradedStudentsMessage(many);
    EXPECT_TRUE(told.contains(QStringLiteral("Student %1, Lincoln\n").arg(kUngradedNamed)));
    EXPECT_FALSE(told.contains(QStringLiteral("Student %1, Lincoln").arg(kUngradedNamed + 1)));
    EXPECT_TRUE(told.contains(QStringLiteral("\n...and 3 more.\n\n"))) << told.toStdString();
}

TEST(TextImportCore, EarlyLateValuesNoRequestFirstEachOnce)
{
    // Column 1 holds the requests: empty and blank cells, values with blanks at their ends and
    // in other letter cases, and "No Request" written out, which trimming and filling in put
    // at places of the sorted column far from their equals.
    TabTable t;
    for (const char* request : {"Late", "", " early", "Early", "  ", "late ", "No Request", "EARLY", "Soon"})
        t.rows.append({QStringLiteral("Line %1").arg(t.rows.size() + 1), QString::fromLatin1(request)});
    t.columnCount = 2;
    const qsizetype rows = t.rowCount();

    EXPECT_EQ(PrepareEarlyLateColumn(t, 1), (QStringList{"No Request", "early", "Late", "Soon"}));
    ASSERT_EQ(t.rowCount(), rows);
    // The lines in the file's order, each request trimmed and the empty ones filled in.
    QStringList column;
    for (qsizetype r = 0; r < t.rowCount(); ++r) column << t.cell(r, 1);
    EXPECT_EQ(column, (QStringList{"Late", "No Request", "early", "Early", "No Request", "late", "No Request",
                                   "EARLY", "Soon"}));
    for (qsizetype r = 0; r < t.rowCount(); ++r) EXPECT_EQ(t.cell(r, 0), QStringLiteral("Line %1").arg(r + 1));

    // A column with a value in every line lists no "No Request"; a column of blanks only that alone.
    TabTable full;
    full.rows = {{"b"}, {"A"}, {"a"}};
    EXPECT_EQ(PrepareEarlyLateColumn(full, 0), (QStringList{"A", "b"}));
    TabTable blank;
    blank.rows = {{""}, {" "}, {}};
    EXPECT_EQ(PrepareEarlyLateColumn(blank, 0), QStringList{"No Request"});
}

TEST(TextImportCore, RecordsOfATableSortedBySchool)
{
    // Columns: school, director first name, student first name, category, an extra field.
    TabTable t;
    t.rows = {{"Lincoln", "Ana", "Maria", "trumpet", "M"},
              {"adams", "Bo", "Kim", "Oboe"},
              {"LINCOLN", "Zed", "Tom", "Kazoo", "S"},
              {"Adams", "Cy", "Lee", "oboe"}};
    t.columnCount = 5;
    SortTableByColumn(t, 0);
    EXPECT_EQ(DistinctColumnValues(t, 0), (QStringList{"adams", "Lincoln"}));

    QList<ImportField> fields(22);
    fields[0] = {"First Name", true, 0, "1"};
    fields[FieldRow::School] = {"School*", true, 2, "0"};
    fields[FieldRow::FirstName] = {"First Name*", false, 1, "2"};
    fields[FieldRow::Category] = {"Category*", false, 3, "3"};
    fields[20] = {"Shirt", false, 10, "4"};
    fields[21] = {"Beyond", false, 11, "4"};  // a column the roster does not have
    const QHash<QString, QString> reference{{"trumpet", "07-Trumpet"}, {"oboe", "00-Oboe"}};
    const TextImportRecords r = MakeTextImportRecords(t, fields, reference, 11, 15);

    QStringList students;
    for (const QStringList& s : r.students) students << s.join(QLatin1Char('|'));
    EXPECT_EQ(students, (QStringList{"|Kim||00-Oboe|adams||||||", "|Lee||00-Oboe|Adams||||||",
                                     "|Maria||07-Trumpet|Lincoln||||||M", "|Tom||Kazoo|LINCOLN||||||S"}));
    // One director per school, letter case aside, from the first line of its run.
    ASSERT_EQ(r.directors.size(), 2);
    EXPECT_EQ(r.directors[0].mid(0, 3), (QStringList{"Bo", "", "adams"}));
    EXPECT_EQ(r.directors[1].mid(0, 3), (QStringList{"Ana", "", "Lincoln"}));
}

} // namespace
