#pragma once

// The program's FTP client. One FTPSessionClass holds one conversation with one
// FTP server: login, folders, a queue of file names, transfer settings, the
// control connection, the data connection, the inactivity timer and the status
// object through which every result leaves it.
//
// An operation is started and then runs as a step machine on the event loop:
// every reply line moves the machine that FTPSessionType names, which answers
// with the next command through NextFTPStep. Nothing waits inside the session;
// the operation ends with one end text to the status object (see FTPStatus.h).
//
// Own-session operations (StartGetFile, StartPutFile, StartRenameFile,
// StartDeleteFile, StartGetDirList, StartGetDir, StartDeleteDir, StartPutDir)
// connect, log on, work, send QUIT and close both connections. After Logon the
// session stays logged on for any number of open-session operations
// (GetSingleFile, MakeDir, GetDirList, GetDir, ...) until Logoff. Every
// operation runs under the Timeout timer; an idle open session is not timed.
//
// Tree walks (GetDir, DeleteDir and their own-session forms) keep one node per
// server directory in DirList and find a node again by the path the server
// reports in its PWD reply. A walk fails closed: a PWD path other than the one
// the walk expects, a name that could leave the walk's folder, a tree deeper
// than MaxTreeDepth or larger than MaxTreeEntries, or a local folder that cannot
// be made ends it with an error, never with its end message.

#include "ftp/FTPDirectory.h"
#include "ftp/FTPReplies.h"
#include "ftp/FTPTransferCompletion.h"
#include "platform/core/OneShotTimer.h"
#include "platform/core/TcpSocket.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FTPCommandSocket;
class FTPConnectionTimer;
class FTPDataSocket;
class FTPStatusClass;

class FTPSessionClass : public QObject
{
    Q_OBJECT
public:
    explicit FTPSessionClass(QObject* parent = nullptr);
    explicit FTPSessionClass(const QString& id, QObject* parent = nullptr);
    ~FTPSessionClass() override;

    // ----- Settings and the file queue
    void SetLoginInfo(const QString& address, const QString& user, const QString& password);
    // Queues a name; the queue is served from its end (last in, first out).
    void AddFileName(const QString& name);
    QString GetNextFileName();
    // The index of the last queued name: -1 when the queue is empty.
    int GetFileCount() const;
    void SetLocalDirectoryPathName(const QString& path);
    QString GetLocalDirectoryPathName() const;
    void SetServerDirectoryPathName(const QString& path);
    QString GetServerDirectoryPathName() const;
    void SetTimeoutSeconds(int seconds);
    // On: a new status object (of the plain class) replaces the old one. Off:
    // nothing changes.
    void SetStatusReporting(bool on);
    // Installs the status object (nullptr: none; nothing is reported).
    void SetStatusObject(std::shared_ptr<FTPStatusClass> status);
    void SetServerEncoding(QStringConverter::Encoding encoding);
    // A file: its folder becomes LocalDirectory and its name is queued. A
    // folder: it becomes LocalDirectory.
    void SetLocalFolderItem(const QFileInfo& item);
    void SetDataPortRange(int first, int last);
    void NextDataPort();
    QString GetDirFromPath(const QString& path) const;

    // ----- Data ports
    // The PORT argument from the control connection's local address and
    // DataPort; "" when that address has no IPv4 form.
    QString BuildPortString() const;
    // Connects the data connection to the port of a 227 reply at the control
    // connection's server (never the address in the reply). A port outside
    // 1..65535 connects nothing and gives false.
    bool CalcSetPassivePort(const QString& line);
    void SetPassivePort(int port);
    // Deletes the named file of the local folder when it exists (and the name
    // is a plain file name; see CheckServerName).
    void DeleteLocalFile(const QString& name);

