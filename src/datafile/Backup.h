#pragma once
// The background backup: the event is copied into a value on the GUI thread in one step (so
// the copy is of one moment, and later edits are not in it) and written to the dated backup
// file by a worker thread, while the organiser goes on working. The judging window's light is
// red from the copy until the write ends. A request that comes meanwhile is remembered
// (Judge().MissedBackup), and the end of the write starts one more backup for it.

#include <QObject>
#include <QString>

#include <memory>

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

    // Tests: runs `hook` on the worker before it writes (to hold it there, or to kill the
    // process in the middle of a backup).
    static void setBeforeWriteForTests(void (*hook)());

private:
    struct Outcome {
        bool ok = false;
        QString error;
    };
    void finished();

    QThread* thread_ = nullptr;
    std::shared_ptr<Outcome> outcome_;
};
