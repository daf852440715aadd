// Saving and opening through the program: an event built with the program's own operations
// comes back whole and saves to the same bytes; the save dialog's names; failed writes; the
// save question before an open; newer and damaged files; the three imports.

#include "DataFileFixture.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "datafile/FileDtsWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "judging/JudgeWindow.h"
#include "mail/SendMailWindowClass.h"
#include "platform/Dialogs.h"
#include "platform/Menu.h"
#include "platform/Window.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "results/RankTieBreakersWindow.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/SetupWindow.h"
#include "support/FullEvent.h"
#include "support/headless/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <cerrno>

namespace {

const QString kSaveQuestion = QStringLiteral("Would you like to save before opening a different event?");

// Hides the secondary records as the roster's Hide Secondaries leaves them: listed only in the
// Links window, the flag cleared and the button offering to show them.
void hideSecondaries()
{
    StudentsWindow& st = Students();
    std::vector<char> drop(size_t(st.StudentList.rowCount()), 0);
    for (int r = 0; r < st.StudentList.rowCount(); ++r) drop[size_t(r)] = IsSecondaryRecord(st.StudentList, r);
    st.StudentList.removeRows(drop);
    st.SecondariesShowing.setValue(false);
    st.Secondaries.setCaption(QStringLiteral("Show Secondaries"));
}

void expectSameEvent(const EventData& a, const EventData& b)
{
    EXPECT_TRUE(a.App == b.App);
    EXPECT_TRUE(a.CompanionFile == b.CompanionFile);
    EXPECT_TRUE(a.ChatsworthPort == b.ChatsworthPort);
    EXPECT_TRUE(a.Setup == b.Setup);
    EXPECT_TRUE(a.Results == b.Results);
    EXPECT_TRUE(a.Judge == b.Judge);
    EXPECT_TRUE(a.Students.MyTime == b.Students.MyTime);
    EXPECT_TRUE(a.Students.StudentList == b.Students.StudentList);
    EXPECT_EQ(a.Students.IDCount, b.Students.IDCount);
    EXPECT_EQ(a.Students.StudentListWidths, b.Students.StudentListWidths);
    EXPECT_TRUE(a.Students.PrimariesShowing == b.Students.PrimariesShowing);
    EXPECT_TRUE(a.Students.SecondariesShowing == b.Students.SecondariesShowing);
    EXPECT_TRUE(a.Students.PrimariesCaption == b.Students.PrimariesCaption);
    EXPECT_TRUE(a.Students.SecondariesCaption == b.Students.SecondariesCaption);
    EXPECT_TRUE(a.Students.time == b.Students.time) << a.Students.time.size() << " " << b.Students.time.size();
    EXPECT_TRUE(a.Links == b.Links);
    EXPECT_TRUE(a.EmailResults == b.EmailResults);
    EXPECT_TRUE(a.SendMailWindow == b.SendMailWindow);
    EXPECT_TRUE(a.RankTieBreakers == b.RankTieBreakers);
    EXPECT_TRUE(a.Director == b.Director);
    EXPECT_TRUE(a.Judged == b.Judged);
}

} // namespace

TEST_F(DataFileTest, AnEventSavesClearsAndReopensToTheSameStateAndSavesToTheSameBytes)
{
    buildSmallEvent();
    hideSecondaries();
    App().AutoSave = false;  // no backups in the way; the setting itself travels
    const EventData before = dump();
    ASSERT_FALSE(before.Links.Secondary->rows.empty());
    const QString file = path(QStringLiteral("Files/Region.tvd"));
    ASSERT_EQ(saveTo(file), SaveOutcome::Saved);
    const QByteArray first = bytesOf(file);

    App().CloseOpenAllWindows();
    App().AutoSave = true;
    ASSERT_EQ(Students().StudentList.rowCount(), 0);
    ASSERT_EQ(Links().Secondary.rowCount(), 0);
    openFile(file);

    expectSameEvent(dump(), before);
    EXPECT_FALSE(App().AutoSave);
    // What the windows rebuild from the stored values, and how the open leaves them.
    SetupWindow& s = ::Setup();
    EXPECT_EQ(s.ScoreCount.text(), QString::number(before.Setup.ScoreSets.size()));
    EXPECT_EQ(s.PopupMenu1.listCount(), int(before.Setup.ScoreSets.size()));
    EXPECT_EQ(CompanionFile().InputCount.text(), QStringLiteral("2"));
    EXPECT_EQ(Students().StudentList.heading(StudentCol::Extra), QStringLiteral("Shirt Size*"));
    EXPECT_EQ(Students().CountBox.text(),
              QString::number(Students().StudentList.rowCount()));  // secondaries hidden, not counted
    EXPECT_EQ(RankTieBreakers().rkTies.cellTag(0, 0).toString(), QStringLiteral("2"));
    EXPECT_EQ(SendMailWindow().passwordFld.text(), QStringLiteral("s3cret pass~word"));
    EXPECT_TRUE(Students().visible());
    EXPECT_FALSE(s.visible());
    EXPECT_FALSE(Judged().OpeningFiles.value());
    EXPECT_EQ(App().setupOnly, 0);
    EXPECT_EQ(App().WorkingFile, QStringLiteral("Region.tvd"));
    EXPECT_EQ(App().CurrentFile, file);

    // Saved again, the file is the same to the byte.
    ASSERT_EQ(saveTo(file), SaveOutcome::Saved);
    EXPECT_EQ(bytesOf(file), first);
}

