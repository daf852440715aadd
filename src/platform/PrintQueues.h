#pragma once
// The system's print queues, asked through the print system's own library (CUPS): whether a
// queue takes jobs now, and a job handed to it whole with the print system's answer. Qt's print
// engine sends a job and says nothing of either, so printing to a queue comes through here.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

struct PrintQueueState {
    QString error;                // the print system could not be asked; the rest is unknown
    bool gone = false;            // the print system answered that it has no such queue
    bool noPrintSystem = false;   // no print system answered at all (not running, unreachable)
    bool acceptingJobs = true;    // the queue takes new jobs (a rejecting queue refuses them)
    bool paused = false;          // the queue holds its jobs until it is resumed
    QString message;              // the queue's own words on its state ("Out of paper"), if any
    bool noAnswer = false;        // the print system took the request and gave no answer in time
};

// The state of the queue of that name (an instance after a "/" is the queue's).
PrintQueueState AskPrintQueue(const QString& queue);

// The jobs the queue has not finished yet (waiting, held or printing), by number. When the print
// system could not be asked (the queue gone included), `state` says why and the list is empty.
struct UnfinishedJobs {
    PrintQueueState state;
    QList<int> jobs;
    QList<int> stopped;  // of those, the ones the print system stopped (they wait for someone)
    QHash<int, QString> identities;  // each one's identity (see JobIdentity)
};
UnfinishedJobs AskUnfinishedJobs(const QString& queue);

// What became of a job the queue took, as the print system knows it now.
enum class JobFate {
    MayStillPrint,  // waiting, held, printing or stopped, in the queue it was sent to
    Printed,        // printed to its end
    Dropped,        // cancelled or aborted, or no such job in that queue any more: a queue removed
                    // purges its jobs (finished ones too), one set up again under the name knows
                    // none of the old ones
    NoAnswer        // the print system could not be asked
};
// With `identity` (see JobIdentity), a job known under that number with another identity is
// another's job (the print system gave the number again after it was started afresh): Dropped.
// `unknown`, when given, says the print system knows no job of that number at all.
// `seen`, when given, gets what the print system shows of the job it has under the number.
struct JobSeen {
    QString identity;  // see JobIdentity; empty when it gave none
    QString name;      // its job-name, as it was sent (see QueueJobAnswer::name)
    int ageSecs = -1;  // how long ago it was made, by the print system's own clock; -1 unknown
};
JobFate AskJobFate(const QString& queue, int job, const QString& identity = QString(), bool* unknown = nullptr,
                   JobSeen* seen = nullptr);

// The job-name a job is sent under: its title, then a mark of its own (the print system keeps the
// name with the job), by which a job the print system took without giving its identity is known
// as the one sent.
QString MarkedJobName(const QString& title);

// A steady clock in milliseconds, the same on every thread: what was sent before what.
qint64 PrintClockMs();

// What shows a job is the one that was sent, whatever number the print system gives later jobs:
// its job-uuid; failing that, its creation time and name. Empty when the print system gave none.
QString JobIdentity(const QString& uuid, int createdAt, const QString& name);

// A watch on the jobs the print system finishes: from its start, each job that ends (printed,
// cancelled, aborted) is reported once, even after the print system has forgotten the job (a
// queue removed purges its jobs, finished ones too; a print system that keeps no more jobs
// forgets its oldest finished ones). A queue removed reports every job it throws away as
// cancelled, those it printed before included. Kept by the print system for a day at most.
struct FinishedJob {
    int job = 0;
    bool printed = false;  // printed to its end (else cancelled or aborted)
};
// Starts a watch: its number, or 0 when the print system could not be asked or refused it.
int WatchFinishedJobs();
// The jobs finished since the last asked: `next` is the first report still wanted (1 at the
// start of a watch), moved on past those returned. Nothing, and `gone` set, when the print
// system no longer knows the watch (it was restarted, or the watch ran out), or the print
// server asked is no longer the one the watch was started on; nothing when it could not be asked.
QList<FinishedJob> FinishedJobsSince(int watch, int& next, bool* gone);
void EndWatch(int watch);

// A queue as the print dialog offers it, with the choices it takes (as the print system names
// them: media "na_letter_8.5x11in", sides "two-sided-long-edge").
struct PrintQueueOffer {
    QString name;
    QString info;                 // the queue's own description, if any
    bool acceptingJobs = true;
    bool paused = false;
    QStringList media;            // the papers it takes; empty when it names none
    QString mediaDefault;
    QStringList sides;            // one-sided and the two-sided ways it takes
    QString sidesDefault;
    bool colour = false;          // it prints in colour, and can be asked for grey
    // For each paper of `media` whose printable area the print system reports: the edges of the
    // sheet, upright, in points, that the printer cannot print on (left, top, right, foot).
    QHash<QString, QMarginsF> paperEdges;
};
struct PrintQueueList {
    PrintQueueState state;        // the print system could not be asked: `queues` is empty
    QList<PrintQueueOffer> queues;
    QString defaultQueue;         // empty when the print system names none
};
// Every queue of the print system, for the print dialog. Asked on the thread it is called on
// (the sending thread, with its limit on each answer: see LimitPrintAnswers).
PrintQueueList AskPrintQueues();

