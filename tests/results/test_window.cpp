// The Results window and its commands: enabling, shading, the exports, Clear All Scores,
// search and Delete Student.

#include "ResultsFixture.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "results/PrintResultsWindow.h"
#include "results/RankTieBreakersWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QTableView>
#include <QApplication>
#include <QTest>

// Declared outside the unnamed namespace on purpose. Inside it, this would name a different
// function, local to the file, and the one defined elsewhere would not be found when linking.
QTableView* ListViewForTests(const ListBox& list);

namespace {

// Adds a small event and a few helpers to the results fixture. One Honor seat per category is
// enough to have seated and unseated rows side by side.
class ResultsWindowTest : public ResultsTest {
protected:
    void SetUp() override
    {
        ResultsTest::SetUp();
        makeEvent({"Honor"}, 2);
        setCounts(0, {"1"});
        setCounts(1, {"1"});
    }
    // Three students of category 1, ranked 1001, 1002, 1003; only 1001 seated.
    void threeStudents()
    {
        // Added out of order so that the ranking has to move rows; the grades differ so that each
        // row's School cell can be told apart.
        addStudent(QStringLiteral("1003"), 1, 70, QStringLiteral("12"));
        addStudent(QStringLiteral("1001"), 1, 90, QStringLiteral("10"));
        addStudent(QStringLiteral("1002"), 1, 80, QStringLiteral("11"));
        Results().GroupEm();
    }
    // The commands whose enabling depends on whether there are rows. Delete is left out because it
    // follows the selection instead.
    QList<PushButton*> eight()
    {
        ResultsWindow& w = Results();
        return {&w.EmailResultsBtn, &w.NoShows2, &w.PrintAll, &w.SortGroups, &w.PushButton1, &w.TextFileSaveGroups,
                &w.TextFileSaveAll, &w.Clear};
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // The marker tells a file that was not written from one that was written empty. The file
        // closes when f goes out of scope.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
};

TEST_F(ResultsWindowTest, EnablingFollowsTheRowsAtActivationAndDeleteTheSelection)
{
    ResultsWindow& w = Results();
    EXPECT_FALSE(w.Delete.isEnabled());
    App().dispatchCommand(QStringLiteral("ViewResults"));
    EXPECT_EQ(w.title(), QStringLiteral("Results - Spring Festival"));
    // There are no rows yet, so the activation just made has to leave all of these disabled.
    for (PushButton* b : eight()) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    threeStudents();
    // Only an activation looks at the rows again.
    EXPECT_FALSE(w.SortGroups.isEnabled());
    // Hiding the window makes the next command activate it afresh, and that is when the buttons
    // are set again.
    w.hide();
    App().dispatchCommand(QStringLiteral("ViewResults"));
    for (PushButton* b : eight()) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // Fitting shows the Sort String column.
    EXPECT_GT(results().columnWidth(ResultsCol::SortString), 0);

    results().setListIndex(1);
    EXPECT_TRUE(w.Delete.isEnabled());
    // Index -1 means no selection. Unlike the other buttons, Delete changes at once, without a new
    // activation.
    results().setListIndex(-1);
    EXPECT_FALSE(w.Delete.isEnabled());

    // Closing only hides: rows, selection and states are there when it comes back.
    results().setListIndex(2);
    w.RelationalSort.setValue(false);
    w.FindThis.setText(QStringLiteral("Last"));
    // close() returns false because the window turns the close down and hides itself instead.
    // Destroying it would lose the rows and the selection checked below.
    ASSERT_FALSE(w.close());
    EXPECT_FALSE(w.visible());
    App().dispatchCommand(QStringLiteral("ViewResults"));
    EXPECT_EQ(&w, &Results());
    EXPECT_EQ(results().rowCount(), 3);
    EXPECT_EQ(results().listIndex(), 2);
    EXPECT_TRUE(w.Delete.isEnabled());
    EXPECT_EQ(w.FindThis.text(), QStringLiteral("Last"));

    // The data string of the first row; nothing without rows.
    results().setCellTag(0, ResultsTag::DataString, QStringLiteral("A 10 11 12"));
    dialogs().answer(QStringLiteral("A 10 11 12"));
    w.ShowData.push();
    results().deleteAllRows();
    // No answer is scripted for this second push: without rows there is no data string and no
    // message is expected.
    w.ShowData.push();
}

TEST_F(ResultsWindowTest, RowsZeroThreeSixAreShadedUnlessCurrentOrSelected)
{
    for (int i = 0; i < 7; ++i) addStudent(QString::number(1001 + i), 1, 90 - i);
    App().dispatchCommand(QStringLiteral("ViewResults"));
    // Row 3 is one of those that would be shaded, so selecting it shows that the selection takes
    // precedence over the shade.
    results().setSelected(3, true);
    // Lets the pending events run so that the view is laid out and painted before the picture is
    // taken.
    Pump(50);
    QTableView* view = ListViewForTests(results());
    ASSERT_NE(view, nullptr);
    const QImage image = view->viewport()->grab().toImage();
    auto colourOf = [&](int row) {
        // Samples one pixel just inside the right edge of the ID cell at half height, since a
        // pixel on a letter would give the text's colour and not the background's. The view's
        // coordinates are used directly as picture pixels, which holds while one unit is one
        // pixel.
        const QRect cell = view->visualRect(results().index(row, ResultsCol::ID));
        return image.pixelColor(cell.right() - 2, cell.center().y());
    };
    EXPECT_EQ(colourOf(0), ResultsWindow::kShade);
    EXPECT_EQ(colourOf(6), ResultsWindow::kShade);
    EXPECT_NE(colourOf(1), ResultsWindow::kShade);
    EXPECT_NE(colourOf(2), ResultsWindow::kShade);
    EXPECT_NE(colourOf(3), ResultsWindow::kShade);  // selected
    // Not being the shade is not enough: the selected row must also differ from an ordinary
    // unshaded one.
    EXPECT_NE(colourOf(3), colourOf(1));
}

TEST_F(ResultsWindowTest, ExportsWithAndWithoutTheJoins)
{
    threeStudents();
    // Only 1001 is put on the roster. He is also the only seated student, so he is the one whose
    // joined columns are checked below.
    Students().StudentList.addRow({"1001", "First1001", "Last1001", reference(1), "North", "10", "E", "9:00a", "000", "01"});
    Director().DirectorList.addRow({"Dana", "Cole", "North", "1 Main St", "Town", "ST", "12345", "d@example.org", "555-0101"});
    const QString plain = home() + QStringLiteral("/plain.txt");
    const QString joined = home() + QStringLiteral("/joined");

    // The export speaks in this sequence: a notice, a question for each join, the file choice and
    // a closing message. Both joins are refused in this first run.
    dialogs().answer(QStringLiteral("This module allows"));
    dialogs().answer(QStringLiteral("STUDENTS'"), QStringLiteral("No"));
    dialogs().answer(QStringLiteral("DIRECTORS'"), QStringLiteral("No"));
    dialogs().saveAs(plain);
    dialogs().answer(QStringLiteral("Your file has been saved."));
    Results().TextFileSaveAll.push();
    EXPECT_EQ(dialogs().lastSaveDefaultName, QStringLiteral("rList Text File.txt"));
    // Each field ends with a tab, the last one included, and each line ends with CR and LF.
    // Unseated students start with an empty field. The last column is the ranking key, in which
    // 90.00 is padded to 0090.00.
    EXPECT_EQ(read(plain), QByteArray("001-Honor\t01-Cat 1\t1001\tFirst1001\tLast1001\tNorth-10\t90.00\t98*0090.00*010.00\t\r\n"
                                      "\t01-Cat 1\t1002\tFirst1002\tLast1002\tNorth-11\t80.00\t98*0080.00*010.00\t\r\n"
                                      "\t01-Cat 1\t1003\tFirst1003\tLast1003\tNorth-12\t70.00\t98*0070.00*010.00\t\r\n"));
    EXPECT_FALSE(Results().ExtraStuClms.value());

    dialogs().answer(QStringLiteral("This module allows"));
    dialogs().answer(QStringLiteral("STUDENTS'"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("DIRECTORS'"), QStringLiteral("Yes"));
    // The name is given without an ending, and the file is then read with ".txt" added, so the
    // export has to supply it.
    dialogs().saveAs(joined);
    dialogs().answer(QStringLiteral("Your file has been saved."));
    // This button writes seated students only, so one line comes out where the other button wrote
    // three.
    Results().TextFileSaveGroups.push();
    // The roster's columns after the category reference come first, then the director's. The
    // director is matched by the school, North, which is not written a second time. Empty columns
    // at the end keep their tabs.
    EXPECT_EQ(read(joined + QStringLiteral(".txt")),
              QByteArray("001-Honor\t01-Cat 1\t1001\tFirst1001\tLast1001\tNorth-10\t90.00\t98*0090.00*010.00\t"
                         "North\t10\tE\t9:00a\t000\t01\t"
                         "Dana\tCole\t1 Main St\tTown\tST\t12345\td@example.org\t555-0101\t\t\t\t\t\t\t\r\n"));
    // The two flags behave differently after a Yes: the one for the student columns is back to
    // false when the export ends, the one for the directors keeps its answer.
    EXPECT_FALSE(Results().ExtraStuClms.value());
    EXPECT_TRUE(Results().IncludeDirectorsTextOut.value());

    // Nothing to export: no question at all.
    results().deleteAllRows();
    // No dialog is scripted, because an empty list has to end the command before its first notice.
    Results().TextFileSaveAll.push();
}

TEST_F(ResultsWindowTest, TheControlsBelowItsDesignHeightStayOutOfSightWhateverItsSize)
{
    threeStudents();
    ResultsWindow& w = Results();
    w.show();
    // The window sits in a sub-window of the frame, and it is this parent that has to be maximised
    // and resized.
    auto* sub = qobject_cast<QMdiSubWindow*>(w.parentWidget());
    ASSERT_NE(sub, nullptr);
    // Run after each change of size. A failing ASSERT leaves only this function, not the test, so
    // the later sizes are still tried.
    const auto outOfSight = [&](const char* how) {
        SCOPED_TRACE(how);
        Pump(20);
        // The check means something only if the window reaches below the places of the hidden
        // controls; a shorter window would not put them to the test.
        ASSERT_GT(w.height(), 720 + 20) << "the window is not taller than the controls' places";
        // The casts give the three different control types one common pointer type, which the
        // braced list needs.
        for (QWidget* c : {static_cast<QWidget*>(&w.IncludeDirectorsTextOut), static_cast<QWidget*>(&w.ShowData),
                           static_cast<QWidget*>(&w.ExtraStuClms)})
            EXPECT_FALSE(c->isVisible()) << c->objectName().toStdString();
        // What the organiser works with is in sight, and nothing lies over it.
        for (QWidget* c : {static_cast<QWidget*>(&w.GroupBox1), static_cast<QWidget*>(&w.FindThis),
                           static_cast<QWidget*>(&w.PushButton2), static_cast<QWidget*>(&w.SortGroups)})
            EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
    };
    // Maximised in the frame, and grown by its edges.
    sub->showMaximized();
    Pump(20);
    if (w.height() <= 740) {
        // The frame's area is smaller than the controls' places: grow the frame first.
        sub->showNormal();
        // Maximising fills the frame's area, so a small frame has to be enlarged first and the
        // sub-window maximised again to take up the new room.
        w.window()->resize(1400, 1200);
        Pump(20);
        sub->showMaximized();
    }
    outOfSight("maximised");
    sub->showNormal();
    sub->resize(1200, 1000);
    outOfSight("grown by its edges");

    // The flag still does its work: the export's question sets it.
    dialogs().answer(QStringLiteral("This module allows"));
    dialogs().answer(QStringLiteral("STUDENTS'"), QStringLiteral("No"));
    dialogs().answer(QStringLiteral("DIRECTORS'"), QStringLiteral("Yes"));
    dialogs().saveAs(home() + QStringLiteral("/flag.txt"));
    // This test adds neither students nor directors to the lists, so the join finds nothing for
    // North, says so, and the export goes on.
    dialogs().answer(QStringLiteral("School: North was not found in the student list."));
    dialogs().answer(QStringLiteral("Your file has been saved."));
    w.TextFileSaveAll.push();
    // The answer is stored in a control that is out of sight. Setting its value must not bring it
    // into view, which the last call checks.
    EXPECT_TRUE(w.IncludeDirectorsTextOut.value());
    outOfSight("after the export");
}

TEST_F(ResultsWindowTest, CtrlUpAndDownPutTheTieBreakRulesInOrder)
{
    ::Setup().RankTieBrk.push();
    RankTieBreakersWindow& w = RankTieBreakers();
    ASSERT_TRUE(w.visible());
    QTableView* view = ListViewForTests(w.rkTies);
    ASSERT_NE(view, nullptr);
    // Key presses are sent to the widget that has the focus, and there is one only while its
    // window is active.
    QApplication::setActiveWindow(view->window());
    w.rkTies.setFocus();
    Pump();
    // Reads the order as a string of rule numbers, "0123" at the start. The numbers come from the
    // cell tags and are compared with the shown texts on the way, so a move that took the text
    // without its tag would fail here.
    const auto order = [&] {
        QString out;
        for (int r = 0; r < w.rkTies.rowCount(); ++r) {
            const QString rule = ListModel::tagText(w.rkTies.cellTag(r, TieBreakCol::Rule));
            // Each rule's text goes with its number.
            EXPECT_EQ(w.rkTies.cell(r, TieBreakCol::Rule), RankTieBreakersWindow::RuleText(rule.toInt()));
            out += rule;
        }
        return out;
    };
    // Ctrl is the default because most presses here move a rule; an empty modifier gives the plain
    // arrow.
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    // The arrows choose a rule; with Ctrl they move it, one place a press, no further than
    // the ends.
    key(Qt::Key_Down, {});
    key(Qt::Key_Down, {});
    // Two presses lead to row 2, so the choice began at row 0. The moves below depend on this,
    // hence ASSERT.
    ASSERT_EQ(w.rkTies.listIndex(), 2);
    key(Qt::Key_Up);
    EXPECT_EQ(order(), QStringLiteral("0213"));
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    // The first press takes rule 2 to the top and the second finds it there already: 0213, 2013,
    // 2013.
    EXPECT_EQ(order(), QStringLiteral("2013"));
    EXPECT_EQ(w.rkTies.listIndex(), 0);
    for (int i = 0; i < 4; ++i) key(Qt::Key_Down);
    // Three presses are enough to reach the bottom, 0213, 0123, 0132; the fourth must do nothing,
    // not wrap round to the top.
    EXPECT_EQ(order(), QStringLiteral("0132"));
    EXPECT_EQ(w.rkTies.listIndex(), 3);
    // The plain arrow only moves the choice.
    key(Qt::Key_Up, {});
    EXPECT_EQ(order(), QStringLiteral("0132"));
    EXPECT_EQ(w.rkTies.listIndex(), 2);
}

TEST_F(ResultsWindowTest, ClearAllScoresAsksFirst)
{
    threeStudents();
    Judged().JudgedList.addRow({"1001", "90.00"});
    // The activation enables Clear, as there are rows now. Without it the button would still be
    // disabled.
    App().dispatchCommand(QStringLiteral("ViewResults"));
    // Both ways of refusing must leave the results, the judged cards and the button untouched.
    for (const char* answer : {"Cancel", "No"}) {
        dialogs().answer(QStringLiteral("clear all results permanently"), QString::fromLatin1(answer));
        Results().Clear.push();
        EXPECT_EQ(results().rowCount(), 3) << answer;
        EXPECT_EQ(Judged().JudgedList.rowCount(), 1) << answer;
        EXPECT_TRUE(Results().Clear.isEnabled()) << answer;
    }
    ::Setup().Category.setCell(1, CategoryCol::Auditioned, QStringLiteral("3"));
    // A leftover count was put in the Auditioned cell just before, so that clearing it can be
    // seen. It has to end up empty, not "0".
    dialogs().answer(QStringLiteral("clear all results permanently"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("All the results data has been cleared."));
    Results().Clear.push();
    EXPECT_EQ(results().rowCount(), 0);
    EXPECT_EQ(Judged().JudgedList.rowCount(), 0);
    EXPECT_FALSE(Results().Clear.isEnabled());
    EXPECT_EQ(::Setup().Category.cell(1, CategoryCol::Auditioned), QString());
    // A backup still running is waited for, so that it does not overlap the next test.
    App().waitForBackup(120000);
}

TEST_F(ResultsWindowTest, SearchFindsWrapsAndTurnsRedOnAMiss)
{
    threeStudents();
    App().dispatchCommand(QStringLiteral("ViewResults"));
    ResultsWindow& w = Results();
    const QColor red(255, 0, 0);

    // Only the hidden Sort String holds "0080.00".
    w.FindThis.setText(QStringLiteral("0080.00"));
    w.PushButton2.push();
    EXPECT_EQ(results().listIndex(), 1);
    // StartRow holds the row at which the next search begins, one past the hit: a hit in row 1
    // gives 2.
    EXPECT_EQ(w.StartRow.text(), QStringLiteral("2"));

    // A match on the last row starts the next search at the top, which finds it again.
    w.FindThis.setText(QStringLiteral("last1003"));
    w.PushButton2.push();
    EXPECT_EQ(results().listIndex(), 2);
    // The hit is in row 2, the last of three. One past it would be outside the list, so the start
    // goes back to 0. The search text is in lower case and still finds "Last1003".
    EXPECT_EQ(w.StartRow.text(), QStringLiteral("0"));
    w.PushButton2.push();
    EXPECT_EQ(results().listIndex(), 2);

    // From the last row the search wraps to the top.
    w.StartRow.setText(QStringLiteral("2"));
    w.FindThis.setText(QStringLiteral("Last1001"));
    w.PushButton2.push();
    EXPECT_EQ(results().listIndex(), 0);
    EXPECT_EQ(w.StartRow.text(), QStringLiteral("1"));
    EXPECT_NE(w.FindThis.backColor(), red);

    // A miss from the top, and a miss after wrapping: red, selection unchanged.
    for (const char* start : {"", "2"}) {
        // An empty start means the top. With "2" the search has to pass the end once and then
        // stop; both ways must end as a miss.
        w.StartRow.setText(QString::fromLatin1(start));
        w.FindThis.setText(QStringLiteral("Nobody"));
        w.PushButton2.push();
        EXPECT_EQ(w.FindThis.backColor(), red) << start;
        EXPECT_EQ(w.StartRow.text(), QString()) << start;
        EXPECT_EQ(results().listIndex(), 0) << start;
        // Typing turns it white again and starts at the top.
        w.StartRow.setText(QStringLiteral("2"));
        QTest::keyClick(&w.FindThis, Qt::Key_X);
        EXPECT_EQ(w.FindThis.backColor(), QColor(Qt::white)) << start;
        EXPECT_EQ(w.StartRow.text(), QString()) << start;
    }
}

// --- Delete Student ------------------------------------------------------------------------

class DeleteStudentTest : public ResultsWindowTest {
protected:
    // Builds the same students in five places: results, roster, the two lists of master copies and
    // the judged cards. Delete has to keep these in step, so each list carries the links in its
    // own tags.
    void SetUp() override
    {
        ResultsWindowTest::SetUp();
        makeEvent({"Honor"}, 4);
        // Five seats per category are more than any of them needs, so no student is left out for
        // want of a seat.
        for (int r = 0; r < 4; ++r) setCounts(r, {"5"});
        // An unlinked student with two judged cards, and another one.
        addStudent(QStringLiteral("1001"), 1, 90);
        addStudent(QStringLiteral("1002"), 1, 80);
        // Primary 2001 (category 1) with secondaries 2002 (2) and 2003 (3).
        addStudent(QStringLiteral("2002"), 2, 85, QStringLiteral("10"), QStringLiteral("Secondary"), QStringLiteral("2001"));
        addStudent(QStringLiteral("2003"), 3, 75, QStringLiteral("10"), QStringLiteral("Secondary"), QStringLiteral("2001"));
        // The combined score is the sum of the two cards, 85 and 75. At 160 this row ranks first
        // in category 1, which is why 2001 leads the expected results.
        addStudent(QStringLiteral("2001"), 1, 160, QStringLiteral("10"), QStringLiteral("Primary"), QStringLiteral("2001"));

        ListBox& roster = Students().StudentList;
        for (const char* id : {"1001", "1002", "2001", "2002", "2003"}) roster.addRow({QString::fromLatin1(id)});
        // Roster rows follow the IDs above: row 2 is the primary, rows 3 and 4 its secondaries.
        // The kind is in tag 0 and the primary's ID in tag 2.
        roster.setCellTag(2, 0, QStringLiteral("Primary"));
        for (int r : {3, 4}) {
            roster.setCellTag(r, 0, QStringLiteral("Secondary"));
            roster.setCellTag(r, 2, QStringLiteral("2001"));
        }
        // The master copies are laid out like the roster.
        Links().Primary.setColumnCount(roster.columnCount());
        Links().Secondary.setColumnCount(roster.columnCount());
        Links().Primary.addRow({QStringLiteral("2001")});
        Links().Primary.setCellTag(0, 0, QStringLiteral("Primary"));
        for (const char* id : {"2002", "2003"}) {
            Links().Secondary.addRow({QString::fromLatin1(id)});
            Links().Secondary.setCellTag(Links().Secondary.lastIndex(), 2, QStringLiteral("2001"));
        }
        ListBox& judged = Judged().JudgedList;
        // 1001 appears twice, so deleting him has to remove all his cards and not just the first
        // one found.
        for (const char* id : {"1001", "1001", "1002", "2002", "2003", "2001"}) judged.addRow({QString::fromLatin1(id)});
        for (int r : {3, 4}) judged.setCellTag(r, 0, QStringLiteral("2001"));
        // Links run both ways among the cards: a secondary names its primary, and the primary
        // lists its secondaries with a star between them.
        judged.setCellTag(5, 0, QStringLiteral("2002*2003"));
        Results().GroupEm();
    }
    // Hides the fixture's ids() without arguments, so tests of this class have to name the list.
    // Column 0 suits the roster, the master copies and the judged cards; the results need
    // ResultsCol::ID.
    static QStringList ids(const ListModel& list, int column = 0)
    {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r) out << list.cell(r, column);
        return out;
    }
    void select(const QString& id)
    {
        // If no row has the ID, the selection stays as it was.
        for (int r = 0; r < results().rowCount(); ++r)
            if (results().cell(r, ResultsCol::ID) == id) results().setListIndex(r);
    }
};

TEST_F(DeleteStudentTest, RemovesTheStudentOrHisWholeLinkGroup)
{
    struct Case {
        const char* name;
        const char* selected;
        const char* registration;  // answer to the second question
        QStringList roster, primary, secondary, judged, results;
    };
    const QStringList allRoster{"1001", "1002", "2001", "2002", "2003"};
    const QStringList allJudged{"1001", "1001", "1002", "2002", "2003", "2001"};
    // "No" to the second question removes scores but keeps the registration, so roster and master
    // copies stay whole. Choosing one row of a link group acts on the whole group: picking 2003
    // also removes the cards and results of 2001 and 2002.
    const std::vector<Case> cases = {
        {"unlinked, scores only", "1001", "No", allRoster, {"2001"}, {"2002", "2003"}, {"1002", "2002", "2003", "2001"},
         {"2001", "1002", "2002", "2003"}},
        {"unlinked, everything", "1001", "Yes", {"1002", "2001", "2002", "2003"}, {"2001"}, {"2002", "2003"},
         {"1002", "2002", "2003", "2001"}, {"2001", "1002", "2002", "2003"}},
        {"a secondary row, scores only", "2003", "No", allRoster, {"2001"}, {"2002", "2003"}, {"1001", "1001", "1002"},
         {"1001", "1002"}},
        {"the primary's row, everything", "2001", "Yes", {"1001", "1002"}, {}, {}, {"1001", "1001", "1002"},
         {"1001", "1002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs the full lists again. The test framework has already run SetUp once and
        // runs TearDown at the end, so this order keeps the calls in pairs.
        TearDown();
        SetUp();
        App().dispatchCommand(QStringLiteral("ViewResults"));
        select(QString::fromLatin1(c.selected));
        const QString name = QStringLiteral("First%1 Last%1").arg(QString::fromLatin1(c.selected));
        dialogs().answer(QStringLiteral("Are you sure you want to delete ") + name + QLatin1Char('?'), QStringLiteral("Yes"));
        // The second question has two blanks between the names where the first has one. Both texts
        // must be matched exactly as the program writes them.
        dialogs().answer(QStringLiteral("remove all registration records for First%1  Last%1?").arg(QString::fromLatin1(c.selected)),
                         QString::fromLatin1(c.registration));
        Results().Delete.push();
        EXPECT_EQ(ids(Students().StudentList), c.roster);
        EXPECT_EQ(ids(Links().Primary), c.primary);
        EXPECT_EQ(ids(Links().Secondary), c.secondary);
        EXPECT_EQ(ids(Judged().JudgedList), c.judged);
        EXPECT_EQ(ids(results(), ResultsCol::ID), c.results);
        // The counts follow; nothing is re-seated.
        int inCategory1 = 0;
        // Counts the rows left in category 1, adding 1 for each match. After the first case these
        // are 2001 and 1002, so Auditioned must read "2".
        for (int r = 0; r < results().rowCount(); ++r) inCategory1 += results().cell(r, ResultsCol::Category) == reference(1);
        EXPECT_EQ(::Setup().Category.cell(1, CategoryCol::Auditioned), QString::number(inCategory1));
    }
}

TEST_F(DeleteStudentTest, NoCancelAndARowWithoutAKeyChangeNothing)
{
    App().dispatchCommand(QStringLiteral("ViewResults"));
    const QStringList before = ids(results(), ResultsCol::ID);
    select(QStringLiteral("1001"));
    // Refusing the first question ends the command; no answer is scripted for the second.
    dialogs().answer(QStringLiteral("Are you sure"), QStringLiteral("No"));
    Results().Delete.push();
    dialogs().answer(QStringLiteral("Are you sure"), QStringLiteral("Yes"));
    // Cancel at the second question takes back the Yes to the first: not even the scores are
    // removed.
    dialogs().answer(QStringLiteral("remove all registration records"), QStringLiteral("Cancel"));
    Results().Delete.push();
    EXPECT_EQ(ids(results(), ResultsCol::ID), before);
    EXPECT_EQ(Judged().JudgedList.rowCount(), 6);

    // A blank row: its key is empty, and rows with empty cells are not taken for it.
    results().addRow();
    Judged().JudgedList.addRow();
    results().setListIndex(results().lastIndex());
    // The beeps are counted from here, so that earlier ones do not matter. The blank row is
    // refused with one beep, after both questions were answered Yes.
    const int beeps = dialogs().beeps;
    dialogs().answer(QStringLiteral("Are you sure"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("remove all registration records"), QStringLiteral("Yes"));
    Results().Delete.push();
    EXPECT_EQ(dialogs().beeps, beeps + 1);
    // Five rows and the blank one. The judged list likewise keeps its six cards and its own blank
    // row.
    EXPECT_EQ(results().rowCount(), 6);
    EXPECT_EQ(Judged().JudgedList.rowCount(), 7);
    EXPECT_EQ(Students().StudentList.rowCount(), 5);
}

} // namespace
