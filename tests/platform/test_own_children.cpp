// The servers and the print scheduler a test starts for itself end with the test program, however
// it ends: a copy of this program starts them, holds its scheduler (as a hung print system is
// held) and is killed as ctest kills a test at its time limit; none of them may run on, orphaned.

#include "support/CupsScheduler.h"
#include "support/headless/ChildTest.h"
#include "support/headless/EventWait.h"
#include "support/headless/FtpServer.h"
#include "support/headless/TestMailServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

const char* const kChildVariable = "TESSIVAR_OWN_CHILDREN_DIE";

// Whether the process runs on: a process killed and not yet reaped by whoever took it over
// (a zombie) has ended.
bool runs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    // "pid (name) S ...": the state follows the name's closing parenthesis.
    const qsizetype close = text.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < text.size() ? text[close + 2] : 'X';
    return state != 'Z' && state != 'X';
}

// Run by the copy alone: starts the servers and the scheduler, says their processes, holds the
// scheduler and dies at once, without a destructor run.
TEST(OwnChildrenTest, DISABLED_StartsItsServersAndDies)
{
    if (!qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "run by OwnChildrenTest as a child";
    CupsScheduler cups;
    QString why;
    if (cups.start(&why) && cups.freeze()) std::printf("cupsd %lld\n", cups.processId());
    FtpServer ftp;
    if (ftp.start(&why)) std::printf("ftp %lld\n", ftp.processId());
    TestMailServer mail;
    if (mail.startError().isEmpty()) std::printf("smtp %lld\n", mail.processId());
    std::printf("started\n");
    std::fflush(stdout);
    std::raise(SIGKILL);
}

TEST(OwnChildrenTest, ATestProgramKilledLeavesNoServerOrSchedulerOfItsOwnRunning)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment env = ChildTestEnvironment();
    env.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    // What the copy leaves in its temporary folders goes with ours.
    env.insert(QStringLiteral("TMPDIR"), folder.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=OwnChildrenTest.DISABLED_StartsItsServersAndDies")});
    ASSERT_TRUE(child.waitForStarted(60000));
    ASSERT_TRUE(child.waitForFinished(240000)) << "the copy did not end";
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << out.toStdString();
    ASSERT_TRUE(out.contains(QStringLiteral("started\n"))) << out.toStdString();

    QStringList started;
    std::vector<qint64> pids;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() != 2 || !QStringList{"cupsd", "ftp", "smtp"}.contains(parts[0])) continue;
        const qint64 pid = parts[1].toLongLong();
        ASSERT_GT(pid, 0) << line.toStdString();
        started << parts[0];
        pids.push_back(pid);
    }
    // The mail server needs Python alone, which every machine that runs these tests has.
    ASSERT_TRUE(started.contains(QStringLiteral("smtp"))) << out.toStdString();
    for (size_t i = 0; i < pids.size(); ++i) {
        SCOPED_TRACE(started[qsizetype(i)].toStdString());
        const qint64 pid = pids[i];
        EXPECT_TRUE(WaitUntil([pid] { return !runs(pid); }, 60000)) << "still runs, its program gone: " << pid;
    }
    // Left running by a failure above, it goes now.
    for (const qint64 pid : pids)
        if (runs(pid)) {
            ::kill(pid_t(pid), SIGCONT);
            ::kill(pid_t(pid), SIGKILL);
        }
}

} // namespace
