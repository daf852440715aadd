#include "printing/PrintJobs.h"

#include "platform/Dialogs.h"

namespace {

void tell(const QString& reason, const QString& unprinted)
{
    if (!reason.isEmpty()) MsgBox(reason + QLatin1Char(' ') + unprinted, MsgIcon::Caution);
}

} // namespace

std::unique_ptr<PageGraphics> AskForPrinter(const QString& unprinted, PageRangeChoice range, PrinterUse use)
{
    std::unique_ptr<PageGraphics> g = Printers().printerDialog(range, use);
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
    if (g.end()) {
        const QString note = g.noteText();
        if (!note.isEmpty() && PrintRun::firstTime(note)) MsgBox(note, MsgIcon::Note);
        return true;
    }
    tell(g.errorText(), unprinted);
    return false;
}

namespace {

PrintRun*& currentRun()
{
    static PrintRun* run = nullptr;
    return run;
}

} // namespace

PrintRun::PrintRun() : outer_(currentRun())
{
    currentRun() = this;
}

PrintRun::~PrintRun()
{
    currentRun() = outer_;
}

bool PrintRun::firstTime(const QString& note)
{
    PrintRun* run = currentRun();
    if (!run) return true;
    if (run->said_.contains(note)) return false;
    run->said_ << note;
    return true;
}
