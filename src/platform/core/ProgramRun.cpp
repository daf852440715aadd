#include "platform/core/ProgramRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The name of the program file that a process of this computer runs; empty when the system does
// not tell (no /proc). nullopt when it tells nothing of that process: it is gone, or it belongs to
// someone else and `anyUser` is false.
std::optional<QString> programOf(qint64 pid, bool anyUser)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/exe"))) return QString();
    QByteArray link(4096, '\0');
    const QByteArray exe = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t n = ::readlink(exe.constData(), link.data(), size_t(link.size()));
    if (n <= 0) {
        if (errno != EACCES || !anyUser) return std::nullopt;
        // Another user's process keeps its program file to itself, but not the words it was
        // started with, the first of which names the program.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) return ProcessExists(pid) ? std::optional<QString>(QString()) : std::nullopt;
        const QByteArray first = cmdline.read(4096).split('\0').value(0);
        return QFileInfo(QFile::decodeName(first)).fileName();
    }
    link.truncate(n);
    // A program file replaced while it runs (an update) is still that program.
    static const QByteArray deleted(" (deleted)");
    if (link.endsWith(deleted)) link.chop(deleted.size());
    return QFileInfo(QFile::decodeName(link)).fileName();
}
#endif

} // namespace

ProgramRun ThisProgramRun()
{
    ProgramRun run;
    run.pid = QCoreApplication::applicationPid();
    run.program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    run.computer = QSysInfo::machineHostName();
    run.computerId = QSysInfo::machineUniqueId();
    run.bootId = QSysInfo::bootUniqueId();
    return run;
}

bool OnThisComputer(const ProgramRun& run)
{
    bool same = run.computer.isEmpty() || run.computer == QSysInfo::machineHostName();
    if (!run.computerId.isEmpty()) {
        const QByteArray ours = QSysInfo::machineUniqueId();
        if (!ours.isEmpty()) same = ours == run.computerId;
    }
    return same;
}

QString ComputerName(const ProgramRun& run)
{
    return run.computer.isEmpty() ? QString::fromLatin1(run.computerId) : run.computer;
}

bool ProcessExists(qint64 pid)
{
#ifdef Q_OS_UNIX
    return pid > 0 && !(::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
#else
    return pid > 0;
#endif
}

bool RunsHere(const ProgramRun& run, RunBy by)
{
    // Made before this computer last started: whatever runs under that number now is no copy.
    if (!run.bootId.isEmpty() && run.bootId != QSysInfo::bootUniqueId()) return false;
    if (!ProcessExists(run.pid)) return false;
#ifdef Q_OS_UNIX
    // The number may have been given to another program since.
    const std::optional<QString> running = programOf(run.pid, by == RunBy::AnyUser);
    if (!running) return false;
    return running->isEmpty() || run.program.isEmpty() || *running == QFileInfo(run.program).fileName();
#else
    Q_UNUSED(by);
    return true;
#endif
}
