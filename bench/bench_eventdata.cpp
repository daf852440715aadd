// The event data file at an event's ceiling (the generator's full event: every ID from 1001 to
// 9999 in use, 60 rooms, all judged): the copy of the windows that a backup takes on the GUI
// thread, the layout and the reading of the value, a whole File > Save and a whole File > Open,
// and as yardstick the bare reading, decoding and splitting of the same file, and the bare
// joining, encoding and writing of its lines.

#include "BenchProgram.h"
#include "DaySteps.h"

#include "app/App.h"
#include "datafile/EventFile.h"
#include "datafile/EventMapping.h"
#include "formats/EventData.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

QHash<int, QByteArray>& savedEvents()
{
    static QHash<int, QByteArray> events;
    return events;
}

// The held event's own file, named after its number of records.
QString eventFile()
{
    return QDir(BenchHome()).filePath(QStringLiteral("Event %1.tvd").arg(Students().StudentList.rowCount()));
}

// The held event, saved once so that the open and the yardsticks have its file.
const QByteArray& savedEvent()
{
    const int records = Students().StudentList.rowCount();
    if (!savedEvents().contains(records)) {
        SetBenchSavePath(eventFile());
        App().SaveAll();
        savedEvents().insert(records, ReadFileBytes(eventFile()).value_or(QByteArray()));
    }
    return savedEvents()[records];
}

// What a backup takes on the GUI thread: the settings, and every list's rows shared.
void BM_EventSnapshot(benchmark::State& state)
{
    HoldFullEvent(true);
    for (auto _ : state) benchmark::DoNotOptimize(TakeSnapshot());
}
BENCHMARK(BM_EventSnapshot)->Unit(benchmark::kMillisecond);

// What the backup's worker then makes of it, before laying it out.
void BM_EventSnapshotToValue(benchmark::State& state)
{
    HoldFullEvent(true);
    const EventSnapshot snapshot = TakeSnapshot();
    for (auto _ : state) benchmark::DoNotOptimize(EventFromSnapshot(snapshot));
}
BENCHMARK(BM_EventSnapshotToValue)->Unit(benchmark::kMillisecond);

// The first change of a list after a snapshot, while the backup still holds it: the list's rows
// are copied then (once), not at the snapshot.
void BM_EventFirstChangeAfterSnapshot(benchmark::State& state)
{
    HoldFullEvent(true);
    ListBox& judged = Judged().JudgedList;
    for (auto _ : state) {
        state.PauseTiming();
        EventSnapshot snapshot = TakeSnapshot();
        state.ResumeTiming();
        judged.setCell(0, JudgedCol::Score, judged.cell(0, JudgedCol::Score));
    }
}
BENCHMARK(BM_EventFirstChangeAfterSnapshot)->Unit(benchmark::kMillisecond);

void BM_EventDataWrite(benchmark::State& state)
{
    HoldFullEvent(true);
    const EventData e = GatherEvent();
    for (auto _ : state) benchmark::DoNotOptimize(WriteEventData(e));
    state.SetBytesProcessed(state.iterations() * savedEvent().size());
}
BENCHMARK(BM_EventDataWrite)->Unit(benchmark::kMillisecond);

void BM_EventDataRead(benchmark::State& state)
{
    HoldFullEvent(true);
    const QByteArray& bytes = savedEvent();
    for (auto _ : state) {
        EventRead r = ReadEventData(bytes);
        if (!r.ok()) state.SkipWithError(r.error.toUtf8().constData());
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["lines"] = double(SplitLines(DecodeText(bytes)).size());
}
BENCHMARK(BM_EventDataRead)->Unit(benchmark::kMillisecond);

} // namespace

// File > Save: the copy, the layout, the file written whole, the recent files and file dates.
void TimeEventSave(benchmark::State& state)
{
    savedEvent();
    SetBenchSavePath(eventFile());
    for (auto _ : state)
        if (App().SaveAll() != SaveOutcome::Saved) state.SkipWithError("the save failed");
    state.SetBytesProcessed(state.iterations() * savedEvent().size());
}

// File > Open of the saved event: the file read, the event cleared, every window filled and
// the closing steps after the results.
void TimeEventOpen(benchmark::State& state)
{
    const QString file = eventFile();
    const qsizetype bytes = savedEvent().size();
    for (auto _ : state) {
        App().FileToOpen = file;
        App().OpenAll();
        // What the open left for the event loop (the closed windows deleted, the new ones laid
        // out) is done before the organiser sees the event: part of the open's time.
        SettleEventLoop();
    }
    if (App().CurrentFile != file) state.SkipWithError("the open failed");
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The yardsticks: what any reader of the file must do (read, decode and split it into lines)
// and what any writer must do (join the lines, encode them and write the file whole). The write
// is a plain one, the file's bytes handed to the system and synced to the disk, the least that a
// save said done must cost: the save and the backup add their safety (the note, the copy taking
// the file's name) and the event's layout to it, and the ratio shows what those cost.
void TimeEventFileYardstickRead(benchmark::State& state)
{
    savedEvent();
    const QString file = eventFile();
    for (auto _ : state) benchmark::DoNotOptimize(SplitLines(DecodeText(ReadFileBytes(file).value())));
    state.SetBytesProcessed(state.iterations() * savedEvent().size());
}

void TimeEventFileYardstickWrite(benchmark::State& state)
{
    const QStringList lines = SplitLines(DecodeText(savedEvent()));
    const QString file = QDir(BenchHome()).filePath(QStringLiteral("Yardstick.tvd"));
    for (auto _ : state) {
        // The join sizes the text once: the least a writer of these lines must do.
        const QString text = lines.join(u'\n') + u'\n';
        const QByteArray bytes = text.toUtf8();
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
            out.write(bytes) != bytes.size() || ::fdatasync(out.handle()) != 0)
            state.SkipWithError("the write failed");
    }
    state.SetBytesProcessed(state.iterations() * savedEvent().size());
}

void TimeEventBackup(benchmark::State& state)
{
    savedEvent();
    for (auto _ : state)
        if (WriteEventFile(SaveKind::Backup) != SaveOutcome::Saved) state.SkipWithError("the backup failed");
    state.SetBytesProcessed(state.iterations() * savedEvent().size());
}

namespace {

// The file's steps on the full event.
template <void (*Time)(benchmark::State&)>
void onFullEvent(benchmark::State& state)
{
    HoldFullEvent(true);
    Time(state);
}
BENCHMARK(onFullEvent<TimeEventSave>)->Name("BM_EventSave")->Unit(benchmark::kMillisecond);
BENCHMARK(onFullEvent<TimeEventBackup>)->Name("BM_EventBackup")->Unit(benchmark::kMillisecond);
BENCHMARK(onFullEvent<TimeEventOpen>)->Name("BM_EventOpen")->Unit(benchmark::kMillisecond);
BENCHMARK(onFullEvent<TimeEventFileYardstickRead>)->Name("BM_EventFileYardstickRead")->Unit(benchmark::kMillisecond);
BENCHMARK(onFullEvent<TimeEventFileYardstickWrite>)->Name("BM_EventFileYardstickWrite")->Unit(benchmark::kMillisecond);

} // namespace
