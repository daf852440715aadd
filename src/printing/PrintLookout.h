#pragma once
// The thread that asks the print system about the jobs followed (QueuedJobs): it owns its own
// connection, with a limit on each answer, and keeps the print system's reports on finished
// jobs. It is handed copies and hands back answers; the jobs themselves stay on the event loop.

#include "platform/PrintQueues.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

// A job to ask about: its queue and number, what shows it is ours (see JobIdentity), and when
// its sending began and when the print system gave it its number (PrintClockMs; a job sent
// before the program last started has them carried over to this run's clock; 0 when not known),
// and the job-name it was sent under (see MarkedJobName; empty for a job an earlier version sent).
struct LookedJob {
    QString queue;
    int number = 0;
    QString identity;
    qint64 sentAtMs = 0;
    qint64 takenAtMs = 0;
    QString name;
};

// What a job has come to.
enum class LookedFate {
    Waiting,  // waiting, held or printing: it may still print
    Stopped,  // the print system stopped it: it waits for someone
    Printed,
    Dropped,  // cancelled, aborted, or no longer known in its queue
};

struct LookedVerdict {
    QString queue;
    int number = 0;
    LookedFate fate = LookedFate::Waiting;
    bool queueGone = false;
    QString identity;  // learnt at this look, for a job the print system took without saying it
};

struct LookAnswer {
    std::vector<LookedVerdict> verdicts;  // jobs not answered for are unknown yet
    bool silent = false;                  // some question got no answer in time
};

class PrintLookout : public QObject {
    Q_OBJECT
public:
    // Called on the lookout's thread.
    LookAnswer look(const QString& server, const std::vector<LookedJob>& jobs);
    std::pair<PrintQueueState, qsizetype> askQueue(const QString& server, const QString& queue);
    // A job handed over (PrintClockMs) before a send or question that the print system did not
    // answer ended is not sent: it fails at once as that one did, so that jobs queued behind a
    // silent print system are not each held for the answer limit.
    QueueJobAnswer send(const QString& server, const QueueJob& job, qint64 handedAtMs);
    PrintQueueList listQueues(const QString& server);
    void endWatch();

private:
    void useServer(const QString& server);
    void readReports();
    // Whether the reports of the watch may be taken as about this job: it was sent after the
    // watch began, or seen as ours while the watch went on.
    bool reportsAbout(const LookedJob& job) const;
    // The job the print system has under the number is this one: it bears the name this one was
    // sent under; for a job sent without such a name (by an earlier version), it was made while
    // this one was being sent.
    static bool isTheJobSent(const LookedJob& job, const JobSeen& seen);
    int answerMs_ = 0;
    qint64 silentAtMs_ = 0;  // when the last request that got no answer ended
    bool started_ = false;
    QString server_;
    QHash<int, bool> reported_;
    int watch_ = 0;
    int nextReport_ = 1;
    qint64 watchStartedMs_ = 0;
    QHash<int, QString> confirmed_;  // numbers seen as ours during the watch, with their identity
};
