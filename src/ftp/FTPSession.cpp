// The session object, its settings, the engine that sends commands and hands
// reply lines to the step machines, the end of an operation, the starters, the
// inactivity timer and the control connection.

#include "ftp/FTPSession.h"

#include "ftp/FTPDataSocket.h"
#include "ftp/FTPPaths.h"
#include "ftp/FTPStatus.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>

namespace {

// A port of the range as first + the whole part of (a fraction in [0, 1) times
// the range's width): the last port of the range is never drawn.
int drawDataPort(int first, int last)
{
    // For 30003 to 30100 the width is 97: a fraction of 0.5 gives 48 and port 30051, and the
    // largest, 0.999999, gives 96 and port 30099. Equal ends give that one port.
    const double fraction = RandomInt(0, 999999) / 1000000.0;
    return first + int(std::floor(fraction * double(last - first)));
}

} // namespace

// ---------------------------------------------------------------------------
// The step machines by session type, with their line filter

const FTPSessionClass::MachineRow FTPSessionClass::s_machines[] = {
    {"AbortTransfer", true, &FTPSessionClass::ExecuteAbortTransferSteps},
    {"ChangeDir", true, &FTPSessionClass::ExecuteChangeDirSteps},
    {"ParentDir", true, &FTPSessionClass::ExecuteParentDirSteps},
    {"PutFile", false, &FTPSessionClass::ExecutePutFileSteps},
    {"PutSingleFile", false, &FTPSessionClass::ExecutePutSingleFileSteps},
    {"RestartPutSingleFile", false, &FTPSessionClass::ExecuteRestartPutSingleFileSteps},
    {"GetFile", true, &FTPSessionClass::ExecuteGetFileSteps},
    {"GetSingleFile", true, &FTPSessionClass::ExecuteGetSingleFileSteps},
    {"RestartGetSingleFile", true, &FTPSessionClass::ExecuteRestartGetSingleFileSteps},
    {"DeleteFile", true, &FTPSessionClass::ExecuteDeleteFileSteps},
    {"DeleteSingleFile", true, &FTPSessionClass::ExecuteDeleteSingleFileSteps},
    {"RemoveDir", true, &FTPSessionClass::ExecuteRemoveDirSteps},
    {"MakeDir", true, &FTPSessionClass::ExecuteMakeDirSteps},
    {"RenameFile", false, &FTPSessionClass::ExecuteRenameFileSteps},
    {"RenameSingleFile", true, &FTPSessionClass::ExecuteRenameSingleFileSteps},
    {"ChmodSingleFile", true, &FTPSessionClass::ExecuteChmodSingleFileSteps},
    {"GetWorkingDir", false, &FTPSessionClass::ExecuteGetWorkingDirSteps},
    {"Logon", false, &FTPSessionClass::ExecuteLogonSteps},
    {"Logoff", false, &FTPSessionClass::ExecuteLogoffSteps},
    {"GetSystemInfo", false, &FTPSessionClass::ExecuteSystemInfoSteps},
    {"GetStatus", false, &FTPSessionClass::ExecuteStatusSteps},
    {"GetDirList", false, &FTPSessionClass::ExecuteGetDirListSteps},
    {"GetDirListImmediate", false, &FTPSessionClass::ExecuteGetDirListImmediateSteps},
    {"GetDir", false, &FTPSessionClass::ExecuteGetDirSteps},
    {"GetDirImmediate", false, &FTPSessionClass::ExecuteGetDirImmediateSteps},
    {"DeleteDir", false, &FTPSessionClass::ExecuteDeleteDirSteps},
    {"DeleteDirImmediate", false, &FTPSessionClass::ExecuteDeleteDirImmediateSteps},
    {"PutDir", false, &FTPSessionClass::ExecutePutDirSteps},
    {"PutDirImmediate", false, &FTPSessionClass::ExecutePutDirImmediateSteps},
};

// ---------------------------------------------------------------------------
// Construction and settings

FTPSessionClass::FTPSessionClass(QObject* parent)
    : QObject(parent)
{
    initDefaults();
}

FTPSessionClass::FTPSessionClass(const QString& id, QObject* parent)
    : QObject(parent)
{
    initDefaults();
    ID = id;
}

FTPSessionClass::~FTPSessionClass()
{
    // The control socket is made as a child of the session and would otherwise be deleted by
    // QObject's destructor, when the session's own members are already gone.
    delete CommandSocket.data();
    delete DataSocket.data();
}

