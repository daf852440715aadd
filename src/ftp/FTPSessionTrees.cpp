// Directory listings and the tree operations: the listing of one directory,
// the tree download, the tree delete and the tree upload, each on a session of
// its own and on a logged-on session, with their starters and helpers.

#include "ftp/FTPDataSocket.h"
#include "ftp/FTPListing.h"
#include "ftp/FTPPaths.h"
#include "ftp/FTPSession.h"
#include "ftp/FTPStatus.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

#include <algorithm>

namespace {

bool stepIs(const QString& step, const char* name)
{
    return CiEquals(step, QLatin1String(name));
}

const QString kListEnd = QStringLiteral("The file list has been transferred.");
const QString kTreeEnd = QStringLiteral("Directory Transfer Complete.");
const QString kDeleteEnd = QStringLiteral("The directory has been deleted.");

} // namespace

// ---------------------------------------------------------------------------
// Starters

void FTPSessionClass::StartGetDirList()
{
    DirectoryFileList.clear();
    CurrentDirectoryIndex = 0;
    startOwnSession(QStringLiteral("GetDirList"), QStringLiteral("Start Get Directory List Sequence"));
}

void FTPSessionClass::GetDirList()
{
    startOpenSession(QStringLiteral("GetDirListImmediate"), QStringLiteral("Send Get Directory List Command"),
                     [this] { DirectoryFileList.clear(); });
}

void FTPSessionClass::StartGetDir()
{
    beginWalk(ServerDirectory);
    startOwnSession(QStringLiteral("GetDir"), QStringLiteral("Start Get Directory Sequence"));
}

void FTPSessionClass::GetDir()
{
    startOpenSession(QStringLiteral("GetDirImmediate"), QStringLiteral("Start Get Directory Sequence"),
                     [this] { beginWalk(ServerDirectory); });
}

void FTPSessionClass::StartDeleteDir()
{
    DeleteDirectory = GetServerDirectoryPathName();
    beginWalk(DeleteDirectory);
    startOwnSession(QStringLiteral("DeleteDir"), QStringLiteral("Start Delete Directory Sequence"));
}

void FTPSessionClass::DeleteDir()
{
    DeleteDirectory = GetServerDirectoryPathName();
    startOpenSession(QStringLiteral("DeleteDirImmediate"), QStringLiteral("Start Delete Directory Sequence"),
                     [this] { beginWalk(DeleteDirectory); });
}

void FTPSessionClass::StartPutDir()
{
    Paths.clear();
    startOwnSession(QStringLiteral("PutDir"), QStringLiteral("Start Put Directory Sequence"),
                    QStringLiteral("GETFILES"));
}

void FTPSessionClass::PutDir()
{
    startOpenSession(QStringLiteral("PutDirImmediate"), QStringLiteral("Start Put Directory Sequence"),
                     [this] { Paths.clear(); }, QStringLiteral("GETFILES"));
}

// ---------------------------------------------------------------------------
// Helpers

QString FTPSessionClass::UpOneLocalDirectory(const QString& path) const
{
    return ::UpOneLocalDirectory(path, FileDelimiter);
}

QString FTPSessionClass::GetFileFromPath(const QString& path)
{
    return ::GetFileFromPath(path);
}

FTPParsedDirListLineClass FTPSessionClass::ParseDirListLine(const QString& line)
{
    return ::ParseDirListLine(line);
}

// The end of a listing or tree operation: QUIT on a session of its own, the end
// report straight away on a logged-on one.
void FTPSessionClass::finishOperation(bool open, const QString& message)
{
    if (open)
        succeedOpenOperation(message);
    else
        sendQuit(message);
}

// The last rows of every machine here: the answer to QUIT (own session), or a
// step the machine does not know.
void FTPSessionClass::quitOrUnknownStep(bool open)
{
    if (!open && stepIs(CurrentFTPStep, "QUIT"))
        finishQuit();
    else
        failUnknownStep();
}

// ---------------------------------------------------------------------------
// The listing of one directory

void FTPSessionClass::ExecuteGetDirListSteps(const QString& line, int code)
{
    listingSteps(line, code, false);
}

void FTPSessionClass::ExecuteGetDirListImmediateSteps(const QString& line, int code)
{
    listingSteps(line, code, true);
}

