// The text import wizard as the organiser drives it: the file chosen, the columns numbered,
// the heading line, the categories matched, the early/late words coded, and the import; every
// check that refuses a step, and what Close leaves behind.

#include "ImportTest.h"

#include "app/App.h"
#include "imports/EarlyLateRequestsWindow.h"
#include "imports/TextFileImportWindow.h"
#include "platform/Keys.h"
#include "support/Screens.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Wizard = TextFileImportWindow;

QString tabFixture(const QString& name) { return QStringLiteral(TESSIVAR_TEST_DATA "/imports/tab/") + name; }

// The numbers of the standard field list for the wizard's fixture file:
// School, Director First, Director Last, First, Last, Category, Grade, E/L, Shirt, Email.
const std::map<int, QString> kFixtureNumbers = {
    {0, "1"}, {1, "2"}, {2, "0"}, {7, "9"}, {FieldRow::FirstName, "3"}, {FieldRow::LastName, "4"},
    {FieldRow::Category, "5"}, {FieldRow::Grade, "6"}, {FieldRow::EarlyLate, "7"}, {20, "8"},
};

class TextImportTest : public ImportTest {
protected:
    // Opens the wizard through its menu command and lets the driver work it; the wizard
    // must be closed by the driver (or by a step) before the command returns.
    void run(const std::function<void(Wizard&)>& driver)
    {
        dialogs().onModal(QStringLiteral("TextFileImport"), [driver](Window& w) { driver(static_cast<Wizard&>(w)); });
        App().dispatchCommand(QStringLiteral("FileImportTextFile"));
    }
    // A file of the given lines, made for the test.
    QString file(const QStringList& lines) { return writeLines(lines); }
    // Step 1 passed with the file.
    void open(Wizard& w, const QString& path)
    {
        dialogs().chooseFile(path);
        w.Next2.push();
    }
    static void type(Wizard& w, const std::map<int, QString>& numbers)
    {
        for (const auto& [row, n] : numbers) w.MatchCategories.setCell(row, 1, n);
    }
    // The file imported with these numbers, no heading line and its first category as the
    // event's category 3; the organiser agrees to go on without the fields left out.
    void importAsClarinets(const QString& path, const std::map<int, QString>& numbers)
    {
        run([&](Wizard& w) {
            open(w, path);
            importOpenedAsClarinets(w, numbers);
        });
    }
    // The same from step 2 on, the file already read.
    void importOpenedAsClarinets(Wizard& w, const std::map<int, QString>& numbers)
    {
        type(w, numbers);
        dialogs().answer(QStringLiteral("Continue anyway?"), QStringLiteral("Yes"));
        w.Next2.push();
        w.Data2.click();
        w.Next2.push();
        w.TextFileCategories.setCell(0, 0, QStringLiteral("3"));
        w.Next2.push();
        w.Next2.push();
        EXPECT_EQ(w.c.text(), QStringLiteral("6"));
        w.Abort.push();
    }
    QStringList studentsByName()
    {
        QStringList out;
        for (int r = 0; r < roster().rowCount(); ++r) {
            QStringList cells;
            for (int c : std::initializer_list<int>{StudentCol::FirstName, StudentCol::LastName, StudentCol::Category,
                                                    StudentCol::School, StudentCol::Gd, StudentCol::EL, StudentCol::Extra,
                                                    StudentCol::Extra + 1})
                cells << roster().cell(r, c);
            out << cells.join(QStringLiteral(" | "));
        }
        out.sort();
        return out;
    }
    // Codes the early/late dialog's values as an organiser does: a row picked, a button clicked.
    static void code(EarlyLateRequestsWindow& d, const QString& value, RadioButton& button)
    {
        for (int r = 0; r < d.Requests.rowCount(); ++r)
            if (d.Requests.cell(r, 0) == value) d.Requests.setListIndex(r);
        button.click();
    }
};

