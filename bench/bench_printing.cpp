// Printouts of the full event at the ID ceiling, every record judged: receipts for everyone
// missing one (counted, not drawn), 500 receipts to PDF, the whole roster list, the posting and
// a label for every record to PDF. Counters: pages, pages per second, PDF bytes. And Print All
// Missing Receipts to PDF files through the program's own printers, as the organiser prints
// them (the first receipt's print dialog answered "Print to File (PDF)", every later receipt a
// numbered file beside it), on the full event and on one a tenth of its size: the time per
// receipt is the same at both sizes when no receipt costs more for the receipts before it.

#include "BenchProgram.h"

#include "judging/JudgeWindow.h"
#include "platform/Printers.h"
#include "printing/LabelSheet.h"
#include "printing/ListPrintouts.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Page graphics that only count: the printouts' own work without a renderer.
class CountingGraphics : public PageGraphics {
public:
    explicit CountingGraphics(int& sheets) : PageGraphics(PageRange{}), sheets_(sheets) {}
    ~CountingGraphics() override { end(); }

protected:
    double measure(const TextStyle& s, const QString& text) override { return text.size() * s.size * 0.5; }
    int lineHeight(const TextStyle& s) override { return int(std::ceil(1.25 * s.size)); }
    void draw(const TextStyle&, const QString&, double, double, int) override {}
    void newSheet(int) override { ++sheets_; }
    bool finish(bool drawn) override
    {
        if (drawn) ++sheets_;
        return true;
    }

private:
    int& sheets_;
};

// Every job to a PDF file of its own in a fresh folder, or counted.
class BenchPrinters : public PrinterProvider {
public:
    bool pdf = false;
    int sheets = 0;
    int jobs = 0;
    QString folder = BenchHome() + QStringLiteral("/printouts");
    std::unique_ptr<PageGraphics> printerDialog(PageRangeChoice, PrinterUse) override { return make(); }
    std::unique_ptr<PageGraphics> currentPrinter() override { return make(); }
    QString errorText() const override { return {}; }
    qint64 pdfBytes() const
    {
        qint64 total = 0;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) total += f.size();
        return total;
    }
    void clear()
    {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        sheets = jobs = 0;
    }

private:
    std::unique_ptr<PageGraphics> make()
    {
        ++jobs;
        if (pdf) return PdfFileGraphics(folder + QStringLiteral("/job-%1.pdf").arg(jobs));
        return std::make_unique<CountingGraphics>(sheets);
    }
};

BenchPrinters& installPrinters(bool pdf)
{
    auto p = std::make_unique<BenchPrinters>();
    BenchPrinters& ref = *p;
    ref.pdf = pdf;
    ref.clear();
    SetPrinterProvider(std::move(p));
    return ref;
}

void report(benchmark::State& state, int pages, qint64 bytes)
{
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(pages * double(state.iterations()), benchmark::Counter::kIsRate);
    if (bytes > 0) state.counters["pdf_bytes"] = double(bytes);
}

// A receipt run goes on from the event loop, one student a turn: served until it has ended.
void FinishReceiptRun()
{
    while (Judge().receiptRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_MissingReceiptsForEveryone(benchmark::State& state)
{
    HoldFullEvent(true);
    BenchPrinters& printers = installPrinters(false);
    ListBox& judged = Judged().JudgedList;
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 0; r < judged.rowCount(); ++r) judged.setCellTag(r, JudgedTag::PrintedMark, QString());
        printers.clear();
        state.ResumeTiming();
        Judge().PrintMissingReceipts_Action();
        FinishReceiptRun();
    }
    report(state, printers.sheets, 0);
    state.counters["results_rows"] = Results().rList.rowCount();
    SetPrinterProvider(nullptr);
}
BENCHMARK(BM_MissingReceiptsForEveryone)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FiveHundredReceiptsToPdf(benchmark::State& state)
{
    HoldFullEvent(true);
    BenchPrinters& printers = installPrinters(true);
    ListBox& results = Results().rList;
    results.setMultiSelect(true);
    for (auto _ : state) {
        state.PauseTiming();
        printers.clear();
        for (int r = 0; r < results.rowCount(); ++r) results.setSelected(r, r < 500);
        state.ResumeTiming();
        // The choice dialog's first button: the selected rows.
        Judge().PrintAllStudentReceipts();
        FinishReceiptRun();
    }
    report(state, printers.jobs, printers.pdfBytes());
    SetPrinterProvider(nullptr);
}
BENCHMARK(BM_FiveHundredReceiptsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RosterListToPdf(benchmark::State& state)
{
    HoldFullEvent(true);
    const QString path = BenchHome() + QStringLiteral("/roster.pdf");
    int pages = 0;
    for (auto _ : state) {
        auto g = PdfFileGraphics(path);
        ListPrintout p;
        p.list = &Students().StudentList;
        p.first = StudentCol::ID;
        p.last = StudentCol::Jdg;
        p.rightAligned = {StudentCol::Gd, StudentCol::Time};
        p.eventName = Setup().Groups.cell(0, 1);
        p.stamp = QDateTime::currentDateTime();
        DrawListPrintout(*g, p);
        pages = g->page();
        g->end();
    }
    report(state, pages, QFileInfo(path).size());
}
BENCHMARK(BM_RosterListToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PostingToPdf(benchmark::State& state)
{
    HoldFullEvent(true);
    ListBox& results = Results().rList;
    // Everyone seated, so that the posting has every row to print.
    for (int r = 0; r < results.rowCount(); ++r)
        if (results.cell(r, ResultsCol::Group).isEmpty())
            results.setCell(r, ResultsCol::Group, QStringLiteral("%1-Honor Band").arg(r % 1000, 3, 10, QChar('0')));
    const QString path = BenchHome() + QStringLiteral("/posting.pdf");
    int pages = 0;
    for (auto _ : state) {
        auto g = PdfFileGraphics(path);
        PostingPrintout p;
        p.results = &results;
        p.eventName = Setup().Groups.cell(0, 1);
        p.stamp = QDateTime::currentDateTime();
        DrawPosting(*g, p);
        pages = g->page();
        g->end();
    }
    report(state, pages, QFileInfo(path).size());
}
BENCHMARK(BM_PostingToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LabelPerRecordToPdf(benchmark::State& state)
{
    HoldFullEvent(true);
    const QString path = BenchHome() + QStringLiteral("/labels.pdf");
    int pages = 0;
    for (auto _ : state) {
        auto g = PdfFileGraphics(path);
        LabelSheet s;
        s.roster = &Students().StudentList;
        s.across = 3;
        DrawLabels(*g, s);
        pages = g->page();
        g->end();
    }
    report(state, pages, QFileInfo(path).size());
}
BENCHMARK(BM_LabelPerRecordToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// Answers the next print dialog as the organiser does to print to files: "Print to File
// (PDF)", the last printer offered, and the file's name.
void answerNextPrintDialogToFile(const QString& path)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!printers || !file) {
            dialog->reject();
            return;
        }
        printers->setCurrentIndex(printers->count() - 1);
        file->setText(path);
        dialog->accept();
    });
    timer->start(10);
}

