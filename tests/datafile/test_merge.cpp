// Merging the judged cards of another computer's file: the cards join, each student keeps the
// card scored last, differing scores are reported, and the merge goes on to the rescoring and
// a backup; files that cannot be merged whole add nothing.

#include "DataFileFixture.h"

#include "app/App.h"
#include "datafile/EventFile.h"
#include "judging/JudgeWindow.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "platform/ListBox.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "scoring/JudgedWindow.h"
#include "scoring/Rescoring.h"

#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QSet>

namespace {

const QString kQuestion = QStringLiteral(
    "This module allows Tessivar to accept and merge results from another computer. The remote computer must have "
    "identical data and scoring criteria. Continue?");
const QString kRescoring = QStringLiteral("All Scores have been merged.");

QString differentScores(const QString& id)
{
    return QStringLiteral("There are multiple different scores for ID# ") + id +
           QStringLiteral(".\n\nThe oldest score(s) will be eliminated. After this process is complete, please check "
                          "ID# ") +
           id + QStringLiteral(" scores for accuracy. Be sure to make a note of ID# ") + id + QStringLiteral(".");
}

class MergeTest : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        // The two files are saved at one moment of the program's clock, wherever the wall
        // clock's second falls between them: opening the first warns of no newer file.
        SetTestClock(QDateTime(QDate(2031, 3, 14), QTime(9, 30)));
        buildSmallEvent();
        App().AutoSave = false;
        here = path(QStringLiteral("Files/Here.tvd"));
        there = path(QStringLiteral("Files/There.tvd"));
    }
    void TearDown() override
    {
        SetTestClock(std::nullopt);
        DataFileTest::TearDown();
    }
    // The row of a card, by ID.
    static int rowOf(const QString& id)
    {
        const ListBox& list = Judged().JudgedList;
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.cell(r, JudgedCol::ID) == id) return r;
        return -1;
    }
    // The other computer's file: this event with some cards scored again later (after the cards
    // posted here, whatever today is).
    void writeThere(const QStringList& rescoredIds, const QStringList& sameScoreIds)
    {
        ListBox& list = Judged().JudgedList;
        for (const QString& id : rescoredIds + sameScoreIds) {
            const int r = rowOf(id);
            list.setCell(r, JudgedCol::Scored, QStringLiteral("3/14/2099 1:15:00 PM"));
            // Another total, from other raws: the merge reports it and re-totals the raws.
            if (rescoredIds.contains(id)) {
                ASSERT_NE(list.cell(r, JudgedCol::FirstRaw), QStringLiteral("49"));
                list.setCell(r, JudgedCol::FirstRaw, QStringLiteral("49"));
                list.setCell(r, JudgedCol::Score, QStringLiteral("99.50"));
            }
        }
        ASSERT_EQ(saveTo(there), SaveOutcome::Saved);
    }
    // The results row of an ID, -1 when he has none.
    static int resultsRowOf(const QString& id)
    {
        const ListBox& results = Results().rList;
        for (int r = 0; r < results.rowCount(); ++r)
            if (results.cell(r, ResultsCol::ID) == id) return r;
        return -1;
    }
    // A plain student with a card, whom one computer moves to the category of another plain
    // student, scored alike: his card fits it by its counts.
    struct MovedStudent {
        int row = -1;  // in the roster
        QString id, thereCategory, hereCategory;
    };
    static void chooseStudentToMove(MovedStudent& moved)
    {
        const ListBox& roster = Students().StudentList;
        for (int r = 0; r < roster.rowCount() && moved.row < 0; ++r)
            if (ListModel::tagText(roster.cellTag(r, LinkTag::Kind)).isEmpty() && rowOf(roster.cell(r, StudentCol::ID)) >= 0)
                moved.row = r;
        ASSERT_GE(moved.row, 0);
        moved.id = roster.cell(moved.row, StudentCol::ID);
        moved.thereCategory = roster.cell(moved.row, StudentCol::Category);
        for (int r = 0; r < roster.rowCount() && moved.hereCategory.isEmpty(); ++r)
            if (ListModel::tagText(roster.cellTag(r, LinkTag::Kind)).isEmpty() &&
                roster.cell(r, StudentCol::Category) != moved.thereCategory)
                moved.hereCategory = roster.cell(r, StudentCol::Category);
        ASSERT_FALSE(moved.hereCategory.isEmpty());
        ASSERT_TRUE(CardFitsLayout(Judged().JudgedList, rowOf(moved.id), moved.hereCategory));
    }
    // The cells of the card at row r of the judged list.
    static DataRow cardAt(int r)
    {
        const ListBox& judged = Judged().JudgedList;
        DataRow cells;
        for (int c = 0; c < judged.columnCount(); ++c) cells.push_back({judged.cell(r, c)});
        return cells;
    }
    // File > Merge Results: the question answered OK, then what the test queued after it.
    ScriptedDialogs& mergeAnswers() { return dialogs().answer(kQuestion, QStringLiteral("OK")); }
    static void merge()
    {
        App()._FileMergeResults_Action();
        EXPECT_TRUE(RunEnded());
    }
    // After a merge, whole or stopped, the Judge window shows none of the cards it went through
    // (some of them not in the event after a stop), and Adjust Score has no one to act on.
    void expectNoStudentOnTheStation()
    {
        JudgeWindow& j = Judge();
        EXPECT_EQ(j.ScoreStudent.rowCount(), 0);
        EXPECT_EQ(j.Scores.rowCount(), 0);
        EXPECT_EQ(j.ScratchBox.rowCount(), 0);
        EXPECT_TRUE(j.AdjustmentMsg.text().isEmpty());
        EXPECT_TRUE(j.ID.text().isEmpty());
        EXPECT_FALSE(j.stationHeld());
        const EventData before = dump();
        dialogs().answer(j.KBoard.value() ? QStringLiteral("Please enter an ID number.")
                                          : QStringLiteral("Please feed a card."));
        j.AdjustScores.push();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(dump() == before);
    }
    // A plain student of the middle of the cards, whom the test takes out of this roster once the
    // event is open: the merge's re-totalling says so there, and holds part way.
    static QString aStudentInTheMiddleOfTheCards()
    {
        const ListBox& list = Judged().JudgedList;
        QStringList plain;
        for (int r = 0; r < list.rowCount(); ++r)
            if (ListModel::tagText(list.cellTag(r, JudgedTag::Kind)).isEmpty()) plain << list.cell(r, JudgedCol::ID);
        plain.sort();
        return plain.value(plain.size() / 2);
    }
    QString here, there;
};

} // namespace

