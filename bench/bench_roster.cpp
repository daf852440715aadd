// The roster at an event's ceiling (every ID from 1001 to 9999 in use, 60 rooms, all judged):
// sorts by each keyed heading, the full recount, an add and an edit through the dialog,
// deleting a linked student, relinking every group, a find over the whole roster and the
// export with directors.

#include "BenchProgram.h"
#include "DaySteps.h"

#include "app/App.h"
#include "imports/ImportFromEmailsWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Clock.h"
#include "roster/AddRecordWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "support/FullEvent.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// One full event for the whole run, built when the first benchmark needs it. The benchmarks
// that change it run last: deleting, then adding (which first frees the highest IDs).
void fullEvent()
{
    HoldFullEvent(true);
}

ListBox& roster() { return Students().StudentList; }

// The roster in a fresh random order, so that every sort has the whole work to do.
void shuffle(std::mt19937& rng)
{
    std::vector<int> order(size_t(roster().rowCount()));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    roster().permuteRows(order);
}

void BM_SortByHeading(benchmark::State& state)
{
    fullEvent();
    const int column = int(state.range(0));
    const int variant = int(state.range(1));
    StudentsWindow& s = Students();
    // Jdg is pressed as the completion pass presses it: without the question.
    ImportFromEmails().NoSortWindow.setValue(column == StudentCol::Jdg);
    s.Sort.setText(variant ? QStringLiteral("Schedule") : QStringLiteral("Alphabetical"));
    s.RemoveDps.setValue(column == StudentCol::LastName && variant);
    std::mt19937 rng(7);
    for (auto _ : state) {
        state.PauseTiming();
        shuffle(rng);
        state.ResumeTiming();
        s.SortRosterBy(column);
    }
    s.RemoveDps.setValue(false);
    ImportFromEmails().NoSortWindow.setValue(false);
    state.SetLabel(roster().heading(column).toStdString() + (variant ? " (2nd form)" : ""));
}
BENCHMARK(BM_SortByHeading)
    ->Args({StudentCol::LastName, 0})
    ->Args({StudentCol::LastName, 1})
    ->Args({StudentCol::Category, 0})
    ->Args({StudentCol::School, 0})
    ->Args({StudentCol::EL, 0})
    ->Args({StudentCol::Time, 0})
    ->Args({StudentCol::Jdg, 0})
    ->Args({StudentCol::Jdg, 1})
    ->Unit(benchmark::kMillisecond);

void BM_FullRecount(benchmark::State& state)
{
    fullEvent();
    for (auto _ : state) Students().UpdateRegAudCounts();
}
BENCHMARK(BM_FullRecount)->Unit(benchmark::kMillisecond);

} // namespace

void TimeRosterFind(benchmark::State& state)
{
    StudentsWindow& s = Students();
    // A text no row holds: the find reads every cell of every row.
    s.FindThis.setText(QStringLiteral("no such student"));
    for (auto _ : state) {
        s.StartRow.setText(QString());
        s.PushButton1_Action();
    }
}

namespace {

void BM_FindNextOverTheRoster(benchmark::State& state)
{
    fullEvent();
    TimeRosterFind(state);
}
BENCHMARK(BM_FindNextOverTheRoster)->Unit(benchmark::kMillisecond);

void BM_ExportWithDirectors(benchmark::State& state)
{
    fullEvent();
    for (auto _ : state) Students().TextFileSave_Action();
}
BENCHMARK(BM_ExportWithDirectors)->Unit(benchmark::kMillisecond);

void BM_HandleAllLinks(benchmark::State& state)
{
    fullEvent();
    LinksWindow& links = Links();
    for (auto _ : state) {
        state.PauseTiming();
        // As a rebuild meets the roster: no secondary record listed, no link tag left.
        std::vector<char> drop(size_t(roster().rowCount()), 0);
        for (int r = 0; r < roster().rowCount(); ++r) drop[size_t(r)] = IsSecondaryRecord(roster(), r);
        roster().removeRows(drop);
        for (int r = 0; r < roster().rowCount(); ++r)
            if (!RecordKind(roster(), r).isEmpty()) ClearLinkTags(roster(), r);
        AddRecordWindow& d = AddRecord();
        d.hide();
        state.ResumeTiming();
        d.HandleAllLinks();
        state.PauseTiming();
        d.close();
        state.ResumeTiming();
    }
    state.counters["groups"] = double(links.Primary.rowCount());
}
BENCHMARK(BM_HandleAllLinks)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EditThroughTheDialog(benchmark::State& state)
{
    fullEvent();
    StudentsWindow& s = Students();
    // Scored students are not edited: a hundred plain students lose their results first.
    static QStringList editable;
    if (editable.isEmpty()) {
        for (int r = roster().rowCount() / 2; editable.size() < 100; ++r)
            if (RecordKind(roster(), r).isEmpty()) editable << roster().cell(r, StudentCol::ID);
        App().DeleteStudentAllRecords(editable, 2);
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One of them, his first name corrected.
        const QString id = editable[n++ % editable.size()];
        int row = 0;
        while (roster().cell(row, StudentCol::ID) != id) ++row;
        roster().setListIndex(row);
        s.ChangeStudent_Action();
        AddRecordWindow& d = AddRecord();
        d.Input.setCell(0, InputCol::Value, QStringLiteral("Corrected %1").arg(n));
        state.ResumeTiming();
        d.AddEm(true);
        state.PauseTiming();
        d.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_DeleteALinkedStudent(benchmark::State& state)
{
    fullEvent();
    for (auto _ : state) {
        state.PauseTiming();
        int row = 0;
        while (row < roster().rowCount() && !IsPrimaryRecord(roster(), row)) ++row;
        roster().setListIndex(row);
        state.ResumeTiming();
        Students().Delete_Action();
    }
    state.counters["groups left"] = double(Links().Primary.rowCount());
}
BENCHMARK(BM_DeleteALinkedStudent)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_AddThroughTheDialog(benchmark::State& state)
{
    fullEvent();
    // Room for new IDs: the students of the last link groups (the highest IDs) leave first.
    static bool freed = false;
    if (!freed) {
        freed = true;
        std::vector<std::pair<int, QString>> secondaries;  // ID, link key
        for (int r = 0; r < roster().rowCount(); ++r)
            if (IsSecondaryRecord(roster(), r))
                secondaries.emplace_back(roster().cell(r, StudentCol::ID).toInt(), LinkKey(roster(), r));
        std::sort(secondaries.begin(), secondaries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList ids;
        for (size_t k = 0; k < secondaries.size() && ids.size() < 150; ++k)
            ids << QString::number(secondaries[k].first) << secondaries[k].second;
        ids.removeDuplicates();
        App().DeleteStudentAllRecords(ids, 0);
    }
    StudentsWindow& s = Students();
    const int before = roster().rowCount();
    for (auto _ : state) {
        state.PauseTiming();
        s.Add_Action();
        AddRecordWindow& d = AddRecord();
        d.Input.setCell(0, InputCol::Value, QStringLiteral("New"));
        d.Input.setCell(1, InputCol::Value, QStringLiteral("Student"));
        d.Input.setCell(2, InputCol::Value, QStringLiteral("10"));
        d.Categories.setListIndex(d.Categories.listCount() - 1);
        d.Schools.setListIndex(0);
        state.ResumeTiming();
        d.AddEm(false);
        state.PauseTiming();
        d.close();
        state.ResumeTiming();
    }
    state.counters["added"] = double(roster().rowCount() - before);
}
BENCHMARK(BM_AddThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
