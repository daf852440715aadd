#include "ManualRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The layout works in CSS pixels (96 to the inch), as a Markdown document on screen does, so
// that the importer's margins and the pictures' pixel sizes keep their proportions; the painter
// scales to the PDF's resolution, and pictures go into the PDF at their full resolution.
constexpr qreal kPx = 96.0;
constexpr qreal kPageW = 8.5 * kPx;   // US Letter
constexpr qreal kPageH = 11.0 * kPx;
constexpr qreal kMargin = 0.75 * kPx;
constexpr qreal kBodyW = kPageW - 2 * kMargin;
constexpr qreal kBodyH = kPageH - 2 * kMargin;
// A picture is never taller than this part of a page, so that its caption and the text around
// it still fit.
constexpr qreal kMostPictureH = kBodyH * 0.7;

QFont bodyFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(10.5);
    return f;
}

QString readText(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

struct Heading {
    int level;
    QString text;
    int page;  // from 0, among the chapters' pages
};

// Makes every picture fit the page (no wider than the text, and never blown up beyond its own
// pixels), centres it and puts its caption (the Markdown's alt text) under it. Pictures that
// cannot be read are listed.
void placePictures(QTextDocument& doc, const QString& baseFolder, QStringList* missing)
{
    struct Picture {
        int position;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat())
                pictures.push_back({f.position(), f.charFormat().toImageFormat()});
        }
    // From the end, so that inserted captions do not move the positions still to be done.
    for (auto p = pictures.rbegin(); p != pictures.rend(); ++p) {
        const QString name = p->format.name();
        const QString path = QDir(baseFolder).filePath(name);
        QImage image(path);
        QTextCursor c(&doc);
        c.setPosition(p->position);
        c.setPosition(p->position + 1, QTextCursor::KeepAnchor);
        QTextImageFormat format = p->format;
        if (image.isNull()) {
            missing->append(name);
            // A visible mark where the picture belongs, rather than nothing.
            QTextCharFormat mark;
            mark.setFontItalic(true);
            c.insertText(QStringLiteral("[picture %1 is missing]").arg(name), mark);
            continue;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        qreal w = image.width();
        qreal h = image.height();
        const qreal scale = std::min({1.0, kBodyW / w, kMostPictureH / h});
        format.setWidth(w * scale);
        format.setHeight(h * scale);
        c.setCharFormat(format);

        QTextBlockFormat centred = c.blockFormat();
        centred.setAlignment(Qt::AlignHCenter);
        centred.setTopMargin(6);
        c.setBlockFormat(centred);

        const QString caption = p->format.property(QTextFormat::ImageAltText).toString().trimmed();
        if (!caption.isEmpty()) {
            QTextCursor end(c.block());
            end.movePosition(QTextCursor::EndOfBlock);
            QTextBlockFormat captionBlock;
            captionBlock.setAlignment(Qt::AlignHCenter);
            captionBlock.setBottomMargin(10);
            QTextCharFormat captionText;
            captionText.setFontItalic(true);
            captionText.setFontPointSize(9);
            end.insertBlock(captionBlock, captionText);
            end.insertText(caption, captionText);
        }
    }
}

// Every table of the document, nested ones included.
std::vector<QTextTable*> tablesOf(QTextDocument& doc)
{
    std::vector<QTextFrame*> frames{doc.rootFrame()};
    std::vector<QTextTable*> tables;
    for (size_t i = 0; i < frames.size(); ++i) {
        for (QTextFrame* child : frames[i]->childFrames()) frames.push_back(child);
        if (QTextTable* t = qobject_cast<QTextTable*>(frames[i])) tables.push_back(t);
    }
    return tables;
}

// Tables get thin ruled cells, some air and a shaded heading row; they take the text's width.
void ruleTables(QTextDocument& doc)
{
    for (QTextTable* t : tablesOf(doc)) {
        QTextTableFormat format = t->format();
        format.setBorder(0.75);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QColor(120, 120, 120));
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(4);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setHeaderRowCount(1);
        format.setTopMargin(6);
        format.setBottomMargin(8);
        // Columns share the width by how much they hold, so that a column of long explanations
        // is not squeezed to the width of a column of short names.
        std::vector<qreal> weight(size_t(t->columns()), 0);
        for (int col = 0; col < t->columns(); ++col) {
            qreal chars = 0;
            for (int row = 0; row < t->rows(); ++row) {
                const QTextTableCell cell = t->cellAt(row, col);
                QTextCursor c = cell.firstCursorPosition();
                c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                chars += c.selectedText().size();
            }
            weight[size_t(col)] = std::sqrt(std::max<qreal>(chars, 1));
        }
        qreal sum = 0;
        for (qreal w : weight) sum += w;
        QList<QTextLength> widths;
        for (qreal w : weight)
            widths << QTextLength(QTextLength::PercentageLength, std::clamp(100 * w / sum, 10.0, 70.0));
        format.setColumnWidthConstraints(widths);
        t->setFormat(format);
        for (int col = 0; col < t->columns(); ++col) {
            QTextTableCell cell = t->cellAt(0, col);
            QTextCharFormat cf = cell.format();
            cf.setBackground(QColor(225, 225, 225));
            cell.setFormat(cf);
        }
    }
}