TEST_F(DataFileTest, TheSaveDialogsNameBecomesTheFileWithItsExtension)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Band"));
    App().AutoSave = false;
    const struct {
        const char* typed;
        const char* saved;
    } names[] = {
        {"Band", "Band.TVd"},
        {"Band.tvd", "Band.tvd"},
        {"BAND2.TVD", "BAND2.TVD"},
        {"Band.txt", "Band.txt.TVd"},
    };
    // A new event proposes the default name.
    ASSERT_EQ(saveTo(path(QStringLiteral("Files/First"))), SaveOutcome::Saved);
    EXPECT_EQ(dialogs().lastSaveDefaultName, QStringLiteral("AuditionEvent.TVd"));
    for (const auto& n : names) {
        SCOPED_TRACE(n.typed);
        const QString typed = path(QStringLiteral("Files/") + QString::fromLatin1(n.typed));
        const QString saved = path(QStringLiteral("Files/") + QString::fromLatin1(n.saved));
        ASSERT_EQ(saveTo(typed), SaveOutcome::Saved);
        EXPECT_TRUE(ReadEventData(bytesOf(saved)).ok());
        EXPECT_EQ(App().WorkingFile, QString::fromLatin1(n.saved));
        EXPECT_EQ(App().CurrentFile, saved);
        EXPECT_EQ(RecentFiles().Recent.cell(0, 0), QString::fromLatin1(n.saved));
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Files/Band.txt"))));
    // The next dialog proposes the working file in its own folder.
    ASSERT_EQ(saveTo(path(QStringLiteral("Files/Band.tvd"))), SaveOutcome::Saved);
    EXPECT_EQ(dialogs().lastSaveDefaultName, path(QStringLiteral("Files/Band.txt.TVd")));
    EXPECT_EQ(dialogs().lastSaveSuffix, QStringLiteral("TVd"));

    // The added extension names a file that exists: replaced only after asking.
    const QString extended = path(QStringLiteral("Files/Band.txt.TVd"));
    writeBytes(extended, "keep me\n");
    const QString replace =
        QStringLiteral("The file \"%1\" already exists. Do you want to replace it?").arg(QDir::toNativeSeparators(extended));
    // Return (No) goes back to the dialog, at the file it named; cancelled there, nothing is written.
    dialogs().saveAs(path(QStringLiteral("Files/Band.txt"))).pressReturn(replace).saveAs(QString());
    EXPECT_EQ(App().SaveAll(), SaveOutcome::Cancelled);
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs().lastSaveDefaultName, extended);
    EXPECT_EQ(dialogs().requests.last().buttons.value(dialogs().requests.last().defaultButton), QStringLiteral("No"));
    EXPECT_TRUE(App().ExitSave);
    EXPECT_EQ(bytesOf(extended), QByteArray("keep me\n"));
    dialogs().saveAs(path(QStringLiteral("Files/Band.txt"))).answer(replace, QStringLiteral("Yes"));
    EXPECT_EQ(App().SaveAll(), SaveOutcome::Saved);
    EXPECT_FALSE(App().ExitSave);
    EXPECT_TRUE(ReadEventData(bytesOf(extended)).ok());

    // A cancelled dialog writes nothing and leaves saving possible at once.
    const QString working = App().WorkingFile;
    dialogs().saveAs(QString());
    EXPECT_EQ(App().SaveAll(), SaveOutcome::Cancelled);
    EXPECT_TRUE(App().ExitSave);
    EXPECT_FALSE(App().BlockFromMultipleSaves);
    EXPECT_EQ(App().WorkingFile, working);
    EXPECT_EQ(saveTo(path(QStringLiteral("Files/Band.tvd"))), SaveOutcome::Saved);
}

// The event was opened from a folder that has gone since (a memory stick taken out). File > Save
// says so, with the folder, before the dialog; the dialog then starts in the documents folder
// under a name no file there has, so that Return never offers another event's file of the same
// name as if it were this event's own. Saved there, the event's file is the new one.
TEST_F(DataFileTest, SaveSaysWhenTheEventsFolderHasGoneAndOffersNoOtherEventsFile)
{
    App().AutoSave = false;
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Other"));
    const QString others = path(QStringLiteral("Documents/ev.TVd"));
    ASSERT_EQ(saveTo(others), SaveOutcome::Saved);
    const QByteArray othersBytes = bytesOf(others);
    App().CloseOpenAllWindows();

    ::Setup().Groups.setCell(0, 1, QStringLiteral("Mine"));
    const QString stick = QFileInfo(path(QStringLiteral("Stick/ev.TVd"))).absolutePath();
    ASSERT_EQ(saveTo(stick + QStringLiteral("/ev.TVd")), SaveOutcome::Saved);
    App().CloseOpenAllWindows();
    openFile(stick + QStringLiteral("/ev.TVd"));
    ASSERT_EQ(App().eventName(), QStringLiteral("Mine"));
    ASSERT_TRUE(QDir(stick).removeRecursively());

    const QString documents = QDir::toNativeSeparators(path(QStringLiteral("Documents")));
    const QString offered = path(QStringLiteral("Documents/ev 2.TVd"));
    dialogs()
        .answer(QStringLiteral("The folder \"%1\" that held this event's file \"ev.TVd\" is not there any more")
                    .arg(QDir::toNativeSeparators(stick)))
        .saveAs(offered);
    ChooseMenuCommand("FileSaveAll");
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs().messages.value(0).contains(QStringLiteral("documents folder \"%1\"").arg(documents)))
        << dialogs().messages.value(0).toStdString();
    EXPECT_EQ(dialogs().lastSaveDefaultName, offered);
    EXPECT_EQ(bytesOf(others), othersBytes);
    EXPECT_FALSE(QFileInfo::exists(stick));
    EXPECT_EQ(App().CurrentFile, offered);
    EXPECT_EQ(App().WorkingFile, QStringLiteral("ev 2.TVd"));
    EXPECT_TRUE(ReadEventData(bytesOf(offered)).ok());

    // The event's folder is there again: the next save goes to its file without a word.
    dialogs().saveAs(offered);
    ChooseMenuCommand("FileSaveAll");
    EXPECT_EQ(dialogs().lastSaveDefaultName, offered);
    EXPECT_EQ(dialogs().messages.size(), 1);
}

