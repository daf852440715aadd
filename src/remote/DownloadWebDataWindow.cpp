#include "remote/DownloadWebDataWindow.h"

#include "ftp/FTPReplies.h"
#include "ftp/FTPSession.h"
#include "app/App.h"
#include "imports/ImportFromEmailsWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "remote/Dld.h"
#include "roster/StudentsWindow.h"
#include "setup/CompanionFileWindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <sys/stat.h>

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

// The mark of a download's folder while the files come, and of a failed or stopped one's
// after; the import refuses both.
const QString kUnfinished = QLatin1Char(' ') + kUnfinishedDownloadMark;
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

bool statOf(const QString& path, struct stat& st)
{
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The plain files below a folder, links not followed.
int filesBelow(const QString& folder)
{
    int n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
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
    const QString note = window_.EndIncomplete();
    if (!note.isEmpty()) dld::Later(&window_, [note] { MsgBox(note); });
}

void RemoteRegistrationSuccess::finish(const QString& message, const QString& stamp)
{
    DownloadWebDataWindow& w = window_;
    w.AppendConversation(message);
    w.FlushConversation();
    const bool succeeded = CiEquals(message, QStringLiteral("Directory Transfer Complete."));
    const QString dir = w.ServerDirectory.text();
    const QString datedName = dir + QLatin1Char(' ') + stamp;
    if (!succeeded) {
        const QString note = w.EndIncomplete();
        if (!note.isEmpty()) MsgBox(note);
        return;
    }
    w.RestoreButtons(true);

    QPointer<DownloadWebDataWindow> guard(&w);
    // The files whose names cannot be files here did not come, whatever else did: said before
    // the folder is offered, so that the organiser knows which schools to ask again.
    if (const QString passed = w.PassedOverText(); !passed.isEmpty()) {
        MsgBox(passed);
        if (!guard) return;
    }

    // Every file is whole: the folder takes its dated name only now. A rename that fails (a
    // folder of that name exists: two downloads within one second) is told with the system's
    // reason, and nothing is offered; the folder keeps its unfinished name until the organiser
    // renames it.
    const QString downloaded = w.DownloadFolderNow();
    if (downloaded.isEmpty()) {
        const QString replaced = w.FolderReplacedByAFile();
        if (!replaced.isEmpty())
            MsgBox(QStringLiteral("The download ended, but its folder was replaced by a file of the same name, ") +
                   QDir::toNativeSeparators(replaced) + QStringLiteral(", during the download."));
        else
            MsgBox(QStringLiteral("The download ended, but its folder is no longer in ") + w.ChooseDir.caption() +
                   QStringLiteral(": it was moved or removed during the download."));
        return;
    }
    const QString target = QDir(w.RRf).filePath(datedName);
    const int refused = PathTaken(target) ? EEXIST
                        : ::rename(QFile::encodeName(downloaded).constData(), QFile::encodeName(target).constData()) != 0
                            ? errno
                            : 0;
    if (refused != 0) {
        MsgBox(QStringLiteral("The downloaded folder, ") + QFileInfo(downloaded).fileName() +
               QStringLiteral(", could not be renamed to ") + datedName + QStringLiteral(" (") +
               qt_error_string(refused) +
               QStringLiteral("). Rename it yourself before you import it or download again."));
        return;
    }
    const QString dated = target;

    // The whole path: a folder name alone (Downloads, Desktop) can stand in many places.
    MsgBox(QStringLiteral("The folder, ") + QDir::toNativeSeparators(w.RRf) + QStringLiteral(", now contains the folder, ") +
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

QString DownloadWebDataWindow::DownloadRefusal()
{
    const QString greyed = QStringLiteral(" (File > Download Remote Registration Files from Server is greyed for the "
                                          "same reason). Nothing was downloaded.");
    if (App().eventName().isEmpty())
        return QStringLiteral("Remote Registration files can only be downloaded for an event with a name: open or set "
                              "up the event first") +
               greyed;
    if (Students().StudentList.rowCount() > 0)
        return QStringLiteral("Remote Registration files can only be downloaded while the event has no students: "
                              "their import numbers and schedules every student again, and would refuse this event's "
                              "roster") +
               greyed;
    return {};
}

void DownloadWebDataWindow::Download_Action()
{
    if (RRf.isEmpty() || RemoteRegistrationSuccess1.state() != RemoteRegistrationSuccess::State::Idle) return;
    // This download's count from the click on: one refused here (no name, a roster, a folder it
    // cannot make) brought no file, and an earlier download's count is not what it holds.
    FileCount.setText(QStringLiteral("0"));
    // The window may have been opened before the roster was filled: Download follows the rule of
    // the File command that opens the window.
    if (const QString refusal = DownloadRefusal(); !refusal.isEmpty()) {
        MsgBox(refusal);
        return;
    }
    const QString dir = ServerDirectory.text();
    const QString problem = dld::ServerDirectoryProblem(dir, false);
    if (!problem.isEmpty()) {
        MsgBox(problem);
        return;
    }
    if (!makeDownloadFolder(DownloadTimeStamp(Now()))) return;
    cutLeft_.clear();
    passedOver_.clear();
    endWhileAsked_.reset();
    Wait.setValue(true);
    RemoteRegistrationSuccess1.Start();
    hold_ = std::make_unique<RunHold>(QString::fromLatin1(kRunName), RunHold::Scope::Event);
    // A quit under way asks the download's own question, which knows what stays of its folder.
    hold_->answerQuitWith({.ask = [this] { return AskToStopDownload(true); }});
    FileCount.setText(kWorking);
    Download.setEnabled(false);
    ChooseDir.setEnabled(false);
    dld::Handling = QString();
    detachSession();
    FTPTransferInfo = dld::MakeSession(RegistrationServer(), QString(), this, QStringLiteral("/DataArea/") + dir, RRf);
    FTPTransferInfo->TopLocalFolder = QFileInfo(folder_).fileName();
    FTPTransferInfo->StartGetDir();
}

// A folder of its own for every download, made before anything is asked of the server: the
// server directory, the time stamp and the unfinished mark, with a number before the mark when
// a folder of that name is there already. Made exclusively, so a download never writes into
// what an earlier one left.
bool DownloadWebDataWindow::makeDownloadFolder(const QString& stamp)
{
    folder_.clear();
    const QString path =
        UnusedPath(RRf, ServerDirectory.text() + QLatin1Char(' ') + stamp, kUnfinished);
    struct stat st {};
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0 || !statOf(path, st)) {
        // Said as the download says a folder or file it cannot make: the path and the
        // system's reason.
        const QString failure = LocalWriteFailure(path, errno);
        Beep();
        AppendConversation(failure);
        MsgBox(failure);
        return false;
    }
    folder_ = path;
    folderDevice_ = quint64(st.st_dev);
    folderInode_ = quint64(st.st_ino);
    return true;
}

QString DownloadWebDataWindow::FolderReplacedByAFile(const QString& made) const
{
    const QString path = made.isEmpty() ? folder_ : made;
    struct stat st {};
    if (path.isEmpty() || !statOf(path, st) || S_ISDIR(st.st_mode)) return {};
    return path;
}

QString DownloadWebDataWindow::DownloadFolderNow() const
{
    if (folder_.isEmpty()) return {};
    const auto same = [this](const QString& path) {
        struct stat st {};
        return statOf(path, st) && S_ISDIR(st.st_mode) && quint64(st.st_dev) == folderDevice_ &&
               quint64(st.st_ino) == folderInode_;
    };
    if (same(folder_)) return folder_;
    const QDir chosen(RRf);
    const QStringList items =
        chosen.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& item : items)
        if (same(chosen.filePath(item))) return chosen.filePath(item);
    return {};
}

// A failed or stopped download's folder holds only files that arrived whole (the FTP client
// removes a cut one, and names one it could not remove), but not every file of the data area.
// An empty one is removed; any other is marked "(incomplete)" where it is, so that nobody
// takes it for the whole registration. A cut file left in it is not counted among the files
// kept, and is named.
DownloadWebDataWindow::SetAside DownloadWebDataWindow::SetAsideIncomplete()
{
    SetAside result = setAsideFolder();
    if (cutLeft_.isEmpty()) return result;
    QStringList named;
    for (const CutLeft& cut : std::as_const(cutLeft_)) {
        if (!result.folder.isEmpty() && QFileInfo::exists(QDir(result.folder).filePath(cut.relative)))
            result.kept = std::max(0, result.kept - 1);
        named << cut.relative + QStringLiteral(" (") + cut.reason + QLatin1Char(')');
    }
    const QString said =
        cutLeft_.size() == 1
            ? QStringLiteral("The file ") + cutLeft_.first().relative +
                  QStringLiteral(", cut short when the download stopped, could not be removed (") +
                  cutLeft_.first().reason + QStringLiteral("). It is not whole: delete it.")
            : QStringLiteral("These files, cut short when the download stopped, could not be removed: ") +
                  named.join(QStringLiteral(", ")) + QStringLiteral(". They are not whole: delete them.");
    cutLeft_.clear();
    result.note = result.note.isEmpty() ? said : result.note + QLatin1Char(' ') + said;
    return result;
}

DownloadWebDataWindow::SetAside DownloadWebDataWindow::setAsideFolder()
{
    SetAside result;
    if (folder_.isEmpty()) return result;
    const QString made = folder_;
    const QString now = DownloadFolderNow();
    folder_.clear();
    const QString madeName = QFileInfo(made).fileName();
    if (now.isEmpty() && !FolderReplacedByAFile(made).isEmpty()) {
        result.note = QStringLiteral("The folder of the unfinished download, ") + madeName +
                      QStringLiteral(", was replaced by a file of the same name, ") + QDir::toNativeSeparators(made) +
                      QStringLiteral(", during the download. The folder does not hold every file: if you find it, "
                                     "do not import it.");
        return result;
    }
    if (now.isEmpty()) {
        result.note = QStringLiteral("The folder of the unfinished download, ") + madeName +
                      QStringLiteral(", is no longer in ") + ChooseDir.caption() +
                      QStringLiteral(": it was moved or removed during the download. It does not hold every "
                                     "file: if you find it, do not import it.");
        return result;
    }
    if (QDir(now).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) &&
        QDir().rmdir(now))
        return result;

    const QFileInfo info(now);
    QString base = info.fileName();
    if (base.endsWith(kUnfinished, Qt::CaseInsensitive)) base.chop(kUnfinished.size());
    const QString target = UnusedPath(info.absolutePath(), base, kIncomplete);
    if (::rename(QFile::encodeName(now).constData(), QFile::encodeName(target).constData()) == 0) {
        result.kept = filesBelow(target);
        result.folder = target;
        return result;
    }
    const int why = errno;
    result.kept = filesBelow(now);
    result.folder = now;
    result.note = QStringLiteral("The folder of the unfinished download, ") + info.fileName() +
                  QStringLiteral(", could not be renamed to ") + QFileInfo(target).fileName() + QStringLiteral(" (") + qt_error_string(why) +
                  QStringLiteral("). It does not hold every file: do not import it.");
    return result;
}