// Every chapter begins on a new page; headings keep with the text that follows them.
std::vector<Heading> breakChapters(QTextDocument& doc)
{
    std::vector<Heading> headings;
    bool first = true;
    QTextCursor c(&doc);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level == 0) continue;
        c.setPosition(b.position());
        QTextBlockFormat f = b.blockFormat();
        if (level == 1 && !first) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        f.setTopMargin(level == 1 ? 0 : 14);
        f.setBottomMargin(level == 1 ? 14 : 6);
        c.setBlockFormat(f);
        first = false;
        headings.push_back({level, b.text().trimmed(), 0});
    }
    return headings;
}

// The page (from 0) that each heading landed on.
void findPages(const QTextDocument& doc, std::vector<Heading>& headings)
{
    size_t i = 0;
    for (QTextBlock b = doc.begin(); b.isValid() && i < headings.size(); b = b.next()) {
        if (b.blockFormat().headingLevel() == 0) continue;
        const QRectF r = doc.documentLayout()->blockBoundingRect(b);
        headings[i++].page = int(r.top() / kBodyH);
    }
}

// Markdown as the manual writes it: tables, and nothing else beyond the common marks. A "~" is a
// tilde (the organiser types "~`~" before the event's name), "_" never underlines, "[ ]" at a
// list item's start is text and not a box to tick, and what looks like HTML ("<event name>")
// prints as written. The flags go to Qt's Markdown reader as they are: 0x0100 is its tables.
void setManualMarkdown(QTextDocument& doc, const QString& markdown)
{
    constexpr int kTables = 0x0100;
    doc.setMarkdown(markdown, QTextDocument::MarkdownFeatures(kTables) | QTextDocument::MarkdownNoHTML);
}

std::unique_ptr<QTextDocument> newDocument(const QString& baseFolder)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(bodyFont());
    doc->setBaseUrl(QUrl::fromLocalFile(QDir(baseFolder).absolutePath() + QLatin1Char('/')));
    doc->setDocumentMargin(0);
    return doc;
}

// The list of contents: the chapters, and their sections indented, each with its page number
// against the right margin.
std::unique_ptr<QTextDocument> contents(const std::vector<Heading>& headings, int firstChapterPage)
{
    auto doc = newDocument(QString());
    doc->setPageSize(QSizeF(kBodyW, kBodyH));
    QTextCursor c(doc.get());
    QTextBlockFormat title;
    title.setHeadingLevel(1);
    title.setBottomMargin(18);
    QTextCharFormat titleText;
    titleText.setFontPointSize(20);
    titleText.setFontWeight(QFont::Bold);
    c.setBlockFormat(title);
    c.insertText(QStringLiteral("Contents"), titleText);
    for (const Heading& h : headings) {
        if (h.level > 2) continue;
        QTextBlockFormat line;
        const qreal indent = h.level == 1 ? 0 : 20;
        // Tab positions count from the paragraph's own left edge. A number set against a tab
        // at the very edge can overshoot it by a fraction of a pixel and wrap onto a line of its
        // own, so the tab stands a little inside.
        line.setTabPositions({QTextOption::Tab(kBodyW - indent - 2, QTextOption::RightTab)});
        line.setLeftMargin(indent);
        line.setTopMargin(h.level == 1 ? 8 : 1);
        QTextCharFormat text;
        text.setFontPointSize(h.level == 1 ? 11 : 10);
        text.setFontWeight(h.level == 1 ? QFont::Bold : QFont::Normal);
        c.insertBlock(line, text);
        c.insertText(h.text + QLatin1Char('\t') + QString::number(firstChapterPage + h.page), text);
    }
    return doc;
}

// Draws page `page` (from 0) of a paginated document inside the margins.
void drawPage(QPainter& p, QTextDocument& doc, int page)
{
    p.save();
    p.translate(kMargin, kMargin - page * kBodyH);
    // A hair short of the next page's top, where a picture that begins there would otherwise
    // show its first line of pixels at this page's foot once scaled and smoothed.
    const QRectF clip(0, page * kBodyH, kBodyW, kBodyH - 1);
    p.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&p, context);
    p.restore();
}

