// Weighted scores, judge totals, the drop of the highest and lowest judge, line totals, the
// grand total, the ranking key and the judge total tags, byte for byte, as the organiser
// gets them by typing the raw scores and accepting them.

#include "JudgingFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "schedule/LinkTags.h"

namespace {

class TotalsTest : public JudgingTest {};

// One row of the table: the set-up, what is typed, and what must come out. The outer vectors hold
// one entry per judge, and judges are numbered from 1 in the dropped list. Line totals and the
// grand total leave out the dropped judges, while the judge tags and their sum keep them: totals
// of 80.00, 85.50 and 90.20 give a grand total of 85.50 but a sum of 255.70.
struct TotalsCase {
    const char* what;
    int category;
    int judges;
    bool drop;
    std::vector<SetLine> set;
    std::vector<QStringList> raws;      // judge by judge, line rows in card order
    std::vector<QStringList> weighted;  // as the grid shows them
    QStringList judgeTotals;
    std::vector<int> dropped;
    QStringList lineTotals;
    QString grand;
    // 99 minus the category, the grand total, then the line totals in the order the lines are
    // arranged, padded with zeros so that text order is number order. Category 7 starts with 92,
    // and its lines C, A, B follow as 079.00, 085.50, 090.00.
    QString key;
    QStringList judgeTags;  // tags 3, 5, 7, ... of the judged card
    QString allJudges;      // tag 17
    QString id = {};        // when not the category's first plain student
};

TEST_F(TotalsTest, TotalsDropsAndKeysAsATable)
{
    // A student in category 12, which the small event does not use otherwise.
    setCategory(12, 1, false, 2);
    // The category is set up first, because the record takes its reference text from the set-up.
    addRecord({"5012", "Cat", "Twelve", ::Setup().categoryReference(12), "School 001", "10"});
    const QString secondary = secondaryIdsOf(primaryId()).first();
    // Read from the roster, so the last case follows whatever category the event gives its linked
    // student.
    const int secondaryCategory = IntVal(Students().StudentList.cell(rowWithId(Students().StudentList, 0, secondary), StudentCol::Category));

    // A weighted score is the raw score times the line's points divided by 50: 45 on a line worth
    // 95 gives 85.50, and 1 on a line worth 1 gives .02, shown without a leading zero. On ties the
    // first of the lowest and the last of the highest are dropped: 50, 70, 50, 70 loses judges 1
    // and 4, and judges 2 and 3 leave 40 + 30 = 70.00 and 30 + 20 = 50.00, in all 120.00.
    const std::vector<TotalsCase> cases = {
        {"three lines arranged C, A, B; one judge", 7, 1, false,
         {{"Rhythm", "79", 'C'}, {"Tone", "95", 'A'}, {"Intonation", "90", 'B'}},
         {{"45", "50", "50"}}, {{"85.50", "90.00", "79.00"}}, {"254.50"}, {},
         {"85.50", "90.00", "79.00"}, "254.50", "92*0254.50*079.00*085.50*090.00", {"92-0254.50"}, "0254.50"},
        {"the middle judge stands alone", 1, 3, true, {{"Tone", "100", 'A'}},
         {{"40"}, {"42.75"}, {"45.1"}}, {{"80.00"}, {"85.50"}, {"90.20"}}, {"80.00", "85.50", "90.20"}, {1, 3},
         {"85.50"}, "85.50", "98*0085.50*085.50", {"98-0080.00", "98-0085.50", "98-0090.20"}, "0255.70"},
        {"five equal totals: the first is lowest, the last highest", 2, 5, true, {{"Tone", "50", 'A'}},
         {{"30"}, {"30"}, {"30"}, {"30"}, {"30"}}, {{"30.00"}, {"30.00"}, {"30.00"}, {"30.00"}, {"30.00"}},
         {"30.00", "30.00", "30.00", "30.00", "30.00"}, {1, 5}, {"90.00"}, "90.00", "97*0090.00*090.00",
         {"97-0030.00", "97-0030.00", "97-0030.00", "97-0030.00", "97-0030.00"}, "0150.00"},
        {"tied lowest and highest totals", 3, 4, true, {{"Tone", "50", 'A'}, {"Pitch", "50", 'B'}},
         {{"20", "30"}, {"40", "30"}, {"30", "20"}, {"30", "40"}},
         {{"20.00", "30.00"}, {"40.00", "30.00"}, {"30.00", "20.00"}, {"30.00", "40.00"}},
         {"50.00", "70.00", "50.00", "70.00"}, {1, 4}, {"70.00", "50.00"}, "120.00", "96*0120.00*070.00*050.00",
         {"96-0050.00", "96-0070.00", "96-0050.00", "96-0070.00"}, "0240.00"},
        {"two judges never drop", 4, 2, true, {{"Tone", "50", 'A'}}, {{"10"}, {"50"}}, {{"10.00"}, {"50.00"}},
         {"10.00", "50.00"}, {}, {"60.00"}, "60.00", "95*0060.00*060.00", {"95-0010.00", "95-0050.00"}, "0060.00"},
        {"totals below 1 and a line worth 1", 5, 1, false, {{"Tone", "1", 'A'}, {"Pitch", "1", 'B'}},
         {{"1", "1"}}, {{".02", ".02"}}, {".04"}, {}, {".02", ".02"}, ".04", "94*0000.04*000.02*000.02",
         {"94-0000.04"}, "0000.04"},
        {"a line worth 0, raws with fractions", 6, 1, false, {{"Tone", "15", 'A'}, {"Free", "0", 'B'}, {"Pitch", "15", 'C'}},
         {{"12.5", "40", "33"}}, {{"3.75", ".00", "9.90"}}, {"13.65"}, {}, {"3.75", ".00", "9.90"}, "13.65",
         "93*0013.65*003.75*000.00*009.90", {"93-0013.65"}, "0013.65"},
        {"category 12", 12, 1, false, {{"Tone", "100", 'A'}}, {{"42.75"}}, {{"85.50"}}, {"85.50"}, {}, {"85.50"},
         "85.50", "87*0085.50*085.50", {"87-0085.50"}, "0085.50", "5012"},
        {"a secondary's key has twelve line fields", secondaryCategory, 1, false,
         {{"Rhythm", "79", 'C'}, {"Tone", "95", 'A'}, {"Intonation", "90", 'B'}}, {{"45", "50", "50"}},
         {{"85.50", "90.00", "79.00"}}, {"254.50"}, {}, {"85.50", "90.00", "79.00"}, "254.50",
         FormatNumber(99 - secondaryCategory, "00") + "*0254.50*079.00*085.50*090.00*********",
         {FormatNumber(99 - secondaryCategory, "00") + "-0254.50"}, "0254.50", secondary},
    };

    SetTestClock(QDateTime(QDate(2026, 3, 14), QTime(13, 5, 9)));
    // Each case gets a score set of its own, so no case changes the lines of an earlier one; the
    // nine cases take sets 2 to 10. Categories number the sets from 1 while setScoreSet counts
    // from 0, hence the minus 1 below.
    int set = 2;
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.what);
        setScoreSet(set - 1, c.set);
        setCategory(c.category, c.judges, c.drop, set);
        ++set;
        const QString id = c.id.isEmpty() ? plainId(c.category) : c.id;
        score(id, c.raws);
        // One row per line plus the totals row. The reads below rely on this shape, so a mismatch
        // ends the test here.
        ASSERT_EQ(grid().rowCount(), int(c.set.size()) + 1);
        const int tl = grid().lastIndex();
        for (int j = 1; j <= c.judges; ++j) {
            QStringList shown;
            for (int k = 0; k < tl; ++k) shown << grid().cell(k, GridCol::weighted(j));
            EXPECT_EQ(shown, c.weighted[size_t(j - 1)]) << "judge " << j;
        }
        QStringList totals, lines;
        for (int j = 1; j <= c.judges; ++j) totals << grid().cell(tl, GridCol::weighted(j));
        for (int k = 0; k < tl; ++k) lines << grid().cell(k, GridCol::Total);
        EXPECT_EQ(totals, c.judgeTotals);
        EXPECT_EQ(lines, c.lineTotals);
        EXPECT_EQ(grid().cell(tl, GridCol::Total), c.grand);
        std::vector<int> dropped;
        // Asks about every possible judge, not just those of this case, so a drop left over from
        // the case before would show up.
        for (int j = 1; j <= kMaxJudges; ++j)
            if (J().isDropped(j)) dropped.push_back(j);
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(J().SortScore.text(), c.key);
        EXPECT_EQ(J().ScoredTime.text(), QStringLiteral("Scored: 3/14/2026 1:05:09 PM"));

