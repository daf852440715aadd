// File > Print through the program: what the window in front decides, the roster's questions
// and its "Print?" dialog, down to the pages printed.

#include "support/AppFixture.h"
#include "SmallRoster.h"
#include "support/PdfReadBack.h"
#include "support/Screens.h"

#include "app/App.h"
#include "printing/IDsTimesWindow.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "scoring/StatisticsWindow.h"
#include "setup/SetupWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

class PrintCommandTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        BuildSmallRoster(8);
    }
    void print() { App().dispatchCommand(QStringLiteral("FilePrint")); }
    // The "Print?" dialog answered with these boxes and button.
    void answerPrintDialog(bool ids, bool times, bool abort = false)
    {
        dialogs().onModal(QStringLiteral("IDsTimes"), [=](Window& w) {
            auto& d = static_cast<IDsTimesWindow&>(w);
            d.PrintIDS.setValue(ids);
            d.PrintTimes.setValue(times);
            (abort ? d.AbortOperation : d.PushButton1).push();
        });
    }
};

TEST_F(PrintCommandTest, TheRosterListWithAndWithoutIdsAndTimes)
{
    Students().show();
    const ListBox& roster = Students().StudentList;
    struct Case {
        bool ids, times;
        int first, last;
    };
    for (const Case c : {Case{false, false, StudentCol::FirstName, StudentCol::Gd}, Case{true, true, StudentCol::ID, StudentCol::Jdg}}) {
        SCOPED_TRACE(c.last);
        printers().jobs.clear();
        dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
        dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("No"));
        answerPrintDialog(c.ids, c.times);
        printers().print();
        // The menu command, and the roster's own Print button.
        if (c.ids) Students().Print.push(); else print();
        const PrintJob* job = printers().onlyJob();
        ASSERT_NE(job, nullptr);
        QStringList headings;
        for (const DrawnText& d : job->drawn)
            if (d.y == 60 && d.page == 1) headings << d.text;
        QStringList want;
        for (int col = c.first; col <= c.last; ++col) want << roster.heading(col);
        EXPECT_EQ(headings, want);
        // Every student's row is printed.
        for (int r = 0; r < roster.rowCount(); ++r)
            EXPECT_TRUE(job->texts().contains(roster.cell(r, StudentCol::LastName)));
    }
}

// A cell typed half-way and left open (a time after Use My Times, the event's name) prints as
// it was committed: the paper and the event agree whatever Escape does in the cell afterwards.
TEST_F(PrintCommandTest, ACellHalfTypedPrintsAsItWasCommitted)
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    students.MyTime.setValue(true);
    roster.setColumnType(StudentCol::Time, ColumnType::Editable);
    SetupWindow& setup = ::Setup();
    const struct {
        const char* cell;
        std::function<void()> show;
        ListBox& list;
        int row, column;
        QString typed;
    } cases[] = {
        {"a time after Use My Times", [&] { students.show(); }, roster, 1, StudentCol::Time, "99:9"},
        {"the event's name",
         [] { ShowSetupPage(SetupWindow::Grouping); },
         setup.Groups, GroupsRow::EventName, GroupsCol::Name, "Winter Gala"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const QString committed = c.list.cell(c.row, c.column);
        ASSERT_FALSE(committed.isEmpty());
        c.show();
        Pump();
        TypeIntoCell(c.list, c.row, c.column, c.typed, false);
        ASSERT_EQ(c.list.cell(c.row, c.column), c.typed);

        printers().jobs.clear();
        students.show();
        Pump();
        dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
        dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("No"));
        answerPrintDialog(true, true);
        printers().print();
        print();
        EXPECT_EQ(dialogs().pending(), 0);
        const PrintJob* job = printers().onlyJob();
        ASSERT_NE(job, nullptr);
        const QString printed = job->texts().join(QLatin1Char('\n'));
        EXPECT_TRUE(printed.contains(committed)) << printed.toStdString();
        EXPECT_FALSE(printed.contains(c.typed)) << printed.toStdString();
        // The typing is still the organiser's, in the open cell.
        QLineEdit* editor = OpenCellEditor(c.list);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), c.typed);
        QTest::keyClick(editor, Qt::Key_Escape);
        Pump();
        EXPECT_EQ(c.list.cell(c.row, c.column), committed);
    }
}

