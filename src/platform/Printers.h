#pragma once
// Where printouts get their page graphics: the printer dialog, or the printer chosen last
// without a dialog. The program's provider uses its own print dialog and the system's printers;
// tests put their own in its place (a PDF file per job, or a recording of every drawing).

#include "platform/PageGraphics.h"

#include <QString>
#include <memory>

// Whether the printer dialog lets the user choose a page range. Only printouts that honour
// the range offer it; the others print every page.
enum class PageRangeChoice { NotOffered, Offered };

// Whose printer a dialog chooses. The receipts keep theirs: the printer or file chosen in a
// receipt's dialog is where the receipts that follow go without a dialog (currentPrinter). Any
// other printout's choice serves that printout alone and never changes where receipts go.
enum class PrinterUse { OnePrintout, Receipts };

class PrinterProvider {
public:
    virtual ~PrinterProvider() = default;

    // Shows the printer dialog, opened on the default page set-up, over the window it comes from.
    // Page graphics for the printer chosen, with the page range chosen (everything when none
    // was, or none was offered); nothing when the user cancelled or the printer cannot be
    // used, in which case errorText() is empty after a cancel and says why otherwise.
    virtual std::unique_ptr<PageGraphics> printerDialog(PageRangeChoice range = PageRangeChoice::NotOffered,
                                                        PrinterUse use = PrinterUse::OnePrintout) = 0;
    // Page graphics for the printer chosen last in a receipt's dialog (the system's default
    // printer before any), without a dialog and for every page; nothing when there is none or
    // it cannot be used (errorText() says why). A file chosen there gets a new file of its own
    // name, numbered, for every job.
    virtual std::unique_ptr<PageGraphics> currentPrinter() = 0;
    // Why the last call gave no page graphics; empty when the user cancelled.
    virtual QString errorText() const = 0;
    // Whether the last call gave none because the printer chosen is gone (the queue was
    // removed, or the print system is no longer there): the next job should ask again.
    virtual bool printerGone() const { return false; }
};

PrinterProvider& Printers();
// Replaces the provider (tests); returns the previous one. Passing null restores the system's.
std::unique_ptr<PrinterProvider> SetPrinterProvider(std::unique_ptr<PrinterProvider> p);
