// Typing raw scores: which cells open, Tab's walk, Print Current Record, the keyboard check
// with its correction dialog, and the card-marking dialog's checks.

#include "JudgingFixture.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "datafile/RecentFilesWindow.h"
#include "platform/Keys.h"
#include "platform/Menu.h"
#include "platform/RunHold.h"
#include "printing/ReceiptQueue.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

namespace {

class KeyboardTest : public JudgingTest {
protected:
    // Types into the focused cell editor, then presses the key.
    static QLineEdit* editor()
    {
        for (QLineEdit* e : ListViewForTests(Judge().Scores)->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    static void typeInto(const QString& text, Qt::Key key)
    {
        QLineEdit* editor = KeyboardTest::editor();
        ASSERT_NE(editor, nullptr);
        if (!text.isEmpty()) QTest::keyClicks(editor, text);
        QTest::keyClick(editor, key);
    }
    int editingRow() const { return ListViewForTests(Judge().Scores)->currentIndex().row(); }
    int editingColumn() const { return ListViewForTests(Judge().Scores)->currentIndex().column(); }
};

TEST_F(KeyboardTest, OnlyTheRawCellsOfTheCategorysJudgesOpen)
{
    go(plainId(1));  // three judges, three lines
    struct Case {
        int row, column;
        bool opens;
    };
    const Case cases[] = {{0, 1, true},   {2, 5, true},   {1, 3, true},   {0, 2, false}, {1, 11, false},
                          {3, 1, false},  {3, 2, false},  {0, 7, false},  {2, 9, false}, {0, 0, false}};
    for (const Case& c : cases) {
        grid().commitEdit();
        EXPECT_EQ(J().Scores_CellClick(c.row, c.column, 0, 0), c.opens) << c.row << "," << c.column;
        EXPECT_EQ(grid().editing(), c.opens) << c.row << "," << c.column;
    }
}

// A run holds the station while a student's scores are being typed (the e-mail run may begin
// meanwhile): the open cell, a cell closed with Escape and a click on another raw cell take no
// score, and the first key says why in the run's words, since nothing typed could be accepted
// until it ends. Once it has ended the typing goes on where it was.
TEST_F(KeyboardTest, AHeldStationTakesNoTypedScoreAndSaysWhy)
{
    go(plainId(1));
    ASSERT_TRUE(grid().editing());
    typeInto(QStringLiteral("12"), Qt::Key_Tab);
    const QString refused =
        QStringLiteral("Typing a score is not available while the e-mail run is under way. Wait until it ends.");
    {
        const RunHold hold(QStringLiteral("the e-mail run"));
        const struct {
            const char* how;
            int keys;  // refused keys, each said
            std::function<void()> type;
        } ways[] = {
            {"in the open cell", 2, [this] { QTest::keyClicks(editor(), QStringLiteral("75")); }},
            {"Tab in the open cell", 1, [this] { QTest::keyClick(editor(), Qt::Key_Tab); }},
            {"on the cell closed with Escape", 2,
             [this] {
                 QTest::keyClick(editor(), Qt::Key_Escape);
                 QTest::keyClicks(ListViewForTests(grid()), QStringLiteral("75"));
             }},
            {"after a click on another raw cell", 2,
             [this] {
                 EXPECT_TRUE(J().Scores_CellClick(0, GridCol::raw(2), 0, 0));
                 EXPECT_FALSE(grid().editing());
                 QTest::keyClicks(ListViewForTests(grid()), QStringLiteral("75"));
             }},
        };
        for (const auto& w : ways) {
            SCOPED_TRACE(w.how);
            const int said = int(dialogs().messages.size());
            if (grid().editing()) ASSERT_NE(editor(), nullptr);
            for (int k = 0; k < w.keys; ++k) dialogs().answer(refused);
            w.type();
            EXPECT_EQ(dialogs().pending(), 0);
            EXPECT_EQ(grid().cell(1, GridCol::raw(1)), QString());
            EXPECT_EQ(grid().cell(0, GridCol::raw(2)), QString());
            EXPECT_EQ(grid().cell(0, GridCol::raw(1)), QStringLiteral("12"));
            ASSERT_GT(dialogs().messages.size(), said);
            EXPECT_EQ(dialogs().messages.last(), refused);
        }
    }
    // The run has ended: a click opens the cell and the score goes in.
    EXPECT_TRUE(J().Scores_CellClick(1, GridCol::raw(1), 0, 0));
    ASSERT_TRUE(grid().editing());
    typeInto(QStringLiteral("75"), Qt::Key_Tab);
    EXPECT_EQ(grid().cell(1, GridCol::raw(1)), QStringLiteral("75"));
}

// Tab walks down each judge's raw column, then on to line A of the next judge, and after the last
// judge's last line ends the editing. Return, then Tab, walks the same way: after Return on a
// judge's last line the Tab left the grid for Accept Scores, and the digits typed next were lost.
TEST_F(KeyboardTest, TabWalksDownEachJudgeThenToTheNext)
{
    for (const bool returnFirst : {false, true}) {
        SCOPED_TRACE(returnFirst ? "each score ended with Return, then Tab" : "Tab in the open cell");
        go(plainId(1, returnFirst ? 1 : 0));
        ASSERT_TRUE(grid().editing());
        QTableView* view = ListViewForTests(grid());
        struct Step {
            const char* typed;
            int row, column;  // where the editor is afterwards
        };
        const Step walk[] = {{"11", 1, 1}, {"12", 2, 1}, {"13", 0, 3}, {"21", 1, 3}, {"22", 2, 3},
                             {"23", 0, 5}, {"31", 1, 5}, {"32", 2, 5}};
        for (const Step& s : walk) {
            if (returnFirst) {
                typeInto(QString::fromLatin1(s.typed), Qt::Key_Return);
                ASSERT_TRUE(WaitUntil([&] { return !grid().editing(); }, 60000)) << s.typed;
                ASSERT_EQ(QApplication::focusWidget(), view) << s.typed;
                QTest::keyClick(view, Qt::Key_Tab);
            } else {
                typeInto(QString::fromLatin1(s.typed), Qt::Key_Tab);
            }
            EXPECT_TRUE(grid().editing()) << s.typed;
            EXPECT_EQ(editingRow(), s.row) << s.typed;
            EXPECT_EQ(editingColumn(), s.column) << s.typed;
        }
        // After the last line of the last judge Tab ends the edit with its text, and goes on to
        // the next control.
        typeInto(QStringLiteral("33"), Qt::Key_Tab);
        EXPECT_FALSE(grid().editing());
        EXPECT_NE(QApplication::focusWidget(), view);
        EXPECT_EQ(grid().cell(2, 5), QStringLiteral("33"));
        EXPECT_EQ(grid().cell(0, 1), QStringLiteral("11"));
        EXPECT_EQ(grid().cell(2, 1), QStringLiteral("13"));
        EXPECT_EQ(grid().cell(0, 3), QStringLiteral("21"));
        EXPECT_EQ(grid().cell(1, 3), QStringLiteral("22"));
        J().AbortScoring.push();
    }
}

// Escape in a score cell gives it back the text it had and closes it; the cell stays the grid's
// keyboard cell. A score typed on it goes into it, and F2 opens it, as a click on it does: the
// digits typed after an Escape went nowhere, and only the mouse opened the cell again. Keys on a
// cell that never opens (a weighted score) still open nothing.
TEST_F(KeyboardTest, AScoreTypedAfterEscapeGoesIntoTheCell)
{
    go(plainId(1));
    ASSERT_TRUE(grid().editing());
    QTableView* view = ListViewForTests(grid());
    typeInto(QStringLiteral("12"), Qt::Key_Tab);
    typeInto(QStringLiteral("4"), Qt::Key_Escape);
    ASSERT_FALSE(grid().editing());
    EXPECT_EQ(grid().cell(1, GridCol::raw(1)), QString());

    QTest::keyClick(view, Qt::Key_4);
    ASSERT_TRUE(grid().editing()) << "the score typed after Escape opened no cell";
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), QStringLiteral("5"));
    EXPECT_EQ(grid().cell(1, GridCol::raw(1)), QStringLiteral("45"));
    // The typing goes on as in a cell opened by a click: Tab to the judge's next line.
    typeInto(QString(), Qt::Key_Tab);
    EXPECT_EQ(editingRow(), 2);
    EXPECT_EQ(editingColumn(), GridCol::raw(1));

