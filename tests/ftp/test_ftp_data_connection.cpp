// The data connection's rows, by what the session is doing: where received
// bytes go, what ends a transfer normally, which error text ends the operation.
// A socket of the test's own stands in for the network, so every error code
// can be raised.

#include "FtpTestSupport.h"

#include "ftp/FTPDataSocket.h"
#include "ftp/FTPReplies.h"
#include "platform/core/TcpSocket.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace {

// A socket whose events the test raises: bytes arrive, the peer closes, an
// error occurs.
class FakeSocket : public TcpSocket
{
public:
    using TcpSocket::TcpSocket;

    void Connect() override { m_connected = true; }
    bool Listen(const QHostAddress&) override { return true; }
    void Write(const QByteArray& bytes) override { written += bytes; }
    QByteArray ReadAll() override { return std::exchange(pending, {}); }
    qint64 BytesAvailable() const override { return pending.size(); }
    void Poll() override {}
    void Close() override { m_connected = false; }
    void CloseWhenSent() override { emit Closed(); }
    bool IsConnected() const override { return m_connected; }

    void deliver(const QByteArray& bytes)
    {
        pending += bytes;
        emit DataAvailable();
    }
    void fail(int code)
    {
        setLastErrorCode(code);
        emit Error(code);
    }

    QByteArray pending;
    QByteArray written;

private:
    bool m_connected = false;
};

// A session doing `type`, with a data connection over a FakeSocket and a
// transfer under way whose final reply has already come.
struct DataRig
{
    FtpRun run;
    QTemporaryDir folder;
    FakeSocket* fake = nullptr;
    FTPDataSocket* dataSocket = nullptr; // outlives its release by the session until events run
    bool wentOn = false;

    explicit DataRig(const QString& type)
    {
        FTPSessionClass& s = *run.session;
        s.SocketFactory = [](QObject* parent) { return new FakeSocket(parent); };
        s.FTPSessionType = type;
        s.SetLocalDirectoryPathName(folder.path() + "/");
        dataSocket = new FTPDataSocket(&s);
        s.DataSocket = dataSocket;
        fake = static_cast<FakeSocket*>(dataSocket->Socket);
        s.Completion.Begin();
        s.Completion.ReplySeen([this] { wentOn = true; });
    }
    FTPDataSocket& data() { return *dataSocket; }
};

} // namespace

TEST(FtpDataConnection, ADownloadIsWholeOnDiskBeforeTheTransferEnds)
{
    DataRig rig("GetFile");
    ASSERT_TRUE(rig.data().PutFileName("f.bin"));
    rig.fake->deliver("abc");
    rig.fake->deliver("def");
    rig.fake->pending = "gh"; // still unread when the server closes
    EXPECT_FALSE(rig.wentOn);
    rig.fake->fail(TcpError::PeerClosed);
    EXPECT_TRUE(rig.wentOn);
    EXPECT_EQ(readFile(rig.folder.filePath("f.bin")), "abcdefgh");
    EXPECT_EQ(rig.run.status->progress, QList<int>({3, 6, 8}));
    EXPECT_EQ(rig.data().ByteCount, 0);
    EXPECT_TRUE(rig.run.status->ends.isEmpty());

    // Without a local file the bytes are dropped and the transfer still ends.
    DataRig bare("GetSingleFile");
    bare.fake->deliver("lost");
    bare.fake->fail(TcpError::PeerClosed);
    EXPECT_TRUE(bare.wentOn);
    EXPECT_TRUE(bare.run.status->ends.isEmpty());

    // A restart appends and reports the whole length.
    DataRig restart("RestartGetSingleFile");
    ASSERT_TRUE(writeFile(restart.folder.filePath("r.bin"), "12345"));
    ASSERT_TRUE(restart.data().PutFileName("r.bin"));
    EXPECT_EQ(restart.run.session->RestartByteCount, 5);
    restart.fake->deliver("678");
    restart.fake->fail(TcpError::PeerClosed);
    EXPECT_EQ(readFile(restart.folder.filePath("r.bin")), "12345678");
    EXPECT_EQ(restart.run.status->progress, QList<int>({8}));

    // A file chosen by the caller; counts past 32 bits reach the status clamped.
    DataRig chosen("GetFile");
    ASSERT_TRUE(chosen.data().SetFileFolderItem(QFileInfo(chosen.folder.filePath("chosen.bin"))));
    EXPECT_EQ(chosen.data().GetFileName(), "chosen.bin");
    chosen.fake->deliver("xyz");
    chosen.fake->fail(TcpError::PeerClosed);
    EXPECT_EQ(readFile(chosen.folder.filePath("chosen.bin")), "xyz");
    chosen.data().UpdateTransferStatus(Q_INT64_C(5000000000));
    EXPECT_EQ(chosen.data().ByteCount, Q_INT64_C(5000000000));
    EXPECT_EQ(chosen.run.status->progress.last(), std::numeric_limits<int>::max());

    // A restart without its local file ends before anything is asked of the server.
    DataRig missing("RestartGetSingleFile");
    EXPECT_FALSE(missing.data().PutFileName("absent.bin"));
    EXPECT_EQ(missing.run.status->ends, QStringList({"ERR: Error writing local file: absent.bin"}));
}

