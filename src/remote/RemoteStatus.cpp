#include "remote/RemoteStatus.h"

#include "ftp/FTPDataSocket.h"
#include "ftp/FTPSession.h"
#include "platform/Dialogs.h"
#include "platform/core/Text.h"
#include "remote/CheckForUpdatesWindow.h"
#include "remote/DeleteWindowClass.h"
#include "remote/Dld.h"
#include "remote/DownloadWebDataWindow.h"

#include <QRegularExpression>
#include <QTimer>

QString UpdateFailureText(const QString& message)
{
    return dld::ShownFailure(message) + QStringLiteral("  ") + QStringLiteral("Download of Version Unsuccessful.");
}

RemoteStatus::RemoteStatus(FTPSessionClass* session, const QString& tag, QObject* target)
    : FTPStatusClass(session), Tag(tag), route(RouteOf(tag)), Target(target)
{
}

RemoteStatus::Route RemoteStatus::RouteOf(const QString& tag)
{
    if (CiEquals(tag, QStringLiteral("FolderListing"))) return Route::FolderListing;
    if (CiEquals(tag, QStringLiteral("DeleteFiles"))) return Route::DeleteFiles;
    if (CiEquals(tag, QStringLiteral("Version"))) return Route::Version;
    if (CiEquals(tag, QStringLiteral("Helper"))) return Route::Helper;
    return Route::Download;
}

void RemoteStatus::Response_FTP(const QString& line)
{
    if (route != Route::Download) return;
    if (auto* w = qobject_cast<DownloadWebDataWindow*>(Target))
        w->ReportLine(Session ? Session->ID : QString(), line, Session ? Session->FilesWritten : 0);
}

void RemoteStatus::Status_FTP(const QString& description)
{
    if (route != Route::Download) return;
    if (auto* w = qobject_cast<DownloadWebDataWindow*>(Target)) w->ReportStatus(description);
}

void RemoteStatus::Progress_FTP(int bytes)
{
    auto* w = qobject_cast<CheckForUpdatesWindow*>(Target);
    if (!w) return;
    if (route == Route::Version)
        w->Info.setText(QStringLiteral("Checking ") + CheckForUpdatesWindow::kUpdateServerName +
                        QStringLiteral(" for a new version: ") + FormatBytes(bytes));
    else if (route == Route::Helper)
        w->Info.setText(QStringLiteral("Downloading download helper application: ") + FormatBytes(bytes));
}

void RemoteStatus::Successful_FTP(const QString& message)
{
    switch (route) {
    case Route::Download:
        if (auto* w = qobject_cast<DownloadWebDataWindow*>(Target)) {
            // The end of the log-off after a failure is one more line; the download had
            // already ended.
            if (LoggingOff)
                w->AppendConversation(message);
            else
                w->DownloadEnded(message, true, Session ? Session->FilesWritten : 0);
        }
        break;
    case Route::FolderListing:
        if (CiEquals(message, QStringLiteral("The file list has been transferred.")) && Session) {
            if (auto* w = qobject_cast<DeleteWindowClass*>(Target))
                w->FillFileList(Session->DirectoryFileList);
        }
        break;
    case Route::DeleteFiles:
        // A log-off's end after a refused deletion is no deletion.
        if (!LoggingOff) {
            if (auto* w = qobject_cast<DeleteWindowClass*>(Target)) {
                QPointer<DeleteWindowClass> guard(w);
                dld::Later(w, [guard] { if (guard) guard->RemoveSelected(); });
            }
        }
        break;
    case Route::Version:
        if (auto* w = qobject_cast<CheckForUpdatesWindow*>(Target)) w->VersionArrived();
        break;
    case Route::Helper:
        if (auto* w = qobject_cast<CheckForUpdatesWindow*>(Target)) w->HelperArrived();
        break;
    }
    LoggingOff = false;
    afterEnd();
}