// File > Save with a name the program completes ("x.csv" becomes x.csv.TVd) where both x.csv and
// x.csv.TVd lie: one question, naming x.csv.TVd, the file that will be written; its No goes back
// to the dialog, and a second No there keeps asking rather than ending the save unsaid.
TEST_F(DataFileTest, FileSaveAsksOnceAboutTheFileItWritesAndNoGoesBackToTheDialog)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Band"));
    App().AutoSave = false;
    const QString typed = path(QStringLiteral("Files/x.csv"));
    const QString written = typed + QStringLiteral(".TVd");
    writeBytes(typed, "a,b\n");
    writeBytes(written, "keep me\n");
    const QString question =
        QStringLiteral("The file \"%1\" already exists. Do you want to replace it?").arg(QDir::toNativeSeparators(written));
    dialogs().saveAs(typed).answer(question, QStringLiteral("No")).saveAs(typed).answer(question, QStringLiteral("Yes"));
    ChooseMenuCommand("FileSaveAll");
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs().messages, QStringList({question, question}));
    EXPECT_EQ(bytesOf(typed), QByteArray("a,b\n"));
    EXPECT_TRUE(ReadEventData(bytesOf(written)).ok());
    EXPECT_EQ(App().CurrentFile, written);
}

// The event's folder gone and the documents folder not a folder (a file in its place): the
// message names the folder the dialog does start in, the next that is there, and why the
// documents folder was passed over; the dialog's proposed name lies in that folder.
TEST_F(DataFileTest, TheGoneFolderMessageNamesTheFolderTheDialogStartsIn)
{
    App().AutoSave = false;
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Mine"));
    const QString stick = QFileInfo(path(QStringLiteral("Stick/ev.TVd"))).absolutePath();
    ASSERT_EQ(saveTo(stick + QStringLiteral("/ev.TVd")), SaveOutcome::Saved);
    ASSERT_TRUE(QDir(stick).removeRecursively());
    const QString documents = path(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir(documents).removeRecursively());
    writeBytes(documents, "a file where the folder was\n");
    QDir().mkpath(desktop());
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(documents);
        if (QFileInfo(desktop()).isFile()) QFile::remove(desktop());
        QDir().mkpath(desktop());
    });
    const struct {
        const char* what;
        bool desktopThere;
        QString startsIn;
        const char* words;
    } cases[] = {
        {"the desktop", true, desktop(), "The save dialog starts in your desktop folder \"%1\"."},
        {"the home folder", false, QDir::homePath(), "The save dialog starts in your home folder \"%1\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.desktopThere) {
            ASSERT_TRUE(QDir(desktop()).removeRecursively());
            writeBytes(desktop(), "a file where the folder was\n");
        }
        dialogs().answer(QStringLiteral("is not there any more")).saveAs(QString());
        ChooseMenuCommand("FileSaveAll");
        const QString said = dialogs().messages.value(dialogs().messages.size() - 1);
        EXPECT_TRUE(said.contains(QStringLiteral("The save dialog cannot start in your documents folder \"%1\": a file "
                                                 "stands where that folder should be.")
                                      .arg(QDir::toNativeSeparators(documents))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.words).arg(QDir::toNativeSeparators(c.startsIn))))
            << said.toStdString();
        EXPECT_EQ(QFileInfo(dialogs().lastSaveDefaultName).absolutePath(), QFileInfo(c.startsIn).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(QFileInfo(dialogs().lastSaveDefaultName).absolutePath()).isDir());
    }
}

// The tool that writes a generated event saves through the program's own writer, which adds
// ".TVd" to a name without it: the tool says where the file went, and calls that saved.
TEST_F(DataFileTest, TheEventWriterToolNamesTheFileTheSaveWrote)
{
    const struct {
        const char* asked;
        const char* written;
    } cases[] = {{"Files/Tool", "Files/Tool.TVd"}, {"Files/Tool.tvd", "Files/Tool.tvd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        QProcess tool;
        tool.start(QStringLiteral(TESSIVAR_MAKE_EVENT), {path(QString::fromLatin1(c.asked)), QStringLiteral("--students"),
                                                          QStringLiteral("4")});
        ASSERT_TRUE(tool.waitForFinished(120000));
        const QString said = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), 0) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("was not saved"))) << said.toStdString();
        EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), path(QString::fromLatin1(c.written)));
        EXPECT_TRUE(ReadEventData(bytesOf(path(QString::fromLatin1(c.written)))).ok());
    }
}

