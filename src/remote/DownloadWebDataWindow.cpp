#include "remote/DownloadWebDataWindow.h"

#include "ftp/FTPSession.h"
#include "imports/ImportFromEmailsWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "remote/Dld.h"
#include "setup/CompanionFileWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTextCursor>

namespace {

const QString kInstructions =
    QStringLiteral("This module will download Remote Registration files from the Tessivar web site to your "
                   "desktop. Start by Choosing the directory you'd like for the file in which to be placed.") +
    kEol + kEol +
    QStringLiteral("After the download, you can easily pull the files into Tessivar. Select File/Remote "
                   "Registration Import.") +
    kEol + kEol +
    QStringLiteral("Note that the server directory is the same as the one specified in Create Companion File at "
                   "View/Setup/Categories.") +
    kEol + kEol +
    QStringLiteral("Just for fun, you can watch the conversation below between your computer and the web site.");

// The mark of a failed download's folder, after its dated name; the import refuses such a
// folder.
const QString kIncomplete = QLatin1Char(' ') + kIncompleteDownloadMark;
// The file count from the press of Download until the first file is counted.
const QString kWorking = QStringLiteral("Working");

// The item of folder named name, ignoring letter case; empty when there is none.
QString itemNamed(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (dir.exists(name)) return dir.filePath(name);
    const QStringList items =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& item : items)
        if (CiEquals(item, name)) return dir.filePath(item);
    return {};
}

} // namespace

QString DownloadTimeStamp(const QDateTime& when)
{
    QString stamp = SqlDateTime(when);
    stamp.replace(QLatin1Char('-'), QLatin1Char('_'));
    stamp.replace(QLatin1Char(':'), QLatin1Char('.'));
    return stamp;
}

// --- The completion ------------------------------------------------------------------------

RemoteRegistrationSuccess::RemoteRegistrationSuccess(DownloadWebDataWindow& window)
    : window_(window)
{
}

void RemoteRegistrationSuccess::Start()
{
    state_ = State::Waiting;
}

void RemoteRegistrationSuccess::Stop()
{
    state_ = State::Idle;
}

void RemoteRegistrationSuccess::SessionEnded(const QString& message, bool success)
{
    if (state_ == State::Idle) return;
    if (!success) {
        end();
        return;
    }
    // The wait is over: the stamp is taken now, and the rest follows.
    state_ = State::Idle;
    const QString stamp = DownloadTimeStamp(Now());
    QPointer<DownloadWebDataWindow> window(&window_);
    dld::Later(&window_, [window, message, stamp] {
        if (window) window->RemoteRegistrationSuccess1.finish(message, stamp);
    });
}

void RemoteRegistrationSuccess::end()
{
    state_ = State::Idle;
    setAside(DownloadTimeStamp(Now()));
    window_.RestoreButtons(false);
}

// A failed download's folder holds only files that arrived whole (the FTP client removes a
// cut one), but not every file of the data area. An empty one is removed; any other takes its
// dated name marked as incomplete, so that the next download finds the place free and nobody
// takes it for the whole registration.
void RemoteRegistrationSuccess::setAside(const QString& stamp)
{
    DownloadWebDataWindow& w = window_;
    const QString dir = w.ServerDirectory.text();
    const QString downloaded = itemNamed(w.RRf, dir);
    const QFileInfo info(downloaded);
    if (downloaded.isEmpty() || info.isSymLink() || !info.isDir()) return;
    if (QDir(downloaded).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) &&
        QDir().rmdir(downloaded))
        return;
    const QString marked = dir + QLatin1Char(' ') + stamp + kIncomplete;
    const QString target = QDir(w.RRf).filePath(marked);
    if (!QFileInfo::exists(target) && QDir().rename(downloaded, target)) return;
    const QString box = QStringLiteral("The folder of the failed download, ") + info.fileName() +
                        QStringLiteral(", could not be renamed to ") + marked +
                        QStringLiteral(". It does not hold every file: do not import it.");
    dld::Later(&w, [box] { MsgBox(box); });
}

