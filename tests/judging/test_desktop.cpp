// The judging station from the keyboard as the organiser meets it on a desktop: the roster and
// the station normal or maximised, the station called up with its shortcut, an ID typed, a raw
// score out of range accepted and corrected in Keyboard Error. Everything goes through the
// real focus: keys go to whatever control has it. These tests also run on the xcb platform
// with a window manager (scripts/test), where maximising, activation and focus come from the
// desktop; every wait is bounded.

#include "DesktopFixture.h"
#include "StationFixture.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "platform/Menu.h"
#include "platform/ModalShowings.h"
#include "platform/Frame.h"
#include "platform/core/Text.h"
#include "scoring/AdjustScoreWindow.h"
#include "mail/EmailResultsWindow.h"
#include "mail/SendMailWindowClass.h"
#include "results/FilterResultsWindow.h"
#include "results/PrintResultsWindow.h"
#include "schedule/CardLinkWindow.h"
#include "scoring/StatisticsWindow.h"
#include "support/RealKeys.h"
#include "support/Screens.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

class StationOnTheDesktopTest : public DesktopTest {
protected:
    // The roster up, normal or maximised by the organiser, and active.
    void rosterUp(bool maximised)
    {
        Students().show();
        QMdiSubWindow* sub = subOf(Students());
        ASSERT_NE(sub, nullptr);
        if (maximised) sub->showMaximized();
        ASSERT_TRUE(WaitUntil([&] { return sub->isMaximized() == maximised; }, 60000));
        ASSERT_TRUE(WaitForFocus([&] { return App().frame()->area()->activeSubWindow() == sub; }));
    }