TEST_F(TextImportTest, SixStepsFromTheFileToTheCompletedRoster)
{
    // An early/late dialog left hidden by an earlier run: it starts again empty and is shown.
    EarlyLateRequests().Requests.addRows({{"Old word", "E"}});
    EarlyLateRequests().Finished.setEnabled(true);
    EarlyLateRequests().hide();
    bool backup = false;
    backup = requestsBackup([&] {
        run([&](Wizard& w) {
            EXPECT_EQ(w.Instructions.text(), Wizard::kInstructionTexts[0]);
            open(w, tabFixture(QStringLiteral("wizard.txt")));
            // The file without its blank lines, in the middle as at the end, one column per
            // field, the spreadsheet's quotes taken off; the fields.
            EXPECT_EQ(w.c.text(), QStringLiteral("2"));
            EXPECT_EQ(w.Instructions.text(), Wizard::kInstructionTexts[1]);
            EXPECT_EQ(w.TextFileData.rowCount(), 6);
            EXPECT_EQ(w.TextFileData.columnCount(), 10);
            EXPECT_EQ(w.TextFileData.cell(3, 0), QStringLiteral("LINCOLN HIGH"));
            EXPECT_EQ(w.TextFileData.cell(3, 4), QStringLiteral("O'Brien"));
            EXPECT_EQ(w.TextFileData.cell(4, 0), QStringLiteral("Adams Middle"));
            EXPECT_EQ(w.TextFileData.cell(5, 0), QStringLiteral("Adams Middle"));
            // List #1 shows the file's lines in the file's order at every step, so that a line
            // marked there is found in the file.
            const auto lines = [&w] {
                QStringList out;
                for (int r = 0; r < w.TextFileData.rowCount(); ++r)
                    out << w.TextFileData.cell(r, 3) + QLatin1Char(' ') + w.TextFileData.cell(r, 7);
                return out;
            };
            EXPECT_EQ(lines(), (QStringList{"First E/L", "Maria Early", "Kim ", "Tom late", "Lee ", "Jo "}));
            const QStringList fileOrder{"Maria Early", "Kim No Request", "Tom late", "Lee No Request",
                                        "Jo No Request"};
            EXPECT_EQ(w.MatchCategories.cell(2, 0), QStringLiteral("School*"));
            EXPECT_EQ(w.MatchCategories.cell(FieldRow::FirstName, 0), QStringLiteral("First Name*"));
            EXPECT_EQ(w.MatchCategories.cell(20, 0), QStringLiteral("Shirt Size*"));
            EXPECT_EQ(w.MatchCategories.rowCount(), 22);

            // Tab in the number column goes down, and from the last row to the first.
            QTableView* view = ListViewForTests(w.MatchCategories);
            ASSERT_TRUE(w.MatchCategories.CellKeyDown(3, 1, Key::Tab));
            EXPECT_EQ(view->currentIndex().row(), 4);
            ASSERT_TRUE(w.MatchCategories.CellKeyDown(21, 1, Key::Tab));
            EXPECT_EQ(view->currentIndex().row(), 0);
            EXPECT_EQ(view->currentIndex().column(), 1);
            w.MatchCategories.commitEdit();

            type(w, kFixtureNumbers);
            SaveScreen(QStringLiteral("imports-wizard-step2"));
            // The director's extra required fields are left out, as the organiser agrees.
            dialogs().answer(QStringLiteral("required numbers missing in list box #2. Continue anyway?"),
                             QStringLiteral("Yes"));
            w.Next2.push();
            EXPECT_EQ(w.c.text(), QStringLiteral("3"));
            EXPECT_TRUE(w.Heading2.isVisible());
            SaveScreen(QStringLiteral("imports-wizard-step3"));

            w.Heading2.click();
            w.Next2.push();
            EXPECT_EQ(w.c.text(), QStringLiteral("4"));
            EXPECT_FALSE(w.Heading2.isVisible());
            EXPECT_EQ(w.TextFileData.rowCount(), 5) << "the heading line is gone";
            EXPECT_EQ(lines(), (QStringList{"Maria Early", "Kim ", "Tom late", "Lee ", "Jo "}));
            // The file's categories once each, letter case ignored; the event's numbered from 0.
            QStringList values;
            for (int r = 0; r < w.TextFileCategories.rowCount(); ++r) values << w.TextFileCategories.cell(r, 1);
            EXPECT_EQ(values, (QStringList{"Clarinet", "FLUTE", "trumpet"}));
            EXPECT_EQ(w.TessivarCategories.cell(7, 0), QStringLiteral("7"));
            EXPECT_EQ(w.TessivarCategories.cell(7, 1), QStringLiteral("Trumpet"));
            w.TextFileCategories.setCell(0, 0, QStringLiteral("3"));
            w.TextFileCategories.setCell(1, 0, QStringLiteral("1"));
            w.TextFileCategories.setCell(2, 0, QStringLiteral("7"));
            SaveScreen(QStringLiteral("imports-wizard-step4"));
            w.Next2.push();
            EXPECT_EQ(w.c.text(), QStringLiteral("5"));
            // The requests trimmed, the empty ones read as none.
            EXPECT_EQ(lines(), fileOrder);

            // The early/late words of the file in sorted order, "No Request" for the empty ones
            // first; coded while the wizard is modal.
            EarlyLateRequestsWindow& d = EarlyLateRequests();
            EXPECT_TRUE(d.visible());
            QStringList words;
            for (int r = 0; r < d.Requests.rowCount(); ++r) words << d.Requests.cell(r, 0);
            EXPECT_EQ(words, (QStringList{"No Request", "Early", "late"}));
            SaveScreen(QStringLiteral("imports-early-late"));
            code(d, QStringLiteral("Early"), d.Early);
            code(d, QStringLiteral("late"), d.Late);
            EXPECT_FALSE(d.Finished.isEnabled());
            code(d, QStringLiteral("No Request"), d.NoRequest);
            EXPECT_TRUE(d.Finished.isEnabled());
            d.Finished.push();
            EXPECT_FALSE(d.visible());

            EXPECT_TRUE(roster().rowCount() == 0 && Director().DirectorList.rowCount() == 0)
                << "nothing changes before the last step";
            // Two students came without a grade that is a number: the import goes on, and says
            // so once at its end.
            const QString ungraded = QStringLiteral(
                "These students had no grade, or a grade that is not a number, and were given grade 00:\n\n"
                "Kim Park, Adams Middle\nJo Diaz, Adams Middle\n\n"
                "Please correct their grades in the Students window.");
            dialogs().answer(ungraded);
            w.Next2.push();
            EXPECT_EQ(dialogs().messages.last(), ungraded);
            EXPECT_EQ(w.c.text(), QStringLiteral("6"));
            EXPECT_EQ(lines(), fileOrder);
            EXPECT_EQ(w.Instructions.text(), Wizard::kInstructionTexts[5]);
            EXPECT_FALSE(w.Next2.isEnabled());
            w.Abort.push();
        });
    });
    EXPECT_TRUE(backup);
    EXPECT_EQ(existingWindow<TextFileImportWindow>(), nullptr);

    // Schools as each line writes them, without the spreadsheet's quotes; one director per
    // school, letter case and blanks aside; grades in two digits; requests as coded; categories
    // as the event's references.
    EXPECT_EQ(studentsByName(), (QStringList{
                                    "Jo | Diaz | 03-Clarinet | Adams Middle | 00 |  | M | ",
                                    "Kim | Park | 03-Clarinet | Adams Middle | 00 |  | S | ",
                                    "Lee | Chen | 01-English Horn | Adams Middle | 12 |  | L | ",
                                    "Maria | Nunez | 07-Trumpet | Lincoln High | 09 | E | M | ",
                                    "Tom | O'Brien | 07-Trumpet | LINCOLN HIGH | 10 | L |  | ",
                                }));
    EXPECT_EQ(rowsOf(Director().DirectorList, 0, 7),
              (QStringList{"Bo | Adams | Adams Middle |  |  |  |  | bo@school.example",
                           "Ana | Hernandez | Lincoln High |  |  |  |  | ana@school.example"}));
    // The pass ran: every student numbered and scheduled.
    for (int r = 0; r < roster().rowCount(); ++r) {
        EXPECT_FALSE(roster().cell(r, StudentCol::ID).isEmpty());
        EXPECT_FALSE(roster().cell(r, StudentCol::Time).isEmpty());
    }
    EXPECT_EQ(Director().CountBox.text(), QStringLiteral("2"));
}

