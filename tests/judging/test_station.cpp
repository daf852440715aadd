// The judging station in card mode over a pseudo-terminal with the simulated reader: choosing
// the input method, the reader's commands, cards in any order, corrections, duplicates,
// refusals, stored cards, bad feeds, cards in pieces, noise, input while the reader is off and
// a line that goes away.

#include "StationFixture.h"

#include "app/App.h"
#include "app/WelcomeWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "formats/CardFramer.h"
#include "platform/Frame.h"
#include "platform/Menu.h"
#include "platform/RunHold.h"
#include "printing/ReceiptQueue.h"
#include "setup/SetupWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <functional>

#include <pty.h>
#include <unistd.h>

namespace {

// What a card-marking dialog showed, and what the test did with it.
struct Correction {
    QString problem, prompt, entry;
};

// Answers each card-marking dialog with the next of the given actions, recording it.
struct CorrectionScript {
    explicit CorrectionScript(ScriptedDialogs& d, std::vector<std::function<void(CardMarkingErrorWindow&)>> actions)
        : actions(std::move(actions))
    {
        d.onModal(QStringLiteral("CardMarkingError"), [this](Window& w) {
            auto& dialog = static_cast<CardMarkingErrorWindow&>(w);
            seen.append({dialog.Errorinfo.text(), dialog.ErrorInstructions.text(), dialog.CorrectData.text()});
            ASSERT_LT(size_t(seen.size()), this->actions.size() + 1) << "an unexpected correction";
            this->actions[size_t(seen.size() - 1)](dialog);
        });
    }
    std::vector<std::function<void(CardMarkingErrorWindow&)>> actions;
    QList<Correction> seen;
};

std::function<void(CardMarkingErrorWindow&)> type(const QStringList& values)
{
    return [values](CardMarkingErrorWindow& d) {
        for (const QString& v : values) {
            d.CorrectData.setText(v);
            d.Done.push();
        }
    };
}

std::function<void(CardMarkingErrorWindow&)> abortIt()
{
    return [](CardMarkingErrorWindow& d) { d.Abort.push(); };
}

// Leaves the dialog with Escape, as the organiser does.
std::function<void(CardMarkingErrorWindow&)> escapeIt()
{
    return [](CardMarkingErrorWindow& d) {
        QTest::keyClick(&d.CorrectData, Qt::Key_Escape);
        EXPECT_FALSE(d.visible()) << "Escape did not leave the dialog";
        if (d.visible()) d.hide();
    };
}

class CardPathTest : public StationTest {
protected:
    QStringList rawColumn(int judge)
    {
        QStringList out;
        for (int k = 0; k < grid().rowCount() - 1; ++k) out << grid().cell(k, GridCol::raw(judge));
        return out;
    }
    void expectWaiting()
    {
        EXPECT_EQ(J().FormCount, 0);
        EXPECT_TRUE(J().CardOldID.isEmpty());
        EXPECT_TRUE(J().GroupBox1.isEnabled());
    }
    // A card refused with its box answered: nothing of it scored or stored, the station waiting
    // for the next student, and the reader switched off for the box and on again after it.
    void expectCardSetAside()
    {
        EXPECT_EQ(dialogs().pending(), 0);
        expectWaiting();
        EXPECT_EQ(grid().rowCount(), 0);
        EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
        EXPECT_EQ(judged().rowCount(), 0);
        EXPECT_EQ(reader().received(), on(SimModel::Acp200) + off(SimModel::Acp200) + on(SimModel::Acp200));
    }
};

class Acp100CardPathTest : public CardPathTest {
protected:
    Acp100CardPathTest() { model_ = SimModel::Acp100; }
};

TEST_F(CardPathTest, ChoosingTheInputMethodSwitchesTheReaderAndTheControls)
{
    chooseModel(SimModel::Acp200);
    EXPECT_EQ(reader().received(), on(SimModel::Acp200));
    EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner On."));
    EXPECT_EQ(J().WhichScanner, QStringLiteral("ACP-200"));
    for (QWidget* w : {static_cast<QWidget*>(&J().Go), static_cast<QWidget*>(&J().AcceptScores),
                       static_cast<QWidget*>(&J().AbortScoring), static_cast<QWidget*>(&J().EnterID)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(J().ID.isEnabled());
    App().Event_EnableMenuItems();
    EXPECT_TRUE(App().menuBar().find(QStringLiteral("ToolsForceReaderOn"))->enabled());

    // The other model while the reader is on: the port opens again, no command goes out.
    J().ChatsworthACP100.click();
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(reader().received(), on(SimModel::Acp200));
    EXPECT_TRUE(J().Serial1->isOpen());

    // Keyboard: the last model's disable command, then the port closes.
    J().KBoard.click();
    ASSERT_TRUE(WaitUntil([&] { return reader().received().size() == 8; }, 60000));
    EXPECT_EQ(reader().received(), on(SimModel::Acp200) + off(SimModel::Acp100));
    EXPECT_FALSE(J().Serial1->isOpen());
    EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner Off."));
    for (QWidget* w : {static_cast<QWidget*>(&J().Go), static_cast<QWidget*>(&J().AcceptScores),
                       static_cast<QWidget*>(&J().AbortScoring), static_cast<QWidget*>(&J().EnterID)})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(J().ID.isEnabled());
    App().Event_EnableMenuItems();
    EXPECT_FALSE(App().menuBar().find(QStringLiteral("ToolsForceReaderOn"))->enabled());
}

TEST_F(Acp100CardPathTest, TheAcp100sCommandsAndFrames)
{
    chooseModel(SimModel::Acp100);
    EXPECT_EQ(reader().received(), QByteArray::fromHex("121b451245"));
    const QString id = plainId(1);
    feed(card(3, id), {1, 1, true});  // a lower-case terminator at both ends
    feed(card(1, id));
    feed(card(2, id));
    EXPECT_EQ(judged().rowCount(), 1);
    // A bad feed switches the reader off and on: five bytes each.
    dialogs().answer(QStringLiteral("Bad feed. Try again."));
    send(FrameCard(CardImage(card(1, id)), SimModel::Acp200));
    EXPECT_EQ(reader().received(), QByteArray::fromHex("121b451245 121b441245 121b451245"));
}

TEST_F(CardPathTest, AThreeJudgeStudentIsPostedAfterTheThirdCardInAnyOrder)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    feed(card(2, id, {40, 30, 20}));
    EXPECT_EQ(J().FormCount, 1);
    EXPECT_EQ(J().CardOldID, id);
    // A student part-way through his cards is no record to print.
    EXPECT_FALSE(J().PrintNow.isEnabled());
    EXPECT_FALSE(J().GroupBox1.isEnabled());  // no change of input method in mid-student
    EXPECT_EQ(rawColumn(2), QStringList({"40", "30", "20"}));
    feed(card(3, id, {10, 20, 30}));
    EXPECT_EQ(J().FormCount, 2);
    EXPECT_EQ(judged().rowCount(), 0);
    feed(card(1, id, {50, 50, 50}));
    ASSERT_EQ(judged().rowCount(), 1);
    ASSERT_EQ(results().rowCount(), 1);
    QStringList raws;
    for (int i = 0; i < 9; ++i) raws << judged().cell(0, JudgedCol::FirstRaw + i);
    EXPECT_EQ(raws, QStringList({"50", "50", "50", "40", "30", "20", "10", "20", "30"}));
    expectWaiting();
    // The posted student stays on screen until the next student's first card.
    EXPECT_EQ(J().ScoreStudent.cell(0, 0), id);
    EXPECT_FALSE(grid().cell(grid().lastIndex(), GridCol::Total).isEmpty());
    EXPECT_TRUE(J().PrintNow.isEnabled()) << "the posted student's receipt cannot be printed";
    // Nothing switched the reader off.
    EXPECT_EQ(reader().received(), on(SimModel::Acp200));
    // The next student's first card: his record is not whole, and the card takes no typing.
    feed(card(1, plainId(2), {11, 12, 13}));
    EXPECT_FALSE(J().PrintNow.isEnabled()) << "the next student's first card could be printed";
    J().Scores_CellClick(0, GridCol::raw(2), 0, 0);
    EXPECT_FALSE(grid().editing()) << "a raw cell of a card coming in opened";
}

TEST_F(CardPathTest, AOneJudgeCategoryPostsAtOnceWhateverTheJudgeMark)
{
    setCategory(2, 1, false);
    chooseModel(SimModel::Acp200);
    CardMarks marks = card(4, plainId(2), {10, 20, 30});
    marks.judges = {};  // not even a judge mark
    feed(marks);
    ASSERT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(judged().cell(0, JudgedCol::FirstRaw), QStringLiteral("10"));
    expectWaiting();
}

TEST_F(CardPathTest, TheCardMarkingDialogInEachOfItsUses)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1), other = plainId(3);
    CorrectionScript script(dialogs(), {type({"1000", id}), type({"1234", id}), type({id}), type({"3"}), type({"0", "51", "25"})});