bool DownloadWebDataWindow::Downloading() const
{
    return RemoteRegistrationSuccess1.state() == RemoteRegistrationSuccess::State::Waiting && !endWhileAsked_;
}

bool DownloadWebDataWindow::AskToStopDownload(bool quitting)
{
    if (!Downloading() || stopQuestion_) return !Downloading();
    QPointer<DownloadWebDataWindow> guard(this);
    MessageRequest question;
    question.text = QStringLiteral("The Remote Registration files are still being downloaded. ") +
                    (quitting ? QStringLiteral("Stop the download and quit Tessivar?")
                              : QStringLiteral("Stop the download and close this window?")) +
                    kEol + kEol +
                    QStringLiteral("The files downloaded so far stay in a folder marked \"(incomplete)\", which "
                                   "cannot be imported. Download again to get every file.");
    question.icon = MsgIcon::Caution;
    question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    question.defaultButton = 1;
    stopQuestion_ = &question;
    const int pushed = Dialogs().message(question);
    if (!guard) return false;
    stopQuestion_ = nullptr;
    // The download ended while the question was up: the question went with it, and the end
    // is told now that nothing else is up. The organiser closes or quits again if he likes.
    if (endWhileAsked_) {
        const EndReport end = *std::exchange(endWhileAsked_, std::nullopt);
        endDownload(end.message, end.success);
        return false;
    }
    if (pushed != 0) return false;
    StopDownload();
    return true;
}

