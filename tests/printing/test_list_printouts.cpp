// The list printout and the results posting on the recording printer (fixed metrics: at 8
// points a character is 4 wide and a line 10 high, at 14 points 7 and 18), and both on real
// PDF pages read back.

#include "platform/ListBox.h"
#include "printing/ListPrintouts.h"
#include "printing/PrintJobs.h"
#include "printing/PrintLayout.h"
#include "platform/PrintDialog.h"
#include "support/PdfReadBack.h"
#include "support/AppFixture.h"
#include "support/CupsScheduler.h"
#include "support/ScriptedPrinters.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Draws lists and postings onto a recorder and compares each text's page, position and style with
// numbers worked out by hand. A test fills a model with roster() or results(), wraps it in the
// settings made by printout() or posting(), draws it on a Recorded, ends the job and only then
// looks texts up by their content. The settings hold only a pointer to the model, so the model has
// to stay alive until the drawing is done. Column fitting and text cutting are also checked on
// their own. The last two tests print through the full path to PDF files and read the words back
// from the pages.
const QDateTime kStamp(QDate(2026, 3, 14), QTime(13, 5, 9));
const QString kEvent = QStringLiteral("Spring Festival");
// What follows the event name in a page heading, four blanks included. It is kStamp written out:
// 13:05:09 becomes 1:05 PM, without the seconds.
const QString kWhen = QStringLiteral("    Saturday, March 14, 2026  1:05 PM");

// The page graphics draw into a job that the test shares, so the drawings can be read through job.
// The order of the members matters: g is built from job, so job must be declared first.
struct Recorded {
    std::shared_ptr<PrintJob> job = std::make_shared<PrintJob>();
    std::unique_ptr<RecordingPageGraphics> g = std::make_unique<RecordingPageGraphics>(job, FixedMetrics{});
    // The drawings of one sheet whose y is that of a row (from 80 on).
    std::vector<DrawnText> rows(int page) const
    {
        std::vector<DrawnText> out;
        // The page heading stands at y 40 and the column headings at y 60, so the limit of 80
        // leaves just the row cells, in the order they were drawn.
        for (const DrawnText& d : job->drawn)
            if (d.page == page && d.y >= 80) out.push_back(d);
        return out;
    }
};

// A model with the ten roster columns, numbered from 0 (ID) to 9 (Judge); the tests choose printed
// and right-aligned columns by these numbers. Rows may have fewer cells than there are columns.
std::unique_ptr<ListModel> roster(const std::vector<QStringList>& rows)
{
    auto m = std::make_unique<ListModel>();
    m->setColumnCount(10);
    m->setHeadings({"ID", "First Name", "Last Name", "Category", "School", "Gd", "E/L", "Time", "PLc", "Judge"});
    for (const QStringList& r : rows) m->addRow(r);
    return m;
}

// A model with the eight results columns. A Group such as "001-Honor Band" carries the place in
// front of the group's name, and an empty Group marks a student without a seat. The rows in these
// tests stop before Sort String.
std::unique_ptr<ListModel> results(const std::vector<QStringList>& rows)
{
    auto m = std::make_unique<ListModel>();
    m->setColumnCount(8);
    m->setHeadings({"Group", "Category", "ID", "First Name", "Last Name", "School", "Score", "Sort String"});
    for (const QStringList& r : rows) m->addRow(r);
    return m;
}

// Settings for printing the columns first to last, both included. The numbers in right count the
// model's columns, not the printed ones: with 1 to 5 printed, {5} still means Gd. Judge breaks and
// the row filter are left for the tests that need them.
ListPrintout printout(const ListModel& list, int first, int last, std::vector<int> right = {})
{
    ListPrintout p;
    p.list = &list;
    p.first = first;
    p.last = last;
    p.rightAligned = std::move(right);
    p.eventName = kEvent;
    p.stamp = kStamp;
    return p;
}

