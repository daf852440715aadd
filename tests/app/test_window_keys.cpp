// Where the typing goes when a window comes to the front: whatever brought it there (its
// shortcut, the View menu, Ctrl+Tab, a click, the window in front of it closed), with the other
// windows at their own sizes or maximised, the window itself gives the keys to the control the
// organiser left it in, once the area is done with the activation. Run offscreen and, in the
// desktop label, on X with a window manager, where the keys are typed on the X server itself.

#include "app/App.h"
#include "app/WelcomeWindow.h"
#include "judging/JudgeWindow.h"
#include "platform/Activation.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "platform/Menu.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "schedule/MyTimeScheduleWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"
#include "support/FullEvent.h"
#include "support/RealKeys.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>
#include <string>

namespace {

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QMdiArea* area() { return App().frame()->area(); }

QMdiSubWindow* subWindowOf(Window& w) { return qobject_cast<QMdiSubWindow*>(w.parentWidget()); }

// A click on the other window's title bar, moved into sight below or beside this one.
void clickTheOtherTitleBar(QMdiSubWindow* mine, QMdiSubWindow* theirs)
{
    mine->move(0, 0);
    const QSize room = area()->viewport()->size();
    theirs->move(room.width() - theirs->width(), room.height() - 30);
    if (mine->geometry().contains(theirs->geometry().center().x(), theirs->y() + 6))
        theirs->move(std::max(mine->geometry().right() + 1, room.width() - 120), 0);
    Pump(30);
    ASSERT_FALSE(mine->geometry().contains(theirs->geometry().center().x(), theirs->y() + 6))
        << "no room for the other window's title bar";
    QTest::mouseClick(theirs, Qt::LeftButton, {}, QPoint(std::min(theirs->width() / 2, 60), 6));
}

std::string keysAt()
{
    QWidget* f = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    std::string where = f ? (f->objectName().isEmpty() ? std::string(f->metaObject()->className())
                                                       : f->objectName().toStdString())
                          : std::string("nothing");
    if (f && f->parentWidget()) where += " (in " + f->parentWidget()->objectName().toStdString() + ")";
    return "the focus is on " + where + ", the active window is " +
           (active ? active->windowTitle().toStdString() : std::string("none"));
}

// A key as the organiser types it: on X on the server itself, so that it goes where the desktop
// sends it; elsewhere to the control with the focus, else the active window.
void typeKey(unsigned keysym, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (onX()) {
        RealKeyClick(keysym, mods);
        RealKeysTaken(10000);
        Pump(30);
        return;
    }
    QWidget* to = QApplication::focusWidget();
    if (!to) to = QApplication::activeWindow();
    ASSERT_NE(to, nullptr) << "no window takes keys";
    QTest::keyClick(to, key, mods);
    Pump(10);
}

void typeText(const QString& text)
{
    for (const QChar ch : text) {
        if (onX()) {
            RealKeyClick(ch.unicode());
            continue;
        }
        QWidget* to = QApplication::focusWidget();
        if (!to) to = QApplication::activeWindow();
        ASSERT_NE(to, nullptr) << "no window takes keys";
        QTest::keyClicks(to, QString(ch));
    }
    if (onX()) RealKeysTaken(10000);
    Pump(50);
}

bool focusIn(const QWidget* control)
{
    QWidget* f = QApplication::focusWidget();
    return f && control && (f == control || control->isAncestorOf(f));
}

class WindowKeysTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (onX()) ASSERT_TRUE(RealKeysAvailable()) << "the X server takes no test keys";
    }

    // A small event, the welcome window gone and the frame filling the screen as the
    // organiser's desktop has it.
    static void buildEvent(bool judged = true)
    {
        BuildFullEvent(FullEventSize{.rooms = 3, .judges = 3, .directors = 2, .plainStudents = 6, .linkGroups = 0,
                                     .primaryCategories = 0, .scoreLines = 3, .judged = judged, .judgedEvery = 2});
        Welcome().close();
        QWidget* frame = App().frame();
        frame->showMaximized();
        frame->activateWindow();
        // Offscreen, no window manager hands the activation round: the frame takes it as asked.
        if (!onX()) QApplication::setActiveWindow(frame);
        EXPECT_TRUE(WaitUntil([&] {
            return frame->windowHandle() && frame->screen() &&
                   frame->windowHandle()->frameGeometry().width() >= frame->screen()->availableGeometry().width();
        }, 60000)) << "the frame does not fill the screen";
        // On X the frame active for Qt is not yet the frame with the keyboard: Qt takes it for active
        // as its own request echoes back, and a key typed before the window manager has moved the
        // keyboard goes to the window that had it (another program's, in a test that starts one).
        EXPECT_TRUE(WaitForFocus([&] {
            return QApplication::activeWindow() == frame && (!onX() || RealHasTheKeyboard(frame));
        })) << keysAt();
    }

    // The organiser has been typing in the program: "4" in the roster's Find box, the frame with
    // the keyboard (the window manager takes a request of the program for its frame as his).
    static void typeIntoFind(StudentsWindow& st)
    {
        st.FindThis.clear();
        st.FindThis.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitForFocus([&] { return RealHasTheKeyboard(App().frame()) &&
                                              QApplication::focusWidget() == &st.FindThis; })) << keysAt();
        RealType(QStringLiteral("4"));
        ASSERT_TRUE(WaitUntil([&] { return st.FindThis.text() == QStringLiteral("4"); }, 60000));
    }

    // The other program keeps the keyboard longer than the program asks for its frame after a
    // window went, and gets what is typed; the Find box keeps only its "4".
    static void otherProgramKeepsTheTyping(OtherProgram& other, StudentsWindow& st)
    {
        EXPECT_FALSE(WaitUntil([&] { return !other.hasTheKeyboard(); }, 3000)) << "the program took the keyboard back";
        const QString before = other.typed();
        RealType(QStringLiteral("ls"));
        EXPECT_TRUE(WaitUntil([&] { return other.typed() == before + QStringLiteral("ls"); }, 60000))
            << "the other program got \"" << other.typed().mid(before.size()).toStdString() << "\"";
        EXPECT_EQ(st.FindThis.text(), QStringLiteral("4"));
    }

    // The Students window called up and in front: its Find box takes the keys typed as another
    // window goes.
    static StudentsWindow& studentsInFront()
    {
        StudentsWindow& st = Students();
        ChooseMenuCommand("ShowStudents");
        EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(st); })) << keysAt();
        return st;
    }

    static void everyWindowNormal()
    {
        for (QMdiSubWindow* sub : area()->subWindowList())
            if (sub->isMaximized()) sub->showNormal();
        Pump(20);
    }

    // The other window called up, then the list's window over it (Ctrl+Tab goes back to the one
    // before), maximised or at its own size.
    static void callUpOver(const char* otherCommand, const char* command, Window& w, bool maximised)
    {
        everyWindowNormal();
        ChooseMenuCommand(otherCommand);
        ChooseMenuCommand(command);
        ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(w); }));
        if (maximised) subWindowOf(w)->showMaximized();
        Pump(30);
    }
};

// A window with a list (the station: its ID box), how to call it up, and the control the
// organiser works in.
struct Listed {
    const char* name;
    const char* command;
    unsigned keysym;
    Qt::Key key;
    std::function<Window&()> window;
    std::function<QWidget*()> control;
};

const Listed& byName(const std::vector<Listed>& all, const char* name)
{
    for (const Listed& l : all)
        if (std::string(l.name) == name) return l;
    return all.front();
}

std::vector<Listed> windowsWithLists()
{
    return {
        {"Setup", "SetupData", 'e', Qt::Key_E, [] () -> Window& { return ::Setup(); },
         [] () -> QWidget* { return ListViewForTests(::Setup().Groups); }},
        {"Students", "ShowStudents", 's', Qt::Key_S, [] () -> Window& { return Students(); },
         [] () -> QWidget* { return ListViewForTests(Students().StudentList); }},
        {"Directors", "DirectorData", 'i', Qt::Key_I, [] () -> Window& { return Director(); },
         [] () -> QWidget* { return ListViewForTests(Director().DirectorList); }},
        {"Judge", "ViewJudge", 'j', Qt::Key_J, [] () -> Window& { return Judge(); },
         [] () -> QWidget* { return &Judge().ID; }},
        {"Results", "ViewResults", 'r', Qt::Key_R, [] () -> Window& { return Results(); },
         [] () -> QWidget* { return ListViewForTests(Results().rList); }},
    };
}

enum class Path { Shortcut, ViewMenu, CtrlTab, Click, OtherClosed };

const char* pathName(Path p)
{
    switch (p) {
    case Path::Shortcut: return "its shortcut";
    case Path::ViewMenu: return "the View menu";
    case Path::CtrlTab: return "Ctrl+Tab";
    case Path::Click: return "a click on it";
    case Path::OtherClosed: return "the window in front closed";
    }
    return "";
}

