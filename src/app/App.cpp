#include "app/App.h"

#include "app/MenuBar1.h"
#include "app/WelcomeWindow.h"
#include "datafile/AutoSaveWindow.h"
#include "datafile/Backup.h"
#include "datafile/EventFile.h"
#include "datafile/EventIdentity.h"
#include "datafile/FileDtsWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "imports/ImportFromEmailsWindow.h"
#include "imports/TextFileImportWindow.h"
#include "judging/ChatsworthPortWindow.h"
#include "judging/JudgeWindow.h"
#include "mail/EmailResultsWindow.h"
#include "mail/SendMailWindowClass.h"
#include "platform/Dialogs.h"
#include "platform/PrintQueues.h"
#include "printing/PrintJobs.h"
#include "platform/DialogKeys.h"
#include "platform/RunHold.h"
#include "platform/core/Files.h"
#include "platform/Frame.h"
#include "platform/KeyMonitor.h"
#include "platform/ListBox.h"
#include "platform/PasteCheck.h"
#include "platform/core/SingleInstance.h"
#include "remote/CheckForUpdatesWindow.h"
#include "remote/DeleteWindowClass.h"
#include "remote/Dld.h"
#include "remote/DownloadWebDataWindow.h"
#include "remote/HelperLaunch.h"
#include "results/PrintResultsWindow.h"
#include "results/RankTieBreakersWindow.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/FindAStudentWindow.h"
#include "roster/StudentsWindow.h"
#include "rostertools/RenumberStudentsWindow.h"
#include "schedule/LinksWindow.h"
#include "scoring/JudgedWindow.h"
#include "scoring/StatisticsWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/SetupWindow.h"

#include <QApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>

const char* TessivarApp::kWebSite = "tessivar.example.org";
const char* TessivarApp::kWebAddress = "https://tessivar.example.org/";
const char* TessivarApp::kMailAddress = "info@tessivar.example.org";
const char* TessivarApp::kPdfReaderAddress = "https://tessivar.example.org/pdf-readers";

namespace {
std::unique_ptr<TessivarApp>& appSlot()
{
    static std::unique_ptr<TessivarApp> app;
    return app;
}

// Windows that carry preferences, file dates and the card-reader port from one event to
// the next: clearing the event leaves them open.
bool survivesClearing(const QString& title)
{
    return title.compare(QLatin1String("RecentFiles"), Qt::CaseInsensitive) == 0 ||
           title.compare(QLatin1String("File Dates"), Qt::CaseInsensitive) == 0 ||
           title.compare(QLatin1String("Chatsworth Port"), Qt::CaseInsensitive) == 0;
}

} // namespace

void NotAvailableYet(const QString& what)
{
    MsgBox(what + QStringLiteral(" is not available in this version of Tessivar."));
}

TessivarApp& App()
{
    auto& a = appSlot();
    if (!a) a = std::make_unique<TessivarApp>();
    return *a;
}

