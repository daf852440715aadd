// The event data file at full size: the writer and the reader of the whole event value, and as
// yardstick the bare decoding, splitting, joining and encoding of the same bytes.
//
// The value is built here directly (every ID from 1001 to 9999 in use, 60 judge rooms, every
// record judged) until the shared full-event generator of the tests' support folder offers
// the event as a value; then this builder gives way to it.

#include "formats/EventData.h"
#include "platform/core/Text.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 8999;      // IDs 1001 to 9999
constexpr int kRooms = 60;
constexpr int kRosterColumns = 14;  // ten fixed columns and four extra fields
constexpr int kJudgedColumns = 63;
constexpr int kResultsColumns = 8;
constexpr int kDirectors = 300;

DataCell cell(const QString& text, const QString& tag = QString())
{
    return DataCell{text, tag, false};
}

const EventData& fullEvent()
{
    static const EventData event = [] {
        static const char* const first[] = {"Anna", "Ben", "Chloe", "Daniel", "Elif",
                                            "Farid", "Grace", "Hiroshi", "Isabella", "Jonathan"};
        static const char* const last[] = {"Smith", "Okafor", "Nguyen", "Garcia", "Kowalski",
                                           "Andersson", "Martinez-Lopez", "Chen", "Brown", "Ito"};
        EventData e;
        e.App.AutoSave = true;
        e.CompanionFile.ServeDir = QStringLiteral("SPRING");
        e.CompanionFile.DirectorInput = std::array<DirectorInputRow, 4>{};
        e.CompanionFile.StudentInput = std::vector<StudentInputRow>{
            {"1", "Shirt", true}, {"2", "Make", false}, {"3", "Years", false}, {"4", "Teacher", true}};
        e.Setup.jc = kRooms;
        e.Setup.Groups.columns = 2;
        e.Setup.Groups.rows = {{cell("Event Name:"), cell("Spring Honors")},
                               {cell("Top Group:"), cell("Honor Band")},
                               {cell("Group 2:"), cell("Second Band")}};
        e.Setup.Category.columns = 10;
        e.Setup.Category.headings = {"JDG#", "SCR", "CATEGORY", "A", "Jgs", "D", "Reg", "Aud",
                                     "Honor Band", "Second Band"};
        for (int c = 0; c < kRooms; ++c) {
            DataRow row(10);
            row[0] = cell(QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0')));
            row[2] = cell(QStringLiteral("Category %1").arg(c));
            row[3].checked = true;
            row[4] = cell(QStringLiteral("3"));
            row[8] = cell(QStringLiteral("8-9,10"));
            e.Setup.Category.rows.push_back(row);
            e.Setup.Schedule.rows.push_back(DataRow(17, cell(QStringLiteral("9:00a"))));
            e.Setup.CategoryScoring.rows.push_back({cell(QStringLiteral("%1-Category %2").arg(c, 2, 10, QLatin1Char('0')).arg(c)),
                                                    cell(QStringLiteral("0"))});
        }
        e.Setup.Schedule.columns = 17;
        e.Setup.CategoryScoring.columns = 2;
        e.Setup.ScoreSets.resize(3);
        for (int d = 0; d < kDirectors; ++d) {
            DataRow row(15);
            row[0] = cell(first[d % 10]);
            row[1] = cell(last[d / 10 % 10]);
            row[2] = cell(QStringLiteral("School %1").arg(d));
            row[7] = cell(QStringLiteral("director%1@example.org").arg(d));
            e.Director.DirectorList.rows.push_back(row);
        }
        e.Director.DirectorList.columns = 15;
        e.Students.StudentList.columns = kRosterColumns;
        e.Judged.JudgedList.columns = kJudgedColumns;
        e.Results.rList.columns = kResultsColumns;
        for (int r = 0; r < kRecords; ++r) {
            const QString id = QString::number(1001 + r);
            const QString category = QStringLiteral("%1-Category %2").arg(r % kRooms, 2, 10, QLatin1Char('0')).arg(r % kRooms);
            DataRow row{cell(id, r % 10 == 0 ? QStringLiteral("Primary") : QString()), cell(first[r % 10]),
                        cell(last[r / 10 % 10]), cell(category), cell(QStringLiteral("School %1").arg(r % kDirectors)),
                        cell(QString::number(9 + r % 4)), cell(r % 3 ? "E" : ""),
                        cell(QStringLiteral("%1:%2a").arg(8 + r % 4).arg(r * 6 % 60, 2, 10, QLatin1Char('0'))),
                        cell(QStringLiteral("%1").arg(r / kRooms, 3, 10, QLatin1Char('0'))),
                        cell(QStringLiteral("%1").arg(r % kRooms + 1, 2, 10, QLatin1Char('0')))};
            while (int(row.size()) < kRosterColumns)
                row.push_back(cell(QStringLiteral("extra %1").arg(row.size())));
            e.Students.StudentList.rows.push_back(row);

            DataRow card{cell(id, category), cell(QStringLiteral("%1.50").arg(60 + r % 40), QStringLiteral("3")),
                         cell(QStringLiteral("3/7/2009 9:%1:00 AM").arg(r % 60, 2, 10, QLatin1Char('0')))};
            while (int(card.size()) < kJudgedColumns)
                card.push_back(cell(QString::number(card.size() % 11), card.size() % 12 == 0 ? QStringLiteral("45.5") : QString()));
            e.Judged.JudgedList.rows.push_back(card);

            e.Results.rList.rows.push_back({cell(QStringLiteral("%1-Honor Band").arg(r % 40 + 1)), cell(category), cell(id),
                                            cell(first[r % 10]), cell(last[r / 10 % 10]), cell(QStringLiteral("School-10")),
                                            cell(QStringLiteral("%1.50").arg(60 + r % 40)),
                                            cell(QStringLiteral("99*0080.50*010.00*009.00"), QStringLiteral("data"))});
        }
        e.Links.Primary = DataList{kRosterColumns, {}, {}};
        e.Links.Secondary = DataList{kRosterColumns, {}, {}};
        for (int r = 0; r < kRecords; r += 10)
            e.Links.Primary->rows.push_back(e.Students.StudentList.rows[size_t(r)]);
        e.Students.time.assign(kRooms + 1, std::vector<bool>(501, false));
        for (int r = 0; r < kRecords; ++r)
            e.Students.time[size_t(r % kRooms)][size_t(r / kRooms)] = true;
        return e;
    }();
    return event;
}

const QByteArray& fullEventBytes()
{
    static const QByteArray bytes = WriteEventData(fullEvent());
    return bytes;
}

void BM_EventDataWrite(benchmark::State& state)
{
    const EventData& e = fullEvent();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteEventData(e));
    state.SetBytesProcessed(state.iterations() * fullEventBytes().size());
}
BENCHMARK(BM_EventDataWrite)->Unit(benchmark::kMillisecond);

