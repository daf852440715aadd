// The windows as the organiser meets them inside the frame: each opened through its menu
// command or the button that shows it, at its own size, wholly inside the frame's visible
// area and in front; a window shown modally keeps the rest of the frame from taking input. A
// picture of the whole frame is taken of each, beside the build (build/tests/screens).

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/WelcomeWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "imports/TextFileImportWindow.h"
#include "judging/ChatsworthPortWindow.h"
#include "judging/CorrectionDialogs.h"
#include "judging/JudgeWindow.h"
#include "mail/EmailResultsWindow.h"
#include "mail/SendMailWindowClass.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "platform/Menu.h"
#include "platform/core/Files.h"
#include "printing/IDsTimesWindow.h"
#include "printing/TwoOrThreeWindow.h"
#include "results/FilterResultsWindow.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorAddRecordWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/FindAStudentWindow.h"
#include "roster/SecondarySortWindow.h"
#include "roster/StudentsWindow.h"
#include "rostertools/RemoveDuplicatesWindow.h"
#include "schedule/CardLinkWindow.h"
#include "schedule/MyTimeScheduleWindow.h"
#include "schedule/TimeBySequenceWindow.h"
#include "scoring/AdjustScoreWindow.h"
#include "scoring/JudgedWindow.h"
#include "scoring/StatisticsWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/FileExistsWindow.h"
#include "setup/SetupErrorWindow.h"
#include "setup/SetupWindow.h"
#include "datafile/FileDtsWindow.h"
#include "support/AppFixture.h"
#include "support/FullEvent.h"
#include "support/RealKeys.h"
#include "support/Screens.h"
#include "support/headless/EventWait.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <set>
#include <memory>

namespace {

class FrameTest : public AppTest {
protected:
    QMdiArea* area() const { return App().frame()->area(); }

    static QMdiSubWindow* subWindowOf(Window& w) { return qobject_cast<QMdiSubWindow*>(w.parentWidget()); }

    // A window of its own is placed by the window manager when it gets to mapping it (on a busy
    // desktop, a while after it was shown); until then its place is not yet its own. True once
    // it is mapped and shown (within a bound).
    static bool placedByTheWindowManager(QWidget& w)
    {
        return WaitUntil([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }, 60000);
    }

    // A small event to work on: three rooms of three judges, six students of whom every second
    // one is judged. The welcome window is gone, as it is once the organiser works, and the frame
    // fills the screen: a desktop's window manager maximises it in its own time, and until it
    // has, the frame's area is smaller than the one the organiser places windows in.
    static void buildEvent()
    {
        BuildFullEvent(FullEventSize{.rooms = 3, .judges = 3, .directors = 2, .plainStudents = 6, .linkGroups = 0,
                                     .primaryCategories = 0, .scoreLines = 3, .judgedEvery = 2});
        Welcome().close();
        QWidget* frame = App().frame();
        EXPECT_TRUE(WaitUntil([&] {
            return frame->windowHandle() && frame->screen() &&
                   frame->windowHandle()->frameGeometry().width() >= frame->screen()->availableGeometry().width();
        }, 60000)) << "the window manager did not maximise the frame";
    }

    // A student of the roster without a judged card.
    static QString unjudgedId()
    {
        const ListBox& roster = Students().StudentList;
        const ListBox& judged = Judged().JudgedList;
        for (int r = 0; r < roster.rowCount(); ++r) {
            const QString id = roster.cell(r, StudentCol::ID);
            bool found = false;
            for (int j = 0; j < judged.rowCount() && !found; ++j) found = judged.cell(j, JudgedCol::ID) == id;
            if (!found) return id;
        }
        ADD_FAILURE() << "every student is judged";
        return {};
    }

    void choose(const char* command)
    {
        MenuItem* item = App().menuBar().find(QString::fromLatin1(command));
        ASSERT_NE(item, nullptr) << command;
        App().menuBar().choose(*item);
    }

    // The frame with every window of its own on top of it, as the screen shows them.
    void picture(const QString& name) { EXPECT_FALSE(SaveScreen(QStringLiteral("frame-") + name).isEmpty()) << name.toStdString(); }

    // Expects a modal dialog of that class: it shows whole, modal and in front; its picture is
    // taken and `close` pushes the button that ends it. The flag tells that it came.
    std::shared_ptr<bool> expectModalDialog(const QString& className, std::function<QWidget*()> close)
    {
        auto came = std::make_shared<bool>(false);
        dialogs().onModal(className, [this, came, className, close](Window& w) {
            *came = true;
            expectShownWhole(w);
            EXPECT_EQ(QApplication::activeModalWidget(), &w);
            picture(QStringLiteral("modal-") + className.toLower());
            QTest::mouseClick(close(), Qt::LeftButton);
        });
        return came;
    }

    // The window shows whole at least at its design size, inside the frame's visible area (or
    // the frame itself for a dialog), in front of every other window.
    void expectShownWhole(Window& w)
    {
        SCOPED_TRACE(w.className().toStdString());
        Pump(20);
        ASSERT_TRUE(w.isVisible());
        EXPECT_GE(w.width(), w.minimumWidth());
        EXPECT_GE(w.height(), w.minimumHeight());
        // A document window shown modally is a dialog of its own, as a dialog window is.
        if (w.kind() == Window::Kind::Document && !w.isModalShowing()) {
            QMdiSubWindow* sub = subWindowOf(w);
            ASSERT_NE(sub, nullptr);
            ASSERT_TRUE(sub->isVisible());
            // The sub-window holds the whole window: nothing is cut off by its frame.
            EXPECT_TRUE(sub->rect().contains(QRect(w.mapTo(sub, QPoint(0, 0)), w.size())));
            EXPECT_TRUE(area()->viewport()->rect().contains(sub->geometry()))
                << "sub-window at " << sub->geometry().x() << "," << sub->geometry().y() << " size "
                << sub->width() << "x" << sub->height();
            EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == sub; }));
            EXPECT_EQ(area()->subWindowList(QMdiArea::StackingOrder).last(), sub);
        } else {
            ASSERT_TRUE(placedByTheWindowManager(w));
            EXPECT_TRUE(App().frame()->geometry().contains(w.geometry()));
            // A window manager activates it when it gets to it.
            EXPECT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &w; }));
        }
        EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &w; }));
    }

    // The window stands, not maximised, wholly inside the area: at that place and size, or, when
    // none is given, at least at its design size.
    void expectAtItsSize(Window& w, const QRect& place, const QSize& design = {})
    {
        SCOPED_TRACE(w.className().toStdString());
        Pump(20);
        QMdiSubWindow* sub = subWindowOf(w);
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->isVisible());
        EXPECT_FALSE(sub->isMaximized());
        if (place.isValid()) EXPECT_EQ(sub->geometry(), place);
        if (design.isValid()) {
            EXPECT_GE(w.width(), design.width());
            EXPECT_GE(w.height(), design.height());
        }
        EXPECT_TRUE(sub->rect().contains(QRect(w.mapTo(sub, QPoint(0, 0)), w.size())));
        EXPECT_TRUE(area()->viewport()->rect().contains(sub->geometry()))
            << "sub-window at " << sub->x() << "," << sub->y() << " size " << sub->width() << "x" << sub->height();
    }

    // A click at the control's centre reaches it: nothing covers it in the area.
    void expectReachable(QWidget& control)
    {
        SCOPED_TRACE(control.objectName().toStdString());
        const QPoint centre = control.mapTo(area()->viewport(), control.rect().center());
        ASSERT_TRUE(area()->viewport()->rect().contains(centre)) << "out of sight";
        QWidget* hit = area()->viewport()->childAt(centre);
        EXPECT_TRUE(hit && (hit == &control || control.isAncestorOf(hit)))
            << "a click there lands on " << (hit ? hit->objectName().toStdString() : std::string("nothing"));
    }

    // Results at its design size, 850 by 635.
    static constexpr QSize kResultsDesign{850, 635};
};

TEST_F(FrameTest, EveryWindowOfTheMenusOpensWholeInsideTheFrameAndInFront)
{
    // The welcome window stays up meanwhile, as when the organiser first starts the program.
    Welcome().Stay.setValue(true);
    Welcome().Timer1.setMode(Timer::Mode::Off);
    picture(QStringLiteral("00-start"));
    const char* commands[][2] = {
        {"SetupData", "Setup"},           {"DirectorData", "Director"},   {"ShowStudents", "Students"},
        {"Stats", "Statistics"},          {"ViewJudge", "Judge"},         {"JudgedShow", "Judged"},
        {"ViewResults", "Results"},       {"ViewPrintWindow", "PrintResults"},
        {"ViewStudentLinks", "Links"},    {"ViewSMTP", "SendMailWindow"}, {"ViewWelcome", "Welcome"},
        {"ViewRecentFiles", "RecentFiles"}, {"ViewFileDates", "FileDts"},
        {"ToolsSetChatsworthPort", "ChatsworthPort"}, {"About", "AboutWindow"},
    };
    int n = 1;
    for (const auto& [command, className] : commands) {
        MenuItem* item = App().menuBar().find(QString::fromLatin1(command));
        ASSERT_NE(item, nullptr) << command;
        // A window made before and not shown yet comes up at its design size, whatever it
        // allows from then on.
        QSize design;
        for (Window* w : Window::openWindows())
            if (w->className() == QString::fromLatin1(className) && !w->visible()) design = w->minimumSize();
        if (QString::fromLatin1(className) == QLatin1String("SendMailWindow")) {
            // The settings come up modally over the window in front.
            bool came = false;
            dialogs().onModal(QString::fromLatin1(className), [&](Window& w) {
                came = true;
                expectShownWhole(w);
                picture(QStringLiteral("%1-%2").arg(n, 2, 10, QLatin1Char('0')).arg(QString::fromLatin1(className)));
                w.hide();
            });
            App().menuBar().choose(*item);
            EXPECT_TRUE(came) << command;
            ++n;
            continue;
        }
        App().menuBar().choose(*item);
        ASSERT_TRUE(WaitForFocus([&] {
            return Window::frontWindow() && Window::frontWindow()->className() == QString::fromLatin1(className);
        })) << command;
        Window* front = Window::frontWindow();
        expectShownWhole(*front);
        if (design.isValid()) {
            EXPECT_GE(front->width(), design.width()) << command;
            EXPECT_GE(front->height(), design.height()) << command;
        }
        // No window hides another one exactly.
        if (QMdiSubWindow* sub = subWindowOf(*front)) {
            for (QMdiSubWindow* other : area()->subWindowList())
                if (other != sub && other->isVisible())
                    EXPECT_NE(other->pos(), sub->pos()) << command << " covers " << other->windowTitle().toStdString();
        }
        picture(QStringLiteral("%1-%2").arg(n++, 2, 10, QLatin1Char('0')).arg(QString::fromLatin1(className)));
        // The welcome window goes meanwhile, as its timer has it.
        if (n == 3) Welcome().close();
    }
}