TEST(ListPrintout, ColumnsAreAsWideAsTheirWidestCellAndTheBlockIsCentred)
{
    const auto list = roster({{"1001", "Ann", "Lee", "01-Flute", "Central High", "10", "", "9:00a", "000", "01"},
                              {"1002", "Christopher", "Maximilian", "01-Flute", "West", "9", "", "9:05a", "001", "01"},
                              {"1003", "Bo", "Ng", "01-Flute", "East", "11", "E", "10:15a", "002", "01"}});
    // Checks that the model keeps the rules of Qt's item models; in Fatal mode a broken rule ends
    // the test program at once.
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Recorded rec;
    // IDs and times off: columns 1 to 5, Gd right-aligned. Widths 44, 40, 32, 48, 8; with a gap
    // of 10 after each the block is 222 wide and starts at (576 - 222) / 2 = 177.
    DrawListPrintout(*rec.g, printout(*list, 1, 5, {5}));
    rec.g->end();
    const PrintJob& job = *rec.job;
    EXPECT_EQ(job.sheets, 1);
    const DrawnText* header = job.find(kEvent + kWhen);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->x, 50);
    EXPECT_EQ(header->y, 40);
    EXPECT_TRUE(header->style.bold);
    EXPECT_EQ(header->style.size, 8);
    EXPECT_EQ(header->style.font, QStringLiteral("Times New Roman"));
    // Each column starts where the one before it ends, plus the gap of 10: 177 + 44 + 10 = 231,
    // then 231 + 40 + 10 = 281, and so on up to 381.
    const double xs[] = {177, 231, 281, 323, 381};
    const char* headings[] = {"First Name", "Last Name", "Category", "School", "Gd"};
    for (int i = 0; i < 5; ++i) {
        const DrawnText* d = job.find(headings[i]);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->x, xs[i]) << headings[i];
        EXPECT_EQ(d->y, 60);
        EXPECT_TRUE(d->style.underline);
    }
    // Columns outside the printed range must leave no trace, neither the ID before it nor the time
    // after it.
    EXPECT_EQ(job.texts().filter("1001").size(), 0);
    EXPECT_EQ(job.texts().filter("9:00a").size(), 0);
    // Rows 10 apart from y 80; the grade ends at the column's right edge (381 + 8).
    EXPECT_EQ(job.find("Christopher")->x, 177);
    EXPECT_EQ(job.find("Christopher")->y, 90);
    EXPECT_FALSE(job.find("Christopher")->style.underline);
    EXPECT_EQ(job.find("10")->x, 381);
    // The column ends at 389. A single digit is 4 wide and so starts at 385, while "10" is 8 wide
    // and starts at 381.
    EXPECT_EQ(job.find("9")->x, 385);
    EXPECT_EQ(job.find("East")->y, 100);
}

