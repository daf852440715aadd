// The judging station from the keyboard as the organiser meets it on a desktop: the roster and
// the station normal or maximised, the station called up with its shortcut, an ID typed, a raw
// score out of range accepted and corrected in Keyboard Error. Everything goes through the
// real focus: keys go to whatever control has it. These tests also run on the xcb platform
// with a window manager (scripts/test), where maximising, activation and focus come from the
// desktop; every wait is bounded.

#include "JudgingFixture.h"

#include "app/App.h"
#include "platform/Frame.h"
#include "platform/core/Text.h"
#include "scoring/AdjustScoreWindow.h"
#include "support/Screens.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

namespace {

class StationOnTheDesktopTest : public JudgingTest {
protected:
    void SetUp() override
    {
        JudgingTest::SetUp();
        Judge().hide();
        App().frame()->activateWindow();
        ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == App().frame(); }, 5000))
            << "the frame never became active";
    }

    static QMdiSubWindow* subOf(Window& w) { return qobject_cast<QMdiSubWindow*>(w.parentWidget()); }
    static QString focusName()
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() + QStringLiteral(" in ") + f->window()->windowTitle() : QStringLiteral("nothing");
    }
    static QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

    // Keys, as typed: they go to the control with the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* to = QApplication::focusWidget();
        if (!to) to = QApplication::activeWindow();
        ASSERT_NE(to, nullptr) << "no window takes keys";
        QTest::keyClick(to, key, mods);
    }
    static void type(const QString& text)
    {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr) << "no control has the focus";
        QTest::keyClicks(to, text);
    }

    // The roster up, normal or maximised by the organiser, and active.
    void rosterUp(bool maximised)
    {
        Students().show();
        QMdiSubWindow* sub = subOf(Students());
        ASSERT_NE(sub, nullptr);
        if (maximised) sub->showMaximized();
        ASSERT_TRUE(WaitUntil([&] { return sub->isMaximized() == maximised; }, 5000));
        ASSERT_TRUE(WaitUntil([&] { return App().frame()->area()->activeSubWindow() == sub; }, 5000));
    }

    // View > Judge with its shortcut; the station comes up in front and active.
    void callStation()
    {
        press(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(WaitUntil([] {
            QMdiSubWindow* sub = subOf(Judge());
            return sub && sub->isVisible() && App().frame()->area()->activeSubWindow() == sub &&
                   QApplication::activeWindow() == App().frame();
        }, 5000)) << "the station is not the active window";
    }

    // The station ready for an ID typed at once.
    static bool idHasTheFocus()
    {
        return WaitUntil([] { return QApplication::focusWidget() == &Judge().ID; }, 5000);
    }
};

// Whenever the station comes up or comes back to the front with no student being scored, what
// the organiser types goes into the ID box.
TEST_F(StationOnTheDesktopTest, CallingUpTheStationPutsTheFocusInTheIdBox)
{
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        rosterUp(maximised);
        callStation();
        ASSERT_TRUE(idHasTheFocus()) << "the focus is in " << focusName().toStdString();
        type(plainId(1));
        press(Qt::Key_Return);
        ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1) << "the ID and Return went elsewhere";
        EXPECT_EQ(Judge().ScoreStudent.cell(0, 0), plainId(1));
        Judge().AbortScoring.push();

        // The roster in front again, then the station back to the front.
        App().frame()->area()->setActiveSubWindow(subOf(Students()));
        ASSERT_TRUE(WaitUntil([] { return Window::frontWindow() == &Students(); }, 5000));
        callStation();
        EXPECT_EQ(subOf(Judge())->isMaximized(), maximised);
        ASSERT_TRUE(idHasTheFocus()) << "back in front, the focus is in " << focusName().toStdString();
        type(plainId(2));
        press(Qt::Key_Return);
        ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1);
        EXPECT_EQ(Judge().ScoreStudent.cell(0, 0), plainId(2));
        Judge().AbortScoring.push();
        Judge().hide();
        Students().hide();
        if (maximised) subOf(Students())->showNormal();
    }
}

