// The windows as the organiser meets them inside the frame: each opened through its menu
// command or the button that shows it, at its own size, wholly inside the frame's visible
// area and in front; a window shown modally keeps the rest of the frame from taking input. A
// picture of the whole frame is taken of each, beside the build (build/tests/screens).

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/WelcomeWindow.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "platform/Menu.h"
#include "platform/core/Files.h"
#include "roster/StudentsWindow.h"
#include "schedule/CardLinkWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/FileExistsWindow.h"
#include "setup/SetupErrorWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"
#include "support/Screens.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

namespace {

class FrameTest : public AppTest {
protected:
    QMdiArea* area() const { return App().frame()->area(); }

    static QMdiSubWindow* subWindowOf(Window& w) { return qobject_cast<QMdiSubWindow*>(w.parentWidget()); }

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
        if (w.kind() == Window::Kind::Document) {
            QMdiSubWindow* sub = subWindowOf(w);
            ASSERT_NE(sub, nullptr);
            ASSERT_TRUE(sub->isVisible());
            // The sub-window holds the whole window: nothing is cut off by its frame.
            EXPECT_TRUE(sub->rect().contains(QRect(w.mapTo(sub, QPoint(0, 0)), w.size())));
            EXPECT_TRUE(area()->viewport()->rect().contains(sub->geometry()))
                << "sub-window at " << sub->geometry().x() << "," << sub->geometry().y() << " size "
                << sub->width() << "x" << sub->height();
            EXPECT_EQ(area()->activeSubWindow(), sub);
            EXPECT_EQ(area()->subWindowList(QMdiArea::StackingOrder).last(), sub);
        } else {
            EXPECT_TRUE(App().frame()->geometry().contains(w.geometry()));
            EXPECT_EQ(QApplication::activeWindow(), &w);
        }
        EXPECT_EQ(Window::frontWindow(), &w);
    }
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
        App().menuBar().choose(*item);
        Window* front = Window::frontWindow();
        ASSERT_NE(front, nullptr) << command;
        EXPECT_EQ(front->className(), QString::fromLatin1(className)) << command;
        expectShownWhole(*front);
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
    ASSERT_NE(Window::frontWindow(), nullptr);
    EXPECT_EQ(Window::frontWindow()->className(), QStringLiteral("RankTieBreakers"));
    expectShownWhole(*Window::frontWindow());
    picture(QStringLiteral("setup-ranktiebreakers"));

    // Categories page: Show Links.
    s.TabNum.setText(QString::number(SetupWindow::Categories));
    s.TabPanel1.setValue(SetupWindow::Categories);
    s.show();
    QTest::mouseClick(&s.ShowLinks, Qt::LeftButton);
    ASSERT_NE(Window::frontWindow(), nullptr);
    EXPECT_EQ(Window::frontWindow()->className(), QStringLiteral("AllLinks"));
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
        EXPECT_EQ(area()->activeSubWindow(), subWindowOf(w));
        EXPECT_EQ(area()->subWindowList(QMdiArea::StackingOrder).last(), subWindowOf(w));
        EXPECT_EQ(Window::frontWindow(), &w);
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
    Window* students = Window::frontWindow();
    ASSERT_NE(students, nullptr);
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

}  // namespace