// Every window with a list, brought to the front by every path while another window (its focus
// on one of its buttons) stood in front, the windows at their own sizes and maximised: the
// keys go to the control the organiser left the window in, and stay there.
TEST_F(WindowKeysTest, AWindowBroughtToTheFrontByAnyPathTakesTheTypingWhereItWasLeft)
{
    buildEvent();
    const std::vector<Listed> all = windowsWithLists();
    for (const bool maximised : {false, true}) {
        for (const Listed& target : all) {
            // The window in front meanwhile, with the focus on one of its buttons.
            const bool studentsTarget = std::string(target.name) == "Students";
            const Listed& other = byName(all, studentsTarget ? "Directors" : "Students");
            QPushButton* otherButton = studentsTarget ? static_cast<QPushButton*>(&Director().Add)
                                                      : static_cast<QPushButton*>(&Students().Print);
            for (const Path path : {Path::Shortcut, Path::ViewMenu, Path::CtrlTab, Path::Click, Path::OtherClosed}) {
                // A window behind a maximised one is out of sight: no click reaches it.
                if (maximised && path == Path::Click) continue;
                SCOPED_TRACE(std::string(target.name) + " by " + pathName(path) +
                             (maximised ? ", the windows maximised" : ", the windows at their own sizes"));
                everyWindowNormal();
                ChooseMenuCommand(target.command);
                Window& w = target.window();
                ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(w); }));
                // Maximised, it leaves the front maximised: the area restores it on the way.
                if (maximised) subWindowOf(w)->showMaximized();
                Pump(30);
                // The organiser works in its list.
                QWidget* control = target.control();
                control->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(WaitForFocus([&] { return focusIn(control); })) << keysAt();
                Pump(30);

                ChooseMenuCommand(other.command);
                Window& o = other.window();
                ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(o); }));
                ASSERT_EQ(subWindowOf(o)->isMaximized(), maximised);
                otherButton->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == otherButton; })) << keysAt();
                Pump(30);

                switch (path) {
                case Path::Shortcut: typeKey(target.keysym, target.key, Qt::ControlModifier | Qt::AltModifier); break;
                case Path::ViewMenu: ChooseMenuCommand(target.command); break;
                case Path::CtrlTab: typeKey(0xff09, Qt::Key_Tab, Qt::ControlModifier); break;
                case Path::Click: {
                    QMdiSubWindow* sub = subWindowOf(w);
                    // Its title bar, the window in front moved out of its way.
                    QMdiSubWindow* front = subWindowOf(o);
                    front->move(area()->viewport()->width() - front->width(), area()->viewport()->height() - 30);
                    Pump(30);
                    QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, 6));
                    break;
                }
                case Path::OtherClosed: subWindowOf(o)->close(); break;
                }
                ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(w); })) << keysAt();
                // Once the activation has settled, and for good.
                Pump(150);
                EXPECT_TRUE(WaitForFocus([&] { return focusIn(control); })) << keysAt();
                // Called up, it stands as the windows do (the one behind a window that was
                // closed comes back as it stood).
                if (path != Path::OtherClosed) EXPECT_EQ(subWindowOf(w)->isMaximized(), maximised);
                if (path == Path::Click) o.show();
            }
        }
    }
    everyWindowNormal();
}

// A list with a cell the organiser types in: its window, how to call it up, and how the cell is
// opened for typing. `other` is the window that takes the front meanwhile.
struct OpenCell {
    const char* name;
    const char* command;
    unsigned keysym;
    Qt::Key key;
    const char* other;
    std::function<Window&()> window;
    std::function<ListBox&()> list;
    // Opens the cell (the window in front), its caret at the end of its text.
    std::function<void()> open;
    // Typed before the window leaves the front, and after it is back.
    QString before;
    QString after;
};

// The first row of the roster whose ID no other record holds in a form that would trip the check
// of a changed ID: any row of an event nobody was judged in.
int plainRosterRow() { return Students().StudentList.rowCount() > 2 ? 2 : 0; }

std::vector<OpenCell> listsWithOpenCells()
{
    const auto setupPage = [](int page, ListBox& list, int row, int column) {
        SetupWindow& s = ::Setup();
        s.goToPage(page);
        Pump(20);
        list.setFocus();
        list.editCell(row, column);
    };
    const auto activeCategory = [] {
        const ListBox& c = ::Setup().Category;
        for (int r = 0; r < c.rowCount(); ++r)
            if (c.cellCheck(r, CategoryCol::Active)) return r;
        return 0;
    };
    return {
        {"the Judge window's score grid", "ViewJudge", 'j', Qt::Key_J, "Students",
         [] () -> Window& { return Judge(); }, [] () -> ListBox& { return Judge().Scores; },
         [] {
             JudgeWindow& j = Judge();
             if (j.ScoreStudent.rowCount() == 0) {
                 // A student's ID typed and Return: his grid opens line A of the first judge.
                 j.ID.setFocus(Qt::OtherFocusReason);
                 typeText(Students().StudentList.cell(0, StudentCol::ID));
                 typeKey(0xff0d, Qt::Key_Return);
                 return;
             }
             j.Scores.setFocus();
             j.Scores.editCell(0, GridCol::raw(1));
         },
         QStringLiteral("1"), QStringLiteral("2")},
        {"the set-up's group names", "SetupData", 'e', Qt::Key_E, "Students",
         [] () -> Window& { return ::Setup(); }, [] () -> ListBox& { return ::Setup().Groups; },
         [setupPage] { setupPage(SetupWindow::Grouping, ::Setup().Groups, GroupsRow::TopGroup, GroupsCol::Name); },
         QStringLiteral("X"), QStringLiteral("q9")},
        {"the set-up's category table", "SetupData", 'e', Qt::Key_E, "Students",
         [] () -> Window& { return ::Setup(); }, [] () -> ListBox& { return ::Setup().Category; },
         [setupPage, activeCategory] {
             setupPage(SetupWindow::Categories, ::Setup().Category, activeCategory(), CategoryCol::FirstGroup);
         },
         QStringLiteral("1"), QStringLiteral("2")},
        {"the set-up's schedule", "SetupData", 'e', Qt::Key_E, "Students",
         [] () -> Window& { return ::Setup(); }, [] () -> ListBox& { return ::Setup().Schedule; },
         [setupPage] { setupPage(SetupWindow::Scheduling, ::Setup().Schedule, 0, ScheduleCol::Minutes); },
         QStringLiteral("."), QStringLiteral("5")},
        {"the set-up's score lines", "SetupData", 'e', Qt::Key_E, "Students",
         [] () -> Window& { return ::Setup(); }, [] () -> ListBox& { return ::Setup().ScoreLines; },
         [setupPage] { setupPage(SetupWindow::Scoring, ::Setup().ScoreLines, 0, ScoreLinesCol::Name); },
         QStringLiteral("x"), QStringLiteral("yz")},
        {"the roster's ID column", "ShowStudents", 's', Qt::Key_S, "Directors",
         [] () -> Window& { return Students(); }, [] () -> ListBox& { return Students().StudentList; },
         [] {
             StudentsWindow& st = Students();
             st.StudentList.setFocus();
             st.StudentList.editCell(plainRosterRow(), StudentCol::ID);
             // A new ID typed over the old one.
             typeKey(0xff08, Qt::Key_Backspace);
         },
         QStringLiteral("101"), QStringLiteral("7")},
        {"the roster's own times", "ShowStudents", 's', Qt::Key_S, "Directors",
         [] () -> Window& { return Students(); }, [] () -> ListBox& { return Students().StudentList; },
         [] {
             StudentsWindow& st = Students();
             st.StudentList.setFocus();
             st.StudentList.editCell(plainRosterRow(), StudentCol::Time);
         },
         QStringLiteral("1"), QStringLiteral("5")},
    };
}

enum class Away { Shortcut, ViewMenu, CtrlTab, TitleBar, Minimise, CloseBox, OtherClosed, Box };

const char* awayName(Away a)
{
    switch (a) {
    case Away::Shortcut: return "the other window's shortcut and its own";
    case Away::ViewMenu: return "the View menu there and back";
    case Away::CtrlTab: return "Ctrl+Tab there and back";
    case Away::TitleBar: return "a click on the other window's title bar and on its own";
    case Away::Minimise: return "minimised and restored from its icon";
    case Away::CloseBox: return "its close box and its shortcut";
    case Away::OtherClosed: return "the other window called up and closed";
    case Away::Box: return "a box of the program over it";
    }
    return "";
}

