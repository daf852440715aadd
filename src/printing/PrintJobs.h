#pragma once
// Getting a printer for a printout and ending its job, with the organiser told plainly when
// there is no printer or the printer failed (a cancelled dialog is no failure: nothing is said).

#include "platform/Printers.h"

#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

// The printer dialog; nothing when cancelled or when no printer could be had (then said, with
// `unprinted` after the reason: "The list has not been printed.").
std::unique_ptr<PageGraphics> AskForPrinter(const QString& unprinted, PageRangeChoice range = PageRangeChoice::NotOffered,
                                            PrinterUse use = PrinterUse::OnePrintout);
// The printer chosen last for receipts, without a dialog; nothing (and said) when there is none.
std::unique_ptr<PageGraphics> CurrentPrinter(const QString& unprinted);
// Ends the job; false (and said) when the printer or file failed or the print system refused
// the job. A job that went through into a paused queue is noted: every printout says so, as
// its pages do not come out, except inside a run of receipts (see PrintRun).
bool FinishPrintJob(PageGraphics& g, const QString& unprinted);

// A run of receipts printed as one (a batch, the receipt queue file), for as long as the object
// lives: a paused queue is said once for the whole run, not at every receipt of it.
class PrintRun {
public:
    PrintRun();
    ~PrintRun();
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;

    // Whether the note has not yet been given in the run in progress (and from now on has);
    // always true outside a run.
    static bool firstTime(const QString& note);

private:
    PrintRun* outer_;
    QStringList said_;
};

// Jobs that print queues took and may not have printed yet, each with what it carries (for the
// receipts: the students whose receipt printed mark the job set). A queue removed before it has
// printed its jobs drops them, and what they carried never comes out. So every such job is
// followed: the print system is asked now and then which are still to print, and the others are
// forgotten; once the program learns that a queue is gone, the jobs of it not known printed are
// given back as lost.
class QueuedJobs {
public:
    QueuedJobs();
    // The job, when it went to a print queue (nothing for a file, or a job that did not go).
    void follow(const PageGraphics& job, const QStringList& carries);
    // What went with a queue that is gone.
    struct Lost {
        QString queue;
        QStringList carried;
    };
    // Asks about every queue that has followed jobs: the jobs of a queue that is gone, unless the
    // print system still knows them as printed, are lost (and forgotten); those a queue has
    // finished are forgotten. A print system that does not answer keeps them all.
    std::vector<Lost> lostWithGoneQueues();
    bool following() const { return !jobs_.empty(); }

private:
    struct Job {
        QString queue;
        int number;
        QStringList carries;
    };
    void forgetFinished();
    std::vector<Job> jobs_;
    QTimer timer_;
};
