// Automatic backups: the event copied at the request and written by a worker while the light
// is red; requests meanwhile made when it ends; the file's name, place and permissions; failed
// writes; clearing during a write; the synchronous backup of the set-up wizard; the switch.

#include "DataFileFixture.h"

#include "app/App.h"
#include "datafile/AutoSaveWindow.h"
#include "datafile/Backup.h"
#include "datafile/EventFile.h"
#include "datafile/EventIdentity.h"
#include "datafile/FileDtsWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "judging/JudgeWindow.h"
#include "platform/Menu.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Files.h"
#include "platform/core/FolderItems.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupWindow.h"
#include "support/headless/CaseFoldingFolder.h"
#include "support/headless/CutOffWrite.h"
#include "support/headless/FileSizeLimit.h"
#include "support/headless/ReadOnlyMount.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <utility>

namespace {

// Holds each backup's worker before it writes until the test lets it go.
QSemaphore gate;
void waitAtGate()
{
    gate.acquire();
}

class BackupTest : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        SetTestClock(QDateTime(QDate(2009, 3, 7), QTime(10, 15)));
        ::Setup().Groups.setCell(0, 1, QStringLiteral("Spring Honors"));
    }
    void TearDown() override
    {
        gate.release(100);
        App().waitForBackup(120000);
        BackupTask::setBeforeWriteForTests(nullptr);
        gate.acquire(gate.available());
        SetTestClock(std::nullopt);
        DataFileTest::TearDown();
    }

    QString backupOf(const QString& event, QDate day = QDate(2009, 3, 7)) const
    {
        return QDir(desktop()).filePath(QStringLiteral("AutoBackup--Tessivar Data--") + event + QStringLiteral("--") +
                                        day.toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(".TVd"));
    }
    static bool green() { return Judge().SaveMonitor.fillColor() == JudgeWindow::backupGreen(); }
    static bool red() { return Judge().SaveMonitor.fillColor() == JudgeWindow::backupRed(); }
    // Runs the event loop until the condition holds (with a generous ceiling).
    static bool waitFor(const std::function<bool()>& condition) { return PumpUntil(condition); }
    static EventData backupContents(const QString& file)
    {
        EventRead r = ReadEventData(bytesOf(file));
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r.event;
    }
    // A file dated as the program dates what it writes.
    static void dateFile(const QString& file, const QDateTime& time)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // The copy that a write of `file` cut off before it took the file's name leaves beside it,
    // with the writer's note of it: made by the writer itself, stopped as a kill would stop it.
    static QString leftoverOf(const QString& file, const QByteArray& bytes, const QDateTime& time)
    {
        const QString copy = CutOffWrite(file, bytes);
        EXPECT_FALSE(copy.isEmpty());
        EXPECT_TRUE(SetCutWriteBegun(copy, time));
        dateFile(copy, time);
        return copy;
    }
    // The event saved to "Files/Spring.TVd" at `saved` with one student, then a second one added
    // and not saved: the file, its bytes and what a save of the event would write now.
    struct SavedThenChanged {
        QString file;
        QByteArray fileBytes, changedBytes;
    };
    SavedThenChanged saveThenChange(const QDateTime& saved)
    {
        SavedThenChanged s{path(QStringLiteral("Files/Spring.TVd")), {}, {}};
        App().AutoSave = false;
        SetTestClock(saved);
        Students().StudentList.addRow({QStringLiteral("1001"), QStringLiteral("Ann")});
        EXPECT_EQ(saveTo(s.file), SaveOutcome::Saved);
        s.fileBytes = bytesOf(s.file);
        Students().StudentList.addRow({QStringLiteral("1002"), QStringLiteral("Ben")});
        s.changedBytes = WriteEventData(dump());
        return s;
    }
    // The event saved to `file` at `saved` with Ann, then Ben added and backed up at `backedUp`.
    void saveThenBackUp(const QString& file, const QDateTime& saved, const QDateTime& backedUp)
    {
        SetTestClock(saved);
        Students().StudentList.addRow({QStringLiteral("1001"), QStringLiteral("Ann")});
        ASSERT_EQ(saveTo(file), SaveOutcome::Saved);
        SetTestClock(backedUp);
        Students().StudentList.addRow({QStringLiteral("1002"), QStringLiteral("Ben")});
        Judge().RunBackupThread();
        ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
    }
    // The program's clock at 09:mm on the day of the tests.
    static void at(int minute) { SetTestClock(QDateTime(QDate(2009, 3, 7), QTime(9, minute))); }
    static void addStudent(const QString& id)
    {
        Students().StudentList.addRow({id, QStringLiteral("Student ") + id});
    }
    // The IDs of the roster, in order.
    static QStringList ids()
    {
        QStringList list;
        for (int r = 0; r < Students().StudentList.rowCount(); ++r) list << Students().StudentList.cell(r, StudentCol::ID);
        return list;
    }
    static QStringList idsIn(const EventData& e)
    {
        QStringList list;
        for (const auto& row : e.Students.StudentList.rows) list << row[size_t(StudentCol::ID)].text;
        return list;
    }
    // A background backup of the event as it stands, written whole.
    void backUp()
    {
        App().AutoSave = true;
        Judge().RunBackupThread();
        ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
    }
    // The program stopped and started again.
    static void restart()
    {
        ResetApp();
        ASSERT_TRUE(App().startUp());
    }
    void expectNothingPending()
    {
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    }
    // The names of the files in a folder.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }
    // Whether a file in the trash holds these bytes.
    QString trashed(const QByteArray& bytes) const
    {
        const QDir trash(QDir(home()).filePath(QStringLiteral("Trash")));
        for (const QString& name : trash.entryList(QDir::Files | QDir::Hidden))
            if (bytesOf(trash.filePath(name)) == bytes) return name;
        return {};
    }
};

} // namespace

TEST_F(BackupTest, TheEventIsCopiedAtTheRequestAndWrittenWhileTheLightIsRed)
{
    BackupTask::setBeforeWriteForTests(waitAtGate);
    Students().StudentList.addRow({QStringLiteral("1001"), QStringLiteral("Ann")});
    Judge().RunBackupThread();
    // Red from the copy on, with saves held off, and the program goes on meanwhile.
    EXPECT_TRUE(red());
    EXPECT_TRUE(App().AutoSaving);
    EXPECT_TRUE(App().BlockFromMultipleSaves);
    dialogs().answer(QStringLiteral("An Auto-Backup is in progress. Please wait a second or two and try saving again."));
    App()._FileSaveAll_Action();
    Students().StudentList.addRow({QStringLiteral("1002"), QStringLiteral("Ben")});
    // A request while it writes is remembered, not run beside it.
    Judge().RunBackupThread();
    EXPECT_TRUE(Judge().MissedBackup);

    // The first write ends; the remembered request starts the next backup at once.
    gate.release();
    ASSERT_TRUE(waitFor([] { return gate.available() == 0 && !Judge().MissedBackup; }));
    ASSERT_TRUE(waitFor([this] { return QFileInfo::exists(backupOf(QStringLiteral("Spring Honors"))); }));
    EXPECT_TRUE(red());
    // The file written holds the event as it was at the first request: Ben came later.
    EventData first = backupContents(backupOf(QStringLiteral("Spring Honors")));
    ASSERT_EQ(first.Students.StudentList.rows.size(), 1u);
    EXPECT_EQ(first.Students.StudentList.rows[0][1].text, QStringLiteral("Ann"));

    gate.release();
    ASSERT_TRUE(waitFor(green));
    EXPECT_FALSE(App().AutoSaving);
    EXPECT_FALSE(App().BlockFromMultipleSaves);
    EXPECT_FALSE(Judge().MissedBackup);
    EXPECT_EQ(backupContents(backupOf(QStringLiteral("Spring Honors"))).Students.StudentList.rows.size(), 2u);
    // A backup is recorded nowhere.
    EXPECT_TRUE(App().WorkingFile.isEmpty());
    EXPECT_EQ(RecentFiles().Recent.rowCount(), 0);
    EXPECT_EQ(FileDts().FDates.rowCount(), 0);
}

// What a run says once its end is on disk waits for the backups asked for so far, without a loop
// of its own: a write under way that was copied before a later change is not enough, the one that
// follows it is. Nothing to write: it is said at once.
TEST_F(BackupTest, WhatWaitsForTheBackupIsSaidOnceEveryBackupAskedForIsOnDisk)
{
    const QString file = backupOf(QStringLiteral("Spring Honors"));
    struct Said {
        int times = 0;
        bool green = false, writing = true;
        qsizetype students = -1;
    } said;
    const auto sayIt = [&] {
        ++said.times;
        said.green = green();
        said.writing = App().backupRunning();
        if (QFileInfo::exists(file)) said.students = qsizetype(backupContents(file).Students.StudentList.rows.size());
    };

    // Nothing asked for: at once.
    Judge().WhenBackedUp(sayIt);
    EXPECT_EQ(said.times, 1);

    // A write under way, held before it writes; a change after its copy asks for the next.
    BackupTask::setBeforeWriteForTests(waitAtGate);
    Students().StudentList.addRow({QStringLiteral("1001"), QStringLiteral("Ann")});
    Judge().RunBackupThread();
    Students().StudentList.addRow({QStringLiteral("1002"), QStringLiteral("Ben")});
    Judge().RunBackupThread();
    ASSERT_TRUE(Judge().MissedBackup);
    said = {};
    Judge().WhenBackedUp(sayIt);
    EXPECT_EQ(said.times, 0) << "said while the backup was being written";
    // The first write ends (Ann alone): not yet.
    gate.release();
    ASSERT_TRUE(waitFor([] { return gate.available() == 0 && !Judge().MissedBackup; }));
    ASSERT_EQ(backupContents(file).Students.StudentList.rows.size(), 1u);
    EXPECT_TRUE(red());
    EXPECT_EQ(said.times, 0) << "said with a backup that lacks the later change";
    // The next one ends: said once, the light green, the file holding both.
    gate.release();
    ASSERT_TRUE(waitFor([&] { return said.times > 0; }));
    EXPECT_EQ(said.times, 1);
    EXPECT_TRUE(said.green);
    EXPECT_FALSE(said.writing);
    EXPECT_EQ(said.students, 2);

    // Backups off: said at once, whatever was asked for.
    App().AutoSave = false;
    Judge().MissedBackup = true;
    said = {};
    Judge().WhenBackedUp(sayIt);
    EXPECT_EQ(said.times, 1);
    App().AutoSave = true;
    Judge().MissedBackup = false;
}

