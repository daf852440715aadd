// Posting a scored student: the judged card, the results row with its data string and tags,
// the audition counts, removing a student's results; the combined rows of a primary record
// and the box that shows them.

#include "JudgingFixture.h"

#include "mail/SchoolMail.h"
#include "results/PrintResultsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/ScoreArithmetic.h"
#include "scoring/StatisticsWindow.h"

#include <QImage>
#include <QPainter>

namespace {

class PostingTest : public JudgingTest {
protected:
    // The example student: 1234 Ann Lee in 07-Trumpet, three judges dropping high and low,
    // lines Tone (60) and Rhythm (40).
    void addAnn(const QString& first = QStringLiteral("Ann"), const QString& toneName = QStringLiteral("Tone"))
    {
        ::Setup().Category.setCell(7, CategoryCol::Name, QStringLiteral("Trumpet"));
        addRecord({"1234", first, "Lee", "07-Trumpet", "Central", "09", "E", "9:00a", "003", "01"});
        setScoreSet(1, {{toneName, "60", 'A'}, {"Rhythm", "40", 'B'}});
        setCategory(7, 3, true, 2);
    }
    QColor scratchColour(int row)
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter g(&image);
        const bool painted = J().ScratchBox_CellBackgroundPaint(g, row, 0, QRect(0, 0, 4, 4));
        g.end();
        return painted ? image.pixelColor(1, 1) : QColor();
    }
};

