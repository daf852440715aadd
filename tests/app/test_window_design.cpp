// Every window of the program at sizes beyond its design: the controls placed below the design
// height (flags and dormant buttons) never come into sight, however large the window grows; those
// placed to the right of the design come into sight when the window is widened past them, unless
// the window itself keeps them out of sight.

#include "support/AppFixture.h"

#include "app/App.h"
#include "app/WelcomeWindow.h"
#include "platform/Frame.h"
#include "platform/Window.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "support/FullEvent.h"
#include "support/TabOrder.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTableView>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStringList>


#include <memory>
#include <vector>

namespace {

class WindowDesignTest : public AppTest {};

TEST_F(WindowDesignTest, ControlsBelowTheDesignStayOutOfSightAndThoseToTheRightComeIntoSightWhenWidened)
{
    QStringList below;
    QStringList rightShown;
    QStringList rightHidden;
    for (const WindowClassEntry& entry : WindowClasses()) {
        if (!entry.shown) continue;
        std::unique_ptr<Window> w = entry.make();
        SCOPED_TRACE(w->className().toStdString());
        const QRect design(QPoint(0, 0), w->size());
        std::vector<QWidget*> outOfSight;
        // The controls to the right, each with whether the window itself leaves it shown.
        std::vector<std::pair<QWidget*, bool>> toTheRight;
        for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isWindow() || c->geometry().intersects(design)) continue;
            const QString name = w->className() + QLatin1Char('.') + c->objectName();
            if (c->y() >= design.height()) {
                outOfSight.push_back(c);
                below << name;
            } else if (c->x() >= design.width()) {
                const bool hiddenByTheWindow = c->testAttribute(Qt::WA_WState_ExplicitShowHide) && c->isHidden();
                toTheRight.emplace_back(c, !hiddenByTheWindow);
                (hiddenByTheWindow ? rightHidden : rightShown) << name;
            }
        }
        if (outOfSight.empty() && toTheRight.empty()) continue;
        w->show();
        // Grown as far as the frame lets it, and past its design size on every side.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            sub->showMaximized();
            Pump(5);
            sub->showNormal();
        }
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            sub->resize(design.width() + 800, design.height() + 800);
        } else {
            w->resize(design.width() + 800, design.height() + 800);
        }
        Pump(5);
        ASSERT_GE(w->height(), design.height() + 400);
        ASSERT_GE(w->width(), design.width() + 400);
        for (QWidget* c : outOfSight)
            EXPECT_FALSE(c->isVisible()) << c->objectName().toStdString() << " at " << c->x() << "," << c->y()
                                         << " in a window of " << w->width() << "x" << w->height();
        for (const auto& [c, shown] : toTheRight) {
            EXPECT_EQ(c->isVisible(), shown) << c->objectName().toStdString() << " at " << c->x() << "," << c->y()
                                             << " in a window of " << w->width() << "x" << w->height();
            if (shown) EXPECT_TRUE(w->rect().intersects(c->geometry())) << c->objectName().toStdString();
        }
        w->hide();
    }
    // The windows known to hold such controls are among them.
    for (const char* name : {"Results.ShowData", "Results.IncludeDirectorsTextOut", "Judge.ErrorLog",
                             "Judge.RandomScores", "Judge.PrimaryHasBeenAdjusted"})
        EXPECT_TRUE(below.contains(QString::fromLatin1(name))) << name << " not among " << below.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(rightShown.contains(QStringLiteral("Judged.MarkAllStudentsReceiptsPrinted1")))
        << "not among " << rightShown.join(QLatin1Char(' ')).toStdString();
    // The SMTP settings' message fields are holders the user never sees, however wide the window.
    for (const char* name : {"SendMailWindow.fromAddressFld", "SendMailWindow.toAddressFld", "SendMailWindow.subjectFld",
                             "SendMailWindow.StaticText1"})
        EXPECT_TRUE(rightHidden.contains(QString::fromLatin1(name)))
            << name << " not among " << rightHidden.join(QLatin1Char(' ')).toStdString();
}

