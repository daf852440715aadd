/*
 * Turns queued answers into print jobs and keeps a record of what is printed. printerDialog takes
 * the front answer, and makeJob puts a new PrintJob into jobs and hands the program a
 * RecordingPageGraphics that writes into the same object, so a test can read the record after the
 * program has let its graphics go. Drawings are appended as they come. The outcome is filled in by
 * finish, so sent and error mean nothing before the job has ended.
 */
#include "support/ScriptedPrinters.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>

void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "rgb(" << c.red() << ", " << c.green() << ", " << c.blue() << ")";
}

void PrintTo(const DrawnText& d, std::ostream* os)
{
    *os << "page " << d.page << " (" << d.x << ", " << d.y << ") \"" << d.text.toStdString() << "\" "
        << d.style.font.toStdString() << ' ' << d.style.size << (d.style.bold ? " bold" : "")
        << (d.style.italic ? " italic" : "") << (d.style.underline ? " underline" : "") << ' ';
    PrintTo(d.style.color, os);
}

QStringList PrintJob::texts(int page) const
{
    QStringList out;
    for (const DrawnText& d : drawn)
        if (page <= 0 || d.page == page)
            out << d.text;
    return out;
}

const DrawnText* PrintJob::find(const QString& text) const
{
    for (const DrawnText& d : drawn)
        if (d.text == text)
            return &d;
    ADD_FAILURE() << "Nothing drawn reads \"" << text.toStdString() << "\"; drawn: "
                  << texts().join(QStringLiteral(" | ")).toStdString();
    return nullptr;
}

int FixedMetrics::height(const TextStyle& s) const
{
    // The small subtraction keeps a product that lies a rounding error above a whole number from
    // going up a point; size 9 gives 11.25 and so 12.
    return int(std::ceil(s.size * lineFactor - 1e-9));
}

RecordingPageGraphics::RecordingPageGraphics(std::shared_ptr<PrintJob> job, FixedMetrics metrics,
                                             PageRange range, const QPageLayout& layout)
    : PageGraphics(range, layout), job_(std::move(job)), metrics_(metrics)
{
    job_->range = range;
    job_->layout = layout;
}

// The base is built first, while the parameter still holds the graphics; after the move only
// inner_ may be used, as the body does.
RecordingPageGraphics::RecordingPageGraphics(std::shared_ptr<PrintJob> job, std::unique_ptr<PageGraphics> inner)
    : PageGraphics(inner->pageRange(), inner->pageLayout()), job_(std::move(job)), inner_(std::move(inner))
{
    job_->range = inner_->pageRange();
    job_->layout = inner_->pageLayout();
}

RecordingPageGraphics::~RecordingPageGraphics()
{
    // Once the base destructor runs, a virtual call no longer reaches this class's finish, so the
    // job is ended here, while the override and job_ still exist.
    end();
}

// The wrapped graphics keeps its style between calls, so all six settings are made before each
// measurement or drawing; leaving one out would let an earlier text's bold, say, carry over.
void RecordingPageGraphics::styleInner(const TextStyle& s)
{
    inner_->setFont(s.font);
    inner_->setSize(s.size);
    inner_->setBold(s.bold);
    inner_->setItalic(s.italic);
    inner_->setUnderline(s.underline);
    inner_->setColor(s.color);
}

double RecordingPageGraphics::measure(const TextStyle& style, const QString& text)
{
    if (!inner_)
        return metrics_.width(style, text);
    styleInner(style);
    return inner_->stringWidth(text);
}

int RecordingPageGraphics::lineHeight(const TextStyle& style)
{
    if (!inner_)
        return metrics_.height(style);
    styleInner(style);
    return inner_->textHeight();
}

// With the fixed metrics, the page graphics' own shares of the line height.
double RecordingPageGraphics::ascent(const TextStyle& style)
{
    if (!inner_)
        return PageGraphics::ascent(style);
    styleInner(style);
    return inner_->textAscent();
}

double RecordingPageGraphics::descent(const TextStyle& style)
{
    if (!inner_)
        return PageGraphics::descent(style);
    styleInner(style);
    return inner_->textDescent();
}

void RecordingPageGraphics::draw(const TextStyle& style, const QString& text, double x, double y, int page)
{
    // Recorded before the wrapped graphics is tried, so a drawing that then fails is still in the
    // list.
    job_->drawn.push_back({page, x, y, text, style});
    if (!inner_)
        return;
    styleInner(style);
    inner_->drawText(text, x, y);
    if (!inner_->errorText().isEmpty())
        fail(inner_->errorText());
}

void RecordingPageGraphics::newSheet(int page)
{
    job_->sheets = page;
    if (inner_)
        inner_->nextPage();
}

