// Ranking and seating at an event's ceiling (every ID from 1001 to 9999 judged): the full
// ranking in its three modes, the re-sort after one posted card, deleting a linked student
// everywhere, the grade filter with half the rows held, the export with both joins, and the
// Results window's activation and selection change (both fit the columns).

#include "BenchProgram.h"
#include "DaySteps.h"

#include "app/App.h"
#include "results/FilterResultsWindow.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "setup/SetupWindow.h"

#include <benchmark/benchmark.h>

namespace {

ListBox& results() { return Results().rList; }

// Every category's group counts: "12" and "12", or the top group for grades 9 and 10 only.
void setGroupCounts(bool gradeRestricted)
{
    ListBox& cat = Setup().Category;
    for (int r = 0; r < cat.rowCount(); ++r)
        cat.setCell(r, CategoryCol::FirstGroup, gradeRestricted ? QStringLiteral("12-9,10") : QStringLiteral("12"));
}

} // namespace

void TimeArrangeResults(benchmark::State& state, int mode)
{
    setGroupCounts(mode == 1);
    Results().RelationalSort.setValue(mode == 2);
    for (auto _ : state) PrintResults().ArrangeResults();
    Results().RelationalSort.setValue(false);
    setGroupCounts(false);
    state.counters["rows"] = results().rowCount();
}

namespace {

// 0 plain, 1 grade-restricted, 2 relational.
void BM_ArrangeResults(benchmark::State& state)
{
    HoldFullEvent(true);
    TimeArrangeResults(state, int(state.range(0)));
}
BENCHMARK(BM_ArrangeResults)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SortResultsAfterOneNewRow(benchmark::State& state)
{
    HoldFullEvent(true);
    PrintResults().ArrangeResults();
    for (auto _ : state) {
        state.PauseTiming();
        // A posted card's row arrives at the end with a key of its own.
        const ListModel::Row row = results().rowData(results().rowCount() / 2);
        results().addRow();
        const int r = results().lastIndex();
        for (int c = 0; c < results().columnCount(); ++c) results().setCell(r, c, row[size_t(c)].text);
        results().setCell(r, ResultsCol::ID, QStringLiteral("X"));
        state.ResumeTiming();
        PrintResults().SortResults();
        state.PauseTiming();
        for (int i = 0; i < results().rowCount(); ++i)
            if (results().cell(i, ResultsCol::ID) == QLatin1String("X")) results().removeRow(i);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortResultsAfterOneNewRow)->Unit(benchmark::kMillisecond);

// Each pass deletes another linked student, his whole link group, from every list.
void BM_DeleteLinkedStudentAll(benchmark::State& state)
{
    HoldEventOfSize(FullEventSize());
    int from = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int row = -1;
        for (int r = from; r < results().rowCount() && row < 0; ++r)
            if (!ListModel::tagText(results().cellTag(r, ResultsTag::Kind)).isEmpty()) row = r;
        from = std::max(row, 0);
        results().setListIndex(row);
        state.ResumeTiming();
        Results().DeleteStudent(QStringLiteral("All"));
    }
}
BENCHMARK(BM_DeleteLinkedStudentAll)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_FilterStartAndEnd(benchmark::State& state)
{
    HoldFullEvent(true);
    Results().show();
    const int before = results().rowCount();
    int held = 0;
    for (auto _ : state) {
        FilterResultsWindow& f = FilterResults();
        f.show();
        f.GradesToTrans.setText(QStringLiteral("9,10"));
        f.ActivateFilter.push();
        held = before - results().rowCount();
        f.close();
    }
    state.counters["held"] = held;
}
BENCHMARK(BM_FilterStartAndEnd)->Unit(benchmark::kMillisecond);

void BM_ExportBothJoins(benchmark::State& state)
{
    HoldFullEvent(true);
    SetBenchSavePath(BenchHome() + QStringLiteral("/results.txt"));
    for (auto _ : state) Results().TextFileSaveAll.push();
}
BENCHMARK(BM_ExportBothJoins)->Unit(benchmark::kMillisecond);

void BM_ActivationAndSelectionChange(benchmark::State& state)
{
    HoldFullEvent(true);
    const bool activation = state.range(0) == 0;
    int r = 0;
    for (auto _ : state) {
        if (activation)
            Results().Event_Activate();
        else
            results().setListIndex(r++ % results().rowCount());
    }
}
BENCHMARK(BM_ActivationAndSelectionChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