    // F2 on the cell closed with Escape opens it with its text.
    typeInto(QStringLiteral("3"), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !grid().editing(); }, 60000)) << "Return did not end the editing";
    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_TRUE(grid().editing()) << "F2 opened no cell";
    // F2 again, in the open cell, changes nothing there: the next digit goes on after the text.
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_End);
    QTest::keyClick(editor(), Qt::Key_F2);
    QTest::keyClicks(editor(), QStringLiteral("1"));
    EXPECT_EQ(grid().cell(2, GridCol::raw(1)), QStringLiteral("31"));
    typeInto(QStringLiteral("9"), Qt::Key_Escape);
    EXPECT_EQ(grid().cell(2, GridCol::raw(1)), QStringLiteral("3"));

    // A weighted score's cell takes no typing.
    grid().setKeyCell(0, 2);
    QTest::keyClicks(view, QStringLiteral("7"));
    EXPECT_FALSE(grid().editing());
    EXPECT_EQ(grid().cell(0, 2), QString());
    EXPECT_EQ(grid().cell(0, GridCol::raw(1)), QStringLiteral("12"));
}

// Shift+Tab from the ID box goes back into the Input group; an arrow key there moves between its
// buttons and chooses none: the input method stayed the keyboard's. Before, the arrow chose the
// card reader it moved to.
TEST_F(KeyboardTest, AnArrowInTheInputGroupChangesNoInputMethod)
{
    J().show();
    QApplication::setActiveWindow(J().window());
    J().ID.setFocus();
    Pump();
    ASSERT_TRUE(J().KBoard.value());
    RadioButton* inputs[] = {&J().KBoard, &J().ChatsworthACP100, &J().ChatsworthACP200};
    const auto inInputGroup = [&] {
        for (RadioButton* b : inputs)
            if (QApplication::focusWidget() == b) return true;
        return false;
    };
    for (int i = 0; i < 12 && !inInputGroup(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(inInputGroup()) << "Shift+Tab never came to the Input group";
    QWidget* before = QApplication::focusWidget();
    for (const Qt::Key arrow : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Up}) {
        QTest::keyClick(QApplication::focusWidget(), arrow);
        Pump();
        EXPECT_TRUE(J().KBoard.value()) << "an arrow chose another input method";
        EXPECT_FALSE(J().ChatsworthACP100.value() || J().ChatsworthACP200.value());
        EXPECT_TRUE(inInputGroup());
    }
    // The arrows did move between the buttons.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_NE(QApplication::focusWidget(), before);
    EXPECT_TRUE(J().KBoard.value());
}

TEST_F(KeyboardTest, AcceptTakesTheScoreStillBeingTyped)
{
    go(plainId(1));
    setRaws({{"10", "10", "10"}, {"10", "10", "10"}, {"10", "10"}});
    grid().editCell(2, 5);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), QStringLiteral("44"));
    J().AcceptScores.push();
    ASSERT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(judged().cell(0, JudgedCol::FirstRaw + 8), QStringLiteral("44"));
    EXPECT_TRUE(J().ID.isEnabled());
    EXPECT_TRUE(J().Go.isDefault());
    EXPECT_TRUE(J().PrintNow.isEnabled());
    EXPECT_EQ(grid().cell(3, GridCol::Total), QStringLiteral("10.00"));  // the posted student stays on screen
}

