// The two older imports, reached as commands without menu items: school codes into the
// director list, student lines into the roster with their slots taken from their times.

#include "ImportTest.h"

#include "app/App.h"
#include "formats/LegacyImport.h"
#include "platform/core/Text.h"
#include "scoring/StatisticsWindow.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(LegacyFormats, FieldsTimesAndSlots)
{
    // Quotes: one at either end goes, inner ones stay.
    const struct {
        const char* in;
        const char* out;
    } quotes[] = {{"\"Adams\"", "Adams"}, {"O\"Neil", "O\"Neil"}, {"\"", ""}, {"\"\"", ""}, {"x\"", "x"}};
    for (const auto& q : quotes) EXPECT_EQ(QuoteRemoval(QString::fromUtf8(q.in)), QString::fromUtf8(q.out)) << q.in;

    EXPECT_EQ(SchoolCodeTexts({"ADA", "Adams", "x", "LIN"}), (QStringList{"ADA-Adams", "LIN-"}));
    EXPECT_EQ(SchoolCodeTexts({}), QStringList{"-"});
    EXPECT_EQ(SchoolCodeTexts({"A", "B", "C"}), QStringList{"A-B"});

    EXPECT_EQ(ShortenClockTime("9:00:00 AM"), "9:00 AM");
    EXPECT_EQ(ShortenClockTime("10:15:00 PM"), "10:15 PM");

    const struct {
        const char* time;
        int minutes;
    } clocks[] = {{"8:00a", 480}, {"9:00 AM", 540}, {"1:30 PM", 810}, {"12:10 AM", 730}, {"12:00p", 720}, {"9", 540}};
    for (const auto& c : clocks) EXPECT_EQ(LegacyClockMinutes(QString::fromLatin1(c.time)), c.minutes) << c.time;

    // A room from 8:00 at 10 minutes, a break of 15 minutes at 10:00.
    const QList<ScheduleBreak> breaks{{600, 15}};
    const struct {
        int given;
        int position;
    } positions[] = {
        {660, 16},  // 11:00: 18 auditions begun, less one and a half for the break, fraction dropped
        {480, 0},   // the room's start
        {599, 11},  // just before the break
        {600, 10},  // at the break's begin the break counts: 12 - 1.5
        {475, 0},   // before the start: a fraction of a slot, dropped
        {470, -1},
    };
    for (const auto& s : positions) EXPECT_EQ(LegacySlotPosition(s.given, 480, 10, breaks), s.position) << s.given;
    EXPECT_EQ(LegacySlotPosition(660, 480, 0, {}), -1);
}

class LegacyImportTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // An event without a name: the student import asks no save question.
        ::Setup().Groups.setCell(0, 1, QString());
    }
    QString file(const QStringList& lines) { return writeLines(lines, QStringLiteral("\r\n")); }
    // A student line: ID, last, first, school code, grade, category number, time, fixed, E/L.
    static QString line(const QString& id, const QString& last, const QString& first, const QString& code,
                        const QString& grade, const QString& category, const QString& time, const QString& fixed,
                        const QString& request)
    {
        QStringList f(18);
        f[0] = id, f[1] = last, f[2] = first, f[4] = code, f[6] = grade, f[8] = category, f[15] = time, f[16] = fixed,
        f[17] = request;
        return f.join(QLatin1Char(';'));
    }
};

TEST_F(LegacyImportTest, SchoolCodes)
{
    dialogs().chooseFile(file({"ADA", "Adams Middle", "unused", "LIN", "\"Lincoln\" High", "unused"}));
    EXPECT_TRUE(App().dispatchCommand(QStringLiteral("FileImportSchoolCodes")));
    EXPECT_EQ(rowsOf(Director().DirectorList, 0, 3),
              (QStringList{" |  | ADA-Adams Middle | ", " |  | LIN-\"Lincoln\" High | "}));
    EXPECT_EQ(App().FindSchool(QStringLiteral("lin")), QStringLiteral("LIN-\"Lincoln\" High"));
    EXPECT_EQ(App().FindSchool(QStringLiteral("LINC")), QString());
    EXPECT_EQ(App().FindCategory(QStringLiteral("10")), QStringLiteral("07-Trumpet"));
    EXPECT_EQ(App().FindCategory(QStringLiteral("2")), QStringLiteral("Failed"));

    // The event now holds records: the student import first offers to save, and Cancel
    // leaves everything as it is.
    dialogs().answer(QStringLiteral("Would you like to save before opening a different event?"), QStringLiteral("Cancel"));
    App().dispatchCommand(QStringLiteral("FileImportStudentData"));
    EXPECT_EQ(Director().DirectorList.rowCount(), 2);
}

