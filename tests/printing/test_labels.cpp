// Student labels: the sheet's geometry on the recording printer (at 12 points a line is 15
// high), both stocks, the offset, page numbers and ranges, the cancel key and the colour; the
// label style dialog; and the whole run from File > Print to PDF pages.

#include "support/AppFixture.h"
#include "SmallRoster.h"
#include "support/PdfReadBack.h"
#include "support/Screens.h"

#include "app/App.h"
#include "platform/ListBox.h"
#include "printing/LabelSheet.h"
#include "printing/TwoOrThreeWindow.h"
#include "roster/SecondarySortWindow.h"
#include "roster/StudentsWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

namespace {

std::unique_ptr<ListModel> roster(int rows)
{
    auto m = std::make_unique<ListModel>();
    m->setColumnCount(10);
    for (int i = 0; i < rows; ++i)
        m->addRow({QString::number(1001 + i), QStringLiteral("F%1").arg(i), QStringLiteral("L%1").arg(i), "07-Trumpet",
                   QStringLiteral("School %1").arg(i), "10", "", "9:00a", "000", "03"});
    return m;
}

struct LabelRun {
    std::shared_ptr<PrintJob> job = std::make_shared<PrintJob>();
    bool finished = false;
    LabelRun(const ListModel& list, int across, int offset = 0, PageRange range = {}, std::function<bool(int)> cancel = {})
    {
        RecordingPageGraphics g(job, FixedMetrics{}, range);
        LabelSheet s;
        s.roster = &list;
        s.across = across;
        s.offset = offset;
        s.color = QColor(153, 102, 51);
        s.cancelled = std::move(cancel);
        finished = DrawLabels(g, s);
        g.end();
    }
    const DrawnText* at(const QString& prefix) const
    {
        for (const DrawnText& d : job->drawn)
            if (d.text.startsWith(prefix)) return &d;
        return nullptr;
    }
};

TEST(LabelSheet, TwoAcrossTenRowsASheet)
{
    const auto list = roster(21);
    LabelRun run(*list, 2);
    const PrintJob& job = *run.job;
    EXPECT_EQ(job.sheets, 2);
    struct Want {
        QString prefix;
        int page;
        double x, y;
        bool bold;
    };
    const std::vector<Want> want = {
        {"Page 1", 1, 12, 18, false},
        {"ID# 1001 - F0 L0", 1, 12, 41, true},
        {"Judge #03 at 9:00a", 1, 22, 56, false},
        {"07-Trumpet", 1, 22, 71, false},
        {"School 0", 1, 22, 86, false},
        {"ID# 1002 - F1 L1", 1, 312, 41, true},
        {"School 1", 1, 322, 86, false},
        {"ID# 1003 - F2 L2", 1, 12, 113, true},
        {"ID# 1020 - F19 L19", 1, 312, 689, true},
        {"Page 2", 2, 12, 18, false},
        {"ID# 1021 - F20 L20", 2, 12, 41, true},
    };
    for (const Want& w : want) {
        SCOPED_TRACE(w.prefix.toStdString());
        const DrawnText* d = run.at(w.prefix);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->page, w.page);
        EXPECT_EQ(d->x, w.x);
        EXPECT_EQ(d->y, w.y);
        EXPECT_EQ(d->style.bold, w.bold);
        EXPECT_EQ(d->style.font, QStringLiteral("Times New Roman"));
        EXPECT_EQ(d->style.size, 12);
    }
    // Every drawing in the chosen colour; page 2 holds the one left label alone.
    for (const DrawnText& d : job.drawn) EXPECT_EQ(d.style.color, QColor(153, 102, 51));
    EXPECT_EQ(job.texts(2).size(), 5);
}