// The listing is complete only when both the server's 226 and the end of the
// data connection (the text handed over into DirectoryFileList) have come, in
// either order; the operation then ends once. Waiting for the data end runs
// under the time-out like every other wait.
void FTPSessionClass::listingSteps(const QString& line, int code, bool open)
{
    const QString& step = CurrentFTPStep;
    auto sendTypeA = [this] {
        NextFTPStep(QStringLiteral("TYPE"), QStringLiteral("TYPE A"), QStringLiteral("Change transfer type to ASCII."));
    };
    if (!open && logonPrologue(line, code, sendTypeA))
        return;
    if (dataSetupThenNext(line, code))
        return;
    if (!open && stepIs(step, "TYPE")) {
        code == 200 ? chooseDataSetup() : failReply(line);
    } else if (open && stepIs(step, "START")) {
        chooseDataSetup();
    } else if (stepIs(step, "NEXT")) {
        NextFTPStep(QStringLiteral("PWD"), QStringLiteral("PWD"), QStringLiteral("Get working directory for "));
    } else if (stepIs(step, "PWD")) {
        if (code != 257) {
            failReply(line);
            return;
        }
        // Only the step descriptions use the path; a reply without one lists all the same.
        CurrentWorkingDirectory = QuotedPath(line).value_or(QString());
        QString command = UseNameList ? QStringLiteral("NLST") : QStringLiteral("LIST");
        if (ShowInvisible)
            command += QStringLiteral(" -a");
        Completion.Begin();
        NextFTPStep(QStringLiteral("LIST"), command,
                    QStringLiteral("Get full directory list for ") + CurrentWorkingDirectory);
    } else if (stepIs(step, "LIST")) {
        if (code == 150 || code == 125) {
            if (DataSocket)
                DataSocket->Poll();
        } else if (code == 226) {
            Completion.ReplySeen(whileRunning([this] {
                NextFTPStep(QStringLiteral("LISTEND"), QStringLiteral("NOOP"),
                            QStringLiteral("Get full directory list for ") + CurrentWorkingDirectory);
            }));
        } else {
            failReply(line);
        }
    } else if (stepIs(step, "LISTEND")) {
        finishOperation(open, kListEnd);
    } else {
        quitOrUnknownStep(open);
    }
}

// ---------------------------------------------------------------------------
// What every tree walk shares

// A walk starts from its root node alone. The root is named as the server will
// report it: without a trailing "/".
void FTPSessionClass::beginWalk(const QString& rootName)
{
    DirList.Clear();
    DirList.Append(FTPDirectoryClass(StripTrailingSlash(rootName), QString()));
    CurrentDirectoryIndex = 0;
    m_localFolders.clear();
    m_expectedNode = DirList.At(0)->GetName();
    m_walkEntries = 0;
    m_walkRoot = DirList.At(0)->GetName();
    FilesWritten = 0;
    CutFilesLeft.clear();
    PassedOver.clear();
    TreeListingHandler = [this](const QString& listing) { treeListingArrived(listing); };
}

void FTPSessionClass::passOver(const QString& name, const QString& reason, bool folder)
{
    const QString root = m_walkRoot.endsWith(u'/') ? m_walkRoot : m_walkRoot + u'/';
    const QString path = CurrentWorkingDirectory != m_walkRoot && CurrentWorkingDirectory.startsWith(root)
        ? CurrentWorkingDirectory.mid(root.size()) + u'/' + name
        : name;
    PassedOver.append({path, reason, folder});
    if (const std::shared_ptr<FTPStatusClass> status = FTPStatusInstance) {
        status->Session = this;
        status->Status_FTP((folder ? QStringLiteral("Folder passed over: ") : QStringLiteral("File passed over: "))
                           + ShownText(path) + QStringLiteral(" (") + reason + QLatin1Char(')'));
    }
}

// The data connection has taken a walk's listing whole: its entries go into the
// current node. A name that could leave the walk's folder is passed over by a
// download (the other files come all the same) and ends any other walk, where it
// could name another server path; a tree too deep or too large ends the walk.
void FTPSessionClass::treeListingArrived(const QString& listing)
{
    const bool download = CiEquals(FTPSessionType, QStringLiteral("GetDir"))
        || CiEquals(FTPSessionType, QStringLiteral("GetDirImmediate"));
    const FTPDirectoryClass* current = DirList.At(CurrentDirectoryIndex);
    if (!current) {
        EndFTPSession(QStringLiteral("Error: The directory list has no directory to go into."));
        return;
    }
    const int depth = current->GetDepth();
    const DirectoryListResult result = ParseDirectoryList(listing, NT, CurrentWorkingDirectory, DirList,
                                                          CurrentDirectoryIndex);
    if (!result.RefusedNames.isEmpty() && !download) {
        EndFTPSession(FTPTexts::UnsafeName + ShownText(result.RefusedNames.first().name));
        return;
    }
    // The names passed over count among the entries too, so that a server cannot make a
    // walk name them without end.
    m_walkEntries += result.FilesAdded + result.SubDirectoriesAdded + int(result.RefusedNames.size());
    if (m_walkEntries > MaxTreeEntries) {
        EndFTPSession(FTPTexts::TreeTooLarge);
        return;
    }
    for (const DirectoryListResult::Refused& refused : result.RefusedNames)
        passOver(refused.name, ServerNameProblem(refused.name), refused.folder);
    if (result.SubDirectoriesAdded > 0 && depth + 1 > MaxTreeDepth)
        EndFTPSession(FTPTexts::TreeTooDeep);
}

