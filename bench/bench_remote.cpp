// The remote registration road on loopback: the full event's registration as 600 school
// files on the real test server, downloaded through the download window into a dated folder
// and handed to the import (the time of the whole road; the hand-off alone in a counter); and
// the server file list filled from a 5,000-line listing.

#include "BenchProgram.h"
#include "DaySteps.h"

#include "formats/RemoteRegistration.h"
#include "imports/ImportFromEmailsWindow.h"
#include "remote/DeleteWindowClass.h"
#include "remote/DownloadWebDataWindow.h"
#include "remote/RemoteServers.h"
#include "roster/StudentsWindow.h"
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

// A server whose data area holds the held event's registration, one data file per school.
struct ServedRegistration {
    std::unique_ptr<FtpServer> server;
    int files = 0;
};

std::unique_ptr<ServedRegistration> serveHeldEvent()
{
    const QString eventName = ::Setup().Groups.cell(GroupsRow::EventName, GroupsCol::Name);
    const std::vector<RemoteDataFile> files = RemoteRegistrationFilesOfEvent(eventName);
    FtpServerOptions options;
    options.user = QStringLiteral("olwentap");
    options.password = kPassword;
    options.retr226 = true;
    auto r = std::make_unique<ServedRegistration>();
    r->server = std::make_unique<FtpServer>(options);
    r->files = int(files.size());
    FtpServer& s = *r->server;
    if (!s.start()) return nullptr;
    QDir(s.root()).mkpath(QStringLiteral("DataArea/FULL"));
    for (const RemoteDataFile& f : files) {
        QFile out(s.path(QStringLiteral("DataArea/FULL/") + f.name));
        if (!out.open(QIODevice::WriteOnly)) return nullptr;
        out.write(f.bytes);
    }
    // Every file must read back as this event's registration.
    if (files.empty() || ReadRemoteRegistration(files.front().bytes, eventName).outcome != RemoteFileReading::Outcome::Registration)
        return nullptr;
    return r;
}

// Points the program's registration account and the event's data area at the server.
void useServer(const ServedRegistration& r)
{
    QSettings settings(ServersFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("registration"));
    settings.setValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("port"), r.server->port());
    settings.setValue(QStringLiteral("password"), kPassword);
    settings.endGroup();
    settings.sync();
    CompanionFile().ServeDir.setText(QStringLiteral("FULL"));
}

void timeDownload(benchmark::State& state, const ServedRegistration& server, bool process)
{
    useServer(server);
    double handOff = 0, processMs = 0;
    for (auto _ : state) {
        // The download is offered only to an event without students: the organiser downloads
        // into a new event that has only its set-up. The served files are the held event's,
        // so Process brings its registration back.
        const int records = Students().StudentList.rowCount();
        EmptyRegistration();
        HeldEventChanged();
        QTemporaryDir chosen;
        DownloadWebDataWindow& w = DownloadWebData();
        w.RRf = chosen.path();
        w.ChooseDir.setCaption(QStringLiteral("bench"));
        w.Download.setEnabled(true);
        QElapsedTimer t;
        t.start();
        w.Download.push();
        if (w.RemoteRegistrationSuccess1.state() == RemoteRegistrationSuccess::State::Idle) {
            state.SkipWithError("the download window refused the download");
            return;
        }
        // The bench answers Yes: the completion renames, asks and hands the folder over, and
        // the window closes.
        if (!WaitUntil([&] { return !OpenDownloadWebData(); }, 120000)) {
            state.SkipWithError("the download did not end with the hand-off");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        ImportFromEmailsWindow& import = ImportFromEmails();
        if (import.FileList.size() != server.files + 1) {
            state.SkipWithError("the import does not list every school's file");
            return;
        }
        if (process) {
            t.restart();
            import.Process_Action();
            processMs += t.nsecsElapsed() / 1e6;
            if (Students().StudentList.rowCount() != records)
                state.SkipWithError(QStringLiteral("Process brought %1 records in, not %2")
                                        .arg(Students().StudentList.rowCount())
                                        .arg(records)
                                        .toStdString()
                                        .c_str());
        } else {
            // The hand-off alone, again on the same folder.
            QElapsedTimer h;
            h.start();
            import.OpenDownloadedFolder(import.FilesToImport);
            handOff += h.nsecsElapsed() / 1e9;
        }
    }
    state.counters["files"] = server.files;
    if (process)
        state.counters["process_ms"] = benchmark::Counter(processMs, benchmark::Counter::kAvgIterations);
    else
        state.counters["handoff_s"] = benchmark::Counter(handOff, benchmark::Counter::kAvgIterations);
}

// The full-size roster spread over 600 schools, served once.
const ServedRegistration* registrationServer()
{
    static std::unique_ptr<ServedRegistration> server = [] {
        FullEventSize size;
        size.directors = 600;
        size.judged = false;
        HoldEventOfSize(size);
        return serveHeldEvent();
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
    timeDownload(state, *registrationServer(), false);
}
BENCHMARK(BM_RemoteDownloadAndHandOff)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

void TimeRemoteDownload(benchmark::State& state, bool process)
{
    // One server per event held, kept for the run.
    static std::vector<std::pair<int, std::unique_ptr<ServedRegistration>>> servers;
    const int records = Students().StudentList.rowCount();
    ServedRegistration* server = nullptr;
    for (auto& [n, s] : servers)
        if (n == records) server = s.get();
    if (!server) {
        servers.emplace_back(records, serveHeldEvent());
        server = servers.back().second.get();
    }
    if (!server) {
        state.SkipWithError("the test FTP server did not start");
        return;
    }
    timeDownload(state, *server, process);
}

namespace {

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
