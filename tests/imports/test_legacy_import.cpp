// The two older imports, reached as commands without menu items: school codes into the
// director list, student lines into the roster with their slots taken from their times.

#include "ImportTest.h"

#include "app/App.h"
#include "formats/LegacyImport.h"
#include "platform/core/Text.h"
#include "scoring/StatisticsWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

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

    const std::pair<const char*, const char*> shortened[] = {
        {"9:00:00 AM", "9:00 AM"}, {"10:15:00 PM", "10:15 PM"}, {"10:15:00", "10:15:00"}, {"9:00:00", "9:00:00"},
        {"9e", "9e"}, {"", ""}, {"71582797", "71582797"}};
    for (const auto& [in, out] : shortened) EXPECT_EQ(ShortenClockTime(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    // Minutes of the day, or nothing for what is no time of the day: never another time.
    const struct {
        const char* time;
        std::optional<int> minutes;
    } clocks[] = {{"8:00a", 480},    {"9:00 AM", 540},      {"1:30 PM", 810},  {"12:10 AM", 730},
                  {"12:00p", 720},   {"9", 540},            {"0:00", 0},       {"23:59", 1439},
                  {"11:59 PM", 1439}, {"9e", 540},          {"24:00", {}},     {"-1:00", {}},
                  {"9:60", {}},      {"9:-1", {}},          {"71582797", {}},  {"35791395", {}},
                  {"9e9e", {}},      {"99999999999:00", {}}, {"9:99999999999", {}}};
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

    // The slot of a time: one of the room's, or none.
    EXPECT_EQ(LegacySlot("11:00 AM", "8:00a", 10, breaks, 501), 16);
    EXPECT_EQ(LegacySlot("11:00 AM", "8:00a", 10, breaks, 16), std::nullopt) << "past the last slot";
    EXPECT_EQ(LegacySlot("7:59 AM", "8:00a", 10, breaks, 501), 0) << "a fraction of a slot before the start";
    EXPECT_EQ(LegacySlot("7:50 AM", "8:00a", 10, breaks, 501), std::nullopt) << "a slot before the start";
    EXPECT_EQ(LegacySlot("11:00 AM", "8:00a", 0, breaks, 501), std::nullopt) << "no minutes per audition";
    EXPECT_EQ(LegacySlot("71582797", "8:00a", 5, {}, 501), std::nullopt);
    EXPECT_EQ(LegacySlot("9:00 AM", "35791395", 5, {}, 501), std::nullopt) << "a room begin that is no time";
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

TEST_F(LegacyImportTest, SchoolCodesSavedByAWindowsEditorKeepTheirApostrophes)
{
    const QString path = files_.filePath(QStringLiteral("windows.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("STM\r\nSt. Mary\x92s \x93Upper\x94 School\r\nunused\r\n");
    f.close();
    dialogs().chooseFile(path);
    EXPECT_TRUE(App().dispatchCommand(QStringLiteral("FileImportSchoolCodes")));
    EXPECT_EQ(Director().DirectorList.cell(0, DirectorCol::School), QString::fromUtf8("STM-St. Mary’s “Upper” School"));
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

TEST_F(LegacyImportTest, ATimeThatIsNoTimeOfDayGetsNoSlot)
{
    // Room 1 runs from 8:00a at 5 minutes an audition, without breaks.
    ListBox& schedule = ::Setup().Schedule;
    schedule.setCell(0, ScheduleCol::Begin, QStringLiteral("8:00a"));
    schedule.setCell(0, ScheduleCol::Minutes, QStringLiteral("5"));
    for (int c = ScheduleCol::FirstBreakBegin; c <= ScheduleCol::LastBreakMinutes; ++c) schedule.setCell(0, c, QString());

    const struct {
        const char* time;  // field 15 as the file writes it
        const char* kept;  // the Time cell; nullptr when the line is left out
        const char* slot;
    } cases[] = {
        {"8:40:00 AM", "8:40 AM", "008"},
        {"10:05:00 AM", "10:05 AM", "025"},
        {"8:00:00 AM", "8:00 AM", "000"},
        {"12:10:00 PM", "12:10 PM", "050"},
        {"9e", "9e", "012"},        // a short text is kept as it is, and reads as the hour 9
        {"71582797", nullptr, ""},  // hour x 60 would wrap round to 8:44
        {"35791395", nullptr, ""},  // hour x 60 would run past the int range
        {"25:00:00 AM", nullptr, ""},
        {"9:75:00 AM", nullptr, ""},  // not 10:15
        {"-1:00:00 AM", nullptr, ""},
        {"99999999999:00:00 PM", nullptr, ""},
        {"9:99999999999:00 AM", nullptr, ""},
        {"7:55:00 AM", nullptr, ""},  // before the room opens
    };
    QStringList lines;
    QStringList expectedRows;
    QStringList skipped;
    int id = 1700;
    for (const auto& c : cases) {
        const QString time = QString::fromLatin1(c.time);
        lines << line(QString::number(id), "Last", "First", "ada", "9", "3", time, "", "");
        if (c.kept)
            expectedRows << QStringLiteral("%1 | %2 | %3 | 01").arg(id).arg(QString::fromLatin1(c.kept), QString::fromLatin1(c.slot));
        else
            skipped << QStringLiteral("line %1: its time is outside its judge room's slots").arg(lines.size());
        ++id;
    }
    dialogs().chooseFile(file(lines));
    dialogs().answer(QStringLiteral("These lines of the student data file were not imported:\n") + skipped.join(u'\n'));
    EXPECT_TRUE(App().dispatchCommand(QStringLiteral("FileImportStudentData")));

    QStringList rows;
    for (int r = 0; r < roster().rowCount(); ++r)
        rows << QStringList{roster().cell(r, StudentCol::ID), roster().cell(r, StudentCol::Time),
                            roster().cell(r, StudentCol::PLc), roster().cell(r, StudentCol::Jdg)}
                    .join(QStringLiteral(" | "));
    EXPECT_EQ(rows, expectedRows);
    for (int slot : {0, 8, 12, 25, 50}) EXPECT_TRUE(S().time[0][size_t(slot)]) << slot;
    EXPECT_EQ(std::count(S().time[0].begin(), S().time[0].end(), true), 5);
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

TEST_F(LegacyImportTest, AFileThatCannotBeReadIsSaidAndNothingIsImported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder named like a text file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
    // Over the size limit (sparse: nothing is written).
    QFile big(dir.filePath(QStringLiteral("big.txt")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(16 * 1024 * 1024 + 1));
    big.close();
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"gone.txt", "No such file or directory"},  // removed after it was chosen
        {"folder.txt", "it is a folder"},
        {"big.txt", "it is larger than 16 MB"},
    };
    for (const char* command : {"FileImportSchoolCodes", "FileImportStudentData"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command) + " " + c.name);
            const qsizetype said = dialogs().messages.size();
            dialogs().chooseFile(dir.filePath(QString::fromLatin1(c.name)));
            dialogs().answer(QStringLiteral("Nothing was imported."));
            EXPECT_FALSE(requestsBackup([&] { App().dispatchCommand(QString::fromLatin1(command)); }));
            ASSERT_EQ(dialogs().messages.size(), said + 1);
            const QString message = dialogs().messages.last();
            EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.name)))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.reason))) << message.toStdString();
            EXPECT_TRUE(message.endsWith(QStringLiteral("Nothing was imported."))) << message.toStdString();
            EXPECT_EQ(Director().DirectorList.rowCount(), 0);
            EXPECT_EQ(roster().rowCount(), 0);
        }
    }
}

} // namespace