    // 1. The first card's ID cannot be read.
    CardMarks noId = card(1, QString(), {50, 50, 50});
    feed(noId);
    EXPECT_EQ(J().FormCount, 1);
    EXPECT_EQ(J().CardOldID, id);
    // 2. A later card of another student, then one whose ID has no marks.
    feed(card(2, other, {40, 40, 40}));
    EXPECT_EQ(J().FormCount, 2);
    EXPECT_EQ(rawColumn(2), QStringList({"40", "40", "40"}));
    // The last card: no ID marks, a judge number above the category's judges (3. the judge
    // number) and line C unmarked (4. a line).
    CardMarks last = card(5, QString(), {30, 30});
    feed(last);
    ASSERT_EQ(script.seen.size(), 5);
    const Correction expected[] = {
        {"Error: ID has no marks.", "Enter ID:", ""},
        {"The ID on the card is " + other + ". \nIt should be " + id + ".", "Enter ID:", id},
        {"The ID on the card is 0000. \nIt should be " + id + ".", "Enter ID:", id},
        {"Judge Number is out of range.", "Judge Number:", ""},
        {"Error: Score line C has not been marked.", "Enter Score: ", ""},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(script.seen[i].problem, expected[i].problem) << i;
        EXPECT_EQ(script.seen[i].prompt, expected[i].prompt) << i;
        EXPECT_EQ(script.seen[i].entry, expected[i].entry) << i;
    }
    ASSERT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(rawColumn(3), QStringList({"30", "30", "25"}));
    EXPECT_EQ(rawColumn(2), QStringList({"40", "40", "40"}));
}

TEST_F(CardPathTest, CorrectionsCompleteTheRecord)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    CorrectionScript script(dialogs(), {type({"3"}), type({"25"}), type({"2"})});
    feed(card(1, id, {50, 50, 50}));
    CardMarks noJudge = card(2, id, {40, 40});  // line C unmarked, no judge mark
    noJudge.judges = {};
    CardMarks twoJudges = card(2, id, {20, 20, 20});
    twoJudges.judges = {2, 3};
    feed(noJudge);  // judge corrected to 3, line C to 25
    EXPECT_EQ(rawColumn(3), QStringList({"40", "40", "25"}));
    feed(twoJudges);  // too many judge marks: corrected to 2
    ASSERT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(script.seen[0].problem, QStringLiteral("Error: Judge number mark missing."));
    EXPECT_EQ(script.seen[1].problem, QStringLiteral("Error: Score line C has not been marked."));
    EXPECT_EQ(script.seen[2].problem, QStringLiteral("Error: Too many judge number marks."));
    // Each correction switched the reader off first, and the end of each batch on again.
    const QByteArray o = on(SimModel::Acp200), f = off(SimModel::Acp200);
    EXPECT_EQ(reader().received(), o + f + o + f + o);
}

TEST_F(CardPathTest, AbortingACorrectionAbandonsTheWholeRecord)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    CorrectionScript script(dialogs(), {abortIt()});
    feed(card(1, id, {50, 50, 50}));
    CardMarks unread = card(2, id, {40, 40});
    feed(unread);
    EXPECT_EQ(script.seen.size(), 1);
    expectWaiting();
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
    EXPECT_TRUE(J().ID.text().isEmpty());
    EXPECT_EQ(judged().rowCount(), 0);
    // The next card opens a student again.
    feed(card(1, id, {50, 50, 50}));
    EXPECT_EQ(J().FormCount, 1);
    EXPECT_EQ(existingWindow<CardMarkingErrorWindow>(), nullptr);  // closed as the reader came on
}

// Escape in the card-marking dialog, in each of its uses, puts aside only the card being read:
// the cards fed before it stay with the student, the card is fed again, and he is posted.
TEST_F(CardPathTest, EscapeInACorrectionPutsOnlyThatCardAside)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1), other = plainId(3);
    CorrectionScript script(dialogs(), {escapeIt(), escapeIt(), escapeIt(), escapeIt()});
    // The first card's ID, and the first card's judge number: no card of the student is taken,
    // and the input method may change again.
    feed(card(1, QString(), {50, 50, 50}));
    expectWaiting();
    CardMarks noJudge = card(1, id, {50, 50, 50});
    noJudge.judges = {};
    feed(noJudge);
    expectWaiting();
    EXPECT_EQ(judged().rowCount(), 0);

    feed(card(1, id, {50, 50, 50}));
    ASSERT_EQ(J().FormCount, 1);
    const auto expectJudgeOneKept = [&] {
        EXPECT_EQ(J().FormCount, 1);
        EXPECT_EQ(J().CardOldID, id);
        EXPECT_EQ(J().ID.text(), id);
        EXPECT_EQ(J().ScoreStudent.rowCount(), 1);
        EXPECT_EQ(rawColumn(1), QStringList({"50", "50", "50"}));
        EXPECT_EQ(rawColumn(2), QStringList({"", "", ""}));
        EXPECT_FALSE(J().GroupBox1.isEnabled());
        EXPECT_EQ(judged().rowCount(), 0);
    };
    // A card of another student, and a card with an unmarked line.
    feed(card(2, other, {40, 40, 40}));
    expectJudgeOneKept();
    feed(card(2, id, {40, 40}));
    expectJudgeOneKept();
    EXPECT_EQ(script.seen.size(), 4);

    // The cards fed again, whole.
    feed(card(2, id, {40, 40, 40}));
    EXPECT_EQ(J().FormCount, 2);
    feed(card(3, id, {30, 30, 30}));
    ASSERT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(rawColumn(1), QStringList({"50", "50", "50"}));
    EXPECT_EQ(rawColumn(2), QStringList({"40", "40", "40"}));
    EXPECT_EQ(rawColumn(3), QStringList({"30", "30", "30"}));
    EXPECT_EQ(script.seen.size(), 4);
}

TEST_F(CardPathTest, ASecondCardOfOneJudge)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    const QString question = QStringLiteral("You've already feed judge #2.\nWould you like to accept this new feed?\n"
                                            "Cancel will abort the entire record.");
    feed(card(2, id, {40, 30, 20}));

    dialogs().answer(question, "Yes");
    feed(card(2, id, {11, 12, 13}));
    EXPECT_EQ(rawColumn(2), QStringList({"11", "12", "13"}));
    EXPECT_EQ(J().FormCount, 1);

    // No: the line check still runs on the card before it is dropped.
    CorrectionScript script(dialogs(), {type({"44"})});
    dialogs().answer(question, "No");
    feed(card(2, id, {21, 22}));
    EXPECT_EQ(script.seen.size(), 1);
    EXPECT_EQ(rawColumn(2), QStringList({"11", "12", "13"}));
    EXPECT_EQ(J().FormCount, 1);
    EXPECT_FALSE(J().skipCard);

    // Return and Escape answer No: no key throws the student's cards away.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Return");
        if (escape) dialogs().escape(question);
        else dialogs().pressReturn(question);
        feed(card(2, id, {31, 32, 33}));
        EXPECT_EQ(dialogs().requests.last().buttons.value(dialogs().requests.last().defaultButton), QStringLiteral("No"));
        EXPECT_EQ(rawColumn(2), QStringList({"11", "12", "13"}));
        EXPECT_EQ(J().FormCount, 1);
    }

    // Cancel abandons the record.
    dialogs().answer(question, "Cancel");
    feed(card(2, id, {31, 32, 33}));
    expectWaiting();
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(judged().rowCount(), 0);
}

