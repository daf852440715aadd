#include "ftp/FTPDataSocket.h"

#include "ftp/FTPPaths.h"
#include "ftp/FTPSession.h"
#include "ftp/FTPStatus.h"
#include "platform/core/TcpSocket.h"
#include "platform/core/Text.h"

#include <QDebug>
#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <limits>
#include <sys/stat.h>
#include <utility>

namespace {

// What the connection carries, by the session's type.
enum class Carries {
    Nothing,
    File,         // a download into the local folder
    TreeTransfer, // a tree download: its listings (FileList set) and its files
    OwnListing,   // the session's own listing, kept as text
    TreeListing,  // a tree delete's listing
    Upload,       // a file sent from LocalDirectory + FileName
    TreeUpload,   // a file sent from Paths[CurrentFileIndex]
    Abort,        // a transfer being abandoned
};

Carries carriesFor(const QString& type)
{
    static const struct
    {
        const char* type;
        Carries carries;
    } table[] = {
        {"GetFile", Carries::File},
        {"GetSingleFile", Carries::File},
        {"RestartGetSingleFile", Carries::File},
        {"GetDir", Carries::TreeTransfer},
        {"GetDirImmediate", Carries::TreeTransfer},
        {"GetDirList", Carries::OwnListing},
        {"GetDirListImmediate", Carries::OwnListing},
        {"DeleteDir", Carries::TreeListing},
        {"DeleteDirImmediate", Carries::TreeListing},
        {"PutFile", Carries::Upload},
        {"PutSingleFile", Carries::Upload},
        {"RestartPutSingleFile", Carries::Upload},
        {"PutDir", Carries::TreeUpload},
        {"PutDirImmediate", Carries::TreeUpload},
        {"AbortTransfer", Carries::Abort},
    };
    for (const auto& row : table)
        if (CiEquals(type, QLatin1String(row.type)))
            return row.carries;
    return Carries::Nothing;
}

bool isUpload(Carries c)
{
    return c == Carries::Upload || c == Carries::TreeUpload;
}

QString codeText(int code)
{
    return QString::number(code);
}

} // namespace

FTPDataSocket::FTPDataSocket(FTPSessionClass* session)
    : QObject(session)
    , Session(session)
    , Socket(session->SocketFactory(this))
{
    connect(Socket, &TcpSocket::Connected, this, &FTPDataSocket::Event_Connected);
    connect(Socket, &TcpSocket::DataAvailable, this, &FTPDataSocket::Event_DataAvailable);
    connect(Socket, &TcpSocket::SendComplete, this, &FTPDataSocket::Event_SendComplete);
    connect(Socket, &TcpSocket::Error, this, &FTPDataSocket::Event_Error);
    connect(Socket, &TcpSocket::Closed, this, &FTPDataSocket::Event_Closed);
}

FTPDataSocket::~FTPDataSocket()
{
    CloseLocalFiles();
}

// ---------------------------------------------------------------------------
// What the step machines call

void FTPDataSocket::SetAddress(const QString& address)
{
    Socket->Address = address;
}

void FTPDataSocket::SetPort(int port)
{
    Socket->Port = quint16(port);
}

void FTPDataSocket::Connect()
{
    FileData.clear();
    Socket->Connect();
}

bool FTPDataSocket::Listen(const QHostAddress& acceptFrom)
{
    FileData.clear();
    return Socket->Listen(acceptFrom);
}

void FTPDataSocket::Poll()
{
    Socket->Poll();
}

void FTPDataSocket::Close()
{
    CloseLocalFiles();
    Socket->Close();
}

bool FTPDataSocket::IsConnected() const
{
    return Socket->IsConnected();
}

int FTPDataSocket::LastErrorCode() const
{
    return Socket->LastErrorCode();
}

void FTPDataSocket::endWith(const QString& text)
{
    if (Session)
        Session->EndFTPSession(text);
}