// Every list with a cell being typed in, its window taken from the front by every path and
// brought back, the windows at their own sizes and maximised: the cell is neither committed,
// checked nor closed meanwhile (the roster's ID check would have said that a half-typed ID is no
// ID), and once the window is back the cell is open with its text and its caret where they
// were; the typing, and the Tab after it, go on as if the window had never left.
TEST_F(WindowKeysTest, AnOpenCellStaysOpenWhileItsWindowIsAway)
{
    // The keys typed on the X server, the activation from a window manager: offscreen, with
    // neither, the area's activations after earlier tests of the executable were seen to settle
    // no window's keys at all.
    if (!onX()) GTEST_SKIP() << "a desktop test: it runs on xcb with a window manager";
    buildEvent(false);
    const std::vector<Listed> windows = windowsWithLists();
    // Change An ID, answered Yes, and the roster's times made editable with Use My Times: the
    // columns that take typing only so.
    ChooseMenuCommand("ShowStudents");
    dialogs().answer(QStringLiteral("This button allows ID numbers to be changed"), QStringLiteral("Yes"));
    Students().ChangeAnID.push();
    ASSERT_EQ(Students().StudentList.columnType(StudentCol::ID), ColumnType::Editable);
    dialogs().onModal(QStringLiteral("MyTimeSchedule"), [](Window& w) {
        auto& times = static_cast<MyTimeScheduleWindow&>(w);
        if (!times.MakeTimeEditable.value()) times.MakeTimeEditable.click();
        times.Abort.push();
    });
    Students().UseMyTimes.push();
    ASSERT_TRUE(Students().MyTime.value());
    // The pointer comes into the roster.
    QTest::mouseMove(ListViewForTests(Students().StudentList)->viewport(), QPoint(20, 20));
    ASSERT_TRUE(WaitUntil([] { return Students().StudentList.columnType(StudentCol::Time) == ColumnType::Editable; }, 60000));
    // The frame active again once the window of its own is gone, by the program alone.
    ASSERT_TRUE(WaitForFocus([] { return QApplication::activeModalWidget() == nullptr; }))
        << "a modal window is still up: " << QApplication::activeModalWidget()->objectName().toStdString();
    ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); })) << keysAt();

    for (const bool maximised : {false, true}) {
        for (const OpenCell& cell : listsWithOpenCells()) {
            const Listed& other = byName(windows, cell.other);
            for (const Away away : {Away::Shortcut, Away::ViewMenu, Away::CtrlTab, Away::TitleBar, Away::Minimise,
                                    Away::CloseBox, Away::OtherClosed, Away::Box}) {
                // A window behind a maximised one is out of sight: no click reaches its title bar.
                if (maximised && away == Away::TitleBar) continue;
                SCOPED_TRACE(std::string(cell.name) + " by " + awayName(away) +
                             (maximised ? ", the windows maximised" : ", the windows at their own sizes"));
                Window& o = other.window();
                Window& w = cell.window();
                ASSERT_NO_FATAL_FAILURE(callUpOver(other.command, cell.command, w, maximised));

                ListBox& list = cell.list();
                QTableView* view = ListViewForTests(list);
                cell.open();
                const auto editorOf = [&](const QModelIndex& at) { return qobject_cast<QLineEdit*>(view->indexWidget(at)); };
                // Typed once the cell has the keys on the desktop too: the frame has the keyboard on
                // the X server, not only for Qt (a box of the program over it a moment ago).
                ASSERT_TRUE(WaitForFocus([&] {
                    QLineEdit* e = editorOf(view->currentIndex());
                    return e && QApplication::focusWidget() == e && RealHasTheKeyboard(App().frame());
                })) << "the cell did not open: " << keysAt();
                const QModelIndex at = view->currentIndex();
                const QString original = list.cell(at.row(), at.column());
                typeKey(0xff57, Qt::Key_End);
                typeText(cell.before);
                const QString typed = editorOf(at) ? editorOf(at)->text() : QString();
                ASSERT_EQ(list.cell(at.row(), at.column()), typed);
                ASSERT_TRUE(typed.endsWith(cell.before)) << typed.toStdString();

                // Away.
                switch (away) {
                case Away::Shortcut: typeKey(other.keysym, other.key, Qt::ControlModifier | Qt::AltModifier); break;
                case Away::ViewMenu:
                case Away::OtherClosed: ChooseMenuCommand(other.command); break;
                case Away::CtrlTab: typeKey(0xff09, Qt::Key_Tab, Qt::ControlModifier); break;
                case Away::TitleBar: ASSERT_NO_FATAL_FAILURE(clickTheOtherTitleBar(subWindowOf(w), subWindowOf(o))); break;
                case Away::Minimise: w.minimize(); break;
                case Away::CloseBox: subWindowOf(w)->close(); break;
                case Away::Box:
                    dialogs().boxesTakeActivation = true;
                    dialogs().answer(QStringLiteral("Would you like to remove empty grid rows?"), QStringLiteral("Cancel"));
                    ChooseMenuCommand("ToolsCleanGrids");
                    dialogs().boxesTakeActivation = false;
                    break;
                }
                if (away == Away::Minimise)
                    ASSERT_TRUE(WaitUntil([&] { return w.isMinimised(); }, 60000)) << keysAt();
                else if (away != Away::Box)
                    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(o); })) << keysAt();
                Pump(100);
                EXPECT_NE(editorOf(at), nullptr) << "the cell closed as its window left the front";
                EXPECT_EQ(list.cell(at.row(), at.column()), typed);

                // Back.
                switch (away) {
                case Away::Shortcut:
                case Away::CloseBox: typeKey(cell.keysym, cell.key, Qt::ControlModifier | Qt::AltModifier); break;
                case Away::ViewMenu: ChooseMenuCommand(cell.command); break;
                case Away::CtrlTab: typeKey(0xff09, Qt::Key_Tab, Qt::ControlModifier); break;
                case Away::TitleBar: QTest::mouseClick(subWindowOf(w), Qt::LeftButton, {}, QPoint(subWindowOf(w)->width() / 2, 6)); break;
                case Away::Minimise: subWindowOf(w)->showNormal(); break;
                case Away::OtherClosed: subWindowOf(o)->close(); break;
                case Away::Box: break;
                }
                ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(w); })) << keysAt();
                // As the organiser waits to see it: the window in front, the cell's caret in it, and
                // the desktop's keyboard on the frame again.
                EXPECT_TRUE(WaitForFocus([&] {
                    QLineEdit* e = editorOf(at);
                    return e && QApplication::focusWidget() == e && QApplication::activeWindow() == App().frame() &&
                           RealHasTheKeyboard(App().frame());
                })) << "the cell is not open with the keys: " << keysAt();
                // Once the activation has settled, and for good.
                Pump(150);
                QLineEdit* editor = editorOf(at);
                if (!editor) {
                    ADD_FAILURE() << "the cell is closed once its window is back: " << keysAt();
                    list.setCell(at.row(), at.column(), original);
                    continue;
                }
                EXPECT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == editor && RealHasTheKeyboard(App().frame()); }))
                    << keysAt();
                EXPECT_EQ(editor->text(), typed);
                EXPECT_FALSE(editor->hasSelectedText()) << "the next key would replace the cell's text";
                EXPECT_EQ(editor->cursorPosition(), typed.size());

                typeText(cell.after);
                // Taken in the program's own time, later on a busy machine.
                EXPECT_TRUE(WaitUntil([&] { return list.cell(at.row(), at.column()) == typed + cell.after; }, 60000))
                    << list.cell(at.row(), at.column()).toStdString() << " for " << (typed + cell.after).toStdString()
                    << ": " << keysAt();
                // Tab goes on as in a cell never left: the text is taken, the next cell opens.
                typeKey(0xff09, Qt::Key_Tab);
                EXPECT_EQ(list.cell(at.row(), at.column()), typed + cell.after);
                EXPECT_TRUE(list.editing() && view->currentIndex() != at) << "Tab did not go on: " << keysAt();
                typeKey(0xff1b, Qt::Key_Escape);
                EXPECT_FALSE(list.editing());
                list.setCell(at.row(), at.column(), original);
                EXPECT_EQ(dialogs().pending(), 0);
            }
        }
    }
    everyWindowNormal();
}