// A student kept without a judge room (his category unticked) is told so on his label, never
// "Judge # at ", whatever slot an older schedule left him.
TEST(LabelSheet, AStudentOfNoRoomIsToldSo)
{
    const auto list = roster(2);
    list->setCell(1, StudentCol::Jdg, QString());
    list->setCell(1, StudentCol::Time, QString());
    LabelRun run(*list, 2);
    ASSERT_NE(run.at("Judge #03 at 9:00a"), nullptr);
    const DrawnText* none = run.at("No judge room");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text, QStringLiteral("No judge room, slot or time"));
    EXPECT_EQ(none->x, 322);
    EXPECT_EQ(none->y, 56);
    EXPECT_EQ(run.at("Judge # at"), nullptr);
}

TEST(LabelSheet, ThreeAcrossInTheNarrowFont)
{
    const auto list = roster(31);
    LabelRun run(*list, 3);
    EXPECT_EQ(run.job->sheets, 2);
    EXPECT_EQ(run.at("ID# 1002")->x, 204);
    EXPECT_EQ(run.at("ID# 1003")->x, 408);
    EXPECT_EQ(run.at("School 2")->x, 418);
    EXPECT_EQ(run.at("ID# 1030")->page, 1);
    EXPECT_EQ(run.at("ID# 1031")->page, 2);
    EXPECT_EQ(run.at("ID# 1031")->x, 12);
    EXPECT_EQ(run.at("ID# 1031")->style.font, QStringLiteral("Arial Narrow"));
}

TEST(LabelSheet, OffsetRangeCancelAndLongIds)
{
    const auto list = roster(21);
    {
        // The offset moves every row and the page number. (At 12 points the recording's letters
        // reach 12 above their baseline.) Lifted above the printable area, the page number is
        // left out and the rows still move.
        LabelRun up(*list, 2, -20);
        EXPECT_EQ(up.at("Page 1"), nullptr);
        EXPECT_EQ(up.at("ID# 1001")->y, 21);
        LabelRun down(*list, 2, 19);
        EXPECT_EQ(down.at("Page 1")->y, 37);
        EXPECT_EQ(down.at("ID# 1019")->y, 708);
        EXPECT_TRUE(up.job->sent && down.job->sent);
    }
    {
        // Pages 2 to 2: page 1 counted, page 2 drawn on the first sheet, no sheet after it.
        LabelRun second(*list, 2, 0, PageRange{2, 2});
        EXPECT_EQ(second.job->sheets, 1);
        EXPECT_EQ(second.at("Page 1"), nullptr);
        EXPECT_EQ(second.at("ID# 1001"), nullptr);
        ASSERT_NE(second.at("Page 2"), nullptr);
        EXPECT_EQ(second.at("Page 2")->page, 1);
        EXPECT_EQ(second.at("ID# 1021")->y, 41);
        // Pages 1 to 1 of three: nothing after the first sheet.
        const auto big = roster(45);
        LabelRun first(*big, 2, 0, PageRange{1, 1});
        EXPECT_EQ(first.job->sheets, 1);
        EXPECT_EQ(first.at("ID# 1021"), nullptr);
    }
    {
        // The cancel key after the second label row: two rows drawn, the run reports it.
        int asked = 0;
        LabelRun cancelled(*list, 2, 0, {}, [&](int) { return ++asked > 2; });
        EXPECT_FALSE(cancelled.finished);
        EXPECT_NE(cancelled.at("ID# 1003"), nullptr);
        EXPECT_EQ(cancelled.at("ID# 1005"), nullptr);
    }
    {
        auto odd = roster(1);
        odd->setCell(0, 0, "12345");
        LabelRun run(*odd, 2);
        EXPECT_NE(run.at("ID# 1234 - F0 L0"), nullptr);
        const auto empty = roster(0);
        LabelRun none(*empty, 3);
        EXPECT_TRUE(none.job->drawn.empty());
        EXPECT_TRUE(none.finished);
    }
}