TEST_F(CardPathTest, UnknownStudentsAndPrimaryRecordsAreRefused)
{
    chooseModel(SimModel::Acp200);
    const QByteArray o = on(SimModel::Acp200), f = off(SimModel::Acp200);
    const int beeps = dialogs().beeps;
    dialogs().answer(QStringLiteral("Student ID#1000 was not found."));
    feed(card(1, QStringLiteral("1000")));
    expectWaiting();  // the input group is usable again
    dialogs().answer(QStringLiteral("Student ID#") + primaryId() + QStringLiteral(" is a primary linked record and may not be scored."));
    feed(card(1, primaryId()));
    expectWaiting();
    EXPECT_EQ(dialogs().beeps, beeps + 2);
    EXPECT_EQ(reader().received(), o + f + o + f + o);
    EXPECT_EQ(judged().rowCount(), 0);
}

TEST_F(CardPathTest, AnUnknownCardClearsTheScoredLineWithTheStudentRow)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    for (int judge = 1; judge <= 3; ++judge) feed(card(judge, id, {30, 30, 30}));
    ASSERT_EQ(judged().rowCount(), 1);
    ASSERT_TRUE(J().ScoredTime.text().startsWith(QStringLiteral("Scored: ")));
    // The message stands over an empty student row and no "Scored:" line.
    bool seen = false;
    dialogs().answer(QStringLiteral("Student ID#1000 was not found."), QStringLiteral("OK"), [&] {
        seen = true;
        EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
        EXPECT_EQ(J().ScoredTime.text(), QString());
    });
    feed(card(1, QStringLiteral("1000")));
    EXPECT_TRUE(seen);
    expectWaiting();
    EXPECT_EQ(J().ScoredTime.text(), QString());
}

// The organiser keeps the station in front while cards come in: a message about a card, and the
// print and save commands with their boxes and dialogs, leave it in front and active, with the
// focus in it, although card handling took the focus from its input-method buttons meanwhile.
// Behind it stand the roster and the welcome window, which the organiser has kept up and whose
// controls come first in the frame's focus order.
TEST_F(CardPathTest, TheStationStaysInFrontThroughItsMessagesAndDialogs)
{
    Welcome().Stay.setValue(true);
    Welcome().Timer1.setMode(Timer::Mode::Off);
    Welcome().show();
    Students().show();
    J().show();
    QMdiArea* area = App().frame()->area();
    QMdiSubWindow* station = qobject_cast<QMdiSubWindow*>(J().parentWidget());
    ASSERT_NE(station, nullptr);
    dialogs().boxesTakeActivation = true;
    const auto expectInFront = [&](const char* after) {
        SCOPED_TRACE(after);
        // On a desktop the window manager gives the activation back when it gets to it.
        EXPECT_TRUE(WaitForFocus([&] {
            QWidget* focus = QApplication::focusWidget();
            return area->activeSubWindow() == station && Window::frontWindow() == &J() && focus &&
                   station->isAncestorOf(focus);
        }));
    };

    // Card mode, chosen with the mouse: the button keeps the focus.
    QTest::mouseClick(&J().ChatsworthACP200, Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(WaitUntil([this] { return reader().accepting(); }, 60000));
    // The click gives the button the keys once the desktop has made the frame active.
    ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &J().ChatsworthACP200; }));
    dialogs().answer(QStringLiteral("Student ID#1000 was not found."));
    feed(card(1, QStringLiteral("1000")));
    expectInFront("a card of a student not on the roster");

    const auto command = [](const char* name) { App().menuBar().choose(*App().menuBar().find(QString::fromLatin1(name))); };
    // No receipt is queued (an earlier test may have left some).
    QFile::remove(ReceiptQueuePath());
    dialogs().answer(QStringLiteral("No printing files available."));
    command("FilePrint");
    expectInFront("File > Print");
    dialogs().saveAs(QString());
    command("FileSaveAll");
    expectInFront("File > Save");
}

TEST_F(CardPathTest, AStoredCardIsKeptDeletedOrReEntered)
{
    const QString id = plainId(4);
    score(id, {{"10", "10", "10"}, {"10", "10", "10"}, {"10", "10", "10"}});
    const QStringList stored = rowTexts(judged(), 0);
    chooseModel(SimModel::Acp200);
    const ListBox& roster = Students().StudentList;
    const int r = rowWithId(roster, 0, id);
    const QString found = "Scores have been found for " + roster.cell(r, 1) + " " + roster.cell(r, 2) + ".";
    const QString sure = "Delete scores for " + roster.cell(r, 1) + " " + roster.cell(r, 2) + " ID#: " + id;

    // Kept: every card of the student asks again, and takes nothing.
    for (int i = 0; i < 2; ++i) {
        dialogs().answer(found, "Keep Scores");
        feed(card(1 + i, id, {50, 50, 50}));
        EXPECT_EQ(J().FormCount, 0);
        EXPECT_EQ(rowTexts(judged(), 0), stored);
        EXPECT_EQ(grid().cell(0, GridCol::raw(1)), QStringLiteral("10"));  // the stored card on screen
        EXPECT_TRUE(J().GroupBox1.isEnabled());
    }
    dialogs().answer(found, "Delete Scores").answer(sure, "Cancel ");
    feed(card(1, id, {50, 50, 50}));
    EXPECT_EQ(rowTexts(judged(), 0), stored);

    // Re-entered, then abandoned at a duplicate: the stored card is still there.
    dialogs().answer(found, "Enter New Scores");
    feed(card(1, id, {50, 50, 50}));
    EXPECT_EQ(J().FormCount, 1);
    EXPECT_EQ(rowTexts(judged(), 0), stored);
    dialogs().answer(QStringLiteral("You've already feed judge #1."), "Cancel");
    feed(card(1, id, {50, 50, 50}));
    ASSERT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(rowTexts(judged(), 0), stored);
    EXPECT_EQ(results().rowCount(), 1);

    // Re-entered and completed: the new card replaces it.
    dialogs().answer(found, "Enter New Scores");
    feed(card(3, id, {50, 50, 50}));
    feed(card(1, id, {50, 50, 50}));
    feed(card(2, id, {50, 50, 50}));
    ASSERT_EQ(judged().rowCount(), 1);
    ASSERT_EQ(results().rowCount(), 1);
    EXPECT_EQ(judged().cell(0, JudgedCol::Score), QStringLiteral("50.00"));

    // Deleted: the card and its results go, the record is abandoned.
    dialogs().answer(found, "Delete Scores").answer(sure, "Delete");
    feed(card(1, id, {50, 50, 50}));
    EXPECT_EQ(judged().rowCount(), 0);
    EXPECT_EQ(results().rowCount(), 0);
    expectWaiting();
}

TEST_F(CardPathTest, CardsInPiecesAreEachTakenOnce)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    const QByteArray t = SimTerminator(SimModel::Acp200);
    // 60 + 51 card bytes, then the terminator.
    ASSERT_TRUE(reader().feed(CardImage(card(1, id)), {}, {60, 111}));
    quiet();
    EXPECT_EQ(J().FormCount, 1);
    // A leading terminator, the card, and its terminator.
    send(t + FrameCard(CardImage(card(2, id)), SimModel::Acp200), {111});
    EXPECT_EQ(J().FormCount, 2);
    // The card and its terminator split between them.
    ASSERT_TRUE(reader().feed(CardImage(card(3, id)), {2, 2}, {112}));
    quiet();
    EXPECT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(reader().received(), on(SimModel::Acp200));  // no bad feed on the way
}

TEST_F(CardPathTest, BadFeedsAndNoiseNeverPostAndNeverSpoilTheNextCard)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    const QByteArray framed = FrameCard(CardImage(card(1, id)), SimModel::Acp200);
    QRandomGenerator rng(17);
    const struct {
        const char* what;
        QByteArray bytes;
        QList<int> cuts;
    } bursts[] = {
        {"two cards in one burst", framed + FrameCard(CardImage(card(2, id)), SimModel::Acp200), {150}},
        {"the other model's frame", FrameCard(CardImage(card(1, id)), SimModel::Acp100), {}},
        {"random noise", Noise(rng, 300, NoiseKind::Random), {100}},
        {"bytes with bit 7 set", Noise(rng, 200, NoiseKind::HighBit), {}},
        {"NULs", Noise(rng, 120, NoiseKind::Nul), {}},
        {"mixed noise", Noise(rng, 900, NoiseKind::Mixed), {300, 600}},
    };
    const QByteArray o = on(SimModel::Acp200), f = off(SimModel::Acp200);
    for (const auto& b : bursts) {
        SCOPED_TRACE(b.what);
        const QByteArray before = reader().received();
        dialogs().answer(QStringLiteral("Bad feed. Try again."));
        send(b.bytes, b.cuts);
        EXPECT_EQ(reader().received(), before + f + o);
        EXPECT_EQ(J().FormCount, 0);
        EXPECT_EQ(judged().rowCount(), 0);
        // The next clean card is taken, whole and alone.
        feed(card(1, id));
        EXPECT_EQ(J().FormCount, 1);
        EXPECT_EQ(rawColumn(1), QStringList({"40", "30", "20"}));
        J().BeginAgain();
        J().GroupBox1.setEnabled(true);
    }
}