// A window of the program up and gone before the window manager has taken it in (a window
// answered at once, as the progress window of a short run goes): the window manager still takes
// it in, gives it the focus and lets it go after it has gone, and Qt was left taking the gone
// window for the active one while the desktop's focus was back in the frame: what the organiser
// typed went nowhere, and asking the window manager for the frame changed nothing, for it had the
// frame for the active window already. The frame is active again with no click of the
// organiser's, and the keys typed on meanwhile go where the keys were left.
TEST_F(WindowKeysTest, AWindowGoneBeforeTheDesktopTookItInLeavesTheFrameActive)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: it runs on xcb with a window manager";
    buildEvent(false);
    StudentsWindow& st = studentsInFront();
    struct Gone {
        const char* what;
        std::function<void()> show;
    };
    const std::vector<Gone> gone = {
        {"My Time Schedule closed at once", [this] {
             dialogs().onModal(QStringLiteral("MyTimeSchedule"),
                               [](Window& w) { static_cast<MyTimeScheduleWindow&>(w).Abort.push(); });
             Students().UseMyTimes.push();
         }},
        {"a question answered at once", [this] {
             dialogs().boxesTakeActivation = true;
             dialogs().answer(QStringLiteral("Would you like to remove empty grid rows?"), QStringLiteral("Cancel"));
             ChooseMenuCommand("ToolsCleanGrids");
             dialogs().boxesTakeActivation = false;
         }},
    };
    for (const Gone& g : gone) {
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(std::string(g.what) + ", round " + std::to_string(round));
            st.FindThis.clear();
            st.FindThis.setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &st.FindThis; })) << keysAt();
            g.show();
            // Typed on at once, while the desktop may still be handing the gone window round.
            typeText(QStringLiteral("7"));
            EXPECT_TRUE(WaitForFocus([&] {
                return QApplication::activeWindow() == App().frame() && QApplication::focusWidget() == &st.FindThis;
            })) << keysAt();
            typeText(QStringLiteral("8"));
            EXPECT_EQ(st.FindThis.text(), QStringLiteral("78")) << keysAt();
            EXPECT_EQ(dialogs().pending(), 0);
        }
    }
    st.FindThis.clear();
}

// Until the desktop has handed the activation back, the keys it sends to the window of its own
// that has gone go on to the control the organiser left the keys in: they were lost.
TEST_F(WindowKeysTest, KeysSentToAWindowThatHasGoneGoWhereTheKeysWereLeft)
{
    buildEvent(false);
    StudentsWindow& st = studentsInFront();
    st.FindThis.clear();
    st.FindThis.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitForFocus([&] { return App().frame()->focusWidget() == &st.FindThis; })) << keysAt();
    QPointer<QWindow> gone;
    dialogs().onModal(QStringLiteral("MyTimeSchedule"), [&](Window& w) {
        auto& times = static_cast<MyTimeScheduleWindow&>(w);
        gone = times.window()->windowHandle();
        times.Abort.push();
    });
    st.UseMyTimes.push();
    ASSERT_NE(gone, nullptr);
    ASSERT_FALSE(gone->isVisible());
    for (const auto& [key, text] : {std::pair{Qt::Key_4, QStringLiteral("4")}, std::pair{Qt::Key_2, QStringLiteral("2")},
                                    std::pair{Qt::Key_Space, QStringLiteral(" ")}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(gone, &press);
        QCoreApplication::sendEvent(gone, &release);
    }
    // Once the program waits for the organiser again.
    EXPECT_TRUE(WaitUntil([&] { return st.FindThis.text() == QStringLiteral("42 "); }, 60000))
        << "the box holds \"" << st.FindThis.text().toStdString() << "\"";
    st.FindThis.clear();
}

// A window of the program that has the keyboard goes, and the organiser types on at once, before
// the program has read a key or the window manager has done anything: whether the window went
// before the keys were typed (the keyboard was left to the desktop, which gave it to no window of
// the program until the window manager had activated the frame again) or the program read keys
// typed into it only after it had deleted it (as it deletes a box once answered: Qt dropped every
// key for a window it no longer had), the keys go where the keys were left, in order.
TEST_F(WindowKeysTest, KeysTypedAsAWindowWithTheKeyboardGoesGoWhereTheKeysWereLeft)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: it runs on xcb with a window manager";
    buildEvent(false);
    StudentsWindow& st = studentsInFront();
    struct Going {
        const char* what;
        std::function<void(QPointer<QDialog>&)> goAndType;
    };
    const std::vector<Going> goings = {
        {"hidden, then the keys typed", [](QPointer<QDialog>& box) {
             box->hide();
             RealType(QStringLiteral("42"));
         }},
        {"the keys typed, then deleted before the program read them", [](QPointer<QDialog>& box) {
             RealType(QStringLiteral("42"));
             delete box.data();
         }},
    };
    for (const Going& going : goings) {
        SCOPED_TRACE(going.what);
        st.FindThis.clear();
        st.FindThis.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == App().frame() &&
                                              QApplication::focusWidget() == &st.FindThis; })) << keysAt();
        QPointer<QDialog> box = new QDialog(App().frame());
        box->resize(200, 80);
        box->show();
        ASSERT_TRUE(WaitForFocus([&] { return RealHasTheKeyboard(box); })) << "the window never had the keyboard";
        going.goAndType(box);
        EXPECT_TRUE(WaitUntil([&] { return st.FindThis.text() == QStringLiteral("42"); }, 60000))
            << "the box holds \"" << st.FindThis.text().toStdString() << "\"; " << keysAt();
        delete box.data();
    }
    st.FindThis.clear();
}

// A window of the program goes, and at once the organiser goes to another program: the window
// manager gives that program the keyboard a moment before it writes it down as the desktop's
// active window. The program, which asks for its frame again for a while after one of its windows
// went, must not take the keyboard back in that moment: the keyboard stays with the other program,
// and what is typed there goes there.
TEST_F(WindowKeysTest, AnotherProgramGivenTheKeyboardAsABoxGoesKeepsIt)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: it runs on xcb with a window manager";
    OtherProgram other;
    ASSERT_TRUE(other.ready()) << "the other program's window never came up";
    buildEvent(false);
    StudentsWindow& st = studentsInFront();
    ASSERT_NO_FATAL_FAILURE(typeIntoFind(st));
    QPointer<QDialog> box = new QDialog(App().frame());
    box->resize(200, 80);
    box->show();
    ASSERT_TRUE(WaitForFocus([&] { return RealHasTheKeyboard(box); })) << "the box never had the keyboard";
    RealKeyClick(0xff1b);  // Escape answers it
    ASSERT_TRUE(WaitUntil([&] { return !box->isVisible(); }, 60000));
    ASSERT_TRUE(WaitForFocus([&] { return RealHasTheKeyboard(App().frame()); })) << keysAt();
    ASSERT_TRUE(other.takeTheKeyboardUnrecorded(App().frame()));
    otherProgramKeepsTheTyping(other, st);
    delete box.data();
    RealActivate(App().frame());
    EXPECT_TRUE(WaitForFocus([] { return RealHasTheKeyboard(App().frame()); }));
}

// The organiser answers a box and at once clicks into another program, on a computer so busy
// that the window manager gets round to the click only after the program has put the keyboard
// back into its frame: the click still wins when it is handled, however late. The keyboard goes
// to the other program and stays there, and what is typed there goes there. A window shown, and
// a box shown modally as the program shows its messages (whose going asks for the frame again).
TEST_F(WindowKeysTest, AClickIntoAnotherProgramAsABoxGoesWinsHoweverLateTheDesktopHandlesIt)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: it runs on xcb with a window manager";
    // The other program's window at the right edge of the screen, the frame beside it, so that
    // however the window manager stacks the program's windows, the click reaches it.
    OtherProgram other(QStringLiteral("160x160-10+200"));
    ASSERT_TRUE(other.ready()) << "the other program's window never came up";
    buildEvent(false);
    QWidget* frame = App().frame();
    const QRect screen = frame->screen()->availableGeometry();
    frame->showNormal();
    frame->setGeometry(screen.x() + 10, screen.y() + 40, screen.width() - 260, screen.height() - 80);
    ASSERT_TRUE(WaitUntil([&] {
        return !frame->isMaximized() && frame->windowHandle()->frameGeometry().right() < screen.right() - 200;
    }, 60000)) << "the frame did not make room for the other program";
    const auto maximiseAgain = qScopeGuard([frame] { frame->showMaximized(); });
    StudentsWindow& st = studentsInFront();
    for (const bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "a box shown modally" : "a window shown");
        RealActivate(App().frame());
        ASSERT_NO_FATAL_FAILURE(typeIntoFind(st));
        // The other program's window in front of the frame, the keyboard back in the frame.
        other.activate();
        ASSERT_TRUE(WaitForFocus([&] { return other.hasTheKeyboard(); })) << "the other program never got the keyboard";
        RealGiveTheKeyboard(App().frame());
        ASSERT_TRUE(WaitForFocus([&] { return RealHasTheKeyboard(App().frame()) && !anotherProgramIsActive(); }));

        std::optional<WindowManagerHeld> busy;
        // The organiser answers the box with Escape and clicks into the other program at once;
        // the window manager has handled neither when the program reads the Escape.
        const auto answerAndLeave = [&](QDialog& box) {
            ASSERT_TRUE(WaitForFocus([&] { return RealHasTheKeyboard(&box); })) << "the box never had the keyboard";
            busy.emplace();
            ASSERT_TRUE(busy->held()) << "the window manager of the display was not found";
            RealKeyClick(0xff1b);
            ASSERT_TRUE(other.click()) << "the other program's window is not in sight";
        };
        QDialog box(App().frame());
        box.resize(200, 80);
        if (modal) {
            // A box shown modally while another program has the keyboard waits for the organiser
            // to come back, and nobody comes back here: the keyboard is the program's as it comes
            // up (a busy window manager may still hand it round once more).
            ASSERT_TRUE(WaitForFocus([&] {
                if (anotherProgramIsActive()) RealGiveTheKeyboard(App().frame());
                return RealHasTheKeyboard(App().frame()) && !anotherProgramIsActive();
            })) << "the keyboard did not stay with the program";
            const FrontWindowKeeper keeper;
            // Only once it waits no more: the box is up when this runs.
            QTimer::singleShot(0, &box, [&] {
                answerAndLeave(box);
                // Never left waiting: a box the Escape did not reach is closed all the same.
                if (!WaitUntil([&] { return !box.isVisible(); }, 60000)) box.reject();
            });
            box.exec();
        } else {
            box.show();
            answerAndLeave(box);
        }
        ASSERT_TRUE(busy) << "the box was not answered";
        ASSERT_TRUE(WaitUntil([&] { return !box.isVisible(); }, 60000));
        ASSERT_TRUE(WaitForFocus([&] { return RealHasTheKeyboard(App().frame()); }))
            << "the program did not put the keyboard back into its frame; " << keysAt();
        busy.reset();
        EXPECT_TRUE(WaitForFocus([&] { return other.hasTheKeyboard(); })) << "the click into the other program was lost";
        otherProgramKeepsTheTyping(other, st);
    }
    RealActivate(App().frame());
    EXPECT_TRUE(WaitForFocus([] { return RealHasTheKeyboard(App().frame()); }));
}