// The log-on (own session) or the start (open session) and the data connection
// of the top directory's listing, up to the step PORT, which each walk does in
// its own way. False for any other step.
bool FTPSessionClass::walkPrologue(const QString& line, int code, bool open)
{
    const QString& step = CurrentFTPStep;
    if (!open) {
        auto sendTypeA = [this] {
            NextFTPStep(QStringLiteral("TYPE"), QStringLiteral("TYPE A"), QStringLiteral("Change transfer type to ASCII."));
        };
        if (logonPrologue(line, code, sendTypeA, false))
            return true;
        if (stepIs(step, "TYPE")) {
            code == 200 ? chooseDataSetup() : failReply(line);
            return true;
        }
    } else if (stepIs(step, "START")) {
        chooseDataSetup();
        return true;
    }
    if (stepIs(step, "PASV")) {
        if (passiveAccepted(line, code))
            NextFTPStep(QStringLiteral("PORT"), QStringLiteral("NOOP"), QString());
        return true;
    }
    if (stepIs(step, "NOTPASV")) {
        activeReply(line, code, QStringLiteral("PORT"));
        return true;
    }
    return false;
}

// The data connection of a file or a subdirectory's listing: PASV, or PORT in
// active mode, under the step names prefix + "PASV" and prefix + "NOTPASV".
void FTPSessionClass::chooseWalkDataSetup(const QString& prefix, const QString& descriptionPrefix)
{
    if (PassiveMode)
        NextFTPStep(prefix + QStringLiteral("PASV"), QStringLiteral("PASV"), descriptionPrefix + QStringLiteral("Passive Mode"));
    else
        NextFTPStep(prefix + QStringLiteral("NOTPASV"), QStringLiteral("NOOP"), descriptionPrefix + QStringLiteral("Active Mode"));
}

// The answers of that set-up: both lead on to prefix + "PORT". False for any
// other step.
bool FTPSessionClass::walkDataSetup(const QString& line, int code, const QString& prefix,
                                    const QString& descriptionPrefix)
{
    const QString portStep = prefix + QStringLiteral("PORT");
    if (CiEquals(CurrentFTPStep, prefix + QStringLiteral("PASV"))) {
        if (passiveAccepted(line, code))
            NextFTPStep(portStep, QStringLiteral("NOOP"), descriptionPrefix + QStringLiteral("Connect to host-supplied port."));
        return true;
    }
    if (CiEquals(CurrentFTPStep, prefix + QStringLiteral("NOTPASV"))) {
        activeReply(line, code, portStep, descriptionPrefix + QStringLiteral("Set data port to: "));
        return true;
    }
    return false;
}

// The steps every walk shares: the log-on or start (walkPrologue), then CWD,
// PWD and LIST of the directory being entered. The PWD reply must name the
// node the walk expects (m_expectedNode): a server that reports another path,
// or none, ends the walk instead of sending it round in circles. The listing
// is read only once both its 226 and its data end have come; then afterListing
// goes on. False for any other step.
bool FTPSessionClass::walkSteps(const QString& line, int code, bool open, std::function<void()> afterListing)
{
    if (walkPrologue(line, code, open))
        return true;
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "CWD")) {
        if (code == 250)
            NextFTPStep(QStringLiteral("PWD"), QStringLiteral("PWD"), QStringLiteral("Get working directory for "));
        else
            failReply(line);
        return true;
    }
    if (stepIs(step, "PWD")) {
        const std::optional<QString> path = QuotedPath(line);
        const int expected = DirList.GetCurrentDirectoryIndex(m_expectedNode);
        const int found = path ? DirList.GetCurrentDirectoryIndex(*path) : -1;
        if (code != 257 || expected < 0 || found != expected || !DataSocket) {
            failReply(line);
            return true;
        }
        CurrentWorkingDirectory = *path;
        CurrentDirectoryIndex = found;
        DataSocket->SetFileList();
        Completion.Begin();
        NextFTPStep(QStringLiteral("LIST"), QStringLiteral("LIST -a"),
                    QStringLiteral("Get full directory list for ") + CurrentWorkingDirectory);
        return true;
    }
    if (stepIs(step, "LIST")) {
        if (code == 150 || code == 125) {
            if (DataSocket)
                DataSocket->Poll();
        } else if (code == 226) {
            Completion.ReplySeen(whileRunning(std::move(afterListing)));
        } else {
            failReply(line);
        }
        return true;
    }
    return false;
}

// The node of the working directory; a working directory that names none ends
// the walk with the step's error text.
FTPDirectoryClass* FTPSessionClass::walkNode(const QString& line)
{
    CurrentDirectoryIndex = DirList.GetCurrentDirectoryIndex(CurrentWorkingDirectory);
    FTPDirectoryClass* node = DirList.At(CurrentDirectoryIndex);
    if (!node)
        failReply(line);
    return node;
}

// The node's next file, taken out of it; "" when none is left. listedSize, when
// given, receives the length its listing gave (-1: none).
QString FTPSessionClass::takeWalkFile(FTPDirectoryClass* node, qint64* listedSize)
{
    QString name;
    while (name.isEmpty() && node->GetFileCount() >= 0)
        name = node->TakeNextFileName(listedSize);
    return name;
}

