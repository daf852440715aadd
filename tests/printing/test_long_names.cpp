// Every printout whose columns follow its rows, printed to PDF from an event with two students
// whose names are far wider than a column (40 and 60 characters), read back word by word: every
// word stays on the paper, inside the printable area, no word runs into the next one or over a
// label's edge, and every row still carries the columns that frame it (the list's first and last
// column, the posting's school). The pages are left as pictures in build/tests/printouts/.
// Every printout whose heading carries the event name is also printed under event names as long
// as organisers give them, and each page's heading read back.

#include "support/AppFixture.h"
#include "support/CupsScheduler.h"
#include "support/FullEvent.h"
#include "support/PdfReadBack.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/PageGraphics.h"
#include "platform/PrintDialog.h"
#include "platform/core/Clock.h"
#include "printing/IDsTimesWindow.h"
#include "printing/PrintJobs.h"
#include "printing/TwoOrThreeWindow.h"
#include "results/ResultsWindow.h"
#include "roster/SecondarySortWindow.h"
#include "roster/StudentsWindow.h"
#include "rostertools/NoShowsWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>

namespace {

const QChar kEllipsis(0x2026);

// A line of printed words: the words of one page on one baseline, left to right.
struct PrintedLine {
    int page = 1;
    std::vector<PdfWord> words;
    QString text() const
    {
        QStringList t;
        for (const PdfWord& w : words) t << w.text;
        return t.join(QLatin1Char(' '));
    }
};

std::vector<PrintedLine> linesOf(const std::vector<PdfWord>& words)
{
    std::map<std::pair<int, long>, PrintedLine> byBaseline;
    for (const PdfWord& w : words) {
        PrintedLine& line = byBaseline[{w.page, std::lround(w.yMax * 2)}];
        line.page = w.page;
        line.words.push_back(w);
    }
    std::vector<PrintedLine> out;
    for (auto& [key, line] : byBaseline) {
        std::sort(line.words.begin(), line.words.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
        out.push_back(line);
    }
    return out;
}

// The line that holds the word, on any page; fails the test when there is none.
const PrintedLine* lineWith(const std::vector<PrintedLine>& lines, const QString& word)
{
    for (const PrintedLine& l : lines)
        for (const PdfWord& w : l.words)
            if (w.text == word) return &l;
    ADD_FAILURE() << "no printed line holds \"" << word.toStdString() << "\"";
    return nullptr;
}

// The pixels of a page's picture, a point to a pixel, inked outside `area` (in points from the
// sheet's corner; a pixel of slack either way).
QStringList InkOutside(const QImage& image, const QRectF& area)
{
    QStringList inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool outside =
                x < area.left() - 1 || x > area.right() + 1 || y < area.top() - 1 || y > area.bottom() + 1;
            if (outside && qGray(image.pixel(x, y)) < 160) inked << QStringLiteral("(%1, %2)").arg(x).arg(y);
        }
    return inked;
}

// What a printout must show for one of its rows: the line holding `key` begins with `starts`
// and ends with `ends`.
struct RowOnPaper {
    QString key, starts, ends;
};

struct Printout {
    QStringList pdfs;
    std::vector<RowOnPaper> rows;
    // Sheet x positions no word may straddle (the edges between labels).
    std::vector<double> edges;
};

class LongNamesOnPaper : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        BuildFullEvent(eventSize());
        // A folder of this test's own: the jobs' files are numbered from 1 in every test.
        folder = QDir(home()).filePath("printouts");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        printers().toPdf(folder);
    }

    virtual FullEventSize eventSize() const
    {
        FullEventSize size;
        size.rooms = 3;
        size.judges = 1;
        size.directors = 3;
        size.plainStudents = 12;
        size.linkGroups = 0;
        size.primaryCategories = 0;
        size.judgedEvery = 2;  // the first long name judged, the second a no-show
        size.longNames = 2;
        return size;
    }

    QStringList newPdfs(size_t before)
    {
        QStringList out;
        for (size_t j = before; j < printers().jobs.size(); ++j) out << printers().jobs[j]->pdfPath;
        return out;
    }

    // The next print dialog answered with `paper`; the jobs printed so far, and the files of
    // those printed since `before` of them.
    virtual void answerPrintDialog() { printers().print(paper); }
    virtual size_t jobsPrinted() { return printers().jobs.size(); }
    virtual QStringList printedSince(size_t before) { return newPdfs(before); }

    // File > Print with the window in front, the printer dialog answered; the files printed.
    QStringList printFrom(Window& target)
    {
        target.show();
        const size_t before = jobsPrinted();
        answerPrintDialog();
        App().dispatchCommand(QStringLiteral("FilePrint"));
        target.hide();
        return printedSince(before);
    }

    Printout rosterList()
    {
        dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
        dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("No"));
        dialogs().onModal(QStringLiteral("IDsTimes"), [](Window& w) {
            auto& d = static_cast<IDsTimesWindow&>(w);
            d.PrintIDS.setValue(true);
            d.PrintTimes.setValue(true);
            d.PushButton1.push();
        });
        Printout p{printFrom(Students()), {}, {}};
        const ListBox& roster = Students().StudentList;
        for (int r = 0; r < roster.rowCount(); ++r)
            p.rows.push_back({roster.cell(r, StudentCol::ID), roster.cell(r, StudentCol::ID), roster.cell(r, StudentCol::Jdg)});
        return p;
    }

    // The results dialog answered: every category, with or without scores, seated rows or all.
    QStringList printResults(bool scores, bool groups)
    {
        AnswerPrintResults(dialogs(), 0, scores, groups);
        return printFrom(Results());
    }

    Printout resultsList()
    {
        Printout p{printResults(true, false), {}, {}};
        const ListBox& results = Results().rList;
        for (int r = 0; r < results.rowCount(); ++r)
            p.rows.push_back(
                {results.cell(r, ResultsCol::ID), results.cell(r, ResultsCol::Group), results.cell(r, ResultsCol::Score)});
        return p;
    }

    Printout posting()
    {
        Printout p{printResults(false, true), {}, {}};
        // Rows carry no ID on the posting: each seated row is known by its place number under its
        // group's heading and its first name's first word.
        const ListBox& results = Results().rList;
        QString heading;
        int place = 0;
        for (int r = 0; r < results.rowCount(); ++r) {
            const QString group = results.cell(r, ResultsCol::Group);
            if (group.isEmpty()) continue;
            const QString h = group.mid(4) + results.cell(r, ResultsCol::Category);
            place = h == heading ? place + 1 : 1;
            heading = h;
            const QString first = results.cell(r, ResultsCol::FirstName).section(QLatin1Char(' '), 0, 0);
            p.rows.push_back({QString(), QString::number(place) + QStringLiteral(". ") + first, results.cell(r, ResultsCol::School)});
        }
        return p;
    }

    Printout noShows()
    {
        Results().show();
        Results().NoShows2.push();
        NoShowsWindow& w = NoShows();
        w.CatList.setListIndex(0);
        const size_t before = jobsPrinted();
        answerPrintDialog();
        w.PrintList.push();
        Printout p{printedSince(before), {}, {}};
        for (int r = 0; r < w.Missing.rowCount(); ++r)
            p.rows.push_back({w.Missing.cell(r, MissingCol::ID), w.Missing.cell(r, MissingCol::ID),
                              w.Missing.cell(r, MissingCol::Time)});
        w.Close.push();
        Results().hide();
        return p;
    }

    Printout receipts()
    {
        dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
        dialogs().answer(QStringLiteral("Receipts have been printed."));
        const size_t before = printers().jobs.size();
        printers().print(paper);
        Judge().PrintMissingReceipts.push();
        EXPECT_TRUE(RunEnded());
        Judge().hide();
        // The long-named student's receipt: his ID, and the fields under and beside his names.
        const ListBox& roster = Students().StudentList;
        Printout p;
        for (size_t j = before; j < printers().jobs.size(); ++j)
            if (printers().jobs[j]->texts().contains(roster.cell(0, StudentCol::ID))) p.pdfs << printers().jobs[j]->pdfPath;
        EXPECT_EQ(p.pdfs.size(), 1);
        p.rows.push_back({QStringLiteral("ID:"), QStringLiteral("ID:"), roster.cell(0, StudentCol::ID)});
        p.rows.push_back({QStringLiteral("School:"), QStringLiteral("School:"), roster.cell(0, StudentCol::School)});
        return p;
    }

    // Results > Print Receipts for the first student of the results list alone.
    Printout oneReceipt()
    {
        ListBox& results = Results().rList;
        for (int r = 0; r < results.rowCount(); ++r) results.setSelected(r, r == 0);
        dialogs().answer(QStringLiteral("print the 1 selected one "), QStringLiteral("Print 1 Selected Student's Receipt"));
        dialogs().answer(QStringLiteral("Ready to print 1 student receipt? That's 1 sheet of paper."), QStringLiteral("Yes"));
        dialogs().answer(QStringLiteral("1 Receipt has been printed."));
        const size_t before = printers().jobs.size();
        printers().print(paper);
        // The receipt asks for its printer (and paper), as the first receipt of a session does.
        Judge().PrinterSet = false;
        Results().show();
        Results().PrintAll.push();
        EXPECT_TRUE(RunEnded());
        Results().hide();
        Judge().hide();
        Printout p{newPdfs(before), {}, {}};
        const QString id = results.cell(0, ResultsCol::ID);
        p.rows.push_back({QStringLiteral("ID:"), QStringLiteral("ID:"), id});
        p.rows.push_back({QStringLiteral("Possible:"), QStringLiteral("Total Possible:"), QString()});
        // The foot line, at the foot of the page.
        p.rows.push_back({QStringLiteral("necessarily"), QStringLiteral("Scores do not necessarily reflect chair or rank positions."), QString()});
        return p;
    }

    // With `said`, the run is expected to refuse with that word after its question. `offset`:
    // the label style box's offset.
    Printout labels(int across, const QString& said = QString(), int offset = 0)
    {
        dialogs().onModal(QStringLiteral("TwoOrThree"), [=](Window& w) {
            auto& s = static_cast<TwoOrThreeWindow&>(w);
            (across == 2 ? s.Two : s.Three).setValue(true);
            s.VerticalValue.setText(QString::number(offset));
            s.Cont.push();
        });
        dialogs().onModal(QStringLiteral("SecondarySort"), [](Window& w) {
            auto& d = static_cast<SecondarySortWindow&>(w);
            d.Alphabetical.setValue(true);
            d.Sort.push();
        });
        dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("Yes"));
        if (!said.isEmpty()) dialogs().answer(said);
        Printout p{printFrom(Students()), {}, {}};
        // Every label is printed (two or three stand on one line, so only its ID is looked for).
        const ListBox& roster = Students().StudentList;
        for (int r = 0; r < roster.rowCount(); ++r)
            p.rows.push_back({roster.cell(r, StudentCol::ID).left(4), QString(), QString()});
        // Labels two across are 4 inches wide, the second starting at 300; three across are
        // 2-5/8 inches wide at 192 and 396.
        if (across == 2)
            p.edges = {kPageMargin + 300};
        else
            p.edges = {kPageMargin + 192, kPageMargin + 396};
        return p;
    }

    // Every word of the printout's files on its sheet, inside the printable area of the page
    // chosen, and none across a label's edge; no word running into the next; every row printed
    // with the columns that frame it. The printed lines, for further checks.
    std::vector<PrintedLine> expectWholeOnPaper(const Printout& p, const QPageLayout& page)
    {
        const QRectF area = page.paintRect(QPageLayout::Point);
        std::vector<PdfWord> words;
        std::vector<PrintedLine> lines;
        for (const QString& pdf : p.pdfs) {
            const QSizeF sheet = PdfPageSize(pdf), chosen = page.fullRect(QPageLayout::Point).size();
            EXPECT_NEAR(sheet.width(), chosen.width(), 1) << pdf.toStdString();
            EXPECT_NEAR(sheet.height(), chosen.height(), 1) << pdf.toStdString();
            const std::vector<PdfWord> w = PdfWords(pdf);
            words.insert(words.end(), w.begin(), w.end());
            const std::vector<PrintedLine> l = linesOf(w);
            lines.insert(lines.end(), l.begin(), l.end());
        }
        EXPECT_FALSE(words.empty());
        QStringList off, across, overrun;
        for (const PdfWord& w : words) {
            const QString at = QStringLiteral("%1 page %2 (%3..%4, %5..%6)")
                                   .arg(w.text)
                                   .arg(w.page)
                                   .arg(w.xMin)
                                   .arg(w.xMax)
                                   .arg(w.yMin)
                                   .arg(w.yMax);
            if (w.xMin < area.left() - 0.5 || w.xMax > area.right() + 0.5 || w.yMin < area.top() - 0.5 ||
                w.yMax > area.bottom() + 0.5)
                off << at;
            for (double edge : p.edges)
                if (w.xMin < edge && w.xMax > edge) across << at;
        }
        EXPECT_TRUE(off.isEmpty()) << off.size() << " words off the printable area: " << off.join(", ").toStdString();
        EXPECT_TRUE(across.isEmpty()) << "words across a label's edge: " << across.join(", ").toStdString();
        for (const PrintedLine& l : lines)
            for (size_t i = 1; i < l.words.size(); ++i)
                if (l.words[i - 1].xMax > l.words[i].xMin + 0.5) overrun << l.words[i - 1].text + " | " + l.words[i].text;
        EXPECT_TRUE(overrun.isEmpty()) << "words running into the next: " << overrun.join(", ").toStdString();
        // Every row with the columns that frame it.
        EXPECT_FALSE(p.rows.empty());
        std::vector<const PrintedLine*> numbered;
        for (const PrintedLine& l : lines)
            if (QRegularExpression(QStringLiteral("^\\d+\\.$")).match(l.words.front().text).hasMatch()) numbered.push_back(&l);
        for (size_t i = 0; i < p.rows.size(); ++i) {
            const RowOnPaper& row = p.rows[i];
            // Without a key the rows are the numbered lines, in order.
            const PrintedLine* l = !row.key.isEmpty() ? lineWith(lines, row.key) : i < numbered.size() ? numbered[i] : nullptr;
            if (!l) {
                ADD_FAILURE() << "row " << i << " is not printed";
                continue;
            }
            EXPECT_TRUE(l->text().startsWith(row.starts)) << l->text().toStdString() << " / " << row.starts.toStdString();
            EXPECT_TRUE(l->text().endsWith(row.ends)) << l->text().toStdString() << " / " << row.ends.toStdString();
        }
        if (!p.rows.empty() && p.rows.front().key.isEmpty()) EXPECT_EQ(numbered.size(), p.rows.size());
        return lines;
    }

    // The paper and orientation the printer dialog is answered with.
    QPageLayout paper = DefaultPageLayout();
    QString folder;
};