// A cell left open while its window was away, then a click in that window elsewhere than the
// cell (another row of the list, another control): the organiser left the cell, which is taken
// and checked as a click elsewhere takes it in a window in front, and the keys go where he clicked.
TEST_F(WindowKeysTest, AClickElsewhereInAWindowLeftTakesItsOpenCell)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: it runs on xcb with a window manager";
    buildEvent(false);
    StudentsWindow& st = Students();
    ListBox& roster = st.StudentList;
    QTableView* view = ListViewForTests(roster);
    ChooseMenuCommand("ShowStudents");
    dialogs().answer(QStringLiteral("This button allows ID numbers to be changed"), QStringLiteral("Yes"));
    st.ChangeAnID.push();
    const int row = plainRosterRow();
    const QString original = roster.cell(row, StudentCol::ID);
    struct Click {
        const char* what;
        std::function<QWidget*()> target;
        QPoint at;
    };
    const std::vector<Click> clicks = {
        {"another row of the roster", [view] () -> QWidget* { return view->viewport(); },
         QPoint(40, view->rowViewportPosition(0) + 4)},
        {"the Find box", [&st] () -> QWidget* { return &st.FindThis; }, QPoint(10, 5)},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.what);
        everyWindowNormal();
        ChooseMenuCommand("ShowStudents");
        ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(st); }));
        roster.setFocus();
        roster.editCell(row, StudentCol::ID);
        ASSERT_TRUE(WaitForFocus([&] { return roster.editing() && QApplication::focusWidget() != view; })) << keysAt();
        typeKey(0xff08, Qt::Key_Backspace);
        typeText(QStringLiteral("1017"));
        ChooseMenuCommand("DirectorData");
        QMdiSubWindow* front = subWindowOf(Director());
        ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == front; }));
        ASSERT_TRUE(roster.editing()) << "the cell closed as its window left the front";
        front->move(area()->viewport()->width() - 40, area()->viewport()->height() - 30);
        Pump(50);

        QWidget* target = click.target();
        QTest::mouseClick(target, Qt::LeftButton, {}, click.at);
        ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(st); })) << keysAt();
        Pump(150);
        EXPECT_FALSE(roster.editing()) << "the cell is still open";
        EXPECT_EQ(roster.cell(row, StudentCol::ID), QStringLiteral("1017"));
        EXPECT_TRUE(WaitForFocus([&] { return focusIn(target == view->viewport() ? static_cast<QWidget*>(view) : target); })) << keysAt();
        roster.setCell(row, StudentCol::ID, original);
        EXPECT_EQ(dialogs().pending(), 0);
    }
    everyWindowNormal();
}

// A name typed over a category that students are registered in is refused with a box when its
// cell is committed. The box takes the activation, as on a desktop, and the cell closes while
// the frame is not active: Setup stays in front with the keys in its category list, never the
// roster behind it, which the next keys and clicks reached before.
TEST_F(WindowKeysTest, ARenameRefusedByABoxLeavesTheKeysInTheCategoryList)
{
    buildEvent(false);
    SetupWindow& s = ::Setup();
    everyWindowNormal();
    ChooseMenuCommand("ShowStudents");
    ASSERT_TRUE(WaitForFocus([] { return area()->activeSubWindow() == subWindowOf(Students()); })) << keysAt();
    ChooseMenuCommand("SetupData");
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(s); })) << keysAt();
    s.goToPage(SetupWindow::Categories);
    Pump(30);
    ListBox& cat = s.Category;
    QTableView* view = ListViewForTests(cat);

    // A category of the organiser's own, with a student in it.
    s.AddACategory.push();
    const int row = cat.lastIndex();
    ASSERT_TRUE(WaitForFocus([&] { return cat.editing() && QApplication::focusWidget() != view; })) << keysAt();
    typeText(QStringLiteral("Harp"));
    typeKey(0xff0d, Qt::Key_Return);
    ASSERT_EQ(cat.cell(row, CategoryCol::Name), QStringLiteral("Harp")) << keysAt();
    ListBox& roster = Students().StudentList;
    QStringList student = {QStringLiteral("1999"), QStringLiteral("Ann"), QStringLiteral("Lee"),
                           s.categoryReference(row), roster.cell(0, StudentCol::School), QStringLiteral("10")};
    while (student.size() < roster.columnCount()) student << QString();
    roster.addRow(student);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(cat.CellClick(row, CategoryCol::Name, 5, 5) || cat.editing());
        ASSERT_TRUE(WaitForFocus([&] { return cat.editing() && QApplication::focusWidget() != view; })) << keysAt();
        typeKey(0xff57, Qt::Key_End);
        typeText(QStringLiteral("ist"));
        dialogs().boxesTakeActivation = true;
        dialogs().answer(QStringLiteral("Students are registered in the category \"Harp\", so it cannot be renamed."));
        typeKey(0xff0d, Qt::Key_Return);
        dialogs().boxesTakeActivation = false;
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(cat.cell(row, CategoryCol::Name), QStringLiteral("Harp"));
        EXPECT_TRUE(WaitForFocus([&] {
            return QApplication::activeWindow() == App().frame() && area()->activeSubWindow() == subWindowOf(s) &&
                   focusIn(view);
        })) << keysAt();
        // Once the activation has settled, and for good.
        Pump(150);
        EXPECT_EQ(area()->activeSubWindow(), subWindowOf(s)) << keysAt();
        EXPECT_TRUE(focusIn(view)) << keysAt();
    }
    roster.removeRow(roster.lastIndex());
    everyWindowNormal();
}

// The set-up called up again over a maximised roster whose focus is on a button, after the first
// call was typed in and left with Escape: what is typed goes into the event's name, and no button
// of the page is pushed by the space or by Return.
TEST_F(WindowKeysTest, SetupCalledUpAgainOverAMaximisedRosterTakesTheTypedName)
{
    buildEvent();
    SetupWindow& s = ::Setup();
    ChooseMenuCommand("ShowStudents");
    ASSERT_TRUE(WaitForFocus([] { return area()->activeSubWindow() == subWindowOf(Students()); }));
    subWindowOf(Students())->showMaximized();
    Pump(30);
    const int groups = s.Groups.rowCount();
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        typeKey('e', Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(s); })) << keysAt();
        Pump(100);
        ASSERT_TRUE(WaitForFocus([&] { return focusIn(ListViewForTests(s.Groups)); })) << keysAt();
        const int row = s.Groups.keyRow();
        ASSERT_GE(row, 0);
        const QString name = call == 2 ? QStringLiteral("Zqx Wvy") : QStringLiteral("Festival %1").arg(call);
        typeText(name);
        typeKey(0xff0d, Qt::Key_Return);
        EXPECT_EQ(s.Groups.cell(row, GroupsCol::Name), name) << keysAt();
        EXPECT_EQ(s.Groups.rowCount(), groups);
        typeKey(0xff1b, Qt::Key_Escape);
        // The roster called up again, its focus on a button, as the organiser left it.
        typeKey('s', Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(WaitForFocus([] { return area()->activeSubWindow() == subWindowOf(Students()); })) << keysAt();
        Students().Print.setFocus(Qt::TabFocusReason);
        Pump(50);
    }
    EXPECT_EQ(s.Groups.rowCount(), groups);
    everyWindowNormal();
}