// Labels are printed only where they come out whole: on their Letter stock, upright; with an
// offset that keeps every row drawn inside the printable area (the recording's 12-point lines
// are 15 high, reaching 12 above and 3 below their baseline: row 0's name line needs an offset
// of -29 or more, a tenth row's school line 19 or less); and with a page range that reaches a
// page the labels fill.
TEST(LabelSheet, OnlyLabelsThatComeOutWholeArePrinted)
{
    const QPageLayout letter = DefaultPageLayout();
    const auto layout = [](QPageSize::PageSizeId size, QPageLayout::Orientation o) {
        return QPageLayout(QPageSize(size), o, QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin),
                           QPageLayout::Point);
    };
    const QString stock = QStringLiteral("Labels are printed on sheets of Letter label stock, upright, and the print "
                                         "dialog was set to %1. Choose Letter and Portrait there and print again.");
    const QString offsets = QStringLiteral("With an offset of %1 points the labels would run off the %2 of the sheet. "
                                           "On this sheet the offset can be from -29 to %3 points: set it in the label "
                                           "style box and print again.");
    const struct {
        const char* what;
        QPageLayout page;
        int rows, across, offset;
        PageRange range;
        QString problem;
    } cases[] = {
        {"Letter, no offset", letter, 21, 2, 0, {}, {}},
        {"A4", layout(QPageSize::A4, QPageLayout::Portrait), 21, 2, 0, {}, stock.arg("A4, Portrait")},
        {"Letter, landscape", layout(QPageSize::Letter, QPageLayout::Landscape), 21, 3, 0, {},
         stock.arg("Letter / ANSI A, Landscape")},
        {"Legal", layout(QPageSize::Legal, QPageLayout::Portrait), 21, 2, 0, {}, stock.arg("Legal, Portrait")},
        {"the least offset", letter, 21, 2, -29, {}, {}},
        {"above the top", letter, 21, 2, -30, {}, offsets.arg(-30).arg("top").arg(19)},
        {"the most offset", letter, 21, 2, 19, {}, {}},
        {"past the foot", letter, 21, 2, 20, {}, offsets.arg(20).arg("foot").arg(19)},
        {"past the foot, three across", letter, 31, 3, 50, {}, offsets.arg(50).arg("foot").arg(19)},
        // Two label rows reach only as far as the second: 50 points down still on the sheet.
        {"a short sheet moved far down", letter, 3, 2, 50, {}, {}},
        {"two rows moved past the foot", letter, 3, 2, 596, {}, offsets.arg(596).arg("foot").arg(595)},
        {"a range inside", letter, 21, 2, 0, {2, 9}, {}},
        {"a range past the last page", letter, 21, 2, 0, {3, 4},
         QStringLiteral("The labels fill 2 pages: there is no page 3 to print. Choose pages from 1 to 2 and print again.")},
        {"a range past a single page", letter, 4, 2, 0, {2, 2},
         QStringLiteral("The labels fill 1 page: there is no page 2 to print. Choose pages from 1 to 1 and print again.")},
        {"no students", letter, 0, 2, 0, {2, 2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto list = roster(c.rows);
        auto job = std::make_shared<PrintJob>();
        RecordingPageGraphics g(job, FixedMetrics{}, c.range, c.page);
        LabelSheet s;
        s.roster = list.get();
        s.across = c.across;
        s.offset = c.offset;
        EXPECT_EQ(LabelSheetProblem(g, s), c.problem);
        if (!c.problem.isEmpty()) continue;
        // Every sheet the problem lets through comes out whole.
        DrawLabels(g, s);
        EXPECT_TRUE(g.end()) << g.errorText().toStdString();
        EXPECT_FALSE(g.drewOffPage());
    }
}

// A line too long for its label is set smaller until it fits, so that a name is printed whole;
// only a line too long even at the least size is cut with "…". No line runs into the next
// label or off the sheet. (The recording printer's letters are half their size wide.)
TEST(LabelSheet, ALongLineIsSetSmallerToStayWholeInsideItsLabel)
{
    auto list = roster(3);
    list->setCell(0, StudentCol::FirstName, QString::fromUtf8("Robert \u201CBobby\u201D"));
    list->setCell(0, StudentCol::LastName, QString::fromUtf8("Smith\u2013Johnson"));
    list->setCell(0, StudentCol::School, QStringLiteral("Lakeside Regional Arts Academy"));
    list->setCell(1, StudentCol::School, QStringLiteral("Wide").repeated(20));
    list->setCell(2, StudentCol::FirstName, QStringLiteral("A").repeated(40));
    list->setCell(2, StudentCol::LastName, QStringLiteral("B").repeated(40));
    LabelRun run(*list, 3);
    struct Want {
        QString prefix;
        QString text;  // empty: cut, ending with "…"
        int size;
    };
    const std::vector<Want> want = {
        {"ID# 1001", QString::fromUtf8("ID# 1001 - Robert \u201CBobby\u201D Smith\u2013Johnson"), 8},
        {"Lakeside", "Lakeside Regional Arts Academy", 10},
        {"07-Trumpet", "07-Trumpet", 12},
        {"ID# 1002", "ID# 1002 - F1 L1", 12},
        {"WideWide", "", kLeastLabelSize},
        {"ID# 1003", "", kLeastLabelSize},
    };
    for (const Want& w : want) {
        SCOPED_TRACE(w.prefix.toStdString());
        const DrawnText* d = run.at(w.prefix);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->style.size, w.size);
        if (w.text.isEmpty())
            EXPECT_TRUE(d->text.endsWith(QChar(0x2026))) << d->text.toStdString();
        else
            EXPECT_EQ(d->text, w.text);
    }
    // The cut name keeps part of both names.
    EXPECT_TRUE(run.at("ID# 1003")->text.contains(QStringLiteral("AAA")));
    EXPECT_TRUE(run.at("ID# 1003")->text.contains(QStringLiteral("BBB")));
    const int ends[3] = {180, 384, int(DefaultPageWidth()) - 1};
    for (const DrawnText& d : run.job->drawn) {
        const int label = d.x < 204 ? 0 : d.x < 408 ? 1 : 2;
        EXPECT_LE(d.x + d.text.size() * d.style.size * FixedMetrics{}.charWidth, ends[label] + 1) << d.text.toStdString();
    }
}

class LabelRunTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        BuildSmallRoster(25);
        Students().show();
    }
    void startLabels()
    {
        dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("Yes"));
        App().dispatchCommand(QStringLiteral("FilePrint"));
    }
    void answerSort(bool sort = true)
    {
        dialogs().onModal(QStringLiteral("SecondarySort"), [sort](Window& w) {
            auto& d = static_cast<SecondarySortWindow&>(w);
            d.Alphabetical.setValue(true);
            (sort ? d.Sort : d.Cancel).push();
        });
    }
};

TEST_F(LabelRunTest, TheStyleDialogsLimitsColourAndMemory)
{
    TwoOrThreeWindow& d = TwoOrThree();
    EXPECT_EQ(d.VerticalValue.text(), QStringLiteral("0"));
    EXPECT_FALSE(d.Two.value() || d.Three.value());
    EXPECT_EQ(d.labelColor(), QColor(0, 0, 0));
    for (int i = 0; i < 50; ++i) d.UpDownArrows1.Up();
    EXPECT_EQ(d.VerticalValue.text(), QStringLiteral("-50"));
    EXPECT_EQ(dialogs().beeps, 0);
    d.UpDownArrows1.Up();
    EXPECT_EQ(d.VerticalValue.text(), QStringLiteral("-50"));
    EXPECT_EQ(dialogs().beeps, 1);
    for (int i = 0; i < 101; ++i) d.UpDownArrows1.Down();
    EXPECT_EQ(d.VerticalValue.text(), QStringLiteral("50"));
    EXPECT_EQ(dialogs().beeps, 2);
    d.Clr[3]->click();
    EXPECT_EQ(d.labelColor(), QColor(153, 102, 51));

    // Continue without a stock: said, and the dialog stays; Abort ends the run whatever is chosen.
    App().LabelType = 7;
    dialogs().answer(QStringLiteral("Please select a label type."));
    d.Cont.push();
    EXPECT_EQ(App().LabelType, 7);
    d.Three.setValue(true);
    d.Abrt.push();
    EXPECT_EQ(App().LabelType, 0);
    d.Cont.push();
    EXPECT_EQ(App().LabelType, 3);

    // A run keeps the choice; clearing the event starts afresh.
    dialogs().onModal(QStringLiteral("TwoOrThree"), [](Window& w) {
        auto& s = static_cast<TwoOrThreeWindow&>(w);
        EXPECT_TRUE(s.Three.value());
        EXPECT_EQ(s.VerticalValue.text(), QStringLiteral("50"));
        EXPECT_EQ(s.labelColor(), QColor(153, 102, 51));
        s.Abrt.push();
    });
    startLabels();
    App().ClearAllVariables = true;
    TwoOrThree().close();
    App().ClearAllVariables = false;
    EXPECT_EQ(TwoOrThree().VerticalValue.text(), QStringLiteral("0"));
    EXPECT_FALSE(TwoOrThree().Three.value());
    EXPECT_TRUE(printers().jobs.empty());
}