void RemoteStatus::Error_FTP(const QString& message)
{
    switch (route) {
    case Route::Download: {
        const int written = Session ? Session->FilesWritten : 0;
        const bool logOffFailed = LoggingOff;
        reportError(message, true);
        if (auto* w = qobject_cast<DownloadWebDataWindow*>(Target)) {
            // A log-off that failed after the download's failure: one more line, no box.
            if (logOffFailed)
                w->AppendConversation(dld::ShownFailure(message));
            else
                w->DownloadEnded(dld::ShownFailure(message), false, written);
        }
        break;
    }
    case Route::FolderListing: {
        reportError(message, false, listingRefusal(message));
        // Once the failure has been said the organiser may try again in the same window.
        if (auto* w = qobject_cast<DeleteWindowClass*>(Target)) {
            QPointer<DeleteWindowClass> guard(w);
            dld::Later(w, [guard] { if (guard) guard->ListingFailed(); });
        }
        break;
    }
    case Route::DeleteFiles: {
        // The log-off's own failure after a refused deletion changes nothing more.
        const bool logOffFailed = LoggingOff;
        reportError(message, true);
        if (auto* w = qobject_cast<DeleteWindowClass*>(Target); w && !logOffFailed) {
            // The files deleted before the failure are gone from the list as from the server.
            const int deleted = Session ? Session->FilesDeleted : 0;
            QPointer<DeleteWindowClass> guard(w);
            dld::Later(w, [guard, deleted] { if (guard) guard->DeletionFailed(deleted); });
        }
        break;
    }
    case Route::Version:
        if (auto* w = qobject_cast<CheckForUpdatesWindow*>(Target)) w->VersionFailed(message);
        break;
    case Route::Helper:
        if (auto* w = qobject_cast<CheckForUpdatesWindow*>(Target)) w->HelperFailed(message);
        break;
    }
    afterEnd();
}

QString RemoteStatus::listingRefusal(const QString& message) const
{
    // The server's refusal of the folder itself (its CWD, PWD or LIST), after a log-on that
    // went through: said as the folder it would not list, with its reply.
    static const QRegularExpression refused(QStringLiteral("^Error: [45]\\d\\d"));
    if (!Session || !refused.match(message).hasMatch()) return {};
    const QString step = Session->GetCurrentFTPStep();
    if (!CiEquals(step, QStringLiteral("CWD")) && !CiEquals(step, QStringLiteral("PWD")) &&
        !CiEquals(step, QStringLiteral("LIST")))
        return {};
    return QStringLiteral("The server refused to list the folder ") +
           ShownText(Session->GetServerDirectoryPathName()) + QStringLiteral(". ") + dld::BoxText(message);
}

bool RemoteStatus::reportError(const QString& message, bool logOff, const QString& said)
{
    // The error of a log-off that this object sent is its own end: told once, never answered
    // with another log-off.
    if (LoggingOff) {
        LoggingOff = false;
        return false;
    }
    Beep();
    const QString shown = said.isEmpty() ? dld::ShownFailure(message) : said;
    // A connection that is gone, or a server that has stopped answering, takes no log-off: its
    // QUIT could only wait for another time-out. The connection is closed instead.
    const bool mayLogOff = logOff && !dld::Unreachable(message) && !dld::ConnectionGone(message) &&
                           message != FTPTexts::TimedOut &&
                           !message.contains(QStringLiteral("Connection Lost"), Qt::CaseInsensitive);
    QObject* guard = Target;
    if (guard) dld::Later(guard, [shown] { MsgBox(shown); });
    // The log-off starts here, while the engine still holds the connections for its QUIT.
    FTPSessionClass* session = Session;
    if (mayLogOff && session && session->CommandSocket && session->DataSocket) {
        LoggingOff = true;
        session->Logoff();
        // A log-off that could not even start ended at once with an error of its own.
        if (session->OperationEnded()) LoggingOff = false;
        return LoggingOff;
    }
    return false;
}

void RemoteStatus::afterEnd()
{
    QPointer<FTPSessionClass> session = Session;
    if (!session) return;
    QTimer::singleShot(0, session, [session] { dld::RetireIfDone(session); });
}
