#include "platform/PageGraphics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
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

// Draws with a QPainter on the printer in the printer's own units; every position and size is
// converted from points on the way. The painter is opened at the first visible drawing, so a
// job with nothing drawn never opens the printer (no empty file, no blank sheet); the sheets
// asked for before that drawing are started then.
class QPainterGraphics : public PageGraphics {
public:
    QPainterGraphics(std::unique_ptr<QPrinter> printer, PageRange range)
        : PageGraphics(range), printer_(std::move(printer))
    {
        SetUpPrintFonts();
        scale_ = printer_->resolution() / 72.0;
    }

    ~QPainterGraphics() override { end(); }

protected:
    double measure(const TextStyle& style, const QString& text) override
    {
        return QFontMetricsF(fontFor(style), printer_.get()).horizontalAdvance(text) / scale_;
    }

    int lineHeight(const TextStyle& style) override
    {
        const double h = QFontMetricsF(fontFor(style), printer_.get()).lineSpacing() / scale_;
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
        if (painter_.isActive() && !printer_->newPage())
            fail(QStringLiteral("The printer %1 could not start a new page.").arg(target()));
    }

    bool finish(bool) override
    {
        if (!painter_.isActive())
            return true;  // nothing drawn, or the opening failed: nothing was sent
        const bool ended = painter_.end();
        if (!ended || printer_->printerState() == QPrinter::Error) {
            fail(QStringLiteral("The printer %1 reported an error; the pages may not have been printed.")
                     .arg(target()));
            return false;
        }
        if (isFile() && QFileInfo(printer_->outputFileName()).size() == 0) {
            fail(QStringLiteral("The file %1 could not be written.").arg(target()));
            return false;
        }
        return true;
    }

private:
    bool isFile() const { return printer_->outputFormat() == QPrinter::PdfFormat; }

    QString target() const
    {
        return QStringLiteral("\"%1\"").arg(isFile() ? QDir::toNativeSeparators(printer_->outputFileName())
                                                     : printer_->printerName());
    }

    // Opens the painter at the first visible drawing and starts the sheets asked for so far.
    bool open(int page)
    {
        if (painter_.isActive())
            return true;
        if (failed())
            return false;
        if (isFile()) {
            // Tried first here, so that a file that cannot be written is a failure of the job
            // with a reason of ours, not a warning from the painter.
            QFile probe(printer_->outputFileName());
            if (printer_->outputFileName().isEmpty() || !probe.open(QIODevice::WriteOnly)) {
                fail(QStringLiteral("The file %1 could not be written: %2.")
                         .arg(target(), printer_->outputFileName().isEmpty()
                                            ? QStringLiteral("no file name was given")
                                            : probe.errorString()));
                return false;
            }
        }
        if (!painter_.begin(printer_.get())) {
            if (isFile())
                QFile::remove(printer_->outputFileName());
            fail(isFile() ? QStringLiteral("The file %1 could not be written.").arg(target())
                          : QStringLiteral("The printer %1 could not be opened.").arg(target()));
            return false;
        }
        for (int p = 1; p < page; ++p) {
            if (!printer_->newPage()) {
                fail(QStringLiteral("The printer %1 could not start a new page.").arg(target()));
                return false;
            }
        }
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
