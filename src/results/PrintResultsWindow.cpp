#include "results/PrintResultsWindow.h"

#include "results/ResultsWindow.h"
#include "scoring/JudgedWindow.h"

PrintResultsWindow::PrintResultsWindow()
    : DataWindow(QStringLiteral("PrintResults"), QStringLiteral("Print Results"), 500, 400, QStringLiteral("Print Results - "))
{
}

void PrintResultsWindow::SortResults()
{
    ListBox& list = Results().rList;
    list.setColumnSortDirection(ResultsCol::SortString, -1);
    list.setSortedColumn(ResultsCol::SortString);
    list.sort();
}

void PrintResultsWindow::ArrangeResults()
{
    if (Results().RelationalSort.value()) Judged().RelationalSort();
    SortResults();
}

PrintResultsWindow& PrintResults() { return windowInstance<PrintResultsWindow>(); }