void DownloadWebDataWindow::StopDownload()
{
    if (!Downloading()) return;
    RemoteRegistrationSuccess1.Stop();
    // The session ends here, quietly: the file that was coming goes.
    detachSession();
    hold_.reset();
    AppendConversation(QStringLiteral("The download was stopped."));
    const QString note = EndIncomplete();
    if (!note.isEmpty()) MsgBox(note);
}

QString DownloadWebDataWindow::EndIncomplete()
{
    const SetAside aside = SetAsideIncomplete();
    FileCount.setText(QString::number(aside.kept));
    RestoreButtons(false);
    return aside.note;
}

void DownloadWebDataWindow::Close_Action()
{
    close();
}

bool DownloadWebDataWindow::Event_CancelClose(bool appQuitting)
{
    // A quit has asked already.
    if (appQuitting) return false;
    return !AskToStopDownload(false);
}

void DownloadWebDataWindow::Event_Close()
{
    StopDownload();
    RemoteRegistrationSuccess1.Stop();
    detachSession();
}

void DownloadWebDataWindow::detachSession()
{
    if (!FTPTransferInfo) return;
    FTPSessionClass* session = FTPTransferInfo;
    // Nothing of a running download reaches anybody any more; its connections close.
    session->SetStatusObject(nullptr);
    if (!session->OperationEnded()) session->EndFTPSession(QString());
    takeCutFilesLeft();
    FTPTransferInfo = nullptr;
    session->deleteLater();
}

