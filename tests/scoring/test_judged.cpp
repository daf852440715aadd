// The Judged window: the store's layout, painting, comparison modes, the click rule, the
// judge totals file, the results check and the services other parts call.

#include "ScoringFixture.h"

#include "app/App.h"
#include "formats/EventData.h"
#include "platform/core/Files.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupWindow.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Adds nothing to ScoringTest except a suite name and a base for the export tests further down.
// The tests work the window through its own entry points: they fill the judged list, queue the
// expected dialog answers, then press a header or button or call a service, and read back cells,
// tags, messages or files. Answers have to be queued before the press that raises the dialogs.
class JudgedTest : public ScoringTest {};

// Reads without text translation, so line endings count in a comparison. A file that cannot be
// opened gives the same empty array as an empty file, so callers must rule that out themselves.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(JudgedTest, HeadingsNameTwelveLinesPerJudgeAndTheWindowTakesTheEventName)
{
    ListBox& list = judged();
    // Three leading columns plus five judges of twelve lines each: 3 + 5 * 12 = 63. Line A of
    // judge n is in column 3 + 12 * (n - 1), so judge 4 runs from 39 to 50 and judge 5 starts at
    // 51. A wrong count ends the test here, since the checks below index by column.
    ASSERT_EQ(list.columnCount(), 63);
    const std::pair<int, const char*> headings[] = {{0, "ID"},  {1, "Score"}, {2, "Scored"}, {3, "1A"},
                                                    {14, "1L"}, {15, "2A"},   {50, "4L"},    {51, "5A"}, {62, "5L"}};
    for (auto [column, heading] : headings) EXPECT_EQ(list.heading(column), heading) << column;
    for (int c = 0; c < list.columnCount(); ++c) EXPECT_EQ(list.columnAlignment(c), Align::Center) << c;

    ::Setup().Groups.setCell(GroupsRow::EventName, GroupsCol::Name, QStringLiteral("Spring Festival"));
    list.addRow({QStringLiteral("1001"), QStringLiteral("87.50"), QStringLiteral("3/14/2026 9:00:00 AM")});
    // The event name is set before the window is shown, because the title checked next is expected
    // to carry it.
    App().dispatchCommand(QStringLiteral("JudgedShow"));
    EXPECT_EQ(Judged().title(), QStringLiteral("Judged - Spring Festival"));
    // Fitted to the contents on activation: every column gets a width of its own.
    EXPECT_EQ(list.columnWidths().count(QLatin1Char(',')), 63);
}

TEST_F(JudgedTest, FirstColumnOfEachHeadingBlockIsPaintedGreen)
{
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter g(&img);
    QList<int> painted;
    for (int c = 0; c < 63; ++c) {
        // Black again for each column, so that green left by an earlier one cannot pass for this
        // column's paint.
        img.fill(Qt::black);
        // The return value tells whether the handler painted the cell itself. The colour is
        // checked only for cells it claims, and the list of claimed columns is compared as a whole
        // after the loop.
        if (Judged().JudgedList_CellBackgroundPaint(g, 0, c, QRect(0, 0, 10, 10))) {
            painted << c;
            EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(190, 255, 190)) << c;
        }
    }
    EXPECT_EQ(painted, QList<int>({3, 15, 27, 39, 51}));
}