        // The judged card and the results row carry the same numbers.
        const int card = judged().lastIndex();
        // The card just accepted is expected in the last row; this check confirms it before the
        // other cells are compared.
        EXPECT_EQ(judged().cell(card, JudgedCol::ID), id);
        EXPECT_EQ(judged().cell(card, JudgedCol::Score), c.grand);
        EXPECT_EQ(judged().cell(card, JudgedCol::Scored), QStringLiteral("3/14/2026 1:05:09 PM"));
        QStringList raws, packed;
        for (const QStringList& judge : c.raws) raws += judge;
        // The raw scores lie in one run, judge after judge, without gaps for unused lines. With
        // two lines, the third judge starts at offset 4.
        for (int i = 0; i < raws.size(); ++i) packed << judged().cell(card, JudgedCol::FirstRaw + i);
        EXPECT_EQ(packed, raws);
        EXPECT_TRUE(judged().cell(card, JudgedCol::FirstRaw + int(raws.size())).isEmpty());
        QStringList tags;
        // Judge totals sit in every second tag. Empty ones are skipped and the scan goes up to the
        // last possible judge, so a tag for a judge the category does not have would make the list
        // too long.
        for (int j = 1; j <= kMaxJudges; ++j)
            if (!tag(judged(), card, JudgedTag::FirstJudgeTotal + 2 * (j - 1)).isEmpty())
                tags << tag(judged(), card, JudgedTag::FirstJudgeTotal + 2 * (j - 1));
        EXPECT_EQ(tags, c.judgeTags);
        EXPECT_EQ(tag(judged(), card, JudgedTag::JudgeTotalSum), c.allJudges);
        EXPECT_EQ(tag(judged(), card, JudgedTag::Category), ::Setup().categoryReference(c.category));
        // Looked up by ID, because the results are kept in ranking order and the newest row can be
        // anywhere.
        const int row = rowWithId(results(), ResultsCol::ID, id);
        ASSERT_GE(row, 0);
        EXPECT_EQ(results().cell(row, ResultsCol::Score), c.grand);
        EXPECT_EQ(results().cell(row, ResultsCol::SortString), c.key);
    }
    SetTestClock(std::nullopt);
}