TEST_F(CardPathTest, WhatComesWhileTheReaderIsOffIsDropped)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    J().ReaderOFF();
    settle();
    EXPECT_FALSE(reader().accepting());
    send(FrameCard(CardImage(card(1, id)), SimModel::Acp200), {60});
    EXPECT_EQ(J().FormCount, 0);
    EXPECT_EQ(J().cardFramer().buffered(), 0);
    // Switched on again, the station starts from a clean line.
    J().ReaderON();
    feed(card(2, id));
    EXPECT_EQ(J().FormCount, 1);
    EXPECT_EQ(rawColumn(2), QStringList({"40", "30", "20"}));
    EXPECT_EQ(rawColumn(1), QStringList({"", "", ""}));
}

// Every box that comes up while the reader waits for a student's next card takes the reader off
// until it is answered, whatever raised it: a card sent meanwhile (one on its way down the line as
// the box came up) is dropped, neither read behind the box nor kept for after it. Once the box is
// answered the reader takes cards again, and the card fed again is that judge's first.
TEST_F(CardPathTest, EveryBoxTakesTheReaderOffAndWhatComesMeanwhileIsDropped)
{
    setCategory(1, 2, false);
    chooseModel(SimModel::Acp200);
    struct Case {
        const char* what;
        QString box;
        QString answer;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"a fault the port reports", QStringLiteral("Data Available Error"), QStringLiteral("OK"),
         [] { Judge().Serial1_Error(SerialFault::Error, QStringLiteral("Framing error")); }},
        {"a menu command's question", QStringLiteral("Would you like to force the Chatsworth Reader into Accept Mode?"),
         QStringLiteral("No"), [] { App().dispatchCommand(QStringLiteral("ToolsForceReaderOn")); }},
    };
    int nth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = plainId(1, nth++);
        feed(card(1, id));
        ASSERT_EQ(J().FormCount, 1);
        bool offWhileUp = false;
        QStringList readWhileUp;
        dialogs().answer(c.box, c.answer, [&] {
            settle();
            offWhileUp = !reader().accepting() && J().Scanner.text() == QStringLiteral("Scanner Off.");
            const QByteArray inFlight = FrameCard(CardImage(card(2, id)), SimModel::Acp200);
            const qint64 readBefore = J().SerialBytesRead;
            ASSERT_TRUE(reader().send(inFlight));
            ASSERT_TRUE(WaitUntil([&] { return J().SerialBytesRead >= readBefore + inFlight.size(); }, 60000));
            quiet();
            readWhileUp = rawColumn(2);
        });
        c.raise();
        ASSERT_EQ(dialogs().pending(), 0);
        EXPECT_TRUE(offWhileUp) << "the reader was taking cards behind the box";
        EXPECT_EQ(readWhileUp, QStringList({"", "", ""})) << "a card was read behind the box";
        ASSERT_TRUE(WaitUntil([this] { return reader().accepting(); }, 60000)) << "the reader was not switched on again";
        EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner On."));
        settle();
        quiet();
        EXPECT_EQ(rawColumn(2), QStringList({"", "", ""})) << "the card sent behind the box was read after it";
        EXPECT_EQ(J().cardFramer().buffered(), 0);
        // Fed again: no Duplicate Card Feed question, and the student posts.
        feed(card(2, id, {11, 12, 13}));
        const int r = rowWithId(judged(), JudgedCol::ID, id);
        ASSERT_GE(r, 0) << "the card fed again did not complete the student";
        expectWaiting();
    }
}

// Re-Score All holds the station from its question to its end: a card fed while one of its boxes
// waits ("ID# ... not found.") is not taken into the half-rebuilt lists, which Escape then puts
// back. It waits in the reader, and is read once the run has given the station back. The stop
// box is true, and the station shows none of the cards the run went through.
TEST_F(CardPathTest, ACardFedWhileReScoreAllWaitsIsNeverLost)
{
    // One card posts a student of category 2.
    setCategory(2, 1, false);
    const QString first = plainId(1), gone = plainId(1, 1), last = plainId(3), fed = plainId(2);
    const std::vector<QStringList> raws = {{"40", "30", "20"}, {"45", "35", "25"}, {"30", "20", "10"}};
    for (const QString& id : {first, gone, last}) score(id, raws);
    ASSERT_EQ(judged().rowCount(), 3);
    // The middle card's student has left the roster: the run stops there with a box.
    Students().StudentList.removeRow(rowWithId(Students().StudentList, StudentCol::ID, gone));
    chooseModel(SimModel::Acp200);
    QList<QStringList> before;
    for (const ListBox* list : {&judged(), &results()})
        for (int r = 0; r < list->rowCount(); ++r) before << rowTexts(*list, r);

    bool taken = false;
    bool heldDuringTheBox = false;
    dialogs()
        .answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Number of score adjustments to be cleared: 0"))
        .answer(QStringLiteral("ID# ") + gone + QStringLiteral(" not found."), QStringLiteral("OK"),
                [&] {
                    // The organiser feeds the next student's card while the box waits, then
                    // presses Escape to stop the run.
                    settle();
                    heldDuringTheBox = !J().GroupBox1.isEnabled() && !J().AdjustScores.isEnabled();
                    // The reader has been told to take no card: the one fed stays in it.
                    EXPECT_TRUE(WaitUntil([this] { return !reader().accepting(); }, 60000)) << "the reader still takes cards";
                    taken = reader().feed(CardImage(card(1, fed, {10, 20, 30})));
                    quiet();
                    WaitUntil([] { return false; }, 100);
                    QTest::keyPress(&J(), Qt::Key_Escape);
                })
        .answer(QStringLiteral("Re-Score All was stopped after 2 of 3 cards."));
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    QTest::keyRelease(&J(), Qt::Key_Escape);
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(heldDuringTheBox);

    // The run leaves no student on screen, and the station waits for the next card.
    EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_TRUE(J().AdjustmentMsg.text().isEmpty());
    EXPECT_TRUE(J().ScoredTime.text().isEmpty());
    expectWaiting();
    ASSERT_TRUE(WaitUntil([&] { return reader().accepting(); }, 60000)) << "the reader was not given back";
    EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner On."));
    EXPECT_FALSE(J().ID.isEnabled());  // card mode: the ID box stays the reader's

    // The card fed meanwhile was left in the reader, the lists as the stop box says they are;
    // fed again now, it is read.
    EXPECT_FALSE(taken) << "the reader took a card while the run held the station";
    QList<QStringList> now;
    for (const ListBox* list : {&judged(), &results()})
        for (int r = 0; r < list->rowCount(); ++r) now << rowTexts(*list, r);
    EXPECT_EQ(now, before) << "the stop box said the cards and results are as they were";
    feed(card(1, fed, {10, 20, 30}));
    EXPECT_EQ(judged().rowCount(), 4);
    ASSERT_GE(rowWithId(judged(), JudgedCol::ID, fed), 0);
    EXPECT_EQ(judged().cell(rowWithId(judged(), JudgedCol::ID, fed), JudgedCol::FirstRaw), QStringLiteral("10"));
    EXPECT_GE(rowWithId(results(), ResultsCol::ID, fed), 0);
}