TEST_F(JudgedTest, FlagsChooseTheComparisonAndTheFirstCheckedOneDecides)
{
    // Three cards of one ID (so that only the flags' keys can order them) and one of another.
    struct Row {
        const char* id;
        const char* stamp;
        const char* tag5;
        const char* text5;
    };
    // The tags and texts of column 5 are chosen so that each of the four comparisons gives a
    // different order. Tags 10 and 9 separate numeric from text order, and 12:30 PM against 1:15
    // PM separates time keys from plain stamps.
    const Row rows[] = {{"1002", "3/14/2026 9:00:00 AM", "1", "b"},
                        {"1001", "3/14/2026 1:15:00 PM", "10", "d"},
                        {"1001", "3/14/2026 12:30:00 PM", "9", "a"},
                        {"1001", "3/13/2026 4:00:00 PM", "", "c"}};
    // Puts the rows back in their starting order for each case; otherwise a sort that did nothing
    // could pass on the order left by the case before.
    auto reset = [&] {
        judged().deleteAllRows();
        for (const Row& r : rows) {
            judged().addRow({r.id, QString(), r.stamp, QString(), QString(), r.text5});
            judged().setCellTag(judged().lastIndex(), 5, QString::fromLatin1(r.tag5));
        }
    };
    struct Case {
        bool number, string, merging;
        int column;
        QStringList order;  // column 5 texts after a descending sort
    };
    const Case cases[] = {
        {true, false, true, 5, {"d", "a", "b", "c"}},   // tags as numbers: 10, 9, 1, ""; Merging ignored
        {false, true, false, 5, {"a", "d", "b", "c"}},  // tags as text: "9" > "10" > "1" > ""
        {false, false, true, 0, {"b", "d", "a", "c"}},  // scoring time keys: 1002, then 1001's newest first
        {false, false, false, 5, {"d", "c", "b", "a"}}, // no flag: the cell texts
    };
    for (const Case& c : cases) {
        reset();
        Judged().CellTagNumberSort.setValue(c.number);
        Judged().CellTagStringSort.setValue(c.string);
        Judged().Merging.setValue(c.merging);
        // The direction is set before the press, as the press is what sorts; -1 means descending.
        judged().setColumnSortDirection(c.column, -1);
        judged().pressHeader(c.column);
        EXPECT_EQ(cellColumn(judged(), 5), c.order) << c.number << c.string << c.merging;
    }
}

TEST_F(JudgedTest, ScoringTimeKeys)
{
    // The key is the ID, then year, month and day padded to eight digits, then AM or PM, then the
    // padded time. So 3/5/2009 9:05:07 AM for 1001 gives 1001, 20090305, AM, 09:05:07. The half of
    // the day stands before the hour because AM sorts below PM as text, and hour 12 becomes 00 to
    // fall before 1 o'clock.
    const std::pair<const char*, const char*> cases[] = {
        {"3/5/2009 9:05:07 AM", "100120090305AM09:05:07"},
        {"12/25/2009 11:59:59 PM", "100120091225PM11:59:59"},
        // Twelve o'clock comes first in its half of the day.
        {"3/14/2026 12:30:00 PM", "100120260314PM00:30:00"},
        {"3/14/2026 12:05:09 AM", "100120260314AM00:05:09"},
        {"3/14/2026 1:15:00 PM", "100120260314PM01:15:00"},
        // Another shape: the ID and the stamp as they stand.
        {"2026-03-14 13:15", "10012026-03-14 13:15"},
        {"", "1001"},
    };
    for (auto [stamp, key] : cases) {
        judged().deleteAllRows();
        judged().addRow({QStringLiteral("1001"), QString(), QString::fromLatin1(stamp)});
        EXPECT_EQ(Judged().MakeSortTime(0), key) << stamp;
    }
}

TEST_F(JudgedTest, MergeSortKeepsTheNewerOfTwoCardsAcrossNoon)
{
    // The duplicate elimination sorts descending by ID under Merging and keeps each ID's first
    // card: it must be the one scored at 1:15 PM, not the one at 12:30 PM.
    for (const char* stamp : {"3/14/2026 1:15:00 PM", "3/14/2026 12:30:00 PM", "3/14/2026 11:50:00 AM"}) {
        judged().addRow({QStringLiteral("1001"), QString::fromLatin1(stamp).left(9), QString::fromLatin1(stamp)});
    }
    // The second pass starts from the first pass's result reversed, oldest card first, so the
    // outcome is shown not to depend on the order in which the cards arrive.
    for (int order : {0, 1}) {
        if (order) judged().permuteRows({2, 1, 0});
        Judged().Merging.setValue(true);
        judged().setColumnSortDirection(JudgedCol::ID, -1);
        judged().pressHeader(JudgedCol::ID);
        // Merging is on only for the sort itself; left on, it would go on deciding how later
        // header presses compare.
        Judged().Merging.setValue(false);
        EXPECT_EQ(judged().cell(0, JudgedCol::Scored), QStringLiteral("3/14/2026 1:15:00 PM"));
        EXPECT_EQ(judged().cell(2, JudgedCol::Scored), QStringLiteral("3/14/2026 11:50:00 AM"));
    }
}

