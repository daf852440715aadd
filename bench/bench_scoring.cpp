// Scoring at an event's ceiling (every ID from 1001 to 9999 in use, every record judged through
// the station): re-totalling every stored card, a relational run over the whole store, one
// score adjustment carried into the results, and the judge totals export.

#include "BenchProgram.h"

#include "judging/JudgeWindow.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/AdjustScoreWindow.h"
#include "scoring/JudgedWindow.h"
#include "scoring/Rescoring.h"

#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// The first plain student of the roster.
QString plainId()
{
    const ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (RecordKind(roster, r).isEmpty()) return roster.cell(r, StudentCol::ID);
    return {};
}

void BM_ReScoreAll(benchmark::State& state)
{
    HoldEventOfSize(FullEventSize());
    const int cards = Judged().JudgedList.rowCount();
    for (auto _ : state) {
        // The run goes through a copy of the cards and builds the results apart, put in place at its end.
        Judge().ReScoreAll(QStringLiteral("recalculated"), std::make_unique<RescoreLists>(),
                           QStringLiteral("Re-Score All"), QString(), QStringLiteral("Re-Score All"), nullptr);
        // The run goes on from the event loop, a share of the cards a turn.
        while (Judge().rescoreRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (Judged().JudgedList.rowCount() != cards) state.SkipWithError("re-totalling changed the number of cards");
    state.counters["cards"] = cards;
}
BENCHMARK(BM_ReScoreAll)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RelationalRun(benchmark::State& state)
{
    HoldEventOfSize(FullEventSize());
    Results().RelationalSort.setValue(true);
    for (auto _ : state) Judged().RelationalSort();
    Results().RelationalSort.setValue(false);
    state.counters["cards"] = Judged().JudgedList.rowCount();
}
BENCHMARK(BM_RelationalRun)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AdjustOneStudent(benchmark::State& state)
{
    HoldEventOfSize(FullEventSize());
    JudgeWindow& j = Judge();
    // The student's stored card on screen (the found-scores box keeps it).
    j.ID.setText(plainId());
    j.Go.push();
    AdjustScoreWindow& dialog = AdjustScore();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Adjustment::LoadAdjustmentValuesFromJudged();
        dialog.AdjustmentNumber.setText(QString::number(1 + n++ % 5));
        state.ResumeTiming();
        dialog.FinishedButton();
    }
    state.SetLabel("stored on the card, shown, written into the results, re-ranked");
}
BENCHMARK(BM_AdjustOneStudent)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_JudgeTotalsExport(benchmark::State& state)
{
    HoldEventOfSize(FullEventSize());
    const QString file = QDir(BenchHome()).filePath(QStringLiteral("Judge totals.txt"));
    SetBenchSavePath(file);
    for (auto _ : state) Judged().SaveAsTextFile_Action();
    if (!QFileInfo::exists(file)) state.SkipWithError("no file written");
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_JudgeTotalsExport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
