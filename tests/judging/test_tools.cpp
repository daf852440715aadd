// The station's test and diagnostic tools: scoring the whole roster, random scores, the cell
// tags of the student on screen and the diagnostic file.

#include "JudgingFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "schedule/LinkTags.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>

namespace {

class ToolsTest : public JudgingTest {};

TEST_F(ToolsTest, ScoreAllScoresEveryRecordTheLookUpOpens)
{
    // A reference to the live list, so the mark set below is in the roster that the tool walks.
    ListBox& roster = Students().StudentList;
    // One student judged before (kept at the question), not scored by the tool, and one whose
    // ID carries the fixed-slot mark, typed by his number as the organiser types it and scored.
    const QString kept = plainId(1);
    score(kept, {{"10", "10", "10"}, {"10", "10", "10"}, {"10", "10", "10"}});
    // The kept student's card is the only one so far, hence row 0. The copy is compared after the
    // run with the row found by ID, because the card's position may have changed by then.
    const QStringList keptCard = rowTexts(judged(), 0);
    const QString fixed = plainId(2);
    // Only the cell gets the mark. The variable keeps the bare ID, which the checks after the run
    // need for both forms.
    roster.setCell(rowWithId(roster, 0, fixed), 0, fixed + "*");
    int scorable = 0;
    // This loop has to run before the push: it counts the cards to expect and also queues the
    // answer to the question raised for the kept student. That student is tested first so that he
    // is not counted, and primaries are left out because their rows are added separately below.
    for (int r = 0; r < roster.rowCount(); ++r) {
        const QString id = roster.cell(r, 0);
        if (id == kept)
            dialogs().answer("Scores have been found for " + roster.cell(r, 1) + " " + roster.cell(r, 2), "Keep Scores");
        else if (!IsPrimaryRecord(roster, r))
            ++scorable;
    }

    J().ScoreAll.push();

    // Every other record once, and each primary's combined rows once both cards are in.
    const int primaries = 2;
    // The 1 is the kept card. The two primaries are a fixed number, so a change to the event's
    // roster that adds or removes a linked student must change it too.
    EXPECT_EQ(judged().rowCount(), 1 + scorable + primaries);
    EXPECT_EQ(results().rowCount(), 1 + scorable + primaries);
    EXPECT_EQ(rowTexts(judged(), rowWithId(judged(), 0, kept)), keptCard);
    // The card is filed under the ID as the roster holds it, mark included, so a search for the
    // bare ID gives -1.
    EXPECT_EQ(rowWithId(judged(), 0, fixed), -1);
    EXPECT_GE(rowWithId(judged(), 0, fixed + "*"), 0);
    EXPECT_GE(rowWithId(results(), ResultsCol::ID, fixed + "*"), 0);
    // Sorted once, at the end; counted once, at the end.
    for (int r = 1; r < results().rowCount(); ++r)
        EXPECT_GE(results().cell(r - 1, ResultsCol::SortString), results().cell(r, ResultsCol::SortString)) << r;
    // Recounts the results rows by category number and compares with the set-up list. A category
    // without rows must show an empty cell, not "0".
    for (int c = 0; c < 10; ++c) {
        int rows = 0;
        for (int r = 0; r < results().rowCount(); ++r) rows += IntVal(results().cell(r, ResultsCol::Category)) == c;
        EXPECT_EQ(::Setup().Category.cell(c, CategoryCol::Auditioned), rows ? QString::number(rows) : QString()) << c;
    }
    // Each raw score drawn from 1 to 50.
    for (int r = 0; r < judged().rowCount(); ++r)
        for (int c = JudgedCol::FirstRaw; c < JudgedCol::FirstRaw + 9; ++c) {
            // A primary's card is combined from its secondaries, so the range of a drawn score
            // does not apply to it.
            if (tag(judged(), r, JudgedTag::Kind) == kPrimaryKind) continue;
            // toInt gives 0 for an empty or non-numeric cell, so the lower bound of 1 also catches
            // a score that was never filled in.
            const int raw = judged().cell(r, c).toInt();
            EXPECT_TRUE(raw >= 1 && raw <= 50) << r << "," << c;
        }
}

TEST_F(ToolsTest, EscapeStopsScoreAllAfterTheStudentInProgress)
{
    const ListBox& roster = Students().StudentList;
    const bool firstScorable = !IsPrimaryRecord(roster, 0);
    // The key is posted, not sent: it waits in the queue and is delivered only when events are
    // processed during the run. Qt takes ownership of a posted event, so it must be created with
    // new.
    QCoreApplication::postEvent(&J(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    J().ScoreAll.push();
    // A primary in the first roster row gets no card of its own, so the expected count is then 0
    // instead of 1.
    EXPECT_EQ(judged().rowCount(), firstScorable ? 1 : 0);
    if (firstScorable) EXPECT_EQ(judged().cell(0, 0), roster.cell(0, 0));
    // The entry box must be usable again after a stopped run.
    EXPECT_TRUE(J().ID.isEnabled());
}

TEST_F(ToolsTest, RandomScoresFillTheRawCellsOfTheCategorysJudges)
{
    J().RandomScores.push();  // nobody on screen: nothing happens
    EXPECT_EQ(grid().rowCount(), 0);

    // Five lines give grid rows 0 to 4, with the totals in row 5.
    setScoreSet(0, {{"Tone", "20", 'A'}, {"Rhythm", "20", 'B'}, {"Pitch", "20", 'C'}, {"Style", "20", 'D'}, {"Scales", "20", 'E'}});
    go(plainId(1));
    // Without an open editor here, the check after the push would pass without proving anything.
    ASSERT_TRUE(grid().editing());
    // A fixed seed makes the draws repeat from run to run.
    SeedRandom(11);
    J().RandomScores.push();
    EXPECT_FALSE(grid().editing());  // no editor writes over the filled cell
    for (int k = 0; k < 5; ++k)
        for (int c = 1; c <= 10; ++c) {
            const QString text = grid().cell(k, c);
            if (c == 1 || c == 3 || c == 5) {
                const int raw = text.toInt();
                // Converting back to text rejects a form such as "07", which reads as 7 but does
                // not match.
                EXPECT_TRUE(raw >= 1 && raw <= 50 && QString::number(raw) == text) << k << "," << c << " " << text.toStdString();
            } else {
                EXPECT_TRUE(text.isEmpty()) << k << "," << c;  // nothing totalled, no judges 4 and 5
            }
        }
    for (int c = 1; c <= 11; ++c) EXPECT_TRUE(grid().cell(5, c).isEmpty()) << c;
}

TEST_F(ToolsTest, CellTagsShowTheLinkTagsOfTheStudentOnScreen)
{
    go(secondaryIdsOf(primaryId()).first());
    J().CTags.push();
    EXPECT_TRUE(J().ScoreStudent.showTags());
    // With tags shown, column 0 gives the record kind in place of the ID, and the Key column gives
    // the ID of the primary it belongs to.
    EXPECT_EQ(J().ScoreStudent.displayText(0, 0), kSecondaryKind);
    EXPECT_EQ(J().ScoreStudent.displayText(0, LinkTag::Key), primaryId());
    J().CTags.push();
    EXPECT_FALSE(J().ScoreStudent.showTags());
    EXPECT_EQ(J().ScoreStudent.displayText(0, 0), secondaryIdsOf(primaryId()).first());
}

TEST_F(ToolsTest, TheDiagnosticFile)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    // Both secondaries are scored before the primary is opened, which is what fills the scratch
    // box with the three rows read below.
    score(secondaries[0], {{"10", "10", "10"}, {"10", "10", "10"}, {"10", "10", "10"}});
    score(secondaries[1], {{"20", "20", "20"}, {"20", "20", "20"}, {"20", "20", "20"}});
    go(primary);
    ASSERT_EQ(J().ScratchBox.rowCount(), 3);

    SetTestClock(QDateTime(QDate(2009, 3, 14), QTime(10, 22, 5)));
    J().TempID = QStringLiteral("first");
    J().ErrorLog.push();
    J().TempID = QStringLiteral("second");
    J().ErrorLog.push();  // within the same second: replaces the first
    // Cleared before the assertions that follow, since a failing ASSERT leaves the test at once
    // and would keep the clock fixed.
    SetTestClock(std::nullopt);

    const QString path = DesktopFolder() + QStringLiteral("/TessivarErrorLog 2009-03-14 10.22.05.txt");
    const std::optional<QString> text = ReadTextFile(path);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->endsWith('\n'));
    const QStringList lines = SplitLines(*text);
    const ListBox& ss = J().ScoreStudent;
    QStringList expected = {QStringLiteral("Event: ") + QString::fromLatin1(kFullEventName),
                            QStringLiteral("Module: PutScoresInScratchBoxFromPrimary"), QStringLiteral("TempID: second")};
    // Cell and tag alternate for ten columns. With three heading lines before and six scratch box
    // cells after, the file has 3 + 20 + 6 = 29 lines.
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("ss.cell(%1): ").arg(i) + ss.cell(0, i)
                 << QStringLiteral("ss.cellTag(%1): ").arg(i) + tag(ss, 0, i);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) expected << QStringLiteral("sb.cell(%1,%2): ").arg(i).arg(j) + J().ScratchBox.cell(i, j);
    EXPECT_EQ(lines, expected);
    // The expected list is read from the same windows as the file, so these checks tie a few lines
    // to known values. Index 3 is the first line after the headings.
    EXPECT_EQ(lines.value(3), "ss.cell(0): " + primary);
    EXPECT_EQ(lines.value(4), QStringLiteral("ss.cellTag(0): Primary"));
    EXPECT_EQ(lines.last(), "sb.cell(2,1): " + J().ScratchBox.cell(2, 1));
    // Two pushes with the same clock time must leave one file.
    EXPECT_EQ(QDir(DesktopFolder()).entryList({"TessivarErrorLog*"}).size(), 1);
}

} // namespace