// The break comes as soon as the 63rd row is drawn, without looking whether another row follows. A
// list of exactly 63 rows therefore ends with a second sheet that has headings and no rows.
TEST(ListPrintout, APageHoldsSixtyThreeRowsAndFullPagesBreakAfterTheirLastRow)
{
    struct Case {
        int rows, sheets;
    };
    // The cases stand on both sides of the break: 62 rows leave room for one more, 63 fill the
    // page, and 64 put one row on the next. An empty list still gives one sheet.
    for (const Case c : {Case{64, 2}, Case{63, 2}, Case{62, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.rows);
        std::vector<QStringList> rows;
        for (int i = 0; i < c.rows; ++i) rows.push_back({QString::number(1001 + i), "A", "B"});
        const auto list = roster(rows);
        Recorded rec;
        DrawListPrintout(*rec.g, printout(*list, 0, 2));
        rec.g->end();
        EXPECT_EQ(rec.job->sheets, c.sheets);
        // IDs count from 1001, so 1063 is the 63rd row. It stands at 80 + 62 * 10 = 700.
        if (c.rows >= 63) {
            EXPECT_EQ(rec.job->find("1063")->page, 1);
            EXPECT_EQ(rec.job->find("1063")->y, 700);
            // Page 2 has its numbered header line and the headings again.
            const QStringList second = rec.job->texts(2);
            EXPECT_TRUE(second.contains(kEvent + " - Page 2" + kWhen));
            EXPECT_TRUE(second.contains("First Name"));
        }
        if (c.rows == 64) {
            EXPECT_EQ(rec.job->find("1064")->page, 2);
            EXPECT_EQ(rec.job->find("1064")->y, 80);
        }
        if (c.rows == 63) EXPECT_TRUE(rec.rows(2).empty());
    }
}

// The third row's judge changes from 01 to 02, which starts a new sheet long before the first is
// full.
TEST(ListPrintout, JudgeBreaksStartPagesWithoutHeadings)
{
    const auto list = roster({{"1001", "A", "B", "", "", "", "", "", "", "01"},
                              {"1002", "C", "D", "", "", "", "", "", "", "01"},
                              {"1003", "E", "F", "", "", "", "", "", "", "02"}});
    ListPrintout p = printout(*list, 0, 9, {5, 7});
    p.judgeBreaks = true;
    Recorded rec;
    DrawListPrintout(*rec.g, p);
    rec.g->end();
    EXPECT_EQ(rec.job->sheets, 2);
    EXPECT_EQ(rec.job->find("1002")->page, 1);
    EXPECT_EQ(rec.job->find("1003")->page, 2);
    EXPECT_EQ(rec.job->find("1003")->y, 80);
    // Comparing the whole sheet proves that the column headings are not repeated after a judge
    // break. The six empty strings are the blank cells of columns 3 to 8, which are recorded like
    // any other text.
    EXPECT_EQ(rec.job->texts(2), QStringList({kEvent + " - Page 2" + kWhen, "1003", "E", "F", "", "", "", "", "", "", "02"}));
}

// The category is compared without its number and without regard to case, so "trumpet" finds both
// "07-Trumpet" and "07-TRUMPET". "All", in any case, lets every category through, and the seated
// choice drops rows whose Group is empty.
TEST(ListPrintout, TheResultsFilterKeepsOneCategoryAndSeatedRowsButMeasuresAll)
{
    const auto list = results({{"001-Honor Band", "07-Trumpet", "1001", "Ann", "Lee", "East-10", "90.00"},
                               {"", "07-TRUMPET", "1002", "Bo", "Ng", "West-09", "80.00"},
                               {"001-Honor Band", "08-Trombone", "1003", "Cy", "Extraordinarily-Long", "East-11", "100.00"}});
    struct Case {
        const char* what;
        ResultsFilter filter;
        QStringList printed;
    };
    const std::vector<Case> cases = {
        {"one category, any seat", {QStringLiteral("trumpet"), false}, {"1001", "1002"}},
        {"one category, seated", {QStringLiteral("Trumpet"), true}, {"1001"}},
        {"all, seated", {QStringLiteral("All"), true}, {"1001", "1003"}},
        {"all", {QStringLiteral("ALL"), false}, {"1001", "1002", "1003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListPrintout p = printout(*list, 0, 6, {6});
        // The filter answers true for a row to leave out. It refers to c and list instead of
        // copying them, so p must not be used beyond this turn of the loop.
        p.skip = [&](int row) { return c.filter.skips(*list, row); };
        Recorded rec;
        DrawListPrintout(*rec.g, p);
        rec.g->end();
        QStringList ids;
        // IDs are told from the other cells by their first characters and their length; the length
        // keeps out the score "100.00", which also starts with "100".
        for (const DrawnText& d : rec.rows(1))
            if (d.text.startsWith("100") && d.text.size() == 4) ids << d.text;
        EXPECT_EQ(ids, c.printed);
        // The trombone's last name widens its column, printed or not: 20 characters, 80 points.
        EXPECT_EQ(rec.job->find("School")->x - rec.job->find("Last Name")->x, 90);
        // The scores end at their column's right edge: "100.00" sets its width.
        EXPECT_EQ(rec.job->find("90.00")->x, rec.job->find("Score")->x + 4);
    }
}

TEST(ListPrintout, ABlockWiderThanThePageKeepsEveryColumnOnItByCuttingTheWidest)
{
    // 320 + 320 + 80 wide with gaps: more than 576. The two widest columns share what the page
    // leaves: (576 - 20 - 1 - 80) / 2 = 237 each, the block starts at the page's left edge and
    // its last column ends inside it; the cut texts end in an ellipsis, the headings stay whole.
    const auto list = roster({{QString(80, 'W'), QString(80, 'X'), QString(20, 'Y')},
                              {QString(10, 'w'), QString(10, 'x'), QString(10, 'y')}});
    Recorded rec;
    DrawListPrintout(*rec.g, printout(*list, 0, 2, {1}));
    rec.g->end();
    const PrintJob& job = *rec.job;
    // A width of 237 holds 59 characters of 4, so a cut text keeps 58 letters and the ellipsis.
    // The columns start at 0, at 237 + 10 = 247 and at 247 + 237 + 10 = 494; the last is 80 wide
    // and ends at 574.
    const struct {
        QString text;
        double x;
    } want[] = {
        {"ID", 0},
        {"First Name", 247},
        {"Last Name", 494},
        {QString(58, 'W') + QChar(0x2026), 0},
        {QString(58, 'X') + QChar(0x2026), 247 + 237 - 59 * 4},  // right-aligned, cut
        {QString(20, 'Y'), 494},
        {QString(10, 'w'), 0},
        {QString(10, 'x'), 247 + 237 - 40},
    };
    for (const auto& w : want) {
        SCOPED_TRACE(w.text.toStdString());
        const DrawnText* d = job.find(w.text);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->x, w.x);
        EXPECT_EQ(d->style.size, 8);
        EXPECT_LE(d->x + 4 * d->text.size(), 576);
    }
}

TEST(ColumnFitting, TheWidestColumnsGiveWayDownToTheirLeastWidth)
{
    // An empty list of least widths means there are none. Widths that fill the room exactly stay
    // as they are, but once columns must shrink, a point of the room is left over: (556 - 80) / 2
    // is 238 and the columns get 237, and 300 - 50 - 60 gives 189 instead of 190. A least width
    // never widens a column that was narrower to begin with.
    const struct {
        const char* what;
        std::vector<int> widths, least;
        int room;
        std::vector<int> fitted;
    } cases[] = {
        {"fits as it is", {100, 50}, {}, 150, {100, 50}},
        {"two wide columns share the room", {320, 320, 80}, {}, 556, {237, 237, 80}},
        {"one wide column alone gives way", {50, 400, 60}, {}, 300, {50, 189, 60}},
        {"a narrow column keeps its width under a larger least", {30, 500}, {100, 100}, 200, {30, 169}},
        {"never below the least widths, even when still too wide", {300, 300}, {200, 250}, 400, {200, 250}},
        {"nothing to fit", {}, {}, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitColumnWidths(c.widths, c.least, c.room), c.fitted);
    }
}

TEST(ColumnFitting, TextIsCutWithAnEllipsisBetweenWholeCharacters)
{
    // At 8 points every character, the ellipsis too, is 4 wide.
    Recorded rec;
    // Widths depend on the font size, so it must be set before anything is measured.
    rec.g->setSize(8);
    const QString e(QChar(0x2026));
    const QString accented = QStringLiteral("e\u0301e\u0301e\u0301");  // é written as e and an accent
    // A text that fills its room exactly is left whole: 6 characters in 24. In 23 only 5 fit,
    // which makes 4 letters and the ellipsis. The ellipsis is returned even where the room, here
    // 2, is too small for it, and an empty text stays empty.
    const struct {
        QString text;
        double room;
        QString cut;
    } cases[] = {
        {"Abcdef", 24, "Abcdef"},
        {"Abcdef", 23, "Abcd" + e},
        {"Ab cdef", 16, "Ab" + e},  // no blank before the ellipsis
        {"Abcdef", 2, e},
        {"", 0, ""},
        {accented, 17, accented.left(2) + e},  // the accent stays with its letter: 12 wide, not 16
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(c.room));
        EXPECT_EQ(ElidedToWidth(*rec.g, c.text, c.room), c.cut);
    }
}

// Settings for a posting of one category, or of all by default. As with printout(), the list is
// only pointed to and must outlive the drawing.
PostingPrintout posting(const ListModel& list, const QString& category = QStringLiteral("All"))
{
    PostingPrintout p;
    p.results = &list;
    p.category = category;
    p.eventName = kEvent;
    p.stamp = kStamp;
    return p;
}

// A heading joins the group's name and the category, both without their numbers, and the places
// count from 1 again under each heading. The row without a group and the trombone row are not
// printed, though the latter still counts towards the column widths.
TEST(Posting, GroupsUnderHeadingsWithBlankLinesBetweenAndNumberedPlaces)
{
    const auto list = results({{"001-Honor Band", "07-Trumpet", "1001", "Ann", "Lee", "East-10"},
                               {"", "07-Trumpet", "1009", "Nobody", "Seated", "East-10"},
                               {"002-Honor Band", "07-Trumpet", "1002", "Bo", "Ng", "West-09"},
                               {"001-Second Band", "07-Trumpet", "1003", "Cy", "Ray", "North-11"},
                               {"001-Honor Band", "08-Trombone", "1004", "Di", "Extraordinarily", "South-12"}});
    Recorded rec;
    DrawPosting(*rec.g, posting(*list, QStringLiteral("TRUMPET")));
    rec.g->end();
    const PrintJob& job = *rec.job;
    // Size 14: lines 18 apart from y 80; characters 7 wide. Widths: first names 70 (the heading),
    // last names 105 ("Extraordinarily", of a row not printed), so X4 = 72 + 70 + 15 and
    // X5 = X4 + 105 + 15.
    const DrawnText* header = job.find(kEvent + kWhen);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->x, 36);
    EXPECT_TRUE(header->style.bold && header->style.underline);
    // The lines run 80 for the heading, 98 and 116 for its two places, 134 left blank, and 152 for
    // the next heading. "1. " is 3 characters, 21 wide, and hangs to the left of 72 so that the
    // first name itself starts at 72. The school stands at X5 = 157 + 105 + 15 = 277.
    std::vector<std::tuple<QString, double, double, bool>> want = {
        {"Honor Band - Trumpet", 36, 80, true},  {"1. Ann", 72 - 21, 98, false}, {"Lee", 157, 98, false},
        {"East-10", 277, 98, false},             {"2. Bo", 72 - 21, 116, false},
        {"Second Band - Trumpet", 36, 152, true}, {"1. Cy", 72 - 21, 170, false},
    };
    for (const auto& [text, x, y, bold] : want) {
        SCOPED_TRACE(text.toStdString());
        const DrawnText* d = job.find(text);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->x, x);
        EXPECT_EQ(d->y, y);
        EXPECT_EQ(d->style.bold, bold);
    }
    EXPECT_EQ(job.texts().filter("Nobody").size(), 0);
    EXPECT_EQ(job.texts().filter("Di").size(), 0);
    EXPECT_EQ(job.texts().filter("Group").size(), 0);  // no column headings
}

