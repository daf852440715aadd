#pragma once
// Page graphics: what every printout draws on. Positions and sizes are in points (1/72 inch),
// x from the left and y downwards from the top-left corner of the printable area; the y given
// to drawText is the baseline of the text. The text style in force (font, size, bold, italic,
// underline, colour) applies to every later measure and drawing until it is changed.
//
// A job is one object: pages are started with nextPage, and end() (or releasing the object)
// ends the job and sends its pages. A job in which nothing was drawn is abandoned: no page
// and no file come out of it.

#include "platform/ModalShowings.h"
#include "platform/PrintQueues.h"

#include <QColor>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <limits>
#include <memory>
#include <optional>


// The pages a job is asked to produce, from the printer dialog. "All pages" is 1 to NoLimit.
struct PageRange {
    static constexpr int NoLimit = std::numeric_limits<int>::max();
    int first = 1;
    int last = NoLimit;

    bool contains(int page) const { return page >= first && page <= last; }
    // Whether page + 1 still lies inside the upper limit; written without the addition, so
    // that it holds at the limit of an int as well.
    bool hasPageAfter(int page) const { return page < last; }
    bool isAll() const { return first <= 1 && last == NoLimit; }
    friend bool operator==(const PageRange&, const PageRange&) = default;
};

// A job's page is the paper and orientation chosen for it, with margins of 18 points on every
// side or, where its printer cannot print that near the paper's edge, as wide as its printer
// needs; the origin of the page graphics is the top-left corner inside the margins, the corner of
// the printable area. Before anything is chosen a job is laid out on US Letter, portrait.
constexpr double kPageMargin = 18;
QPageLayout DefaultPageLayout();
// The layout's margins widened, side by side, to the edges of the paper its printer cannot print
// on (the paper's edges given upright, turned with a page on its side): the page every printout
// lays itself out in on that printer.
QPageLayout LayoutInsidePaperEdges(QPageLayout layout, const QMarginsF& paperEdges);
// The width of the printable area of that default set-up (612 - 2 x 18 = 576 points).
double DefaultPageWidth();
// The paper and orientation of a page set-up as the organiser chose them ("A4, Landscape").
QString PaperText(const QPageLayout& layout);

struct TextStyle {
    QString font = QStringLiteral("Times New Roman");
    int size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = QColor(0, 0, 0);
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

class PageGraphics {
public:
    virtual ~PageGraphics();
    PageGraphics(const PageGraphics&) = delete;
    PageGraphics& operator=(const PageGraphics&) = delete;

    // The text style in force.
    void setFont(const QString& family) { style_.font = family; }
    void setSize(int points) { style_.size = points; }
    void setBold(bool on) { style_.bold = on; }
    void setItalic(bool on) { style_.italic = on; }
    void setUnderline(bool on) { style_.underline = on; }
    void setColor(const QColor& c) { style_.color = c; }
    const TextStyle& style() const { return style_; }

    // The advance width of the text in the style in force, in points (with its fraction).
    double stringWidth(const QString& text);
    // The line height of the style in force: the font's ascent, descent and leading, in whole
    // points, rounded up so that lines set this far apart never overlap.
    int textHeight();
    // How far the letters of the style in force may reach above and below their baseline.
    double textAscent() { return ascent(style_); }
    double textDescent() { return descent(style_); }
    // Draws the text with its left end at x and its baseline at y; never wrapped or cut.
    void drawText(const QString& text, double x, double y);
    // Starts the next sheet. The style in force stays.
    void nextPage();
    // The sheet being drawn on, from 1.
    int page() const { return page_; }
    // The pages the job was asked for (everything when no range was chosen).
    const PageRange& pageRange() const { return range_; }
    // Whether anything visible has been drawn so far.
    bool hasDrawn() const { return drawn_; }

    // The page the job is laid out on: its paper, orientation and margins.
    const QPageLayout& pageLayout() const { return layout_; }
    // The width and height in points of the area inside the page's margins, which every
    // printout lays itself out in: the printable area of the paper on its printer, less the
    // program's own margins where the printer prints nearer the edge than they are.
    double pageWidth() const;
    double pageHeight() const;
    // What the paper takes ink on, in the same coordinates: the sheet less the edges its printer
    // cannot print on (see PrintTarget::paperEdges). It reaches past the margins where the
    // printer prints closer to the edge than they are; a drawing outside it would come out cut.
    QRectF printableArea() const;
    // The printout cannot be laid out on this page: nothing of the job is sent, and end() fails
    // with the reason (with no printer gone and no queue full).
    void cannotPrint(const QString& reason);
    // A text has been drawn wholly or partly outside the printable area. Such a job is never
    // sent, as the paper would come out cut: end() fails and says so.
    bool drewOffPage() const { return offPage_; }

