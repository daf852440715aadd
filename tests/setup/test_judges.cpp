// Judge rooms: the single rooms built from the category table, shared rooms built by dragging
// categories into the multiple list (in the model and through the view), End of a Group, Start
// Over, the closing "---", the room count and the JDG# numbering, and what marks the rooms as
// changed.

#include "platform/Keys.h"
#include "platform/ListBox.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTableView>
#include <QTest>

namespace {

const QStringList kNames = {"Oboe",      "Bassoon",   "Clarinet", "Flute", "Alto Sax",   "Tenor Sax", "Bari Sax",
                            "Horn",      "Trombone",  "Euphonium", "Tuba", "Percussion", "Trumpet"};

QStringList column0(const ListModel& l)
{
    QStringList out;
    for (int r = 0; r < l.rowCount(); ++r) out << l.cell(r, 0);
    return out;
}

class JudgeRoomsTest : public AppTest {
protected:
    SetupWindow& S() { return ::Setup(); }

    // Thirteen categories (rows 0 to 12); the given rows are active.
    void makeCategories(std::initializer_list<int> active)
    {
        ListBox& c = S().Category;
        c.deleteAllRows();
        for (const QString& n : kNames) c.addRow({QString(), QString(), n});
        for (int r : active) {
            c.setCellCheck(r, 3, true);
            c.setCell(r, 4, QStringLiteral("1"));
        }
    }
    // The JDG# column of the given category rows.
    QStringList rooms(std::initializer_list<int> rows)
    {
        QStringList out;
        for (int r : rows) out << S().Category.cell(r, CategoryCol::JudgeRoom);
        return out;
    }
    // The wizard on that page, as its buttons leave it.
    void toPage(int page)
    {
        S().TabNum.setText(QString::number(page));
        S().TabPanel1.setValue(page);
    }
    // The schedule row of the room with those categories, from its Cnt on: typed in, and read.
    void enter(const QString& room, const QStringList& cells)
    {
        const int r = int(column0(S().Schedule).indexOf(room));
        ASSERT_GE(r, 0) << room.toStdString();
        for (int c = 0; c < cells.size(); ++c) S().Schedule.setCell(r, ScheduleCol::Count + c, cells[c]);
    }
    QStringList cellsOf(const QString& room)
    {
        const int r = int(column0(S().Schedule).indexOf(room));
        QStringList out;
        if (r < 0) return out;
        for (int c = ScheduleCol::Count; c < S().Schedule.columnCount(); ++c) out << S().Schedule.cell(r, c);
        return out;
    }
    // Drags row r of the single list onto the multiple list, as the mouse would: the drag is
    // asked first, then the rows are handed to the drop.
    bool drag(int r)
    {
        if (!S().SingleCategory.DragRow(r)) return false;
        return S().MultipleCategory.dropRowsFrom(S().SingleCategory, {r}, 0);
    }
};

TEST_F(JudgeRoomsTest, SingleRoomsAreTheActiveNonSecondaryCategories)
{
    makeCategories({0, 2, 3, 12});
    S().Category.setCellTag(2, CategoryLinkTag::Kind, QStringLiteral("Secondary"));
    S().Category.setCell(1, CategoryCol::JudgeRoom, QStringLiteral("9"));  // an old number on an inactive category
    S().Category.setCell(2, CategoryCol::JudgeRoom, QStringLiteral("4"));
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judge Room Count"));

    S().PopulateSingleCategory();
    EXPECT_EQ(column0(S().SingleCategory), QStringList({"00-Oboe", "03-Flute", "12-Trumpet"}));
    EXPECT_EQ(S().jc, 3);
    EXPECT_EQ(rooms({0, 1, 2, 3, 12}), QStringList({"1", "", "", "2", "3"}));
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 3"));
    EXPECT_EQ(Students().time.size(), 4u);  // upper bound jc
    EXPECT_EQ(Students().time[0].size(), 501u);
    EXPECT_EQ(S().CountTheJudges(), 3);
}

TEST_F(JudgeRoomsTest, DroppedCategoriesShareARoomUntilEndOfAGroup)
{
    makeCategories({0, 3, 7, 12});
    S().PopulateSingleCategory();
    ASSERT_EQ(S().jc, 4);

    // The first category of a shared room keeps its room: nothing is counted or captioned.
    ASSERT_TRUE(drag(0));  // Oboe
    EXPECT_EQ(column0(S().SingleCategory), QStringList({"03-Flute", "07-Horn", "12-Trumpet"}));
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe"}));
    EXPECT_EQ(S().jc, 4);
    EXPECT_EQ(S().AddCount, 1);
    EXPECT_EQ(S().FromRow, 0);
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 4"));
    EXPECT_EQ(rooms({3, 7, 12, 0}), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(S().JudgesChanged, 1);

    // End of a Group with one category in the open room adds nothing.
    S().EndOfAGroup.push();
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe"}));

    ASSERT_TRUE(drag(0));  // Flute joins Oboe
    EXPECT_EQ(S().jc, 3);
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 3"));
    EXPECT_EQ(rooms({7, 12, 0, 3}), QStringList({"1", "2", "3", "3"}));

    S().JudgesChanged = 0;
    S().EndOfAGroup.push();
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe", "03-Flute", "---"}));
    EXPECT_EQ(S().AddCount, 0);
    EXPECT_EQ(S().JudgesChanged, 1);

    // The next category dropped opens a new room, numbered one higher.
    ASSERT_TRUE(drag(1));  // Trumpet
    EXPECT_EQ(rooms({7, 0, 3, 12}), QStringList({"1", "2", "2", "3"}));
    EXPECT_EQ(S().jc, 3);
    EXPECT_EQ(Students().time.size(), 4u);
    EXPECT_EQ(S().CountTheJudges(), 3);

    // Start Over puts every category back into a room of its own.
    S().JudgesChanged = 0;
    S().StartOver.push();
    EXPECT_EQ(S().MultipleCategory.rowCount(), 0);
    EXPECT_EQ(column0(S().SingleCategory), QStringList({"00-Oboe", "03-Flute", "07-Horn", "12-Trumpet"}));
    EXPECT_EQ(S().jc, 4);
    EXPECT_EQ(S().AddCount, 0);
    EXPECT_EQ(S().JudgesChanged, 1);
    EXPECT_EQ(rooms({0, 3, 7, 12}), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 4"));
}

TEST_F(JudgeRoomsTest, OnlyTheSingleListIsADragSource)
{
    makeCategories({0, 3, 12});
    S().PopulateSingleCategory();
    ASSERT_TRUE(drag(0));
    ASSERT_TRUE(drag(0));
    S().JudgesChanged = 0;

    // Rows of the multiple list itself, or of any other list, are refused and change nothing.
    EXPECT_FALSE(S().MultipleCategory.dropRowsFrom(S().MultipleCategory, {0}, 2));
    ListBox other;
    other.addRow({QStringLiteral("12-Trumpet")});
    EXPECT_FALSE(S().MultipleCategory.dropRowsFrom(other, {0}, 0));
    EXPECT_FALSE(S().MultipleCategory.dropRowsFrom(S().SingleCategory, {5}, 0));  // no such row
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe", "03-Flute"}));
    EXPECT_EQ(column0(S().SingleCategory), QStringList({"12-Trumpet"}));
    EXPECT_EQ(other.rowCount(), 1);
    EXPECT_EQ(S().jc, 2);
    EXPECT_EQ(S().JudgesChanged, 0);
    EXPECT_FALSE(S().SingleCategory.DragRow(4));
}

TEST_F(JudgeRoomsTest, DropThroughTheView)
{
    makeCategories({0, 3, 12});
    S().PopulateSingleCategory();
    S().show();
    QTableView* view = ListViewForTests(S().MultipleCategory);
    ASSERT_NE(view, nullptr);

    // What the single list's drag carries: its id and the dragged row, and the row's text.
    auto dropRow = [&](int row) {
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-tessivar-list-rows"),
                     QByteArray::number(S().SingleCategory.dragId()) + ':' + QByteArray::number(row));
        mime.setText(S().SingleCategory.cell(row, RoomListCol::Category));
        const QPoint pos(10, 10);
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        return drop.isAccepted();
    };
    EXPECT_TRUE(dropRow(2));  // Trumpet
    EXPECT_TRUE(dropRow(0));  // Oboe
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"12-Trumpet", "00-Oboe"}));
    EXPECT_EQ(column0(S().SingleCategory), QStringList({"03-Flute"}));
    EXPECT_EQ(S().jc, 2);
    EXPECT_EQ(rooms({3, 12, 0}), QStringList({"1", "2", "2"}));
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 2"));
}

