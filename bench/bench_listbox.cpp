// The list box at full size: 10,000 rows by 30 columns, filled, fitted, searched and sorted.

#include "app/App.h"
#include "platform/ListBox.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 30;

// Cell texts like those of a roster: IDs, names, category references, schools, grades,
// times, and a few longer fields; made once so that the benchmarks time the list alone.
const std::vector<QStringList>& rowTexts()
{
    static const std::vector<QStringList> rows = [] {
        static const char* const first[] = {"Anna", "Ben", "Chloe", "Daniel", "Elif", "Farid",
                                            "Grace", "Hiroshi", "Isabella", "Jonathan"};
        static const char* const last[] = {"Smith", "Okafor", "Nguyen", "Garcia", "Kowalski",
                                           "Andersson", "Martinez-Lopez", "Chen", "Brown", "Ito"};
        static const char* const school[] = {"Lincoln High School", "Westview Middle",
                                             "St. Mary's Academy", "Riverside Junior High",
                                             "Oak Park Conservatory of Music"};
        std::vector<QStringList> out;
        out.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            QStringList cells;
            cells << QString::number(1000 + r) << first[r % 10] << last[(r / 10) % 10]
                  << QStringLiteral("%1-Category %2").arg(r % 60, 2, 10, QLatin1Char('0')).arg(r % 60)
                  << school[r % 5] << QString::number(6 + r % 7) << (r % 3 ? "E" : "")
                  << QStringLiteral("%1:%2a").arg(8 + r % 4).arg((r * 15) % 60, 2, 10, QLatin1Char('0'))
                  << QString::number(r % 500) << QString::number(1 + r % 60);
            while (cells.size() < kColumns)
                cells << QStringLiteral("field %1 of row %2").arg(cells.size()).arg(r);
            out.push_back(cells);
        }
        return out;
    }();
    return rows;
}

void fill(ListModel& list)
{
    list.setColumnCount(kColumns);
    for (const QStringList& cells : rowTexts()) list.addRow(cells);
}

ListBox& filledList()
{
    static ListBox* list = [] {
        auto* l = new ListBox(nullptr, QStringLiteral("BenchList"));
        fill(*l);
        QStringList headings;
        for (int c = 0; c < kColumns; ++c) headings << QStringLiteral("Heading %1").arg(c);
        l->setHeadings(headings);
        return l;
    }();
    return *list;
}

void BM_FillModelOnly(benchmark::State& state)
{
    rowTexts();
    for (auto _ : state) {
        ListBox list;
        fill(list);
        benchmark::DoNotOptimize(list.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_FillModelOnly)->Unit(benchmark::kMillisecond);

void BM_FillWithView(benchmark::State& state)
{
    rowTexts();
    QWidget window;
    window.resize(900, 600);
    for (auto _ : state) {
        ListBox list(&window, QStringLiteral("Shown"));
        list.setBounds(0, 0, 880, 580);
        fill(list);
        benchmark::DoNotOptimize(list.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_FillWithView)->Unit(benchmark::kMillisecond);

// Column fitting as the program does it after every fill: App.columnize.
void BM_Columnize(benchmark::State& state)
{
    ListBox& list = filledList();
    for (auto _ : state) {
        App().columnize(list);
        benchmark::DoNotOptimize(list.columnWidths());
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_Columnize)->Unit(benchmark::kMillisecond);

// App.Search for a text that no cell holds: every cell of every row looked at once.
void BM_SearchNoMatch(benchmark::State& state)
{
    ListBox& list = filledList();
    const QString find = QStringLiteral("ZZ-NOWHERE");
    for (auto _ : state) {
        QString next = App().Search(QString(), find, list);
        benchmark::DoNotOptimize(next);
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_SearchNoMatch)->Unit(benchmark::kMillisecond);

// A heading press on the category column: keys built, stable sort, rows permuted.
void BM_SortByColumn(benchmark::State& state)
{
    ListBox& list = filledList();
    list.setSortedColumn(3);
    int direction = 1;
    for (auto _ : state) {
        direction = -direction;  // alternate, so that every pass really reorders
        list.setColumnSortDirection(3, direction);
        list.sort();
        benchmark::DoNotOptimize(list.cell(0, 3));
    }
}
BENCHMARK(BM_SortByColumn)->Unit(benchmark::kMillisecond);

}  // namespace