TEST_F(JudgedTest, OnlyColumn51OpensAnEditorOnClick)
{
    App().dispatchCommand(QStringLiteral("JudgedShow"));
    judged().addRow({QStringLiteral("1001"), QStringLiteral("80.00")});
    // The neighbours are clicked first, while no editor is open; after the click on column 51,
    // editing() would be true whatever they did.
    for (int column : {50, 52}) {
        EXPECT_FALSE(judged().CellClick(0, column, 1, 1));
        EXPECT_FALSE(judged().editing()) << column;
    }
    // The click returns false even when it opens the editor, so only editing() tells the two
    // outcomes apart.
    EXPECT_FALSE(judged().CellClick(0, JudgedTag::PrintedMark, 1, 1));
    EXPECT_TRUE(judged().editing());
}

// Exports a small roster and its judged cards to a temporary folder. The cards cover a student
// with three judges, one with two, a primary without scores of its own, and an ID that is not in
// the roster.
class JudgeTotalsFileTest : public JudgedTest {
protected:
    void SetUp() override
    {
        JudgedTest::SetUp();
        ::Setup().Groups.setCell(GroupsRow::EventName, GroupsCol::Name, QStringLiteral("Spring Festival"));
        ListBox& roster = Students().StudentList;
        roster.addRow({"1001", "Ann", "Lee", "07-Trumpet", "Central", "09"});
        roster.addRow({"1002", "Bo", "Kim", "02-Flute", "North", "10"});
        roster.addRow({"1003", "Cy", "Ortiz", "00-Brass", "South", "11"});
        addCard({"1001", "07-Trumpet", {"87.5", "90", "85.25"}, "87.50"});
        addCard({"1002", "02-Flute", {"100", "0.5"}, "100.50"});
        // A linked primary's combined row: no judge totals.
        addCard({"1003", "00-Brass", {}, "", "Primary", "1004*1005"});
        // A card whose student has left the roster keeps its line.
        addCard({"1009", "02-Flute", {"70"}, "70.00"});
    }
    QString dir() const { return out_.path(); }
    // Runs one successful export: the format notice, the save dialog and the closing message are
    // answered in that order. Returns the file name the save dialog offered, not the one chosen.
    QString exported(const QString& name)
    {
        dialogs().answer(QStringLiteral("tab delimited"));
        dialogs().saveAs(dir() + QLatin1Char('/') + name);
        dialogs().answer(QStringLiteral("Your file has been saved."));
        Judged().SaveAsTextFile.push();
        return dialogs().lastSaveDefaultName;
    }
    // Made anew for each test and deleted with it, so the folder listings below show only what
    // that test wrote.
    QTemporaryDir out_;
};

TEST_F(JudgeTotalsFileTest, FileMatchesItsFixtureByteForByte)
{
    // The chosen name has no ending, yet the file is read back as totals.txt: the export adds
    // .txt. The offered name is built from the event name.
    EXPECT_EQ(exported(QStringLiteral("totals")), QStringLiteral("Spring Festival - Individual Judge Scores.txt"));
    const QByteArray expected = readBytes(QStringLiteral(TESSIVAR_TEST_DATA "/scoring/judge-totals.txt"));
    // Without this, a fixture and an export that both failed to open would compare equal as two
    // empty arrays.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readBytes(dir() + QStringLiteral("/totals.txt")), expected);
    EXPECT_EQ(dialogs().beeps, 1);
}

TEST_F(JudgeTotalsFileTest, ATxtEndingInAnyCaseIsKept)
{
    exported(QStringLiteral("Scores.TXT"));
    // Listing the whole folder also rules out a second ending, such as Scores.TXT.txt.
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files), QStringList({"Scores.TXT"}));
}

TEST_F(JudgeTotalsFileTest, NothingIsWrittenWhenCancelledOrWhileRecordsAreHidden)
{
    dialogs().answer(QStringLiteral("tab delimited"));
    // An empty name stands for a cancelled save dialog. No closing message is queued, as none
    // should follow.
    dialogs().saveAs(QString());
    Judged().SaveAsTextFile.push();
    EXPECT_TRUE(QDir(dir()).entryList(QDir::Files).isEmpty());

    // With secondaries hidden, the export stops at its message before asking for a file name, so
    // no save answer is queued.
    Students().SecondariesShowing.setValue(false);
    dialogs().answer(QStringLiteral("no Primary or Secondary records hidden"));
    Judged().SaveAsTextFile.push();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_TRUE(QDir(dir()).entryList(QDir::Files).isEmpty());
}