TEST_F(LongNamesOnPaper, EveryPrintoutKeepsItsColumnsOnThePaper)
{
    const ListBox& roster = Students().StudentList;
    ASSERT_EQ(roster.cell(0, StudentCol::LastName).size(), 60);
    ASSERT_EQ(roster.cell(0, StudentCol::FirstName).size(), 40);
    // Both long last names: the first student's is printed where he has results, the second's
    // where he has none.
    const QString longLast = roster.cell(0, StudentCol::LastName) + QLatin1Char(' ') + roster.cell(1, StudentCol::LastName);

    const struct {
        const char* name;
        std::function<Printout()> print;
    } cases[] = {
        {"roster-list", [&] { return rosterList(); }},
        {"results-list", [&] { return resultsList(); }},
        {"posting", [&] { return posting(); }},
        {"no-shows", [&] { return noShows(); }},
        {"receipts", [&] { return receipts(); }},
        {"labels-two", [&] { return labels(2); }},
        {"labels-three", [&] { return labels(3); }},
    };
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    QDir().mkpath(shots);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Printout p = c.print();
        ASSERT_FALSE(p.pdfs.isEmpty());
        const std::vector<PrintedLine> lines = expectWholeOnPaper(p, paper);
        // A long name is printed, its last name cut where its column ends.
        bool cutName = false;
        for (const PrintedLine& l : lines)
            for (const PdfWord& w : l.words)
                cutName |= w.text.endsWith(kEllipsis) && longLast.contains(w.text.left(4)) &&
                           longLast.contains(w.text.chopped(1));
        EXPECT_TRUE(cutName) << "a long last name, cut with an ellipsis";
        EXPECT_FALSE(PdfPageImage(p.pdfs.front(), 1, 60, shots + QStringLiteral("/long-names-%1.png").arg(c.name)).isNull());
    }
}

