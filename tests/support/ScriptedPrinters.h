#pragma once
// The tests' printers. ScriptedPrinters answers the printer dialog from a script queued by the
// test (print, print a page range, cancel, refuse) and keeps one PrintJob per job: every
// drawing with its page, place, style and text. Its jobs go either to a recording with fixed
// metrics (no fonts, no files: the geometry of a printout follows from the metrics by hand) or
// to a real PDF file per job, drawn by the program's own page graphics and recorded on the way.

#include "platform/Printers.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

void PrintTo(const QColor& c, std::ostream* os);

struct DrawnText {
    int page = 1;
    double x = 0;
    double y = 0;
    QString text;
    TextStyle style;  // font, size, bold, italic, underline, colour in force
};
void PrintTo(const DrawnText& d, std::ostream* os);

struct PrintJob {
    bool viaDialog = false;         // from the printer dialog, or the current printer
    PageRange range;                // the page range the job was given
    QPageLayout layout;             // the paper and orientation the job was given
    QString pdfPath;                // the job's file (PDF output only)
    std::vector<DrawnText> drawn;   // every drawText, empty texts included, in order
    int sheets = 1;                 // the sheet reached: 1 + the number of nextPage calls
    bool ended = false;
    bool sent = false;              // ended with something drawn (not abandoned) and no failure
    QString error;                  // the failure end() reported

    // The texts drawn, in order (on one page when page > 0).
    QStringList texts(int page = 0) const;
    // The first drawing of exactly that text; fails the test and gives null when none.
    const DrawnText* find(const QString& text) const;
};

// Metrics of the recording: a character is half the size wide, whatever the character and
// style; a line is 1.25 times the size, rounded up to a whole point (8 -> 10, 12 -> 15).
struct FixedMetrics {
    double charWidth = 0.5;
    double lineFactor = 1.25;
    double width(const TextStyle& s, const QString& text) const { return text.size() * s.size * charWidth; }
    int height(const TextStyle& s) const;
};

// Records every call into the job; measures with the fixed metrics, or asks the page graphics
// it wraps and hands every drawing on to it.
class RecordingPageGraphics : public PageGraphics {
public:
    RecordingPageGraphics(std::shared_ptr<PrintJob> job, FixedMetrics metrics, PageRange range = {},
                          const QPageLayout& layout = DefaultPageLayout());
    RecordingPageGraphics(std::shared_ptr<PrintJob> job, std::unique_ptr<PageGraphics> inner);
    ~RecordingPageGraphics() override;
    // The job fails at its end with this reason (a printer that gives up half-way).
    void failAtEnd(const QString& reason) { failAtEnd_ = reason; }

protected:
    double measure(const TextStyle& style, const QString& text) override;
    int lineHeight(const TextStyle& style) override;
    double ascent(const TextStyle& style) override;
    double descent(const TextStyle& style) override;
    void draw(const TextStyle& style, const QString& text, double x, double y, int page) override;
    void newSheet(int page) override;
    bool finish(bool drawn) override;

private:
    void styleInner(const TextStyle& style);
    std::shared_ptr<PrintJob> job_;
    FixedMetrics metrics_;
    std::unique_ptr<PageGraphics> inner_;
    QString failAtEnd_;
};

class ScriptedPrinters : public PrinterProvider {
public:
    // Jobs are recorded with the fixed metrics until toPdf names a folder; from then on each
    // job is a PDF file there ("job-1.pdf", "job-2.pdf" ... by the job's number).
    void toPdf(const QString& folder) { pdfFolder_ = folder; }
    bool pdfOutput() const { return !pdfFolder_.isEmpty(); }

    // Answers of the printer dialog, in order of the dialogs: print on Letter, portrait, or on
    // the paper and orientation given.
    ScriptedPrinters& print(PageRange range = {});
    ScriptedPrinters& print(const QPageLayout& layout, PageRange range = {});
    ScriptedPrinters& cancel();
    // The dialog gives no printer and says why.
    ScriptedPrinters& refuse(const QString& reason = QStringLiteral("The printer is out of order."));
    // The dialog gives a printer whose job then fails at its end (PDF: its file cannot be
    // written).
    ScriptedPrinters& printAndFail();

    // The current printer without a dialog: a job, or nothing with this reason when set. Its
    // paper is the one a receipt's dialog chose last (Letter, portrait before any).
    QString currentPrinterMissing;

    std::unique_ptr<PageGraphics> printerDialog(PageRangeChoice choice, PrinterUse use) override;
    std::unique_ptr<PageGraphics> currentPrinter() override;
    QString errorText() const override { return error_; }

    // Runs as each job begins, dialog or not: what the program shows while it prints is
    // checked there.
    std::function<void()> whilePrinting;

    std::vector<std::shared_ptr<PrintJob>> jobs;
    std::vector<PageRangeChoice> dialogs;  // one per dialog shown: whether it offered a range
    std::vector<PrinterUse> uses;          // ... and whose printer it chose
    int currentPrinterCalls = 0;
    FixedMetrics metrics;

    // Answers not yet used.
    int pending() const { return int(answers_.size()); }
    // The only job; fails the test and gives null when there is not exactly one.
    const PrintJob* onlyJob() const;

private:
    enum class Kind { Print, Cancel, Refuse, PrintAndFail };
    struct Answer {
        Kind kind;
        PageRange range;
        QString reason;
        QPageLayout layout = DefaultPageLayout();
    };
    std::unique_ptr<PageGraphics> makeJob(bool viaDialog, PageRange range, bool failing,
                                          const QPageLayout& layout = DefaultPageLayout());
    std::deque<Answer> answers_;
    QString pdfFolder_;
    QString error_;
    QPageLayout receiptsLayout_ = DefaultPageLayout();
};

// Installs a ScriptedPrinters for the life of the object and checks at its end that every
// queued answer was used.
class PrinterScript {
public:
    PrinterScript();
    ~PrinterScript();
    PrinterScript(const PrinterScript&) = delete;
    PrinterScript& operator=(const PrinterScript&) = delete;
    ScriptedPrinters* operator->() { return p_; }
    ScriptedPrinters& operator*() { return *p_; }

private:
    ScriptedPrinters* p_;
    std::unique_ptr<PrinterProvider> previous_;
};
