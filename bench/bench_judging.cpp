// The judging station at an event's ceiling (every ID from 1001 to 9999 in use, all judged):
// looking every ID up with the linked records hidden from the roster, the card path from the
// last card's bytes to the posted student, posting a typed student, and ScoreAll over rosters
// of growing size.

#include "BenchProgram.h"
#include "DaySteps.h"

#include "app/App.h"

#include "formats/CardFramer.h"
#include "judging/JudgeWindow.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/JudgedWindow.h"
#include "support/headless/CardImages.h"
#include "support/headless/ManualTimer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

ListBox& roster() { return Students().StudentList; }

// Hides the records of both linked kinds from the roster, as the organiser does.
void hideLinkedRecords()
{
    Students().Primaries.push();
    Students().Secondaries.push();
}

// The plain students of the roster, in roster order.
std::vector<QString> plainIds()
{
    std::vector<QString> ids;
    for (int r = 0; r < roster().rowCount(); ++r)
        if (RecordKind(roster(), r).isEmpty()) ids.push_back(roster().cell(r, StudentCol::ID));
    return ids;
}

// Removes a student's judged card and results row, so that he can be scored afresh.
void unjudge(const QString& id)
{
    JudgeWindow& j = Judge();
    j.ID.setText(id);
    j.DeleteIDResults();
    const int card = j.storedCardOf(id);
    if (card >= 0) Judged().JudgedList.removeRow(card);
}

QByteArray framedCard(int judge, const QString& id, int lines, int seed)
{
    QList<int> values;
    for (int k = 0; k < lines; ++k) values << 1 + (seed * 7 + judge * 3 + k * 5) % 50;
    return FrameCard(CardImage(CardMarks::clean(judge, id, values)), SimModel::Acp200);
}

void BM_SearchIdForEveryIdLinkedHidden(benchmark::State& state)
{
    HoldEventOfSize(FullEventSize());
    hideLinkedRecords();
    JudgeWindow& j = Judge();
    j.SearchID(QStringLiteral("1001"));  // the look-up index built once, outside the timing
    int found = 0;
    for (auto _ : state) {
        for (int id = 1001; id <= 9999; ++id) found += j.SearchID(QString::number(id)) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 8999);
    state.SetLabel("8,999 IDs a pass; every ID found");
    if (found != int(state.iterations()) * 8999) state.SkipWithError("an ID was not found");
}
BENCHMARK(BM_SearchIdForEveryIdLinkedHidden)->Unit(benchmark::kMillisecond);

} // namespace

void TimeCardPosted(benchmark::State& state, bool backup)
{
    JudgeWindow& j = Judge();
    // Card mode without a port: commands go nowhere, the cards come as bytes.
    j.WhichScanner = QStringLiteral("ACP-200");
    j.ChatsworthACP200.setChecked(true);
    j.useCardTimer(std::make_unique<ManualTimer>(), 0);
    j.ReaderON();
    App().AutoSave = backup;
    const std::vector<QString> ids = plainIds();
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = ids[next++ % ids.size()];
        unjudge(id);
        for (int judge = 1; judge < 5; ++judge) j.cardFramer().feed(framedCard(judge, id, 8, int(next)));
        const QByteArray last = framedCard(5, id, 8, int(next));
        const int judgedBefore = Judged().JudgedList.rowCount();
        state.ResumeTiming();
        j.cardFramer().feed(last);
        state.PauseTiming();
        if (Judged().JudgedList.rowCount() != judgedBefore + 1) state.SkipWithError("the student was not posted");
        if (backup && !App().waitForBackup(60000)) state.SkipWithError("the backup did not end");
        state.ResumeTiming();
    }
    App().AutoSave = false;
    state.SetLabel(QStringLiteral("%1 judges, 8 lines, into %2 judged cards and results rows, re-sorted%3")
                       .arg(j.JudgeCount)
                       .arg(Judged().JudgedList.rowCount())
                       .arg(backup ? QStringLiteral(", backup started") : QString())
                       .toStdString());
}

namespace {

void BM_CardPathLastCardToPostedStudent(benchmark::State& state)
{
    HoldEventOfSize(FullEventSize());
    TimeCardPosted(state, false);
}
BENCHMARK(BM_CardPathLastCardToPostedStudent)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same with Relational Sort ticked: the posted category's places and keys are made before
// the re-sort (one category's cards, never the whole store's five sorts).
void BM_CardPathLastCardToPostedStudentRelational(benchmark::State& state)
{
    HoldEventOfSize(FullEventSize());
    Results().RelationalSort.setValue(true);
    Judged().RelationalSort();
    TimeCardPosted(state, false);
    Results().RelationalSort.setValue(false);
}
BENCHMARK(BM_CardPathLastCardToPostedStudentRelational)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_AcceptScoresIntoTheFullStore(benchmark::State& state)
{
    HoldEventOfSize(FullEventSize());
    JudgeWindow& j = Judge();
    const std::vector<QString> ids = plainIds();
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = ids[next++ % ids.size()];
        unjudge(id);
        j.ID.setText(id);
        j.Go.push();
        for (int judge = 1; judge <= j.JudgeCount; ++judge)
            for (int k = 0; k <= j.ScoreLines; ++k) j.Scores.setCell(k, GridCol::raw(judge), QString::number(1 + (judge + k + int(next)) % 50));
        state.ResumeTiming();
        j.AcceptScores.push();
    }
    state.SetLabel("check, totals, judged card, results row, counts, re-sort");
}
BENCHMARK(BM_AcceptScoresIntoTheFullStore)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ScoreAllOverTheRoster(benchmark::State& state)
{
    // Rosters of growing size, nothing judged: ScoreAll scores every record once.
    FullEventSize size;
    size.plainStudents = int(state.range(0)) * 6 / 9;
    size.linkGroups = int(state.range(0)) / 9;
    size.judged = false;
    for (auto _ : state) {
        state.PauseTiming();
        HoldEventOfSize(size);
        const int records = roster().rowCount();
        state.ResumeTiming();
        Judge().ScoreAll.push();
        state.counters["records"] = records;
    }
}
BENCHMARK(BM_ScoreAllOverTheRoster)->Arg(1000)->Arg(3000)->Arg(9000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
