// The no-show list from the Results window's "No Shows" button: which records are listed for a
// category and for all, the orders, the count, and the printout, read back from a real PDF.

#include "ToolsFixture.h"

#include "platform/core/Clock.h"
#include "results/ResultsWindow.h"
#include "rostertools/NoShowsWindow.h"
#include "platform/PageGraphics.h"
#include "platform/PrintDialog.h"
#include "printing/PrintJobs.h"
#include "support/CupsScheduler.h"
#include "support/PdfReadBack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <functional>
#include <cmath>

namespace {

const QString kHeader = QStringLiteral("No Shows as of 12/12/2026  9:05 AM  Page ");

class NoShowsTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        SetTestClock(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 30)));
    }
    void TearDown() override
    {
        SetTestClock(std::nullopt);
        ToolsTest::TearDown();
    }
    NoShowsWindow& open()
    {
        Results().NoShows2.push();
        NoShowsWindow& w = NoShows();
        EXPECT_TRUE(w.visible());
        watch(w.Missing);
        return w;
    }
    // Chooses the pop-up's entry by its place; answers the listed rows as "ID first/category".
    QStringList choose(int entry)
    {
        NoShowsWindow& w = NoShows();
        w.CatList.setListIndex(entry);
        QStringList out;
        for (int r = 0; r < w.Missing.rowCount(); ++r)
            out << w.Missing.cell(r, MissingCol::FirstName) + QLatin1Char('/') + w.Missing.cell(r, MissingCol::Category).mid(3);
        return out;
    }
    int entryOf(const QString& name)
    {
        const PopupMenu& p = NoShows().CatList;
        for (int i = 1; i < p.listCount(); ++i)
            if (p.list(i) == name) return i;
        ADD_FAILURE() << "no entry " << name.toStdString();
        return -1;
    }
    QString id(const QString& first, const QString& category)
    {
        return roster().cell(rowOf(roster(), first, category), StudentCol::ID);
    }
    // The small roster: a linked student (Zoe), three plain ones; Ben and Zoe's first card scored.
    void smallRoster()
    {
        addStudent(QStringLiteral("Anna"), QStringLiteral("Browne"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
        addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), ref(QStringLiteral("Oboe")), QStringLiteral("School 002"));
        addStudent(QStringLiteral("Ben"), QStringLiteral("Okafor"), ref(QStringLiteral("Flute")), QStringLiteral("School 003"));
        addStudent(QStringLiteral("Cleo"), QStringLiteral("Brown"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
        scoreResult(id(QStringLiteral("Ben"), QStringLiteral("Flute")));
        scoreResult(id(QStringLiteral("Zoe"), QStringLiteral("Card 04")));
    }
};

// Opening lists nothing; a category lists its students without results in the roster's order;
// "All" lists every category in category order; hidden kinds come from the Links lists, once.
TEST_F(NoShowsTest, WhoIsListed)
{
    smallRoster();
    NoShowsWindow& w = open();
    EXPECT_EQ(w.CatList.listIndex(), -1);
    EXPECT_EQ(w.CatList.list(0), QStringLiteral("All"));
    EXPECT_EQ(w.CatList.listCount(), 7);  // "All" and the six active categories
    EXPECT_EQ(w.Missing.rowCount(), 0);
    EXPECT_EQ(w.MissingCount.text(), QStringLiteral("Missing: "));
    QStringList headings;
    for (int c = 0; c < MissingCol::Count; ++c) headings << w.Missing.heading(c);
    EXPECT_EQ(headings, QStringList({"ID", "First Name*", "Last Name*", "Category*", "School*", "Time"}));

    EXPECT_EQ(choose(entryOf(QStringLiteral("Flute"))), QStringList({"Anna/Flute", "Cleo/Flute"}));
    EXPECT_EQ(w.MissingCount.text(), QStringLiteral("Missing: 2"));
    EXPECT_EQ(w.Missing.cell(0, MissingCol::Time), roster().cell(rowOf(roster(), QStringLiteral("Anna"), QStringLiteral("Flute")), StudentCol::Time));
    EXPECT_EQ(choose(entryOf(QStringLiteral("Bassoon"))), QStringList());
    EXPECT_EQ(w.MissingCount.text(), QStringLiteral("Missing: 0"));
    const QStringList all = {"Zoe/Oboe", "Anna/Flute", "Cleo/Flute", "Zoe/Card 05"};
    EXPECT_EQ(choose(0), all);
    EXPECT_EQ(w.MissingCount.text(), QStringLiteral("Missing: 4"));

    // The same records with either kind hidden from the roster, listed once each.
    w.close();
    for (PushButton* button : {&S().Primaries, &S().Secondaries}) {
        button->push();
        open();
        QStringList listed = choose(0);
        EXPECT_EQ(listed, all);
        EXPECT_EQ(choose(entryOf(QStringLiteral("Card 05"))), QStringList({"Zoe/Card 05"}));
        NoShows().close();
    }
}

// A student whose category was unticked and rescheduled is kept without a judge room, slot or
// time: he never had an audition to miss, so no list names him among the missing; the count
// says how many were left out so.
TEST_F(NoShowsTest, AStudentNeverScheduledIsCountedApart)
{
    // Rescheduled before judging begins, as the reschedule is refused after.
    addStudent(QStringLiteral("Dan"), QStringLiteral("Dale"), ref(QStringLiteral("Bassoon")), QStringLiteral("School 002"));
    ::Setup().Category.setCellCheck(::Setup().categoryRowOf(ref(QStringLiteral("Bassoon"))), CategoryCol::Active, false);
    dialogs().answer(QStringLiteral("Error: No match was found."));
    ::Setup().Reschedule();
    smallRoster();
    const int dan = rowOf(roster(), QStringLiteral("Dan"), QStringLiteral("Bassoon"));
    ASSERT_GE(dan, 0);
    ASSERT_EQ(roster().cell(dan, StudentCol::Jdg), QString());

    NoShowsWindow& w = open();
    EXPECT_EQ(choose(0), QStringList({"Zoe/Oboe", "Anna/Flute", "Cleo/Flute", "Zoe/Card 05"}));
    EXPECT_EQ(w.MissingCount.text(), QStringLiteral("Missing: 4   Never scheduled: 1"));
    EXPECT_EQ(choose(entryOf(QStringLiteral("Flute"))), QStringList({"Anna/Flute", "Cleo/Flute"}));
    EXPECT_EQ(w.MissingCount.text(), QStringLiteral("Missing: 2"));
}

// A category named "All" is chosen by its own entry; the first entry lists every category.
TEST_F(NoShowsTest, ACategoryNamedAll)
{
    smallRoster();
    ::Setup().Category.setCell(::Setup().categoryRowOf(ref(QStringLiteral("Flute"))), CategoryCol::Name, QStringLiteral("ALL"));
    for (int r = 0; r < roster().rowCount(); ++r)
        if (roster().cell(r, StudentCol::Category).endsWith(QStringLiteral("Flute")))
            roster().setCell(r, StudentCol::Category, roster().cell(r, StudentCol::Category).left(3) + QStringLiteral("ALL"));
    open();
    EXPECT_EQ(choose(entryOf(QStringLiteral("ALL"))), QStringList({"Anna/ALL", "Cleo/ALL"}));
    EXPECT_EQ(choose(0).size(), 4);
}

// Sorting by Last Name: by last name, then first name, a shorter name before a longer one that
// begins with it (Brown before Browne, whatever the first names).
TEST_F(NoShowsTest, TheLastNameOrder)
{
    smallRoster();
    addStudent(QStringLiteral("Abe"), QStringLiteral("Browne"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Adam"), QStringLiteral("Montgomery-Worthington"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bea"), QStringLiteral("montgomery-worthington"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    NoShowsWindow& w = open();
    choose(entryOf(QStringLiteral("Flute")));
    w.Missing.pressHeader(MissingCol::LastName);
    QStringList order;
    for (int r = 0; r < w.Missing.rowCount(); ++r) order << w.Missing.cell(r, MissingCol::FirstName);
    EXPECT_EQ(order, QStringList({"Cleo", "Abe", "Anna", "Adam", "Bea"}));
}

class NoShowsPrintTest : public NoShowsTest {
protected:
    void SetUp() override
    {
        NoShowsTest::SetUp();
        dir = home() + QStringLiteral("/printouts/") +
              QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(dir);
        printers().toPdf(dir);
    }
    QString dir;
};

// 46 no-shows: 45 rows on page 1, one on page 2, each page under its bold header with the same
// date and time; columns at their widest text plus 10, in 12-point Times New Roman.
TEST_F(NoShowsPrintTest, FortyFiveRowsAPageUnderADatedHeader)
{
    addPupils(46, ref(QStringLiteral("Flute")), QStringLiteral("School 002"), QStringLiteral("Lee"));
    NoShowsWindow& w = open();
    choose(entryOf(QStringLiteral("Flute")));
    printers().print();
    w.PrintList.push();
    const PrintJob* job = printers().onlyJob();
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(job->sent) << job->error.toStdString();

    ASSERT_EQ(PdfPageCount(job->pdfPath), 2);
    const auto pages = PdfPageLines(job->pdfPath);
    ASSERT_EQ(pages.size(), 2u);
    // Each page names its category and how many are listed, at the right of its header.
    for (int p = 1; p <= 2; ++p) {
        const QStringList heads = pages[size_t(p - 1)].filter(QStringLiteral("No Shows as of"));
        ASSERT_EQ(heads.size(), 1);
        EXPECT_EQ(heads[0].simplified(),
                  (kHeader + QString::number(p) + QStringLiteral(" Category: Flute Missing: 46")).simplified());
    }
    EXPECT_EQ(pages[0].filter(QStringLiteral("Pupil")).size(), 45);
    EXPECT_EQ(pages[1].filter(QStringLiteral("Pupil")).size(), 1);
    EXPECT_TRUE(pages[1].filter(QStringLiteral("Pupil 46")).size() == 1);
    const QStringList fonts = PdfFonts(job->pdfPath);
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSerif-Bold"))) << fonts.join(' ').toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSerif"))) << fonts.join(' ').toStdString();

    // Places, from the recording: the header at (50, 50) in bold, rows from y = 75 one line
    // apart, each column 10 points after the widest text of the one before.
    const DrawnText* head = job->find(kHeader + QStringLiteral("1"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->x, 50);
    EXPECT_EQ(head->y, 50);
    EXPECT_TRUE(head->style.bold);
    EXPECT_EQ(head->style.size, 12);
    EXPECT_EQ(head->style.font, QStringLiteral("Times New Roman"));
    const DrawnText* first = job->find(w.Missing.cell(0, MissingCol::ID));
    const DrawnText* second = job->find(w.Missing.cell(1, MissingCol::ID));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->x, 50);
    EXPECT_EQ(first->y, 75);
    EXPECT_FALSE(first->style.bold);
    EXPECT_EQ(second->y - first->y, 14);  // the font's line height
    // The widest ID as the printer's own font measures it.
    auto measure = PdfFileGraphics(dir + QStringLiteral("/measure.pdf"));
    measure->setFont(QStringLiteral("Times New Roman"));
    measure->setSize(12);
    double widestId = 0;
    for (int r = 0; r < w.Missing.rowCount(); ++r)
        widestId = std::max(widestId, measure->stringWidth(w.Missing.cell(r, MissingCol::ID)));
    const DrawnText* firstName = job->find(QStringLiteral("Pupil 01"));
    ASSERT_NE(firstName, nullptr);
    EXPECT_EQ(firstName->x, 50 + std::ceil(widestId) + 10);
    const auto words = PdfWords(job->pdfPath);
    // On paper: the ID column at 50 points inside the margin.
    const auto line = PdfLineStarting(words, w.Missing.cell(0, MissingCol::ID));
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(line[0].xMin, 50 + 18, 0.5);
}

