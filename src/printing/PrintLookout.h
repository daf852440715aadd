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

// A job to ask about: its queue and number.
struct LookedJob {
    QString queue;
    int number = 0;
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
    QueueJobAnswer send(const QString& server, const QueueJob& job);
    PrintQueueList listQueues(const QString& server);
    void endWatch();

private:
    void useServer(const QString& server);
    void readReports();
    int answerMs_ = 0;
    bool started_ = false;
    QString server_;
    QHash<int, bool> reported_;
    int watch_ = 0;
    int nextReport_ = 1;
};