// The paper the print system names so ("na_letter_8.5x11in", "iso_a4_210x297mm"); an invalid
// size for a name it does not know.
QPageSize PaperOfMedia(const QString& media);

// Hands a PDF document to the queue as one job with the given options (name and value, as
// the print system spells them). Answers the job's number, or 0 with the print system's
// reason in `error` when the job was refused or could not be sent whole. `tooMany`, when given,
// says whether the refusal was the print system's limit on the jobs it keeps at once (for the
// whole system, the queue or the user), which lifts as the queue prints what it holds.
int SubmitPdfJob(const QString& queue, const QString& title, const QByteArray& pdf,
                 const QList<std::pair<QByteArray, QByteArray>>& options, QString* error, bool* tooMany = nullptr);

// A job for a queue, its document made whole: sent by SendToPrintQueue, on any thread.
struct QueueJob {
    QString queue;  // empty: the system's default queue
    QString title;
    QByteArray pdf;
    QList<std::pair<QByteArray, QByteArray>> options;
};
// What became of the sending.
struct QueueJobAnswer {
    QString queue;          // the queue asked (the default queue's name, once known)
    int job = 0;            // the queue took the job under this number; 0: it did not
    QString identity;       // the job's identity (see JobIdentity); empty when it could not be had
    QString name;           // the job-name it was sent under: the title and a mark of this job's
                            // own, which the print system keeps with the job whatever its clock does
    qint64 askedAtMs = 0;   // when the sending began (PrintClockMs): the job is no older
    qint64 takenAtMs = 0;   // when the print system gave it its number: the job is no younger
    QString error;          // why it did not, as the organiser is told
    QString note;           // what the organiser should know of a job taken (a paused queue holds it)
    bool gone = false;      // the queue, or the print system, is gone
    bool full = false;      // refused as the queue is full while it prints: it takes jobs again as it prints
    bool noAnswer = false;  // the print system took a request and did not answer in time: the job
                            // may be in the queue or not
};
// Asks whether the queue takes jobs, hands it the job, and says what the organiser should know:
// a queue refusing jobs, gone, paused (the job taken and held) or full, with the print system's
// own words. Asked through this thread's connection (see LimitPrintAnswers).
QueueJobAnswer SendToPrintQueue(const QueueJob& job);

// The print server asked from now on by this thread's print calls and Qt's printer lists: a
// local socket's path or "host:port"; empty for the system's own (what CUPS_SERVER or the
// client configuration names).
void UsePrintServer(const QString& server);
// The print server this thread's print calls ask, as UsePrintServer takes it.
QString CurrentPrintServer();
// This thread's print calls from now on go through a connection of its own that waits at most
// `answerMs` for each answer (0: the library's shared connection, and its own patience). A
// request that gets no answer in time fails with `noAnswer`, and the next connects again.
void LimitPrintAnswers(int answerMs);
// Whether this thread's last request to the print system went unanswered in time.
bool LastPrintRequestUnanswered();
// A hold on this thread's print requests for another thread (after LimitPrintAnswers): once
// stopped, the request waiting for its answer fails at once and every later one fails unsent.
// For a thread that is to end without waiting out a print system that does not answer.
class PrintRequestsStop;
std::shared_ptr<PrintRequestsStop> ThisThreadsPrintRequests();
void StopPrintRequests(const std::shared_ptr<PrintRequestsStop>& requests);

// What the organiser is told, each a whole sentence: a queue that takes no jobs (with its own
// words on why), a job the print system refused (with its reason), a job held by a paused queue,
// a queue that no longer exists, and no print system to reach it through.
QString NotAcceptingJobsText(const QString& queue, const PrintQueueState& state);
QString RefusedJobText(const QString& queue, const QString& reason);
QString PausedQueueText(const QString& queue);
// A job refused by a paused queue, which holds only so many (the print system's reason given).
QString PausedQueueFullText(const QString& queue, const QString& reason);
QString GoneQueueText(const QString& queue);
// A run of jobs waiting for a queue that is full while it prints.
QString FullQueueWaitText(const QString& queue);
QString NoPrintSystemText(const QString& queue);
// The print system took a request and did not answer it in time.
QString SilentPrintSystemText();
// A job not sent whole, as the print system did not answer in time.
QString SilentQueueText(const QString& queue);
// The program waits, before the event goes, for the print jobs still being sent (at most so long).
QString WaitingForPrintJobsText(int limitMs);
// Print jobs that were still being sent when the program stopped waiting for them.
QString UnansweredPrintJobsText();
// No queue was named and the print system names no default one.
QString NoDefaultPrinterText();
// Why a job cannot go to the queue at all, from its state: the queue is gone or no print
// system answers; empty otherwise.
QString UnreachableQueueText(const QString& queue, const PrintQueueState& state);
