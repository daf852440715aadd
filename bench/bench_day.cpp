// The day's bulk steps on the generated full event (every ID from 1001 to 9999 in use, 60
// rooms, 5 judges, all judged) and on one a tenth of its size (the same set-up, a tenth of
// the students and schools), each step timed by the same function as its own benchmark
// (DaySteps.h). Named "Day/<size>/<step>"; scripts/day-figures runs them and prints each step
// beside its yardstick and its aim.

#include "BenchProgram.h"
#include "DaySteps.h"

#include "app/App.h"
#include "roster/StudentsWindow.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

FullEventSize daySize(bool full, bool judged)
{
    FullEventSize size;
    if (!full) {
        size.directors /= 10;
        size.plainStudents = (size.plainStudents + 1) / 10;
        size.linkGroups /= 10;
    }
    size.judged = judged;
    return size;
}

benchmark::internal::Benchmark* step(bool full, const std::string& name, bool judged,
                                     std::function<void(benchmark::State&)> time)
{
    const std::string title = std::string("Day/") + (full ? "full/" : "tenth/") + name;
    return benchmark::RegisterBenchmark(title.c_str(),
                                        [full, judged, time](benchmark::State& state) {
                                            HoldEvent(daySize(full, judged));
                                            SettleEventLoop();
                                            state.counters["records"] = Students().StudentList.rowCount();
                                            time(state);
                                        })
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(true);
}

// Each size's steps in an order that builds each event once: the two that need an event not
// yet judged, then the rest; the steps that change the event come last in their group.
void registerSize(bool full)
{
    step(full, "completion", false, TimeCompletionPass);
#ifdef TESSIVAR_TEST_DATA
    step(full, "download+process", false, [](benchmark::State& s) { TimeRemoteDownload(s, true); })
        ->UseManualTime()
        ->Iterations(1);
#endif
    step(full, "save", true, TimeEventSave);
    step(full, "backup", true, TimeEventBackup);
    step(full, "open", true, TimeEventOpen);
    step(full, "yardstick-read", true, TimeEventFileYardstickRead);
    step(full, "yardstick-write", true, TimeEventFileYardstickWrite);
    step(full, "ranking", true, [](benchmark::State& s) { TimeArrangeResults(s, 0); });
    step(full, "column-fit", true, [](benchmark::State& s) {
        ListBox& roster = Students().StudentList;
        for (auto _ : s) {
            App().columnize(roster);
            benchmark::DoNotOptimize(roster.columnWidths());
        }
    });
    step(full, "find", true, TimeRosterFind);
#ifdef TESSIVAR_TEST_DATA
    step(full, "mail-run", true, TimeSendRun)->Iterations(1)->UseRealTime();
#endif
    // Each pass takes a student's results away and posts his card again: the event keeps its
    // shape, so it is kept for the repetitions.
    step(full, "card-posted", true, [](benchmark::State& s) { TimeCardPosted(s, true); })->Iterations(30);
}

const bool registered = [] {
    registerSize(false);
    registerSize(true);
    return true;
}();

} // namespace