    // ----- The engine
    void NextFTPStep(const QString& step, const QString& command, const QString& description);
    // Takes one reply line from Buffer and hands it on.
    void ParseCommandBuffer();
    // Hands the placeholder line "x     " with a bare code to the running machine.
    void ParseCommandBuffer(int code);
    QString GetCurrentFTPStep() const { return CurrentFTPStep; }
    QString GetFTPSessionType() const { return FTPSessionType; }
    void ResetConnectionTimer();
    bool SocketsActive();
    static bool SuccessfulMessage(const QString& message);
    // Ends the running operation with its one end text (see the .cpp).
    void EndFTPSession(const QString& message);
    // True from an operation's end until the next operation starts.
    bool OperationEnded() const { return m_ended; }

    // ----- Own-session operations
    void StartDeleteFile();
    void StartGetFile();
    void StartPutFile();
    void StartRenameFile();
    void Logon();

    // ----- Operations on a logged-on session
    void Logoff();
    void ChangeDir();
    void ChmodSingleFile();
    void DeleteSingleFile();
    void GetWorkingDir();
    void MakeDir();
    void RemoveDir();
    void ParentDir();
    void GetStatus();
    void GetSystemInfo();
    void AbortTransfer();
    void GetSingleFile();
    void RestartGetSingleFile();
    void PutSingleFile();
    void RestartPutSingleFile();
    void RenameSingleFile();

    // ----- Listings and directory trees
    // The listing of ServerDirectory (own session) or of the working directory
    // (open session) into DirectoryFileList: LIST, or NLST with UseNameList,
    // with "-a" when ShowInvisible. Ends "The file list has been transferred."
    // once the listing's data has been taken whole.
    void StartGetDirList();
    void GetDirList();
    // Mirrors the server tree ServerDirectory into a new folder of its name
    // inside LocalDirectory. Ends "Directory Transfer Complete.".
    void StartGetDir();
    void GetDir();
    // Removes the server tree ServerDirectory. Ends "The directory has been
    // deleted.".
    void StartDeleteDir();
    void DeleteDir();
    // Stores the local tree LocalDirectory below ServerDirectory (own session)
    // or the working directory (open session). Ends "Directory Transfer
    // Complete.".
    void StartPutDir();
    void PutDir();

    // The walk's node named path (exact, else ignoring letter case); -1 when none.
    int GetCurrentDirectoryIndex(const QString& path) const { return DirList.GetCurrentDirectoryIndex(path); }
    QString UpOneLocalDirectory(const QString& path) const;
    static QString GetFileFromPath(const QString& path);
    static FTPParsedDirListLineClass ParseDirListLine(const QString& line);
    // The tree upload's scan: appends the folder at path (a folder marker "*" +
    // its name, its items sorted by name ignoring letter case, then "*UP") or
    // the file at path (its name; files of length 0 are left out) to Files,
    // with the local paths ("Ignore" for markers) in Paths. Links are
    // followed; a folder reached a second time is left out. A start path that
    // is no folder, an item that cannot be found and a name that cannot be
    // sent end the operation.
    void GetFiles(const QString& path);

    static constexpr int MaxTreeDepth = 32;
    static constexpr int MaxTreeEntries = 100000;
    // No file the program fetches comes near this: a download that passes it is
    // a server that does not stop sending.
    static constexpr qint64 DefaultMaxDownloadBytes = qint64(256) * 1024 * 1024;