    // View > Judge with its shortcut; the station comes up in front and active.
    void callStation()
    {
        press(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(WaitForFocus([] {
            QMdiSubWindow* sub = subOf(Judge());
            return sub && sub->isVisible() && App().frame()->area()->activeSubWindow() == sub &&
                   QApplication::activeWindow() == App().frame();
        })) << "the station is not the active window";
    }

    // The station ready for an ID typed at once: the focus in its ID box, as soon as the desktop
    // has given it. A shorter look (`timeoutMs`) only to see whether the organiser must click.
    static ::testing::AssertionResult idHasTheFocus(int timeoutMs = 60000)
    {
        return WaitForFocus([] { return QApplication::focusWidget() == &Judge().ID; }, timeoutMs);
    }

    // The station called up and a stored card's ID typed into its ID box (clicked into should it
    // not have the focus) with Return; the scores found for it are kept.
    void bringUpStoredCard(const QString& id)
    {
        callStation();
        if (!idHasTheFocus(5000)) QTest::mouseClick(&Judge().ID, Qt::LeftButton);
        ASSERT_TRUE(idHasTheFocus()) << "the focus is in " << focusName().toStdString();
        dialogs().answer(QStringLiteral("Scores have been found for"), QStringLiteral("Keep Scores"));
        type(id);
        press(Qt::Key_Return);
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
        ASSERT_TRUE(WaitForFocus([] { return Window::frontWindow() == &Students(); }));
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

// The station shown maximised twice in a row, the roster hidden and set back to its own size
// between the showings: the station was hidden while maximised, and called up again over the
// maximised roster it comes back maximised, filling the area, each time; the roster behind it
// stands at its own size.
TEST_F(StationOnTheDesktopTest, TheStationCalledUpAgainOverAMaximisedRosterIsMaximised)
{
    QMdiArea* area = App().frame()->area();
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        rosterUp(true);
        callStation();
        QMdiSubWindow* station = subOf(Judge());
        EXPECT_TRUE(WaitUntil([&] {
            return station->isMaximized() && station->geometry() == area->viewport()->rect();
        }, 60000)) << "the station is " << (station->isMaximized() ? "maximised" : "not maximised") << " at "
                  << station->x() << "," << station->y() << " " << station->width() << "x" << station->height();
        EXPECT_FALSE(subOf(Students())->isMaximized());
        ASSERT_TRUE(idHasTheFocus()) << "the focus is in " << focusName().toStdString();
        Judge().hide();
        Students().hide();
        subOf(Students())->showNormal();
    }
}

// The station minimised (its minimise button, or the one at the right of the menu bar) comes back
// with its shortcut, normal or maximised as it went, whole in the area and ready for an ID.
TEST_F(StationOnTheDesktopTest, AMinimisedStationComesBackWithItsShortcutReadyForAnId)
{
    QMdiArea* area = App().frame()->area();
    int scored = 0;
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        rosterUp(maximised);
        callStation();
        QMdiSubWindow* station = subOf(Judge());
        Judge().minimize();
        ASSERT_TRUE(WaitUntil([&] { return station->isMinimized(); }, 60000));
        press(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(WaitForFocus([&] {
            return !station->isMinimized() && station->isMaximized() == maximised &&
                   area->activeSubWindow() == station;
        })) << "the station is still an icon or not in front";
        EXPECT_TRUE(area->viewport()->rect().contains(station->geometry()));
        ASSERT_TRUE(idHasTheFocus()) << "the focus is in " << focusName().toStdString();
        type(plainId(++scored));
        press(Qt::Key_Return);
        ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1) << "the ID went elsewhere";
        EXPECT_EQ(Judge().ScoreStudent.cell(0, 0), plainId(scored));
        Judge().AbortScoring.push();
        SaveScreen(QStringLiteral("desktop-station-back-from-icon-") + (maximised ? "maximised" : "normal"));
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
        ASSERT_TRUE(WaitUntil([&] { return station->isMaximized() == maximised; }, 60000));
        // The organiser clicks into the ID box should it not have the focus (the test above).
        if (!idHasTheFocus(5000)) QTest::mouseClick(&Judge().ID, Qt::LeftButton);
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
            EXPECT_TRUE(WaitForFocus([&] {
                return QApplication::activeWindow() == w.window() && QApplication::focusWidget() == &dialog.CorrectData;
            })) << "the focus is in " << focusName().toStdString();
            EXPECT_EQ(w.size(), w.minimumSize());
            // Over the station, whole on the frame.
            EXPECT_TRUE(onScreen(App().frame()).contains(onScreen(&w)));
            EXPECT_TRUE(onScreen(station).contains(onScreen(&w)));
            // The station waits behind it as it was, its Total column in sight.
            EXPECT_EQ(station->isMaximized(), maximised);
            EXPECT_EQ(station->geometry(), place);
            EXPECT_TRUE(WaitForFocus([&] { return App().frame()->area()->activeSubWindow() == station; }));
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
        EXPECT_TRUE(WaitForFocus([&] {
            return QApplication::activeWindow() == App().frame() && App().frame()->area()->activeSubWindow() == station &&
                   Window::frontWindow() == &Judge();
        }));
        EXPECT_EQ(station->isMaximized(), maximised);
        EXPECT_EQ(station->geometry(), place);
        EXPECT_TRUE(idHasTheFocus()) << "after Keyboard Error the focus is in " << focusName().toStdString();
        Judge().hide();
        Students().hide();
        if (maximised) subOf(Students())->showNormal();
    }
}

// Another program on the desktop while Keyboard Error waits over the maximised station: the window
// manager's activation of it (a click on it, the task bar, Alt+Tab) gives it the keyboard for as
// long as the organiser works there, and what is typed goes to it, not into "Raw score:".
// Back in the program the typing goes where it was: into Keyboard Error, and after Escape has left
// it, into the score cell opened for the correction. The program's windows are modal to the
// program, never to the desktop.
TEST_F(StationOnTheDesktopTest, AnotherProgramTakesTheKeyboardWhileKeyboardErrorWaits)
{
    if (!RealKeysAvailable()) GTEST_SKIP() << "no X server that takes real keys";
    OtherProgram other;
    ASSERT_TRUE(other.ready()) << "the other program's window never came up";
    RealActivate(App().frame());
    ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    rosterUp(true);
    callStation();
    ASSERT_TRUE(idHasTheFocus()) << "the focus is in " << focusName().toStdString();
    type(plainId(4));
    press(Qt::Key_Return);
    ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1);
    setRaws({{"20", "20", "20"}, {"20", "55", "20"}, {"20", "20", "20"}});

