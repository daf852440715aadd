#pragma once
// The download of the event's remote registration files: the organiser picks a folder and
// presses Download; the event's server data area ("/DataArea/" + the server directory) is
// mirrored into that folder while the FTP conversation and a file count grow in the window.
//
// The files arrive in a folder made afresh for each download, whose name says it is
// unfinished ("ABCD 2025_03_14 10.22.33 (unfinished)"): whatever stops the program meanwhile,
// what it leaves is never taken for a whole registration, and no later download writes into
// it. When the session has ended, the completion (RemoteRegistrationSuccess) gives a whole
// download's folder its dated name and offers to hand it to the remote registration import;
// a failed or stopped one's folder is marked "(incomplete)" where it is (the import refuses
// both marks). Close and Quit during a download ask first.

#include "platform/Controls.h"
#include "platform/RunHold.h"
#include "platform/Window.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class DownloadWebDataWindow;
class FTPSessionClass;
struct MessageRequest;

// What follows a download's end, driven by the session's own end report (never by polling):
// after a success it reports, renames and asks; after an error it ends at once, as the error is
// shown: a partly downloaded folder is marked as incomplete and the window is ready for another
// try. A log-off that the routing sends after some errors runs on by itself; its lines only
// go on in the conversation.
class RemoteRegistrationSuccess : public QObject {
    Q_OBJECT
public:
    explicit RemoteRegistrationSuccess(DownloadWebDataWindow& window);

    enum class State { Idle, Waiting };
    State state() const { return state_; }
    void Start();
    // The session's end report (see DownloadWebDataWindow::DownloadEnded).
    void SessionEnded(const QString& message, bool success);
    // The window closes: nothing more happens.
    void Stop();

private:
    void finish(const QString& message, const QString& stamp);
    void end();

    DownloadWebDataWindow& window_;
    State state_ = State::Idle;
};

class DownloadWebDataWindow : public Window {
    Q_OBJECT
public:
    DownloadWebDataWindow();
    ~DownloadWebDataWindow() override;

    // --- Controls, top to bottom -----------------------------------------------------------
    StaticText StaticText1;
    StaticText StaticText4;
    PushButton ChooseDir;
    StaticText ByteCount;
    StaticText FileCount;
    PushButton Download;
    StaticText StaticText2;
    StaticText ServerDirectory;
    PushButton Close;
    StaticText StaticText3;
    TextArea ResponseStatus;
    CheckBox Wait;  // hidden flag: on while a download runs

    // --- Properties --------------------------------------------------------------------------
    QPointer<FTPSessionClass> FTPTransferInfo;
    QString RRf;      // the chosen folder
    QString message;  // the end message of the last download
    RemoteRegistrationSuccess RemoteRegistrationSuccess1;

    // --- Handlers ------------------------------------------------------------------------------
    void ServerDirectory_Open();
    void ChooseDir_Action();
    void Download_Action();
    // Why Download is refused now, as its File command is greyed (the event has no name, or
    // has students); empty when it may run.
    static QString DownloadRefusal();
    void Close_Action();
    // While a download runs, the window closes only once the organiser has agreed to stop it.
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;