TEST_F(BackupTest, TheFileIsNamedSafelyOnTheDesktopAndReadableByItsOwnerOnly)
{
    // A name with separators, control characters and a leading dot; no desktop yet.
    ::Setup().Groups.setCell(0, 1, QStringLiteral(".Region/5\\North\tHonors"));
    QDir(desktop()).removeRecursively();
    Judge().RunBackupThread();
    ASSERT_TRUE(waitFor(green));
    const QString file = backupOf(QStringLiteral("_Region_5_North_Honors"));
    ASSERT_TRUE(QFileInfo::exists(file)) << QDir(desktop()).entryList().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files).size(), 1);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(file) & QFile::ReadOwner);
    // The event name in the file is as typed.
    EXPECT_EQ(backupContents(file).Setup.Groups.rows[0][1].text, QStringLiteral(".Region/5\\North\tHonors"));

    // A backup left readable by others is replaced by one that is not.
    QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOther | QFile::ReadGroup);
    Judge().RunBackupThread();
    ASSERT_TRUE(waitFor(green));
    EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions());

    // Later the same day the same file; after midnight a new one.
    SetTestClock(QDateTime(QDate(2009, 3, 8), QTime(0, 5)));
    Judge().RunBackupThread();
    ASSERT_TRUE(waitFor(green));
    EXPECT_TRUE(QFileInfo::exists(backupOf(QStringLiteral("_Region_5_North_Honors"), QDate(2009, 3, 8))));
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files).size(), 2);
}

TEST_F(BackupTest, NoBackupWithBackupsOffOrWithoutAnEventName)
{
    Judge().MissedBackup = true;
    App().AutoSave = false;
    Judge().RunBackupThread();
    App().AutoSaveNow();
    App().AutoSave = true;
    ::Setup().Groups.setCell(0, 1, QString());
    Judge().RunBackupThread();
    App().AutoSaveNow();
    App().CheckMissedAutoSave();
    EXPECT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
    EXPECT_TRUE(Judge().MissedBackup);
    EXPECT_TRUE(QDir(desktop()).entryList(QDir::Files).isEmpty());
}

TEST_F(BackupTest, AFailedBackupIsShownAndLeavesSavingAndBackupsPossible)
{
    // A file stands where the desktop would be.
    QDir(desktop()).removeRecursively();
    writeBytes(desktop(), "not a folder");
    dialogs().answer(QStringLiteral("Could not write the file"));
    Judge().RunBackupThread();
    ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
    EXPECT_FALSE(App().AutoSaving);
    EXPECT_FALSE(App().BlockFromMultipleSaves);

    // The synchronous backup fails the same way and takes its sign and wait cursor away.
    dialogs().answer(QStringLiteral("Could not write the file"));
    App().AutoSaveNow();
    EXPECT_FALSE(::Setup().AutoSaveSign.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(App().AutoSaving);
    EXPECT_FALSE(App().BlockFromMultipleSaves);

    QFile::remove(desktop());
    Judge().RunBackupThread();
    ASSERT_TRUE(waitFor(green));
    EXPECT_TRUE(QFileInfo::exists(backupOf(QStringLiteral("Spring Honors"))));
}

// A backup the disk cannot hold whole (a file-size limit, written on the backup's worker): the
// message names the file and the system's reason, and today's last good backup stays as it was,
// with no temporary file beside it.
TEST_F(BackupTest, ABackupTheDiskCannotHoldWholeKeepsTheLastGoodBackup)
{
    App().AutoSave = true;
    Judge().RunBackupThread();
    ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
    const QString file = backupOf(QStringLiteral("Spring Honors"));
    const QByteArray kept = bytesOf(file);
    ASSERT_GT(kept.size(), 0);
    ASSERT_LT(kept.size(), 16 * 1024);  // held in the write buffer until the end
    Students().StudentList.addRow({QStringLiteral("1001"), QStringLiteral("Ann")});
    {
        FileSizeLimit limit(rlim_t(kept.size() / 2));
        ASSERT_TRUE(limit.ok());
        dialogs().answer(QStringLiteral("Could not write the file \"") + file + QStringLiteral("\": File too large."));
        Judge().RunBackupThread();
        ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
    }
    EXPECT_EQ(bytesOf(file), kept);
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
}

// A backup took its name and the disk then did not confirm that it keeps it: the backup is
// written (dated by the program's clock, as every backup, for the newer-backup offer compares that
// date), and the disk's word is said once while it lasts, not as a backup that failed.
TEST_F(BackupTest, ABackupTheDiskDoesNotConfirmIsWrittenAndSaidSo)
{
    const QString backup = backupOf(QStringLiteral("Spring Honors"));
    const QString folder = QFileInfo(backup).absolutePath();
    SetFolderSyncAfterRenameForTests([&](const QString& synced) { return synced == folder ? EIO : 0; });
    const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
    const QString words = QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not confirm "
                                         "that it keeps it (%2): it may be lost if the computer stops or the disk is "
                                         "taken out before the system has written it.")
                              .arg(QDir::toNativeSeparators(backup), qt_error_string(EIO));
    App().AutoSave = true;
    for (const QString& id : {QStringLiteral("1001"), QStringLiteral("1002")}) {
        SCOPED_TRACE(id.toStdString());
        at(id == QStringLiteral("1001") ? 20 : 21);
        addStudent(id);
        if (id == QStringLiteral("1001")) dialogs().answer(words);
        Judge().RunBackupThread();
        ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
        expectNothingPending();
        EXPECT_EQ(idsIn(backupContents(backup)), ids());
        EXPECT_EQ(QFileInfo(backup).lastModified().toSecsSinceEpoch(), Now().toSecsSinceEpoch());
    }
    // The backup written at once is written too.
    addStudent(QStringLiteral("1003"));
    dialogs().answer(words);
    EXPECT_EQ(App().SaveAll(SaveKind::Backup), SaveOutcome::Saved);
    expectNothingPending();
    EXPECT_EQ(idsIn(backupContents(backup)), ids());
}

// An event whose name is too long for the backup's file name (one opened from a file: the set-up
// refuses such names) still gets its backup: the name part is cut at a whole character so that
// the file name takes at most the 255 bytes of UTF-8 a name may have; the file keeps the name.
TEST_F(BackupTest, AnEventNameTooLongForAFileNameStillGetsItsBackup)
{
    const QString clef = QStringView(u"\U0001D11E").toString();  // 4 bytes in UTF-8
    const struct {
        QString name;
        QString part;  // the name as the file's name holds it
    } cases[] = {
        {QString(212, u'y'), QString(212, u'y')},  // just fits: the name is whole
        {QString(267, u'x'), QString(212, u'x')},
        {QString(150, QChar(0xE9)), QString(106, QChar(0xE9))},
        {QStringLiteral("z") + clef.repeated(60), QStringLiteral("z") + clef.repeated(52)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        ::Setup().Groups.setCell(0, 1, c.name);
        Judge().RunBackupThread();
        ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
        const QString file = backupOf(c.part);
        ASSERT_TRUE(QFileInfo::exists(file)) << QDir(desktop()).entryList(QDir::Files).join(QLatin1Char(',')).toStdString();
        EXPECT_LE(QFileInfo(file).fileName().toUtf8().size(), 255);
        EXPECT_EQ(backupContents(file).Setup.Groups.rows[0][1].text, c.name);
    }
    EXPECT_EQ(QFileInfo(backupOf(QString(212, u'y'))).fileName().toUtf8().size(), 255);
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files).size(), 4);
}

TEST_F(BackupTest, ClearingTheEventDuringABackupLeavesTheBackupWhole)
{
    BackupTask::setBeforeWriteForTests(waitAtGate);
    for (int i = 0; i < 5; ++i) Students().StudentList.addRow({QString::number(1001 + i)});
    Judge().RunBackupThread();
    // Clearing waits for the write, which the gate lets go a little later.
    QTimer::singleShot(100, [] { gate.release(); });
    App().CloseOpenAllWindows();
    EXPECT_EQ(Students().StudentList.rowCount(), 0);
    EXPECT_TRUE(green());
    const EventData written = backupContents(backupOf(QStringLiteral("Spring Honors")));
    EXPECT_EQ(written.Students.StudentList.rows.size(), 5u);
    EXPECT_EQ(written.Setup.Groups.rows[0][1].text, QStringLiteral("Spring Honors"));
}

TEST_F(BackupTest, TheWizardsBackupIsMadeAtOnceOrAfterTheRunningOne)
{
    Judge().MissedBackup = true;
    App().AutoSaveNow();
    EXPECT_FALSE(Judge().MissedBackup);
    EXPECT_FALSE(::Setup().AutoSaveSign.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(QFileInfo::exists(backupOf(QStringLiteral("Spring Honors"))));
    QFile::remove(backupOf(QStringLiteral("Spring Honors")));

    // While a background backup is written, the wizard's is made when that one ends.
    BackupTask::setBeforeWriteForTests(waitAtGate);
    Judge().RunBackupThread();
    Students().StudentList.addRow({QStringLiteral("1001")});
    App().AutoSaveNow();
    EXPECT_TRUE(Judge().MissedBackup);
    gate.release(2);
    ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning() && !Judge().MissedBackup; }));
    EXPECT_EQ(backupContents(backupOf(QStringLiteral("Spring Honors"))).Students.StudentList.rows.size(), 1u);
}

TEST_F(BackupTest, AMissedBackupIsMadeAfterFileSaveEvenACancelledOne)
{
    App().AutoSave = true;
    Judge().MissedBackup = true;
    dialogs().saveAs(QString());
    App()._FileSaveAll_Action();
    EXPECT_FALSE(Judge().MissedBackup);
    EXPECT_TRUE(QFileInfo::exists(backupOf(QStringLiteral("Spring Honors"))));

    // No to the quit question: no backup, though one was missed.
    QFile::remove(backupOf(QStringLiteral("Spring Honors")));
    Judge().MissedBackup = true;
    dialogs().answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("No"));
    App().requestQuit();
    EXPECT_FALSE(QFileInfo::exists(backupOf(QStringLiteral("Spring Honors"))));
}

