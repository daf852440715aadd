// What the program keeps from one run to the next: the preferences file (the card reader's
// port and the recent files) behind File > Open Recent, the file-dates register behind the
// warning about older copies, and the version text file.

#include "DataFileFixture.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "datafile/EventIdentity.h"
#include "datafile/FileDtsWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "judging/ChatsworthPortWindow.h"
#include "judging/JudgeWindow.h"
#include "platform/Menu.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "setup/SetupWindow.h"
#include "support/headless/ReadOnlyMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

namespace {

class PrefsTest : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        App().AutoSave = false;
    }
    // Quits and starts again, as the organiser does the next day.
    static void restart()
    {
        ResetApp();
        ASSERT_TRUE(App().startUp());
        App().AutoSave = false;
    }
    // Saves the event under that name to that file.
    void saveEvent(const QString& event, const QString& file)
    {
        ::Setup().Groups.setCell(0, 1, event);
        ASSERT_EQ(saveTo(file), SaveOutcome::Saved);
    }
    static void chooseRecent(int index) { App().dispatchCommand(QStringLiteral("RecentFilesFileItem"), index); }
    static QString base64(const QString& path) { return QString::fromLatin1(path.toUtf8().toBase64()); }
};

} // namespace

TEST_F(PrefsTest, OpenRecentSaysWhatIsMissingAndOpensTheRest)
{
    dialogs().answer(QStringLiteral("There are no recent files."));
    chooseRecent(0);

    const QString a = path(QStringLiteral("Files/A.tvd")), b = path(QStringLiteral("Files/B.tvd"));
    saveEvent(QStringLiteral("Alpha"), a);
    saveEvent(QStringLiteral("Beta"), b);
    EXPECT_EQ(RecentFilesFileItem(0)->text(), QStringLiteral("B.tvd"));
    EXPECT_EQ(RecentFilesFileItem(1)->text(), QStringLiteral("A.tvd"));

    // An entry whose file is gone, and one of a file a folder stands in for now: named with its
    // folder, where the organiser looks for it.
    QFile::remove(a);
    dialogs().answer(QStringLiteral("This file could not be found: \n") + QDir::toNativeSeparators(a));
    chooseRecent(1);
    EXPECT_EQ(App().eventName(), QStringLiteral("Beta"));

    // Opening the other one asks about the event open now first.
    App().CloseOpenAllWindows();
    saveEvent(QStringLiteral("Gamma"), path(QStringLiteral("Files/C.tvd")));
    dialogs().answer(QStringLiteral("Would you like to save before opening a different event?"), QStringLiteral("No"));
    chooseRecent(1);
    EXPECT_EQ(App().eventName(), QStringLiteral("Beta"));
    EXPECT_EQ(App().CurrentFile, b);
    EXPECT_EQ(RecentFilesFileItem(0)->text(), QStringLiteral("B.tvd"));

    // A remembered file whose save-info names nothing keeps its row and says so.
    writeBytes(RecentFilesWindow::prefsPath(), "None\nLost.tvd\n%%%not base64\nB.tvd\n" + base64(b).toLatin1() + "\n");
    restart();
    EXPECT_EQ(RecentFiles().Recent.rowCount(), 2);
    EXPECT_FALSE(RecentFiles().Recent.cellTag(0, 1).isValid());
    dialogs().answer(QStringLiteral("The requested file could not be found."));
    chooseRecent(0);
}