// The reader is told to take no card as Re-Score All begins, but a card it had already taken (or
// took before the command reached it) still comes down the line: wholly while a box of the run
// waits, or partly before the run began and the rest meanwhile. None of it goes into the lists
// the run is rebuilding, so the stop box stays true; all of it is read once the run has given
// the station back, and the card posts without being fed again.
TEST_F(CardPathTest, ACardInFlightAsARunBeginsPostsOnceTheRunHasEnded)
{
    setCategory(2, 1, false);
    const QString first = plainId(1), gone = plainId(1, 1), last = plainId(3);
    const std::vector<QStringList> raws = {{"40", "30", "20"}, {"45", "35", "25"}, {"30", "20", "10"}};
    for (const QString& id : {first, gone, last}) score(id, raws);
    Students().StudentList.removeRow(rowWithId(Students().StudentList, StudentCol::ID, gone));
    chooseModel(SimModel::Acp200);
    const struct {
        const char* name;
        int beforeTheRun;  // bytes of the card that came before the run began
        QString id;
    } cases[] = {
        {"the whole card while the run's box waits", 0, plainId(2)},
        {"part before the run, the rest while its box waits", 60, plainId(2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QStringList> before;
        for (const ListBox* list : {&judged(), &results()})
            for (int r = 0; r < list->rowCount(); ++r) before << rowTexts(*list, r);
        const int judgedBefore = judged().rowCount();
        const QByteArray bytes = FrameCard(CardImage(card(1, c.id, {10, 20, 30})), SimModel::Acp200);
        if (c.beforeTheRun > 0) send(bytes.left(c.beforeTheRun));
        ASSERT_EQ(J().FormCount, 0);

        dialogs()
            .answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes"))
            .answer(QStringLiteral("Number of score adjustments to be cleared: 0"))
            .answer(QStringLiteral("ID# ") + gone + QStringLiteral(" not found."), QStringLiteral("OK"),
                    [&] {
                        EXPECT_TRUE(WaitUntil([this] { return !reader().accepting(); }, 60000));
                        send(bytes.mid(c.beforeTheRun));
                        WaitUntil([] { return false; }, 100);
                        quiet();
                        EXPECT_EQ(J().FormCount, 0) << "a card was taken while the run held the station";
                        QTest::keyPress(&J(), Qt::Key_Escape);
                    })
            .answer(QStringLiteral("The judged cards and the results are as they were before it."));
        Results().ReScoreAll.push();
        EXPECT_TRUE(RunEnded());
        QTest::keyRelease(&J(), Qt::Key_Escape);
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();

        QList<QStringList> now;
        for (const ListBox* list : {&judged(), &results()})
            for (int r = 0; r < list->rowCount(); ++r) now << rowTexts(*list, r);
        EXPECT_EQ(now, before) << "the stop box said the cards and results are as they were";

        // Given back, the station reads what the line brought meanwhile.
        ASSERT_TRUE(WaitUntil([&] { return reader().accepting(); }, 60000)) << "the reader was not given back";
        settle();
        quiet();
        const int r = rowWithId(judged(), JudgedCol::ID, c.id);
        ASSERT_GE(r, 0) << "the card that went through the reader was lost";
        EXPECT_EQ(judged().cell(r, JudgedCol::FirstRaw), QStringLiteral("10"));
        EXPECT_EQ(judged().rowCount(), judgedBefore + 1);
        EXPECT_GE(rowWithId(results(), ResultsCol::ID, c.id), 0);
        EXPECT_EQ(J().cardFramer().buffered(), 0);
        expectWaiting();
    }
}

// While a run holds the station the reader stays off, whatever asks for it: Force Reader On is
// refused in the run's words, and a path that ends in card mode leaves it off. A card that comes
// down the line meanwhile is not read under the run, and is read once the run has ended.
TEST_F(CardPathTest, TheReaderStaysOffWhileARunHoldsTheStation)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    {
        const RunHold hold(QStringLiteral("the e-mail run"));
        ASSERT_TRUE(WaitUntil([this] { return !reader().accepting(); }, 60000));
        dialogs().answer(QStringLiteral("Force Reader On is not available while the e-mail run is under way. "
                                        "Wait until it ends."));
        App().dispatchCommand(QStringLiteral("ToolsForceReaderOn"));
        J().ReaderON();
        settle();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(reader().accepting()) << "the reader was switched on under the run";
        EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner Off."));
        send(FrameCard(CardImage(card(1, id)), SimModel::Acp200));
        WaitUntil([] { return false; }, 100);
        quiet();
        EXPECT_EQ(J().FormCount, 0) << "a card was read while the run held the station";
    }
    ASSERT_TRUE(WaitUntil([this] { return reader().accepting(); }, 60000)) << "the reader was not given back";
    settle();
    quiet();
    EXPECT_EQ(J().FormCount, 1) << "the card that came under the run was lost";
}

// A student some of whose cards are fed waits for the rest: a run that goes through the station
// is refused before its first question, his fed card stays counted, and the card fed after the
// refusal posts him whole. A run that only holds the station (the e-mail run, a download) gives
// him back with his card counted too.
TEST_F(CardPathTest, AStudentPartWayThroughHisCardsKeepsThemThroughARun)
{
    // Something for the runs to go through; the student fed has two judges.
    score(plainId(1), {{"10", "10", "10"}, {"10", "10", "10"}, {"10", "10", "10"}});
    ASSERT_EQ(judged().rowCount(), 1);
    setCategory(2, 2, false);
    setCategory(3, 2, false);
    const QString ids[] = {plainId(2), plainId(2, 1), plainId(3)};
    chooseModel(SimModel::Acp200);
    const auto menu = [](const char* item) { return [item] { ChooseMenuCommand(item); }; };
    struct Run {
        QString command;  // empty: a run that only holds the station
        std::function<void()> start;
    };
    const Run runs[] = {
        {QStringLiteral("Re-Score All"), [] { Results().ReScoreAll.push(); }},
        {QStringLiteral("Merge Results from Another Computer"), menu("FileMergeResults")},
        {QString(), [] { const RunHold hold(QStringLiteral("the e-mail run")); }},
    };
    int nth = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.command.isEmpty() ? std::string("a hold") : run.command.toStdString());
        const QString id = ids[nth++];
        feed(card(1, id, {41, 31, 21}));
        ASSERT_EQ(J().FormCount, 1);
        ASSERT_FALSE(J().GroupBox1.isEnabled());
        const int judgedBefore = judged().rowCount();
        if (!run.command.isEmpty())
            dialogs().answer(run.command + QStringLiteral(" is not available while student ID# ") + id +
                             QStringLiteral(" waits at the Judge window with 1 of his 2 judge cards fed. Feed his "
                                            "remaining cards, then use ") +
                             run.command + QStringLiteral(" again."));
        run.start();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(judged().rowCount(), judgedBefore);

        // The card fed stays counted, the Input group greyed for him, the reader on for the rest.
        EXPECT_EQ(J().FormCount, 1);
        EXPECT_EQ(J().CardOldID, id);
        ASSERT_EQ(J().ScoreStudent.rowCount(), 1) << "the student was cleared from the station";
        EXPECT_EQ(J().ScoreStudent.cell(0, ScoreStudentCol::ID), id);
        EXPECT_EQ(rawColumn(1), QStringList({"41", "31", "21"}));
        EXPECT_FALSE(J().GroupBox1.isEnabled());
        ASSERT_TRUE(WaitUntil([&] { return reader().accepting(); }, 60000)) << "the reader was not given back";

        // His second card posts him whole.
        feed(card(2, id, {42, 32, 22}));
        EXPECT_EQ(J().FormCount, 0);
        ASSERT_EQ(judged().rowCount(), judgedBefore + 1);
        const int r = rowWithId(judged(), JudgedCol::ID, id);
        ASSERT_GE(r, 0) << "not posted";
        QStringList raws;
        for (int i = 0; i < 6; ++i) raws << judged().cell(r, JudgedCol::FirstRaw + i);
        EXPECT_EQ(raws, QStringList({"41", "31", "21", "42", "32", "22"}));
        EXPECT_GE(rowWithId(results(), ResultsCol::ID, id), 0);
        expectWaiting();
    }
}

// What the station says when the reader's line is gone: the port's name and the system's reason.
const QString kNotConnected = QStringLiteral("The card reader is not connected (reader): ");

// Keyboard mode as the organiser meets it: the ID box and Go back, the reader off and its
// menu command greyed.
void expectKeyboardMode()
{
    EXPECT_TRUE(Judge().KBoard.value());
    EXPECT_FALSE(Judge().Serial1->isOpen());
    EXPECT_EQ(Judge().Scanner.text(), QStringLiteral("Scanner Off."));
    EXPECT_TRUE(Judge().ID.isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(&Judge().Go), static_cast<QWidget*>(&Judge().AcceptScores),
                       static_cast<QWidget*>(&Judge().AbortScoring), static_cast<QWidget*>(&Judge().EnterID)})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    App().Event_EnableMenuItems();
    EXPECT_FALSE(App().menuBar().find(QStringLiteral("ToolsForceReaderOn"))->enabled());
}