void ResetApp()
{
    // Close what the previous application object left open, then start from nothing.
    Window::applicationQuitting = true;
    for (Window* w : Window::openWindows()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window::applicationQuitting = false;
    appSlot().reset();
}

TessivarApp::TessivarApp() = default;

TessivarApp::~TessivarApp() = default;

QString TessivarApp::versionLine()
{
    return QStringLiteral("%1.%2.%3  Build: %4")
        .arg(TESSIVAR_VERSION_MAJOR)
        .arg(TESSIVAR_VERSION_MINOR)
        .arg(TESSIVAR_VERSION_BUG)
        .arg(TESSIVAR_VERSION_BUILD);
}

QString TessivarApp::eventName() const
{
    return Setup().Groups.committedCell(GroupsRow::EventName, GroupsCol::Name);
}

// --- Start-up ------------------------------------------------------------------------

bool TessivarApp::startUp()
{
    // Escape is watched from the start, so a key held down before a run asks is known.
    Keyboard();
    // A box that comes up while a key is held (Escape held to stop a run) takes no repeat of it.
    DialogKeys::keepRepeatsWhereTheKeyWasPressed();
    frame_ = std::make_unique<Frame>();
    frame_->quitRequested = [this] { requestQuit(); };
    connect(&RunHolds::instance(), &RunHolds::allEnded, this, [this] {
        if (!quitWhenRunsEnd_) return;
        quitWhenRunsEnd_ = false;
        resumeQuitAfterRuns();
    });
    menuBar_ = MakeMenuBar1();
    frame_->setMenuBar(menuBar_->qmenuBar());
    menuBar_->enableMenuItems = [this] { Event_EnableMenuItems(); };
    menuBar_->dispatch = [this](MenuItem& item) { dispatchCommand(item.name(), item.index); };
    bindMenuHandlers();
    Welcome();
    Event_Open();
    return !quit_;
}

void TessivarApp::Event_Open()
{
    if (PrevInstance()) {
        if (lockOnAnotherComputer_.isEmpty()) MsgBox(QStringLiteral("Tessivar is already running!"));
        else MsgBox(lockOnAnotherComputer_, MsgIcon::Caution);
        Setup().ExitSetupButton.setValue(true);
        CloseAllWindows();
        requestQuit();
        return;
    }
    // A backup whose write was cut off as it took its name (the program or the computer stopped
    // at that moment) is put in place, so that the newest backup is the one found and offered.
    const QString recovered = RecoverCutBackups();
    // A download helper left behind by an update is cleared away in the background.
    dld::DeleteFileMethod(dld::UpdateFolder() + QStringLiteral("/Merravine.app"));
    if (frame_) frame_->showMaximized();
    OpenWindows();
    EnableCellTagsViewing();
    RecentFiles().hide();
    const QString prefsRecovered = RecentFiles().OpenPrefs();
    FileDts().hide();
    FileDts().LoadFDates();
    if (!lockNotMade_.isEmpty()) MsgBox(lockNotMade_, MsgIcon::Caution);
    if (!recovered.isEmpty()) MsgBox(recovered, MsgIcon::Caution);
    if (!prefsRecovered.isEmpty()) MsgBox(prefsRecovered, MsgIcon::Caution);
}

bool TessivarApp::PrevInstance()
{
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (program.isEmpty()) program = QStringLiteral("tessivar");
    mutex_ = std::make_unique<SingleInstanceLock>(program);
    switch (mutex_->tryEnter()) {
    case SingleInstanceLock::Entry::Held:
        return false;
    case SingleInstanceLock::Entry::HeldElsewhere:
        return true;
    case SingleInstanceLock::Entry::HeldOnAnotherComputer:
        // A home shared by several computers (a memory stick, a network folder): the copy there
        // cannot be asked whether it still runs, so the organiser is told where the lock is and
        // how to go on when it no longer does.
        lockOnAnotherComputer_ =
            QStringLiteral("Tessivar is already running on another computer, \"%1\": the lock file \"%2\" names it.")
                .arg(mutex_->otherComputer(), QDir::toNativeSeparators(mutex_->path())) +
            kEol + kEol +
            QStringLiteral("If Tessivar no longer runs there (that computer crashed, or was switched off while Tessivar "
                           "was open), delete the lock file and start Tessivar again.");
        return true;
    case SingleInstanceLock::Entry::NotMade:
        break;
    }
    lockNotMade_ = QStringLiteral("Tessivar could not make its lock file in the folder \"%1\": %2.")
                       .arg(mutex_->folder(), mutex_->failure()) +
                   kEol + kEol +
                   QStringLiteral("Tessivar has started all the same, but it cannot tell whether another copy of it "
                                  "is running on this computer. Do not start a second copy.");
    return false;
}

void TessivarApp::OpenWindows()
{
    Setup().hide();
    Director().hide();
    Students().hide();
    Judge().hide();
    Judged().hide();
    Results().hide();
    PrintResults().hide();
    ChatsworthPort().hide();
    Statistics().hide();
    CompanionFile().hide();
    Links().hide();
    RenumberStudents().hide();
    RankTieBreakers().hide();
    EmailResults().hide();
    SendMailWindow().hide();
}

// --- Quitting and clearing -----------------------------------------------------------

bool TessivarApp::backupRunning() const
{
    return Judge().backupRunning() || (backups_ && backups_->busy());
}

EventIdentity& TessivarApp::eventFile()
{
    if (!eventFile_) eventFile_ = std::make_unique<EventIdentity>();
    return *eventFile_;
}

BackupTask& TessivarApp::backups()
{
    if (!backups_) backups_ = std::make_unique<BackupTask>();
    return *backups_;
}

bool TessivarApp::waitForBackup(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (backupRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return !backupRunning();
}

void TessivarApp::waitForPrintJobsBeingSent()
{
    if (PrintJobsBeingSent() == 0) return;
    // Jobs queued behind one the print system did not answer are answered at once: the wait is
    // one answer limit at most, whatever the number of jobs.
    const int limitMs = QueuedJobs::answerLimit() + 5000;
    const QString said = WaitingForPrintJobsText(limitMs);
    Judge().sayWaitingForPrintJobs(said);
    QDeadlineTimer deadline(limitMs);
    while (PrintJobsBeingSent() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    Judge().sayWaitingForPrintJobs(QString());
    if (PrintJobsBeingSent() > 0) MsgBox(UnansweredPrintJobsText(), MsgIcon::Caution);
    // The marks the answers set are backed up before the event goes.
    waitForBackup();
}

bool TessivarApp::Event_CancelClose()
{
    if (FilterOpen) {
        MsgBox(QStringLiteral(
            "If you wish to exit Tessivar, you must first close the Filter Results window."));
        return true;
    }
    // A student part-way at the station goes with the program only when the organiser says so.
    // The set-up's Exit Tessivar (the quit-without-saving flag) asks in its own words.
    if (StoppedForWaitingStudent(Setup().ExitSetupButton.value() ? QStringLiteral("Exit Tessivar") : QStringLiteral("Quit")))
        return true;
    // Every run under way (an e-mail run, a receipt run, a download ...) says what it has not yet
    // done, and is stopped only when the organiser agrees, at once, as its question says; No
    // keeps it going and the program running. A quit cancelled below (at the save question)
    // leaves it stopped. A run that stops at its own next step still holds the lists: the quit
    // goes on once it has ended and said how far it got.
    const bool runsAsked = RunHold::eventHeld();
    if (!RunsStoppedForQuit()) return true;
    // A run stopped with a page of its own on its way to the print system (a receipt run) ends
    // once the print system has answered for it: that is the quit's one wait for the jobs being
    // sent, said and bounded, during which the run ends and says how far it got.
    if (runsAsked) waitForPrintJobsBeingSent();
    if (RunHold::eventHeld()) {
        quitWhenRunsEnd_ = true;
        return true;
    }
    // A run that ended while its question was up may have started a backup on its way out: the
    // quit goes on with the ordinary question once that is written, as after a run stopped for it.
    if (runsAsked && backupRunning()) {
        resumeQuitAfterRuns();
        return true;
    }
    waitForPrintJobsBeingSent();
    QPointer<DownloadWebDataWindow> download = OpenDownloadWebData();
    const QString backupMessage =
        QStringLiteral("An Auto-Backup is in progress. Please wait a second or two and try "
                       "closing again.") +
        kEol + kEol +
        QStringLiteral("On the Judge screen, when top/left red circle turns green, the "
                       "Auto-Backup will be finished.");
    if (!Setup().ExitSetupButton.value()) {
        if (backupRunning()) {
            MsgBox(backupMessage);
            return true;
        }
        ExitSave = false;
        Answer a = AskYesNoCancel(QStringLiteral("Would you like to save before quitting?"),
                                  MsgIcon::Caution, Answer::Cancel);
        if (a == Answer::Cancel) return true;
        if (a == Answer::Yes) {
            // Quit only after a real save: a cancelled, refused or failed save keeps the
            // program running with the event as it is.
            if (SaveBeforeTheEventGoes() != SaveOutcome::Saved) return true;
            CheckMissedAutoSave();
        }
    }
    // A backup still being written (also one that the save just started) is let finish:
    // quitting under it would leave a half-written backup.
    if (!waitForBackup()) {
        MsgBox(backupMessage);
        return true;
    }
    // After an update has fetched the download helper, the quit ends once the helper has been
    // launched: the launch closes the port and the windows and quits.
    if (download) download->StopDownload();
    if (LaunchDownloadHelper) {
        StartHelperLaunch();
        return true;
    }
    Judge().closeSerial();
    CloseAllWindows();
    return false;
}

void TessivarApp::FinishQuitAfterHelper()
{
    if (quit_) return;
    Judge().closeSerial();
    CloseAllWindows();
    platformQuit();
}

void TessivarApp::resumeQuitAfterRuns()
{
    // From the event loop the run returned to, once it has said how far it got: not from a box of
    // its own that is still up, nor from a step of the run still on its way out.
    QTimer::singleShot(0, this, [this] {
        // A backup the run started on its way out (its lists are whole again) is let finish.
        if (QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget() ||
            Window::documentModalShowing() || backupRunning()) {
            // Looked at again a little later, not at every turn of the box's own loop.
            QTimer::singleShot(50, this, [this] { resumeQuitAfterRuns(); });
            return;
        }
        requestQuit();
    });
}

void TessivarApp::requestQuit()
{
    if (quit_) return;
    if (Event_CancelClose()) return;
    platformQuit();
}

void TessivarApp::platformQuit()
{
    Window::applicationQuitting = true;
    for (Window* w : Window::openWindows()) w->close();
    Event_Close();
    quit_ = true;
    QCoreApplication::exit(0);
}

void TessivarApp::Event_Close()
{
    if (mutex_) mutex_->leave();
}

void TessivarApp::Event_OpenDocument(const QString& file)
{
    if (RefusedWhileEventHeld(QStringLiteral("Opening another event"))) return;
    if (FilterOpen) {
        MsgBox(QStringLiteral("If you wish to open another event, you must first close the "
                              "Filter Results window."));
        return;
    }
    if (StoppedForWaitingStudent(QStringLiteral("Open"))) return;
    if (!WouldYouLikeToSave()) return;
    FileToOpen = file;
    OpenAll();
}

void TessivarApp::CloseOpenAllWindows()
{
    // A backup being written is let finish: it is never cut off, and the judging window made
    // anew shows its light green with nothing being written.
    waitForBackup();
    ClearAllVariables = true;
    ExitSave = false;
    setupOnly = 0;
    WorkingFile.clear();
    // The cleared event is no file's until an open or a save makes it one: the receipt jobs it
    // sends are its own, and no backup of it continues the file before.
    eventFile().clear();
    std::vector<QPointer<Window>> windows;
    for (Window* w : Window::openWindows()) windows.emplace_back(w);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it && !(*it)->isClosed() && !survivesClearing((*it)->title())) (*it)->close();
    }
    ClearAllVariables = false;
    OpenWindows();
}

void TessivarApp::CloseAllWindows()
{
    std::vector<QPointer<Window>> windows;
    for (Window* w : Window::openWindows()) windows.emplace_back(w);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it && !(*it)->isClosed()) (*it)->close();
}

