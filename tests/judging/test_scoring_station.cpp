// The judged-card store's tools run through the station itself: an adjustment typed at the
// Adjust Score button reaches the grid, the card and the results and comes back with the
// stored card; Re-Score All re-totals stored cards under changed score values with the
// station's own look-up, totals and posting.

#include "JudgingFixture.h"

#include "platform/Dialogs.h"
#include "scoring/AdjustScoreWindow.h"

namespace {

class ScoringStationTest : public JudgingTest {
protected:
    // 1234 Ann Lee in 07-Trumpet, three judges dropping high and low, lines Tone (60) and
    // Rhythm (40), scored 88.00, 82.00 and 56.00 by the judges: 82.00 with the drop.
    void scoreAnn()
    {
        ::Setup().Category.setCell(7, CategoryCol::Name, QStringLiteral("Trumpet"));
        addRecord({"1234", "Ann", "Lee", "07-Trumpet", "Central", "09", "E", "9:00a", "003", "01"});
        setScoreSet(1, {{"Tone", "60", 'A'}, {"Rhythm", "40", 'B'}});
        setCategory(7, 3, true, 2);
        score(QStringLiteral("1234"), {{"40", "50"}, {"45", "35"}, {"30", "25"}});
    }
    static int card() { return rowWithId(Judged().JudgedList, JudgedCol::ID, QStringLiteral("1234")); }
    static int result() { return rowWithId(Results().rList, ResultsCol::ID, QStringLiteral("1234")); }
    static QString gridTotal()
    {
        const ListBox& g = Judge().Scores;
        return g.cell(g.rowCount() - 1, GridCol::Total);
    }
};

TEST_F(ScoringStationTest, AnAdjustmentTypedAtTheStationIsStoredShownAndComesBackWithTheCard)
{
    scoreAnn();
    ASSERT_GE(card(), 0);
    ASSERT_EQ(Results().rList.cell(result(), ResultsCol::Score), QStringLiteral("82.00"));

    // The student again, his stored card kept on screen, then adjusted by five points.
    dialogs().answer(QStringLiteral("Scores have been found for Ann Lee."), QStringLiteral("Keep Scores"));
    go(QStringLiteral("1234"));
    ASSERT_EQ(gridTotal(), QStringLiteral("82.00"));
    dialogs().onModal(QStringLiteral("AdjustScore"), [](Window& w) {
        auto& d = static_cast<AdjustScoreWindow&>(w);
        d.AdjustmentNumber.setText(QStringLiteral("5"));
        d.Comment.setText(QStringLiteral("late accompanist"));
        d.Finished.push();
    });
    J().AdjustScores.push();
    EXPECT_EQ(gridTotal(), QStringLiteral("87.00"));
    EXPECT_FALSE(J().AdjustmentMsg.text().isEmpty());
    EXPECT_EQ(Results().rList.cell(result(), ResultsCol::Score), QStringLiteral("87.00"));
    EXPECT_EQ(AdjustTags::points(Judged().JudgedList, card()), QStringLiteral("5"));
    EXPECT_EQ(AdjustTags::comment(Judged().JudgedList, card()), QStringLiteral("late accompanist"));

    // Another student, then this one again: the stored adjustment is shown over his card.
    J().AbortScoring.push();
    J().AdjustmentMsg.setText(QString());
    dialogs().answer(QStringLiteral("Scores have been found for Ann Lee."), QStringLiteral("Keep Scores"));
    go(QStringLiteral("1234"));
    EXPECT_EQ(gridTotal(), QStringLiteral("87.00"));
    EXPECT_FALSE(J().AdjustmentMsg.text().isEmpty());
}

// The red line over the total is one line wide: a long comment gives up its end, so that the
// amount before it and the original total after it stay in sight; a short one shows whole.
TEST_F(ScoringStationTest, ALongAdjustmentCommentKeepsTheAmountAndTheOriginalTotalInSight)
{
    scoreAnn();
    const QString longComment =
        QStringLiteral("half; the accompanist arrived late and the student waited twenty minutes before the prepared "
                       "piece, the panel agreed to add the points for the prepared piece");
    for (const QString& comment : {QStringLiteral("late accompanist"), longComment}) {
        SCOPED_TRACE(comment.toStdString());
        dialogs().answer(QStringLiteral("Scores have been found for Ann Lee."), QStringLiteral("Keep Scores"));
        go(QStringLiteral("1234"));
        dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
            auto& d = static_cast<AdjustScoreWindow&>(w);
            d.AdjustmentNumber.setText(QStringLiteral("5"));
            d.Comment.setText(comment);
            d.Finished.push();
        });
        J().AdjustScores.push();
        const StaticText& note = J().AdjustmentMsg;
        const QString whole = QStringLiteral("Score increased 5.00 points. (") + comment + QStringLiteral(") Original: 82.00");
        EXPECT_EQ(note.text(), whole) << "the receipt reads the whole note";
        const QString shown = note.shownText();
        EXPECT_LE(note.fontMetrics().horizontalAdvance(shown), note.contentsRect().width()) << shown.toStdString();
        if (comment == longComment) {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("Score increased 5.00 points. (half; the accompanist")))
                << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QStringLiteral("…) Original: 82.00"))) << shown.toStdString();
            EXPECT_EQ(note.toolTip(), whole);
        } else {
            EXPECT_EQ(shown, whole);
        }
        J().AbortScoring.push();
    }
}