// The early/late codes reach the import whatever key the organiser presses meanwhile: Return in
// the wizard never pushes the dialog's Finished (a button of another window), and Escape in the
// dialog puts it away as its close box does, with its codes.
TEST_F(TextImportTest, ReturnInTheWizardAndEscapeInTheEarlyLateDialogKeepTheCodes)
{
    run([&](Wizard& w) {
        open(w, tabFixture(QStringLiteral("wizard.txt")));
        type(w, kFixtureNumbers);
        dialogs().answer(QStringLiteral("Continue anyway?"), QStringLiteral("Yes"));
        w.Next2.push();
        w.Heading2.click();
        w.Next2.push();
        w.TextFileCategories.setCell(0, 0, QStringLiteral("3"));
        w.TextFileCategories.setCell(1, 0, QStringLiteral("1"));
        w.TextFileCategories.setCell(2, 0, QStringLiteral("7"));
        w.Next2.push();
        ASSERT_EQ(w.c.text(), QStringLiteral("5"));

        EarlyLateRequestsWindow& d = EarlyLateRequests();
        ASSERT_TRUE(d.visible());
        code(d, QStringLiteral("Early"), d.Early);
        code(d, QStringLiteral("late"), d.Late);
        code(d, QStringLiteral("No Request"), d.NoRequest);
        ASSERT_TRUE(d.Finished.isEnabled());
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(&w, key);
        EXPECT_TRUE(d.visible()) << "a key in the wizard pushed the dialog's Finished";

        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.visible());
        ASSERT_EQ(existingWindow<EarlyLateRequestsWindow>(), &d) << "Escape closed the dialog for good";

        dialogs().answer(QStringLiteral("were given grade 00"));
        w.Next2.push();
        EXPECT_EQ(w.c.text(), QStringLiteral("6"));
        w.Abort.push();
    });
    // The requests as coded.
    QStringList requests;
    for (int r = 0; r < roster().rowCount(); ++r)
        requests << roster().cell(r, StudentCol::FirstName) + QLatin1Char(' ') + roster().cell(r, StudentCol::EL);
    requests.sort();
    EXPECT_EQ(requests, (QStringList{"Jo ", "Kim ", "Lee ", "Maria E", "Tom L"}));
}