TEST_F(PrefsTest, ThePreferencesKeepThePortAndTenFilesNewestFirstAcrossARestart)
{
    ChatsworthPort().CurrentPort.setText(QStringLiteral("1  (ttyUSB0)"));
    QStringList files;
    for (int i = 0; i < 11; ++i) {
        files << path(QStringLiteral("Files/Event %1.tvd").arg(i));
        saveEvent(QStringLiteral("Event"), files.last());
    }
    // The same name in another folder and another letter case takes the older row's place.
    const QString again = path(QStringLiteral("Other/EVENT 5.TVD"));
    saveEvent(QStringLiteral("Event"), again);

    QStringList expected{QStringLiteral("1  (ttyUSB0)"), QStringLiteral("EVENT 5.TVD"), base64(again)};
    for (int i = 10; i >= 2; --i) {
        if (i == 5) continue;
        expected << QStringLiteral("Event %1.tvd").arg(i) << base64(files[i]);
    }
    expected << QStringLiteral("Event 1.tvd") << base64(files[1]);
    ASSERT_EQ(expected.size(), 21);
    EXPECT_EQ(linesOf(RecentFilesWindow::prefsPath()), expected);

    restart();
    EXPECT_EQ(ChatsworthPort().CurrentPort.text(), QStringLiteral("1  (ttyUSB0)"));
    ASSERT_EQ(RecentFiles().Recent.rowCount(), 10);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(RecentFilesFileItem(r)->text(), expected[1 + 2 * r]);
        EXPECT_EQ(RecentFilesFileItem(r)->tag.toString(),
                  RecentFilesWindow::ConvertStringToFolderItem(expected[2 + 2 * r]));
    }
    EXPECT_EQ(RecentFilesFileItem(0)->tag.toString(), again);
    EXPECT_EQ(RecentFilesFileItem(10), nullptr);

    // The file is written back line for line when a port is chosen.
    ChatsworthPort().CurrentPort.setText(QStringLiteral("0  (ttyS0)"));
    RecentFiles().SavePrefs();
    expected[0] = QStringLiteral("0  (ttyS0)");
    EXPECT_EQ(linesOf(RecentFilesWindow::prefsPath()), expected);
}

TEST_F(PrefsTest, AListLongerThanTenLoadsWholeAndLosesOneRowAtATime)
{
    QString text = QStringLiteral("None\n");
    for (int i = 0; i < 12; ++i) text += QStringLiteral("Old %1.tvd\n%2\n").arg(i).arg(base64(path(QStringLiteral("Files/Old %1.tvd").arg(i))));
    writeBytes(RecentFilesWindow::prefsPath(), text.toUtf8());
    restart();
    EXPECT_EQ(RecentFiles().Recent.rowCount(), 12);
    EXPECT_EQ(RecentFilesFileItem(11)->text(), QStringLiteral("Old 11.tvd"));
    saveEvent(QStringLiteral("New"), path(QStringLiteral("Files/New.tvd")));
    EXPECT_EQ(RecentFiles().Recent.rowCount(), 12);
    EXPECT_EQ(RecentFiles().Recent.cell(0, 0), QStringLiteral("New.tvd"));
    EXPECT_EQ(RecentFiles().Recent.cell(10, 0), QStringLiteral("Old 10.tvd"));
    EXPECT_EQ(RecentFiles().Recent.cell(11, 0), QStringLiteral("Old 11.tvd"));
}