TEST_F(KeyboardTest, PrintCurrentRecordFollowsTheGrandTotal)
{
    J().PrintNow.setEnabled(true);
    J().Scores_Change();  // no rows: no change
    EXPECT_TRUE(J().PrintNow.isEnabled());
    go(plainId(1));
    grid().setListIndex(1);
    EXPECT_FALSE(J().PrintNow.isEnabled());
    grid().setCell(grid().lastIndex(), GridCol::Total, QStringLiteral("12.00"));
    grid().setListIndex(2);
    EXPECT_TRUE(J().PrintNow.isEnabled());
}

// Print Current Record is greyed whenever the station is left with no student on screen to
// print, whatever emptied it; it stayed usable after Abort Scoring, a run through every card (Re-
// Score All, a merge) or an ID not found, and answered only "There are no scores to print.". A
// student looked up whose scores are still to be typed is no record to print either.
TEST_F(KeyboardTest, PrintCurrentRecordIsGreyedOnceTheStationIsEmpty)
{
    const std::vector<QStringList> raws = {{"10", "10", "10"}, {"10", "10", "10"}, {"10", "10", "10"}};
    struct Path {
        const char* what;
        std::function<void()> empty;
    };
    const Path paths[] = {
        {"Abort Scoring",
         [this] {
             go(plainId(1, 1));
             // Scores being typed are no record to print yet.
             ASSERT_FALSE(J().PrintNow.isEnabled());
             J().AbortScoring.push();
         }},
        {"an ID not found",
         [this] {
             dialogs().answer(QStringLiteral("Student ID#9876 was not found."));
             go(QStringLiteral("9876"));
         }},
        {"Re-Score All",
         [this] {
             dialogs()
                 .answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes"))
                 .answer(QStringLiteral("Number of score adjustments to be cleared: 0"))
                 .answer(QStringLiteral("All Scores have been recalculated."));
             Results().ReScoreAll.push();
             EXPECT_TRUE(RunEnded());
         }},
    };
    int nth = 0;
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        // A student posted stays on screen, his receipt ready to print.
        score(plainId(2 + nth++), raws);
        ASSERT_TRUE(J().PrintNow.isEnabled());
        path.empty();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(grid().rowCount(), 0);
        EXPECT_FALSE(J().PrintNow.isEnabled());
        // The next student scored can be printed again.
        score(plainId(2 + nth++), raws);
        EXPECT_TRUE(J().PrintNow.isEnabled());
    }
}