TEST_F(FrameTest, SetupsButtonsShowTheirWindowsWhole)
{
    SetupWindow& s = ::Setup();
    App().menuBar().choose(*App().menuBar().find(QStringLiteral("SetupData")));
    expectShownWhole(s);
    const QRect next = QRect(s.Next2.mapTo(area()->viewport(), QPoint(0, 0)), s.Next2.size());
    EXPECT_TRUE(area()->viewport()->rect().contains(next)) << "Next is out of sight";

    // Scoring page: Rank Tiebreakers.
    s.TabNum.setText(QString::number(SetupWindow::Scoring));
    s.TabPanel1.setValue(SetupWindow::Scoring);
    QTest::mouseClick(&s.RankTieBrk, Qt::LeftButton);
    ASSERT_TRUE(WaitForFocus([] {
        return Window::frontWindow() && Window::frontWindow()->className() == QStringLiteral("RankTieBreakers");
    }));
    expectShownWhole(*Window::frontWindow());
    picture(QStringLiteral("setup-ranktiebreakers"));

    // Categories page: Show Links.
    s.TabNum.setText(QString::number(SetupWindow::Categories));
    s.TabPanel1.setValue(SetupWindow::Categories);
    s.show();
    QTest::mouseClick(&s.ShowLinks, Qt::LeftButton);
    ASSERT_TRUE(WaitForFocus([] {
        return Window::frontWindow() && Window::frontWindow()->className() == QStringLiteral("AllLinks");
    }));
    expectShownWhole(*Window::frontWindow());
    picture(QStringLiteral("setup-alllinks"));
}

TEST_F(FrameTest, ModalWindowsOpenWholeInFrontAndBlockSetup)
{
    SetupWindow& s = ::Setup();
    App().menuBar().choose(*App().menuBar().find(QStringLiteral("SetupData")));
    s.TabNum.setText(QString::number(SetupWindow::Categories));
    s.TabPanel1.setValue(SetupWindow::Categories);
    // An active, named category to link and to write into the companion file.
    s.Category.setCellCheck(3, 3, true);
    s.Category.setCell(3, 4, QStringLiteral("1"));
    s.Groups.setCell(0, 1, QStringLiteral("Spring Honors"));
    s.Groups.setCell(1, 1, QStringLiteral("Honor Band"));

    // The companion file's settings, through the button on the Categories page. While it
    // shows, Setup takes no clicks and no keys, the menus run nothing, and it stays in front.
    bool companionDriven = false;
    dialogs().onModal(QStringLiteral("CompanionFile"), [&](Window& w) {
        companionDriven = true;
        expectShownWhole(w);
        // The two lists show their headings, so that directors and students can be told apart.
        for (ListBox* l : {&CompanionFile().DirectorInput, &CompanionFile().StudentInput}) {
            QTableView* view = ListViewForTests(*l);
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(view->horizontalHeader()->isVisible()) << l->name().toStdString();
        }
        picture(QStringLiteral("modal-companionfile"));
        const int page = s.TabPanel1.value();
        QTest::mouseClick(&s.Next2, Qt::LeftButton);
        QTest::mouseClick(s.TabPanel1.tabBar(), Qt::LeftButton, {},
                          s.TabPanel1.tabBar()->tabRect(SetupWindow::Scoring).center());
        s.AddACategory.setFocus();
        QTest::keyClick(&s.AddACategory, Qt::Key_Space);
        EXPECT_EQ(s.TabPanel1.value(), page);
        EXPECT_EQ(s.Category.rowCount(), 34) << "a category was added beside the modal window";
        App().menuBar().choose(*App().menuBar().find(QStringLiteral("ShowStudents")));
        QTest::mouseClick(subWindowOf(s), Qt::LeftButton, {}, QPoint(200, 10));  // Setup's title bar
        // A window that code shows meanwhile goes behind it.
        Students().show();
        Pump(20);
        EXPECT_EQ(QApplication::activeModalWidget(), &w);
        EXPECT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &w; }));
        EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &w; }));
        // The window itself takes input.
        QTest::keyClicks(&CompanionFile().EventCode, QStringLiteral("SPRG"));
        EXPECT_EQ(CompanionFile().EventCode.text(), QStringLiteral("SPRG"));
        QTest::mouseClick(&CompanionFile().Abort, Qt::LeftButton);
    });
    QTest::mouseClick(&s.SaveCategoriesAsText, Qt::LeftButton);
    EXPECT_TRUE(companionDriven);
    EXPECT_FALSE(Window::documentModalShowing());
    // Once it is done, Setup takes input again.
    QTest::mouseClick(&s.AddACategory, Qt::LeftButton);
    EXPECT_EQ(s.Category.rowCount(), 35);
    s.Category.removeRow(34);

    // The overwrite-or-append question, when the file is already on the desktop.
    {
        QFile existing(QDir(DesktopFolder()).filePath(QStringLiteral("Categories.txt")));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("an older file\n");
    }
    dialogs().onModal(QStringLiteral("CompanionFile"), [&](Window&) {
        CompanionFile().ServeDir.setText(QStringLiteral("REGION5"));
        CompanionFile().EmailAddress.setText(QStringLiteral("office@region5.org"));
        QTest::mouseClick(&CompanionFile().PushButton1, Qt::LeftButton);
    });
    const auto exists = expectModalDialog(QStringLiteral("FileExists"), [] { return &FileExists().Abort; });
    QTest::mouseClick(&s.SaveCategoriesAsText, Qt::LeftButton);
    EXPECT_TRUE(*exists);
    QFile::remove(QDir(DesktopFolder()).filePath(QStringLiteral("Categories.txt")));

    // Card Link, through a double-click on an active category.
    const auto link = expectModalDialog(QStringLiteral("CardLink"), [] { return &CardLink().Close2; });
    QTableView* categories = ListViewForTests(s.Category);
    ASSERT_NE(categories, nullptr);
    s.Category.setListIndex(3);  // scrolled into sight
    const QRect flute = categories->visualRect(s.Category.index(3, 6));
    ASSERT_TRUE(categories->viewport()->rect().contains(flute.center()));
    QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, flute.center());
    QTest::mouseDClick(categories->viewport(), Qt::LeftButton, {}, flute.center());
    EXPECT_TRUE(*link);

    // The set-up errors, through Done on the Scoring page with nothing defined.
    s.TabNum.setText(QString::number(SetupWindow::Scoring));
    s.TabPanel1.setValue(SetupWindow::Scoring);
    s.Next2.setCaption(QStringLiteral("Done"));
    const auto errors = expectModalDialog(QStringLiteral("SetupError"), [] { return &SetupError().CloseIt; });
    QTest::mouseClick(&s.Next2, Qt::LeftButton);
    EXPECT_TRUE(*errors);
}

TEST_F(FrameTest, ClosingAWindowAtTheRightEdgeLeavesTheAreaUnscrolled)
{
    App().menuBar().choose(*App().menuBar().find(QStringLiteral("ShowStudents")));
    ASSERT_TRUE(WaitForFocus([] { return Window::frontWindow() == &Students(); }));
    Window* students = Window::frontWindow();
    QMdiSubWindow* sub = subWindowOf(*students);
    ASSERT_NE(sub, nullptr);
    // The organiser drags it half out at the right and scrolls the area to see its edge.
    sub->move(area()->viewport()->width() - sub->width() / 2, 20);
    Pump(20);
    QScrollBar* bar = area()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    Pump(20);
    ASSERT_LT(subWindowOf(Welcome())->x(), 0);

    // Its close box: the area scrolls back, and the welcome window is where it was.
    sub->close();
    Pump(20);
    EXPECT_FALSE(students->visible());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(subWindowOf(Welcome())->pos(), QPoint(0, 0));
}

// A window shown over another one, as a dialog, comes up at its own size inside the frame and in
// front of it, never maximised, whether its opener is maximised or not; when it is done its
// opener is in front again with the size, state and place it had.
TEST_F(FrameTest, DialogsComeUpAtTheirOwnSizeAndLeaveTheirOpenerAsItWas)
{
    buildEvent();
    const QString id = unjudgedId();
    auto hide = [](Window& w) { w.hide(); };
    struct Case {
        QString className;
        std::function<Window&()> opener;
        std::function<void()> open;       // what the organiser does to bring it up
        std::function<void(Window&)> end;  // what ends it
        bool modal = true;
    };
    const std::vector<Case> cases = {
        // A raw score out of range, accepted from the keyboard.
        {"KeyboardError", [] () -> Window& { return Judge(); },
         [&] {
             Judge().ID.setText(id);
             Judge().Go.push();
             for (int j = 1; j <= 3; ++j)
                 for (int k = 0; k < 3; ++k) Judge().Scores.setCell(k, GridCol::raw(j), j == 2 && k == 1 ? "0" : "20");
             Judge().AcceptScores.push();
         },
         [](Window& w) { static_cast<KeyboardErrorWindow&>(w).Abort.push(); }},
        {"CardMarkingError", [] () -> Window& { return Judge(); }, [] { CardMarkingError().showModal(); }, hide},
        {"AdjustScore", [] () -> Window& { return Judge(); }, [] { AdjustScore().showModal(); }, hide},
        {"ChatsworthPort", [] () -> Window& { return Judge(); }, [] { ChatsworthPort().showModal(); }, hide},
        // File > Print with the results in front.
        {"PrintResults", [] () -> Window& { return Results(); }, [this] { choose("FilePrint"); },
         [](Window& w) { static_cast<PrintResultsWindow&>(w).Abort.push(); }},
        {"EmailResults", [] () -> Window& { return Results(); }, [] { EmailResults().showModal(); }, hide},
        {"SendMailWindow", [] () -> Window& { return Results(); }, [] { SendMailWindow().showModal(); }, hide},
        // File > Print with the roster in front: a list, with its choices.
        {"IDsTimes", [] () -> Window& { return Students(); },
         [this] {
             dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
             dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("No"));
             choose("FilePrint");
         },
         [](Window& w) { static_cast<IDsTimesWindow&>(w).AbortOperation.push(); }},
        {"TwoOrThree", [] () -> Window& { return Students(); }, [] { TwoOrThree().showModal(); }, hide},
        {"SecondarySort", [] () -> Window& { return Students(); }, [] { SecondarySort().showModal(); }, hide},
        {"RemoveDuplicates", [] () -> Window& { return Students(); }, [] { RemoveDuplicates().showModal(); }, hide},
        {"MyTimeSchedule", [] () -> Window& { return Students(); }, [] { Students().UseMyTimes_Action(); }, hide},
        {"TimeBySequence", [] () -> Window& { return Students(); }, [] { TimeBySequence().show(); }, hide, false},
        {"TextFileImport", [] () -> Window& { return Students(); }, [] { TextFileImport().showModal(); }, hide},
        {"DirectorAddRecord", [] () -> Window& { return Director(); }, [] { Director().Add_Action(); }, hide},
        {"CompanionFile", [] () -> Window& { return ::Setup(); }, [] { CompanionFile().showModal(); }, hide},
        {"FileExists", [] () -> Window& { return ::Setup(); }, [] { FileExists().showModal(); }, hide},
        {"CardLink", [] () -> Window& { return ::Setup(); }, [] { CardLink().showModal(); }, hide},
        {"SetupError", [] () -> Window& { return ::Setup(); }, [] { SetupError().showModal(); }, hide},
    };
    for (const Case& c : cases) {
        for (const bool maximised : {false, true}) {
            SCOPED_TRACE(c.className.toStdString() + (maximised ? " over a maximised opener" : " over a normal opener"));
            Window& opener = c.opener();
            opener.show();
            QMdiSubWindow* sub = subWindowOf(opener);
            ASSERT_NE(sub, nullptr);
            if (maximised) sub->showMaximized();
            Pump(20);
            ASSERT_EQ(sub->isMaximized(), maximised);
            const QRect place = sub->geometry();

            bool came = false;
            auto check = [&](Window& w) {
                came = true;
                Pump(20);
                ASSERT_TRUE(w.isVisible());
                // A window of its own on a desktop: the window manager's word on its size can come
                // after the program's own (on a busy computer, one it answered before the program
                // asked for the design size), and the size it settles at is the one met.
                EXPECT_TRUE(WaitUntil([&] { return w.size() == w.minimumSize(); }, 60000))
                    << "not its design size: " << w.width() << "x" << w.height();
                if (QMdiSubWindow* own = subWindowOf(w)) {
                    EXPECT_FALSE(own->isMaximized());
                    EXPECT_TRUE(area()->viewport()->rect().contains(own->geometry()));
                    EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == own; }));
                } else {
                    ASSERT_TRUE(placedByTheWindowManager(w));
                    EXPECT_TRUE(App().frame()->geometry().contains(w.geometry()));
                }
                EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &w; }));
                // It is the active window, with the focus in it: what the organiser types goes there.
                EXPECT_TRUE(WaitForFocus([&] {
                    QWidget* focus = QApplication::focusWidget();
                    return QApplication::activeWindow() == w.window() && focus && w.isAncestorOf(focus);
                })) << "the focus is in "
                          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                          : std::string("nothing"));
                // The opener waits behind it as it was.
                EXPECT_EQ(sub->isMaximized(), maximised);
                EXPECT_EQ(sub->geometry(), place);
                if (maximised) picture(QStringLiteral("over-maximised-") + c.className.toLower());
                c.end(w);
            };
            if (c.modal) {
                dialogs().onModal(c.className, check);
                c.open();
            } else {
                c.open();
                ASSERT_TRUE(WaitForFocus([&] { return Window::frontWindow() && Window::frontWindow()->className() == c.className; }));
                Window* front = Window::frontWindow();
                check(*front);
            }
            EXPECT_TRUE(came);
            Pump(20);
            // Once a modal window is done, the frame is active again (after a window that is not
            // modal, that is the window manager's choice).
            if (c.modal) EXPECT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
            EXPECT_EQ(sub->isMaximized(), maximised);
            EXPECT_EQ(sub->geometry(), place);
            EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == sub; }));
            EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &opener; }));
            if (maximised) sub->showNormal();
            Pump(20);
        }
    }
}

