// Registering and correcting students through the add/edit dialog, as the organiser does it.

#include "support/RosterFixture.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/Keys.h"
#include "results/ResultsWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class AddRecordTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        buildEvent();
    }
    QStringList cells(int r)
    {
        QStringList out;
        for (int c = 0; c < roster().columnCount(); ++c) out << roster().cell(r, c);
        return out;
    }
    AddRecordWindow& dialog() { return AddRecord(); }
    bool dialogOpen()
    {
        for (Window* w : Window::openWindows())
            if (w->className() == QLatin1String("AddRecord")) return true;
        return false;
    }
    void chooseCategory(const QString& reference)
    {
        for (int i = 0; i < dialog().Categories.listCount(); ++i)
            if (dialog().Categories.list(i) == reference) dialog().Categories.setListIndex(i);
    }
    void edit(int row)
    {
        roster().setListIndex(row);
        S().ChangeStudent.push();
    }
};

TEST_F(AddRecordTest, PlainStudentsGetIdsRoomsSlotsAndTimes)
{
    const QString horn = ref(QStringLiteral("English Horn"));
    EXPECT_TRUE(requestsBackup([&] {
        EXPECT_EQ(addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), horn, QStringLiteral("School 002"),
                             QStringLiteral("9"), QStringLiteral("E")),
                  0);
    }));
    EXPECT_EQ(cells(0), QStringList({"1001", "Ann", "Lee", horn, "School 002", "09", "E", "8:00 AM", "000", "02"}));
    EXPECT_FALSE(dialogOpen());
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), horn, QStringLiteral("School 001"), QStringLiteral("K"));
    addStudent(QStringLiteral("Cy"), QStringLiteral("Oz"), ref(QStringLiteral("Flute")), QStringLiteral("School 003"),
               QStringLiteral("12"), QStringLiteral("L"));
    EXPECT_EQ(cells(1), QStringList({"1002", "Bo", "Ray", horn, "School 001", "00", "", "8:04 AM", "001", "02"}));
    EXPECT_EQ(cells(2).mid(5), QStringList({"12", "L", "8:00 AM", "000", "04"}));
    // A new student goes at the end whatever the roster's order, and is selected.
    roster().setSortedColumn(StudentCol::ID);
    roster().setColumnSortDirection(StudentCol::ID, -1);
    roster().sort();
    EXPECT_EQ(addStudent(QStringLiteral("Di"), QStringLiteral("Lu"), horn, QStringLiteral("School 001")), 3);
    EXPECT_EQ(cells(3).mid(7), QStringList({"8:08 AM", "002", "02"}));
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("4"));
    EXPECT_EQ(::Setup().Category.cell(1, 6), QStringLiteral("3"));
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(AddRecordTest, LinkedCategoryMakesAPrimaryAndItsSecondaries)
{
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    const int row = addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")),
                               QStringLiteral("School 002"), QStringLiteral("11"), QStringLiteral("E"));
    ASSERT_EQ(roster().rowCount(), 4);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(cells(1), QStringList({"1002", "Eve", "Park", "00-Oboe", "School 002", "11", "E", "8:00 AM", "000", "01"}));
    EXPECT_EQ(RecordKind(roster(), 1), kPrimaryKind);
    EXPECT_EQ(LinkedIds(roster(), 1), QStringList({"1003", "1004"}));
    // The secondary records follow at the end: the same person, room, slot and time.
    EXPECT_EQ(cells(2), QStringList({"1003", "Eve", "Park", "04-Card 04", "School 002", "11", "E", "8:00 AM", "000", "01"}));
    EXPECT_EQ(cells(3)[3], QStringLiteral("05-Card 05"));
    EXPECT_EQ(ListModel::tagText(roster().cellTag(3, LinkTag::Key)), QStringLiteral("1002"));
    EXPECT_EQ(ListModel::tagText(roster().cellTag(3, LinkTag::PrimaryCategory)), QStringLiteral("00-Oboe"));
    EXPECT_EQ(LinkedIds(roster(), 3), QStringList({"1003"}));
    EXPECT_EQ(primaries().rowCount(), 1);
    EXPECT_EQ(secondaries().rowCount(), 2);
    EXPECT_EQ(primaries().columnCount(), roster().columnCount());
    // One registered student each, counted once; the secondary cards count in their categories.
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("2"));
    EXPECT_EQ(::Setup().Category.cell(0, 6), QStringLiteral("1"));
    EXPECT_EQ(::Setup().Category.cell(4, 6), QStringLiteral("1"));
    EXPECT_EQ(::Setup().Schedule.cell(0, 1), QStringLiteral("1"));
    EXPECT_TRUE(LinksAreConsistent());

    // The next student in the room takes the slot after the primary's.
    addStudent(QStringLiteral("Fay"), QStringLiteral("Ng"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    EXPECT_EQ(roster().cell(rowOf(roster(), QStringLiteral("1005")), StudentCol::PLc), QStringLiteral("001"));
    EXPECT_EQ(LinkedIds(roster(), rowOf(roster(), QStringLiteral("1005"))), QStringList({"1006", "1007"}));
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(AddRecordTest, LinkedAddsWithAKindHidden)
{
    const QString oboe = ref(QStringLiteral("Oboe"));
    hideKind(kPrimaryKind);
    EXPECT_EQ(addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), oboe, QStringLiteral("School 001")), -1);
    // The primary lives only in its master copy; its secondaries are listed.
    ASSERT_EQ(roster().rowCount(), 2);
    EXPECT_TRUE(IsSecondaryRecord(roster(), 0));
    EXPECT_EQ(primaries().cell(0, StudentCol::ID), QStringLiteral("1001"));
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("1"));
    EXPECT_TRUE(LinksAreConsistent());

    // A hidden primary still holds its slot.
    addStudent(QStringLiteral("Fay"), QStringLiteral("Ng"), oboe, QStringLiteral("School 001"));
    EXPECT_EQ(primaries().cell(1, StudentCol::PLc), QStringLiteral("001"));

    hideKind(kSecondaryKind);
    addStudent(QStringLiteral("Gus"), QStringLiteral("Oh"), oboe, QStringLiteral("School 001"));
    EXPECT_EQ(roster().rowCount(), 0);
    EXPECT_EQ(primaries().rowCount(), 3);
    EXPECT_EQ(secondaries().rowCount(), 6);
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("3"));
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(AddRecordTest, RefusedInputIsHighlightedAndExplained)
{
    // An optional extra field stays unmarked; the required one empty is marked.
    S().StudentList.setColumnCount(12);
    S().StudentList.setHeading(10, QStringLiteral("Instrument Make"));
    S().StudentList.setHeading(11, QStringLiteral("Teacher*"));
    S().Add.push();
    AddRecordWindow& d = dialog();
    ASSERT_EQ(d.Input.rowCount(), 5);
    EXPECT_EQ(d.Input.cell(4, InputCol::Label), QStringLiteral("Teacher*"));
    d.Input.setCell(1, InputCol::Value, QStringLiteral("Lee"));
    d.Input.setCell(2, InputCol::Value, QStringLiteral("10"));
    dialogs().answer(QStringLiteral("Please complete the highlighted fields before continuing."));
    EXPECT_TRUE(requestsBackup([&] { d.AddNew.push(); }));
    auto marked = [&](int r) { return ListModel::tagText(d.Input.cellTag(r, InputCol::Value)) == QLatin1String("Yes"); };
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));
    EXPECT_FALSE(marked(3));
    EXPECT_TRUE(marked(4));
    EXPECT_EQ(roster().rowCount(), 0);

    // Filled since: the marks go; then the pop-ups are asked for one at a time.
    d.Input.setCell(0, InputCol::Value, QStringLiteral("Ann"));
    d.Input.setCell(4, InputCol::Value, QStringLiteral(" "));
    dialogs().answer(QStringLiteral("Please select a category from the drop down box before continuing."));
    EXPECT_FALSE(requestsBackup([&] { d.AddClose.push(); }));
    EXPECT_FALSE(marked(0));
    EXPECT_FALSE(marked(4));
    chooseCategory(ref(QStringLiteral("Flute")));
    dialogs().answer(QStringLiteral("Please select a school from the drop down box before continuing."));
    d.AddClose.push();
    EXPECT_EQ(roster().rowCount(), 0);
    EXPECT_TRUE(dialogOpen());

    d.Schools.setListIndex(0);
    d.AddNew.push();
    ASSERT_EQ(roster().rowCount(), 1);
    EXPECT_EQ(roster().cell(0, 11), QStringLiteral(" "));
    // "New Input Screen" leaves an empty form for the next student.
    EXPECT_TRUE(dialogOpen());
    EXPECT_TRUE(d.Input.cell(0, InputCol::Value).isEmpty());
    EXPECT_EQ(d.Categories.listIndex(), -1);
    EXPECT_TRUE(d.None.value());
}