TEST_F(KeyboardTest, EveryWrongCellIsCorrectedInTurn)
{
    go(plainId(1));
    // Wrong: empty, 0, 51, -3, abc, 0.9, 7abc, and 50.99 and 50.9, whose whole value is 50 but
    // which are above 50. Right as typed: 12.5, 1.
    setRaws({{"", "12.5", "7abc"}, {"0", "50.99", "1"}, {"0.9", "-3", "50.9"}});

    struct Seen {
        QString problem, prompt;
        int redRow, redColumn;
    };
    QList<Seen> seen;
    // Each dialog first gets refused values (the field emptied, a beep), then one it takes.
    const QStringList refused = {"", "0", "51", "abc", "0.9", "7abc", "50.9", "50.01"};
    const QStringList taken = {"20", "7", "50", "30", "40", "12.5", "50.0"};
    dialogs().onModal(QStringLiteral("KeyboardError"), [&](Window& w) {
        auto& d = static_cast<KeyboardErrorWindow&>(w);
        seen.append({d.Errorinfo.text(), d.ErrorInstructions.text(), J().red[0] == 1 ? J().red[1] : -1, J().red[2]});
        EXPECT_TRUE(d.CorrectData.text().isEmpty());
        for (const QString& bad : refused) {
            const int beeps = dialogs().beeps;
            d.CorrectData.setText(bad);
            d.Done.push();
            EXPECT_TRUE(d.visible()) << bad.toStdString();
            EXPECT_TRUE(d.CorrectData.text().isEmpty());
            EXPECT_EQ(dialogs().beeps, beeps + 1);
        }
        d.CorrectData.setText(taken[seen.size() - 1]);
        QTest::keyClick(&d.CorrectData, Qt::Key_Return);  // Return presses Done
        EXPECT_FALSE(d.visible());
    });
    J().AcceptScores.push();

    const QString problem = QStringLiteral("Raw scores must be between 1 and 50.\nEnter score for judge %1, row %2.");
    ASSERT_EQ(seen.size(), 7);
    const Seen expected[] = {{problem.arg(1).arg('A'), "Raw score:", 0, 1},
                             {problem.arg(1).arg('C'), "Raw score:", 2, 1},
                             {problem.arg(2).arg('A'), "Raw score:", 0, 3},
                             {problem.arg(2).arg('B'), "Raw score:", 1, 3},
                             {problem.arg(3).arg('A'), "Raw score:", 0, 5},
                             {problem.arg(3).arg('B'), "Raw score:", 1, 5},
                             {problem.arg(3).arg('C'), "Raw score:", 2, 5}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(seen[i].problem, expected[i].problem) << i;
        EXPECT_EQ(seen[i].prompt, expected[i].prompt) << i;
        EXPECT_EQ(seen[i].redRow, expected[i].redRow) << i;
        EXPECT_EQ(seen[i].redColumn, expected[i].redColumn) << i;
    }
    EXPECT_EQ(J().red[0], 0);
    ASSERT_EQ(judged().rowCount(), 1);
    QStringList raws;
    for (int i = 0; i < 9; ++i) raws << judged().cell(0, JudgedCol::FirstRaw + i);
    EXPECT_EQ(raws, QStringList({"20", "12.5", "7", "50", "30", "1", "40", "12.5", "50.0"}));
}

TEST_F(KeyboardTest, ATypedRawScoreIsWhollyANumberOrRefused)
{
    // One line worth 50: a judge's weighted score on it is his raw score.
    setScoreSet(0, {{"Tone", "50", 'A'}});
    const QString problem = QStringLiteral("Raw scores must be between 1 and 50.\nEnter score for judge 1, row A.");
    struct Case {
        const char* typed;
        const char* posted;    // nullptr: refused, and the correction 20 is posted in its place
        const char* weighted;  // judge 1's weighted score on the line
    };
    const Case cases[] = {
        {"4a", nullptr, "20.00"},   {"7abc", nullptr, "20.00"}, {"1.2.3", nullptr, "20.00"},
        {"", nullptr, "20.00"},     {"abc", nullptr, "20.00"},  {" 12 ", "12", "12.00"},
        {"12.5", "12.5", "12.50"},  {"45", "45", "45.00"},      {"50", "50", "50.00"},
        {"0", nullptr, "20.00"},    {"51", nullptr, "20.00"},   {".5", nullptr, "20.00"},  // 0.5 is below 1
        {"5.", "5.", "5.00"},       {"1e1", nullptr, "20.00"},
    };
    int student = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        const QString id = plainId(1 + student / 2, student % 2);
        ++student;
        go(id);
        ASSERT_TRUE(grid().editing());
        setRaws({{}, {"10"}, {"10"}});
        int shown = 0;
        dialogs().onModal(QStringLiteral("KeyboardError"), [&](Window& w) {
            ++shown;
            auto& d = static_cast<KeyboardErrorWindow&>(w);
            EXPECT_EQ(d.Errorinfo.text(), problem);
            EXPECT_EQ(d.ErrorInstructions.text(), QStringLiteral("Raw score:"));
            EXPECT_EQ(J().red, (std::array<int, 3>{1, 0, GridCol::raw(1)}));
            EXPECT_TRUE(d.CorrectData.text().isEmpty());
            d.CorrectData.setText(QStringLiteral("20"));
            d.Done.push();
        });
        QLineEdit* cell = editor();
        ASSERT_NE(cell, nullptr);
        QTest::keyClicks(cell, QString::fromLatin1(c.typed));
        J().AcceptScores.push();

        EXPECT_EQ(shown, c.posted ? 0 : 1);
        const int card = rowWithId(judged(), JudgedCol::ID, id);
        ASSERT_GE(card, 0);
        EXPECT_EQ(judged().cell(card, JudgedCol::FirstRaw), QString::fromLatin1(c.posted ? c.posted : "20"));
        EXPECT_EQ(grid().cell(0, GridCol::weighted(1)), QString::fromLatin1(c.weighted));
    }
}

