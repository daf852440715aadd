// The schedule tools at an event's ceiling (every ID from 1001 to 9999 in use, 60 rooms, 1,000
// link groups of a primary and two secondary records), before judging has begun, as they must
// be to run: the completion pass that ends an import, the set-up's reschedule, both
// scrambles, times by roster order and hiding and listing each kind of linked record.

#include "BenchProgram.h"
#include "DaySteps.h"

#include "app/App.h"
#include "imports/Completion.h"
#include "platform/core/Clock.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"
#include "schedule/TimeBySequenceWindow.h"
#include "setup/SetupWindow.h"
#include "support/FullEvent.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// The full event without judged cards or results, and a seeded random source.
void unjudgedEvent()
{
    HoldFullEvent(false);
    static bool seeded = false;
    if (!seeded) SeedRandom(8);
    seeded = true;
}

void counters(benchmark::State& state)
{
    state.counters["records"] = double(Students().StudentList.rowCount());
    state.counters["groups"] = double(Links().Primary.rowCount());
}

} // namespace

// The roster in a fresh random order, as an import leaves it (rows appended in file order), so
// that the pass's sort has the whole work to do.
void TimeCompletionPass(benchmark::State& state)
{
    ListBox& roster = Students().StudentList;
    std::mt19937 rng(5);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> order(size_t(roster.rowCount()));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        roster.permuteRows(order);
        state.ResumeTiming();
        if (!CompleteImportedStudents(false)) state.SkipWithError("refused");
    }
    counters(state);
}

namespace {

void BM_CompletionPass(benchmark::State& state)
{
    unjudgedEvent();
    TimeCompletionPass(state);
}
BENCHMARK(BM_CompletionPass)->Unit(benchmark::kMillisecond);

void BM_Reschedule(benchmark::State& state)
{
    unjudgedEvent();
    for (auto _ : state) Setup().Reschedule();
    counters(state);
}
BENCHMARK(BM_Reschedule)->Unit(benchmark::kMillisecond);

void BM_ScrambleSchedule(benchmark::State& state)
{
    unjudgedEvent();
    for (auto _ : state) App().ScrambleSchedule();
    counters(state);
}
BENCHMARK(BM_ScrambleSchedule)->Unit(benchmark::kMillisecond);

void BM_ScrambleIDs(benchmark::State& state)
{
    unjudgedEvent();
    for (auto _ : state) Students().ScrambleStudentIDs();
    counters(state);
}
BENCHMARK(BM_ScrambleIDs)->Unit(benchmark::kMillisecond);

void BM_TimeBySequence(benchmark::State& state)
{
    unjudgedEvent();
    for (auto _ : state) TimeBySequence().AssignTimesMethod();
    counters(state);
}
BENCHMARK(BM_TimeBySequence)->Unit(benchmark::kMillisecond);

// One hide and one show of a kind per iteration.
void BM_HideAndShow(benchmark::State& state)
{
    unjudgedEvent();
    StudentsWindow& s = Students();
    PushButton& button = state.range(0) ? s.Secondaries : s.Primaries;
    for (auto _ : state) {
        button.push();
        button.push();
    }
    state.SetLabel(state.range(0) ? "secondary records" : "primary records");
    counters(state);
}
BENCHMARK(BM_HideAndShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
