#include "platform/PageGraphics.h"

#include "platform/PrintQueues.h"
#include "platform/core/Files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>

#include <cmath>
#include <mutex>

PageGraphics::~PageGraphics() = default;

double PageGraphics::stringWidth(const QString& text)
{
    return text.isEmpty() ? 0.0 : measure(style_, text);
}

int PageGraphics::textHeight()
{
    return lineHeight(style_);
}

void PageGraphics::drawText(const QString& text, double x, double y)
{
    if (ended_ || failed())
        return;
    draw(style_, text, x, y, page_);
    if (!text.isEmpty() && !failed())
        drawn_ = true;
}

void PageGraphics::nextPage()
{
    if (ended_ || failed())
        return;
    ++page_;
    newSheet(page_);
}

bool PageGraphics::end()
{
    if (ended_)
        return !failed();
    ended_ = true;
    if (failed()) {
        finish(false);
        return false;
    }
    if (!finish(drawn_) && !failed())
        fail(QStringLiteral("The print job could not be completed."));
    return !failed();
}

void PageGraphics::note(const QString& text)
{
    note_ = text;
}

void PageGraphics::takenBy(const QString& queue, int job)
{
    queue_ = queue;
    queueJob_ = job;
}

void PageGraphics::failGone(const QString& reason)
{
    if (error_.isEmpty()) printerGone_ = true;
    fail(reason);
}

void PageGraphics::failFull(const QString& reason)
{
    if (error_.isEmpty()) queueFull_ = true;
    fail(reason);
}

void PageGraphics::fail(const QString& reason)
{
    if (error_.isEmpty())
        error_ = reason.isEmpty() ? QStringLiteral("The print job failed.") : reason;
}

QPageLayout DefaultPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin),
                       QPageLayout::Point);
}

double DefaultPageWidth()
{
    return DefaultPageLayout().paintRect(QPageLayout::Point).width();
}

void SetUpPage(QPrinter& printer)
{
    printer.setFullPage(false);
    printer.setPageLayout(DefaultPageLayout());
}

void SetUpPrintFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"));
    });
}

namespace {

// The key under which Qt's print dialog leaves the print system's options it collected on a
// printer of the system (its "Options" tab), as pairs of name and value.
const auto kDialogQueueOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Draws with a QPainter in the printer's own units; every position and size is converted from
// points on the way. The pages are made as a PDF document in memory, with the printer's page
// set-up, and handed on whole at the end: written to the file chosen, or sent to the system's
// queue as one job. So a file is known to be written whole or not at all, and a queue's refusal
// is known, neither of which Qt's print engines report. The painter is opened at the first
// visible drawing, so a job with nothing drawn never reaches the printer (no empty file, no
// blank sheet); the sheets asked for before that drawing are started then.
class QPainterGraphics : public PageGraphics {
public:
    QPainterGraphics(std::unique_ptr<QPrinter> printer, PageRange range)
        : PageGraphics(range), printer_(std::move(printer)), writer_(&pdf_)
    {
        SetUpPrintFonts();
        writer_.setPageLayout(printer_->pageLayout());
        writer_.setResolution(printer_->resolution());
        writer_.setTitle(printer_->docName());
        scale_ = writer_.resolution() / 72.0;
    }

    ~QPainterGraphics() override { end(); }

protected:
    double measure(const TextStyle& style, const QString& text) override
    {
        return QFontMetricsF(fontFor(style), &writer_).horizontalAdvance(text) / scale_;
    }

    int lineHeight(const TextStyle& style) override
    {
        const double h = QFontMetricsF(fontFor(style), &writer_).lineSpacing() / scale_;
        // A height that is whole but for rounding noise stays that whole number.
        return int(std::ceil(h - 1e-6));
    }

    void draw(const TextStyle& style, const QString& text, double x, double y, int page) override
    {
        if (text.isEmpty() || !open(page))
            return;
        painter_.setFont(fontFor(style));
        painter_.setPen(style.color);
        painter_.drawText(QPointF(x * scale_, y * scale_), text);
    }

    void newSheet(int) override
    {
        if (painter_.isActive() && !writer_.newPage())
            fail(QStringLiteral("The printer %1 could not start a new page.").arg(target()));
    }

    bool finish(bool) override
    {
        if (!painter_.isActive())
            return true;  // nothing drawn, or the opening failed: nothing was sent
        if (!painter_.end() || pdf_.data().isEmpty()) {
            fail(QStringLiteral("The printer %1 reported an error; the pages may not have been printed.")
                     .arg(target()));
            return false;
        }
        return isFile() ? writeFile(pdf_.data()) : sendToQueue(pdf_.data());
    }

private:
    bool isFile() const { return printer_->outputFormat() == QPrinter::PdfFormat; }

    QString target() const
    {
        return QStringLiteral("\"%1\"").arg(isFile() ? QDir::toNativeSeparators(printer_->outputFileName())
                                                     : printer_->printerName());
    }

    // The file is written whole or not at all: a full disk leaves neither a cut file nor a
    // cut copy over an older one.
    bool writeFile(const QByteArray& pdf)
    {
        const QString path = printer_->outputFileName();
        QString error;
        // The writer checks every byte and the sync to the disk; it leaves no cut file.
        if (WriteFileBytes(path, pdf, &error)) return true;
        fail(error);
        return false;
    }