TEST_F(BackupTest, TheSwitchTakesEffectWhenItsWindowCloses)
{
    App().menuBar().choose(*App().menuBar().find(QStringLiteral("FileAutoSave")));
    AutoSaveWindowClass& w = AutoSaveWindow();
    EXPECT_TRUE(w.visible());
    EXPECT_TRUE(w.AutoSave.value());
    w.AutoSave.setValue(false);
    EXPECT_TRUE(App().AutoSave);
    // Chosen again, the same window comes to the front.
    App().menuBar().choose(*App().menuBar().find(QStringLiteral("FileAutoSave")));
    EXPECT_EQ(&AutoSaveWindow(), &w);
    EXPECT_FALSE(w.AutoSave.value());
    w.close();
    EXPECT_FALSE(App().AutoSave);
    Judge().RunBackupThread();
    EXPECT_TRUE(green());
    EXPECT_FALSE(App().backupRunning());

    // The setting travels with the event; clearing the event closes the window, which then
    // gives its box to the setting.
    dialogs().saveAs(path(QStringLiteral("Files/Off.tvd")));
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    EXPECT_EQ(linesOf(path(QStringLiteral("Files/Off.tvd")))[5], QStringLiteral("False"));
    AutoSaveWindow().AutoSave.setValue(true);
    App().CloseOpenAllWindows();
    EXPECT_TRUE(App().AutoSave);
    dialogs().chooseFile(path(QStringLiteral("Files/Off.tvd")));
    App()._FileOpen_Action();
    EXPECT_FALSE(App().AutoSave);
}

// The event saved at 09:10, a backup written at 09:12 (a card posted, receipts printed), then the
// program stopped. Opening the event's file by any path says that its own backup is newer, with
// both files and times, and offers to open the backup instead; nothing is opened or changed
// before the answer. Open Backup takes the backup's event, the file staying the event's own;
// Open File takes the file, and the newer backup is set aside and kept, so that the next backups
// of the day do not write over it; Cancel opens nothing. A backup no newer than the file, or the
// same event to the byte, asks nothing.
TEST_F(BackupTest, OpeningAFileWhoseOwnBackupIsNewerOffersTheBackupOnEveryPath)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10)), backedUp(QDate(2009, 3, 7), QTime(9, 12));
    const QString file = path(QStringLiteral("Files/Spring.TVd"));
    const QString backup = backupOf(QStringLiteral("Spring Honors"));
    const QString kept = QDir(desktop()).filePath(
        QStringLiteral("AutoBackup--Tessivar Data--Spring Honors--2009.03.07 (kept).TVd"));
    ASSERT_NO_FATAL_FAILURE(saveThenBackUp(file, saved, backedUp));
    ASSERT_EQ(QFileInfo(backup).lastModified(), backedUp);
    const QByteArray fileBytes = bytesOf(file), backupBytes = bytesOf(backup);

    // The program stops; started again later that morning.
    ResetApp();
    ASSERT_TRUE(App().startUp());
    SetTestClock(QDateTime(QDate(2009, 3, 7), QTime(9, 20)));
    const auto put = [](const QString& at, const QByteArray& bytes, const QDateTime& time) {
        writeBytes(at, bytes);
        QFile f(at);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const QString question =
        QStringLiteral("The automatic backup of the event \"Spring Honors\" is newer than the file you are opening.");
    const QString times = QStringLiteral("The file \"%1\" was saved at 2009-03-07 09:10:00.\nThe backup \"%2\" was "
                                         "written at 2009-03-07 09:12:00.")
                              .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(backup));
    const struct {
        const char* what;
        bool chooses;  // the open dialog comes first
        std::function<void()> open;
    } paths[] = {
        {"File > Open", true, [] { ChooseMenuCommand("FileOpen"); }},
        {"Open Recent", false, [] { App().dispatchCommand(QStringLiteral("RecentFilesFileItem"), 0); }},
        {"a file opened from the desktop", false, [&] { App().Event_OpenDocument(file); }},
    };
    for (const auto& p : paths) {
        for (const char* answer : {"Open Backup", "Open File", "Cancel"}) {
            SCOPED_TRACE(std::string(p.what) + ", " + answer);
            App().CloseOpenAllWindows();
            put(file, fileBytes, saved);
            put(backup, backupBytes, backedUp);
            QFile::remove(kept);
            if (p.chooses) dialogs().chooseFile(file);
            dialogs().answer(question, QString::fromLatin1(answer));
            if (QLatin1String(answer) == QLatin1String("Open File"))
                dialogs().answer(QStringLiteral("The newer backup is kept as \"%1\"").arg(QDir::toNativeSeparators(kept)));
            p.open();
            ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(bytesOf(file), fileBytes);
            if (QLatin1String(answer) == QLatin1String("Open Backup")) {
                EXPECT_EQ(App().eventName(), QStringLiteral("Spring Honors"));
                EXPECT_EQ(Students().StudentList.rowCount(), 2);
                EXPECT_EQ(App().CurrentFile, file);
                EXPECT_EQ(App().WorkingFile, QStringLiteral("Spring.TVd"));
                EXPECT_EQ(bytesOf(backup), backupBytes);
                EXPECT_FALSE(QFileInfo::exists(kept));
            } else if (QLatin1String(answer) == QLatin1String("Open File")) {
                EXPECT_EQ(Students().StudentList.rowCount(), 1);
                EXPECT_EQ(App().CurrentFile, file);
                EXPECT_EQ(bytesOf(kept), backupBytes);
                EXPECT_FALSE(QFileInfo::exists(backup));
                // The next backup writes today's file afresh; the kept one stays as it was.
                Judge().RunBackupThread();
                ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
                EXPECT_EQ(backupContents(backup).Students.StudentList.rows.size(), 1u);
                EXPECT_EQ(bytesOf(kept), backupBytes);
            } else {
                EXPECT_TRUE(App().eventName().isEmpty());
                EXPECT_EQ(Students().StudentList.rowCount(), 0);
                EXPECT_EQ(bytesOf(backup), backupBytes);
                EXPECT_FALSE(QFileInfo::exists(kept));
            }
        }
    }
    // The question names both files and both times; Open Backup is its default, Escape cancels.
    App().CloseOpenAllWindows();
    put(backup, backupBytes, backedUp);
    dialogs().escape(times);
    App().dispatchCommand(QStringLiteral("RecentFilesFileItem"), 0);
    const MessageRequest& asked = dialogs().requests.last();
    EXPECT_EQ(asked.buttons.value(asked.defaultButton), QStringLiteral("Open Backup"));
    EXPECT_TRUE(App().eventName().isEmpty());

    // What the backup holds tells whether it is offered, never the files' times: one written in
    // the second of the save, or one older than a file dated by a clock that runs ahead, is asked
    // about; one that holds the file's very event (the backup's mark on the file's bytes) is not.
    QByteArrayList lines = fileBytes.split('\n');
    lines[3] = backupBytes.split('\n')[3];
    const QByteArray sameEvent = lines.join('\n');
    const struct {
        const char* what;
        QByteArray bytes;
        QDateTime backupTime, fileTime;
        bool asks;
    } offers[] = {
        {"a backup written in the second of the save", backupBytes, saved.addMSecs(900), saved, true},
        {"a file dated ahead of its backup", backupBytes, backedUp, backedUp.addSecs(3600), true},
        {"a backup holding the file's event", sameEvent, backedUp, saved, false},
    };
    for (const auto& o : offers) {
        SCOPED_TRACE(o.what);
        App().CloseOpenAllWindows();
        put(file, fileBytes, o.fileTime);
        put(backup, o.bytes, o.backupTime);
        if (o.asks) dialogs().answer(question, QStringLiteral("Open Backup"));
        App().Event_OpenDocument(file);
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Students().StudentList.rowCount(), o.asks ? 2 : 1);
        EXPECT_EQ(bytesOf(backup), o.bytes);
    }
}

