// The page graphics over a real printer, printing to PDF: fonts, places, pages, styles and
// colours as they come out on paper, read back with the poppler tools.

#include "platform/PageGraphics.h"
#include "support/PdfReadBack.h"
#include "support/ScriptedPrinters.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kMargin = kPageMargin;  // the sheet position of the printable area's origin

class PdfOutput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A job drawn to a PDF file, every drawing recorded with the real metrics.
    std::unique_ptr<PageGraphics> recordedPdf(const QString& name)
    {
        job_ = std::make_shared<PrintJob>();
        return std::make_unique<RecordingPageGraphics>(job_, PdfFileGraphics(path(name)));
    }

    QTemporaryDir dir_;
    std::shared_ptr<PrintJob> job_;
};

const PdfWord* word(const std::vector<PdfWord>& words, const QString& text, int page = 1)
{
    for (const PdfWord& w : words)
        if (w.text == text && w.page == page)
            return &w;
    ADD_FAILURE() << "No word \"" << text.toStdString() << "\" on page " << page;
    return nullptr;
}

TEST_F(PdfOutput, NamedFamiliesResolveToTheLiberationFonts)
{
    SetUpPrintFonts();
    const struct {
        const char* asked;
        const char* family;
        const char* pdfName;
    } families[] = {{"Times New Roman", "Liberation Serif", "LiberationSerif"},
                    {"Arial Narrow", "Liberation Sans Narrow", "LiberationSansNarrow"}};
    const struct {
        bool bold, italic;
        const char* suffix;
    } styles[] = {{false, false, ""}, {true, false, "-Bold"}, {false, true, "-Italic"}, {true, true, "-BoldItalic"}};

    auto g = PdfFileGraphics(path("fonts.pdf"));
    QStringList expected;
    double y = 40;
    for (const auto& f : families) {
        for (const auto& s : styles) {
            QFont font(QString::fromLatin1(f.asked));
            font.setBold(s.bold);
            font.setItalic(s.italic);
            const QFontInfo info(font);
            EXPECT_EQ(info.family(), QString::fromLatin1(f.family)) << f.asked << s.suffix;
            EXPECT_EQ(info.bold(), s.bold) << f.asked << s.suffix;
            EXPECT_EQ(info.italic(), s.italic) << f.asked << s.suffix;

            g->setFont(QString::fromLatin1(f.asked));
            g->setBold(s.bold);
            g->setItalic(s.italic);
            g->drawText(QStringLiteral("Sample"), 20, y += 20);
            expected << QString::fromLatin1(f.pdfName) + QString::fromLatin1(s.suffix);
        }
    }
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    QStringList fonts = PdfFonts(path("fonts.pdf"));
    fonts.sort();
    expected.sort();
    EXPECT_EQ(fonts, expected);
}