TEST_F(TextImportTest, EveryCheckMessageAtItsStep)
{
    const QString sixColumns = file({"School\tFirst\tLast\tCategory\tGrade\tShirt", "Adams\tKim\tPark\tOboe\t9\tM",
                                     "Lincoln\tTom\tLee\tBassoon\t10\tS"});
    const QString more = QStringLiteral("\n\nYou will need to make corrections before continuing.");
    const QString tooHigh =
        QStringLiteral("One or more of the numbers entered in list box #2 are higher than the column count of list box #1.") + more;
    const std::map<int, QString> good = {{2, "0"}, {FieldRow::FirstName, "1"}, {FieldRow::LastName, "2"},
                                         {FieldRow::Category, "3"}, {FieldRow::Grade, "4"}, {20, "5"}};
    struct Case {
        const char* what;
        std::map<int, QString> numbers;
        QString message;
    } cases[] = {
        {"the last column is 5", {{FieldRow::Grade, "6"}}, tooHigh},
        {"a negative number", {{FieldRow::Grade, "-1"}}, tooHigh},
        {"not a number", {{FieldRow::Grade, "x"}}, tooHigh},
        {"the range comes first", {{2, ""}, {FieldRow::Grade, "7"}}, tooHigh},
        {"all four required",
         {{2, ""}, {FieldRow::FirstName, ""}, {FieldRow::LastName, ""}, {FieldRow::Category, " "}},
         QStringLiteral("Required: Student's School*, First Name*, Last Name*, Category*\n\nPlease make corrections.")},
        // The fields are named: a long name may be cut before its "*" in the list.
        {"only the grade", {{FieldRow::Grade, ""}},
         QStringLiteral("There are 1 required numbers missing in list box #2. Continue anyway?\n\nAsterisks indicate "
                        "required input.\n\nWithout a number: Gd*")},
    };
    run([&](Wizard& w) {
        open(w, sixColumns);
        // The director's extra required fields stay out of this table: give them a column.
        for (int r = 11; r <= 14; ++r)
            if (w.MatchCategories.cell(r, 0).endsWith(QLatin1Char('*'))) w.MatchCategories.setCell(r, 1, QStringLiteral("0"));
        for (const Case& k : cases) {
            type(w, good);
            type(w, k.numbers);
            if (k.message.startsWith(QStringLiteral("There are")))
                dialogs().answer(k.message, QStringLiteral("No"));
            else
                dialogs().answer(k.message);
            w.Next2.push();
            EXPECT_EQ(dialogs().messages.last(), k.message) << k.what;
            EXPECT_EQ(w.c.text(), QStringLiteral("2")) << k.what;
            EXPECT_TRUE(w.Next2.isEnabled()) << k.what;
        }
        // A required extra director field, named as the list heads it, beside the grade.
        int extra = -1;
        for (int r = 11; r <= 14 && extra < 0; ++r)
            if (w.MatchCategories.cell(r, 0).endsWith(QLatin1Char('*'))) extra = r;
        ASSERT_GE(extra, 0);
        type(w, good);
        type(w, {{extra, ""}, {FieldRow::Grade, ""}});
        dialogs().answer(QStringLiteral("There are 2 required numbers missing"), QStringLiteral("No"));
        w.Next2.push();
        EXPECT_TRUE(dialogs().messages.last().endsWith(QStringLiteral("Without a number: ") + w.MatchCategories.cell(extra, 0) +
                                                       QStringLiteral(", Gd*")))
            << dialogs().messages.last().toStdString();
        w.MatchCategories.setCell(extra, 1, QStringLiteral("0"));

        // Step 3: no choice made; then a number changed to a column the file lacks.
        type(w, good);
        w.Next2.push();
        ASSERT_EQ(w.c.text(), QStringLiteral("3"));
        dialogs().answer(QStringLiteral("Please select Heading or Data."));
        w.Next2.push();
        EXPECT_EQ(dialogs().messages.last(), QStringLiteral("Please select Heading or Data."));
        EXPECT_EQ(w.TextFileData.rowCount(), 3) << "nothing removed";
        w.Heading2.click();
        w.MatchCategories.setCell(FieldRow::Category, 1, QStringLiteral("9"));
        dialogs().answer(tooHigh);
        w.Next2.push();
        EXPECT_EQ(w.c.text(), QStringLiteral("3"));
        EXPECT_EQ(w.TextFileData.rowCount(), 3);
        w.MatchCategories.setCell(FieldRow::Category, 1, QStringLiteral("3"));
        w.Next2.push();
        ASSERT_EQ(w.c.text(), QStringLiteral("4"));
        EXPECT_EQ(w.TextFileData.rowCount(), 2);

        // Step 4: list #4 holds the eight active categories, numbered 0 to 7.
        ASSERT_EQ(w.TessivarCategories.rowCount(), 8);
        const struct {
            QString oboe, bassoon, message;
        } matches[] = {
            {"7", "8", "One or more of the numbers entered in list box #3 are higher than the available numbers of list box #4." + more},
            {"7", "", "The category \"Bassoon\" in list box #3 has no number from list box #4." + more},
            {"-2", "1", "The category \"Oboe\" in list box #3 has no number from list box #4." + more},
        };
        // List #3 is in the category column's order: Bassoon, then Oboe.
        ASSERT_EQ(w.TextFileCategories.cell(0, 1), QStringLiteral("Bassoon"));
        for (const auto& m : matches) {
            w.TextFileCategories.setCell(0, 0, m.bassoon);
            w.TextFileCategories.setCell(1, 0, m.oboe);
            dialogs().answer(m.message);
            w.Next2.push();
            EXPECT_EQ(dialogs().messages.last(), m.message);
            EXPECT_EQ(w.c.text(), QStringLiteral("4"));
        }
        w.Abort.push();
    });
    EXPECT_EQ(roster().rowCount(), 0);
}