    // The other program keeps the keyboard, well past the moment the program took it back, and
    // gets what is typed.
    const auto workInTheOtherProgram = [&](const QString& keys) {
        EXPECT_TRUE(WaitForFocus([&] { return other.hasTheKeyboard(); })) << "the other program never got the keyboard";
        EXPECT_FALSE(WaitUntil([&] { return !other.hasTheKeyboard(); }, 1500)) << "the program took the keyboard back";
        const QString before = other.typed();
        RealType(keys);
        EXPECT_TRUE(WaitUntil([&] { return other.typed() == before + keys; }, 60000))
            << "the other program got \"" << other.typed().mid(before.size()).toStdString() << "\"";
    };
    dialogs().onModal(QStringLiteral("KeyboardError"), [&](Window& w) {
        auto& dialog = static_cast<KeyboardErrorWindow&>(w);
        const auto dialogTakesTheTyping = [&] {
            return RealHasTheKeyboard(&w) && QApplication::activeWindow() == w.window() &&
                   QApplication::focusWidget() == &dialog.CorrectData;
        };
        ASSERT_TRUE(WaitForFocus(dialogTakesTheTyping)) << "the focus is in " << focusName().toStdString();
        // Twice: the program's windows stay as they were for the next time.
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE("time " + std::to_string(time));
            other.activate();
            workInTheOtherProgram(QStringLiteral("ls"));
            EXPECT_EQ(dialog.CorrectData.text(), QString()) << "the keys went into Raw score:";
            EXPECT_TRUE(w.isVisible());
            RealActivate(&w);
            EXPECT_TRUE(WaitForFocus(dialogTakesTheTyping)) << "back, the focus is in " << focusName().toStdString();
        }
        RealType(QStringLiteral("4"));
        EXPECT_TRUE(WaitUntil([&] { return dialog.CorrectData.text() == QLatin1String("4"); }, 60000))
            << "Raw score: holds \"" << dialog.CorrectData.text().toStdString() << "\"";
        // Escape leaves the dialog; the wrong cell is open for its correction.
        RealEscape(true);
        RealEscape(false);
        EXPECT_TRUE(WaitUntil([&] { return !w.isVisible(); }, 60000)) << "Escape did not leave Keyboard Error";
    });
    QTest::mouseClick(&Judge().AcceptScores, Qt::LeftButton);
    ListBox& grid = Judge().Scores;
    ASSERT_TRUE(WaitForFocus([&] { return grid.editing() && RealHasTheKeyboard(App().frame()); }))
        << "the score cell is not open for its correction";
    // Right after the dialog went, the other program once more.
    other.activate();
    workInTheOtherProgram(QStringLiteral("ls"));
    RealActivate(App().frame());
    EXPECT_TRUE(WaitForFocus([&] { return RealHasTheKeyboard(App().frame()) && grid.editing(); }))
        << "back, the focus is in " << focusName().toStdString();
    RealType(QStringLiteral("45"));
    RealKeyClick(0xff0d);  // Return
    EXPECT_TRUE(WaitUntil([&] { return !grid.editing() && grid.cell(1, GridCol::raw(2)).endsWith(QLatin1String("45")); }, 60000))
        << "the cell holds \"" << grid.cell(1, GridCol::raw(2)).toStdString() << "\"";
    EXPECT_FALSE(grid.cell(1, GridCol::raw(2)).contains(QLatin1String("ls")));
    Judge().AbortScoring.push();
    Judge().hide();
    Students().hide();
    subOf(Students())->showNormal();
}

// The station in card mode on the desktop, the reader on the pseudo-terminal line.
class CardsOnTheDesktopTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        if (HasFatalFailure()) return;
        // Every box stands in as a real window that takes the activation, as on a desktop.
        dialogs().boxesTakeActivation = true;
    }
};