TEST_F(JudgeRoomsTest, ReturnOnACategoryPutsItIntoTheRoomBeingBuilt)
{
    makeCategories({0, 3, 7, 12});
    S().PopulateSingleCategory();
    S().TabNum.setText(QString::number(SetupWindow::Judges));
    S().TabPanel1.setValue(SetupWindow::Judges);
    S().show();
    QTableView* single = ListViewForTests(S().SingleCategory);
    ASSERT_NE(single, nullptr);
    QApplication::setActiveWindow(single->window());
    S().SingleCategory.setFocus();
    Pump();
    const auto key = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

    // Tabbed into, the list has the keyboard on its first category, none selected yet: Return
    // puts that one into the open room, and the next category comes up for the next Return.
    ASSERT_EQ(S().SingleCategory.listIndex(), -1);
    key(Qt::Key_Return);  // Oboe
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe"}));
    EXPECT_EQ(column0(S().SingleCategory), QStringList({"03-Flute", "07-Horn", "12-Trumpet"}));
    EXPECT_EQ(S().SingleCategory.listIndex(), 0);
    EXPECT_TRUE(S().SingleCategory.hasFocus());
    key(Qt::Key_Enter);  // Flute joins Oboe
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe", "03-Flute"}));
    EXPECT_EQ(S().jc, 3);
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 3"));
    EXPECT_EQ(rooms({7, 12, 0, 3}), QStringList({"1", "2", "3", "3"}));
    EXPECT_EQ(S().JudgesChanged, 1);

    // End of a Group closes the room; a category chosen with the arrows opens the next one,
    // and the row above the last comes up.
    S().EndOfAGroup.push();
    key(Qt::Key_Down);
    ASSERT_EQ(S().SingleCategory.listIndex(), 1);
    key(Qt::Key_Return);  // Trumpet
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe", "03-Flute", "---", "12-Trumpet"}));
    EXPECT_EQ(rooms({7, 0, 3, 12}), QStringList({"1", "2", "2", "3"}));
    EXPECT_EQ(S().SingleCategory.listIndex(), 0);

    // With no category left Return only beeps.
    key(Qt::Key_Return);  // Horn joins Trumpet
    ASSERT_EQ(S().SingleCategory.rowCount(), 0);
    const int beeps = dialogs().beeps;
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs().beeps, beeps + 1);
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe", "03-Flute", "---", "12-Trumpet", "07-Horn"}));
    S().hide();
}