TEST_F(PdfOutput, TextStandsWhereItWasDrawnAndMeasured)
{
    const double W = DefaultPageWidth();
    const QString times = QStringLiteral("Times New Roman");
    const QString narrow = QStringLiteral("Arial Narrow");
    // Each text is placed from its own measured width: left at x, ending at x, or centred.
    enum class Align { Left, Right, Centre };
    const struct {
        QString font;
        int size;
        bool bold;
        QString text;
        Align align;
        double x, y;
    } cases[] = {
        {times, 16, true, QStringLiteral("Centred"), Align::Centre, W / 2, 40},
        {times, 12, false, QStringLiteral("Left"), Align::Left, 0, 100},
        {times, 12, false, QStringLiteral("Column"), Align::Left, 123.5, 100},
        {times, 12, false, QStringLiteral("Right"), Align::Right, 400, 300},
        {times, 12, true, QStringLiteral("Heavier"), Align::Right, 400, 330},
        {times, 8, false, QStringLiteral("Small"), Align::Left, 300, 260},
        {narrow, 12, true, QStringLiteral("Narrow"), Align::Left, 408, 689},
        {narrow, 12, false, QStringLiteral("Thin"), Align::Right, W, 720},
    };
    auto g = recordedPdf("places.pdf");
    std::vector<double> widths;
    for (const auto& c : cases) {
        g->setFont(c.font);
        g->setSize(c.size);
        g->setBold(c.bold);
        const double w = g->stringWidth(c.text);
        widths.push_back(w);
        const double x = c.align == Align::Left ? c.x : c.align == Align::Right ? c.x - w : c.x - w / 2;
        g->drawText(c.text, x, c.y);
    }
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();

    const std::vector<PdfWord> words = PdfWords(path("places.pdf"));
    ASSERT_EQ(job_->drawn.size(), std::size(cases));
    double descentAt12 = -1;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const DrawnText& rec = job_->drawn[i];
        const PdfWord* w = word(words, rec.text);
        if (!w)
            continue;
        SCOPED_TRACE(rec.text.toStdString());
        // Left end and width as drawn and as measured; the baseline inside the box.
        EXPECT_NEAR(w->xMin, kMargin + rec.x, 0.05);
        EXPECT_NEAR(w->xMax - w->xMin, widths[i], 0.05);
        EXPECT_LT(w->yMin, kMargin + rec.y);
        EXPECT_GT(w->yMax, kMargin + rec.y);
        EXPECT_LT(w->yMax - (kMargin + rec.y), rec.style.size * 0.3);  // the descent only
        if (rec.style.font == times && rec.style.size == 12) {
            // One font and size: the same descent below every baseline.
            if (descentAt12 < 0)
                descentAt12 = w->yMax - (kMargin + rec.y);
            EXPECT_NEAR(w->yMax - (kMargin + rec.y), descentAt12, 0.05);
        }
        if (cases[i].align == Align::Right)
            EXPECT_NEAR(w->xMax, kMargin + cases[i].x, 0.05);
        if (cases[i].align == Align::Centre)
            EXPECT_NEAR((w->xMin + w->xMax) / 2, kMargin + W / 2, 0.05);
    }
    // Bold is wider than plain; the narrow face is narrower than the serif one.
    const double plainHeavier = [&] {
        auto m = PdfFileGraphics(path("unused.pdf"));
        return m->stringWidth(QStringLiteral("Heavier"));
    }();
    EXPECT_GT(widths[4], plainHeavier);
    EXPECT_FALSE(QFileInfo::exists(path("unused.pdf"))) << "measuring alone makes no file";
}

TEST_F(PdfOutput, LinesSetATextHeightApartNeverOverlap)
{
    // The whole-point heights the printouts' line grids and page limits are built on (a list
    // printed at 8 points holds 672 / 10 - 5 + 1 = 63 rows on a page).
    const struct {
        const char* font;
        int size;
        int height;
    } cases[] = {{"Times New Roman", 8, 10}, {"Times New Roman", 12, 14}, {"Times New Roman", 14, 17},
                 {"Times New Roman", 16, 19}, {"Arial Narrow", 12, 14}};
    auto g = PdfFileGraphics(path("lines.pdf"));
    double top = 40;
    for (const auto& c : cases) {
        g->setFont(QString::fromLatin1(c.font));
        g->setSize(c.size);
        g->setBold(false);
        const int h = g->textHeight();
        EXPECT_EQ(h, c.height) << c.font << ' ' << c.size;
        g->setBold(true);
        EXPECT_EQ(g->textHeight(), h) << "bold keeps the line height of " << c.font << ' ' << c.size;
        // Two lines, the second with the tallest and the deepest glyphs.
        g->drawText(QStringLiteral("Ágy%1").arg(c.size), 50, top);
        g->drawText(QStringLiteral("Ágq%1").arg(c.size), 50, top + h);
        top += 3 * h;
    }
    ASSERT_TRUE(g->end());
    const std::vector<PdfWord> words = PdfWords(path("lines.pdf"));
    for (const auto& c : cases) {
        const PdfWord* upper = word(words, QStringLiteral("Ágy%1").arg(c.size));
        const PdfWord* lower = word(words, QStringLiteral("Ágq%1").arg(c.size));
        if (upper && lower) {
            EXPECT_LE(upper->yMax, lower->yMin + 0.01) << c.font << ' ' << c.size;
            EXPECT_NEAR(lower->yMax - upper->yMax, c.height, 0.01) << c.font << ' ' << c.size;
        }
    }
}

