// One copy of the program per machine, with real processes of the program.

#include "platform/core/Files.h"
#include "support/headless/EventWait.h"
#include "support/headless/FileSizeLimit.h"
#include "support/headless/LockFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QLocalServer>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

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
bool holdsTheLockNow(const QString& home, const QProcess& copy)
{
    for (const QString& name : QDir(home).entryList({QStringLiteral("*.lock")}, QDir::Files)) {
        qint64 pid = 0;
        QString host, app;
        if (QLockFile(QDir(home).filePath(name)).getLockInfo(&pid, &host, &app) && pid == copy.processId())
            return true;
    }
    return false;
}

bool holdsTheLock(const QString& home, QProcess& copy, int ms = 60000)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && copy.state() == QProcess::Running) {
        if (holdsTheLockNow(home, copy)) return true;
        copy.waitForFinished(50);
    }
    return false;
}

// One starting copy's lock alone, in a process of its own (lock_taker): it is ready once it has
// made its lock, tries it at the go and answers on one line.
class Taker {
public:
    Taker(const QString& home, const QString& name)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSIVAR_HOME"), home);
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(TESSIVAR_LOCK_TAKER));
        p.setArguments({name});
        p.start();
        EXPECT_TRUE(p.waitForStarted(10000));
    }
    ~Taker()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    // The lines printed so far.
    QStringList lines()
    {
        out += p.readAllStandardOutput();
        return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool ready() { return !lines().isEmpty(); }
    // Its answer to the go, empty until it has given one.
    QString answer()
    {
        const QStringList l = lines();
        return l.size() > 1 ? l[1] : QString();
    }
    void go() { p.write("go\n"); }
    QProcess p;
    QByteArray out;
};

// Copies started together over the lock of a copy that crashed: the lock is taken over by one
// of them only, and every other one is told that the program runs (never that the lock file
// could not be made, which would start it beside the first). Round after round, each round's
// winner is killed, and its lock is the crashed copy's of the next round.
TEST(SingleInstance, CopiesStartedTogetherOverACrashedCopysLockNeverBothRun)
{
    QTemporaryDir home;
    const QString lockFile = QDir(home.path()).filePath(QStringLiteral("copy.lock"));
    {
        Taker crashed(home.path(), QStringLiteral("copy"));
        ASSERT_TRUE(WaitUntil([&] { return crashed.ready(); }, 30000));
        crashed.go();
        ASSERT_TRUE(WaitUntil([&] { return !crashed.answer().isEmpty(); }, 30000));
        ASSERT_EQ(crashed.answer(), QStringLiteral("held"));
        crashed.p.kill();
        ASSERT_TRUE(crashed.p.waitForFinished(10000));
    }
    ASSERT_TRUE(QFileInfo::exists(lockFile));

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<Taker>> takers;
        for (int i = 0; i < 3; ++i) takers.push_back(std::make_unique<Taker>(home.path(), QStringLiteral("copy")));
        ASSERT_TRUE(WaitUntil([&] {
            for (auto& t : takers)
                if (!t->ready()) return false;
            return true;
        }, 30000));
        for (auto& t : takers) t->go();
        ASSERT_TRUE(WaitUntil([&] {
            for (auto& t : takers)
                if (t->answer().isEmpty()) return false;
            return true;
        }, 30000));
        QStringList answers;
        Taker* holder = nullptr;
        for (auto& t : takers) {
            answers << t->answer();
            if (t->answer() == QStringLiteral("held")) holder = t.get();
        }
        ASSERT_EQ(answers.count(QStringLiteral("held")), 1) << answers.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(answers.count(QStringLiteral("elsewhere")), 2) << answers.join(QStringLiteral(" | ")).toStdString();
        holder->p.kill();
        ASSERT_TRUE(holder->p.waitForFinished(10000));
    }
    // The takeovers leave nothing behind but the last crashed copy's lock.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("copy.lock")});
}