bool FTPDataSocket::PutFileName(const QString& name, QString* nameRefused)
{
    FileName = name;
    m_received = 0;
    m_expected = -1;
    if (!Session)
        return false;
    const QString type = Session->GetFTPSessionType();
    const Carries carries = carriesFor(type);
    m_sendAllowed = m_sending = m_sendDone = false;

    if (carries == Carries::File || carries == Carries::TreeTransfer) {
        // The name becomes a file inside the local folder, never a path.
        const QString folder = Session->GetLocalDirectoryPathName();
        if (CheckServerName(name) != ServerNameUse::Take) {
            const QString reason = ServerNameProblem(name);
            if (nameRefused) {
                *nameRefused = reason;
                return false;
            }
            endWith(FTPTexts::WritingLocalFile + ShownText(name) + QStringLiteral(" (") + reason + QLatin1Char(')'));
            return false;
        }
        if (folder.isEmpty()) {
            endWith(FTPTexts::WritingLocalFile + ShownText(name));
            return false;
        }
        const QString path = QDir(folder).filePath(name);
        // The folder gone since the download began (a stick pulled): said with the system's
        // reason, not as a file of the server's.
        struct stat st {};
        const int gone = ::stat(QFile::encodeName(folder).constData(), &st) != 0 ? errno
            : S_ISDIR(st.st_mode)                                             ? 0
                                                                              : ENOTDIR;
        if (gone != 0) {
            endWith(LocalWriteFailure(path, gone));
            return false;
        }
        if (!CiEquals(type, QStringLiteral("RestartGetSingleFile")))
            return openDownload(path, nameRefused);
        // A restart appends to the file already there.
        CloseLocalFiles();
        const QFileInfo info(path);
        auto file = std::make_unique<QFile>(path);
        if (info.isSymLink() || !info.isFile()
            || !file->open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || !file->seek(file->size())) {
            endWith(FTPTexts::WritingLocalFile + ShownText(name));
            return false;
        }
        Session->RestartByteCount = file->size();
        m_partial = path;
        m_keepLength = file->size();
        bs = std::move(file);
        m_receivingPath = path;
        return true;
    }

    if (isUpload(carries)) {
        CloseLocalFiles();
        QString path;
        if (carries == Carries::Upload) {
            path = Session->GetLocalDirectoryPathName() + name;
        } else if (Session->CurrentFileIndex >= 0 && Session->CurrentFileIndex < Session->Paths.size()) {
            path = Session->Paths.at(Session->CurrentFileIndex);
        }
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists()) {
            endWith(QStringLiteral("Cannot Find File: ") + name);
            return false;
        }
        auto file = std::make_unique<QFile>(path);
        if (info.isDir() || !file->open(QIODevice::ReadOnly)) {
            endWith(QStringLiteral("Cannot open file: ") + name);
            return false;
        }
        DataStream = std::move(file);
        BytesSent = 0;
        return true;
    }
    return true;
}

bool FTPDataSocket::SetFileFolderItem(const QFileInfo& item)
{
    FileFolderItem = item;
    FileName = item.fileName();
    if (!Session)
        return false;
    const QString type = Session->GetFTPSessionType();
    if (carriesFor(type) == Carries::TreeTransfer || CiEquals(type, QStringLiteral("GetFile"))
        || CiEquals(type, QStringLiteral("GetSingleFile")))
        return openDownload(item.absoluteFilePath());
    return true;
}