// One job's drawing steps: "d" draws the text "SheetN" (N the sheet number), "e" draws an empty
// text, "n" starts the next page.
void runSteps(PageGraphics& g, const char* steps)
{
    for (const char* s = steps; *s; ++s) {
        if (*s == 'd')
            g.drawText(QStringLiteral("Sheet%1").arg(g.page()), 40, 40);
        else if (*s == 'e')
            g.drawText(QString(), 40, 80);
        else if (*s == 'n')
            g.nextPage();
    }
}

TEST_F(PdfOutput, PagesComeOutAsDrawnAndAnEmptyJobIsAbandoned)
{
    const struct {
        const char* steps;
        int pages;  // 0: no file at all
    } cases[] = {
        {"", 0}, {"e", 0}, {"n", 0}, {"nen", 0},  // nothing visible: abandoned
        {"d", 1}, {"dnd", 2}, {"dndnd", 3},
        {"nnd", 3},   // sheets started before the first drawing still come out
        {"dnnd", 3},  // a sheet left empty between two drawn ones is kept
        {"dn", 2},    // as is a sheet started after the last drawing
    };
    for (const auto& c : cases) {
        for (bool release : {false, true}) {
            SCOPED_TRACE(std::string("steps '") + c.steps + (release ? "', released" : "', ended"));
            const QString file = path(QStringLiteral("steps-%1-%2.pdf").arg(QLatin1String(c.steps)).arg(release));
            auto g = PdfFileGraphics(file);
            runSteps(*g, c.steps);
            if (release)
                g.reset();  // releasing the graphics ends the job as end() does
            else
                EXPECT_TRUE(g->end());
            if (c.pages == 0) {
                EXPECT_FALSE(QFileInfo::exists(file));
                continue;
            }
            ASSERT_TRUE(QFileInfo::exists(file));
            EXPECT_EQ(PdfPageCount(file), c.pages);
            const std::vector<QStringList> pages = PdfPageLines(file);
            ASSERT_EQ(int(pages.size()), c.pages);
            // The sheets that got a drawing.
            std::vector<bool> drawnOn(c.pages + 1, false);
            int sheet = 1;
            for (const char* s = c.steps; *s; ++s) {
                if (*s == 'n')
                    ++sheet;
                else if (*s == 'd')
                    drawnOn[sheet] = true;
            }
            for (int p = 1; p <= c.pages; ++p)
                EXPECT_EQ(pages[p - 1].join(QLatin1Char(' ')).trimmed(),
                          drawnOn[p] ? QStringLiteral("Sheet%1").arg(p) : QString())
                    << "page " << p;
        }
    }
}

TEST_F(PdfOutput, AJobThatCannotBeWrittenSaysWhyAndLeavesNoFile)
{
    const QString file = path(QStringLiteral("no such folder/receipt.pdf"));
    auto g = PdfFileGraphics(file);
    g->drawText(QStringLiteral("Lost"), 40, 40);
    g->nextPage();
    g->drawText(QStringLiteral("Lost too"), 40, 40);
    EXPECT_FALSE(g->hasDrawn());
    EXPECT_FALSE(g->end());
    EXPECT_TRUE(g->errorText().contains(QStringLiteral("no such folder/receipt.pdf"))) << g->errorText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(g->end()) << "the failure stays the answer";
}