TEST_F(AddRecordTest, PopupsOfferActiveUnlinkedOrPrimaryCategoriesAndEachSchoolOnceSorted)
{
    ListBox& dirs = Director().DirectorList;
    dirs.addRow({QString(), QString(), QStringLiteral("Adams Middle")});
    // A school with a second director (its name in another letter case), and with a third
    // listed apart from the others; a director whose school is not filled in.
    dirs.addRow({QStringLiteral("Bo"), QStringLiteral("Ray"), QStringLiteral("School 002")});
    dirs.addRow({QStringLiteral("Cy"), QStringLiteral("Oz"), QStringLiteral("adams middle")});
    dirs.addRow({QStringLiteral("Di"), QStringLiteral("Lu"), QString()});
    dirs.addRow({QStringLiteral("Ed"), QStringLiteral("Ng"), QStringLiteral("School 002")});
    S().Add.push();
    QStringList cats;
    for (int i = 0; i < dialog().Categories.listCount(); ++i) cats << dialog().Categories.list(i);
    EXPECT_EQ(cats, QStringList({"00-Oboe", "01-English Horn", "02-Bassoon", "03-Flute"}));
    QStringList schools;
    for (int i = 0; i < dialog().Schools.listCount(); ++i) schools << dialog().Schools.list(i);
    // Each school once, in school order.
    EXPECT_EQ(schools, QStringList({"Adams Middle", "School 001", "School 002", "School 003"}));
    // The directory itself is left in that order, every director kept.
    EXPECT_EQ(dirs.rowCount(), 8);
    EXPECT_TRUE(dirs.cell(0, DirectorCol::School).isEmpty());
    EXPECT_EQ(dirs.cell(1, DirectorCol::School).toLower(), QStringLiteral("adams middle"));

    // The student of a school with two directors is written with the school, and edited, it
    // shows his school chosen among the schools, each once.
    dialog().Input.setCell(0, InputCol::Value, QStringLiteral("Ann"));
    dialog().Input.setCell(1, InputCol::Value, QStringLiteral("Lee"));
    dialog().Input.setCell(2, InputCol::Value, QStringLiteral("9"));
    chooseCategory(ref(QStringLiteral("Flute")));
    dialog().Schools.setListIndex(2);
    dialog().AddClose.push();
    ASSERT_EQ(roster().rowCount(), 1);
    EXPECT_EQ(roster().cell(0, StudentCol::School), QStringLiteral("School 002"));
    edit(0);
    EXPECT_EQ(dialog().Schools.text(), QStringLiteral("School 002"));
    EXPECT_EQ(dialog().Schools.listCount(), 4);
    dialog().Close2.push();
}

