#pragma once
// The status object of every FTP session the program starts: it routes the session's reports
// into the one window its operation belongs to, chosen by the routing tag the session was made
// with:
//   ""              the download of the event's server data area (DownloadWebData)
//   "FolderListing" the listing of that area (DeleteWindow)
//   "DeleteFiles"   the deletion of files there (DeleteWindow)
//   "Version"       the version file of the update server (CheckForUpdates)
//   "Helper"        the download helper's archive (CheckForUpdates)
// Tags compare ignoring case; an unknown tag routes like "".
//
// The object holds a guarded reference to its window and never creates one: a report that
// arrives after the window has closed is dropped. Message boxes are posted (dld::Later) so
// that they open after the FTP engine has finished its call, in the order of the reports.

#include "ftp/FTPStatus.h"

#include <QObject>
#include <QPointer>
#include <QString>

class RemoteStatus : public FTPStatusClass {
public:
    RemoteStatus(FTPSessionClass* session, const QString& tag, QObject* target);

    void Error_FTP(const QString& message) override;
    void Progress_FTP(int bytes) override;
    void Status_FTP(const QString& description) override;
    void Response_FTP(const QString& line) override;
    void Successful_FTP(const QString& message) override;

    enum class Route { Download, FolderListing, DeleteFiles, Version, Helper };
    static Route RouteOf(const QString& tag);

    const QString Tag;
    const Route route;
    QPointer<QObject> Target;
    // A log-off has been sent after an error; its end is the session's last report.
    bool LoggingOff = false;

private:
    // The error report of the registration operations: a beep, the box, and (when wanted
    // and the connections are still held) a log-off of this session. True when the log-off
    // started. `said`, when given, is the box's text in place of the failure's usual words.
    bool reportError(const QString& message, bool logOff, const QString& said = QString());
    // The box of a listing that the server refused for the folder itself; empty for any other
    // failure.
    QString listingRefusal(const QString& message) const;
    void afterEnd();
};

// The text of an update failure's box: the message ("Internet Connection not available." for
// an unreachable server), two blanks, "Download of Version Unsuccessful.".
QString UpdateFailureText(const QString& message);