    // --- A running download --------------------------------------------------------------------
    // From the press of Download until the session's end has been handled.
    bool Downloading() const;
    // Asks whether to stop the running download (No, keep downloading, is the default), for the
    // window's Close or for Quit (quitting), and stops it at once on Yes, as the question says:
    // a quit cancelled afterwards (at its save question) leaves it stopped. A download that
    // ends while the question is up takes the question down, and its end is told once it has
    // gone: the close or quit does not go on, there being no download left to stop. True when
    // the close or quit may go on.
    bool AskToStopDownload(bool quitting);
    // Stops the running download without asking: the session ends, the file under way goes,
    // and the folder is marked "(incomplete)".
    void StopDownload();
    // Where the download's folder is now: where it was made, or where a rename inside the
    // chosen folder took it while the files came. Empty when there is none (it was moved
    // elsewhere or removed, or no download was started).
    QString DownloadFolderNow() const;
    // The path where the download's folder (or `made`, once forgotten) was made when
    // something other than a folder now stands there: the folder was replaced by a file.
    // Empty otherwise.
    QString FolderReplacedByAFile(const QString& made = {}) const;
    // What setting a failed or stopped download's folder aside left: the files it keeps
    // (0 when it is gone) and, when it could not be marked or is gone, what to tell.
    struct SetAside {
        int kept = 0;
        QString note;
        QString folder;  // where the folder is now; empty when it was removed or is gone
    };
    SetAside SetAsideIncomplete();
    // Ends a failed or stopped download on the window: its folder set aside, File Count the
    // files kept, the buttons back. Answers what to tell (empty when all went as it should).
    QString EndIncomplete();
    // The run's name as a command refused meanwhile says it.
    static constexpr const char* kRunName = "the download of the Remote Registration files";

    // --- What the status routing writes ------------------------------------------------------
    // A command sent or a reply line received, with the number of files the session has
    // written whole so far, which File Count shows once it is above 0.
    void ReportLine(const QString& sessionId, const QString& line, int filesWritten);
    // A step's description.
    void ReportStatus(const QString& description);
    // The session's end: success with its end message, or an error (already shown; the
    // message is the box's text, which the conversation then ends with), with how many files
    // the session wrote whole, which File Count then shows: after a failure, the files the
    // folder marked as incomplete holds.
    void DownloadEnded(const QString& message, bool success, int filesWritten);
    // Adds a line at the end of the conversation (shown at the next pass of the event loop,
    // or at once by FlushConversation).
    void AppendConversation(const QString& text);
    void FlushConversation();
    static constexpr int kConversationFlushMs = 100;

    // The completion's end: the buttons come back (Download only after a failure).
    void RestoreButtons(bool succeeded);
    // What the organiser is told of the server's files and folders that the download passed
    // over, their names being no file names here: each one's name (as every message shows a
    // name) and the reason. Empty when none was.
    QString PassedOverText() const;

private:
    void detachSession();
    // The end of the download, told once no question of the window is up.
    void endDownload(const QString& message, bool success);
    // The question about the running download while it is up; the end of a download that ended
    // meanwhile.
    const MessageRequest* stopQuestion_ = nullptr;
    struct EndReport {
        QString message;
        bool success = false;
    };
    std::optional<EndReport> endWhileAsked_;
    // The cut files the session could not remove: each one's path inside the download's folder,
    // and the system's reason. Taken from the session before it goes.
    struct CutLeft {
        QString relative;
        QString reason;
    };
    QList<CutLeft> cutLeft_;
    void takeCutFilesLeft();
    // The server's names the session passed over (each one's path below the server
    // directory, the reason, whether a folder), taken from it with the cut files.
    struct PassedOver {
        QString path;
        QString reason;
        bool folder = false;
    };
    QList<PassedOver> passedOver_;
    // Removes an empty folder, marks any other; what SetAsideIncomplete then adds the cut files
    // left to.
    SetAside setAsideFolder();
    // Makes the download's unfinished folder; false, with the failure told, when the system
    // will not make it.
    bool makeDownloadFolder(const QString& stamp);
    QString pendingConversation_;
    bool flushScheduled_ = false;
    // The download's folder as made, and its identity on its disk, by which a rename finds it.
    QString folder_;
    quint64 folderDevice_ = 0;
    quint64 folderInode_ = 0;
    // While a download runs, a new event or an import is refused (see platform/RunHold.h); the
    // station goes on judging.
    std::unique_ptr<RunHold> hold_;
};

DownloadWebDataWindow& DownloadWebData();
// The open download window, or null (nothing is created).
DownloadWebDataWindow* OpenDownloadWebData();

// The dated name of a downloaded folder's time stamp: "YYYY_MM_DD HH.MM.SS".
QString DownloadTimeStamp(const QDateTime& when);