TEST_F(MergeTest, EachStudentKeepsTheCardScoredLastAndTheMergeGoesOnToRescoring)
{
    ASSERT_EQ(saveTo(here), SaveOutcome::Saved);
    const int cards = Judged().JudgedList.rowCount();
    const QString a = Judged().JudgedList.cell(0, 0), b = Judged().JudgedList.cell(1, 0), c = Judged().JudgedList.cell(2, 0);
    const QString scoreOfA = Judged().JudgedList.cell(0, JudgedCol::Score);
    const QString scoreOfC = Judged().JudgedList.cell(2, JudgedCol::Score);
    ASSERT_LT(a, b);
    // The other computer scored a and b again with other totals, and c again with the same.
    writeThere({a, b}, {c});
    App().FileToOpen = here;
    App().OpenAll();
    ASSERT_EQ(App().CurrentFile, here);

    App().AutoSave = true;
    // The walk goes from the lowest ID up. The station is held while the merge's boxes wait.
    bool held = false;
    // The merged event is backed up as the merge ends, and the merge says it has ended once that
    // backup is whole on disk, the light green: a crash or a power cut while its last box waits
    // leaves the merge in the backup.
    QString backedUpFirstRaw;
    bool writingAtTheEnd = true, greenAtTheEnd = false;
    mergeAnswers()
        .chooseFile(there)
        .answer(differentScores(a), QStringLiteral("OK"),
                [&] { held = Judge().stationHeld() && !Judge().ID.isEnabled() && !Judge().AdjustScores.isEnabled(); })
        .answer(differentScores(b))
        .answer(kRescoring, QStringLiteral("OK"), [&] {
            writingAtTheEnd = App().backupRunning();
            greenAtTheEnd = Judge().SaveMonitor.fillColor() == JudgeWindow::backupGreen();
            const EventRead read = ReadEventData(bytesOf(AutoBackupPath(App().eventName(), Now().date())));
            ASSERT_TRUE(read.ok()) << read.error.toStdString();
            for (const DataRow& card : read.event.Judged.JudgedList.rows)
                if (card[JudgedCol::ID].text == a) backedUpFirstRaw = card[JudgedCol::FirstRaw].text;
        });
    merge();
    EXPECT_TRUE(held);
    EXPECT_FALSE(writingAtTheEnd) << "the merge said it had ended while its backup was being written";
    EXPECT_TRUE(greenAtTheEnd);
    EXPECT_EQ(backedUpFirstRaw, QStringLiteral("49"));

    const ListBox& list = Judged().JudgedList;
    EXPECT_EQ(list.rowCount(), cards);
    for (const QString& id : {a, b, c}) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_GE(rowOf(id), 0);
        EXPECT_EQ(list.cell(rowOf(id), JudgedCol::Scored), QStringLiteral("3/14/2099 1:15:00 PM"));
    }
    EXPECT_EQ(list.cell(rowOf(a), JudgedCol::FirstRaw), QStringLiteral("49"));
    EXPECT_NE(list.cell(rowOf(a), JudgedCol::Score), scoreOfA);
    EXPECT_NE(list.cell(rowOf(a), JudgedCol::Score), QStringLiteral("99.50"));
    EXPECT_EQ(list.cell(rowOf(c), JudgedCol::Score), scoreOfC);
    // One card per student.
    QSet<QString> ids;
    for (int r = 0; r < list.rowCount(); ++r) ids.insert(list.cell(r, JudgedCol::ID));
    EXPECT_EQ(ids.size(), list.rowCount());
    EXPECT_FALSE(Judged().OpeningFiles.value());
    EXPECT_FALSE(Judged().Merging.value());
    EXPECT_TRUE(Judge().visible());
    // The merged event is still this computer's file.
    EXPECT_TRUE(App().waitForBackup(120000));
    EXPECT_EQ(App().CurrentFile, here);
    expectNoStudentOnTheStation();
}