TEST_F(KeyboardTest, TheCorrectionDialogsTakeOnlyWhollyNumericScores)
{
    go(plainId(1));
    J().AbortScoring.push();
    struct Case {
        const char* typed;
        bool keyboard;  // taken by Keyboard Error
        bool card;      // taken by Card Marking Error for a score line
    };
    // One rule for both: the value with its decimals from 1 to 50, read exactly.
    const Case cases[] = {
        {"4a", false, false},    {"7abc", false, false},  {"1.2.3", false, false}, {"", false, false},
        {"abc", false, false},   {"1e1", false, false},   {"-3", false, false},    {".5", false, false},
        {" 12 ", true, true},    {"12.5", true, true},    {"5.", true, true},      {"50", true, true},
        {"50.9", false, false},  {"50.99", false, false}, {"51", false, false},    {"0.99", false, false},
        {"1.0", true, true},     {"50.000", true, true},  {"050.00", true, true},  {"0001", true, true},
        {"50.0000000000000001", false, false},            {"000000000000000000000000051", false, false},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        SCOPED_TRACE("typed \"" + typed.toStdString() + "\"");
        CorrectionDialog* const keyboard = &KeyboardError();
        for (CorrectionDialog* d : {keyboard, static_cast<CorrectionDialog*>(&CardMarkingError())}) {
            const bool taken = d == keyboard ? c.keyboard : c.card;
            SCOPED_TRACE(d->title().toStdString());
            d->prepare(d == keyboard ? QStringLiteral("Raw scores must be between 1 and 50.\nEnter score for judge 1, row A.")
                                        : QStringLiteral("Error: Score line B has 2 marks."),
                       QStringLiteral("Score:"));
            d->show();
            J().ErrorCorrected.clear();
            const int beeps = dialogs().beeps;
            d->CorrectData.setText(typed);
            d->Done.push();
            EXPECT_EQ(!d->visible(), taken);
            EXPECT_EQ(dialogs().beeps, beeps + (taken ? 0 : 1));
            if (!taken) EXPECT_TRUE(d->CorrectData.text().isEmpty());
            if (taken && d == keyboard) EXPECT_EQ(J().ErrorCorrected, typed.trimmed());
            d->hide();
        }
    }
}

TEST_F(KeyboardTest, AbortOrTheCloseBoxAbandonsTheStudentAndNothingIsPosted)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Abort");
        go(plainId(2));
        setRaws({{"", "10", ""}, {"10", "10", "10"}, {"10", "10", "10"}});
        int shown = 0;
        dialogs().onModal(QStringLiteral("KeyboardError"), [&](Window& w) {
            ++shown;
            auto& d = static_cast<KeyboardErrorWindow&>(w);
            d.CorrectData.setText(QStringLiteral("12"));
            if (closeBox) d.close();
            else d.Abort.push();
        });
        J().AcceptScores.push();
        EXPECT_EQ(shown, 1);  // no later cell is checked
        EXPECT_EQ(judged().rowCount(), 0);
        EXPECT_EQ(results().rowCount(), 0);
        EXPECT_EQ(grid().rowCount(), 0);
        EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
        EXPECT_TRUE(J().ID.isEnabled());
        EXPECT_TRUE(J().ID.text().isEmpty());
        EXPECT_TRUE(J().Go.isDefault());
        EXPECT_EQ(existingWindow<KeyboardErrorWindow>(), nullptr);
    }

    // The next student's corrections are taken normally.
    go(plainId(3));
    setRaws({{"", "10", "10"}, {"10", "10", "10"}, {"10", "10", "10"}});
    dialogs().onModal(QStringLiteral("KeyboardError"), [](Window& w) {
        auto& d = static_cast<KeyboardErrorWindow&>(w);
        d.CorrectData.setText(QStringLiteral("10"));
        d.Done.push();
    });
    J().AcceptScores.push();
    EXPECT_EQ(judged().rowCount(), 1);
}

// Escape in Keyboard Error only leaves the dialog: the student stays with every score typed for
// him, the wrong cell is open for its correction, and Accept Scores posts him once it is right.
TEST_F(KeyboardTest, EscapeInKeyboardErrorKeepsTheStudentAndEveryTypedScore)
{
    const QString id = plainId(2);
    go(id);
    const std::vector<QStringList> typed = {{"11", "12", "13"}, {"21", "0", "23"}, {"31", "32", "33"}};
    grid().commitEdit();
    setRaws(typed);
    int shown = 0;
    dialogs().onModal(QStringLiteral("KeyboardError"), [&](Window& w) {
        ++shown;
        auto& d = static_cast<KeyboardErrorWindow&>(w);
        QTest::keyClicks(&d.CorrectData, QStringLiteral("2"));
        QTest::keyClick(&d.CorrectData, Qt::Key_Escape);
        EXPECT_FALSE(d.visible()) << "Escape did not leave the dialog";
        if (d.visible()) d.hide();
    });
    J().AcceptScores.push();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(judged().rowCount(), 0);
    EXPECT_EQ(results().rowCount(), 0);
    ASSERT_EQ(J().ScoreStudent.rowCount(), 1) << "the student was abandoned";
    EXPECT_EQ(J().ScoreStudent.cell(0, 0), id);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(grid().cell(k, GridCol::raw(j + 1)), typed[size_t(j)][k]) << j << k;
    EXPECT_FALSE(J().ID.isEnabled());
    EXPECT_TRUE(J().AcceptScores.isEnabled());
    EXPECT_TRUE(J().AcceptScores.isDefault());
    EXPECT_EQ(J().red[0], 0);
    // The wrong cell, judge 2's line B, is open with its text chosen: the correction typed
    // replaces it.
    ASSERT_TRUE(grid().editing());
    EXPECT_EQ(editingRow(), 1);
    EXPECT_EQ(editingColumn(), GridCol::raw(2));
    typeInto(QStringLiteral("22"), Qt::Key_Tab);
    J().AcceptScores.push();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(judged().rowCount(), 1);
    QStringList raws;
    for (int i = 0; i < 9; ++i) raws << judged().cell(0, JudgedCol::FirstRaw + i);
    EXPECT_EQ(raws, QStringList({"11", "12", "13", "21", "22", "23", "31", "32", "33"}));
    EXPECT_TRUE(J().ID.isEnabled());
}

