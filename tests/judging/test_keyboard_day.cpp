// One day of the organiser's by the keyboard alone, on a desktop: no mouse event at all. A new
// event with File > New and its whole set-up typed (groups, categories, a shared judge room,
// the schedule, a score set and its tie-break order, each category's set, the rank
// tie-breakers), a school's director and the students added; the event saved, opened again
// with Ctrl+O and its set-up walked with Next; a student judged with the scores typed, an
// adjustment looked at and closed, the next ID typed; the results, printed to a PDF file and
// e-mailed to the school through a real mail server with its settings typed in; a student
// found; a window minimised and brought back by its shortcut. After every step the keys the
// organiser types next land where that input goes, and every window in sight is whole on the
// frame.
//
// A step that fails is reported with where the focus (or the window) was, and the test then
// puts the focus where the step should have left it, so that one run names every step that
// fails, not only the first.

#include "DesktopFixture.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "mail/EmailResultsWindow.h"
#include "mail/SendMailWindowClass.h"
#include "platform/Frame.h"
#include "platform/Menu.h"
#include "platform/core/Text.h"
#include "results/PrintResultsWindow.h"
#include "results/RankTieBreakersWindow.h"
#include "roster/AddRecordWindow.h"
#include "roster/DirectorAddRecordWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/FindAStudentWindow.h"
#include "roster/InputForm.h"
#include "scoring/AdjustScoreWindow.h"
#include "setup/SetupErrorWindow.h"
#include "support/PdfReadBack.h"
#include "support/Screens.h"
#include "support/headless/EventWait.h"
#include "support/headless/TestMailServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

#include <iterator>

namespace {

class KeyboardDayTest : public DesktopTest {
protected:
    // The keys go to `where` (a control, or anything inside it); when they do not, the step
    // fails, saying where they go, and the focus is put there for the steps after it.
    static bool keysGoTo(QWidget& where, const char* step)
    {
        const auto there = [&] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == &where || where.isAncestorOf(f)) && QApplication::activeWindow() == where.window();
        };
        if (WaitForFocus(there)) return true;
        ADD_FAILURE() << step << ": the keys go to " << focusName().toStdString() << ", not to "
                      << where.objectName().toStdString() << " in \"" << where.window()->windowTitle().toStdString()
                      << "\"";
        where.window()->activateWindow();
        where.setFocus(Qt::OtherFocusReason);
        WaitUntil(there, 3000);
        return false;
    }

    // Tab, as often as it takes, until the focus is on the control; a control Tab never
    // reaches fails the step, naming the controls Tab went round.
    static bool tabTo(QWidget& control, const char* step)
    {
        QStringList went;
        bool stuck = false;
        for (int i = 0; i < 40; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (at == &control) return true;
            went << focusName();
            press(Qt::Key_Tab);
            // A text box that takes the Tab as a character keeps the focus for ever.
            if (QApplication::focusWidget() == at && (qobject_cast<QPlainTextEdit*>(at) || qobject_cast<QTextEdit*>(at))) {
                ADD_FAILURE() << step << ": Tab stays in " << focusName().toStdString() << " and never reaches "
                              << control.objectName().toStdString();
                stuck = true;
                break;
            }
        }
        if (QApplication::focusWidget() == &control) return true;
        went.removeDuplicates();
        if (!stuck)
            ADD_FAILURE() << step << ": Tab never reaches " << control.objectName().toStdString() << "; it goes round "
                      << went.join(QStringLiteral(", ")).toStdString();
        control.window()->activateWindow();
        control.setFocus(Qt::TabFocusReason);
        return false;
    }

    // A button pushed as a person does without a mouse: Tab to it, Space.
    static void pushByKeys(QAbstractButton& button, const char* step)
    {
        tabTo(button, step);
        press(Qt::Key_Space);
    }

    // A window's shortcut: the window comes up in front, active.
    static void shortcut(Qt::Key key, Window& window, const char* step)
    {
        press(key, Qt::ControlModifier | Qt::AltModifier);
        if (!WaitForFocus([&] { return window.isVisible() && Window::frontWindow() == &window; }))
            ADD_FAILURE() << step << ": the shortcut did not bring " << window.className().toStdString()
                          << " to the front; in front is "
                          << (Window::frontWindow() ? Window::frontWindow()->className().toStdString() : "nothing");
    }

    static QString picture(const char* step) { return QStringLiteral("keyboard-day-") + QString::fromLatin1(step); }

    // The day begins with no event at all: File > New, and everything after it typed.
    bool startsWithAnEvent() const override { return false; }

    // The categories of the day, by their rows of the category table: Oboe, Flute, Trumpet.
    static constexpr int kCategoryRows[] = {0, 3, 12};

    static QTableView& view(const ListBox& list) { return *ListViewForTests(list); }

    // The arrow keys, as often as it takes, until the current cell of the list that has the
    // keys is (row, column).
    static bool arrowTo(ListBox& list, int row, int column, const char* step)
    {
        QTableView& v = view(list);
        for (int i = 0; i < 80; ++i) {
            const QModelIndex at = v.currentIndex();
            if (at.isValid() && at.row() == row && at.column() == column) return true;
            if (QApplication::focusWidget() != &v) break;
            if (!at.isValid() || at.row() < row) press(Qt::Key_Down);
            else if (at.row() > row) press(Qt::Key_Up);
            else if (at.column() < column) press(Qt::Key_Right);
            else press(Qt::Key_Left);
        }
        ADD_FAILURE() << step << ": the arrow keys never reach row " << row << ", column " << column << " of "
                      << list.name().toStdString() << "; the keys go to " << focusName().toStdString();
        return false;
    }

    // A cell typed as the organiser types it: the arrows to it, the text, Return.
    static void enterCell(ListBox& list, int row, int column, const QString& text, const char* step)
    {
        if (!arrowTo(list, row, column, step)) return;
        type(text);
        press(Qt::Key_Return);
        EXPECT_EQ(list.cell(row, column), text) << step << ": the text typed did not reach " << list.name().toStdString();
        EXPECT_FALSE(list.editing()) << step << ": Return left the cell open";
    }

    static QString idOf(const QString& lastName)
    {
        const ListBox& roster = Students().StudentList;
        for (int r = 0; r < roster.rowCount(); ++r)
            if (roster.cell(r, StudentCol::LastName) == lastName) return roster.cell(r, StudentCol::ID);
        ADD_FAILURE() << "no student " << lastName.toStdString();
        return {};
    }
};