TEST_F(JudgeTotalsFileTest, AFailedWriteIsReportedNotCalledSaved)
{
    dialogs().answer(QStringLiteral("tab delimited"));
    // The parent folder does not exist, so the file cannot be created and the write must fail.
    dialogs().saveAs(dir() + QStringLiteral("/no such folder/totals.txt"));
    dialogs().answer(QStringLiteral("no such folder"));
    Judged().SaveAsTextFile.push();
    EXPECT_FALSE(dialogs().messages.join(QLatin1Char('\n')).contains(QStringLiteral("Your file has been saved.")));
}

TEST_F(JudgedTest, ResultsCheckReportsJudgedIdsWithoutAResultsRowInListOrder)
{
    // Only 1003 and 1005 lack a results row. The blank ID is passed over without a message, and
    // the reports follow the list from top to bottom.
    for (const char* id : {"1003", "", "1001", "1002", "1005"}) judged().addRow({QString::fromLatin1(id)});
    addResult(QStringLiteral("1001"), QStringLiteral("02-Flute"), QStringLiteral("80.00"), QString());
    addResult(QStringLiteral("1002"), QStringLiteral("02-Flute"), QStringLiteral("80.00"), QString());
    dialogs().answer(QStringLiteral("ID# 1003"));
    dialogs().answer(QStringLiteral("ID# 1005"));
    Judged().CkResults.push();
    EXPECT_EQ(dialogs().messages, QStringList({"ID# 1003", "ID# 1005"}));
}

