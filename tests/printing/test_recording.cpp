// The tests' printers: the scripted printer dialog, the recording of a drawing routine with
// fixed metrics, and the same routine on a PDF job read back against its recording.

#include "platform/Printers.h"
#include "support/PdfReadBack.h"
#include "support/ScriptedPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// Runs drawing routines through the scripted Printers() and checks what each job holds afterwards.
// PrinterScript queues the answers that printerDialog() gives; a granted answer yields a
// PageGraphics, the routine draws on it, and end() closes the job before its PrintJob is
// inspected. sampleRoutine is shared by two tests, once against fixed metrics with exact positions
// and once against a PDF whose words are read back and measured. numberedPages serves the page
// range test in the same way. The script has to be in place before Printers() is asked for a
// printer.
const QString kTimes = QStringLiteral("Times New Roman");
const QString kNarrow = QStringLiteral("Arial Narrow");

// A page in the manner of the printouts: a centred bold underlined title, labels ending at
// the middle of the page with their values after a gap, a red italic footer, and a second
// sheet in another font and colour.
void sampleRoutine(PageGraphics& g, double W)
{
    g.setFont(kTimes);
    g.setSize(16);
    g.setBold(true);
    g.setUnderline(true);
    const QString title = QStringLiteral("Spring Auditions");
    // Centring measures with the style in force, so font, size and bold are set first. With the
    // fixed metrics 16 characters at 8 points make 128, and (576 - 128) / 2 = 224.
    g.drawText(title, (W - g.stringWidth(title)) / 2, 40);
    g.setSize(12);
    g.setBold(false);
    g.setUnderline(false);
    // Taken after the size is back at 12, because the field lines are spaced by the height of the
    // 12-point font and not of the title's 16.
    const int h = g.textHeight();
    const QString fields[][2] = {{QStringLiteral("ID:"), QStringLiteral("1042")},
                                 {QStringLiteral("First Name:"), QStringLiteral("Ada")},
                                 {QStringLiteral("Last Name:"), QStringLiteral("Byron")},
                                 {QStringLiteral("School:"), QStringLiteral("North Hills")}};
    // The first field stands five text heights below the title's baseline: with a height of 15
    // that is 40 + 5 * 15 = 115, then 130, 145 and 160.
    int n = 5;
    for (const auto& f : fields) {
        // Subtracting the label's own width makes it end at the middle: "ID:" is 3 * 6 = 18 wide
        // and starts at 288 - 18 = 270. It is measured while bold is off, the style it is drawn
        // in.
        g.drawText(f[0], W / 2 - g.stringWidth(f[0]), 40 + n * h);
        // Bold depends on the label but applies to the value, so "Ada" and "Byron" come out bold.
        // It is switched off again below, or the next label would be measured and drawn bold.
        g.setBold(f[0].endsWith(QLatin1String("Name:")));
        g.drawText(f[1], W / 2 + 5, 40 + n * h);
        g.setBold(false);
        ++n;
    }
    g.setBold(true);
    g.setItalic(true);
    g.setColor(QColor(255, 0, 0));
    const QString footer = QStringLiteral("Adjusted by the organiser");
    g.drawText(footer, (W - g.stringWidth(footer)) / 2, 715);
    g.setBold(false);
    g.setItalic(false);
    g.setColor(QColor(0, 0, 0));
    g.nextPage();
    // Size is not set again after nextPage(); the recording expects 12 here, so the style has to
    // carry over to the new sheet.
    g.setFont(kNarrow);
    g.setColor(QColor(0, 0, 255));
    g.drawText(QStringLiteral("Page 2"), 12, 18);
    g.setBold(true);
    g.drawText(QStringLiteral("ID# 1042 - Ada Byron"), 12, 41);
}

