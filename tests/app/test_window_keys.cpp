// Where the typing goes when a window comes to the front: whatever brought it there (its
// shortcut, the View menu, Ctrl+Tab, a click, the window in front of it closed), with the other
// windows at their own sizes or maximised, the window itself gives the keys to the control the
// organiser left it in, once the area is done with the activation. Run offscreen and, in the
// desktop label, on X with a window manager, where the keys are typed on the X server itself.

#include "app/App.h"
#include "app/WelcomeWindow.h"
#include "judging/JudgeWindow.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "platform/Menu.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"
#include "support/FullEvent.h"
#include "support/RealKeys.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <functional>
#include <string>

namespace {

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QMdiArea* area() { return App().frame()->area(); }

QMdiSubWindow* subWindowOf(Window& w) { return qobject_cast<QMdiSubWindow*>(w.parentWidget()); }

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
    static void buildEvent()
    {
        BuildFullEvent(FullEventSize{.rooms = 3, .judges = 3, .directors = 2, .plainStudents = 6, .linkGroups = 0,
                                     .primaryCategories = 0, .scoreLines = 3, .judgedEvery = 2});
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
        EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == frame; }, 60000)) << keysAt();
    }

    static void everyWindowNormal()
    {
        for (QMdiSubWindow* sub : area()->subWindowList())
            if (sub->isMaximized()) sub->showNormal();
        Pump(20);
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
                ASSERT_TRUE(WaitUntil([&] { return area()->activeSubWindow() == subWindowOf(w); }, 60000));
                // Maximised, it leaves the front maximised: the area restores it on the way.
                if (maximised) subWindowOf(w)->showMaximized();
                Pump(30);
                // The organiser works in its list.
                QWidget* control = target.control();
                control->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(WaitUntil([&] { return focusIn(control); }, 60000)) << keysAt();
                Pump(30);

                ChooseMenuCommand(other.command);
                Window& o = other.window();
                ASSERT_TRUE(WaitUntil([&] { return area()->activeSubWindow() == subWindowOf(o); }, 60000));
                ASSERT_EQ(subWindowOf(o)->isMaximized(), maximised);
                otherButton->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == otherButton; }, 60000)) << keysAt();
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
                ASSERT_TRUE(WaitUntil([&] { return area()->activeSubWindow() == subWindowOf(w); }, 60000)) << keysAt();
                // Once the activation has settled, and for good.
                Pump(150);
                EXPECT_TRUE(focusIn(control)) << keysAt();
                // Called up, it stands as the windows do (the one behind a window that was
                // closed comes back as it stood).
                if (path != Path::OtherClosed) EXPECT_EQ(subWindowOf(w)->isMaximized(), maximised);
                if (path == Path::Click) o.show();
            }
        }
    }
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
    ASSERT_TRUE(WaitUntil([] { return area()->activeSubWindow() == subWindowOf(Students()); }, 60000));
    subWindowOf(Students())->showMaximized();
    Pump(30);
    const int groups = s.Groups.rowCount();
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        typeKey('e', Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(WaitUntil([&] { return area()->activeSubWindow() == subWindowOf(s); }, 60000)) << keysAt();
        Pump(100);
        ASSERT_TRUE(focusIn(ListViewForTests(s.Groups))) << keysAt();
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
        ASSERT_TRUE(WaitUntil([] { return area()->activeSubWindow() == subWindowOf(Students()); }, 60000)) << keysAt();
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
    ASSERT_TRUE(WaitUntil([&] { return area()->activeSubWindow() == subWindowOf(s); }, 60000));
    s.goToPage(SetupWindow::Judges);
    Pump(30);
    QWidget* left = ListViewForTests(s.SingleCategory);
    auto* clicked = ListViewForTests(s.MultipleCategory);
    left->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return focusIn(left); }, 60000)) << keysAt();
    Pump(30);

    ChooseMenuCommand("ShowStudents");
    QMdiSubWindow* front = subWindowOf(Students());
    ASSERT_TRUE(WaitUntil([&] { return area()->activeSubWindow() == front; }, 60000));
    Students().Print.setFocus(Qt::TabFocusReason);
    front->move(area()->viewport()->width() - 40, area()->viewport()->height() - 30);
    Pump(50);

    QTest::mouseClick(clicked->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    ASSERT_TRUE(WaitUntil([&] { return area()->activeSubWindow() == subWindowOf(s); }, 60000)) << keysAt();
    Pump(150);
    EXPECT_TRUE(focusIn(clicked)) << keysAt();
    everyWindowNormal();
}

} // namespace
