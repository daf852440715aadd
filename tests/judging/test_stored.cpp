// A student judged before, looked up at the keyboard: his stored card shown with its own
// time stamp, then kept, deleted or replaced by new scores. Nothing stored is lost to Escape or
// to a re-entry that is abandoned.

#include "JudgingFixture.h"

#include "platform/core/Clock.h"
#include "schedule/LinkTags.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

class StoredTest : public JudgingTest {
protected:
    void SetUp() override
    {
        JudgingTest::SetUp();
        id = plainId(1);
        SetTestClock(QDateTime(QDate(2026, 3, 14), QTime(9, 41, 7)));
        score(id, {{"10", "20", "30"}, {"40", "45", "50"}, {"20", "20", "20"}});
        SetTestClock(QDateTime(QDate(2026, 3, 14), QTime(15, 0, 0)));
        storedCard = rowTexts(judged(), 0);
        storedResults = rowTexts(results(), 0);
    }
    void TearDown() override
    {
        SetTestClock(std::nullopt);
        JudgingTest::TearDown();
    }
    QString found() const
    {
        const ListBox& roster = Students().StudentList;
        const int r = rowWithId(roster, 0, id);
        return QStringLiteral("Scores have been found for ") + roster.cell(r, 1) + " " + roster.cell(r, 2) +
               ".\nDo you want to enter new scores for ID:" + id + "?";
    }
    QString sure() const
    {
        const ListBox& roster = Students().StudentList;
        const int r = rowWithId(roster, 0, id);
        return QStringLiteral("Delete scores for ") + roster.cell(r, 1) + " " + roster.cell(r, 2) + " ID#: " + id +
               " permanently?\nLast chance!";
    }
    void expectStoredUnchanged()
    {
        ASSERT_EQ(judged().rowCount(), 1);
        ASSERT_EQ(results().rowCount(), 1);
        EXPECT_EQ(rowTexts(judged(), 0), storedCard);
        EXPECT_EQ(rowTexts(results(), 0), storedResults);
    }
    // Every cell of the grid, row by row.
    QStringList gridTexts()
    {
        QStringList out;
        for (int r = 0; r < grid().rowCount(); ++r) out << rowTexts(grid(), r).join(QLatin1Char('|'));
        return out;
    }
    // A click on the grid's cell, as the mouse gives it.
    void clickCell(int row, int column)
    {
        QTableView* view = ListViewForTests(grid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(grid().index(row, column)).center());
    }
    // Keys typed where the keys are now.
    static void type(const QString& text, Qt::Key then)
    {
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "nothing takes the keys";
        for (const QChar ch : text) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), then);
    }
    QString id;
    QStringList storedCard, storedResults;
};

