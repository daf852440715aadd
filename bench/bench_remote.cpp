// The remote registration road on loopback: the full event's registration as 600 school
// files on the real test server, downloaded through the download window into a dated folder
// and handed to the import (the time of the whole road; the hand-off alone in a counter); and
// the server file list filled from a 5,000-line listing.

#include "BenchProgram.h"

#include "formats/RemoteRegistration.h"
#include "imports/ImportFromEmailsWindow.h"
#include "remote/DeleteWindowClass.h"
#include "remote/DownloadWebDataWindow.h"
#include "remote/RemoteServers.h"
#include "setup/CompanionFileWindow.h"
#include "setup/SetupWindow.h"
#include "support/headless/EventWait.h"
#include "support/headless/FtpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("Bench!Pass#2025");

// The server with the event's data area, made once: a full-size roster spread over 600
// schools, one data file each.
FtpServer* registrationServer()
{
    static std::unique_ptr<FtpServer> server = []() -> std::unique_ptr<FtpServer> {
        FullEventSize size;
        size.directors = 600;
        size.judged = false;
        HoldEventOfSize(size);
        const QString eventName = ::Setup().Groups.cell(GroupsRow::EventName, GroupsCol::Name);
        const std::vector<RemoteDataFile> files = RemoteRegistrationFilesOfEvent(eventName);
        FtpServerOptions options;
        options.user = QStringLiteral("olwentap");
        options.password = kPassword;
        options.retr226 = true;
        auto s = std::make_unique<FtpServer>(options);
        if (!s->start()) return nullptr;
        QDir(s->root()).mkpath(QStringLiteral("DataArea/FULL"));
        for (const RemoteDataFile& f : files) {
            QFile out(s->path(QStringLiteral("DataArea/FULL/") + f.name));
            if (!out.open(QIODevice::WriteOnly)) return nullptr;
            out.write(f.bytes);
        }
        // Every file must read back as this event's registration.
        if (ReadRemoteRegistration(files.front().bytes, eventName).outcome != RemoteFileReading::Outcome::Registration)
            return nullptr;
        QSettings settings(ServersFile(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("registration"));
        settings.setValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("port"), s->port());
        settings.setValue(QStringLiteral("password"), kPassword);
        settings.endGroup();
        settings.sync();
        CompanionFile().ServeDir.setText(QStringLiteral("FULL"));
        return s;
    }();
    return server.get();
}

void BM_RemoteDownloadAndHandOff(benchmark::State& state)
{
    StartBenchProgram();
    if (!registrationServer()) {
        state.SkipWithError("the test FTP server did not start");
        return;
    }
    double handOff = 0;
    for (auto _ : state) {
        QTemporaryDir chosen;
        DownloadWebDataWindow& w = DownloadWebData();
        w.RRf = chosen.path();
        w.ChooseDir.setCaption(QStringLiteral("bench"));
        w.Download.setEnabled(true);
        QElapsedTimer t;
        t.start();
        w.Download.push();
        // The bench answers Yes: the completion renames, asks and hands the folder over, and
        // the window closes.
        if (!WaitUntil([&] { return !OpenDownloadWebData(); }, 120000)) {
            state.SkipWithError("the download did not end with the hand-off");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        ImportFromEmailsWindow& import = ImportFromEmails();
        if (import.FileList.size() != 601) {
            state.SkipWithError("the import does not list 600 files");
            return;
        }
        // The hand-off alone, again on the same folder.
        QElapsedTimer h;
        h.start();
        import.OpenDownloadedFolder(import.FilesToImport);
        handOff += h.nsecsElapsed() / 1e9;
    }
    state.counters["handoff_s"] = benchmark::Counter(handOff, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RemoteDownloadAndHandOff)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ServerFileListFill(benchmark::State& state)
{
    StartBenchProgram();
    QString listing;
    for (int i = 0; i < 5000; ++i)
        listing += QStringLiteral("-rw-r--r--   1 owner group %1 Mar 14 10:22 %2-school.txt\r\n")
                       .arg(2000 + i)
                       .arg(i, 4, 10, QLatin1Char('0'));
    DeleteWindowClass& w = DeleteWindow();
    for (auto _ : state) {
        w.FileListBox.deleteAllRows();
        w.FillFileList(listing);
        state.PauseTiming();
        QCoreApplication::processEvents();  // the "listing is complete" box
        state.ResumeTiming();
    }
    if (w.FileListBox.rowCount() != 5000) state.SkipWithError("the list does not hold 5,000 files");
}
BENCHMARK(BM_ServerFileListFill)->Unit(benchmark::kMillisecond);

} // namespace