// The node's next subdirectory becomes the working directory and the node the
// next PWD must name: its path, "" when none is left, nullopt when the walk has
// ended (no node for the working directory or for the subdirectory).
std::optional<QString> FTPSessionClass::enterNextSubDirectory(const QString& line)
{
    FTPDirectoryClass* node = walkNode(line);
    if (!node)
        return std::nullopt;
    const QString sub = node->GetNextSubDirectoryName();
    if (sub.isEmpty())
        return sub;
    const int child = DirList.GetCurrentDirectoryIndex(sub);
    if (child < 0) {
        failReply(line);
        return std::nullopt;
    }
    CurrentWorkingDirectory = sub;
    CurrentDirectoryIndex = child;
    m_expectedNode = sub;
    return sub;
}

// The answer to CDUP (250, or 200 as some servers send): the node of the
// directory left is removed, and the next PWD must name its parent. The path of
// the directory left, or nullopt when the walk has ended.
std::optional<QString> FTPSessionClass::leaveWalkDirectory(const QString& line, int code)
{
    if (code != 250 && code != 200) {
        failReply(line);
        return std::nullopt;
    }
    FTPDirectoryClass* node = walkNode(line);
    if (!node)
        return std::nullopt;
    const QString left = node->GetName();
    m_expectedNode = node->GetParentDirectoryName();
    DirList.RemoveAt(CurrentDirectoryIndex);
    return left;
}

// The answer to the PWD after a directory has been left: it must name the
// parent of the directory left (m_expectedNode), which becomes the working
// directory, and the local folder goes back to that parent's. False when the
// walk has ended.
bool FTPSessionClass::walkBackUp(const QString& line, int code)
{
    const std::optional<QString> path = QuotedPath(line);
    const int expected = DirList.GetCurrentDirectoryIndex(m_expectedNode);
    const int found = path ? DirList.GetCurrentDirectoryIndex(*path) : -1;
    if (code != 257 || expected < 0 || found != expected) {
        failReply(line);
        return false;
    }
    CurrentWorkingDirectory = *path;
    CurrentDirectoryIndex = found;
    const int depth = DirList.At(found)->GetDepth();
    if (!m_localFolders.isEmpty()) {
        if (depth >= m_localFolders.size()) {
            failReply(line);
            return false;
        }
        m_localFolders.resize(depth + 1);
        LocalDirectory = m_localFolders.last();
    }
    return true;
}

// Makes (or takes over) the folder name inside LocalDirectory, which becomes
// LocalDirectory, one level below. A name that could leave the folder ends the
// walk with the local-file error; a folder that cannot be made, or a link or a
// file in its place, with the step's error text. With nameRefused, a name the
// file system will not have gives false with the system's reason there, and the
// walk goes on.
bool FTPSessionClass::makeLocalFolder(const QString& name, const QString& line, QString* nameRefused)
{
    switch (CheckServerName(name)) {
    case ServerNameUse::Refuse:
        EndFTPSession(FTPTexts::WritingLocalFile + ShownText(name));
        return false;
    case ServerNameUse::Skip:
        failReply(line);
        return false;
    case ServerNameUse::Take:
        break;
    }
    if (LocalDirectory.isEmpty()) {
        failReply(line);
        return false;
    }
    QString base = LocalDirectory;
    if (!base.endsWith(FileDelimiter))
        base += FileDelimiter;
    const QString path = base + name;
    const QFileInfo info(path);
    // A link or a file in the folder's place is not written through or over.
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        EndFTPSession(LocalWriteFailure(path, EEXIST));
        return false;
    }
    // The system says why a folder cannot be made: the folder it goes in has gone (a stick
    // pulled after it was chosen), is read-only, is full.
    if (!info.exists() && ::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
        const int error = errno;
        if (nameRefused && IsNameRefusal(error)) {
            *nameRefused = qt_error_string(error);
            return false;
        }
        EndFTPSession(LocalWriteFailure(path, error));
        return false;
    }
    LocalDirectory = path + FileDelimiter;
    m_localFolders.append(LocalDirectory);
    return true;
}

// ---------------------------------------------------------------------------
// The tree download

void FTPSessionClass::ExecuteGetDirSteps(const QString& line, int code)
{
    treeDownloadSteps(line, code, false);
}

void FTPSessionClass::ExecuteGetDirImmediateSteps(const QString& line, int code)
{
    treeDownloadSteps(line, code, true);
}