void BM_EventDataRead(benchmark::State& state)
{
    const QByteArray& bytes = fullEventBytes();
    for (auto _ : state) {
        EventRead r = ReadEventData(bytes);
        if (!r.ok())
            state.SkipWithError(r.error.toUtf8().constData());
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["lines"] = double(SplitLines(DecodeText(bytes)).size());
}
BENCHMARK(BM_EventDataRead)->Unit(benchmark::kMillisecond);

// The yardstick: what any reader of these bytes must do (decode and split them into lines) and
// what any writer must do (join lines and encode them), with nothing else.
void BM_EventDataYardstickReadSplit(benchmark::State& state)
{
    const QByteArray& bytes = fullEventBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitLines(DecodeText(bytes)));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_EventDataYardstickReadSplit)->Unit(benchmark::kMillisecond);

void BM_EventDataYardstickWrite(benchmark::State& state)
{
    const QStringList lines = SplitLines(DecodeText(fullEventBytes()));
    for (auto _ : state) {
        QString text;
        for (const QString& line : lines) {
            text.append(line);
            text.append(u'\n');
        }
        benchmark::DoNotOptimize(text.toUtf8());
    }
    state.SetBytesProcessed(state.iterations() * fullEventBytes().size());
}
BENCHMARK(BM_EventDataYardstickWrite)->Unit(benchmark::kMillisecond);

} // namespace