// --- Saving ----------------------------------------------------------------------------

SaveOutcome TessivarApp::SaveAll(SaveKind kind)
{
    // Re-totalling rebuilds the judged cards and the results as it goes: a save meanwhile would
    // keep them half built. (A backup waits for it on its own.)
    if (Judge().rescoreRunning()) {
        MsgBox(QStringLiteral("Save is not available while ") + RunHold::current() +
               QStringLiteral(" is under way. Wait until it ends."));
        return SaveOutcome::Refused;
    }
    if (BlockFromMultipleSaves) {
        if (kind == SaveKind::Backup || AutoSaving || backupRunning())
            MsgBox(QStringLiteral(
                "An Auto-Save is in progress. Please wait a second or two and try to save again."));
        return SaveOutcome::Refused;
    }
    BlockFromMultipleSaves = true;
    ExitSave = false;
    const SaveOutcome outcome = WriteEventFile(kind);
    BlockFromMultipleSaves = false;
    // Saved under another file: the receipt jobs kept for the event are that file's now.
    if (outcome == SaveOutcome::Saved) Judge().keptJobsFollowTheFile();
    if (outcome == SaveOutcome::Cancelled) ExitSave = true;
    return outcome;
}

SaveOutcome TessivarApp::SaveBeforeTheEventGoes()
{
    ListBox::commitEveryOpenCell();
    // A check says its refusal once the editor has gone, and a commit may have asked for a
    // backup: both come before the save, which a backup being written would refuse.
    QCoreApplication::processEvents();
    waitForBackup();
    return SaveAll();
}