// Creates the download file anew. An existing file or link of that name is
// removed first and the new file is made exclusively, so nothing is ever
// written through a link. A file the system will not make (a folder gone
// read-only, a full disk) is said with its path and the system's reason; with
// nameRefused, a name the file system will not have is given back there instead.
bool FTPDataSocket::openDownload(const QString& path, QString* nameRefused)
{
    CloseLocalFiles();
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        if (info.isDir() && !info.isSymLink()) {
            endWith(LocalWriteFailure(path, EISDIR));
            return false;
        }
        QFile old(path);
        if (!old.remove()) {
            endWith(LocalWriteFailure(path, old.errorString()));
            return false;
        }
    }
    // Made here, so that the system's own error number says whether it is the name that the
    // file system will not have (too long, characters it does not allow) or the folder or the
    // disk that failed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (nameRefused && IsNameRefusal(error)) {
            *nameRefused = qt_error_string(error);
            return false;
        }
        endWith(LocalWriteFailure(path, error));
        return false;
    }
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: every chunk goes to the system at once, so a write it refuses is known
    // with its reason at that chunk.
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(path);
        endWith(LocalWriteFailure(path, file->errorString()));
        return false;
    }
    m_partial = path;
    m_keepLength = -1;
    bs = std::move(file);
    m_receivingPath = path;
    return true;
}

void FTPDataSocket::UpdateTransferStatus(qint64 count)
{
    ByteCount = count;
    if (!Session)
        return;
    if (const std::shared_ptr<FTPStatusClass> status = Session->FTPStatusInstance)
        status->Progress_FTP(int(qBound(qint64(0), count, qint64(std::numeric_limits<int>::max()))));
}

void FTPDataSocket::StartSending()
{
    if (!DataStream || m_sending)
        return;
    m_sendAllowed = true;
    if (Socket->IsConnected())
        sendNextChunk(true);
}

void FTPDataSocket::CloseLocalFiles()
{
    if (bs) {
        bs->flush();
        bs->close();
        if (bs->error() != QFileDevice::NoError)
            qDebug() << "FTP: closing" << m_receivingPath << "failed:" << bs->errorString();
        bs.reset();
    }
    if (DataStream) {
        DataStream->close();
        DataStream.reset();
    }
    m_sendAllowed = m_sending = false;
    m_roomMeasured = false;
}

// ---------------------------------------------------------------------------
// Receiving

// Writes a chunk of a download; a write the disk refuses ends the operation.
// A write the system takes only in part (a disk that fills, a file-size limit reached) is
// tried again for the rest: the system then refuses it with its reason.
bool FTPDataSocket::writeToFile(const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = bs->write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written == bytes.size()) {
        m_received += bytes.size();
        return true;
    }
    abandonDownload(LocalWriteFailure(m_receivingPath, bs->errorString()));
    return false;
}

// Whether the download may grow by more bytes: not past the session's cap, nor
// past the room left on its disk (measured at the file's start and again only
// when the file would outgrow what was measured). A server that never stops
// sending keeps the time-out from firing; this is what ends it.
bool FTPDataSocket::fitsDownload(qint64 more)
{
    const qint64 length = bs->pos() + more;
    if (length > Session->MaxDownloadBytes) {
        abandonDownload(FTPTexts::DownloadTooLarge + ShownText(FileName));
        return false;
    }
    if (!m_roomMeasured || length - m_roomFrom > m_room) {
        bs->flush(); // what is written counts as used
        const qint64 room = Session->FreeDiskBytes
            ? Session->FreeDiskBytes(QFileInfo(m_receivingPath).absolutePath()) : qint64(-1);
        m_roomMeasured = true;
        m_room = room < 0 ? std::numeric_limits<qint64>::max() : room; // unknown: the write will tell
        m_roomFrom = bs->pos();
    }
    if (length - m_roomFrom > m_room) {
        abandonDownload(FTPTexts::DiskFull + ShownText(FileName));
        return false;
    }
    return true;
}

QString FTPDataSocket::CutShortText() const
{
    if (m_expected < 0 || m_received >= m_expected || m_partial.isEmpty())
        return {};
    return FTPTexts::CutShort + ShownText(FileName) + QStringLiteral(", ") + QString::number(m_received)
        + QStringLiteral(" of ") + QString::number(m_expected) + QStringLiteral(" bytes.");
}

void FTPDataSocket::DownloadWhole()
{
    m_partial.clear();
    m_keepLength = -1;
    m_expected = -1;
}