// Event names as organisers write them: one that fills much of a heading line (67 characters)
// and one of the longest the set-up takes (180).
const QString kEventName67 = QStringLiteral("Northern Region High School Honor Band and Orchestra Auditions 2027");
const QString kEventName180 = QStringLiteral(
    "Northern Region High School Honor Band, Symphonic Band, Jazz Ensemble, Symphony Orchestra, String Orchestra "
    "and Mixed Chorus Auditions at Lakeview Central High School - Spring 2027");

// The moment the printouts are made: the longest day and month names there are.
const QDateTime kPrinted(QDate(2027, 9, 29), QTime(10, 45));
const QString kLongDate = QStringLiteral("Wednesday, September 29, 2027");
const QString kShortDate = QStringLiteral("9/29/2027");
const QString kTime = QStringLiteral("10:45 AM");

// The event above under a long name, with students enough that every list runs onto further
// pages, whose headings carry their page numbers.
class LongEventNamesOnPaper : public LongNamesOnPaper, public ::testing::WithParamInterface<QString> {
protected:
    FullEventSize eventSize() const override
    {
        FullEventSize size = LongNamesOnPaper::eventSize();
        size.plainStudents = 66;
        size.judgedEvery = 1;
        size.eventName = GetParam();
        return size;
    }
    void TearDown() override
    {
        SetTestClock(std::nullopt);
        LongNamesOnPaper::TearDown();
    }

};

