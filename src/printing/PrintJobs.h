#pragma once
// Getting a printer for a printout and ending its job, with the organiser told plainly when
// there is no printer or the printer failed (a cancelled dialog is no failure: nothing is said).

#include "platform/Printers.h"

#include <memory>

// The printer dialog; nothing when cancelled or when no printer could be had (then said, with
// `unprinted` after the reason: "The list has not been printed.").
std::unique_ptr<PageGraphics> AskForPrinter(const QString& unprinted, PageRangeChoice range = PageRangeChoice::NotOffered);
// The printer chosen last, without a dialog; nothing (and said) when there is none.
std::unique_ptr<PageGraphics> CurrentPrinter(const QString& unprinted);
// Ends the job; false (and said) when the printer or file failed or the print system refused
// the job. A job that went through into a paused queue is noted.
bool FinishPrintJob(PageGraphics& g, const QString& unprinted);