TEST_F(DataFileTest, AFailedWriteIsShownAndKeepsTheLastGoodFileAndTheRecords)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Band"));
    App().AutoSave = false;
    const QString good = path(QStringLiteral("Files/Band.tvd"));
    ASSERT_EQ(saveTo(good), SaveOutcome::Saved);
    const QByteArray kept = bytesOf(good);
    const QStringList recent = linesOf(RecentFilesWindow::prefsPath());

    // A folder that is not there, and a folder standing where the file would go.
    QDir().mkpath(path(QStringLiteral("Files/Blocked.tvd")));
    for (const QString& target : {path(QStringLiteral("Gone/x")) + QStringLiteral("/../Missing/Band.tvd"),
                                  path(QStringLiteral("Files/Blocked.tvd"))}) {
        SCOPED_TRACE(target.toStdString());
        Students().StudentList.addRow({QStringLiteral("1001")});
        dialogs().saveAs(target).answer(QStringLiteral("Could not write the file"));
        EXPECT_EQ(App().SaveAll(), SaveOutcome::Failed);
        EXPECT_FALSE(App().BlockFromMultipleSaves);
        EXPECT_FALSE(App().ExitSave);
        EXPECT_EQ(App().CurrentFile, good);
        EXPECT_EQ(App().WorkingFile, QStringLiteral("Band.tvd"));
    }
    EXPECT_EQ(bytesOf(good), kept);
    EXPECT_EQ(linesOf(RecentFilesWindow::prefsPath()), recent);
    EXPECT_EQ(FileDts().FDates.cell(0, 2), QStringLiteral("Band.tvd"));
    // Saving still works.
    EXPECT_EQ(saveTo(good), SaveOutcome::Saved);
}

// A save that wrote the event but could not write the program's own records of it (the recent
// files, the dates of saved files): one box, which says first that the event was saved, then
// which record was not and why.
TEST_F(DataFileTest, ASaveWhoseRecordsCannotBeWrittenSaysFirstThatTheEventWasSaved)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Band"));
    App().AutoSave = false;
    const QString file = path(QStringLiteral("Files/Band.tvd"));
    // Plain files stand where the two records' folders would be.
    const QString prefs = RecentFilesWindow::prefsPath(), dates = FileDtsWindow::fileDatesPath();
    const QStringList blocked = {QFileInfo(prefs).absolutePath(), QFileInfo(dates).absolutePath()};
    const auto unblock = qScopeGuard([&] {
        for (const QString& b : blocked) QFile::remove(b);
    });
    for (const QString& b : blocked) {
        QDir(b).removeRecursively();
        writeBytes(b, "not a folder");
    }
    const auto failure = [](const QString& f) {
        return QStringLiteral("Could not write the file \"%1\": ").arg(QDir::toNativeSeparators(f));
    };
    dialogs().saveAs(file).answer(QStringLiteral("The event was saved to \"") + QDir::toNativeSeparators(file) +
                                  QStringLiteral("\".\n\nThe list of recent files (File > Open Recent) was not saved. ") +
                                  failure(prefs));
    EXPECT_EQ(App().SaveAll(), SaveOutcome::Saved);
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    const QStringList told = dialogs().messages.filter(QStringLiteral("Could not write"));
    ASSERT_EQ(told.size(), 1) << dialogs().messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("\n\nThe dates of saved files (View > File Dates), which warn when an "
                                                "older copy of the event is opened, were not saved. ") +
                                 failure(dates)))
        << told[0].toStdString();
    // The event is whole in its file.
    EXPECT_TRUE(ReadEventData(bytesOf(file)).ok());
    EXPECT_EQ(App().CurrentFile, file);
}

// The program's own records of a save took their names, and the disk then did not confirm that
// it keeps them: they hold the save's entries (the list of recent files offers the file after a
// restart), and the one box says so in the disk's words, not that they were not saved.
TEST_F(DataFileTest, ASaveWhoseRecordsTheDiskDoesNotConfirmSaysWhatTheyHold)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Band"));
    App().AutoSave = false;
    const QString file = path(QStringLiteral("Files/Band.tvd"));
    const QString prefs = RecentFilesWindow::prefsPath(), dates = FileDtsWindow::fileDatesPath();
    const QStringList unsure = {QFileInfo(prefs).absolutePath(), QFileInfo(dates).absolutePath()};
    SetFolderSyncAfterRenameForTests([&](const QString& folder) { return unsure.contains(folder) ? EIO : 0; });
    const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
    const auto held = [](const QString& f) {
        return QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not confirm that it "
                              "keeps it (%2): it may be lost if the computer stops or the disk is taken out before the "
                              "system has written it. Save again, or save a copy on another disk.")
            .arg(QDir::toNativeSeparators(f), qt_error_string(EIO));
    };
    dialogs().saveAs(file).answer(QStringLiteral("The event was saved to \"") + QDir::toNativeSeparators(file) +
                                  QStringLiteral("\".\n\n") + held(prefs) + QStringLiteral("\n\n") + held(dates));
    EXPECT_EQ(App().SaveAll(), SaveOutcome::Saved);
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs().messages.filter(QStringLiteral("not saved")), QStringList());
    SetFolderSyncAfterRenameForTests({});
    ResetApp();
    ASSERT_TRUE(App().startUp());
    ASSERT_GE(RecentFiles().Recent.rowCount(), 1);
    EXPECT_EQ(RecentFiles().Recent.cell(0, RecentCol::Name), QStringLiteral("Band.tvd"));
    ASSERT_GE(FileDts().FDates.rowCount(), 1);
    EXPECT_EQ(FileDts().FDates.cell(0, 2), QStringLiteral("Band.tvd"));
}

