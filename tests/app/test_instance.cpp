// One copy of the program per machine, with real processes of the program.

#include "platform/core/Files.h"
#include "support/headless/FileSizeLimit.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

class Copy {
public:
    Copy(const QString& home, const QString& log)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSIVAR_HOME"), home);
        env.insert(QStringLiteral("TESSIVAR_DIALOG_LOG"), log);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(TESSIVAR_PROGRAM));
        p.start();
        EXPECT_TRUE(p.waitForStarted(10000));
    }
    ~Copy()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    QProcess p;
};

QString readLog(const QString& path)
{
    return ReadTextFile(path).value_or(QString());
}

// Waits, bounded, until that copy holds the program's lock in the home folder: a copy is up
// once it does, however long a loaded machine takes to start it.
bool holdsTheLock(const QString& home, QProcess& copy, int ms = 60000)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && copy.state() == QProcess::Running) {
        for (const QString& name : QDir(home).entryList({QStringLiteral("*.lock")}, QDir::Files)) {
            qint64 pid = 0;
            QString host, app;
            if (QLockFile(QDir(home).filePath(name)).getLockInfo(&pid, &host, &app) && pid == copy.processId())
                return true;
        }
        copy.waitForFinished(50);
    }
    return false;
}

TEST(SingleInstance, SecondCopyIsRefusedAndALaterStartSucceeds)
{
    QTemporaryDir home;
    const QString log1 = home.filePath(QStringLiteral("first.log"));
    const QString log2 = home.filePath(QStringLiteral("second.log"));
    const QString log3 = home.filePath(QStringLiteral("third.log"));

    Copy first(home.path(), log1);
    // The first copy is up once it holds the lock; a second copy started now must meet it.
    ASSERT_TRUE(holdsTheLock(home.path(), first.p)) << "the first copy never held the lock";

    Copy second(home.path(), log2);
    ASSERT_TRUE(second.p.waitForFinished(60000)) << "the second copy did not quit";
    EXPECT_EQ(second.p.exitCode(), 0);
    QString said = readLog(log2);
    EXPECT_EQ(said.count(QStringLiteral("message: Tessivar is already running!")), 1) << said.toStdString();
    // It quit without the save prompt.
    EXPECT_FALSE(said.contains(QStringLiteral("save"))) << said.toStdString();
    // The first copy is unaffected.
    EXPECT_EQ(first.p.state(), QProcess::Running);
    EXPECT_FALSE(readLog(log1).contains(QStringLiteral("already running")));

    // The first copy ends (even abruptly); the next start takes over its lock.
    first.p.kill();
    first.p.waitForFinished(5000);
    Copy third(home.path(), log3);
    EXPECT_TRUE(holdsTheLock(home.path(), third.p)) << readLog(log3).toStdString();
    EXPECT_FALSE(readLog(log3).contains(QStringLiteral("already running")));
}

// A lock file left empty (a power cut between its making and its writing) or holding bytes that
// are no lock's names no running copy: the program takes it over and starts, without a word.
TEST(SingleInstance, ALockFileThatNamesNoCopyNeverShutsTheProgramOut)
{
    for (const QByteArray& content : {QByteArray(), QByteArray("\x9c\x01\xfe\x00 no lock\n", 13)}) {
        SCOPED_TRACE(content.toHex().constData());
        QTemporaryDir home;
        const QString lockFile =
            QDir(home.path()).filePath(QFileInfo(QStringLiteral(TESSIVAR_PROGRAM)).fileName() + QStringLiteral(".lock"));
        QFile lock(lockFile);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        const QString log = home.filePath(QStringLiteral("copy.log"));
        Copy copy(home.path(), log);
        EXPECT_TRUE(holdsTheLock(home.path(), copy.p)) << readLog(log).toStdString();
        EXPECT_FALSE(readLog(log).contains(QStringLiteral("already running"))) << readLog(log).toStdString();
        EXPECT_FALSE(readLog(log).contains(QStringLiteral("lock file"))) << readLog(log).toStdString();
    }
}

// A lock file that cannot be made (a home under a plain file, a disk that takes no byte more) is
// no other copy: the program starts and says once that it could not make its lock file, with the
// folder and the system's reason.
TEST(SingleInstance, ALockFileThatCannotBeMadeStartsTheProgramAndSaysSoOnce)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QFile plain(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct {
        const char* what;
        QString home;
        bool full;
        QString reason;
    } cases[] = {
        {"a home under a plain file", root.filePath(QStringLiteral("plain/home")), false, QStringLiteral("Not a directory")},
        // The limit holds in the copy alone: its messages go to a pipe, which it does not limit.
        {"a full disk", root.filePath(QStringLiteral("full")), true, QStringLiteral("File too large")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.full) ASSERT_TRUE(QDir().mkpath(c.home));
        const QString log = c.full ? QStringLiteral("/dev/stderr") : root.filePath(QStringLiteral("copy.log"));
        std::optional<FileSizeLimit> limit;
        if (c.full) {
            limit.emplace(0);
            ASSERT_TRUE(limit->ok());
        }
        Copy copy(c.home, log);
        limit.reset();
        const QString told = QStringLiteral("message: Tessivar could not make its lock file in the folder \"%1\": %2.")
                                 .arg(QDir::toNativeSeparators(c.home), c.reason);
        QString said;
        const QDeadlineTimer deadline(60000);
        while (!said.contains(told) && !deadline.hasExpired() && copy.p.state() == QProcess::Running) {
            copy.p.waitForReadyRead(50);
            said = c.full ? said + QString::fromUtf8(copy.p.readAllStandardError()) : readLog(log);
        }
        EXPECT_EQ(said.count(told), 1) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("already running"))) << said.toStdString();
        // Started, not quitting.
        EXPECT_FALSE(copy.p.waitForFinished(1000));
        EXPECT_EQ(copy.p.state(), QProcess::Running);
    }
}

} // namespace