// Depth first, last-listed first: per directory CWD, PWD, LIST -a; per file
// TYPE, a data connection and RETR into the directory's local folder; then each
// subdirectory; CDUP and PWD back up. Each file and each listing goes on only
// once its data has been written or taken whole.
void FTPSessionClass::treeDownloadSteps(const QString& line, int code, bool open)
{
    const bool handled = walkSteps(line, code, open, [this] {
        if (!PassiveMode)
            NextDataPort();
        NextFTPStep(QStringLiteral("GETFILELOOP"), QStringLiteral("NOOP"), QStringLiteral("NOOP"));
    });
    if (handled || walkDataSetup(line, code, QStringLiteral("NEXT"), QString())
        || walkDataSetup(line, code, QStringLiteral("NEXTSUB"), QStringLiteral("Handle Subdirectory ")))
        return;
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "PORT")) {
        // The top local folder, named after the tree's root unless the caller named it.
        if (code != 200)
            return failReply(line);
        m_localFolders.clear();
        const QString top = !TopLocalFolder.isEmpty() ? TopLocalFolder
            : GetFileFromPath(DirList.At(0) ? DirList.At(0)->GetName() : QString());
        if (!makeLocalFolder(top, line))
            return;
        m_expectedNode = DirList.At(0)->GetName();
        NextFTPStep(QStringLiteral("CWD"), QStringLiteral("CWD ") + ServerDirectory,
                    QStringLiteral("Change directory to: ") + ServerDirectory);
    } else if (stepIs(step, "GETFILELOOP")) {
        NextFTPStep(QStringLiteral("NEXTTYPE"), QStringLiteral("TYPE ") + FTPTransferType,
                    QStringLiteral("Handle File Loop Change transfer type."));
    } else if (stepIs(step, "NEXTTYPE")) {
        if (code == 200)
            chooseWalkDataSetup(QStringLiteral("NEXT"), QString());
        else
            failReply(line);
    } else if (stepIs(step, "NEXTPORT")) {
        if (code != 200)
            return failReply(line);
        FTPDirectoryClass* node = walkNode(line);
        if (!node)
            return;
        // The next file whose local file can be made: a name the file system will not have is
        // passed over, and the data connection made for it serves the next file.
        qint64 listed = -1;
        QString name;
        for (;;) {
            listed = -1;
            name = takeWalkFile(node, &listed);
            if (name.isEmpty()) {
                NextFTPStep(QStringLiteral("NEXTSUBDIR"), QStringLiteral("NOOP"), QStringLiteral("Next subdirectory."));
                return;
            }
            // A file listed larger than a download may be is not fetched: it is said as too
            // large at once, not found cut short once the download has been stopped at the limit.
            if (listed > MaxDownloadBytes) {
                EndFTPSession(FTPTexts::DownloadTooLarge + ShownText(name) + QStringLiteral(", ")
                              + QString::number(listed) + QStringLiteral(" bytes listed; the most is ")
                              + QString::number(MaxDownloadBytes) + QStringLiteral(" bytes."));
                return;
            }
            // The local file is made inside the directory's own folder; any other failure to
            // make it (the folder gone or read-only, the disk full) ends the walk.
            QString nameRefused;
            if (!DataSocket)
                return;
            if (DataSocket->PutFileName(name, &nameRefused))
                break;
            if (nameRefused.isEmpty())
                return;
            passOver(name, nameRefused, false);
        }
        const QString path = JoinServerPath(CurrentWorkingDirectory, name);
        DataSocket->ExpectLength(listed);
        Completion.Begin();
        NextFTPStep(QStringLiteral("GETFILE"), QStringLiteral("RETR ") + path, QStringLiteral("Get file ") + path);
    } else if (stepIs(step, "GETFILE")) {
        if (code == 150 || code == 125) {
            if (DataSocket)
                DataSocket->Poll();
        } else if (code == 226) {
            Completion.ReplySeen(whileRunning([this] {
                ++FilesWritten;
                const FTPDirectoryClass* node = DirList.At(CurrentDirectoryIndex);
                if (node && node->GetFileCount() >= 0) {
                    if (!PassiveMode)
                        NextDataPort();
                    NextFTPStep(QStringLiteral("GETFILELOOP"), QStringLiteral("NOOP"), QStringLiteral("Next file"));
                } else {
                    NextFTPStep(QStringLiteral("NEXTSUBDIR"), QStringLiteral("NOOP"), QStringLiteral("Next subdirectory."));
                }
            }));
        } else {
            failReply(line);
        }
    } else if (stepIs(step, "NEXTSUBDIR")) {
        // The next subdirectory whose local folder can be made: one the file system will not
        // have by its name is passed over with all it holds (its node goes, and the walk goes
        // on in its parent), in this loop rather than a step of its own for each.
        for (;;) {
            const std::optional<QString> sub = enterNextSubDirectory(line);
            if (!sub)
                return;
            if (sub->isEmpty()) {
                NextFTPStep(QStringLiteral("PARENT"), QStringLiteral("CDUP"),
                            QStringLiteral("Handle Subdirectory Handle parent directory "));
                return;
            }
            // The subdirectory's folder goes inside its parent's, one level below.
            const int parentDepth = DirList.At(CurrentDirectoryIndex)->GetDepth() - 1;
            if (parentDepth < 0 || parentDepth >= m_localFolders.size())
                return failReply(line);
            m_localFolders.resize(parentDepth + 1);
            LocalDirectory = m_localFolders.last();
            QString nameRefused;
            if (makeLocalFolder(GetFileFromPath(*sub), line, &nameRefused))
                break;
            if (nameRefused.isEmpty())
                return;
            const QString parent = DirList.At(CurrentDirectoryIndex)->GetParentDirectoryName();
            DirList.RemoveAt(CurrentDirectoryIndex);
            CurrentWorkingDirectory = parent;
            CurrentDirectoryIndex = DirList.GetCurrentDirectoryIndex(parent);
            m_expectedNode = parent;
            passOver(GetFileFromPath(*sub), nameRefused, true);
        }
        if (!PassiveMode)
            NextDataPort();
        chooseWalkDataSetup(QStringLiteral("NEXTSUB"), QStringLiteral("Handle Subdirectory "));
    } else if (stepIs(step, "NEXTSUBPORT")) {
        if (code == 200)
            NextFTPStep(QStringLiteral("CWD"), QStringLiteral("CWD ") + CurrentWorkingDirectory,
                        QStringLiteral("Handle Subdirectory Change directory to: ") + CurrentWorkingDirectory);
        else
            failReply(line);
    } else if (stepIs(step, "PARENT")) {
        if (!leaveWalkDirectory(line, code))
            return;
        if (DirList.IsEmpty()) {
            finishOperation(open, kTreeEnd);
            return;
        }
        NextFTPStep(QStringLiteral("PARENTPWD"), QStringLiteral("PWD"),
                    QStringLiteral("Handle parent directory Get working directory for "));
    } else if (stepIs(step, "PARENTPWD")) {
        if (walkBackUp(line, code))
            NextFTPStep(QStringLiteral("NEXTSUBDIR"), QStringLiteral("NOOP"),
                        QStringLiteral("Handle parent directory Next subdirectory."));
    } else {
        quitOrUnknownStep(open);
    }
}

