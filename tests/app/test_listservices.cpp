// The list services on the cases an organiser meets: fitting columns, showing cell tags,
// searching, cleaning trailing rows and the tab-delimited export.

#include "app/App.h"
#include "platform/core/Files.h"
#include "platform/ListBox.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"

#include "platform/Controls.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <functional>

namespace {

// Adds two helpers to the application fixture for the exports. A test queues the dialogs it
// expects, in the order they will appear, then calls the service and checks the list, the file or
// the queue. The queue must be filled before the call, because the dialogs open while the service
// runs.
class ListServicesTest : public AppTest {
protected:
    // A file that cannot be read fails the test but still gives an empty string, so the comparison
    // after it also runs. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    QString readBack(const QString& path)
    {
        auto text = ReadTextFile(path);
        EXPECT_TRUE(text.has_value()) << path.toStdString();
        return text.value_or(QString());
    }
    // Queues the notice that opens an export. Call it before queuing the questions and the save
    // dialog of the same export, since answers are used in order.
    void expectExportIntro()
    {
        dialogs().answer(QStringLiteral("This module allows the data in this screen to be saved as a text file"));
    }
};

TEST_F(ListServicesTest, ColumnizeFitsWidestTextCappedAt400PlusTen)
{
    ListBox list;
    list.setColumnCount(4);
    // Widths are measured in the list's own font, so the expected numbers follow whatever font the
    // machine has.
    QFontMetrics fm(list.qfont());
    // A text just under the cap, one far over it, an empty column, and a heading that is
    // wider than its cells.
    QString nearCap;
    while (fm.horizontalAdvance(nearCap + QLatin1Char('m')) <= 395) nearCap += QLatin1Char('m');
    // This is 400 characters, not 400 pixels, which puts the text far past the cap in any usable
    // font. The loop above stops at 395 pixels or less, so that column must come out at its real
    // width plus 10, at most 405.
    QString huge(400, QLatin1Char('W'));
    list.setHeadings({QString(), QString(), QString(), QStringLiteral("A Very Wide Heading Indeed")});
    list.addRow({nearCap, huge, QString(), QStringLiteral("x")});
    list.setColumnWidths(QStringLiteral("0,0,0,0,"));

    App().columnize(list);
    QStringList w = list.columnWidths().split(QLatin1Char(','));
    ASSERT_EQ(w.size(), 5);  // four entries and the final comma
    EXPECT_TRUE(w[4].isEmpty());
    // One pixel of tolerance allows for rounding in the text measurement.
    EXPECT_NEAR(w[0].toInt(), fm.horizontalAdvance(nearCap) + 10, 1);
    EXPECT_LT(w[0].toInt(), 410);
    // The cap applies to the text before the margin is added: 400 + 10 = 410.
    EXPECT_EQ(w[1].toInt(), 410);
    // With neither heading nor text, only the margin of 10 is left.
    EXPECT_EQ(w[2].toInt(), 10);
    EXPECT_NEAR(w[3].toInt(), fm.horizontalAdvance(QStringLiteral("A Very Wide Heading Indeed")) + 10, 1);
    EXPECT_EQ(list.columnWidth(0), w[0].toInt());

    // A list without columns must end with an empty width string, not a stray entry or comma.
    ListBox none;
    none.setColumnCount(0);
    App().columnize(none);
    EXPECT_TRUE(none.columnWidths().isEmpty());
}

TEST_F(ListServicesTest, ShowingTagsNeverChangesTheData)
{
    ListBox& list = Students().StudentList;
    list.addRow({QStringLiteral("1001"), QStringLiteral("Ann")});
    list.setCellTag(0, 0, QStringLiteral("Primary"));
    // A tag may be a number as well as a text. It is shown as "42" but must still read back as the
    // integer.
    list.setCellTag(0, 1, 42);
    // The same call switches the tags on and, further down, off again, so the two calls have to
    // stay paired.
    App().ShowHideCellTags(list);
    EXPECT_TRUE(list.showTags());
    EXPECT_EQ(list.displayText(0, 0), QStringLiteral("Primary"));
    EXPECT_EQ(list.displayText(0, 1), QStringLiteral("42"));
    // This column has neither a tag nor a value, and it shows as empty text.
    EXPECT_EQ(list.displayText(0, 2), QString());
    // What a save reads meanwhile is the real data.
    EXPECT_EQ(list.cell(0, 0), QStringLiteral("1001"));
    EXPECT_EQ(list.cellTag(0, 1).toInt(), 42);
    App().ShowHideCellTags(list);
    EXPECT_FALSE(list.showTags());
    EXPECT_EQ(list.displayText(0, 1), QStringLiteral("Ann"));
}

TEST_F(ListServicesTest, SearchWrapsFromItsStartAndSelectsTheMatch)
{
    ListBox list;
    list.setColumnCount(3);
    for (int i = 0; i < 5; ++i) list.addRow({QString::number(i), QStringLiteral("x"), QStringLiteral("y")});
    list.setCell(3, 2, QStringLiteral("Mary smith"));

    // The result is the row at which the next search should start, not the row found: the match is
    // in row 3, so "4" comes back. Case is ignored and the word may stand anywhere in the cell, as
    // in "Mary smith".
    EXPECT_EQ(App().Search(QString(), QStringLiteral("SMITH"), list), QStringLiteral("4"));
    EXPECT_EQ(list.listIndex(), 3);
    // Clears the selection so that the next check proves the second search selected the row
    // itself.
    list.setListIndex(-1);
    // Feeding the result back in starts at row 4, finds nothing there, wraps to the top and
    // reaches row 3 again.
    EXPECT_EQ(App().Search(QStringLiteral("4"), QStringLiteral("SMITH"), list), QStringLiteral("4"));
    EXPECT_EQ(list.listIndex(), 3);

    list.setCell(4, 0, QStringLiteral("last one"));
    // The match is in row 4, the last of five. The next start would be 5, past the end, so it is
    // given as "0".
    EXPECT_EQ(App().Search(QStringLiteral("4"), QStringLiteral("LAST"), list), QStringLiteral("0"));

    list.setListIndex(-1);
    EXPECT_EQ(App().Search(QString(), QStringLiteral("nobody"), list), QString());
    EXPECT_EQ(App().Search(QStringLiteral("2"), QStringLiteral("nobody"), list), QString());
    // A start past the last row finds nothing and does not wrap, although "smith" is still in row
    // 3.
    EXPECT_EQ(App().Search(QStringLiteral("7"), QStringLiteral("smith"), list), QString());
    // Searches that fail leave the selection as it was.
    EXPECT_EQ(list.listIndex(), -1);
    ListBox empty;
    EXPECT_EQ(App().Search(QString(), QStringLiteral("a"), empty), QString());
}

TEST_F(ListServicesTest, RemoveEmptyRowsCleansTrailingRowsListByList)
{
    ListBox& students = Students().StudentList;
    students.addRow({QStringLiteral("1001")});
    students.addRow({QString()});  // a hole in the middle stays
    students.addRow({QStringLiteral("1002")});
    // The first cell alone decides in this list: the row goes although its second cell holds
    // "Ann". Removal then stops at "1002", which is what protects the hole above it.
    students.addRow({QString(), QStringLiteral("Ann")});
    students.addRow({QString()});
    Judged().JudgedList.addRow({QStringLiteral("1001")});
    Judged().JudgedList.addRow({QStringLiteral(" ")});  // a blank is not empty
    // This row goes although its first cell is filled, so the directors' list is judged by other
    // cells than the students' list is.
    Director().DirectorList.addRow({QStringLiteral("Pat"), QString(), QString()});

    // One message comes for each list that lost rows, then the total, 2 + 1 = 3. The judged list
    // lost none and is not mentioned.
    dialogs()
        .answer(QStringLiteral("StudentList: 2"))
        .answer(QStringLiteral("DirectorList: 1"))
        .answer(QStringLiteral("Blank Rows automatically removed: 3"));
    App().RemoveEmptyRows();
    EXPECT_EQ(students.rowCount(), 3);
    EXPECT_EQ(students.cell(2, 0), QStringLiteral("1002"));
    EXPECT_EQ(Judged().JudgedList.rowCount(), 2);
    EXPECT_EQ(App().DeletedRowCount, 3);

    // Nothing to remove: nothing said.
    App().RemoveEmptyRows();
    // The count belongs to the latest run and does not add up over several.
    EXPECT_EQ(App().DeletedRowCount, 0);
}

TEST_F(ListServicesTest, ExportWritesCellsWithTabsAndCleansFieldBreaks)
{
    ListBox& list = Director().DirectorList;
    list.setColumnCount(3);
    list.addRow({QStringLiteral("A"), QString(), QStringLiteral("C")});
    // One cell for each kind of break that would spoil the columns or rows: a tab, a CR LF pair
    // and a lone CR. The pair must become one space, not two.
    list.addRow({QStringLiteral("two\tparts"), QStringLiteral("line\r\nbreak"), QStringLiteral("cr\ronly")});
    QString path = home() + QStringLiteral("/directors");
    expectExportIntro();
    dialogs().saveAs(path).answer(QStringLiteral("Your file has been saved."));
    // The second argument is false for all rows and true for the seated rows only.
    App().SaveListBoxAsText(list, false);
    EXPECT_EQ(dialogs().lastSaveDefaultName, QStringLiteral("DirectorList Text File.txt"));
    EXPECT_EQ(dialogs().lastSaveSuffix, QStringLiteral("txt"));
    // Every cell is followed by a tab, the last one included, and every row by CR LF. The empty
    // middle cell of the first row therefore shows as two tabs together.
    EXPECT_EQ(readBack(path + QStringLiteral(".txt")),
              QStringLiteral("A\t\tC\t\r\ntwo parts\tline break\tcr only\t\r\n"));

    // The ".txt" added to a name typed without it names a file that is there: the program asks
    // about that file, the one it would write. No keeps the file and goes back to the dialog (here
    // cancelled: nothing more said); Yes replaces it.
    const QString typed = home() + QStringLiteral("/directors.csv");
    ASSERT_TRUE(WriteTextFile(typed + QStringLiteral(".txt"), QStringLiteral("kept")));
    const QString question = QStringLiteral("The file \"") + QDir::toNativeSeparators(typed) +
                             QStringLiteral(".txt\" already exists. Do you want to replace it?");
    expectExportIntro();
    // An empty path stands for a cancelled save dialog. It is the second dialog here, the one
    // opened after No.
    dialogs().saveAs(typed).answer(question, QStringLiteral("No")).saveAs(QString());
    App().SaveListBoxAsText(list, false);
    // An empty queue proves that the dialog really did open again after No.
    EXPECT_EQ(dialogs().pending(), 0);
    // The second dialog proposes the completed name, not the one first typed.
    EXPECT_EQ(dialogs().lastSaveDefaultName, typed + QStringLiteral(".txt"));
    EXPECT_EQ(readBack(typed + QStringLiteral(".txt")), QStringLiteral("kept"));
    expectExportIntro();
    dialogs().saveAs(typed).answer(question, QStringLiteral("Yes")).answer(QStringLiteral("Your file has been saved."));
    App().SaveListBoxAsText(list, false);
    EXPECT_EQ(readBack(typed + QStringLiteral(".txt")), QStringLiteral("A\t\tC\t\r\ntwo parts\tline break\tcr only\t\r\n"));

    // A name ending in .TXT stays as typed; an empty list writes an empty file.
    ListBox empty;
    empty.setName(QStringLiteral("RCounts"));
    expectExportIntro();
    dialogs().saveAs(home() + QStringLiteral("/Counts.TXT")).answer(QStringLiteral("Your file has been saved."));
    App().SaveListBoxAsText(empty, false);
    EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/Counts.TXT")));
    EXPECT_EQ(QFile(home() + QStringLiteral("/Counts.TXT")).size(), 0);

    // Cancelled: nothing written, nothing more said.
    expectExportIntro();
    dialogs().saveAs(QString());
    App().SaveListBoxAsText(list, false);
}

TEST_F(ListServicesTest, ResultsExportJoinsStudentsAndDirectorsAndReportsMissesOnce)
{
    ListBox& students = Students().StudentList;
    // The student join adds the cells from the school onwards, since the result row already holds
    // the four before it.
    students.addRow({"1001", "Ann", "Lee", "01-Flute", "Central-East", "10", "E", "9:00a", "000", "1"});
    Director().DirectorList.setColumnCount(4);
    // The school is the key of the director join, so the export adds the other three cells and
    // leaves the school out.
    Director().DirectorList.addRow({"Pat", "Kim", "Central-East", "pat@example.org"});
    ListBox& r = Results().rList;
    // A filled first cell marks a seated row; the two rows below have none and are left out when
    // only seated rows are exported. The school cell also carries a hyphen and a number, and
    // "Central-East" has a hyphen of its own, so only the last part may be taken off.
    r.addRow({"1 Band", "01-Flute", "1001", "Ann", "Lee", "Central-East-10", "95.00", "k"});
    r.addRow({"", "01-Flute", "1002", "Bo", "Ray", "West-9", "80.00", "k"});
    r.addRow({"", "01-Flute", "1002", "Bo", "Ray", "West-9", "79.00", "k"});

    // Seated rows only, both joins.
    QString path = home() + QStringLiteral("/results.txt");
    Results().ExtraStuClms.setValue(true);
    expectExportIntro();
    dialogs()
        .answer(QStringLiteral("Would you like to add all data from the STUDENTS' screen?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Would you like to add all data from the DIRECTORS' screen?"), QStringLiteral("Yes"))
        .saveAs(path)
        .answer(QStringLiteral("Your file has been saved."));
    App().SaveListBoxAsText(r, true);
    EXPECT_EQ(readBack(path),
              QStringLiteral("1 Band\t01-Flute\t1001\tAnn\tLee\tCentral-East-10\t95.00\tk\t"
                             "Central-East\t10\tE\t9:00a\t000\t1\tPat\tKim\tpat@example.org\t\r\n"));
    // The export clears this box when it is done, so the test ticks it again before each further
    // results export. The directors' box instead keeps the latest answer.
    EXPECT_FALSE(Results().ExtraStuClms.value());
    EXPECT_TRUE(Results().IncludeDirectorsTextOut.value());

    // All rows: the two rows of an unknown student are reported once each, after writing.
    Results().ExtraStuClms.setValue(true);
    expectExportIntro();
    dialogs()
        .answer(QStringLiteral("STUDENTS' screen?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("DIRECTORS' screen?"), QStringLiteral("Yes"))
        .saveAs(path)
        .answer(QStringLiteral("ID# 1002 was not found in the student list.\nSchool: West was not found"))
        .answer(QStringLiteral("Your file has been saved."));
    // The file is already there from the first export, yet no replace question is queued: the name
    // was typed with its ".txt", so the program added nothing to it.
    App().SaveListBoxAsText(r, false);
    QStringList lines = readBack(path).split(QStringLiteral("\r\n"));
    // Three rows and the empty piece after the final CR LF.
    ASSERT_EQ(lines.size(), 4);
    // A row without a match keeps just its own cells, with no empty columns added in place of the
    // joined ones.
    EXPECT_EQ(lines[1], QStringLiteral("\t01-Flute\t1002\tBo\tRay\tWest-9\t80.00\tk\t"));

    // The directors' list export never asks and never joins, even with the box ticked.
    expectExportIntro();
    dialogs().saveAs(path).answer(QStringLiteral("Your file has been saved."));
    App().SaveListBoxAsText(Director().DirectorList, false);
    EXPECT_EQ(readBack(path), QStringLiteral("Pat\tKim\tCentral-East\tpat@example.org\t\r\n"));

    // Answered No to both: exactly the list's cells.
    Results().ExtraStuClms.setValue(true);
    expectExportIntro();
    dialogs()
        .answer(QStringLiteral("STUDENTS' screen?"), QStringLiteral("No"))
        .answer(QStringLiteral("DIRECTORS' screen?"), QStringLiteral("No"))
        .saveAs(path)
        .answer(QStringLiteral("Your file has been saved."));
    App().SaveListBoxAsText(r, true);
    EXPECT_EQ(readBack(path), QStringLiteral("1 Band\t01-Flute\t1001\tAnn\tLee\tCentral-East-10\t95.00\tk\t\r\n"));
    EXPECT_FALSE(Results().IncludeDirectorsTextOut.value());
}

// Every text export says which file it wrote, with its folder: the name typed may differ from the
// one proposed (the roster's export named the proposed one), and the same name lies in many
// folders. A name typed without ".txt" is completed by the exports that complete names; the
// roster's export takes the dialog's own name.
TEST_F(ListServicesTest, EverySavedMessageNamesTheFileWrittenWithItsFolder)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Band"));
    Students().StudentList.addRow({"1001", "Ann", "Lee", "01-Flute", "Central", "10", "E", "9:00a", "000", "1"});
    Director().DirectorList.setColumnCount(4);
    Director().DirectorList.addRow({"Pat", "Kim", "Central", "pat@example.org"});
    Results().rList.addRow({"1 Band", "01-Flute", "1001", "Ann", "Lee", "Central-10", "95.00", "k"});
    Judged().JudgedList.addRow({QStringLiteral("1001")});
    // The folder has to exist first, because an export into a missing folder fails.
    QDir().mkpath(home() + QStringLiteral("/Exports"));
    const auto answerJoins = [this] {
        dialogs()
            .answer(QStringLiteral("STUDENTS' screen?"), QStringLiteral("No"))
            .answer(QStringLiteral("DIRECTORS' screen?"), QStringLiteral("No"));
    };
    // One row for each export button, with the questions it asks between the notice and the save
    // dialog, the name typed and the name expected on disk.
    const struct {
        const char* what;
        std::function<void()> questions;
        PushButton* button;
        const char* typed;
        const char* written;
        bool yourFile;  // "Your file has been saved." and the path, else the path and " has been saved."
    } cases[] = {
        {"results, all rows", answerJoins, &Results().TextFileSaveAll, "all", "all.txt", true},
        {"results, seated rows", answerJoins, &Results().TextFileSaveGroups, "seated.txt", "seated.txt", true},
        {"directors", nullptr, &Director().TextFileSave, "dirs", "dirs.txt", true},
        {"judges' scores", nullptr, &Judged().SaveAsTextFile, "scores", "scores.txt", true},
        {"roster",
         [this] { dialogs().answer(QStringLiteral("DIRECTORS' screen?"), QStringLiteral("No")); },
         &Students().TextFileSave, "mine.tsv", "mine.tsv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString written = QDir::toNativeSeparators(home() + QStringLiteral("/Exports/") + QString::fromLatin1(c.written));
        const QString saved = c.yourFile ? QStringLiteral("Your file has been saved.\n\n") + written
                                         : written + QStringLiteral(" has been saved.");
        dialogs().answer(QStringLiteral("This module allows"));
        // Exports that ask nothing carry an empty function, and calling that would throw.
        if (c.questions) c.questions();
        dialogs().saveAs(home() + QStringLiteral("/Exports/") + QString::fromLatin1(c.typed)).answer(saved);
        c.button->push();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('|')).toStdString();
        // A queued answer may match only part of a message, so the last message is compared here
        // in full.
        EXPECT_EQ(dialogs().messages.value(dialogs().messages.size() - 1), saved);
        EXPECT_TRUE(QFile::exists(written));
    }
}

TEST_F(ListServicesTest, ExportFailureIsReportedNotCalledSaved)
{
    ListBox list;
    list.setName(QStringLiteral("rList"));
    list.setColumnCount(1);
    list.addRow({QStringLiteral("x")});
    expectExportIntro();
    // The folder does not exist, so the file cannot be created even though the name itself is
    // complete.
    dialogs().saveAs(home() + QStringLiteral("/no/such/folder/out.txt"))
        .answer(QStringLiteral("Could not write the file"));
    App().SaveListBoxAsText(list, false);
    EXPECT_FALSE(dialogs().messages.contains(QStringLiteral("Your file has been saved.")));
}

} // namespace