// A card's box while the organiser works in another program (a terminal, a chat window): Card
// Marking Error, "Student ID#... was not found." and Duplicate Card Feed each wait for him to
// come back, taking no keyboard; what he types there ("42" and Return) stays there, and neither
// answers a box nor goes into the station. Back in the program, the box is up, takes the typing,
// and is answered as he sees it.
TEST_F(CardsOnTheDesktopTest, ABoxACardRaisesWaitsWhileTheOrganiserWorksInAnotherProgram)
{
    if (!RealKeysAvailable()) GTEST_SKIP() << "no X server that takes real keys";
    OtherProgram other;
    ASSERT_TRUE(other.ready()) << "the other program's window never came up";
    RealActivate(App().frame());
    ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    Judge().show();
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);

    enum class Box { NotFound, CardMarkingError, DuplicateCardFeed };
    for (const Box box : {Box::NotFound, Box::CardMarkingError, Box::DuplicateCardFeed}) {
        SCOPED_TRACE("box " + std::to_string(int(box)));
        other.activate();
        ASSERT_TRUE(WaitForFocus([&] { return other.hasTheKeyboard(); })) << "the other program never got the keyboard";
        bool back = false;
        // While the card's box waits, the organiser works on in the other program, then comes back.
        const auto workThereAndComeBack = [&] {
            EXPECT_FALSE(WaitUntil([&] { return !other.hasTheKeyboard(); }, 1500)) << "the box took the keyboard";
            const QString before = other.typed();
            RealType(QStringLiteral("42"));
            RealKeyClick(0xff0d);  // Return
            EXPECT_TRUE(WaitUntil([&] { return other.typed().startsWith(before + QLatin1String("42")); }, 60000))
                << "the other program got \"" << other.typed().mid(before.size()).toStdString() << "\"";
            back = true;
            RealActivate(App().frame());
        };
        bool started = false;
        const QMetaObject::Connection boxUp =
            QObject::connect(&ModalShowings::instance(), &ModalShowings::upChanged, App().frame(), [&](bool up) {
                if (!up || std::exchange(started, true)) return;
                QTimer::singleShot(0, App().frame(), workThereAndComeBack);
            });
        const auto seenOnlyOnceBack = [&] { EXPECT_TRUE(back) << "the box came up while the organiser was away"; };
        switch (box) {
        case Box::NotFound:
            dialogs().answer(QStringLiteral("Student ID#1000 was not found."), QStringLiteral("OK"), seenOnlyOnceBack);
            feed(card(1, QStringLiteral("1000")));
            break;
        case Box::CardMarkingError:
            dialogs().onModal(QStringLiteral("CardMarkingError"), [&](Window& w) {
                seenOnlyOnceBack();
                auto& dialog = static_cast<CardMarkingErrorWindow&>(w);
                EXPECT_TRUE(WaitForFocus([&] {
                    return RealHasTheKeyboard(&w) && QApplication::focusWidget() == &dialog.CorrectData;
                })) << "back, the box does not take the typing";
                EXPECT_EQ(dialog.CorrectData.text(), QString()) << "the keys went into Enter Score:";
                RealType(QStringLiteral("25"));
                RealKeyClick(0xff0d);
                EXPECT_TRUE(WaitUntil([&] { return !w.isVisible(); }, 60000)) << "Done did not take 25";
                if (w.isVisible()) dialog.Abort.push();
            });
            // Line C unmarked.
            feed(card(1, id, {30, 30}));
            EXPECT_EQ(grid().cell(2, GridCol::raw(1)), QStringLiteral("25"));
            break;
        case Box::DuplicateCardFeed:
            dialogs().answer(QStringLiteral("You've already feed judge #1."), QStringLiteral("Yes"), seenOnlyOnceBack);
            feed(card(1, id, {20, 20, 20}));
            EXPECT_EQ(grid().cell(0, GridCol::raw(1)), QStringLiteral("20")) << "the new feed was not taken";
            break;
        }
        QObject::disconnect(boxUp);
        EXPECT_TRUE(back) << "the box never waited for the organiser";
        EXPECT_TRUE(WaitUntil([&] { return !ModalShowings::any(); }, 60000));
        for (int line = 0; line < grid().rowCount(); ++line)
            EXPECT_FALSE(grid().cell(line, GridCol::raw(1)).contains(QLatin1String("42"))) << "line " << line;
    }
}

