// The registration counts per school, opened with the directors' "Show Registered" button:
// what is counted in each roster state, the numeric sort and the export's bytes.

#include "ToolsFixture.h"

#include "app/App.h"
#include "rostertools/RegCountsWindow.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

class RegCountsTest : public ToolsTest {
protected:
    void addDirector(const QString& school)
    {
        Director().DirectorList.addRow({QStringLiteral("Pat"), QStringLiteral("Lane"), school});
    }
    // The window as the button opens it: the rows as "count school".
    QStringList shown()
    {
        Director().RegCount.push();
        RegCountsWindow* w = existingWindow<RegCountsWindow>();
        EXPECT_NE(w, nullptr);
        if (!w) return {};
        EXPECT_TRUE(w->visible());
        watch(w->RCounts);
        QStringList out;
        for (int r = 0; r < w->RCounts.rowCount(); ++r)
            out << w->RCounts.cell(r, RCountsCol::Reg) + QLatin1Char(' ') + w->RCounts.cell(r, RCountsCol::School);
        return out;
    }
    void closeCounts()
    {
        if (RegCountsWindow* w = existingWindow<RegCountsWindow>()) w->close();
    }
};

// Secondary records count while listed and not while hidden; schools are compared whole,
// letter case ignored; a school without students reads 0; a school with two directors has
// two rows; a hidden primary does not count.
TEST_F(RegCountsTest, CountsFollowWhatTheRosterLists)
{
    addDirector(QStringLiteral("school 001"));      // a second director of School 001
    addDirector(QStringLiteral("Westview"));        // no students
    addDirector(QStringLiteral("School 002 "));     // a trailing space: another school
    addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Anna"), QStringLiteral("Smith"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Ben"), QStringLiteral("Okafor"), ref(QStringLiteral("Flute")), QStringLiteral("School 002"));

    struct Case {
        const char* state;
        std::function<void()> arrange;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"everything listed", [] {},
         {"4 School 001", "1 School 002", "0 School 003", "4 school 001", "0 Westview", "0 School 002 "}},
        {"secondaries hidden", [this] { S().Secondaries.push(); },
         {"2 School 001", "1 School 002", "0 School 003", "2 school 001", "0 Westview", "0 School 002 "}},
        {"primaries hidden too", [this] { S().Primaries.push(); },
         {"1 School 001", "1 School 002", "0 School 003", "1 school 001", "0 Westview", "0 School 002 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.arrange();
        QStringList rows = shown();
        // One row per director record, in the directors' order.
        const ListBox& directors = Director().DirectorList;
        ASSERT_EQ(rows.size(), directors.rowCount());
        for (int d = 0; d < directors.rowCount(); ++d)
            EXPECT_EQ(RegCounts().RCounts.cell(d, RCountsCol::School), directors.cell(d, DirectorCol::School));
        QStringList expected = c.expected;
        rows.sort();
        expected.sort();
        EXPECT_EQ(rows, expected);
        closeCounts();
    }
}

// The counts are taken when the window opens: pressing the button again while it is open
// shows the same counts; after a close it counts afresh.
TEST_F(RegCountsTest, CountedWhenOpenedNotWhenShownAgain)
{
    addStudent(QStringLiteral("Anna"), QStringLiteral("Smith"), ref(QStringLiteral("Flute")), QStringLiteral("School 003"));
    EXPECT_EQ(shown().last(), QStringLiteral("1 School 003"));
    addStudent(QStringLiteral("Ben"), QStringLiteral("Okafor"), ref(QStringLiteral("Flute")), QStringLiteral("School 003"));
    EXPECT_EQ(shown().last(), QStringLiteral("1 School 003"));
    closeCounts();
    EXPECT_EQ(shown().last(), QStringLiteral("2 School 003"));
}

// Reg sorts by number (9 before 10), School by its text.
TEST_F(RegCountsTest, RegSortsAsNumbers)
{
    addPupils(10, ref(QStringLiteral("Flute")), QStringLiteral("School 001"), QStringLiteral("Lee"));
    addPupils(9, ref(QStringLiteral("Bassoon")), QStringLiteral("School 002"), QStringLiteral("Kim"));
    shown();
    RegCountsWindow& w = RegCounts();
    w.RCounts.pressHeader(RCountsCol::Reg);
    QStringList order;
    for (int r = 0; r < w.RCounts.rowCount(); ++r) order << w.RCounts.cell(r, RCountsCol::Reg);
    EXPECT_EQ(order, QStringList({"0", "9", "10"}));
    w.RCounts.setColumnSortDirection(RCountsCol::School, -1);
    w.RCounts.pressHeader(RCountsCol::School);
    EXPECT_EQ(w.RCounts.cell(0, RCountsCol::School), QStringLiteral("School 003"));
    EXPECT_EQ(w.RCounts.cell(2, RCountsCol::School), QStringLiteral("School 001"));
}

// Text File Save writes each row's count and school, each followed by a tab, one line a row;
// with no director rows it does nothing.
TEST_F(RegCountsTest, TheExportsBytes)
{
    addPupils(2, ref(QStringLiteral("Flute")), QStringLiteral("School 002"), QStringLiteral("Lee"));
    shown();
    const QString path = home() + QStringLiteral("/counts");
    dialogs().answer(QStringLiteral("This module allows the data in this screen to be saved as a text file"));
    dialogs().saveAs(path);
    dialogs().answer(QStringLiteral("Your file has been saved."));
    RegCounts().TextFileSave.push();
    EXPECT_EQ(dialogs().lastSaveDefaultName, QStringLiteral("RCounts Text File.txt"));
    QFile file(path + QStringLiteral(".txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("0\tSchool 001\t\r\n2\tSchool 002\t\r\n0\tSchool 003\t\r\n"));
    closeCounts();

    Director().DirectorList.deleteAllRows();
    shown();
    RegCounts().TextFileSave.push();  // no prompt: an unexpected one would fail the test
}

} // namespace