TEST_F(TextImportTest, MissingDataStopsTheWizardForGood)
{
    const QString message =
        QStringLiteral("Your text file displayed in list box #1 is missing needed data. The import cannot be continued.\n\n"
                       "Rows that have errors are highlighted in yellow.\n"
                       "Alternatively, you may have mismatched the numbers in list box #2.\n"
                       "If your text file has errors, they will need to be corrected before importing.\n"
                       "For an import to successful... School, Students First/Last Names, and Category must be available.\n"
                       "You will now need to close the Text File Import window.");
    // A line without a category; the blank lines around it are no records and no error.
    const QString path =
        file({"Adams\tKim\tPark\tOboe", "", "Lincoln\tTom\tLee\t", "\t\t\t", "Lincoln\tAl\tBo\tOboe"});
    run([&](Wizard& w) {
        open(w, path);
        type(w, {{2, "0"}, {FieldRow::FirstName, "1"}, {FieldRow::LastName, "2"}, {FieldRow::Category, "3"}});
        for (int r = 0; r < w.MatchCategories.rowCount(); ++r)
            if (w.MatchCategories.cell(r, 1).isEmpty() && w.MatchCategories.cell(r, 0).endsWith(QLatin1Char('*')))
                w.MatchCategories.setCell(r, 1, QStringLiteral("0"));
        dialogs().answer(message);
        w.Next2.push();
        EXPECT_EQ(dialogs().messages.last(), message);
        EXPECT_FALSE(w.Next2.isEnabled());
        QStringList marks;
        for (int r = 0; r < w.TextFileData.rowCount(); ++r) marks << ListModel::tagText(w.TextFileData.cellTag(r, 0));
        EXPECT_EQ(marks, (QStringList{"", "Error", ""}));
        SaveScreen(QStringLiteral("imports-wizard-missing-data"));
        w.Next2.push();  // a disabled button does nothing
        EXPECT_EQ(w.c.text(), QStringLiteral("2"));
        w.Abort.push();
    });
    EXPECT_EQ(roster().rowCount(), 0);
}

// In a file of a thousand lines the organiser is told of missing data with the first faulty
// line before his eyes, not some 770 rows below the top of the list.
TEST_F(TextImportTest, TheFirstFaultyLineIsInSightWhenTheMessageSaysSo)
{
    QStringList lines;
    for (int k = 1; k <= 1000; ++k)
        lines << QStringLiteral("Lincoln\tAna%1\tRuiz\t%2").arg(k).arg(k == 778 || k == 901 ? QString() : "Oboe");
    const QString path = file(lines);
    for (const char* step : {"2", "3"}) {
        run([&](Wizard& w) {
            open(w, path);
            type(w, {{2, "0"}, {FieldRow::FirstName, "1"}, {FieldRow::LastName, "2"}, {FieldRow::Category, "3"}});
            for (int r = 0; r < w.MatchCategories.rowCount(); ++r)
                if (w.MatchCategories.cell(r, 1).isEmpty() && w.MatchCategories.cell(r, 0).endsWith(QLatin1Char('*')))
                    w.MatchCategories.setCell(r, 1, QStringLiteral("0"));
            QTableView* view = ListViewForTests(w.TextFileData);
            ASSERT_NE(view, nullptr);
            // Checked again at step 3, the list scrolled back to its top in between.
            if (QLatin1String(step) == QLatin1String("3")) {
                w.MatchCategories.setCell(FieldRow::Category, 1, QStringLiteral("0"));
                w.Next2.push();
                ASSERT_EQ(w.c.text(), QStringLiteral("3"));
                w.Data2.click();
                w.MatchCategories.setCell(FieldRow::Category, 1, QStringLiteral("3"));
                w.TextFileData.setScrollPosition(0);
            }
            bool checked = false;
            dialogs().answer(QStringLiteral("is missing needed data"), QStringLiteral("OK"), [&] {
                checked = true;
                const QModelIndex faulty = w.TextFileData.index(777, 0);
                ASSERT_EQ(ListModel::tagText(w.TextFileData.cellTag(777, 0)), QStringLiteral("Error"));
                EXPECT_TRUE(view->visualRect(faulty).intersects(view->viewport()->rect()))
                    << "row 777 at " << view->visualRect(faulty).y() << ", viewport height "
                    << view->viewport()->height();
                EXPECT_EQ(view->currentIndex().row(), 777);
            });
            w.Next2.push();
            EXPECT_TRUE(checked) << "step " << step;
            EXPECT_FALSE(w.Next2.isEnabled());
            w.Abort.push();
        });
    }
    EXPECT_EQ(roster().rowCount(), 0);
}