// File > Print prints the window the organiser sees in front and active, however it got there.
TEST_F(FrameTest, FilePrintPrintsTheWindowInFront)
{
    buildEvent();
    Director().show();
    Students().show();
    Results().show();
    Judge().show();
    Pump(20);
    const auto printsRoster = [this] {
        dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("Cancel"));
        choose("FilePrint");
        EXPECT_EQ(dialogs().pending(), 0) << "the roster was not the print target";
    };
    int resultsDialogs = 0;
    dialogs().onModal(QStringLiteral("PrintResults"), [&](Window& w) {
        ++resultsDialogs;
        // The organiser answers it once it is up: on a desktop, once the window manager has
        // activated it.
        EXPECT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == w.window(); }));
        static_cast<PrintResultsWindow&>(w).Abort.push();
    });

    // The area's own activation.
    area()->setActiveSubWindow(subWindowOf(Students()));
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Students(); }));
    printsRoster();

    // A click on a window's title bar.
    QTest::mouseClick(subWindowOf(Results()), Qt::LeftButton, {}, QPoint(200, 10));
    Pump(20);
    EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(Results()); }));
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Results(); }));
    // Print Results is a window of its own: once it is gone the frame is active again (on a
    // desktop when the window manager gets to it), and the organiser goes on from there.
    const auto frameActive = [] { return WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }); };
    choose("FilePrint");
    EXPECT_EQ(resultsDialogs, 1);
    // Once Print Results is gone, the results are in front again, and print again.
    EXPECT_TRUE(frameActive());
    Pump(20);
    EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(Results()); }));
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Results(); }));
    choose("FilePrint");
    EXPECT_EQ(resultsDialogs, 2);
    EXPECT_TRUE(frameActive());

    // A click inside a window.
    QTableView* roster = ListViewForTests(Students().StudentList);
    ASSERT_NE(roster, nullptr);
    QTest::mouseClick(roster->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    Pump(20);
    EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(Students()); }));
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Students(); }));
    printsRoster();

    // The View menu.
    choose("ViewJudge");
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Judge(); }));
    dialogs().answer(QStringLiteral("No printing files available."));
    choose("FilePrint");
    EXPECT_EQ(dialogs().pending(), 0) << "the judging station was not the print target";

    // The roster minimised by its button while in front, the results filling the area behind
    // it: the window in sight prints, not the icon.
    Results().showMaximised();
    Students().show();
    Pump(20);
    Students().minimize();
    Pump(20);
    ASSERT_TRUE(Students().isMinimised());
    choose("FilePrint");
    EXPECT_EQ(resultsDialogs, 3);
    EXPECT_TRUE(frameActive());
}

// With one window maximised every window the area shows is maximised. Whenever the area leaves
// that state (the maximised window hidden by its own button or closed, the restore button), every
// window comes back at the size and place it had before, or at its design size when it never had
// one, wholly inside the area: none is left as a strip of its title bar.
TEST_F(FrameTest, LeavingTheMaximisedStateBringsEveryWindowBackAtItsSize)
{
    buildEvent();
    choose("ShowStudents");
    QMdiSubWindow* students = subWindowOf(Students());
    ASSERT_NE(students, nullptr);
    // The organiser gives the roster a place and a size of its own, then maximises it.
    students->setGeometry(QRect(QPoint(90, 60), students->size() + QSize(40, 10)));
    Pump(20);
    const QRect studentsPlace = students->geometry();
    students->showMaximized();
    Pump(20);

    // Results and Statistics open maximised over it; Statistics' Hide button.
    choose("ViewResults");
    QMdiSubWindow* results = subWindowOf(Results());
    ASSERT_NE(results, nullptr);
    Pump(20);
    EXPECT_TRUE(results->isMaximized());
    choose("Stats");
    Pump(20);
    ASSERT_NE(subWindowOf(Statistics()), nullptr);
    EXPECT_TRUE(subWindowOf(Statistics())->isMaximized());
    QTest::mouseClick(&Statistics().HideStatistics, Qt::LeftButton);
    EXPECT_FALSE(Statistics().visible());
    expectAtItsSize(Students(), studentsPlace);
    expectAtItsSize(Results(), {}, kResultsDesign);
    expectReachable(Results().PushButton1);
    picture(QStringLiteral("maximised-statistics-hidden"));
    const QRect resultsPlace = results->geometry();
    // Called up again, Statistics comes at its own size too.
    choose("Stats");
    expectAtItsSize(Statistics(), {}, Statistics().designSize());
    expectAtItsSize(Results(), resultsPlace);
    QTest::mouseClick(&Statistics().HideStatistics, Qt::LeftButton);

    // Maximised again, and Results' restore button.
    results->showMaximized();
    choose("ShowStudents");
    Pump(20);
    EXPECT_TRUE(students->isMaximized());
    choose("ViewResults");
    Pump(20);
    EXPECT_TRUE(results->isMaximized());
    results->showNormal();
    expectAtItsSize(Results(), resultsPlace);
    expectAtItsSize(Students(), studentsPlace);

    // Maximised again, and a window opened maximised over them closed by its close box.
    students->showMaximized();
    choose("ViewWelcome");
    Pump(20);
    ASSERT_NE(subWindowOf(Welcome()), nullptr);
    EXPECT_TRUE(subWindowOf(Welcome())->isMaximized());
    subWindowOf(Welcome())->close();
    expectAtItsSize(Students(), studentsPlace);
    expectAtItsSize(Results(), resultsPlace);
}

// The grade filter over maximised windows: its window is never maximised. It stands at its design
// size where it leaves the results' list in sight, and the Results window stays in sight and
// usable for as long as the filter is on; turning the filter off puts every window back as it
// was, maximised.
TEST_F(FrameTest, TheGradeFilterOverMaximisedWindowsLeavesTheResultsInSight)
{
    buildEvent();
    choose("ShowStudents");
    subWindowOf(Students())->showMaximized();
    choose("ViewResults");
    QMdiSubWindow* results = subWindowOf(Results());
    ASSERT_NE(results, nullptr);
    Pump(20);
    ASSERT_TRUE(results->isMaximized());
    ASSERT_GT(Results().rList.rowCount(), 0);
    const QString grade = Results().rList.cell(0, ResultsCol::School).right(2);

    QTest::mouseClick(&Results().FilterResultsWdw, Qt::LeftButton);
    FilterResultsWindow& f = FilterResults();
    const auto filterStands = [&] {
        SCOPED_TRACE("filter window");
        expectAtItsSize(f, {}, QSize(332, 345));
        EXPECT_EQ(f.size(), QSize(332, 345));
        QMdiSubWindow* own = subWindowOf(f);
        ASSERT_NE(own, nullptr);
        const QTableView* view = ListViewForTests(Results().rList);
        ASSERT_NE(view, nullptr);
        const QRect list(view->mapTo(area()->viewport(), QPoint(0, 0)), view->size());
        const auto rect = [](const QRect& r) {
            return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                   std::to_string(r.height());
        };
        EXPECT_FALSE(own->geometry().intersects(list))
            << "the filter window covers the results' list: it stands at " << rect(own->geometry())
            << ", the list at " << rect(list) << ", the results at " << rect(results->geometry())
            << (results->isMaximized() ? " maximised" : " not maximised");
    };
    const auto resultsUsable = [&] {
        SCOPED_TRACE("results");
        ASSERT_TRUE(Results().visible());
        ASSERT_TRUE(results->isVisible());
        EXPECT_TRUE(area()->viewport()->rect().contains(results->geometry()));
        for (QWidget* c : std::initializer_list<QWidget*>{&Results().SortGroups, &Results().PushButton1,
                                                          &Results().FindThis})
            expectReachable(*c);
        QTableView* list = ListViewForTests(Results().rList);
        ASSERT_NE(list, nullptr);
        expectReachable(*list->viewport());
    };
    filterStands();
    resultsUsable();
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &f; }));
    picture(QStringLiteral("maximised-filter-open"));

    QTest::keyClicks(&f.GradesToTrans, grade);
    QTest::mouseClick(&f.ActivateFilter, Qt::LeftButton);
    ASSERT_TRUE(App().FilterOpen);
    EXPECT_FALSE(Students().visible());
    filterStands();
    resultsUsable();
    picture(QStringLiteral("maximised-filter-on"));

    // The results are worked on: a click in the list brings them to the front, and the filter
    // window stays at its size beside them.
    QTableView* list = ListViewForTests(Results().rList);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
    Pump(20);
    EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == results; }));
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Results(); }));
    filterStands();
    resultsUsable();
    // Ctrl+Tab goes from one window to the other and back.
    const auto ctrlTab = [] {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, Qt::Key_Tab, Qt::ControlModifier);
        Pump(20);
    };
    ctrlTab();
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &f; }));
    filterStands();
    ctrlTab();
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Results(); }));
    filterStands();
    resultsUsable();

    // What the filter leaves on the menus works: View > File Dates shows its window in front;
    // once it is closed the results are there again.
    App().menuBar().refreshEnabled();
    EXPECT_FALSE(App().menuBar().find(QStringLiteral("ViewResults"))->enabled());
    ASSERT_TRUE(App().menuBar().find(QStringLiteral("ViewFileDates"))->enabled());
    choose("ViewFileDates");
    Pump(20);
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &FileDts(); }));
    QTest::mouseClick(&FileDts().CloseMe, Qt::LeftButton);
    Pump(20);
    EXPECT_FALSE(FileDts().visible());
    filterStands();
    resultsUsable();

    // Turned off: every window as it was, the results maximised in front.
    QTest::mouseClick(&f.ActivateFilter, Qt::LeftButton);
    Pump(20);
    EXPECT_FALSE(App().FilterOpen);
    EXPECT_TRUE(Students().visible());
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Results(); }));
    EXPECT_TRUE(results->isMaximized());
    EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == results; }));
    picture(QStringLiteral("maximised-filter-off"));
}