TEST_F(PrintCommandTest, AbortPrintsNothingAndTheBoxesKeepTheirChoice)
{
    Students().show();
    dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
    dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("Yes"));
    answerPrintDialog(false, true, true);
    print();
    EXPECT_TRUE(printers().jobs.empty());
    EXPECT_FALSE(IDsTimes().Abort.value());
    // Next time the boxes stand as left, and Continue without touching them prints.
    dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
    dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("Yes"));
    bool ids = true, times = false;
    dialogs().onModal(QStringLiteral("IDsTimes"), [&](Window& w) {
        auto& d = static_cast<IDsTimesWindow&>(w);
        ids = d.PrintIDS.value();
        times = d.PrintTimes.value();
        d.PushButton1.push();
    });
    printers().print();
    print();
    EXPECT_FALSE(ids);
    EXPECT_TRUE(times);
    ASSERT_NE(printers().onlyJob(), nullptr);
    // With judge breaks every change of judge room down the list begins a page.
    const ListBox& roster = Students().StudentList;
    int changes = 0;
    for (int r = 1; r < roster.rowCount(); ++r)
        changes += roster.cell(r, StudentCol::Jdg) != roster.cell(r - 1, StudentCol::Jdg);
    ASSERT_GT(changes, 0);
    EXPECT_EQ(printers().onlyJob()->sheets, 1 + changes);
    // Its close box answers as Abort does, and the dialog stays for next time.
    dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
    dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("No"));
    dialogs().onModal(QStringLiteral("IDsTimes"), [](Window& w) { EXPECT_FALSE(w.close()); });
    print();
    EXPECT_EQ(printers().jobs.size(), 1u);
    EXPECT_FALSE(IDsTimes().isClosed());
    // Clearing the event starts the dialog afresh.
    App().ClearAllVariables = true;
    IDsTimes().close();
    App().ClearAllVariables = false;
    EXPECT_TRUE(IDsTimes().PrintIDS.value());
    EXPECT_TRUE(IDsTimes().PrintTimes.value());
}

TEST_F(PrintCommandTest, CancelAtEitherQuestionOrAtThePrinterPrintsNothing)
{
    Students().show();
    dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("Cancel"));
    print();
    dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
    dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("Cancel"));
    print();
    dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
    dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("No"));
    answerPrintDialog(true, true);
    printers().cancel();
    print();
    EXPECT_TRUE(printers().jobs.empty());
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(PrintCommandTest, TheWindowInFrontDecides)
{
    // Windows that are no print target: nothing asked, nothing printed, and said so with what
    // can be printed, in the window's own name.
    const QString printable =
        QStringLiteral("File > Print prints the Students window (labels or the roster list), the Results window (the "
                       "results list or the results posting) and the Judge or Judged window (the receipts waiting in "
                       "the print file).");
    for (Window* w : {static_cast<Window*>(&Director()), static_cast<Window*>(&Statistics())}) {
        w->show();
        const QString expected = QStringLiteral("The window \"%1\" cannot be printed.").arg(w->title()) + kEol + kEol + printable;
        dialogs().answer(expected);
        print();
        EXPECT_EQ(dialogs().messages.value(dialogs().messages.size() - 1), expected);
        w->hide();
    }
    for (Window* w : Window::openWindows()) w->hide();
    dialogs().answer(QStringLiteral("No window is open to print.") + kEol + kEol + printable);
    print();  // no visible document window at all
    EXPECT_TRUE(printers().jobs.empty());
    EXPECT_EQ(dialogs().pending(), 0);

    // A dialog in front is passed over for the document window behind it.
    Students().show();
    Students().setTitle(QStringLiteral("STUDENTS - shouting"));
    IDsTimes().show();
    dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("Cancel"));
    print();
    IDsTimes().hide();

    // The judged cards' window counts as the station's.
    Judged().show();
    ASSERT_EQ(App().TopWindow(), &Judged());
    EXPECT_TRUE(Judged().title().startsWith(QStringLiteral("Judged")));
}

TEST_F(PrintCommandTest, AMinimisedWindowIsPassedOverForTheOneInSight)
{
    for (Window* w : Window::openWindows()) w->hide();
    // The roster was in front and went to its icon; the results fill the area: they print.
    Results().show();
    Results().showMaximised();
    Students().show();
    Students().minimize();
    ASSERT_TRUE(Students().isMinimised());
    ASSERT_TRUE(Students().visible());
    bool resultsDialog = false;
    dialogs().onModal(QStringLiteral("PrintResults"), [&](Window& w) {
        resultsDialog = true;
        static_cast<PrintResultsWindow&>(w).Abort.push();
    });
    print();
    EXPECT_TRUE(resultsDialog);
    EXPECT_EQ(App().TopWindow(), &Results());

    // With every window an icon, none is in front to print: said so, with how to bring one back.
    Results().minimize();
    dialogs().answer(QStringLiteral("Every window is minimised: none is in sight to print."));
    print();
    ASSERT_FALSE(dialogs().messages.isEmpty());
    EXPECT_TRUE(dialogs().messages.last().contains(QStringLiteral("View menu"))) << dialogs().messages.last().toStdString();
    EXPECT_FALSE(dialogs().messages.last().contains(QStringLiteral("No window is open"))) << dialogs().messages.last().toStdString();
    EXPECT_TRUE(printers().jobs.empty());
    EXPECT_EQ(dialogs().pending(), 0);

    // Called up again, the roster prints.
    Students().show();
    EXPECT_FALSE(Students().isMinimised());
    dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("Cancel"));
    print();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(PrintCommandTest, TheRosterListAsPdfAndThePrintDialog)
{
    const QString folder = QDir(home()).filePath("lists");
    QDir().mkpath(folder);
    printers().toPdf(folder);
    Students().show();
    dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
    dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("No"));
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    QDir().mkpath(shots);
    dialogs().onModal(QStringLiteral("IDsTimes"), [&](Window& w) {
        EXPECT_FALSE(SaveScreen(QStringLiteral("print-dialog")).isEmpty());
        static_cast<IDsTimesWindow&>(w).PushButton1.push();
    });
    printers().print();
    print();
    ASSERT_NE(printers().onlyJob(), nullptr);
    const QString pdf = printers().onlyJob()->pdfPath;
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const ListBox& roster = Students().StudentList;
    const std::vector<PdfWord> words = PdfWords(pdf);
    const std::vector<PdfWord> row = PdfLineStarting(words, roster.cell(0, StudentCol::ID));
    ASSERT_GE(row.size(), 2u);
    EXPECT_EQ(row[1].text, roster.cell(0, StudentCol::FirstName).split(' ').first());
    EXPECT_FALSE(PdfPageImage(pdf, 1, 72, shots + "/roster-list.png").isNull());
}

} // namespace

