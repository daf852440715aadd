#pragma once
// The application object: the program's shared properties, the application events, the
// menu commands and the services that every window calls.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class BackupTask;
class EventIdentity;
class QDateTime;
class Window;
class Frame;
class ListBox;
class ListModel;
class MenuBar;
class MenuItem;
class SingleInstanceLock;

// What became of a save: callers that quit, clear or open go on only after Saved.
enum class SaveOutcome { Saved, Cancelled, Refused, Failed };
// A normal save asks for its file and records it; a backup writes the dated backup file on
// the desktop and records nothing.
enum class SaveKind { Normal, Backup };

class TessivarApp : public QObject {
    Q_OBJECT
public:
    TessivarApp();
    ~TessivarApp() override;

    // --- Properties -------------------------------------------------------------------
    int setupOnly = 0;
    QString WorkingFile;
    bool ExitSave = false;
    bool ClearAllVariables = false;
    int DeletedRowCount = 0;
    QString FileToOpen;
    bool LaunchDownloadHelper = false;
    bool CheckForUpdatesActive = false;
    int LabelType = 0;
    QString CurrentFile;
    bool AutoSave = true;
    bool AutoSaving = false;
    bool FilterOpen = false;
    bool BlockFromMultipleSaves = false;

    // --- Start-up and the application events -------------------------------------------
    // Runs the start-up sequence up to the event loop: frame, menu bar, handlers, the
    // welcome window, then the Open event. Returns false when this copy must quit at once.
    bool startUp();
    void Event_Open();
    // True refuses the quit.
    bool Event_CancelClose();
    void Event_Close();
    void Event_OpenDocument(const QString& file);
    void Event_NewDocument() {}
    void Event_EnableMenuItems();

    // True when another running copy holds the lock, or the lock names another computer (which
    // may still run the program there). A lock file that cannot be made says nothing about
    // other copies: the program starts, and Event_Open says so once.
    bool PrevInstance();
    void OpenWindows();
    void EnableCellTagsViewing() {}
    void CloseOpenAllWindows();
    void CloseAllWindows();
    // Asks to quit, as File > Quit and the frame's close box do.
    void requestQuit();
    // The end of a quit handed to the download helper's launch (remote/HelperLaunch.h): the
    // card reader's port and every window close, and the program quits.
    void FinishQuitAfterHelper();
    bool hasQuit() const { return quit_; }
    // Waits (in the event loop, bounded) while a backup is being written.
    bool waitForBackup(int timeoutMs = 15000);
    // Before the event goes (a quit, New, an open): waits (in the event loop, bounded by the
    // print system's answer limit, and said on the station) for the print jobs still being
    // sent, so that the receipts' marks are set as their answers say before the event is saved,
    // then for the backup those marks start.
    void waitForPrintJobsBeingSent();
    bool backupRunning() const;
    // The background backup: the event is copied now, on this thread, and written by a
    // worker; the backup light is red until the write ends.
    BackupTask& backups();
    // Which file the event is, for everything that goes by its file: its backups, the newer
    // backup offered when the file is opened, the receipt jobs kept across a restart. Cleared
    // with the event: a new or imported event is no file's.
    EventIdentity& eventFile();