TEST_F(JudgeRoomsTest, CountTheJudgesRemovesTheClosingSeparator)
{
    makeCategories({0, 1, 3, 4, 5, 6, 7});
    for (const char* ref : {"00-Oboe", "01-Bassoon", "03-Flute"}) S().SingleCategory.addRow({ref});
    for (const char* ref : {"04-Alto Sax", "05-Tenor Sax", "---", "06-Bari Sax", "07-Horn", "---"})
        S().MultipleCategory.addRow({ref});
    EXPECT_EQ(S().CountTheJudges(), 5);
    EXPECT_EQ(S().MultipleCategory.rowCount(), 5);
    EXPECT_EQ(S().MultipleCategory.cell(4, RoomListCol::Category), QStringLiteral("07-Horn"));
    // Counting again removes nothing more and counts the same.
    EXPECT_EQ(S().CountTheJudges(), 5);
    EXPECT_EQ(S().MultipleCategory.rowCount(), 5);

    S().JudgeNumToCat();
    EXPECT_EQ(rooms({0, 1, 3, 4, 5, 6, 7}), QStringList({"1", "2", "3", "4", "4", "5", "5"}));

    // An open last room is a room; an empty multiple list adds none.
    S().MultipleCategory.removeRow(4);
    EXPECT_EQ(S().CountTheJudges(), 5);
    S().MultipleCategory.deleteAllRows();
    EXPECT_EQ(S().CountTheJudges(), 3);
    S().RemoveLastSeporator();  // an empty list: nothing to remove
    EXPECT_EQ(S().MultipleCategory.rowCount(), 0);
}

