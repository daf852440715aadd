#include "results/PrintResultsWindow.h"

#include "results/ResultsWindow.h"

#include <vector>

PrintResultsWindow::PrintResultsWindow()
    : DataWindow(QStringLiteral("PrintResults"), QStringLiteral("Print Results"), 500, 400, QStringLiteral("Print Results - "))
{
}

PrintResultsWindow& PrintResults() { return windowInstance<PrintResultsWindow>(); }

void PrintResultsWindow::SortResults()
{
    ListBox& results = Results().rList;
    std::vector<QString> keys;
    keys.reserve(size_t(results.rowCount()));
    for (int r = 0; r < results.rowCount(); ++r) keys.push_back(results.cell(r, ResultsCol::SortString));
    results.sortByKeys(keys, true);
}