void TessivarApp::AutoSaveNow()
{
    if (!AutoSave || eventName().isEmpty()) return;
    // A background backup being written: this one is made when it ends, with everything
    // changed since its copy was taken. While the cards are re-totalled the lists are half
    // rebuilt: it is made, without a word, as the run ends.
    if (backupRunning() || Judge().rescoreRunning()) {
        Judge().MissedBackup = true;
        return;
    }
    EditField& sign = Setup().AutoSaveSign;
    sign.show();
    sign.repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AutoSaving = true;
    SaveAll(SaveKind::Backup);
    AutoSaving = false;
    sign.hide();
    QApplication::restoreOverrideCursor();
    Judge().MissedBackup = false;
}

void TessivarApp::CheckMissedAutoSave()
{
    // A backup that cannot be made yet stays waiting (AutoSaveNow clears the mark once it is made).
    if (AutoSave && !eventName().isEmpty() && Judge().MissedBackup) AutoSaveNow();
}

bool TessivarApp::holdsRecords() const
{
    return Students().StudentList.rowCount() > 0 || Links().Primary.rowCount() > 0 ||
           Links().Secondary.rowCount() > 0 || Director().DirectorList.rowCount() > 0 ||
           Judged().JudgedList.rowCount() > 0 || Results().rList.rowCount() > 0;
}

bool TessivarApp::holdsAnEvent() const
{
    // An event without a name is worth a question only when it holds records.
    return !eventName().isEmpty() || holdsRecords();
}