// ---------------------------------------------------------------------------
// The tree delete

void FTPSessionClass::ExecuteDeleteDirSteps(const QString& line, int code)
{
    treeDeleteSteps(line, code, false);
}

void FTPSessionClass::ExecuteDeleteDirImmediateSteps(const QString& line, int code)
{
    treeDeleteSteps(line, code, true);
}

// Depth first, last-listed first: per directory CWD, PWD, LIST -a, a DELE per
// file; then each subdirectory; CDUP, RMD of the directory left and PWD back
// up; at last the RMD of the top directory.
void FTPSessionClass::treeDeleteSteps(const QString& line, int code, bool open)
{
    const bool handled = walkSteps(line, code, open, [this] {
        NextFTPStep(QStringLiteral("DELETEFILELOOP"), QStringLiteral("NOOP"), QStringLiteral("NOOP"));
    });
    if (handled || walkDataSetup(line, code, QStringLiteral("NEXT"), QString()))
        return;
    const QString& step = CurrentFTPStep;
    if (stepIs(step, "PORT")) {
        if (code != 200)
            return failReply(line);
        m_expectedNode = DirList.At(0) ? DirList.At(0)->GetName() : QString();
        NextFTPStep(QStringLiteral("CWD"), QStringLiteral("CWD ") + GetServerDirectoryPathName(),
                    QStringLiteral("Change directory to: ") + GetServerDirectoryPathName());
    } else if (stepIs(step, "DELETEFILELOOP")) {
        FTPDirectoryClass* node = walkNode(line);
        if (!node)
            return;
        const QString name = takeWalkFile(node);
        if (name.isEmpty()) {
            NextFTPStep(QStringLiteral("NEXTSUBDIR"), QStringLiteral("NOOP"), QStringLiteral("Next subdirectory."));
            return;
        }
        const QString path = JoinServerPath(CurrentWorkingDirectory, name);
        NextFTPStep(QStringLiteral("DELETE"), QStringLiteral("DELE ") + path, QStringLiteral("Delete: ") + path);
    } else if (stepIs(step, "DELETE")) {
        if (code == 250)
            NextFTPStep(QStringLiteral("DELETEFILELOOP"), QStringLiteral("NOOP"), QStringLiteral("Next file"));
        else
            failReply(line);
    } else if (stepIs(step, "NEXTSUBDIR")) {
        const std::optional<QString> sub = enterNextSubDirectory(line);
        if (!sub)
            return;
        if (sub->isEmpty()) {
            NextFTPStep(QStringLiteral("PARENT"), QStringLiteral("CDUP"), QStringLiteral("Handle parent directory "));
            return;
        }
        if (!PassiveMode)
            NextDataPort();
        chooseWalkDataSetup(QStringLiteral("NEXT"), QString());
    } else if (stepIs(step, "NEXTPORT")) {
        if (code == 200)
            NextFTPStep(QStringLiteral("CWD"), QStringLiteral("CWD ") + CurrentWorkingDirectory,
                        QStringLiteral("Change directory to: ") + CurrentWorkingDirectory);
        else
            failReply(line);
    } else if (stepIs(step, "PARENT")) {
        const std::optional<QString> left = leaveWalkDirectory(line, code);
        if (!left)
            return;
        if (DirList.IsEmpty()) {
            NextFTPStep(QStringLiteral("REMOVETOPDIR"), QStringLiteral("RMD ") + CurrentWorkingDirectory,
                        QStringLiteral("Deleting ") + CurrentWorkingDirectory);
            return;
        }
        if (FTPDirectoryClass* parent = DirList.Find(m_expectedNode))
            parent->DeleteSubDirectory(*left);
        NextFTPStep(QStringLiteral("REMOVESUBDIR"), QStringLiteral("RMD ") + *left, QStringLiteral("Deleting ") + *left);
    } else if (stepIs(step, "REMOVESUBDIR")) {
        if (code == 250)
            NextFTPStep(QStringLiteral("PARENTPWD"), QStringLiteral("PWD"), QStringLiteral("Get working directory for "));
        else
            failReply(line);
    } else if (stepIs(step, "PARENTPWD")) {
        if (walkBackUp(line, code))
            NextFTPStep(QStringLiteral("NEXTSUBDIR"), QStringLiteral("NOOP"), QStringLiteral("Next subdirectory."));
    } else if (stepIs(step, "REMOVETOPDIR")) {
        code == 250 ? finishOperation(open, kDeleteEnd) : failReply(line);
    } else {
        quitOrUnknownStep(open);
    }
}