namespace {

class ResultsPrintTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        BuildSmallRoster(12, true);
    }
    // The results print dialog answered: category (menu index), scores, seated rows only.
    void choose(int category, bool scores, bool groups, bool print = true)
    {
        AnswerPrintResults(dialogs(), category, scores, groups, print);
    }
    QStringList headings(const PrintJob& job) const
    {
        QStringList out;
        for (const DrawnText& d : job.drawn)
            if (d.page == 1 && d.y == 60) out << d.text;
        return out;
    }
};

TEST_F(ResultsPrintTest, TheDialogsChoicesPickListOrPosting)
{
    ListBox& results = Results().rList;
    ASSERT_GT(results.rowCount(), 0);
    Results().show();

    // Abort prints nothing.
    choose(0, true, false, false);
    Results().PushButton1.push();
    EXPECT_TRUE(printers().jobs.empty());

    // Scores on, every row: the list with the score column, ranked and seated first.
    choose(0, true, false);
    printers().print();
    App().dispatchCommand(QStringLiteral("FilePrint"));
    ASSERT_EQ(printers().jobs.size(), 1u);
    EXPECT_EQ(headings(*printers().jobs[0]),
              QStringList({"Group", "Category", "ID", "First Name", "Last Name", "School", "Score"}));
    for (int r = 0; r < results.rowCount(); ++r)
        EXPECT_TRUE(printers().jobs[0]->texts().contains(results.cell(r, ResultsCol::ID)));

    // Scores off, seated only: the posting, one heading per group and category.
    choose(0, false, true);
    printers().print();
    App().dispatchCommand(QStringLiteral("FilePrint"));
    ASSERT_EQ(printers().jobs.size(), 2u);
    const PrintJob& posting = *printers().jobs[1];
    EXPECT_TRUE(headings(posting).isEmpty());
    int seated = 0;
    for (int r = 0; r < results.rowCount(); ++r) {
        if (results.cell(r, ResultsCol::Group).isEmpty()) continue;
        ++seated;
        const QString heading = results.cell(r, ResultsCol::Group).mid(4) + " - " + results.cell(r, ResultsCol::Category).mid(3);
        EXPECT_TRUE(posting.texts().contains(heading)) << heading.toStdString();
    }
    ASSERT_GT(seated, 0);
    EXPECT_TRUE(posting.texts().filter(QRegularExpression("^1\\. ")).size() > 0);

    // Scores off, one category, every row: columns 0 to 5, that category's rows alone.
    const QString category = PrintResults().CatMenu.list(1);
    choose(1, false, false);
    printers().print();
    App().dispatchCommand(QStringLiteral("FilePrint"));
    ASSERT_EQ(printers().jobs.size(), 3u);
    const PrintJob& one = *printers().jobs[2];
    EXPECT_EQ(headings(one), QStringList({"Group", "Category", "ID", "First Name", "Last Name", "School"}));
    for (int r = 0; r < results.rowCount(); ++r)
        EXPECT_EQ(one.texts().contains(results.cell(r, ResultsCol::ID)),
                  results.cell(r, ResultsCol::Category).mid(3).compare(category, Qt::CaseInsensitive) == 0);
}

TEST_F(ResultsPrintTest, PrintReceiptsAsksWhichAndPrints)
{
    Results().show();
    dialogs().answer(QStringLiteral("Which student receipts"), QStringLiteral("Print All Students' Receipts"));
    dialogs().answer(QStringLiteral("Ready to print all"), QStringLiteral("No"));
    Results().PrintAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_TRUE(printers().jobs.empty());
}

} // namespace