    // --- Event name and saving ---------------------------------------------------------
    // The event's name as committed: a name typed half-way in the set-up and left open does not
    // count until Return, Tab or a click elsewhere ends its editing. The windows' titles show it,
    // the backups and the files named after the event take it, as the printouts do (they read
    // the lists as committed).
    QString eventName() const;
    // Whether the event holds students, directors, judged cards or results.
    bool holdsRecords() const;
    // One save at a time: a save asked for while another is being written is refused.
    SaveOutcome SaveAll(SaveKind kind = SaveKind::Normal);
    // The save asked for before the event goes (a quit, File > New, another event opened or
    // imported): a cell still being typed in is ended first as Return ends it, through its own
    // checks, so that the typing is saved or refused in words rather than lost with its window.
    // Every other save and backup writes the cells as committed and leaves the typing open.
    SaveOutcome SaveBeforeTheEventGoes();
    void AutoSaveNow();
    // Reading and merging event data files. OpenAll reads the file handed over (FileToOpen) or
    // chosen in the open dialog, in the mode setupOnly holds, and applies it to a cleared event
    // only when it read well: true then. A cancelled dialog, a file that cannot be read, one
    // written by a newer program and one that is no event file or is damaged leave the event
    // as it was. Import reads in mode n and then empties the registered and result counts.
    bool OpenAll();
    bool Import(int n);
    // True, after telling the organiser, when a newer program wrote the file.
    bool VersionTest(const QString& versionLine, const QString& fileName);
    void Merge();
    // Keeps of each student's judged cards the one scored last: of the store, or of the cards a
    // merge gathers apart from it.
    void EliminateDuplicatesJudged();
    void EliminateDuplicatesJudged(ListModel& cards);
    // The program's version as "007.001.00000.00001": major, minor, bug-fix and build.
    static QString GetVersionNumber();
    void SaveVNumber();
    void CheckMissedAutoSave();
    // The save question before another event is opened or imported: true when the caller may
    // go on (saved, No, or nothing worth asking about). It clears nothing: the open or import
    // clears the event once it has read what replaces it.
    bool WouldYouLikeToSave();
    // The event holds something the save question is about: a name, or records.
    bool holdsAnEvent() const;
    void AboutTessivar();
    static QString versionLine();

    // --- Schedule (schedule/Scramble.cpp) ---------------------------------------------------
    // Re-deals every judge room's slots by early and late requests, then shuffles them within
    // each category and request.
    void ScrambleSchedule();

    // --- Printing (printing/PrintRoutine.cpp) --------------------------------------------
    // Prints what the window in front shows (File > Print, the Students and Results windows'
    // print buttons).
    void PrintRoutine();
    // The first visible document window, front to back; null when there is none.
    Window* TopWindow();
    // The results list or posting, as the results print dialog chose: one category's bare name
    // or "All", with the score column or not, seated rows only or every row.
    void PrintResultsAsChosen(const QDateTime& stamp, const QString& category, bool scores, bool groupsOnly);
    void PrintResultsPrintout(const QDateTime& stamp);
    void PrintLabels();
    void PrintReceiptQueue();

    // --- List services -----------------------------------------------------------------
    void columnize(ListModel& list);
    // Column fitting for a list whose columns must all stay in its view (it has no horizontal
    // scroll bar): as columnize, then, when the columns are wider than the list, the widest
    // are narrowed to one common width, never below their heading, and their texts are cut
    // with "…" (the whole text in the cell's tool tip).
    void columnizeWithin(ListBox& list);
    void ShowHideCellTags(ListModel& list);
    QString Search(const QString& start, const QString& find, ListModel& list);
    void RemoveEmptyRows();
    void DeleteEmptyRows(ListModel& list, int keyColumn);
    void SaveListBoxAsText(ListModel& list, bool skipEmpty);
    // Removes, for each ID, the first row holding it from each of the five lists that hold
    // students' rows, from list firstList on: 0 the roster, 1 the judged cards, 2 the results,
    // 3 and 4 the primary and secondary master copies. An empty ID matches nothing.
    void DeleteStudentAllRecords(const QStringList& ids, int firstList);
    QString AddStuData(const QString& id);
    QString AddDirData(const QString& schoolGrade);

    // --- Menus ---------------------------------------------------------------------------
    MenuBar& menuBar() const { return *menuBar_; }
    Frame* frame() const { return frame_.get(); }
    // Dispatches a command by item name (index for the recent-file entries): the front
    // window's table first, then the application's. Returns the handler's result.
    bool dispatchCommand(const QString& name, int index = 0);
    bool hasHandler(const QString& name) const;