// The header's summary (whose list, how many are missing, how many were never scheduled) is
// printed whole: beside the date when it fits there, otherwise on a line of its own under it,
// the rows a line lower. Only a category name wider than the whole line is cut, its count
// never. Each first page is also looked at as a picture: no ink past the page's 50-point
// margins, and none of the summary over the date's line.
TEST_F(NoShowsPrintTest, TheHeaderSummaryIsPrintedWholeWhereItFitsThePage)
{
    // Two students rescheduled without a room, as an unticked category leaves them.
    addStudent(QStringLiteral("Dan"), QStringLiteral("Dale"), ref(QStringLiteral("Bassoon")), QStringLiteral("School 002"));
    addStudent(QStringLiteral("Eve"), QStringLiteral("Eng"), ref(QStringLiteral("Bassoon")), QStringLiteral("School 003"));
    ::Setup().Category.setCellCheck(::Setup().categoryRowOf(ref(QStringLiteral("Bassoon"))), CategoryCol::Active, false);
    dialogs().answer(QStringLiteral("Error: No match was found."));
    ::Setup().Reschedule();
    smallRoster();
    // A category named as long as the set-up takes names.
    const QString longName = QStringLiteral("Flute and Piccolo for the Woodwind Section of the Northern Region "
                                            "Honor Band and Orchestra Auditions at Lakeview Central High School");
    const int flute = ::Setup().categoryRowOf(ref(QStringLiteral("Flute")));
    const QString fluteRef = ref(QStringLiteral("Flute"));
    ::Setup().Category.setCell(flute, CategoryCol::Name, longName);
    for (int r = 0; r < roster().rowCount(); ++r)
        if (roster().cell(r, StudentCol::Category) == fluteRef)
            roster().setCell(r, StudentCol::Category, fluteRef.left(3) + longName);

    const struct {
        const char* what;
        std::function<int()> entry;
        QString summary;  // as printed
        bool cut;
    } cases[] = {
        {"all", [] { return 0; }, QStringLiteral("All categories   Missing: 4   Never scheduled: 2"), false},
        {"a long name", [&] { return entryOf(longName); }, QStringLiteral("   Missing: 2"), true},
    };
    const QChar ellipsis(0x2026);
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    QDir().mkpath(shots);
    NoShowsWindow& w = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        choose(c.entry());
        const size_t before = printers().jobs.size();
        printers().print();
        w.PrintList.push();
        ASSERT_EQ(printers().jobs.size(), before + 1);
        const PrintJob* job = printers().jobs.back().get();
        ASSERT_TRUE(job->sent) << job->error.toStdString();
        const QString pdf = job->pdfPath;

        // The date's line holds the date alone; the summary is the next line, at the left margin.
        // (A row's long category name is cut where the table does not fit the page.)
        const QStringList lines = PdfFirstPageLines(pdf);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0].simplified(), (kHeader + QStringLiteral("1")).simplified());
        const QString summary = lines[1].simplified();
        if (c.cut) {
            EXPECT_TRUE(summary.endsWith(c.summary.simplified())) << summary.toStdString();
            const QString name = summary.chopped(c.summary.simplified().size() + 1);
            EXPECT_TRUE(name.endsWith(ellipsis)) << summary.toStdString();
            EXPECT_TRUE((QStringLiteral("Category: ") + longName).startsWith(name.chopped(1))) << summary.toStdString();
        } else {
            EXPECT_EQ(summary, c.summary.simplified());
            EXPECT_FALSE(summary.contains(ellipsis)) << summary.toStdString();
        }
        const auto words = PdfWords(pdf);
        const auto head = PdfLineStarting(words, QStringLiteral("No"));
        const auto second = PdfLineStarting(words, summary.section(QLatin1Char(' '), 0, 0));
        const auto firstRow = PdfLineStarting(words, w.Missing.cell(0, MissingCol::ID));
        ASSERT_FALSE(head.empty());
        ASSERT_FALSE(second.empty());
        ASSERT_FALSE(firstRow.empty());
        EXPECT_NEAR(second[0].xMin, 50 + kPageMargin, 0.5);
        EXPECT_GT(second[0].yMin, head[0].yMax - 1);
        EXPECT_GT(firstRow[0].yMin, second[0].yMax - 1);
        // Cut no shorter than the line needs: the count ends within a few letters of the margin.
        const double right = kPageMargin + DefaultPageWidth() - 50;
        EXPECT_LE(second.back().xMax, right + 0.5);
        if (c.cut) EXPECT_GE(second.back().xMax, right - 24);

        const QImage image = PdfPageImage(pdf, 1, 72, shots + QStringLiteral("/no-shows-summary-%1.png").arg(c.what));
        ASSERT_FALSE(image.isNull());
        // No ink off the printable area; in the header's two lines none past the right margin,
        // and none beside the date.
        int inkedOff = 0;
        int inkedPastMargin = 0;
        int inkedBesideDate = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) >= 160) continue;
                if (x < kPageMargin - 1 || x > kPageMargin + DefaultPageWidth() + 1) ++inkedOff;
                const bool header = y >= head[0].yMin && y <= second[0].yMax;
                if (header && (x < kPageMargin + 50 - 1 || x > right + 1)) ++inkedPastMargin;
                if (y >= head[0].yMin && y <= head[0].yMax && x > head.back().xMax + 2) ++inkedBesideDate;
            }
        EXPECT_EQ(inkedOff, 0);
        EXPECT_EQ(inkedPastMargin, 0);
        EXPECT_EQ(inkedBesideDate, 0);
    }
}