// Every printout that carries the event name in its heading: the heading of every page stays on
// the printable area, its date, time and page number whole; a name too long for the line is cut
// with "…" so that the rest fits, and the cut leaves no more of the line empty than a letter or
// two; a heading that fits is printed whole where it always was. The pages are also looked at as
// pictures: nothing is inked on the sheet's margins. They are left in build/tests/printouts/.
TEST_P(LongEventNamesOnPaper, EveryHeadingStaysOnThePaper)
{
    const QString name = GetParam();
    const bool longest = name.size() > 100;
    ASSERT_EQ(App().eventName(), name);
    SetTestClock(kPrinted);
    const double W = DefaultPageWidth();
    const auto onePage = [](const QString& date) {
        return [date](int page) {
            return (page == 1 ? QString() : QStringLiteral("- Page %1 ").arg(page)) + date + QLatin1Char(' ') + kTime;
        };
    };
    const auto listRest = onePage(kLongDate);
    const auto postingRest = [&](int page) { return onePage(page == 1 ? kLongDate : kShortDate)(page); };

    const struct {
        const char* name;
        std::function<Printout()> print;
        int size;                              // the heading's font size
        int x;                                 // where the heading starts; -1: centred
        std::function<QString(int page)> rest;  // what follows the name on the heading's line
        bool cut67;                            // the 67-character name is too long for the line
    } cases[] = {
        {"roster-list", [&] { return rosterList(); }, 8, 50, listRest, false},
        {"results-list", [&] { return resultsList(); }, 8, 50, listRest, false},
        {"results-list-no-scores", [&] { return Printout{printResults(false, false), {}, {}}; }, 8, 50, listRest, false},
        {"posting", [&] { return posting(); }, 14, 36, postingRest, true},
        {"receipt", [&] { return oneReceipt(); }, 16, -1, [](int) { return QString(); }, false},
    };
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    QDir().mkpath(shots);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Printout p = c.print();
        ASSERT_EQ(p.pdfs.size(), 1);
        const std::vector<PdfWord> words = PdfWords(p.pdfs.front());
        ASSERT_FALSE(words.empty());
        const int pages = PdfPageCount(p.pdfs.front());
        // The lists run onto further pages; a receipt is one page.
        EXPECT_EQ(pages > 1, c.x >= 0) << pages << " pages";
        for (const PdfWord& w : words)
            EXPECT_TRUE(w.xMin >= kPageMargin - 0.5 && w.xMax <= kPageMargin + W + 0.5)
                << "page " << w.page << ": " << w.text.toStdString() << " at " << w.xMin << ".." << w.xMax;
        // Each page's heading is its first line.
        std::map<int, PrintedLine> headings;
        for (const PrintedLine& l : linesOf(words)) headings.emplace(l.page, l);
        ASSERT_EQ(int(headings.size()), pages);
        for (const auto& [page, line] : headings) {
            SCOPED_TRACE(page);
            const QString text = line.text();
            const QString rest = c.rest(page);
            if (!rest.isEmpty() && !text.endsWith(QLatin1Char(' ') + rest)) {
                ADD_FAILURE() << "the heading does not end with \"" << rest.toStdString() << "\": " << text.toStdString();
                continue;
            }
            const QString printedName = rest.isEmpty() ? text : text.chopped(rest.size() + 1);
            const bool cut = printedName != name;
            EXPECT_EQ(cut, longest || c.cut67) << text.toStdString();
            const double left = line.words.front().xMin - kPageMargin;
            const double right = kPageMargin + W - line.words.back().xMax;
            if (cut) {
                // The name's first words, then "…" where it is cut.
                EXPECT_TRUE(printedName.endsWith(kEllipsis)) << text.toStdString();
                EXPECT_GE(printedName.size(), 20) << text.toStdString();
                EXPECT_TRUE(name.startsWith(printedName.chopped(1))) << text.toStdString();
                // Cut no shorter than the line needs.
                EXPECT_LE(c.x < 0 ? left + right : right, 2 * c.size) << text.toStdString();
            }
            if (c.x >= 0)
                EXPECT_NEAR(left, c.x, 1) << text.toStdString();
            else
                EXPECT_NEAR(left, right, 2) << text.toStdString();
        }
        // As pictures, a point to a pixel: no ink on the sheet's margins.
        for (int page = 1; page <= pages; ++page) {
            const QImage image = PdfPageImage(p.pdfs.front(), page, 72,
                                              shots + QStringLiteral("/long-event-name-%1-%2-%3.png")
                                                          .arg(name.size())
                                                          .arg(QString::fromLatin1(c.name))
                                                          .arg(page));
            ASSERT_FALSE(image.isNull());
            const QStringList inked =
                InkOutside(image, QRectF(kPageMargin, kPageMargin, W, image.height() - 2 * kPageMargin));
            EXPECT_TRUE(inked.isEmpty()) << "page " << page << ": " << inked.size() << " inked pixels on the margins, first "
                                         << inked.mid(0, 5).join(", ").toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EventNames, LongEventNamesOnPaper, ::testing::Values(kEventName67, kEventName180),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return "Chars" + std::to_string(info.param.size());
                         });