// Escape while the merged cards are re-totalled: nothing is merged, every card and results row is
// as it was before the merge, the organiser is told how far it got and how to finish, and the
// day's backup is not replaced.
TEST_F(MergeTest, EscapeDuringTheRescoringMergesNothingAndLeavesTheBackupAlone)
{
    ASSERT_EQ(saveTo(here), SaveOutcome::Saved);
    const QString a = Judged().JudgedList.cell(0, 0);
    writeThere({a}, {});
    App().FileToOpen = here;
    App().OpenAll();
    // A student of the middle of the cards has left this roster: the re-scoring says so there.
    const ListBox& list = Judged().JudgedList;
    QStringList plain;
    for (int r = 0; r < list.rowCount(); ++r)
        if (ListModel::tagText(list.cellTag(r, JudgedTag::Kind)).isEmpty()) plain << list.cell(r, JudgedCol::ID);
    plain.sort();
    ASSERT_GT(plain.size(), 4);
    const QString gone = plain[plain.size() / 2];
    ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (roster.cell(r, StudentCol::ID) == gone) roster.removeRow(r);
    const EventData::JudgedValues cardsBefore = dump().Judged;
    const EventData::ResultsValues resultsBefore = dump().Results;
    // The day's good backup.
    App().AutoSave = true;
    Judge().RunBackupThread();
    ASSERT_TRUE(App().waitForBackup(120000));
    const QString backup = AutoBackupPath(App().eventName(), Now().date());
    const QByteArray good = bytesOf(backup);
    ASSERT_FALSE(good.isEmpty());

    mergeAnswers()
        .chooseFile(there)
        .answer(differentScores(a))
        .answer(QStringLiteral("ID# ") + gone + QStringLiteral(" not found."), QStringLiteral("OK"),
                [] { QTest::keyPress(&Judge(), Qt::Key_Escape); })
        .answer(QStringLiteral("The merge was stopped after "));
    merge();
    QTest::keyRelease(&Judge(), Qt::Key_Escape);
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    const QString said = dialogs().messages.last();
    EXPECT_TRUE(said.contains(QStringLiteral("/There.tvd\" was merged."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("again"))) << said.toStdString();
    EXPECT_FALSE(dialogs().messages.contains(kRescoring));
    EXPECT_TRUE(dump().Judged == cardsBefore);
    EXPECT_TRUE(dump().Results == resultsBefore);
    EXPECT_FALSE(App().backupRunning());
    ASSERT_TRUE(App().waitForBackup(120000));
    EXPECT_EQ(bytesOf(backup), good);
    expectNoStudentOnTheStation();
}

TEST_F(MergeTest, TheCardScoredLastWinsAndOnlyDifferingTotalsAreReported)
{
    ListBox& list = Judged().JudgedList;
    list.deleteAllRows();
    // Newest to oldest: 80.00, 82.00, 82.00; and one card of another student.
    const struct {
        const char *id, *score, *scored;
    } rows[] = {
        {"1001", "82.00", "3/5/2009 9:05:07 AM"},
        {"1001", "80.00", "3/5/2009 12:01:00 PM"},
        {"1002", "70.00", "3/5/2009 9:00:00 AM"},
        {"1001", "82.00", "3/5/2009 11:59:59 AM"},
    };
    for (const auto& r : rows) list.addRow({QString::fromLatin1(r.id), QString::fromLatin1(r.score), QString::fromLatin1(r.scored)});
    dialogs().answer(differentScores(QStringLiteral("1001")));
    App().EliminateDuplicatesJudged();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.cell(0, 0), QStringLiteral("1002"));
    EXPECT_EQ(list.cell(1, JudgedCol::Score), QStringLiteral("80.00"));
    EXPECT_EQ(list.cell(1, JudgedCol::Scored), QStringLiteral("3/5/2009 12:01:00 PM"));
}

