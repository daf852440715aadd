// The single-instance lock: where it lies, and which locks it respects or takes over.

#include "platform/core/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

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

// The number of a process that has ended and been reaped.
qint64 deadProcessId()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted(5000)) return -1;
    const qint64 pid = p.processId();
    p.waitForFinished(5000);
    return pid;
}

TEST(SingleInstance, LockLiesInTheUsersRuntimeFolder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    {
        EnvSetting home("TESSIVAR_HOME", std::nullopt);
        EnvSetting xdg("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        SingleInstanceLock lock(QStringLiteral("tessivar"));
        EXPECT_EQ(lock.path(), QDir(runtime.path()).filePath(QStringLiteral("tessivar.lock")));
        ASSERT_TRUE(lock.tryEnter());
        EXPECT_TRUE(QFile::exists(lock.path()));
    }
    // TESSIVAR_HOME moves it, so that tests never meet a real copy.
    QTemporaryDir home;
    EnvSetting homeSet("TESSIVAR_HOME", home.path().toUtf8());
    EXPECT_EQ(SingleInstanceLock(QStringLiteral("tessivar")).path(),
              QDir(home.path()).filePath(QStringLiteral("tessivar.lock")));
}

TEST(SingleInstance, LiveHolderIsRespectedAndADeadOnesLockTakenOver)
{
    QTemporaryDir home;
    EnvSetting homeSet("TESSIVAR_HOME", home.path().toUtf8());

    // A holder that is alive (this very process) keeps the lock.
    SingleInstanceLock first(QStringLiteral("copy"));
    ASSERT_TRUE(first.tryEnter());
    SingleInstanceLock second(QStringLiteral("copy"));
    EXPECT_FALSE(second.tryEnter());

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
    EXPECT_TRUE(third.tryEnter());
    EXPECT_TRUE(third.held());
}

} // namespace
