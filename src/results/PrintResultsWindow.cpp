#include "results/PrintResultsWindow.h"

PrintResultsWindow::PrintResultsWindow()
    : DataWindow(QStringLiteral("PrintResults"), QStringLiteral("Print Results"), 500, 400, QStringLiteral("Print Results - "))
{
}

PrintResultsWindow& PrintResults() { return windowInstance<PrintResultsWindow>(); }