// The same with the program itself: two copies started together over a crashed copy's lock.
// One runs; the other says "Tessivar is already running!" once and ends.
TEST(SingleInstance, ProgramCopiesStartedTogetherOverACrashedCopysLockNeverBothRun)
{
    QTemporaryDir home;
    {
        Copy crashed(home.path(), home.filePath(QStringLiteral("crashed.log")));
        ASSERT_TRUE(holdsTheLock(home.path(), crashed.p));
        crashed.p.kill();
        ASSERT_TRUE(crashed.p.waitForFinished(10000));
    }
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<Copy>> copies;
        QStringList logs;
        for (int i = 0; i < 2; ++i) {
            logs << home.filePath(QStringLiteral("r%1c%2.log").arg(round).arg(i));
            copies.push_back(std::make_unique<Copy>(home.path(), logs.last()));
        }
        // Each copy has ended, holds the lock or has said that it could not make it.
        const auto settled = [&](size_t i) {
            return copies[i]->p.state() == QProcess::NotRunning || readLog(logs[i]).contains(QStringLiteral("lock file")) ||
                   holdsTheLockNow(home.path(), copies[i]->p);
        };
        ASSERT_TRUE(WaitUntil([&] { return settled(0) && settled(1); }, 60000));
        int running = 0;
        Copy* holder = nullptr;
        for (size_t i = 0; i < copies.size(); ++i) {
            const QString said = readLog(logs[i]);
            EXPECT_FALSE(said.contains(QStringLiteral("lock file"))) << said.toStdString();
            if (copies[i]->p.state() != QProcess::NotRunning) {
                ++running;
                holder = copies[i].get();
                EXPECT_FALSE(said.contains(QStringLiteral("already running"))) << said.toStdString();
            } else {
                EXPECT_EQ(copies[i]->p.exitCode(), 0);
                EXPECT_EQ(said.count(QStringLiteral("message: Tessivar is already running!")), 1) << said.toStdString();
            }
        }
        ASSERT_EQ(running, 1);
        holder->p.kill();
        ASSERT_TRUE(holder->p.waitForFinished(10000));
    }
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

