// The file is the only copy of the day: a program killed in the middle of a save or a backup,
// or stopped by a full disk, must leave the last good file whole. Each case runs the program
// in a child process (this test program, running one of the child tests below) and looks at
// the files it leaves.

#include "DataFileFixture.h"

#include "app/App.h"
#include "datafile/Backup.h"
#include "datafile/EventFile.h"
#include "datafile/EventIdentity.h"
#include "datafile/RecentFilesWindow.h"
#include "judging/JudgeWindow.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Files.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupWindow.h"
#include "support/FullEvent.h"
#include "support/headless/ChildTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <limits>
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

// The child's output, line by line, each with the moment the parent read it.
class ChildLines {
public:
    explicit ChildLines(QProcess& p) : p_(p) { clock_.start(); }
    // Reads until a line `marker` stands after line `from` (at most ms): its index, or -1.
    qsizetype waitFor(const QByteArray& marker, qsizetype from, int ms)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            for (qsizetype i = from + 1; i < lines_.size(); ++i)
                if (lines_[i] == marker) return i;
            if (deadline.hasExpired() || p_.state() == QProcess::NotRunning) return -1;
            p_.waitForReadyRead(int(std::min<qint64>(50, deadline.remainingTime())));
            read();
        }
    }
    // Takes in what the child has written so far.
    void read()
    {
        partial_ += p_.readAll();
        for (qsizetype end; (end = partial_.indexOf('\n')) >= 0; partial_.remove(0, end + 1)) {
            lines_ << partial_.left(end);
            times_ << clock_.elapsed();
        }
    }
    // The last of the child's markers ("B+", "B-", "S+", "S-"), or an empty one.
    QByteArray lastMarker() const
    {
        for (auto it = lines_.crbegin(); it != lines_.crend(); ++it)
            if (it->size() == 2 && (it->startsWith('B') || it->startsWith('S'))) return *it;
        return {};
    }
    qint64 time(qsizetype line) const { return times_[line]; }
    qint64 now() const { return clock_.elapsed(); }
    QByteArray all() const { return lines_.join('\n') + '\n' + partial_; }

private:
    QProcess& p_;
    QElapsedTimer clock_;
    QByteArray partial_;
    QList<QByteArray> lines_;
    QList<qint64> times_;
};

class CrashTest : public DataFileTest {
protected:
    // Starts this test program running one child test, over `folder`.
    static void startChild(QProcess& p, const QString& test, const QString& folder)
    {
        QProcessEnvironment env = ChildTestEnvironment();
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
        ASSERT_TRUE(App().waitForBackup(120000));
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
    // The moments of the kills come from this seed; another one is tried with
    // TESSIVAR_CRASH_SEED, and a failure names the one it ran with.
    const quint32 seed = qEnvironmentVariableIsSet("TESSIVAR_CRASH_SEED")
        ? quint32(qEnvironmentVariable("TESSIVAR_CRASH_SEED").toULong())
        : 20090307u;
    QRandomGenerator random(seed);
    // Each kill is aimed in turn into a backup's writing and into a save: it comes a random
    // moment after the child says "B+" (or "S+") in its third round, within the first half
    // of the shorter time that part took in the two rounds before, so that it lands while
    // that part is being written however fast or slow the build and the machine are.
    int midBackup = 0, midSave = 0;
    for (int k = 0; k < 40 && (midBackup < 3 || midSave < 3); ++k) {
        const bool atBackup = k % 2 == 0;
        const QByteArray begin = atBackup ? "B+" : "S+";
        const QByteArray end = atBackup ? "B-" : "S-";
        QProcess child;
        startChild(child, QStringLiteral("SaveAndBackUpUntilKilled"), folder.path());
        ChildLines said(child);
        // Two whole rounds: both files are written whole, and the part aimed at is timed in
        // each (the first save takes longer than those after it).
        qint64 span = std::numeric_limits<qint64>::max();
        qsizetype saved = -1;
        for (int round = 0; round < 2; ++round) {
            const qsizetype from = said.waitFor(begin, saved, 120000);
            const qsizetype to = from < 0 ? -1 : said.waitFor(end, from, 120000);
            saved = to < 0 ? -1 : said.waitFor("S-", from, 120000);
            ASSERT_GE(saved, 0) << said.all().toStdString();
            span = std::min(span, said.time(to) - said.time(from));
        }
        const int delay = int(random.bounded(qint64(0), std::max<qint64>(1, span / 2 + 1)));
        SCOPED_TRACE(QStringLiteral("seed %1, kill %2: %3 ms after %4 (that part took %5 ms or more before)")
                         .arg(seed).arg(k).arg(delay).arg(QString::fromLatin1(begin)).arg(span)
                         .toStdString());
        const qsizetype aimed = said.waitFor(begin, saved, 120000);
        ASSERT_GE(aimed, 0) << said.all().toStdString();
        const qint64 wait = said.time(aimed) + delay - said.now();
        if (wait > 0) QThread::msleep(quint64(wait));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        said.read();
        midBackup += said.lastMarker() == "B+";
        midSave += said.lastMarker() == "S+";
        expectWhole(file);
        expectWhole(backup);
        // A kill as a copy was taking its file's name leaves that copy beside the file: what
        // the next start and open find of it leaves the files whole and nothing beside them.
        RecoverCutWrite(file);
        RecoverCutWrite(backup);
        expectWhole(file);
        expectWhole(backup);
        EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(file).fileName()});
        // A child's backup that held work its file did not (killed before the save after it) is
        // kept beside the day's backup by the next child's first backup, whole, never written over.
        const QDir desktop = QFileInfo(backup).absoluteDir();
        QStringList beside = desktop.entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(beside.removeAll(QFileInfo(backup).fileName()) == 1);
        for (const QString& name : beside) {
            EXPECT_TRUE(IsBackupFileName(name) && name.contains(QStringLiteral(" (kept)"))) << name.toStdString();
            expectWhole(desktop.filePath(name));
        }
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
    ASSERT_TRUE(App().waitForBackup(120000));
    // The backup's end reaches the window through the event loop.
    EXPECT_TRUE(PumpUntil([] { return Judge().SaveMonitor.fillColor() == JudgeWindow::backupGreen(); }));
    EXPECT_FALSE(App().AutoSaving);
    EXPECT_FALSE(App().BlockFromMultipleSaves);
}