// The day's backup bears the event's name, whichever file of that name it was written from. It is
// offered as newer work only to the file it was written from: never to another file of the name
// (one made apart, a copy taken outside the program before the file was judged and saved, or the
// file a Save As copy came from), where Return would open the other file's event in this one's
// place, and the next save would write it over this one. That other file is offered its backup.
TEST_F(BackupTest, AnotherFilesBackupOfTheSameEventNameIsNeverOfferedAsThisFilesNewerWork)
{
    const QString spring = path(QStringLiteral("Files/Spring.TVd"));
    const QString other = path(QStringLiteral("Files/Unj.TVd"));
    const QString backup = backupOf(QStringLiteral("Spring Honors"));
    const auto at = [](int minute) { SetTestClock(QDateTime(QDate(2009, 3, 7), QTime(9, minute))); };
    const auto addStudent = [](const char* id) {
        Students().StudentList.addRow({QString::fromLatin1(id), QStringLiteral("Student ") + QLatin1String(id)});
    };
    const auto backUp = [this] {
        App().AutoSave = true;
        Judge().RunBackupThread();
        ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
    };
    const auto restart = [] {
        ResetApp();
        ASSERT_TRUE(App().startUp());
    };
    const QString stale = QStringLiteral("that you are opening is older than your most recently saved file");
    const auto named = [] { ::Setup().Groups.setCell(0, 1, QStringLiteral("Spring Honors")); };
    const auto ids = [] {
        QStringList list;
        for (int r = 0; r < Students().StudentList.rowCount(); ++r) list << Students().StudentList.cell(r, StudentCol::ID);
        return list;
    };
    const auto springSaved = [&] {
        at(0);
        named();
        addStudent("1001");
        addStudent("1002");
        ASSERT_EQ(saveTo(spring), SaveOutcome::Saved);
    };
    const struct {
        const char* what;
        // Leaves `spring` saved with 1001 and 1002, and the day's backup written from `other`.
        std::function<void()> make;
        QStringList otherBackup;  // the students in that backup
    } cases[] = {
        {"a file of the same event name made apart",
         [&] {
             ASSERT_NO_FATAL_FAILURE(springSaved());
             restart();
             named();
             at(2);
             addStudent("1003");
             ASSERT_EQ(saveTo(other), SaveOutcome::Saved);
             at(5);
             addStudent("1004");
             backUp();
         },
         {QStringLiteral("1003"), QStringLiteral("1004")}},
        {"a copy taken outside the program before the file was judged and saved",
         [&] {
             at(0);
             named();
             addStudent("1001");
             ASSERT_EQ(saveTo(spring), SaveOutcome::Saved);
             ASSERT_TRUE(QFile::copy(spring, other));
             dateFile(other, QDateTime(QDate(2009, 3, 7), QTime(9, 0)));
             at(1);
             addStudent("1002");
             ASSERT_EQ(saveTo(spring), SaveOutcome::Saved);
             restart();
             at(3);
             dialogs().answer(stale);
             App().Event_OpenDocument(other);
             ASSERT_EQ(ids(), QStringList{QStringLiteral("1001")});
             at(5);
             addStudent("1005");
             backUp();
         },
         {QStringLiteral("1001"), QStringLiteral("1005")}},
        {"the file a Save As copy came from",
         [&] {
             ASSERT_NO_FATAL_FAILURE(springSaved());
             at(1);
             ASSERT_EQ(saveTo(other), SaveOutcome::Saved);
             at(5);
             addStudent("1006");
             backUp();
         },
         {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1006")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        QFile::remove(spring);
        QFile::remove(other);
        QFile::remove(backup);
        ASSERT_NO_FATAL_FAILURE(c.make());
        ASSERT_TRUE(QFileInfo::exists(backup));
        ASSERT_GT(QFileInfo(backup).lastModified(), QFileInfo(spring).lastModified());
        const QByteArray backupBytes = bytesOf(backup);

        // Later that morning: the file opens as it was saved, with no question, by every path; the
        // other file's later save is no save of this one, and no stale-copy warning comes.
        restart();
        at(20);
        App().Event_OpenDocument(spring);
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
        App().CloseOpenAllWindows();
        dialogs().chooseFile(spring);
        ChooseMenuCommand("FileOpen");
        EXPECT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
        EXPECT_EQ(bytesOf(backup), backupBytes);

        // The file it was written from is offered it.
        App().CloseOpenAllWindows();
        dialogs().answer(QStringLiteral("is newer than the file you are opening"), QStringLiteral("Open Backup"));
        App().Event_OpenDocument(other);
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ids(), c.otherBackup);
    }
}

// A file is known however it is reached: renamed or moved outside the program, or opened through
// a linked folder, it is still offered the backup written from it.
TEST_F(BackupTest, AFileRenamedOrReachedThroughALinkedFolderIsOfferedItsOwnBackup)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10)), backedUp(QDate(2009, 3, 7), QTime(9, 12));
    const QString file = path(QStringLiteral("Files/Spring.TVd"));
    ASSERT_NO_FATAL_FAILURE(saveThenBackUp(file, saved, backedUp));

    const QString moved = path(QStringLiteral("Elsewhere/Spring moved.TVd"));
    ASSERT_TRUE(QFile::rename(file, moved));
    const QString linked = path(QStringLiteral("Linked"));
    ASSERT_TRUE(QFile::link(QFileInfo(moved).absolutePath(), linked));
    for (const QString& reached : {moved, QDir(linked).filePath(QStringLiteral("Spring moved.TVd"))}) {
        SCOPED_TRACE(reached.toStdString());
        ResetApp();
        ASSERT_TRUE(App().startUp());
        SetTestClock(QDateTime(QDate(2009, 3, 7), QTime(9, 20)));
        dialogs().answer(QStringLiteral("is newer than the file you are opening"), QStringLiteral("Open Backup"));
        App().Event_OpenDocument(reached);
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Students().StudentList.rowCount(), 2);
    }
}

// The day's backup bears the event's name, whichever file of that name it was written from. What
// stands under it that is not this run's own work is written over only when a file is shown to
// hold that work: its file, found where the backup says it lay, holding the very event the
// backup holds. Otherwise (the file on a stick taken out, renamed, saved over by another file's
// event, a branch's backup, an event never saved, an older program's backup) the next backup of
// this file sets it aside under " (kept)", says why, and writes its own under the usual name.
// Whether the backup holds work is told from what it holds, never from the files' times.
TEST_F(BackupTest, WorkNoFileIsShownToHoldIsKeptAsideBeforeTheDaysBackupIsWrittenOverIt)
{
    const QString spring = path(QStringLiteral("Files/Spring.TVd"));
    const QString other = path(QStringLiteral("Files/Other.TVd"));
    const QString stick = path(QStringLiteral("Stick"));
    const QString onStick = QDir(stick).filePath(QStringLiteral("Stick.TVd"));
    const QString stickOut = path(QStringLiteral("Stick out"));
    const QString renamed = path(QStringLiteral("Files/Spring renamed.TVd"));
    const QString backup = backupOf(QStringLiteral("Spring Honors"));
    const QString kept =
        QDir(desktop()).filePath(QStringLiteral("AutoBackup--Tessivar Data--Spring Honors--2009.03.07 (kept).TVd"));
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10)), backedUp(QDate(2009, 3, 7), QTime(9, 12));
    const auto named = [] { ::Setup().Groups.setCell(0, 1, QStringLiteral("Spring Honors")); };
    // Ann saved at `savedAt`, Ben posted and backed up at `backedUpAt`; the program stops.
    const auto workedOnAfterItsSave = [&](const QString& file, const QDateTime& savedAt, const QDateTime& backedUpAt) {
        named();
        App().AutoSave = true;
        ASSERT_NO_FATAL_FAILURE(saveThenBackUp(file, savedAt, backedUpAt));
    };
    const QString fromSpring =
        QStringLiteral("was written from the file \"%1\" and holds work that file does not hold as it is now.")
            .arg(QDir::toNativeSeparators(spring));
    const struct {
        const char* what;
        std::function<void()> before;  // leaves today's backup written from another event
        QString says;                   // why it is set aside; empty: written over without a word
    } cases[] = {
        {"a file worked on after its save, the program stopped",
         [&] { workedOnAfterItsSave(spring, saved, backedUp); }, fromSpring},
        {"a backup written in the second of its file's save",
         [&] { workedOnAfterItsSave(spring, saved, saved.addMSecs(400)); }, fromSpring},
        {"a file dated ahead of its backup by another computer's clock",
         [&] {
             ASSERT_NO_FATAL_FAILURE(workedOnAfterItsSave(spring, saved, backedUp));
             dateFile(spring, QDateTime(QDate(2009, 3, 7), QTime(11, 40)));
         },
         fromSpring},
        {"a file on a stick taken out",
         [&] {
             ASSERT_TRUE(QDir().mkpath(stick));
             ASSERT_NO_FATAL_FAILURE(workedOnAfterItsSave(onStick, saved, backedUp));
             ASSERT_TRUE(QDir().rename(stick, stickOut));
         },
         QStringLiteral("was written from the file \"%1\", which is not where it was saved (moved, renamed, or on a "
                        "disk not connected now): nothing shows that a file holds its work.")
             .arg(QDir::toNativeSeparators(onStick))},
        {"a file renamed while the program was closed",
         [&] {
             ASSERT_NO_FATAL_FAILURE(workedOnAfterItsSave(spring, saved, backedUp));
             ASSERT_TRUE(QFile::rename(spring, renamed));
         },
         QStringLiteral("was written from the file \"%1\", which is not where it was saved")
             .arg(QDir::toNativeSeparators(spring))},
        {"a file saved over by another file's event",
         [&] {
             ASSERT_NO_FATAL_FAILURE(workedOnAfterItsSave(spring, saved, backedUp));
             ASSERT_NO_FATAL_FAILURE(restart());
             at(15);
             named();
             addStudent(QStringLiteral("3001"));
             ASSERT_EQ(saveTo(other), SaveOutcome::Saved);
             at(16);
             ASSERT_EQ(saveTo(spring), SaveOutcome::Saved);
         },
         fromSpring},
        {"a branch opened from the day's backup itself",
         [&] {
             ASSERT_NO_FATAL_FAILURE(workedOnAfterItsSave(spring, saved, backedUp));
             ASSERT_NO_FATAL_FAILURE(restart());
             at(15);
             App().Event_OpenDocument(backup);
             ASSERT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
             addStudent(QStringLiteral("1009"));
             ASSERT_NO_FATAL_FAILURE(backUp());
             expectNothingPending();
             ASSERT_EQ(idsIn(backupContents(backup)).size(), 3);
         },
         QStringLiteral("holds work done in a backup opened by itself, which no file holds.")},
        {"an event never saved",
         [&] {
             at(11);
             named();
             addStudent(QStringLiteral("1001"));
             ASSERT_NO_FATAL_FAILURE(backUp());
         },
         QStringLiteral("holds the work of an event that was never saved to a file.")},
        {"a backup an earlier version of the program wrote",
         [&] {
             named();
             addStudent(QStringLiteral("1001"));
             writeBytes(backup, WriteEventData(dump()));
         },
         QStringLiteral("was written by an earlier version of the program, which does not record the file it was "
                        "written from: nothing shows that a file holds its work.")},
        {"an empty file under the backup's name", [&] { writeBytes(backup, QByteArray()); }, QString()},
        {"an event saved for the first time after its backup",
         [&] {
             at(11);
             named();
             addStudent(QStringLiteral("1001"));
             ASSERT_NO_FATAL_FAILURE(backUp());
             at(12);
             ASSERT_EQ(saveTo(spring), SaveOutcome::Saved);
         },
         QString()},
        {"a file saved again after its backup",
         [&] {
             ASSERT_NO_FATAL_FAILURE(workedOnAfterItsSave(spring, saved, backedUp));
             at(13);
             ASSERT_EQ(saveTo(spring), SaveOutcome::Saved);
         },
         QString()},
        {"a file saved again with its backup's work by another run",
         [&] {
             ASSERT_NO_FATAL_FAILURE(workedOnAfterItsSave(spring, saved, backedUp));
             ASSERT_NO_FATAL_FAILURE(restart());
             at(14);
             dialogs().answer(QStringLiteral("is newer than the file you are opening"), QStringLiteral("Open Backup"));
             App().Event_OpenDocument(spring);
             expectNothingPending();
             ASSERT_EQ(saveTo(spring), SaveOutcome::Saved);
         },
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : {spring, other, renamed, onStick, backup, kept}) QFile::remove(f);
        QDir(stickOut).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(restart());
        ASSERT_NO_FATAL_FAILURE(c.before());
        ASSERT_TRUE(QFileInfo::exists(backup));
        const QByteArray theirs = bytesOf(backup);

        // Later, another file of the same event name, made apart, is worked on.
        ASSERT_NO_FATAL_FAILURE(restart());
        at(20);
        named();
        addStudent(QStringLiteral("2001"));
        ASSERT_EQ(saveTo(other), SaveOutcome::Saved);
        addStudent(QStringLiteral("2002"));
        if (!c.says.isEmpty())
            dialogs().answer(c.says);
        ASSERT_NO_FATAL_FAILURE(backUp());
        expectNothingPending();
        EXPECT_EQ(idsIn(backupContents(backup)), (QStringList{QStringLiteral("2001"), QStringLiteral("2002")}));
        if (c.says.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(kept));
        } else {
            EXPECT_EQ(bytesOf(kept), theirs);
            EXPECT_TRUE(dialogs().messages.last().contains(
                QStringLiteral(" It is kept as \"%1\", and the backups of the event you are working on are written "
                               "under the usual name.")
                    .arg(QDir::toNativeSeparators(kept))));
        }

        // The next backups of this file write its own backup again, without a word.
        const qsizetype shown = dialogs().messages.size();
        addStudent(QStringLiteral("2003"));
        ASSERT_NO_FATAL_FAILURE(backUp());
        EXPECT_EQ(dialogs().messages.size(), shown);
        EXPECT_EQ(idsIn(backupContents(backup)).size(), 3);
        if (c.says.isEmpty()) continue;
        EXPECT_EQ(bytesOf(kept), theirs);

        // Opened by itself, as the message says, the kept backup is compared with the saves of its
        // own file only: the other file's later save brings no stale-copy warning.
        ASSERT_NO_FATAL_FAILURE(restart());
        App().Event_OpenDocument(kept);
        expectNothingPending();
        EXPECT_EQ(App().CurrentFile, kept);
    }
}

