#include "platform/core/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstanceLock::SingleInstanceLock(const QString& programFileName)
{
    // The lock lives in the user's runtime folder, which only that user can write: in the
    // shared temporary folder another user's copy, killed, would leave a lock nobody else
    // may remove, and every other user would be told the program is running. Under
    // TESSIVAR_HOME (tests) it lives there, so that test runs in parallel never meet each
    // other or a real running copy.
    QString dir = qEnvironmentVariable("TESSIVAR_HOME");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder, the user's own data folder: still nobody else's.
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dir);
    path_ = QDir(dir).filePath(programFileName + QStringLiteral(".lock"));
    lock_ = std::make_unique<QLockFile>(path_);
    // Staleness by age is off: a lock is stale only when its holder process is gone.
    lock_->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() { leave(); }

bool SingleInstanceLock::tryEnter()
{
    if (held_) return true;
    held_ = lock_->tryLock(0);
    return held_;
}

void SingleInstanceLock::leave()
{
    if (held_) lock_->unlock();
    held_ = false;
}
