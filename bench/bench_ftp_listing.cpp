// Both listing readers over a 100,000-line listing that mixes every form: Unix
// lines with times and years, Windows directory and file lines, bracketed-rights
// lines, links and totals. Reported in lines per second (items_per_second).

#include "ftp/FTPListing.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 100000;

// Builds the lines once, at the first call, which both benchmarks make before their timed loops.
// The form follows i % 8, so each of the eight appears 12,500 times, evenly interleaved.
const QStringList& mixedLines()
{
    static const QStringList lines = [] {
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        QStringList out;
        out.reserve(kLines);
        for (int i = 0; i < kLines; ++i) {
            const char* month = months[i % 12];
            // Stays within 1 to 28, so the day exists in every month.
            const int day = 1 + i % 28;
            switch (i % 8) {
            case 0:
                out << QStringLiteral("-rw-r--r--   1 event    event    %1 %2 %3 %4:%5 school %6.tvr")
                           .arg(1000 + i, 8).arg(QLatin1String(month)).arg(day, 2)
                           .arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))
                           .arg(i);
                break;
            case 1:
                out << QStringLiteral("drwxr-xr-x   2 event    event        4096 %1 %2  %3 folder %4")
                           .arg(QLatin1String(month)).arg(day, 2).arg(2000 + i % 25).arg(i);
                break;
            case 2:
                out << QStringLiteral("07-%1-09  02:15PM       <DIR>          Spring Entries %2")
                           .arg(day, 2, 10, QLatin1Char('0')).arg(i);
                break;
            case 3:
                out << QStringLiteral("07-%1-09  11:05AM             %2 entries %3.txt")
                           .arg(day, 2, 10, QLatin1Char('0')).arg(100 + i, 8).arg(i);
                break;
            case 4:
                // The file name holds two spaces in a row, so splitting the line at runs of spaces
                // would lose part of the name.
                out << QStringLiteral("- [RWCEAFMS] owner         %1 %2 %3 18:53    results  %4.txt")
                           .arg(20480 + i, 10).arg(QLatin1String(month))
                           .arg(day, 2, 10, QLatin1Char('0')).arg(i);
                break;
            case 5:
                // The name column holds both the link and its target, parted by an arrow.
                out << QStringLiteral("lrwxrwxrwx   1 event    event          11 %1 %2 11:11 current -> school %3.tvr")
                           .arg(QLatin1String(month)).arg(day, 2).arg(i);
                break;
            case 6:
                out << QStringLiteral("-rw-r--r--   1 jun      May      %1 %2 %3  2019 Jan minutes %4.txt")
                           .arg(512 + i, 8).arg(QLatin1String(month)).arg(day, 2).arg(i);
                break;
            default:
                out << QStringLiteral("total %1").arg(i);
                break;
            }
        }
        return out;
    }();
    return lines;
}

void BM_ParseDirListLine(benchmark::State& state)
{
    const QStringList& lines = mixedLines();
    for (auto _ : state) {
        // Adding up the sizes and handing the sum to DoNotOptimize keeps the compiler from
        // dropping the parsing as unused work.
        qint64 sizes = 0;
        for (const QString& line : lines)
            sizes += ParseDirListLine(line).Size;
        benchmark::DoNotOptimize(sizes);
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ParseDirListLine)->Unit(benchmark::kMillisecond);

void BM_ParseDirectoryList(benchmark::State& state)
{
    const QStringList& lines = mixedLines();
    // Joined once outside the timing; the added line end closes the last line like the others.
    const QString listing = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    for (auto _ : state) {
        // A fresh list with just the one folder is made in every pass, so entries from an earlier
        // pass can't add to the work of a later one; making it is a small part of the timed work.
        FTPDirectoryList nodes;
        nodes.Append(FTPDirectoryClass(QStringLiteral("/DataArea/Spring"), QString()));
        const DirectoryListResult r =
            ParseDirectoryList(listing, false, QStringLiteral("/DataArea/Spring"), nodes, 0);
        benchmark::DoNotOptimize(r.FilesAdded + r.SubDirectoriesAdded);
    }
    // Counts lines read, not entries added, so the totals lines count too and the rate can be set
    // beside that of the single-line reader.
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ParseDirectoryList)->Unit(benchmark::kMillisecond);

} // namespace