// ---------------------------------------------------------------------------
// The tree upload

void FTPSessionClass::GetFiles(const QString& path)
{
    m_scannedFolders.clear();
    scanLocalItem(path, true);
}

// One item of the scan; false when the scan has ended the operation.
bool FTPSessionClass::scanLocalItem(const QString& path, bool top)
{
    const QFileInfo info(QDir::cleanPath(path));
    if (!info.exists() || (top && !info.isDir())) {
        EndFTPSession(FTPTexts::CannotFindPath + path);
        return false;
    }
    const QString name = info.fileName();
    // The scanned folder's own name is never sent; every other name is.
    if (!top && CheckServerName(name) == ServerNameUse::Refuse) {
        EndFTPSession(FTPTexts::UnsafeName + ShownText(name));
        return false;
    }
    if (info.isDir()) {
        // A folder reached again through a link is left out: a link to an
        // ancestor would make the scan endless.
        const QString canonical = info.canonicalFilePath();
        if (m_scannedFolders.contains(canonical))
            return true;
        m_scannedFolders.insert(canonical);
        Files.append(QStringLiteral("*") + name);
        Paths.append(QStringLiteral("Ignore"));
        m_uploadKinds.push_back(UploadEntry::Folder);

        QFileInfoList items = QDir(info.absoluteFilePath())
                                  .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                 QDir::NoSort);
        // By name ignoring letter case; names equal that way keep a fixed order.
        std::vector<std::pair<QString, qsizetype>> keys;
        keys.reserve(std::size_t(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i)
            keys.emplace_back(items[i].fileName().toCaseFolded(), i);
        std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
            if (a.first != b.first)
                return a.first < b.first;
            return items[a.second].fileName() < items[b.second].fileName();
        });
        for (const auto& key : keys)
            if (!scanLocalItem(items[key.second].absoluteFilePath(), false))
                return false;

        Files.append(QStringLiteral("*UP"));
        Paths.append(QStringLiteral("Ignore"));
        m_uploadKinds.push_back(UploadEntry::Up);
        return true;
    }
    // Plain files only (sockets, pipes and devices are no files to send), and
    // none of length 0.
    if (info.isFile() && info.size() != 0) {
        Files.append(name);
        Paths.append(info.absoluteFilePath());
        m_uploadKinds.push_back(UploadEntry::File);
    }
    return true;
}

// The scan at the start of an upload; the walk then handles positions 1 on
// (position 0, the scanned folder's own marker, is never sent).
void FTPSessionClass::scanForUpload()
{
    Files.clear();
    Paths.clear();
    m_uploadKinds.clear();
    GetFiles(GetLocalDirectoryPathName());
    if (m_ended)
        return;
    FileCount = int(Files.size()) - 1;
    CurrentFileIndex = 1;
}

void FTPSessionClass::ExecutePutDirSteps(const QString& line, int code)
{
    treeUploadSteps(line, code, false);
}

void FTPSessionClass::ExecutePutDirImmediateSteps(const QString& line, int code)
{
    treeUploadSteps(line, code, true);
}

// The entry at CurrentFileIndex, once the way for its data connection is open:
// up (CDUP), into a folder (CWD, made with MKD when refused), or a file (STOR
// once its local file is open).
void FTPSessionClass::uploadEntry(const QString& line)
{
    const qsizetype at = CurrentFileIndex;
    if (at < 1 || at > FileCount || at >= Files.size() || std::size_t(at) >= m_uploadKinds.size()) {
        failReply(line);
        return;
    }
    const QString entry = Files.at(at);
    switch (m_uploadKinds[std::size_t(at)]) {
    case UploadEntry::Up:
        NextFTPStep(QStringLiteral("UPDIR"), QStringLiteral("CDUP"), QStringLiteral("Going up one directory level."));
        return;
    case UploadEntry::Folder:
        m_madeFolder = false;
        NextFTPStep(QStringLiteral("USERDIR"), QStringLiteral("CWD ") + entry.mid(1),
                    QStringLiteral("Change directory to: ") + entry.mid(1));
        return;
    case UploadEntry::File:
        if (!DataSocket || !DataSocket->PutFileName(entry))
            return;
        if (PassiveMode)
            SetPassivePort(PassivePort);
        Completion.Begin();
        NextFTPStep(QStringLiteral("STOR"), QStringLiteral("STOR ") + entry, QStringLiteral("Send file ") + entry);
        return;
    }
}