bool TessivarApp::WouldYouLikeToSave()
{
    if (!holdsAnEvent()) return true;
    waitForPrintJobsBeingSent();
    Answer a = AskYesNoCancel(QStringLiteral("Would you like to save before opening a different event?"),
                              MsgIcon::Caution, Answer::Cancel);
    if (a == Answer::Cancel) return false;
    if (a == Answer::Yes) {
        if (SaveBeforeTheEventGoes() != SaveOutcome::Saved) {
            ExitSave = false;
            return false;
        }
    }
    // Nothing is cleared yet: a cancelled choice of the file, or a file that cannot be read,
    // must leave the event open as it is.
    return true;
}

void TessivarApp::AboutTessivar()
{
    AboutWindow().show();
}

// --- Menus -----------------------------------------------------------------------------

void TessivarApp::bindMenuHandlers()
{
    auto bind = [this](const char* name, bool (TessivarApp::*h)()) {
        handlers_.emplace_back(QString::fromLatin1(name), [this, h](int) { return (this->*h)(); });
    };
    bind("FileSaveAll", &TessivarApp::_FileSaveAll_Action);
    bind("FileOpen", &TessivarApp::_FileOpen_Action);
    bind("FileQuit", &TessivarApp::_FileQuit_Action);
    bind("DirectorData", &TessivarApp::_DirectorData_Action);
    bind("SetupData", &TessivarApp::_SetupData_Action);
    bind("ShowStudents", &TessivarApp::_ShowStudents_Action);
    bind("Stats", &TessivarApp::_Stats_Action);
    bind("FileImportSetupData", &TessivarApp::_FileImportSetupData_Action);
    bind("ImportSetupDir", &TessivarApp::_ImportSetupDir_Action);
    bind("ViewJudge", &TessivarApp::_ViewJudge_Action);
    bind("JudgedShow", &TessivarApp::_JudgedShow_Action);
    bind("FilePrint", &TessivarApp::_FilePrint_Action);
    bind("FileImportSchoolCodes", &TessivarApp::_FileImportSchoolCodes_Action);
    bind("FileImportStudentData", &TessivarApp::_FileImportStudentData_Action);
    bind("ViewResults", &TessivarApp::_ViewResults_Action);
    bind("FileImportAllExceptScores", &TessivarApp::_FileImportAllExceptScores_Action);
    bind("ViewPrintWindow", &TessivarApp::_ViewPrintWindow_Action);
    bind("EditFindStudent", &TessivarApp::_EditFindStudent_Action);
    bind("FileImportfromEmails", &TessivarApp::_FileImportfromEmails_Action);
    bind("ToolsScrambleStudents", &TessivarApp::_ToolsScrambleStudents_Action);
    bind("FileNew", &TessivarApp::_FileNew_Action);
    bind("ToolsSetChatsworthPort", &TessivarApp::_ToolsSetChatsworthPort_Action);
    bind("ToolsForceReaderOn", &TessivarApp::_ToolsForceReaderOn_Action);
    bind("ToolsCleanGrids", &TessivarApp::_ToolsCleanGrids_Action);
    bind("ToolsDeletePrintFile", &TessivarApp::_ToolsDeletePrintFile_Action);
    bind("ToolsScrambleIDs", &TessivarApp::_ToolsScrambleIDs_Action);
    bind("FileImportTextFile", &TessivarApp::_FileImportTextFile_Action);
    bind("ViewStudentLinks", &TessivarApp::_ViewStudentLinks_Action);
    bind("FileDownloadRemoteRegistrationFiles",
         &TessivarApp::_FileDownloadRemoteRegistrationFiles_Action);
    bind("About", &TessivarApp::_About_Action);
    bind("ViewRecentFiles", &TessivarApp::_ViewRecentFiles_Action);
    handlers_.emplace_back(QStringLiteral("RecentFilesFileItem"),
                           [this](int i) { return _RecentFilesFileItem_Action(i); });
    bind("ViewWelcome", &TessivarApp::_ViewWelcome_Action);
    bind("ToolsSaveVersionNumber", &TessivarApp::_ToolsSaveVersionNumber_Action);
    bind("FileCheckForCurrentVersion", &TessivarApp::_FileCheckForCurrentVersion_Action);
    bind("HelpManual", &TessivarApp::_HelpManual_Action);
    bind("DeleteServerFiles", &TessivarApp::_DeleteServerFiles_Action);
    bind("ViewSMTP", &TessivarApp::_ViewSMTP_Action);
    bind("FileMergeResults", &TessivarApp::_FileMergeResults_Action);
    bind("FileAutoSave", &TessivarApp::_FileAutoSave_Action);
    bind("ViewFileDates", &TessivarApp::_ViewFileDates_Action);
}