TEST_F(StoredTest, KeepingTheStoredCardShowsItWithItsOwnTimeStamp)
{
    struct Case {
        const char* what;
        std::function<void(ScriptedDialogs&)> answers;
    };
    const Case cases[] = {
        {"Keep Scores", [this](ScriptedDialogs& d) { d.answer(found(), "Keep Scores"); }},
        {"Escape at the question", [this](ScriptedDialogs& d) { d.escape(found()); }},
        {"Delete Scores, then the default Cancel",
         [this](ScriptedDialogs& d) { d.answer(found(), "Delete Scores").answer(sure(), "Cancel "); }},
        {"Delete Scores, then Escape", [this](ScriptedDialogs& d) { d.answer(found(), "Delete Scores").escape(sure()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.answers(dialogs());
        const int beeps = dialogs().beeps;
        go(id);
        EXPECT_EQ(dialogs().beeps, beeps + 1);
        expectStoredUnchanged();
        // The stored card on screen, totalled, stamped when it was scored; ready for an ID.
        EXPECT_EQ(grid().cell(0, GridCol::raw(2)), QStringLiteral("40"));
        EXPECT_EQ(grid().cell(grid().lastIndex(), GridCol::Total), storedCard[1]);
        EXPECT_EQ(J().ScoredTime.text(), QStringLiteral("Scored: 3/14/2026 9:41:07 AM"));
        EXPECT_TRUE(J().ID.isEnabled());
        EXPECT_TRUE(J().Go.isDefault());
        EXPECT_FALSE(J().AcceptScores.isEnabled());
        EXPECT_FALSE(grid().editing());
    }
}

// A card on screen that is only being looked at (kept at the question, or just posted) takes no
// typing: a click on a raw cell opened it, and 9 typed over a stored 10 stood beside the weights
// and totals worked out from the 10, a card that exists nowhere. Tab walked on from such a cell,
// and a key typed on the cell last typed into before the posting opened it.
// Enter New Scores opens the raw cells as before.
TEST_F(StoredTest, ACardOnlyBeingLookedAtTakesNoTyping)
{
    J().show();
    QApplication::setActiveWindow(J().window());
    QTableView* view = ListViewForTests(grid());
    struct Case {
        const char* what;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"kept at the question",
         [this] {
             dialogs().answer(found(), "Keep Scores");
             go(id);
         }},
        {"just posted, its last score ended with Return",
         [this, view] {
             dialogs().answer(found(), "Enter New Scores");
             go(id);
             setRaws({{"", "20", "30"}, {"40", "45", "50"}, {"20", "20", "20"}});
             // Line A of judge 1 typed last: Return ends it, and the grid keeps the cell Tab goes
             // on from.
             ASSERT_TRUE(WaitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 60000));
             type(QStringLiteral("10"), Qt::Key_Return);
             ASSERT_TRUE(WaitUntil([&] { return !grid().editing(); }, 60000));
             J().AcceptScores.push();
             // Stored anew, with the time of its posting.
             ASSERT_EQ(judged().rowCount(), 1);
             storedCard = rowTexts(judged(), 0);
             storedResults = rowTexts(results(), 0);
             view->setFocus();
             ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == view; }, 60000));
             QTest::keyClick(view, Qt::Key_Tab);
             EXPECT_FALSE(grid().editing()) << "Tab opened a cell of the posted card";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        ASSERT_EQ(grid().cell(0, GridCol::raw(1)), QStringLiteral("10"));
        ASSERT_FALSE(J().AcceptScores.isEnabled());
        const QStringList shown = gridTexts();
        ASSERT_FALSE(grid().cell(grid().lastIndex(), GridCol::Total).isEmpty());
        for (const int column : {GridCol::raw(1), GridCol::raw(3)}) {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(grid().index(0, column)).center());
            EXPECT_FALSE(grid().editing()) << "a double click opened raw column " << column;
            clickCell(0, column);
            EXPECT_FALSE(grid().editing()) << "a click opened raw column " << column;
            type(QStringLiteral("9"), Qt::Key_Tab);
            EXPECT_FALSE(grid().editing());
        }
        EXPECT_EQ(gridTexts(), shown);
        expectStoredUnchanged();
    }

    // Enter New Scores: a click opens a raw cell, and the score typed goes into it.
    dialogs().answer(found(), "Enter New Scores");
    go(id);
    clickCell(1, GridCol::raw(2));
    ASSERT_TRUE(grid().editing());
    type(QStringLiteral("7"), Qt::Key_Tab);
    EXPECT_EQ(grid().cell(1, GridCol::raw(2)), QStringLiteral("7"));
    EXPECT_TRUE(grid().editing());
    J().AbortScoring.push();
    expectStoredUnchanged();
}

TEST_F(StoredTest, DeletingTheStoredCardRemovesItAndItsResults)
{
    dialogs().answer(found(), "Delete Scores").answer(sure(), "Delete");
    go(id);
    EXPECT_EQ(judged().rowCount(), 0);
    EXPECT_EQ(results().rowCount(), 0);
    EXPECT_TRUE(::Setup().Category.cell(1, CategoryCol::Auditioned).isEmpty());
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
    EXPECT_TRUE(J().ID.isEnabled());
}

TEST_F(StoredTest, AnAbandonedReEntryKeepsTheStoredCard)
{
    // Abort Scoring, and Abort in the keyboard check, both leave the stored card and results.
    dialogs().answer(found(), "Enter New Scores");
    go(id);
    EXPECT_EQ(grid().cell(0, GridCol::raw(1)), QString());  // a fresh grid
    EXPECT_TRUE(J().AcceptScores.isEnabled());
    EXPECT_TRUE(grid().editing());
    expectStoredUnchanged();
    J().AbortScoring.push();
    expectStoredUnchanged();

    dialogs().answer(found(), "Enter New Scores");
    go(id);
    setRaws({{"11", "", "11"}, {"11", "11", "11"}, {"11", "11", "11"}});
    dialogs().onModal(QStringLiteral("KeyboardError"), [](Window& w) { static_cast<KeyboardErrorWindow&>(w).Abort.push(); });
    J().AcceptScores.push();
    expectStoredUnchanged();
    EXPECT_TRUE(J().ReplacingID.isEmpty());

    // Asked again, the student still has his card.
    dialogs().answer(found(), "Keep Scores");
    go(id);
    expectStoredUnchanged();
}

