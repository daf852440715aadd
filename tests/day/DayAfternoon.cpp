#include "DayAfternoon.h"
#include "DayDump.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "datafile/EventFile.h"
#include "datafile/EventMapping.h"
#include "formats/EventData.h"
#include "judging/JudgeWindow.h"
#include "mail/EmailResultsWindow.h"
#include "platform/Menu.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "printing/IDsTimesWindow.h"
#include "printing/TwoOrThreeWindow.h"
#include "roster/SecondarySortWindow.h"
#include "results/FilterResultsWindow.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/AdjustScoreWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"
#include "support/PdfReadBack.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPrinters.h"
#include "support/headless/EventWait.h"
#include "support/MailServerSettings.h"
#include "support/headless/TestMailServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <numeric>

namespace {

const QString kMergeQuestion = QStringLiteral(
    "This module allows Tessivar to accept and merge results from another computer. The remote computer must have "
    "identical data and scoring criteria. Continue?");
const QString kMerged = QStringLiteral("All Scores have been merged.");
const QString kSaveFirst = QStringLiteral("Would you like to save before opening a different event?");
const QString kOlderFile = QStringLiteral("that you are opening is older than your most recently saved file.");

// --- The program as the organiser meets it -------------------------------------------------

void choose(MenuItem* item)
{
    ASSERT_NE(item, nullptr);
    App().menuBar().refreshEnabled();
    ASSERT_TRUE(item->enabled()) << item->text().toStdString();
    App().menuBar().choose(*item);
}

// File > Save to the file (the save dialog answered with it).
void saveTo(ScriptedDialogs& dialogs, const QString& path)
{
    ASSERT_TRUE(App().waitForBackup(120000));
    dialogs.saveAs(path);
    choose(FileSaveAll());
    ASSERT_EQ(App().CurrentFile, QFileInfo(path).absoluteFilePath());
}

// File > Open of the file over the event that is open, not saved again (it was just saved).
// `told` is a message the opening shows, when there is one.
void openOver(ScriptedDialogs& dialogs, const QString& path, const QString& told = QString())
{
    ASSERT_TRUE(App().waitForBackup(120000));
    dialogs.answer(kSaveFirst, QStringLiteral("No")).chooseFile(path);
    if (!told.isEmpty()) dialogs.answer(told);
    choose(FileOpen());
    ASSERT_EQ(App().CurrentFile, QFileInfo(path).absoluteFilePath());
}

QByteArray fileBytes(const QString& path)
{
    return ReadFileBytes(path).value_or(QByteArray());
}

// The whole event as the file stores it, as lines, so that a difference names its line.
QStringList eventLines()
{
    return QString::fromUtf8(WriteEventData(GatherEvent())).split(QLatin1Char('\n'));
}

void expectSameLines(const QStringList& got, const QStringList& want, const char* what)
{
    if (got == want) return;
    const qsizetype n = std::min(got.size(), want.size());
    qsizetype i = 0;
    while (i < n && got[i] == want[i]) ++i;
    ADD_FAILURE() << what << ": first difference at line " << i + 1 << " of " << want.size() << ": got \""
                  << (i < got.size() ? got[i].toStdString() : "<end>") << "\", expected \""
                  << (i < want.size() ? want[i].toStdString() : "<end>") << "\"";
}

// --- What the lists hold --------------------------------------------------------------------

// The judge room as the morning names it: its number, or the categories of its schedule row.
int roomNumber(const QString& name)
{
    bool number = false;
    const int n = name.trimmed().toInt(&number);
    if (number) return n;
    const ListBox& schedule = Setup().Schedule;
    for (int r = 0; r < schedule.rowCount(); ++r)
        if (CiEquals(schedule.cell(r, ScheduleCol::Categories), name.trimmed())) return r + 1;
    return 0;
}

// The judged cards by ID: score and raws, the cells a merge must carry over unchanged.
QMap<QString, QStringList> judgedCards()
{
    QMap<QString, QStringList> cards;
    const ListBox& list = Judged().JudgedList;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c) cells << list.cell(r, c);
        EXPECT_FALSE(cards.contains(list.cell(r, JudgedCol::ID))) << "two cards of " << list.cell(r, 0).toStdString();
        cards.insert(list.cell(r, JudgedCol::ID), cells);
    }
    return cards;
}

int resultsRow(const QString& id);

// The adjusted cards by ID: total before, amount and comment, and the total the results show.
QMap<QString, QStringList> adjustments()
{
    QMap<QString, QStringList> out;
    const ListBox& list = Judged().JudgedList;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (!AdjustTags::adjusted(list, r)) continue;
        const QString id = list.cell(r, JudgedCol::ID);
        const int result = resultsRow(id);
        out.insert(id, {AdjustTags::before(list, r), AdjustTags::points(list, r), AdjustTags::comment(list, r),
                        result >= 0 ? Results().rList.cell(result, ResultsCol::Score) : QStringLiteral("<no results row>")});
    }
    return out;
}

// The scored students of the room: every record of it but the primaries, which are scored
// through their secondaries.
QStringList roomIds(int room)
{
    QStringList ids;
    const ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (IntVal(roster.cell(r, StudentCol::Jdg)) == room && !IsPrimaryRecord(roster, r))
            ids << roster.cell(r, StudentCol::ID);
    return ids;
}

int rosterRow(const QString& id)
{
    const ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (roster.cell(r, StudentCol::ID) == id) return r;
    return -1;
}

