// The file is the only copy of the day: a program killed in the middle of a save or a backup,
// or stopped by a full disk, must leave the last good file whole. Each case runs the program
// in a child process (this test program, running one of the child tests below) and looks at
// the files it leaves.

#include "DataFileFixture.h"

#include "app/App.h"
#include "datafile/Backup.h"
#include "datafile/EventFile.h"
#include "judging/JudgeWindow.h"
#include "platform/core/Clock.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupWindow.h"
#include "support/FullEvent.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

// The child tests get their folder and target file from the parent.
QString childFolder()
{
    return qEnvironmentVariable("TESSIVAR_CHILD_FOLDER");
}

// One line to the parent, at once.
void say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

// The same day for every backup of a run, so that all of them write one file.
const QDate kDay(2009, 3, 7);

QString backupIn(const QString& folder, const QString& event)
{
    return QDir(folder).filePath(QStringLiteral("Desktop/AutoBackup--Tessivar Data--") + event + QStringLiteral("--") +
                                 kDay.toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(".TVd"));
}

class CrashTest : public DataFileTest {
protected:
    // Starts this test program running one child test, over `folder`.
    static void startChild(QProcess& p, const QString& test, const QString& folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSIVAR_CHILD_FOLDER"), folder);
        // The child's own temporary folder goes inside ours, so a killed child leaves nothing.
        env.insert(QStringLiteral("TMPDIR"), QDir(folder).filePath(QStringLiteral("tmp")));
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("tmp")));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=CrashTest.DISABLED_") + test});
        ASSERT_TRUE(p.waitForStarted());
    }
    // Reads the child's output into `seen` until it holds `text` (at most ms).
    static bool waitForLine(QProcess& p, const QByteArray& text, int ms, QByteArray* seen)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            p.waitForReadyRead(50);
            *seen += p.readAll();
            if (seen->contains(text)) return true;
            if (p.state() == QProcess::NotRunning) return false;
        }
        return false;
    }
    // A file the program wrote, whole: every section to the end.
    static void expectWhole(const QString& file)
    {
        SCOPED_TRACE(file.toStdString());
        const EventRead r = ReadEventData(bytesOf(file));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.through, EventSection::Results);
        EXPECT_TRUE(r.event.Setup.Groups.rows[0][1].text.startsWith(QStringLiteral("Round")));
    }
    // Points the program at the parent's folder and builds an event big enough that its
    // writing takes a while.
    void childEvent()
    {
        qputenv("TESSIVAR_HOME", childFolder().toUtf8());
        SetTestClock(QDateTime(kDay, QTime(10, 0)));
        FullEventSize size = smallEvent();
        size.rooms = 20;
        size.plainStudents = 1500;
        size.linkGroups = 100;
        // Judging every record through the station would only make each child slow to start.
        size.judged = false;
        BuildFullEvent(size);
        App().AutoSave = true;
    }
};

} // namespace

// Saves and backs up again and again, each time a little changed, until it is killed. It
// tells the parent where it is: "B+" as a backup's worker begins to write, "B-" once the backup
// has ended, "S+" and "S-" around each save.
TEST_F(CrashTest, DISABLED_SaveAndBackUpUntilKilled)
{
    childEvent();
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Round"));
    const QString file = QDir(childFolder()).filePath(QStringLiteral("Files/Event.tvd"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    BackupTask::setBeforeWriteForTests([] { say("B+"); });
    for (int round = 1;; ++round) {
        Students().StudentList.setCell(round % Students().StudentList.rowCount(), StudentCol::FirstName,
                                       QStringLiteral("Changed %1").arg(round));
        Judge().RunBackupThread();
        ASSERT_TRUE(App().waitForBackup());
        say("B-");
        say("S+");
        ASSERT_EQ(saveTo(file), SaveOutcome::Saved);
        say("S-");
    }
}

TEST_F(CrashTest, AKilledSaveOrBackupLeavesTheLastGoodFileWhole)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("Files/Event.tvd"));
    const QString backup = backupIn(folder.path(), QStringLiteral("Round"));
    QRandomGenerator random(20090307);
    // Killed at a different moment each time, until some kills have come in the middle of a
    // backup's writing and some in the middle of a save.
    int midBackup = 0, midSave = 0;
    for (int k = 0; k < 40 && (midBackup < 3 || midSave < 3); ++k) {
        SCOPED_TRACE(k);
        QProcess child;
        startChild(child, QStringLiteral("SaveAndBackUpUntilKilled"), folder.path());
        QByteArray said;
        ASSERT_TRUE(waitForLine(child, "S-", 60000, &said)) << said.toStdString();
        QThread::msleep(random.bounded(1, 120));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        said += child.readAll();
        const QList<QByteArray> lines = said.split('\n');
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            if (it->size() != 2 || (!it->startsWith('B') && !it->startsWith('S'))) continue;
            midBackup += *it == "B+";
            midSave += *it == "S+";
            break;
        }
        expectWhole(file);
        expectWhole(backup);
        if (HasFailure()) break;
    }
    EXPECT_GE(midBackup, 1);
    EXPECT_GE(midSave, 1);
}

// Saves and backs up with files limited to a size the event exceeds, as on a full disk.
TEST_F(CrashTest, DISABLED_SaveOnAFullDisk)
{
    childEvent();
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Round 2"));
    const rlim_t limit = 64 * 1024;
    const rlimit fsize{limit, limit};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fsize), 0);
    // Past the limit a write fails instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    const QString file = QDir(childFolder()).filePath(QStringLiteral("Files/Event.tvd"));
    dialogs().saveAs(file).answer(QStringLiteral("Could not write the file"));
    EXPECT_EQ(App().SaveAll(), SaveOutcome::Failed);
    EXPECT_FALSE(App().BlockFromMultipleSaves);
    EXPECT_TRUE(App().CurrentFile.isEmpty());

    dialogs().answer(QStringLiteral("Could not write the file"));
    Judge().RunBackupThread();
    ASSERT_TRUE(App().waitForBackup());
    Pump(20);
    EXPECT_TRUE(Judge().SaveMonitor.fillColor() == JudgeWindow::backupGreen());
    EXPECT_FALSE(App().AutoSaving);
    EXPECT_FALSE(App().BlockFromMultipleSaves);
}

TEST_F(CrashTest, AFullDiskIsReportedAndLeavesTheLastGoodFileWhole)
{
    QTemporaryDir folder;
    // The last good files: a save, and the day's earlier backup.
    const QString file = QDir(folder.path()).filePath(QStringLiteral("Files/Event.tvd"));
    const QString backup = backupIn(folder.path(), QStringLiteral("Round 2"));
    buildSmallEvent();
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Round 1"));
    const QByteArray good = WriteEventData(dump());
    writeBytes(file, good);
    writeBytes(backup, good);

    QProcess child;
    startChild(child, QStringLiteral("SaveOnAFullDisk"), folder.path());
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_EQ(bytesOf(file), good);
    EXPECT_EQ(bytesOf(backup), good);
    // Nothing half-written is left beside them.
    EXPECT_EQ(QDir(QDir(folder.path()).filePath(QStringLiteral("Files"))).entryList(QDir::Files),
              QStringList{QStringLiteral("Event.tvd")});
    EXPECT_EQ(QDir(QDir(folder.path()).filePath(QStringLiteral("Desktop"))).entryList(QDir::Files).size(), 1);
}
