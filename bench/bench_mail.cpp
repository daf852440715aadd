// The e-mail to schools at an event's ceiling (300 schools, every ID from 1001 to 9999 in use,
// all judged): the look-ups of one send run, and every school's message composed from them, in
// results mode with score sheets and in registration mode.

#include "BenchProgram.h"
#include "DaySteps.h"

#include "mail/SchoolMail.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"

#include <benchmark/benchmark.h>

namespace {

SchoolMailLists lists()
{
    return SchoolMailLists{Students().StudentList, Results().rList, Judged().JudgedList};
}

void composeAll(benchmark::State& state, const SchoolMailOptions& options)
{
    HoldFullEvent(true);
    const ListBox& directors = Director().DirectorList;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const SchoolMailIndex index(lists());
        for (int d = 0; d < directors.rowCount(); ++d) {
            const SchoolMailBody body =
                ComposeSchoolBody(directors.cell(d, DirectorCol::FirstName), directors.cell(d, DirectorCol::LastName),
                                  directors.cell(d, DirectorCol::School), options, lists(), index);
            bytes += body.text.size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["schools"] = directors.rowCount();
}

void BM_MailIndex(benchmark::State& state)
{
    HoldFullEvent(true);
    for (auto _ : state) {
        const SchoolMailIndex index(lists());
        benchmark::DoNotOptimize(&index);
    }
}
BENCHMARK(BM_MailIndex)->Unit(benchmark::kMillisecond);

void BM_ComposeEverySchoolResults(benchmark::State& state)
{
    SchoolMailOptions o;
    o.results = true;
    o.heading = QStringLiteral("Please find below results for the recent audition event.");
    composeAll(state, o);
}
BENCHMARK(BM_ComposeEverySchoolResults)->Unit(benchmark::kMillisecond);

void BM_ComposeEverySchoolRegistration(benchmark::State& state)
{
    SchoolMailOptions o;
    o.results = false;
    o.includeIDs = true;
    o.heading = QStringLiteral("Please find below student registration data.");
    composeAll(state, o);
}
BENCHMARK(BM_ComposeEverySchoolRegistration)->Unit(benchmark::kMillisecond);

} // namespace

#ifdef TESSIVAR_TEST_DATA
// The whole send run of every school's results to the tests' mail server on 127.0.0.1: what
// the organiser waits for at the end of the day. Run by hand (scripts/time-mail-run).
#include "mail/EmailResultsWindow.h"
#include "mail/SendMailWindowClass.h"
#include "support/headless/EventWait.h"
#include "support/headless/TestMailServer.h"

void TimeSendRun(benchmark::State& state)
{
    TestMailServer server;
    if (!server.startError().isEmpty()) {
        state.SkipWithError(server.startError().toStdString().c_str());
        return;
    }
    SendMailWindowClass& smtp = SendMailWindow();
    smtp.serverFld.setText(QStringLiteral("127.0.0.1"));
    smtp.port = server.port();
    smtp.authenticateBox.setValue(false);
    EmailResultsWindow& mail = EmailResults();
    int sent = 0;
    for (auto _ : state) {
        mail.SetUp(EmailResultsWindow::Mode::Results);
        mail.ReturnAddress.setText(QStringLiteral("chair@example.org"));
        mail.SchoolsList.setListIndex(0);
        mail.SendNow_Action();
        if (!WaitUntil([&] { return !mail.running(); }, 600000)) state.SkipWithError("the run did not end");
        sent = mail.Success.text().toInt();
    }
    state.counters["sent"] = sent;
    if (sent != Director().DirectorList.rowCount()) state.SkipWithError("not every school's message was sent");
}

namespace {

void BM_SendRunToLocalServer(benchmark::State& state)
{
    HoldFullEvent(true);
    TimeSendRun(state);
}
BENCHMARK(BM_SendRunToLocalServer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
#endif