int resultsRow(const QString& id)
{
    const ListBox& results = Results().rList;
    for (int r = 0; r < results.rowCount(); ++r)
        if (results.cell(r, ResultsCol::ID) == id) return r;
    return -1;
}

// --- Stage 5: the second computer ----------------------------------------------------------

// Raw scores of one judge, by card line, for the students typed in at the second computer.
struct Card {
    QString id;
    std::vector<int> raws;  // by card line; every judge gives the same
};

// Two students of one category whose totals tie, told apart by two lines of the score set in
// tie-break order: `first` has the higher score on the line that comes first, so it must
// rank above `second` although `second` is typed in first. Lines of equal value swap raws;
// other values take raws whose weighted sums meet (raw x value is exact in hundredths).
struct Tie {
    QString first, second;
};

// Looks the student up at the station and types the raws of every judge, then Accept.
void typeCard(const Card& card)
{
    JudgeWindow& j = Judge();
    j.ID.setText(card.id);
    j.Go.push();
    ASSERT_EQ(j.ScoreStudent.rowCount(), 1) << "no student on the station for " << card.id.toStdString();
    ASSERT_EQ(int(card.raws.size()), j.ScoreLines + 1);
    for (int judge = 1; judge <= j.JudgeCount; ++judge)
        for (int line = 0; line <= j.ScoreLines; ++line)
            j.Scores.setCell(line, GridCol::raw(judge), QString::number(card.raws[size_t(line)]));
    j.AcceptScores.push();
}

// The score set's lines in use for a category, in tie-break order: card line and value.
struct SetLine {
    int card;
    int value;
    QString name;
};
std::vector<SetLine> linesInUse(const QString& categoryReference)
{
    const SetupWindow& setup = Setup();
    const int set = IntVal(setup.Category.cell(IntVal(categoryReference.left(2)), CategoryCol::ScoreSet)) - 1;
    std::vector<SetLine> lines;
    if (set < 0 || set >= int(setup.ScoreSets.size())) return lines;
    for (const auto& line : setup.ScoreSets[size_t(set)])
        if (!line[ScoreLineField::Value].isEmpty())
            lines.push_back({IntVal(line[ScoreLineField::CardLine]), IntVal(line[ScoreLineField::Value]),
                             line[ScoreLineField::Name]});
    return lines;
}

// The cards the second computer types: a tie decided by the tie-break order among the first
// two students of one category, raws from the student's place for the others.
void planCards(const QStringList& ids, std::vector<Card>& cards, Tie& tie)
{
    QMap<QString, QStringList> byCategory;
    const ListBox& roster = Students().StudentList;
    for (const QString& id : ids) byCategory[roster.cell(rosterRow(id), StudentCol::Category)] << id;

    for (auto it = byCategory.cbegin(); it != byCategory.cend() && tie.first.isEmpty(); ++it) {
        const std::vector<SetLine> lines = linesInUse(it.key());
        if (it.value().size() < 2 || lines.size() < 2) continue;
        // Two lines whose tie-break order is not their card order, where the set has them, so
        // that a ranking by card line would decide the tie the other way.
        size_t p1 = 0, p2 = 1;
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t k = i + 1; k < lines.size(); ++k)
                if (p1 == 0 && p2 == 1 && lines[i].card > lines[k].card) {
                    p1 = i;
                    p2 = k;
                }
        const int k1 = lines[p1].card, k2 = lines[p2].card, w1 = lines[p1].value, w2 = lines[p2].value;
        const int g = std::gcd(w1, w2);
        if (g == 0 || w1 / g > 40 || w2 / g > 40) continue;
        std::vector<int> a(lines.size(), 30), b = a;
        // w1 * (5 + w2/g) + w2 * 5 == w1 * 5 + w2 * (5 + w1/g)
        a[size_t(k1)] = 5 + w2 / g;
        a[size_t(k2)] = 5;
        b[size_t(k1)] = 5;
        b[size_t(k2)] = 5 + w1 / g;
        tie = {it.value()[1], it.value()[0]};
        cards.push_back({tie.second, b});
        cards.push_back({tie.first, a});
    }
    ASSERT_FALSE(tie.first.isEmpty()) << "no category of the open room has two students on a score set of two lines";

    int n = 0;
    for (const QString& id : ids) {
        if (id == tie.first || id == tie.second) continue;
        std::vector<int> raws;
        const size_t lines = linesInUse(roster.cell(rosterRow(id), StudentCol::Category)).size();
        for (size_t line = 0; line < lines; ++line) raws.push_back(10 + (n * 7 + int(line) * 3) % 40);
        cards.push_back({id, raws});
        ++n;
    }
}

struct SecondComputer {
    QString copyPath;
    QMap<QString, QStringList> cards;  // the copy's judged cards once it is saved
    int adjusted = 0;                  // of them, the cards carrying an adjustment
    QStringList roomIds;
    Tie tie;
};