TEST_F(JudgeRoomsTest, ARoomClosedBeforeLeavingThePageStaysClosed)
{
    makeCategories({0, 3, 7, 12});
    S().PopulateSingleCategory();
    ASSERT_TRUE(drag(0));
    ASSERT_TRUE(drag(0));
    S().EndOfAGroup.push();
    // Leaving the Judges page counts the rooms and takes the closing "---" away.
    S().jc = S().CountTheJudges();
    ASSERT_EQ(S().jc, 3);
    ASSERT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe", "03-Flute"}));

    // The wizard shows the Scheduling page, and later the Judges page again.
    const auto backOnThePage = [this] {
        for (int page : {SetupWindow::Scheduling, SetupWindow::Judges}) {
            S().TabNum.setText(QString::number(page));
            S().TabPanel1.setValue(page);
        }
    };
    // Back on the page, the room shows closed again, and the next category starts a room.
    backOnThePage();
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe", "03-Flute", "---"}));
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 3"));
    ASSERT_TRUE(drag(0));  // Horn
    EXPECT_EQ(S().AddCount, 1);
    EXPECT_EQ(S().jc, 3);
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 3"));
    EXPECT_EQ(rooms({12, 0, 3, 7}), QStringList({"1", "2", "2", "3"}));
    EXPECT_EQ(S().CountTheJudges(), S().jc);

    // A room left open (never closed with End of a Group) is still open when the page is
    // shown again: the next category joins it.
    S().jc = S().CountTheJudges();
    backOnThePage();
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({"00-Oboe", "03-Flute", "---", "07-Horn"}));
    ASSERT_TRUE(drag(0));  // Trumpet
    EXPECT_EQ(rooms({0, 3, 7, 12}), QStringList({"1", "1", "2", "2"}));
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 2"));
}

TEST_F(JudgeRoomsTest, ReferencesToMissingCategoriesAreSkipped)
{
    makeCategories({0, 3, 12});
    // Built when the table still had 15 rows; rows 13 and 14 have gone since.
    for (const char* ref : {"00-Oboe", "14-Harp", "03-Flute"}) S().SingleCategory.addRow({ref});
    for (const char* ref : {"13-Piano", "---", "12-Trumpet", ""}) S().MultipleCategory.addRow({ref});
    S().Category.setCell(0, CategoryCol::JudgeRoom, QStringLiteral("7"));

    S().JudgeNumToCat();
    // Only real references count: an empty row is no reference to row 0, and a room left
    // without any category is no room.
    EXPECT_EQ(rooms({0, 3, 12}), QStringList({"1", "2", "3"}));
    EXPECT_EQ(S().CountTheJudges(), 3);
}

