#pragma once
// Getting a printer for a printout and ending its job, with the organiser told plainly when
// there is no printer or the printer failed (a cancelled dialog is no failure: nothing is said).

#include "platform/Printers.h"
#include "platform/PrintQueues.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

// The printer dialog; nothing when cancelled or when no printer could be had (then said, with
// `unprinted` after the reason: "The list has not been printed."). The dialog asks the print
// system for its printers on the sending thread (see PrintDialogWindow), so that one that does
// not answer never holds the screen.
std::unique_ptr<PageGraphics> AskForPrinter(const QString& unprinted, PageRangeChoice range = PageRangeChoice::NotOffered,
                                            PrinterUse use = PrinterUse::OnePrintout);
// The printer chosen last for receipts, without a dialog; nothing (and said) when there is none.
std::unique_ptr<PageGraphics> CurrentPrinter(const QString& unprinted);
// Ends the job, and sends a job for a print queue from a thread of its own, so that a print
// system that does not answer never holds the screen: `then` hears on the event loop whether the
// job went through, once the print system has answered (at once for a file, or a job that failed
// before it was sent); never once `context` has gone. A job that failed (the printer or file
// failed, the print system refused the job or did not answer in time, when the job may have
// been taken all the same) is said, with `unprinted` after the reason. A job that went through
// into a paused queue is noted: every printout says so, as its pages do not come out, except
// inside a run of receipts (see PrintRun). A job refused by a queue that is full while it prints
// is not said inside a run that waits for it (see PrintRun). With `pausedNote` LeftToCaller, a
// job into a paused queue outside a run is not noted here: `then` reads PageGraphics::noteText().
// A job written to a file that the disk did not confirm it keeps went through: its note says so,
// and is always said.
enum class PausedNote { Said, LeftToCaller };
void FinishPrintJobLater(std::unique_ptr<PageGraphics> g, const QString& unprinted, QObject* context,
                         std::function<void(PageGraphics&, bool ok)> then, PausedNote pausedNote = PausedNote::Said);
// Jobs handed to the sending thread and not answered yet.
int PrintJobsBeingSent();
// The print system did not answer the last question put to it (a job sent, the jobs followed):
// it is asked again in the background until it answers.
bool PrintSystemSilent();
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
    // A run is in progress.
    static bool running();

    // The run waits for a queue that is full while it prints and sends the job again (see
    // PageGraphics::queueFull()): such a refusal is not said.
    void waitForFullQueues() { waitsForFull_ = true; }
    static bool waitsForFullQueues();

private:
    PrintRun* outer_;
    QStringList said_;
    bool waitsForFull_ = false;
};

class PrintLookout;
struct LookAnswer;
class QThread;

// Jobs that print queues took and may not have printed yet, each with what it carries (for the
// receipts: the students it printed, with whether it set their receipt printed mark). What a
// job carries counts as printed only while the job may still print or once the print system
// reports it printed: a job cancelled or aborted in its queue, or one the print system no
// longer knows (a queue removed purges its jobs; one set up again under the same name knows
// none of the old ones), gives back what it carried as lost; a job the print system stopped
// (it waits for someone, and never goes on by itself) is given back at once as well, and
// followed on: should it print after all, that is said too. The print system is asked often
// while any job is followed, so that a job printed just before its queue goes is known as
// printed (the print system forgets a removed queue's finished jobs with it), and a job dropped
// is learnt as soon as possible, whether or not anything else is printed.
//
// Every question goes to the print system from a thread of its own, with its own connection and
// a limit on each answer: a print system that takes a request and never answers holds nothing
// but that thread. The answers come back on the event loop, where the jobs are kept.
class QueuedJobs {
public:
    QueuedJobs();
    ~QueuedJobs();
    QueuedJobs(const QueuedJobs&) = delete;
    QueuedJobs& operator=(const QueuedJobs&) = delete;