// Every printout on the papers and orientations the print dialog offers, from an event whose
// lists run over several pages and whose first students have the longest names: each sheet is
// of the paper chosen, every row is printed, every word stands inside the printable area, and
// the lists take as many pages as the page's height gives them rows. Labels, made for their
// Letter stock, are refused on any other paper with a word and nothing printed. The first pages
// are left as pictures in build/tests/printouts/.
class PrintoutsOnEveryPaper : public LongNamesOnPaper {
protected:
    FullEventSize eventSize() const override
    {
        FullEventSize size = LongNamesOnPaper::eventSize();
        size.plainStudents = 110;
        // Five score lines: a receipt short enough for a page on its side.
        size.scoreLines = 5;
        return size;
    }
};

QPageLayout PaperLayout(QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(size), orientation, QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin),
                       QPageLayout::Point);
}

TEST_F(PrintoutsOnEveryPaper, EachIsLaidOutOnThePaperAndOrientationChosen)
{
    // Rows a page of the lists (8 points, lines 10 high: the page's height less 84, less five
    // lines, and one) and of the No Shows (12 points, lines 14 high: 45 on Letter, a row more or
    // fewer for each 14 points of height).
    const struct {
        const char* name;
        QPageLayout page;
        int listRows, noShowRows;
    } papers[] = {
        {"letter-portrait", PaperLayout(QPageSize::Letter, QPageLayout::Portrait), 63, 45},
        {"letter-landscape", PaperLayout(QPageSize::Letter, QPageLayout::Landscape), 45, 32},
        {"a4-portrait", PaperLayout(QPageSize::A4, QPageLayout::Portrait), 68, 48},
        {"a4-landscape", PaperLayout(QPageSize::A4, QPageLayout::Landscape), 43, 30},
    };
    ASSERT_GT(Students().StudentList.rowCount(), 100);  // lists of several pages
    // The pages that `rows` rows fill at `perPage` a page.
    const auto pagesFor = [](size_t rows, int perPage) { return int((rows + size_t(perPage) - 1) / size_t(perPage)); };
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    QDir().mkpath(shots);
    for (const auto& on : papers) {
        SCOPED_TRACE(on.name);
        paper = on.page;
        // Labels are refused on any paper but their stock.
        const bool letterPortrait = on.page.pageSize().id() == QPageSize::Letter &&
                                    on.page.orientation() == QPageLayout::Portrait;
        const QString refused = letterPortrait ? QString()
                                               : QStringLiteral("Labels are printed on sheets of Letter label stock, "
                                                                "upright, and the print dialog was set to %1. Choose "
                                                                "Letter and Portrait there and print again. The labels "
                                                                "have not been printed.")
                                                     .arg(PaperText(on.page));
        const struct {
            const char* name;
            std::function<Printout()> print;
            int perPage;  // rows a page; 0: pages not counted
        } cases[] = {
            {"roster-list", [&] { return rosterList(); }, on.listRows},
            {"results-list", [&] { return resultsList(); }, on.listRows},
            {"posting", [&] { return posting(); }, 0},
            {"no-shows", [&] { return noShows(); }, on.noShowRows},
            {"receipt", [&] { return oneReceipt(); }, 3},
            {"labels-three", [&] { return labels(3, refused); }, 30},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Printout p = c.print();
            EXPECT_EQ(dialogs().pending(), 0);
            ASSERT_EQ(p.pdfs.size(), 1);
            if (QByteArray(c.name).startsWith("labels") && !refused.isEmpty()) {
                EXPECT_FALSE(QFileInfo::exists(p.pdfs.front())) << "nothing printed";
                continue;
            }
            ASSERT_TRUE(QFileInfo::exists(p.pdfs.front()));
            expectWholeOnPaper(p, on.page);
            if (c.perPage > 0) EXPECT_EQ(PdfPageCount(p.pdfs.front()), pagesFor(p.rows.size(), c.perPage));
            EXPECT_FALSE(PdfPageImage(p.pdfs.front(), 1, 60,
                                      shots + QStringLiteral("/paper-%1-%2.png").arg(on.name, c.name))
                             .isNull());
        }
    }
}

// A linked student's receipts from an event whose categories and score lines carry names as long
// as organisers give them (the set-up takes any length), printed to PDF on Letter and on A4:
// every line of both pages stays on the paper and none runs into another. The combined totals
// page names each linked card by its category, right-aligned to the middle of the page, under a
// title of 14 points that names the primary category; a name too long for its place is set
// smaller, and the card's category here is then printed whole, as is the title. A score line's
// name too long for the page even so is cut with "…". The pages are left as pictures in
// build/tests/printouts/.
const QString kLongCardCategory = QStringLiteral("Symphonic Band Woodwinds - Bass Clarinet (Grades 9-12)");
const QString kLongPrimaryCategory = QStringLiteral("Symphonic Band Woodwinds - Clarinet Family (Grades 9-12)");
const QString kLongScoreLine = QStringLiteral(
    "Technical Facility and Accuracy of Rhythm, Articulation and Ornamentation in the Prepared Etude and Scales");

class LongCategoryNamesOnPaper : public LongNamesOnPaper, public ::testing::WithParamInterface<QPageSize::PageSizeId> {
protected:
    FullEventSize eventSize() const override
    {
        FullEventSize size = LongNamesOnPaper::eventSize();
        size.plainStudents = 2;
        size.longNames = 0;
        size.linkGroups = 1;
        size.primaryCategories = 1;
        size.secondariesPerGroup = 2;
        size.judgedEvery = 1;
        size.primaryCategoryName = kLongPrimaryCategory;
        size.cardCategoryName = kLongCardCategory;
        size.firstScoreLineName = kLongScoreLine;
        return size;
    }
};