bool TessivarApp::hasHandler(const QString& name) const
{
    for (const auto& h : handlers_)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TessivarApp::dispatchCommand(const QString& name, int index)
{
    if (Window* front = Window::frontWindow()) {
        auto it = front->menuHandlers.find(name);
        if (it != front->menuHandlers.end() && it->second()) return true;
    }
    for (const auto& h : handlers_)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second(index);

    // The standard editing commands act on the focused text field.
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (name == QLatin1String("EditUndo")) line->undo();
        else if (name == QLatin1String("EditCut")) line->cut();
        else if (name == QLatin1String("EditCopy")) line->copy();
        else if (name == QLatin1String("EditPaste")) PasteChecked(*line);
        else if (name == QLatin1String("EditClear")) line->del();
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(focus)) {
        if (name == QLatin1String("EditUndo")) area->undo();
        else if (name == QLatin1String("EditCut")) area->cut();
        else if (name == QLatin1String("EditCopy")) area->copy();
        else if (name == QLatin1String("EditPaste")) area->paste();
        else if (name == QLatin1String("EditClear")) area->textCursor().removeSelectedText();
    }
    return false;
}

void TessivarApp::Event_EnableMenuItems()
{
    MenuBar& bar = menuBar();
    auto disable = [&bar](const char* name) {
        if (MenuItem* m = bar.find(QString::fromLatin1(name))) m->setEnabled(false);
    };
    if (FilterOpen) {
        for (int i = 0; i < RecentFiles().Recent.rowCount(); ++i)
            if (MenuItem* m = RecentFilesFileItem(i)) m->setEnabled(false);
        for (const char* name :
             {"About", "JudgedShow", "EditPaste", "DeleteServerFiles", "DirectorData",
              "EditFindStudent", "FileAutoSave", "FileCheckForCurrentVersion",
              "FileDownloadRemoteRegistrationFiles", "FileImportAllExceptScores",
              "FileImportfromEmails", "FileImportSetupData", "FileImportTextFile",
              "FileMergeResults", "FileNew", "FileOpen", "FilePrint", "FileQuit", "HelpManual",
              "ImportSetupDir", "FileRecentFiles", "FileSaveAll", "SetupData", "ShowStudents",
              "Stats", "ToolsCleanGrids", "ToolsDeletePrintFile", "ToolsForceReaderOn", "ToolsSaveVersionNumber",
              "ToolsSetChatsworthPort", "ViewJudge", "ViewPrintWindow", "ViewRecentFiles",
              "ViewResults", "ViewSMTP", "ViewStudentLinks", "ViewWelcome"})
            disable(name);
        return;
    }
    const bool hasStudents = Students().StudentList.rowCount() > 0;
    if (hasStudents || eventName().isEmpty()) {
        disable("FileImportTextFile");
        disable("FileImportfromEmails");
        disable("FileDownloadRemoteRegistrationFiles");
    }
    if (!hasStudents || eventName().isEmpty() || Results().rList.rowCount() == 0)
        disable("FileMergeResults");
    if (MenuItem* m = bar.find(QStringLiteral("ToolsForceReaderOn")))
        m->setEnabled(!Judge().KBoard.value());
    disable("FileCheckForCurrentVersion");
}

// --- Menu commands -----------------------------------------------------------------------

bool TessivarApp::_FileSaveAll_Action()
{
    if (backupRunning()) {
        MsgBox(QStringLiteral("An Auto-Backup is in progress. Please wait a second or two and "
                              "try saving again.") +
               kEol + kEol +
               QStringLiteral("On the Judge screen, when top/left red circle turns green, the "
                              "Auto-Backup will be finished."));
        return true;
    }
    SaveAll();
    CheckMissedAutoSave();
    return false;
}

bool TessivarApp::_FileOpen_Action()
{
    if (RefusedWhileEventHeld(QStringLiteral("Open"))) return true;
    if (StoppedForWaitingStudent(QStringLiteral("Open"))) return true;
    if (!WouldYouLikeToSave()) return true;
    setupOnly = 0;
    OpenAll();
    return false;
}

bool TessivarApp::_FileQuit_Action()
{
    requestQuit();
    return false;
}

bool TessivarApp::_DirectorData_Action()
{
    Director().show();
    return false;
}

bool TessivarApp::_SetupData_Action()
{
    Setup().show();
    return false;
}

bool TessivarApp::_ShowStudents_Action()
{
    Students().show();
    return false;
}

bool TessivarApp::_Stats_Action()
{
    Statistics().show();
    return false;
}

bool TessivarApp::_FileImportSetupData_Action()
{
    if (RefusedWhileEventHeld(QStringLiteral("Import Setup Data"))) return true;
    if (StoppedForWaitingStudent(QStringLiteral("Import Setup Data"))) return true;
    if (!WouldYouLikeToSave()) return true;
    if (Import(1)) Judge().RunBackupThread();
    return false;
}