// A student on screen whose scores were deleted from the Results window afterwards: Adjust
// Score says there is nothing to adjust, and no card, result or total comes back.
TEST_F(ScoringStationTest, AdjustScoreNeverActsOnScoresThatAreNoLongerStored)
{
    scoreAnn();
    dialogs().answer(QStringLiteral("Scores have been found for Ann Lee."), QStringLiteral("Keep Scores"));
    go(QStringLiteral("1234"));
    ASSERT_EQ(gridTotal(), QStringLiteral("82.00"));
    Results().rList.setListIndex(result());
    dialogs()
        .answer(QStringLiteral("Are you sure you want to delete Ann Lee?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Would you like to remove all registration records for Ann  Lee?"), QStringLiteral("No"));
    Results().Delete.push();
    ASSERT_LT(card(), 0);
    ASSERT_LT(result(), 0);

    bool opened = false;
    dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
        opened = true;
        auto& d = static_cast<AdjustScoreWindow&>(w);
        d.AdjustmentNumber.setText(QStringLiteral("3"));
        d.Finished.push();
    });
    dialogs().answer(QStringLiteral("ID# 1234 has no judged card in this event, so there is nothing to adjust."));
    J().AdjustScores.push();
    EXPECT_FALSE(opened);
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(card(), 0);
    EXPECT_LT(result(), 0);
    EXPECT_EQ(gridTotal(), QStringLiteral("82.00"));
    EXPECT_TRUE(J().AdjustmentMsg.text().isEmpty());
}

TEST_F(ScoringStationTest, ReScoreAllRetotalsStoredCardsUnderChangedValuesAndKeepsWhenTheyWereScored)
{
    scoreAnn();
    ASSERT_GE(card(), 0);
    const QString stamp = Judged().JudgedList.cell(card(), JudgedCol::Scored);
    QStringList raws;
    for (int c = JudgedCol::FirstRaw; c < JudgedCol::FirstRaw + 6; ++c) raws << Judged().JudgedList.cell(card(), c);

    // Tone worth 30 instead of 60: the judges' totals become 64, 55 and 38; 55 with the drop.
    setScoreSet(1, {{"Tone", "30", 'A'}, {"Rhythm", "40", 'B'}});
    dialogs()
        .answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Number of score adjustments to be cleared: 0"))
        .answer(QStringLiteral("All Scores have been recalculated."));
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());

    ASSERT_GE(card(), 0);
    EXPECT_EQ(Judged().JudgedList.cell(card(), JudgedCol::Score), QStringLiteral("55.00"));
    EXPECT_EQ(Judged().JudgedList.cell(card(), JudgedCol::Scored), stamp);
    QStringList after;
    for (int c = JudgedCol::FirstRaw; c < JudgedCol::FirstRaw + 6; ++c) after << Judged().JudgedList.cell(card(), c);
    EXPECT_EQ(after, raws);
    ASSERT_GE(result(), 0);
    EXPECT_EQ(Results().rList.cell(result(), ResultsCol::Score), QStringLiteral("55.00"));
}