TEST_F(CrashTest, AFullDiskIsReportedAndLeavesTheLastGoodFileWhole)
{
    QTemporaryDir folder;
    // The last good files: a save, and the day's earlier backup of it, holding what it holds.
    const QString file = QDir(folder.path()).filePath(QStringLiteral("Files/Event.tvd"));
    const QString backup = backupIn(folder.path(), QStringLiteral("Round 2"));
    buildSmallEvent();
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Round 1"));
    FileMark saved;
    saved.file = QStringLiteral("f1");
    saved.save = QStringLiteral("s1");
    saved.place = file;
    FileMark backedUp = saved;
    backedUp.backup = true;
    const QByteArray good = WriteEventData(dump(), ProgramFileVersion(), HeaderMarkLine(saved));
    const QByteArray goodBackup = WriteEventData(dump(), ProgramFileVersion(), HeaderMarkLine(backedUp));
    writeBytes(file, good);
    writeBytes(backup, goodBackup);

    QProcess child;
    startChild(child, QStringLiteral("SaveOnAFullDisk"), folder.path());
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_EQ(bytesOf(file), good);
    EXPECT_EQ(bytesOf(backup), goodBackup);
    // Nothing half-written is left beside them.
    EXPECT_EQ(QDir(QDir(folder.path()).filePath(QStringLiteral("Files"))).entryList(QDir::Files),
              QStringList{QStringLiteral("Event.tvd")});
    EXPECT_EQ(QDir(QDir(folder.path()).filePath(QStringLiteral("Desktop"))).entryList(QDir::Files).size(), 1);
}

// Saves the event to the file and holds the save as its copy is whole, before it takes the file's
// name, as a copy of the program does that is saving at that moment, until it is ended.
TEST_F(CrashTest, DISABLED_SaveAndHoldBeforeTheCopyTakesItsName)
{
    qputenv("TESSIVAR_HOME", childFolder().toUtf8());
    buildSmallEvent();
    App().AutoSave = false;
    Students().StudentList.addRow({QStringLiteral("1901"), QStringLiteral("Saved by the other copy")});
    const QString file = QDir(childFolder()).filePath(QStringLiteral("Files/Event.tvd"));
    SetBeforeCopyTakesItsNameForTests([&](const QString&, const QString& target) {
        if (target != file) return true;
        say("copy whole");
        while (std::getchar() != EOF) {}
        return false;
    });
    saveTo(file);
}