// Tab walks the form's values and then leaves it for the category list, so the lists and
// buttons after the form are reached from the keyboard.
TEST_F(AddRecordTest, FormTabWalksTheFieldsAndLeavesAfterTheLast)
{
    S().Add.push();
    AddRecordWindow& d = dialog();
    d.show();
    const auto editorAt = [&](int row) {
        d.Input.editCell(row, InputCol::Value);
        Pump();
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    };
    QLineEdit* first = editorAt(0);
    ASSERT_NE(first, nullptr);
    QTest::keyClicks(first, QStringLiteral("Kay"));
    QTest::keyClick(first, Qt::Key_Tab);
    Pump();
    EXPECT_EQ(d.Input.cell(0, InputCol::Value), QStringLiteral("Kay"));
    auto* second = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(second, nullptr) << "Tab left the form after its first field";
    EXPECT_TRUE(d.Input.editing());
    QLineEdit* last = editorAt(d.Input.lastIndex());
    ASSERT_NE(last, nullptr);
    QTest::keyClicks(last, QStringLiteral("9"));
    QTest::keyClick(last, Qt::Key_Tab);
    Pump();
    EXPECT_FALSE(d.Input.editing()) << "Tab after the last field went back into the form";
    EXPECT_EQ(d.Input.cell(d.Input.lastIndex(), InputCol::Value), QStringLiteral("9"));
    // Then on down the window: the request, the category, the school, the buttons.
    QStringList went;
    for (int i = 0; i < 8 && QApplication::focusWidget() && QApplication::focusWidget() != &d.AddClose; ++i) {
        QWidget* at = QApplication::focusWidget();
        if (went.isEmpty() || went.last() != at->objectName()) went << at->objectName();
        QTest::keyClick(at, Qt::Key_Tab);
        Pump();
    }
    went.removeAll(QString());
    EXPECT_EQ(went.mid(0, 1), QStringList{QStringLiteral("Early")});
    EXPECT_TRUE(went.indexOf(QStringLiteral("Categories")) >= 0 &&
                went.indexOf(QStringLiteral("Categories")) < went.indexOf(QStringLiteral("Schools")) &&
                went.indexOf(QStringLiteral("Schools")) < went.indexOf(QStringLiteral("AddNew")))
        << "Tab went " << went.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(d.Input.CellKeyDown(0, InputCol::Value, 'a'));
}