TEST(Posting, NumberingGoesOnOverAPageBreakWithoutARepeatedHeading)
{
    std::vector<QStringList> rows;
    // Forty seated rows of a single group and category, so the only thing that can interrupt the
    // numbering is the page break.
    for (int i = 1; i <= 40; ++i)
        rows.push_back({QStringLiteral("%1-Honor Band").arg(i, 3, 10, QChar('0')), "07-Trumpet", QString::number(1000 + i),
                        QStringLiteral("F%1").arg(i), "L", "S-10"});
    const auto list = results(rows);
    Recorded rec;
    DrawPosting(*rec.g, posting(*list));
    rec.g->end();
    const PrintJob& job = *rec.job;
    // 672 / 18 = 37, less 5: the page is full after line 32, the heading and 32 places.
    EXPECT_EQ(job.sheets, 2);
    EXPECT_EQ(job.find("32. F32")->page, 1);
    // The heading takes the line at 80, which puts place n at 80 + n * 18; place 32 stands at 656.
    EXPECT_EQ(job.find("32. F32")->y, 80 + 32 * 18);
    EXPECT_EQ(job.find("33. F33")->page, 2);
    // With no heading above it, place 33 takes the first line of the new page. That page's heading
    // gives the date in short form, unlike the first page's.
    EXPECT_EQ(job.find("33. F33")->y, 80);
    EXPECT_EQ(job.texts(2).filter("Honor Band - Trumpet").size(), 0);
    EXPECT_TRUE(job.texts(2).contains(kEvent + " - Page 2    3/14/2026  1:05 PM"));
    // Place 10 stands further left than place 9; the first names stay at 72.
    EXPECT_EQ(job.find("9. F9")->x, 72 - 21);
    // "10. " has one character more than "9. ", so it starts 28 to the left of 72 instead of 21.
    EXPECT_EQ(job.find("10. F10")->x, 72 - 28);
}

