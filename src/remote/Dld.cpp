/*
 * Sets up the FTP sessions for the remote windows and looks after what happens around them. Each
 * operation records its tag in Handling, builds a session with MakeSession, hands it to hold,
 * which retires the previous one, and only then starts it; the outcome reaches the window through
 * the RemoteStatus attached to the session. Later queues work such as message boxes, so that it
 * runs from the event loop and one piece at a time. The last functions classify the engine's error
 * texts and turn them into sentences for the user.
 */
#include "remote/Dld.h"

#include "ftp/FTPReplies.h"
#include "ftp/FTPSession.h"
#include "platform/Dialogs.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Files.h"
#include "platform/core/TcpSocket.h"
#include "platform/core/Text.h"
#include "remote/CheckForUpdatesWindow.h"
#include "remote/DeleteWindowClass.h"
#include "remote/RemoteStatus.h"
#include "setup/CompanionFileWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <deque>

namespace dld {

// The tag of the operation started last; starting another overwrites it.
QString Handling;
// The session started last. It does not own the session and becomes null by itself when the
// session is deleted.
QPointer<FTPSessionClass> FTPTransferInfo;

namespace {

// The name of a property set on the session itself, so no separate list of retired sessions is
// needed.
const char* kRetired = "tessivarRetired";

struct Pending {
    QPointer<QObject> guard;
    // A null guard alone could mean either that none was given or that the guarded object has
    // died. This flag tells them apart: the first still runs, the second is dropped.
    bool guarded = false;
    std::function<void()> fn;
};

std::deque<Pending>& pending()
{
    static std::deque<Pending> queue;
    return queue;
}
// True while runPending works through the queue, including while a box it opened is waiting.
bool running = false;
// True while a timer shot for runPending is outstanding, so several calls to Later share one shot.
bool scheduled = false;

void runPending()
{
    scheduled = false;
    if (running) return;
    running = true;
    while (!pending().empty()) {
        // Taken off the queue before it runs, because the function may open a box whose event loop
        // lets Later add more. Those wait for this loop to come round, so a second box does not
        // open on top of the first.
        Pending next = std::move(pending().front());
        pending().pop_front();
        if (!next.guarded || next.guard) next.fn();
    }
    running = false;
}

QString dataArea(const QString& dir)
{
    return QStringLiteral("/DataArea/") + dir;
}

// Replaces the session held in FTPTransferInfo.
void hold(FTPSessionClass* session)
{
    // The old session is retired rather than deleted outright, since its operation may still be
    // running.
    if (FTPTransferInfo && FTPTransferInfo != session) Retire(FTPTransferInfo);
    FTPTransferInfo = session;
}

} // namespace

QString DateNumbers()
{
    return Stamp14(Now());
}

QString UpdateFolder()
{
    const QString folder = DataFolder() + QStringLiteral("/Update");
    // mkpath also succeeds when the folder already exists. Its result is not looked at, so a
    // failure shows only when the folder is used.
    QDir().mkpath(folder);
    return folder;
}

bool TrashRename(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone; the second test lets
    // such a link be removed too.
    if (!info.exists() && !info.isSymLink()) return false;
    // The new name stays in the same folder, so the rename is not a move between disks. If the
    // trash then refuses the file, it remains under this name and the result is false.
    const QString renamed = info.dir().filePath(QStringLiteral("DH") + DateNumbers() + info.fileName());
    if (!QDir().rename(path, renamed)) return false;
    return MoveToTrash(renamed);
}

void DeleteFileMethod(const QString& path)
{
    // Runs on the next pass of the event loop with its own copy of the path; the caller does not
    // learn whether it worked.
    QTimer::singleShot(0, qApp, [path] { TrashRename(path); });
}

// An empty result means the directory can be used; otherwise it is the text to show. deleteForm
// only adds a blank line before the last sentence.
QString ServerDirectoryProblem(const QString& dir, bool deleteForm)
{
    if (dir.isEmpty()) {
        return QStringLiteral("The server file name is missing from the Companion File Setup window.") + kEol +
               kEol +
               QStringLiteral("Go to Setup/Categories/Create Companion File for Remote Registration to enter "
                              "the name.") +
               kEol + (deleteForm ? kEol : QString()) +
               QStringLiteral("Or perhaps you forgot to open your Tessivar file.");
    }
    // The name becomes a folder here and a folder below the server's data area: it may not
    // name the data area itself, climb out of it or hold characters that break a command.
    if (dir == QStringLiteral(".") || badServerDirectory(dir))
        return QStringLiteral("Please correct the Server Directory.");
    return {};
}

FTPSessionClass* MakeSession(const ServerAccount& account, const QString& tag, QObject* target,
                             const QString& serverDirectory, const QString& localFolder)
{
    // The application is the parent, not the window, so a session can outlive the window that
    // asked for it. Until then, Retire and RetireIfDone decide when it goes.
    auto* session = new FTPSessionClass(qApp);
    session->SetTimeoutSeconds(15);
    session->SetLoginInfo(account.host, account.user, account.password);
    session->CommandPort = account.port;
    session->PassiveMode = true;
    session->SetServerDirectoryPathName(serverDirectory);
    // Only downloads name a local folder; listings and deletions leave the session's own setting
    // alone.
    if (!localFolder.isEmpty()) session->SetLocalDirectoryPathName(localFolder + QStringLiteral("/"));
    session->SetStatusObject(std::make_shared<RemoteStatus>(session, tag, target));
    return session;
}

void Retire(FTPSessionClass* session)
{
    if (!session) return;
    // The mark comes first: a session still at work is left alone here, and RetireIfDone deletes
    // it once its operation has ended. deleteLater is used because the call may come from inside
    // one of the session's own callbacks.
    session->setProperty(kRetired, true);
    if (session->OperationEnded()) session->deleteLater();
}

void RetireIfDone(FTPSessionClass* session)
{
    // A session that was never retired is left alone even when it has finished, so it can still be
    // used through FTPTransferInfo.
    if (session && session->property(kRetired).toBool() && session->OperationEnded()) session->deleteLater();
}

void GetDirectoryListing(DeleteWindowClass& window)
{
    Handling = QStringLiteral("FolderListing");
    FTPSessionClass* session = MakeSession(RegistrationServer(), Handling, &window,
                                           dataArea(CompanionFile().ServeDir.text()));
    // Held before the start, so that FTPTransferInfo already points to this session when its first
    // status arrives.
    hold(session);
    session->StartGetDirList();
}

void DeleteSelectedFiles(DeleteWindowClass& window, const QStringList& names)
{
    Handling = QStringLiteral("DeleteFiles");
    FTPSessionClass* session = MakeSession(RegistrationServer(), Handling, &window,
                                           dataArea(CompanionFile().ServeDir.text()));
    hold(session);
    // The session takes its whole list of names before the deletion starts.
    for (const QString& name : names) session->AddFileName(name);
    session->StartDeleteFile();
}

void DownloadStuff(const QString& fileName, const QString& tag, CheckForUpdatesWindow& window)
{
    const QString folder = UpdateFolder();
    Handling = tag;
    FTPSessionClass* session = MakeSession(UpdateServer(), tag, &window, QString(), folder);
    hold(session);
    session->AddFileName(fileName);
    session->StartGetFile();
}

void Later(QObject* guard, std::function<void()> fn)
{
    // A null guard means the function runs in any case. The guard is tested when the entry's turn
    // comes, not here.
    pending().push_back(Pending{guard, guard != nullptr, std::move(fn)});
    // No timer is needed while the queue is being worked through, because that loop also picks up
    // what is added now.
    if (!scheduled && !running) {
        scheduled = true;
        QTimer::singleShot(0, qApp, runPending);
    }
}

QString BoxText(const QString& serverText)
{
    constexpr qsizetype kLongest = 400;
    // A reply of several lines becomes one: "550 No access", an empty line and "550 End" give "550
    // No access 550 End". ShownText gets the limit of 400.
    QStringList lines = SplitLines(serverText);
    lines.removeAll(QString());
    return ShownText(lines.join(QLatin1Char(' ')).trimmed(), kLongest);
}

namespace {

// A socket's error as the engine tells it, the whole text and nothing else: "Error: " and the
// control connection's code, or a data connection's error and its code. A server's reply, a
// file name or an address that happens to hold such digits is none.
struct SocketError {
    int code = 0;  // 0: the text tells no socket's error
    bool control = false;
};

SocketError socketError(const QString& message)
{
    static const QRegularExpression code(
        QStringLiteral("\\AError(: | while receiving the (?:file|directory list): )(10[2-7])\\z"));
    // The pattern must cover the whole text. "Error: 104" gives code 104 on the control
    // connection, "Error while receiving the file: 104" gives the same code without control, and
    // "Error: 1040" gives none.
    const QRegularExpressionMatch m = code.match(message);
    if (!m.hasMatch()) return {};
    return {m.captured(2).toInt(), m.captured(1) == QStringLiteral(": ")};
}

} // namespace

bool ConnectionGone(const QString& message)
{
    // Only the control connection's own error: after a data connection's error the session
    // may still be logged on. A data port that could not be listened on is told in the
    // control connection's form, but that connection is alive.
    const SocketError e = socketError(message);
    return e.control && e.code != TcpError::CannotListen;
}

bool Unreachable(const QString& message)
{
    const SocketError e = socketError(message);
    // A refusal such as "Error: 530 Login incorrect" is no socket error, so the answer is false:
    // the server was reached.
    return e.control && e.code == TcpError::NoConnection;
}

QString ShownFailure(const QString& message)
{
    // Only here is the engine's text left out altogether; in the other cases FailureText keeps it
    // behind the explanation.
    return Unreachable(message) ? QStringLiteral("Internet Connection not available.") : FailureText(message);
}

QString FailureText(const QString& message)
{
    // The engine's texts: a socket's error, the time-out, or "Error: " and the server's
    // refusing reply.
    static const QRegularExpression replyCode(QStringLiteral("^Error: [45]\\d\\d"));
    // Stays empty when no case below fits, and then the text is shown without an explanation.
    // "Error: 550 No such file" becomes "The server refused the request. Error: 550 No such file".
    QString words;
    if (const SocketError e = socketError(message); e.code != 0) {
        switch (e.code) {
        case TcpError::PeerClosed:
            words = QStringLiteral("The connection to the server was lost.");
            break;
        case TcpError::TimedOut:
            words = QStringLiteral("The server did not answer in time.");
            break;
        case TcpError::CannotListen:
            words = QStringLiteral("This computer could not open a connection.");
            break;
        case TcpError::NetworkFailure:
            words = QStringLiteral("The network failed.");
            break;
        // Codes that socketError accepts but that have no case of their own end here,
        // TcpError::NoConnection among them.
        default:
            words = QStringLiteral("The connection to the server failed.");
            break;
        }
    } else if (message == FTPTexts::TimedOut) {
        words = QStringLiteral("The server did not answer in time.");
    } else if (message.startsWith(FTPTexts::CutShort)) {
        // Only the beginning of the text was compared, so whatever the engine adds after it does
        // not matter.
        words = QStringLiteral("The server sent only part of a file.");
    } else if (message.startsWith(FTPTexts::DownloadTooLarge)) {
        words = QStringLiteral("A file on the server is larger than Tessivar downloads.");
    } else if (replyCode.match(message).hasMatch()) {
        // Reply codes from 400 to 599 lead here; they cannot be mistaken for the socket codes 102
        // to 107 tested first.
        words = QStringLiteral("The server refused the request.");
    }
    const QString shown = BoxText(message);
    return words.isEmpty() ? shown : words + QLatin1Char(' ') + shown;
}

} // namespace dld