TEST_F(AddRecordTest, EditsKeepTheIdAndTheSlot)
{
    const QString horn = ref(QStringLiteral("English Horn"));
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), horn, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), horn, QStringLiteral("School 001"));
    // Ann withdraws, and her slot falls free: an edit of Bo in the same room keeps his time.
    roster().setListIndex(rowOf(roster(), QStringLiteral("1001")));
    dialogs().answer(QStringLiteral("Are you sure you want to delete Ann Lee?"), QStringLiteral("Yes"));
    S().Delete.push();
    ASSERT_EQ(roster().rowCount(), 1);
    edit(0);
    AddRecordWindow& d = dialog();
    EXPECT_EQ(d.title(), QStringLiteral("Change Records"));
    EXPECT_FALSE(d.AddClose.isVisible());
    EXPECT_EQ(d.Input.cell(0, InputCol::Value), QStringLiteral("Bo"));
    EXPECT_EQ(d.Categories.text(), horn);
    EXPECT_EQ(d.Schools.text(), QStringLiteral("School 001"));
    d.Input.setCell(1, InputCol::Value, QStringLiteral("Rayburn"));
    EXPECT_TRUE(requestsBackup([&] { d.AddNew.push(); }));
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(cells(0), QStringList({"1002", "Bo", "Rayburn", horn, "School 001", "10", "", "8:04 AM", "001", "02"}));
    // So does a grade, a request and a time typed by hand.
    S().MyTime.setValue(true);
    roster().setCell(0, StudentCol::Time, QStringLiteral("8:30 AM"));
    edit(0);
    dialog().Input.setCell(2, InputCol::Value, QStringLiteral("11"));
    dialog().Early.setValue(true);
    dialog().AddNew.push();
    EXPECT_EQ(cells(0), QStringList({"1002", "Bo", "Rayburn", horn, "School 001", "11", "E", "8:30 AM", "001", "02"}));
    // Moved to a category of another room, he takes that room's lowest free slot.
    edit(0);
    chooseCategory(ref(QStringLiteral("Flute")));
    dialog().AddNew.push();
    EXPECT_EQ(cells(0).mid(7), QStringList({"8:00 AM", "000", "04"}));

    // Opened again, the dialog starts afresh: add mode shows its second button again.
    S().Add.push();
    EXPECT_TRUE(dialog().AddClose.isVisible());
    EXPECT_TRUE(dialog().Input.cell(0, InputCol::Value).isEmpty());
    dialog().Close2.push();
    EXPECT_EQ(roster().rowCount(), 1);
}

// Deleting a director leaves his students registered under the school's name: an edit keeps
// that school, while a new student still takes one of the directory's.
TEST_F(AddRecordTest, AStudentWhoseDirectorWasDeletedKeepsHisSchool)
{
    const QString flute = ref(QStringLiteral("Flute"));
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), flute, QStringLiteral("School 002"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), flute, QStringLiteral("School 001"));
    DirectorWindow& directors = Director();
    directors.show();
    int row = -1;
    for (int r = 0; r < directors.DirectorList.rowCount(); ++r)
        if (directors.DirectorList.cell(r, DirectorCol::School) == QLatin1String("School 002")) row = r;
    ASSERT_GE(row, 0);
    directors.DirectorList.setListIndex(row);
    dialogs().answer(QStringLiteral("Are you sure you want to delete School 002?"), QStringLiteral("Yes"));
    directors.Delete.push();
    directors.close();
    auto schools = [&] {
        QStringList out;
        for (int i = 0; i < dialog().Schools.listCount(); ++i) out << dialog().Schools.list(i);
        return out;
    };

    // Ann's own school is offered, in its place, and chosen; her grade is corrected.
    edit(rowOf(roster(), QStringLiteral("1001")));
    EXPECT_EQ(dialog().Schools.text(), QStringLiteral("School 002"));
    EXPECT_EQ(schools(), QStringList({"School 001", "School 002", "School 003"}));
    dialog().Input.setCell(2, InputCol::Value, QStringLiteral("11"));
    dialog().AddNew.push();
    EXPECT_FALSE(dialogOpen());
    const int ann = rowOf(roster(), QStringLiteral("1001"));
    EXPECT_EQ(cells(ann).mid(0, 7), QStringList({"1001", "Ann", "Lee", flute, "School 002", "11", ""}));

    // A student of a listed school, and a new student, are offered the directory only.
    edit(rowOf(roster(), QStringLiteral("1002")));
    EXPECT_EQ(dialog().Schools.text(), QStringLiteral("School 001"));
    EXPECT_EQ(schools(), QStringList({"School 001", "School 003"}));
    dialog().Close2.push();
    S().Add.push();
    EXPECT_EQ(schools(), QStringList({"School 001", "School 003"}));
    dialog().Input.setCell(0, InputCol::Value, QStringLiteral("Cy"));
    dialog().Input.setCell(1, InputCol::Value, QStringLiteral("Oz"));
    dialog().Input.setCell(2, InputCol::Value, QStringLiteral("10"));
    chooseCategory(flute);
    dialogs().answer(QStringLiteral("Please select a school from the drop down box before continuing."));
    dialog().AddClose.push();
    EXPECT_EQ(roster().rowCount(), 2);
    EXPECT_TRUE(dialogOpen());
    dialogs().answer(QStringLiteral("Throw away what you have typed in this form?"), QStringLiteral("Yes"));
    dialog().Close2.push();
}