// A file typed by hand with a stray quote on line 2 and an inch mark on line 4: each student
// comes in as written, and no record is said to stand on several lines.
TEST_F(TextImportTest, AStrayQuoteAndAnInchMarkSwallowNoStudent)
{
    run([&](Wizard& w) {
        // The stray quote is named with its record, read as it stands on its line.
        dialogs().chooseFile(tabFixture(QStringLiteral("stray-quote.txt")));
        dialogs().answer(QStringLiteral("In these records of the file a quote opens a field that a quote on a "
                                        "later line could close; each was read as it stands on its line, the quote "
                                        "as part of the text:\n\nline 2, column 1: \"Bud\n\n"));
        w.Next2.push();
        dialogs_->verify();
        EXPECT_EQ(w.TextFileData.rowCount(), 4);
        type(w, {{2, "0"}, {FieldRow::FirstName, "1"}, {FieldRow::LastName, "2"}, {FieldRow::Category, "3"}});
        dialogs().answer(QStringLiteral("Continue anyway?"), QStringLiteral("Yes"));
        w.Next2.push();
        w.Heading2.click();
        w.Next2.push();
        ASSERT_EQ(w.TextFileCategories.rowCount(), 3);
        for (int r = 0; r < w.TextFileCategories.rowCount(); ++r) w.TextFileCategories.setCell(r, 0, QStringLiteral("3"));
        w.Next2.push();
        w.Next2.push();
        EXPECT_EQ(w.c.text(), QStringLiteral("6"));
        w.Abort.push();
    });
    QStringList students;
    for (int r = 0; r < roster().rowCount(); ++r)
        students << roster().cell(r, StudentCol::FirstName) + u' ' + roster().cell(r, StudentCol::LastName) + QStringLiteral(", ") +
                        roster().cell(r, StudentCol::School);
    students.sort();
    EXPECT_EQ(students, (QStringList{"\"Bud Smith, Lakeside", "Cara Lee, Lakeside", "Dan Eng, Hillcrest"}));
}

// A nickname typed with its opening quote only, ending one line, and an inch mark ending the
// next line's first field: two students, as typed, in a file that nowhere quotes as a
// spreadsheet does. The quote is named with its field, however far along the line it stands,
// and the message comes up over list #1 as it stays: no blank row, no column squeezed.
TEST_F(TextImportTest, ANicknamesQuoteAndAnInchMarkOnTheNextLineKeepTwoStudents)
{
    const QString path = file({"5'11\"\tLakeside Regional High School\tBo\tSmith\tClarinet\tplays the bass clarinet "
                               "and the alto saxophone in the jazz band\t\"Bud",
                               "", "6'2\"\tLakeside Regional High School\tCara\tLee\tClarinet"});
    bool shown = false;
    run([&](Wizard& w) {
        dialogs().chooseFile(path);
        dialogs().answer(QStringLiteral("line 1, column 6: \"Bud\n\n"), QStringLiteral("OK"), [&] {
            shown = true;
            EXPECT_EQ(w.TextFileData.rowCount(), 2) << "the blank line is a row while the message is up";
            QTableView* view = ListViewForTests(w.TextFileData);
            ASSERT_NE(view, nullptr);
            for (int r = 0; r < w.TextFileData.rowCount(); ++r)
                for (int c = 0; c < w.TextFileData.columnCount(); ++c)
                    EXPECT_GE(view->columnWidth(c), view->fontMetrics().horizontalAdvance(w.TextFileData.cell(r, c)))
                        << "column " << c << " squeezed while the message is up";
        });
        w.Next2.push();
        dialogs_->verify();
        EXPECT_TRUE(shown);
        ASSERT_EQ(w.TextFileData.rowCount(), 2);
        importOpenedAsClarinets(w, {{2, "1"}, {FieldRow::FirstName, "2"}, {FieldRow::LastName, "3"}, {FieldRow::Category, "4"}});
    });
    EXPECT_EQ(studentsByName(), (QStringList{"Bo | Smith | 03-Clarinet | Lakeside Regional High School | 00 |  |  | ",
                                             "Cara | Lee | 03-Clarinet | Lakeside Regional High School | 00 |  |  | "}));
}

// A quote that holds lines together is named, with the lines it joined, when the file is read:
// before any step, so that a wrong join is seen before anything is imported.
TEST_F(TextImportTest, ARecordReadOverSeveralLinesIsNamedWhenTheFileIsRead)
{
    // The school in quotes shows the file was written with a spreadsheet's quotes.
    const QString path = file({"Adams\tKim\tPark\t\"Clarinet", "Oboe\"", "\"Lincoln\"\tLee\tChen\tClarinet"});
    run([&](Wizard& w) {
        dialogs().chooseFile(path);
        dialogs().answer(QStringLiteral("These records of the file are each read over several lines, since a field in "
                                        "quotes holds line breaks:\n\nlines 1 to 2, column 3: Clarinet Oboe\n\n"));
        w.Next2.push();
        dialogs_->verify();
        EXPECT_EQ(w.TextFileData.rowCount(), 2);
        EXPECT_EQ(w.TextFileData.cell(0, 3), QStringLiteral("Clarinet Oboe"));
        w.Abort.push();
    });
    EXPECT_EQ(roster().rowCount(), 0);
}