bool RecordingPageGraphics::finish(bool drawn)
{
    job_->ended = true;
    bool ok = true;
    if (inner_) {
        ok = inner_->end();
        if (!ok)
            fail(inner_->errorText());
        else if (!inner_->noteText().isEmpty())
            note(inner_->noteText());
    }
    // The scripted failure counts only when the wrapped graphics, if there is one, ended well, so
    // it cannot replace a real reason.
    if (ok && !failAtEnd_.isEmpty()) {
        fail(failAtEnd_);
        ok = false;
    }
    job_->sent = ok && drawn;
    job_->error = errorText();
    return ok;
}

ScriptedPrinters& ScriptedPrinters::print(PageRange range)
{
    answers_.push_back({Kind::Print, range, {}});
    return *this;
}

ScriptedPrinters& ScriptedPrinters::print(const QPageLayout& layout, PageRange range)
{
    answers_.push_back({Kind::Print, range, {}, layout});
    return *this;
}

ScriptedPrinters& ScriptedPrinters::cancel()
{
    answers_.push_back({Kind::Cancel, {}, {}});
    return *this;
}

ScriptedPrinters& ScriptedPrinters::refuse(const QString& reason)
{
    answers_.push_back({Kind::Refuse, {}, reason});
    return *this;
}

ScriptedPrinters& ScriptedPrinters::printAndFail()
{
    answers_.push_back({Kind::PrintAndFail, {}, {}});
    return *this;
}

std::unique_ptr<PageGraphics> ScriptedPrinters::makeJob(bool viaDialog, PageRange range, bool failing,
                                                       const QPageLayout& layout)
{
    auto job = std::make_shared<PrintJob>();
    job->viaDialog = viaDialog;
    // Listed before whilePrinting runs, so the callback finds the new job in jobs, and before the
    // file is named, so the first job is number 1.
    jobs.push_back(job);
    if (whilePrinting) whilePrinting();
    if (!pdfOutput()) {
        auto g = std::make_unique<RecordingPageGraphics>(job, metrics, range, layout);
        if (failing)
            g->failAtEnd(QStringLiteral("The printer stopped in the middle of the job."));
        return g;
    }
    const QString name = QStringLiteral("job-%1.pdf").arg(jobs.size());
    // A folder that does not exist: the file cannot be written, as on a full or lost disk.
    job->pdfPath = failing ? QDir(pdfFolder_).filePath(QStringLiteral("missing/") + name)
                           : QDir(pdfFolder_).filePath(name);
    return std::make_unique<RecordingPageGraphics>(job, PdfFileGraphics(job->pdfPath, range, layout));
}

std::unique_ptr<PageGraphics> ScriptedPrinters::printerDialog(PageRangeChoice choice, PrinterUse use)
{
    // Noted before the answers are looked at, so cancelled and unexpected dialogs count too.
    dialogs.push_back(choice);
    uses.push_back(use);
    // Without this a cancel would still show the reason of an earlier refusal.
    error_.clear();
    if (answers_.empty()) {
        ADD_FAILURE() << "Unexpected printer dialog (no answer queued); it is cancelled";
        return nullptr;
    }
    // A copy, as pop_front destroys the element.
    const Answer a = answers_.front();
    answers_.pop_front();
    switch (a.kind) {
    case Kind::Cancel: return nullptr;
    case Kind::Refuse: error_ = a.reason; return nullptr;
    case Kind::Print:
        if (choice == PageRangeChoice::NotOffered && !a.range.isAll())
            ADD_FAILURE() << "A page range was scripted for a dialog that offers none";
        // Only a receipt dialog answered with print changes the paper currentPrinter uses later; a
        // cancel, a refusal or printAndFail leaves it as it was.
        if (use == PrinterUse::Receipts) receiptsLayout_ = a.layout;
        return makeJob(true, choice == PageRangeChoice::Offered ? a.range : PageRange{}, false, a.layout);
    case Kind::PrintAndFail: return makeJob(true, {}, true);
    }
    return nullptr;
}

std::unique_ptr<PageGraphics> ScriptedPrinters::currentPrinter()
{
    ++currentPrinterCalls;
    // The one string is both switch and reason: when empty it clears the error and lets the job go
    // ahead.
    error_ = currentPrinterMissing;
    if (!currentPrinterMissing.isEmpty())
        return nullptr;
    return makeJob(false, {}, false, receiptsLayout_);
}

const PrintJob* ScriptedPrinters::onlyJob() const
{
    if (jobs.size() != 1) {
        ADD_FAILURE() << "Expected one print job, there are " << jobs.size();
        return nullptr;
    }
    return jobs.front().get();
}

PrinterScript::PrinterScript()
{
    auto p = std::make_unique<ScriptedPrinters>();
    // Taken before the move leaves p empty; the object belongs to the installed provider from then
    // on.
    p_ = p.get();
    previous_ = SetPrinterProvider(std::move(p));
}

PrinterScript::~PrinterScript()
{
    // Checked first, as p_ points at the provider that the next call takes out.
    if (p_->pending() > 0)
        ADD_FAILURE() << p_->pending() << " printer dialog answer(s) were never used";
    SetPrinterProvider(std::move(previous_));
}