int messagesWith(const QStringList& messages, const QString& text)
{
    return int(std::count_if(messages.begin(), messages.end(), [&](const QString& m) { return m.contains(text); }));
}

TEST_F(CardPathTest, ALineThatGoesAwayIsSaidAndTheKeyboardTakesOver)
{
    chooseModel(SimModel::Acp200);
    dialogs().answer(kNotConnected);
    reader().hangUp();
    ASSERT_TRUE(WaitUntil([] { return !Judge().Serial1->isOpen(); }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return messagesWith(dialogs().messages, kNotConnected) > 0; }, 60000));
    // Time for a second report, which must not come.
    WaitUntil([] { return false; }, 300);
    // Said once, in words, with how to go on.
    ASSERT_EQ(messagesWith(dialogs().messages, kNotConnected), 1) << dialogs().messages.join("|").toStdString();
    const QString said = dialogs().messages.filter(kNotConnected).first();
    EXPECT_TRUE(said.contains(kNotConnected + QStringLiteral("the line went away ("))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("keyboard"))) << said.toStdString();
    EXPECT_EQ(dialogs().messages.count(QStringLiteral("Data Available Error")), 0);
    expectKeyboardMode();

    // The station goes on by keyboard.
    go(plainId(1));
    EXPECT_EQ(J().ScoreStudent.rowCount(), 1);

    // The reader plugged in again and chosen again takes cards.
    SimulatedReader again(SimModel::Acp200);
    SetSerialPortList(QList<SerialPortEntry>{{"ttyS0", "/dev/null"}, {"reader", again.portPath()}});
    J().AbortScoring.push();
    J().ChatsworthACP200.click();
    ASSERT_TRUE(WaitUntil([&] { return again.accepting(); }, 60000));
    EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner On."));
    J().closeSerial();
}

TEST_F(CardPathTest, ALineLostWhileACardsDialogWaitsIsSaidWhenTheCardIsDone)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    CorrectionScript script(dialogs(), {[&](CardMarkingErrorWindow& d) {
                                // The cable is pulled while the organiser reads the card.
                                reader().hangUp();
                                ASSERT_TRUE(WaitUntil([] { return !Judge().Serial1->isOpen(); }, 60000));
                                WaitUntil([] { return false; }, 100);
                                EXPECT_EQ(messagesWith(dialogs().messages, kNotConnected), 0);
                                d.CorrectData.setText(id);
                                d.Done.push();
                            }});
    dialogs().answer(kNotConnected);
    ASSERT_TRUE(reader().feed(CardImage(card(1, QString()))));
    quiet();
    ASSERT_TRUE(WaitUntil([&] { return messagesWith(dialogs().messages, kNotConnected) > 0; }, 60000));
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(script.seen.size(), 1);
    EXPECT_EQ(messagesWith(dialogs().messages, kNotConnected), 1);
    EXPECT_EQ(dialogs().messages.count(QStringLiteral("Data Available Error")), 0);
    expectKeyboardMode();
    EXPECT_EQ(J().FormCount, 0);
}

TEST_F(CardPathTest, ALineLostInTheMiddleOfAStudentLeavesTheInputUsable)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    feed(card(1, id));
    ASSERT_EQ(J().FormCount, 1);
    ASSERT_FALSE(J().GroupBox1.isEnabled());
    dialogs().answer(kNotConnected);
    reader().hangUp();
    ASSERT_TRUE(WaitUntil([&] { return messagesWith(dialogs().messages, kNotConnected) > 0; }, 60000));
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(messagesWith(dialogs().messages, kNotConnected), 1);
    expectKeyboardMode();
    // The half-fed student is dropped, and the input method can be chosen again.
    EXPECT_EQ(J().FormCount, 0);
    EXPECT_TRUE(J().CardOldID.isEmpty());
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_TRUE(J().GroupBox1.isEnabled());

    // The reader plugged in again and chosen again in Input takes the whole student.
    SimulatedReader again(SimModel::Acp200);
    SetSerialPortList(QList<SerialPortEntry>{{"ttyS0", "/dev/null"}, {"reader", again.portPath()}});
    // What the station reads from this reader: counted from now on.
    again.StationHasRead = [from = J().SerialBytesRead] { return Judge().SerialBytesRead - from; };
    J().ChatsworthACP200.click();
    ASSERT_TRUE(WaitUntil([&] { return again.accepting(); }, 60000));
    for (int judge = 1; judge <= 3; ++judge) {
        ASSERT_TRUE(again.feed(CardImage(card(judge, id))));
        quiet();
    }
    EXPECT_EQ(judged().rowCount(), 1);
    expectWaiting();
    J().closeSerial();
}

TEST_F(CardPathTest, TheLiteralRuleHandsOverAtTheCardsLastByte)
{
    J().useCardTimer(std::make_unique<ManualTimer>(), 0);
    chooseModel(SimModel::Acp200);
    // Without the quiet gap a whole card still goes at once (the terminator follows alone and
    // waits for the next card).
    ASSERT_TRUE(reader().feed(CardImage(card(1, plainId(1)))));
    EXPECT_EQ(J().FormCount, 1);
}

TEST_F(CardPathTest, QuittingClosesThePortWithoutAWordToTheReader)
{
    chooseModel(SimModel::Acp200);
    // The question is a box like any other: the reader is off while it is up, and on after it.
    bool offWhileAsked = false;
    dialogs().answer(QStringLiteral("Would you like to save before quitting?"), "No", [&] {
        settle();
        offWhileAsked = !reader().accepting();
    });
    // The quit goes ahead (false: not refused) up to the event loop's end.
    EXPECT_FALSE(App().Event_CancelClose());
    WaitUntil([] { return false; }, 100);
    EXPECT_TRUE(offWhileAsked);
    // The port closes without a word.
    EXPECT_EQ(reader().received(), on(SimModel::Acp200) + off(SimModel::Acp200) + on(SimModel::Acp200));
}

// A student whose cards have come in part would be dropped by the quit: it asks first, and No
// (the default) keeps his cards for the rest to be fed.
TEST_F(CardPathTest, QuittingWithAStudentsCardsPartFedAsksFirst)
{
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    feed(card(1, id));
    ASSERT_EQ(J().FormCount, 1);
    dialogs().pressReturn(QStringLiteral("Student ID# ") + id +
                          QStringLiteral(" waits at the Judge window with 1 of his 3 judge cards fed. Quit drops them"));
    App().menuBar().choose(*App().menuBar().find(QStringLiteral("FileQuit")));
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(App().hasQuit());
    EXPECT_EQ(J().FormCount, 1);
    feed(card(2, id));
    feed(card(3, id));
    EXPECT_EQ(judged().rowCount(), 1);
    expectWaiting();
}

// Every other way out asks the same before dropping him: the frame's close box, and the set-up's
// Exit Tessivar after its own question, in its own words. No keeps his cards for the rest; Yes
// drops them and the program quits.
TEST_F(CardPathTest, EveryWayOutWithAStudentsCardsPartFedAsksFirst)
{
    const QString exitQuestion = QStringLiteral("You are about to exit Tessivar WITHOUT SAVING!!!");
    const struct {
        const char* path;
        const char* command;
        std::function<void(ScriptedDialogs&)> before;
        std::function<void()> quit;
    } paths[] = {
        {"the frame's close box", "Quit", [](ScriptedDialogs&) {}, [] { App().frame()->close(); }},
        {"Exit Tessivar", "Exit Tessivar",
         [&](ScriptedDialogs& d) { d.answer(exitQuestion, QStringLiteral("Yes")); },
         [] { ::Setup().ExitSetup.push(); }},
    };
    chooseModel(SimModel::Acp200);
    const QString id = plainId(1);
    feed(card(1, id));
    ASSERT_EQ(J().FormCount, 1);
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        const QString asked = QStringLiteral("Student ID# ") + id +
                              QStringLiteral(" waits at the Judge window with 1 of his 3 judge cards fed. ") +
                              QString::fromLatin1(p.command) + QStringLiteral(" drops them");
        p.before(dialogs());
        dialogs().pressReturn(asked);
        p.quit();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(App().hasQuit());
        EXPECT_EQ(J().FormCount, 1);
    }
    // The last path once more, and Yes: he goes with the program, nothing else is asked.
    paths[1].before(dialogs());
    dialogs().answer(QStringLiteral("Student ID# ") + id + QStringLiteral(" waits at the Judge window"),
                     QStringLiteral("Yes"));
    paths[1].quit();
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(App().hasQuit());
}