TEST_F(AddRecordTest, EditingAPrimaryCarriesToItsGroupAndKeepsItsSlot)
{
    const QString oboe = ref(QStringLiteral("Oboe"));
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), oboe, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), oboe, QStringLiteral("School 002"), QStringLiteral("10"));
    const int eve = rowOf(roster(), QStringLiteral("1004"));
    ASSERT_EQ(roster().cell(eve, StudentCol::PLc), QStringLiteral("001"));
    edit(eve);
    dialog().Input.setCell(0, InputCol::Value, QStringLiteral("Evelyn"));
    dialog().Late.setValue(true);
    dialog().AddNew.push();
    // Her own master copy holds slot 001: she keeps it, and her whole group shows the edit.
    for (const ListBox* list : {&roster(), &primaries(), &secondaries()})
        for (int r = 0; r < list->rowCount(); ++r) {
            if (!list->cell(r, StudentCol::LastName).startsWith(QLatin1String("Park"))) continue;
            EXPECT_EQ(list->cell(r, StudentCol::FirstName), QStringLiteral("Evelyn"));
            EXPECT_EQ(list->cell(r, StudentCol::EL), QStringLiteral("L"));
            EXPECT_EQ(list->cell(r, StudentCol::PLc), QStringLiteral("001"));
            EXPECT_EQ(list->cell(r, StudentCol::Time), QStringLiteral("8:04 AM"));
        }
    EXPECT_EQ(secondaries().cell(2, StudentCol::ID), QStringLiteral("1005"));
    EXPECT_EQ(secondaries().cell(2, StudentCol::Category), QStringLiteral("04-Card 04"));
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(AddRecordTest, CategoryMovesIntoAndOutOfLinkedCategories)
{
    const QString oboe = ref(QStringLiteral("Oboe"));
    const QString flute = ref(QStringLiteral("Flute"));
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), flute, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), oboe, QStringLiteral("School 002"));

    // Out of the linked category: the secondaries go everywhere, the record stays, plain.
    edit(rowOf(roster(), QStringLiteral("1002")));
    chooseCategory(flute);
    dialog().AddNew.push();
    ASSERT_EQ(roster().rowCount(), 2);
    const int eve = rowOf(roster(), QStringLiteral("1002"));
    EXPECT_TRUE(RecordKind(roster(), eve).isEmpty());
    EXPECT_EQ(roster().cell(eve, StudentCol::Jdg), QStringLiteral("04"));
    EXPECT_EQ(roster().cell(eve, StudentCol::PLc), QStringLiteral("001"));
    EXPECT_EQ(primaries().rowCount(), 0);
    EXPECT_EQ(secondaries().rowCount(), 0);
    EXPECT_EQ(::Setup().Category.cell(4, 6), QString());
    EXPECT_TRUE(LinksAreConsistent());

    // Into it: the plain record becomes a primary with new secondaries.
    edit(rowOf(roster(), QStringLiteral("1001")));
    chooseCategory(oboe);
    dialog().AddNew.push();
    const int ann = rowOf(roster(), QStringLiteral("1001"));
    EXPECT_EQ(RecordKind(roster(), ann), kPrimaryKind);
    EXPECT_EQ(LinkedIds(roster(), ann), QStringList({"1003", "1004"}));
    EXPECT_EQ(roster().cell(ann, StudentCol::Jdg), QStringLiteral("01"));
    EXPECT_EQ(roster().rowCount(), 4);
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(AddRecordTest, PrimaryMovedToAnotherPrimaryCategoryFromBelowItsSecondaries)
{
    // Two primary categories: Oboe (cards in rows 4, 5) and English Horn (rows 6, 7).
    App().CloseOpenAllWindows();
    FullEventSize size = smallSize();
    size.primaryCategories = 2;
    BuildFullEvent(size);
    Students().show();
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    // The primary below its own secondary records.
    roster().moveRow(0, roster().lastIndex());
    ASSERT_EQ(roster().cell(2, StudentCol::ID), QStringLiteral("1001"));
    edit(2);
    chooseCategory(ref(QStringLiteral("English Horn")));
    dialog().AddNew.push();
    ASSERT_EQ(roster().rowCount(), 3);
    EXPECT_EQ(roster().cell(0, StudentCol::ID), QStringLiteral("1001"));
    EXPECT_EQ(roster().cell(0, StudentCol::Category), ref(QStringLiteral("English Horn")));
    EXPECT_EQ(LinkedIds(roster(), 0), QStringList({"1002", "1003"}));
    EXPECT_EQ(roster().cell(1, StudentCol::Category), QStringLiteral("06-Card 06"));
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(AddRecordTest, ScoredStudentsAreNotOpenedForEditing)
{
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Cy"), QStringLiteral("Kim"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    // Bo has a fixed slot; Cy's ID was typed by hand with a fifth digit.
    roster().setCell(rowOf(roster(), QStringLiteral("1005")), StudentCol::ID, QStringLiteral("1005*"));
    roster().setCell(rowOf(roster(), QStringLiteral("1006")), StudentCol::ID, QStringLiteral("10011"));
    ListBox& results = Results().rList;
    results.addRow({QString(), QStringLiteral("03-Flute"), QStringLiteral("1001")});
    // A secondary card's results row names the primary by its link key.
    results.addRow({QString(), QStringLiteral("04-Card 04"), QStringLiteral("1003")});
    results.setCellTag(1, 1, QStringLiteral("1002"));
    results.addRow({QString(), QStringLiteral("03-Flute"), QStringLiteral("1005*")});
    // A student is known by his whole ID: Cy's begins as Ann's does, and he has no scores.
    const struct {
        const char* id;
        bool scored;
    } cases[] = {{"1001", true}, {"1002", true}, {"1005*", true}, {"10011", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const int r = rowOf(roster(), QString::fromLatin1(c.id));
        ASSERT_GE(r, 0);
        if (c.scored)
            dialogs().answer(QStringLiteral("Scores have already been generated for ") + roster().cell(r, 1) +
                             QLatin1Char(' ') + roster().cell(r, 2) + QStringLiteral(".\n\nIf you would like to change"));
        const int beeps = dialogs().beeps;
        edit(r);
        EXPECT_EQ(dialogs().beeps, beeps + (c.scored ? 1 : 0));
        EXPECT_EQ(dialogOpen(), !c.scored);
        EXPECT_EQ(dialogs().pending(), 0);
        if (dialogOpen()) dialog().Close2.push();
    }
    // Without a selection Edit Student does nothing.
    roster().setListIndex(-1);
    S().ChangeStudent_Action();
    EXPECT_FALSE(dialogOpen());
}

// A form opened on a student who is scored while it stands open is refused at Change in the
// words of the Edit Student button, and keeps what was typed: his results stand under the
// category, name and school he was judged with. So for a linked student scored on one card.
TEST_F(AddRecordTest, AFormLeftOpenIsRefusedOnceItsStudentIsScored)
{
    const QString flute = ref(QStringLiteral("Flute"));
    addStudent(QStringLiteral("Ben"), QStringLiteral("Lee"), flute, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    const QString eveCard = LinkedIds(roster(), rowOf(roster(), QStringLiteral("1002"))).value(0);
    ASSERT_FALSE(eveCard.isEmpty());
    const struct {
        const char* id;
        QString scoredAs;  // the card typed at the Judge window
    } cases[] = {{"1001", QStringLiteral("1001")}, {"1002", eveCard}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const int r = rowOf(roster(), QString::fromLatin1(c.id));
        const QStringList before = cells(r);
        edit(r);
        ASSERT_TRUE(dialogOpen());
        dialog().Input.setCell(0, InputCol::Value, QStringLiteral("Benjamin"));
        chooseCategory(ref(QStringLiteral("Bassoon")));

        JudgeWindow& station = Judge();
        station.ID.setText(c.scoredAs);
        station.Go.push();
        for (int k = 0; k + 1 < station.Scores.rowCount(); ++k)
            for (int j = 1; j <= station.JudgeCount; ++j) station.Scores.setCell(k, GridCol::raw(j), QStringLiteral("25"));
        station.AcceptScores.push();
        ASSERT_GT(Results().rList.rowCount(), 0);

        dialogs().messages.clear();
        const QString refusal = QStringLiteral("Scores have already been generated for ") + before[1] +
                                QLatin1Char(' ') + before[2] +
                                QStringLiteral(".\n\nIf you would like to change this record, delete the student from "
                                               "the results screen.");
        dialogs().answer(refusal);
        const int beeps = dialogs().beeps;
        dialog().AddNew.push();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(dialogs().messages, QStringList{refusal});
        EXPECT_EQ(dialogs().beeps, beeps + 1);
        EXPECT_EQ(cells(rowOf(roster(), QString::fromLatin1(c.id))), before);
        ASSERT_TRUE(dialogOpen());
        EXPECT_EQ(dialog().Input.cell(0, InputCol::Value), QStringLiteral("Benjamin"));
        EXPECT_EQ(dialog().Categories.text(), ref(QStringLiteral("Bassoon")));
        dialogs().answer(QStringLiteral("Throw away what you have typed in this form?"), QStringLiteral("Yes"));
        dialog().close();
        EXPECT_FALSE(dialogOpen());
    }
}

TEST_F(AddRecordTest, AnEditFollowsItsRecordOrTellsThatItIsGone)
{
    const QString horn = ref(QStringLiteral("English Horn"));
    addStudent(QStringLiteral("Ann"), QStringLiteral("Lee"), horn, QStringLiteral("School 001"));
    addStudent(QStringLiteral("Bo"), QStringLiteral("Ray"), horn, QStringLiteral("School 001"));
    edit(0);
    dialog().Input.setCell(0, InputCol::Value, QStringLiteral("Anna"));
    // Meanwhile the roster is resorted and another row selected.
    S().SortRosterBy(StudentCol::LastName);
    roster().setSortedColumn(StudentCol::ID);
    roster().setColumnSortDirection(StudentCol::ID, -1);
    roster().sort();
    roster().setListIndex(0);
    dialog().AddNew.push();
    EXPECT_EQ(roster().cell(rowOf(roster(), QStringLiteral("1001")), StudentCol::FirstName), QStringLiteral("Anna"));
    EXPECT_EQ(roster().cell(rowOf(roster(), QStringLiteral("1002")), StudentCol::FirstName), QStringLiteral("Bo"));

    edit(rowOf(roster(), QStringLiteral("1002")));
    dialog().Input.setCell(0, InputCol::Value, QStringLiteral("Bob"));
    roster().removeRow(rowOf(roster(), QStringLiteral("1002")));
    dialogs().answer(QStringLiteral("This student is no longer in the roster"));
    dialog().AddNew.push();
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(roster().rowCount(), 1);
    EXPECT_EQ(roster().cell(0, StudentCol::FirstName), QStringLiteral("Anna"));
}

TEST_F(AddRecordTest, NoIdBeyond9999IsHandedOut)
{
    roster().addRow({QStringLiteral("9998"), QStringLiteral("Old"), QStringLiteral("Hand"), ref(QStringLiteral("Flute")),
                     QStringLiteral("School 001"), QStringLiteral("10")});
    // A linked student needs three IDs: refused before anything is written.
    S().Add.push();
    dialog().Input.setCell(0, InputCol::Value, QStringLiteral("Eve"));
    dialog().Input.setCell(1, InputCol::Value, QStringLiteral("Park"));
    dialog().Input.setCell(2, InputCol::Value, QStringLiteral("10"));
    chooseCategory(ref(QStringLiteral("Oboe")));
    dialog().Schools.setListIndex(0);
    dialogs().answer(QStringLiteral("There are not enough student IDs left"));
    dialog().AddClose.push();
    EXPECT_EQ(roster().rowCount(), 1);
    EXPECT_TRUE(dialogOpen());
    // A plain one still fits: 9999 is the last.
    chooseCategory(ref(QStringLiteral("Flute")));
    dialog().AddClose.push();
    EXPECT_EQ(roster().cell(1, StudentCol::ID), QStringLiteral("9999"));
    dialogs().answer(QStringLiteral("There are not enough student IDs left"));
    addStudent(QStringLiteral("Zed"), QStringLiteral("Last"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    EXPECT_EQ(roster().rowCount(), 2);
}

TEST_F(AddRecordTest, FindJudgeNumberByCategoryName)
{
    ListBox& cat = ::Setup().Category;
    roster().addRow({QStringLiteral("1001"), QString(), QString(), QStringLiteral("Flute")});
    roster().addRow({QStringLiteral("1002"), QString(), QString(), QStringLiteral("17-flute")});
    roster().addRow({QStringLiteral("1003"), QString(), QString(), QStringLiteral("40-Alto-Sax")});
    roster().addRow({QStringLiteral("1004"), QString(), QString(), QStringLiteral("03-Harmonica")});
    for (int r : {20, 21}) {
        cat.setCell(r, 2, QStringLiteral("Alto-Sax"));
        cat.setCellCheck(r, CategoryCol::Active, true);
    }
    cat.setCell(20, 0, QStringLiteral("7"));
    cat.setCell(21, 0, QStringLiteral("9"));
    S().Add.push();
    EXPECT_EQ(dialog().FindJudgeNumber(0), QStringLiteral("04"));
    EXPECT_EQ(dialog().FindJudgeNumber(1), QStringLiteral("04"));
    // Only the first hyphen separates; the upper of two rows of one name answers.
    EXPECT_EQ(dialog().FindJudgeNumber(2), QStringLiteral("07"));
    dialogs().answer(QStringLiteral("Error: No match was found."));
    EXPECT_EQ(dialog().FindJudgeNumber(3), QString());
    // A category that is not active, or that has no room, gives none either: never "00".
    cat.setCellCheck(20, CategoryCol::Active, false);
    EXPECT_EQ(dialog().FindJudgeNumber(2), QStringLiteral("09"));
    cat.setCell(21, 0, QString());
    dialogs().answer(QStringLiteral("1003: \"40-Alto-Sax\" (it has no judge room)"));
    EXPECT_EQ(dialog().FindJudgeNumber(2), QString());
    cat.setCellCheck(21, CategoryCol::Active, false);
    cat.setCell(21, 0, QStringLiteral("9"));
    dialogs().answer(QStringLiteral("1003: \"40-Alto-Sax\" (it is not active)"));
    EXPECT_EQ(dialog().FindJudgeNumber(2), QString());
}

// The organiser unticks the category of a student being typed in: the student gets no room,
// slot or time, and is named, where the unticked category's empty JDG# made room "00" before.
TEST_F(AddRecordTest, ACategoryMadeInactiveWhileTheFormIsOpenGivesNoRoom)
{
    S().Add.push();
    dialog().Input.setCell(0, InputCol::Value, QStringLiteral("Ann"));
    dialog().Input.setCell(1, InputCol::Value, QStringLiteral("Lee"));
    dialog().Input.setCell(2, InputCol::Value, QStringLiteral("10"));
    chooseCategory(ref(QStringLiteral("Flute")));
    dialog().Schools.setListIndex(0);
    ::Setup().Category.setCellCheck(3, CategoryCol::Active, false);
    ::Setup().Category.CellAction(3, CategoryCol::Active);
    ASSERT_EQ(::Setup().Category.cell(3, CategoryCol::JudgeRoom), QString());
    dialogs().answer(QStringLiteral("Ann Lee, "));
    dialog().AddClose.push();
    dialogs_->verify();
    ASSERT_EQ(roster().rowCount(), 1);
    EXPECT_EQ(cells(0).mid(7), QStringList({"", "", ""}));
    EXPECT_TRUE(dialogs().messages.value(0).startsWith(QStringLiteral("Error: No match was found.")));
    EXPECT_TRUE(dialogs().messages.value(0).contains(QStringLiteral("(it is not active)")));
}

TEST_F(AddRecordTest, ACategoryThatLostItsNameLeavesNoSlot)
{
    S().Add.push();
    dialog().Input.setCell(0, InputCol::Value, QStringLiteral("Ann"));
    dialog().Input.setCell(1, InputCol::Value, QStringLiteral("Lee"));
    dialog().Input.setCell(2, InputCol::Value, QStringLiteral("10"));
    chooseCategory(ref(QStringLiteral("Flute")));
    dialog().Schools.setListIndex(0);
    // The set-up changed while the dialog was open.
    ::Setup().Category.setCell(3, 2, QStringLiteral("Piccolo"));
    dialogs().answer(QStringLiteral("Error: No match was found."));
    dialog().AddClose.push();
    ASSERT_EQ(roster().rowCount(), 1);
    EXPECT_EQ(cells(0).mid(7), QStringList({"", "", ""}));
}

} // namespace