    // Ends the job and sends its pages; a job with nothing drawn is abandoned. False when the
    // job failed (the printer or the file could not be opened or written): errorText() says
    // why. Further calls and drawings after the end do nothing.
    bool end();
    // Ends the job as end() does, except that a job for a print queue is not sent: it waits in
    // jobToSend() for the caller to send (SendToPrintQueue, on a thread of its own) and to
    // hand the answer to sent(). False when the job failed before that.
    bool endLater();
    // The job waiting to be sent after endLater(); nothing when none waits.
    const QueueJob* jobToSend() const { return toSend_ ? &*toSend_ : nullptr; }
    // The print system's answer on the job sent: the job is taken, or has failed, as end()
    // would have left it. False when it failed.
    bool sent(const QueueJobAnswer& answer);
    // The job was not sent whole as the print system did not answer in time.
    bool printSystemSilent() const { return silent_; }
    bool ended() const { return ended_; }
    QString errorText() const { return error_; }
    // What the organiser should know of a job that went through (a paused queue holds its
    // pages); empty when nothing.
    QString noteText() const { return note_; }
    // The job failed because its printer is gone (the queue was removed, or the print system
    // is no longer there): a later job should not be sent to it without asking.
    bool printerGone() const { return printerGone_; }
    // The print queue that took the job and the job's number there; 0 for a job that went to a
    // file or did not go through (the queue is named still when it was full, see queueFull()). The queue prints it later: until it has, its pages may still
    // be lost (a queue removed drops the jobs it holds).
    QString queue() const { return queue_; }
    int queueJob() const { return queueJob_; }
    // What shows the job is this one (see JobIdentity), and when its sending began (PrintClockMs).
    QString queueJobIdentity() const { return queueJobIdentity_; }
    qint64 queueJobSentAt() const { return queueJobSentAt_; }
    // When the print system gave it its number (PrintClockMs).
    qint64 queueJobTakenAt() const { return queueJobTakenAt_; }
    // The job-name it went under, marked as its own (see MarkedJobName).
    QString queueJobName() const { return queueJobName_; }
    // The job failed because the queue, printing, holds as many jobs as the print system keeps
    // at once: the same job may go through once it has printed some of them.
    bool queueFull() const { return queueFull_; }

    // The print dialog the job was chosen in and the boxes that follow from its Print (the job
    // refused, the printer paused) are one run of boxes: the dialog's Sequel is held until what
    // the print system answered on the job has been said (answerSaid), or the job goes unsent.
    void followsFromDialog(std::unique_ptr<ModalShowings::Sequel> dialog) { afterDialog_ = std::move(dialog); }
    void answerSaid() { afterDialog_.reset(); }

protected:
    // A kind of page graphics ends its job in its own destructor (end()), so that releasing
    // the object sends the pages.
    explicit PageGraphics(PageRange range, QPageLayout layout = DefaultPageLayout())
        : range_(range), layout_(std::move(layout))
    {
    }

    virtual double measure(const TextStyle& style, const QString& text) = 0;
    virtual int lineHeight(const TextStyle& style) = 0;
    // How far the style's letters may reach above and below their baseline, in points; by
    // default four fifths and one fifth of the line height.
    virtual double ascent(const TextStyle& style) { return lineHeight(style) * 0.8; }
    virtual double descent(const TextStyle& style) { return lineHeight(style) * 0.2; }
    // Every drawText comes here, empty texts included, with the sheet it is on.
    virtual void draw(const TextStyle& style, const QString& text, double x, double y, int page) = 0;
    // nextPage: `page` is the number of the sheet that begins.
    virtual void newSheet(int page) = 0;
    // Ends the job; `drawn` says whether anything visible was drawn. False on failure.
    virtual bool finish(bool drawn) = 0;
    // The edges of the sheet its printer cannot print on (see PrintTarget::paperEdges).
    void setPaperEdges(const QMarginsF& edges) { paperEdges_ = edges; }
    // A failure found while drawing: later drawings are dropped and end() reports it.
    void fail(const QString& reason);
    bool failed() const { return !error_.isEmpty(); }
    // A word on a job that went through, for noteText().
    void note(const QString& text);
    // A failure because the printer is gone (see printerGone()).
    void failGone(const QString& reason);
    // A failure because the queue is full while it prints (see queueFull()).
    void failFull(const QString& reason);
    // The queue took the job under this number.
    void takenBy(const QString& queue, int job);
    // A job for a print queue, made whole at the end: sent now, or after endLater() left to the
    // caller. False when it failed.
    bool send(QueueJob job);

private:
    std::unique_ptr<ModalShowings::Sequel> afterDialog_;
    TextStyle style_;
    PageRange range_;
    QPageLayout layout_;
    QMarginsF paperEdges_ = QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    bool offPage_ = false;
    QString offPageText_;
    int page_ = 1;
    bool drawn_ = false;
    bool ended_ = false;
    QString error_;
    QString note_;
    bool printerGone_ = false;
    bool queueFull_ = false;
    QString queue_;
    int queueJob_ = 0;
    QString queueJobIdentity_;
    qint64 queueJobSentAt_ = 0;
    qint64 queueJobTakenAt_ = 0;
    QString queueJobName_;
    bool later_ = false;
    std::optional<QueueJob> toSend_;
    bool silent_ = false;
};

// The families the printouts name are not free fonts; the metric-compatible Liberation
// families stand in for them ("Times New Roman" -> "Liberation Serif", "Arial Narrow" ->
// "Liberation Sans Narrow"). Installed once; every page graphics calls it.
void SetUpPrintFonts();

// Where a job goes and how, as a printer was set up for it (in the printer dialog or since): a
// PDF file written whole, or a print queue the document is handed to with its options.
struct PrintTarget {
    bool toFile = false;
    QString file;   // the PDF file, when to a file
    QString queue;  // the print queue, when not; empty: the system's default queue
    QString title = QStringLiteral("Tessivar");
    QPageLayout layout = DefaultPageLayout();
    // The edges of the paper, upright, that its printer cannot print on, in points: none for a
    // PDF file, what the print system reports for the paper of a queue, and the page's own
    // margins where it reports nothing.
    QMarginsF paperEdges = QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    int resolution = 1200;
    QList<std::pair<QByteArray, QByteArray>> options;  // the print system's job options
};

// Page graphics over a QPainter, scaled to points, whose pages go to the target at the end.
// Nothing is asked of the print system before the job is sent.
std::unique_ptr<PageGraphics> TargetGraphics(PrintTarget target, PageRange range = {});
// Page graphics whose job is written as a PDF file at path, on the page set-up given.
std::unique_ptr<PageGraphics> PdfFileGraphics(const QString& path, PageRange range = {},
                                              const QPageLayout& layout = DefaultPageLayout());