void RemoteRegistrationSuccess::finish(const QString& message, const QString& stamp)
{
    DownloadWebDataWindow& w = window_;
    w.AppendConversation(message);
    w.FlushConversation();
    const bool succeeded = CiEquals(message, QStringLiteral("Directory Transfer Complete."));
    const QString dir = w.ServerDirectory.text();
    const QString datedName = dir + QLatin1Char(' ') + stamp;
    w.RestoreButtons(succeeded);
    if (!succeeded) {
        setAside(stamp);
        return;
    }

    // The downloaded folder takes its dated name, so that the next download finds the place
    // free. A rename that fails (a folder of that name exists: two downloads within one
    // second) is told, and nothing is offered.
    QString dated;
    const QString downloaded = itemNamed(w.RRf, dir);
    if (!downloaded.isEmpty()) {
        const QString target = QDir(w.RRf).filePath(datedName);
        if (QFileInfo::exists(target) || !QDir().rename(downloaded, target) || !QFileInfo(target).isReadable()) {
            MsgBox(QStringLiteral("The downloaded folder, ") + QFileInfo(downloaded).fileName() +
                   QStringLiteral(", could not be renamed to ") + datedName +
                   QStringLiteral(". Rename it yourself before you import it or download again."));
            return;
        }
        dated = target;
    }
    if (dated.isEmpty()) {
        MsgBox(QStringLiteral("The download ended, but no folder named ") + dir + QStringLiteral(" was made in ") +
               w.ChooseDir.caption() + QStringLiteral("."));
        return;
    }

    QPointer<DownloadWebDataWindow> guard(&w);
    MsgBox(QStringLiteral("The folder, ") + w.ChooseDir.caption() + QStringLiteral(", now contains the folder, ") +
           datedName + QStringLiteral(", which holds your Remote Registration files."));
    if (!guard) return;
    const Answer a = AskYesNo(QStringLiteral("Now that you have successfully downloaded the Remote Registration "
                                             "files, would you like to now import these Remote Registration "
                                             "files into Tessivar?"),
                              MsgIcon::Question, Answer::Yes);
    if (a != Answer::Yes) return;
    ImportFromEmails().OpenDownloadedFolder(dated);
    if (guard) guard->close();
}

// --- The window ----------------------------------------------------------------------------

DownloadWebDataWindow::DownloadWebDataWindow()
    : Window(QStringLiteral("DownloadWebData"), QStringLiteral("Download Remote Registration Files from Web"), 392,
             634),
      StaticText1(this, QStringLiteral("StaticText1"), 24, 14, 348, 252, kInstructions, true),
      StaticText4(this, QStringLiteral("StaticText4"), 24, 278, 86, 20, QStringLiteral("Download to:")),
      ChooseDir(this, QStringLiteral("ChooseDir"), 112, 278, 259, 20, QStringLiteral("Click to Choose Directory")),
      ByteCount(this, QStringLiteral("ByteCount"), 24, 308, 76, 20, QStringLiteral("File Count:")),
      FileCount(this, QStringLiteral("FileCount"), 95, 308, 152, 20),
      Download(this, QStringLiteral("Download"), 259, 310, 112, 20, QStringLiteral("Download")),
      StaticText2(this, QStringLiteral("StaticText2"), 24, 338, 105, 20, QStringLiteral("Server Directory:")),
      ServerDirectory(this, QStringLiteral("ServerDirectory"), 132, 338, 109, 20, QStringLiteral("Untitled")),
      Close(this, QStringLiteral("Close"), 291, 343, 80, 20, QStringLiteral("Close")),
      StaticText3(this, QStringLiteral("StaticText3"), 24, 370, 141, 20, QStringLiteral("FTP Commands...")),
      ResponseStatus(this, QStringLiteral("ResponseStatus"), 24, 392, 347, 222),
      Wait(this, QStringLiteral("Wait"), 231, 132, 100, 20, QStringLiteral("Wait")),
      RemoteRegistrationSuccess1(*this)
{
    visibleAtCreation = true;
    Wait.setVisible(false);
    Download.setDefault(true);
    Download.setEnabled(false);
    ResponseStatus.setReadOnly(true);
    ChooseDir.Action = [this] { ChooseDir_Action(); };
    Download.Action = [this] { Download_Action(); };
    Close.Action = [this] { Close_Action(); };
    ServerDirectory_Open();
}

DownloadWebDataWindow::~DownloadWebDataWindow()
{
    detachSession();
}

void DownloadWebDataWindow::ServerDirectory_Open()
{
    ServerDirectory.setText(CompanionFile().ServeDir.text());
}