// Print over a print system that takes the connection and never answers: the dialog asks for
// its printers away from the screen, takes keys while a timer fires, says the print system does
// not answer, and the list goes to the PDF file chosen there.
TEST_F(NoShowsPrintTest, APrintDialogOverASilentPrintSystemLeavesTheScreenFree)
{
    CupsScheduler cups;
    QString why;
    if (!cups.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
    const SystemPrintersWhileHere system;
    const SilentPrintServer silent(cups.server(), 3000);
    ASSERT_TRUE(silent.listening());
    silent.use();
    addPupils(3, ref(QStringLiteral("Flute")), QStringLiteral("School 002"), QStringLiteral("Lee"));
    NoShowsWindow& w = open();
    choose(entryOf(QStringLiteral("Flute")));
    const QString pdf = dir + QStringLiteral("/No shows.pdf");
    SilentDialogWatch watch;
    WatchPrintDialogOnSilence(watch, [pdf](PrintDialogWindow& dialog) {
        dialog.Printer.setListIndex(dialog.pdfRow());
        dialog.File.setText(pdf);
        dialog.Print.push();
    });
    w.PrintList.push();
    ASSERT_TRUE(PumpUntil([&] { return watch.answered && PrintJobsBeingSent() == 0; }));
    EXPECT_TRUE(watch.sawAsking);
    EXPECT_TRUE(watch.keysTakenWhileAsking) << "the keys were taken only once the print system had been given up";
    EXPECT_GE(watch.ticksWhileAsking, 10) << "a 100 ms timer over an answer that took at least 3 s";
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(PdfFirstPageLines(pdf).filter(QStringLiteral("Pupil")).size(), 3);
    EXPECT_EQ(dialogs().pending(), 0);
}

// Print before a category is chosen asks for one and prints nothing; an empty list prints one
// page whose header says whose list it is and that none is missing; a cancelled dialog prints
// nothing.
TEST_F(NoShowsPrintTest, NoCategoryAnEmptyListAndACancelledDialog)
{
    NoShowsWindow& w = open();
    dialogs().answer(QStringLiteral("Choose a category (or All) first"));
    w.PrintList.push();
    EXPECT_TRUE(printers().dialogs.empty());
    EXPECT_TRUE(printers().jobs.empty());
    EXPECT_EQ(dialogs().pending(), 0);

    choose(0);
    ASSERT_EQ(w.Missing.rowCount(), 0);
    printers().cancel();
    w.PrintList.push();
    EXPECT_TRUE(printers().jobs.empty());

    printers().print();
    w.PrintList.push();
    const PrintJob* job = printers().onlyJob();
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(PdfPageCount(job->pdfPath), 1);
    EXPECT_EQ(PdfFirstPageLines(job->pdfPath).join(QString()).simplified(),
              (kHeader + QStringLiteral("1 All categories Missing: 0")).simplified());
}

} // namespace
