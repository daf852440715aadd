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
    if (g.end()) {
        // Said once while it lasts: a batch into a paused queue gets one note, not one a page;
        // a job that finds the queue running again makes the next pause worth a word.
        static QString lastNote;
        const QString note = g.noteText();
        if (!note.isEmpty() && note != lastNote) MsgBox(note, MsgIcon::Note);
        lastNote = note;
        return true;
    }
    tell(g.errorText(), unprinted);
    return false;
}
