// Tree downloads from the real test server on loopback: a folder of 600 files
// (a full event's registration files, one per school) and a tree of 2,000
// directories. Besides the wall time, the client's own processor time (user
// and system) shows how much of a walk is spent outside the network and the
// server.

#include "ftp/FTPSession.h"
#include "ftp/FTPStatus.h"
#include "support/headless/EventWait.h"
#include "support/headless/FtpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

#include <sys/resource.h>

namespace {

constexpr int kFiles = 600;
constexpr int kTopDirs = 40;
constexpr int kSubDirs = 49; // 40 + 40 * 49 = 2,000 directories

// A registration file of a few kilobytes.
QByteArray registrationFile(int school)
{
    QByteArray bytes;
    for (int line = 0; bytes.size() < 3000; ++line)
        bytes += "Student\t" + QByteArray::number(school) + "\t" + QByteArray::number(line)
            + "\tTrumpet\t10\tE\r\n";
    return bytes;
}

// One server for all runs, holding both trees.
FtpServer* treeServer()
{
    static std::unique_ptr<FtpServer> instance = [] {
        auto s = std::make_unique<FtpServer>();
        if (!s->start())
            return std::unique_ptr<FtpServer>();
        QDir root(s->root());
        root.mkpath("files600");
        for (int i = 0; i < kFiles; ++i) {
            QFile file(root.filePath(QStringLiteral("files600/School %1.txt").arg(i, 3, 10, QLatin1Char('0'))));
            if (file.open(QIODevice::WriteOnly))
                file.write(registrationFile(i));
        }
        for (int top = 0; top < kTopDirs; ++top)
            for (int sub = 0; sub < kSubDirs; ++sub)
                root.mkpath(QStringLiteral("dirs2000/d%1/s%2").arg(top).arg(sub));
        return s;
    }();
    return instance.get();
}

struct EndFlag : FTPStatusClass
{
    QString end;
    void Successful_FTP(const QString& m) override { end = m; }
    void Error_FTP(const QString& m) override { end = "ERROR " + m; }
};

double processorSeconds(int which)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const timeval& t = which == 0 ? usage.ru_utime : usage.ru_stime;
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Arguments: the tree (0: 600 files, 1: 2,000 directories), passive (1) or
// active (0).
void BM_FtpTreeDownload(benchmark::State& state)
{
    const bool dirs = state.range(0) != 0;
    const bool passive = state.range(1) != 0;
    FtpServer* s = treeServer();
    if (!s) {
        state.SkipWithError("the test server did not start");
        return;
    }
    double user = 0;
    double system = 0;
    // Below the system's ephemeral ports, where outgoing connections take theirs.
    int port = 21000;
    for (auto _ : state) {
        QTemporaryDir local;
        FTPSessionClass session;
        auto status = std::make_shared<EndFlag>();
        session.SetStatusObject(status);
        session.SetLoginInfo("127.0.0.1", s->user(), s->password());
        session.CommandPort = s->port();
        session.PassiveMode = passive;
        session.SetDataPortRange(port, port + 199);
        port += 200;
        session.SetLocalDirectoryPathName(local.path() + "/");
        session.SetServerDirectoryPathName(dirs ? "/dirs2000" : "/files600");
        const double user0 = processorSeconds(0);
        const double system0 = processorSeconds(1);
        session.StartGetDir();
        WaitUntil([&] { return !status->end.isEmpty(); }, 600000);
        user += processorSeconds(0) - user0;
        system += processorSeconds(1) - system0;
        if (status->end != "Directory Transfer Complete.")
            state.SkipWithError(qPrintable(status->end));
    }
    const double runs = double(state.iterations());
    state.counters["client_user_ms"] = benchmark::Counter(1000 * user / runs);
    state.counters["client_system_ms"] = benchmark::Counter(1000 * system / runs);
    state.SetItemsProcessed(state.iterations() * (dirs ? kTopDirs * (1 + kSubDirs) : kFiles));
}

} // namespace

BENCHMARK(BM_FtpTreeDownload)
    ->ArgNames({"dirs", "passive"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