// The scores of a student typed at the station, judge by judge with Tab, none accepted.
class TypedStudentTest : public KeyboardTest {
protected:
    static const std::vector<QStringList>& typed()
    {
        static const std::vector<QStringList> raws = {{"11", "12", "13"}, {"21", "22", "23"}, {"31", "32", "33"}};
        return raws;
    }
    void typeStudent(const QString& id)
    {
        go(id);
        for (const QStringList& judge : typed())
            for (const QString& raw : judge) typeInto(raw, Qt::Key_Tab);
        ASSERT_FALSE(grid().editing());
    }
    // He is still on the station as typed, waiting for Accept Scores.
    void expectStillTyped(const QString& id)
    {
        ASSERT_EQ(J().ScoreStudent.rowCount(), 1) << "the student was cleared from the station";
        EXPECT_EQ(J().ScoreStudent.cell(0, ScoreStudentCol::ID), id);
        ASSERT_EQ(grid().rowCount(), 4);
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(grid().cell(k, GridCol::raw(j + 1)), typed()[size_t(j)][k]) << "judge " << j + 1 << " line " << k;
        EXPECT_TRUE(J().AcceptScores.isEnabled());
        EXPECT_TRUE(J().AcceptScores.isDefault());
        EXPECT_FALSE(J().ID.isEnabled());
    }
    // Accept Scores posts exactly what was typed.
    void expectAcceptPosts(const QString& id)
    {
        const int before = judged().rowCount();
        J().AcceptScores.push();
        ASSERT_EQ(judged().rowCount(), before + 1);
        const int r = rowWithId(judged(), JudgedCol::ID, id);
        ASSERT_GE(r, 0) << "not posted";
        QStringList raws;
        for (int i = 0; i < 9; ++i) raws << judged().cell(r, JudgedCol::FirstRaw + i);
        EXPECT_EQ(raws, QStringList({"11", "12", "13", "21", "22", "23", "31", "32", "33"}));
        EXPECT_GE(rowWithId(results(), ResultsCol::ID, id), 0);
        EXPECT_TRUE(J().ID.isEnabled());
    }
    static QString refusal(const QString& command, const QString& id)
    {
        return command + QStringLiteral(" is not available while student ID# ") + id +
               QStringLiteral(" waits at the Judge window with scores typed but not accepted. Accept his scores "
                              "(Accept Scores) or abort them (Abort Scoring), then use ") +
               command + QStringLiteral(" again.");
    }
};

// Every run that shows each card on the station (and leaves it cleared) is refused before its
// first question while a student's typed scores wait there: the typed scores are never thrown
// away, and Accept Scores then posts them. A receipt run begun while the e-mail run holds the
// station waits for that run: the hold keeps the student, it does not make him the receipt run's.
TEST_F(TypedStudentTest, RunsThroughTheStationAreRefusedWhileTypedScoresWait)
{
    // A scored student, his receipt not printed and waiting in the print file: each run has
    // something to go through.
    const QString scored = plainId(1);
    score(scored, {{"10", "10", "10"}, {"10", "10", "10"}, {"10", "10", "10"}});
    ASSERT_EQ(judged().rowCount(), 1);
    {
        QFile queue(ReceiptQueuePath());
        ASSERT_TRUE(queue.open(QIODevice::WriteOnly));
        queue.write((Students().StudentList.cell(rowWithId(Students().StudentList, StudentCol::ID, scored),
                                                 StudentCol::School) +
                     scored + QLatin1Char('\n'))
                        .toUtf8());
    }
    const auto menu = [](const char* item) { return [item] { ChooseMenuCommand(item); }; };
    struct Run {
        QString command;
        std::function<void()> start;
        bool underEmailRun = false;
    };
    const Run runs[] = {
        {QStringLiteral("Re-Score All"), [] { Results().ReScoreAll.push(); }},
        {QStringLiteral("Merge Results from Another Computer"), menu("FileMergeResults")},
        {QStringLiteral("Print All Missing Receipts"), [this] { J().PrintMissingReceipts.push(); }},
        {QStringLiteral("Print Receipts"), [] { Results().PrintAll.push(); }},
        // File > Print with the Judge window in front prints the receipt print file.
        {QStringLiteral("Print"), [this, menu] {
             J().show();
             menu("FilePrint")();
         }},
        {QStringLiteral("Print Receipts"), [] { Results().PrintAll.push(); }, true},
        {QStringLiteral("Print"), [this, menu] {
             J().show();
             menu("FilePrint")();
         }, true},
    };
    int nth = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.command.toStdString() + (run.underEmailRun ? " under the e-mail run" : ""));
        // Categories 2 to 7 hold two plain students each. Every other one has his slot fixed
        // ("1234*"): typed in by his number, he is refused, kept and posted under his ID.
        const QString number = plainId(2 + nth % 6, nth / 6);
        QString id = number;
        if (nth % 2 == 1) {
            id += QLatin1Char('*');
            ListBox& roster = Students().StudentList;
            roster.setCell(rowWithId(roster, StudentCol::ID, number), StudentCol::ID, id);
        }
        ++nth;
        typeStudent(number);
        const int judgedBefore = judged().rowCount();
        std::optional<RunHold> hold;
        if (run.underEmailRun) hold.emplace(QStringLiteral("the e-mail run"));
        dialogs().answer(run.underEmailRun ? run.command + QStringLiteral(" is not available while the e-mail run is "
                                                                          "under way. Wait until it ends.")
                                           : refusal(run.command, id));
        run.start();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(judged().rowCount(), judgedBefore);
        EXPECT_TRUE(printers().jobs.empty());
        hold.reset();
        expectStillTyped(id);
        expectAcceptPosts(id);
    }
    EXPECT_TRUE(QFile::exists(ReceiptQueuePath()));
    QFile::remove(ReceiptQueuePath());
}

