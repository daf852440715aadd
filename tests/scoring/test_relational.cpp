// Relational scoring: places per judge and category, tie runs, the high/low drop, the
// standardized totals, the relational ranking keys in every tie-break order and the
// primaries' summed keys.

#include "ScoringFixture.h"

#include "platform/core/Text.h"
#include "results/PrintResultsWindow.h"
#include "results/RankTieBreakersWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"

#include <QTest>

namespace {

class RelationalTest : public ScoringTest {
protected:
    void SetUp() override
    {
        ScoringTest::SetUp();
        buildEvent(3);  // every category: three judges, drop high and low
    }
    QString ref(int category) const { return ::Setup().categoryReference(category); }
    // Adds a card with its results row (ranking key from the Score and the line fields).
    int card(const QString& id, int category, const QStringList& totals, const QString& score = QStringLiteral("85.50"),
             const QString& lines = QStringLiteral("028.50*030.00*027.00"))
    {
        const int r = addCard({id, ref(category), totals, score});
        addResult(id, ref(category), score,
                  FormatNumber(99 - category, QStringLiteral("00")) + QLatin1Char('*') +
                      FormatNumber(Val(score), QStringLiteral("0000.00")) + QLatin1Char('*') + lines);
        return r;
    }
    // The standardized score tags of a card, judges 1 to 3.
    QStringList scores(const QString& id)
    {
        const int r = rowOf(judged(), JudgedCol::ID, id);
        return {tag(judged(), r, JudgedTag::standardized(1)), tag(judged(), r, JudgedTag::standardized(2)),
                tag(judged(), r, JudgedTag::standardized(3))};
    }
    QString relationalKey(const QString& id) { return tag(results(), rowOf(results(), ResultsCol::ID, id), ResultsTag::RelationalKey); }
    QString judgedTag(const QString& id, int column) { return tag(judged(), rowOf(judged(), JudgedCol::ID, id), column); }
    void run()
    {
        Judged().RelationalSort();
    }
    void setOrder(const std::array<int, 4>& rules)
    {
        ListBox& ties = RankTieBreakers().rkTies;
        for (int p = 0; p < 4; ++p) ties.setCellTag(p, TieBreakCol::Rule, QString::number(rules[size_t(p)]));
    }
};

TEST_F(RelationalTest, PlacesPerJudgeAndCategoryWithTieRunsAveraged)
{
    // Category 2: judge 1 ties the first two; B has no judge 3.
    card("2001", 2, {"90", "70", "60"});
    card("2002", 2, {"90", "80"});
    card("2003", 2, {"80", "60", "50"});
    // Category 3: two tie runs one after the other, the second at the very end of the list;
    // judges 2 and 3 tie all five.
    for (const char* id : {"3001", "3002", "3003"}) card(id, 3, {"90", "50", "50"});
    for (const char* id : {"3004", "3005"}) card(id, 3, {"85", "50", "50"});
    // Category 1: alone, the best of every judge.
    card("1001", 1, {"70", "70", "70"});
    run();
    // (Drop marks checked separately: a "d" in front of the lowest and highest.)
    auto undropped = [](QStringList s) {
        for (QString& t : s)
            if (t.startsWith(QLatin1Char('d'))) t.remove(0, 1);
        return s;
    };
    EXPECT_EQ(undropped(scores("2001")), QStringList({"9998.5", "9998", "9999"}));
    EXPECT_EQ(undropped(scores("2002")), QStringList({"9998.5", "9999", ""}));
    EXPECT_EQ(undropped(scores("2003")), QStringList({"9997", "9997", "9998"}));
    for (const char* id : {"3001", "3002", "3003"}) EXPECT_EQ(undropped(scores(id)), QStringList({"9998.0", "9997.0", "9997.0"})) << id;
    for (const char* id : {"3004", "3005"}) EXPECT_EQ(undropped(scores(id)), QStringList({"9995.5", "9997.0", "9997.0"})) << id;
    EXPECT_EQ(undropped(scores("1001")), QStringList({"9999", "9999", "9999"}));
    // The list is left in ascending ID order.
    EXPECT_EQ(cellColumn(judged(), JudgedCol::ID),
              QStringList({"1001", "2001", "2002", "2003", "3001", "3002", "3003", "3004", "3005"}));
}

TEST_F(RelationalTest, LowestAndHighestAreDroppedOnlyWithTheBoxMoreThanTwoJudgesAndThreeScores)
{
    card("2001", 2, {"90", "70", "60"});
    card("2002", 2, {"90", "80"});
    card("2003", 2, {"80", "60", "50"});
    card("1001", 1, {"70", "70", "70"});
    card("3001", 3, {"70", "60", "50"});
    ::Setup().Category.setCell(3, CategoryCol::Judges, QStringLiteral("2"));  // category 3 counts two judges
    run();
    // Scores 9998.5, 9998, 9999: the lowest and the highest marked, the middle one kept.
    EXPECT_EQ(scores("2001"), QStringList({"9998.5", "d9998", "d9999"}));
    EXPECT_EQ(judgedTag("2001", JudgedTag::StandardizedSum), QStringLiteral("09998.5"));
    EXPECT_EQ(judgedTag("2001", JudgedTag::StandardizedSumAll), QStringLiteral("29995.5"));
    // Two scores have no distinct lowest and highest: nothing is marked, both count.
    EXPECT_EQ(scores("2002"), QStringList({"9998.5", "9999", ""}));
    EXPECT_EQ(judgedTag("2002", JudgedTag::StandardizedSum), QStringLiteral("19997.5"));
    // Equal scores: the first lowest and the last highest in judge order.
    EXPECT_EQ(scores("1001"), QStringList({"d9999", "9999", "d9999"}));
    EXPECT_EQ(judgedTag("1001", JudgedTag::StandardizedSum), QStringLiteral("09999.0"));
    EXPECT_EQ(scores("3001"), QStringList({"9999", "9999", "9999"}));

    ::Setup().Category.setCellCheck(2, CategoryCol::DropHighLow, false);  // the box off: no drop
    run();
    EXPECT_EQ(scores("2001"), QStringList({"9998.5", "9998", "9999"}));
    EXPECT_EQ(judgedTag("2001", JudgedTag::StandardizedSum), QStringLiteral("29995.5"));
}

TEST_F(RelationalTest, KeyFollowsEachTieBreakOrder)
{
    // The card's judges place it 9999, 9998 and 9996 in its category.
    card("3001", 3, {"80", "75", "70"});
    card("3002", 3, {"70", "80", "90"});
    card("3003", 3, {"60", "60", "85"});
    card("3004", 3, {"50", "50", "75"});
    const QString head = QStringLiteral("96*09998.0*");
    const QString all = QStringLiteral("29993.0"), score = QStringLiteral("0085.50"), raw = QStringLiteral("0225.00"),
                  lines = QStringLiteral("028.50*030.00*027.00");
    const std::pair<std::array<int, 4>, QStringList> orders[] = {
        {{0, 1, 2, 3}, {all, score, raw, lines}},
        {{1, 0, 2, 3}, {score, all, raw, lines}},
        {{2, 0, 1, 3}, {raw, all, score, lines}},
        {{3, 0, 1, 2}, {lines, all, score, raw}},
    };
    for (const auto& [order, fields] : orders) {
        setOrder(order);
        run();
        EXPECT_EQ(relationalKey("3001"), head + fields.join(QLatin1Char('*'))) << order[0];
    }
}

TEST_F(RelationalTest, TotalsOrderAboveTheTiesAndOfScoresOverOneHundred)
{
    card("2001", 2, {"90", "90", "90"}, QStringLiteral("100.25"));
    card("2002", 2, {"90", "90", "90"}, QStringLiteral("87.50"));
    run();
    EXPECT_TRUE(relationalKey("2001").contains(QStringLiteral("*0100.25*")));
    EXPECT_TRUE(relationalKey("2002").contains(QStringLiteral("*0087.50*")));
    Results().RelationalSort.setValue(true);
    PrintResults().ArrangeResults();
    EXPECT_EQ(cellColumn(results(), ResultsCol::ID), QStringList({"2001", "2002"}));
}

TEST_F(RelationalTest, WithRelationalSortACompleteTieIsSeatedLowerIdFirst)
{
    // Equal from every judge and on every line: equal relational keys. The higher ID's row
    // stands first.
    ::Setup().Category.setCell(2, CategoryCol::FirstGroup, QStringLiteral("1"));
    ::Setup().Category.setCell(2, CategoryCol::FirstGroup + 1, QStringLiteral("1"));
    card("2002", 2, {"90", "80", "70"});
    card("2001", 2, {"90", "80", "70"});
    card("2003", 2, {"50", "50", "50"}, QStringLiteral("50.00"));
    Results().show();
    QTest::mouseClick(&Results().RelationalSort, Qt::LeftButton);
    ASSERT_TRUE(Results().RelationalSort.value());
    ASSERT_EQ(relationalKey("2001"), relationalKey("2002"));
    EXPECT_EQ(cellColumn(results(), ResultsCol::ID), QStringList({"2001", "2002", "2003"}));
    EXPECT_EQ(cellColumn(results(), ResultsCol::Group), QStringList({"001-Honor Band", "001-Concert Band", ""}));
}

TEST_F(RelationalTest, PrimariesSumTheirSecondariesKeysFieldByField)
{
    const QString primary = QStringLiteral("1002");
    // Two secondaries of one primary in the linked categories 4 and 5 (empty line fields count 0).
    card("1003", 4, {"80", "70", "60"}, QStringLiteral("70.00"), QStringLiteral("028.50**"));
    card("1004", 5, {"90", "80", "70"}, QStringLiteral("75.00"), QStringLiteral("030.00*010.00*"));
    for (const char* id : {"1003", "1004"}) {
        const int r = rowOf(results(), ResultsCol::ID, QString::fromLatin1(id));
        results().setCellTag(r, ResultsTag::Kind, kSecondaryKind);
        results().setCellTag(r, ResultsTag::LinkKey, primary);
    }
    addCard({primary, ref(0), {}, QString(), kPrimaryKind, QStringLiteral("1003*1004")});
    addResult(primary, ref(0), QStringLiteral("145.00"), QStringLiteral("99*0145.00*058.50*010.00*"), kPrimaryKind, primary);
    run();
    // Alone in their categories: 9999 from every judge, the lowest and highest dropped.
    EXPECT_EQ(relationalKey("1003"), QStringLiteral("95*09999.0*29997.0*0070.00*0210.00*028.50*000.00*000.00"));
    EXPECT_EQ(relationalKey("1004"), QStringLiteral("94*09999.0*29997.0*0075.00*0240.00*030.00*010.00*000.00"));
    // Standardized totals sum into nine characters, the other fields into seven.
    EXPECT_EQ(relationalKey(primary), QStringLiteral("99*0019998.0*0059994.0*0145.00*0450.00*0058.50*0010.00*0000.00"));
    // The primary's own card takes no part.
    for (int c : {JudgedTag::standardized(1), JudgedTag::standardized(2), JudgedTag::standardized(3),
                  int(JudgedTag::StandardizedSum), int(JudgedTag::StandardizedSumAll)})
        EXPECT_TRUE(judgedTag(primary, c).isEmpty()) << c;
}

TEST_F(RelationalTest, APrimaryWithoutSecondaryRowsGetsItsCategoryFieldAlone)
{
    card("2001", 2, {"90", "90", "90"});
    addResult(QStringLiteral("1002"), ref(0), QStringLiteral("145.00"), QStringLiteral("99*0145.00"), kPrimaryKind,
              QStringLiteral("1002"));
    dialogs().answer(QStringLiteral("The Results and Judged listboxes are not the same size."));
    run();
    EXPECT_EQ(relationalKey("1002"), QStringLiteral("99"));
}

TEST_F(RelationalTest, NothingChangesWhileAFileIsReadOrWithoutCards)
{
    ResultsWindow& r = Results();
    r.RSortStat.setText(QStringLiteral("before"));
    run();  // no cards
    EXPECT_EQ(r.RSortStat.text(), QStringLiteral("before"));

    card("2001", 2, {"90", "70", "60"});
    card("2002", 2, {"80", "60", "50"});
    judged().setCellTag(0, JudgedTag::standardized(1), QStringLiteral("old"));
    Judged().OpeningFiles.setValue(true);
    run();
    EXPECT_EQ(tag(judged(), 0, JudgedTag::standardized(1)), QStringLiteral("old"));
    EXPECT_TRUE(tag(judged(), 1, JudgedTag::standardized(1)).isEmpty());
    EXPECT_TRUE(relationalKey("2001").isEmpty());
    EXPECT_EQ(cellColumn(judged(), JudgedCol::ID), QStringList({"2001", "2002"}));
    EXPECT_EQ(r.RSortStat.text(), QStringLiteral("before"));
    EXPECT_FALSE(r.ReScoreAll.isHidden());
}

TEST_F(RelationalTest, TheStatusLineSaysDoneUntilTheTimerClearsItAndShowsReScoreAll)
{
    card("2001", 2, {"90", "70", "60"});
    ResultsWindow& r = Results();
    r.show();
    run();
    EXPECT_EQ(r.RSortStat.text(), QStringLiteral("Done."));
    EXPECT_TRUE(r.ReScoreAll.isHidden());
    EXPECT_TRUE(r.SProgress.isHidden());
    EXPECT_FALSE(Judged().CellTagStringSort.value());
    EXPECT_TRUE(Judged().DoneTimer.running());
    EXPECT_EQ(Judged().DoneTimer.period(), 5000);
    Judged().DoneTimer.Action();
    EXPECT_TRUE(r.RSortStat.text().isEmpty());
    EXPECT_TRUE(r.RSortStat.isHidden());
    EXPECT_FALSE(r.ReScoreAll.isHidden());
}

} // namespace