bool TessivarApp::_ImportSetupDir_Action()
{
    if (RefusedWhileEventHeld(QStringLiteral("Import Setup/Directory"))) return true;
    if (StoppedForWaitingStudent(QStringLiteral("Import Setup/Directory"))) return true;
    if (!WouldYouLikeToSave()) return true;
    if (Import(2)) Judge().RunBackupThread();
    return false;
}

bool TessivarApp::_ViewJudge_Action()
{
    Judge().show();
    return false;
}

bool TessivarApp::_JudgedShow_Action()
{
    Judged().show();
    return false;
}

bool TessivarApp::_FilePrint_Action()
{
    PrintRoutine();
    return false;
}

bool TessivarApp::_ViewResults_Action()
{
    Results().show();
    return false;
}

bool TessivarApp::_FileImportAllExceptScores_Action()
{
    if (RefusedWhileEventHeld(QStringLiteral("Import All Except Scores"))) return true;
    if (StoppedForWaitingStudent(QStringLiteral("Import All Except Scores"))) return true;
    if (!WouldYouLikeToSave()) return true;
    setupOnly = 3;
    if (!OpenAll()) return false;
    ListBox& cat = Setup().Category;
    for (int r = 0; r < cat.rowCount(); ++r) cat.setCell(r, CategoryCol::Auditioned, QString());
    Judge().RunBackupThread();
    return false;
}

bool TessivarApp::_ViewPrintWindow_Action()
{
    PrintResults().show();
    return false;
}

bool TessivarApp::_EditFindStudent_Action()
{
    FindAStudent().ShowBesideTheRoster();
    return false;
}

bool TessivarApp::_FileImportfromEmails_Action()
{
    if (RefusedWhileEventHeld(QStringLiteral("Remote Registration Import"))) return true;
    Director().show();
    Students().show();
    ImportFromEmails().show();
    return false;
}

bool TessivarApp::_FileNew_Action()
{
    if (RefusedWhileEventHeld(QStringLiteral("New"))) return true;
    if (StoppedForWaitingStudent(QStringLiteral("New"))) return true;
    waitForPrintJobsBeingSent();
    ExitSave = false;
    Answer a = AskYesNoCancel(QStringLiteral("Would you like to save before opening a new event?"),
                              MsgIcon::Caution, Answer::Cancel);
    if (a == Answer::No) {
        CloseOpenAllWindows();
        return false;
    }
    if (a == Answer::Yes) {
        if (SaveBeforeTheEventGoes() != SaveOutcome::Saved) {
            ExitSave = false;
            return false;
        }
        CloseOpenAllWindows();
        return true;
    }
    return false;
}

bool TessivarApp::_ToolsSetChatsworthPort_Action()
{
    ChatsworthPort().show();
    return false;
}

bool TessivarApp::_ToolsForceReaderOn_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Force Reader On"))) return true;
    if (AskYesNoCancel(QStringLiteral("Would you like to force the Chatsworth Reader into Accept Mode?"),
                       MsgIcon::Question, Answer::No) == Answer::Yes)
        Judge().ReaderON();
    return false;
}

bool TessivarApp::_ToolsCleanGrids_Action()
{
    // It takes rows from the roster, the results, the judged cards and the set-up's lists.
    if (RefusedWhileRunning(QStringLiteral("Clean Grids"))) return true;
    if (AskYesNoCancel(QStringLiteral("Would you like to remove empty grid rows?"), MsgIcon::Caution,
                       Answer::Cancel) == Answer::Yes)
        RemoveEmptyRows();
    return false;
}

bool TessivarApp::_FileImportTextFile_Action()
{
    if (RefusedWhileEventHeld(QStringLiteral("Import Text File"))) return true;
    ListBox& cat = Setup().Category;
    bool active = false;
    for (int r = 0; r < cat.rowCount() && !active; ++r) active = cat.cellCheck(r, CategoryCol::Active);
    if (!active) {
        MsgBox(QStringLiteral("Please setup Tessivar before importing. Perhaps you did not open "
                              "the Tessivar data file which contains setup data."));
        return true;
    }
    TextFileImport().showModal();
    return true;
}

bool TessivarApp::_ViewStudentLinks_Action()
{
    Links().show();
    return false;
}

bool TessivarApp::_FileDownloadRemoteRegistrationFiles_Action()
{
    DownloadWebData().show();
    return false;
}

bool TessivarApp::_About_Action()
{
    AboutTessivar();
    return false;
}