// Re-Score All takes every adjustment away: the box that asks names each one (the student's ID
// and name, the amount and its comment), so that it can be entered again afterwards. A student
// without one is not named.
TEST_F(ScoringStationTest, ReScoreAllNamesTheAdjustmentsItClears)
{
    scoreAnn();
    addRecord({"1235", "Bo", "Kim", "07-Trumpet", "Central", "10", "E", "9:10a", "004", "01"});
    addRecord({"1236", "Cy", "Ono", "07-Trumpet", "Central", "10", "E", "9:20a", "005", "01"});
    score(QStringLiteral("1235"), {{"40", "50"}, {"45", "35"}, {"30", "25"}});
    score(QStringLiteral("1236"), {{"40", "50"}, {"45", "35"}, {"30", "25"}});
    const auto adjust = [&](const QString& id, const QString& name, const QString& amount, const QString& comment) {
        dialogs().answer(QStringLiteral("Scores have been found for ") + name, QStringLiteral("Keep Scores"));
        go(id);
        dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
            auto& d = static_cast<AdjustScoreWindow&>(w);
            d.AdjustmentNumber.setText(amount);
            d.Comment.setText(comment);
            d.Finished.push();
        });
        J().AdjustScores.push();
        J().AbortScoring.push();
    };
    adjust(QStringLiteral("1234"), QStringLiteral("Ann Lee"), QStringLiteral("5"), QStringLiteral("late accompanist"));
    adjust(QStringLiteral("1235"), QStringLiteral("Bo Kim"), QStringLiteral("-2.5"), QString());
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();

    // Cancelled first (nothing cleared), then cleared.
    for (const QString& button : {QStringLiteral("Cancel"), QStringLiteral("OK")}) {
        SCOPED_TRACE(button.toStdString());
        dialogs().answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes"));
        dialogs().answer(QStringLiteral("Number of score adjustments to be cleared: 2"), button);
        dialogs().answer(button == QStringLiteral("OK") ? QStringLiteral("All Scores have been recalculated.")
                                                        : QStringLiteral("Re-Score All was not started"));
        const qsizetype before = dialogs().messages.size();
        Results().ReScoreAll.push();
        EXPECT_TRUE(RunEnded());
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        ASSERT_GE(dialogs().messages.size(), before + 2);
        const QString asked = dialogs().messages.at(before + 1);
        EXPECT_TRUE(asked.startsWith(QStringLiteral("Number of score adjustments to be cleared: 2\n"
                                                    "1234 Ann Lee: +5 (late accompanist)\n"
                                                    "1235 Bo Kim: -2.5\n\n")))
            << asked.toStdString();
        EXPECT_FALSE(asked.contains(QStringLiteral("1236"))) << asked.toStdString();
    }
    for (const char* id : {"1234", "1235"})
        EXPECT_FALSE(AdjustTags::adjusted(Judged().JudgedList, rowWithId(Judged().JudgedList, JudgedCol::ID, QString::fromLatin1(id))));
}

// A stored card whose student's category is no longer one of the set-up's (his record read
// again from a file naming another category under the same number) is left as it was: the
// station has no grid to re-total it in.
TEST_F(ScoringStationTest, ReScoreAllLeavesACardWhoseCategoryIsNotInTheSetUp)
{
    scoreAnn();
    ASSERT_GE(card(), 0);
    QStringList raws;
    for (int c = 0; c < Judged().JudgedList.columnCount(); ++c) raws << Judged().JudgedList.cell(card(), c);
    const int student = rowWithId(Students().StudentList, StudentCol::ID, QStringLiteral("1234"));
    Students().StudentList.setCell(student, StudentCol::Category, QStringLiteral("07-Clarinet"));
    dialogs()
        .answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Number of score adjustments to be cleared: 0"))
        .answer(QStringLiteral("All Scores have been recalculated."))
        .answer(QStringLiteral("no longer fit the judges and score lines of their category"));
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0);
    ASSERT_EQ(Judged().JudgedList.rowCount(), 1);
    QStringList after;
    for (int c = 0; c < Judged().JudgedList.columnCount(); ++c) after << Judged().JudgedList.cell(0, c);
    EXPECT_EQ(after, raws);
}

} // namespace