// A disk that fills part way through the save (a file-size limit stands in for it): the file is
// never called saved, the last good file stays as it was, no temporary is left beside it, and
// the message names the file and the system's reason. A set-up-only event is smaller than the
// write buffer and reaches the disk only at the end; a built event is larger. The save offered
// when quitting fails the same way and the program does not quit.
TEST_F(DataFileTest, ASaveTheDiskCannotHoldWholeKeepsTheLastGoodFile)
{
    App().AutoSave = false;
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "a built event" : "a set-up-only event");
        App().CloseOpenAllWindows();
        if (built) buildSmallEvent();
        ::Setup().Groups.setCell(0, 1, QStringLiteral("Band"));
        const QString folder = path(built ? QStringLiteral("Built") : QStringLiteral("SetUpOnly"));
        QDir().mkpath(folder);
        const QString good = folder + QStringLiteral("/Band.tvd");
        ASSERT_EQ(saveTo(good), SaveOutcome::Saved);
        const QByteArray kept = bytesOf(good);
        if (built)
            ASSERT_GT(kept.size(), 16 * 1024);
        else
            ASSERT_LT(kept.size(), 16 * 1024);
        const QStringList recent = linesOf(RecentFilesWindow::prefsPath());
        Students().StudentList.addRow({QStringLiteral("9999"), QStringLiteral("New")});

        {
            FileSizeLimit limit(rlim_t(kept.size() / 2));
            ASSERT_TRUE(limit.ok());
            dialogs().saveAs(good).answer(QStringLiteral("Could not write the file \"") + good +
                                          QStringLiteral("\": File too large."));
            App().menuBar().choose(*FileSaveAll());

            // Yes to the question on quitting: the failed save keeps the program running.
            dialogs()
                .answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("Yes"))
                .saveAs(good)
                .answer(QStringLiteral("File too large"));
            App().menuBar().choose(*FileQuit());
            EXPECT_FALSE(App().hasQuit());
        }
        EXPECT_FALSE(dialogs().messages.join(QLatin1Char('\n')).contains(QStringLiteral("Unknown error")));
        EXPECT_EQ(bytesOf(good), kept);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Band.tvd")});
        EXPECT_EQ(linesOf(RecentFilesWindow::prefsPath()), recent);
        EXPECT_EQ(App().CurrentFile, good);
        // Room on the disk again: the same save goes through.
        EXPECT_EQ(saveTo(good), SaveOutcome::Saved);
        EXPECT_NE(bytesOf(good), kept);
    }
}

TEST_F(DataFileTest, TheSaveQuestionBeforeAnOpenClearsOnlyAfterARealSaveOrNo)
{
    App().AutoSave = false;
    const QString other = path(QStringLiteral("Files/Other.tvd"));
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Other"));
    ASSERT_EQ(saveTo(other), SaveOutcome::Saved);
    App().CloseOpenAllWindows();

    auto named = [] {
        ::Setup().Groups.setCell(0, 1, QStringLiteral("Current"));
        Students().StudentList.addRow({QStringLiteral("1001")});
    };
    const QString current = path(QStringLiteral("Files/Current.tvd"));

    // Cancel, and Yes with the save dialog cancelled: the event stays, nothing is opened.
    named();
    dialogs().answer(kSaveQuestion, QStringLiteral("Cancel"));
    App()._FileOpen_Action();
    dialogs().answer(kSaveQuestion, QStringLiteral("Yes")).saveAs(QString());
    App()._FileOpen_Action();
    EXPECT_FALSE(App().ExitSave);
    EXPECT_EQ(App().eventName(), QStringLiteral("Current"));

    // Yes and a save refused because a backup is being written: the event stays.
    App().BlockFromMultipleSaves = true;
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupRed());
    dialogs().answer(kSaveQuestion, QStringLiteral("Yes"))
        .answer(QStringLiteral("An Auto-Save is in progress. Please wait a second or two and try to save again."));
    App()._FileOpen_Action();
    App().BlockFromMultipleSaves = false;
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupGreen());
    EXPECT_EQ(App().eventName(), QStringLiteral("Current"));

    // Yes and a save that is written: the saved event makes way for the opened one.
    dialogs().answer(kSaveQuestion, QStringLiteral("Yes")).saveAs(current).chooseFile(other);
    App()._FileOpen_Action();
    EXPECT_TRUE(ReadEventData(bytesOf(current)).ok());
    EXPECT_EQ(App().eventName(), QStringLiteral("Other"));
    EXPECT_EQ(Students().StudentList.rowCount(), 0);

    // No: cleared without a save.
    App().CloseOpenAllWindows();
    named();
    dialogs().answer(kSaveQuestion, QStringLiteral("No")).chooseFile(other);
    App()._FileOpen_Action();
    EXPECT_EQ(App().eventName(), QStringLiteral("Other"));
    EXPECT_EQ(Students().StudentList.rowCount(), 0);

    // An event without a name is asked about when it holds records, not when it is bare.
    App().CloseOpenAllWindows();
    Director().DirectorList.addRow({QStringLiteral("Pat")});
    dialogs().answer(kSaveQuestion, QStringLiteral("Cancel"));
    App()._FileOpen_Action();
    EXPECT_EQ(Director().DirectorList.rowCount(), 1);
    App().CloseOpenAllWindows();
    dialogs().chooseFile(other);
    App()._FileOpen_Action();
    EXPECT_EQ(App().eventName(), QStringLiteral("Other"));
}