// Compares the job with a table worked out by hand from the fixed metrics, in drawing order, so a
// changed order in sampleRoutine fails as much as a changed position.
TEST(RecordingPrinters, RecordEveryDrawingOfARoutineWithFixedMetrics)
{
    PrinterScript printers;
    printers->print();
    std::unique_ptr<PageGraphics> g = Printers().printerDialog();
    ASSERT_NE(g, nullptr);
    sampleRoutine(*g, g->pageWidth());
    EXPECT_TRUE(g->end());

    const PrintJob* job = printers->onlyJob();
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->viaDialog);
    EXPECT_TRUE(job->ended);
    EXPECT_TRUE(job->sent);
    EXPECT_EQ(job->sheets, 2);
    // W = 576; a character is half the size wide, a 12-point line 15 points high.
    const QColor black(0, 0, 0), red(255, 0, 0), blue(0, 0, 255);
    const struct {
        int page;
        double x, y;
        const char* text;
        QString font;
        int size;
        bool bold, italic, underline;
        QColor color;
    } expected[] = {
        {1, 224, 40, "Spring Auditions", kTimes, 16, true, false, true, black},
        {1, 270, 115, "ID:", kTimes, 12, false, false, false, black},
        {1, 293, 115, "1042", kTimes, 12, false, false, false, black},
        {1, 222, 130, "First Name:", kTimes, 12, false, false, false, black},
        {1, 293, 130, "Ada", kTimes, 12, true, false, false, black},
        {1, 228, 145, "Last Name:", kTimes, 12, false, false, false, black},
        {1, 293, 145, "Byron", kTimes, 12, true, false, false, black},
        {1, 246, 160, "School:", kTimes, 12, false, false, false, black},
        {1, 293, 160, "North Hills", kTimes, 12, false, false, false, black},
        {1, 213, 715, "Adjusted by the organiser", kTimes, 12, true, true, false, red},
        {2, 12, 18, "Page 2", kNarrow, 12, false, false, false, blue},
        {2, 12, 41, "ID# 1042 - Ada Byron", kNarrow, 12, true, false, false, blue},
    };
    // Stops the test on a differing count, since the loop below indexes both lists with the same
    // i. The message shows the recorded texts.
    ASSERT_EQ(job->drawn.size(), std::size(expected)) << job->texts().join(QStringLiteral(" | ")).toStdString();
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        const DrawnText& d = job->drawn[i];
        SCOPED_TRACE(e.text);
        EXPECT_EQ(d.text, QString::fromUtf8(e.text));
        EXPECT_EQ(d.page, e.page);
        EXPECT_DOUBLE_EQ(d.x, e.x);
        EXPECT_DOUBLE_EQ(d.y, e.y);
        const TextStyle style{e.font, e.size, e.bold, e.italic, e.underline, e.color};
        EXPECT_EQ(d.style, style) << ::testing::PrintToString(d);
    }
}

// Four queued answers meet four printerDialog() calls in the same order; currentPrinter() takes
// nothing from that queue. The jobs are judged together at the end.
TEST(RecordingPrinters, TheScriptedDialogAnswersInTurn)
{
    PrinterScript printers;
    printers->cancel().refuse(QStringLiteral("The label printer is offline.")).print({2, 3}).printAndFail();

    EXPECT_EQ(Printers().printerDialog(), nullptr);
    EXPECT_TRUE(Printers().errorText().isEmpty()) << "a cancel says nothing";

    // A refusal returns null just as a cancel does; the error text is what tells the two apart.
    EXPECT_EQ(Printers().printerDialog(), nullptr);
    EXPECT_EQ(Printers().errorText(), QStringLiteral("The label printer is offline."));

    std::unique_ptr<PageGraphics> ranged = Printers().printerDialog(PageRangeChoice::Offered);
    ASSERT_NE(ranged, nullptr);
    EXPECT_EQ(ranged->pageRange(), (PageRange{2, 3}));
    ranged.reset();  // released with nothing drawn: abandoned

    std::unique_ptr<PageGraphics> failing = Printers().printerDialog();
    ASSERT_NE(failing, nullptr);
    failing->drawText(QStringLiteral("Half"), 10, 20);
    EXPECT_FALSE(failing->end());
    EXPECT_FALSE(failing->errorText().isEmpty());

    std::unique_ptr<PageGraphics> current = Printers().currentPrinter();
    ASSERT_NE(current, nullptr);
    current->drawText(QStringLiteral("Quiet"), 10, 20);
    // Released without end(), yet expected below as sent: this job has something drawn on it,
    // unlike the abandoned one above.
    current.reset();
    printers->currentPrinterMissing = QStringLiteral("No printer has been chosen.");
    EXPECT_EQ(Printers().currentPrinter(), nullptr);
    EXPECT_EQ(Printers().errorText(), QStringLiteral("No printer has been chosen."));

    EXPECT_EQ(printers->dialogs,
              (std::vector<PageRangeChoice>{PageRangeChoice::NotOffered, PageRangeChoice::NotOffered,
                                            PageRangeChoice::Offered, PageRangeChoice::NotOffered}));
    // The call that found no printer counts too, though it leaves no job.
    EXPECT_EQ(printers->currentPrinterCalls, 2);
    // The cancel, the refusal and the missing printer add no job, so the indexes 0, 1 and 2 are
    // the ranged, the failing and the current printer's job.
    ASSERT_EQ(printers->jobs.size(), 3u);
    const PrintJob& abandoned = *printers->jobs[0];
    EXPECT_TRUE(abandoned.ended);
    EXPECT_FALSE(abandoned.sent);
    const PrintJob& failed = *printers->jobs[1];
    EXPECT_FALSE(failed.sent);
    EXPECT_EQ(failed.error, failing->errorText());
    const PrintJob& quiet = *printers->jobs[2];
    EXPECT_FALSE(quiet.viaDialog);
    EXPECT_TRUE(quiet.sent);
    EXPECT_EQ(quiet.texts(), QStringList{QStringLiteral("Quiet")});
}