// An earlier version's file and its backup record no identity: the backup is offered for the
// file by the event's name, and once opened in the file's place it is work the organiser has
// before him, which the next backup writes over without a word.
TEST_F(BackupTest, AnEarlierVersionsBackupOpenedInItsFilesPlaceIsWrittenOverWithoutAWord)
{
    const QString file = path(QStringLiteral("Files/Old.TVd"));
    const QString backup = backupOf(QStringLiteral("Spring Honors"));
    addStudent(QStringLiteral("1001"));
    writeBytes(file, WriteEventData(dump()));
    dateFile(file, QDateTime(QDate(2009, 3, 7), QTime(9, 0)));
    addStudent(QStringLiteral("1002"));
    writeBytes(backup, WriteEventData(dump()));
    dateFile(backup, QDateTime(QDate(2009, 3, 7), QTime(9, 5)));

    ASSERT_NO_FATAL_FAILURE(restart());
    at(20);
    dialogs().answer(QStringLiteral("is newer than the file you are opening"), QStringLiteral("Open Backup"));
    App().Event_OpenDocument(file);
    expectNothingPending();
    ASSERT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    addStudent(QStringLiteral("1003"));
    ASSERT_NO_FATAL_FAILURE(backUp());
    expectNothingPending();
    EXPECT_EQ(idsIn(backupContents(backup)).size(), 3);
    EXPECT_EQ(filesIn(desktop()), QStringList{QFileInfo(backup).fileName()});
}

// A byte copy of a saved file made outside the program (a test copy, last year's file copied to
// begin this year's) carries the file's mark; while the file it was copied from still lies where
// it was saved, the copy is a file of its own: its backups are never offered to that file, nor
// the file's to it, they keep no receipt jobs together (nor two copies whose names differ only in
// letter case, on a disk that tells them apart), and a save of the event over the copy makes the
// copy a file of its own on disk too. The file itself, renamed or moved while the
// program was closed, or reached through a linked folder, stays the file.
TEST_F(BackupTest, AByteCopyIsAFileOfItsOwnWhileItsOriginalLiesWhereItWasSaved)
{
    const QString spring = path(QStringLiteral("Files/Spring.TVd"));
    const QString copy = path(QStringLiteral("Files/Spring - Copy.TVd"));
    App().AutoSave = false;
    at(0);
    addStudent(QStringLiteral("1001"));
    ASSERT_EQ(saveTo(spring), SaveOutcome::Saved);
    ASSERT_TRUE(QFile::copy(spring, copy));
    dateFile(copy, QDateTime(QDate(2009, 3, 7), QTime(9, 0)));
    const QString newer = QStringLiteral("is newer than the file you are opening");

    // Trial work in the copy, backed up, and the program stopped.
    ASSERT_NO_FATAL_FAILURE(restart());
    at(5);
    App().Event_OpenDocument(copy);
    expectNothingPending();
    const QString copysJobs = Judge().keptJobsOwner();
    addStudent(QStringLiteral("1002"));
    ASSERT_NO_FATAL_FAILURE(backUp());

    // The original opens as it was saved, asking nothing, by every path; its receipt jobs are its own.
    const QString linked = path(QStringLiteral("Linked to Files"));
    QFile::remove(linked);
    ASSERT_TRUE(QFile::link(QFileInfo(spring).absolutePath(), linked));
    for (const QString& reached : {spring, QDir(linked).filePath(QStringLiteral("Spring.TVd"))}) {
        SCOPED_TRACE(reached.toStdString());
        ASSERT_NO_FATAL_FAILURE(restart());
        at(20);
        App().Event_OpenDocument(reached);
        expectNothingPending();
        EXPECT_EQ(ids(), QStringList{QStringLiteral("1001")});
        EXPECT_NE(Judge().keptJobsOwner(), copysJobs);
    }
    // The copy is offered its own backup, through a linked folder too.
    for (const QString& reached : {copy, QDir(linked).filePath(QStringLiteral("Spring - Copy.TVd"))}) {
        SCOPED_TRACE(reached.toStdString());
        ASSERT_NO_FATAL_FAILURE(restart());
        dialogs().answer(newer, QStringLiteral("Open Backup"));
        App().Event_OpenDocument(reached);
        expectNothingPending();
        EXPECT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
        EXPECT_EQ(Judge().keptJobsOwner(), copysJobs);
    }
    // A second copy beside it whose name differs only in letter case, on a disk that tells them
    // apart, is another file: it asks nothing, and its receipt jobs are its own.
    const QString otherLetters = path(QStringLiteral("Files/spring - copy.TVd"));
    ASSERT_TRUE(QFile::copy(spring, otherLetters));
    dateFile(otherLetters, QDateTime(QDate(2009, 3, 7), QTime(9, 0)));
    ASSERT_NO_FATAL_FAILURE(restart());
    App().Event_OpenDocument(otherLetters);
    expectNothingPending();
    EXPECT_EQ(ids(), QStringList{QStringLiteral("1001")});
    EXPECT_NE(Judge().keptJobsOwner(), copysJobs);

    // The event of the original saved over the copy: the copy is a file of its own on disk.
    ASSERT_NO_FATAL_FAILURE(restart());
    App().Event_OpenDocument(spring);
    const QString springsJobs = Judge().keptJobsOwner();
    ASSERT_EQ(saveTo(copy), SaveOutcome::Saved);
    EXPECT_NE(Judge().keptJobsOwner(), springsJobs);
    ASSERT_NO_FATAL_FAILURE(restart());
    App().Event_OpenDocument(copy);
    const QString savedCopysJobs = Judge().keptJobsOwner();
    EXPECT_NE(savedCopysJobs, springsJobs);
    EXPECT_NE(savedCopysJobs, copysJobs);
    // The copy saved last is a file of its own: the original, saved before it, is no older copy of
    // it, and opens without the stale-copy warning.
    ASSERT_NO_FATAL_FAILURE(restart());
    App().Event_OpenDocument(spring);
    expectNothingPending();
    EXPECT_EQ(Judge().keptJobsOwner(), springsJobs);

    // The original moved elsewhere while the program is closed stays the file: its backup follows it.
    ASSERT_NO_FATAL_FAILURE(restart());
    App().Event_OpenDocument(spring);
    at(30);
    addStudent(QStringLiteral("1003"));
    // The copy's trial work, written over in the copy by that save, is in its backup only: kept.
    dialogs().answer(QStringLiteral("was written from the file \"%1\" and holds work that file does not hold as it is now.")
                         .arg(QDir::toNativeSeparators(copy)));
    ASSERT_NO_FATAL_FAILURE(backUp());
    const QString moved = path(QStringLiteral("Moved away/Spring moved.TVd"));
    QFile::remove(moved);
    ASSERT_TRUE(QFile::rename(spring, moved));
    ASSERT_NO_FATAL_FAILURE(restart());
    dialogs().answer(newer, QStringLiteral("Open Backup"));
    App().Event_OpenDocument(moved);
    expectNothingPending();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1003")}));
    EXPECT_EQ(Judge().keptJobsOwner(), springsJobs);
}