TEST(PrintoutsOnPaper, ListAndPostingAsPdf)
{
    QTemporaryDir dir;
    PrinterScript printers;
    printers->toPdf(dir.path());
    // Every third row, beginning with the first, has no group and so no seat. The list prints all
    // 70 rows, while the posting leaves those out.
    std::vector<QStringList> rows;
    for (int i = 0; i < 70; ++i)
        rows.push_back({i % 3 ? QStringLiteral("%1-Honor Band").arg(i + 1, 3, 10, QChar('0')) : QString(),
                        i < 35 ? "07-Trumpet" : "08-Trombone", QString::number(1001 + i), QStringLiteral("First%1").arg(i),
                        QStringLiteral("Last%1").arg(i), "Central High-10", QStringLiteral("%1.50").arg(90 - i)});
    const auto list = results(rows);
    // The answer for the printer has to be in place before a printout asks for it, so there is one
    // call ahead of each of the two.
    printers->print();
    ListPrintout p = printout(*list, 0, 6, {6});
    PrintListPrintout(p);
    printers->print();
    PrintPosting(posting(*list));
    ASSERT_EQ(printers->jobs.size(), 2u);
    const QString listPdf = printers->jobs[0]->pdfPath;
    const QString postingPdf = printers->jobs[1]->pdfPath;
    // 70 rows, 63 a page.
    EXPECT_EQ(PdfPageCount(listPdf), 2);
    const std::vector<PdfWord> words = PdfWords(listPdf);
    const std::vector<PdfWord> row = PdfLineStarting(words, "1001");
    ASSERT_GE(row.size(), 4u);
    EXPECT_EQ(row[1].text, "First0");
    // Scores end at one right edge.
    double edge = -1;
    // The first score found sets the edge for the others. Half a point of slack allows for
    // rounding in the real font's widths.
    for (const PdfWord& w : words)
        if (w.page == 1 && w.text.endsWith(".50")) {
            if (edge < 0) edge = w.xMax;
            EXPECT_NEAR(w.xMax, edge, 0.5) << w.text.toStdString();
        }
    const std::vector<QStringList> pages = PdfPageLines(postingPdf);
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(pages[0].join("\n").contains("Honor Band - Trumpet"));
    // Row 0 has no group, so the first student with a place is the one in row 1, "First1".
    EXPECT_TRUE(pages[0].join("\n").contains("1. First1"));
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    QDir().mkpath(shots);
    EXPECT_FALSE(PdfPageImage(listPdf, 1, 72, shots + "/results-list.png").isNull());
    EXPECT_FALSE(PdfPageImage(postingPdf, 1, 72, shots + "/posting.png").isNull());
}