// A raw score out of range, with the station normal or maximised: Keyboard Error comes up at its
// own size over the station, active, with the focus in its entry, while the station keeps its
// size, state and place; the corrected score typed there is taken, and the station is active
// again with the focus in the ID box, ready for the next student.
TEST_F(StationOnTheDesktopTest, KeyboardErrorComesUpOverTheStationAndLeavesItAsItWas)
{
    int posted = 0;
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        rosterUp(maximised);
        callStation();
        QMdiSubWindow* station = subOf(Judge());
        ASSERT_TRUE(WaitUntil([&] { return station->isMaximized() == maximised; }, 5000));
        // The organiser clicks into the ID box should it not have the focus (the test above).
        if (!idHasTheFocus()) QTest::mouseClick(&Judge().ID, Qt::LeftButton);
        ASSERT_TRUE(idHasTheFocus()) << "the focus is in " << focusName().toStdString();
        const QString id = plainId(3, maximised ? 1 : 0);
        type(id);
        press(Qt::Key_Return);
        ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1);
        setRaws({{"20", "20", "20"}, {"20", "55", "20"}, {"20", "20", "20"}});
        const QRect place = station->geometry();

        bool came = false;
        dialogs().onModal(QStringLiteral("KeyboardError"), [&](Window& w) {
            came = true;
            KeyboardErrorWindow& dialog = static_cast<KeyboardErrorWindow&>(w);
            EXPECT_TRUE(WaitUntil([&] {
                return QApplication::activeWindow() == w.window() && QApplication::focusWidget() == &dialog.CorrectData;
            }, 5000)) << "the focus is in " << focusName().toStdString();
            EXPECT_EQ(w.size(), w.minimumSize());
            // Over the station, whole on the frame.
            EXPECT_TRUE(onScreen(App().frame()).contains(onScreen(&w)));
            EXPECT_TRUE(onScreen(station).contains(onScreen(&w)));
            // The station waits behind it as it was, its Total column in sight.
            EXPECT_EQ(station->isMaximized(), maximised);
            EXPECT_EQ(station->geometry(), place);
            EXPECT_EQ(App().frame()->area()->activeSubWindow(), station);
            EXPECT_TRUE(App().frame()->area()->viewport()->rect().contains(station->geometry()));
            QTableView* grid = ListViewForTests(Judge().Scores);
            ASSERT_NE(grid, nullptr);
            EXPECT_TRUE(onScreen(App().frame()->area()->viewport()).contains(onScreen(grid)));
            EXPECT_EQ(Judge().red[0], 1);
            if (maximised) EXPECT_FALSE(SaveScreen(QStringLiteral("station-keyboard-error-maximised")).isEmpty());
            type(QStringLiteral("45"));
            press(Qt::Key_Return);
            EXPECT_FALSE(w.isVisible()) << "Done did not take 45";
            if (w.isVisible()) dialog.Abort.push();
        });
        QTest::mouseClick(&Judge().AcceptScores, Qt::LeftButton);
        ASSERT_TRUE(came);
        ++posted;
        EXPECT_EQ(Judged().JudgedList.rowCount(), posted);
        EXPECT_TRUE(WaitUntil([] { return QApplication::activeWindow() == App().frame(); }, 5000));
        EXPECT_EQ(App().frame()->area()->activeSubWindow(), station);
        EXPECT_EQ(Window::frontWindow(), &Judge());
        EXPECT_EQ(station->isMaximized(), maximised);
        EXPECT_EQ(station->geometry(), place);
        EXPECT_TRUE(idHasTheFocus()) << "after Keyboard Error the focus is in " << focusName().toStdString();
        Judge().hide();
        Students().hide();
        if (maximised) subOf(Students())->showNormal();
    }
}

// A stored card brought up again, kept and adjusted with the Adjust Score button: once Finished
// has taken the adjustment, the next ID typed goes into the ID box and is looked up, with the
// station normal or maximised.
TEST_F(StationOnTheDesktopTest, AfterAnAdjustmentTheNextIdTypedIsLookedUp)
{
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        const QString id = plainId(5, maximised ? 1 : 0);
        score(id, {{"20", "20", "20"}, {"30", "30", "30"}, {"40", "40", "40"}});
        ASSERT_GE(rowWithId(Judged().JudgedList, JudgedCol::ID, id), 0);
        rosterUp(maximised);
        callStation();
        if (!idHasTheFocus()) QTest::mouseClick(&Judge().ID, Qt::LeftButton);
        ASSERT_TRUE(idHasTheFocus()) << "the focus is in " << focusName().toStdString();
        dialogs().answer(QStringLiteral("Scores have been found for"), QStringLiteral("Keep Scores"));
        type(id);
        press(Qt::Key_Return);
        ASSERT_EQ(dialogs().pending(), 0);
        const ListBox& grid = Judge().Scores;
        ASSERT_GT(grid.rowCount(), 0);
        const QString before = grid.cell(grid.rowCount() - 1, GridCol::Total);

        bool came = false;
        dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
            came = true;
            auto& dialog = static_cast<AdjustScoreWindow&>(w);
            QTest::mouseClick(&dialog.AdjustmentNumber, Qt::LeftButton);
            EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == &dialog.AdjustmentNumber; }, 5000))
                << "the focus is in " << focusName().toStdString();
            type(QStringLiteral("5"));
            press(Qt::Key_Return);
            EXPECT_FALSE(w.isVisible()) << "Return did not finish the adjustment";
            if (w.isVisible()) dialog.CloseMe.push();
        });
        QTest::mouseClick(&Judge().AdjustScores, Qt::LeftButton);
        ASSERT_TRUE(came);
        EXPECT_DOUBLE_EQ(Val(grid.cell(grid.rowCount() - 1, GridCol::Total)), Val(before) + 5);
        EXPECT_TRUE(WaitUntil([] { return QApplication::activeWindow() == App().frame(); }, 5000));
        EXPECT_EQ(Window::frontWindow(), &Judge());
        EXPECT_EQ(subOf(Judge())->isMaximized(), maximised);
        ASSERT_TRUE(idHasTheFocus()) << "after Finished the focus is in " << focusName().toStdString();
        const QString next = plainId(6, maximised ? 1 : 0);
        type(next);
        press(Qt::Key_Return);
        ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1) << "the ID and Return went elsewhere";
        EXPECT_EQ(Judge().ScoreStudent.cell(0, 0), next);
        Judge().AbortScoring.push();
        Judge().hide();
        Students().hide();
        if (maximised) subOf(Students())->showNormal();
    }
}

}  // namespace