void TimeMissingReceiptsToPdfFiles(benchmark::State& state, bool full)
{
    FullEventSize size;
    if (!full) {
        size.directors /= 10;
        size.plainStudents = (size.plainStudents + 1) / 10;
        size.linkGroups /= 10;
    }
    HoldEvent(size);
    SettleEventLoop();
    SetPrinterProvider(nullptr);  // the program's own printers
    ListBox& judged = Judged().JudgedList;
    const QString folder = BenchHome() + QStringLiteral("/receipt-files");
    const int expected = Results().rList.rowCount();
    int receipts = 0;
    double seconds = 0;
    // The run's progress as it goes (the bar's value), sampled whenever the run lets the
    // windows be painted: the pace of its first tenth of receipts beside that of its last.
    std::vector<std::pair<qint64, int>> samples;
    QElapsedTimer run;
    QTimer sampler;
    sampler.setInterval(200);
    QObject::connect(&sampler, &QTimer::timeout, [&] { samples.emplace_back(run.nsecsElapsed(), Judge().ProgressBar1.value()); });
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 0; r < judged.rowCount(); ++r) judged.setCellTag(r, JudgedTag::PrintedMark, QString());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        answerNextPrintDialogToFile(folder + QStringLiteral("/Receipts.pdf"));
        samples.clear();
        state.ResumeTiming();
        run.start();
        sampler.start();
        Judge().PrintMissingReceipts_Action();
        FinishReceiptRun();
        seconds += run.nsecsElapsed() / 1e9;
        sampler.stop();
        state.PauseTiming();
        receipts = int(QDir(folder).entryList(QDir::Files).size());
        SettleEventLoop();
        state.ResumeTiming();
    }
    state.counters["receipts"] = receipts;
    state.counters["ms_per_receipt"] = receipts > 0 ? 1000 * seconds / (double(receipts) * double(state.iterations())) : 0;
    state.counters["receipts_per_s"] = seconds > 0 ? receipts * double(state.iterations()) / seconds : 0;
    // Milliseconds a receipt between the samples nearest to two points of the run.
    const auto pace = [&](double from, double to) {
        const auto at = [&](double part) {
            const int wanted = int(part * expected);
            for (const auto& s : samples)
                if (s.second >= wanted) return s;
            return samples.empty() ? std::pair<qint64, int>{0, 0} : samples.back();
        };
        const auto a = at(from), b = at(to);
        return b.second > a.second ? (b.first - a.first) / 1e6 / (b.second - a.second) : 0.0;
    };
    state.counters["ms_per_receipt_first_tenth"] = pace(0.0, 0.1);
    state.counters["ms_per_receipt_last_tenth"] = pace(0.9, 1.0);
    if (receipts != expected) state.SkipWithError("not every results row got its receipt file");
    QDir(folder).removeRecursively();
}

void BM_MissingReceiptsToPdfFilesTenth(benchmark::State& state)
{
    TimeMissingReceiptsToPdfFiles(state, false);
}
BENCHMARK(BM_MissingReceiptsToPdfFilesTenth)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MissingReceiptsToPdfFilesFull(benchmark::State& state)
{
    TimeMissingReceiptsToPdfFiles(state, true);
}
BENCHMARK(BM_MissingReceiptsToPdfFilesFull)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