// The second "Insert P's" button, to the right of the judged-cards window's design: out of sight
// at the design width, and there to be pushed once the organiser widens the window past it.
TEST_F(WindowDesignTest, TheSecondInsertPsButtonComesIntoSightWhenTheJudgedWindowIsWidened)
{
    std::unique_ptr<Window> made;
    for (const WindowClassEntry& entry : WindowClasses()) {
        std::unique_ptr<Window> w = entry.make();
        if (w->className() == QStringLiteral("Judged")) {
            made = std::move(w);
            break;
        }
    }
    ASSERT_NE(made, nullptr);
    Window& w = *made;
    w.show();
    auto* button = w.findChild<QWidget*>(QStringLiteral("MarkAllStudentsReceiptsPrinted1"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(w.rect().intersects(button->geometry()));
    auto* sub = qobject_cast<QMdiSubWindow*>(w.parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->resize(sub->width() + button->x() + button->width() - w.width() + 20, sub->height());
    Pump(5);
    ASSERT_GE(w.width(), button->x() + button->width());
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
}

// Maximised in a frame as wide as a screen of 1366 pixels, the Judged window is wider than the
// place of the second "Insert P's" button but narrower than its right edge: the button stands
// whole inside the window, its caption fitting it, and so at every width that shows it. It read
// "Insert F", cut off by the window's edge.
TEST_F(WindowDesignTest, TheSecondInsertPsButtonStandsWholeInAJudgedWindowMaximisedOnAScreen1366PixelsWide)
{
    constexpr int kScreenWidth = 1366;
    QWidget* frame = App().frame();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The frame as the desktop maximises it on such a screen.
        frame->showNormal();
        frame->resize(kScreenWidth, 768);
    } else {
        ASSERT_EQ(frame->screen()->geometry().width(), kScreenWidth) << "the test's desktop is another width";
        frame->showMaximized();
        ASSERT_TRUE(WaitUntil([&] { return frame->frameGeometry().width() >= kScreenWidth; }, 60000));
    }
    Pump(20);
    App().dispatchCommand(QStringLiteral("JudgedShow"));
    JudgedWindow& w = Judged();
    auto* sub = qobject_cast<QMdiSubWindow*>(w.parentWidget());
    ASSERT_NE(sub, nullptr);
    PushButton& button = w.MarkAllStudentsReceiptsPrinted1;
    const int place = button.x();
    EXPECT_FALSE(w.rect().intersects(button.geometry())) << "in sight at the design width";

    const auto expectWhole = [&] {
        SCOPED_TRACE("a window " + std::to_string(w.width()) + " wide");
        EXPECT_TRUE(button.isVisible());
        EXPECT_GE(button.x(), 0);
        EXPECT_LT(button.geometry().right(), w.width()) << "the button reaches to " << button.geometry().right();
        EXPECT_LE(QFontMetrics(button.font()).horizontalAdvance(button.text()), button.width());
    };
    sub->showMaximized();
    Pump(20);
    ASSERT_GT(w.width(), place) << "maximised, the window does not reach the button";
    ASSERT_LT(w.width(), place + button.width()) << "maximised, the window is wide enough anyway";
    expectWhole();

    sub->showNormal();
    for (const int width : {place + 1, place + button.width() / 2, place + button.width() + 20, place + 400}) {
        sub->resize(sub->width() + width - w.width(), sub->height());
        Pump(5);
        ASSERT_EQ(w.width(), width);
        expectWhole();
    }
}

// The windows of the event whose buttons stand in rows below a list: Tab goes through each as it
// reads, from the list down the rows, each row from the left, and round to the list again. The
// Results window's went by the order its controls were made: Email Results, third in the first
// row, was eleven presses away.
TEST_F(WindowDesignTest, TabGoesThroughTheWindowsWithRowsOfButtonsAsTheyRead)
{
    BuildFullEvent(FullEventSize{.rooms = 3, .judges = 3, .directors = 2, .plainStudents = 6, .linkGroups = 0,
                                 .primaryCategories = 0, .scoreLines = 3});
    Welcome().close();
    QWidget* frame = App().frame();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) frame->activateWindow();
    ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == frame; }));
    struct Case {
        Window& window;
        ListBox& list;
        QWidget& reached;  // a control of the last rows, which Tab must reach
    };
    ResultsWindow& results = Results();
    DirectorWindow& directors = Director();
    StudentsWindow& students = Students();
    const Case cases[] = {{results, results.rList, results.EmailResultsBtn},
                          {directors, directors.DirectorList, directors.Delete},
                          {students, students.StudentList, students.Delete}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.className().toStdString());
        c.window.show();
        ASSERT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &c.window; }));
        c.window.Event_Activate();
        // A row chosen: the buttons for the chosen row take part.
        c.list.setListIndex(0);
        Pump();
        ASSERT_TRUE(c.reached.isEnabled());
        QTableView& view = *ListViewForTests(c.list);
        const QStringList order = ReadingOrder(c.window, view.objectName());
        ASSERT_TRUE(order.contains(c.reached.objectName())) << "the window reads " << order.join(QStringLiteral(", ")).toStdString();
        const QStringList round = TabRound(view, c.window);
        EXPECT_EQ(round.join(QStringLiteral(", ")), order.join(QStringLiteral(", "))) << "Tab went one way, the window reads the other";
        c.window.hide();
    }
}

} // namespace
