// The FTP client's throughput on loopback against the real test server, beside
// a plain QTcpSocket copy of the same bytes, and the reply-line cutter on a
// burst of short replies.

#include "ftp/FTPReplies.h"
#include "ftp/FTPSession.h"
#include "ftp/FTPStatus.h"
#include "support/headless/FtpServer.h"
#include "support/headless/EventWait.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 67,108,864 bytes; the copy benchmark waits for exactly this count, and the reported throughput
// is worked out from it.
constexpr qint64 kTransferBytes = qint64(64) << 20;

QByteArray payload()
{
    // The bytes are made once and shared by the callers. The array starts uninitialized because
    // the loop writes every position. As 7 is odd, the pattern runs through all 256 byte values
    // before it repeats: 0, 7, 14 and so on, with index 37 giving 259, kept as 3.
    static const QByteArray bytes = [] {
        QByteArray b(kTransferBytes, Qt::Uninitialized);
        for (qint64 i = 0; i < b.size(); ++i)
            b[i] = char((i * 7) & 0xFF);
        return b;
    }();
    return bytes;
}

// One server for all runs, with the 64 MiB file in its root.
FtpServer& server()
{
    static std::unique_ptr<FtpServer> instance = [] {
        auto s = std::make_unique<FtpServer>();
        if (!s->start())
            return std::unique_ptr<FtpServer>();
        QFile file(s->path("down.bin"));
        if (file.open(QIODevice::WriteOnly))
            file.write(payload());
        return s;
    }();
    return *instance;
}

// Turns the session's two closing callbacks into one string to poll: empty means still running,
// and the ERROR prefix keeps a failure from matching the success text.
struct EndFlag : FTPStatusClass
{
    QString end;
    void Successful_FTP(const QString& m) override { end = m; }
    void Error_FTP(const QString& m) override { end = "ERROR " + m; }
};

void runTransfer(benchmark::State& state, bool download)
{
    const bool passive = state.range(0) != 0;
    const int chunk = int(state.range(1));
    FtpServer& s = server();
    QTemporaryDir local;
    // Only an upload needs a local source file; it is written once here, outside the timed loop.
    if (!download) {
        QFile file(local.filePath("up.bin"));
        if (file.open(QIODevice::WriteOnly))
            file.write(payload());
    }
    int port = 40000;
    for (auto _ : state) {
        // Each pass has its own session and status object, so the connection, the login and the
        // setup are timed with the transfer, and no end text is left over from the pass before.
        FTPSessionClass session;
        auto status = std::make_shared<EndFlag>();
        session.SetStatusObject(status);
        session.SetLoginInfo("127.0.0.1", s.user(), s.password());
        session.CommandPort = s.port();
        session.PassiveMode = passive;
        session.SendBufferSize = chunk;
        // Each pass gets ten data ports of its own: 40000 to 40009, then 40010 to 40019. A pass
        // therefore doesn't depend on the ports of the previous one being free again.
        session.SetDataPortRange(port, port + 9);
        port += 10;
        session.SetLocalDirectoryPathName(local.path() + "/");
        session.AddFileName(download ? "down.bin" : "up.bin");
        download ? session.StartGetFile() : session.StartPutFile();
        // The transfer moves on while this waits. If end is still empty afterwards, the comparison
        // below fails too, so an unfinished transfer is reported as an error instead of being
        // counted.
        WaitUntil([&] { return !status->end.isEmpty(); }, 300000);
        if (status->end != "File Transfer Complete.")
            state.SkipWithError(qPrintable(status->end));
    }
    state.SetBytesProcessed(state.iterations() * kTransferBytes);
}

void BM_FtpDownload64MiB(benchmark::State& state)
{
    runTransfer(state, true);
}

void BM_FtpUpload64MiB(benchmark::State& state)
{
    runTransfer(state, false);
}

// The same bytes through one plain QTcpSocket on loopback: what the event loop
// and the sockets give without any protocol.
void BM_PlainQTcpSocketCopy64MiB(benchmark::State& state)
{
    const QByteArray bytes = payload();
    for (auto _ : state) {
        QTcpServer listener;
        // Port 0 lets the system pick a free port, which the sender then reads back through
        // serverPort.
        listener.listen(QHostAddress::LocalHost, 0);
        QTcpSocket sender;
        qint64 received = 0;
        QTcpSocket* receiver = nullptr;
        QObject::connect(&listener, &QTcpServer::newConnection, [&] {
            receiver = listener.nextPendingConnection();
            QObject::connect(receiver, &QTcpSocket::readyRead, [&] { received += receiver->readAll().size(); });
        });
        sender.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        WaitUntil([&] { return sender.state() == QAbstractSocket::ConnectedState; }, 5000);
        // write only queues the bytes; they go out while the next wait runs the event loop, which
        // also delivers readyRead to the counter.
        sender.write(bytes);
        WaitUntil([&] { return received == kTransferBytes; }, 300000);
    }
    state.SetBytesProcessed(state.iterations() * kTransferBytes);
}

// 10 MiB of short replies arriving in 64 KiB reads, every line taken.
void BM_ReplyLineCutter10MiB(benchmark::State& state)
{
    const QByteArray line = "200 NOOP command successful.\r\n";
    QByteArray burst;
    while (burst.size() < (10 << 20))
        burst += line;
    // Each reply is 30 bytes, so the burst ends at 10,485,780 bytes, just over 10 MiB, and holds
    // 349,526 whole lines.
    const qint64 lines = burst.size() / line.size();
    for (auto _ : state) {
        ReplyLineCutter cutter;
        qint64 taken = 0;
        // 65,536 is not a multiple of 30: the first read ends 16 bytes into a reply, so the cutter
        // has to keep that piece until the next Append. The 161st and last read is just 20 bytes,
        // the end of the final reply.
        for (qsizetype at = 0; at < burst.size(); at += 65536) {
            cutter.Append(burst.mid(at, 65536));
            while (cutter.TakeLine())
                ++taken;
        }
        if (taken != lines)
            state.SkipWithError("lines lost");
    }
    state.SetBytesProcessed(state.iterations() * burst.size());
    state.SetItemsProcessed(state.iterations() * lines);
}

} // namespace

// Arguments: passive (1) or active (0), upload chunk size.
BENCHMARK(BM_FtpDownload64MiB)->Args({1, 2048})->Args({0, 2048})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// The chunk size sets only the send buffer, so uploads also run with 65536 to show its effect. The
// fixed three passes use ports 40000 to 40029, and wall time is reported because much of a
// transfer is waiting.
BENCHMARK(BM_FtpUpload64MiB)->Args({1, 2048})->Args({0, 2048})->Args({1, 65536})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainQTcpSocketCopy64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReplyLineCutter10MiB)->Unit(benchmark::kMillisecond);