void FTPDataSocket::DiscardPartialDownload()
{
    if (bs) {
        bs->close();
        bs.reset();
    }
    const QString path = std::exchange(m_partial, QString());
    const qint64 keep = std::exchange(m_keepLength, qint64(-1));
    m_expected = -1;
    if (path.isEmpty())
        return;
    if (keep < 0) {
        QFile partial(path);
        if (!partial.remove() && QFileInfo::exists(path) && Session)
            Session->CutFilesLeft.append({path, partial.errorString()});
    } else if (!QFile::resize(path, keep)) {
        qDebug() << "FTP: the restarted download" << path << "could not be cut back to" << keep << "bytes";
    }
}

// Ends the operation on a download that cannot be completed: the partial file
// goes (see DiscardPartialDownload) and the data connection is closed, so
// nothing more is received.
void FTPDataSocket::abandonDownload(const QString& text)
{
    DiscardPartialDownload();
    FileData.clear();
    Socket->Close();
    endWith(text);
}

void FTPDataSocket::receiveBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !Session)
        return;
    const Carries carries = carriesFor(Session->GetFTPSessionType());
    if (carries == Carries::File || (carries == Carries::TreeTransfer && !FileList)) {
        FileData = bytes;
        if (!bs) {
            qDebug() << "FTP: dropped" << bytes.size() << "data bytes without a local file";
            return;
        }
        if (fitsDownload(bytes.size()) && writeToFile(bytes))
            UpdateTransferStatus(bs->pos());
        return;
    }
    if (carries == Carries::TreeTransfer || carries == Carries::OwnListing || carries == Carries::TreeListing) {
        if (FileData.size() + bytes.size() > MaxListing) {
            FileData.clear();
            FileList = false;
            Socket->Close();
            endWith(FTPTexts::ListingTooLarge);
            return;
        }
        FileData.append(bytes);
        if (carries != Carries::TreeTransfer)
            UpdateTransferStatus(FileData.size());
    }
}

// Flushes and closes the finished download; false (and the operation ended)
// when the disk refused the last bytes.
bool FTPDataSocket::finishReceivedFile()
{
    if (!bs)
        return true;
    if (bs->flush() && bs->error() == QFileDevice::NoError) {
        bs->close();
        if (bs->error() == QFileDevice::NoError) {
            bs.reset();
            return true;
        }
    }
    abandonDownload(LocalWriteFailure(m_receivingPath, bs->errorString()));
    return false;
}

void FTPDataSocket::handOverListing()
{
    const QString text = Session->DecodeServerText(FileData);
    FileData.clear();
    const Carries carries = carriesFor(Session->GetFTPSessionType());
    if (carries == Carries::OwnListing) {
        Session->DirectoryFileList = text;
    } else if (Session->TreeListingHandler) {
        Session->TreeListingHandler(text);
    } else {
        qDebug() << "FTP: a tree listing arrived with nobody to take it";
    }
}

void FTPDataSocket::Event_Connected()
{
    if (!Session)
        return;
    const Carries carries = carriesFor(Session->GetFTPSessionType());
    if (isUpload(carries) && m_sendAllowed && !m_sending)
        sendNextChunk(true);
    else if (carries != Carries::Nothing && !isUpload(carries))
        Socket->Poll();
}

void FTPDataSocket::Event_DataAvailable()
{
    if (!Session) {
        qDebug() << "FTP: data arrived for a session that is gone";
        return;
    }
    const Carries carries = carriesFor(Session->GetFTPSessionType());
    if (carries == Carries::Nothing || isUpload(carries))
        return;
    const QByteArray bytes = Socket->ReadAll();
    if (carries != Carries::Abort)
        receiveBytes(bytes);
    if (Session)
        Session->ResetConnectionTimer();
}