TEST_F(MergeTest, ScoringTimeKeysOrderOneStudentsCardsAsTheyWereScored)
{
    ListBox& list = Judged().JudgedList;
    list.deleteAllRows();
    for (const char* stamp : {"3/5/2009 9:05:07 AM", "12/25/2009 11:59:59 PM", "3/5/2009 12:30:00 PM",
                              "3/5/2009 1:15:00 PM", "3/5/2009 12:10:00 AM", "no stamp"})
        list.addRow({QStringLiteral("1001"), QString(), QString::fromLatin1(stamp)});
    EXPECT_EQ(Judged().MakeSortTime(0), QStringLiteral("100120090305AM09:05:07"));
    EXPECT_EQ(Judged().MakeSortTime(1), QStringLiteral("100120091225PM11:59:59"));
    // Noon and midnight come first in their half of the day.
    EXPECT_LT(Judged().MakeSortTime(2), Judged().MakeSortTime(3));
    EXPECT_LT(Judged().MakeSortTime(4), Judged().MakeSortTime(0));
    // A stamp of another shape still has a key of its student.
    EXPECT_TRUE(Judged().MakeSortTime(5).startsWith(QStringLiteral("1001")));
}

// On a disk that tells letter cases apart, a copy of the open file whose name differs from it
// only in letter case is another file (a copy judged on another computer, brought back): its cards
// are merged, never refused as the open file itself.
TEST_F(MergeTest, ACopyWhoseNameDiffersOnlyInLetterCaseIsAnotherFileToMerge)
{
    ASSERT_EQ(saveTo(here), SaveOutcome::Saved);
    const QString otherLetters = path(QStringLiteral("Files/HERE.TVD"));
    ASSERT_TRUE(QFile::copy(here, otherLetters));
    mergeAnswers().chooseFile(otherLetters).answer(kRescoring);
    merge();
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(App().CurrentFile, here);
}