TEST_F(DataFileTest, AReadStartsFromAClearedEvent)
{
    // Settings typed into an unnamed event (no records, so no question) are not mixed into an
    // older file that lacks them.
    CompanionFile().ServeDir.setText(QStringLiteral("TYPED"));
    Links().Primary.addRow({QStringLiteral("1500")});  // records hidden from the roster count too
    dialogs().answer(kSaveQuestion, QStringLiteral("No")).chooseFile(fixture(QStringLiteral("v3_2.tvd")));
    App()._FileOpen_Action();
    EXPECT_EQ(App().eventName(), QStringLiteral("Old Event"));
    EXPECT_TRUE(CompanionFile().ServeDir.text().isEmpty());
    EXPECT_EQ(Links().Primary.rowCount(), 0);
}

TEST_F(DataFileTest, ANewerFileIsRefusedAndNothingOfItIsTakenOrRecorded)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Mine"));
    App().AutoSave = false;
    const QString mine = path(QStringLiteral("Files/Mine.tvd"));
    ASSERT_EQ(saveTo(mine), SaveOutcome::Saved);
    const QByteArray full = bytesOf(fixture(QStringLiteral("v6_2_full.tvd")));
    const struct {
        const char* line;
        const char* shown;
    } newer[] = {{"8.2 Version", "8.2"}, {"7.10 Version", "7.10"}, {"7.2 version", "7.2"}};
    for (const auto& n : newer) {
        SCOPED_TRACE(n.line);
        const QString file = path(QStringLiteral("Files/Newer.tvd"));
        writeBytes(file, QByteArray(full).replace("\n6.2 Version\n", "\n" + QByteArray(n.line) + "\n"));
        const int beeps = dialogs().beeps;
        App().FileToOpen = file;
        dialogs()
            .answer(QStringLiteral("OPERATION NOT ALLOWED: You are attempting to use an old version of Tessivar to "
                                   "open a data file created with a newer version.\n\nNewer.tvd was created with "
                                   "Tessivar ") +
                    QString::fromLatin1(n.shown) +
                    QStringLiteral(".\n\nThis version of Tessivar is ") + ProgramFileVersion().text() +
                    QStringLiteral(".\n\nYou can download the latest version of Tessivar at ") +
                    QString::fromLatin1(TessivarApp::kWebAddress) + QStringLiteral("."));
        App().OpenAll();
        EXPECT_EQ(dialogs().beeps, beeps + 1);
        EXPECT_EQ(App().eventName(), QStringLiteral("Mine"));
        EXPECT_EQ(App().CurrentFile, mine);
        EXPECT_EQ(App().WorkingFile, QStringLiteral("Mine.tvd"));
        EXPECT_EQ(RecentFiles().Recent.rowCount(), 1);
        EXPECT_EQ(App().setupOnly, 0);
        EXPECT_FALSE(Judged().OpeningFiles.value());
    }
    // A file's name is shown as every message shows a file's text: a control character in it
    // is escaped, never written raw into the box.
    {
        const QString file = path(QStringLiteral("Files/New\x1b[2Jer\r.tvd"));
        writeBytes(file, QByteArray(full).replace("\n6.2 Version\n", "\n8.2 Version\n"));
        App().FileToOpen = file;
        dialogs().answer(QStringLiteral("New\\x1B[2Jer\\r.tvd was created with Tessivar 8.2."));
        App().OpenAll();
        EXPECT_EQ(App().CurrentFile, mine);
    }
    // The program's own version and any older one are read.
    EXPECT_FALSE(App().VersionTest(QStringLiteral("7.1 Version"), QStringLiteral("x.tvd")));
    EXPECT_FALSE(App().VersionTest(QStringLiteral("7.0 Version"), QStringLiteral("x.tvd")));
    // An oldest file's port line is no version, whatever number it begins with.
    EXPECT_FALSE(App().VersionTest(QStringLiteral("12  (COM12)"), QStringLiteral("x.tvd")));
}

TEST_F(DataFileTest, DamagedFilesGiveOneMessageAndChangeNothing)
{
    buildSmallEvent();
    App().AutoSave = false;
    const QString good = path(QStringLiteral("Files/Good.tvd"));
    ASSERT_EQ(saveTo(good), SaveOutcome::Saved);
    const QByteArray bytes = bytesOf(good);
    const EventData before = dump();
    const QStringList recent = linesOf(RecentFilesWindow::prefsPath());

    QList<QByteArray> damaged;
    // Cut at many places, between lines and inside them.
    for (qsizetype at = 1; at < bytes.size(); at += bytes.size() / 53 + 1) damaged << bytes.left(at);
    // Garbage, and counts that ask for far more than the file holds or are not counts at all.
    damaged << QByteArray("\x00\x01\x02garbage\xff\xfe", 12) << QByteArray(4000, '\n');
    QList<QByteArray> lines = bytes.split('\n');
    const qsizetype groups = lines.indexOf("Event Name:");
    ASSERT_GT(groups, 2);
    for (const QByteArray& count : {QByteArray("2147483647"), QByteArray("-5"), QByteArray("3x")}) {
        QList<QByteArray> changed = lines;
        changed[groups - 2] = count;
        damaged << changed.join('\n');
    }
    const QString file = path(QStringLiteral("Files/Damaged.tvd"));
    int refused = 0;
    for (const QByteArray& d : damaged) {
        // A file may end cleanly before the directors, the roster, the judged cards or the
        // results; anything else is refused whole.
        if (ReadEventData(d).ok()) continue;
        ++refused;
        SCOPED_TRACE(d.size());
        writeBytes(file, d);
        dialogs().answer(
            QStringLiteral("The file \"%1\" is not a Tessivar event file (or is damaged) and cannot be opened: ")
                .arg(QDir::toNativeSeparators(file)));
        App().FileToOpen = file;
        App().OpenAll();
        expectSameEvent(dump(), before);
        EXPECT_EQ(App().CurrentFile, good);
        EXPECT_EQ(App().setupOnly, 0);
        EXPECT_FALSE(Judged().OpeningFiles.value());
        if (HasFailure()) break;
    }
    EXPECT_GT(refused, 40);
    EXPECT_EQ(linesOf(RecentFilesWindow::prefsPath()), recent);
}