TEST_F(StoredTest, APostedReEntryReplacesTheStoredCard)
{
    dialogs().answer(found(), "Enter New Scores");
    go(id);
    SetTestClock(QDateTime(QDate(2026, 3, 14), QTime(15, 2, 0)));
    setRaws({{"50", "50", "50"}, {"50", "50", "50"}, {"50", "50", "50"}});
    J().AcceptScores.push();
    ASSERT_EQ(judged().rowCount(), 1);
    ASSERT_EQ(results().rowCount(), 1);
    EXPECT_EQ(judged().cell(0, JudgedCol::Score), QStringLiteral("50.00"));
    EXPECT_EQ(judged().cell(0, JudgedCol::Scored), QStringLiteral("3/14/2026 3:02:00 PM"));
    EXPECT_EQ(results().cell(0, ResultsCol::Score), QStringLiteral("50.00"));
    EXPECT_EQ(::Setup().Category.cell(1, CategoryCol::Auditioned), QStringLiteral("1"));
}

TEST_F(StoredTest, ReEnteringASecondaryRebuildsItsPrimarysRowsOnce)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    score(secondaries[0], {{"10", "10", "10"}, {"10", "10", "10"}, {"10", "10", "10"}});
    score(secondaries[1], {{"20", "20", "20"}, {"20", "20", "20"}, {"20", "20", "20"}});
    const int before = results().rowCount();
    ASSERT_GE(rowWithId(results(), ResultsCol::ID, primary), 0);

    // The primary's card carries a manual adjustment: re-entering a secondary warns first.
    const int primaryCard = rowWithId(judged(), JudgedCol::ID, primary);
    judged().setCellTag(primaryCard, judged().columnCount() - JudgedTag::AdjustPointsFromEnd, QStringLiteral("2"));
    id = secondaries[0];
    dialogs().answer(found(), "Enter New Scores");
    dialogs().answer(QStringLiteral("The primary scores (") + ::Setup().categoryReference(0) + ") will also be automatically updated. "
                     "HOWEVER, the previous manual adjustment to the primary total score has been deleted. If you'd like "
                     "to adjust the primary score, search for primary ID# " + primary + " after entering your new scores.");
    go(id);
    EXPECT_GE(rowWithId(results(), ResultsCol::ID, primary), 0);  // nothing removed yet
    setRaws({{"30", "30", "30"}, {"30", "30", "30"}, {"30", "30", "30"}});
    J().AcceptScores.push();

    EXPECT_EQ(results().rowCount(), before);
    int primaries = 0;
    for (int r = 0; r < results().rowCount(); ++r) primaries += IsPrimaryRecord(results(), r) ? 1 : 0;
    EXPECT_EQ(primaries, 1);
    const int card = rowWithId(judged(), JudgedCol::ID, primary);
    ASSERT_GE(card, 0);
    EXPECT_TRUE(tag(judged(), card, judged().columnCount() - JudgedTag::AdjustPointsFromEnd).isEmpty());
    const int row = rowWithId(results(), ResultsCol::ID, primary);
    // 30s and 20s on lines worth 20, 15, 15: 30.00 + 20.00.
    EXPECT_EQ(results().cell(row, ResultsCol::Score), QStringLiteral("50.00"));
    int secondaryCards = 0;
    for (int r = 0; r < judged().rowCount(); ++r) secondaryCards += judged().cell(r, 0) == secondaries[0] ? 1 : 0;
    EXPECT_EQ(secondaryCards, 1);
}

TEST_F(StoredTest, OnlyTheFirstCardOfAnIdIsConsidered)
{
    // A second card whose ID begins with the same four characters.
    judged().addRow({id + "*", "1.00"});
    dialogs().answer(found(), "Delete Scores").answer(sure(), "Delete");
    go(id);
    ASSERT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(judged().cell(0, 0), id + "*");
}

} // namespace
