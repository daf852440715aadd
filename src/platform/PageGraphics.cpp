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

#include <algorithm>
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
    // Positions are whole points and widths are measured with their fractions dropped, so a
    // text laid out to end at an edge may pass it by a fraction of a point; more is off the page.
    constexpr double kSlack = 0.5;
    const QRectF area = printableArea();
    if (!text.isEmpty() && !offPage_ &&
        (x < area.left() - kSlack || x + stringWidth(text) > area.right() + kSlack ||
         y - ascent(style_) < area.top() - kSlack || y + descent(style_) > area.bottom() + kSlack)) {
        offPage_ = true;
        offPageText_ = QStringLiteral("The printout does not fit on the paper chosen (%1): part of page %2 would be "
                                      "cut off at its edge. Choose a larger paper or the other orientation.")
                           .arg(PaperText(layout_))
                           .arg(page_);
    }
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

double PageGraphics::pageWidth() const
{
    return layout_.paintRect(QPageLayout::Point).width();
}

double PageGraphics::pageHeight() const
{
    return layout_.paintRect(QPageLayout::Point).height();
}

namespace {

// The paper's edges its printer cannot print on (given upright) on the page as it is laid out. A
// page turned on its side is printed across the paper, whichever way round: its left and right
// edges lie at the paper's top and foot, and its top and foot at the paper's sides.
QMarginsF EdgesOnThePage(const QPageLayout& layout, const QMarginsF& edges)
{
    if (layout.orientation() != QPageLayout::Landscape) return edges;
    const double across = std::max(edges.top(), edges.bottom());
    const double along = std::max(edges.left(), edges.right());
    return QMarginsF(across, along, across, along);
}

} // namespace

QPageLayout LayoutInsidePaperEdges(QPageLayout layout, const QMarginsF& paperEdges)
{
    const QMarginsF edges = EdgesOnThePage(layout, paperEdges);
    layout.setUnits(QPageLayout::Point);
    const QMarginsF own = layout.margins();
    layout.setMargins(QMarginsF(std::max(own.left(), edges.left()), std::max(own.top(), edges.top()),
                                std::max(own.right(), edges.right()), std::max(own.bottom(), edges.bottom())));
    return layout;
}

QRectF PageGraphics::printableArea() const
{
    const QMarginsF edges = EdgesOnThePage(layout_, paperEdges_);
    const QRectF sheet = layout_.fullRect(QPageLayout::Point);
    const QRectF inside = layout_.paintRect(QPageLayout::Point);
    return sheet.marginsRemoved(edges).translated(-inside.topLeft());
}

void PageGraphics::cannotPrint(const QString& reason)
{
    fail(reason);
}

bool PageGraphics::end()
{
    if (ended_)
        return !failed();
    ended_ = true;
    // A page that would come out cut is not sent at all.
    if (offPage_) fail(offPageText_);
    if (failed()) {
        finish(false);
        return false;
    }
    if (!finish(drawn_) && !failed())
        fail(QStringLiteral("The print job could not be completed."));
    return !failed();
}

bool PageGraphics::endLater()
{
    if (ended_) return !failed();
    later_ = true;
    return end();
}

bool PageGraphics::send(QueueJob job)
{
    if (later_) {
        toSend_ = std::move(job);
        return true;
    }
    return sent(SendToPrintQueue(job));
}