TEST_F(MergeTest, FilesThatCannotBeMergedWholeAddNothing)
{
    ASSERT_EQ(saveTo(here), SaveOutcome::Saved);
    const EventData before = dump();
    const QByteArray bytes = bytesOf(here);

    // Cancel at the question or in the dialog.
    dialogs().answer(kQuestion, QStringLiteral("Cancel"));
    App()._FileMergeResults_Action();
    EXPECT_TRUE(RunEnded());
    mergeAnswers().chooseFile(QString());
    merge();
    // The file that is open now, also through a second name.
    const QString link = path(QStringLiteral("Files/Link.tvd"));
    ASSERT_TRUE(QFile::link(here, link));
    for (const QString& same : {here, link}) {
        mergeAnswers().chooseFile(same).answer(QStringLiteral(
            "The file that you are attempting to merge is the same as the one currently open. Please try again."));
        merge();
    }
    // A judged column count that its cards do not have, and a judged section cut off by the end
    // of the file.
    const qsizetype begin = bytes.indexOf(kBeginJudged);
    const qsizetype countsAt = bytes.lastIndexOf('\n', bytes.lastIndexOf('\n', begin - 2) - 1) + 1;
    QByteArray otherColumns = bytes;
    otherColumns.replace(bytes.indexOf('\n', countsAt) + 1, 2, "64");
    // A copy cut short before its judged cards: neither their begin marker nor "JudgedMissing".
    const QByteArray cutBeforeCards = bytes.left(countsAt);
    ASSERT_TRUE(cutBeforeCards.endsWith('\n'));
    const struct {
        QByteArray bytes;
        const char* error;
    } refused[] = {
        // The cards read by a column count they do not have run past their end marker.
        {otherColumns, "should be the marker \"~!@EndJudged#$%\""},
        {bytes.left(begin + (bytes.indexOf(kEndJudged) - begin) / 2), "asks for more lines than the file holds"},
        {cutBeforeCards, "it ends before its judged cards."},
    };
    const QString other = path(QStringLiteral("Files/Other.tvd"));
    for (const auto& r : refused) {
        writeBytes(other, r.bytes);
        mergeAnswers().chooseFile(other).answer(QStringLiteral("The file \"") + other + QStringLiteral("\" cannot be merged: "));
        merge();
        EXPECT_TRUE(dialogs().messages.last().contains(QString::fromLatin1(r.error))) << dialogs().messages.last().toStdString();
    }
    // A whole file of another event, its cards of the same shape: refused before anything
    // changes, however its cards would have fitted.
    const QString event = App().eventName();
    ASSERT_FALSE(event.isEmpty());
    QByteArray otherEvent = bytes;
    const qsizetype nameAt = otherEvent.indexOf('\n' + event.toUtf8() + '\n');
    ASSERT_GE(nameAt, 0);
    otherEvent.replace(nameAt + 1, event.toUtf8().size(), "Other Festival 2027");
    writeBytes(other, otherEvent);
    mergeAnswers().chooseFile(other).answer(QStringLiteral("The file \"") + other +
                                            QStringLiteral("\" is a file of the event \"Other Festival 2027\", not of \"") +
                                            event + QStringLiteral("\": it cannot be merged. Nothing was added."));
    merge();
    EXPECT_TRUE(dump() == before);
    EXPECT_FALSE(App().backupRunning());
    EXPECT_FALSE(Judged().OpeningFiles.value());
}

TEST_F(MergeTest, AFileWithoutJudgedCardsAddsNoneAndStillRescores)
{
    const int cards = Judged().JudgedList.rowCount();
    // Older files of this event (their event renamed to this one's): one before the judged
    // markers, one with "JudgedMissing".
    const QString other = path(QStringLiteral("Files/Older.tvd"));
    for (const char* file : {"v5_0.tvd", "v3_2.tvd"}) {
        SCOPED_TRACE(file);
        QByteArray bytes = bytesOf(fixture(QString::fromLatin1(file)));
        ASSERT_TRUE(bytes.contains("\nOld Event\n"));
        bytes.replace("\nOld Event\n", '\n' + App().eventName().toUtf8() + '\n');
        writeBytes(other, bytes);
        mergeAnswers().chooseFile(other).answer(kRescoring);
        merge();
        EXPECT_EQ(Judged().JudgedList.rowCount(), cards);
    }
}

TEST_F(MergeTest, AScoreAdjustmentIsNeverDroppedWithoutAsking)
{
    // The other computer has this event as it is; this one then adjusts a card.
    ASSERT_EQ(saveTo(there), SaveOutcome::Saved);
    ListBox& list = Judged().JudgedList;
    const QString id = list.cell(0, JudgedCol::ID);
    AdjustTags::set(list, 0, list.cell(0, JudgedCol::Score), QStringLiteral("2.5"), QStringLiteral("late start"));
    ASSERT_EQ(saveTo(here), SaveOutcome::Saved);
    const EventData before = dump();
    const QString question = QStringLiteral("One judged card carries a score adjustment.");

    // No: nothing merged, nothing re-totalled, the adjustment kept.
    mergeAnswers().chooseFile(there).answer(question, QStringLiteral("No"));
    merge();
    EXPECT_TRUE(dump() == before);
    EXPECT_FALSE(App().backupRunning());
    EXPECT_EQ(AdjustTags::points(list, rowOf(id)), QStringLiteral("2.5"));

    // Yes: merged and re-totalled, which takes the adjustment off, as the question said.
    mergeAnswers().chooseFile(there).answer(question, QStringLiteral("Yes")).answer(kRescoring);
    merge();
    ASSERT_GE(rowOf(id), 0);
    EXPECT_FALSE(AdjustTags::adjusted(list, rowOf(id)));
}

