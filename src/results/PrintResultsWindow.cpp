#include "results/PrintResultsWindow.h"

#include "results/ResultsWindow.h"
#include "scoring/JudgedWindow.h"

#include <vector>

PrintResultsWindow::PrintResultsWindow()
    : DataWindow(QStringLiteral("PrintResults"), QStringLiteral("Print Results"), 500, 400, QStringLiteral("Print Results - "))
{
}

void PrintResultsWindow::ArrangeResults()
{
    if (Results().RelationalSort.value()) Judged().RelationalSort();
    SortResults();
}

PrintResultsWindow& PrintResults() { return windowInstance<PrintResultsWindow>(); }

void PrintResultsWindow::SortResults()
{
    ListBox& results = Results().rList;
    std::vector<QString> keys;
    keys.reserve(size_t(results.rowCount()));
    // In relational mode the ranking key column compares the relational ranking keys.
    for (int r = 0; r < results.rowCount(); ++r) keys.push_back(Results().rList_SortKey(r, ResultsCol::SortString));
    results.sortByKeys(keys, true);
}