// Draws the same routine with real font metrics, so positions are not compared with fixed numbers:
// the recording supplies them, and the words read from the PDF must lie there within 0.05.
TEST(RecordingPrinters, APdfJobPrintsWhatItsRecordingSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrinterScript printers;
    printers->toPdf(dir.path());
    printers->print();
    std::unique_ptr<PageGraphics> g = Printers().printerDialog();
    ASSERT_NE(g, nullptr);
    const double W = g->pageWidth();
    EXPECT_EQ(W, 576);
    sampleRoutine(*g, W);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();

    const PrintJob* job = printers->onlyJob();
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(QFileInfo::exists(job->pdfPath));
    EXPECT_EQ(PdfPageCount(job->pdfPath), 2);
    const std::vector<PdfWord> words = PdfWords(job->pdfPath);

    // Every drawing against its recording: left end, right end from the real width, baseline
    // between the top and the bottom of its words, on its page.
    auto measurer = PdfFileGraphics(dir.filePath(QStringLiteral("measure.pdf")));
    std::map<QString, std::vector<PdfWord>> lines;
    for (const DrawnText& d : job->drawn) {
        SCOPED_TRACE(d.text.toStdString());
        // Looked up by first word and page, for instance "First" for "First Name:". That says
        // nothing of the words after it, hence the comparison with the whole text below.
        const std::vector<PdfWord> line = PdfLineStarting(words, d.text.section(QLatin1Char(' '), 0, 0), d.page);
        if (line.empty())
            continue;
        QStringList read;
        for (const PdfWord& w : line)
            read << w.text;
        ASSERT_TRUE(read.join(QLatin1Char(' ')).startsWith(d.text)) << read.join(QLatin1Char(' ')).toStdString();
        // The words of this drawing; a drawing further along the same baseline follows them.
        const qsizetype count = d.text.count(QLatin1Char(' ')) + 1;
        // Guards line[count - 1] and the copied range below. "ID:" has count 1 on a line that
        // reads "ID: 1042", so its right end is taken from "ID:" and not from the value.
        ASSERT_GE(qsizetype(line.size()), count);
        const PdfWord& last = line[count - 1];
        // Width depends on font, size, bold and italic, so the measurer takes these from the
        // recorded style before stringWidth(). Underline and colour do not change it.
        measurer->setFont(d.style.font);
        measurer->setSize(d.style.size);
        measurer->setBold(d.style.bold);
        measurer->setItalic(d.style.italic);
        // Recorded positions start at the margin, those read from the PDF at the edge of the page,
        // so kPageMargin is added on both axes.
        EXPECT_NEAR(line.front().xMin, kPageMargin + d.x, 0.05);
        EXPECT_NEAR(last.xMax, kPageMargin + d.x + measurer->stringWidth(d.text), 0.05);
        EXPECT_LT(line.front().yMin, kPageMargin + d.y);
        EXPECT_GT(line.front().yMax, kPageMargin + d.y);
        lines[d.text] = std::vector<PdfWord>(line.begin(), line.begin() + count);
    }
    // Against each other: the labels end together at the middle, the values start together
    // five points after it, and the field lines stand one text height apart.
    const QStringList labels = {QStringLiteral("ID:"), QStringLiteral("First Name:"), QStringLiteral("Last Name:"),
                                QStringLiteral("School:")};
    const QStringList values = {QStringLiteral("1042"), QStringLiteral("Ada"), QStringLiteral("Byron"),
                                QStringLiteral("North Hills")};
    for (int i = 0; i < labels.size(); ++i) {
        // Without this check operator[] would insert an empty vector for a text that was not
        // stored, and back() or front() on it would be undefined.
        ASSERT_TRUE(lines.count(labels[i]) && lines.count(values[i]));
        EXPECT_NEAR(lines[labels[i]].back().xMax, kPageMargin + W / 2, 0.05) << labels[i].toStdString();
        EXPECT_NEAR(lines[values[i]].front().xMin, kPageMargin + W / 2 + 5, 0.05) << values[i].toStdString();
        // The real 12-point height is 14 here, against 15 in the fixed metrics, so this spacing
        // differs from the table in the first test.
        if (i > 0)
            EXPECT_NEAR(lines[labels[i]].front().yMax - lines[labels[i - 1]].front().yMax, 14, 0.05);
    }
    const auto& title = lines[QStringLiteral("Spring Auditions")];
    ASSERT_FALSE(title.empty());
    EXPECT_NEAR((title.front().xMin + title.back().xMax) / 2, kPageMargin + W / 2, 0.05);

    // The pictures of both sheets, for a look.
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    for (int page = 1; page <= 2; ++page)
        EXPECT_FALSE(PdfPageImage(job->pdfPath, page, 100,
                                  shots + QStringLiteral("/sample-page-%1.png").arg(page))
                         .isNull());
}

