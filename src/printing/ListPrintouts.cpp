#include "printing/ListPrintouts.h"

#include "formats/CategoryReference.h"
#include "platform/ListBox.h"
#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "printing/PrintJobs.h"
#include "printing/PrintLayout.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"

#include <algorithm>

namespace {

const QString kListFont = QStringLiteral("Times New Roman");

// A page holds the rows of its printable height less 84 points (672 points of lines on Letter,
// portrait), less five lines for the header and headings; never fewer than one row, the line
// after the headings (a page too short for it is said as too small, nothing drawn off it).
int pageLimit(int lineHeight, double pageHeight)
{
    return std::max(0, WholePoints(pageHeight - 84) / std::max(1, lineHeight) - 5);
}

// Widths of the columns first..last: the widest of the heading and every cell, every row.
std::vector<int> columnWidths(PageGraphics& g, const ListModel& list, int first, int last)
{
    std::vector<int> w;
    for (int c = first; c <= last; ++c) {
        int widest = WholeWidth(g, list.heading(c));
        for (int r = 0; r < list.rowCount(); ++r) widest = std::max(widest, WholeWidth(g, list.cell(r, c)));
        w.push_back(widest);
    }
    return w;
}

QString categoryName(const ListModel& results, int row)
{
    return CategoryNameOf(results.cell(row, ResultsCol::Category));
}

} // namespace

bool ResultsFilter::skips(const ListModel& results, int row) const
{
    if (!CiEquals(category, QStringLiteral("All")) && !CiEquals(categoryName(results, row), category)) return true;
    return seatedOnly && results.cell(row, ResultsCol::Group).isEmpty();
}

void DrawListPrintout(PageGraphics& g, const ListPrintout& p)
{
    const ListModel& list = *p.list;
    const double W = g.pageWidth();
    g.setFont(kListFont);
    SetPlainStyle(g, 8);
    const int h = g.textHeight();
    const int P = pageLimit(h, g.pageHeight());

    // Columns as wide as their widest texts; a block too wide for the page has its widest columns
    // narrowed (their texts cut), never below their headings, so that every column stays on it.
    const int n = p.last - p.first + 1;
    std::vector<int> headingWidths;
    for (int c = p.first; c <= p.last; ++c) headingWidths.push_back(WholeWidth(g, list.heading(c)));
    const std::vector<int> width =
        FitColumnWidths(columnWidths(g, list, p.first, p.last), headingWidths, WholePoints(W) - 10 * std::max(0, n - 1));
    std::vector<int> x(size_t(std::max(0, n)), 0);
    int T = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) x[size_t(i)] = x[size_t(i - 1)] + width[size_t(i - 1)] + 10;
        T += width[size_t(i)] + 10;
    }
    // The block, its trailing gap included, is centred; one that fills the page starts at its
    // left edge.
    const int offset = std::max(0, int(std::trunc((W - T) / 2)));
    for (int& xi : x) xi += offset;
    const auto right = [&](int c) {
        return std::find(p.rightAligned.begin(), p.rightAligned.end(), c) != p.rightAligned.end();
    };

    const QString when = QStringLiteral("    ") + LongDate(p.stamp.date()) + QStringLiteral("  ") + ShortTime(p.stamp);
    int page = 1;
    const auto header = [&] {
        g.setBold(true);
        const QString rest = page == 1 ? when : QStringLiteral(" - Page ") + QString::number(page) + when;
        g.drawText(PageHeading(g, p.eventName, rest, W - 50), 50, 40);
        g.setBold(false);
    };
    const auto headings = [&] {
        g.setUnderline(true);
        for (int i = 0; i < n; ++i) g.drawText(list.heading(p.first + i), x[size_t(i)], 60);
        g.setUnderline(false);
    };
    header();
    headings();

    const int judgeColumn = StudentCol::Jdg;
    QString judge = list.rowCount() > 0 && p.judgeBreaks ? list.cell(0, judgeColumn) : QString();
    int k = 0;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (p.skip && p.skip(r)) continue;
        if (p.judgeBreaks && !CiEquals(list.cell(r, judgeColumn), judge)) {
            // Each judge room on pages of its own, under the header line alone.
            judge = list.cell(r, judgeColumn);
            g.nextPage();
            k = 0;
            ++page;
            header();
        }
        const double y = 80 + k * h;
        for (int i = 0; i < n; ++i)
            DrawInColumn(g, list.cell(r, p.first + i), x[size_t(i)], width[size_t(i)], y, right(p.first + i));
        if (++k > P) {
            g.nextPage();
            k = 0;
            ++page;
            header();
            headings();
        }
    }
}