// A window of a fixed size shown while the others are maximised (the judging station) keeps its
// controls at the top left, where they stand at its own size.
TEST_F(FrameTest, AFixedSizeWindowShownMaximisedKeepsItsControlsAtTheTopLeft)
{
    buildEvent();
    choose("ShowStudents");
    subWindowOf(Students())->showMaximized();
    choose("ViewJudge");
    QMdiSubWindow* station = subWindowOf(Judge());
    ASSERT_NE(station, nullptr);
    Pump(20);
    ASSERT_TRUE(station->isMaximized());
    const QPoint at = Judge().mapTo(area()->viewport(), QPoint(0, 0));
    EXPECT_LE(at.x(), 8) << "the station stands " << at.x() << " px in from the left";
    EXPECT_LE(at.y(), 8) << "the station stands " << at.y() << " px below the menu bar";
    EXPECT_EQ(Judge().ID.mapTo(area()->viewport(), QPoint(0, 0)), at + Judge().ID.pos());
    expectReachable(Judge().ID);
    picture(QStringLiteral("maximised-judge"));
}

// A window opened from a window shown modally (the SMTP settings from the e-mail window, moved
// aside by the organiser) stands over that window and belongs to it, so the desktop keeps it
// above the window that waits for it; when it is done, its opener is active again with the focus
// in it, and the frame only once the opener is done as well.
TEST_F(FrameTest, AWindowOpenedFromAModalWindowStandsOverItsOpenerAndGivesItBackTheFocus)
{
    buildEvent();
    Results().show();
    Pump(20);
    const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    bool emailCame = false;
    bool smtpCame = false;
    dialogs().onModal(QStringLiteral("SendMailWindow"), [&](Window& smtp) {
        smtpCame = true;
        Window& email = EmailResults();
        EXPECT_TRUE(WaitForFocus([&] {
            QWidget* focus = QApplication::focusWidget();
            return QApplication::activeWindow() == &smtp && focus && smtp.isAncestorOf(focus);
        })) << "the SMTP settings are not the active window";
        EXPECT_EQ(QApplication::activeModalWidget(), &smtp);
        EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &smtp; }));
        ASSERT_NE(smtp.windowHandle(), nullptr);
        EXPECT_EQ(smtp.windowHandle()->transientParent(), email.windowHandle()) << "it does not belong to its opener";
        // Centred over its opener, wholly on the frame, once the window manager has placed it:
        // where the desktop has it with its frame now (the widget's own figure for its frame is
        // taken once, maybe while the window manager was still framing it).
        const auto outer = [](const QWidget& w) { return w.windowHandle()->frameGeometry(); };
        const auto off = [&] { return outer(smtp).center() - onScreen(&email).center(); };
        EXPECT_TRUE(WaitUntil([&] { return off().manhattanLength() <= 2; }, 60000))
            << "centred " << off().x() << "," << off().y() << " away from its opener; it stands at "
            << outer(smtp).x() << "," << outer(smtp).y() << " at a size of " << outer(smtp).width() << "x"
            << outer(smtp).height();
        EXPECT_TRUE(onScreen(&email).contains(onScreen(&smtp)));
        EXPECT_TRUE(outer(*App().frame()).contains(outer(smtp)));
        picture(QStringLiteral("modal-from-modal-smtp"));
        QTest::mouseClick(&SendMailWindow().Close, Qt::LeftButton);
    });
    dialogs().onModal(QStringLiteral("EmailResults"), [&](Window& email) {
        emailCame = true;
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &email; }));
        // The organiser moves it aside, to the frame's lower right corner.
        const QRect frame = App().frame()->geometry();
        const QPoint aside = frame.bottomRight() - QPoint(email.frameGeometry().width(), email.frameGeometry().height()) +
                             QPoint(1, 1);
        email.move(aside);
        // Moved once the window manager has moved it: the widget's own figure says so at once.
        ASSERT_TRUE(WaitUntil([&] { return (email.windowHandle()->frameGeometry().topLeft() - aside).manhattanLength() <= 2; },
                              60000))
            << "the window manager left it at " << email.windowHandle()->frameGeometry().x() << ","
            << email.windowHandle()->frameGeometry().y();
        QTest::mouseClick(&EmailResults().ChangeSMTP, Qt::LeftButton);
        EXPECT_TRUE(smtpCame);
        // Back in the e-mail window, active with the focus in it: what is typed goes there.
        EXPECT_TRUE(WaitForFocus([&] {
            QWidget* focus = QApplication::focusWidget();
            return QApplication::activeWindow() == &email && focus && email.isAncestorOf(focus);
        })) << "the active window is "
                  << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                                   : std::string("none"));
        EXPECT_EQ(QApplication::activeModalWidget(), &email);
        EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &email; }));
        QTest::mouseClick(&EmailResults().Close11, Qt::LeftButton);
    });
    QTest::mouseClick(&Results().EmailResultsBtn, Qt::LeftButton);
    EXPECT_TRUE(emailCame);
    EXPECT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Results(); }));
    EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(Results()); }));
}

// Keeps the window manager's focus changes (X11 FocusIn and FocusOut) from reaching Qt while it
// lives: as when Qt misses its windows' activations.
class FocusChangesUnheard : public QAbstractNativeEventFilter {
public:
    FocusChangesUnheard() { qApp->installNativeEventFilter(this); }
    ~FocusChangesUnheard() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        // An X11 event's first byte is its code; its top bit tells one a program sent (the program
        // telling Qt itself where the keyboard is), which is no change of the window manager's.
        const int code = *static_cast<const unsigned char*>(message);
        return code == kFocusIn || code == kFocusOut;
    }

private:
    static constexpr int kFocusIn = 9;
    static constexpr int kFocusOut = 10;
};

// When a modal window goes, the window under it is the active one again, with the focus where it
// was, even when Qt never hears of that from the window manager (it activated the opener while the
// modal window still blocked it, or never gave the modal window the focus at all): otherwise
// what the organiser types after the dialog goes nowhere.
TEST_F(FrameTest, AModalWindowGoneLeavesItsOpenerActiveThoughQtMissedTheActivation)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a desktop's window manager";
    buildEvent();
    Students().show();
    ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    QTableView* roster = ListViewForTests(Students().StudentList);
    ASSERT_NE(roster, nullptr);
    roster->setFocus();
    ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == roster; }));
    std::unique_ptr<FocusChangesUnheard> unheard;
    bool came = false;
    dialogs().onModal(QStringLiteral("SecondarySort"), [&](Window& w) {
        came = true;
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &w; }));
        unheard = std::make_unique<FocusChangesUnheard>();
        w.hide();
    });
    SecondarySort().showModal();
    ASSERT_TRUE(came);
    EXPECT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }))
        << "the active window is "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : std::string("none"))
        << "; Qt's focus window is "
        << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title().toStdString() : std::string("none"));
    EXPECT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == roster; }));
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Students(); }));
    unheard.reset();
}

// After Link in the card-link dialog the links overview comes up as the dialog goes: it is the
// window shown last, so it is the active one and what the organiser types goes to it, not to the
// set-up behind it. Once it is closed the set-up is in front again.
TEST_F(FrameTest, TheLinksOverviewAfterLinkIsTheActiveWindow)
{
    SetupWindow& s = ::Setup();
    choose("SetupData");
    s.TabNum.setText(QString::number(SetupWindow::Categories));
    s.TabPanel1.setValue(SetupWindow::Categories);
    for (int r : {3, 4, 5}) {
        s.Category.setCellCheck(r, CategoryCol::Active, true);
        s.Category.setCell(r, CategoryCol::Judges, QStringLiteral("1"));
    }
    s.Groups.setCell(0, 1, QStringLiteral("Spring Honors"));
    s.Groups.setCell(1, 1, QStringLiteral("Honor Band"));
    const QString primary = s.Category.cell(3, CategoryCol::Name);
    ASSERT_FALSE(primary.isEmpty());

    bool came = false;
    dialogs().onModal(QStringLiteral("CardLink"), [&](Window& w) {
        came = true;
        auto& link = static_cast<CardLinkWindow&>(w);
        // The organiser works in it once it is the active window.
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &w; }));
        ASSERT_GE(link.Links.rowCount(), 2);
        for (int i = 0; i < link.Links.rowCount(); ++i) link.Links.setSelected(i, i < 2);
        QTest::mouseClick(&link.Link, Qt::LeftButton);
    });
    QTableView* categories = ListViewForTests(s.Category);
    ASSERT_NE(categories, nullptr);
    s.Category.setListIndex(3);
    const QRect row = categories->visualRect(s.Category.index(3, CategoryCol::Name));
    QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(categories->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(came);

    QPointer<AllLinksWindow> overview = existingWindow<AllLinksWindow>();
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(overview->Links.text().startsWith(primary + QStringLiteral(" (Primary)")));
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == overview.data(); }));
    const auto activeName = [] {
        QWidget* active = QApplication::activeWindow();
        return active ? active->windowTitle().toStdString() : std::string("none");
    };
    // Active once the desktop gets to it, and it stays so: nothing hands the activation on.
    EXPECT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == overview; }))
        << "the active window is " << activeName();
    EXPECT_FALSE(WaitUntil([&] { return QApplication::activeWindow() != overview; }, 1500))
        << "the active window became " << activeName();
    EXPECT_TRUE(WaitForFocus([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == overview;
    })) << "typed keys go to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
    picture(QStringLiteral("links-overview-after-link"));

    QTest::mouseClick(&overview->Close2, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return !overview; }, 60000));
    // A desktop's window manager gives the activation back to the frame (without one, nothing does).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        EXPECT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }))
            << "the active window is " << activeName();
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &s; }));
    EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(s); }));
}