TEST_F(CardPathTest, ACategoryTheGridCannotServeAbandonsTheCard)
{
    setCategory(3, 3, true, 0);  // no score set
    chooseModel(SimModel::Acp200);
    dialogs().answer("Category " + ::Setup().categoryReference(3) + " has no score set.");
    feed(card(1, plainId(3)));
    expectWaiting();
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(reader().received(), on(SimModel::Acp200) + off(SimModel::Acp200) + on(SimModel::Acp200));
}

TEST_F(CardPathTest, AStudentOfACategoryNotInTheSetUpAbandonsTheCard)
{
    // Category 0 could build a grid: the text "Clarinet" must not be read as it.
    setCategory(0, 3, true, 1);
    addRecord({"5555", "Zed", "Null", "Clarinet", "School 001", "10"});
    chooseModel(SimModel::Acp200);
    dialogs().answer(
        QStringLiteral("Category Clarinet is not in the event's set-up. Please check View/Setup/Categories."));
    feed(card(1, QStringLiteral("5555")));
    expectCardSetAside();
}

// A card of a student registered straight into a linked card's category (category 8, judged
// only on the cards of category 0's students) is set aside with the reason, as a card of an
// unticked category is; a linked student's card of that category is read as before.
TEST_F(CardPathTest, AStudentRegisteredIntoALinkedCardsCategoryAbandonsTheCard)
{
    const QString cardRef = ::Setup().categoryReference(8);
    addRecord({"5555", "Sam", "Drum", cardRef, "School 001", "10"});
    chooseModel(SimModel::Acp200);
    dialogs().answer(QStringLiteral("Category ") + cardRef +
                     QStringLiteral(" has no judge room of its own: %1 is judged as part of %2. Student ID#5555 is not scored.")
                         .arg(::Setup().Category.cell(8, CategoryCol::Name), ::Setup().Category.cell(0, CategoryCol::Name)));
    feed(card(1, QStringLiteral("5555")));
    expectCardSetAside();

    QString linkedCard;
    for (const QString& id : secondaryIdsOf(primaryId()))
        if (J().categoryOf(id) == cardRef) linkedCard = id;
    ASSERT_FALSE(linkedCard.isEmpty());
    feed(card(1, linkedCard));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(J().FormCount, 1);
    EXPECT_EQ(J().CardOldID, linkedCard);
    EXPECT_EQ(rawColumn(1), QStringList({"40", "30", "20"}));
}

// --- The port choice ---------------------------------------------------------------------------

class PortChoiceTest : public StationTest {};

TEST_F(PortChoiceTest, ThePortWindowListsThePortsAndAPickIsKept)
{
    App().dispatchCommand(QStringLiteral("ToolsSetChatsworthPort"));
    ChatsworthPortWindow& w = ChatsworthPort();
    ASSERT_TRUE(w.visible());
    ASSERT_EQ(w.ComPorts.listCount(), 2);
    EXPECT_EQ(w.ComPorts.list(0), QStringLiteral("ttyS0"));
    EXPECT_EQ(w.ComPorts.list(1), QStringLiteral("reader"));
    // The closed list shows the port in use; refilling it rewrote no choice.
    EXPECT_EQ(w.ComPorts.currentText(), QStringLiteral("reader"));
    EXPECT_EQ(w.CurrentPort.text(), QStringLiteral("1  (reader)"));
    w.ComPorts.setListIndex(0);
    EXPECT_EQ(w.CurrentPort.text(), QStringLiteral("0  (ttyS0)"));
    const std::optional<QString> prefs = ReadTextFile(PreferencesFolder() + QStringLiteral("/TessivarMyPrefs.txt"));
    ASSERT_TRUE(prefs.has_value());
    EXPECT_EQ(SplitLines(*prefs).value(0), QStringLiteral("0  (ttyS0)"));
    // Read back at the next start.
    w.CurrentPort.setText(QStringLiteral("None"));
    RecentFiles().OpenPrefs();
    EXPECT_EQ(w.CurrentPort.text(), QStringLiteral("0  (ttyS0)"));
}

TEST_F(PortChoiceTest, TheClosedListNeverLooksEmpty)
{
    ChatsworthPortWindow& w = ChatsworthPort();
    // No choice yet, or a choice the list no longer has: the first port shows, and nothing is
    // chosen until the organiser picks.
    for (const char* choice : {"None", "5  (gone)"}) {
        SCOPED_TRACE(choice);
        w.CurrentPort.setText(QString::fromLatin1(choice));
        w.LoadPorts();
        EXPECT_EQ(w.ComPorts.currentText(), QStringLiteral("ttyS0"));
        EXPECT_EQ(w.CurrentPort.text(), QString::fromLatin1(choice));
    }
    // Picking the port that shows chooses it, as picking any other does.
    App().dispatchCommand(QStringLiteral("ToolsSetChatsworthPort"));
    w.ComPorts.showPopup();
    ASSERT_TRUE(WaitUntil([&] { return w.ComPorts.view()->isVisible(); }, 60000));
    QTest::keyClick(w.ComPorts.view(), Qt::Key_Return);
    EXPECT_EQ(w.CurrentPort.text(), QStringLiteral("0  (ttyS0)"));
}

// With one port listed, the closed list shows it while none is chosen yet: however the organiser
// picks it, with the mouse or the keys, the list open or closed, it becomes the port in use, said
// at the top of the window and kept in the preferences.
TEST_F(PortChoiceTest, TheOnlyPortListedIsChosenWhicheverWayItIsPicked)
{
    SetSerialPortList(QList<SerialPortEntry>{{"reader", reader().portPath()}});
    ChatsworthPortWindow& w = ChatsworthPort();
    QComboBox& box = w.ComPorts;
    const auto popupShown = [&box] { return box.view()->isVisible(); };
    // The port's line in the open list, in the list's viewport.
    const auto portLine = [&box] { return box.view()->visualRect(box.model()->index(0, 0)).center(); };
    const auto openWithTheMouse = [&](const QPoint& at) {
        QTest::mouseClick(&box, Qt::LeftButton, {}, at);
        ASSERT_TRUE(WaitUntil(popupShown, 60000));
        // The pointer goes down to the port, as the hand does before it clicks.
        QTest::mouseMove(box.view()->viewport(), portLine());
    };
    const auto openWithTheKeys = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        box.setFocus();
        QTest::keyClick(&box, key, modifiers);
        ASSERT_TRUE(WaitUntil(popupShown, 60000));
    };
    const struct Way {
        const char* way;
        std::function<void()> pick;
    } ways[] = {
        {"a click on the list, then on the port",
         [&] {
             openWithTheMouse(box.rect().center());
             QTest::mouseClick(box.view()->viewport(), Qt::LeftButton, {}, portLine());
         }},
        {"a double click on the port",
         [&] {
             openWithTheMouse(box.rect().center());
             QTest::mouseDClick(box.view()->viewport(), Qt::LeftButton, {}, portLine());
         }},
        {"the list's button pressed, let go on the port",
         [&] {
             QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(box.width() - 6, box.height() / 2));
             ASSERT_TRUE(WaitUntil(popupShown, 60000));
             QTest::mouseMove(box.view()->viewport(), portLine());
             QTest::mouseRelease(box.view()->viewport(), Qt::LeftButton, {}, portLine());
         }},
        {"the list opened with Alt+Down, Return", [&] {
             openWithTheKeys(Qt::Key_Down, Qt::AltModifier);
             QTest::keyClick(box.view(), Qt::Key_Return);
         }},
        {"the list opened with F4, Enter", [&] {
             openWithTheKeys(Qt::Key_F4, {});
             QTest::keyClick(box.view(), Qt::Key_Enter);
         }},
        {"the list opened with Space, Return", [&] {
             openWithTheKeys(Qt::Key_Space, {});
             QTest::keyClick(box.view(), Qt::Key_Return);
         }},
        {"Return on the closed list", [&] {
             box.setFocus();
             QTest::keyClick(&box, Qt::Key_Return);
         }},
        {"Down on the closed list", [&] {
             box.setFocus();
             QTest::keyClick(&box, Qt::Key_Down);
         }},
        {"Up on the closed list", [&] {
             box.setFocus();
             QTest::keyClick(&box, Qt::Key_Up);
         }},
        {"the port's first letter on the closed list", [&] {
             box.setFocus();
             QTest::keyClicks(&box, QStringLiteral("r"));
         }},
    };
    const QString prefsFile = PreferencesFolder() + QStringLiteral("/TessivarMyPrefs.txt");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.way);
        w.CurrentPort.setText(QStringLiteral("None"));
        QFile::remove(prefsFile);
        App().dispatchCommand(QStringLiteral("ToolsSetChatsworthPort"));
        ASSERT_TRUE(w.visible());
        ASSERT_EQ(box.count(), 1);
        ASSERT_EQ(box.currentText(), QStringLiteral("reader"));
        ASSERT_EQ(w.CurrentPort.text(), QStringLiteral("None"));
        way.pick();
        EXPECT_TRUE(WaitUntil([&] { return !popupShown(); }, 60000)) << "the list stayed open";
        EXPECT_EQ(w.CurrentPort.text(), QStringLiteral("0  (reader)"));
        const std::optional<QString> prefs = ReadTextFile(prefsFile);
        EXPECT_EQ(prefs ? SplitLines(*prefs).value(0) : QString(), QStringLiteral("0  (reader)"));
        if (popupShown()) box.hidePopup();
        w.hide();
    }
}