TEST_F(PostingTest, TheResultsRowCarriesTheWholeScoreSheet)
{
    addAnn();
    score(QStringLiteral("1234"), {{"40", "50"}, {"45", "35"}, {"30", "25"}});
    const int r = rowWithId(results(), ResultsCol::ID, QStringLiteral("1234"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(rowTexts(results(), r),
              QStringList({"", "07-Trumpet", "1234", "Ann", "Lee", "Central-09", "82.00", "92*0082.00*054.00*028.00",
                           "tag 6=1234~Ann~Lee~07-Trumpet~Central~09~E~9:00a~003~01|Tone~40~48.00~45~54.00~30~36.00~54.00|"
                           "Rhythm~50~40.00~35~28.00~25~20.00~28.00|Total~~88.00d~~82.00~~56.00d~82.00|"}));
    const int card = rowWithId(judged(), JudgedCol::ID, QStringLiteral("1234"));
    ASSERT_GE(card, 0);
    QStringList cardTexts = rowTexts(judged(), card);
    cardTexts.removeAt(JudgedCol::Scored);  // the moment of scoring
    EXPECT_EQ(cardTexts, QStringList({"1234", "82.00", "40", "50", "45", "35", "30", "25", "tag 1=07-Trumpet",
                                      "tag 3=92-0088.00", "tag 5=92-0082.00", "tag 7=92-0056.00", "tag 17=0226.00"}));
}

TEST_F(PostingTest, DataStringsForOneAndFiveJudgesAndEscapedTexts)
{
    struct Case {
        const char* what;
        int judges;
        QString first, tone;
        std::vector<QStringList> raws;
        QString sheet;  // the data string after the student record
    };
    const Case cases[] = {
        {"one judge: raw and weighted, no grand total", 1, "Ann", "Tone", {{"40", "50"}},
         "Tone~40~48.00|Rhythm~50~40.00|Total~~88.00|"},
        {"five judges: twelve fields a line, the grand total after one ~", 5, "Ann", "Tone",
         {{"40", "50"}, {"45", "35"}, {"30", "25"}, {"10", "10"}, {"50", "50"}},
         "Tone~40~48.00~45~54.00~30~36.00~10~12.00~50~60.00~138.00|"
         "Rhythm~50~40.00~35~28.00~25~20.00~10~8.00~50~40.00~88.00|"
         "Total~~88.00~~82.00~~56.00~~20.00d~~100.00d~226.00|"},
        {"separators in a name and in a line name become other marks", 1, "A~nn|", "To~ne|", {{"40", "50"}},
         "To.ne_~40~48.00|Rhythm~50~40.00|Total~~88.00|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        results().deleteAllRows();
        judged().deleteAllRows();
        const int earlier = rowWithId(Students().StudentList, 0, QStringLiteral("1234"));
        if (earlier >= 0) Students().StudentList.removeRow(earlier);
        addAnn(c.first, c.tone);
        setCategory(7, c.judges, true, 2);
        score(QStringLiteral("1234"), c.raws);
        const int r = rowWithId(results(), ResultsCol::ID, QStringLiteral("1234"));
        ASSERT_GE(r, 0);
        const QString first = QString(c.first).replace('~', '.').replace('|', '_');
        EXPECT_EQ(tag(results(), r, ResultsTag::DataString), "1234~" + first + "~Lee~07-Trumpet~Central~09~E~9:00a~003~01|" + c.sheet);
        // Split as the school e-mail splits it, the line records keep their fields.
        const QStringList records = tag(results(), r, ResultsTag::DataString).split('|');
        EXPECT_EQ(records[0].split('~').size(), 10);
        EXPECT_EQ(records[1].split('~').size(), c.judges == 1 ? 3 : 2 * c.judges + 2);
    }
}

TEST_F(PostingTest, ASecondaryIsTiedToItsPrimary)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    ASSERT_EQ(secondaries.size(), 2);
    score(secondaries[0], {{"50", "50", "50"}, {"40", "40", "40"}, {"30", "30", "30"}});
    const int r = rowWithId(results(), ResultsCol::ID, secondaries[0]);
    ASSERT_GE(r, 0);
    EXPECT_EQ(tag(results(), r, ResultsTag::Kind), kSecondaryKind);
    EXPECT_EQ(tag(results(), r, ResultsTag::LinkKey), primary);
    EXPECT_EQ(results().cellTag(r, ResultsTag::SecondaryCount).toInt(), 2);
    EXPECT_EQ(tag(results(), r, ResultsTag::OtherSecondaries), secondaries[1]);
    EXPECT_TRUE(tag(results(), r, ResultsTag::OtherSecondaries + 1).isEmpty());
    EXPECT_FALSE(tag(results(), r, ResultsTag::DataString).isEmpty());
    const int card = rowWithId(judged(), JudgedCol::ID, secondaries[0]);
    EXPECT_EQ(tag(judged(), card, JudgedTag::PrimaryOrSecondaries), primary);
    EXPECT_EQ(tag(judged(), card, JudgedTag::Kind), kSecondaryKind);
    // One secondary of two: nothing for the primary yet.
    EXPECT_FALSE(J().PrimaryDone.value());
    EXPECT_EQ(rowWithId(results(), ResultsCol::ID, primary), -1);
    EXPECT_EQ(rowWithId(judged(), JudgedCol::ID, primary), -1);
}

TEST_F(PostingTest, AOneCharacterGradeStandsInTwoCharactersInTheResults)
{
    // The remote registration keeps a grade as the school sent it ("8"). The readers of the
    // results' school-grade cell cut the school and the grade by position, so the cell always
    // carries two characters: the plain row, the secondaries' rows and the primary's row alike.
    const QString plain = plainId(1);
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    setCategory(8, 1, false);
    setCategory(9, 1, false);
    ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r) roster.setCell(r, StudentCol::Gd, QStringLiteral("8"));
    score(plain, {{"50", "50", "50"}, {"40", "40", "40"}, {"30", "30", "30"}});
    for (const QString& id : secondaries) score(id, {{"50", "50", "50"}});
    for (const QString& id : QStringList{plain, primary} + secondaries) {
        const int r = rowWithId(results(), ResultsCol::ID, id);
        ASSERT_GE(r, 0) << id.toStdString();
        const QString school = roster.cell(rowWithId(roster, StudentCol::ID, id), StudentCol::School);
        EXPECT_EQ(results().cell(r, ResultsCol::School), school + QStringLiteral("-08")) << id.toStdString();
    }
    // The school's results for the e-mail find the student.
    const QString school = roster.cell(rowWithId(roster, StudentCol::ID, plain), StudentCol::School);
    EXPECT_TRUE(SchoolResultsFileText(results(), school, QString(), QStringLiteral("\r\n")).contains(plain + QLatin1Char('\t')));
}

TEST_F(PostingTest, TheLastSecondaryWritesThePrimarysCombinedRows)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    setCategory(8, 1, false);
    setCategory(9, 1, false);
    const ListBox& roster = Students().StudentList;
    const int second = rowWithId(roster, 0, secondaries[1]);
    score(secondaries[0], {{"50", "50", "50"}});  // A 20.00, B 15.00, C 15.00
    score(secondaries[1], {{"25", "10", "40"}});  // A 10.00, B 3.00, C 12.00
    EXPECT_TRUE(J().PrimaryDone.value());

    const int r = rowWithId(results(), ResultsCol::ID, primary);
    ASSERT_GE(r, 0);
    const QString primaryRef = ::Setup().categoryReference(0);
    EXPECT_EQ(rowTexts(results(), r),
              QStringList({"", primaryRef, primary, roster.cell(second, 1), roster.cell(second, 2),
                           roster.cell(second, 4) + "-" + roster.cell(second, 5), "75.00",
                           "99*0075.00*027.00*030.00*018.00*********", "tag 0=Primary", "tag 1=" + primary, "tag 2=2"}));
    const int card = rowWithId(judged(), JudgedCol::ID, primary);
    ASSERT_GE(card, 0);
    EXPECT_TRUE(judged().cell(card, JudgedCol::Score).isEmpty());
    EXPECT_EQ(judged().cell(card, JudgedCol::Scored), J().ScoredTime.text().mid(8));
    EXPECT_EQ(tag(judged(), card, 0), secondaries[1] + "*" + secondaries[0]);
    EXPECT_EQ(tag(judged(), card, 1), primaryRef);
    EXPECT_EQ(tag(judged(), card, 2), kPrimaryKind);
    // The primary counts once in its own category.
    EXPECT_EQ(::Setup().Category.cell(0, CategoryCol::Auditioned), QStringLiteral("1"));

    // Looked up, the primary shows its secondaries and the grand total.
    go(primary);
    EXPECT_TRUE(J().ScratchBox.visible());
    EXPECT_FALSE(grid().visible());
    EXPECT_EQ(J().ScratchBox.heading(0), QStringLiteral("Category"));
    EXPECT_EQ(J().ScratchBox.heading(1), QStringLiteral("Score"));
    QStringList box;
    for (int i = 0; i < J().ScratchBox.rowCount(); ++i) box << J().ScratchBox.cell(i, 0) + "=" + J().ScratchBox.cell(i, 1);
    EXPECT_EQ(box, QStringList({::Setup().categoryReference(8) + "=50.00", ::Setup().categoryReference(9) + "=25.00",
                                "GRAND TOTAL=75.00"}));
    EXPECT_EQ(scratchColour(2), QColor(255, 255, 0));
    EXPECT_EQ(scratchColour(1), QColor());
    EXPECT_TRUE(J().PrintNow.isEnabled());
    EXPECT_TRUE(J().PrimaryDisplayed.value());
    EXPECT_TRUE(J().ID.isEnabled());

    // The next look-up puts the grid back.
    go(plainId(1));
    EXPECT_FALSE(J().ScratchBox.visible());
    EXPECT_TRUE(grid().visible());
    EXPECT_FALSE(J().PrimaryDisplayed.value());
}