// A stored card brought up again, kept and adjusted with the Adjust Score button: however the
// dialog is left (Finished taking the adjustment, its Close button, its close box, Escape), the
// next ID typed goes into the ID box and is looked up, with the station normal or maximised.
TEST_F(StationOnTheDesktopTest, AfterAdjustScoreTheNextIdTypedIsLookedUp)
{
    enum class Way { Finished, CloseButton, CloseBox, Escape };
    for (const bool maximised : {false, true}) {
        const QString id = plainId(5, maximised ? 1 : 0);
        score(id, {{"20", "20", "20"}, {"30", "30", "30"}, {"40", "40", "40"}});
        ASSERT_GE(rowWithId(Judged().JudgedList, JudgedCol::ID, id), 0);
    }
    // Finished first: the ways out after it leave its adjustment as it is.
    for (const Way way : {Way::Finished, Way::CloseButton, Way::CloseBox, Way::Escape}) {
        for (const bool maximised : {false, true}) {
            const QString id = plainId(5, maximised ? 1 : 0);
            SCOPED_TRACE(std::string(way == Way::Finished      ? "Finished"
                                     : way == Way::CloseButton ? "Close"
                                     : way == Way::CloseBox    ? "close box"
                                                               : "Escape") +
                         (maximised ? ", maximised" : ", normal"));
            rosterUp(maximised);
            ASSERT_NO_FATAL_FAILURE(bringUpStoredCard(id));
            ASSERT_EQ(dialogs().pending(), 0);
            const ListBox& grid = Judge().Scores;
            ASSERT_GT(grid.rowCount(), 0);
            const QString before = grid.cell(grid.rowCount() - 1, GridCol::Total);

            bool came = false;
            dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
                came = true;
                auto& dialog = static_cast<AdjustScoreWindow&>(w);
                ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == w.window(); }));
                if (way == Way::Finished) {
                    QTest::mouseClick(&dialog.AdjustmentNumber, Qt::LeftButton);
                    EXPECT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &dialog.AdjustmentNumber; }))
                        << "the focus is in " << focusName().toStdString();
                    type(QStringLiteral("5"));
                    press(Qt::Key_Return);
                } else if (way == Way::CloseButton) {
                    QTest::mouseClick(&dialog.CloseMe, Qt::LeftButton);
                } else if (way == Way::CloseBox) {
                    w.close();
                } else {
                    press(Qt::Key_Escape);
                }
                EXPECT_FALSE(w.isVisible()) << "the dialog is still up";
                if (w.isVisible()) dialog.CloseMe.push();
            });
            QTest::mouseClick(&Judge().AdjustScores, Qt::LeftButton);
            ASSERT_TRUE(came);
            EXPECT_DOUBLE_EQ(Val(grid.cell(grid.rowCount() - 1, GridCol::Total)), Val(before) + (way == Way::Finished ? 5 : 0));
            EXPECT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame() && Window::frontWindow() == &Judge(); }));
            EXPECT_EQ(subOf(Judge())->isMaximized(), maximised);
            ASSERT_TRUE(idHasTheFocus()) << "after Adjust Score the focus is in " << focusName().toStdString();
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
}