// A window behind, at its own size, clicked in one of its lists other than the one it was left
// in: the keys go to the list clicked, where the organiser now sees the focus, and stay there.
TEST_F(WindowKeysTest, AListClickedInAWindowBehindKeepsTheKeys)
{
    buildEvent();
    SetupWindow& s = ::Setup();
    everyWindowNormal();
    ChooseMenuCommand("SetupData");
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(s); }));
    s.goToPage(SetupWindow::Judges);
    Pump(30);
    QWidget* left = ListViewForTests(s.SingleCategory);
    auto* clicked = ListViewForTests(s.MultipleCategory);
    left->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitForFocus([&] { return focusIn(left); })) << keysAt();
    Pump(30);

    ChooseMenuCommand("ShowStudents");
    QMdiSubWindow* front = subWindowOf(Students());
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == front; }));
    Students().Print.setFocus(Qt::TabFocusReason);
    front->move(area()->viewport()->width() - 40, area()->viewport()->height() - 30);
    Pump(50);

    QTest::mouseClick(clicked->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(s); })) << keysAt();
    Pump(150);
    EXPECT_TRUE(WaitForFocus([&] { return focusIn(clicked); })) << keysAt();
    everyWindowNormal();
}

// A cell's typing ended with Return, its window then taken from the front and brought back by
// every path: the Tab pressed next goes on from that cell as it does right after Return (the
// Judge grid's next line of the judge, the category table round to its first active category),
// never out of the list, where the next digits typed were lost. The Return is the organiser's,
// the change of window is not: neither the window leaving the front nor the modifier keys of a
// shortcut or of the desktop's Alt+Tab are a key pressed in the list.
TEST_F(WindowKeysTest, TabAfterReturnGoesOnOnceTheWindowIsBack)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: it runs on xcb with a window manager";
    OtherProgram program;
    ASSERT_TRUE(program.ready()) << "the other program's window never came up";
    buildEvent(false);
    const std::vector<Listed> windows = windowsWithLists();
    const auto activeCategories = [] {
        std::vector<int> rows;
        const ListBox& c = ::Setup().Category;
        for (int r = 0; r < c.rowCount(); ++r)
            if (c.cellCheck(r, CategoryCol::Active)) rows.push_back(r);
        return rows;
    };
    struct Returned {
        const char* name;
        const char* command;
        unsigned keysym;
        Qt::Key key;
        const char* other;
        std::function<Window&()> window;
        std::function<ListBox&()> list;
        // Opens the cell the Return ends, its caret at the end of its text.
        std::function<QModelIndex()> open;
        // Where the Tab after the Return goes on to.
        std::function<QModelIndex()> next;
    };
    // Judge 1's raw cell on a line of the station's grid, opened empty.
    const auto judgeOneLine = [](bool last) {
        JudgeWindow& j = Judge();
        if (j.ScoreStudent.rowCount() == 0) {
            // A student's ID typed and Return: his grid opens line A of the first judge.
            j.ID.setFocus(Qt::OtherFocusReason);
            typeText(Students().StudentList.cell(plainRosterRow(), StudentCol::ID));
            typeKey(0xff0d, Qt::Key_Return);
            if (!WaitUntil([&] { return j.Scores.editing(); }, 60000)) return QModelIndex();
        }
        const int row = last ? j.Scores.rowCount() - 2 : 0;
        if (row != 0 || !j.Scores.editing()) {
            j.Scores.commitEdit();
            j.Scores.setCell(row, GridCol::raw(1), QString());
            j.Scores.setFocus();
            j.Scores.editCell(row, GridCol::raw(1));
        }
        return j.Scores.index(row, GridCol::raw(1));
    };
    const std::vector<Returned> cells = {
        {"the Judge window's score grid (line A of judge 1)", "ViewJudge", 'j', Qt::Key_J, "Students",
         [] () -> Window& { return Judge(); }, [] () -> ListBox& { return Judge().Scores; },
         [judgeOneLine] { return judgeOneLine(false); },
         [] { return Judge().Scores.index(1, GridCol::raw(1)); }},
        {"the Judge window's score grid (judge 1's last line)", "ViewJudge", 'j', Qt::Key_J, "Students",
         [] () -> Window& { return Judge(); }, [] () -> ListBox& { return Judge().Scores; },
         [judgeOneLine] { return judgeOneLine(true); },
         [] { return Judge().Scores.index(0, GridCol::raw(2)); }},
        {"the set-up's category table (its last active category)", "SetupData", 'e', Qt::Key_E, "Students",
         [] () -> Window& { return ::Setup(); }, [] () -> ListBox& { return ::Setup().Category; },
         [activeCategories] {
             SetupWindow& s = ::Setup();
             s.goToPage(SetupWindow::Categories);
             Pump(20);
             s.Category.setFocus();
             s.Category.editCell(activeCategories().back(), CategoryCol::FirstGroup);
             return s.Category.index(activeCategories().back(), CategoryCol::FirstGroup);
         },
         [activeCategories] { return ::Setup().Category.index(activeCategories().front(), CategoryCol::FirstGroup); }},
    };
    enum class Way { Shortcut, ViewMenu, TitleBar, Minimise, Box, AnotherProgram };
    const auto wayName = [](Way way) {
        switch (way) {
        case Way::Shortcut: return "the other window's shortcut and its own";
        case Way::ViewMenu: return "the View menu there and back";
        case Way::TitleBar: return "a click on the other window's title bar and on its own";
        case Way::Minimise: return "minimised and restored from its icon";
        case Way::Box: return "a box of the program over it";
        case Way::AnotherProgram: return "another program worked in and the program activated again";
        }
        return "";
    };
    for (const bool maximised : {false, true}) {
        for (const Returned& cell : cells) {
            const Listed& other = byName(windows, cell.other);
            for (const Way way : {Way::Shortcut, Way::ViewMenu, Way::TitleBar, Way::Minimise, Way::Box,
                                  Way::AnotherProgram}) {
                // A window behind a maximised one is out of sight: no click reaches its title bar.
                if (maximised && way == Way::TitleBar) continue;
                SCOPED_TRACE(std::string(cell.name) + " by " + wayName(way) +
                             (maximised ? ", the windows maximised" : ", the windows at their own sizes"));
                Window& o = other.window();
                Window& w = cell.window();
                ASSERT_NO_FATAL_FAILURE(callUpOver(other.command, cell.command, w, maximised));

                ListBox& list = cell.list();
                QTableView* view = ListViewForTests(list);
                const QModelIndex at = cell.open();
                ASSERT_TRUE(WaitForFocus([&] {
                    return list.editing() && view->currentIndex() == at && QApplication::focusWidget() != view &&
                           view->isAncestorOf(QApplication::focusWidget());
                })) << "the cell did not open: " << keysAt();
                const QString original = list.cell(at.row(), at.column());
                typeKey(0xff57, Qt::Key_End);
                typeText(QStringLiteral("1"));
                typeKey(0xff0d, Qt::Key_Return);
                ASSERT_FALSE(list.editing()) << "Return did not end the editing: " << keysAt();
                const QString typed = list.cell(at.row(), at.column());
                ASSERT_EQ(typed, original + QStringLiteral("1"));

                // Away.
                switch (way) {
                case Way::Shortcut: typeKey(other.keysym, other.key, Qt::ControlModifier | Qt::AltModifier); break;
                case Way::ViewMenu: ChooseMenuCommand(other.command); break;
                case Way::TitleBar: ASSERT_NO_FATAL_FAILURE(clickTheOtherTitleBar(subWindowOf(w), subWindowOf(o))); break;
                case Way::Minimise: w.minimize(); break;
                case Way::Box:
                    dialogs().boxesTakeActivation = true;
                    dialogs().answer(QStringLiteral("Would you like to remove empty grid rows?"), QStringLiteral("Cancel"));
                    ChooseMenuCommand("ToolsCleanGrids");
                    dialogs().boxesTakeActivation = false;
                    break;
                case Way::AnotherProgram:
                    program.activate();
                    ASSERT_TRUE(WaitForFocus([&] { return program.hasTheKeyboard(); }))
                        << "the other program never got the keyboard";
                    break;
                }
                if (way == Way::Minimise)
                    ASSERT_TRUE(WaitUntil([&] { return w.isMinimised(); }, 60000)) << keysAt();
                else if (way != Way::Box && way != Way::AnotherProgram)
                    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(o); })) << keysAt();
                Pump(100);

                // Back.
                switch (way) {
                case Way::Shortcut: typeKey(cell.keysym, cell.key, Qt::ControlModifier | Qt::AltModifier); break;
                case Way::ViewMenu: ChooseMenuCommand(cell.command); break;
                case Way::TitleBar: QTest::mouseClick(subWindowOf(w), Qt::LeftButton, {}, QPoint(subWindowOf(w)->width() / 2, 6)); break;
                case Way::Minimise: subWindowOf(w)->showNormal(); break;
                case Way::Box: break;
                case Way::AnotherProgram: RealActivate(App().frame()); break;
                }
                ASSERT_TRUE(WaitForFocus([&] {
                    return area()->activeSubWindow() == subWindowOf(w) && QApplication::activeWindow() == App().frame() &&
                           QApplication::focusWidget() == view;
                })) << "the list does not have the keys: " << keysAt();
                // Once the activation has settled.
                Pump(150);

                typeKey(0xff09, Qt::Key_Tab);
                EXPECT_TRUE(list.editing() && view->currentIndex() == cell.next())
                    << "Tab after Return did not go on from the cell: " << keysAt();
                typeText(QStringLiteral("7"));
                const QModelIndex next = cell.next();
                EXPECT_TRUE(list.cell(next.row(), next.column()).endsWith(QLatin1Char('7')))
                    << "the digit typed after the Tab went elsewhere: " << keysAt();
                if (list.editing()) typeKey(0xff1b, Qt::Key_Escape);
                EXPECT_FALSE(list.editing());
                EXPECT_EQ(list.cell(at.row(), at.column()), typed);
                list.setCell(at.row(), at.column(), original);
                EXPECT_EQ(dialogs().pending(), 0);
            }
        }
    }
    everyWindowNormal();

    // Back by a click on another control of the window, and from there into the grid again with
    // Shift+Tab: the Return is long past, and Tab is the grid's own again, on to the next control.
    SCOPED_TRACE("the Judge window's grid left for a control clicked in it once the window was back");
    JudgeWindow& j = Judge();
    ListBox& grid = j.Scores;
    QTableView* view = ListViewForTests(grid);
    ChooseMenuCommand("ViewJudge");
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(j); }));
    grid.setCell(0, GridCol::raw(1), QString());
    grid.setFocus();
    grid.editCell(0, GridCol::raw(1));
    ASSERT_TRUE(WaitForFocus([&] { return grid.editing() && QApplication::focusWidget() != view; })) << keysAt();
    typeText(QStringLiteral("1"));
    typeKey(0xff0d, Qt::Key_Return);
    ASSERT_FALSE(grid.editing());
    typeKey('s', Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(Students()); })) << keysAt();
    QMdiSubWindow* front = subWindowOf(Students());
    front->move(area()->viewport()->width() - 40, area()->viewport()->height() - 30);
    Pump(50);
    QTest::mouseClick(&j.PrintEach, Qt::LeftButton, {}, QPoint(6, j.PrintEach.height() / 2));
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(j); })) << keysAt();
    Pump(150);
    ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &j.PrintEach; })) << keysAt();
    for (int i = 0; i < 8 && QApplication::focusWidget() != view; ++i) typeKey(0xff09, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == view; })) << "Shift+Tab never came to the grid: " << keysAt();
    typeKey(0xff09, Qt::Key_Tab);
    EXPECT_FALSE(grid.editing()) << "Tab went on from the cell left long before";
    EXPECT_NE(QApplication::focusWidget(), view) << keysAt();
    if (grid.editing()) typeKey(0xff1b, Qt::Key_Escape);
    if (j.PrintEach.value()) j.PrintEach.click();
    everyWindowNormal();
}

} // namespace