TEST_F(LegacyImportTest, StudentLinesWithTheirSlots)
{

    // Room 1 (category Oboe, row 0) runs from 8:00a at 4 minutes with lunch at 12:00p for 45.
    ListBox& schedule = ::Setup().Schedule;
    schedule.setCell(0, ScheduleCol::Minutes, QStringLiteral("10"));
    schedule.setCell(0, ScheduleCol::FirstBreakBegin, QStringLiteral("10:00a"));
    schedule.setCell(0, ScheduleCol::FirstBreakMinutes, QStringLiteral("15"));
    const int regBefore = IntVal(::Setup().Category.cell(0, CategoryCol::Registered));
    const int cntBefore = IntVal(schedule.cell(0, ScheduleCol::Count));
    ListBox& stats = Statistics().StatsList;
    ASSERT_GT(stats.rowCount(), 1);
    const int totalBefore = IntVal(stats.cell(stats.lastIndex(), StatsCol::Registered));
    S().IDCount = 1500;

    dialogs().chooseFile(file({
        line("\"1201\"", "\"Park\"", "Kim", "ada", "9", "3", "11:00:00 AM", "y", "E"),         // the worked example
        line("1600", "Lee", "Tom", "lin", "10", "3", "8:00:00 AM", "N", ""),                   // the room's start
        line("1601", "Chen", "Al", "zzz", "11", "10", "10:15:00 PM", "", "L"),                 // Trumpet, no school
        QStringLiteral("1602;too;few;fields"),                                                 // 4 fields
        line("1603", "Bad", "Cat", "ada", "9", "2", "9:00:00 AM", "", ""),                     // "Failed"
        line("1604", "Far", "Cat", "ada", "9", "99", "9:00:00 AM", "", ""),                    // no such row
        QString(),                                                                             // a blank line
        line("1605", "Early", "Bird", "ada", "9", "3", "7:00:00 AM", "", ""),                  // before the room opens
    }));
    dialogs().answer(QStringLiteral("These lines of the student data file were not imported:\n"
                                    "line 4: it has fewer than 18 fields\n"
                                    "line 5: its category number names no category\n"
                                    "line 6: its category number names no category\n"
                                    "line 7: it has fewer than 18 fields\n"
                                    "line 8: its time is outside its judge room's slots"));
    EXPECT_TRUE(App().dispatchCommand(QStringLiteral("FileImportStudentData")));

    const QString oboe = ref(QStringLiteral("Oboe"));
    EXPECT_EQ(rowsOf(roster(), 0, 9),
              (QStringList{"1201* | Kim | Park | " + oboe + " |  | 9 | E | 11:00 AM | 016 | 01",
                           "1600 | Tom | Lee | " + oboe + " |  | 10 |  | 8:00 AM | 000 | 01",
                           "1601 | Al | Chen | 07-Trumpet |  | 11 | L | 10:15 PM | " +
                               roster().cell(2, StudentCol::PLc) + " | " + roster().cell(2, StudentCol::Jdg)}));
    EXPECT_EQ(S().IDCount, 1601);
    EXPECT_TRUE(S().time[0][16]);
    EXPECT_TRUE(S().time[0][0]);
    EXPECT_EQ(IntVal(::Setup().Category.cell(0, CategoryCol::Registered)), regBefore + 2);
    EXPECT_EQ(IntVal(schedule.cell(0, ScheduleCol::Count)), cntBefore + 2);
    EXPECT_EQ(IntVal(stats.cell(stats.lastIndex(), StatsCol::Registered)), totalBefore + 3);
}

TEST_F(LegacyImportTest, CancelledChoicesChangeNothing)
{
    dialogs().chooseFile(QString());
    App().dispatchCommand(QStringLiteral("FileImportSchoolCodes"));
    dialogs().chooseFile(QString());
    EXPECT_FALSE(requestsBackup([] { App().dispatchCommand(QStringLiteral("FileImportStudentData")); }));
    EXPECT_EQ(Director().DirectorList.rowCount(), 0);
    EXPECT_EQ(roster().rowCount(), 0);
}

} // namespace