TEST_F(KeyboardDayTest, ADayByKeyboardAloneKeepsTheTypingWhereItGoes)
{
    QMdiArea* area = App().frame()->area();
    const QString eventFile = QDir(home()).filePath(QStringLiteral("KeyboardDay.tvd"));
    const QString pdfFolder = QDir(home()).filePath(QStringLiteral("printed"));
    ASSERT_TRUE(QDir().mkpath(pdfFolder));

    // --- A new event: File > New (Ctrl+N) ------------------------------------------------------
    dialogs().answer(QStringLiteral("Would you like to save before opening a new event?"), QStringLiteral("No"));
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(dialogs().pending(), 0) << "Ctrl+N did not start a new event";
    ASSERT_EQ(Students().StudentList.rowCount(), 0);
    EXPECT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }))
        << "new event: the frame is not active, the shortcuts go nowhere";

    // --- The set-up, page by page, typed -----------------------------------------------------------
    shortcut(Qt::Key_E, ::Setup(), "setup");
    SetupWindow& setup = ::Setup();
    desk(picture("setup-0"), setup);
    keysGoTo(setup, "setup shown");
    dialogs().onModal(QStringLiteral("SetupError"), [&](Window& w) {
        ADD_FAILURE() << "the set-up is refused: " << static_cast<SetupErrorWindow&>(w).Errors.text().toStdString();
        static_cast<SetupErrorWindow&>(w).CloseIt.push();
    });
    const auto nextPage = [&](int page) {
        const std::string step = "setup page " + std::to_string(page) + ": Next";
        pushByKeys(setup.Next2, step.c_str());
        ASSERT_EQ(setup.TabPanel1.value(), page + 1) << step << " did not move on";
        desk(picture(("setup-" + std::to_string(page + 1)).c_str()), setup);
        keysGoTo(setup, step.c_str());
    };

    // Grouping: the event's name and two groups.
    tabTo(view(setup.Groups), "grouping: the names");
    enterCell(setup.Groups, GroupsRow::EventName, GroupsCol::Name, QStringLiteral("Keyboard Honors"), "grouping: the event name");
    enterCell(setup.Groups, GroupsRow::TopGroup, GroupsCol::Name, QStringLiteral("Honor Band"), "grouping: the top group");
    pushByKeys(setup.AddAGroup, "grouping: Add A Group");
    // The new line is open for its name.
    type(QStringLiteral("Concert Band"));
    press(Qt::Key_Return);
    EXPECT_EQ(setup.Groups.cell(2, GroupsCol::Name), QStringLiteral("Concert Band")) << "grouping: the second group typed went elsewhere";
    ASSERT_NO_FATAL_FAILURE(nextPage(SetupWindow::Grouping));

    // Categories: Oboe, Flute and Trumpet, each heard by three judges with the highest and the
    // lowest dropped, two seats in each group.
    tabTo(view(setup.Category), "categories: the table");
    for (const int row : kCategoryRows) {
        const std::string step = "categories: " + setup.Category.cell(row, CategoryCol::Name).toStdString();
        if (arrowTo(setup.Category, row, CategoryCol::Active, step.c_str())) press(Qt::Key_Space);
        EXPECT_TRUE(setup.Category.cellCheck(row, CategoryCol::Active)) << step << ": Space did not tick A";
        enterCell(setup.Category, row, CategoryCol::Judges, QStringLiteral("3"), step.c_str());
        if (arrowTo(setup.Category, row, CategoryCol::DropHighLow, step.c_str())) press(Qt::Key_Space);
        EXPECT_TRUE(setup.Category.cellCheck(row, CategoryCol::DropHighLow)) << step << ": Space did not tick D";
        enterCell(setup.Category, row, CategoryCol::FirstGroup, QStringLiteral("2"), step.c_str());
        enterCell(setup.Category, row, CategoryCol::FirstGroup + 1, QStringLiteral("2"), step.c_str());
    }
    // After Return in the table Tab goes round its active categories: Escape lets it go on to the
    // buttons.
    press(Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(nextPage(SetupWindow::Categories));

    // Judges: Oboe and Flute share a room, Return on each as the drag would put them there.
    tabTo(view(setup.SingleCategory), "judges: Single Judge Categories");
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(setup.MultipleCategory.rowCount(), 2) << "judges: Return did not put the categories into a room";
    pushByKeys(setup.EndOfAGroup, "judges: End of a Group");
    EXPECT_EQ(setup.MultipleCategory.cell(2, RoomListCol::Category), QStringLiteral("---"));
    ASSERT_NO_FATAL_FAILURE(nextPage(SetupWindow::Judges));

    // Scheduling: both rooms from 9:00a, five minutes a student; Tab goes down the column.
    ASSERT_EQ(setup.Schedule.rowCount(), 2);
    tabTo(view(setup.Schedule), "scheduling: the rooms");
    for (const auto& [column, text] : {std::pair{int(ScheduleCol::Minutes), "5"}, std::pair{int(ScheduleCol::Begin), "9:00a"}}) {
        if (!arrowTo(setup.Schedule, 0, column, "scheduling")) continue;
        type(QString::fromLatin1(text));
        press(Qt::Key_Tab);
        type(QString::fromLatin1(text));
        press(Qt::Key_Return);
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(setup.Schedule.cell(r, column), QString::fromLatin1(text)) << "scheduling: room " << r + 1;
    }
    ASSERT_NO_FATAL_FAILURE(nextPage(SetupWindow::Scheduling));

    // Scoring: three lines typed, the last moved to the top of the tie-break order, the set
    // given to each category by its number or Space.
    tabTo(view(setup.ScoreLines), "scoring: the lines");
    if (arrowTo(setup.ScoreLines, 0, ScoreLinesCol::Name, "scoring: line A")) {
        for (const char* text : {"Tone", "40", "Technique", "30", "Rhythm"}) {
            type(QString::fromLatin1(text));
            press(Qt::Key_Tab);
        }
        type(QStringLiteral("30"));
        press(Qt::Key_Return);
    }
    // Line C chosen with the arrows, and moved up twice.
    arrowTo(setup.ScoreLines, 1, ScoreLinesCol::Letter, "scoring: line B");
    arrowTo(setup.ScoreLines, 2, ScoreLinesCol::Letter, "scoring: line C");
    press(Qt::Key_Up, Qt::ControlModifier);
    press(Qt::Key_Up, Qt::ControlModifier);
    const SetupWindow::ScoreSet& lines = setup.ScoreSets[0];
    EXPECT_EQ(lines[0], (SetupWindow::ScoreLine{"C", "Rhythm", "30", "2"}));
    EXPECT_EQ(lines[1], (SetupWindow::ScoreLine{"A", "Tone", "40", "0"}));
    EXPECT_EQ(lines[2], (SetupWindow::ScoreLine{"B", "Technique", "30", "1"}));
    tabTo(view(setup.CategoryScoring), "scoring: Category/Score Links");
    // The keyboard is on the first category; Down to the next.
    press(Qt::Key_1);
    press(Qt::Key_Down);
    press(Qt::Key_1);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    for (int r = 0; r < setup.CategoryScoring.rowCount(); ++r)
        EXPECT_EQ(setup.CategoryScoring.cell(r, CategoryScoringCol::Set), QStringLiteral("1"))
            << "scoring: " << setup.CategoryScoring.cell(r, CategoryScoringCol::Category).toStdString();

    // The rank tie-breakers: the third rule moved to the top with Ctrl+Up.
    RankTieBreakersWindow& ties = RankTieBreakers();
    pushByKeys(setup.RankTieBrk, "scoring: Rank Tiebreakers");
    ASSERT_TRUE(WaitUntil([&] { return ties.isVisible(); }, 60000)) << "Rank Tiebreakers did not open";
    desk(picture("rank-tiebreakers"), ties);
    keysGoTo(ties, "rank tiebreakers shown");
    tabTo(view(ties.rkTies), "rank tiebreakers: the rules");
    arrowTo(ties.rkTies, 2, TieBreakCol::Rule, "rank tiebreakers: the third rule");
    press(Qt::Key_Up, Qt::ControlModifier);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ListModel::tagText(ties.rkTies.cellTag(0, TieBreakCol::Rule)), QStringLiteral("2"))
        << "rank tiebreakers: Ctrl+Up did not move the rule up";
    pushByKeys(ties.CloseMe, "rank tiebreakers: Close");
    EXPECT_FALSE(ties.isVisible()) << "Close left Rank Tiebreakers up";
    desk(picture("rank-tiebreakers-closed"), setup);
    keysGoTo(setup, "rank tiebreakers closed");

    pushByKeys(setup.Next2, "setup: Done");
    ASSERT_FALSE(setup.isVisible()) << "Done did not finish the wizard";
    EXPECT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }))
        << "after Done the frame is not active";
    everyWindowWhole(picture("setup-done"));
    for (const int row : kCategoryRows) EXPECT_EQ(setup.Category.cell(row, CategoryCol::ScoreSet), QStringLiteral("1"));

    // --- A school's director typed in -----------------------------------------------------------
    shortcut(Qt::Key_I, Director(), "directors");
    desk(picture("directors"), Director());
    keysGoTo(Director(), "directors shown");
    bool directorCame = false;
    const auto fillDirector = [&](Window& w) {
        directorCame = true;
        auto& add = static_cast<DirectorAddRecordWindow&>(w);
        desk(picture("add-director"), w);
        keysGoTo(view(add.Input), "add director: the first field");
        for (const char* field : {"Pat", "Lee", "Lincoln High"}) {
            type(QString::fromLatin1(field));
            press(Qt::Key_Tab);
        }
        // Address, City, State and Zip left empty.
        for (int i = 0; i < 4; ++i) press(Qt::Key_Tab);
        type(QStringLiteral("pat.lee@lincoln.example"));
        pushByKeys(add.AddClose, "add director: Add Record - Close");
        if (w.isVisible()) {
            ADD_FAILURE() << "add director: Add Record - Close left the dialog up";
            add.Close2.push();
        }
    };
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), fillDirector);
    pushByKeys(Director().Add, "directors: Add");
    if (!directorCame)
        for (Window* w : Window::openWindows())
            if (w->className() == QLatin1String("DirectorAddRecord") && w->isVisible()) fillDirector(*w);
    ASSERT_TRUE(directorCame) << "Add did not open the dialog";
    ASSERT_EQ(Director().DirectorList.rowCount(), 1) << "the director typed was not added";
    EXPECT_EQ(Director().DirectorList.cell(0, DirectorCol::School), QStringLiteral("Lincoln High"));
    EXPECT_EQ(Director().DirectorList.cell(0, DirectorCol::Email), QStringLiteral("pat.lee@lincoln.example"));

    // --- Students added ---------------------------------------------------------------------------
    shortcut(Qt::Key_S, Students(), "students");
    desk(picture("students"), Students());
    keysGoTo(Students(), "students shown");
    struct NewStudent {
        const char* first;
        const char* last;
        const char* grade;
        int category;  // its place in the dialog's category list
    };
    const NewStudent newStudents[] = {
        {"Kay", "Ames", "9", 0}, {"Lou", "Berg", "10", 1}, {"Max", "Cole", "11", 2}, {"Ned", "Dunn", "12", 0}, {"Ola", "Eng", "11", 1},
    };
    for (const NewStudent& student : newStudents) {
        const int before = Students().StudentList.rowCount();
        bool addCame = false;
        const auto fillAdd = [&](Window& w) {
            addCame = true;
            auto& add = static_cast<AddRecordWindow&>(w);
            desk(picture("add-student"), w);
            keysGoTo(view(add.Input), "add student: the first field");
            type(QString::fromLatin1(student.first));
            press(Qt::Key_Tab);
            type(QString::fromLatin1(student.last));
            press(Qt::Key_Tab);
            type(QString::fromLatin1(student.grade));
            // The category and the school from their lists, by Tab and the arrow keys.
            tabTo(add.Categories, "add student: the category list");
            for (int i = 0; i <= student.category; ++i) press(Qt::Key_Down);
            tabTo(add.Schools, "add student: the school list");
            press(Qt::Key_Down);
            SaveScreen(picture("add-student-filled"));
            pushByKeys(add.AddClose, "add student: Add Record - Close");
            if (w.isVisible()) {
                ADD_FAILURE() << "add student: Add Record - Close left the dialog up";
                add.Close2.push();
            }
        };
        // The dialog may be modal or stand on its own over the roster.
        dialogs().onModal(QStringLiteral("AddRecord"), fillAdd);
        pushByKeys(Students().Add, "students: Add Student");
        if (!addCame)
            for (Window* w : Window::openWindows())
                if (w->className() == QLatin1String("AddRecord") && w->isVisible()) fillAdd(*w);
        ASSERT_TRUE(addCame) << "Add Student did not open the dialog";
        ASSERT_GT(Students().StudentList.rowCount(), before) << "the student typed was not added: " << student.last;
        const int added = Students().StudentList.listIndex();
        ASSERT_GE(added, 0);
        EXPECT_EQ(Students().StudentList.cell(added, StudentCol::FirstName), QString::fromLatin1(student.first));
        EXPECT_EQ(Students().StudentList.cell(added, StudentCol::LastName), QString::fromLatin1(student.last));
        EXPECT_EQ(IntVal(Students().StudentList.cell(added, StudentCol::Gd)), IntVal(QString::fromLatin1(student.grade)));
        EXPECT_EQ(IntVal(Students().StudentList.cell(added, StudentCol::Category)), kCategoryRows[size_t(student.category)]);
        EXPECT_EQ(Students().StudentList.cell(added, StudentCol::School), QStringLiteral("Lincoln High"));
        desk(picture("student-added"), Students());
        keysGoTo(Students(), "student added");
    }

    // --- The event saved (Ctrl+S) and opened again (Ctrl+O) -------------------------------
    ASSERT_TRUE(App().waitForBackup(120000));
    dialogs().saveAs(eventFile);
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(App().CurrentFile, QFileInfo(eventFile).absoluteFilePath()) << "Ctrl+S did not save";
    ASSERT_TRUE(App().waitForBackup(120000));
    dialogs().answer(QStringLiteral("Would you like to save before opening"), QStringLiteral("No")).chooseFile(eventFile);
    press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs().pending(), 0) << "Ctrl+O did not open the event";
    ASSERT_EQ(Students().StudentList.rowCount(), int(std::size(newStudents)));
    everyWindowWhole(picture("opened"));
    EXPECT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }))
        << "opened: the frame is not active, the shortcuts go nowhere";
    SaveScreen(picture("opened"));

    // --- The set-up of the event opened, walked again with Next --------------------------------
    shortcut(Qt::Key_E, ::Setup(), "setup again");
    SetupWindow& opened = ::Setup();
    desk(picture("setup-again"), opened);
    keysGoTo(opened, "setup shown again");
    dialogs().onModal(QStringLiteral("SetupError"), [&](Window& w) {
        ADD_FAILURE() << "the set-up opened is refused: " << static_cast<SetupErrorWindow&>(w).Errors.text().toStdString();
        static_cast<SetupErrorWindow&>(w).CloseIt.push();
    });
    for (int page = 0; page < 5; ++page) {
        const std::string step = "setup again, page " + std::to_string(page);
        pushByKeys(opened.Next2, step.c_str());
        if (page < 4) ASSERT_EQ(opened.TabPanel1.value(), page + 1) << step << ": Next did not move on";
    }
    ASSERT_FALSE(opened.isVisible()) << "Done did not finish the wizard";
    EXPECT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }))
        << "after Done the frame is not active";

    // --- A student judged with the scores typed -----------------------------------------------
    shortcut(Qt::Key_J, Judge(), "judge");
    desk(picture("judge"), Judge());
    keysGoTo(Judge().ID, "judge shown");
    const QString first = idOf(QStringLiteral("Ames"));
    type(first);
    press(Qt::Key_Return);
    ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1) << "the ID and Return did not look the student up";
    QTableView* grid = ListViewForTests(Judge().Scores);
    ASSERT_NE(grid, nullptr);
    keysGoTo(*grid, "student looked up: the first raw score");
    for (const char* raw : {"20", "21", "22", "30", "31", "32", "40", "41", "42"}) {
        type(QString::fromLatin1(raw));
        press(Qt::Key_Tab);
    }
    SaveScreen(picture("scores-typed"));
    press(Qt::Key_Return);
    ASSERT_GE(rowWithId(Judged().JudgedList, JudgedCol::ID, first), 0) << "Return did not accept the typed scores";
    desk(picture("posted"), Judge());
    keysGoTo(Judge().ID, "scores accepted");

    // --- The card brought back and kept; Adjust Score looked at and closed ---------------------
    dialogs().answer(QStringLiteral("Scores have been found for"), QStringLiteral("Keep Scores"));
    type(first);
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs().pending(), 0) << "the ID typed again was not looked up";
    bool adjustCame = false;
    dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
        adjustCame = true;
        auto& adjust = static_cast<AdjustScoreWindow&>(w);
        desk(picture("adjust-score"), w);
        keysGoTo(adjust.AdjustmentNumber, "adjust score shown");
        pushByKeys(adjust.CloseMe, "adjust score: Close");
        if (w.isVisible()) {
            ADD_FAILURE() << "adjust score: Close left the dialog up";
            adjust.CloseMe.push();
        }
    });
    pushByKeys(Judge().AdjustScores, "judge: Adjust Score");
    ASSERT_TRUE(adjustCame) << "Adjust Score did not open";
    desk(picture("adjust-score-closed"), Judge());
    keysGoTo(Judge().ID, "adjust score closed");
    const QString next = idOf(QStringLiteral("Berg"));
    type(next);
    press(Qt::Key_Return);
    ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1) << "the next ID typed was not looked up";
    EXPECT_EQ(Judge().ScoreStudent.cell(0, 0), next);
    pushByKeys(Judge().AbortScoring, "judge: Abort Scoring");
    EXPECT_EQ(Judge().Scores.rowCount(), 0) << "Abort Scoring did not abandon the student";
    EXPECT_TRUE(Judge().ID.isEnabled());
    desk(picture("aborted"), Judge());
    keysGoTo(Judge().ID, "scoring aborted");

    // --- The results, printed to a PDF file ---------------------------------------------------
    shortcut(Qt::Key_R, Results(), "results");
    desk(picture("results"), Results());
    keysGoTo(Results(), "results shown");
    printers().toPdf(pdfFolder);
    printers().print();
    bool printCame = false;
    dialogs().onModal(QStringLiteral("PrintResults"), [&](Window& w) {
        printCame = true;
        auto& print = static_cast<PrintResultsWindow&>(w);
        desk(picture("print-results"), w);
        keysGoTo(print, "print results shown");
        tabTo(print.CatMenu, "print results: the category list");
        press(Qt::Key_Down);
        if (print.CatMenu.listIndex() < 0) {
            ADD_FAILURE() << "print results: the arrow keys chose no category";
            print.CatMenu.setListIndex(0);
        }
        pushByKeys(print.PrintEm, "print results: Print");
        if (w.isVisible()) {
            ADD_FAILURE() << "print results: Print left the dialog up";
            print.Abort.push();
        }
    });
    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(printCame) << "Ctrl+P did not open Print Results";
    ASSERT_EQ(printers().jobs.size(), 1u) << "nothing was printed";
    EXPECT_GT(PdfPageCount(printers().jobs.back()->pdfPath), 0) << "the PDF file has no page";
    desk(picture("printed"), Results());
    keysGoTo(Results(), "results printed");

    // --- The mail server's settings typed in: View > SMTP by the menu's Alt letter ----------------
    SendMailWindowClass& smtp = SendMailWindow();
    const auto fillSettings = [&](const char* step) {
        keysGoTo(smtp.serverFld, step);
        smtp.serverFld.selectAll();
        type(QStringLiteral("127.0.0.1"));
        press(Qt::Key_Tab);
        keysGoTo(smtp.usernameFld, "smtp settings: Tab from Server");
        type(QStringLiteral("organiser"));
        press(Qt::Key_Tab);
        keysGoTo(smtp.passwordFld, "smtp settings: Tab from the user name");
        type(QStringLiteral("secret"));
        if (tabTo(smtp.authenticateBox, "smtp settings: Authenticate") && !smtp.authenticateBox.value())
            press(Qt::Key_Space);
        SaveScreen(picture("smtp-settings-filled"));
        pushByKeys(smtp.Close, "smtp settings: Close");
    };
    bool smtpModal = false;
    dialogs().onModal(QStringLiteral("SendMailWindow"), [&](Window& w) {
        smtpModal = true;
        desk(picture("smtp-settings"), w);
        fillSettings("smtp settings shown");
    });
    press(Qt::Key_V, Qt::AltModifier);
    QMenu* view = App().menuBar().find(QStringLiteral("ViewMenu"))->menu();
    if (!WaitForFocus([&] { return QApplication::activePopupWidget() == view; })) {
        ADD_FAILURE() << "Alt+V did not open the View menu; the keys go to " << focusName().toStdString();
        App().menuBar().choose(*App().menuBar().find(QStringLiteral("ViewSMTP")));
    } else {
        SaveScreen(picture("view-menu"));
        const auto onSmtp = [&] {
            return view->activeAction() && QString(view->activeAction()->text()).remove(QLatin1Char('&')) == QLatin1String("SMTP");
        };
        for (int i = 0; i < 20 && !onSmtp(); ++i) press(Qt::Key_Down);
        ASSERT_TRUE(onSmtp()) << "the arrow keys never reach SMTP";
        press(Qt::Key_Return);
    }
    if (!smtpModal) {
        ADD_FAILURE() << "View > SMTP: SMTP Settings is not modal";
        if (smtp.isVisible()) {
            SaveScreen(picture("smtp-settings"));
            fillSettings("smtp settings shown");
        }
    }
    EXPECT_EQ(smtp.serverFld.text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(smtp.usernameFld.text(), QStringLiteral("organiser"));
    EXPECT_EQ(smtp.passwordFld.text(), QStringLiteral("secret"));
    EXPECT_TRUE(smtp.authenticateBox.value());
    EXPECT_FALSE(smtp.isVisible()) << "Close left SMTP Settings up";
    if (smtp.isVisible()) smtp.Close.push();
    desk(picture("smtp-closed"), Results());
    keysGoTo(Results(), "smtp settings closed");

    // --- E-mail Results, the settings looked at again from it -----------------------------------
    // The mail server wants the login typed above. Its port has no place in the window.
    TestMailServer server(TestMailServer::Options{.user = QStringLiteral("organiser"), .password = QStringLiteral("secret")});
    ASSERT_TRUE(server.startError().isEmpty()) << server.startError().toStdString();
    smtp.port = server.port();
    // Bounds for a server that answers, far beyond any pause of a loaded machine.
    smtp.connectTimeoutMs = 60000;
    smtp.replyTimeoutMs = 60000;
    bool emailCame = false;
    bool smtpAgain = false;
    dialogs().onModal(QStringLiteral("EmailResults"), [&](Window& w) {
        emailCame = true;
        auto& email = static_cast<EmailResultsWindow&>(w);
        desk(picture("email-results"), w);
        // The keys go into a field of its own: the return address or the body heading.
        if (!WaitForFocus([&] {
                QWidget* f = QApplication::focusWidget();
                return f == &email.ReturnAddress || f == &email.BodyMessage;
            })) {
            ADD_FAILURE() << "email results shown: the keys go to " << focusName().toStdString()
                          << ", not to a field of E-mail Results";
        }
        tabTo(email.ReturnAddress, "email results: Email Return Address");
        email.ReturnAddress.selectAll();
        type(QStringLiteral("chair@example.org"));
        EXPECT_EQ(email.ReturnAddress.text(), QStringLiteral("chair@example.org")) << "the return address typed went elsewhere";
        // Tab goes through the fields; in the body heading it moves on and types nothing.
        const QString heading = email.BodyMessage.toPlainText();
        if (tabTo(email.BodyMessage, "email results: Email Body Heading")) {
            press(Qt::Key_Tab);
            EXPECT_EQ(email.BodyMessage.toPlainText(), heading) << "Tab typed into Email Body Heading";
            EXPECT_NE(QApplication::focusWidget(), &email.BodyMessage) << "Tab stays in Email Body Heading";
        }
        dialogs().onModal(QStringLiteral("SendMailWindow"), [&](Window& settings) {
            smtpAgain = true;
            desk(picture("email-smtp-settings"), settings);
            keysGoTo(smtp.serverFld, "smtp settings from e-mail results shown");
            EXPECT_EQ(smtp.serverFld.text(), QStringLiteral("127.0.0.1"));
            pushByKeys(smtp.Close, "smtp settings from e-mail results: Close");
            if (settings.isVisible()) smtp.Close.push();
        });
        pushByKeys(email.ChangeSMTP, "email results: SMTP Settings");
        EXPECT_TRUE(smtpAgain) << "SMTP Settings did not open over E-mail Results";
        desk(picture("email-results-again"), w);
        keysGoTo(email, "email results after smtp settings");
        // One school's results sent with the settings typed in: the first school of the list.
        tabTo(email.SchoolsList, "email results: Send to");
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        if (email.SchoolsList.listIndex() != 1) {
            ADD_FAILURE() << "email results: the arrow keys chose entry " << email.SchoolsList.listIndex() << " of Send to";
            email.SchoolsList.setListIndex(1);
        }
        pushByKeys(email.SendNow, "email results: Send Now");
        EXPECT_TRUE(WaitUntil([&] { return server.delivered().size() == 1 && !email.running(); }, 60000))
            << "the school's e-mail was not sent: " << email.SendStats.cell(std::max(0, email.SendStats.rowCount() - 1), SendStatsCol::Status).toStdString();
        if (!server.delivered().isEmpty()) EXPECT_EQ(server.delivered().first().login, QStringLiteral("organiser"));
        SaveScreen(picture("email-sent"));
        pushByKeys(email.Close11, "email results: Close");
        if (w.isVisible()) {
            ADD_FAILURE() << "email results: Close left the window up";
            email.Close11.push();
        }
    });
    pushByKeys(Results().EmailResultsBtn, "results: Email Results");
    ASSERT_TRUE(emailCame) << "Email Results did not open";
    desk(picture("emailed"), Results());
    keysGoTo(Results(), "email results closed");

    // --- A student found: Ctrl+F, the beginning of a last name, Return --------------------------
    ListBox& roster = Students().StudentList;
    // A student below the row selected now (Return searches down from it, as the down arrow
    // does), not among the first rows.
    const int below = roster.listIndex() + 1;
    const int wanted = below + (roster.rowCount() - below) / 3;
    const QString name = roster.cell(wanted, StudentCol::LastName);
    press(Qt::Key_F, Qt::ControlModifier);
    FindAStudentWindow& find = FindAStudent();
    ASSERT_TRUE(WaitUntil([&] { return find.isVisible(); }, 60000)) << "Ctrl+F did not open Find A Student";
    desk(picture("find-student"), find);
    keysGoTo(find.ToFind, "find student shown");
    type(name);
    press(Qt::Key_Return);
    const auto foundIt = [&] {
        return roster.listIndex() >= 0 && roster.cell(roster.listIndex(), StudentCol::LastName).startsWith(name, Qt::CaseInsensitive);
    };
    if (!foundIt()) {
        ADD_FAILURE() << "find student: Return did not search for \"" << name.toStdString() << "\"; the row selected is "
                      << roster.listIndex();
        roster.setListIndex(-1);
        find.LittleArrows1_Down();
    }
    ASSERT_TRUE(foundIt()) << "the arrow's search did not find \"" << name.toStdString() << "\" either";
    // The row found in sight, not under the find window.
    QTableView* list = ListViewForTests(Students().StudentList);
    ASSERT_NE(list, nullptr);
    const QRect row = list->visualRect(Students().StudentList.index(roster.listIndex(), StudentCol::ID))
                          .united(list->visualRect(Students().StudentList.index(roster.listIndex(), StudentCol::LastName)));
    const QRect rowOnScreen(list->viewport()->mapToGlobal(row.topLeft()), row.size());
    EXPECT_TRUE(onScreen(list->viewport()).contains(rowOnScreen)) << "find student: the row found is out of sight";
    EXPECT_FALSE(rowOnScreen.intersects(onScreen(&find))) << "find student: the row found lies under Find A Student";
    desk(picture("found"), find);
    keysGoTo(find.ToFind, "student found");

    // --- The station minimised and brought back by its shortcut ---------------------------------
    shortcut(Qt::Key_J, Judge(), "judge again");
    QMdiSubWindow* station = subOf(Judge());
    ASSERT_NE(station, nullptr);
    station->showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return station->isMinimized(); }, 60000));
    SaveScreen(picture("judge-minimised"));
    press(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(WaitForFocus([&] { return !station->isMinimized() && area->activeSubWindow() == station; }))
        << "Ctrl+Alt+J did not bring the minimised station back";
    if (station->isMinimized()) station->showNormal();
    desk(picture("judge-back"), Judge());
    keysGoTo(Judge().ID, "judge brought back");
    const QString last = idOf(QStringLiteral("Cole"));
    type(last);
    press(Qt::Key_Return);
    ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1) << "the ID typed after the station came back was not looked up";
    EXPECT_EQ(Judge().ScoreStudent.cell(0, 0), last);
    Judge().AbortScoring.push();
}

}  // namespace