TEST_F(PostingTest, AnIncompletePrimaryShowsWhatIsScored)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    setCategory(9, 1, false);
    score(secondaries[1], {{"25", "10", "40"}});
    go(primary);
    QStringList box;
    for (int i = 0; i < J().ScratchBox.rowCount(); ++i) box << J().ScratchBox.cell(i, 0) + "=" + J().ScratchBox.cell(i, 1);
    EXPECT_EQ(box, QStringList({::Setup().categoryReference(9) + "=25.00", "Scores are=incomplete."}));
    EXPECT_EQ(scratchColour(1), QColor(255, 0, 0));
    EXPECT_FALSE(J().PrintNow.isEnabled());
}

TEST_F(PostingTest, CombinedKeysAddFieldsPositionByPosition)
{
    // Two secondaries' keys: totals 120.50 and 98.00, three line fields each, nine empty.
    const QString nine(9, '*');
    EXPECT_EQ(CombinedKeyBody({"91*0120.50*040.00*035.25*045.25" + nine, "90*0098.00*030.00*031.00*037.00" + nine}),
              "0218.50*070.00*066.25*082.25" + nine);
    // A position every key leaves empty stays empty; the longest key sets the length.
    EXPECT_EQ(CombinedKeyBody({"91*0010.00**005.00", "90*0001.00*"}), "0011.00**005.00");
    EXPECT_EQ(CombinedKeyBody({"91*0000.00*000.00"}), "*");
}

TEST_F(PostingTest, RemovingAStudentsResultsAndTheAuditionCounts)
{
    addAnn();
    score(QStringLiteral("1234"), {{"40", "50"}, {"45", "35"}, {"30", "25"}});
    EXPECT_EQ(::Setup().Category.cell(7, CategoryCol::Auditioned), QStringLiteral("1"));
    const ListBox& stats = Statistics().StatsList;
    EXPECT_EQ(stats.cell(stats.lastIndex(), 2), QStringLiteral("1"));

    // The rows of the student on screen go, by his whole ID, the first match only: a row of
    // another ID that begins alike ("1234*") stays, however he was typed in.
    results().addRow({"", "07-Trumpet", "1234*", "Other"});
    results().addRow({"", "07-Trumpet", "1234", "Twin"});
    ASSERT_TRUE(J().SearchID(QStringLiteral("1234")));
    J().ID.setText(QStringLiteral("1234"));
    J().DeleteIDResults();
    EXPECT_EQ(results().rowCount(), 2);
    EXPECT_EQ(results().cell(1, ResultsCol::FirstName), QStringLiteral("Twin"));
    J().DeleteIDResults();
    EXPECT_EQ(results().rowCount(), 1);
    EXPECT_EQ(results().cell(0, ResultsCol::FirstName), QStringLiteral("Other"));
    EXPECT_EQ(::Setup().Category.cell(7, CategoryCol::Auditioned), QStringLiteral("1"));
    dialogs().answer(QStringLiteral("Student ID was not found in Results window."));
    J().DeleteIDResults();
    EXPECT_EQ(results().rowCount(), 1);
}