// Adjust Score left with what was typed kept (Return on its Close button, Close clicked, Escape) and
// opened again for the same student: the keys are in the amount, the kept texts
// selected, so the first keys typed replace them, in the amount and, after Tab, in the comment.
TEST_F(StationOnTheDesktopTest, AdjustScoreOpenedAgainTakesTheTypingInItsAmountOverTheKeptTexts)
{
    enum class Way { ReturnOnClose, CloseClicked, Escape };
    const QString id = plainId(5, 0);
    score(id, {{"20", "20", "20"}, {"30", "30", "30"}, {"40", "40", "40"}});
    for (const Way way : {Way::ReturnOnClose, Way::CloseClicked, Way::Escape}) {
        SCOPED_TRACE(way == Way::ReturnOnClose ? "Return on Close" : way == Way::CloseClicked ? "Close clicked" : "Escape");
        App().frame()->activateWindow();
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
        rosterUp(false);
        ASSERT_NO_FATAL_FAILURE(bringUpStoredCard(id));
        ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1);

        // The first showing: an amount and a comment typed, then left without Finished.
        dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
            auto& dialog = static_cast<AdjustScoreWindow&>(w);
            ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &dialog.AdjustmentNumber; }))
                << "the focus is in " << focusName().toStdString();
            type(QStringLiteral("5"));
            press(Qt::Key_Tab);
            type(QStringLiteral("Over time"));
            if (way == Way::ReturnOnClose) {
                dialog.CloseMe.setFocus();
                ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &dialog.CloseMe; }));
                press(Qt::Key_Return);
            } else if (way == Way::CloseClicked) {
                QTest::mouseClick(&dialog.CloseMe, Qt::LeftButton);
            } else {
                press(Qt::Key_Escape);
            }
            EXPECT_FALSE(w.isVisible()) << "the dialog is still up";
            if (w.isVisible()) dialog.CloseMe.push();
        });
        QTest::mouseClick(&Judge().AdjustScores, Qt::LeftButton);
        // The station in front again, as the organiser sees it before he clicks the button again.
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));

        // Opened again: what is typed replaces the kept texts.
        bool again = false;
        dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
            again = true;
            auto& dialog = static_cast<AdjustScoreWindow&>(w);
            EXPECT_EQ(dialog.AdjustmentNumber.text(), QStringLiteral("5"));
            EXPECT_EQ(dialog.Comment.text(), QStringLiteral("Over time"));
            EXPECT_TRUE(WaitForFocus([&] {
                return QApplication::activeWindow() == w.window() && QApplication::focusWidget() == &dialog.AdjustmentNumber;
            })) << "the focus is in " << focusName().toStdString();
            type(QStringLiteral("7"));
            press(Qt::Key_Tab);
            type(QStringLiteral("Late"));
            EXPECT_EQ(dialog.AdjustmentNumber.text(), QStringLiteral("7"));
            EXPECT_EQ(dialog.Comment.text(), QStringLiteral("Late"));
            dialog.CloseMe.push();
        });
        QTest::mouseClick(&Judge().AdjustScores, Qt::LeftButton);
        EXPECT_TRUE(again);
        Judge().AbortScoring.push();
        Judge().hide();
        Students().hide();
    }
}