    // ----- Properties
    QString ServerAddress;
    QString ServerUserID;
    QString ServerPassword;
    QString ServerDirectory;
    QString LocalDirectory;   // ends with FileDelimiter
    // The name of the tree download's top folder inside LocalDirectory; empty: the server
    // directory's own name. A caller that made the folder itself (under a name that says the
    // download is unfinished) gives it here, and the download writes into it.
    QString TopLocalFolder;
    QStringList Files;        // the queue
    QStringList Paths;        // local paths parallel to Files (tree upload)
    ReplyLineCutter Buffer;   // control-connection bytes not yet taken as lines
    int SendBufferSize = 2048;
    int CurrentDirectoryIndex = 0;
    int CurrentFileIndex = 0;
    int FileCount = 0;
    // The files the tree download has written whole since its walk began: a file counts
    // once its data has been written and closed and the server's final reply has come.
    int FilesWritten = 0;
    // Files cut short that could not be removed when the download ended (a disk that became
    // read-only): each one's local path and the system's reason. They are not whole, and
    // whoever shows the download's result names them.
    struct CutFile {
        QString path;
        QString reason;
    };
    QList<CutFile> CutFilesLeft;
    // The server's files and folders that the tree download passed over since its walk
    // began, since their names cannot be files or folders in the local folder (a name
    // holding "\" or "/", "..", a control character, one the file system will not have):
    // each one's server path below the walk's root and the reason in words. The others
    // download all the same; whoever shows the download's result names these.
    struct PassedOverName {
        QString path;
        QString reason;
        bool folder = false;
    };
    QList<PassedOverName> PassedOver;
    // The queued names the server has confirmed deleted since the queued delete began (the
    // last ones queued, as the queue is served from its end): after a refusal part way, what
    // is gone.
    int FilesDeleted = 0;
    QString DirectoryFileList; // raw text of the last listing
    FTPDirectoryList DirList;  // the nodes of a tree walk
    bool NT = false;           // the greeting named "Microsoft"
    int DataPortStart = 30003;
    int DataPortEnd = 30100;
    int DataPort = 30003;
    int Timeout = 20000;       // milliseconds
    bool UseNameList = false;
    QString ChmodMask;
    QStringConverter::Encoding ServerTextEncoding = QStringConverter::Latin1;
    bool ShowInvisible = false;
    int CommandPort = 21;
    int PassivePort = 0;
    bool IgnoreCancel = false; // true: an end leaves both connections open
    QString VelbrookCRLF = QStringLiteral("\r\n");
    std::shared_ptr<FTPStatusClass> FTPStatusInstance;
    QString FTPSessionType;
    // Separates local path components. This platform's paths use "/".
    QString FileDelimiter = QStringLiteral("/");
    QString DeleteDirectory;
    QPointer<FTPDataSocket> DataSocket;
    QString CurrentWorkingDirectory;
    QString CurrentFTPStep;
    QPointer<FTPConnectionTimer> ConnectionTimer;
    QPointer<FTPCommandSocket> CommandSocket;
    QString ID;
    bool PassiveMode = true;
    QString FTPTransferType = QStringLiteral("I");
    qint64 RestartByteCount = 0;
    // A downloaded file that grows past this, or past the free space of its
    // disk, ends the operation with an error and is removed (a tree download's
    // too).
    qint64 MaxDownloadBytes = DefaultMaxDownloadBytes;
    // The bytes free on the disk that holds a folder; below 0 when unknown
    // (QStorageInfo unless set; tests substitute their own).
    std::function<qint64(const QString& folder)> FreeDiskBytes;

    // Makes every TCP socket of the session (tests substitute their own).
    TcpSocketFactory SocketFactory = DefaultTcpSocketFactory();
    // Joins a transfer's final reply and its data end (FTPTransferCompletion.h).
    FTPTransferCompletion Completion;
    // Receives the text of a tree walk's listing when the data connection has
    // taken it whole (the directory-tree operations set it).
    std::function<void(const QString& listing)> TreeListingHandler;

    // The server text of a line as received (ServerTextEncoding) and back.
    QString DecodeServerText(const QByteArray& bytes) const;
    QByteArray EncodeServerText(const QString& text) const;

private:
    friend class FTPCommandSocket;
    friend class FTPDataSocket;
    friend class FTPConnectionTimer;

    using StepMachine = void (FTPSessionClass::*)(const QString& line, int code);

    void initDefaults();
    void beginOperation();
    void startOwnSession(const QString& type, const QString& description,
                         const QString& firstStep = QStringLiteral("CONNECT"));
    // setUp runs once the sockets have been found active, before the first step.
    bool startOpenSession(const QString& type, const QString& description,
                          const std::function<void()>& setUp = {},
                          const QString& firstStep = QStringLiteral("START"));
    void releaseConnections();
    void handleReplyLine(const QString& line, bool fromServer);
    void dispatch(const QString& line, int code);
    void reportCommand(const QString& command, const QString& description);
    void commandSocketFailed(int code);
    void replyLineTooLong();