void FTPSessionClass::initDefaults()
{
    DataPortStart = 30003;
    DataPortEnd = 30100;
    DataPort = drawDataPort(DataPortStart, DataPortEnd);
    ConnectionTimer = new FTPConnectionTimer(this);
    FTPStatusInstance = std::make_shared<FTPStatusClass>(this);
    // Asks whether the data socket's file arrived complete. A cut file must reach EndFTPSession
    // without DownloadWhole being called first, and false tells the caller that the operation is
    // already over. Without a data socket there is nothing to check and the answer is true.
    Completion.Whole = [this] {
        if (!DataSocket)
            return true;
        // A file shorter than its listing said was cut, whatever the server replied: it
        // ends the operation and is removed with the operation's end.
        if (const QString cut = DataSocket->CutShortText(); !cut.isEmpty()) {
            EndFTPSession(cut);
            return false;
        }
        DataSocket->DownloadWhole();
        return true;
    };
    // A result of -1 means that the free space is not known, which callers must keep apart from a
    // full disk.
    FreeDiskBytes = [](const QString& folder) {
        const QStorageInfo storage(folder);
        return storage.isValid() ? storage.bytesAvailable() : qint64(-1);
    };
}

void FTPSessionClass::SetLoginInfo(const QString& address, const QString& user, const QString& password)
{
    ServerAddress = address;
    ServerUserID = user;
    ServerPassword = password;
}

void FTPSessionClass::AddFileName(const QString& name)
{
    Files.append(name);
}

// Takes names from the end of the list, so they come out in the reverse of the order in which
// AddFileName put them in. An empty text marks the end of the list.
QString FTPSessionClass::GetNextFileName()
{
    return Files.isEmpty() ? QString() : Files.takeLast();
}

// Gives the index of the last name rather than the number of names: 2 for three names and -1 for
// an empty list.
int FTPSessionClass::GetFileCount() const
{
    return int(Files.size()) - 1;
}

void FTPSessionClass::SetLocalDirectoryPathName(const QString& path)
{
    LocalDirectory = path;
}

QString FTPSessionClass::GetLocalDirectoryPathName() const
{
    return LocalDirectory;
}

void FTPSessionClass::SetServerDirectoryPathName(const QString& path)
{
    ServerDirectory = path;
}

QString FTPSessionClass::GetServerDirectoryPathName() const
{
    return ServerDirectory;
}

// Kept in milliseconds, the unit Arm takes. A running timer is not touched; the new limit applies
// from the next ResetConnectionTimer.
void FTPSessionClass::SetTimeoutSeconds(int seconds)
{
    Timeout = seconds * 1000;
}

void FTPSessionClass::SetStatusReporting(bool on)
{
    if (on)
        FTPStatusInstance = std::make_shared<FTPStatusClass>(this);
}

// A null object is allowed and silences the reports, since each place that reports tests for it.
// The object needs its link back to this session, which reportCommand sets again before each
// report.
void FTPSessionClass::SetStatusObject(std::shared_ptr<FTPStatusClass> status)
{
    FTPStatusInstance = std::move(status);
    if (FTPStatusInstance)
        FTPStatusInstance->Session = this;
}

void FTPSessionClass::SetServerEncoding(QStringConverter::Encoding encoding)
{
    ServerTextEncoding = encoding;
}

// Takes a folder or a file as the local side of a transfer. With "/" as delimiter, the folder
// "/a/b" becomes "/a/b/", while the file "/a/b.txt" sets the folder "/a/" and adds "b.txt" to the
// names.
void FTPSessionClass::SetLocalFolderItem(const QFileInfo& item)
{
    QString path = item.absoluteFilePath();
    // Without the delimiter at its end, GetDirFromPath would cut the folder's own name off and
    // leave its parent.
    if (item.isDir() && !path.endsWith(FileDelimiter))
        path += FileDelimiter;
    LocalDirectory = GetDirFromPath(path);
    if (!item.isDir())
        AddFileName(item.fileName());
}

void FTPSessionClass::SetDataPortRange(int first, int last)
{
    DataPortStart = first;
    DataPortEnd = last;
    DataPort = drawDataPort(first, last);
}

// Unlike the random draw, stepping does reach the last port of the range: after 30100 comes 30003
// again in the default range.
void FTPSessionClass::NextDataPort()
{
    ++DataPort;
    if (DataPort > DataPortEnd)
        DataPort = DataPortStart;
}

QString FTPSessionClass::GetDirFromPath(const QString& path) const
{
    // The leading :: is needed because this method hides the free function of the same name.
    return ::GetDirFromPath(path, FileDelimiter);
}

// A new decoder for each text keeps a character left incomplete at the end of one line from
// spilling into the next. EncodeServerText likewise starts afresh each time.
QString FTPSessionClass::DecodeServerText(const QByteArray& bytes) const
{
    QStringDecoder decoder(ServerTextEncoding);
    return decoder.decode(bytes);
}