void PrintListPrintout(const ListPrintout& p)
{
    const QString unprinted = QStringLiteral("The list has not been printed.");
    std::unique_ptr<PageGraphics> g = AskForPrinter(unprinted);
    if (!g) return;
    DrawListPrintout(*g, p);
    FinishPrintJobLater(std::move(g), unprinted, nullptr, {});
}

void DrawPosting(PageGraphics& g, const PostingPrintout& p)
{
    const ListModel& list = *p.results;
    const double W = g.pageWidth();
    g.setFont(kListFont);
    SetPlainStyle(g, 14);
    const int h = g.textHeight();
    const int P = pageLimit(h, g.pageHeight());
    // Names and schools as wide as their widest texts; when they would run past the page, the
    // widest are narrowed and their texts cut.
    const int readable = ReadableColumnWidth(g);
    const std::vector<int> w = FitColumnWidths(columnWidths(g, list, ResultsCol::FirstName, ResultsCol::School),
                                               {readable, readable, readable}, WholePoints(W) - 72 - 2 * 15);
    const int x3 = 72;
    const int x4 = x3 + w[0] + 15;
    const int x5 = x4 + w[1] + 15;

    int page = 1;
    const auto header = [&] {
        g.setBold(true);
        g.setUnderline(true);
        const QString date = page == 1 ? LongDate(p.stamp.date()) : ShortDate(p.stamp.date());
        const QString rest = (page == 1 ? QString() : QStringLiteral(" - Page ") + QString::number(page)) +
                             QStringLiteral("    ") + date + QStringLiteral("  ") + ShortTime(p.stamp);
        g.drawText(PageHeading(g, p.eventName, rest, W - 36), 36, 40);
        g.setBold(false);
        g.setUnderline(false);
    };
    header();

    const ResultsFilter filter{p.category, true};
    QString current;
    int k = 0;
    int place = 0;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (filter.skips(list, r)) continue;
        const QString heading = list.cell(r, ResultsCol::Group).mid(4) + QStringLiteral(" - ") + categoryName(list, r);
        if (!CiEquals(heading, current)) {
            if (k != 0) ++k;  // a blank line between groups
            current = heading;
            g.setBold(true);
            DrawInColumn(g, heading, 36, WholePoints(W) - 36 - 1, 80 + k * h);
            g.setBold(false);
            ++k;
            place = 0;
        }
        const double y = 80 + k * h;
        const QString number = QString::number(++place) + QStringLiteral(". ");
        g.drawText(number + ElidedToWidth(g, list.cell(r, ResultsCol::FirstName), w[0]), x3 - WholeWidth(g, number), y);
        DrawInColumn(g, list.cell(r, ResultsCol::LastName), x4, w[1], y);
        DrawInColumn(g, list.cell(r, ResultsCol::School), x5, w[2], y);
        if (++k > P) {
            g.nextPage();
            k = 0;
            ++page;
            header();
        }
    }
}

void PrintPosting(const PostingPrintout& p)
{
    const QString unprinted = QStringLiteral("The posting has not been printed.");
    std::unique_ptr<PageGraphics> g = AskForPrinter(unprinted);
    if (!g) return;
    DrawPosting(*g, p);
    FinishPrintJobLater(std::move(g), unprinted, nullptr, {});
}
