#pragma once
// The background backup: the event is copied into a value on the GUI thread in one step (so
// the copy is of one moment, and later edits are not in it) and written to the dated backup
// file by a worker thread, while the organiser goes on working. The judging window's light is
// red from the copy until the write ends. A request that comes meanwhile is remembered
// (Judge().MissedBackup), and the end of the write starts one more backup for it.
//
// A run that must have its result on disk before it says it has ended (Re-Score All, a merge)
// does not wait in a loop of its own: it leaves what it says next with the task
// (JudgeWindow::WhenBackedUp), which calls it once the write that holds the event as it stands
// has ended, the light green again.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QThread;

class BackupTask : public QObject {
    Q_OBJECT
public:
    BackupTask();
    // Waits for a write under way.
    ~BackupTask() override;

    // Copies the event and starts its write. The caller has checked that backups are on, the
    // event has a name and no save is being written.
    void start();
    // A write is under way.
    bool busy() const { return thread_ != nullptr; }
    // Writes started so far: a change made now is in every write numbered higher.
    quint64 started() const { return started_; }
    // Calls `then` once the write under way has ended (`afterTheNext`: the one that follows it,
    // which a request made meanwhile starts), or once no write follows any more (a follow-up that
    // could not start). A failure is shown first. Only while busy().
    void whenWritten(bool afterTheNext, std::function<void()> then);

    // Tests: runs `hook` on the worker before it writes (to hold it there, or to kill the
    // process in the middle of a backup).
    static void setBeforeWriteForTests(void (*hook)());

private:
    struct Outcome {
        bool ok = false;
        QString error;
        QString path;
        QString said;  // a backup set aside before the write, for the organiser
    };
    void finished();

    QThread* thread_ = nullptr;
    std::shared_ptr<Outcome> outcome_;
    // The failure said last, until a write succeeds again: a full disk fails every backup a
    // receipt run asks for, and is said once, not in a box for each.
    QString failureSaid_;
    // Writes started and ended so far, counted one by one: they never overlap.
    quint64 started_ = 0;
    quint64 ended_ = 0;
    struct Waiting {
        quint64 write;  // the write whose end it waits for
        std::function<void()> then;
    };
    std::vector<Waiting> waiting_;
};