namespace {

// A menu opened over an open score cell and closed with Escape gives the keys back to the cell:
// the bar kept them, with no title shown chosen, so the digits and the Tab typed next went
// nowhere and a Return opened the File menu. Alt pressed alone gives the bar the keys where it
// shows it (its first title drawn chosen), and Escape gives them back.
TEST_F(WindowKeysTest, TheKeyAfterAMenuClosedWithEscapeGoesWhereItWas)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: it runs on xcb with a window manager";
    buildEvent(false);
    JudgeWindow& j = Judge();
    ListBox& grid = j.Scores;
    QTableView* view = ListViewForTests(grid);
    QMenuBar* bar = App().frame()->menuBar();
    ChooseMenuCommand("ViewJudge");
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(j); }));
    j.ID.setFocus(Qt::OtherFocusReason);
    typeText(Students().StudentList.cell(plainRosterRow(), StudentCol::ID));
    typeKey(0xff0d, Qt::Key_Return);
    ASSERT_TRUE(WaitForFocus([&] { return grid.editing() && view->isAncestorOf(QApplication::focusWidget()); }))
        << keysAt();
    const QImage idle = bar->grab().toImage();
    struct Way {
        const char* name;
        std::vector<std::pair<unsigned, Qt::KeyboardModifiers>> keys;  // to open a menu
    };
    const Way ways[] = {
        {"Alt+F", {{'f', Qt::AltModifier}}},
        {"Alt+V", {{'v', Qt::AltModifier}}},
        {"Alt+F, then Right to the Edit menu", {{'f', Qt::AltModifier}, {0xff53, Qt::NoModifier}}},
        {"Alt alone, then Down", {{0xffe9, Qt::NoModifier}, {0xff54, Qt::NoModifier}}},
    };
    // Judge 1's line A, open and empty.
    const auto lineA = [&] {
        grid.commitEdit();
        grid.setCell(0, GridCol::raw(1), QString());
        grid.setFocus();
        grid.editCell(0, GridCol::raw(1));
        return WaitForFocus([&] { return grid.editing() && view->isAncestorOf(QApplication::focusWidget()) &&
                                         QApplication::focusWidget() != view; });
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(lineA()) << keysAt();
        typeText(QStringLiteral("1"));
        for (const auto& [keysym, mods] : way.keys) RealKeyClick(keysym, mods);
        RealKeysTaken(10000);
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activePopupWidget() != nullptr; }))
            << "no menu opened: " << keysAt();
        typeKey(0xff1b, Qt::Key_Escape);
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activePopupWidget() == nullptr; })) << keysAt();
        typeText(QStringLiteral("2"));
        EXPECT_TRUE(WaitUntil([&] { return grid.cell(0, GridCol::raw(1)) == QStringLiteral("12"); }, 60000))
            << "the digit typed after the Escape went elsewhere: " << keysAt();
        typeKey(0xff09, Qt::Key_Tab);
        EXPECT_TRUE(WaitUntil([&] { return grid.editing() && view->currentIndex() == grid.index(1, GridCol::raw(1)); }, 60000))
            << "the Tab typed after the Escape did not go on down the judge's column: " << keysAt();
        EXPECT_FALSE(bar->hasFocus());
    }

    SCOPED_TRACE("Alt alone");
    ASSERT_TRUE(lineA()) << keysAt();
    RealKeyClick(0xffe9);
    RealKeysTaken(10000);
    ASSERT_TRUE(WaitForFocus([&] { return bar->hasFocus() && bar->activeAction(); })) << keysAt();
    Pump(50);
    EXPECT_NE(bar->grab().toImage(), idle) << "the bar has the keys and shows nothing of it";
    typeKey(0xff1b, Qt::Key_Escape);
    ASSERT_TRUE(WaitForFocus([&] { return !bar->hasFocus(); })) << keysAt();
    EXPECT_EQ(bar->grab().toImage(), idle);
    typeText(QStringLiteral("3"));
    EXPECT_TRUE(WaitUntil([&] { return grid.cell(0, GridCol::raw(1)) == QStringLiteral("3"); }, 60000)) << keysAt();
    typeKey(0xff1b, Qt::Key_Escape);
}