// A run that only holds the station (the e-mail run) keeps a student whose scores were being
// typed whole while it runs: Abort Scoring is held with Go and Accept Scores, so he cannot be
// given up and no other student looked up and posted under it. Once the run ends he is given
// back as he was: his scores, Accept Scores as the default button, the ID box still closed;
// Accept Scores posts him once, and nobody else.
TEST_F(TypedStudentTest, AHoldKeepsTypedScoresWholeAndGivesThemBack)
{
    const QString id = plainId(2);
    const QString other = plainId(3);
    typeStudent(id);
    {
        const RunHold hold(QStringLiteral("the e-mail run"));
        for (QWidget* control : {static_cast<QWidget*>(&J().AcceptScores), static_cast<QWidget*>(&J().AbortScoring),
                                 static_cast<QWidget*>(&J().Go), static_cast<QWidget*>(&J().ID)})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

        // The organiser tries to give him up and score another student meanwhile.
        QTest::mouseClick(&J().AbortScoring, Qt::LeftButton);
        EXPECT_EQ(grid().rowCount(), 4) << "Abort Scoring threw the typed scores away under the run";
        EXPECT_FALSE(J().ID.isEnabled()) << "the ID box opened under the run";
        go(other);
        if (J().ScoreStudent.cell(0, ScoreStudentCol::ID) == other && grid().rowCount() > 0) {
            setRaws(typed());
            QTest::mouseClick(&J().AcceptScores, Qt::LeftButton);
        }
    }
    EXPECT_EQ(rowWithId(judged(), JudgedCol::ID, other), -1) << "a student was posted under the run";
    expectStillTyped(id);
    EXPECT_FALSE(J().Go.isEnabled());
    expectAcceptPosts(id);
    EXPECT_FALSE(J().AcceptScores.isEnabled());
    EXPECT_EQ(judged().rowCount(), 1);
}

// Another event, a new one or the quit would drop a student's typed scores without a word: each
// asks first, No (the default, Return) keeping him as typed, Yes going on to its usual save
// question.
TEST_F(TypedStudentTest, AnotherEventOrTheQuitAsksFirstWhileTypedScoresWait)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString recent = folder.filePath(QStringLiteral("Recent.tvd"));
    {
        QFile file(recent);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    RecentFiles().AddFileToRecent(recent);
    const QString event = App().eventName();
    ASSERT_FALSE(event.isEmpty());
    struct Command {
        QString name;
        std::function<void()> choose;
        QString saveQuestion;
    };
    const Command commands[] = {
        {QStringLiteral("New"), [] { ChooseMenuCommand("FileNew"); },
         QStringLiteral("Would you like to save before opening a new event?")},
        {QStringLiteral("Open"), [] { ChooseMenuCommand("FileOpen"); },
         QStringLiteral("Would you like to save before opening a different event?")},
        {QStringLiteral("Open Recent"), [] { App().menuBar().choose(*RecentFilesFileItem(0)); },
         QStringLiteral("Would you like to save before opening a different event?")},
        {QStringLiteral("Open"), [recent] { App().Event_OpenDocument(recent); },
         QStringLiteral("Would you like to save before opening a different event?")},
        // The imports begin the event afresh from another event's file.
        {QStringLiteral("Import Setup Data"), [] { ChooseMenuCommand("FileImportSetupData"); },
         QStringLiteral("Would you like to save before opening a different event?")},
        {QStringLiteral("Import Setup/Directory"), [] { ChooseMenuCommand("ImportSetupDir"); },
         QStringLiteral("Would you like to save before opening a different event?")},
        {QStringLiteral("Import All Except Scores"), [] { ChooseMenuCommand("FileImportAllExceptScores"); },
         QStringLiteral("Would you like to save before opening a different event?")},
        {QStringLiteral("Quit"), [] { ChooseMenuCommand("FileQuit"); },
         QStringLiteral("Would you like to save before quitting?")},
    };
    const QString id = plainId(2);
    typeStudent(id);
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name.toStdString());
        const QString question = QStringLiteral("Student ID# ") + id +
                                 QStringLiteral(" waits at the Judge window with scores typed but not accepted. ") +
                                 command.name + QStringLiteral(" drops them");
        dialogs().pressReturn(question);
        command.choose();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(dialogs().messages.constLast().endsWith(QStringLiteral("Go on with ") + command.name +
                                                            QStringLiteral(" and drop them?")));
        // Yes goes on to the command's own save question; cancelled there, nothing has changed.
        dialogs().answer(question, QStringLiteral("Yes")).answer(command.saveQuestion, QStringLiteral("Cancel"));
        command.choose();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(App().hasQuit());
        EXPECT_EQ(App().eventName(), event);
        expectStillTyped(id);
        if (HasFailure()) return;
    }
    expectAcceptPosts(id);
}