    // Menu command handlers, named after their items.
    bool _FileSaveAll_Action();
    bool _FileOpen_Action();
    bool _FileQuit_Action();
    bool _DirectorData_Action();
    bool _SetupData_Action();
    bool _ShowStudents_Action();
    bool _Stats_Action();
    bool _FileImportSetupData_Action();
    bool _ImportSetupDir_Action();
    bool _ViewJudge_Action();
    bool _JudgedShow_Action();
    bool _FilePrint_Action();
    // The two older imports, of school codes and of semicolon-separated student lines
    // (imports/LegacyImports.cpp); no menu item reaches them.
    bool _FileImportSchoolCodes_Action();
    bool _FileImportStudentData_Action();
    QString quoteRemoval(const QString& text) const;
    // The School text of the first director whose School starts with the code; empty when none.
    QString FindSchool(const QString& code) const;
    // The category reference of category number code (its set-up row + 3); "Failed" when the
    // number names no category.
    QString FindCategory(const QString& code) const;
    // The last roster row's slot position and judge room from its clock time; the slot is
    // marked taken. Nothing happens when the row's category, room or schedule cannot place it.
    void TimeToCode(const QString& time);
    bool _ViewResults_Action();
    bool _FileImportAllExceptScores_Action();
    bool _ViewPrintWindow_Action();
    bool _EditFindStudent_Action();
    bool _FileImportfromEmails_Action();
    bool _ToolsScrambleStudents_Action() { return false; }
    bool _FileNew_Action();
    bool _ToolsSetChatsworthPort_Action();
    bool _ToolsForceReaderOn_Action();
    bool _ToolsCleanGrids_Action();
    bool _ToolsDeletePrintFile_Action();
    bool _ToolsScrambleIDs_Action() { return false; }
    bool _FileImportTextFile_Action();
    bool _ViewStudentLinks_Action();
    bool _FileDownloadRemoteRegistrationFiles_Action();
    bool _About_Action();
    bool _ViewRecentFiles_Action();
    bool _RecentFilesFileItem_Action(int index);
    bool _ViewWelcome_Action();
    bool _ToolsSaveVersionNumber_Action();
    bool _FileCheckForCurrentVersion_Action();
    bool _HelpManual_Action();
    bool _DeleteServerFiles_Action();
    bool _ViewSMTP_Action();
    bool _FileMergeResults_Action();
    bool _FileAutoSave_Action();
    bool _ViewFileDates_Action();

    // The program's web site and a free PDF reader, named in messages.
    static const char* kWebSite;
    static const char* kWebAddress;
    static const char* kMailAddress;
    static const char* kPdfReaderAddress;
    // Opens the web site in the system's browser; says so when the system cannot.
    static bool OpenWebSite();

private:
    void bindMenuHandlers();
    void platformQuit();

    std::unique_ptr<Frame> frame_;
    std::unique_ptr<MenuBar> menuBar_;
    std::unique_ptr<SingleInstanceLock> mutex_;
    QString lockNotMade_;  // why PrevInstance could not make the lock file, said after start-up
    QString lockOnAnotherComputer_;  // what PrevInstance found of a lock naming another computer
    std::unique_ptr<BackupTask> backups_;
    std::unique_ptr<EventIdentity> eventFile_;
    std::vector<std::pair<QString, std::function<bool(int)>>> handlers_;
    bool quit_ = false;
    // A quit asked for under a run that stops at its own next step goes on once it has ended.
    bool quitWhenRunsEnd_ = false;
    void resumeQuitAfterRuns();
};

// The one application object.
TessivarApp& App();
// Tells the organiser that a command or tool is not part of this version yet.
void NotAvailableYet(const QString& what);
// The line end of the tab-delimited exports.
inline const QString kExportLineEnd = QStringLiteral("\r\n");
// Replaces the application object by a new one (tests start afresh after a quit).
void ResetApp();