// One pass per entry: a data connection's set-up (PASV, or PORT), then the
// entry. After the last entry QUIT (own session), or the end report.
void FTPSessionClass::treeUploadSteps(const QString& line, int code, bool open)
{
    const QString& step = CurrentFTPStep;
    const QString serverDirectory = GetServerDirectoryPathName();
    auto changeToServerDirectory = [&] {
        NextFTPStep(QStringLiteral("SERVERDIR"), QStringLiteral("CWD ") + serverDirectory,
                    QStringLiteral("Change directory to: ") + serverDirectory);
    };
    if (stepIs(step, "GETFILES")) {
        scanForUpload();
        if (m_ended)
            return;
        if (open)
            sendType();
        else
            NextFTPStep(QStringLiteral("CONNECT"), QStringLiteral("NOOP"), QStringLiteral("Connecting..."));
    } else if (!open && stepIs(step, "CONNECT")) {
        if (code == 220 || code == 200 || code == 530)
            NextFTPStep(QStringLiteral("USER"), QStringLiteral("USER ") + ServerUserID, QStringLiteral("Send UserID"));
        else
            failReply(line);
    } else if (!open && stepIs(step, "USER")) {
        logonPrologue(line, code, {});
    } else if (!open && stepIs(step, "PASS")) {
        m_madeFolder = false;
        code == 230 ? changeToServerDirectory() : failReply(line);
    } else if (!open && stepIs(step, "SERVERDIR")) {
        if (code == 250) {
            sendType();
        } else if (code == 550 && !m_madeFolder) {
            NextFTPStep(QStringLiteral("MAKETOPDIR"), QStringLiteral("MKD ") + serverDirectory,
                        QStringLiteral("Create directory: ") + serverDirectory);
        } else {
            failReply(line);
        }
    } else if (!open && stepIs(step, "MAKETOPDIR")) {
        // A folder made and still refused would be made again for ever.
        m_madeFolder = true;
        code == 257 ? changeToServerDirectory() : failReply(line);
    } else if (stepIs(step, "TYPE")) {
        if (code == 200)
            NextFTPStep(QStringLiteral("LOOP"), QStringLiteral("NOOP"), QStringLiteral("Start of transfer loop."));
        else
            failReply(line);
    } else if (stepIs(step, "LOOP")) {
        code == 200 ? chooseDataSetup() : failReply(line);
    } else if (stepIs(step, "PASV")) {
        // The port is kept for the entry's STOR; markers never connect.
        const qint64 port = CalculatePassivePort(line);
        if (code != 227 || !IsUsablePort(port))
            return failReply(line);
        PassivePort = int(port);
        NextFTPStep(QStringLiteral("SENDFILE"), QStringLiteral("NOOP"), QStringLiteral("Send file "));
    } else if (stepIs(step, "NOTPASV")) {
        activeReply(line, code, QStringLiteral("PORT"));
    } else if (stepIs(step, "PORT")) {
        if (code == 200)
            NextFTPStep(QStringLiteral("SENDFILE"), QStringLiteral("NOOP"), QStringLiteral("Send file "));
        else
            failReply(line);
    } else if (stepIs(step, "SENDFILE")) {
        uploadEntry(line);
    } else if (stepIs(step, "UPDIR") || stepIs(step, "USERDIR")) {
        // CDUP answered 200 is as good as 250.
        if (code == 250 || (code == 200 && stepIs(step, "UPDIR"))) {
            ++CurrentFileIndex;
            NextFTPStep(QStringLiteral("NEXT"), QStringLiteral("NOOP"), QStringLiteral("Next file"));
        } else if (code == 550 && stepIs(step, "USERDIR") && !m_madeFolder) {
            NextFTPStep(QStringLiteral("MAKEDIR"), QStringLiteral("MKD ") + Files.at(CurrentFileIndex).mid(1),
                        QStringLiteral("Create directory: "));
        } else {
            failReply(line);
        }
    } else if (stepIs(step, "MAKEDIR")) {
        if (code != 257)
            return failReply(line);
        m_madeFolder = true;
        const QString name = Files.at(CurrentFileIndex).mid(1);
        NextFTPStep(QStringLiteral("USERDIR"), QStringLiteral("CWD ") + name, QStringLiteral("Change directory to: ") + name);
    } else if (stepIs(step, "STOR")) {
        transferReply(line, code, true, whileRunning([this] {
            ++CurrentFileIndex;
            if (!PassiveMode)
                NextDataPort();
            NextFTPStep(QStringLiteral("NEXT"), QStringLiteral("NOOP"), QStringLiteral("Next File/Folder..."));
        }));
    } else if (stepIs(step, "NEXT")) {
        if (CurrentFileIndex <= FileCount)
            NextFTPStep(QStringLiteral("LOOP"), QStringLiteral("NOOP"), QStringLiteral("Top of transfer loop"));
        else
            finishOperation(open, kTreeEnd);
    } else {
        quitOrUnknownStep(open);
    }
}