// The pixels of a word's box at dpi, with a margin of a pixel.
QRect pixelBox(const PdfWord& w, int dpi)
{
    const double k = dpi / 72.0;
    return QRect(QPoint(int(std::floor(w.xMin * k)) - 1, int(std::floor(w.yMin * k)) - 1),
                 QPoint(int(std::ceil(w.xMax * k)) + 1, int(std::ceil(w.yMax * k)) + 1));
}

// The most inked pixel of a box: the one farthest from white.
QColor inkOf(const QImage& image, const QRect& box)
{
    QColor best = Qt::white;
    int bestInk = -1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int ink = 765 - c.red() - c.green() - c.blue();
            if (ink > bestInk) {
                bestInk = ink;
                best = c;
            }
        }
    return best;
}

TEST_F(PdfOutput, ColoursReachThePaperAndStayAcrossPages)
{
    const struct {
        const char* text;
        QColor color;
    } cases[] = {{"Red", QColor(255, 0, 0)},        {"Green", QColor(0, 200, 0)},
                 {"Blue", QColor(0, 0, 255)},       {"Purple", QColor(127, 0, 127)},
                 {"Brown", QColor(153, 102, 51)},   {"Black", QColor(0, 0, 0)}};
    auto g = PdfFileGraphics(path("colours.pdf"));
    g->setSize(24);
    g->setBold(true);
    double y = 60;
    for (const auto& c : cases) {
        g->setColor(c.color);
        g->drawText(QString::fromLatin1(c.text), 40, y += 40);
    }
    g->setColor(QColor(153, 102, 51));
    g->nextPage();
    g->drawText(QStringLiteral("Again"), 40, 60);  // no colour set on this page
    ASSERT_TRUE(g->end());

    const int dpi = 144;
    const std::vector<PdfWord> words = PdfWords(path("colours.pdf"));
    const QImage page1 = PdfPageImage(path("colours.pdf"), 1, dpi);
    const QImage page2 = PdfPageImage(path("colours.pdf"), 2, dpi);
    ASSERT_FALSE(page1.isNull());
    ASSERT_FALSE(page2.isNull());
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 &&
               std::abs(a.blue() - b.blue()) <= 24;
    };
    for (const auto& c : cases) {
        const PdfWord* w = word(words, QString::fromLatin1(c.text));
        if (!w)
            continue;
        const QColor ink = inkOf(page1, pixelBox(*w, dpi));
        EXPECT_TRUE(near(ink, c.color)) << c.text << ": ink " << ink.name().toStdString() << ", asked "
                                        << c.color.name().toStdString();
    }
    if (const PdfWord* w = word(words, QStringLiteral("Again"), 2)) {
        const QColor ink = inkOf(page2, pixelBox(*w, dpi));
        EXPECT_TRUE(near(ink, QColor(153, 102, 51))) << "page 2 ink " << ink.name().toStdString();
    }
}

