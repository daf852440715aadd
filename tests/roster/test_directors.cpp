// The school directory: adding, editing, renaming, deleting and exporting directors.

#include "support/RosterFixture.h"

#include "app/App.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorAddRecordWindow.h"
#include "rostertools/RegCountsWindow.h"

#include <QDir>
#include <QFile>

namespace {

// Drives the school directory's window and its add/change dialog through their buttons and checks
// the lists behind them. A test first queues what the coming dialogs will do, a function for the
// modal dialog and answers for message boxes, and then pushes the button, because the push runs
// through all of it before it returns. The window, the roster and the results are reached through
// global accessors, so a change made in the dialog is read back from the same lists the test
// filled.
class DirectorsTest : public RosterTest {
protected:
    DirectorWindow& D() { return Director(); }
    ListBox& list() { return Director().DirectorList; }
    // The dialog driven by a function of the test.
    void drive(std::function<void(DirectorAddRecordWindow&)> f)
    {
        // Registers the function and returns at once; it runs when a later push opens the dialog,
        // so call this before the push. The lambda holds its own copy of f because it outlives
        // this call. The cast is unchecked and relies on the name belonging to this dialog type.
        dialogs().onModal(QStringLiteral("DirectorAddRecord"),
                          [f](Window& w) { f(static_cast<DirectorAddRecordWindow&>(w)); });
    }
    static void fill(DirectorAddRecordWindow& d, const QStringList& values)
    {
        // Values go in from row 0 down. An empty string overwrites its cell, while rows beyond the
        // list keep what they held.
        for (int i = 0; i < values.size(); ++i) d.Input.setCell(i, InputCol::Value, values[i]);
    }
    static bool marked(DirectorAddRecordWindow& d, int row)
    {
        return ListModel::tagText(d.Input.cellTag(row, InputCol::Value)) == QLatin1String("Yes");
    }
};

TEST_F(DirectorsTest, AddingDirectorsOneAfterAnother)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Spring Honors"));
    App().dispatchCommand(QStringLiteral("DirectorData"));
    EXPECT_TRUE(D().visible());
    EXPECT_EQ(D().title(), QStringLiteral("Directors - Spring Honors"));
    EXPECT_EQ(D().CountBox.text(), QStringLiteral("0"));
    bool sawMark = false;
    drive([&](DirectorAddRecordWindow& d) {
        EXPECT_EQ(d.title(), QStringLiteral("Add Director Records"));
        EXPECT_TRUE(d.AddClose.isVisible());
        // ASSERT here leaves the lambda alone, not the test, which goes on after the push that
        // opened the dialog.
        ASSERT_EQ(d.Input.rowCount(), 15);
        EXPECT_EQ(d.Input.cell(2, InputCol::Label), QStringLiteral("School*"));
        // Everything but the school: refused, School marked.
        fill(d, {"Pat", "Kim", "", "1 Main", "Springfield"});
        dialogs().answer(QStringLiteral("Please complete the highlighted fields before continuing."));
        d.AddNew.push();
        // Carried out of the lambda and checked after the push, so the test fails if the dialog
        // never ran.
        sawMark = marked(d, 2) && !marked(d, 0);
        d.Input.setCell(2, InputCol::Value, QStringLiteral("Lincoln"));
        d.AddNew.push();
        // A record that is accepted clears the mark and empties the fields, leaving the dialog
        // ready for the next one.
        EXPECT_FALSE(marked(d, 2));
        EXPECT_TRUE(d.Input.cell(0, InputCol::Value).isEmpty());
        // First and last name may stay empty.
        fill(d, {"", "", "Westview"});
        d.AddNew.push();
        fill(d, {"Lu", "Ng", "Adams"});
        d.AddNew.push();
        d.Close2.push();
    });
    EXPECT_TRUE(requestsBackup([&] { D().Add.push(); }));
    EXPECT_TRUE(sawMark);
    // Lincoln, Westview and Adams: the refused push added no row.
    ASSERT_EQ(list().rowCount(), 3);
    EXPECT_EQ(list().cell(0, DirectorCol::FirstName), QStringLiteral("Pat"));
    EXPECT_EQ(list().cell(0, DirectorCol::City), QStringLiteral("Springfield"));
    EXPECT_EQ(list().cell(2, DirectorCol::School), QStringLiteral("Adams"));
    EXPECT_EQ(D().CountBox.text(), QStringLiteral("3"));