// A reader chosen under Input begins again at the station: while typed scores wait for Accept
// Scores or Abort Scoring the input stays as it is, and is free again once they have gone
// either way.
TEST_F(TypedStudentTest, TheInputStaysAsItIsWhileTypedScoresWait)
{
    QWidget& input = J().GroupBox1;
    const QString id = plainId(2);
    EXPECT_TRUE(input.isEnabled());
    typeStudent(id);
    EXPECT_FALSE(input.isEnabled());
    QTest::mouseClick(&J().ChatsworthACP100, Qt::LeftButton);
    EXPECT_TRUE(J().KBoard.value());
    expectStillTyped(id);
    expectAcceptPosts(id);
    EXPECT_TRUE(input.isEnabled());

    typeStudent(plainId(3));
    EXPECT_FALSE(input.isEnabled());
    J().AbortScoring.push();
    EXPECT_TRUE(input.isEnabled());
    EXPECT_TRUE(J().ID.isEnabled());
}

TEST_F(KeyboardTest, PrintWhenScoredAsksForTheReceipt)
{
    score(plainId(1), {{"10", "10", "10"}, {"10", "10", "10"}, {"10", "10", "10"}});
    EXPECT_EQ(judged().rowCount(), 1);
    J().PrintEach.setValue(true);
    printers().print();
    score(plainId(2), {{"10", "10", "10"}, {"10", "10", "10"}, {"10", "10", "10"}});
    EXPECT_EQ(judged().rowCount(), 2);
    ASSERT_EQ(printers().jobs.size(), 1u);
    EXPECT_TRUE(printers().jobs[0]->texts().contains(plainId(2)));
}

TEST_F(KeyboardTest, TheCardMarkingDialogChecksByItsProblemText)
{
    go(plainId(1));  // three judges
    J().AbortScoring.push();
    J().JudgeCount = 3;
    J().CardOldID = QStringLiteral("1007");
    CardMarkingErrorWindow& d = CardMarkingError();
    struct Case {
        QString problem, typed;
        bool taken;
    };
    const Case cases[] = {
        {"Error: ID has no marks.", "1000", false},  {"Error: ID has no marks.", "", false},
        {"Error: ID", "1001", true},                  {"Error: ID has too few marks.", "98765", true},
        {"Error: Score line C has not been marked.", "0.5", false},
        {"Error: Score line C has 2 marks.", "50.5", false},
        {"Error: Score line C has 2 marks.", "12.5", true},
        {"Error: Judge number mark missing.", "0", false},
        {"Error: Too many judge number marks.", "4", false},
        {"Judge Number is out of range.", "3", true},
        {"Error: Judge number mark missing.", "1", true},
        {"Something else entirely", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem.toStdString() + " / " + c.typed.toStdString());
        d.prepare(c.problem, QStringLiteral("Enter:"));
        d.show();
        const int beeps = dialogs().beeps;
        d.CorrectData.setText(c.typed);
        d.Done.push();
        EXPECT_EQ(!d.visible(), c.taken);
        EXPECT_EQ(dialogs().beeps, beeps + (c.taken ? 0 : 1));
        if (!c.taken) EXPECT_TRUE(d.CorrectData.text().isEmpty());
        if (c.taken && c.problem.startsWith("Error: ID")) EXPECT_EQ(J().ID.text(), c.typed);
        d.hide();
    }

    // Another student's card: only the first card's ID is taken; anything else shows the
    // ID read from the card again.
    J().ID.setText(QStringLiteral("1010"));
    d.prepare(QStringLiteral("The ID on the card is 1010. \nIt should be 1007."), QStringLiteral("Enter ID:"), J().CardOldID);
    d.show();
    d.CorrectData.setText(QStringLiteral("1008"));
    d.Done.push();
    EXPECT_TRUE(d.visible());
    EXPECT_EQ(d.CorrectData.text(), QStringLiteral("1010"));
    d.CorrectData.setText(QStringLiteral("1007"));
    d.Done.push();
    EXPECT_FALSE(d.visible());

    // Abort keeps what was typed, marks the abandonment and frees the input group.
    J().GroupBox1.setEnabled(false);
    J().AbortPressed = false;
    d.prepare(QStringLiteral("Error: Score line A has not been marked."), QStringLiteral("Enter Score: "));
    d.show();
    d.CorrectData.setText(QStringLiteral("33"));
    d.Abort.push();
    EXPECT_FALSE(d.visible());
    EXPECT_EQ(d.CorrectData.text(), QStringLiteral("33"));
    EXPECT_TRUE(J().AbortPressed);
    EXPECT_TRUE(J().GroupBox1.isEnabled());
}

} // namespace