TEST_F(JudgeRoomsTest, ASelectionChangeDoesNotWipeTheSchedule)
{
    makeCategories({0, 3, 12});
    // An accepted page change (page 0 shown, TabNum 0) builds the rooms and their schedule rows.
    S().TabPanel1_Change();
    ASSERT_EQ(S().Schedule.rowCount(), 3);
    S().Schedule.setCell(1, ScheduleCol::Minutes, QStringLiteral("6"));
    S().Schedule.setCell(1, ScheduleCol::Begin, QStringLiteral("9:00a"));

    // Clicking rooms in either list is no regrouping.
    S().SingleCategory.setListIndex(1);
    S().SingleCategory.setListIndex(2);
    ASSERT_TRUE(S().SingleCategory.Change);
    S().SingleCategory.Change();
    S().MultipleCategory.Change();
    EXPECT_EQ(S().JudgesChanged, 0);
    // The next page change rebuilds the single list under the selection; the times stay.
    S().TabPanel1_Change();
    EXPECT_EQ(S().Schedule.cell(1, ScheduleCol::Minutes), QStringLiteral("6"));
    EXPECT_EQ(S().Schedule.cell(1, ScheduleCol::Begin), QStringLiteral("9:00a"));

    // A real regrouping does rebuild the rows, for the new number of rooms.
    ASSERT_TRUE(drag(0));
    ASSERT_TRUE(drag(0));
    S().jc = S().CountTheJudges();
    S().TabPanel1_Change();
    EXPECT_EQ(column0(S().Schedule), QStringList({"12-Trumpet", "00-Oboe,03-Flute"}));
    EXPECT_EQ(S().Schedule.cell(1, ScheduleCol::Minutes), QString());
}

// A shared room made again with the same categories keeps what was entered for it, as a
// single room does, even when the change in between dissolved it (a category ticked, the
// links cleared) and whatever order its categories were dropped in; a room whose categories
// changed starts empty.
TEST_F(JudgeRoomsTest, ASharedRoomMadeAgainKeepsItsSchedule)
{
    makeCategories({0, 3, 7, 12});
    auto regroup = [&](std::initializer_list<const char*> shared) {
        toPage(SetupWindow::Judges);
        for (const char* ref : shared) ASSERT_TRUE(drag(int(column0(S().SingleCategory).indexOf(QString::fromLatin1(ref)))));
        S().jc = S().CountTheJudges();
        toPage(SetupWindow::Scheduling);
    };
    const QStringList shared = {"12", "6", "9:00a", "3:00p", "4", "8", "12:00p", "45", "", "", "", "", "", "", "", ""};
    const QStringList horn = {"7", "5", "1:00p", "", "", "", "", "", "", "", "", "", "", "", "", ""};

    toPage(SetupWindow::Categories);
    regroup({"00-Oboe", "03-Flute"});
    ASSERT_EQ(column0(S().Schedule), QStringList({"07-Horn", "12-Trumpet", "00-Oboe,03-Flute"}));
    enter(QStringLiteral("00-Oboe,03-Flute"), shared);
    enter(QStringLiteral("07-Horn"), horn);

    // Bassoon ticked: every shared room is dissolved, and made again with Flute dropped first.
    toPage(SetupWindow::Categories);
    S().Category.setCellCheck(1, CategoryCol::Active, true);
    S().Category.CellAction(1, CategoryCol::Active);
    S().Category.setCell(1, CategoryCol::Judges, QStringLiteral("1"));
    regroup({"03-Flute", "00-Oboe"});
    EXPECT_EQ(column0(S().Schedule), QStringList({"01-Bassoon", "07-Horn", "12-Trumpet", "00-Oboe,03-Flute"}));
    EXPECT_EQ(cellsOf(QStringLiteral("00-Oboe,03-Flute")), shared);
    EXPECT_EQ(cellsOf(QStringLiteral("07-Horn")), horn);

    // Horn joins the shared room: that room is another room now, and starts empty.
    toPage(SetupWindow::Judges);
    ASSERT_TRUE(drag(int(column0(S().SingleCategory).indexOf(QStringLiteral("07-Horn")))));
    S().jc = S().CountTheJudges();
    toPage(SetupWindow::Scheduling);
    EXPECT_EQ(column0(S().Schedule), QStringList({"01-Bassoon", "12-Trumpet", "00-Oboe,03-Flute,07-Horn"}));
    EXPECT_EQ(cellsOf(QStringLiteral("00-Oboe,03-Flute,07-Horn")), QStringList(16, QString()));
}