// The two "computers" share one home here, but each keeps its automatic backups on its own
// desktop: going over to the other, this one's backups are put away and the other's (if any)
// laid out, so that neither computer's backup is taken for a newer copy of the other's file.
void deskAsOn(const QString& home, const QString& leaving, const QString& arriving)
{
    ASSERT_TRUE(App().waitForBackup(120000));
    const QDir desktop(DesktopFolder());
    const QDir away(QDir(home).filePath(leaving + QStringLiteral(" Desktop")));
    const QDir back(QDir(home).filePath(arriving + QStringLiteral(" Desktop")));
    ASSERT_TRUE(QDir().mkpath(away.path()));
    for (const QString& name : desktop.entryList({QStringLiteral("AutoBackup--*")}, QDir::Files))
        ASSERT_TRUE(QFile::rename(desktop.filePath(name), away.filePath(name))) << name.toStdString();
    for (const QString& name : back.entryList({QStringLiteral("AutoBackup--*")}, QDir::Files))
        ASSERT_TRUE(QFile::rename(back.filePath(name), desktop.filePath(name))) << name.toStdString();
}

void judgeOnSecondComputer(ScriptedDialogs& dialogs, ScriptedPrinters& printers, const QString& home,
                           const AfternoonStart& start, SecondComputer& second)
{
    const int room = roomNumber(start.roomName);
    ASSERT_GT(room, 0) << "no judge room " << start.roomName.toStdString();
    second.roomIds = roomIds(room);
    ASSERT_GE(second.roomIds.size(), 2) << "the open room has fewer than two students to judge";
    const QMap<QString, QStringList> here = judgedCards();
    for (const QString& id : second.roomIds) ASSERT_FALSE(here.contains(id)) << id.toStdString() << " is judged already";

    // The event file carried over to the other computer, opened there.
    const QString folder = QDir(home).filePath(QStringLiteral("Second Computer"));
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    second.copyPath = QDir(folder).filePath(QFileInfo(start.eventPath).fileName());
    ASSERT_TRUE(QFile::copy(start.eventPath, second.copyPath));
    ASSERT_NO_FATAL_FAILURE(deskAsOn(home, QStringLiteral("First Computer"), QStringLiteral("Second Computer")));
    openOver(dialogs, second.copyPath);
    EXPECT_EQ(judgedCards(), here);

    // Keyboard entry at the station, a receipt printed for every card.
    choose(ViewJudge());
    ASSERT_TRUE(Judge().visible());
    if (!Judge().KBoard.value()) Judge().KBoard.click();
    ASSERT_TRUE(Judge().KBoard.value());
    Judge().PrintEach.setValue(true);
    std::vector<Card> cards;
    planCards(second.roomIds, cards, second.tie);
    if (testing::Test::HasFatalFailure()) return;
    printers.print();
    const size_t firstJob = printers.jobs.size();
    for (const Card& card : cards) {
        typeCard(card);
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(printers.pending(), 0);

    // Every card is judged on this computer, and its receipt names the student.
    second.cards = judgedCards();
    second.adjusted = int(adjustments().size());
    for (const QString& id : second.roomIds) EXPECT_TRUE(second.cards.contains(id)) << id.toStdString();
    EXPECT_EQ(second.cards.size(), here.size() + second.roomIds.size());
    const ListBox& roster = Students().StudentList;
    ASSERT_EQ(printers.jobs.size(), firstJob + cards.size());
    for (size_t k = 0; k < cards.size(); ++k) {
        const PrintJob& job = *printers.jobs[firstJob + k];
        EXPECT_TRUE(job.sent);
        const std::vector<QStringList> pages = PdfPageLines(job.pdfPath);
        ASSERT_FALSE(pages.empty()) << job.pdfPath.toStdString();
        const QString text = pages[0].join(QLatin1Char('\n'));
        const int r = rosterRow(cards[k].id);
        for (const QString& want : {cards[k].id, roster.cell(r, StudentCol::LastName)})
            EXPECT_TRUE(text.contains(want)) << want.toStdString() << " not on the receipt:\n" << text.toStdString();
        EXPECT_TRUE(text.contains(second.cards.value(cards[k].id).value(JudgedCol::Score)))
            << cards[k].id.toStdString() << ":\n" << text.toStdString();
    }
    saveTo(dialogs, second.copyPath);
}

// The question a merge asks when its re-totalling would drop adjustments, by their number.
QString adjustmentsQuestion(int adjusted)
{
    return adjusted == 1 ? QStringLiteral("One judged card carries a score adjustment.")
                         : QStringLiteral("%1 judged cards carry a score adjustment.").arg(adjusted);
}

// File > Merge Results from the copy; `adjusted` cards of the two files carry an adjustment.
void mergeCopy(ScriptedDialogs& dialogs, const SecondComputer& second, int adjusted, QStringList& told)
{
    dialogs.answer(kMergeQuestion).chooseFile(second.copyPath);
    told << kMergeQuestion;
    if (adjusted > 0) {
        dialogs.answer(adjustmentsQuestion(adjusted), QStringLiteral("Yes"));
        told << adjustmentsQuestion(adjusted);
    }
    dialogs.answer(kMerged);
    told << kMerged;
    choose(FileMergeResults());
    ASSERT_TRUE(App().waitForBackup(120000));
}

// The judged cards of the day's backup on disk, ID and total.
QMap<QString, QString> backedUpCards()
{
    QMap<QString, QString> out;
    const QString path = AutoBackupPath(App().eventName(), Now().date());
    const JudgedCards cards = ReadJudgedCards(fileBytes(path), Judged().JudgedList.columnCount(), QFileInfo(path).fileName(),
                                                App().eventName());
    EXPECT_TRUE(cards.ok()) << cards.error.toStdString();
    for (const DataRow& row : cards.rows)
        if (row.size() > size_t(JudgedCol::Score)) out.insert(row[JudgedCol::ID].text, row[JudgedCol::Score].text);
    return out;
}

QStringList sortedResults()
{
    QStringList rows;
    const ListBox& l = Results().rList;
    for (int r = 0; r < l.rowCount(); ++r) rows << l.cell(r, ResultsCol::ID) + QLatin1Char('\t') + l.cell(r, ResultsCol::Score);
    rows.sort();
    return rows;
}

// Adjusts the student's stored card at the station, as the Adjust Score button does.
void adjustAtStation(ScriptedDialogs& dialogs, const QString& id, const QString& points, const QString& comment,
                     QStringList& told)
{
    choose(ViewJudge());
    JudgeWindow& j = Judge();
    j.ID.setText(id);
    if (j.KBoard.value()) {
        dialogs.answer(QStringLiteral("Scores have been found for "), QStringLiteral("Keep Scores"));
        told << QStringLiteral("Scores have been found for ");
    }
    j.Go.push();
    dialogs.onModal(QStringLiteral("AdjustScore"), [=](Window& w) {
        auto& d = static_cast<AdjustScoreWindow&>(w);
        d.AdjustmentNumber.setText(points);
        d.Comment.setText(comment);
        d.Finished.push();
    });
    j.AdjustScores.push();
}

void mergeFromSecondComputer(ScriptedDialogs& dialogs, const AfternoonStart& start, const SecondComputer& second,
                             QStringList& told)
{
    // Back at the first computer. The register of saved files is shared by the two "computers"
    // here, so the original is older than the copy's save: the program says so.
    const QDateTime copySaved = QFileInfo(second.copyPath).lastModified();
    {
        QFile original(start.eventPath);
        ASSERT_TRUE(original.open(QIODevice::ReadWrite));
        ASSERT_TRUE(original.setFileTime(copySaved.addSecs(-60), QFileDevice::FileModificationTime));
    }
    // This computer's automatic backups were written before its last save, and stay before it.
    const QDir desktop(DesktopFolder());
    for (const QFileInfo& backup : desktop.entryInfoList({QStringLiteral("AutoBackup--*")}, QDir::Files)) {
        if (backup.lastModified() < copySaved.addSecs(-60)) continue;
        QFile f(backup.absoluteFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(copySaved.addSecs(-120), QFileDevice::FileModificationTime));
    }
    openOver(dialogs, start.eventPath, kOlderFile);
    told << kSaveFirst << kOlderFile;
    const QMap<QString, QStringList> here = judgedCards();
    for (const QString& id : second.roomIds) ASSERT_FALSE(here.contains(id));
    const QMap<QString, QStringList> adjustedHere = adjustments();

    mergeCopy(dialogs, second, int(adjustedHere.size()) + second.adjusted, told);
    if (testing::Test::HasFatalFailure()) return;
    const QMap<QString, QStringList> merged = judgedCards();
    // The cards judged here are as they were; the room's cards are those of the copy.
    EXPECT_EQ(merged.size(), here.size() + second.roomIds.size());
    for (auto it = here.cbegin(); it != here.cend(); ++it)
        EXPECT_EQ(merged.value(it.key()), it.value()) << it.key().toStdString();
    for (const QString& id : second.roomIds) {
        EXPECT_EQ(merged.value(id), second.cards.value(id)) << id.toStdString();
        const int r = resultsRow(id);
        ASSERT_GE(r, 0) << id.toStdString() << " has no results row after the merge";
        EXPECT_EQ(Results().rList.cell(r, ResultsCol::Score), second.cards.value(id).value(JudgedCol::Score));
    }
    // The merge is backed up at once: the backup on disk holds every card.
    if (App().AutoSave) {
        QMap<QString, QString> totals;
        for (auto it = merged.cbegin(); it != merged.cend(); ++it) totals.insert(it.key(), it.value().value(JudgedCol::Score));
        EXPECT_EQ(backedUpCards(), totals);
    }
    // Re-totalled: the adjusted students show their cards' own totals, as the question said.
    EXPECT_TRUE(adjustments().isEmpty());
    for (auto it = adjustedHere.cbegin(); it != adjustedHere.cend(); ++it) {
        const int r = resultsRow(it.key());
        ASSERT_GE(r, 0);
        EXPECT_EQ(Results().rList.cell(r, ResultsCol::Score), merged.value(it.key()).value(JudgedCol::Score));
    }

    // A second merge of the same file adds nothing.
    const QStringList resultsBefore = sortedResults();
    mergeCopy(dialogs, second, second.adjusted, told);
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(judgedCards(), merged);
    EXPECT_EQ(sortedResults(), resultsBefore);

    // The organiser enters the adjustments again: the same amounts give the same totals.
    for (auto it = adjustedHere.cbegin(); it != adjustedHere.cend(); ++it)
        adjustAtStation(dialogs, it.key(), it.value()[1], it.value()[2], told);
    EXPECT_EQ(adjustments(), adjustedHere);
}


// --- Stage 6: results ------------------------------------------------------------------------

QStringList resultsRows()
{
    QStringList rows;
    const ListBox& l = Results().rList;
    for (int r = 0; r < l.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < l.columnCount(); ++c) cells << l.cell(r, c);
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows;
}

// The category's row in the set-up, from the reference the results carry ("03-Flute").
int categoryRow(const QString& reference) { return IntVal(reference.left(2)); }

void rankAndSeat(const Tie& tie)
{
    choose(ViewResults());
    Results().SortGroups.push();
    const ListBox& results = Results().rList;
    ASSERT_GT(results.rowCount(), 0);

    // The tie: equal totals, the tie-break order puts the one typed in second first.
    const int first = resultsRow(tie.first), second = resultsRow(tie.second);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(results.cell(first, ResultsCol::Score), results.cell(second, ResultsCol::Score));
    // Ranked by the key, whatever order the seating leaves the rows in.
    EXPECT_GT(results.cell(first, ResultsCol::SortString), results.cell(second, ResultsCol::SortString))
        << "the tie between " << tie.first.toStdString() << " and " << tie.second.toStdString()
        << " was not decided by the score lines' order";

    // Each category in one run.
    QSet<QString> finished;
    for (int r = 0; r < results.rowCount(); ++r) {
        const QString category = results.cell(r, ResultsCol::Category);
        if (r > 0 && results.cell(r - 1, ResultsCol::Category) == category) continue;
        EXPECT_FALSE(finished.contains(category)) << category.toStdString() << " in two runs";
        finished.insert(category);
    }

    // Seats, as the organiser reads the set-up: each category's best-ranked students fill its
    // groups in order, each group its count of seats ("12" or "12-9,10": twelve seats for grades
    // 9 and 10 only); the group's students first in seat order, then the unseated by rank. A
    // linked category seats nobody, whatever its grey group cells hold: its students are seated
    // through their primary category.
    const SetupWindow& setup = Setup();
    int seated = 0;
    QHash<QString, QString> seatOf;  // a student (his link group's primary ID) and his one seat
    for (int r = 0; r < results.rowCount(); ++r) {
        const QString seat = results.cell(r, ResultsCol::Group);
        if (seat.isEmpty()) continue;
        QString student = ListModel::tagText(results.cellTag(r, ResultsTag::LinkKey));
        if (student.isEmpty()) student = results.cell(r, ResultsCol::ID);
        EXPECT_FALSE(seatOf.contains(student))
            << student.toStdString() << " holds two seats: " << seatOf.value(student).toStdString() << " and "
            << seat.toStdString() << ", " << results.cell(r, ResultsCol::Category).toStdString();
        seatOf.insert(student, seat + QStringLiteral(", ") + results.cell(r, ResultsCol::Category));
    }
    for (int begin = 0; begin < results.rowCount();) {
        const QString category = results.cell(begin, ResultsCol::Category);
        int end = begin;
        while (end < results.rowCount() && results.cell(end, ResultsCol::Category) == category) ++end;
        SCOPED_TRACE(category.toStdString());
        std::vector<int> byRank(size_t(end - begin));
        std::iota(byRank.begin(), byRank.end(), begin);
        std::stable_sort(byRank.begin(), byRank.end(), [&](int x, int y) {
            return results.cell(x, ResultsCol::SortString) > results.cell(y, ResultsCol::SortString);
        });
        // The ranking follows the totals.
        for (size_t k = 1; k < byRank.size(); ++k)
            EXPECT_GE(Val(results.cell(byRank[k - 1], ResultsCol::Score)), Val(results.cell(byRank[k], ResultsCol::Score)))
                << results.cell(byRank[k], ResultsCol::ID).toStdString();
        QStringList expected;
        std::vector<bool> taken(byRank.size(), false);
        const bool linked = LinkTagIs(setup.Category.cellTag(categoryRow(category), CategoryLinkTag::Kind), kSecondaryKind);
        for (int g = 1; g <= SeatingGroupCount() && !linked; ++g) {
            const QString count = setup.Category.cell(categoryRow(category), CategoryCol::GroupBase + g);
            const int seats = GroupSeats(count);
            QList<int> grades;
            for (const QString& grade : count.section(QLatin1Char('-'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                grades << IntVal(grade);
            int place = 0;
            for (size_t k = 0; k < byRank.size() && place < seats; ++k) {
                const int grade = IntVal(results.cell(byRank[k], ResultsCol::School).right(2));
                if (taken[k] || (!grades.isEmpty() && !grades.contains(grade))) continue;
                taken[k] = true;
                expected << results.cell(byRank[k], ResultsCol::ID) + QLatin1Char(' ') +
                                SeatNumber(++place, setup.Groups.cell(g, GroupsCol::Name));
            }
        }
        for (size_t k = 0; k < byRank.size(); ++k)
            if (!taken[k]) expected << results.cell(byRank[k], ResultsCol::ID) + QLatin1Char(' ');
        QStringList got;
        for (int r = begin; r < end; ++r) {
            got << results.cell(r, ResultsCol::ID) + QLatin1Char(' ') + results.cell(r, ResultsCol::Group);
            if (!results.cell(r, ResultsCol::Group).isEmpty()) ++seated;
        }
        EXPECT_EQ(got, expected);
        begin = end;
    }
    EXPECT_GT(seated, 0);
}

void filterAGrade()
{
    const QStringList before = resultsRows();
    const ListBox& results = Results().rList;
    // The grade of the first row, taken out and put back.
    const QString grade = results.cell(0, ResultsCol::School).section(QLatin1Char('-'), -1);
    int ofGrade = 0;
    for (int r = 0; r < results.rowCount(); ++r)
        if (results.cell(r, ResultsCol::School).section(QLatin1Char('-'), -1) == grade) ++ofGrade;
    Results().FilterResultsWdw.push();
    FilterResultsWindow& f = FilterResults();
    ASSERT_TRUE(f.visible());
    f.GradesToTrans.setText(QString::number(IntVal(grade)));
    f.ActivateFilter.push();
    ASSERT_TRUE(f.filterOn());
    EXPECT_EQ(results.rowCount(), before.size() - ofGrade);
    for (int r = 0; r < results.rowCount(); ++r)
        EXPECT_NE(results.cell(r, ResultsCol::School).section(QLatin1Char('-'), -1), grade) << r;
    f.ActivateFilter.push();
    EXPECT_FALSE(App().FilterOpen);
    EXPECT_EQ(resultsRows(), before);
}

QString pdfText(const QString& path)
{
    QStringList all;
    for (const QStringList& page : PdfPageLines(path)) all << page;
    return all.join(QLatin1Char('\n'));
}

// A word standing alone in the text (an ID is not a part of a longer number).
bool hasWord(const QString& text, const QString& word)
{
    return text.contains(QRegularExpression(QStringLiteral("(^|[^0-9A-Za-z])") + QRegularExpression::escape(word) +
                                            QStringLiteral("($|[^0-9A-Za-z])")));
}

// The lines of a printout with their runs of blanks made one, empty lines left out.
QStringList simplifiedLines(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString l = line.simplified();
        if (!l.isEmpty()) out << l;
    }
    return out;
}

// Each expected line is in the printout, in this order (other lines may come between).
void expectInOrder(const QStringList& printed, const QStringList& expected, const char* what)
{
    qsizetype at = 0;
    for (const QString& want : expected) {
        const qsizetype found = printed.indexOf(want, at);
        if (found < 0) {
            ADD_FAILURE() << what << ": \"" << want.toStdString() << "\" not found after line " << at << " of:\n"
                          << printed.join(QLatin1Char('\n')).toStdString();
            return;
        }
        at = found + 1;
    }
}

void printResults(ScriptedDialogs& dialogs, ScriptedPrinters& printers)
{
    const ListBox& results = Results().rList;
    auto printAs = [&](bool scores, bool seatedOnly) -> QString {
        AnswerPrintResults(dialogs, 0, scores, seatedOnly);
        printers.print();
        const size_t jobs = printers.jobs.size();
        choose(FilePrint());
        EXPECT_EQ(printers.jobs.size(), jobs + 1);
        return printers.jobs.size() == jobs + 1 ? pdfText(printers.jobs.back()->pdfPath) : QString();
    };
    Results().show();
    // The list with scores: every row as the results hold it, in their order.
    QStringList rows;
    for (int r = 0; r < results.rowCount(); ++r) {
        QStringList cells;
        for (int c = ResultsCol::Group; c <= ResultsCol::Score; ++c) cells << results.cell(r, c);
        rows << cells.join(QLatin1Char(' ')).simplified();
    }
    expectInOrder(simplifiedLines(printAs(true, false)), rows, "results list");

    // The posting: under each group and category heading its seated students in seat order.
    const ListBox& roster = Students().StudentList;
    QStringList posting;
    QString heading;
    for (int r = 0; r < results.rowCount(); ++r) {
        const QString seat = results.cell(r, ResultsCol::Group);
        if (seat.isEmpty()) continue;
        const QString h = seat.mid(4) + QStringLiteral(" - ") + results.cell(r, ResultsCol::Category).mid(3);
        if (h != heading) posting << (heading = h);
        const int s = rosterRow(results.cell(r, ResultsCol::ID));
        ASSERT_GE(s, 0);
        posting << (QString::number(IntVal(seat.left(3))) + QStringLiteral(". ") + roster.cell(s, StudentCol::FirstName) +
                    QLatin1Char(' ') + roster.cell(s, StudentCol::LastName) + QLatin1Char(' ') +
                    results.cell(r, ResultsCol::School))
                       .simplified();
    }
    ASSERT_FALSE(posting.isEmpty());
    expectInOrder(simplifiedLines(printAs(false, true)), posting, "posting");
}

void printRoster(ScriptedDialogs& dialogs, ScriptedPrinters& printers)
{
    choose(ShowStudents());
    const ListBox& roster = Students().StudentList;
    // The list with IDs and times.
    dialogs.answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"))
        .answer(QStringLiteral("Break between judges?"), QStringLiteral("No"));
    dialogs.onModal(QStringLiteral("IDsTimes"), [](Window& w) {
        auto& d = static_cast<IDsTimesWindow&>(w);
        d.PrintIDS.setValue(true);
        d.PrintTimes.setValue(true);
        d.PushButton1.push();
    });
    printers.print();
    size_t jobs = printers.jobs.size();
    choose(FilePrint());
    ASSERT_EQ(printers.jobs.size(), jobs + 1);
    const QString list = pdfText(printers.jobs.back()->pdfPath);
    for (int r = 0; r < roster.rowCount(); ++r) {
        EXPECT_TRUE(hasWord(list, roster.cell(r, StudentCol::ID))) << roster.cell(r, StudentCol::ID).toStdString();
        EXPECT_TRUE(list.contains(roster.cell(r, StudentCol::LastName))) << roster.cell(r, StudentCol::LastName).toStdString();
    }

    // Labels, three across, by judge room: one label per record.
    dialogs.answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("Yes"));
    dialogs.onModal(QStringLiteral("TwoOrThree"), [](Window& w) {
        auto& s = static_cast<TwoOrThreeWindow&>(w);
        s.Three.setValue(true);
        s.Cont.push();
    });
    dialogs.onModal(QStringLiteral("SecondarySort"), [](Window& w) {
        auto& d = static_cast<SecondarySortWindow&>(w);
        d.Alphabetical.setValue(true);
        d.Sort.push();
    });
    printers.print();
    jobs = printers.jobs.size();
    choose(FilePrint());
    ASSERT_EQ(printers.jobs.size(), jobs + 1);
    const QString labels = pdfText(printers.jobs.back()->pdfPath);
    QStringList labelled;
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("ID#\\s*(\\S+)")).globalMatch(labels))
        labelled << m.captured(1);
    QStringList ids;
    for (int r = 0; r < roster.rowCount(); ++r) ids << roster.cell(r, StudentCol::ID).left(4);
    labelled.sort();
    ids.sort();
    EXPECT_EQ(labelled, ids) << labels.toStdString();
}