// Keys as typed: they go to the control with the focus, else to the active window.
void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QWidget* to = QApplication::focusWidget();
    if (!to) to = QApplication::activeWindow();
    ASSERT_NE(to, nullptr) << "no window takes keys";
    QTest::keyClick(to, key, mods);
}

QString focusName()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() + QStringLiteral(" in ") + f->window()->windowTitle() : QStringLiteral("nothing");
}

// The controls Tab visits from the one with the focus (that one first), in order, until it comes
// back to it (at most `limit` presses); Shift+Tab when `back`.
std::vector<QWidget*> tabRound(bool back = false, int limit = 40)
{
    QWidget* start = QApplication::focusWidget();
    std::vector<QWidget*> visited{start};
    for (int i = 0; i < limit; ++i) {
        pressKey(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start) break;
        visited.push_back(now);
    }
    return visited;
}

bool visits(const std::vector<QWidget*>& round, const QWidget* w)
{
    return std::find(round.begin(), round.end(), w) != round.end();
}

// Return pushes the button a person expects of a dialog and Escape the one that leaves things as
// they were, with the keys sent to whatever has the focus when the dialog comes up.
TEST_F(FrameTest, ReturnAndEscapePushTheButtonsADialogMeans)
{
    buildEvent();
    struct Case {
        QString className;
        std::function<Window&()> window;
        Qt::Key key;
        QString button;  // the button the key pushes
    };
    const auto idsTimes = []() -> Window& { return IDsTimes(); };
    const auto setupError = []() -> Window& { return SetupError(); };
    const auto labelStyle = []() -> Window& { return TwoOrThree(); };
    const auto smtp = []() -> Window& { return SendMailWindow(); };
    const std::vector<Case> cases = {
        {"IDsTimes", idsTimes, Qt::Key_Return, "PushButton1"},   {"IDsTimes", idsTimes, Qt::Key_Escape, "AbortOperation"},
        {"SetupError", setupError, Qt::Key_Return, "CloseIt"},   {"SetupError", setupError, Qt::Key_Escape, "CloseIt"},
        {"TwoOrThree", labelStyle, Qt::Key_Return, "Cont"},      {"TwoOrThree", labelStyle, Qt::Key_Escape, "Abrt"},
        {"SendMailWindow", smtp, Qt::Key_Return, "Close"},       {"SendMailWindow", smtp, Qt::Key_Escape, "Close"},
    };
    Students().show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.toStdString() + (c.key == Qt::Key_Return ? " Return" : " Escape"));
        if (c.className == QLatin1String("TwoOrThree")) TwoOrThree().Two.setValue(true);
        QString pushed;
        bool came = false;
        dialogs().onModal(c.className, [&](Window& w) {
            came = true;
            ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &w; })) << "not active";
            for (PushButton* b : w.findChildren<PushButton*>()) {
                b->Action = [&pushed, b, action = b->Action] {
                    pushed = b->objectName();
                    if (action) action();
                };
            }
            pressKey(c.key);
            EXPECT_EQ(pushed, c.button) << "the focus was in " << focusName().toStdString();
            EXPECT_FALSE(w.isVisible()) << "the dialog is still up";
            if (w.isVisible()) w.hide();
        });
        c.window().showModal();
        ASSERT_TRUE(came);
        // The frame active again, as the window manager leaves it, before the next dialog.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) App().frame()->activateWindow();
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    }
}

// The links overview takes Return, Escape and Space as soon as it is up: each closes it.
TEST_F(FrameTest, TheLinksOverviewClosesWithReturnEscapeOrSpace)
{
    buildEvent();
    ::Setup().show();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QPointer<AllLinksWindow> overview = &AllLinks();
        overview->show();
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == overview; }));
        ASSERT_TRUE(WaitForFocus([&] {
            QWidget* f = QApplication::focusWidget();
            return f && f->window() == overview;
        })) << "the focus is in " << focusName().toStdString();
        pressKey(key);
        EXPECT_TRUE(WaitUntil([&] { return !overview; }, 60000)) << "still up; the focus is in " << focusName().toStdString();
        if (overview) overview->close();
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) App().frame()->activateWindow();
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    }
}

// The label style window from the keyboard: Tab reaches every colour square, Space takes the
// one with the focus, and Escape aborts.
TEST_F(FrameTest, TheLabelStyleColoursAreReachedWithTabAndTakenWithSpace)
{
    buildEvent();
    Students().show();
    bool came = false;
    bool aborted = false;
    dialogs().onModal(QStringLiteral("TwoOrThree"), [&](Window& w) {
        came = true;
        auto& style = static_cast<TwoOrThreeWindow&>(w);
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &w; }));
        if (!QApplication::focusWidget()) style.Two.setFocus();
        const std::vector<QWidget*> round = tabRound();
        for (const auto& swatch : style.Clr) {
            SCOPED_TRACE(swatch->index());
            EXPECT_TRUE(visits(round, swatch.get())) << "Tab never reaches the colour";
            swatch->setFocus();
            pressKey(Qt::Key_Space);
            EXPECT_EQ(style.ClickAColor.palette().color(QPalette::WindowText), swatch->fillColor());
        }
        for (QWidget* control : std::initializer_list<QWidget*>{style.UpDownArrows1.upButton(), style.UpDownArrows1.downButton(),
                                                               &style.Cont, &style.Abrt})
            EXPECT_TRUE(visits(round, control)) << control->objectName().toStdString();
        // The two styles are one choice: Tab reaches it, the arrow keys go from one to the other.
        EXPECT_TRUE(visits(round, &style.Two) || visits(round, &style.Three));
        picture(QStringLiteral("label-style-colour-focus"));
        style.Abrt.Action = [&aborted, action = style.Abrt.Action] {
            aborted = true;
            if (action) action();
        };
        pressKey(Qt::Key_Escape);
        EXPECT_TRUE(aborted);
        if (w.isVisible()) w.hide();
    });
    TwoOrThree().showModal();
    ASSERT_TRUE(came);
}

// View > SMTP: the settings come up modal over the window in front with the focus in Server, and
// Tab goes round their own fields and Close; E-mail Results opens with the focus in its first
// field, Tab and Shift+Tab go through every field (a tab never goes into the heading), and after
// the settings opened from it the focus is in that field again.
TEST_F(FrameTest, SmtpSettingsAndEmailResultsFromTheKeyboard)
{
    buildEvent();
    Students().show();
    bool smtpCame = false;
    const auto smtpByKeyboard = [&](Window& w) {
        smtpCame = true;
        auto& smtp = static_cast<SendMailWindowClass&>(w);
        EXPECT_EQ(QApplication::activeModalWidget(), &w);
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &smtp.serverFld; }))
            << "the focus is in " << focusName().toStdString();
        smtp.serverFld.selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("mail.example.org"));
        EXPECT_EQ(smtp.serverFld.text(), QStringLiteral("mail.example.org"));
        const std::vector<QWidget*> round = tabRound();
        for (QWidget* control : std::initializer_list<QWidget*>{&smtp.usernameFld, &smtp.passwordFld, &smtp.authenticateBox, &smtp.Close})
            EXPECT_TRUE(visits(round, control)) << control->objectName().toStdString();
        for (QWidget* control : round) EXPECT_EQ(control->window(), &w) << "Tab left the settings for " << focusName().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), &smtp.serverFld) << "Tab did not come round";
        picture(QStringLiteral("smtp-settings-keyboard"));
        pressKey(Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        if (w.isVisible()) w.hide();
    };
    dialogs().onModal(QStringLiteral("SendMailWindow"), smtpByKeyboard);
    choose("ViewSMTP");
    ASSERT_TRUE(smtpCame) << "View > SMTP did not bring the settings up modally";

    Results().show();
    bool emailCame = false;
    dialogs().onModal(QStringLiteral("EmailResults"), [&](Window& w) {
        emailCame = true;
        auto& email = static_cast<EmailResultsWindow&>(w);
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &email.BodyMessage; }))
            << "the focus is in " << focusName().toStdString();
        const QString heading = email.BodyMessage.text();
        for (const bool back : {false, true}) {
            SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
            const std::vector<QWidget*> round = tabRound(back);
            for (QWidget* control : std::initializer_list<QWidget*>{&email.IncludeScores, &email.IncludeAllScores, &email.IncludeChairs,
                                                                   &email.ReturnAddress, &email.SchoolsList, &email.Close11,
                                                                   &email.ChangeSMTP})
                EXPECT_TRUE(visits(round, control)) << control->objectName().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), &email.BodyMessage) << "Tab did not come round";
            EXPECT_EQ(email.BodyMessage.text(), heading) << "a tab went into the heading";
        }
        smtpCame = false;
        dialogs().onModal(QStringLiteral("SendMailWindow"), smtpByKeyboard);
        email.ChangeSMTP.setFocus();
        pressKey(Qt::Key_Space);
        EXPECT_TRUE(smtpCame);
        EXPECT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &email.BodyMessage; }))
            << "after the settings the focus is in " << focusName().toStdString();
        picture(QStringLiteral("email-results-keyboard"));
        pressKey(Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        if (w.isVisible()) email.Close11.push();
    });
    QTest::mouseClick(&Results().EmailResultsBtn, Qt::LeftButton);
    ASSERT_TRUE(emailCame);
}