TEST_F(PdfOutput, UnderlineAndItalicShowOnPaper)
{
    auto g = recordedPdf("styles.pdf");
    g->setSize(20);
    g->drawText(QStringLiteral("Plain"), 40, 60);
    g->setUnderline(true);
    g->drawText(QStringLiteral("Lined"), 40, 120);
    g->setUnderline(false);
    g->setItalic(true);
    g->drawText(QStringLiteral("Slanted"), 40, 180);
    ASSERT_TRUE(g->end());

    const int dpi = 144;
    const double k = dpi / 72.0;
    const QImage image = PdfPageImage(path("styles.pdf"), 1, dpi);
    const std::vector<PdfWord> words = PdfWords(path("styles.pdf"));
    // A row below the baseline inked across nearly the whole word is an underline.
    auto underlined = [&](const QString& text) {
        const PdfWord* w = word(words, text);
        const DrawnText* rec = job_->find(text);
        if (!w || !rec)
            return false;
        const int left = int(std::ceil(w->xMin * k)), right = int(std::floor(w->xMax * k));
        for (int y = int(std::ceil((kMargin + rec->y) * k)) + 1; y <= int(std::ceil(w->yMax * k)) + 2; ++y) {
            int inked = 0;
            for (int x = left; x <= right; ++x)
                inked += image.pixelColor(x, y).lightness() < 128;
            if (inked >= (right - left + 1) * 9 / 10)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(underlined(QStringLiteral("Plain")));
    EXPECT_TRUE(underlined(QStringLiteral("Lined")));
    EXPECT_FALSE(underlined(QStringLiteral("Slanted")));
    EXPECT_TRUE(PdfFonts(path("styles.pdf")).contains(QStringLiteral("LiberationSerif-Italic")));
}

// A job with a text drawn outside the printable area of its paper, past any of its four edges,
// is never written: the paper would come out cut. It fails, saying so with the paper, and leaves
// no file; the same drawing inside the area is written. A PDF file's page is printable to the
// edges of its sheet, so a text in the page's margins is on the paper; a printer's paper is
// printable as far as its print system says, by default up to the page's margins.
TEST_F(PdfOutput, AJobWithATextOffItsPageIsNotWrittenAndSaysSo)
{
    const QPageLayout landscape(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point);
    const QString off = QStringLiteral("The printout does not fit on the paper chosen (Letter / ANSI A, Landscape): part "
                                       "of page 2 would be cut off at its edge. Choose a larger paper or the other "
                                       "orientation.");
    // Landscape Letter is 756 by 576 points inside its margins; a 12-point line reaches about 11
    // above its baseline and 3 below it.
    // The sheet reaches 18 points past the margins on every side.
    const struct {
        const char* what;
        double x, y;
        bool written;
    } cases[] = {
        {"inside", 700, 560, true},
        {"in the left margin", -5, 300, true},
        {"in the top margin", 40, 8, true},
        {"in the right margin, to the sheet's edge", 740, 300, true},
        {"past the left edge", -25, 300, false},
        {"past the right edge", 760, 300, false},
        {"above the top", 40, -10, false},
        {"below the foot", 40, 595, false},
        {"past the foot of a portrait page", 40, 700, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QString::fromLatin1(c.what) + QStringLiteral(".pdf"));
        auto g = PdfFileGraphics(file, {}, landscape);
        EXPECT_DOUBLE_EQ(g->pageWidth(), 756);
        EXPECT_DOUBLE_EQ(g->pageHeight(), 576);
        g->setFont(QStringLiteral("Times New Roman"));
        g->drawText(QStringLiteral("First page"), 40, 40);
        g->nextPage();
        g->drawText(QStringLiteral("Edge"), c.x, c.y);
        EXPECT_EQ(g->drewOffPage(), !c.written);
        EXPECT_EQ(g->end(), c.written);
        EXPECT_EQ(g->errorText(), c.written ? QString() : off);
        EXPECT_EQ(QFileInfo::exists(file), c.written);
    }
    // A printer's paper printable only inside the margins (its print system says so, or says
    // nothing): the margins are off it.
    for (const bool said : {true, false}) {
        SCOPED_TRACE(said ? "edges said" : "edges unknown");
        PrintTarget target;
        target.queue = QStringLiteral("AuditionPDF");
        target.layout = landscape;
        // Upright, 6 points at the sides, 12 at the top and 8 at the foot.
        if (said) target.paperEdges = QMarginsF(6, 12, 6, 8);
        auto g = TargetGraphics(target);
        g->setFont(QStringLiteral("Times New Roman"));
        g->drawText(QStringLiteral("Margin"), -5, 300);
        EXPECT_EQ(g->drewOffPage(), !said) << "5 points into the left margin";
        // Turned on its side, the page has the paper's top (12 points) at its left or right.
        g->drawText(QStringLiteral("Edge"), -8, 300);
        EXPECT_TRUE(g->drewOffPage());
        g->cannotPrint(QStringLiteral("not sent"));
    }
}

} // namespace