// --- E-mail to every school -----------------------------------------------------------------

QByteArray headerOf(const QByteArray& message, const QByteArray& name)
{
    const qsizetype end = message.indexOf("\r\n\r\n");
    // Folded lines joined.
    QByteArray head = message.left(end).replace("\r\n ", " ").replace("\r\n\t", " ");
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.toLower().startsWith(name.toLower() + ':')) return l.mid(name.size() + 1).trimmed();
    }
    return {};
}

void mailEveryone(ScriptedDialogs& dialogs)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), QString());
    UseTestMailServer(server.port());

    choose(ViewResults());
    dialogs.onModal(QStringLiteral("EmailResults"), [](Window&) {});
    Results().EmailResultsBtn.push();
    EmailResultsWindow& w = EmailResults();
    const QString from = QStringLiteral("results@afternoon.example.org");
    w.ReturnAddress.setText(from);
    w.IncludeIDs.setValue(true);
    w.IncludeScores.setValue(true);
    w.IncludeAllScores.setValue(true);
    w.IncludeChairs.setValue(false);
    const QMap<QString, QStringList> cards = judgedCards();
    const QMap<QString, QStringList> adjusted = adjustments();
    w.SchoolsList.setListIndex(0);  // all schools
    w.SendNow.push();
    ASSERT_TRUE(WaitUntil([&] { return !w.running(); }, 60000));

    // One message per director with an address, in the directors' order.
    const ListBox& directors = Director().DirectorList;
    const ListBox& results = Results().rList;
    const ListBox& roster = Students().StudentList;
    const QList<TestMailServer::Delivered> got = server.delivered();
    int m = 0;
    for (int d = 0; d < directors.rowCount(); ++d) {
        const QString email = directors.cell(d, DirectorCol::Email);
        if (email.isEmpty()) continue;
        const QString school = directors.cell(d, DirectorCol::School);
        SCOPED_TRACE(school.toStdString());
        ASSERT_LT(m, got.size());
        const TestMailServer::Delivered& mail = got[m++];
        EXPECT_EQ(mail.from, from);
        QStringList to = email.split(QLatin1Char(','));
        for (QString& t : to) t = t.trimmed();
        EXPECT_EQ(mail.recipients, to);
        const QString subject = QString::fromUtf8(headerOf(mail.data, "Subject"));
        EXPECT_TRUE(subject.startsWith(QStringLiteral("Results for ") + App().eventName() + QStringLiteral(" as of ")))
            << subject.toStdString();
        EXPECT_FALSE(mail.data.contains("Content-Disposition: attachment"));
        const QStringList lines = TestMailServer::bodyLines(mail.data);
        const QString body = lines.join(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QStringLiteral("This message is for ") + directors.cell(d, DirectorCol::FirstName) +
                                   QLatin1Char(' ') + directors.cell(d, DirectorCol::LastName) + QStringLiteral(", ") +
                                   school + QStringLiteral("...")))
            << body.toStdString();
        // Its own students with results, and nobody else's.
        for (int r = 0; r < results.rowCount(); ++r) {
            const QString id = results.cell(r, ResultsCol::ID);
            const int s = rosterRow(id);
            if (s < 0 || IsPrimaryRecord(roster, s)) continue;
            const bool own = roster.cell(s, StudentCol::School) == school;
            EXPECT_EQ(hasWord(body, id), own) << id.toStdString() << " in:\n" << body.toStdString();
            if (!own) continue;
            EXPECT_TRUE(body.contains(roster.cell(s, StudentCol::LastName))) << id.toStdString();
            // The total the results show, with the adjustment behind it.
            QString total = QStringLiteral("Total: ") + results.cell(r, ResultsCol::Score);
            if (adjusted.contains(id)) {
                const QString points = adjusted[id][1], comment = adjusted[id][2];
                const QString shown = Val(points) > 0 ? QLatin1Char('+') + points : points;
                total += comment.isEmpty() ? shown : QStringLiteral(" (") + shown + QStringLiteral(", ") + comment + QLatin1Char(')');
            }
            // "1001  Anna Smith  Total: 18.40 (+2.5, late start)  Honor Band, Flute." when seated,
            // "1003  Chloe Fischer  Flute    Total: 24.10  No assignment." when not.
            const QString name = roster.cell(s, StudentCol::FirstName) + QLatin1Char(' ') + roster.cell(s, StudentCol::LastName);
            const QString categoryName = results.cell(r, ResultsCol::Category).mid(3);
            const QString seat = results.cell(r, ResultsCol::Group);
            const bool secondary = CiEquals(ListModel::tagText(results.cellTag(r, ResultsTag::Kind)), QStringLiteral("Secondary"));
            const QString want = seat.isEmpty()
                                     ? QStringList{id, name, categoryName, total, secondary ? QString() : QStringLiteral("No assignment.")}
                                           .join(QLatin1Char(' ')).simplified()
                                     : QStringList{id, name, total, seat.mid(4) + QStringLiteral(", ") + categoryName + QLatin1Char('.')}
                                           .join(QLatin1Char(' ')).simplified();
            const QString line = lines.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(id) + QLatin1Char(' '))).value(0);
            EXPECT_EQ(line.simplified(), want);
            // The score sheet under it: a line per score line, as the card carries them, and the
            // card's own total (before any adjustment).
            if (!cards.contains(id)) continue;
            QStringList sheet;
            for (qsizetype k = lines.indexOf(line) + 1; k < lines.size() && !lines[k].trimmed().isEmpty(); ++k)
                sheet << lines[k].simplified();
            QStringList names;
            for (const QString& l : sheet) names << l.section(QStringLiteral(" J1:"), 0, 0);
            std::vector<SetLine> inUse = linesInUse(results.cell(r, ResultsCol::Category));
            std::sort(inUse.begin(), inUse.end(), [](const SetLine& a, const SetLine& b) { return a.card < b.card; });
            QStringList wantNames;
            for (const SetLine& l : inUse) wantNames << l.name;
            wantNames << QStringLiteral("Total");
            EXPECT_EQ(names, wantNames) << id.toStdString();
            const QString tl = sheet.value(sheet.size() - 1).section(QStringLiteral("TL:"), 1).trimmed();
            EXPECT_EQ(Val(tl), Val(cards[id].value(JudgedCol::Score))) << id.toStdString() << ": " << sheet.join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_EQ(m, got.size());
    EXPECT_EQ(w.Success.text(), QString::number(got.size()));
    w.close();
}