TEST_P(LongCategoryNamesOnPaper, ALinkedStudentsReceiptsArePrintedWholeOnThePaper)
{
    paper = QPageLayout(QPageSize(GetParam()), QPageLayout::Portrait,
                        QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin), QPageLayout::Point);
    const QString paperName = GetParam() == QPageSize::A4 ? QStringLiteral("a4") : QStringLiteral("letter");
    // The linked student: his primary record and the card whose category has the long name.
    const ListBox& roster = Students().StudentList;
    QString primaryId, cardReference;
    for (int r = 0; r < roster.rowCount(); ++r) {
        if (roster.cell(r, StudentCol::Category).endsWith(kLongPrimaryCategory)) primaryId = roster.cell(r, StudentCol::ID);
        if (roster.cell(r, StudentCol::Category).endsWith(kLongCardCategory))
            cardReference = roster.cell(r, StudentCol::Category);
    }
    ASSERT_FALSE(primaryId.isEmpty());
    ASSERT_FALSE(cardReference.isEmpty());

    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("Receipts have been printed."));
    const size_t before = printers().jobs.size();
    printers().print(paper);
    Judge().PrintMissingReceipts.push();
    ASSERT_TRUE(RunEnded());
    Judge().hide();
    EXPECT_EQ(dialogs().pending(), 0);

    // The combined totals page, and a student page (every one shows the score set).
    Printout combined, student;
    for (size_t j = before; j < printers().jobs.size(); ++j) {
        const QStringList texts = printers().jobs[j]->texts();
        if (texts.contains(QStringLiteral("GRAND TOTAL:")) && combined.pdfs.isEmpty()) combined.pdfs << printers().jobs[j]->pdfPath;
        if (texts.contains(QStringLiteral("Total Possible:")) && student.pdfs.isEmpty()) student.pdfs << printers().jobs[j]->pdfPath;
    }
    ASSERT_EQ(combined.pdfs.size(), 1) << "the combined receipt is printed";
    ASSERT_EQ(student.pdfs.size(), 1);
    for (const QString& pdf : combined.pdfs + student.pdfs) ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();

    combined.rows.push_back({QStringLiteral("ID:"), QStringLiteral("ID:"), primaryId});
    combined.rows.push_back({QStringLiteral("Totals"),
                             QStringLiteral("Totals From All ") + kLongPrimaryCategory + QStringLiteral(" Judges"),
                             QString()});
    combined.rows.push_back({QStringLiteral("Bass"), cardReference + QLatin1Char(':'), QString()});
    combined.rows.push_back({QStringLiteral("GRAND"), QStringLiteral("GRAND TOTAL:"), QString()});
    expectWholeOnPaper(combined, paper);

    student.rows.push_back({QStringLiteral("Possible:"), QStringLiteral("Total Possible:"), QString()});
    const std::vector<PrintedLine> lines = expectWholeOnPaper(student, paper);
    // The score line's name: whole in the table, set smaller in the room the score columns leave
    // it; among the points each line is worth, where it has half the page, cut after as much of
    // it as fits even at the least size.
    bool whole = false, cut = false;
    for (const PrintedLine& l : lines) {
        if (l.words.front().text != QStringLiteral("Technical")) continue;
        if (l.text() == kLongScoreLine || l.text().startsWith(kLongScoreLine + QLatin1Char(' ')))
            whole = true;
        else if (l.text().contains(kEllipsis) && kLongScoreLine.startsWith(l.text().section(kEllipsis, 0, 0)))
            cut = true;
        else
            ADD_FAILURE() << "the score line's name neither whole nor cut: " << l.text().toStdString();
    }
    EXPECT_TRUE(whole) << "the score line's name in the table";
    EXPECT_TRUE(cut) << "the score line's name among the points each line is worth";

    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    QDir().mkpath(shots);
    EXPECT_FALSE(PdfPageImage(combined.pdfs.front(), 1, 60, shots + QStringLiteral("/long-categories-%1-combined.png").arg(paperName)).isNull());
    EXPECT_FALSE(PdfPageImage(student.pdfs.front(), 1, 60, shots + QStringLiteral("/long-categories-%1-student.png").arg(paperName)).isNull());
}

INSTANTIATE_TEST_SUITE_P(Papers, LongCategoryNamesOnPaper, ::testing::Values(QPageSize::Letter, QPageSize::A4),
                         [](const ::testing::TestParamInfo<QPageSize::PageSizeId>& info) {
                             return info.param == QPageSize::A4 ? std::string("A4") : std::string("Letter");
                         });

// Printers that print no nearer to the paper's edges than a quarter inch up to an inch and a
// quarter (all round, at the sides only, at the top and foot only), as the print system reports
// them for each paper: a queue of the test's own CUPS scheduler. Every printout is laid out
// inside what the printer prints on the paper and orientation chosen, its positions from the
// top-left corner of that area, the program's own margins of a quarter inch where the printer
// prints nearer the edge: a 48-student list (and the results list, the posting and the No Shows)
// takes the rows and columns that fit there, and a receipt whose score line has a long name fits
// it to the page. Only a receipt too long for the page is refused, in words that say what
// would give it room. Each first page is left as a picture in build/tests/printouts/ and looked
// at: no ink outside the printable area.
// What the labels, three across, come to on a printer whose margins are wider than the sheet's
// quarter inch: printed; refused for the offset of 0 and printed with the offset that puts
// them where they stand on the stock (on a printer that prints a quarter inch from the top); or
// refused whatever the offset, the sheet's height or width being too little for them.
enum class LabelsOnIt { Printed, MovedUp, TooShort, TooNarrow };

struct PrinterEdges {
    const char* name;
    QMarginsF edges;           // upright: left, top, right, foot
    bool receiptTooLongAcross;  // a receipt on its side has too little height left between them
    LabelsOnIt labels;
};
void PrintTo(const PrinterEdges& e, std::ostream* os) { *os << e.name; }

const QString kLongScoreLineName = QStringLiteral("Technique, Articulation and Rhythmic Accuracy in the Prepared Piece");