// The program stopped as the preferences' new copy, whole, was about to take the file's name (the
// save of "Other.TVd" had just added it to the list): the next start puts that copy in place as it
// does an event file's, says so, and File > Open Recent offers "Other.TVd". The preferences file
// is told by what it holds, not by its time: touched meanwhile (a tool that syncs the settings
// folder), it still holds what the cut write replaced.
TEST_F(PrefsTest, APreferencesWriteCutOffAsItFinishedIsPutInPlaceAtTheNextStart)
{
    saveEvent(QStringLiteral("Alpha"), path(QStringLiteral("Files/A.tvd")));
    const QString prefs = RecentFilesWindow::prefsPath();
    const QByteArray before = bytesOf(prefs);
    SetBeforeCopyTakesItsNameForTests([&](const QString&, const QString& target) { return target != prefs; });
    const auto noHook = qScopeGuard([] { SetBeforeCopyTakesItsNameForTests({}); });
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Other"));
    dialogs().saveAs(path(QStringLiteral("Files/Other.TVd")))
        .answer(QStringLiteral("The list of recent files (File > Open Recent) was not saved."));
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    SetBeforeCopyTakesItsNameForTests({});
    ASSERT_EQ(bytesOf(prefs), before);
    {
        QFile touched(prefs);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(QFileInfo(prefs).lastModified().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    dialogs().answer(QStringLiteral("The last save of \"%1\" was cut off as it finished (the program or the computer "
                                    "stopped at that moment). Its new copy, written at ")
                         .arg(QDir::toNativeSeparators(prefs)));
    restart();
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(RecentFiles().Recent.rowCount(), 2);
    EXPECT_EQ(RecentFilesFileItem(0)->text(), QStringLiteral("Other.TVd"));
    EXPECT_EQ(RecentFilesFileItem(1)->text(), QStringLiteral("A.tvd"));
    EXPECT_EQ(QDir(PreferencesFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(prefs).fileName()});
}

TEST_F(PrefsTest, TheRecentFilesListShowsWhereAFileIs)
{
    const QString a = path(QStringLiteral("Files/A.tvd"));
    saveEvent(QStringLiteral("Alpha"), a);
    App().dispatchCommand(QStringLiteral("ViewRecentFiles"));
    EXPECT_TRUE(RecentFiles().visible());
    ListBox& list = RecentFiles().Recent;
    EXPECT_FALSE(list.CellClick(0, 0, 5, 5));
    dialogs().answer(QStringLiteral("A.tvd\n\n") + QDir::toNativeSeparators(a));
    EXPECT_FALSE(list.CellClick(0, 1, 5, 5));
    // The window's close box only hides it: the list lives on.
    RecentFiles().close();
    EXPECT_EQ(RecentFiles().Recent.rowCount(), 1);
}

// The register keeps one row per file saved, known by the file's identity: files of one event
// name (a Save As copy, a file made apart) keep rows of their own, and a save replaces only its
// own file's row. The identity rides on the file-name line, after a tab.
TEST_F(PrefsTest, TheFileDatesKeepOneRowPerFileAcrossARestartAndStayLocked)
{
    const QString a = path(QStringLiteral("Files/A.tvd")), b = path(QStringLiteral("Files/B.tvd")),
                  c = path(QStringLiteral("Files/C.tvd"));
    const QDateTime t(QDate(2031, 5, 6), QTime(10, 20));
    const auto saveAt = [&](int second, const char* event, const QString& file) {
        SetTestClock(t.addSecs(second));
        saveEvent(QString::fromLatin1(event), file);
    };
    const auto clockBack = qScopeGuard([] { SetTestClock(std::nullopt); });
    saveAt(0, "Spring Honors", a);
    const QString aFile = MarkOnDisk(a).file;
    saveAt(1, "Spring Honors", a);
    saveAt(2, "Fall Festival", b);
    saveAt(3, "SPRING HONORS", c);
    const QString register_ = FileDtsWindow::fileDatesPath();
    const QStringList lines = linesOf(register_);
    ASSERT_EQ(lines.size(), 9);
    // By event name from the last (letter case aside), a name's newest first.
    EXPECT_EQ(lines[0], QStringLiteral("SPRING HONORS"));
    EXPECT_EQ(lines[1], FileDtsWindow::fileDate(c));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(lines[1]).hasMatch());
    EXPECT_EQ(lines[2], QStringLiteral("C.tvd\t") + MarkOnDisk(c).file);
    EXPECT_EQ(lines[3], QStringLiteral("Spring Honors"));
    EXPECT_EQ(lines[5], QStringLiteral("A.tvd\t") + aFile);
    EXPECT_EQ(lines[6], QStringLiteral("Fall Festival"));
    EXPECT_EQ(lines[8], QStringLiteral("B.tvd\t") + MarkOnDisk(b).file);
    // Locked between writes.
    EXPECT_FALSE(QFile::permissions(register_) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));

    restart();
    ASSERT_EQ(FileDts().FDates.rowCount(), 3);
    EXPECT_EQ(FileDts().FDates.cell(0, FileDatesCol::FileName), QStringLiteral("C.tvd"));
    EXPECT_EQ(FileDts().FDates.cell(2, FileDatesCol::EventName), QStringLiteral("Fall Festival"));
    // A later save rewrites the locked file.
    saveEvent(QStringLiteral("Fall Festival"), path(QStringLiteral("Files/D.tvd")));
    EXPECT_EQ(linesOf(register_).size(), 12);

    // A register edited by hand, or written by an earlier version (no identities): two rows of one
    // event load as the later one; a row without a date is dropped; names that begin alike stay
    // apart; a row of a file and a row of its event name stay apart.
    QFile::setPermissions(register_, QFile::ReadOwner | QFile::WriteOwner);
    writeBytes(register_, "Band\n2024-05-01 10:00:00\nold.tvd\n"
                          "Band 2024\n2024-03-01 10:00:00\nother.tvd\n"
                          "Band\n2024-06-01 09:00:00\nnew.tvd\n"
                          "Band\n2024-04-01 09:00:00\nfile.tvd\tf1\n"
                          "Band\n2024-02-01 09:00:00\nfile.tvd\tf1\n"
                          "Choir\n\nnone.tvd\n");
    restart();
    ASSERT_EQ(FileDts().FDates.rowCount(), 3);
    EXPECT_EQ(FileDts().FDates.cell(0, FileDatesCol::EventName), QStringLiteral("Band 2024"));
    EXPECT_EQ(FileDts().FDates.cell(1, FileDatesCol::FileName), QStringLiteral("new.tvd"));
    EXPECT_EQ(FileDts().FDates.cell(2, FileDatesCol::FileName), QStringLiteral("file.tvd"));
    EXPECT_EQ(FileDts().FDates.cell(2, FileDatesCol::Saved), QStringLiteral("2024-04-01 09:00:00"));
    // The event's next save follows the earlier version's row of its name.
    saveAt(4, "band", path(QStringLiteral("Files/E.tvd")));
    QStringList names;
    for (int r = 0; r < FileDts().FDates.rowCount(); ++r) names << FileDts().FDates.cell(r, FileDatesCol::FileName);
    EXPECT_EQ(names, (QStringList{QStringLiteral("other.tvd"), QStringLiteral("E.tvd"), QStringLiteral("file.tvd")}));
}