TEST_F(LabelRunTest, BothStocksAsPdfSortedByJudgeRoom)
{
    // A folder of this test's own: the jobs' files are numbered from 1 in every test.
    const QString folder = QDir(home()).filePath("labels");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    printers().toPdf(folder);
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    QDir().mkpath(shots);
    for (int across : {2, 3}) {
        SCOPED_TRACE(across);
        dialogs().onModal(QStringLiteral("TwoOrThree"), [&](Window& w) {
            auto& s = static_cast<TwoOrThreeWindow&>(w);
            (across == 2 ? s.Two : s.Three).setValue(true);
            s.Clr[4]->click();  // blue
            if (across == 2) EXPECT_FALSE(SaveScreen(QStringLiteral("label-style")).isEmpty());
            s.Cont.push();
        });
        answerSort();
        printers().print();
        startLabels();
        ASSERT_EQ(printers().jobs.size(), size_t(across - 1));
        const QString pdf = printers().jobs.back()->pdfPath;
        // 25 labels: two across fill 13 rows (two sheets), three across 9 rows (one).
        EXPECT_EQ(PdfPageCount(pdf), across == 2 ? 2 : 1);
        const ListBox& list = Students().StudentList;
        for (int r = 1; r < list.rowCount(); ++r) EXPECT_LE(list.cell(r - 1, StudentCol::Jdg), list.cell(r, StudentCol::Jdg));
        const std::vector<PdfWord> words = PdfWords(pdf);
        const std::vector<PdfWord> first = PdfLineStarting(words, "ID#");
        ASSERT_GE(first.size(), 2u);
        EXPECT_EQ(first[1].text, list.cell(0, StudentCol::ID).left(4));
        EXPECT_NEAR(first[0].xMin, 18 + 12, 1.0);
        EXPECT_EQ(PdfFonts(pdf).filter(across == 2 ? "LiberationSerif" : "LiberationSansNarrow").size() > 0, true);
        const QImage page = PdfPageImage(pdf, 1, 72, shots + (across == 2 ? "/labels-two.png" : "/labels-three.png"));
        EXPECT_FALSE(page.isNull());
    }
}