// The count is said before anything is cleared: Escape (or Cancel) leaves every adjustment in
// place; OK clears the cards that have an original total.
TEST_F(JudgedTest, ClearAllAdjustmentsCountsCardsWithAnOriginalTotalAndAsksFirst)
{
    for (int i = 0; i < 4; ++i) judged().addRow({QString::number(1001 + i)});
    // Cards 0 and 2 have an original total, which makes the count 2. Card 1 has no adjustment and
    // card 3 only an amount, so neither is counted.
    AdjustTags::set(judged(), 0, QStringLiteral("80.00"), QStringLiteral("5"), QStringLiteral("late"));
    AdjustTags::set(judged(), 2, QStringLiteral("90.00"), QStringLiteral("-2.5"), QString());
    // An amount without its original total is left alone, as is every receipt mark.
    AdjustTags::set(judged(), 3, QString(), QStringLiteral("4"), QString());
    judged().setCellTag(0, JudgedTag::PrintedMark, QStringLiteral("p"));
    // Every tag of every card.
    const auto tags = [this] {
        QStringList all;
        for (int r = 0; r < judged().rowCount(); ++r)
            for (int c = 0; c < judged().columnCount(); ++c) all << tag(judged(), r, c);
        return all;
    };
    // A snapshot of every tag, so that a refusal is shown to change nothing at all, not just the
    // adjustments.
    const QStringList before = tags();

    dialogs().escape(QStringLiteral("Number of score adjustments to be cleared: 2"));
    EXPECT_FALSE(Judged().ClearAllAdjustments());
    EXPECT_EQ(tags(), before);

    dialogs().answer(QStringLiteral("Number of score adjustments to be cleared: 2"), QStringLiteral("Cancel"));
    EXPECT_FALSE(Judged().ClearAllAdjustments());
    EXPECT_TRUE(AdjustTags::adjusted(judged(), 0));

    // Return answers the box with its default, which clears nothing.
    dialogs().pressReturn(QStringLiteral("Number of score adjustments to be cleared: 2"));
    EXPECT_FALSE(Judged().ClearAllAdjustments());
    EXPECT_EQ(tags(), before);

    dialogs().answer(QStringLiteral("Number of score adjustments to be cleared: 2"));
    EXPECT_TRUE(Judged().ClearAllAdjustments());
    for (int r : {0, 1, 2}) EXPECT_FALSE(AdjustTags::adjusted(judged(), r)) << r;
    EXPECT_TRUE(AdjustTags::comment(judged(), 0).isEmpty());
    EXPECT_EQ(AdjustTags::points(judged(), 3), QStringLiteral("4"));
    EXPECT_EQ(tag(judged(), 0, JudgedTag::PrintedMark), QStringLiteral("p"));

    judged().deleteAllRows();
    // With no cards the box still appears, with a count of 0, and OK still returns true: the
    // result says that the user agreed, not that something was cleared.
    dialogs().answer(QStringLiteral("Number of score adjustments to be cleared: 0"));
    EXPECT_TRUE(Judged().ClearAllAdjustments());
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(JudgedTest, ANarrowListIsWidenedWithItsAdjustmentsMovedToTheNewLastColumns)
{
    // A list read with 54 columns keeps its adjustment tags in 51 to 53, over the receipt mark.
    judged().setColumnCount(54);
    judged().addRow({QStringLiteral("1001"), QStringLiteral("85.00")});
    judged().setCellTag(0, JudgedTag::judgeTotal(1), QStringLiteral("92-0080.00"));
    AdjustTags::set(judged(), 0, QStringLiteral("80.00"), QStringLiteral("5"), QStringLiteral("late"));
    Judged().WidenJudgedList();
    ASSERT_EQ(judged().columnCount(), 63);
    EXPECT_EQ(AdjustTags::before(judged(), 0), QStringLiteral("80.00"));
    EXPECT_EQ(AdjustTags::points(judged(), 0), QStringLiteral("5"));
    EXPECT_EQ(AdjustTags::comment(judged(), 0), QStringLiteral("late"));
    // Column 51 must be emptied by the move; an adjustment tag left there would read as a receipt
    // mark.
    EXPECT_TRUE(tag(judged(), 0, JudgedTag::PrintedMark).isEmpty());
    EXPECT_EQ(tag(judged(), 0, JudgedTag::judgeTotal(1)), QStringLiteral("92-0080.00"));
    EXPECT_EQ(judged().heading(62), QStringLiteral("5L"));

    Judged().WidenJudgedList();  // a full list stays as it is
    // A second call must not move the tags again, so widening can be repeated without harm.
    EXPECT_EQ(AdjustTags::points(judged(), 0), QStringLiteral("5"));
}

TEST_F(JudgedTest, MergeAsksFirstWhenAnAdjustmentWouldBeLost)
{
    judged().addRow({QStringLiteral("1001")});
    EXPECT_TRUE(Judged().MergeMayDropAdjustments({}));  // nothing to lose: no question

    std::vector<DataRow> incoming(1, DataRow(63));
    // Column 61 holds the amount in a row of 63. An incoming card counts by its amount alone,
    // without an original total.
    incoming[0][61].tag = QStringLiteral("5");
    dialogs().answer(QStringLiteral("One judged card carries a score adjustment."), QStringLiteral("No"));
    EXPECT_FALSE(Judged().MergeMayDropAdjustments(incoming));

    AdjustTags::set(judged(), 0, QStringLiteral("80.00"), QStringLiteral("5"), QString());
    // The count takes in both sides: the stored card just adjusted and the incoming one. The
    // answer comes back as the result, Yes as true and No as false.
    dialogs().answer(QStringLiteral("2 judged cards carry a score adjustment."), QStringLiteral("Yes"));
    EXPECT_TRUE(Judged().MergeMayDropAdjustments(incoming));
}

TEST_F(JudgedTest, InsertPsMarksEveryReceiptPrinted)
{
    for (int i = 0; i < 3; ++i) judged().addRow({QString::number(1001 + i)});
    Judged().MarkAllStudentsReceiptsPrinted.push();
    EXPECT_EQ(tagColumn(judged(), JudgedTag::PrintedMark), QStringList({"p", "p", "p"}));
}

TEST_F(JudgedTest, ACloseRequestOnlyHidesTheWindow)
{
    App().dispatchCommand(QStringLiteral("JudgedShow"));
    judged().addRow({QStringLiteral("1001")});
    // False means that the close was refused. The window is hidden instead, and the judged cards
    // in its list stay available to the rest of the program.
    EXPECT_FALSE(Judged().close());
    EXPECT_FALSE(Judged().visible());
    EXPECT_EQ(judged().rowCount(), 1);
}

} // namespace