// A category renamed is named by its new name at once wherever the set-up lists it, and its room
// keeps what was entered for it, through a later rebuild of the rooms as well.
TEST_F(JudgeRoomsTest, ARenamedCategorysRoomKeepsItsTimesUnderTheNewName)
{
    makeCategories({0, 3, 7, 12});
    // Typed into the name cell reached by Tab from the active category above it.
    auto rename = [this](int above, int row, const QString& name) {
        ASSERT_TRUE(S().Category.CellKeyDown(above, CategoryCol::Name, Key::Tab));
        S().Category.setData(S().Category.index(row, CategoryCol::Name), name, Qt::EditRole);
        S().Category.CellAction(row, CategoryCol::Name);
        ASSERT_EQ(S().Category.cell(row, CategoryCol::Name), name);
    };
    toPage(SetupWindow::Judges);
    ASSERT_TRUE(drag(int(column0(S().SingleCategory).indexOf(QStringLiteral("00-Oboe")))));
    ASSERT_TRUE(drag(int(column0(S().SingleCategory).indexOf(QStringLiteral("03-Flute")))));
    S().jc = S().CountTheJudges();
    toPage(SetupWindow::Scheduling);
    ASSERT_EQ(column0(S().Schedule), QStringList({"07-Horn", "12-Trumpet", "00-Oboe,03-Flute"}));
    const QStringList shared = {"12", "6", "9:00a", "3:00p", "4", "8", "12:00p", "45", "", "", "", "", "", "", "", ""};
    const QStringList horn = {"7", "5", "1:00p", "4:00p", "3", "6", "", "", "", "", "", "", "", "", "", ""};
    enter(QStringLiteral("00-Oboe,03-Flute"), shared);
    enter(QStringLiteral("07-Horn"), horn);
    S().Schedule.CellClick(2, ScheduleCol::Minutes, 5, 5);

    // Renamed on the Categories page: every list says the new name at once, the times stay.
    toPage(SetupWindow::Categories);
    rename(0, 3, QStringLiteral("Piccolo"));
    rename(3, 7, QStringLiteral("French Horn"));
    EXPECT_EQ(column0(S().Schedule), QStringList({"07-French Horn", "12-Trumpet", "00-Oboe,03-Piccolo"}));
    EXPECT_EQ(column0(S().SingleCategory), QStringList({"07-French Horn", "12-Trumpet"}));
    EXPECT_EQ(column0(S().MultipleCategory).mid(0, 2), QStringList({"00-Oboe", "03-Piccolo"}));
    EXPECT_TRUE(column0(S().CategoryScoring).contains(QStringLiteral("03-Piccolo")));
    EXPECT_FALSE(column0(S().CategoryScoring).contains(QStringLiteral("03-Flute")));
    EXPECT_EQ(S().FullName.text(), QStringLiteral("00-Oboe,03-Piccolo"));
    EXPECT_EQ(cellsOf(QStringLiteral("00-Oboe,03-Piccolo")), shared);
    EXPECT_EQ(cellsOf(QStringLiteral("07-French Horn")), horn);
    EXPECT_EQ(S().Changed, 0) << "a name is no change of the rooms";

    // Another category made active: the rooms are made again, and the renamed ones come back
    // under their new names with what was entered for them.
    S().Category.setCellCheck(1, CategoryCol::Active, true);
    S().Category.CellAction(1, CategoryCol::Active);
    S().Category.setCell(1, CategoryCol::Judges, QStringLiteral("1"));
    toPage(SetupWindow::Judges);
    ASSERT_TRUE(drag(int(column0(S().SingleCategory).indexOf(QStringLiteral("00-Oboe")))));
    ASSERT_TRUE(drag(int(column0(S().SingleCategory).indexOf(QStringLiteral("03-Piccolo")))));
    S().jc = S().CountTheJudges();
    toPage(SetupWindow::Scheduling);
    EXPECT_EQ(column0(S().Schedule),
              QStringList({"01-Bassoon", "07-French Horn", "12-Trumpet", "00-Oboe,03-Piccolo"}));
    EXPECT_EQ(cellsOf(QStringLiteral("00-Oboe,03-Piccolo")), shared);
    EXPECT_EQ(cellsOf(QStringLiteral("07-French Horn")), horn);
}