bool PageGraphics::sent(const QueueJobAnswer& answer)
{
    toSend_.reset();
    if (answer.job > 0) {
        takenBy(answer.queue, answer.job);
        queueJobIdentity_ = answer.identity;
        queueJobSentAt_ = answer.askedAtMs;
        queueJobTakenAt_ = answer.takenAtMs;
        queueJobName_ = answer.name;
        if (!answer.note.isEmpty()) note(answer.note);
        return true;
    }
    silent_ = answer.noAnswer;
    if (answer.full) {
        takenBy(answer.queue, 0);  // named, for whoever waits for it
        failFull(answer.error);
    } else if (answer.gone) {
        failGone(answer.error);
    } else {
        fail(answer.error);
    }
    return false;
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

QString PaperText(const QPageLayout& layout)
{
    return layout.pageSize().name() + QStringLiteral(", ") +
           (layout.orientation() == QPageLayout::Landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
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

// Draws with a QPainter in the printer's own units; every position and size is converted from
// points on the way. The pages are made as a PDF document in memory, with the target's page
// set-up, and handed on whole at the end: written to the file chosen, or sent to the system's
// queue as one job. So a file is known to be written whole or not at all, and a queue's refusal
// is known, neither of which Qt's print engines report. The painter is opened at the first
// visible drawing, so a job with nothing drawn never reaches the printer (no empty file, no
// blank sheet); the sheets asked for before that drawing are started then.
class QPainterGraphics : public PageGraphics {
public:
    QPainterGraphics(PrintTarget target, PageRange range)
        : PageGraphics(range, target.layout), target_(std::move(target)), writer_(&pdf_)
    {
        setPaperEdges(target_.paperEdges);
        SetUpPrintFonts();
        writer_.setPageLayout(target_.layout);
        writer_.setResolution(target_.resolution > 0 ? target_.resolution : 1200);
        writer_.setTitle(target_.title);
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

    double ascent(const TextStyle& style) override
    {
        return QFontMetricsF(fontFor(style), &writer_).ascent() / scale_;
    }

    double descent(const TextStyle& style) override
    {
        return QFontMetricsF(fontFor(style), &writer_).descent() / scale_;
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
        if (failed()) {
            // A job that failed on the way (a page it could not start, a page that would come
            // out cut) is dropped whole: no part of it is written or sent.
            painter_.end();
            return false;
        }
        if (!painter_.end() || pdf_.data().isEmpty()) {
            fail(QStringLiteral("The printer %1 reported an error; the pages may not have been printed.")
                     .arg(target()));
            return false;
        }
        if (isFile()) return writeFile(pdf_.data());
        return send({target_.queue, target_.title, pdf_.data(), target_.options});
    }

private:
    bool isFile() const { return target_.toFile; }

    QString target() const
    {
        return QStringLiteral("\"%1\"").arg(isFile() ? QDir::toNativeSeparators(target_.file) : target_.queue);
    }

    // The file is written whole or not at all: a full disk leaves neither a cut file nor a
    // cut copy over an older one.
    bool writeFile(const QByteArray& pdf)
    {
        QString error;
        WriteKnown known;
        // The writer checks every byte and the sync to the disk; it leaves no cut file.
        if (WriteFileBytes(target_.file, pdf, &error, FileAccess::Default, nullptr, &known)) return true;
        // The file holds the pages though the disk did not confirm that it keeps them: printed,
        // with the disk's word.
        if (known.inPlace) {
            note(error);
            return true;
        }
        fail(error);
        return false;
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

    // Looked at before anything is drawn, so that a file that cannot be written at all is said
    // at once, with the system's reason. The file itself is not touched (neither made nor
    // opened) until the whole printout is written through the writer.
    bool probeFile()
    {
        const QString path = target_.file;
        if (path.isEmpty()) {
            fail(QStringLiteral("The file %1 could not be written: no file name was given.").arg(target()));
            return false;
        }
        QString error;
        if (FileMayBeWritten(path, &error)) return true;
        fail(error);
        return false;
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

    PrintTarget target_;
    QBuffer pdf_;
    mutable QPdfWriter writer_;
    QPainter painter_;
    double scale_ = 1;
};

} // namespace

std::unique_ptr<PageGraphics> TargetGraphics(PrintTarget target, PageRange range)
{
    // Laid out inside what the printer prints: a printer that keeps further from the paper's
    // edges than the page's own margins narrows the page every printout fits itself to.
    target.layout = LayoutInsidePaperEdges(target.layout, target.paperEdges);
    return std::make_unique<QPainterGraphics>(std::move(target), range);
}

std::unique_ptr<PageGraphics> PdfFileGraphics(const QString& path, PageRange range, const QPageLayout& layout)
{
    // No printer is made for a file: a printer of Qt's asks the print system for its default.
    PrintTarget target;
    target.toFile = true;
    target.file = path;
    target.layout = layout;
    // A PDF file's page is printable to its edges.
    target.paperEdges = QMarginsF();
    return TargetGraphics(std::move(target), range);
}
