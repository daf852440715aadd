// The roster tools at an event's ceiling: duplicate removal on a roster whose second half
// repeats its first, renumbering every ID with the secondary records hidden, the "All"
// no-show list with half the students judged and its printout to PDF, and the counts per
// school for 300 directors.

#include "BenchProgram.h"

#include "platform/Printers.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "rostertools/NoShowsWindow.h"
#include "rostertools/RegCountsWindow.h"
#include "rostertools/RemoveDuplicatesWindow.h"
#include "rostertools/RenumberStudentsWindow.h"
#include "schedule/LinksWindow.h"
#include "support/FullEvent.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <memory>
#include <vector>

namespace {

void counters(benchmark::State& state)
{
    state.counters["records"] = double(Students().StudentList.rowCount());
    state.counters["groups"] = double(Links().Primary.rowCount());
}

std::vector<ListModel::Row> copyRows(const ListModel& list)
{
    const ListModel::Rows rows = list.sharedRows();
    return std::vector<ListModel::Row>(rows.begin(), rows.end());
}

// Every ID from 1001 to 9999 in use; the second half of the students registered again (a file
// imported twice), linked groups included.
void BM_RemoveDuplicates(benchmark::State& state)
{
    FullEventSize size;
    size.judged = false;
    size.repeatHalf = true;
    HoldEventOfSize(size);
    ListBox& roster = Students().StudentList;
    const auto rosterRows = copyRows(roster);
    const auto primaryRows = copyRows(Links().Primary);
    const auto secondaryRows = copyRows(Links().Secondary);
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        roster.replaceRows(rosterRows);
        Links().Primary.replaceRows(primaryRows);
        Links().Secondary.replaceRows(secondaryRows);
        RemoveDuplicatesWindow& w = RemoveDuplicates();
        state.ResumeTiming();
        w.RemoveDups();
        state.PauseTiming();
        removed = w.removed();
        w.close();
        state.ResumeTiming();
    }
    state.counters["removed"] = removed;
    counters(state);
}
BENCHMARK(BM_RemoveDuplicates)->Unit(benchmark::kMillisecond);

// The whole event renumbered from 1001, secondary records hidden (numbered after the roster).
void BM_RenumberIDs(benchmark::State& state)
{
    HoldFullEvent(false);
    StudentsWindow& s = Students();
    s.Secondaries.push();
    RenumberStudentsWindow& w = RenumberStudents();
    for (auto _ : state) {
        w.show();
        w.BeginWith.setText(QStringLiteral("1001"));
        w.Renumber_Action();
    }
    s.Secondaries.push();
    counters(state);
}
BENCHMARK(BM_RenumberIDs)->Unit(benchmark::kMillisecond);

void halfJudged()
{
    static bool held = false;
    if (held) return;
    held = true;
    FullEventSize size;
    size.judgedEvery = 2;
    HoldEventOfSize(size);
}

void BM_NoShowsAll(benchmark::State& state)
{
    halfJudged();
    NoShowsWindow& w = NoShows();
    w.CatList.setListIndex(0);
    for (auto _ : state) w.CatList_Change();
    state.counters["missing"] = w.Missing.rowCount();
    state.counters["results"] = Results().rList.rowCount();
    w.close();
}
BENCHMARK(BM_NoShowsAll)->Unit(benchmark::kMillisecond);

// The printer dialog answered with a PDF file.
class PdfPrinters : public PrinterProvider {
public:
    std::unique_ptr<PageGraphics> printerDialog(PageRangeChoice, PrinterUse) override
    {
        return PdfFileGraphics(BenchHome() + QStringLiteral("/noshows.pdf"));
    }
    std::unique_ptr<PageGraphics> currentPrinter() override
    {
        return printerDialog(PageRangeChoice::NotOffered, PrinterUse::Receipts);
    }
    QString errorText() const override { return {}; }
};

void BM_NoShowsToPdf(benchmark::State& state)
{
    halfJudged();
    NoShowsWindow& w = NoShows();
    w.CatList.setListIndex(0);
    auto previous = SetPrinterProvider(std::make_unique<PdfPrinters>());
    for (auto _ : state) w.PrintListbox();
    SetPrinterProvider(std::move(previous));
    state.counters["rows"] = w.Missing.rowCount();
    w.close();
}
BENCHMARK(BM_NoShowsToPdf)->Unit(benchmark::kMillisecond);

void BM_RegistrationCounts(benchmark::State& state)
{
    HoldFullEvent(false);
    RegCountsWindow& w = RegCounts();
    for (auto _ : state) w.CountRegistrants();
    state.counters["schools"] = w.RCounts.rowCount();
    counters(state);
    w.close();
}
BENCHMARK(BM_RegistrationCounts)->Unit(benchmark::kMillisecond);

} // namespace