TEST_F(PortChoiceTest, WithoutAChoiceTheWindowAsksFirst)
{
    ChatsworthPort().CurrentPort.setText(QStringLiteral("None"));
    dialogs().onModal(QStringLiteral("ChatsworthPort"), [](Window& w) {
        auto& port = static_cast<ChatsworthPortWindow&>(w);
        port.ComPorts.setListIndex(1);
        port.close();  // the close box hides it
    });
    chooseModel(SimModel::Acp200);
    EXPECT_EQ(ChatsworthPort().CurrentPort.text(), QStringLiteral("1  (reader)"));
    EXPECT_TRUE(J().Serial1->isOpen());
}

TEST_F(PortChoiceTest, NoUsablePortLeavesTheKeyboard)
{
    const QString configuration = QStringLiteral("The serial port is not configured correctly, or the scanner's usb "
                                                 "port is not plugged in, or the scanner is off.");
    struct Case {
        const char* what;
        QString choice;
    };
    const Case cases[] = {{"a window closed without a pick", "None"},
                          {"a port beyond the list", "5  (gone)"},
                          {"a damaged choice", "-1  (reader)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChatsworthPort().CurrentPort.setText(c.choice);
        dialogs().onModal(QStringLiteral("ChatsworthPort"), [](Window& w) { w.hide(); });
        dialogs().answer(configuration);
        J().ChatsworthACP200.click();
        EXPECT_TRUE(J().KBoard.value());
        EXPECT_TRUE(J().WhichScanner.isEmpty());
        EXPECT_FALSE(J().Serial1->isOpen());
        EXPECT_FALSE(J().Go.isHidden());
    }
    WaitUntil([] { return false; }, 50);
    EXPECT_TRUE(reader().received().isEmpty());  // nothing went to a port nobody chose

    // A port that will not open, chosen at the keyboard or while the reader was in use on
    // another port: said with the port's name and the reason, and the keyboard takes over.
    for (bool fromCards : {false, true}) {
        SCOPED_TRACE(fromCards ? "from the reader in use" : "from the keyboard");
        if (fromCards) {
            ChatsworthPort().CurrentPort.setText(QStringLiteral("1  (reader)"));
            chooseModel(SimModel::Acp200);
        }
        ChatsworthPort().CurrentPort.setText(QStringLiteral("0  (ttyS0)"));
        const qsizetype said = dialogs().messages.size();
        dialogs().answer(QStringLiteral("The serial port could not be opened. The card reader is not connected (ttyS0): "));
        J().ChatsworthACP100.click();
        ASSERT_EQ(dialogs().messages.size(), said + 1);
        EXPECT_GT(dialogs().messages.last().size(), 90) << "no reason given";
        EXPECT_TRUE(J().KBoard.value());
        EXPECT_FALSE(J().Serial1->isOpen());
        EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner Off."));
        EXPECT_TRUE(J().ID.isEnabled());
        EXPECT_FALSE(J().Go.isHidden());
    }
}

TEST_F(PortChoiceTest, APortThatOpensWithAnIOErrorIsSaidOnce)
{
    // A line hung up under a device node that is still there: opening it fails with an I/O
    // error, as a reader's port does in the moment its cable is pulled.
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::close(master);
    const QString hungUp = QStringLiteral("/proc/self/fd/%1").arg(slave);
    SetSerialPortList(QList<SerialPortEntry>{{"ttyS0", "/dev/null"}, {"reader", hungUp}});
    const qsizetype said = dialogs().messages.size();
    // The box is modal: the program's events go on while it waits for OK.
    dialogs().answer(QStringLiteral("The serial port could not be opened. The card reader is not connected (reader): "),
                     QStringLiteral("OK"), [] { WaitUntil([] { return false; }, 300); });
    J().ChatsworthACP200.click();
    WaitUntil([] { return false; }, 300);
    ::close(slave);
    ASSERT_EQ(dialogs().messages.size(), said + 1) << dialogs().messages.join("|").toStdString();
    EXPECT_TRUE(dialogs().messages.last().contains(QStringLiteral("rror"))) << dialogs().messages.last().toStdString();
    EXPECT_TRUE(J().KBoard.value());
    EXPECT_FALSE(J().Serial1->isOpen());
    EXPECT_TRUE(J().GroupBox1.isEnabled());
}

TEST_F(PortChoiceTest, ForceReaderOnAsksFirst)
{
    chooseModel(SimModel::Acp200);
    J().ReaderOFF();
    settle();
    dialogs().answer(QStringLiteral("Would you like to force the Chatsworth Reader into Accept Mode?"), "No");
    App().dispatchCommand(QStringLiteral("ToolsForceReaderOn"));
    EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner Off."));
    dialogs().answer(QStringLiteral("Would you like to force the Chatsworth Reader into Accept Mode?"), "Yes");
    App().dispatchCommand(QStringLiteral("ToolsForceReaderOn"));
    settle();
    EXPECT_TRUE(reader().accepting());
    const QByteArray o = on(SimModel::Acp200), f = off(SimModel::Acp200);
    EXPECT_EQ(reader().received(), o + f + o);
}

TEST_F(PortChoiceTest, ForceReaderOnWithoutAPortSaysSo)
{
    const QString question = QStringLiteral("Would you like to force the Chatsworth Reader into Accept Mode?");
    struct Case {
        const char* what;
        std::function<void(SimulatedReader&)> loseThePort;
        QString reason;  // the start of the reason given, when known
    };
    const Case cases[] = {
        {"the port closed under the chosen reader", [](SimulatedReader&) { Judge().closeSerial(); },
         "the port is not open."},
        // Pulled a moment ago: the port has not heard of it yet, and the command cannot go out.
        {"a line gone that the port has not noticed yet", [](SimulatedReader& r) { r.hangUp(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedReader fresh(SimModel::Acp200);
        SetSerialPortList(QList<SerialPortEntry>{{"ttyS0", "/dev/null"}, {"reader", fresh.portPath()}});
        J().ChatsworthACP200.click();
        ASSERT_TRUE(WaitUntil([&] { return fresh.accepting(); }, 60000));
        J().ReaderOFF();
        ASSERT_TRUE(WaitUntil([&] { return !fresh.accepting(); }, 60000));
        const qsizetype sent = fresh.received().size();
        const qsizetype said = dialogs().messages.size();
        c.loseThePort(fresh);

        dialogs().answer(question, "Yes");
        dialogs().answer(kNotConnected + c.reason);
        App().dispatchCommand(QStringLiteral("ToolsForceReaderOn"));
        ASSERT_TRUE(WaitUntil([&] { return messagesWith(dialogs().messages.mid(said), kNotConnected) > 0; }, 60000));
        // Time for a second report, which must not come.
        WaitUntil([] { return false; }, 200);
        EXPECT_EQ(messagesWith(dialogs().messages.mid(said), kNotConnected), 1);
        EXPECT_EQ(fresh.received().size(), sent);
        expectKeyboardMode();
    }
}

} // namespace