// A memory stick's folder takes a name in any letter case, and its driver may give each spelling
// an entry of its own: the file typed in other letters is the file. A save cut off after its copy
// was whole is rebuilt when it is opened so; a save in other letters is a save of the same file,
// keeping its identity and receipt jobs, and the file opened so is offered its newer backup; a
// first save cut off as its copy took the name is recovered from Open Recent in other letters.
TEST_F(BackupTest, OnAMemoryStickAFileTypedInOtherLettersIsTheFile)
{
    CaseFoldingFolder stick(path(QStringLiteral("Mounted")));
    if (!stick.ok()) GTEST_SKIP() << stick.why().toStdString();
    const QDir folder(stick.folder());
    const QString file = folder.filePath(QStringLiteral("Stick.TVd"));
    const QString typed = folder.filePath(QStringLiteral("STICK.TVD"));
    App().AutoSave = false;
    at(0);
    addStudent(QStringLiteral("1001"));
    ASSERT_EQ(saveTo(file), SaveOutcome::Saved);
    addStudent(QStringLiteral("1002"));
    const QByteArray cutBytes = WriteEventData(dump());
    ASSERT_FALSE(CutOffWrite(file, cutBytes).isEmpty());

    const QString cutOff = QStringLiteral("was cut off as it finished");
    ASSERT_NO_FATAL_FAILURE(restart());
    dialogs().answer(cutOff);
    App().Event_OpenDocument(typed);
    expectNothingPending();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    EXPECT_EQ(bytesOf(file), cutBytes);
    EXPECT_TRUE(folder.entryList(QDir::Files).contains(QStringLiteral("Stick.TVd")));

    // Saved in other letters: the same file, which keeps its identity and its receipt jobs.
    ASSERT_EQ(saveTo(file), SaveOutcome::Saved);
    const QString identity = MarkOnDisk(file).file;
    ASSERT_FALSE(identity.isEmpty());
    ASSERT_NO_FATAL_FAILURE(restart());
    App().Event_OpenDocument(file);
    expectNothingPending();
    const QString jobs = Judge().keptJobsOwner();
    at(10);
    addStudent(QStringLiteral("1003"));
    ASSERT_EQ(saveTo(typed), SaveOutcome::Saved);
    EXPECT_EQ(Judge().keptJobsOwner(), jobs);
    EXPECT_EQ(MarkOnDisk(file).file, identity);
    ASSERT_NO_FATAL_FAILURE(restart());
    App().Event_OpenDocument(file);
    expectNothingPending();
    EXPECT_EQ(Judge().keptJobsOwner(), jobs);
    // Its newer backup is offered when it is opened in other letters. (The file bears the
    // computer's time of its save, which this driver lets no test change: the backup is written a
    // day after it.)
    SetTestClock(QDateTime::currentDateTime().addDays(1));
    addStudent(QStringLiteral("1004"));
    ASSERT_NO_FATAL_FAILURE(backUp());
    ASSERT_NO_FATAL_FAILURE(restart());
    dialogs().answer(QStringLiteral("is newer than the file you are opening"), QStringLiteral("Open Backup"));
    App().Event_OpenDocument(typed);
    expectNothingPending();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003"),
                                  QStringLiteral("1004")}));

    // A first save under a new name, cut off as its copy took the name, opened from Open Recent in
    // other letters.
    const QString fresh = folder.filePath(QStringLiteral("Fresh2.TVd"));
    ASSERT_FALSE(CutOffWrite(fresh, cutBytes).isEmpty());
    ASSERT_NO_FATAL_FAILURE(restart());
    RecentFiles().AddFileToRecent(folder.filePath(QStringLiteral("FRESH2.TVD")));
    dialogs().answer(cutOff);
    App().dispatchCommand(QStringLiteral("RecentFilesFileItem"), 0);
    expectNothingPending();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    EXPECT_EQ(bytesOf(fresh), cutBytes);
    EXPECT_TRUE(folder.entryList(QDir::Files).contains(QStringLiteral("Fresh2.TVd")));
}

// A backup set aside and opened by itself is a branch of its own. The event's file was opened
// with Open File (its newer backup kept), judged on, backed up and saved; opening the kept backup
// then asks nothing about the event's later backup and opens the work it holds, and File > Save
// proposes a new file of the event's name, never the kept backup or the event's file, so that
// Return never writes one branch over the only file that holds the other.
TEST_F(BackupTest, AKeptBackupOpenedByItselfIsABranchOfItsOwn)
{
    const QString night = path(QStringLiteral("Files/Night2.TVd"));
    const QString backup = backupOf(QStringLiteral("Spring Honors"));
    const QString kept =
        QDir(desktop()).filePath(QStringLiteral("AutoBackup--Tessivar Data--Spring Honors--2009.03.07 (kept).TVd"));
    // Ann saved, Ben posted after the save and backed up; the program stopped.
    ASSERT_NO_FATAL_FAILURE(saveThenBackUp(night, QDateTime(QDate(2009, 3, 7), QTime(9, 10)),
                                           QDateTime(QDate(2009, 3, 7), QTime(9, 12))));
    ASSERT_NO_FATAL_FAILURE(restart());
    at(20);
    dialogs().answer(QStringLiteral("is newer than the file you are opening"), QStringLiteral("Open File"));
    dialogs().answer(QStringLiteral("The newer backup is kept as \"%1\"").arg(QDir::toNativeSeparators(kept)));
    App().Event_OpenDocument(night);
    expectNothingPending();
    ASSERT_EQ(ids(), QStringList{QStringLiteral("1001")});
    // Cid judged in the file, backed up, saved.
    at(21);
    addStudent(QStringLiteral("1003"));
    ASSERT_NO_FATAL_FAILURE(backUp());
    at(22);
    ASSERT_EQ(saveTo(night), SaveOutcome::Saved);
    const QByteArray nightBytes = bytesOf(night), keptBytes = bytesOf(kept);
    // The kept backup is older than the file's last save, and is said to be.
    const QString stale = QStringLiteral("that you are opening is older than your most recently saved file");

    QString proposed;
    for (const bool viaOpen : {true, false}) {
        SCOPED_TRACE(viaOpen ? "File > Open" : "a file opened from the desktop");
        ASSERT_NO_FATAL_FAILURE(restart());
        at(30);
        if (viaOpen) {
            dialogs().chooseFile(kept);
            dialogs().answer(stale);
            App()._FileOpen_Action();
        } else {
            dialogs().answer(stale);
            App().Event_OpenDocument(kept);
        }
        expectNothingPending();
        EXPECT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));

        // File > Save proposes a file of its own.
        dialogs().saveAs(QString());
        App()._FileSaveAll_Action();
        proposed = dialogs().lastSaveDefaultName;
        EXPECT_FALSE(QFileInfo::exists(proposed)) << proposed.toStdString();
        EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("Spring Honors.TVd"));
        // Its backups are newer work of no file: the event's file still opens without a question.
        addStudent(QStringLiteral("1004"));
        ASSERT_NO_FATAL_FAILURE(backUp());
        ASSERT_NO_FATAL_FAILURE(restart());
        App().Event_OpenDocument(night);
        expectNothingPending();
        EXPECT_EQ(ids(), (QStringList{QStringLiteral("1001"), QStringLiteral("1003")}));
        EXPECT_EQ(bytesOf(night), nightBytes);
        EXPECT_EQ(bytesOf(kept), keptBytes);
    }
    // The branch's work, in its backup only, is kept aside by the file's next backup.
    const QByteArray branchBackup = bytesOf(backup);
    addStudent(QStringLiteral("1005"));
    dialogs().answer(QStringLiteral("holds work done in a backup opened by itself, which no file holds. It is kept as"));
    ASSERT_NO_FATAL_FAILURE(backUp());
    expectNothingPending();
    EXPECT_EQ(bytesOf(QDir(desktop()).filePath(
                  QStringLiteral("AutoBackup--Tessivar Data--Spring Honors--2009.03.07 (kept) 2.TVd"))),
              branchBackup);
    // Saved where proposed, the branch is a file of its own, apart from the event's file.
    ASSERT_NO_FATAL_FAILURE(restart());
    dialogs().answer(stale);
    App().Event_OpenDocument(kept);
    ASSERT_EQ(saveTo(proposed), SaveOutcome::Saved);
    EXPECT_EQ(bytesOf(kept), keptBytes);
    const FileMark branch = MarkOnDisk(proposed), file = MarkOnDisk(night);
    EXPECT_NE(branch.file, file.file);
}

// The program stopped as a backup's new copy was about to take the backup's name: the copy, whole
// and newer than the backup, lies beside it under a name the file dialog hides. The next start
// puts it in place (the backup it replaces goes to the trash), so that opening the event's file
// offers the newest backup; a copy cut off part-way is never offered and goes to the trash. Without
// a restart, the offer finds it the same way, and the next backup's write clears what is left.
TEST_F(BackupTest, ABackupCutOffAsItTookItsNameIsTheBackupOfferedAfterwards)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10)), backedUp(QDate(2009, 3, 7), QTime(9, 12)),
        cut(QDate(2009, 3, 7), QTime(9, 14)), cutPartWay(QDate(2009, 3, 7), QTime(9, 15));
    const QString file = path(QStringLiteral("Files/Spring.TVd"));
    const QString backup = backupOf(QStringLiteral("Spring Honors"));
    ASSERT_NO_FATAL_FAILURE(saveThenBackUp(file, saved, backedUp));
    const QByteArray fileBytes = bytesOf(file), backupBytes = bytesOf(backup);
    Students().StudentList.addRow({QStringLiteral("1003"), QStringLiteral("Cy")});
    // What the backup writer writes for the event now, the file it continues marked in it.
    const QByteArray cutBytes = WriteEventData(dump(), ProgramFileVersion(), BackupHeaderMark());
    // The question names the backup with the time of the copy the cut write made.
    const QString times = QStringLiteral("The backup \"%1\" was written at 2009-03-07 09:14:00.")
                              .arg(QDir::toNativeSeparators(backup));

    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "found at the next start" : "found by the offer");
        ResetApp();
        ASSERT_TRUE(App().startUp());
        writeBytes(file, fileBytes);
        dateFile(file, saved);
        writeBytes(backup, backupBytes);
        dateFile(backup, backedUp);
        if (restart) ResetApp();
        const QString whole = leftoverOf(backup, cutBytes, cut);
        const QString partial = leftoverOf(backup, cutBytes.left(cutBytes.size() / 2), cutPartWay);
        // What was taken, of when, and where the backup it replaced went, in words.
        dialogs().answer(QStringLiteral("The last save of \"%1\" was cut off as it finished (the program or the "
                                        "computer stopped at that moment). Its new copy, written at %2, is whole and "
                                        "is now the file.\n\nThe file as it was before, saved at 2009-03-07 09:12:00, "
                                        "is in the trash as \"%3/")
                             .arg(QDir::toNativeSeparators(backup), SqlDateTime(cut),
                                  QDir::toNativeSeparators(QDir(home()).filePath(QStringLiteral("Trash")))));
        if (restart) {
            ASSERT_TRUE(App().startUp());
            ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(bytesOf(backup), cutBytes);
            EXPECT_EQ(filesIn(desktop()), QStringList{QFileInfo(backup).fileName()});
            EXPECT_FALSE(trashed(backupBytes).isEmpty());
            EXPECT_EQ(trashed(cutBytes.left(cutBytes.size() / 2)), QFileInfo(partial).fileName());
        }
        dialogs().answer(times, QStringLiteral("Open Backup"));
        App().Event_OpenDocument(file);
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Students().StudentList.rowCount(), 3);
        EXPECT_EQ(App().CurrentFile, file);
        EXPECT_EQ(bytesOf(file), fileBytes);
        EXPECT_EQ(bytesOf(backup), cutBytes);
        EXPECT_FALSE(QFileInfo::exists(whole));
        EXPECT_FALSE(QFileInfo::exists(partial));
    }

    // The next backup's write clears the copies a cut write left beside it.
    const QString stale = leftoverOf(backup, cutBytes.left(100), cut);
    SetTestClock(QDateTime(QDate(2009, 3, 7), QTime(9, 30)));
    Students().StudentList.addRow({QStringLiteral("1004"), QStringLiteral("Dee")});
    Judge().RunBackupThread();
    ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
    EXPECT_EQ(backupContents(backup).Students.StudentList.rows.size(), 4u);
    EXPECT_EQ(filesIn(desktop()), QStringList{QFileInfo(backup).fileName()});
    EXPECT_EQ(trashed(cutBytes.left(100)), QFileInfo(stale).fileName());
}