    // Helpers every machine shares.
    void failReply(const QString& line);
    void failUnknownStep();
    void succeedOpenOperation(const QString& message);
    void sendQuit(const QString& endMessage);
    void finishQuit();
    // changeDirectory: with a server directory, CWD to it before afterLogon.
    bool logonPrologue(const QString& line, int code, const std::function<void()>& afterLogon,
                       bool changeDirectory = true);
    bool listenForData();
    void enterActiveSetup(const QString& nextStep,
                          const QString& descriptionPrefix = QStringLiteral("Set data port to: "));
    void chooseDataSetup();
    bool passiveAccepted(const QString& line, int code);
    void activeReply(const QString& line, int code, const QString& nextStep,
                     const QString& descriptionPrefix = QStringLiteral("Set data port to: "));
    bool dataSetupSteps(const QString& line, int code, const std::function<void()>& then);
    bool dataSetupThenNext(const QString& line, int code);
    bool commonDataSetup(const QString& line, int code);
    bool openSessionDataSetup(const QString& line, int code);
    bool uploadDataSetup(const QString& line, int code, const std::function<void(const QString&)>& opened);
    void sendType();
    void transferReply(const QString& line, int code, bool upload, std::function<void()> goOn);
    std::function<void()> nextOrQuit(const QString& endMessage, const QString& loopStep);
    std::function<void()> openSuccess(const QString& message);
    void sendRenameFrom();
    void sendDelete();
    bool queuedOperationSteps(const QString& line, int code, const QString& workStep,
                              const QString& workDescription);
    void sendRenameTo(const QString& line, int code);
    bool movesData() const;
    bool prepareDownload(const QString& name);
    // step, wrapped to run only while the operation that made it still runs.
    std::function<void()> whileRunning(std::function<void()> step);

    // Pieces of the listings and tree walks (FTPSessionTrees.cpp).
    void finishOperation(bool open, const QString& message);
    void quitOrUnknownStep(bool open);
    void listingSteps(const QString& line, int code, bool open);
    void beginWalk(const QString& rootName);
    void treeListingArrived(const QString& listing);
    // A name of the working directory that the tree download cannot make locally: kept in
    // PassedOver and said in the conversation, and the walk goes on without it.
    void passOver(const QString& name, const QString& reason, bool folder);
    bool walkPrologue(const QString& line, int code, bool open);
    bool walkSteps(const QString& line, int code, bool open, std::function<void()> afterListing);
    void chooseWalkDataSetup(const QString& prefix, const QString& descriptionPrefix);
    bool walkDataSetup(const QString& line, int code, const QString& prefix, const QString& descriptionPrefix);
    FTPDirectoryClass* walkNode(const QString& line);
    QString takeWalkFile(FTPDirectoryClass* node, qint64* listedSize = nullptr);
    std::optional<QString> enterNextSubDirectory(const QString& line);
    std::optional<QString> leaveWalkDirectory(const QString& line, int code);
    bool walkBackUp(const QString& line, int code);
    bool makeLocalFolder(const QString& name, const QString& line, QString* nameRefused = nullptr);
    void treeDownloadSteps(const QString& line, int code, bool open);
    void treeDeleteSteps(const QString& line, int code, bool open);
    void treeUploadSteps(const QString& line, int code, bool open);
    bool scanLocalItem(const QString& path, bool top);
    void scanForUpload();
    void uploadEntry(const QString& line);