// Five numbered pages, of which only those in the job's range are drawn; a sheet is started
// only for a page that follows one in the range, as the label sheet does.
void numberedPages(PageGraphics& g)
{
    const PageRange& range = g.pageRange();
    for (int p = 1; p <= 5; ++p) {
        // Asks about the page before p. For the range 2 to 3, p = 2 starts no sheet because page 1
        // is outside, p = 3 starts one, and p = 4 starts none because nothing follows page 3. Page
        // 2 therefore lands on the first sheet.
        if (p > 1 && p - 1 >= range.first && range.hasPageAfter(p - 1))
            g.nextPage();
        if (range.contains(p))
            g.drawText(QStringLiteral("Page %1").arg(p), 12, 18);
    }
}

// The first of three answers is the cancel, checked against a still empty folder; the loop then
// uses up the other two, the range 2 to 3 and the unrestricted print.
TEST(RecordingPrinters, APdfTargetPrintsTheChosenRangeAndNothingOnCancel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrinterScript printers;
    printers->toPdf(dir.path());
    printers->cancel().print({2, 3}).print();

    EXPECT_EQ(Printers().printerDialog(PageRangeChoice::Offered), nullptr);
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "a cancel prints nothing";
    EXPECT_TRUE(printers->jobs.empty());

    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<PageGraphics> g = Printers().printerDialog(PageRangeChoice::Offered);
        ASSERT_NE(g, nullptr);
        numberedPages(*g);
        ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    }
    ASSERT_EQ(printers->jobs.size(), 2u);
    // Holds one list of lines per sheet, so comparing it whole checks the number of sheets as well
    // as their text.
    std::vector<QStringList> ranged = PdfPageLines(printers->jobs[0]->pdfPath);
    EXPECT_EQ(ranged, (std::vector<QStringList>{{QStringLiteral("Page 2")}, {QStringLiteral("Page 3")}}))
        << "page 1 counted but not drawn; no sheet for page 4";
    EXPECT_EQ(PdfPageCount(printers->jobs[1]->pdfPath), 5);
}

} // namespace
