#include "platform/core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>

namespace {
// How long a copy that is making its lock may take to write it.
constexpr unsigned long kUnreadableLockPauseMs = 100;
} // namespace

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <csignal>
#include <unistd.h>
#endif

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

QString SingleInstanceLock::folder() const
{
    return QDir::toNativeSeparators(QFileInfo(path_).absolutePath());
}

SingleInstanceLock::Entry SingleInstanceLock::tryEnter()
{
    if (held_) return Entry::Held;
    errno = 0;
    held_ = lock_->tryLock(0);
    int error = errno;
    if (held_) return Entry::Held;
    if (lock_->error() == QLockFile::LockFailedError) {
        switch (takeOverNamelessLock(error)) {
        case Takeover::Taken: return Entry::Held;
        case Takeover::ByAnother: return Entry::HeldElsewhere;
        case Takeover::None: break;
        }
    }
    // Only a lock file that is there and names a copy still running means one runs. Any other
    // failure is the folder's or the disk's, and says nothing about other copies.
    if (lock_->error() == QLockFile::LockFailedError && holder() == Holder::Running) return Entry::HeldElsewhere;
    failure_ = whyNotMade(error);
    return Entry::NotMade;
}

// What the lock file says of its holder. A lock file left by a copy that has ended is taken over
// by the lock itself; one that stays all the same (a folder where nothing may be removed any
// more) was not made by a running copy.
SingleInstanceLock::Holder SingleInstanceLock::holder() const
{
    qint64 pid = 0;
    QString host, app;
    if (!lock_->getLockInfo(&pid, &host, &app) || pid <= 0) return Holder::Unreadable;
#ifdef Q_OS_UNIX
    // A copy on another computer (a shared home) cannot be asked: it is taken as running.
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) return Holder::Running;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH ? Holder::Gone : Holder::Running;
#else
    return Holder::Running;
#endif
}

// A lock file that names nobody (empty, after a power cut between its making and its writing, or
// bytes that are no lock's) was left by no running copy, and would otherwise shut every later
// start out for good. It is removed, so that the lock can be taken again. A copy that makes its
// lock at this very moment has it empty for an instant only: the file is looked at again after a
// short pause. The removal and the taking are done under a second lock, as a dead holder's lock is
// removed: two starting copies never both remove it, and the copy that does has named itself in
// the new lock before the other looks again. A copy that finds that second lock held leaves the
// lock to the copy taking it over. error: the system's answer to the last try.
SingleInstanceLock::Takeover SingleInstanceLock::takeOverNamelessLock(int& error)
{
    if (!QFileInfo::exists(path_) || holder() != Holder::Unreadable) return Takeover::None;
    QThread::msleep(kUnreadableLockPauseMs);
    QLockFile removal(path_ + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0))
        return removal.error() == QLockFile::LockFailedError ? Takeover::ByAnother : Takeover::None;
    if (holder() != Holder::Unreadable || !lock_->removeStaleLockFile()) return Takeover::None;
    errno = 0;
    held_ = lock_->tryLock(0);
    error = errno;
    return held_ ? Takeover::Taken : Takeover::None;
}

// The lock keeps no reason of its own: the same steps are tried again on a scrap file beside
// it (make it, write to it) and the system's answer to the first that fails is the reason.
QString SingleInstanceLock::whyNotMade(int errorAfterTry) const
{
#ifdef Q_OS_UNIX
    const QByteArray trial = QFile::encodeName(path_ + QStringLiteral(".trial%1").arg(QCoreApplication::applicationPid()));
    const int fd = ::open(trial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = 0;
    if (fd < 0) {
        error = errno;
    } else {
        // As much as a lock file holds: the process number, the program's name, the host.
        const QByteArray content(64, 'x');
        const ssize_t written = ::write(fd, content.constData(), size_t(content.size()));
        if (written != content.size()) error = written < 0 ? errno : ENOSPC;
        ::close(fd);
        ::unlink(trial.constData());
    }
    if (error != 0) return qt_error_string(error);
#endif
    if (errorAfterTry != 0) return qt_error_string(errorAfterTry);
    return QStringLiteral("the system did not say why");
}

void SingleInstanceLock::leave()
{
    if (held_) lock_->unlock();
    held_ = false;
}
