/*
 * Shows a three-column table of head counts that ends in a total. LoadList does the work: it
 * empties the list, copies the active categories from the set-up window, has the roster window
 * count its students and appends TOTAL. Opening and activating both call it, so no row outlives a
 * rebuild. The paint handler relies on TOTAL being the last row.
 */
#include "scoring/StatisticsWindow.h"

#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"

#include <QPainter>

#include <algorithm>

namespace {
// Wide enough for the headings and a category's name at the list's size; the percentages
// keep the counts' columns as wide as their headings.
constexpr int kWidth = 260;
constexpr int kHeight = 279;
constexpr int kButtonRow = 26;  // the strip below the list that holds the Hide button
const QColor kTotalColour(0xFF, 0x66, 0x66);
const QColor kBandColour(0xBE, 0xFF, 0xBE);
} // namespace

StatisticsWindow::StatisticsWindow()
    : DataWindow(QStringLiteral("Statistics"), QStringLiteral("Statistics"), kWidth, kHeight, QString()),
      StatsList(this, QStringLiteral("StatsList")),
      HideStatistics(this, QStringLiteral("HideStatistics"), 6, kHeight - kButtonRow + 3, 60, 20, QStringLiteral("Hide"))
{
    setFrameOffers(true, false);
    setCloseBox(false);
    StatsList.setColumnCount(3);
    StatsList.setHeadingsFromText(QStringLiteral("Category\tRegistered\tAuditioned"));
    StatsList.setColumnWidths(QStringLiteral("40%,30%,30%"));
    StatsList.setFont(QStringLiteral("System"), 10);
    QFont small = HideStatistics.font();
    small.setPointSize(9);
    HideStatistics.setFont(small);
    StatsList.CellBackgroundPaint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return StatsList_CellBackgroundPaint(g, row, column, cell);
    };
    HideStatistics.Action = [this] { hide(); };
    keepToBottom({&HideStatistics}, false);
    // The list has had no bounds so far; calling the handler once lays it out for the opening
    // size, without waiting for a resize.
    Event_Resized(kWidth, kHeight);
}

void StatisticsWindow::Event_Open() { LoadList(); }

void StatisticsWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    LoadList();
}

void StatisticsWindow::Event_Resized(int width, int height)
{
    DataWindow::Event_Resized(width, height);
    // Both sizes have a floor, so the list cannot get a zero or negative extent: the opening
    // height of 279 leaves 279 - 26 = 253, while a height of 30 is raised to 46 and leaves 20.
    StatsList.setBounds(0, 0, std::max(width, 60), std::max(height, kButtonRow + 20) - kButtonRow);
}

void StatisticsWindow::LoadList(int auditioned)
{
    StatsList.deleteAllRows();
    for (int c = StatsCol::Category; c <= StatsCol::Auditioned; ++c) StatsList.setColumnAlignment(c, Align::Right);
    const ListBox& category = Setup().Category;
    for (int r = 0; r < category.rowCount(); ++r)
        if (category.cellCheck(r, CategoryCol::Active))
            StatsList.addRow({category.cell(r, CategoryCol::Name), category.cell(r, CategoryCol::Registered),
                              category.cell(r, CategoryCol::Auditioned)});
    // This has to come before TOTAL is added, because that row copies the text of CountBox.
    Students().CalculateStudentCountBox();
    // Each student once: a linked student's secondary results rows are his extra cards.
    if (auditioned < 0) {
        const ListBox& results = Results().rList;
        auditioned = 0;
        for (int r = 0; r < results.rowCount(); ++r)
            if (!IsSecondaryRecord(results, r)) ++auditioned;
    }
    StatsList.addRow({QStringLiteral("TOTAL"), Students().CountBox.text(), QString::number(auditioned)});
}

bool StatisticsWindow::StatsList_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    (void)column;
    // The empty space below the rows keeps the list's own background.
    if (row >= StatsList.rowCount() || StatsList.selected(row)) return false;
    // The last row is tested first, so TOTAL keeps its colour even when its index divides by
    // three: with three categories it is row 3. Otherwise rows 0, 3, 6 and so on get the band.
    const QColor colour = row == StatsList.rowCount() - 1 ? kTotalColour : row % 3 == 0 ? kBandColour : QColor(Qt::white);
    g.fillRect(cell, colour);
    return true;
}

StatisticsWindow& Statistics() { return windowInstance<StatisticsWindow>(); }
