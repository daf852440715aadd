#include "platform/core/SingleInstance.h"

#include "platform/core/ProgramRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// A starting copy holds the guard only while it examines and takes the lock: a few
// milliseconds. A guard whose holder died is taken over at once; one that names nobody (its
// holder died between making and writing it) once it is this old.
constexpr int kGuardStaleMs = 3000;
// How often a starting copy looks whether others that examine the lock at the same moment are
// done.
constexpr unsigned long kGuardPollMs = 5;
// Examining, removing and making are tried again when the lock changed between them (its holder
// quit meanwhile), but not without end.
constexpr int kPasses = 8;
// More than any lock file holds.
constexpr qsizetype kMostRead = 4096;

// What a lock file names, one field a line: the holder's process number, its program file's
// name, its computer's name, that computer's unique id and the id of that computer's current
// run (the last two may be missing in older files).
using Holder = ProgramRun;

std::optional<Holder> readHolder(const QByteArray& content)
{
    // A lock is written whole, line ends and all: a first line without one is a write cut short.
    if (content.indexOf('\n') <= 0) return std::nullopt;
    QList<QByteArray> lines = content.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    bool ok = false;
    Holder h;
    h.pid = lines[0].trimmed().toLongLong(&ok);
    if (!ok || h.pid <= 0) return std::nullopt;
    h.program = QString::fromUtf8(lines.value(1));
    h.computer = QString::fromUtf8(lines.value(2));
    h.computerId = lines.value(3);
    h.bootId = lines.value(4);
    return h;
}

#ifdef Q_OS_UNIX
// What stands at a path that is no plain file, in words.
QString whatItIs(const QByteArray& native, const struct stat& st)
{
    if (S_ISDIR(st.st_mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("a named pipe");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("a socket");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("a device");
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (n <= 0) return QStringLiteral("a symbolic link");
        target.truncate(n);
        return QStringLiteral("a symbolic link to \"%1\"").arg(QFile::decodeName(target));
    }
    return QStringLiteral("something other than a file");
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};
#endif
} // namespace

// What examine() found at the lock's path.
enum class SingleInstanceLock::Found {
    Nothing,       // no file: the lock may be made
    Running,       // a lock naming a copy that runs on this computer
    OtherComputer, // a lock naming another computer
    Removed,       // a lock left by a copy that ended, or naming none: it has been removed
    Changed,       // it changed while it was looked at: look again
    Blocked,       // something that is no lock, or a lock that cannot be read or removed
};

struct SingleInstanceLock::Look {
    Found found;
    QString why;      // Blocked: what is in the way, in words
    QString computer; // OtherComputer: its name
};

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

QString SingleInstanceLock::fileName() const
{
    return QFileInfo(path_).fileName();
}

// Two copies that start at the same moment must never both find the lock free, nor both take
// over the same left lock, nor one of them find it gone between two steps and take that for a
// lock that cannot be made. So every starting copy examines the lock, removes a left one and
// makes its own under a guard (a second lock beside it, the one under which the lock file itself
// removes a dead holder's lock): the steps of one copy are never interleaved with another's, and
// a copy that gets the guard after another finds that one's lock written whole.
SingleInstanceLock::Entry SingleInstanceLock::tryEnter()
{
    if (held_) return Entry::Held;
    failure_.clear();
    otherComputer_.clear();

    const QString guardPath = path_ + QStringLiteral(".rmlock");
    QLockFile guard(guardPath);
    guard.setStaleLockTime(kGuardStaleMs);
    const QDeadlineTimer deadline(guardWait_);
    for (;;) {
#ifdef Q_OS_UNIX
        // Something that is no file at the guard's path would be read by the lock file, and a
        // named pipe would keep it waiting: it is said instead.
        const QByteArray native = QFile::encodeName(guardPath);
        struct stat st;
        if (::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            failure_ = QStringLiteral("\"%1\" is %2, not a lock file")
                           .arg(QFileInfo(guardPath).fileName(), whatItIs(native, st));
            return Entry::NotMade;
        }
#endif
        errno = 0;
        if (guard.tryLock(0)) break;
        const int error = errno;
        if (guard.error() != QLockFile::LockFailedError) {
            // No file can be made here (a full disk, a folder that may not be written): a lock
            // that a running copy made before is respected all the same.
            const Look seen = examine(false);
            if (seen.found == Found::Running) return Entry::HeldElsewhere;
            if (seen.found == Found::OtherComputer) {
                otherComputer_ = seen.computer;
                return Entry::HeldOnAnotherComputer;
            }
            failure_ = whyNotMade(error);
            return Entry::NotMade;
        }
        if (deadline.hasExpired()) {
            // A copy that runs and holds the guard for so long has stuck while it started: it
            // runs all the same. A guard nobody running holds that stays (a folder where nothing
            // may be removed) is said.
            qint64 pid = 0;
            QString computer, program;
            if (guard.getLockInfo(&pid, &computer, &program) && ProcessExists(pid)) return Entry::HeldElsewhere;
            failure_ = QStringLiteral("\"%1\", left by a copy of Tessivar that stopped while it started, cannot be removed")
                           .arg(QFileInfo(guardPath).fileName());
            return Entry::NotMade;
        }
        QThread::msleep(kGuardPollMs);
    }

    for (int pass = 0; pass < kPasses; ++pass) {
        const Look seen = examine(true);
        switch (seen.found) {
        case Found::Nothing: {
            errno = 0;
            held_ = lock_->tryLock(0);
            const int error = errno;
            if (held_) return Entry::Held;
            // Made at this moment by a copy that keeps no guard (an older one): looked at again.
            if (lock_->error() == QLockFile::LockFailedError) continue;
            failure_ = whyNotMade(error);
            return Entry::NotMade;
        }
        case Found::Running:
            return Entry::HeldElsewhere;
        case Found::OtherComputer:
            otherComputer_ = seen.computer;
            return Entry::HeldOnAnotherComputer;
        case Found::Removed:
        case Found::Changed:
            continue;
        case Found::Blocked:
            failure_ = seen.why;
            return Entry::NotMade;
        }
    }
    failure_ = QStringLiteral("\"%1\" kept changing while Tessivar looked at it").arg(fileName());
    return Entry::NotMade;
}