TEST_F(PrefsTest, ASavedFileIsDatedByTheProgramsClock)
{
    // A copy taken at the moment of a save is as recent as the save, however the wall clock's
    // seconds fall: opening it warns of nothing. A later save of the file makes it the older one.
    const QDateTime moment(QDate(2031, 5, 6), QTime(10, 20, 30));
    SetTestClock(moment);
    const QString file = path(QStringLiteral("Files/First.tvd"));
    const QString copy = path(QStringLiteral("Copies/First.tvd"));
    saveEvent(QStringLiteral("Spring Honors"), file);
    EXPECT_EQ(QFileInfo(file).lastModified(), moment);
    EXPECT_EQ(FileDts().FDates.cell(0, FileDatesCol::Saved), QStringLiteral("2031-05-06 10:20:30"));
    ASSERT_TRUE(QFile::copy(file, copy));
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(moment, QFileDevice::FileModificationTime));
    }
    App().CloseOpenAllWindows();
    openFile(copy);
    EXPECT_EQ(App().CurrentFile, copy);
    App().CloseOpenAllWindows();
    openFile(file);
    SetTestClock(moment.addSecs(1));
    saveEvent(QStringLiteral("Spring Honors"), file);
    EXPECT_EQ(QFileInfo(file).lastModified(), moment.addSecs(1));
    App().CloseOpenAllWindows();
    dialogs().chooseFile(copy).answer(QStringLiteral("that you are opening is older than your most recently saved file"));
    App()._FileOpen_Action();
    EXPECT_EQ(App().CurrentFile, copy);
    SetTestClock(std::nullopt);
}