// Edit > Find Student by its shortcut, with the roster normal or maximised: the focus in the box,
// its text selected, Return searches down as the arrow does, and the window stands whole in the
// area, clear of the row it found.
TEST_F(FrameTest, FindStudentTakesTheTypingAndLeavesTheFoundRowInSight)
{
    buildEvent();
    ListBox& roster = Students().StudentList;
    ASSERT_GE(roster.rowCount(), 4);
    App().frame()->activateWindow();
    ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised roster" : "normal roster");
        Students().show();
        QMdiSubWindow* rosterSub = subWindowOf(Students());
        ASSERT_NE(rosterSub, nullptr);
        if (maximised) rosterSub->showMaximized();
        ASSERT_TRUE(WaitForFocus([&] { return rosterSub->isMaximized() == maximised && area()->activeSubWindow() == rosterSub; }));
        const int target = roster.rowCount() - 1;
        const QString last = roster.cell(target, StudentCol::LastName);
        ASSERT_FALSE(last.isEmpty());
        roster.setListIndex(-1);
        pressKey(Qt::Key_F, Qt::ControlModifier);
        FindAStudentWindow& find = FindAStudent();
        ASSERT_TRUE(WaitForFocus([&] { return find.isVisible() && QApplication::focusWidget() == &find.ToFind; }))
            << "the focus is in " << focusName().toStdString();
        find.PopupMenu1.setListIndex(StudentCol::LastName);
        // It comes up with the text of the search before selected, so typing replaces it.
        if (maximised) EXPECT_FALSE(find.ToFind.text().isEmpty());
        EXPECT_EQ(find.ToFind.selectedText(), find.ToFind.text());
        QTest::keyClicks(QApplication::focusWidget(), last);
        EXPECT_EQ(find.ToFind.text(), last);
        // The first student of that name, searching down from the top.
        int expected = -1;
        for (int r = 0; r < roster.rowCount() && expected < 0; ++r)
            if (roster.cell(r, StudentCol::LastName).startsWith(last, Qt::CaseInsensitive)) expected = r;
        pressKey(Qt::Key_Return);
        ASSERT_EQ(roster.listIndex(), expected) << "Return did not search";
        Pump(20);
        expectAtItsSize(find, {}, find.designSize());
        QTableView* view = ListViewForTests(roster);
        ASSERT_NE(view, nullptr);
        const QRect row = view->visualRect(roster.index(expected, StudentCol::LastName)).united(
            view->visualRect(roster.index(expected, StudentCol::ID)));
        const QRect rowOnScreen(view->viewport()->mapToGlobal(row.topLeft()), row.size());
        const QRect findOnScreen(find.mapToGlobal(QPoint(0, 0)), find.size());
        EXPECT_TRUE(QRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size()).contains(rowOnScreen))
            << "the found row is out of the list's sight";
        EXPECT_FALSE(rowOnScreen.intersects(findOnScreen)) << "the found row is under the window";
        picture(QStringLiteral("find-student-") + (maximised ? QStringLiteral("maximised") : QStringLiteral("normal")));
        find.hide();
        Students().hide();
        if (maximised) rosterSub->showNormal();
    }
}

// Every menu of the bar opens with Alt and a letter of its own.
TEST_F(FrameTest, EveryMenuOfTheBarOpensWithAnAltLetterOfItsOwn)
{
    buildEvent();
    Students().show();
    ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    std::set<QChar> letters;
    for (const auto& menu : App().menuBar().children()) {
        const QString text = menu->text();
        SCOPED_TRACE(text.toStdString());
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << "no Alt letter";
        ASSERT_LT(amp + 1, text.size());
        const QChar letter = text.at(amp + 1).toUpper();
        EXPECT_TRUE(letters.insert(letter).second) << "the letter is another menu's";
        pressKey(Qt::Key(letter.unicode()), Qt::AltModifier);
        EXPECT_TRUE(WaitForFocus([&] { return QApplication::activePopupWidget() == menu->menu(); }))
            << "Alt+" << QString(letter).toStdString() << " did not open it";
        if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activePopupWidget() == nullptr; }));
        // Escape leaves the bar itself in keyboard mode; once more gives the keys back.
        if (QApplication::focusWidget() == App().menuBar().qmenuBar()) pressKey(Qt::Key_Escape);
    }
}

}  // namespace

namespace {

// A minimised window comes back by its View command's shortcut, with the windows normal or
// maximised: out of its icon, at its own place and size or maximised as the others are, active
// and in front. A window restored from its icon stands whole in the area, as one leaving the
// maximised state does, also one that was never shown at a size of its own.
TEST_F(FrameTest, AMinimisedWindowComesBackByItsViewCommandWholeInTheArea)
{
    buildEvent();
    struct Case {
        const char* name;
        Qt::Key key;
        Window& (*window)();
    };
    const Case cases[] = {{"Judge", Qt::Key_J, [] () -> Window& { return Judge(); }},
                          {"Students", Qt::Key_S, [] () -> Window& { return Students(); }}};
    choose("ShowStudents");
    choose("ViewJudge");
    const auto minimise = [&](Window& w) {
        w.minimize();
        Pump(20);
        ASSERT_TRUE(subWindowOf(w)->isMinimized());
    };
    const auto shortcut = [&](Qt::Key key) {
        QTest::keyClick(App().frame(), key, Qt::ControlModifier | Qt::AltModifier);
        Pump(20);
    };
    const auto inFront = [&](Window& w) {
        QMdiSubWindow* sub = subWindowOf(w);
        EXPECT_FALSE(sub->isMinimized());
        EXPECT_TRUE(sub->isVisible());
        EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == sub; }));
        EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &w; }));
    };
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        if (maximised) subWindowOf(Judge())->showMaximized();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Window& w = c.window();
            w.show();
            Pump(20);
            const QRect place = subWindowOf(w)->geometry();
            minimise(w);
            shortcut(c.key);
            inFront(w);
            if (maximised) EXPECT_TRUE(subWindowOf(w)->isMaximized());
            else expectAtItsSize(w, place);
            picture(QStringLiteral("minimised-back-") + (maximised ? "maximised-" : "normal-") + c.name);
        }
    }

    // Restored from its icon while the others are maximised: the station at its own place, and
    // Statistics, never shown at a size of its own, at its design size, each whole in the area.
    subWindowOf(Judge())->showNormal();
    Pump(20);
    const QRect stationPlace = subWindowOf(Judge())->geometry();
    subWindowOf(Students())->showMaximized();
    choose("Stats");
    Pump(20);
    ASSERT_TRUE(subWindowOf(Statistics())->isMaximized());
    for (Window* w : {static_cast<Window*>(&Judge()), static_cast<Window*>(&Statistics())}) {
        SCOPED_TRACE(w->className().toStdString());
        w->show();
        Pump(20);
        minimise(*w);
        subWindowOf(*w)->showNormal();  // the icon's restore button
        expectAtItsSize(*w, w == &Judge() ? stationPlace : QRect(), w->designSize());
    }
    picture(QStringLiteral("restored-from-icon"));

    // The frame made narrower while the station, at the right edge, is an icon: restored, it
    // stands whole in the narrower area.
    for (QMdiSubWindow* sub : area()->subWindowList())
        if (sub->isMaximized()) sub->showNormal();
    QMdiSubWindow* station = subWindowOf(Judge());
    station->move(area()->viewport()->width() - station->width(), 0);
    Pump(20);
    const int stationRight = station->geometry().right();
    minimise(Judge());
    QWidget* frame = App().frame();
    frame->showNormal();
    Pump(20);
    frame->resize(frame->width() - 300, frame->height() - 60);
    ASSERT_TRUE(WaitUntil([&] { return area()->viewport()->width() <= stationRight - 200; }, 60000))
        << "the frame did not become narrower";
    station->showNormal();
    expectAtItsSize(Judge(), {}, Judge().designSize());
    picture(QStringLiteral("restored-from-icon-narrower-frame"));
    frame->showMaximized();
}

// A window minimised while maximised, called up again by its shortcut, comes back as the other
// windows in sight are then: at its own place and size once the organiser has set them back at
// theirs, maximised while they are; with no other window in sight, maximised as it went.
TEST_F(FrameTest, AWindowMinimisedWhileMaximisedComesBackAsTheOthersAreNow)
{
    buildEvent();
    enum class Others { BackAtTheirSize, Maximised, NoneInSight };
    for (const Others others : {Others::BackAtTheirSize, Others::Maximised, Others::NoneInSight}) {
        SCOPED_TRACE(others == Others::BackAtTheirSize ? "the others back at their size"
                     : others == Others::Maximised     ? "the others maximised"
                                                       : "no other window in sight");
        choose("ShowStudents");
        choose("ViewJudge");
        Pump(20);
        QMdiSubWindow* station = subWindowOf(Judge());
        QMdiSubWindow* roster = subWindowOf(Students());
        const QRect place = station->geometry();
        station->showMaximized();
        Pump(20);
        if (others == Others::NoneInSight) Students().hide();
        Judge().minimize();
        Pump(20);
        ASSERT_TRUE(station->isMinimized());
        if (others == Others::BackAtTheirSize) {
            // The one worked in before it took over maximised; its restore button sets it back.
            ASSERT_TRUE(WaitUntil([&] { return roster->isMaximized() && !roster->isMinimized(); }, 60000));
            roster->showNormal();
            Pump(20);
        }
        // The shortcut typed once the frame takes keys, as the organiser sees it do.
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
        QTest::keyClick(App().frame(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        // Brought out in the program's own time (later on a busy machine, and on a desktop once
        // the window manager has answered).
        ASSERT_TRUE(WaitUntil([&] { return !station->isMinimized(); }, 60000));
        EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == station; }));
        if (others == Others::BackAtTheirSize) expectAtItsSize(Judge(), place);
        else EXPECT_TRUE(station->isMaximized());
        picture(QStringLiteral("minimised-maximised-back-") + QString::number(int(others)));
        Judge().hide();
        Students().hide();
        for (QMdiSubWindow* sub : {station, roster})
            if (sub->isMaximized()) sub->showNormal();
        Pump(20);
    }
}

// File Dates is put away as the event's windows are: its Close button, its close box, or Escape
// with the keys in its list; each only hides it, with the register as it was, and View > File
// Dates shows it again.
TEST_F(FrameTest, FileDatesIsPutAwayByItsCloseButtonItsCloseBoxOrEscape)
{
    buildEvent();
    FileDts().FDates.addRow({QStringLiteral("Region Honors"), QStringLiteral("2027-01-30 10:00:00"),
                             QStringLiteral("Region Honors.TVd")});
    enum class Way { CloseButton, CloseBox, Escape };
    for (const Way way : {Way::CloseButton, Way::CloseBox, Way::Escape}) {
        SCOPED_TRACE(way == Way::CloseButton ? "Close" : way == Way::CloseBox ? "close box" : "Escape");
        choose("ViewFileDates");
        Pump(20);
        FileDtsWindow& dates = FileDts();
        ASSERT_TRUE(dates.visible());
        QMdiSubWindow* sub = subWindowOf(dates);
        ASSERT_NE(sub, nullptr);
        const Qt::WindowFlags flags = sub->windowFlags();
        EXPECT_TRUE(!flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint))
            << "no close box";
        if (way == Way::CloseButton) {
            QTest::mouseClick(&dates.CloseMe, Qt::LeftButton);
        } else if (way == Way::CloseBox) {
            sub->close();
        } else {
            dates.FDates.setFocus();
            ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() && dates.isAncestorOf(QApplication::focusWidget()); }));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        Pump(20);
        EXPECT_FALSE(dates.visible()) << "File Dates is still up";
        EXPECT_FALSE(dates.isClosed());
        EXPECT_EQ(dates.FDates.rowCount(), 1);
        if (dates.visible()) dates.CloseMe.push();
    }
}