    // "Add Record - Close" adds one and closes.
    drive([&](DirectorAddRecordWindow& d) {
        fill(d, {"Al", "Bo", "Oak Park"});
        d.AddClose.push();
    });
    D().Add.push();
    EXPECT_EQ(list().rowCount(), 4);
    EXPECT_EQ(D().CountBox.text(), QStringLiteral("4"));
    // The new record, row 3 of four, becomes the selected one, and with a selection Change is
    // enabled.
    EXPECT_EQ(list().listIndex(), 3);
    EXPECT_TRUE(D().ChangeDirector.isEnabled());
}

TEST_F(DirectorsTest, RenamingASchoolCarriesToStudentsLinksAndResults)
{
    buildEvent();
    list().deleteAllRows();
    list().addRow({"Pat", "Kim", "Lincoln"});
    list().addRow({"Lu", "Ng", "Lincoln Park"});
    // The school differs from the directory's in letter case and must still follow the rename.
    // Lincoln Park in the next row merely begins with the old name and must stay.
    roster().addRow({"1001", "Ann", "Lee", "03-Flute", "LINCOLN"});
    roster().addRow({"1002", "Bo", "Ray", "03-Flute", "Lincoln Park"});
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("Lincoln"));
    hideKind(kSecondaryKind);
    ListBox& results = Results().rList;
    // Column 5 joins school and number with a hyphen. The rename replaces the part before it, so
    // lincoln-10 becomes Lincoln East-10.
    results.addRow({QString(), "03-Flute", "1001", "Ann", "Lee", "lincoln-10"});
    results.addRow({QString(), "03-Flute", "1002", "Bo", "Ray", "Lincoln Park-09"});

    D().show();
    list().setListIndex(0);
    drive([&](DirectorAddRecordWindow& d) {
        EXPECT_EQ(d.title(), QStringLiteral("Change Director Records"));
        EXPECT_FALSE(d.AddClose.isVisible());
        EXPECT_EQ(d.Input.cell(0, InputCol::Value), QStringLiteral("Pat"));
        // The name as it stood when the dialog opened, kept apart from the cell the user edits.
        EXPECT_EQ(d.OldSchool, QStringLiteral("Lincoln"));
        d.Input.setCell(2, InputCol::Value, QStringLiteral("Lincoln East"));
        d.AddNew.push();
    });
    EXPECT_TRUE(requestsBackup([&] { D().ChangeDirector.push(); }));
    EXPECT_EQ(list().cell(0, DirectorCol::School), QStringLiteral("Lincoln East"));
    EXPECT_EQ(roster().cell(0, StudentCol::School), QStringLiteral("Lincoln East"));
    EXPECT_EQ(roster().cell(1, StudentCol::School), QStringLiteral("Lincoln Park"));
    EXPECT_EQ(results.cell(0, 5), QStringLiteral("Lincoln East-10"));
    EXPECT_EQ(results.cell(1, 5), QStringLiteral("Lincoln Park-09"));
    // The hidden secondaries' master copies too: listing them again brings no old name back.
    for (int r = 0; r < secondaries().rowCount(); ++r)
        EXPECT_EQ(secondaries().cell(r, StudentCol::School), QStringLiteral("Lincoln East"));
    EXPECT_EQ(primaries().cell(0, StudentCol::School), QStringLiteral("Lincoln East"));
    EXPECT_TRUE(LinksAreConsistent());

    // A change of letter case alone renames nothing else.
    list().setListIndex(0);
    drive([&](DirectorAddRecordWindow& d) {
        d.Input.setCell(2, InputCol::Value, QStringLiteral("LINCOLN EAST"));
        d.AddNew.push();
    });
    D().ChangeDirector.push();
    EXPECT_EQ(list().cell(0, DirectorCol::School), QStringLiteral("LINCOLN EAST"));
    EXPECT_EQ(roster().cell(0, StudentCol::School), QStringLiteral("Lincoln East"));
}

