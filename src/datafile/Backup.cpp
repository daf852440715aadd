#include "datafile/Backup.h"

#include "app/App.h"
#include "datafile/EventFile.h"
#include "datafile/EventIdentity.h"
#include "datafile/EventMapping.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"

#include <QThread>

namespace {
void (*beforeWrite)() = nullptr;
}

void BackupTask::setBeforeWriteForTests(void (*hook)())
{
    beforeWrite = hook;
}

BackupTask::BackupTask() = default;

BackupTask::~BackupTask()
{
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void BackupTask::start()
{
    TessivarApp& app = App();
    // The event as it stands now, and the name of the day it was taken.
    auto snapshot = std::make_shared<const EventSnapshot>(TakeSnapshot());
    const QDateTime taken = Now();
    const QString path = AutoBackupPath(app.eventName(), taken.date());
    const QString mark = BackupHeaderMark();
    // The event as it is written from: what of the day's backup is its own to write over.
    const EventIdentity writer = app.eventFile();
    // Files that may hold the work of what stands under the day's name, besides its own place.
    const QStringList knownFiles = KnownEventFiles();
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupRed());
    ++started_;
    app.AutoSaving = true;
    app.BlockFromMultipleSaves = true;

    outcome_ = std::make_shared<Outcome>();
    outcome_->path = path;
    auto outcome = outcome_;
    thread_ = QThread::create([snapshot, path, mark, taken, writer, knownFiles, outcome]() mutable {
        const QByteArray bytes = WriteEventData(EventFromSnapshot(*snapshot), ProgramFileVersion(), mark);
        // The lists' rows go back to being the lists' own: a change from now on copies nothing.
        snapshot.reset();
        if (beforeWrite) beforeWrite();
        outcome->ok = WriteBackupFile(path, bytes, &outcome->error, taken, &writer, &outcome->said, knownFiles);
    });
    connect(thread_, &QThread::finished, this, &BackupTask::finished, Qt::QueuedConnection);
    thread_->start();
}

void BackupTask::finished()
{
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    const Outcome outcome = *outcome_;
    outcome_.reset();

    ++ended_;

    TessivarApp& app = App();
    app.BlockFromMultipleSaves = false;
    app.AutoSaving = false;
    // The light says what is on disk: green as soon as the write is whole, whatever box is up.
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupGreen());
    if (outcome.ok) {
        // Whatever the receipts noted until this write began is in the backup now, even where the
        // disk has not confirmed that it keeps it (said as the failures are, once while it lasts).
        Judge().receiptsBackedUp(ended_, outcome.path);
        if (outcome.error.isEmpty()) {
            failureSaid_.clear();
        } else if (outcome.error != failureSaid_) {
            failureSaid_ = outcome.error;
            MsgBox(outcome.error, MsgIcon::Caution);
        }
    } else if (outcome.error != failureSaid_) {
        failureSaid_ = outcome.error;
        MsgBox(outcome.error, MsgIcon::Caution);
    }
    // Another file's work set aside before this backup took its name.
    if (!outcome.said.isEmpty()) MsgBox(outcome.said, MsgIcon::Note);
    // What changed while this one was written is in no backup yet.
    if (Judge().MissedBackup) Judge().RunBackupThread();
    // Those waiting for this write, and every one left when no write follows. Taken out first:
    // what they say may wait on the event loop, where other writes begin and end.
    std::vector<Waiting> due;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->write <= ended_ || !busy()) {
            due.push_back(std::move(*it));
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    for (Waiting& w : due) w.then();
}

void BackupTask::whenWritten(bool afterTheNext, std::function<void()> then)
{
    waiting_.push_back({started_ + (afterTheNext ? 1 : 0), std::move(then)});
}

void JudgeWindow::WhenBackedUp(std::function<void()> then)
{
    TessivarApp& app = App();
    // A backup due is made now; one under way may hold the event as it was before.
    if (MissedBackup) RunBackupThread();
    if (!app.backups().busy()) {
        // Nothing being written (backups off, no event name, or none asked for).
        then();
        return;
    }
    app.backups().whenWritten(MissedBackup, std::move(then));
}

void JudgeWindow::RunBackupThread()
{
    TessivarApp& app = App();
    if (!app.AutoSave || app.eventName().isEmpty()) return;
    // A backup or a save being written: this request is made when the backup ends (or, after
    // a save, by the save's own check for a missed backup). While the cards are re-totalled the
    // lists are part-built: the request is made when the run has ended.
    if (backupRunning() || app.backupRunning() || app.BlockFromMultipleSaves || rescoring_) {
        MissedBackup = true;
        return;
    }
    MissedBackup = false;
    app.backups().start();
}