    // The step machines.
    void ExecuteAbortTransferSteps(const QString& line, int code);
    void ExecuteChangeDirSteps(const QString& line, int code);
    void ExecuteParentDirSteps(const QString& line, int code);
    void ExecutePutFileSteps(const QString& line, int code);
    void ExecutePutSingleFileSteps(const QString& line, int code);
    void ExecuteRestartPutSingleFileSteps(const QString& line, int code);
    void ExecuteGetFileSteps(const QString& line, int code);
    void ExecuteGetSingleFileSteps(const QString& line, int code);
    void ExecuteRestartGetSingleFileSteps(const QString& line, int code);
    void ExecuteDeleteFileSteps(const QString& line, int code);
    void ExecuteDeleteSingleFileSteps(const QString& line, int code);
    void ExecuteRemoveDirSteps(const QString& line, int code);
    void ExecuteMakeDirSteps(const QString& line, int code);
    void ExecuteRenameFileSteps(const QString& line, int code);
    void ExecuteRenameSingleFileSteps(const QString& line, int code);
    void ExecuteChmodSingleFileSteps(const QString& line, int code);
    void ExecuteGetWorkingDirSteps(const QString& line, int code);
    void ExecuteLogonSteps(const QString& line, int code);
    void ExecuteLogoffSteps(const QString& line, int code);
    void ExecuteSystemInfoSteps(const QString& line, int code);
    void ExecuteStatusSteps(const QString& line, int code);
    void ExecuteGetDirListSteps(const QString& line, int code);
    void ExecuteGetDirListImmediateSteps(const QString& line, int code);
    void ExecuteGetDirSteps(const QString& line, int code);
    void ExecuteGetDirImmediateSteps(const QString& line, int code);
    void ExecuteDeleteDirSteps(const QString& line, int code);
    void ExecuteDeleteDirImmediateSteps(const QString& line, int code);
    void ExecutePutDirSteps(const QString& line, int code);
    void ExecutePutDirImmediateSteps(const QString& line, int code);
    void singleCommandSteps(const QString& line, int code, const QString& step, int successCode,
                            const QString& successText, const QString& command,
                            const QString& description);
    void getSingleFileSteps(const QString& line, int code, bool restart);
    void putSingleFileSteps(const QString& line, int code, bool restart);
    void statusSteps(const QString& line, int code, const QString& lastStep, const QString& command,
                     const QString& description, int successCode);

    struct MachineRow
    {
        const char* type;
        bool blankFilter; // true: blank filter; false: dash filter
        StepMachine machine;
    };
    static const MachineRow s_machines[];

    ReplyBlock m_replyBlock;
    quint64 m_generation = 0; // counts operations started
    bool m_ended = false;
    bool m_inReceiveLoop = false;
    QString m_quitMessage;

    // A tree walk's own state: the local folder of each level of the branch
    // being walked (index = node depth), the node the next PWD must name, and
    // the entries its listings have added.
    QStringList m_localFolders;
    QString m_expectedNode;
    int m_walkEntries = 0;
    // The walk's root as the server names it, for the paths of the names passed over.
    QString m_walkRoot;
    // The tree upload: what each entry of Files is, kept apart from its name so
    // that a folder named "UP" or a file named "*x" is never taken for a marker;
    // the folders scanned so far (by their canonical path); whether the folder
    // being entered has just been made (a second refusal then ends the upload).
    enum class UploadEntry : quint8 { File, Folder, Up };
    std::vector<UploadEntry> m_uploadKinds;
    QSet<QString> m_scannedFolders;
    bool m_madeFolder = false;
};

// The inactivity timer: fires once after Timeout milliseconds without a
// command, a reply line or a data chunk, and ends the operation.
class FTPConnectionTimer : public QObject
{
    Q_OBJECT
public:
    explicit FTPConnectionTimer(FTPSessionClass* session);
    ~FTPConnectionTimer() override;
    void Arm(int milliseconds);
    void Stop();

    QPointer<FTPSessionClass> Session;

private:
    void Event_Action();
    // The program's precise one-shot timer: a coarse one may fire early.
    std::unique_ptr<OneShotTimer> m_timer;
};

// The control connection: cuts the server's bytes into reply lines and hands
// each to the session; a failure of the connection ends the operation.
class FTPCommandSocket : public QObject
{
    Q_OBJECT
public:
    explicit FTPCommandSocket(FTPSessionClass* session);
    ~FTPCommandSocket() override;

    void Connect(const QString& address, int port);
    void Write(const QByteArray& bytes);
    QByteArray ReadAll();
    bool IsConnected() const;
    QHostAddress LocalAddress() const;
    QHostAddress RemoteAddress() const;
    void Close();

    QPointer<FTPSessionClass> Session;
    TcpSocket* Socket;

private:
    void Event_DataAvailable();
    void Event_Error(int code);
};