TEST_F(PostingTest, ASecondarysResultsTakeThePrimarysRowsAlong)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    score(secondaries[0], {{"50", "50", "50"}, {"40", "40", "40"}, {"30", "30", "30"}});
    score(secondaries[1], {{"20", "20", "20"}, {"40", "40", "40"}, {"30", "30", "30"}});
    ASSERT_GE(rowWithId(results(), ResultsCol::ID, primary), 0);
    ASSERT_TRUE(J().SearchStudent(secondaries[0]));
    J().DeleteIDResults();
    EXPECT_EQ(rowWithId(results(), ResultsCol::ID, secondaries[0]), -1);
    EXPECT_EQ(rowWithId(results(), ResultsCol::ID, primary), -1);
    EXPECT_EQ(rowWithId(judged(), JudgedCol::ID, primary), -1);
    EXPECT_GE(rowWithId(results(), ResultsCol::ID, secondaries[1]), 0);
    EXPECT_GE(rowWithId(judged(), JudgedCol::ID, secondaries[0]), 0);  // the caller removes the card

    // Removing a primary by ID takes the first row of each list only; an empty ID nothing.
    results().addRow({"", "x", "7777"});
    results().addRow({"", "y", "7777"});
    judged().addRow({"7777"});
    judged().addRow({"7777"});
    const int rows = results().rowCount(), cards = judged().rowCount();
    J().RemovePrimary(QString());
    EXPECT_EQ(results().rowCount(), rows);
    J().RemovePrimary("7777");
    EXPECT_EQ(results().rowCount(), rows - 1);
    EXPECT_EQ(judged().rowCount(), cards - 1);
    EXPECT_EQ(results().cell(rowWithId(results(), ResultsCol::ID, "7777"), 1), QStringLiteral("y"));
}

// With Relational Sort ticked, each student posted stands at once where a full ranking (Sort
// Groups) puts him, with the key it gives him: his category's other students move with him, and a
// linked primary's combined row takes its new sums. He dropped below the last category, keyless,
// until the next Sort Groups.
TEST_F(PostingTest, WithRelationalSortEachPostedStudentStandsAtOnceWhereAFullRankingPutsHim)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    ASSERT_EQ(secondaries.size(), 2);
    Results().RelationalSort.click();
    ASSERT_TRUE(Results().RelationalSort.value());
    // The list as it stands: each row's ID and relational key, in order.
    const auto ranking = [this] {
        QStringList rows;
        for (int r = 0; r < results().rowCount(); ++r)
            rows << results().cell(r, ResultsCol::ID) + QLatin1Char(' ') + tag(results(), r, ResultsTag::RelationalKey);
        return rows;
    };
    struct Post {
        QString id;
        std::vector<QStringList> raws;
    };
    // Points and places disagree: in category 2 the second student has the higher total, but only
    // one judge's first place, and the middle place counts.
    const Post posts[] = {
        {plainId(2, 0), {{"40", "40", "40"}, {"40", "40", "40"}, {"30", "30", "30"}}},
        {plainId(1, 0), {{"30", "30", "30"}, {"30", "30", "30"}, {"30", "30", "30"}}},
        {plainId(2, 1), {{"50", "50", "50"}, {"38", "38", "38"}, {"28", "28", "28"}}},
        {secondaries[0], {{"45", "45", "45"}, {"40", "40", "40"}, {"35", "35", "35"}}},
        {secondaries[1], {{"20", "20", "20"}, {"25", "25", "25"}, {"30", "30", "30"}}},
        {plainId(1, 1), {{"30", "30", "30"}, {"30", "30", "30"}, {"30", "30", "30"}}},  // a complete tie
    };
    for (const Post& post : posts) {
        SCOPED_TRACE(post.id.toStdString());
        score(post.id, post.raws);
        const int r = rowWithId(results(), ResultsCol::ID, post.id);
        ASSERT_GE(r, 0) << "not posted";
        EXPECT_FALSE(tag(results(), r, ResultsTag::RelationalKey).isEmpty());
        const QStringList posted = ranking();
        Judged().RelationalSort();
        PrintResults().SortResults();
        EXPECT_EQ(posted, ranking());
    }
    EXPECT_GE(rowWithId(results(), ResultsCol::ID, primary), 0) << "the primary's combined row was not made";
}

} // namespace