void DownloadWebDataWindow::ChooseDir_Action()
{
    const QString folder = Dialogs().selectFolder(QStringLiteral("Choose the folder for the download"));
    if (folder.isEmpty()) return;
    const QString dir = ServerDirectory.text();
    // A server directory that Download will refuse names no item to look for.
    if (dld::ServerDirectoryProblem(dir, false).isEmpty() && !itemNamed(folder, dir).isEmpty()) {
        MsgBox(QStringLiteral("This file may not be in this directory: ") + dir + QStringLiteral(".") + kEol + kEol +
               QStringLiteral("Change the directory's name, move it to another directory, or delete it before "
                              "continuing."));
        return;
    }
    RRf = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    Download.setEnabled(true);
    ChooseDir.setCaption(QFileInfo(RRf).fileName().isEmpty() ? RRf : QFileInfo(RRf).fileName());
}

void DownloadWebDataWindow::Download_Action()
{
    if (RRf.isEmpty() || RemoteRegistrationSuccess1.state() != RemoteRegistrationSuccess::State::Idle) return;
    const QString dir = ServerDirectory.text();
    const QString problem = dld::ServerDirectoryProblem(dir, false);
    if (!problem.isEmpty()) {
        MsgBox(problem);
        return;
    }
    Wait.setValue(true);
    RemoteRegistrationSuccess1.Start();
    FileCount.setText(kWorking);
    Download.setEnabled(false);
    ChooseDir.setEnabled(false);
    dld::Handling = QString();
    detachSession();
    FTPTransferInfo = dld::MakeSession(RegistrationServer(), QString(), this, QStringLiteral("/DataArea/") + dir, RRf);
    FTPTransferInfo->StartGetDir();
}

void DownloadWebDataWindow::Close_Action()
{
    close();
}

void DownloadWebDataWindow::Event_Close()
{
    RemoteRegistrationSuccess1.Stop();
    detachSession();
}

void DownloadWebDataWindow::detachSession()
{
    if (!FTPTransferInfo) return;
    FTPSessionClass* session = FTPTransferInfo;
    FTPTransferInfo = nullptr;
    // Nothing of a running download reaches anybody any more; its connections close.
    session->SetStatusObject(nullptr);
    if (!session->OperationEnded()) session->EndFTPSession(QString());
    session->deleteLater();
}

void DownloadWebDataWindow::ReportLine(const QString& sessionId, const QString& line, int filesWritten)
{
    // The files written whole, never the server's word for it: a server may say a file was
    // transferred when it sent only part of it.
    if (filesWritten > 0) FileCount.setText(QString::number(filesWritten));
    AppendConversation(QStringLiteral("Session: ") + sessionId + QLatin1Char(' ') + line);
}

void DownloadWebDataWindow::ReportStatus(const QString& description)
{
    AppendConversation(description);
}

void DownloadWebDataWindow::AppendConversation(const QString& text)
{
    // Lines gather and go into the text a few times a second: laying the text out again for
    // each line would cost several times the whole download.
    pendingConversation_ += text + kEol;
    if (!flushScheduled_) {
        flushScheduled_ = true;
        QTimer::singleShot(kConversationFlushMs, this, [this] { FlushConversation(); });
    }
}

void DownloadWebDataWindow::FlushConversation()
{
    flushScheduled_ = false;
    if (pendingConversation_.isEmpty()) return;
    // The insertion point goes to the end first, wherever the organiser left it, so that the
    // field scrolls along and always shows the newest line.
    ResponseStatus.moveCursor(QTextCursor::End);
    ResponseStatus.insertPlainText(pendingConversation_);
    ResponseStatus.ensureCursorVisible();
    pendingConversation_.clear();
}

void DownloadWebDataWindow::DownloadEnded(const QString& endMessage, bool success, int filesWritten)
{
    FileCount.setText(QString::number(filesWritten));
    if (success) {
        message = endMessage;
        Wait.setValue(false);
    } else {
        // The failure, as its box tells it, ends the conversation.
        AppendConversation(endMessage);
    }
    RemoteRegistrationSuccess1.SessionEnded(endMessage, success);
}

void DownloadWebDataWindow::RestoreButtons(bool succeeded)
{
    Wait.setValue(false);
    ChooseDir.setEnabled(true);
    Download.setEnabled(!succeeded && !RRf.isEmpty());
}

DownloadWebDataWindow& DownloadWebData() { return windowInstance<DownloadWebDataWindow>(); }

DownloadWebDataWindow* OpenDownloadWebData() { return existingWindow<DownloadWebDataWindow>(); }