// The backup a cut write was replacing is told by what it holds, not by its time: touched since
// (a tool that syncs the desktop, a copy put back), it still holds what the write replaced, and
// the whole copy is the newer backup the next start puts in place; one holding other bytes under
// its old time is not what the write replaced, and stays.
TEST_F(BackupTest, TheBackupACutWriteReplacedIsToldByWhatItHolds)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10)), backedUp(QDate(2009, 3, 7), QTime(9, 12)),
        cut(QDate(2009, 3, 7), QTime(9, 14));
    const QString file = path(QStringLiteral("Files/Spring.TVd"));
    const QString backup = backupOf(QStringLiteral("Spring Honors"));
    ASSERT_NO_FATAL_FAILURE(saveThenBackUp(file, saved, backedUp));
    const QByteArray backupBytes = bytesOf(backup);
    Students().StudentList.addRow({QStringLiteral("1003"), QStringLiteral("Cy")});
    const QByteArray cutBytes = WriteEventData(dump(), ProgramFileVersion(), BackupHeaderMark());
    QByteArray otherBytes = backupBytes;
    otherBytes.replace("Ben", "Bea");
    ASSERT_NE(otherBytes, backupBytes);
    const QDateTime touched(QDate(2009, 3, 7), QTime(11, 40));
    const struct {
        const char* what;
        QByteArray backupAfter;
        QDateTime timeAfter;
        bool taken;
    } cases[] = {
        {"touched since, the same bytes", backupBytes, touched, true},
        {"other bytes of its size under its old time", otherBytes, backedUp, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetApp();
        writeBytes(backup, backupBytes);
        dateFile(backup, backedUp);
        leftoverOf(backup, cutBytes, cut);
        writeBytes(backup, c.backupAfter);
        dateFile(backup, c.timeAfter);
        if (c.taken)
            dialogs().answer(QStringLiteral("The last save of \"%1\" was cut off as it finished (the program or the "
                                            "computer stopped at that moment). Its new copy, written at %2, is whole "
                                            "and is now the file.")
                                 .arg(QDir::toNativeSeparators(backup), SqlDateTime(cut)));
        ASSERT_TRUE(App().startUp());
        expectNothingPending();
        EXPECT_EQ(bytesOf(backup), c.taken ? cutBytes : otherBytes);
        QDir(QDir(home()).filePath(QStringLiteral("Trash"))).removeRecursively();
    }
}

// The program stopped as a save's new copy was about to take the event file's name. Opening the
// file takes that copy when the writer's note shows it is this program's write of this file, and
// it is whole, newer than the file and of the same event: it is what the save made, and it
// becomes the file (the older file goes to the trash), which is said. Whole and newer are what the
// note recorded, whatever the copy's time: a memory stick keeps times to two seconds. A copy cut
// off part-way, or one older than the file (saved again after it), is never taken: it is the
// program's own and goes to the trash. A whole
// copy of another event (a Save As over another event's file, cut off) is kept beside the file
// under a plain name and said. Copies the organiser keeps by hand under names like the writer's
// old temporary names are his: they stay as they are, unread, and the file opens as it is.
TEST_F(BackupTest, ASaveCutOffAsItTookItsNameIsTheFileOpenedAfterwards)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10)), later = saved.addSecs(60);
    const auto [file, fileBytes, cutBytes] = saveThenChange(saved);
    const QString folder = QFileInfo(file).absolutePath();
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Autumn Recital"));
    const QByteArray otherEvent = WriteEventData(dump());
    const QString cutOff = QStringLiteral("The last save of \"%1\" was cut off as it finished (the program or the "
                                          "computer stopped at that moment).")
                               .arg(QDir::toNativeSeparators(file));

    enum class Left { Taken, Trashed, Untouched, KeptBeside };
    const struct {
        const char* what;
        QByteArray copy;
        QDateTime time;
        const char* byHand;  // the name of a copy the organiser made, or none for a cut write
        Left left;
        bool savedSince = false;  // the file was saved again after the cut write
    } cases[] = {
        {"whole and newer", cutBytes, later, nullptr, Left::Taken},
        {"whole and newer, dated as a two-second clock dates it", cutBytes, saved, nullptr, Left::Taken},
        {"cut off part-way", cutBytes.left(cutBytes.size() - 40), later, nullptr, Left::Trashed},
        {"whole but older than the file", cutBytes, saved.addSecs(-60), nullptr, Left::Trashed, true},
        {"whole, newer, of another event", otherEvent, later, nullptr, Left::KeptBeside},
        {"kept by hand as Spring.TVd.OLDONE", cutBytes, later, "Spring.TVd.OLDONE", Left::Untouched},
        {"kept by hand as Spring.TVd.backup", cutBytes, later, "Spring.TVd.backup", Left::Untouched},
        {"another event copied in as Spring.TVd.Friday", otherEvent, later, "Spring.TVd.Friday", Left::Untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetApp();
        QDir(folder).removeRecursively();
        // A file saved again after the cut write held something else while that write was made.
        writeBytes(file, c.savedSince ? QByteArray("an earlier save") : fileBytes);
        dateFile(file, saved);
        QString copy;
        if (c.byHand) {
            copy = QDir(folder).filePath(QString::fromLatin1(c.byHand));
            writeBytes(copy, c.copy);
            dateFile(copy, c.time);
        } else {
            copy = leftoverOf(file, c.copy, c.time);
        }
        if (c.savedSince) {
            writeBytes(file, fileBytes);
            dateFile(file, saved);
        }
        const QString kept = QDir(folder).filePath(QStringLiteral("Spring (unfinished save 2009-03-07 09.11.00).TVd"));
        if (c.left == Left::Taken)
            dialogs().answer(cutOff + QStringLiteral(" Its new copy, written at %1, is whole and is now the file.\n\nThe "
                                                     "file as it was before, saved at 2009-03-07 09:10:00, is in the "
                                                     "trash as")
                                          .arg(SqlDateTime(c.time)));
        if (c.left == Left::KeptBeside)
            dialogs().answer(cutOff + QStringLiteral(" Its new copy, written at 2009-03-07 09:11:00, holds the event "
                                                     "\"Autumn Recital\", not the event \"Spring Honors\" that the file "
                                                     "holds, so it was not put in the file's place. It is kept beside "
                                                     "the file as \"%1\".")
                                          .arg(QDir::toNativeSeparators(kept)));
        ASSERT_TRUE(App().startUp());
        // Nothing is done at the start: the event's file is found when it is opened.
        ASSERT_TRUE(QFileInfo::exists(copy));
        App().Event_OpenDocument(file);
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Students().StudentList.rowCount(), c.left == Left::Taken ? 2 : 1);
        EXPECT_EQ(App().eventName(), QStringLiteral("Spring Honors"));
        EXPECT_EQ(App().CurrentFile, file);
        EXPECT_EQ(bytesOf(file), c.left == Left::Taken ? c.copy : fileBytes);
        QStringList there{QStringLiteral("Spring.TVd")};
        if (c.left == Left::Untouched) there << QString::fromLatin1(c.byHand);
        if (c.left == Left::KeptBeside) there << QFileInfo(kept).fileName();
        there.sort();
        EXPECT_EQ(filesIn(folder), there);
        if (c.left == Left::Untouched) {
            EXPECT_EQ(bytesOf(copy), c.copy);
            EXPECT_EQ(QFileInfo(copy).lastModified(), c.time);
        }
        if (c.left == Left::KeptBeside) EXPECT_EQ(bytesOf(kept), c.copy);
        EXPECT_EQ(trashed(fileBytes).isEmpty(), c.left != Left::Taken);
        EXPECT_EQ(trashed(c.copy).isEmpty(), c.left != Left::Trashed);
        QDir(QDir(home()).filePath(QStringLiteral("Trash"))).removeRecursively();
    }
}