TEST_F(TextImportTest, AFileWithoutGradesIsNotToldStudentByStudent)
{
    // The organiser agreed at step 2 to go on without a grade column: every student is 00,
    // and no list of names follows (the scripted dialogs refuse a message not expected).
    const QString path = file({"Adams\tKim\tPark\tClarinet", "\"Adams\"\tLee\tChen\tClarinet"});
    importAsClarinets(path, {{2, "0"}, {FieldRow::FirstName, "1"}, {FieldRow::LastName, "2"}, {FieldRow::Category, "3"}});
    EXPECT_EQ(studentsByName(), (QStringList{"Kim | Park | 03-Clarinet | Adams | 00 |  |  | ",
                                             "Lee | Chen | 03-Clarinet | Adams | 00 |  |  | "}));
    EXPECT_EQ(Director().DirectorList.rowCount(), 1);
}

// A school whose director was typed by hand before the import keeps one row for him: the
// file's identical director (school, name and address, letter case aside) adds nothing, and a
// second director of a school the file brings is added beside the first.
TEST_F(TextImportTest, ADirectorAlreadyListedIsNotAddedAgain)
{
    ListBox& directors = Director().DirectorList;
    directors.addRow({"Bo", "Adams", "Adams", "", "", "", "", "bo@school.example"});
    directors.addRow({"Ana", "Hernandez", "Lincoln", "", "", "", "", "ana@school.example"});
    // School, director first, last, e-mail; student first, last, category.
    const QString path = file({"ADAMS\tBo\tAdams\tBO@school.example\tKim\tPark\tClarinet",
                               "Lincoln\tCy\tDay\tcy@school.example\tLee\tChen\tClarinet"});
    importAsClarinets(path, {{2, "0"}, {0, "1"}, {1, "2"}, {7, "3"}, {FieldRow::FirstName, "4"}, {FieldRow::LastName, "5"},
                             {FieldRow::Category, "6"}});
    EXPECT_EQ(roster().rowCount(), 2);
    EXPECT_EQ(rowsOf(directors, 0, 7), (QStringList{"Bo | Adams | Adams |  |  |  |  | bo@school.example",
                                                    "Ana | Hernandez | Lincoln |  |  |  |  | ana@school.example",
                                                    "Cy | Day | Lincoln |  |  |  |  | cy@school.example"}));
}

TEST_F(TextImportTest, CloseBeforeTheLastStepChangesNothing)
{
    const std::map<int, QString> numbers = kFixtureNumbers;
    for (int stop = 1; stop <= 5; ++stop) {
        run([&](Wizard& w) {
            if (stop > 1) open(w, tabFixture(QStringLiteral("wizard.txt")));
            if (stop > 2) {
                type(w, numbers);
                dialogs().answer(QStringLiteral("Continue anyway?"), QStringLiteral("Yes"));
                w.Next2.push();
            }
            if (stop > 3) {
                w.Data2.click();
                w.Next2.push();
            }
            if (stop > 4) {
                for (int r = 0; r < w.TextFileCategories.rowCount(); ++r) w.TextFileCategories.setCell(r, 0, QStringLiteral("0"));
                w.Next2.push();
                EXPECT_NE(existingWindow<EarlyLateRequestsWindow>(), nullptr);
            }
            EXPECT_EQ(w.c.text(), QString::number(stop));
            w.Abort.push();
        });
        EXPECT_EQ(existingWindow<TextFileImportWindow>(), nullptr) << stop;
        EXPECT_EQ(existingWindow<EarlyLateRequestsWindow>(), nullptr) << stop;
        EXPECT_EQ(roster().rowCount(), 0) << stop;
        EXPECT_EQ(Director().DirectorList.rowCount(), 0) << stop;
    }
}