TEST_F(PrefsTest, OpeningAnOlderCopyOfAnEventWarnsAndOpens)
{
    const QString latest = path(QStringLiteral("Files/Latest.tvd"));
    saveEvent(QStringLiteral("Spring Honors"), latest);
    const QString older = path(QStringLiteral("Copies/Older.tvd"));
    const QString newer = path(QStringLiteral("Copies/Newer.tvd"));
    for (const QString& copy : {older, newer}) QFile::copy(latest, copy);
    const QDateTime saved = QFileInfo(latest).lastModified();
    auto touch = [](const QString& file, const QDateTime& t) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    };
    touch(older, saved.addSecs(-3600));
    touch(newer, saved.addSecs(3600));

    // The file last saved, and a later copy: no warning.
    for (const QString& file : {latest, newer}) {
        App().CloseOpenAllWindows();
        openFile(file);
        EXPECT_EQ(App().eventName(), QStringLiteral("Spring Honors"));
    }
    // An older copy: a beep and the warning naming both files and dates; the open goes on.
    App().CloseOpenAllWindows();
    const int beeps = dialogs().beeps;
    dialogs().chooseFile(older).answer(
        QStringLiteral("The Spring Honors file (Older.tvd) that you are opening is older than your most recently saved file. "
                       "\n\nIf you opened this file in error, do NOT save this file. Open the correct one. \n\nOlder.tvd "
                       "date/time: ") +
        FileDtsWindow::fileDate(older) + QStringLiteral("\n\nThe most recent file (Latest.tvd): ") +
        FileDtsWindow::fileDate(latest));
    App()._FileOpen_Action();
    EXPECT_EQ(dialogs().beeps, beeps + 1);
    EXPECT_EQ(App().CurrentFile, older);
    // An import of the older copy is checked as well; the register is not changed by either.
    App().CloseOpenAllWindows();
    dialogs().chooseFile(older).answer(QStringLiteral("that you are opening is older than your most recently saved file"));
    App().Import(1);
    EXPECT_EQ(FileDts().FDates.cell(0, 2), QStringLiteral("Latest.tvd"));

    // An event never saved on this computer: no warning.
    App().CloseOpenAllWindows();
    openFile(fixture(QStringLiteral("v3_2.tvd")));
}