// --- Stage 7: the next start ---------------------------------------------------------------

void saveQuitAndReopen(ScriptedDialogs& dialogs, const AfternoonStart& start)
{
    saveTo(dialogs, start.eventPath);
    ASSERT_TRUE(App().waitForBackup(120000));
    const QStringList before = eventLines();
    const QByteArray saved = fileBytes(start.eventPath);

    // The program ends and starts again in the same home.
    ResetApp();
    ASSERT_TRUE(App().startUp());
    EXPECT_TRUE(App().CurrentFile.isEmpty());
    choose(RecentFilesFileItem(0));
    ASSERT_EQ(App().CurrentFile, QFileInfo(start.eventPath).absoluteFilePath());
    expectSameLines(eventLines(), before, "the event opened again");

    saveTo(dialogs, start.eventPath);
    EXPECT_TRUE(fileBytes(start.eventPath) == saved) << "a second save wrote other bytes";
    expectSameLines(QString::fromUtf8(fileBytes(start.eventPath)).split(QLatin1Char('\n')),
                    QString::fromUtf8(saved).split(QLatin1Char('\n')), "the file saved again");
}

} // namespace

void RunAfternoon(ScriptedDialogs& dialogs, ScriptedPrinters& printers, const QString& home,
                  const AfternoonStart& start)
{
    ASSERT_EQ(dialogs.pending(), 0);
    ASSERT_EQ(App().CurrentFile, QFileInfo(start.eventPath).absoluteFilePath());
    const QString pdfs = QDir(home).filePath(QStringLiteral("Afternoon Printouts"));
    QDir(pdfs).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pdfs));
    printers.toPdf(pdfs);

    qsizetype shown = dialogs.messages.size();
    SecondComputer second;
    {
        SCOPED_TRACE("second computer");
        judgeOnSecondComputer(dialogs, printers, home, start, second);
        if (testing::Test::HasFatalFailure()) return;
        QStringList told{kSaveFirst};
        ASSERT_NO_FATAL_FAILURE(deskAsOn(home, QStringLiteral("Second Computer"), QStringLiteral("First Computer")));
        mergeFromSecondComputer(dialogs, start, second, told);
        if (testing::Test::HasFatalFailure()) return;
        day::ExpectScriptDone(dialogs);
        day::ExpectMessagesSince(dialogs, shown, told);
        shown = dialogs.messages.size();
    }
    {
        SCOPED_TRACE("results");
        rankAndSeat(second.tie);
        if (testing::Test::HasFatalFailure()) return;
        filterAGrade();
        if (testing::Test::HasFatalFailure()) return;
        printResults(dialogs, printers);
        printRoster(dialogs, printers);
        if (testing::Test::HasFatalFailure()) return;
        mailEveryone(dialogs);
        if (testing::Test::HasFatalFailure()) return;
        day::ExpectScriptDone(dialogs);
        day::ExpectMessagesSince(dialogs, shown, {QStringLiteral("Would you like to print labels?"), QStringLiteral("Break between judges?"),
                                        QStringLiteral("Would you like to print labels?")});
        shown = dialogs.messages.size();
    }
    {
        SCOPED_TRACE("next start");
        saveQuitAndReopen(dialogs, start);
        day::ExpectScriptDone(dialogs);
        day::ExpectMessagesSince(dialogs, shown, {});
    }
    EXPECT_EQ(printers.pending(), 0);
}