    // What a job carries: a student printed by it, the print (one student's pages sent together)
    // the page belongs to, and whether the print set his mark (else it is a reprint).
    struct Carried {
        QString id;
        int print = 0;
        bool marks = false;
        friend bool operator==(const Carried&, const Carried&) = default;
    };
    // The job, when it went to a print queue (nothing for a file, or a job that did not go).
    void follow(const PageGraphics& job, const std::vector<Carried>& carries);
    // A job known by its queue, number and identity (one sent before the program last stopped):
    // it counts as ours only while the print system shows that job under that number. One whose
    // identity the print system never gave is known by the job-name it was sent under, or, sent
    // by an earlier version without one, by when it was sent and taken (on PrintClockMs, 0 when
    // not known), as in the program that sent it.
    void follow(const QString& queue, int number, const QString& identity, const std::vector<Carried>& carries,
                qint64 sentAtMs = 0, qint64 takenAtMs = 0, const QString& name = QString());
    // What went with jobs that will not print, by queue.
    struct Lost {
        QString queue;
        std::vector<Carried> carried;
        bool queueGone = false;  // the queue itself is gone (else its jobs were dropped)
        bool stopped = false;    // the print system stopped the jobs; they may print if resumed
    };
    // Who takes the lost: called from the event loop with what has been learnt lost; it answers
    // false when it cannot take them now, and they are offered again at the next answer.
    void whenLost(std::function<bool(const std::vector<Lost>&)> take) { take_ = std::move(take); }
    // Who hears of jobs once said stopped that have now ended: printed after all, or not.
    void whenStoppedEnded(std::function<bool(const std::vector<Carried>&, bool printed)> take)
    {
        stoppedEnded_ = std::move(take);
    }
    // Who hears that the print system has stopped answering (a sentence) or answers again
    // (empty).
    void whenSilence(std::function<void(const QString&)> tell) { silence_ = std::move(tell); }
    // Who hears that the jobs followed changed (to keep them beside the event): a job added
    // (`added`), or jobs that ended (printed or not; no longer followed), or the identity of a
    // job learnt (neither).
    struct Followed;
    void whenChanged(std::function<void(const Followed* added, const std::vector<Followed>& ended)> changed)
    {
        changed_ = std::move(changed);
    }

    // Asks about every followed job as soon as the print system answers the one before.
    void lookNow();
    // Asks a queue's state and how many jobs it has not finished; the answer comes back on the
    // event loop (and not at all once this object has gone).
    void askQueue(const QString& queue, std::function<void(const PrintQueueState&, qsizetype unfinished)> answer);
    // Some job is followed, or something lost waits to be taken.
    bool following() const { return !jobs_.empty() || !lost_.empty(); }
    // A question is with the print system, not answered yet.
    bool asking() const { return looking_ || queueAsks_ > 0; }
    // The print system did not answer the last question in time.
    bool silent() const { return silent_; }

    // The jobs followed now, to keep beside the event.
    struct Followed {
        QString queue;
        int number = 0;
        QString identity;  // see JobIdentity; empty until the print system has said it
        std::vector<Carried> carries;
        qint64 sentAtMs = 0;   // when its sending began (PrintClockMs; 0: not known)
        qint64 takenAtMs = 0;  // when the print system gave it its number (PrintClockMs)
        QString name;          // the job-name it was sent under (see MarkedJobName); empty: not known
    };
    std::vector<Followed> followed() const;
    // A followed job as one line of text, kept across a restart: its queue, its number, the IDs
    // whose marks it set, its identity, the IDs it printed again without setting their marks
    // (left out, with `reprints` false), and, while the print system has not given its identity,
    // when it was sent and taken, by the computer's clock, and the job-name it was sent under.
    // Empty when it carries no such ID.
    static QString keptLine(const Followed& job, bool reprints = true);
    // A kept line read back (an earlier version's too): its times on this run's PrintClockMs, and
    // each carried ID with print 0. Nothing when the line names no job.
    static std::optional<Followed> fromKeptLine(const QString& line);
    // Forgets every job (another event is opened: the jobs stay in the file kept beside their
    // own event); answers on them still on their way are of no more use.
    void forget();

    // How often the print system is asked while a job is followed.
    static constexpr int kLookMs = 500;
    // How long an answer may take before the print system counts as not answering.
    static void setAnswerLimit(int ms);
    static int answerLimit();

private:
    struct Job {
        Followed sent;
        bool saidStopped = false;
    };
    void follow(Followed job);
    void look();
    void looked(const LookAnswer& answer);
    void heard(bool silent);
    void offer();
    std::vector<Job> jobs_;
    std::vector<Lost> lost_;
    std::vector<std::pair<std::vector<Carried>, bool>> ended_;
    std::function<bool(const std::vector<Lost>&)> take_;
    std::function<bool(const std::vector<Carried>&, bool)> stoppedEnded_;
    std::function<void(const QString&)> silence_;
    std::function<void(const Followed*, const std::vector<Followed>&)> changed_;
    bool looking_ = false;
    bool offering_ = false;
    bool again_ = false;
    bool silent_ = false;
    int queueAsks_ = 0;
    QTimer timer_;
    QObject* home_;          // on the event loop: where the answers arrive
    QThread* thread_;
    PrintLookout* lookout_;  // lives on thread_
    std::shared_ptr<PrintRequestsStop> requests_;  // the thread's, to cut short at the end
};
