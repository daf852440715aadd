#pragma once
// The system's print queues, asked through the print system's own library (CUPS): whether a
// queue takes jobs now, and a job handed to it whole with the print system's answer. Qt's print
// engine sends a job and says nothing of either, so printing to a queue comes through here.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

struct PrintQueueState {
    QString error;                // the print system could not be asked; the rest is unknown
    bool gone = false;            // the print system answered that it has no such queue
    bool noPrintSystem = false;   // no print system answered at all (not running, unreachable)
    bool acceptingJobs = true;    // the queue takes new jobs (a rejecting queue refuses them)
    bool paused = false;          // the queue holds its jobs until it is resumed
    QString message;              // the queue's own words on its state ("Out of paper"), if any
};

// The state of the queue of that name (an instance after a "/" is the queue's).
PrintQueueState AskPrintQueue(const QString& queue);

// The jobs the queue has not finished yet (waiting, held or printing), by number. When the print
// system could not be asked (the queue gone included), `state` says why and the list is empty.
struct UnfinishedJobs {
    PrintQueueState state;
    QList<int> jobs;
};
UnfinishedJobs AskUnfinishedJobs(const QString& queue);

// Whether the print system knows the job as printed to its end; false when it knows it as
// anything else (waiting, cancelled, aborted) or knows no such job (a queue removed takes its
// jobs with it), or could not be asked.
bool AskJobCompleted(int job);

// Hands a PDF document to the queue as one job with the given options (name and value, as
// the print system spells them). Answers the job's number, or 0 with the print system's
// reason in `error` when the job was refused or could not be sent whole.
int SubmitPdfJob(const QString& queue, const QString& title, const QByteArray& pdf,
                 const QList<std::pair<QByteArray, QByteArray>>& options, QString* error);

// The print server asked from now on by this thread's print calls and Qt's printer lists: a
// local socket's path or "host:port"; empty for the system's own (what CUPS_SERVER or the
// client configuration names).
void UsePrintServer(const QString& server);

// What the organiser is told, each a whole sentence: a queue that takes no jobs (with its own
// words on why), a job the print system refused (with its reason), a job held by a paused queue,
// a queue that no longer exists, and no print system to reach it through.
QString NotAcceptingJobsText(const QString& queue, const PrintQueueState& state);
QString RefusedJobText(const QString& queue, const QString& reason);
QString PausedQueueText(const QString& queue);
// A job refused by a paused queue, which holds only so many (the print system's reason given).
QString PausedQueueFullText(const QString& queue, const QString& reason);
QString GoneQueueText(const QString& queue);
QString NoPrintSystemText(const QString& queue);
// Why a job cannot go to the queue at all, from its state: the queue is gone or no print
// system answers; empty otherwise.
QString UnreachableQueueText(const QString& queue, const PrintQueueState& state);