// A student moved to another category between the two computers: the other computer's card was
// scored under the category he stands in there, and is never re-totalled as a card of the one he
// stands in here, however well its counts fit; it is listed with the cards that no longer fit and
// gives him no results row until he is scored again.
TEST_F(MergeTest, ACardScoredUnderTheStudentsOtherCategoryIsListedAsNoLongerFitting)
{
    ListBox& roster = Students().StudentList;
    ListBox& judged = Judged().JudgedList;
    MovedStudent moved;
    ASSERT_NO_FATAL_FAILURE(chooseStudentToMove(moved));
    const QString id = moved.id;

    // The other computer judged him in his first category.
    const DataRow card = cardAt(rowOf(id));
    ASSERT_EQ(saveTo(there), SaveOutcome::Saved);
    // This computer moved him to another category before judging him.
    roster.setCell(moved.row, StudentCol::Category, moved.hereCategory);
    judged.removeRow(rowOf(id));
    ASSERT_EQ(saveTo(here), SaveOutcome::Saved);
    App().FileToOpen = here;
    App().OpenAll();

    // The box that ends the merge says that cards were left out.
    mergeAnswers().chooseFile(there).answer(kRescoring + QStringLiteral("\n\nSome cards were left out: they are listed next.")).answer(
        QStringLiteral("The judged cards of these IDs no longer fit the judges and score lines of their category, so "
                       "they were left as they were and have no results. Enter their scores again:\n\n") +
        id);
    merge();
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    // His card is kept as it was scored, and he has no results until he is scored again.
    const ListBox& cards = Judged().JudgedList;  // the opened event's
    ASSERT_GE(rowOf(id), 0);
    for (int c = 0; c < cards.columnCount(); ++c) EXPECT_EQ(cards.cell(rowOf(id), c), card[size_t(c)].text) << c;
    const ListBox& results = Results().rList;
    for (int r = 0; r < results.rowCount(); ++r) EXPECT_NE(results.cell(r, ResultsCol::ID), id);
}

// The two computers merged each other's files earlier, so both hold his card cell for cell; the
// other computer has since moved him to another category. The card is this computer's own: it
// is read under the category he stands in here, and keeps his results row and its score.
TEST_F(MergeTest, ACardBothComputersHoldIsReadUnderItsStudentsCategoryHere)
{
    ListBox& roster = Students().StudentList;
    MovedStudent moved;
    ASSERT_NO_FATAL_FAILURE(chooseStudentToMove(moved));
    const QString id = moved.id;
    const DataRow card = cardAt(rowOf(id));
    ASSERT_EQ(saveTo(here), SaveOutcome::Saved);

    // The other computer moved him, his card as it was.
    roster.setCell(moved.row, StudentCol::Category, moved.hereCategory);
    ASSERT_EQ(saveTo(there), SaveOutcome::Saved);
    App().FileToOpen = here;
    App().OpenAll();
    ASSERT_GE(resultsRowOf(id), 0);
    const QString score = Results().rList.cell(resultsRowOf(id), ResultsCol::Score);

    mergeAnswers().chooseFile(there).answer(kRescoring);
    merge();
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs().messages.filter(QStringLiteral("Enter their scores again")), QStringList());
    EXPECT_EQ(dialogs().messages.filter(QStringLiteral("were left out")), QStringList());

    const ListBox& cards = Judged().JudgedList;  // the opened event's
    ASSERT_GE(rowOf(id), 0);
    for (int c = 0; c < cards.columnCount(); ++c) EXPECT_EQ(cards.cell(rowOf(id), c), card[size_t(c)].text) << c;
    const int row = resultsRowOf(id);
    ASSERT_GE(row, 0) << "his results row was cleared";
    EXPECT_EQ(Results().rList.cell(row, ResultsCol::Score), score);
    EXPECT_EQ(Results().rList.cell(row, ResultsCol::Category), moved.thereCategory);
}