// Escape pressed while the labels are drawn: what was drawn still prints, and the run says that
// Escape stopped it, after how many labels, and how to have them all.
TEST_F(LabelRunTest, EscapeStopsTheRunAndSaysSo)
{
    dialogs().onModal(QStringLiteral("TwoOrThree"), [](Window& w) {
        auto& s = static_cast<TwoOrThreeWindow&>(w);
        s.Two.setValue(true);
        s.Cont.push();
    });
    answerSort();
    printers().print();
    // Pressed as the run begins: the run lets the key through before its first label row.
    QCoreApplication::postEvent(&Students(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    dialogs()
        .answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Escape stopped the labels after 0 of 25."));
    App().dispatchCommand(QStringLiteral("FilePrint"));
    QCoreApplication::postEvent(&Students(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_TRUE(dialogs().messages.last().contains(QStringLiteral("print the labels again")));
    EXPECT_EQ(printers().jobs.size(), 1u);
}

// Labels that would come out cut or not at all: on paper other than their stock, with an offset
// that runs them off the sheet, or for pages past the last they fill. Each is said, with what to
// choose, and nothing is printed; chosen as they can be, the same labels print.
TEST_F(LabelRunTest, LabelsThatCannotComeOutWholeAreSaidAndNotPrinted)
{
    // A folder of this test's own: the jobs' files are numbered from 1 in every test.
    const QString folder = QDir(home()).filePath("labels");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    printers().toPdf(folder);
    const auto layout = [](QPageSize::PageSizeId size, QPageLayout::Orientation o) {
        return QPageLayout(QPageSize(size), o, QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin),
                           QPageLayout::Point);
    };
    const QPageLayout letter = DefaultPageLayout();
    const struct {
        const char* what;
        QPageLayout page;
        int offset;
        PageRange range;
        QString said;  // empty: printed
    } cases[] = {
        {"A4", layout(QPageSize::A4, QPageLayout::Portrait), 0, {},
         QStringLiteral("the print dialog was set to A4, Portrait. Choose Letter and Portrait there and print again.")},
        {"landscape", layout(QPageSize::Letter, QPageLayout::Landscape), 0, {},
         QStringLiteral("the print dialog was set to Letter / ANSI A, Landscape. Choose Letter and Portrait there and "
                        "print again.")},
        {"an offset past the foot", letter, 50,
         {}, QStringLiteral("With an offset of 50 points the labels would run off the foot of the sheet.")},
        {"pages past the last", letter, 0, {3, 4},
         QStringLiteral("The labels fill 2 pages: there is no page 3 to print. Choose pages from 1 to 2 and print again.")},
        {"as they can be", letter, 10, {2, 4}, {}},
    };
    size_t jobs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs().onModal(QStringLiteral("TwoOrThree"), [&](Window& w) {
            auto& s = static_cast<TwoOrThreeWindow&>(w);
            s.Two.setValue(true);
            s.VerticalValue.setText(QString::number(c.offset));
            s.Cont.push();
        });
        answerSort();
        printers().print(c.page, c.range);
        dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("Yes"));
        if (!c.said.isEmpty()) dialogs().answer(c.said);
        App().dispatchCommand(QStringLiteral("FilePrint"));
        EXPECT_EQ(dialogs().pending(), 0);
        ASSERT_EQ(printers().jobs.size(), ++jobs);
        const PrintJob& job = *printers().jobs.back();
        EXPECT_EQ(job.sent, c.said.isEmpty());
        EXPECT_EQ(QFileInfo::exists(job.pdfPath), c.said.isEmpty());
        if (c.said.isEmpty()) {
            // 25 labels two across: the second page, its last three rows.
            EXPECT_EQ(PdfPageCount(job.pdfPath), 1);
            EXPECT_EQ(PdfFirstPageLines(job.pdfPath).filter(QStringLiteral("ID#")).size(), 3);
        }
    }
}

TEST_F(LabelRunTest, CancelAtTheSortOrThePrinterEndsTheRun)
{
    dialogs().onModal(QStringLiteral("TwoOrThree"), [](Window& w) {
        auto& s = static_cast<TwoOrThreeWindow&>(w);
        s.Two.setValue(true);
        s.Cont.push();
    });
    answerSort(false);
    startLabels();
    answerSort(true);
    printers().cancel();
    startLabels();
    EXPECT_TRUE(printers().jobs.empty());
    EXPECT_EQ(printers().dialogs, std::vector<PageRangeChoice>({PageRangeChoice::Offered}));
}

} // namespace