    // One job for the queue, accepted by the print system or reported as refused.
    bool sendToQueue(const QByteArray& pdf)
    {
        const QString queue = printer_->printerName();
        const PrintQueueState before = AskPrintQueue(queue);
        if (before.error.isEmpty() && !before.acceptingJobs) {
            fail(NotAcceptingJobsText(queue, before));
            return false;
        }
        QString why;
        bool tooMany = false;
        const int job = SubmitPdfJob(queue, printer_->docName(), pdf, queueOptions(), &why, &tooMany);
        if (job == 0) {
            // The print system's own reason for a queue that went meanwhile is a bare system
            // error ("No such file or directory"): the queue's state says what happened.
            const PrintQueueState now = AskPrintQueue(queue);
            if (const QString unreachable = UnreachableQueueText(queue, now); !unreachable.isEmpty())
                failGone(unreachable);
            else if (now.error.isEmpty() && !now.acceptingJobs)
                fail(NotAcceptingJobsText(queue, now));
            else if (now.error.isEmpty() && now.paused)
                fail(PausedQueueFullText(queue, why));  // it holds no more until resumed
            else if (tooMany && now.error.isEmpty() && !AskUnfinishedJobs(queue).jobs.isEmpty()) {
                takenBy(queue, 0);  // named, for whoever waits for it
                failFull(RefusedJobText(queue, why));  // it takes jobs again as it prints those it holds
            }
            else
                fail(RefusedJobText(queue, why));
            return false;
        }
        takenBy(queue, job);
        const PrintQueueState after = AskPrintQueue(queue);
        if (after.error.isEmpty() && after.paused) note(PausedQueueText(queue));
        return true;
    }

    // What the printer dialog chose, as the print system's job options.
    QList<std::pair<QByteArray, QByteArray>> queueOptions() const
    {
        QList<std::pair<QByteArray, QByteArray>> options;
        const auto add = [&](const QByteArray& name, const QByteArray& value) { options.append({name, value}); };
        const QStringList chosen = printer_->printEngine()->property(kDialogQueueOptions).toStringList();
        for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) {
            // The printouts honour the page range themselves: their document holds only the
            // pages chosen, which the queue must not pick from again.
            if (chosen[i] == QLatin1String("page-ranges")) continue;
            add(chosen[i].toUtf8(), chosen[i + 1].toUtf8());
        }
        const QByteArray media = printer_->pageLayout().pageSize().key().toUtf8();
        if (!media.isEmpty()) add("media", media);
        if (printer_->copyCount() > 1) {
            add("copies", QByteArray::number(printer_->copyCount()));
            add("Collate", printer_->collateCopies() ? "True" : "False");
        }
        switch (printer_->duplex()) {
        case QPrinter::DuplexNone: add("sides", "one-sided"); break;
        case QPrinter::DuplexLongSide: add("sides", "two-sided-long-edge"); break;
        case QPrinter::DuplexShortSide: add("sides", "two-sided-short-edge"); break;
        case QPrinter::DuplexAuto: break;
        }
        if (printer_->colorMode() == QPrinter::GrayScale) add("print-color-mode", "monochrome");
        return options;
    }

    // Opens the painter at the first visible drawing and starts the sheets asked for so far.
    bool open(int page)
    {
        if (painter_.isActive())
            return true;
        if (failed())
            return false;
        if (isFile() && !probeFile())
            return false;
        if (!pdf_.isOpen() && !pdf_.open(QIODevice::WriteOnly)) {
            fail(QStringLiteral("The printer %1 could not be opened.").arg(target()));
            return false;
        }
        if (!painter_.begin(&writer_)) {
            fail(isFile() ? QStringLiteral("The file %1 could not be written.").arg(target())
                          : QStringLiteral("The printer %1 could not be opened.").arg(target()));
            return false;
        }
        for (int p = 1; p < page; ++p) {
            if (!writer_.newPage()) {
                fail(QStringLiteral("The printer %1 could not start a new page.").arg(target()));
                return false;
            }
        }
        return true;
    }

    // Tried before anything is drawn, so that a file that cannot be written at all is said at
    // once, with the system's reason. The trial leaves the place as it found it.
    bool probeFile()
    {
        const QString path = printer_->outputFileName();
        if (path.isEmpty()) {
            fail(QStringLiteral("The file %1 could not be written: no file name was given.").arg(target()));
            return false;
        }
        const bool existed = QFileInfo::exists(path);
        QFile probe(path);
        if (!probe.open(existed ? QIODevice::Append : QIODevice::WriteOnly)) {
            fail(QStringLiteral("Could not write the file %1: %2.").arg(target(), probe.errorString()));
            return false;
        }
        probe.close();
        if (!existed) probe.remove();
        return true;
    }

    QFont fontFor(const TextStyle& style) const
    {
        QFont f(style.font);
        f.setPointSize(style.size > 0 ? style.size : 1);
        f.setBold(style.bold);
        f.setItalic(style.italic);
        f.setUnderline(style.underline);
        return f;
    }

    std::unique_ptr<QPrinter> printer_;
    QBuffer pdf_;
    mutable QPdfWriter writer_;
    QPainter painter_;
    double scale_ = 1;
};

} // namespace

std::unique_ptr<PageGraphics> PrinterGraphics(std::unique_ptr<QPrinter> printer, PageRange range)
{
    return std::make_unique<QPainterGraphics>(std::move(printer), range);
}

std::unique_ptr<PageGraphics> PdfFileGraphics(const QString& path, PageRange range)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setDocName(QStringLiteral("Tessivar"));
    SetUpPage(*printer);
    return PrinterGraphics(std::move(printer), range);
}