// The whole Categories text below the schedule is that of a room that exists: a regroup that
// does away with the clicked room takes its text away; one that keeps it leaves it.
TEST_F(JudgeRoomsTest, TheScheduleFullTextNamesOnlyARoomThatExists)
{
    makeCategories({0, 3, 7, 12});
    S().TabPanel1_Change();
    ASSERT_TRUE(drag(0));
    ASSERT_TRUE(drag(0));
    S().jc = S().CountTheJudges();
    S().TabPanel1_Change();
    ASSERT_EQ(column0(S().Schedule), QStringList({"07-Horn", "12-Trumpet", "00-Oboe,03-Flute"}));
    S().Schedule.CellClick(2, ScheduleCol::Minutes, 5, 5);
    ASSERT_EQ(S().FullName.text(), QStringLiteral("00-Oboe,03-Flute"));

    // Trumpet joins the room: "00-Oboe,03-Flute" is no room any more.
    ASSERT_TRUE(drag(1));
    S().jc = S().CountTheJudges();
    S().TabPanel1_Change();
    ASSERT_EQ(column0(S().Schedule), QStringList({"07-Horn", "00-Oboe,03-Flute,12-Trumpet"}));
    EXPECT_EQ(S().FullName.text(), QString());
    EXPECT_EQ(S().FullName.toolTip(), QString());

    // Horn's room stays through a regroup of the others: its text stays.
    S().Schedule.CellClick(0, ScheduleCol::Begin, 5, 5);
    S().StartOver.push();
    S().jc = S().CountTheJudges();
    S().TabPanel1_Change();
    EXPECT_EQ(S().FullName.text(), QStringLiteral("07-Horn"));
}

// Once a card is scored the students' rooms are fixed: a regrouped room list would send later
// students to rooms that the roster does not have (and the reschedule is refused then), so the
// page refuses every change of the rooms, each with the set-up's message, and nothing moves.
TEST_F(JudgeRoomsTest, RoomsAreNotRegroupedOnceJudgingHasBegun)
{
    makeCategories({0, 3, 7, 12});
    S().PopulateSingleCategory();
    ASSERT_TRUE(drag(0));  // Oboe
    ASSERT_TRUE(drag(0));  // Flute joins it; the room is left open
    S().jc = S().CountTheJudges();
    S().JudgesChanged = 0;
    Students().StudentList.addRow({QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("07-Horn")});
    Results().rList.addRow({QStringLiteral("1 Band"), QStringLiteral("07-Horn"), QStringLiteral("1001")});
    const QStringList single = column0(S().SingleCategory);
    const QStringList multiple = column0(S().MultipleCategory);
    const QStringList numbers = rooms({0, 3, 7, 12});

    const QString refused = QStringLiteral("Regrouping the judge rooms is not allowed after judging has begun.");
    const int beeps = dialogs().beeps;
    dialogs().answer(refused);
    EXPECT_FALSE(drag(0));  // Horn into the open room
    dialogs().answer(refused);
    EXPECT_FALSE(S().MultipleCategory.dropRowsFrom(S().SingleCategory, {1}, 0));  // a drop however it comes
    dialogs().answer(refused);
    S().EndOfAGroup.push();
    dialogs().answer(refused);
    S().StartOver.push();
    // Return on a category is the drag by keys: refused alike, once.
    S().SingleCategory.setListIndex(0);
    dialogs().answer(refused);
    EXPECT_TRUE(S().SingleCategory.KeyDown(Key::Return));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(dialogs().beeps, beeps + 5);

    EXPECT_EQ(column0(S().SingleCategory), single);
    EXPECT_EQ(column0(S().MultipleCategory), multiple);
    EXPECT_EQ(rooms({0, 3, 7, 12}), numbers);
    EXPECT_EQ(S().jc, 3);
    EXPECT_EQ(S().JudgesChanged, 0);
    // Leaving the page asks for no reschedule that would be refused.
    S().TabNum.setText(QString::number(SetupWindow::Scheduling));
    S().TabPanel1.setValue(SetupWindow::Scheduling);
    EXPECT_FALSE(S().MustReschedule.value());
    EXPECT_EQ(column0(S().Schedule), QStringList({"07-Horn", "12-Trumpet", "00-Oboe,03-Flute"}));
}

} // namespace