TEST_F(PrefsTest, SaveVersionNumberWritesOneLineOnTheDesktop)
{
    const QString v = TessivarApp::GetVersionNumber();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d{3})\\.(\\d{3})\\.(\\d{5})\\.(\\d{5})$")).match(v);
    ASSERT_TRUE(m.hasMatch()) << v.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), TESSIVAR_VERSION_MAJOR);
    EXPECT_EQ(m.captured(2).toInt(), TESSIVAR_VERSION_MINOR);
    EXPECT_EQ(m.captured(3).toInt(), TESSIVAR_VERSION_BUG);
    EXPECT_EQ(m.captured(4).toInt(), TESSIVAR_VERSION_BUILD);

    const QString file = QDir(desktop()).filePath(QStringLiteral("TessivarVersion.txt"));
    dialogs().answer(QStringLiteral("Would you like to save the version number of Tessivar in a text file?"),
                     QStringLiteral("No"));
    App().dispatchCommand(QStringLiteral("ToolsSaveVersionNumber"));
    EXPECT_FALSE(QFileInfo::exists(file));
    for (int round = 0; round < 2; ++round) {
        dialogs()
            .answer(QStringLiteral("Would you like to save the version number of Tessivar in a text file?"),
                    QStringLiteral("Yes"))
            .answer(QStringLiteral("The text file TessivarVersion.txt has been created on your desktop. It contains the "
                                   "version number of the Tessivar that you are using: ") +
                    v);
        App().dispatchCommand(QStringLiteral("ToolsSaveVersionNumber"));
        EXPECT_EQ(bytesOf(file), v.toUtf8() + '\n');
    }
    // The file took its name and the disk did not confirm that it keeps it: it holds the number,
    // which is said after the disk's word.
    {
        SetFolderSyncAfterRenameForTests([&](const QString& folder) { return folder == QFileInfo(file).absolutePath() ? EIO : 0; });
        const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
        dialogs()
            .answer(QStringLiteral("Would you like to save the version number"), QStringLiteral("Yes"))
            .answer(QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not confirm")
                        .arg(QDir::toNativeSeparators(file)))
            .answer(QStringLiteral("The text file TessivarVersion.txt has been created on your desktop."));
        App().dispatchCommand(QStringLiteral("ToolsSaveVersionNumber"));
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    }
    // A desktop that cannot take the file says so.
    QDir(desktop()).removeRecursively();
    writeBytes(desktop(), "not a folder");
    dialogs()
        .answer(QStringLiteral("Would you like to save the version number"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Could not write the file"));
    App().dispatchCommand(QStringLiteral("ToolsSaveVersionNumber"));
    QFile::remove(desktop());
}

// A home whose folders cannot be made: a plain file stands where each should be, or the home is
// on a read-only disk. The save writes the event and says, for the recent files and the file
// dates, the system's reason, as the backup does for its file on the desktop; none says that a
// folder "does not exist".
TEST_F(PrefsTest, AHomeWhoseFoldersCannotBeMadeIsSaidWithTheSystemsReason)
{
    const QString home = QDir(this->home()).absolutePath();
    const QStringList folders = {QStringLiteral("Preferences"), QStringLiteral("Documents"), QStringLiteral("Desktop")};
    const auto clear = [&] {
        for (const QString& f : folders) {
            const QString p = QDir(home).filePath(f);
            if (QFileInfo(p).isDir()) QDir(p).removeRecursively();
            else QFile::remove(p);
        }
    };
    const auto restore = qScopeGuard(clear);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString file = elsewhere.filePath(QStringLiteral("Band.tvd"));
    const QString backup = QDir(home).filePath(QStringLiteral("Desktop/AutoBackup--Tessivar Data--Band--") +
                                               Now().date().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(".TVd"));
    const auto failure = [](const QString& f, const QString& reason) {
        return QStringLiteral("Could not write the file \"%1\": %2.").arg(QDir::toNativeSeparators(f), reason);
    };
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Band"));
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "a read-only home" : "plain files in the home");
        clear();
        std::optional<ReadOnlyMount> mount;
        if (readOnly) {
            mount.emplace(home);
            if (!mount->ok()) GTEST_SKIP() << "this machine lets the tests mount no read-only folder";
        } else {
            for (const QString& f : folders) writeBytes(QDir(home).filePath(f), "not a folder");
        }
        const QString reason = readOnly ? QStringLiteral("Read-only file system") : QStringLiteral("Not a directory");
        dialogs().saveAs(file).answer(
            QStringLiteral("The event was saved to \"") + file +
            QStringLiteral("\".\n\nThe list of recent files (File > Open Recent) was not saved. ") +
            failure(RecentFilesWindow::prefsPath(), reason) +
            QStringLiteral("\n\nThe dates of saved files (View > File Dates), which warn when an older copy of the "
                           "event is opened, were not saved. ") +
            failure(FileDtsWindow::fileDatesPath(), reason));
        ChooseMenuCommand("FileSaveAll");
        EXPECT_TRUE(ReadEventData(bytesOf(file)).ok());

        App().AutoSave = true;
        dialogs().answer(failure(backup, reason));
        Judge().RunBackupThread();
        ASSERT_TRUE(App().waitForBackup(120000));
        // The failure is told from the event loop once the backup has ended.
        EXPECT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
        App().AutoSave = false;
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(dialogs().messages.join(QLatin1Char('\n')).contains(QStringLiteral("does not exist")));
    }
}