TEST_F(TextImportTest, FilesThatCannotBeImported)
{
    const QString sorry = QStringLiteral("Sorry, your import was unsuccessful. Start again.");
    QString wide;
    for (int k = 0; k < 1200; ++k) wide += QStringLiteral("x\t");
    // A file over the size limit (sparse: it takes no room on the disk).
    const QString big = files_.filePath(QStringLiteral("Big Export.txt"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(16 * 1024 * 1024 + 1));
    }
    const QString widePath = file({wide});
    const QString emptyPath = file({});
    const QString blankPath = file({QString(), QStringLiteral(" \t "), QString(), QString()});
    const struct {
        const char* what;
        QString path;
        QString said;  // what stands before the closing words; empty: the closing words alone
    } cases[] = {
        {"no file chosen", QString(), QString()},
        {"a line far wider than any export", widePath,
         QStringLiteral("The file \"%1\" cannot be imported: line 1 has ").arg(QFileInfo(widePath).fileName())},
        {"a folder in place of a file", files_.path(),
         QStringLiteral("The file \"%1\" cannot be imported: ").arg(QFileInfo(files_.path()).fileName())},
        {"a file over the size limit", big,
         QStringLiteral("The file \"Big Export.txt\" cannot be imported: it is larger than 16 MB.")},
        // A file without a record is said at once, not met as an empty list at the column step.
        {"an empty file", emptyPath,
         QStringLiteral("The file \"%1\" cannot be imported: it is empty (0 bytes).").arg(QFileInfo(emptyPath).fileName())},
        {"a file of blank lines only", blankPath,
         QStringLiteral("The file \"%1\" cannot be imported: it holds nothing but blank lines.")
             .arg(QFileInfo(blankPath).fileName())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run([&](Wizard& w) {
            dialogs().chooseFile(c.path);
            dialogs().answer(sorry);
            w.Next2.push();
            EXPECT_TRUE(w.isClosed());
        });
        const QString said = dialogs().messages.last();
        if (c.said.isEmpty()) {
            EXPECT_EQ(said, sorry);
        } else {
            EXPECT_TRUE(said.startsWith(c.said)) << said.toStdString();
            EXPECT_TRUE(said.endsWith(QStringLiteral("\n\n") + sorry)) << said.toStdString();
        }
    }
    // The command starts again at step 1.
    run([](Wizard& w) {
        EXPECT_EQ(w.c.text(), QStringLiteral("1"));
        EXPECT_EQ(w.TextFileData.rowCount(), 0);
        w.Abort.push();
    });
}

TEST_F(TextImportTest, TheEarlyLateDialog)
{
    EarlyLateRequestsWindow& d = EarlyLateRequests();
    d.Requests.addRows({{"Early"}, {"No Request"}});
    // A click with no row selected writes nothing.
    d.Early.click();
    EXPECT_EQ(d.Requests.cell(0, 1), QString());
    d.Requests.setListIndex(1);
    d.NoRequest.click();
    EXPECT_EQ(d.Requests.cell(1, 1), QStringLiteral("NR"));
    d.Requests.setListIndex(0);
    EXPECT_FALSE(d.NoRequest.value() || d.Early.value() || d.Late.value()) << "an uncoded row clears the buttons";
    EXPECT_FALSE(d.Finished.isEnabled());
    d.Late.click();
    EXPECT_TRUE(d.Finished.isEnabled());
    d.Requests.setListIndex(1);
    EXPECT_TRUE(d.NoRequest.value());
    // The close box puts the dialog away with its codes.
    d.show();
    QCloseEvent e;
    QCoreApplication::sendEvent(&d, &e);
    EXPECT_FALSE(d.visible());
    EXPECT_EQ(existingWindow<EarlyLateRequestsWindow>(), &d);
    d.show();
    d.Finished.push();
    EXPECT_FALSE(d.visible());
    EXPECT_EQ(d.Requests.cell(0, 1), QStringLiteral("L"));
    EXPECT_EQ(d.Requests.cell(1, 1), QString());
}

TEST_F(TextImportTest, APassThatRunsOutOfIdsLeavesTheEventAsItWas)
{
    Links().Primary.addRow({QStringLiteral("9999"), QStringLiteral("Last"), QStringLiteral("One"), ref(QStringLiteral("Oboe"))});
    S().PrimariesShowing.setValue(false);
    run([&](Wizard& w) {
        open(w, tabFixture(QStringLiteral("wizard.txt")));
        std::map<int, QString> numbers = kFixtureNumbers;
        numbers.erase(FieldRow::EarlyLate);
        type(w, numbers);
        dialogs().answer(QStringLiteral("Continue anyway?"), QStringLiteral("Yes"));
        w.Next2.push();
        w.Heading2.click();
        w.Next2.push();
        for (int r = 0; r < w.TextFileCategories.rowCount(); ++r) w.TextFileCategories.setCell(r, 0, QStringLiteral("0"));
        w.Next2.push();
        EXPECT_EQ(existingWindow<EarlyLateRequestsWindow>(), nullptr) << "no early/late column, no dialog";
        dialogs().answer(QStringLiteral("The students cannot be scheduled"));
        w.Next2.push();
        EXPECT_EQ(w.c.text(), QStringLiteral("6"));
        EXPECT_FALSE(w.Next2.isEnabled());
        w.Abort.push();
    });
    EXPECT_EQ(roster().rowCount(), 0);
    EXPECT_EQ(Director().DirectorList.rowCount(), 0);
}

} // namespace

// Each step's instructions are read in the box under the lists: the longest of them must fit the
// box as the window lays it out, or its last lines are cut off unseen.
TEST_F(TextImportTest, EveryStepsInstructionsFitTheirBox)
{
    run([](Wizard& w) {
        const QFontMetrics metrics(w.Instructions.font());
        for (const QString& text : Wizard::kInstructionTexts) {
            const QRect needed = metrics.boundingRect(QRect(0, 0, w.Instructions.width(), 10000),
                                                      Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
            EXPECT_LE(needed.height(), w.Instructions.height()) << text.toStdString();
        }
        w.close();
    });
}