// A page tab of the set-up clicked by mistake as a cell is half typed, on a desktop: the message
// is a box that takes the activation from the frame, and the window manager gives it back once
// the box has gone. The click stores nothing; once the frame is back the cell is open with its
// text and the caret where it was, the keys typed next go on in it, and Escape gives back what
// the cell held before.
TEST_F(WindowKeysTest, ATabClickedAsACellIsHalfTypedLeavesTheTypingToGoOn)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: it runs on xcb with a window manager";
    buildEvent(false);
    SetupWindow* s = &::Setup();
    ChooseMenuCommand("SetupData");
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(*s); }));
    struct Cell {
        const char* page;
        int number;
        ListBox& list;
        int row, column;
        QString typed, more;
    };
    const Cell cells[] = {
        {"Grouping", SetupWindow::Grouping, s->Groups, GroupsRow::TopGroup, GroupsCol::Name, "Sym", "phonic"},
        {"Categories", SetupWindow::Categories, s->Category, 0, CategoryCol::GroupBase + 1, "1", "5"},
        {"Scheduling", SetupWindow::Scheduling, s->Schedule, 0, ScheduleCol::End, "5:4", "5"},
    };
    QTabBar* tabs = s->TabPanel1.tabBar();
    const QString message = QStringLiteral("Please use the buttons at the bottom, right to move between setup screens.");
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.page);
        ListBox& list = c.list;
        ASSERT_GT(list.rowCount(), c.row);
        QTableView* view = ListViewForTests(list);
        s->goToPage(c.number);
        const QString stored = list.cell(c.row, c.column);
        list.setFocus();
        list.editCell(c.row, c.column);
        ASSERT_TRUE(WaitForFocus([&] { return list.editing() && focusIn(view) && QApplication::focusWidget() != view; }))
            << keysAt();
        typeText(c.typed);
        ASSERT_TRUE(WaitUntil([&] { return list.cell(c.row, c.column) == c.typed; }, 60000)) << keysAt();

        dialogs().messages.clear();
        dialogs().boxesTakeActivation = true;
        dialogs().answer(message);
        const int other = c.number == SetupWindow::Scoring ? SetupWindow::Grouping : SetupWindow::Scoring;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(other).center());
        dialogs().boxesTakeActivation = false;
        EXPECT_EQ(dialogs().messages, QStringList{message});
        EXPECT_EQ(s->TabPanel1.value(), c.number);
        ASSERT_TRUE(WaitForFocus([&] {
            return QApplication::activeWindow() == App().frame() && RealHasTheKeyboard(App().frame()) && list.editing() &&
                   focusIn(view) && QApplication::focusWidget() != view;
        })) << "the cell is not open with the keys: " << keysAt();
        // Once the activation has settled, and for good.
        Pump(150);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << keysAt();
        EXPECT_EQ(editor->text(), c.typed);
        EXPECT_FALSE(editor->hasSelectedText()) << "the next key would replace the cell's text";
        EXPECT_EQ(editor->cursorPosition(), c.typed.size());
        typeText(c.more);
        EXPECT_TRUE(WaitUntil([&] { return list.cell(c.row, c.column) == c.typed + c.more; }, 60000))
            << "the cell holds \"" << list.cell(c.row, c.column).toStdString() << "\": " << keysAt();
        typeKey(0xff1b, Qt::Key_Escape);
        EXPECT_TRUE(WaitUntil([&] { return !list.editing(); }, 60000)) << keysAt();
        EXPECT_EQ(list.cell(c.row, c.column), stored) << "Escape gave back what the click stored";
    }
}

} // namespace

namespace {

// Fails the test at any message of Qt's about an editor that belongs to no view: a cell editor
// the program still took for a list's open cell after the list had let it go.
class NoEditorOutsideItsView {
public:
    NoEditorOutsideItsView() { previous_ = qInstallMessageHandler(&NoEditorOutsideItsView::heard); }
    ~NoEditorOutsideItsView() { qInstallMessageHandler(previous_); }

private:
    static void heard(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.contains(QLatin1String("does not belong to this view"))) ADD_FAILURE() << text.toStdString();
        if (previous_) previous_(type, context, text);
    }
    static inline QtMessageHandler previous_ = nullptr;
};

// After a long use of the program (a cell of the set-up left half typed while a student is posted
// and the Students, Judged and Results windows rank the results, then File > New), a value half
// typed in a set-up list, a menu opened by Alt+F, Alt+V or Alt alone and closed with Escape: the
// keys typed next go on in the open cell, and no editor is ever left outside its list.
TEST_F(WindowKeysTest, KeysAfterAMenuClosedWithEscapeGoOnInTheSetUpsOpenCellAfterALongUse)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: it runs on xcb with a window manager";
    const NoEditorOutsideItsView noStrayEditor;
    buildEvent(true);
    SetupWindow* s = &::Setup();
    ChooseMenuCommand("SetupData");
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(*s); }));
    s->goToPage(SetupWindow::Grouping);
    s->Groups.setFocus();
    s->Groups.editCell(GroupsRow::EventName, GroupsCol::Name);
    ASSERT_TRUE(WaitForFocus([&] { return s->Groups.editing() && focusIn(ListViewForTests(s->Groups)); })) << keysAt();
    typeText(QStringLiteral(" Half"));
    const QString halfTyped = s->Groups.cell(GroupsRow::EventName, GroupsCol::Name);

    // A student posted at the station, the judged cards and the results looked at and sorted.
    JudgeWindow& j = Judge();
    ChooseMenuCommand("ViewJudge");
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(j); }));
    j.ID.setFocus(Qt::OtherFocusReason);
    typeText(Students().StudentList.cell(plainRosterRow() + 1, StudentCol::ID));
    typeKey(0xff0d, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return j.Scores.editing(); }, 60000)) << keysAt();
    for (int line = 0; line < j.Scores.rowCount() - 1; ++line)
        for (int judge = 1; judge <= 3; ++judge) j.Scores.setCell(line, GridCol::raw(judge), QStringLiteral("10"));
    const int judged = Judged().JudgedList.rowCount();
    j.AcceptScores.push();
    ASSERT_TRUE(WaitUntil([&] { return Judged().JudgedList.rowCount() == judged + 1; }, 60000));
    for (const char* command : {"ShowStudents", "JudgedShow", "ViewResults"}) ChooseMenuCommand(command);
    Results().SortGroups.push();
    ChooseMenuCommand("SetupData");
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(*s); }));
    EXPECT_EQ(s->Groups.cell(GroupsRow::EventName, GroupsCol::Name), halfTyped);

    struct Cell {
        const char* page;
        int number;
        std::function<ListBox&()> list;
        int row, column;
        QString typed, more;
    };
    const std::vector<Cell> cells = {
        {"Grouping", SetupWindow::Grouping, [&]() -> ListBox& { return s->Groups; }, GroupsRow::TopGroup, GroupsCol::Name,
         "Keys Te", "st"},
        {"Categories", SetupWindow::Categories, [&]() -> ListBox& { return s->Category; }, 0, CategoryCol::GroupBase + 1, "1", "2"},
        {"Scheduling", SetupWindow::Scheduling, [&]() -> ListBox& { return s->Schedule; }, 0, ScheduleCol::Begin, "8:0", "0"},
    };
    struct Way {
        const char* name;
        std::vector<std::pair<unsigned, Qt::KeyboardModifiers>> keys;
        bool menu;  // a menu opens; else the bar takes the keys
    };
    const Way ways[] = {
        {"Alt+F", {{'f', Qt::AltModifier}}, true},
        {"Alt+V", {{'v', Qt::AltModifier}}, true},
        {"Alt alone", {{0xffe9, Qt::NoModifier}}, false},
    };
    QMenuBar* bar = App().frame()->menuBar();
    const auto everyPage = [&](bool afterNew) {
        for (const Cell& c : cells) {
            if (afterNew && c.number != SetupWindow::Grouping) continue;
            for (const Way& way : ways) {
                SCOPED_TRACE(std::string(afterNew ? "after File > New, " : "") + c.page + ", " + way.name);
                ListBox& list = c.list();
                ASSERT_GT(list.rowCount(), c.row);
                s->goToPage(c.number);
                list.setFocus();
                list.editCell(c.row, c.column);
                QTableView* view = ListViewForTests(list);
                ASSERT_TRUE(WaitForFocus([&] { return list.editing() && focusIn(view) && QApplication::focusWidget() != view; }))
                    << keysAt();
                // The cell's text given up in the editor, to be typed anew.
                if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) editor->clear();
                typeText(c.typed);
                ASSERT_TRUE(WaitUntil([&] { return list.cell(c.row, c.column) == c.typed; }, 60000)) << keysAt();
                for (const auto& [keysym, mods] : way.keys) RealKeyClick(keysym, mods);
                ASSERT_TRUE(RealKeysTaken(60000));
                if (way.menu)
                    ASSERT_TRUE(WaitForFocus([] { return QApplication::activePopupWidget() != nullptr; })) << keysAt();
                else
                    ASSERT_TRUE(WaitForFocus([&] { return bar->hasFocus(); })) << keysAt();
                typeKey(0xff1b, Qt::Key_Escape);
                ASSERT_TRUE(WaitForFocus([&] { return !QApplication::activePopupWidget() && !bar->hasFocus(); })) << keysAt();
                typeText(c.more);
                EXPECT_TRUE(WaitUntil([&] { return list.cell(c.row, c.column) == c.typed + c.more; }, 60000))
                    << "the cell holds \"" << list.cell(c.row, c.column).toStdString() << "\": " << keysAt();
                EXPECT_TRUE(list.editing());
                // Taken back: the cell as it was.
                typeKey(0xff1b, Qt::Key_Escape);
                EXPECT_TRUE(WaitUntil([&] { return !list.editing(); }, 60000)) << keysAt();
            }
        }
    };
    everyPage(false);

    // A new event, the set-up's cell left open.
    s->goToPage(SetupWindow::Grouping);
    s->Groups.editCell(GroupsRow::EventName, GroupsCol::Name);
    typeText(QStringLiteral("Open"));
    dialogs().answer(QStringLiteral("save before opening a new event"), QStringLiteral("No"));
    ChooseMenuCommand("FileNew");
    ChooseMenuCommand("SetupData");
    s = &::Setup();
    ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(*s); })) << keysAt();
    everyPage(true);
}

} // namespace