// The end of the connection. Code 102 (the server closed it) is the normal end
// of a received transfer: the last bytes are taken, the file closed or the
// listing handed over, and only then is the data side of the transfer done.
void FTPDataSocket::Event_Error(int code)
{
    if (!Session)
        return;
    const Carries carries = carriesFor(Session->GetFTPSessionType());
    QPointer<FTPSessionClass> session = Session;
    switch (carries) {
    case Carries::File:
    case Carries::TreeTransfer:
        if (carries == Carries::TreeTransfer && FileList) {
            if (code != TcpError::PeerClosed) {
                FileList = false;
                endWith(QStringLiteral("Error while receiving the directory list: ") + codeText(code));
                return;
            }
            receiveBytes(Socket->ReadAll()); // the last bytes still belong to the listing
            FileList = false;
            if (!session || session->OperationEnded())
                return;
            handOverListing();
            ByteCount = 0;
        } else {
            if (code != TcpError::PeerClosed) {
                endWith(QStringLiteral("Error while receiving the file: ") + codeText(code));
                return;
            }
            receiveBytes(Socket->ReadAll());
            if (!session || session->OperationEnded() || !finishReceivedFile())
                return;
            FileData.clear();
            ByteCount = 0;
        }
        break;
    case Carries::OwnListing:
    case Carries::TreeListing:
        if (code != TcpError::PeerClosed) {
            FileList = false;
            endWith(QStringLiteral("Error while receiving the directory list: ") + codeText(code));
            return;
        }
        receiveBytes(Socket->ReadAll());
        FileList = false;
        if (!session || session->OperationEnded())
            return;
        handOverListing();
        break;
    case Carries::Upload:
    case Carries::TreeUpload:
        endWith(QStringLiteral("Error while sending the file: ") + codeText(code));
        return;
    case Carries::Abort:
        // The server closes the data connection of the transfer it aborts: that
        // is what the abort asked for, and its reply comes on the control line.
        CloseLocalFiles();
        return;
    case Carries::Nothing:
        return;
    }
    if (session)
        session->Completion.DataEnded();
}

// ---------------------------------------------------------------------------
// Sending

// One chunk at a time: the next is read only when the last has gone out. The
// chunk after the last one is empty: the file is done and the connection closes
// once everything has been sent (at once for an empty file).
void FTPDataSocket::sendNextChunk(bool first)
{
    if (!DataStream || !Session)
        return;
    if (first) {
        m_sending = true;
        BytesSent = 0;
        if (CiEquals(Session->GetFTPSessionType(), QStringLiteral("RestartPutSingleFile")))
            DataStream->seek(qMin(Session->RestartByteCount, DataStream->size()));
    }
    const QByteArray chunk = DataStream->read(qMax(1, Session->SendBufferSize));
    if (DataStream->error() != QFileDevice::NoError) {
        endWith(QStringLiteral("Cannot open file: ") + FileName);
        return;
    }
    if (chunk.isEmpty()) {
        UpdateTransferStatus(BytesSent);
        DataStream->close();
        DataStream.reset();
        m_sendDone = true;
        Socket->CloseWhenSent();
    } else {
        BytesSent += chunk.size();
        UpdateTransferStatus(BytesSent);
        Socket->Write(chunk);
    }
    if (Session)
        Session->ResetConnectionTimer();
}

void FTPDataSocket::Event_SendComplete()
{
    if (!Session)
        return;
    const Carries carries = carriesFor(Session->GetFTPSessionType());
    if (isUpload(carries)) {
        if (m_sending && !m_sendDone)
            sendNextChunk(false);
    } else if (carries == Carries::Abort) {
        CloseLocalFiles();
        Socket->Close();
    }
}

// The close asked for after the last chunk has finished: every byte is out.
void FTPDataSocket::Event_Closed()
{
    if (!Session || !m_sendDone)
        return;
    m_sendDone = false;
    if (isUpload(carriesFor(Session->GetFTPSessionType())))
        Session->Completion.DataEnded();
}
