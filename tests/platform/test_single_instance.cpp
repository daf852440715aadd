// The single-instance lock: where it lies, and which locks it respects or takes over.

#include "platform/core/SingleInstance.h"
#include "support/headless/FileSizeLimit.h"
#include "support/headless/LockFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <sys/file.h>

namespace {

// Sets an environment variable (or removes it) for the life of the object.
class EnvSetting {
public:
    EnvSetting(const char* name, std::optional<QByteArray> value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    ~EnvSetting()
    {
        if (old_) qputenv(name_, *old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

// A temporary folder that TESSIVAR_HOME names for the life of the object.
class HomeFolder {
public:
    HomeFolder() : set_("TESSIVAR_HOME", dir_.path().toUtf8()) {}
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    EnvSetting set_;
};

TEST(SingleInstance, LockLiesInTheUsersRuntimeFolder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    {
        EnvSetting home("TESSIVAR_HOME", std::nullopt);
        EnvSetting xdg("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        SingleInstanceLock lock(QStringLiteral("tessivar"));
        EXPECT_EQ(lock.path(), QDir(runtime.path()).filePath(QStringLiteral("tessivar.lock")));
        ASSERT_EQ(lock.tryEnter(), SingleInstanceLock::Entry::Held);
        EXPECT_TRUE(QFile::exists(lock.path()));
    }
    // TESSIVAR_HOME moves it, so that tests never meet a real copy.
    HomeFolder home;
    EXPECT_EQ(SingleInstanceLock(QStringLiteral("tessivar")).path(),
              QDir(home.path()).filePath(QStringLiteral("tessivar.lock")));
}

TEST(SingleInstance, LiveHolderIsRespectedAndADeadOnesLockTakenOver)
{
    HomeFolder home;

    // A holder that is alive (this very process) keeps the lock.
    SingleInstanceLock first(QStringLiteral("copy"));
    ASSERT_EQ(first.tryEnter(), SingleInstanceLock::Entry::Held);
    SingleInstanceLock second(QStringLiteral("copy"));
    EXPECT_EQ(second.tryEnter(), SingleInstanceLock::Entry::HeldElsewhere);

    // The same lock file, now naming a process that has died: a copy that was killed.
    QFile file(first.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    const qint64 dead = deadProcessId();
    ASSERT_GT(dead, 0);
    const qsizetype lineEnd = content.indexOf('\n');
    ASSERT_GT(lineEnd, 0);
    content.replace(0, lineEnd, QByteArray::number(dead));
    first.leave();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    // Age alone never makes a lock stale; its holder being gone does.
    SingleInstanceLock third(QStringLiteral("copy"));
    EXPECT_EQ(third.tryEnter(), SingleInstanceLock::Entry::Held);
    EXPECT_TRUE(third.held());
}

// A lock file that names no holder (empty after a power cut between its making and its writing,
// or bytes that are no lock's) was left by no running copy: it is taken over, as a dead
// holder's is, and the lock then names this copy. A second copy is refused by it again.
TEST(SingleInstance, ALockFileThatNamesNoHolderIsTakenOver)
{
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"bytes that are no lock's", QByteArray("\xff\xfe\x00\x13garbage\x80\n\x01", 14)},
        {"a first line that is no number", QByteArray("tessivar\nhost\n")},
        {"a process number of 0", QByteArray("0\ncopy\nhost\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HomeFolder home;
        SingleInstanceLock lock(QStringLiteral("copy"));
        QFile file(lock.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();

        ASSERT_EQ(lock.tryEnter(), SingleInstanceLock::Entry::Held);
        qint64 pid = 0;
        QString host, app;
        EXPECT_TRUE(QLockFile(lock.path()).getLockInfo(&pid, &host, &app));
        EXPECT_EQ(pid, QCoreApplication::applicationPid());
        EXPECT_EQ(SingleInstanceLock(QStringLiteral("copy")).tryEnter(), SingleInstanceLock::Entry::HeldElsewhere);
        // Nothing of the takeover is left in the folder.
        EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("copy.lock")});
    }
}

// A nameless lock file that another starting copy is taking over at this moment (it holds the
// takeover's own lock) is that copy's lock: this copy waits for it, and when that copy holds on
// (it stuck while it started), is told another one runs; it does not start beside it as if the
// lock could not be made. The lock file is left to the other copy.
TEST(SingleInstance, ANamelessLockAnotherCopyIsTakingOverIsThatCopys)
{
    HomeFolder home;
    SingleInstanceLock lock(QStringLiteral("copy"));
    lock.setGuardWait(200);
    QFile file(lock.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QLockFile takingOver(lock.path() + QStringLiteral(".rmlock"));
    ASSERT_TRUE(takingOver.tryLock(0));

    EXPECT_EQ(lock.tryEnter(), SingleInstanceLock::Entry::HeldElsewhere) << lock.failure().toStdString();
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(QFileInfo::exists(lock.path()));
}

// A lock file that cannot be made is no other copy running: it is told apart, with the folder and
// the system's reason, and nothing is left behind in the folder.
TEST(SingleInstance, ALockFileThatCannotBeMadeIsNoOtherCopy)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    {
        // A home under a plain file: no folder can be made there.
        QFile plain(root.filePath(QStringLiteral("plain")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString home = root.filePath(QStringLiteral("plain/home"));
        EnvSetting homeSet("TESSIVAR_HOME", home.toUtf8());
        SingleInstanceLock lock(QStringLiteral("copy"));
        EXPECT_EQ(lock.tryEnter(), SingleInstanceLock::Entry::NotMade);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.folder(), QDir::toNativeSeparators(home));
        EXPECT_EQ(lock.failure(), QStringLiteral("Not a directory"));
    }
    {
        // A disk that takes no byte more (a file-size limit of 0 stands in for it).
        const QString home = root.filePath(QStringLiteral("full"));
        ASSERT_TRUE(QDir().mkpath(home));
        EnvSetting homeSet("TESSIVAR_HOME", home.toUtf8());
        SingleInstanceLock lock(QStringLiteral("copy"));
        {
            FileSizeLimit limit(0);
            ASSERT_TRUE(limit.ok());
            EXPECT_EQ(lock.tryEnter(), SingleInstanceLock::Entry::NotMade);
            EXPECT_EQ(lock.failure(), QStringLiteral("File too large"));
        }
        EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // Room again: the same lock is taken, and a second copy is refused by it, even when the
        // disk has filled up again meanwhile.
        EXPECT_EQ(lock.tryEnter(), SingleInstanceLock::Entry::Held);
        EXPECT_EQ(SingleInstanceLock(QStringLiteral("copy")).tryEnter(), SingleInstanceLock::Entry::HeldElsewhere);
        FileSizeLimit limit(0);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(SingleInstanceLock(QStringLiteral("copy")).tryEnter(), SingleInstanceLock::Entry::HeldElsewhere);
    }
}

// What a lock names decides whether it is respected or taken over: its computer (by the
// computer's unique id when the lock has one, else by its name), the computer's run it was made
// in, its process, the program that process runs, and whether a holder keeps the file locked.
TEST(SingleInstance, WhatALockNamesDecidesWhetherItIsRespectedOrTakenOver)
{
    const LockSubjects subjects;
    ASSERT_TRUE(subjects.ready());
    const auto& [live, dead, host, id, boot] = subjects.names();
    using Entry = SingleInstanceLock::Entry;
    const struct {
        const char* what;
        QByteArray content;
        bool keptLocked; // a holder keeps the file locked, as a running copy does
        Entry entry;
        QString computer;
        bool needsIds; // the row means something only where the system gives the computer's ids
    } cases[] = {
        {"a live process here", lockNaming(live, "sleep", host, id, boot), false, Entry::HeldElsewhere, {}, false},
        {"a live process here, in an older lock without ids", lockNaming(live, "sleep", host, {}, {}), false,
         Entry::HeldElsewhere, {}, false},
        {"a process that has ended", lockNaming(dead, "sleep", host, id, boot), false, Entry::Held, {}, false},
        {"a live number now given to another program", lockNaming(live, "tessivar", host, id, boot), false, Entry::Held, {}, false},
        {"a live number, before this computer last started", lockNaming(live, "sleep", host, id, "an earlier run"), false,
         Entry::Held, {}, true},
        {"an ended process, though a holder keeps the file locked", lockNaming(dead, "sleep", host, id, boot), true,
         Entry::HeldElsewhere, {}, false},
        {"nobody, though a holder keeps the file locked", QByteArray(), true, Entry::HeldElsewhere, {}, false},
        {"another computer", lockNaming(dead, "tessivar", "stage-pc", "9c1e77aa0b2f4d3e8a6b5c4d3e2f1a0b", "b0"), false,
         Entry::HeldOnAnotherComputer, QStringLiteral("stage-pc"), true},
        {"another computer by its name alone", lockNaming(dead, "tessivar", "stage-pc", {}, {}), false,
         Entry::HeldOnAnotherComputer, QStringLiteral("stage-pc"), false},
        {"another computer of this one's name", lockNaming(live, "sleep", host, "9c1e77aa0b2f4d3e8a6b5c4d3e2f1a0b", "b0"), false,
         Entry::HeldOnAnotherComputer, QString::fromUtf8(host), true},
        {"this computer under a name it has since lost", lockNaming(dead, "tessivar", "old-name", id, boot), false,
         Entry::Held, {}, true},
    };
    for (const auto& c : cases) {
        if (c.needsIds && (id.isEmpty() || boot.isEmpty())) continue;
        SCOPED_TRACE(c.what);
        HomeFolder home;
        SingleInstanceLock lock(QStringLiteral("copy"));
        QFile file(lock.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.flush();
        if (c.keptLocked) ASSERT_EQ(::flock(file.handle(), LOCK_EX | LOCK_NB), 0);

        EXPECT_EQ(lock.tryEnter(), c.entry) << lock.failure().toStdString();
        EXPECT_EQ(lock.otherComputer(), c.computer);
        if (c.entry == Entry::Held) {
            qint64 pid = 0;
            QString computer, program;
            EXPECT_TRUE(QLockFile(lock.path()).getLockInfo(&pid, &computer, &program));
            EXPECT_EQ(pid, QCoreApplication::applicationPid());
        } else {
            // A lock that is respected is left as it was.
            QFile again(lock.path());
            ASSERT_TRUE(again.open(QIODevice::ReadOnly));
            EXPECT_EQ(again.readAll(), c.content);
        }
    }
}

// A copy that died while it examined the lock at start-up leaves the guard of that step behind,
// naming it or (killed between making and writing it) nobody: later starts take it over and
// take the lock, and nothing of it stays in the folder.
TEST(SingleInstance, AGuardLeftByACopyThatDiedWhileStartingHoldsNoLaterStartUp)
{
    const qint64 dead = deadProcessId();
    ASSERT_GT(dead, 0);
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"naming the dead copy", lockNaming(dead, "tessivar", QSysInfo::machineHostName().toUtf8(), QSysInfo::machineUniqueId(),
                                           QSysInfo::bootUniqueId())},
        {"naming nobody", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HomeFolder home;
        SingleInstanceLock lock(QStringLiteral("copy"));
        lock.setGuardWait(60000);
        QFile guard(lock.path() + QStringLiteral(".rmlock"));
        ASSERT_TRUE(guard.open(QIODevice::WriteOnly));
        guard.write(c.content);
        // Left at least a minute ago.
        ASSERT_TRUE(guard.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        guard.close();

        EXPECT_EQ(lock.tryEnter(), SingleInstanceLock::Entry::Held) << lock.failure().toStdString();
        EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("copy.lock")});
    }
}

} // namespace