// Two copies of the program on one file: one opens it, then saves it, while the other is saving
// it. The other's write is under way, not cut off: its copy is left alone, and each step says so
// truly (who is saving, since when) rather than that a program or a computer stopped. Once the
// other copy has ended without finishing, its whole copy is the cut write it now is, and the next
// open takes it.
TEST_F(CrashTest, ASaveAnotherCopyOfTheProgramHasUnderWayIsLeftAlone)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("Files/Event.tvd"));
    buildSmallEvent();
    App().AutoSave = false;
    const QByteArray good = WriteEventData(dump());
    writeBytes(file, good);
    const int students = Students().StudentList.rowCount();

    QProcess other;
    startChild(other, QStringLiteral("SaveAndHoldBeforeTheCopyTakesItsName"), folder.path());
    const auto end = qScopeGuard([&] {
        other.kill();
        other.waitForFinished(10000);
    });
    ChildLines said(other);
    ASSERT_GE(said.waitFor("copy whole", -1, 120000), 0) << said.all().toStdString();
    const QDir files(QFileInfo(file).absolutePath());
    const QStringList itsOwn = files.entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(itsOwn.size(), 3) << itsOwn.join(QLatin1Char('|')).toStdString();
    const QString who = QStringLiteral("another copy of Tessivar on this computer (process %1)").arg(other.processId());

    App().CloseOpenAllWindows();
    dialogs().chooseFile(file).answer(who + QStringLiteral(" began saving \"%1\" at ").arg(QDir::toNativeSeparators(file)));
    App()._FileOpen_Action();
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(App().CurrentFile, file);
    EXPECT_EQ(Students().StudentList.rowCount(), students);

    dialogs().saveAs(file).answer(QStringLiteral("Could not write the file \"%1\": ").arg(QDir::toNativeSeparators(file)) +
                                  who + QStringLiteral(" began saving it at "));
    EXPECT_EQ(App().SaveAll(), SaveOutcome::Failed);
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bytesOf(file), good);
    EXPECT_EQ(files.entryList(QDir::Files | QDir::Hidden), itsOwn);

    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    App().CloseOpenAllWindows();
    dialogs().chooseFile(file).answer(QStringLiteral("The last save of \"%1\" was cut off as it finished (the program "
                                                     "or the computer stopped at that moment).")
                                          .arg(QDir::toNativeSeparators(file)));
    App()._FileOpen_Action();
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Students().StudentList.rowCount(), students + 1);
}

// Saves the event under a name no file has yet and holds the save as its copy is whole, before
// it takes the name, until it is ended: a first save cut off.
TEST_F(CrashTest, DISABLED_SaveUnderANewNameAndHoldBeforeTheCopyTakesItsName)
{
    qputenv("TESSIVAR_HOME", childFolder().toUtf8());
    buildSmallEvent();
    App().AutoSave = false;
    Students().StudentList.addRow({QStringLiteral("1901"), QStringLiteral("Saved under a new name")});
    const QString file = QDir(childFolder()).filePath(QStringLiteral("Files/New Event.tvd"));
    SetBeforeCopyTakesItsNameForTests([&](const QString&, const QString& target) {
        if (target != file) return true;
        say("copy whole");
        while (std::getchar() != EOF) {}
        return false;
    });
    saveTo(file);
}

// The program killed as the first save under a new name finished: the whole event lies only in
// the save's copy, and no file has the name. The name is in Open Recent, and opening it recovers
// the save, which is said.
TEST_F(CrashTest, AFirstSaveCutOffAsItTookItsNameIsRecoveredByOpeningThatName)
{
    const QString file = path(QStringLiteral("Files/New Event.tvd"));
    QProcess other;
    startChild(other, QStringLiteral("SaveUnderANewNameAndHoldBeforeTheCopyTakesItsName"), home());
    const auto end = qScopeGuard([&] {
        other.kill();
        other.waitForFinished(10000);
    });
    ChildLines said(other);
    ASSERT_GE(said.waitFor("copy whole", -1, 120000), 0) << said.all().toStdString();
    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    ASSERT_FALSE(QFileInfo::exists(file));
    const std::vector<CutWrite> cuts = CutWritesOf(file);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_TRUE(WholeCopyNotedFor(file));

    // The program started again: its recent files are the killed one's.
    ResetApp();
    ASSERT_TRUE(App().startUp());
    ASSERT_GE(RecentFiles().Recent.rowCount(), 1);
    EXPECT_EQ(RecentFiles().Recent.cellTag(0, RecentCol::File).toString(), file);
    dialogs().answer(QStringLiteral("The last save of \"%1\" was cut off as it finished (the program or the computer "
                                    "stopped at that moment). Its new copy, written at %2, is whole and is now the "
                                    "file.")
                         .arg(QDir::toNativeSeparators(file), SqlDateTime(cuts.front().begun.toLocalTime())));
    App().dispatchCommand(QStringLiteral("RecentFilesFileItem"), 0);
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(App().CurrentFile, file);
    bool found = false;
    for (int r = 0; r < Students().StudentList.rowCount(); ++r)
        found = found || Students().StudentList.cell(r, StudentCol::FirstName) == QStringLiteral("Saved under a new name");
    EXPECT_TRUE(found);
    EXPECT_TRUE(CutWritesOf(file).empty());
    EXPECT_TRUE(ReadEventData(bytesOf(file)).ok());
}