// A window called up by its shortcut while a button of another window has the focus takes the
// typing.
TEST_F(FrameTest, AWindowCalledUpByItsShortcutTakesTheTypingFromAButtonOfAnother)
{
    buildEvent();
    // The organiser is on the Directors window's Add button, as after adding a director.
    choose("DirectorData");
    Director().Add.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitForFocus([] { return QApplication::focusWidget() == &Director().Add; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(WaitForFocus([] { return App().frame()->area()->activeSubWindow() == subWindowOf(Students()); }));
    // The keys typed next go into the roster window, not nowhere.
    EXPECT_TRUE(WaitForFocus([] {
        QWidget* f = QApplication::focusWidget();
        return f && Students().isAncestorOf(f);
    })) << "the keys go to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

// Setup called up by its shortcut takes the typing at once, in its first field: the event's name.
// Tab round the page and back into the list lands on a cell that takes typing again.
TEST_F(FrameTest, SetupCalledUpByItsShortcutTakesTheTypingInItsFirstField)
{
    // A new event, the welcome window gone, as the organiser starts.
    Welcome().close();
    App().frame()->activateWindow();
    ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    SetupWindow& s = ::Setup();
    ASSERT_FALSE(s.isVisible());
    pressKey(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(WaitForFocus([&] { return s.isVisible() && area()->activeSubWindow() == subWindowOf(s); }));
    ASSERT_EQ(s.TabPanel1.value(), SetupWindow::Grouping);
    EXPECT_TRUE(WaitForFocus([&] { return s.Groups.hasFocus(); })) << "the focus is in " << focusName().toStdString();
    const auto type = [](const QString& text) {
        for (const QChar ch : text) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    };
    type(QStringLiteral("Winter Festival"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(s.Groups.cell(GroupsRow::EventName, GroupsCol::Name), QStringLiteral("Winter Festival"));
    // The title follows the name once its commit has landed, which Return posts.
    EXPECT_TRUE(WaitUntil([&] { return s.title() == QLatin1String("Setup - Winter Festival"); }, 60000))
        << s.title().toStdString();

    // Round the page's controls with Tab and back into the list: the typing goes into a name.
    const std::vector<QWidget*> round = tabRound();
    ASSERT_GT(round.size(), 1u);
    ASSERT_TRUE(WaitForFocus([&] { return s.Groups.hasFocus(); })) << "the focus is in " << focusName().toStdString();
    const int row = s.Groups.keyRow();
    ASSERT_GE(row, 0);
    const QString label = s.Groups.cell(row, GroupsCol::Label);
    type(QStringLiteral("Honor Band"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(s.Groups.cell(row, GroupsCol::Name), QStringLiteral("Honor Band"));
    EXPECT_EQ(s.Groups.cell(row, GroupsCol::Label), label);
    s.hide();
}

// Setup called up by its shortcut takes the typing in its list: the first time after the event
// was opened from its file over a maximised window (Qt left the focus on the sub-window itself,
// and the typing went nowhere), and again after its close box (hiding it had moved the focus on
// to a button of the page, which the space of the name typed next pushed: a group added or
// removed).
TEST_F(FrameTest, SetupCalledUpAgainOrOverAMaximisedWindowTakesTheTyping)
{
    // The event is opened from its file, as on the day: the reading fills the set-up's pages,
    // Setup not yet shown.
    buildEvent();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Winter.tvd"));
    // The file joins the recent files, kept in the preferences file that every test of this
    // program reads: put back as it was, whatever happens here.
    struct PrefsKept {
        QString path = RecentFilesWindow::prefsPath();
        std::optional<QByteArray> bytes = ReadFileBytes(path);
        ~PrefsKept()
        {
            if (bytes) WriteFileBytes(path, *bytes);
            else QFile::remove(path);
            RecentFiles().Recent.deleteAllRows();
            RecentFiles().OpenPrefs();
            RecentFiles().MenuInstallation();
        }
    } prefs;
    dialogs().saveAs(path);
    choose("FileSaveAll");
    ASSERT_TRUE(QFileInfo::exists(path));
    App().CloseOpenAllWindows();
    dialogs().chooseFile(path);
    choose("FileOpen");
    ASSERT_EQ(dialogs().pending(), 0);
    App().frame()->activateWindow();
    ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    SetupWindow& s = ::Setup();
    ASSERT_FALSE(s.isVisible());
    const auto type = [](const QString& text) {
        for (const QChar ch : text) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    };
    int n = 0;
    for (const bool maximised : {true, false}) {
        choose("ShowStudents");
        ASSERT_TRUE(WaitForFocus([this] { return area()->activeSubWindow() == subWindowOf(Students()); }));
        if (maximised) subWindowOf(Students())->showMaximized();
        for (int call = 1; call <= 2; ++call) {
            SCOPED_TRACE(std::string(maximised ? "over a maximised roster" : "over a roster at its own size") +
                         ", call " + std::to_string(call));
            pressKey(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
            ASSERT_TRUE(WaitForFocus([&] { return s.isVisible() && area()->activeSubWindow() == subWindowOf(s); }));
            Pump(50);
            EXPECT_TRUE(WaitForFocus([&] { return s.Groups.hasFocus(); })) << "the focus is in " << focusName().toStdString();
            // The name goes into the row the list stands on; no button is pushed by the space.
            const int row = s.Groups.keyRow();
            ASSERT_GE(row, 0);
            const int rows = s.Groups.rowCount();
            const QString name = QStringLiteral("Festival %1").arg(++n);
            type(name);
            pressKey(Qt::Key_Return);
            Pump(20);
            EXPECT_EQ(s.Groups.cell(row, GroupsCol::Name), name);
            EXPECT_EQ(s.Groups.rowCount(), rows);
            // Closed by its close box, as the organiser does.
            subWindowOf(s)->close();
            ASSERT_TRUE(WaitUntil([&] { return !s.isVisible(); }, 60000));
        }
    }
}

// Whichever window is in front while the windows are maximised, the right of the menu bar offers
// its restore button, and its close box where it has one: the station (of a fixed size, never
// maximised by its own button) and Statistics (no close box) as well as the roster. The restore
// button brings the window back at its own size.
TEST_F(FrameTest, EveryMaximisedWindowOffersTheRestoreButtonOnTheMenuBar)
{
    buildEvent();
    choose("ShowStudents");
    subWindowOf(Students())->showMaximized();
    struct Case {
        const char* command;
        Window& (*window)();
        bool closeBox;
    };
    const Case cases[] = {{"ViewJudge", [] () -> Window& { return Judge(); }, true},
                          {"Stats", [] () -> Window& { return Statistics(); }, false},
                          {"ShowStudents", [] () -> Window& { return Students(); }, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        choose(c.command);
        Pump(20);
        Window& w = c.window();
        QMdiSubWindow* sub = subWindowOf(w);
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->isMaximized());
        QWidget* controls = App().menuBar().qmenuBar()->cornerWidget(Qt::TopRightCorner);
        ASSERT_NE(controls, nullptr);
        ASSERT_TRUE(controls->isVisible());
        picture(QStringLiteral("maximised-buttons-") + w.className().toLower());
        // The buttons the corner shows decide its width, as the style lays them out.
        QStyleOptionComplex opt;
        opt.initFrom(controls);
        opt.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton;
        if (c.closeBox) opt.subControls |= QStyle::SC_MdiCloseButton;
        QStyle* style = controls->style();
        const int button = style->pixelMetric(QStyle::PM_TitleBarButtonSize, &opt, area());
        EXPECT_EQ(controls->sizeHint(),
                  style->sizeFromContents(QStyle::CT_MdiControls, &opt, QSize(3 * button, button), area()))
            << "the menu bar offers other buttons than minimise, restore" << (c.closeBox ? " and close" : "");
        // The menu bar gives them the room they ask for, wholly inside it.
        QMenuBar* bar = App().menuBar().qmenuBar();
        EXPECT_TRUE(WaitUntil([&] { return controls->width() >= controls->sizeHint().width(); }, 60000))
            << "squeezed to " << controls->width() << " of " << controls->sizeHint().width();
        EXPECT_TRUE(bar->rect().contains(controls->geometry()))
            << "at " << controls->x() << ", " << controls->width() << " wide, on a bar " << bar->width() << " wide";
        // The restore button, where the style puts it.
        opt.rect = controls->rect();
        const QRect restore = style->subControlRect(QStyle::CC_MdiControls, &opt, QStyle::SC_MdiNormalButton, area());
        QTest::mouseClick(controls, Qt::LeftButton, {}, restore.center());
        Pump(20);
        EXPECT_FALSE(sub->isMaximized());
        expectAtItsSize(w, {}, w.designSize());
        sub->showMaximized();
        Pump(20);
    }
}

// A window the organiser closed stays closed under the grade filter: SMTP Settings opened over
// maximised results, a field clicked, closed, the results maximised again. While the filter is on
// only Results and Filter Results are in sight; turning it off shows again exactly the windows
// that were shown before.
TEST_F(FrameTest, TheGradeFilterNeverShowsAWindowTheOrganiserClosed)
{
    buildEvent();
    choose("ShowStudents");
    choose("ViewJudge");
    subWindowOf(Judge())->showMaximized();
    choose("ViewResults");
    QMdiSubWindow* results = subWindowOf(Results());
    ASSERT_NE(results, nullptr);
    Pump(20);
    ASSERT_TRUE(results->isMaximized());
    const QString grade = Results().rList.cell(0, ResultsCol::School).right(2);

    SendMailWindowClass& smtp = SendMailWindow();
    smtp.show();
    Pump(20);
    QTest::mouseClick(&smtp.serverFld, Qt::LeftButton);
    QTest::mouseClick(&smtp.authenticateBox, Qt::LeftButton);
    Pump(20);
    QTest::mouseClick(&smtp.Close, Qt::LeftButton);
    Pump(20);
    ASSERT_FALSE(smtp.visible());
    results->showMaximized();
    Pump(20);

    const auto inSight = [&] {
        std::vector<std::string> shown;
        for (QMdiSubWindow* sub : area()->subWindowList())
            if (sub->isVisible()) shown.push_back(sub->widget()->objectName().toStdString());
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    const std::vector<std::string> before = inSight();
    EXPECT_EQ(before, (std::vector<std::string>{"Judge", "Results", "Students"}));

    QTest::mouseClick(&Results().FilterResultsWdw, Qt::LeftButton);
    Pump(20);
    FilterResultsWindow& f = FilterResults();
    EXPECT_FALSE(smtp.isVisible());
    QTest::keyClicks(&f.GradesToTrans, grade);
    QTest::mouseClick(&f.ActivateFilter, Qt::LeftButton);
    Pump(20);
    ASSERT_TRUE(App().FilterOpen);
    EXPECT_EQ(inSight(), (std::vector<std::string>{"FilterResults", "Results"}));
    picture(QStringLiteral("filter-on-after-smtp"));

    QTest::mouseClick(&f.ActivateFilter, Qt::LeftButton);
    Pump(20);
    ASSERT_FALSE(App().FilterOpen);
    EXPECT_EQ(inSight(), before);
    EXPECT_FALSE(smtp.visible());
}

// A window the organiser had minimised when the grade filter hid the others is hidden with them,
// and comes back as it was, an icon, when the filter is turned off, with the windows normal or
// maximised; the other windows come back in sight and the results in front, maximised as they were.
TEST_F(FrameTest, TheGradeFilterGivesBackAMinimisedWindowMinimised)
{
    buildEvent();
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        choose("ShowStudents");
        if (maximised) subWindowOf(Students())->showMaximized();
        choose("ViewJudge");
        QMdiSubWindow* station = subWindowOf(Judge());
        ASSERT_NE(station, nullptr);
        Pump(20);
        ASSERT_FALSE(station->isMinimized());
        ASSERT_EQ(station->isMaximized(), maximised);
        Judge().minimize();
        ASSERT_TRUE(WaitUntil([&] { return station->isMinimized(); }, 60000));
        choose("ViewResults");
        QMdiSubWindow* results = subWindowOf(Results());
        ASSERT_NE(results, nullptr);
        if (maximised) results->showMaximized();
        ASSERT_TRUE(WaitUntil([&] { return results->isMaximized() == maximised; }, 60000));
        ASSERT_TRUE(station->isVisible());
        ASSERT_TRUE(station->isMinimized()) << "the station came out of its icon before the filter";
        const QString grade = Results().rList.cell(0, ResultsCol::School).right(2);

        QTest::mouseClick(&Results().FilterResultsWdw, Qt::LeftButton);
        Pump(20);
        FilterResultsWindow& f = FilterResults();
        QTest::keyClicks(&f.GradesToTrans, grade);
        QTest::mouseClick(&f.ActivateFilter, Qt::LeftButton);
        Pump(20);
        ASSERT_TRUE(App().FilterOpen);
        EXPECT_FALSE(station->isVisible()) << "the filter left the station's icon in sight";
        EXPECT_FALSE(subWindowOf(Students())->isVisible());

        QTest::mouseClick(&f.ActivateFilter, Qt::LeftButton);
        Pump(20);
        ASSERT_FALSE(App().FilterOpen);
        EXPECT_TRUE(station->isVisible());
        EXPECT_TRUE(station->isMinimized()) << "the station came back out of its icon";
        EXPECT_TRUE(area()->viewport()->rect().contains(station->geometry()));
        EXPECT_TRUE(Judge().visible());
        EXPECT_TRUE(subWindowOf(Students())->isVisible());
        EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == results; }));
        EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Results(); }));
        EXPECT_EQ(results->isMaximized(), maximised);
        picture(QStringLiteral("filter-off-station-minimised-") + (maximised ? "maximised" : "normal"));

        // Called up by its View command, the station comes out of its icon as ever.
        choose("ViewJudge");
        Pump(20);
        EXPECT_FALSE(station->isMinimized());
        EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == station; }));
        for (QMdiSubWindow* sub : area()->subWindowList())
            if (sub->isMaximized()) sub->showNormal();
        Pump(20);
    }
}

} // namespace

