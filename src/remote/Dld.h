#pragma once
// The program's side of FTP: the module state shared by the remote registration and update
// operations, the starts of the listing, deletion and update sessions, and the clean-up of a
// leftover download helper.
//
// Every session is made here with its server account (RemoteServers.h), a 15-second
// time-out, passive mode and a RemoteStatus object that carries the session's routing tag and
// a guarded reference to the window it reports into. Handling only records the tag of the
// operation started last; reports are routed by their own session's tag, so two operations
// running at once never drive each other's windows.

#include "remote/RemoteServers.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class FTPSessionClass;
class DeleteWindowClass;
class CheckForUpdatesWindow;

namespace dld {

// The routing tag of the operation started last ("", "FolderListing", "DeleteFiles",
// "Version", "Helper").
extern QString Handling;
// The session of the last listing, deletion or update download.
extern QPointer<FTPSessionClass> FTPTransferInfo;

// The local date and time as 14 digits, YYYYMMDDHHMMSS.
QString DateNumbers();
// The folder that receives the version file and the download helper: the program's own
// writable folder + "/Update" (created on demand). The installed program is never touched.
QString UpdateFolder();

// Gives the file or folder at path the name "DH" + DateNumbers() + its name and moves it to
// the trash. False when it was not there, could not be renamed or could not be moved.
bool TrashRename(const QString& path);
// Clears a leftover download helper away in the background (TrashRename); nothing happens
// when there is none.
void DeleteFileMethod(const QString& path);

// The server directory as the registration operations need it: a folder name inside the
// server's data area. Empty text when it is fine; otherwise the message to show.
// deleteForm picks the wording of the deletion button's message for a missing name.
QString ServerDirectoryProblem(const QString& dir, bool deleteForm);

// A new session on the account, reporting under tag into target; owned by the application
// object until retired. serverDirectory and localFolder as the operation needs them.
FTPSessionClass* MakeSession(const ServerAccount& account, const QString& tag, QObject* target,
                             const QString& serverDirectory, const QString& localFolder = {});
// A session no longer wanted: deleted as soon as it has ended (at once when it has).
void Retire(FTPSessionClass* session);
// Deletes a retired session once it has ended for good.
void RetireIfDone(FTPSessionClass* session);

// The listing of the event's server data area for the window.
void GetDirectoryListing(DeleteWindowClass& window);
// The deletion of the named files of the event's server data area, the last name first.
void DeleteSelectedFiles(DeleteWindowClass& window, const QStringList& names);
// The download of one file of the update server's login directory into UpdateFolder().
void DownloadStuff(const QString& fileName, const QString& tag, CheckForUpdatesWindow& window);

// Runs fn after the event that posted it has been handled (the FTP engine has ended its
// call), one at a time and in the order posted: a message box shown by one never lets a
// later one start under it. With a guard, fn is dropped once the guard is gone.
void Later(QObject* guard, std::function<void()> fn);
// Server text for a message box: its lines joined by a blank, each character shown as every
// message shows a server's text (ShownText), the whole capped.
QString BoxText(const QString& serverText);
// The box of a failed FTP operation: what happened in words (the connection was lost, the
// server did not answer in time, the server refused), then the engine's text with its code.
QString FailureText(const QString& message);
// Whether the message tells of a control connection that is gone (its socket's error code):
// nothing more can be sent on it, not even a log-off.
bool ConnectionGone(const QString& message);
// Whether the message tells that the server could not be reached at all.
bool Unreachable(const QString& message);
// What the organiser is told of a failure: "Internet Connection not available." for a server
// that could not be reached, FailureText otherwise.
QString ShownFailure(const QString& message);

} // namespace dld
