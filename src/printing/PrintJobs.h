#pragma once
// Getting a printer for a printout and ending its job, with the organiser told plainly when
// there is no printer or the printer failed (a cancelled dialog is no failure: nothing is said).

#include "platform/Printers.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

#include <functional>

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
// its pages do not come out, except inside a run of receipts (see PrintRun). A job refused by a
// queue that is full while it prints is not said inside a run that waits for it (see PrintRun).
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

    // The run waits for a queue that is full while it prints and sends the job again (see
    // PageGraphics::queueFull()): such a refusal is not said.
    void waitForFullQueues() { waitsForFull_ = true; }
    static bool waitsForFullQueues();

private:
    PrintRun* outer_;
    QStringList said_;
    bool waitsForFull_ = false;
};

// Jobs that print queues took and may not have printed yet, each with what it carries (for the
// receipts: the students whose receipt printed mark the job set). What a job carries counts as
// printed only while the job may still print or once the print system reports it printed: a job
// cancelled or aborted in its queue, or one the print system no longer knows (a queue removed
// purges its jobs; one set up again under the same name knows none of the old ones), gives back
// what it carried as lost. The print system is asked from the event loop, often while any job is
// followed, so that a job printed just before its queue goes is known as printed (the print
// system forgets a removed queue's finished jobs with it), and a job dropped is learnt as soon
// as possible, whether or not anything else is printed.
class QueuedJobs {
public:
    QueuedJobs();
    ~QueuedJobs();
    QueuedJobs(const QueuedJobs&) = delete;
    QueuedJobs& operator=(const QueuedJobs&) = delete;
    // The job, when it went to a print queue (nothing for a file, or a job that did not go).
    void follow(const PageGraphics& job, const QStringList& carries);
    // What went with jobs that will not print, by queue.
    struct Lost {
        QString queue;
        QStringList carried;
        bool queueGone = false;  // the queue itself is gone (else its jobs were dropped)
    };
    // Who takes the lost: called from the event loop (or lookNow) with what has been learnt lost;
    // it answers false when it cannot take them now, and they are offered again at the next look.
    void whenLost(std::function<bool(const std::vector<Lost>&)> take) { take_ = std::move(take); }
    // Asks about every followed job now, as the timer does: the print system's answer on each
    // is learnt before anything new is sent (a full print system makes room for a new job by
    // forgetting its oldest finished ones).
    void lookNow();
    // Some job is followed, or something lost waits to be taken.
    bool following() const { return !jobs_.empty() || !lost_.empty(); }
    // How often the print system is asked while a job is followed.
    static constexpr int kLookMs = 500;

private:
    struct Job {
        QString queue;
        int number;
        QStringList carries;
    };
    void look();
    // Reads the print system's reports on the jobs it finished since the last read, by job
    // number (true: printed), from the watch started with the first job followed (none when the
    // print system gave none: then its answer on each job is all there is).
    void readReports();
    QHash<int, bool> reported_;
    std::vector<Job> jobs_;
    int watch_ = 0;
    int nextReport_ = 1;
    std::vector<Lost> lost_;
    std::function<bool(const std::vector<Lost>&)> take_;
    bool looking_ = false;
    QTimer timer_;
};