// Looks at what stands at the lock's path without ever waiting on it: it is opened only when
// it is a plain file, and then without following a link and without waiting. A lock left by a
// copy that ended (on this computer), and one that names nobody, is removed here when remove
// is set (under the guard only).
SingleInstanceLock::Look SingleInstanceLock::examine(bool remove)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path_);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) {
        if (errno == ENOENT) return {Found::Nothing, {}, {}};
        return {Found::Blocked, QStringLiteral("\"%1\" cannot be looked at: %2").arg(fileName(), qt_error_string(errno)), {}};
    }
    if (!S_ISREG(st.st_mode))
        return {Found::Blocked, QStringLiteral("\"%1\" is %2, not a lock file").arg(fileName(), whatItIs(native, st)), {}};
    const Descriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (file.fd() < 0) {
        if (errno == ENOENT || errno == ELOOP) return {Found::Changed, {}, {}};
        return {Found::Blocked, QStringLiteral("\"%1\" cannot be read: %2").arg(fileName(), qt_error_string(errno)), {}};
    }
    struct stat opened;
    if (::fstat(file.fd(), &opened) != 0 || !S_ISREG(opened.st_mode)) return {Found::Changed, {}, {}};
    QByteArray content(kMostRead, '\0');
    qsizetype got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(file.fd(), content.data() + got, size_t(content.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return {Found::Blocked, QStringLiteral("\"%1\" cannot be read: %2").arg(fileName(), qt_error_string(errno)), {}};
        if (n == 0) break;
        got += n;
    }
    content.truncate(got);

    // A running holder keeps its lock file locked as long as it runs: that says it runs,
    // whatever the file names. (Where the system cannot lock files, what it names decides.)
    const bool lockedByHolder = ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    const std::optional<Holder> holder = readHolder(content);
    if (holder && !OnThisComputer(*holder)) return {Found::OtherComputer, {}, ComputerName(*holder)};
    if (lockedByHolder || (holder && RunsHere(*holder))) return {Found::Running, {}, {}};

    // Left by a copy that has ended, or naming nobody. It is removed only while it is still the
    // very file looked at.
    if (!remove) return {Found::Blocked, {}, {}};
    struct stat now;
    if (::lstat(native.constData(), &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino)
        return {Found::Changed, {}, {}};
    if (::unlink(native.constData()) != 0) {
        if (errno == ENOENT) return {Found::Changed, {}, {}};
        return {Found::Blocked,
                QStringLiteral("\"%1\" was left by a copy of Tessivar that has ended, and cannot be removed: %2")
                    .arg(fileName(), qt_error_string(errno)),
                {}};
    }
    return {Found::Removed, {}, {}};
#else
    if (!QFileInfo::exists(path_)) return {Found::Nothing, {}, {}};
    return {Found::Running, {}, {}};
#endif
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