// The leftover copy takes the file's name in one step: up to that moment the file is in its
// place as it was, and a copy that cannot take the name (gone meanwhile: another program, a
// failing disk) leaves it there, whole, with nothing of it anywhere else. The next try takes the
// copy, the file it replaces going to the trash, and nothing is left beside it.
TEST_F(BackupTest, TheFileStaysInItsPlaceUntilTheRecoveredCopyHasTakenItsName)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10));
    const auto [file, fileBytes, cutBytes] = saveThenChange(saved);
    const QString folder = QFileInfo(file).absolutePath();
    const QString copy = leftoverOf(file, cutBytes, saved.addSecs(60));
    const QString away = path(QStringLiteral("Elsewhere/copy"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(away).absolutePath()));
    const auto noHook = qScopeGuard([] { SetBeforeRecoveredCopyTakesItsNameForTests({}); });
    // What the trash holds already (earlier tests' files among them).
    const QDir trash(QDir(home()).filePath(QStringLiteral("Trash")));
    const QStringList inTheTrash = trash.entryList(QDir::Files | QDir::Hidden);

    bool looked = false;
    SetBeforeRecoveredCopyTakesItsNameForTests([&](const QString& chosen, const QString& target) {
        looked = true;
        EXPECT_EQ(target, file);
        EXPECT_EQ(bytesOf(target), fileBytes) << "the file is not in its place";
        EXPECT_TRUE(QFile::rename(chosen, away));
    });
    const CutWriteRecovery first = RecoverCutWrite(file);
    EXPECT_FALSE(first.taken);
    EXPECT_EQ(first.said, QString());
    EXPECT_TRUE(looked);
    EXPECT_EQ(bytesOf(file), fileBytes);
    EXPECT_EQ(trash.entryList(QDir::Files | QDir::Hidden), inTheTrash);
    // The writer's note stays, and tells of the copy if it comes back.
    ASSERT_EQ(CutWritesOf(file).size(), 1u);
    EXPECT_EQ(filesIn(folder), QStringList({QFileInfo(CutWritesOf(file).front().note).fileName(), QStringLiteral("Spring.TVd")}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    SetBeforeRecoveredCopyTakesItsNameForTests({});
    ASSERT_TRUE(QFile::rename(away, copy));
    EXPECT_TRUE(RecoverCutWrite(file).taken);
    EXPECT_EQ(bytesOf(file), cutBytes);
    QStringList added = trash.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : inTheTrash) added.removeOne(name);
    ASSERT_EQ(added.size(), 1) << added.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bytesOf(trash.filePath(added.first())), fileBytes);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("Spring.TVd")});
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Putting a cut save's copy in place never loses the file it replaces: where the trash cannot take
// it (here a plain file stands where the trash should be, as on a memory stick whose trash is on
// another disk), it stays beside the file under a plain name, and that is said. So does a copy of
// an earlier save cut off part-way, which would go to the trash: it is not left hidden beside the
// file without a word. The same by File > Open and by File > Import Setup Data, which reads last
// year's file the same way.
TEST_F(BackupTest, AFileTheTrashCannotTakeIsKeptBesideItAndSaid)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10));
    const auto [file, fileBytes, cutBytes] = saveThenChange(saved);
    const QString folder = QFileInfo(file).absolutePath();
    const QString trash = QDir(home()).filePath(QStringLiteral("Trash"));
    const QString kept = QDir(folder).filePath(QStringLiteral("Spring (saved 2009-03-07 09.10.00).TVd"));
    const QString partWay = QDir(folder).filePath(QStringLiteral("Spring (cut-off save 2009-03-07 09.10.30).TVd"));

    for (const char* command : {"FileOpen", "FileImportSetupData"}) {
        SCOPED_TRACE(command);
        ResetApp();
        ASSERT_TRUE(App().startUp());
        QDir(folder).removeRecursively();
        writeBytes(file, fileBytes);
        dateFile(file, saved);
        leftoverOf(file, cutBytes.left(cutBytes.size() / 2), saved.addSecs(30));
        leftoverOf(file, cutBytes, saved.addSecs(60));
        QDir(trash).removeRecursively();
        writeBytes(trash, "a plain file where the trash should be");
        dialogs().chooseFile(file);
        dialogs().answer(QStringLiteral("An earlier save of \"%1\", begun at 2009-03-07 09:10:30, was cut off (the program "
                                        "or the computer stopped) and left a copy that is not a whole save newer than "
                                        "the file: cut off part-way, or older than the file's last save. It could not go "
                                        "to the trash: it is kept beside the file as \"%3\".\n\n"
                                        "The last save of \"%1\" was cut off as it finished (the program or the computer "
                                        "stopped at that moment). Its new copy, written at 2009-03-07 09:11:00, is "
                                        "whole and is now the file.\n\nThe file as it was before, saved at 2009-03-07 "
                                        "09:10:00, could not go to the trash: it is kept beside the file as \"%2\".")
                             .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(kept),
                                  QDir::toNativeSeparators(partWay)));
        App().dispatchCommand(QString::fromLatin1(command));
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
        EXPECT_EQ(App().eventName(), QStringLiteral("Spring Honors"));
        EXPECT_EQ(bytesOf(file), cutBytes);
        EXPECT_EQ(bytesOf(kept), fileBytes);
        EXPECT_EQ(bytesOf(partWay), cutBytes.left(cutBytes.size() / 2));
        EXPECT_EQ(filesIn(folder), QStringList({QFileInfo(partWay).fileName(), QFileInfo(kept).fileName(),
                                                QStringLiteral("Spring.TVd")}));
        EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        ASSERT_TRUE(QFile::remove(trash));
    }
}

// A whole newer copy in a folder that cannot be written (a locked memory stick, a disk the system
// made read-only) cannot be put in place: the file opens as it was, and the organiser is told
// which copy holds the later work.
TEST_F(BackupTest, ACutSaveThatCannotBePutInPlaceIsSaid)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10));
    const auto [file, fileBytes, changedBytes] = saveThenChange(saved);
    const QString copy = leftoverOf(file, changedBytes, saved.addSecs(60));
    ResetApp();
    ASSERT_TRUE(App().startUp());
    ReadOnlyMount readOnly(QFileInfo(file).absolutePath());
    if (!readOnly.ok()) GTEST_SKIP() << "a folder cannot be made read-only here (mounting needs root)";

    dialogs().answer(QStringLiteral("The last save of \"%1\" was cut off as it finished (the program or the computer "
                                    "stopped at that moment). Its new copy \"%2\", written at 2009-03-07 09:11:00, is "
                                    "whole, but it cannot be put in the file's place: Read-only file system.\n\nThe "
                                    "file is left as it was saved at 2009-03-07 09:10:00, and nothing was moved. To use "
                                    "the later work, copy \"%2\" to a folder you can write to and open it there.")
                         .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(copy)));
    App().Event_OpenDocument(file);
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Students().StudentList.rowCount(), 1);
    EXPECT_EQ(bytesOf(file), fileBytes);
    EXPECT_TRUE(QFileInfo::exists(copy));
}

// The time a recovered copy was written is the one the writer's note records: a memory stick may
// date the copy anew as it takes the file's name.
TEST_F(BackupTest, ARecoveredCopyIsSaidWrittenAndDatedWhenItsNoteSays)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10));
    const auto [file, fileBytes, cutBytes] = saveThenChange(saved);
    const QString copy = leftoverOf(file, cutBytes, saved.addSecs(60));
    dateFile(copy, saved.addSecs(3600));
    ResetApp();
    ASSERT_TRUE(App().startUp());
    dialogs().answer(QStringLiteral("The last save of \"%1\" was cut off as it finished (the program or the computer "
                                    "stopped at that moment). Its new copy, written at 2009-03-07 09:11:00, is whole "
                                    "and is now the file.")
                         .arg(QDir::toNativeSeparators(file)));
    // A later backup of the rebuilt file is offered with the save's time, the note's.
    EventData later = ReadEventData(cutBytes).event;
    later.Students.StudentList.rows.push_back(later.Students.StudentList.rows.back());
    later.Students.StudentList.rows.back()[size_t(StudentCol::ID)].text = QStringLiteral("1003");
    writeBytes(backupOf(QStringLiteral("Spring Honors")), WriteEventData(later));
    dateFile(backupOf(QStringLiteral("Spring Honors")), saved.addSecs(1200));
    ResetApp();
    ASSERT_TRUE(App().startUp());
    dialogs().answer(QStringLiteral("The file \"%1\" was saved at 2009-03-07 09:11:00.").arg(QDir::toNativeSeparators(file)),
                     QStringLiteral("Cancel"));
    App().Event_OpenDocument(file);
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bytesOf(file), cutBytes);
    EXPECT_EQ(QFileInfo(file).lastModified(), saved.addSecs(60));
}

// The disk takes the saved file's name and then does not confirm that it keeps it: the file holds
// the new save, which is said as such (not as a save that failed), and the event is the file as
// saved: its backups are that file's newer work.
TEST_F(BackupTest, ASaveTheDiskDoesNotConfirmIsSaidAsItIsOnTheDisk)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10));
    const auto [file, fileBytes, changedBytes] = saveThenChange(saved);
    const QString folder = QFileInfo(file).absolutePath();
    SetFolderSyncAfterRenameForTests([&](const QString& synced) { return synced == folder ? EIO : 0; });
    const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
    dialogs().saveAs(file).answer(QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not confirm "
                                    "that it keeps it (%2): it may be lost if the computer stops or the disk is taken "
                                    "out before the system has written it. Save again, or save a copy on another disk.")
                         .arg(QDir::toNativeSeparators(file), qt_error_string(EIO)));
    EXPECT_EQ(App().SaveAll(), SaveOutcome::Saved);
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(backupContents(file).Students.StudentList.rows.size(), 2u);
    const FileMark onDisk = MarkOnDisk(file);
    EXPECT_TRUE(EventIdentity::continues(App().eventFile().markForBackup({}), onDisk));
    EXPECT_EQ(App().eventFile().fileIdentity(), onDisk.file);
}

// Copies the organiser keeps beside the event's file and beside its backup, under names a
// temporary copy could once have had, are his: neither a save nor a backup reads, moves or
// removes them.
TEST_F(BackupTest, NoSaveOrBackupTouchesTheOrganisersCopiesBesideItsFile)
{
    const QDateTime saved(QDate(2009, 3, 7), QTime(9, 10));
    const auto [file, fileBytes, changedBytes] = saveThenChange(saved);
    const QString backup = backupOf(QStringLiteral("Spring Honors"));
    QStringList copies;
    for (const QString& target : {file, backup})
        for (const char* tail : {".OLDONE", ".backup", ".before"}) copies << target + QString::fromLatin1(tail);
    for (const QString& copy : copies) writeBytes(copy, changedBytes);
    ASSERT_TRUE(QFile::setPermissions(copies.first(), QFileDevice::ReadOwner));

    App().AutoSave = true;
    ASSERT_EQ(saveTo(file), SaveOutcome::Saved);
    Judge().RunBackupThread();
    ASSERT_TRUE(waitFor([] { return green() && !App().backupRunning(); }));
    EXPECT_EQ(backupContents(file).Students.StudentList.rows.size(), 2u);
    EXPECT_EQ(backupContents(backup).Students.StudentList.rows.size(), 2u);
    for (const QString& copy : copies) EXPECT_EQ(bytesOf(copy), changedBytes) << copy.toStdString();
    EXPECT_EQ(QFileInfo(copies.first()).permissions() & QFileDevice::WriteOwner, 0);
}