// The paper and orientation chosen in the program's own print dialog are the page the printout is
// laid out on: a list printed to a PDF file on A4 in Landscape comes out on A4 sheets on their
// side, 43 rows a page (a page 559 points high inside its margins), every row on them.
TEST(ListPrintout, ThePaperAndOrientationChosenInThePrintDialogAreItsPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("landscape.pdf"));
    const SystemPrintersWhileHere system;
    QString papers;
    // This only sets up what will be done in the dialog; it runs when PrintListPrintout opens it
    // further down. The papers offered are collected here and checked after printing, and dialog,
    // file and papers are all used by reference, so they must still exist then.
    DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
        // The PDF entry is chosen first, so that the papers read next are those offered for it.
        dialog.Printer.setListIndex(dialog.pdfRow());
        for (int i = 0; i < dialog.Paper.listCount(); ++i) papers += dialog.Paper.list(i) + QLatin1Char(';');
        for (int i = 0; i < dialog.Paper.listCount(); ++i)
            if (dialog.Paper.list(i) == QLatin1String("A4")) dialog.Paper.setListIndex(i);
        dialog.Orientation.setListIndex(1);
        dialog.File.setText(file);
        dialog.Print.push();
        return true;
    });
    std::vector<QStringList> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back({QString::number(1001 + i), QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i),
                        "07-Trumpet", "Central High", "10", "", "9:00a", "000", "01"});
    const auto list = roster(rows);
    PrintListPrintout(printout(*list, 0, 9, {5, 7}));
    EXPECT_TRUE(papers.contains(QStringLiteral("A4;"))) << papers.toStdString();
    // The file may exist before it is completely written, so the wait also requires that no job is
    // still being sent. Reading it earlier could find an incomplete PDF.
    ASSERT_TRUE(PumpUntil([&] { return QFileInfo::exists(file) && PrintJobsBeingSent() == 0; }));
    const QSizeF sheet = PdfPageSize(file);
    EXPECT_NEAR(sheet.width(), 841.9, 1);
    EXPECT_NEAR(sheet.height(), 595.3, 1);
    // The 559 points give (559 - 84) / 10 = 47 lines; less five and plus one that is 43 rows, so
    // 50 rows need two sheets.
    EXPECT_EQ(PdfPageCount(file), 2);
    const std::vector<PdfWord> words = PdfWords(file);
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        // Rows 0 to 42 belong on the first sheet and 43 to 49 on the second. Looking for each ID
        // on its own page also catches a break that comes too early or too late.
        const std::vector<PdfWord> line = PdfLineStarting(words, QString::number(1001 + i), i < 43 ? 1 : 2);
        ASSERT_FALSE(line.empty());
        // The last word of a row reaches furthest right, so checking it against the margins covers
        // the width of the whole row.
        EXPECT_LE(line.back().yMax, 595.3 - kPageMargin);
        EXPECT_LE(line.back().xMax, 841.9 - kPageMargin);
    }
}

} // namespace