// A results count one too small (a file saved with 13 results made to say 12): the last result
// is left over after the results, where the file should end. File > Open names the file, with its
// folder, as damaged, says to open the latest backup instead, and takes in nothing of it; the
// event on screen stays as it was, and so does the file: nothing is lost by a save afterwards.
TEST_F(DataFileTest, AResultsCountTooSmallIsNamedAsDamagedAndNothingOfItIsOpened)
{
    buildSmallEvent();
    App().AutoSave = false;
    const QString good = path(QStringLiteral("Files/Good.tvd"));
    ASSERT_EQ(saveTo(good), SaveOutcome::Saved);
    const int results = Results().rList.rowCount();
    ASSERT_GT(results, 1);
    QList<QByteArray> lines = bytesOf(good).split('\n');
    const qsizetype count = lines.indexOf(QByteArray(kEndJudged)) + 1;
    ASSERT_GT(count, 0);
    ASSERT_EQ(lines[count], QByteArray::number(results));
    lines[count] = QByteArray::number(results - 1);
    const QString damaged = path(QStringLiteral("Files/Region.tvd"));
    writeBytes(damaged, lines.join('\n'));
    const QByteArray damagedBytes = bytesOf(damaged);
    App().CloseOpenAllWindows();
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Open Now"));
    const EventData before = dump();

    const int beeps = dialogs().beeps;
    dialogs()
        .answer(kSaveQuestion, QStringLiteral("No"))
        .chooseFile(damaged)
        .answer(QStringLiteral("The file \"%1\" is not a Tessivar event file (or is damaged) and cannot be opened: ")
                    .arg(QDir::toNativeSeparators(damaged)));
    ChooseMenuCommand("FileOpen");
    const QString told = dialogs().messages.last();
    EXPECT_TRUE(told.contains(QStringLiteral("follow the results, where the file should end"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Open the latest backup of the event instead"))) << told.toStdString();
    EXPECT_EQ(dialogs().beeps, beeps + 1);
    expectSameEvent(dump(), before);
    EXPECT_EQ(App().eventName(), QStringLiteral("Open Now"));
    EXPECT_EQ(bytesOf(damaged), damagedBytes);
}

// File > Open, Open Recent and the imports choose and read their file before they clear the
// event: after No to the save question, a cancelled dialog, a file that is no event file and a
// damaged one leave the open event as it was: its name, every list, its working file, the
// recent files and the windows that were open.
TEST_F(DataFileTest, AnOpenOrImportWithoutAGoodFileLeavesTheOpenEventAsItWas)
{
    buildSmallEvent();
    App().AutoSave = false;
    const QString mine = path(QStringLiteral("Files/Mine.tvd"));
    ASSERT_EQ(saveTo(mine), SaveOutcome::Saved);
    Students().show();
    Director().show();
    Judged().show();
    Results().show();

    const QString picture = path(QStringLiteral("Files/Picture.TVd"));
    writeBytes(picture, QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x01\x00", 20));
    const QString damaged = path(QStringLiteral("Files/Damaged.tvd"));
    // Cut inside the set-up, which every import reads.
    const QByteArray whole = bytesOf(mine);
    writeBytes(damaged, whole.left(whole.indexOf("Event Name:") + 20));
    ASSERT_FALSE(ReadEventData(bytesOf(damaged), {EventReadMode::SetUp}).ok());

    const auto windows = [] {
        QStringList out;
        for (Window* w : Window::openWindows())
            out << w->className() + (w->visible() ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
        return out;
    };
    const auto recent = [] {
        QStringList out;
        for (int r = 0; r < RecentFiles().Recent.rowCount(); ++r) out << RecentFiles().Recent.cell(r, 0);
        return out;
    };
    const EventData before = dump();
    const QStringList windowsBefore = windows();
    ASSERT_TRUE(windowsBefore.contains(QStringLiteral("Judged shown")));
    const auto expectAsBefore = [&](const QStringList& recentBefore) {
        expectSameEvent(dump(), before);
        EXPECT_EQ(App().eventName(), QString::fromLatin1(kFullEventName));
        EXPECT_EQ(windows(), windowsBefore);
        EXPECT_EQ(App().WorkingFile, QStringLiteral("Mine.tvd"));
        EXPECT_EQ(App().CurrentFile, mine);
        EXPECT_EQ(recent(), recentBefore);
        EXPECT_EQ(App().setupOnly, 0);
        EXPECT_FALSE(Judged().OpeningFiles.value());
    };

    const QStringList recentBefore = recent();
    for (const char* command : {"FileOpen", "FileImportSetupData", "ImportSetupDir", "FileImportAllExceptScores"}) {
        for (const QString& file : {QString(), picture, damaged}) {
            SCOPED_TRACE(std::string(command) + " " + QFileInfo(file).fileName().toStdString());
            dialogs().answer(kSaveQuestion, QStringLiteral("No")).chooseFile(file);
            if (!file.isEmpty()) dialogs().answer(QLatin1Char('"') + QDir::toNativeSeparators(file) + QLatin1Char('"'));
            App().menuBar().choose(*App().menuBar().find(QString::fromLatin1(command)));
            expectAsBefore(recentBefore);
            if (HasFailure()) return;
        }
    }

    // Open Recent with entries that name the picture and the damaged file.
    RecentFiles().AddFileToRecent(picture);
    RecentFiles().AddFileToRecent(damaged);
    const QStringList recentNow = recent();
    for (int index : {0, 1}) {
        SCOPED_TRACE(RecentFilesFileItem(index)->text().toStdString());
        dialogs()
            .answer(kSaveQuestion, QStringLiteral("No"))
            .answer(QLatin1Char('/') + RecentFilesFileItem(index)->text() + QLatin1Char('"'));
        App().menuBar().choose(*RecentFilesFileItem(index));
        expectAsBefore(recentNow);
    }
    // The picture is named and called what it is, in characters that can all be shown.
    const QString told = dialogs().messages.filter(QStringLiteral("/Picture.TVd\"")).value(0);
    EXPECT_TRUE(told.startsWith(
        QStringLiteral("The file \"%1\" is not a Tessivar event file (or is damaged) and cannot be opened: ")
            .arg(QDir::toNativeSeparators(picture))))
        << told.toStdString();
    // Its paragraphs apart, every character of it can be shown.
    for (const char32_t c : told.toUcs4()) EXPECT_TRUE(QChar::isPrint(c) || c == U'\n') << told.toStdString();
}

TEST_F(DataFileTest, EachImportEndsWhereItsModeSaysAndIsNeverTheSaveTarget)
{
    buildSmallEvent();
    const QString source = path(QStringLiteral("Files/Source.tvd"));
    ASSERT_TRUE(App().waitForBackup(120000));
    ASSERT_EQ(saveTo(source), SaveOutcome::Saved);
    const EventData stored = dump();
    // A line after the results: damaged for File > Open, which reads the file whole, but after
    // the part any import reads, so every import takes it as it takes the sound file.
    const QString tailed = path(QStringLiteral("Files/Tailed.tvd"));
    writeBytes(tailed, bytesOf(source) + "a stray line\n");
    ASSERT_FALSE(ReadEventData(bytesOf(tailed)).ok());

    struct Import {
        const char* command;
        bool directors, roster, tieBreakers;
    };
    const Import imports[] = {
        {"FileImportSetupData", false, false, false},
        {"ImportSetupDir", true, false, true},
        {"FileImportAllExceptScores", true, true, true},
    };
    for (const Import& im : imports)
    for (const QString& file : {source, tailed}) {
        SCOPED_TRACE(std::string(im.command) + " " + QFileInfo(file).fileName().toStdString());
        App().CloseOpenAllWindows();
        App().CurrentFile = path(QStringLiteral("Files/Previous.tvd"));
        dialogs().chooseFile(file);
        App().dispatchCommand(QString::fromLatin1(im.command));
        SetupWindow& s = ::Setup();
        EXPECT_EQ(App().eventName(), QString::fromLatin1(kFullEventName));
        EXPECT_EQ(Director().DirectorList.rowCount(), im.directors ? int(stored.Director.DirectorList.rows.size()) : 0);
        EXPECT_EQ(Students().StudentList.rowCount(), im.roster ? int(stored.Students.StudentList.rows.size()) : 0);
        EXPECT_EQ(Links().Primary.rowCount(), im.roster ? int(stored.Links.Primary->rows.size()) : 0);
        EXPECT_EQ(Judged().JudgedList.rowCount(), 0);
        EXPECT_EQ(Results().rList.rowCount(), 0);
        EXPECT_EQ(RankTieBreakers().rkTies.cellTag(0, 0).toString(), im.tieBreakers ? QStringLiteral("2") : QStringLiteral("0"));
        // The counts of the other event's registrations and results are not this one's; an
        // import of the roster keeps its registered counts.
        bool registered = false, audited = false, roomCounts = false;
        for (int r = 0; r < s.Category.rowCount(); ++r) {
            registered = registered || !s.Category.cell(r, 6).isEmpty();
            audited = audited || !s.Category.cell(r, 7).isEmpty();
        }
        for (int r = 0; r < s.Schedule.rowCount(); ++r) roomCounts = roomCounts || !s.Schedule.cell(r, 1).isEmpty();
        EXPECT_EQ(registered, im.roster);
        EXPECT_FALSE(audited);
        EXPECT_EQ(roomCounts, im.roster);
        // Joined the recent files, but never the file that saves go to.
        EXPECT_TRUE(App().WorkingFile.isEmpty());
        EXPECT_EQ(App().CurrentFile, path(QStringLiteral("Files/Previous.tvd")));
        EXPECT_EQ(RecentFiles().Recent.cell(0, 0), QFileInfo(file).fileName());
        EXPECT_EQ(App().setupOnly, 0);
        // Each import ends by starting a backup of the imported event.
        EXPECT_TRUE(App().backupRunning());
        ASSERT_TRUE(App().waitForBackup(120000));
    }
    // An import whose dialog is cancelled changes nothing, not even the counts, and leaves the
    // mode at 0.
    ::Setup().Category.setCell(0, 6, QStringLiteral("9"));
    dialogs().chooseFile(QString());
    EXPECT_FALSE(App().Import(2));
    EXPECT_EQ(::Setup().Category.cell(0, 6), QStringLiteral("9"));
    EXPECT_EQ(App().setupOnly, 0);
}