TEST_F(DirectorsTest, DeletingADirectorLeavesTheStudents)
{
    ::Setup().Groups.setCell(0, 1, QStringLiteral("Spring Honors"));
    list().addRow({"Pat", "Kim", "Lincoln"});
    list().addRow({"Lu", "Ng", "Westview"});
    roster().addRow({"1001", "Ann", "Lee", "03-Flute", "Lincoln"});
    D().show();
    EXPECT_FALSE(D().Delete.isEnabled());
    list().setListIndex(0);
    EXPECT_TRUE(D().Delete.isEnabled());
    // Each push asks again, so each needs its own queued answer; No leaves both records in place.
    dialogs().answer(QStringLiteral("Are you sure you want to delete Lincoln?"), QStringLiteral("No"));
    D().Delete.push();
    EXPECT_EQ(list().rowCount(), 2);
    dialogs().answer(QStringLiteral("Are you sure you want to delete Lincoln?"), QStringLiteral("Yes"));
    EXPECT_TRUE(requestsBackup([&] { D().Delete.push(); }));
    EXPECT_EQ(list().rowCount(), 1);
    EXPECT_EQ(D().CountBox.text(), QStringLiteral("1"));
    EXPECT_EQ(roster().cell(0, StudentCol::School), QStringLiteral("Lincoln"));
}

TEST_F(DirectorsTest, RequiredExtraFieldsAndTheOtherButtons)
{
    // The dialog takes its labels from these headings, so they are set before it opens. The
    // asterisk makes Region required, while Mobile may stay empty.
    list().setHeading(11, QStringLiteral("Region*"));
    list().setHeading(12, QStringLiteral("Mobile"));
    D().show();
    drive([&](DirectorAddRecordWindow& d) {
        EXPECT_EQ(d.Input.cell(11, InputCol::Label), QStringLiteral("Region*"));
        fill(d, {"Pat", "Kim", "Lincoln"});
        dialogs().answer(QStringLiteral("Please complete the highlighted fields before continuing."));
        d.AddClose.push();
        // The refused push leaves the dialog open, so the same function can fill in the field and
        // push again.
        EXPECT_TRUE(marked(d, 11));
        EXPECT_FALSE(marked(d, 12));
        d.Input.setCell(11, InputCol::Value, QStringLiteral("North"));
        d.AddClose.push();
    });
    D().Add.push();
    ASSERT_EQ(list().rowCount(), 1);
    // A dialog row and a list column share one number: row 11 was typed, column 11 is filled.
    EXPECT_EQ(list().cell(0, 11), QStringLiteral("North"));

    // Show Registered opens the counts without waiting for them.
    D().RegCount.push();
    ASSERT_TRUE(RegCounts().visible());
    EXPECT_EQ(RegCounts().RCounts.cell(0, RCountsCol::School), QStringLiteral("Lincoln"));
    // No student was added in this test, yet the director's school is still listed, with a count
    // of zero.
    EXPECT_EQ(RegCounts().RCounts.cell(0, RCountsCol::Reg), QStringLiteral("0"));
    RegCounts().close();

    // The list's own export writes every record.
    const QString path = home() + QStringLiteral("/directors.txt");
    dialogs().answer(QStringLiteral("This module allows the data in this screen")).saveAs(path);
    dialogs().answer(QStringLiteral("Your file has been saved."));
    D().TextFileSave.push();
    EXPECT_EQ(dialogs().lastSaveDefaultName, QStringLiteral("DirectorList Text File.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A tab follows each of the 15 cells, empty ones included: nine tabs lead from Lincoln in
    // column 2 to North in column 11, and four more close columns 11 to 14.
    EXPECT_EQ(f.readAll(), QByteArray("Pat\tKim\tLincoln\t\t\t\t\t\t\t\t\tNorth\t\t\t\t\r\n"));
    list().deleteAllRows();
    D().TextFileSave.push();  // an empty list: not a word
}

} // namespace