// The same move, but this computer judged him in his new category too, and the other computer
// scored him again later in his first one: his card of this computer is kept with his results
// row and its score, never put out by the newer card of the other category, which is left out and
// named with the cards that no longer fit. Nothing says that the older card was eliminated.
TEST_F(MergeTest, ANewerCardOfTheStudentsOtherCategoryNeverPutsOutTheCardScoredHere)
{
    ListBox& roster = Students().StudentList;
    ListBox& judged = Judged().JudgedList;
    MovedStudent moved;
    ASSERT_NO_FATAL_FAILURE(chooseStudentToMove(moved));
    const QString id = moved.id;
    const DataRow first = cardAt(rowOf(id));

    // The other computer scored him again, later than anything here, with other raws.
    const int r = rowOf(id);
    ASSERT_NE(judged.cell(r, JudgedCol::FirstRaw), QStringLiteral("49"));
    judged.setCell(r, JudgedCol::Scored, QStringLiteral("3/14/2099 1:15:00 PM"));
    judged.setCell(r, JudgedCol::FirstRaw, QStringLiteral("49"));
    judged.setCell(r, JudgedCol::Score, QStringLiteral("99.50"));
    ASSERT_EQ(saveTo(there), SaveOutcome::Saved);

    // This computer moved him and holds his card totalled under his new category.
    roster.setCell(moved.row, StudentCol::Category, moved.hereCategory);
    for (int c = 0; c < judged.columnCount(); ++c) judged.setCell(rowOf(id), c, first[size_t(c)].text);
    dialogs()
        .answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Number of score adjustments to be cleared"))
        .answer(QStringLiteral("All Scores have been recalculated."));
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    const DataRow hereCard = cardAt(rowOf(id));
    ASSERT_EQ(saveTo(here), SaveOutcome::Saved);
    App().FileToOpen = here;
    App().OpenAll();

    mergeAnswers().chooseFile(there).answer(kRescoring).answer(
        QStringLiteral("The merged cards of these IDs were scored under another category than the one their "
                       "students stand in here, so they were left out and the cards this computer holds for them "
                       "were kept:\n\n") +
        id);
    merge();
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(dialogs().messages.contains(differentScores(id)));
    for (const QString& said : dialogs().messages)
        EXPECT_FALSE(said.startsWith(QStringLiteral("The judged cards of these IDs no longer fit"))) << said.toStdString();

    // His card is this computer's, one card of him, with its results row and its score.
    const ListBox& cards = Judged().JudgedList;  // the opened event's
    ASSERT_GE(rowOf(id), 0);
    int his = 0;
    for (int c = 0; c < cards.rowCount(); ++c)
        if (CiEquals(cards.cell(c, JudgedCol::ID), id)) ++his;
    EXPECT_EQ(his, 1);
    for (int c = 0; c < cards.columnCount(); ++c) EXPECT_EQ(cards.cell(rowOf(id), c), hereCard[size_t(c)].text) << c;
    const ListBox& results = Results().rList;
    int row = -1;
    for (int x = 0; x < results.rowCount(); ++x)
        if (results.cell(x, ResultsCol::ID) == id) row = x;
    ASSERT_GE(row, 0);
    EXPECT_EQ(results.cell(row, ResultsCol::Score), hereCard[JudgedCol::Score].text);
    EXPECT_EQ(results.cell(row, ResultsCol::Category), moved.hereCategory);
}