namespace {

// Where the keyboard is, for a failure's message.
std::string keysAt()
{
    QWidget* active = QApplication::activeWindow();
    return "the focus is in " + focusName().toStdString() + ", the active window is " +
           (active ? active->windowTitle().toStdString() : std::string("none"));
}

bool focusInside(const QWidget& w)
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == &w || w.isAncestorOf(f));
}

// Pushes a button of the maximised window's controls at the right of the menu bar.
void pushMenuBarButton(QStyle::SubControl button)
{
    QWidget* controls = App().menuBar().qmenuBar()->cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(controls->isVisible());
    QStyleOptionComplex opt;
    opt.initFrom(controls);
    opt.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
    opt.rect = controls->rect();
    const QRect at = controls->style()->subControlRect(QStyle::CC_MdiControls, &opt, button, App().frame()->area());
    QTest::mouseClick(controls, Qt::LeftButton, {}, at.center());
    Pump(20);
}

// A modal window offers no minimise button, and minimised all the same (a window manager may put
// one on its title bar whatever the window asks) it takes nothing out of sight: the frame, the
// window in front and the modal window itself stay, the modal window active and ready for typing.
// Minimised, SMTP Settings took the whole program with it, and only the desktop's Alt+Tab brought
// it back.
TEST_F(FrameTest, MinimisingAModalWindowLeavesTheProgramInSight)
{
    buildEvent();
    choose("ShowStudents");
    QWidget* frame = App().frame();
    bool came = false;
    dialogs().onModal(QStringLiteral("SendMailWindow"), [&](Window& w) {
        came = true;
        auto& smtp = static_cast<SendMailWindowClass&>(w);
        ASSERT_TRUE(placedByTheWindowManager(w));
        EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint)) << "it offers a minimise button";
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &w; })) << keysAt();
        // The window manager's word that SMTP Settings, or the frame with it, is an icon is noted as it
        // comes: the program may bring them back before the test looks.
        bool iconified = false;
        QObject watch;
        for (QWidget* window : {frame, static_cast<QWidget*>(&w)})
            QObject::connect(window->windowHandle(), &QWindow::windowStateChanged, &watch,
                             [&](Qt::WindowState state) { iconified = iconified || state == Qt::WindowMinimized; });
        // The minimise button on its title bar: on a desktop the window manager makes it an icon and
        // then tells the program. Its own showMinimized() there would have Qt take it for an icon at
        // once, and the program would bring it back before the window manager had even had the
        // request, which then took it out of sight again under the test.
        const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
        if (onX) RealMinimise(&w);
        else w.showMinimized();
        ASSERT_TRUE(WaitUntil([&] { return iconified; }, 60000)) << "it was never made an icon";
        EXPECT_TRUE(WaitForFocus([&] {
            return frame->isVisible() && !frame->isMinimized() && w.isVisible() && !w.isMinimized() &&
                   QApplication::activeWindow() == &w && (!onX || RealHasTheKeyboard(&w));
        })) << "frame " << (frame->isMinimized() ? "minimised" : "not minimised") << ", SMTP Settings "
                  << (w.isMinimized() ? "minimised" : w.isVisible() ? "shown" : "hidden") << "; " << keysAt();
        ASSERT_TRUE(WaitForFocus([&] { return focusInside(w); })) << keysAt();
        picture(QStringLiteral("modal-minimised"));
        smtp.serverFld.setFocus();
        smtp.serverFld.selectAll();
        pressKey(Qt::Key_M);
        EXPECT_EQ(smtp.serverFld.text(), QStringLiteral("m"));
        w.hide();
    });
    choose("ViewSMTP");
    ASSERT_TRUE(came);
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == frame; })) << keysAt();
    EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == subWindowOf(Students()); }));
}

// Ctrl+Tab onto a minimised window brings it out of its icon, as its View command does: whole,
// maximised when the others are, in front and taking the typing.
TEST_F(FrameTest, CtrlTabOntoAMinimisedWindowBringsItOutForTyping)
{
    buildEvent();
    choose("ShowStudents");
    choose("ViewJudge");
    QMdiSubWindow* station = subWindowOf(Judge());
    QMdiSubWindow* roster = subWindowOf(Students());
    ASSERT_NE(station, nullptr);
    ASSERT_NE(roster, nullptr);
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        Judge().show();
        Pump(20);
        Judge().minimize();
        ASSERT_TRUE(WaitUntil([&] { return station->isMinimized(); }, 60000));
        Pump(20);
        // Worked in the roster meanwhile.
        Students().show();
        if (maximised) roster->showMaximized();
        ASSERT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == roster && roster->isMaximized() == maximised; }));
        ASSERT_TRUE(WaitForFocus([&] { return focusInside(Students()); })) << keysAt();

        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == station && !station->isMinimized(); }))
            << "the station is " << (station->isMinimized() ? "an icon" : "out of its icon") << "; " << keysAt();
        EXPECT_EQ(station->isMaximized(), maximised);
        if (!maximised) expectAtItsSize(Judge(), {}, Judge().designSize());
        EXPECT_TRUE(WaitForFocus([&] { return focusInside(Judge()); })) << keysAt();
        EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Judge(); }));
        picture(QStringLiteral("ctrl-tab-out-of-the-icon-") + (maximised ? "maximised" : "normal"));
        for (QMdiSubWindow* sub : area()->subWindowList())
            if (sub->isMaximized()) sub->showNormal();
        Pump(20);
    }
}

// Minimising the maximised window (its minimise button at the right of the menu bar) leaves the
// window worked in before it in front, maximised as the windows were, and taking the typing.
TEST_F(FrameTest, MinimisingTheMaximisedWindowLeavesTheOneBeforeItMaximisedAndActive)
{
    buildEvent();
    choose("ShowStudents");
    choose("ViewResults");
    choose("ViewJudge");
    QMdiSubWindow* station = subWindowOf(Judge());
    QMdiSubWindow* results = subWindowOf(Results());
    ASSERT_NE(station, nullptr);
    ASSERT_NE(results, nullptr);
    station->showMaximized();
    ASSERT_TRUE(WaitForFocus([&] { return station->isMaximized() && area()->activeSubWindow() == station; }));
    pushMenuBarButton(QStyle::SC_MdiMinButton);
    ASSERT_TRUE(WaitUntil([&] { return station->isMinimized(); }, 60000));
    EXPECT_TRUE(WaitForFocus([&] { return area()->activeSubWindow() == results && results->isMaximized(); }))
        << "the results are " << (results->isMaximized() ? "maximised" : "not maximised") << ", the area's active window "
        << (area()->activeSubWindow() ? area()->activeSubWindow()->windowTitle().toStdString() : std::string("none"));
    EXPECT_TRUE(WaitForFocus([&] { return focusInside(Results()) && QApplication::activeWindow() == App().frame(); }))
        << keysAt();
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &Results(); }));
    EXPECT_TRUE(station->isMinimized());
    picture(QStringLiteral("maximised-window-minimised"));
}

// The restore button over the maximised station leaves its ID box taking the typing, whether the
// station was maximised itself or came up maximised as the windows were.
TEST_F(FrameTest, TheRestoreButtonLeavesTheStationsIdBoxTakingTheTyping)
{
    buildEvent();
    choose("ShowStudents");
    choose("ViewJudge");
    QMdiSubWindow* station = subWindowOf(Judge());
    QMdiSubWindow* roster = subWindowOf(Students());
    ASSERT_NE(station, nullptr);
    for (const bool byTheArea : {false, true}) {
        SCOPED_TRACE(byTheArea ? "maximised as the windows were" : "maximised itself");
        if (byTheArea) {
            choose("ShowStudents");
            roster->showMaximized();
            Pump(20);
            choose("ViewJudge");
        } else {
            station->showMaximized();
        }
        ASSERT_TRUE(WaitForFocus([&] { return station->isMaximized() && QApplication::focusWidget() == &Judge().ID; }))
            << keysAt();
        pushMenuBarButton(QStyle::SC_MdiNormalButton);
        ASSERT_TRUE(WaitUntil([&] { return !station->isMaximized(); }, 60000));
        EXPECT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &Judge().ID; })) << keysAt();
        Judge().ID.clear();
        pressKey(Qt::Key_1);
        pressKey(Qt::Key_0);
        EXPECT_EQ(Judge().ID.text(), QStringLiteral("10"));
        Judge().ID.clear();
    }
}

} // namespace