QByteArray FTPSessionClass::EncodeServerText(const QString& text) const
{
    QStringEncoder encoder(ServerTextEncoding);
    return encoder.encode(text);
}

// ---------------------------------------------------------------------------
// Data ports

QString FTPSessionClass::BuildPortString() const
{
    // The result is empty both without a control connection and when its local address has no IPv4
    // form; enterActiveSetup ends the operation on either.
    if (!CommandSocket)
        return {};
    return PortArgument(CommandSocket->LocalAddress(), DataPort).value_or(QString());
}

bool FTPSessionClass::CalcSetPassivePort(const QString& line)
{
    const qint64 port = CalculatePassivePort(line);
    // Checked while the value is still 64 bits wide, so the cast to int below cannot change it. On
    // false the data socket has not been touched.
    if (!IsUsablePort(port))
        return false;
    SetPassivePort(int(port));
    return true;
}

void FTPSessionClass::SetPassivePort(int port)
{
    if (!DataSocket || !CommandSocket)
        return;
    // The host is the one the control connection reached, and only the port comes from the reply,
    // so a reply cannot send the data connection to another machine.
    DataSocket->SetAddress(CommandSocket->RemoteAddress().toString());
    DataSocket->SetPort(port);
    DataSocket->Connect();
}

void FTPSessionClass::DeleteLocalFile(const QString& name)
{
    // An empty LocalDirectory has to stop here, because QDir would take it as the program's
    // current directory. A name that could lead out of the folder is passed over as well.
    if (CheckServerName(name) != ServerNameUse::Take || LocalDirectory.isEmpty())
        return;
    const QString path = QDir(LocalDirectory).filePath(name);
    const QFileInfo info(path);
    // exists() follows links and says no when the target is gone, so a dangling link needs the
    // second test. Removing a link leaves its target alone.
    if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

// Listens on DataPort before PORT goes out, so the server can never connect
// before we accept. Only the control connection's server may connect.
bool FTPSessionClass::listenForData()
{
    // A false result from this method means that the operation has been ended here, so the caller
    // only has to return.
    if (!DataSocket || !CommandSocket) {
        EndFTPSession(QStringLiteral("Data Socket is no longer active."));
        return false;
    }
    bool isV4 = false;
    const quint32 local = CommandSocket->LocalAddress().toIPv4Address(&isV4);
    DataSocket->SetAddress(isV4 ? QHostAddress(local).toString() : QString());
    DataSocket->SetPort(DataPort);
    if (!DataSocket->Listen(CommandSocket->RemoteAddress())) {
        EndFTPSession(QStringLiteral("Error: ") + QString::number(DataSocket->LastErrorCode()));
        return false;
    }
    return true;
}

// BuildPortString, the listening socket and the description all read DataPort, so it must not
// change between these steps, or the server would be told a port nobody listens on.
void FTPSessionClass::enterActiveSetup(const QString& nextStep, const QString& descriptionPrefix)
{
    const QString argument = BuildPortString();
    if (argument.isEmpty()) {
        EndFTPSession(FTPTexts::NoIPv4);
        return;
    }
    if (!listenForData())
        return;
    NextFTPStep(nextStep, QStringLiteral("PORT ") + argument, descriptionPrefix + QString::number(DataPort));
}

// Types that are not listed count as moving data, so a new operation without a transfer has to be
// added here.
bool FTPSessionClass::movesData() const
{
    static const char* const noData[] = {"DeleteFile", "DeleteSingleFile", "RenameFile",
                                         "RenameSingleFile", "GetStatus", "GetSystemInfo"};
    for (const char* type : noData)
        if (CiEquals(FTPSessionType, QLatin1String(type)))
            return false;
    return true;
}

// Removes an earlier local file of this name before the data socket is given the name. The removal
// happens even when the result is false for want of a data socket.
bool FTPSessionClass::prepareDownload(const QString& name)
{
    DeleteLocalFile(name);
    return DataSocket && DataSocket->PutFileName(name);
}

// ---------------------------------------------------------------------------
// The engine

void FTPSessionClass::NextFTPStep(const QString& step, const QString& command, const QString& description)
{
    ResetConnectionTimer();
    // Set before anything is sent or handled, because the step machine reads a reply against the
    // current step.
    CurrentFTPStep = step;
    // The made-up reply runs the step machine inside this call, so steps can nest and the
    // operation may be over when it returns. The description of such a step is not reported.
    if (CiEquals(command, QStringLiteral("NOOP"))) {
        // A step without server traffic: its reply is made up and handled now.
        // Text still waiting in Buffer stays there for the receive loop.
        handleReplyLine(FTPTexts::SyntheticNoop, false);
        return;
    }
    if (HasLineBreakOrNul(command)) {
        // A line break inside an argument would smuggle a second command in.
        EndFTPSession(FTPTexts::BadArgument);
        return;
    }
    // This word puts a real NOOP on the wire, since a plain one is answered above without traffic.
    // The status object is shown the word FORCENOOP itself.
    if (CiEquals(command, QStringLiteral("FORCENOOP"))) {
        if (CommandSocket)
            CommandSocket->Write(EncodeServerText(QStringLiteral("NOOP") + VelbrookCRLF));
    } else if (!command.isEmpty() && CommandSocket) {
        CommandSocket->Write(EncodeServerText(command + VelbrookCRLF));
    }
    // An empty command sends nothing but is still reported; startOwnSession uses this for its
    // first step, which waits for the server's greeting.
    reportCommand(command, description);
}

void FTPSessionClass::reportCommand(const QString& command, const QString& description)
{
    // The copy keeps the status object alive through both calls, even if its own callback gives
    // the session another one.
    const std::shared_ptr<FTPStatusClass> status = FTPStatusInstance;
    if (!status)
        return;
    status->Session = this;
    // The password never leaves the session.
    status->Response_FTP(CiContains(command, QStringLiteral("PASS")) ? QStringLiteral("PASS") : command);
    status->Status_FTP(description);
}

// Handles at most one line per call; the receive loop in FTPCommandSocket calls it for each
// complete line. The timer starts anew because a line from the server counts as activity.
void FTPSessionClass::ParseCommandBuffer()
{
    ResetConnectionTimer();
    const std::optional<QByteArray> line = Buffer.TakeLine();
    if (!line)
        return;
    handleReplyLine(DecodeServerText(*line), true);
}

// Feeds a bare code to the step machine, with no line from the server and nothing shown to the
// status object.
void FTPSessionClass::ParseCommandBuffer(int code)
{
    ResetConnectionTimer();
    if (m_ended)
        return;
    // The first character is not a blank and the fourth is, so this text passes both filters and
    // the machine sees the code whatever its row says.
    dispatch(QStringLiteral("x     "), code);
}

// Every line is shown; only a line of a running operation that is not inside a
// multi-line reply reaches the step machine.
void FTPSessionClass::handleReplyLine(const QString& line, bool fromServer)
{
    // Made-up lines go round the reply block, so they are neither held back by an open one nor
    // able to close it. Server lines are passed to it even after the operation's end, which keeps
    // it in step with the connection.
    const bool admitted = fromServer ? m_replyBlock.Admit(line) : true;
    if (const std::shared_ptr<FTPStatusClass> status = FTPStatusInstance)
        status->Response_FTP(line);
    // Read after the report, because the status object's callback may have ended the operation.
    if (m_ended || !admitted)
        return;
    dispatch(line, ReplyCode(line));
}

// Finds the machine by the session type, ignoring letter case, and calls it only if the line
// passes that row's filter. A type without a row ignores the line.
void FTPSessionClass::dispatch(const QString& line, int code)
{
    for (const MachineRow& row : s_machines) {
        if (!CiEquals(FTPSessionType, QLatin1String(row.type)))
            continue;
        const bool act = row.blankFilter ? PassesBlankFilter(line) : PassesDashFilter(line);
        if (act)
            (this->*row.machine)(line, code);
        // Leaves the loop at once: the machine may have started another operation, and a further
        // comparison would then hand this old line to the new type.
        return;
    }
}

void FTPSessionClass::ResetConnectionTimer()
{
    // No timer exists between the end of one operation and the start of the next, so late replies
    // do not set one running.
    if (ConnectionTimer)
        ConnectionTimer->Arm(Timeout);
}

// Ends the operation with a message for the first thing found missing. It therefore has to follow
// beginOperation, since EndFTPSession says nothing while the last operation still counts as ended.
bool FTPSessionClass::SocketsActive()
{
    if (!DataSocket) {
        EndFTPSession(QStringLiteral("Data Socket is no longer active."));
        return false;
    }
    if (!CommandSocket) {
        EndFTPSession(QStringLiteral("Command Socket is no longer active."));
        return false;
    }
    if (!CommandSocket->IsConnected()) {
        EndFTPSession(QStringLiteral("Connection Lost."));
        return false;
    }
    return true;
}

bool FTPSessionClass::SuccessfulMessage(const QString& message)
{
    return IsFTPEndMessage(message);
}

// Ends the running operation once: a second end of the same operation (a late
// reply, a socket error after the end) is ignored. The operation is marked
// ended and its timer stopped before the report, so whatever the status object
// does in its callback (Logoff, another operation) starts from a finished one.
// The connections are closed afterwards unless IgnoreCancel is set, or an
// operation begun inside the report is still running on them.
void FTPSessionClass::EndFTPSession(const QString& message)
{
    if (m_ended)
        return;
    m_ended = true;
    // beginOperation raises this count, so a changed value after the report shows that the
    // callback has begun another operation.
    const quint64 generation = m_generation;
    // The timer may be the caller, through Event_Action, so it is stopped now and deleted later.
    if (ConnectionTimer) {
        ConnectionTimer->Stop();
        ConnectionTimer->deleteLater();
        ConnectionTimer = nullptr;
    }
    Completion.Reset();
    if (DataSocket) {
        DataSocket->CloseLocalFiles();
        // However the operation ends, a file whose transfer was not confirmed whole does not
        // stay under its name, where it would be taken for the whole file.
        DataSocket->DiscardPartialDownload();
    }

    // The callback may delete the session, so this pointer is tested before a member is read
    // again.
    QPointer<FTPSessionClass> self(this);
    const std::shared_ptr<FTPStatusClass> status = FTPStatusInstance;
    if (status && !message.isEmpty()) {
        if (SuccessfulMessage(message))
            status->Successful_FTP(message);
        else
            status->Error_FTP(message);
    }
    if (!self)
        return;
    if (m_generation != generation && !m_ended)
        return;
    // Logon, Logoff and startOpenSession set IgnoreCancel, so their connections stay open here
    // even after an error. The other own-session operations clear it and are closed.
    if (!IgnoreCancel)
        releaseConnections();
}

void FTPSessionClass::releaseConnections()
{
    // The member is cleared before Close, so anything the closing sets off finds a session that no
    // longer knows this socket. Deletion waits because this may run inside one of the socket's own
    // signals.
    if (CommandSocket) {
        FTPCommandSocket* socket = CommandSocket;
        CommandSocket = nullptr;
        socket->Close();
        socket->deleteLater();
    }
    if (DataSocket) {
        FTPDataSocket* socket = DataSocket;
        DataSocket = nullptr;
        socket->Close();
        socket->deleteLater();
    }
}

void FTPSessionClass::commandSocketFailed(int code)
{
    // Once QUIT is the current step, other socket errors are passed over without a report. If no
    // answer comes at all, the inactivity timer still ends the operation.
    if (CiEquals(CurrentFTPStep, QStringLiteral("QUIT"))) {
        // The server may close instead of answering QUIT: that is its answer.
        if (code == TcpError::PeerClosed && !m_ended && !m_quitMessage.isEmpty())
            finishQuit();
        return;
    }
    EndFTPSession(QStringLiteral("Error: ") + QString::number(code));
}

void FTPSessionClass::replyLineTooLong()
{
    EndFTPSession(FTPTexts::LineTooLong);
}

// ---------------------------------------------------------------------------
// Pieces every step machine shares

void FTPSessionClass::failReply(const QString& line)
{
    // Joins the failing line, a CR and whatever has been received but not yet taken as lines.
    // Pending only copies, so the buffer keeps those bytes.
    EndFTPSession(QStringLiteral("Error: ") + line + QChar(u'\r') + DecodeServerText(Buffer.Pending()));
}

void FTPSessionClass::failUnknownStep()
{
    EndFTPSession(QStringLiteral("Unknown error during (") + CurrentFTPStep + QStringLiteral(")."));
}

// The end of an operation on a logged-on session: reported straight to the
// status object; nothing is closed.
void FTPSessionClass::succeedOpenOperation(const QString& message)
{
    // Unlike EndFTPSession, this neither looks the message up among the end messages nor touches
    // the data socket and its local files. The report comes last, because its callback may start
    // the next operation.
    if (m_ended)
        return;
    m_ended = true;
    if (ConnectionTimer) {
        ConnectionTimer->Stop();
        ConnectionTimer->deleteLater();
        ConnectionTimer = nullptr;
    }
    Completion.Reset();
    if (const std::shared_ptr<FTPStatusClass> status = FTPStatusInstance)
        status->Successful_FTP(message);
}

void FTPSessionClass::sendQuit(const QString& endMessage)
{
    // Stored before QUIT goes out, because commandSocketFailed takes a closing server as the
    // answer only when an end message is there.
    m_quitMessage = endMessage;
    NextFTPStep(QStringLiteral("QUIT"), QStringLiteral("QUIT"), QStringLiteral("FTP Session Complete."));
}

// Whatever answers QUIT (a reply of any code, or the server closing) ends the
// operation with its end message.
void FTPSessionClass::finishQuit()
{
    if (CommandSocket)
        Buffer.Append(CommandSocket->ReadAll());
    // Type and generation are noted before the report, whose callback may start another operation.
    // Logoff runs with IgnoreCancel set, so EndFTPSession leaves the connections open and they are
    // closed here, unless the session is gone or a new operation has begun.
    const bool logoff = CiEquals(FTPSessionType, QStringLiteral("Logoff"));
    const quint64 generation = m_generation;
    QPointer<FTPSessionClass> self(this);
    EndFTPSession(m_quitMessage);
    // Logging off leaves nothing open behind it.
    if (self && logoff && generation == m_generation)
        releaseConnections();
}

// The log-on of every own-session machine: the greeting, USER, PASS and, with a
// server directory and changeDirectory, CWD. afterLogon runs the machine's own
// first step. False when the step is not one of these.
bool FTPSessionClass::logonPrologue(const QString& line, int code, const std::function<void()>& afterLogon,
                                    bool changeDirectory)
{
    // This is a reference to CurrentFTPStep, which NextFTPStep overwrites. Each branch therefore
    // returns straight away, so that no later comparison sees the new step with the old line.
    const QString& step = CurrentFTPStep;
    if (CiEquals(step, QStringLiteral("CONNECT"))) {
        if (code == 220 || code == 530) {
            // startOwnSession has set NT to false, so a greeting without this word leaves it off.
            if (CiContains(line, QStringLiteral("Microsoft")))
                NT = true;
            NextFTPStep(QStringLiteral("USER"), QStringLiteral("USER ") + ServerUserID, QStringLiteral("Send UserID"));
        } else {
            failReply(line);
        }
        return true;
    }
    if (CiEquals(step, QStringLiteral("USER"))) {
        if (code == 331)
            NextFTPStep(QStringLiteral("PASS"), QStringLiteral("PASS ") + ServerPassword, QStringLiteral("Send Password"));
        else
            failReply(line);
        return true;
    }
    // Without a server directory no CWD is sent and the machine's first step runs in the directory
    // the log-on led to.
    if (CiEquals(step, QStringLiteral("PASS"))) {
        if (code != 230)
            failReply(line);
        else if (!changeDirectory || GetServerDirectoryPathName().isEmpty())
            afterLogon();
        else
            NextFTPStep(QStringLiteral("CWD"), QStringLiteral("CWD ") + ServerDirectory,
                        QStringLiteral("Change directory to: ") + ServerDirectory);
        return true;
    }
    // With changeDirectory off, a step named CWD is not handled here, and false hands it back to
    // the calling machine.
    if (changeDirectory && CiEquals(step, QStringLiteral("CWD"))) {
        if (code == 250)
            afterLogon();
        else
            failReply(line);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Starting operations

void FTPSessionClass::beginOperation()
{
    // Besides marking a new run, this opens the way for replies: while m_ended is true,
    // handleReplyLine shows lines but passes none to a machine. It has to come before the first
    // NextFTPStep.
    ++m_generation;
    m_ended = false;
    Completion.Reset();
    m_replyBlock.Reset();
    m_quitMessage.clear();
    // Every operation is timed; the end of the last one took its timer away.
    if (!ConnectionTimer)
        ConnectionTimer = new FTPConnectionTimer(this);
}

// Starts an operation on new connections of its own, dropping those the session still holds. The
// machine's first action comes with the server's greeting, not within this call's NextFTPStep,
// whose command is empty.
void FTPSessionClass::startOwnSession(const QString& type, const QString& description, const QString& firstStep)
{
    const bool logon = type == QStringLiteral("Logon");
    FTPSessionType = type;
    NT = false;
    if (!logon)
        IgnoreCancel = false;
    beginOperation();
    NextFTPStep(firstStep, QString(), description);
    // Text left over from the old connection must not be read as the new server's greeting.
    Buffer.Clear();
    ResetConnectionTimer();
    // After this, late signals from the old control socket no longer match CommandSocket and are
    // ignored.
    releaseConnections();
    DataSocket = new FTPDataSocket(this);
    CommandSocket = new FTPCommandSocket(this);
    if (logon)
        IgnoreCancel = true;
    // Connecting comes last, so that even an error reported at once finds the step, the empty
    // buffer and both sockets in place.
    CommandSocket->Connect(ServerAddress, CommandPort);
}

// Starts an operation on the connections of a logged-on session. The result is false when they are
// gone, which has then already been reported.
bool FTPSessionClass::startOpenSession(const QString& type, const QString& description,
                                       const std::function<void()>& setUp, const QString& firstStep)
{
    beginOperation();
    if (!SocketsActive())
        return false;
    FTPSessionType = type;
    NT = false;
    IgnoreCancel = true;
    // Has to run before NextFTPStep, because the NOOP there calls the step machine at once and the
    // machine may need what is set up here.
    if (setUp)
        setUp();
    // Replies left from the previous operation would otherwise be taken as answers to this one.
    Buffer.Clear();
    // The machine's first step gets the made-up "200 NOOP command successful." and so sees code
    // 200, without waiting for the server.
    NextFTPStep(firstStep, QStringLiteral("NOOP"), description);
    ResetConnectionTimer();
    // True says that the operation was started; its first step may already have ended it.
    return true;
}

void FTPSessionClass::StartDeleteFile()
{
    // Cleared first, because startOwnSession already reports to the status object.
    FilesDeleted = 0;
    startOwnSession(QStringLiteral("DeleteFile"), QStringLiteral("Start Delete File Sequence"));
}

void FTPSessionClass::StartGetFile()
{
    startOwnSession(QStringLiteral("GetFile"), QStringLiteral("Start Get File Sequence"));
}

void FTPSessionClass::StartPutFile()
{
    Paths.clear();
    startOwnSession(QStringLiteral("PutFile"), QStringLiteral("Start Put File Sequence"));
}

void FTPSessionClass::StartRenameFile()
{
    Paths.clear();
    startOwnSession(QStringLiteral("RenameFile"), QStringLiteral("Start Rename File Sequence"));
}

void FTPSessionClass::Logon()
{
    startOwnSession(QStringLiteral("Logon"), QStringLiteral("Send Logon Command"));
}

void FTPSessionClass::Logoff()
{
    beginOperation();
    if (!SocketsActive())
        return;
    FTPSessionType = QStringLiteral("Logoff");
    NT = false;
    IgnoreCancel = true;
    Buffer.Clear();
    // Set after beginOperation, which clears it, and before QUIT, whose answer ends the operation
    // with this text.
    m_quitMessage = QStringLiteral("Logoff Complete.");
    NextFTPStep(QStringLiteral("QUIT"), QStringLiteral("QUIT"), QStringLiteral("Send Logoff Command"));
}

// Like the starters after it, this needs a session that is logged on: without both sockets and a
// live connection the operation ends at once with an error report.
void FTPSessionClass::ChangeDir()
{
    startOpenSession(QStringLiteral("ChangeDir"), QStringLiteral("Send Change Directory Command"));
}

void FTPSessionClass::ChmodSingleFile()
{
    startOpenSession(QStringLiteral("ChmodSingleFile"), QStringLiteral("Send Change Mode Command"));
}

void FTPSessionClass::DeleteSingleFile()
{
    startOpenSession(QStringLiteral("DeleteSingleFile"), QStringLiteral("Send Delete Single File Command"));
}

void FTPSessionClass::GetWorkingDir()
{
    startOpenSession(QStringLiteral("GetWorkingDir"), QStringLiteral("Send Get Working Directory Command"));
}

void FTPSessionClass::MakeDir()
{
    startOpenSession(QStringLiteral("MakeDir"), QStringLiteral("Send Make Directory Command"));
}

void FTPSessionClass::RemoveDir()
{
    startOpenSession(QStringLiteral("RemoveDir"), QStringLiteral("Send Remove Directory Command"));
}

void FTPSessionClass::ParentDir()
{
    startOpenSession(QStringLiteral("ParentDir"), QStringLiteral("Send Parent Directory Command"));
}

void FTPSessionClass::GetStatus()
{
    startOpenSession(QStringLiteral("GetStatus"), QStringLiteral("Send Status Command"));
}

void FTPSessionClass::GetSystemInfo()
{
    startOpenSession(QStringLiteral("GetSystemInfo"), QStringLiteral("Send System Command"));
}

void FTPSessionClass::AbortTransfer()
{
    startOpenSession(QStringLiteral("AbortTransfer"), QStringLiteral("Send Abort Command"));
}

void FTPSessionClass::GetSingleFile()
{
    startOpenSession(QStringLiteral("GetSingleFile"), QStringLiteral("Send Get Single File Command"));
}

void FTPSessionClass::RestartGetSingleFile()
{
    startOpenSession(QStringLiteral("RestartGetSingleFile"), QStringLiteral("Send Restart Get Single File Command"));
}

void FTPSessionClass::PutSingleFile()
{
    startOpenSession(QStringLiteral("PutSingleFile"), QStringLiteral("Send Put Single File Command"));
}

void FTPSessionClass::RestartPutSingleFile()
{
    // The offset comes from this run's SIZE reply or is 0, never from an
    // earlier operation.
    RestartByteCount = 0;
    startOpenSession(QStringLiteral("RestartPutSingleFile"), QStringLiteral("Send Restart Put Single File Command"));
}

void FTPSessionClass::RenameSingleFile()
{
    startOpenSession(QStringLiteral("RenameSingleFile"), QStringLiteral("Send Rename Single File Command"));
}

// ---------------------------------------------------------------------------
// The inactivity timer

FTPConnectionTimer::FTPConnectionTimer(FTPSessionClass* session)
    : QObject(session)
    , Session(session)
    , m_timer(NewOneShotTimer())
{
    m_timer->Timeout = [this] { Event_Action(); };
}

FTPConnectionTimer::~FTPConnectionTimer() = default;

// Reached through ResetConnectionTimer at each step and each line taken, so the limit measures
// silence and not the length of the whole operation.
void FTPConnectionTimer::Arm(int milliseconds)
{
    m_timer->start(milliseconds);
}

void FTPConnectionTimer::Stop()
{
    m_timer->stop();
}

void FTPConnectionTimer::Event_Action()
{
    m_timer->stop();
    if (Session)
        Session->EndFTPSession(FTPTexts::TimedOut);
}

// ---------------------------------------------------------------------------
// The control connection

FTPCommandSocket::FTPCommandSocket(FTPSessionClass* session)
    : QObject(session)
    , Session(session)
    , Socket(session->SocketFactory(this))
{
    // Both handlers compare this object with the session's CommandSocket, so signals of a
    // connection the session has let go have no effect.
    connect(Socket, &TcpSocket::DataAvailable, this, &FTPCommandSocket::Event_DataAvailable);
    connect(Socket, &TcpSocket::Error, this, &FTPCommandSocket::Event_Error);
}

FTPCommandSocket::~FTPCommandSocket() = default;

void FTPCommandSocket::Connect(const QString& address, int port)
{
    Socket->Address = address;
    // The cast keeps only the low 16 bits, so the port has to lie within 0 to 65535.
    Socket->Port = quint16(port);
    Socket->Connect();
}

void FTPCommandSocket::Write(const QByteArray& bytes)
{
    Socket->Write(bytes);
}

QByteArray FTPCommandSocket::ReadAll()
{
    return Socket->ReadAll();
}

bool FTPCommandSocket::IsConnected() const
{
    return Socket->IsConnected();
}

QHostAddress FTPCommandSocket::LocalAddress() const
{
    return Socket->LocalAddress();
}

QHostAddress FTPCommandSocket::RemoteAddress() const
{
    return Socket->RemoteAddress();
}

void FTPCommandSocket::Close()
{
    // The signals are cut first, so that closing on our side does not come back to the session as
    // an error or as new data.
    Socket->disconnect(this);
    Socket->Close();
}

// Hands every complete reply line on, in order, one per step-machine call. The
// loop never re-enters: bytes that arrive while it runs (a poll inside a step)
// are appended and taken by the running loop. It stops when the operation has
// let this connection go.
void FTPCommandSocket::Event_DataAvailable()
{
    FTPSessionClass* session = Session;
    if (!session || session->CommandSocket != this)
        return;
    session->Buffer.Append(Socket->ReadAll());
    if (session->m_inReceiveLoop)
        return;
    // A step or a status callback may delete the session while the loop runs, so each pass tests
    // this pointer first.
    QPointer<FTPSessionClass> guard(session);
    session->m_inReceiveLoop = true;
    for (;;) {
        if (!guard || guard->CommandSocket != this)
            break;
        if (!session->Buffer.HasLine()) {
            // HasLine may have dropped an over-long line without finding a complete one, so the
            // flag is checked here as well.
            if (session->Buffer.TakeOverflow())
                session->replyLineTooLong();
            break;
        }
        // Here a complete line follows one that was dropped. The overflow is reported first, and
        // going round again checks whether the session still holds this connection before the line
        // is taken.
        if (session->Buffer.TakeOverflow()) {
            session->replyLineTooLong();
            continue;
        }
        session->ParseCommandBuffer();
    }
    // The flag belongs to the session and not to this socket, so it is cleared even when the
    // session has moved on to another connection; left set, it would keep the lines of that one
    // from being handled.
    if (guard)
        guard->m_inReceiveLoop = false;
}

void FTPCommandSocket::Event_Error(int code)
{
    if (Session && Session->CommandSocket == this)
        Session->commandSocketFailed(code);
}