// Whatever the organiser does while the merged cards are re-totalled (a heading clicked on the
// judged cards or on the results, Sort Groups) the merge gives the very cards and results of a
// merge left alone: every card re-totalled once, under its own category. A re-totalling that went
// through the cards by row number lost those a sort moved behind it, re-totalled twice those it
// moved ahead and read cards under the category of the card that had stood in their row.
TEST_F(MergeTest, NothingDoneWhileTheMergedCardsAreReTotalledChangesWhatTheMergeGives)
{
    ASSERT_EQ(saveTo(here), SaveOutcome::Saved);
    const QString a = Judged().JudgedList.cell(0, 0);
    writeThere({a}, {});
    const QString gone = aStudentInTheMiddleOfTheCards();
    const auto openHere = [&] {
        App().FileToOpen = here;
        App().OpenAll();
        ListBox& roster = Students().StudentList;
        for (int r = roster.rowCount() - 1; r >= 0; --r)
            if (roster.cell(r, StudentCol::ID) == gone) roster.removeRow(r);
    };
    const QString notFound = QStringLiteral("ID# ") + gone + QStringLiteral(" not found.");

    openHere();
    mergeAnswers().chooseFile(there).answer(differentScores(a)).answer(notFound).answer(kRescoring);
    merge();
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    const EventData untouched = dump();
    ASSERT_GT(untouched.Results.rList.rows.size(), size_t(4));

    const QString refused = QStringLiteral(" is not available while the merge is under way. Wait until it ends.");
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        QString refusal;  // the run's words, when the command waits for it
    } cases[] = {
        {"the ID heading of the judged cards", [] { Judged().JudgedList.pressHeader(JudgedCol::ID); }, {}},
        {"the Last Name heading of the results", [] { Results().rList.pressHeader(ResultsCol::LastName); }, {}},
        {"Sort Groups", [] { Results().SortGroups.push(); }, QStringLiteral("Sort Groups") + refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openHere();
        mergeAnswers().chooseFile(there).answer(differentScores(a)).answer(notFound, QStringLiteral("OK"), c.meanwhile);
        if (!c.refusal.isEmpty()) dialogs().answer(c.refusal);
        dialogs().answer(kRescoring);
        merge();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(dump().Judged == untouched.Judged);
        EXPECT_TRUE(dump().Results == untouched.Results);
    }
}

// While the merged cards are re-totalled the Results window says that its results are being
// rebuilt, and the results saved meanwhile are the whole list as it was before the merge: not the
// rows re-totalled so far, without seats, some of them cards a stop would take out again.
TEST_F(MergeTest, TheResultsSavedWhileTheMergedCardsAreReTotalledAreTheWholeListAsItWasBefore)
{
    ASSERT_EQ(saveTo(here), SaveOutcome::Saved);
    const QString a = Judged().JudgedList.cell(0, 0);
    writeThere({a}, {});
    const QString gone = aStudentInTheMiddleOfTheCards();
    App().FileToOpen = here;
    App().OpenAll();
    ListBox& roster = Students().StudentList;
    for (int r = roster.rowCount() - 1; r >= 0; --r)
        if (roster.cell(r, StudentCol::ID) == gone) roster.removeRow(r);
    Results().GroupEm();

    const struct {
        const char* what;
        PushButton* button;
    } exports[] = {{"all", &Results().TextFileSaveAll}, {"seated", &Results().TextFileSaveGroups}};
    // The export's questions answered, saving to `file`; queued before the button is pushed.
    const auto answerSave = [this](const QString& file) {
        dialogs()
            .answer(QStringLiteral("This module allows"))
            .answer(QStringLiteral("STUDENTS' screen?"), QStringLiteral("No"))
            .answer(QStringLiteral("DIRECTORS' screen?"), QStringLiteral("No"))
            .saveAs(file)
            .answer(QStringLiteral("Your file has been saved."));
    };
    const auto save = [&](PushButton* button, const QString& file) {
        answerSave(file);
        button->push();
    };
    const auto file = [this](const char* what, const char* when) {
        return path(QStringLiteral("Exports/%1-%2.txt").arg(QLatin1String(what), QLatin1String(when)));
    };
    for (const auto& e : exports) {
        save(e.button, file(e.what, "before"));
        ASSERT_FALSE(bytesOf(file(e.what, "before")).isEmpty()) << e.what;
    }

    QString saidMeanwhile;
    mergeAnswers()
        .chooseFile(there)
        .answer(differentScores(a))
        .answer(QStringLiteral("ID# ") + gone + QStringLiteral(" not found."), QStringLiteral("OK"), [&] {
            for (const QLabel* label : Results().findChildren<QLabel*>())
                if (label->isVisibleTo(&Results())) saidMeanwhile += label->text() + QLatin1Char('\n');
            for (const auto& e : exports) e.button->push();
        });
    for (const auto& e : exports) answerSave(file(e.what, "during"));
    dialogs().answer(kRescoring);
    merge();
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(saidMeanwhile.contains(QStringLiteral("The results are being rebuilt by the merge")))
        << saidMeanwhile.toStdString();
    for (const auto& e : exports) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(bytesOf(file(e.what, "during")), bytesOf(file(e.what, "before")));
    }
}