void DownloadWebDataWindow::takeCutFilesLeft()
{
    if (FTPTransferInfo) {
        passedOver_.clear();
        for (const FTPSessionClass::PassedOverName& p : std::as_const(FTPTransferInfo->PassedOver))
            passedOver_.append({p.path, p.reason, p.folder});
    }
    if (!FTPTransferInfo || folder_.isEmpty()) return;
    const QDir folder(folder_);
    for (const FTPSessionClass::CutFile& cut : std::as_const(FTPTransferInfo->CutFilesLeft)) {
        const QString relative = folder.relativeFilePath(cut.path);
        if (std::none_of(cutLeft_.cbegin(), cutLeft_.cend(), [&](const CutLeft& c) { return c.relative == relative; }))
            cutLeft_.append({relative, cut.reason});
    }
}

void DownloadWebDataWindow::ReportLine(const QString& sessionId, const QString& line, int filesWritten)
{
    // The files written whole, never the server's word for it: a server may say a file was
    // transferred when it sent only part of it. Once the download has ended the count is the
    // files kept, which the lines of a log-off after it leave as they are.
    if (filesWritten > 0 && Downloading()) FileCount.setText(QString::number(filesWritten));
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
    hold_.reset();
    takeCutFilesLeft();
    FileCount.setText(QString::number(filesWritten));
    // A question about the running download no longer asks anything: it is taken down, and the
    // end is told once it has gone, never under it, where a Return meant for one box would
    // answer another.
    if (stopQuestion_) {
        endWhileAsked_ = EndReport{endMessage, success};
        Dialogs().withdraw(*stopQuestion_);
        return;
    }
    endDownload(endMessage, success);
}

void DownloadWebDataWindow::endDownload(const QString& endMessage, bool success)
{
    if (success) {
        message = endMessage;
        Wait.setValue(false);
    } else {
        // The failure, as its box tells it, ends the conversation.
        AppendConversation(endMessage);
    }
    RemoteRegistrationSuccess1.SessionEnded(endMessage, success);
}

namespace {

// A message box breaks its lines at blanks only, so a long name without any (one the file
// system refused as too long) ran off the box's edge. A zero-width space after every so many
// characters of such a run lets the box wrap it anywhere, as the conversation wraps it; it
// shows nothing, and never splits a character of two code units.
QString WrappableAnywhere(const QString& text)
{
    constexpr int kRun = 40;
    QString out;
    out.reserve(text.size() + text.size() / kRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (run >= kRun && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 0;
        }
        out += c;
        if (!c.isSpace()) ++run;
    }
    return out;
}

} // namespace

QString DownloadWebDataWindow::PassedOverText() const
{
    if (passedOver_.isEmpty()) return {};
    const auto one = [](const PassedOver& p) {
        return WrappableAnywhere(ShownText(p.path)) + QStringLiteral(" (") + p.reason + QLatin1Char(')');
    };
    if (passedOver_.size() == 1) {
        const PassedOver& p = passedOver_.first();
        return (p.folder ? QStringLiteral("The folder ") : QStringLiteral("The file ")) + one(p) +
               QStringLiteral(" on the server was not downloaded: its name cannot be a ") +
               (p.folder ? QStringLiteral("folder") : QStringLiteral("file")) +
               QStringLiteral(" name in the download folder. The other files were downloaded. Have it renamed on "
                              "the server, or ask its school to send the registration again under another name, "
                              "and download again.");
    }
    QStringList named;
    for (const PassedOver& p : passedOver_)
        named << (p.folder ? QStringLiteral("the folder ") : QString()) + one(p);
    return QStringLiteral("These files on the server were not downloaded, since their names cannot be file names "
                          "in the download folder: ") +
           named.join(QStringLiteral(", ")) +
           QStringLiteral(". The other files were downloaded. Have them renamed on the server, or ask their "
                          "schools to send the registrations again under other names, and download again.");
}

void DownloadWebDataWindow::RestoreButtons(bool succeeded)
{
    Wait.setValue(false);
    ChooseDir.setEnabled(true);
    Download.setEnabled(!succeeded && !RRf.isEmpty());
}

DownloadWebDataWindow& DownloadWebData() { return windowInstance<DownloadWebDataWindow>(); }

DownloadWebDataWindow* OpenDownloadWebData() { return existingWindow<DownloadWebDataWindow>(); }