// The page number at the foot of the page, and the chapter's name at its head.
void drawPageFrame(QPainter& p, int number, const QString& chapter)
{
    p.save();
    // In pixels of the layout: the painter's scale turns them into the PDF's resolution (a
    // size in points would be taken at that resolution and scaled once more).
    QFont f = bodyFont();
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(kMargin, kPageH - kMargin + 18, kBodyW, 20), Qt::AlignHCenter | Qt::AlignTop,
               QString::number(number));
    if (!chapter.isEmpty()) {
        p.drawText(QRectF(kMargin, kMargin - 34, kBodyW, 20), Qt::AlignRight | Qt::AlignBottom, chapter);
        p.drawLine(QPointF(kMargin, kMargin - 12), QPointF(kPageW - kMargin, kMargin - 12));
    }
    p.restore();
}

} // namespace

ManualSource ReadManualFolder(const QString& folder, QString* error)
{
    ManualSource source;
    source.baseFolder = folder;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    static const QRegularExpression chapterName(QStringLiteral("^\\d+-.+\\.md$"));
    for (const QString& name : names) {
        if (!chapterName.match(name).hasMatch()) continue;
        const QString text = readText(dir.filePath(name), error);
        if (!error->isEmpty()) return source;
        if (name == QLatin1String("00-title.md"))
            source.titlePage = text;
        else {
            source.chapters.append(text);
            source.chapterFiles.append(name);
        }
    }
    if (source.chapters.isEmpty()) *error = QStringLiteral("no chapters (NN-name.md) in %1").arg(folder);
    return source;
}

ManualOutcome RenderManual(const ManualSource& source, const QString& pdfPath)
{
    ManualOutcome outcome;

    // The chapters, one after the other: each chapter's first heading starts a page.
    auto body = newDocument(source.baseFolder);
    setManualMarkdown(*body, source.chapters.join(QStringLiteral("\n\n")));
    placePictures(*body, source.baseFolder, &outcome.missingPictures);
    ruleTables(*body);
    std::vector<Heading> headings = breakChapters(*body);
    body->setPageSize(QSizeF(kBodyW, kBodyH));
    findPages(*body, headings);

    // The contents' length decides where the chapters begin: page 1 is the title page.
    auto toc = contents(headings, 0);
    const int firstChapterPage = 2 + toc->pageCount();
    toc = contents(headings, firstChapterPage);

    auto title = newDocument(source.baseFolder);
    setManualMarkdown(*title, source.titlePage.trimmed().isEmpty() ? QStringLiteral("# Tessivar Manual")
                                                                     : source.titlePage);
    title->setTextWidth(kBodyW);
    for (QTextBlock b = title->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        QTextBlockFormat f = b.blockFormat();
        f.setAlignment(Qt::AlignHCenter);
        f.setBottomMargin(12);
        c.setBlockFormat(f);
        if (f.headingLevel() == 1) {
            c.select(QTextCursor::BlockUnderCursor);
            QTextCharFormat big;
            big.setFontPointSize(30);
            c.mergeCharFormat(big);
        }
    }

    QSaveFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = QStringLiteral("cannot write %1: %2").arg(pdfPath, file.errorString());
        return outcome;
    }
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(QStringLiteral("Tessivar Manual"));
        pdf.setCreator(QStringLiteral("Tessivar"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(),
                                      QPageLayout::Point));
        QPainter p(&pdf);
        if (!p.isActive()) {
            outcome.error = QStringLiteral("cannot start the PDF %1").arg(pdfPath);
            return outcome;
        }
        p.scale(pdf.resolution() / kPx, pdf.resolution() / kPx);
        p.setRenderHint(QPainter::SmoothPixmapTransform);

        // The title page: the title a third of the way down.
        p.save();
        p.translate(kMargin, kPageH / 3 - title->size().height() / 2);
        title->drawContents(&p);
        p.restore();
        int number = 1;

        for (int i = 0; i < toc->pageCount(); ++i) {
            pdf.newPage();
            drawPage(p, *toc, i);
            drawPageFrame(p, ++number, QString());
        }
        const int bodyPages = body->pageCount();
        size_t chapter = 0;
        QString chapterName;
        for (int i = 0; i < bodyPages; ++i) {
            pdf.newPage();
            for (; chapter < headings.size() && headings[chapter].page <= i; ++chapter)
                if (headings[chapter].level == 1) chapterName = headings[chapter].text;
            drawPage(p, *body, i);
            drawPageFrame(p, ++number, chapterName);
        }
        outcome.pages = number;
        p.end();
    }
    if (!file.commit()) outcome.error = QStringLiteral("cannot write %1: %2").arg(pdfPath, file.errorString());
    return outcome;
}
