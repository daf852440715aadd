/*
 * Supplies the live and dead process numbers and the computer's identity that lock files in tests
 * name, and the text of such a file.
 */
#include "support/headless/LockFiles.h"

#include "support/headless/OwnChild.h"

#include <QSysInfo>

qint64 deadProcessId()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted(5000)) return -1;
    // Read before the wait, because QProcess answers 0 once the process has finished.
    const qint64 pid = p.processId();
    // Waiting also reaps the child, so not even a zombie keeps the number.
    p.waitForFinished(5000);
    return pid;
}

QByteArray lockNaming(qint64 pid, const QByteArray& program, const QByteArray& computer, const QByteArray& computerId,
                      const QByteArray& bootId)
{
    return QByteArray::number(pid) + '\n' + program + '\n' + computer + '\n' + computerId + '\n' + bootId + '\n';
}

LockSubjects::LockSubjects()
{
    EndWithThisProgram(sleeper_);
    sleeper_.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    started_ = sleeper_.waitForStarted(10000);
    names_.live = sleeper_.processId();
    names_.dead = deadProcessId();
    names_.host = QSysInfo::machineHostName().toUtf8();
    names_.id = QSysInfo::machineUniqueId();
    names_.boot = QSysInfo::bootUniqueId();
}

LockSubjects::~LockSubjects()
{
    sleeper_.kill();
    sleeper_.waitForFinished(5000);
}