TEST_F(TotalsTest, ResultsAreKeptInRankingOrder)
{
    // Lower categories first, higher totals first within a category, then the line fields in
    // the order the organiser arranged the lines.
    setScoreSet(0, {{"Pitch", "50", 'B'}, {"Tone", "50", 'A'}});
    // Raw scores are typed in card order, Tone then Pitch, although Pitch is arranged first. The
    // students are also scored out of ranking order, so the list has to place each row itself.
    score(plainId(2), {{"10", "40"}, {"10", "40"}, {"10", "40"}});  // 50.00, Pitch 40
    score(plainId(1), {{"5", "5"}, {"5", "5"}, {"5", "5"}});
    // Ties with the earlier student of category 2 on the total. Pitch is the first line field in
    // the key, so 010.00 ranks below 040.00.
    score(plainId(2, 1), {{"40", "10"}, {"40", "10"}, {"40", "10"}});  // 50.00, Pitch 10
    score(plainId(1, 1), {{"30", "30"}, {"30", "30"}, {"30", "30"}});
    QStringList order;
    for (int r = 0; r < results().rowCount(); ++r) order << results().cell(r, ResultsCol::ID);
    // Keys sort from high to low, and category 1 starts with 98 against 97 for category 2. The
    // student with the lowest raw scores therefore still comes before both students of category 2.
    EXPECT_EQ(order, QStringList({plainId(1, 1), plainId(1), plainId(2), plainId(2, 1)}));
}


TEST_F(TotalsTest, TheLinesInUseAreThePositionsWithAValue)
{
    // Card lines A and B in use, arranged B first, with an unused position between them: the
    // weights and the key's line fields come from the two positions that carry a value.
    SetupWindow::ScoreSet& set = ::Setup().ScoreSets[0];
    // Clears all twelve positions to lines without a name or a value, so that nothing from the
    // event's own set counts. The last field is the card line's index from 0, matching its letter.
    for (int p = 0; p < 12; ++p) set[size_t(p)] = {QString(QChar(u'A' + p)), QString(), QString(), QString::number(p)};
    set[0] = {"B", "Rhythm", "40", "1"};
    set[1] = {"C", "", "", "2"};
    set[2] = {"A", "Tone", "60", "0"};
    // One judge and no drop, so the line totals equal that judge's weighted scores.
    setCategory(1, 1, false);
    score(plainId(1), {{"50", "25"}});  // A 60.00, B 20.00
    // Two lines and the totals row; the position without a value gets no row.
    EXPECT_EQ(grid().rowCount(), 3);
    // The grid follows the card, so A comes first: 50 x 60 / 50 = 60.00, then B: 25 x 40 / 50 =
    // 20.00.
    EXPECT_EQ(grid().cell(0, GridCol::weighted(1)), QStringLiteral("60.00"));
    EXPECT_EQ(grid().cell(1, GridCol::weighted(1)), QStringLiteral("20.00"));
    // The key follows the arrangement instead, so B's 020.00 stands before A's 060.00, with no
    // field for the unused position between them.
    EXPECT_EQ(J().SortScore.text(), QStringLiteral("98*0080.00*020.00*060.00"));
    const int r = rowWithId(results(), ResultsCol::ID, plainId(1));
    // The score sheet is in card order like the grid, each line as name, raw score and weighted
    // score. The total has no raw score, so that field stays empty.
    EXPECT_TRUE(tag(results(), r, ResultsTag::DataString).endsWith(QStringLiteral("|Tone~50~60.00|Rhythm~25~20.00|Total~~80.00|")));
}

} // namespace