class PrintoutsInsideThePrintersMargins : public LongNamesOnPaper, public ::testing::WithParamInterface<PrinterEdges> {
protected:
    void SetUp() override
    {
        LongNamesOnPaper::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QString why;
        if (!cups_.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
        QString out;
        ASSERT_TRUE(cups_.setPaperEdges(GetParam().edges, &out)) << out.toStdString();
        system_.emplace();
    }
    void TearDown() override
    {
        system_.reset();
        cups_.stop();
        LongNamesOnPaper::TearDown();
    }
    FullEventSize eventSize() const override
    {
        FullEventSize size = LongNamesOnPaper::eventSize();
        size.plainStudents = 48;  // the first two with the longest names; every other one a no-show
        size.scoreLines = 3;
        size.firstScoreLineName = kLongScoreLineName;
        return size;
    }

    // The print dialog answered with the scheduler's queue, on the paper and orientation of `paper`.
    void answerPrintDialog() override
    {
        const QString size = paper.pageSize().name();
        const int orientation = paper.orientation() == QPageLayout::Landscape ? 1 : 0;
        DriveNextPrintDialog([size, orientation](PrintDialogWindow& d) {
            if (d.asking()) return false;
            for (int i = 0; i < d.Paper.listCount(); ++i)
                if (d.Paper.list(i) == size) d.Paper.setListIndex(i);
            d.Orientation.setListIndex(orientation);
            d.Print.push();
            return true;
        });
    }
    size_t jobsPrinted() override { return size_t(cups_.jobs(QStringLiteral("completed")).size()); }
    // The job the queue printed, kept beside the others once the device has written it whole.
    QStringList printedSince(size_t before) override
    {
        EXPECT_TRUE(PumpUntil([] { return PrintJobsBeingSent() == 0; }));
        EXPECT_TRUE(cups_.waitUntilDone());
        if (jobsPrinted() <= before) return {};
        const QString kept = QDir(folder).filePath(QStringLiteral("job-%1.pdf").arg(jobsPrinted()));
        EXPECT_TRUE(QFile::copy(cups_.deviceFile(), kept));
        return {kept};
    }

    // Print Current Record for the first student (the longest names), through the print dialog;
    // with `refused`, the word expected in place of the receipt.
    QStringList printReceipt(const QString& refused)
    {
        const size_t before = jobsPrinted();
        dialogs().answer(QStringLiteral("Scores have been found for "), QStringLiteral("Keep Scores"));
        if (!refused.isEmpty()) dialogs().answer(refused);
        Judge().ID.setText(Students().StudentList.cell(0, StudentCol::ID));
        Judge().Go.push();
        answerPrintDialog();
        Judge().PrintNow.push();
        Judge().hide();
        return printedSince(before);
    }

    // The page chosen with the margins the printer needs, where they are wider than the
    // program's own: its paint area is what the printer prints.
    QPageLayout printable() const
    {
        QMarginsF e = GetParam().edges;
        if (paper.orientation() == QPageLayout::Landscape)
            e = QMarginsF(std::max(e.top(), e.bottom()), std::max(e.left(), e.right()), std::max(e.top(), e.bottom()),
                          std::max(e.left(), e.right()));
        const auto side = [](double edge) { return std::max(edge, kPageMargin); };
        return QPageLayout(paper.pageSize(), paper.orientation(),
                           QMarginsF(side(e.left()), side(e.top()), side(e.right()), side(e.bottom())), QPageLayout::Point);
    }

    CupsScheduler cups_;
    std::optional<SystemPrintersWhileHere> system_;
};

TEST_P(PrintoutsInsideThePrintersMargins, EveryPrintoutIsLaidOutInsideWhatThePrinterPrints)
{
    ASSERT_EQ(Students().StudentList.rowCount(), 48);
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    QDir().mkpath(shots);
    for (const QPageSize::PageSizeId size : {QPageSize::Letter, QPageSize::A4})
        for (const QPageLayout::Orientation orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
            paper = QPageLayout(QPageSize(size), orientation, QMarginsF(), QPageLayout::Point);
            const QString on = QStringLiteral("%1-%2-%3")
                                   .arg(QString::fromLatin1(GetParam().name),
                                        size == QPageSize::A4 ? QStringLiteral("a4") : QStringLiteral("letter"),
                                        orientation == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                              : QStringLiteral("portrait"));
            SCOPED_TRACE(on.toStdString());
            const QPageLayout page = printable();
            const QRectF area = page.paintRect(QPageLayout::Point);

            // The lists: every row, whole inside the area, on pages that hold what fits.
            const struct {
                const char* name;
                std::function<Printout()> print;
            } lists[] = {
                {"roster-list", [&] { return rosterList(); }},
                {"results-list", [&] { return resultsList(); }},
                {"posting", [&] { return posting(); }},
                {"no-shows", [&] { return noShows(); }},
            };
            for (const auto& l : lists) {
                SCOPED_TRACE(l.name);
                const Printout list = l.print();
                ASSERT_EQ(list.pdfs.size(), 1) << "printed";
                expectWholeOnPaper(list, page);
                const QImage picture =
                    PdfPageImage(list.pdfs.front(), 1, 72, shots + QStringLiteral("/margins-%1-%2.png").arg(on, l.name));
                ASSERT_FALSE(picture.isNull());
                EXPECT_TRUE(InkOutside(picture, area).isEmpty()) << "ink outside the printable area";
            }

            // The receipt: printed inside the area, or refused only where its lines cannot fit.
            const bool tooLong = orientation == QPageLayout::Landscape && GetParam().receiptTooLongAcross;
            const QString refused =
                !tooLong ? QString()
                         : QStringLiteral("The receipt does not fit on the paper chosen (%1): its lines would run into its "
                                          "footer or off the page. Choose Portrait or a longer paper, or a printer that "
                                          "prints nearer the paper's edges. The receipt of 1001 ")
                               .arg(PaperText(paper));
            Printout receipt{printReceipt(refused), {}, {}};
            EXPECT_EQ(dialogs().pending(), 0);
            if (tooLong) {
                EXPECT_TRUE(receipt.pdfs.isEmpty()) << "nothing printed";
                continue;
            }
            ASSERT_EQ(receipt.pdfs.size(), 1) << "the receipt printed";
            receipt.rows.push_back({QStringLiteral("ID:"), QStringLiteral("ID:"), Students().StudentList.cell(0, StudentCol::ID)});
            receipt.rows.push_back({QStringLiteral("Possible:"), QStringLiteral("Total Possible:"), QString()});
            receipt.rows.push_back({QStringLiteral("necessarily"), QStringLiteral("Scores do not necessarily reflect chair or rank positions."), QString()});
            const std::vector<PrintedLine> lines = expectWholeOnPaper(receipt, page);
            // Placed from the area's top-left corner: the labels end at its middle, the footer is
            // centred across it.
            if (const PrintedLine* id = lineWith(lines, QStringLiteral("ID:")))
                EXPECT_NEAR(id->words.front().xMax, area.center().x(), 1);
            if (const PrintedLine* foot = lineWith(lines, QStringLiteral("necessarily")))
                EXPECT_NEAR((foot->words.front().xMin + foot->words.back().xMax) / 2, area.center().x(), 2);
            // The score line's long name: in the table, whole or set smaller and cut with "…".
            int named = 0;
            for (const PrintedLine& l : lines) {
                if (l.words.front().text != QStringLiteral("Technique,")) continue;
                QStringList name;
                bool number = false;
                for (const PdfWord& w : l.words)
                    if (w.text.toDouble(&number), !number) name << w.text;
                QString printed = name.join(QLatin1Char(' ')).section(kEllipsis, 0, 0);
                if (printed.endsWith(QLatin1Char(':'))) printed.chop(1);
                EXPECT_TRUE(kLongScoreLineName.startsWith(printed) && printed.size() > 20) << l.text().toStdString();
                ++named;
            }
            EXPECT_EQ(named, 2) << "the score line's name in the table and among the points";
            const QImage receiptPicture =
                PdfPageImage(receipt.pdfs.front(), 1, 72, shots + QStringLiteral("/margins-%1-receipt.png").arg(on));
            ASSERT_FALSE(receiptPicture.isNull());
            EXPECT_TRUE(InkOutside(receiptPicture, area).isEmpty()) << "ink outside the printable area";
        }
}

// Labels on their Letter stock, upright: laid out inside what the printer prints, or refused
// with what would help.
TEST_P(PrintoutsInsideThePrintersMargins, LabelsArePrintedInsideWhatThePrinterPrintsOrSayWhatWouldHelp)
{
    paper = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    const QString unprinted = QStringLiteral(" The labels have not been printed.");
    const QString said[] = {
        QString(),
        QStringLiteral("With an offset of 0 points the labels would run off the foot of the sheet. On this sheet the "
                       "offset can be from "),
        QStringLiteral("The printer chosen prints too little of the sheet's height for 10 rows of labels: at any offset "
                       "they would run off its top or its foot. Choose a printer that prints nearer the paper's top and "
                       "foot.") + unprinted,
        QStringLiteral("The printer chosen prints too little of the sheet's width for the last column of labels: their "
                       "lines would be cut to a few letters. Choose a printer that prints nearer the paper's sides, or "
                       "Two Column labels.") + unprinted,
    };
    const LabelsOnIt expected = GetParam().labels;
    Printout p = labels(3, said[int(expected)]);
    EXPECT_EQ(dialogs().pending(), 0);
    if (expected == LabelsOnIt::MovedUp) {
        // 18 points up: where they stand on the stock from a printer that prints a quarter inch in.
        p = labels(3, QString(), -18);
        EXPECT_EQ(dialogs().pending(), 0);
    } else if (expected != LabelsOnIt::Printed) {
        EXPECT_TRUE(p.pdfs.isEmpty()) << "nothing printed";
        // Two across, the last label has the room three across lacked.
        if (expected == LabelsOnIt::TooNarrow) p = labels(2);
        else return;
    }
    ASSERT_EQ(p.pdfs.size(), 1) << "the labels printed";
    // Label edges from the area's left, as on the printer's own sheet.
    const double left = printable().paintRect(QPageLayout::Point).left();
    for (double& edge : p.edges) edge += left - kPageMargin;
    expectWholeOnPaper(p, printable());
    const QImage picture = PdfPageImage(p.pdfs.front(), 1, 72,
                                        QCoreApplication::applicationDirPath() +
                                            QStringLiteral("/printouts/margins-%1-labels.png").arg(QString::fromLatin1(GetParam().name)));
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(InkOutside(picture, printable().paintRect(QPageLayout::Point)).isEmpty()) << "ink outside the printable area";
}

INSTANTIATE_TEST_SUITE_P(
    Printers, PrintoutsInsideThePrintersMargins,
    ::testing::Values(PrinterEdges{"QuarterInch", QMarginsF(18, 18, 18, 18), false, LabelsOnIt::Printed},
                      PrinterEdges{"HalfInch", QMarginsF(36, 36, 36, 36), false, LabelsOnIt::MovedUp},
                      PrinterEdges{"ThreeQuarterInch", QMarginsF(54, 54, 54, 54), false, LabelsOnIt::TooShort},
                      PrinterEdges{"ThreeQuarterInchSides", QMarginsF(54, 18, 54, 18), false, LabelsOnIt::Printed},
                      PrinterEdges{"ThreeQuarterInchTopAndFoot", QMarginsF(18, 54, 18, 54), false, LabelsOnIt::TooShort},
                      PrinterEdges{"InchAndAQuarter", QMarginsF(90, 90, 90, 90), true, LabelsOnIt::TooShort},
                      PrinterEdges{"InchAndAQuarterSides", QMarginsF(90, 18, 90, 18), true, LabelsOnIt::TooNarrow},
                      PrinterEdges{"InchAndAQuarterTopAndFoot", QMarginsF(18, 90, 18, 90), false, LabelsOnIt::TooShort}),
    [](const ::testing::TestParamInfo<PrinterEdges>& info) { return std::string(info.param.name); });

} // namespace