// The organiser's day with maximised windows, as one piece: the roster maximised; a category
// linked in the set-up and the links overview after Link; the station by its shortcut, an ID
// typed at once, a bad score through Keyboard Error, an adjustment and the next ID typed at once;
// the results; the statistics opened and hidden; the grade filter on and off; Print Results;
// E-mail Results with the SMTP settings opened from it. After every step each window in sight is
// maximised, or whole on the frame at its design size at least, and the window the organiser
// works in is the active one.
TEST_F(StationOnTheDesktopTest, AMaximisedDayKeepsEveryWindowWholeAndTheTypingWhereItGoes)
{
    QMdiArea* area = App().frame()->area();
    const auto choose = [](const char* command) {
        MenuItem* item = App().menuBar().find(QString::fromLatin1(command));
        ASSERT_NE(item, nullptr) << command;
        App().menuBar().choose(*item);
    };
    // Every window in sight maximised, or at least at its design size and wholly on the frame;
    // `working` in front and active.
    const auto desk = [](const char* step, Window& working) {
        DesktopTest::desk(QStringLiteral("maximised-day-") + QString::fromLatin1(step), working);
    };

    // The roster, maximised.
    rosterUp(true);
    desk("roster", Students());

    // The set-up first: a category linked in the card-link dialog, and the links overview after
    // Link, the active window with the keys going to it.
    choose("SetupData");
    SetupWindow& s = ::Setup();
    s.TabNum.setText(QString::number(SetupWindow::Categories));
    s.TabPanel1.setValue(SetupWindow::Categories);
    desk("setup", s);
    bool linkCame = false;
    const int free = s.Category.rowCount() - 1;
    dialogs().onModal(QStringLiteral("CardLink"), [&](Window& w) {
        linkCame = true;
        desk("card-link", w);
        auto& link = static_cast<CardLinkWindow&>(w);
        ASSERT_GE(link.Links.rowCount(), 1);
        link.Links.setSelected(0, true);
        QTest::mouseClick(&link.Link, Qt::LeftButton);
    });
    QTableView* categories = ListViewForTests(s.Category);
    ASSERT_NE(categories, nullptr);
    s.Category.setCellCheck(free, CategoryCol::Active, true);
    s.Category.setCell(free, CategoryCol::Judges, QStringLiteral("1"));
    // Seats in every group, as the event's other categories have them.
    for (int c = CategoryCol::FirstGroup; c < s.Category.columnCount(); ++c)
        s.Category.setCell(free, c, s.Category.cell(1, c));
    s.Category.setListIndex(free);
    const QRect row = categories->visualRect(s.Category.index(free, CategoryCol::Name));
    QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(categories->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(linkCame);
    QPointer<AllLinksWindow> overview = existingWindow<AllLinksWindow>();
    ASSERT_NE(overview, nullptr);
    desk("links-overview", *overview);
    EXPECT_TRUE(WaitForFocus([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == overview;
    })) << "the keys go to " << focusName().toStdString();
    QTest::mouseClick(&overview->Close2, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !overview; }, 60000));
    // A desktop's window manager gives the activation back to the frame; the offscreen platform
    // has none, so the test does what it would.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) App().frame()->activateWindow();
    desk("links-overview-closed", s);

    // The station by its shortcut; an ID typed at once; a raw score of 55 corrected in Keyboard Error.
    callStation();
    ASSERT_TRUE(subOf(Judge())->isMaximized());
    ASSERT_TRUE(idHasTheFocus()) << "the focus is in " << focusName().toStdString();
    const QString first = plainId(3);
    type(first);
    press(Qt::Key_Return);
    ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1);
    setRaws({{"20", "20", "20"}, {"20", "55", "20"}, {"20", "20", "20"}});
    bool keyboardError = false;
    dialogs().onModal(QStringLiteral("KeyboardError"), [&](Window& w) {
        keyboardError = true;
        desk("keyboard-error", w);
        EXPECT_EQ(w.size(), w.minimumSize());
        type(QStringLiteral("45"));
        press(Qt::Key_Return);
        if (w.isVisible()) static_cast<KeyboardErrorWindow&>(w).Abort.push();
    });
    QTest::mouseClick(&Judge().AcceptScores, Qt::LeftButton);
    ASSERT_TRUE(keyboardError);
    ASSERT_GE(rowWithId(Judged().JudgedList, JudgedCol::ID, first), 0) << "the corrected score was not posted";
    desk("posted", Judge());
    ASSERT_TRUE(idHasTheFocus()) << "after posting the focus is in " << focusName().toStdString();

    // The card brought back, kept, and adjusted; then the next ID typed at once.
    dialogs().answer(QStringLiteral("Scores have been found for"), QStringLiteral("Keep Scores"));
    type(first);
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs().pending(), 0);
    bool adjusted = false;
    dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
        adjusted = true;
        desk("adjust-score", w);
        auto& dialog = static_cast<AdjustScoreWindow&>(w);
        QTest::mouseClick(&dialog.AdjustmentNumber, Qt::LeftButton);
        type(QStringLiteral("5"));
        press(Qt::Key_Return);
        if (w.isVisible()) dialog.CloseMe.push();
    });
    QTest::mouseClick(&Judge().AdjustScores, Qt::LeftButton);
    ASSERT_TRUE(adjusted);
    desk("adjusted", Judge());
    ASSERT_TRUE(idHasTheFocus()) << "after Finished the focus is in " << focusName().toStdString();
    const QString next = plainId(4);
    type(next);
    press(Qt::Key_Return);
    ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1) << "the next ID went elsewhere";
    EXPECT_EQ(Judge().ScoreStudent.cell(0, 0), next);
    Judge().AbortScoring.push();

    // The results, maximised as every window is now.
    press(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(WaitForFocus([] { return Window::frontWindow() == &Results(); }));
    EXPECT_TRUE(subOf(Results())->isMaximized());
    desk("results", Results());

    // The statistics opened and hidden: every window comes back whole, the results in front.
    press(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(WaitForFocus([] { return Window::frontWindow() == &Statistics(); }));
    desk("statistics", Statistics());
    QTest::mouseClick(&Statistics().HideStatistics, Qt::LeftButton);
    ASSERT_FALSE(Statistics().isVisible());
    desk("statistics-hidden", Results());
    // The organiser maximises the results again.
    subOf(Results())->showMaximized();
    ASSERT_TRUE(WaitUntil([] { return subOf(Results())->isMaximized(); }, 60000));

    // The grade filter: its window at its own size beside the results' list, the results in
    // sight and usable; off again, the results maximised as they were.
    QTest::mouseClick(&Results().FilterResultsWdw, Qt::LeftButton);
    FilterResultsWindow& filter = FilterResults();
    ASSERT_TRUE(WaitUntil([&] { return filter.isVisible(); }, 60000));
    QTest::mouseClick(&filter.GradesToTrans, Qt::LeftButton);
    type(QStringLiteral("9"));
    EXPECT_EQ(filter.GradesToTrans.text(), QStringLiteral("9")) << "the grades typed went elsewhere";
    QTest::mouseClick(&filter.ActivateFilter, Qt::LeftButton);
    Pump(20);
    ASSERT_TRUE(filter.isVisible());
    if (QMdiSubWindow* own = subOf(filter)) EXPECT_FALSE(own->isMaximized());
    EXPECT_EQ(filter.size(), filter.minimumSize());
    QTableView* list = ListViewForTests(Results().rList);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Results().isVisible());
    EXPECT_FALSE(onScreen(list->viewport()).intersects(onScreen(&filter))) << "the filter covers the results";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    desk("filter-on-results-used", Results());
    QTest::mouseClick(&filter.ActivateFilter, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !filter.isVisible(); }, 60000));
    EXPECT_TRUE(subOf(Results())->isMaximized());
    desk("filter-off", Results());

    // Print Results, through File > Print with the results in front.
    bool printCame = false;
    dialogs().onModal(QStringLiteral("PrintResults"), [&](Window& w) {
        printCame = true;
        desk("print-results", w);
        EXPECT_EQ(w.size(), w.minimumSize());
        static_cast<PrintResultsWindow&>(w).Abort.push();
    });
    choose("FilePrint");
    ASSERT_TRUE(printCame);
    desk("printed", Results());

    // E-mail Results, and the SMTP settings opened from it: over it and belonging to it, and
    // the e-mail window active again when they are closed.
    bool smtpCame = false;
    bool emailCame = false;
    dialogs().onModal(QStringLiteral("SendMailWindow"), [&](Window& smtp) {
        smtpCame = true;
        desk("smtp-settings", smtp);
        ASSERT_NE(smtp.windowHandle(), nullptr);
        EXPECT_EQ(smtp.windowHandle()->transientParent(), EmailResults().windowHandle());
        QTest::mouseClick(&SendMailWindow().Close, Qt::LeftButton);
    });
    dialogs().onModal(QStringLiteral("EmailResults"), [&](Window& email) {
        emailCame = true;
        desk("email-results", email);
        QTest::mouseClick(&EmailResults().ChangeSMTP, Qt::LeftButton);
        ASSERT_TRUE(smtpCame);
        desk("email-results-again", email);
        EXPECT_TRUE(WaitForFocus([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && email.isAncestorOf(focus);
        })) << "the focus is in " << focusName().toStdString();
        QTest::mouseClick(&EmailResults().Close11, Qt::LeftButton);
    });
    QTest::mouseClick(&Results().EmailResultsBtn, Qt::LeftButton);
    ASSERT_TRUE(emailCame);
    desk("emailed", Results());

}

}  // namespace