TEST(FtpDataConnection, ListingsAreHandedOverWholeAtTheirEnd)
{
    // The session's own listing: kept as text in the server's encoding.
    DataRig own("GetDirList");
    const QByteArray first = "-rw-r--r-- 1 u g 5 Jan 1 10:00 caf\xE9.txt\r\n";
    const QByteArray second = "drwxr-xr-x 2 u g 0 Jan 1 10:00 sub\r\n";
    own.fake->deliver(first);
    own.fake->deliver(second);
    EXPECT_FALSE(own.wentOn);
    own.fake->fail(TcpError::PeerClosed);
    EXPECT_TRUE(own.wentOn);
    EXPECT_EQ(own.run.session->DirectoryFileList,
              QString::fromUtf8("-rw-r--r-- 1 u g 5 Jan 1 10:00 café.txt\r\ndrwxr-xr-x 2 u g 0 Jan 1 10:00 sub\r\n"));
    EXPECT_EQ(own.run.status->progress, QList<int>({int(first.size()), int(first.size() + second.size())}));
    EXPECT_TRUE(own.data().FileData.isEmpty());

    DataRig empty("GetDirListImmediate");
    empty.run.session->DirectoryFileList = "stale";
    empty.fake->fail(TcpError::PeerClosed);
    EXPECT_EQ(empty.run.session->DirectoryFileList, "");

    // A tree walk's listing goes to the walk's parser; the file after it is a file.
    for (const char* type : {"GetDir", "DeleteDir"}) {
        DataRig tree(type);
        QStringList handed;
        tree.run.session->TreeListingHandler = [&](const QString& text) { handed << text; };
        tree.data().SetFileList();
        tree.fake->deliver("line one\r\n");
        tree.fake->deliver("line two\r\n");
        tree.fake->fail(TcpError::PeerClosed);
        EXPECT_EQ(handed, QStringList({"line one\r\nline two\r\n"})) << type;
        EXPECT_FALSE(tree.data().FileList);
        EXPECT_TRUE(tree.wentOn);
        if (QString(type) == "GetDir") {
            EXPECT_TRUE(tree.run.status->progress.isEmpty());
            ASSERT_TRUE(tree.data().PutFileName("next.bin"));
            tree.fake->deliver("file bytes");
            tree.fake->fail(TcpError::PeerClosed);
            EXPECT_EQ(readFile(tree.folder.filePath("next.bin")), "file bytes");
            EXPECT_EQ(handed.size(), 1);
        } else {
            EXPECT_EQ(tree.run.status->progress, QList<int>({10, 20}));
        }
    }
}

TEST(FtpDataConnection, FailuresEndWithTheirRowsText)
{
    const struct
    {
        const char* type;
        bool fileList;
        int code;
        const char* end;
    } cases[] = {
        {"GetFile", false, 106, "ERR: Error while receiving the file: 106"},
        {"GetDirImmediate", false, 104, "ERR: Error while receiving the file: 104"},
        {"GetDir", true, 106, "ERR: Error while receiving the directory list: 106"},
        {"GetDirList", false, 107, "ERR: Error while receiving the directory list: 107"},
        {"DeleteDirImmediate", false, 106, "ERR: Error while receiving the directory list: 106"},
        {"PutFile", false, 102, "ERR: Error while sending the file: 102"},
        {"PutDir", false, 106, "ERR: Error while sending the file: 106"},
    };
    for (const auto& c : cases) {
        DataRig rig(c.type);
        if (c.fileList)
            rig.data().SetFileList();
        rig.fake->fail(c.code);
        EXPECT_EQ(rig.run.status->ends, QStringList({c.end})) << c.type;
        EXPECT_FALSE(rig.data().FileList) << c.type;
        EXPECT_FALSE(rig.wentOn) << c.type;
    }

    // Sessions that move no data, and an abort, take the close silently.
    for (const char* type : {"DeleteFile", "RenameFile", "GetStatus", "AbortTransfer"}) {
        DataRig rig(type);
        rig.fake->deliver("unasked");
        rig.fake->fail(TcpError::PeerClosed);
        rig.fake->fail(TcpError::NetworkFailure);
        EXPECT_TRUE(rig.run.status->ends.isEmpty()) << type;
        EXPECT_TRUE(rig.run.status->progress.isEmpty()) << type;
    }

    // A listing past its cap.
    DataRig huge("GetDirList");
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 16 && huge.run.status->ends.isEmpty(); ++i)
        huge.fake->deliver(block);
    EXPECT_TRUE(huge.run.status->ends.isEmpty());
    huge.fake->deliver("y");
    EXPECT_EQ(huge.run.status->ends, QStringList({"ERR: " + FTPTexts::ListingTooLarge}));
    EXPECT_TRUE(huge.data().FileData.isEmpty());
}

TEST(FtpDataConnection, AnUploadSendsChunksOnlyAfterItsGoAndEndsWhenClosed)
{
    for (qsizetype size : {qsizetype(0), qsizetype(2048), qsizetype(5000)}) {
        DataRig rig("PutSingleFile");
        ASSERT_TRUE(writeFile(rig.folder.filePath("u.bin"), patternBytes(size)));
        ASSERT_TRUE(rig.data().PutFileName("u.bin"));
        rig.data().Connect();
        emit rig.fake->Connected();
        EXPECT_TRUE(rig.fake->written.isEmpty()) << size; // not before STOR is accepted
        rig.data().StartSending();
        for (int i = 0; i < 10 && !rig.wentOn; ++i)
            emit rig.fake->SendComplete();
        EXPECT_TRUE(rig.wentOn) << size;
        EXPECT_EQ(rig.fake->written, patternBytes(size)) << size;
        EXPECT_EQ(rig.run.status->progress.last(), size) << size;
        EXPECT_TRUE(rig.run.status->ends.isEmpty()) << size;
    }
}
