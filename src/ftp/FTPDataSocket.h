#pragma once

// The data connection of one FTP session. It learns what it carries from the
// session's FTPSessionType (and, for a tree walk, from FileList): a file written
// into the local folder, a listing kept as text, or a local file sent in chunks.
// It reports progress, re-arms the session's timer on every chunk, tells the
// session's FTPTransferCompletion when the data side of a transfer has ended,
// and ends the operation when a transfer fails.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class FTPSessionClass;
class TcpSocket;

class FTPDataSocket : public QObject
{
    Q_OBJECT
public:
    // A listing larger than this ends the operation with an error.
    static constexpr qsizetype MaxListing = 16 * 1024 * 1024;

    explicit FTPDataSocket(FTPSessionClass* session);
    ~FTPDataSocket() override;

    // Names the file of the next transfer. For a download it creates the local
    // file anew (the restarted download opens it to append, and sets the
    // session's RestartByteCount to its length); for an upload it finds and
    // opens the local file. False when that failed and the operation has ended.
    // With nameRefused, a download whose name cannot be a file in the local folder
    // (CheckServerName refuses it, or the file system will not have it) gives false
    // with the reason in words there, and the operation goes on: the caller passes
    // the file over. Every other failure ends the operation all the same.
    bool PutFileName(const QString& name, QString* nameRefused = nullptr);
    QString GetFileName() const { return FileName; }
    // The next transfer is a tree walk's listing.
    void SetFileList() { FileList = true; }
    // PutFileName for a caller that holds the local file already.
    bool SetFileFolderItem(const QFileInfo& item);
    void UpdateTransferStatus(qint64 count);
    // The server has accepted STOR: the first chunk goes out once connected.
    void StartSending();
    // Flushes and closes the local files of the current transfer.
    void CloseLocalFiles();
    // The length the server's listing gave the file of the download under way (-1: it gave
    // none). Set after PutFileName.
    void ExpectLength(qint64 listed) { m_expected = listed; }
    // The end text of a download that fell short of its listed length, or "" when it did
    // not (or no length was listed): a server may end a transfer early and still reply 226.
    QString CutShortText() const;
    // The download under way has arrived whole (its final reply and its data end have both
    // come): its file stays whatever ends the operation later.
    void DownloadWhole();
    // The operation ends before the download under way arrived whole: its file does not stay
    // under its name. A new file is removed; a restarted one is cut back to the length it had
    // when it restarted, so the part that was there before is kept.
    void DiscardPartialDownload();

    // The connection itself.
    void SetAddress(const QString& address);
    void SetPort(int port);
    void Connect();
    bool Listen(const QHostAddress& acceptFrom);
    void Poll();
    void Close();
    bool IsConnected() const;
    int LastErrorCode() const;

    QString FileName;
    bool FileList = false;
    qint64 BytesSent = 0;
    qint64 ByteCount = 0;
    QByteArray FileData;
    std::unique_ptr<QFile> DataStream; // the local file being sent
    std::unique_ptr<QFile> bs;         // the local file being received
    QPointer<FTPSessionClass> Session;
    QFileInfo FileFolderItem;
    TcpSocket* Socket;

private:
    void Event_Connected();
    void Event_DataAvailable();
    void Event_SendComplete();
    void Event_Error(int code);
    void Event_Closed();

    void receiveBytes(const QByteArray& bytes);
    bool writeToFile(const QByteArray& bytes);
    bool fitsDownload(qint64 more);
    void abandonDownload(const QString& text);
    bool finishReceivedFile();
    void handOverListing();
    void sendNextChunk(bool first);
    bool openDownload(const QString& path, QString* nameRefused = nullptr);
    void endWith(const QString& text);

    // The free space of the download's disk, as last measured, and the length
    // of the file then.
    bool m_roomMeasured = false;
    qint64 m_room = 0;
    qint64 m_roomFrom = 0;
    // The path of the file in bs (a file opened from the descriptor that made it has no
    // name of its own).
    QString m_receivingPath;
    // The file of the download not yet confirmed whole, and its length before a restart
    // (-1: the download made it).
    QString m_partial;
    qint64 m_keepLength = -1;
    // The bytes written to the download under way, and the length its listing gave (-1:
    // none).
    qint64 m_received = 0;
    qint64 m_expected = -1;
    bool m_sendAllowed = false;
    bool m_sending = false;
    bool m_sendDone = false;
};