bool TessivarApp::_ViewRecentFiles_Action()
{
    RecentFiles().show();
    return false;
}

bool TessivarApp::_RecentFilesFileItem_Action(int index)
{
    if (RefusedWhileEventHeld(QStringLiteral("Open Recent"))) return true;
    MenuItem* entry = RecentFilesFileItem(index);
    if (!entry) return true;
    if (index == 0 && entry->text().compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) {
        MsgBox(QStringLiteral("There are no recent files."));
        return true;
    }
    QString file = entry->tag.toString();
    if (file.isEmpty()) {
        MsgBox(QStringLiteral("The requested file could not be found."));
        return true;
    }
    // A name with no file but a whole copy a cut-off save left for it is opened: that recovers it.
    if (!QFileInfo::exists(file) && !WholeCopyNotedFor(file)) {
        // Named with its folder: the one name may stand in many folders, and the folder is where
        // to look for it.
        MsgBox(QStringLiteral("This file could not be found: ") + kEol + QDir::toNativeSeparators(file));
        return false;
    }
    if (StoppedForWaitingStudent(QStringLiteral("Open Recent"))) return true;
    if (!WouldYouLikeToSave()) return true;
    FileToOpen = file;
    setupOnly = 0;
    OpenAll();
    return false;
}

bool TessivarApp::_ViewWelcome_Action()
{
    Welcome().show();
    Welcome().Stay.setValue(true);
    Welcome().Timer1.setMode(Timer::Mode::Off);
    return false;
}

bool TessivarApp::_ToolsSaveVersionNumber_Action()
{
    SaveVNumber();
    return false;
}

bool TessivarApp::_FileCheckForCurrentVersion_Action()
{
    // The menu rules never enable this item, so the update check is never reached from here.
    CheckForUpdates().show();
    return false;
}

bool TessivarApp::_HelpManual_Action()
{
    QString manual = ProgramFolder() + QStringLiteral("/TessivarManual.pdf");
    if (QFileInfo::exists(manual)) {
        const QString where = QDir::toNativeSeparators(QFileInfo(manual).absoluteFilePath());
        OpenUrlOrSay(manual,
                     QStringLiteral("The Tessivar Manual could not be opened. Your computer has no program "
                                    "that opens PDF files, or could not start it.") +
                         kEol + kEol + QStringLiteral("The manual is the file:") + kEol + where + kEol + kEol +
                         QStringLiteral("You can open it with a PDF reader yourself. A free PDF reader is "
                                        "available at ") +
                         QString::fromLatin1(kPdfReaderAddress) + QStringLiteral("."));
    } else {
        MsgBox(QStringLiteral("The Tessivar Manual was not found. ") + kEol + kEol +
               QStringLiteral("The Tessivar Manual must be in the same directory as the Tessivar "
                              "software. ") +
               QStringLiteral("If you need a copy of the manual, go to ") +
               QString::fromLatin1(kWebAddress) + QStringLiteral(". ") + kEol + kEol +
               QStringLiteral("You must also have a PDF reader on your computer. A free PDF "
                              "reader is available at ") +
               QString::fromLatin1(kPdfReaderAddress) + QStringLiteral("."));
    }
    return false;
}

bool TessivarApp::OpenWebSite()
{
    const QString web = QString::fromLatin1(kWebAddress);
    return OpenUrlOrSay(web, QStringLiteral("Your computer could not open ") + web +
                                 QStringLiteral(" in a web browser. You can type the address into your browser "
                                                "yourself."));
}

bool TessivarApp::_DeleteServerFiles_Action()
{
    DeleteWindow().show();
    return false;
}

bool TessivarApp::_ViewSMTP_Action()
{
    SendMailWindow().ShowSettings();
    return false;
}

bool TessivarApp::_FileMergeResults_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Merge Results from Another Computer"))) return true;
    // The merge re-totals every card on the station and leaves it cleared.
    if (RefusedWhileStudentWaits(QStringLiteral("Merge Results from Another Computer"))) return true;
    // From the question on, nothing changes the lists but the merge: a card fed while one of
    // its boxes waits is kept, and read once the merge has ended.
    const RunHold hold(QStringLiteral("the merge"));
    if (AskOkCancel(QStringLiteral("This module allows Tessivar to accept and merge results from "
                                   "another computer. The remote computer must have identical "
                                   "data and scoring criteria. Continue?"),
                    MsgIcon::Question, Answer::Cancel) != Answer::Cancel)
        Merge();
    return false;
}

bool TessivarApp::_FileAutoSave_Action()
{
    AutoSaveWindow().show();
    return false;
}

bool TessivarApp::_ViewFileDates_Action()
{
    FileDts().show();
    return false;
}
