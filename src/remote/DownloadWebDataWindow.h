#pragma once
// The download of the event's remote registration files: the organiser picks a folder and
// presses Download; the event's server data area ("/DataArea/" + the server directory) is
// mirrored into that folder while the FTP conversation and a file count grow in the window.
// When the session has ended, the completion (RemoteRegistrationSuccess) gives the folder a
// dated name and offers to hand it to the remote registration import.

#include "platform/Controls.h"
#include "platform/Window.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class DownloadWebDataWindow;
class FTPSessionClass;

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
    void setAside(const QString& stamp);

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
    void Close_Action();
    void Event_Close() override;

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

private:
    void detachSession();
    QString pendingConversation_;
    bool flushScheduled_ = false;
};

DownloadWebDataWindow& DownloadWebData();
// The open download window, or null (nothing is created).
DownloadWebDataWindow* OpenDownloadWebData();

// The dated name of a downloaded folder's time stamp: "YYYY_MM_DD HH.MM.SS".
QString DownloadTimeStamp(const QDateTime& when);