// Whatever stands where the lock file should be, the program never waits on it: a lock of a
// copy that runs here shuts it out; one that names another computer shuts it out and says which
// computer, where the lock file is and what to do when the program no longer runs there; one
// left by a copy that ended (or by a number now given to another program) is taken over; and
// anything that is no lock file is said in words, and the program starts all the same.
TEST(SingleInstance, WhateverStandsAtTheLockPathIsAnsweredAtOnce)
{
    const LockSubjects subjects;
    ASSERT_TRUE(subjects.ready());
    const auto& [live, dead, host, id, boot] = subjects.names();
    const QString program = QFileInfo(QStringLiteral(TESSIVAR_PROGRAM)).fileName();

    enum class Then { Starts, StartsSaying, QuitsSaying };
    enum class Kind { File, Folder, Pipe, Socket, Link };
    const struct {
        const char* what;
        Kind kind;
        QByteArray content; // the file's, or the link's target (a name in the home)
        Then then;
        QStringList said;   // {home} stands for the home folder, {lock} for the lock file, {name} for its name
    } cases[] = {
        {"a named pipe", Kind::Pipe, {}, Then::StartsSaying,
         {QStringLiteral("message: Tessivar could not make its lock file in the folder \"{home}\": \"{name}\" is a named pipe, not a lock file.")}},
        {"a folder", Kind::Folder, {}, Then::StartsSaying,
         {QStringLiteral("message: Tessivar could not make its lock file in the folder \"{home}\": \"{name}\" is a folder, not a lock file.")}},
        {"a socket", Kind::Socket, {}, Then::StartsSaying,
         {QStringLiteral("message: Tessivar could not make its lock file in the folder \"{home}\": \"{name}\" is a socket, not a lock file.")}},
        {"a symbolic link to nowhere", Kind::Link, "nowhere", Then::StartsSaying,
         {QStringLiteral("message: Tessivar could not make its lock file in the folder \"{home}\": \"{name}\" is a symbolic link to \"{home}/nowhere\", not a lock file.")}},
        {"a symbolic link to a dead copy's lock", Kind::Link, "elsewhere.lock", Then::StartsSaying,
         {QStringLiteral("message: Tessivar could not make its lock file in the folder \"{home}\": \"{name}\" is a symbolic link to \"{home}/elsewhere.lock\", not a lock file.")}},
        {"a lock naming another computer", Kind::File, lockNaming(live, program.toUtf8(), "stage-pc", "9c1e77aa0b2f4d3e8a6b5c4d3e2f1a0b", "b0"),
         Then::QuitsSaying,
         {QStringLiteral("message: Tessivar is already running on another computer, \"stage-pc\": the lock file \"{lock}\" names it."),
          QStringLiteral("If Tessivar no longer runs there (that computer crashed, or was switched off while Tessivar was open), delete the lock file and start Tessivar again.")}},
        {"an older lock naming another computer by its name alone", Kind::File, lockNaming(dead, program.toUtf8(), "stage-pc", {}, {}),
         Then::QuitsSaying,
         {QStringLiteral("message: Tessivar is already running on another computer, \"stage-pc\": the lock file \"{lock}\" names it.")}},
        {"a lock naming a copy that runs here", Kind::File, lockNaming(live, "sleep", host, id, boot), Then::QuitsSaying,
         {QStringLiteral("message: Tessivar is already running!")}},
        {"a lock naming a copy that has ended", Kind::File, lockNaming(dead, program.toUtf8(), host, id, boot), Then::Starts, {}},
        {"a lock naming a number now given to another program", Kind::File, lockNaming(live, program.toUtf8(), host, id, boot),
         Then::Starts, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        const QString lockFile = QDir(home.path()).filePath(program + QStringLiteral(".lock"));
        std::optional<QLocalServer> socket;
        switch (c.kind) {
        case Kind::File: {
            QFile f(lockFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
            break;
        }
        case Kind::Folder: ASSERT_TRUE(QDir().mkdir(lockFile)); break;
        case Kind::Pipe: ASSERT_EQ(::mkfifo(QFile::encodeName(lockFile).constData(), 0600), 0); break;
        case Kind::Socket:
            socket.emplace();
            ASSERT_TRUE(socket->listen(lockFile)) << socket->errorString().toStdString();
            break;
        case Kind::Link: {
            const QString target = QDir(home.path()).filePath(QString::fromUtf8(c.content));
            if (c.content == "elsewhere.lock") {
                QFile f(target);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(lockNaming(dead, program.toUtf8(), host, id, boot));
            }
            ASSERT_TRUE(QFile::link(target, lockFile));
            break;
        }
        }
        const QString log = home.filePath(QStringLiteral("copy.log"));
        Copy copy(home.path(), log);
        QStringList expected;
        for (QString s : c.said)
            expected << s.replace(QStringLiteral("{home}"), QDir::toNativeSeparators(home.path()))
                            .replace(QStringLiteral("{lock}"), QDir::toNativeSeparators(lockFile))
                            .replace(QStringLiteral("{name}"), QFileInfo(lockFile).fileName());
        const auto saidAll = [&] {
            const QString said = readLog(log);
            for (const QString& s : expected)
                if (!said.contains(s)) return false;
            return true;
        };
        switch (c.then) {
        case Then::Starts:
            EXPECT_TRUE(holdsTheLock(home.path(), copy.p)) << readLog(log).toStdString();
            EXPECT_EQ(readLog(log), QString());
            break;
        case Then::StartsSaying:
            // The message comes at the end of start-up, with the program up and running.
            EXPECT_TRUE(WaitUntil([&] { return saidAll() || copy.p.state() == QProcess::NotRunning; }, 60000))
                << "the program waits: " << readLog(log).toStdString();
            EXPECT_TRUE(saidAll()) << readLog(log).toStdString();
            EXPECT_EQ(readLog(log).count(QStringLiteral("message: ")), 1) << readLog(log).toStdString();
            EXPECT_EQ(copy.p.state(), QProcess::Running);
            break;
        case Then::QuitsSaying:
            EXPECT_TRUE(copy.p.waitForFinished(60000)) << "the program did not quit: " << readLog(log).toStdString();
            EXPECT_EQ(copy.p.exitCode(), 0);
            EXPECT_TRUE(saidAll()) << readLog(log).toStdString();
            EXPECT_EQ(readLog(log).count(QStringLiteral("message: ")), 1) << readLog(log).toStdString();
            // What stood there is left as it was.
            QFile f(lockFile);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.content);
            break;
        }
        // Nothing that stood there was followed or changed: a link's target is as it was.
        if (c.kind == Kind::Link) {
            EXPECT_TRUE(QFileInfo(lockFile).isSymLink());
            if (c.content == "nowhere") EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("nowhere"))));
        }
    }
}

} // namespace
