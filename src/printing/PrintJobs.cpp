#include "printing/PrintJobs.h"

#include "platform/Dialogs.h"

namespace {

void tell(const QString& reason, const QString& unprinted)
{
    if (!reason.isEmpty()) MsgBox(reason + QLatin1Char(' ') + unprinted, MsgIcon::Caution);
}

} // namespace

std::unique_ptr<PageGraphics> AskForPrinter(const QString& unprinted, PageRangeChoice range)
{
    std::unique_ptr<PageGraphics> g = Printers().printerDialog(range);
    if (!g) tell(Printers().errorText(), unprinted);
    return g;
}

std::unique_ptr<PageGraphics> CurrentPrinter(const QString& unprinted)
{
    std::unique_ptr<PageGraphics> g = Printers().currentPrinter();
    if (!g) tell(Printers().errorText(), unprinted);
    return g;
}

bool FinishPrintJob(PageGraphics& g, const QString& unprinted)
{
    if (g.end()) return true;
    tell(g.errorText(), unprinted);
    return false;
}
