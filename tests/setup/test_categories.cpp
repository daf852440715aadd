// The Grouping and Categories pages as the organiser uses them: groups, the event name, the
// category table and its cells, the checks of the table, and rescheduling the roster.

#include "app/App.h"
#include "platform/Keys.h"
#include "platform/ListBox.h"
#include "judging/JudgeWindow.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"
#include "support/WizardSteps.h"

#include <QImage>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QPainter>
#include <QTest>

namespace {

class SetupPagesTest : public AppTest {
protected:
    SetupWindow& S() { return ::Setup(); }
    ListBox& cat() { return S().Category; }

    // Typing into a cell being edited: every keystroke lands in the cell.
    static void type(ListBox& l, int r, int c, const QString& text)
    {
        l.setData(l.index(r, c), text, Qt::EditRole);
    }
    // Typing a value and committing it (Return, or leaving the cell).
    static void commit(ListBox& l, int r, int c, const QString& text)
    {
        type(l, r, c, text);
        if (l.CellAction) l.CellAction(r, c);
    }
    // A click on a check box cell.
    static void toggle(ListBox& l, int r, int c)
    {
        l.setData(l.index(r, c), l.cellCheck(r, c) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    bool click(int r, int c) { return cat().CellClick(r, c, 5, 5); }
    // Leaves the Grouping page; the page's backup is no concern of these tests.
    void leaveGrouping()
    {
        App().AutoSave = false;
        S().Next2.push();
        ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Categories);
    }
    // Names every group still empty and leaves the Grouping page, so that the category table
    // has a seat column for each group.
    void leaveGroupingWithNames()
    {
        ListBox& g = S().Groups;
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.cell(r, GroupsCol::Name).isEmpty()) type(g, r, GroupsCol::Name, QStringLiteral("Group %1").arg(r));
        leaveGrouping();
    }
    int currentRow(ListBox& l) { return ListViewForTests(l)->currentIndex().row(); }
    int currentColumn(ListBox& l) { return ListViewForTests(l)->currentIndex().column(); }
    void beginJudging() { Results().rList.addRow({QStringLiteral("1 Band"), QStringLiteral("03-Flute")}); }
    int addCategory(const QString& name, bool active = false)
    {
        S().AddACategory.push();
        const int r = cat().lastIndex();
        commit(cat(), r, 2, name);
        if (active) cat().setCellCheck(r, CategoryCol::Active, true);
        return r;
    }
    static void addStudent(const QString& id, const QString& ref)
    {
        Students().StudentList.addRow({id, QStringLiteral("Ann"), QStringLiteral("Lee"), ref,
                                       QStringLiteral("North"), QStringLiteral("10"), QString(),
                                       QStringLiteral("9:00a"), QStringLiteral("000"), QStringLiteral("01")});
    }
    static QStringList rosterIds()
    {
        QStringList ids;
        const ListBox& l = Students().StudentList;
        for (int r = 0; r < l.rowCount(); ++r) ids << l.cell(r, 0);
        return ids;
    }
};

// --- Groups ----------------------------------------------------------------------------------

TEST_F(SetupPagesTest, GroupsAreAddedAndRemovedAtTheBottomWithTheirLabels)
{
    ListBox& g = S().Groups;
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.cell(0, 0), QStringLiteral("Event Name:"));
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("Top Group:"));

    // Two rows are the minimum: the button does nothing and says nothing.
    S().RemoveBottomGroup.push();
    EXPECT_EQ(g.rowCount(), 2);

    S().AddAGroup.push();
    S().AddAGroup.push();
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.cell(2, 0), QStringLiteral("Group 2:"));
    EXPECT_EQ(g.cell(3, 0), QStringLiteral("Group 3:"));
    type(g, 3, 1, QStringLiteral("Concert Band"));

    dialogs().answer(QStringLiteral("will be removed"), QStringLiteral("Yes"));
    S().RemoveBottomGroup.push();
    ASSERT_EQ(g.rowCount(), 3);
    S().AddAGroup.push();
    // The label follows the row, and the removed group's name is gone with it.
    EXPECT_EQ(g.cell(3, 0), QStringLiteral("Group 3:"));
    EXPECT_EQ(g.cell(3, 1), QString());
    // The new group's name is opened for typing.
    EXPECT_EQ(currentRow(g), 3);
    EXPECT_EQ(currentColumn(g), 1);

    S().RemoveBottomGroup.push();
    S().RemoveBottomGroup.push();
    S().RemoveBottomGroup.push();
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("Top Group:"));
}

// Remove Bottom Group takes nothing typed without a word: a group with a name or seat counts
// goes only after the question, whose default (Return) is No; an empty group goes at once.
TEST_F(SetupPagesTest, RemovingAGroupThatHoldsANameOrSeatsAsksFirstNoByDefault)
{
    ListBox& g = S().Groups;
    type(g, 1, 1, QStringLiteral("Honor Band"));
    S().AddAGroup.push();
    g.commitEdit();
    leaveGroupingWithNames();
    // Group 2 has no name yet but seats: 4 trumpets.
    ASSERT_GT(cat().columnCount(), CategoryCol::GroupBase + 2);
    struct Case {
        const char* what;
        QString name;
        QString seats;
    };
    const Case cases[] = {{"a name", QStringLiteral("Concert Band"), QString()},
                          {"seat counts", QString(), QStringLiteral("4-9,10")},
                          {"both", QStringLiteral("Concert Band"), QStringLiteral("4")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(g.rowCount(), 3);
        g.setCell(2, GroupsCol::Name, c.name);
        cat().setCell(12, CategoryCol::GroupBase + 2, c.seats);
        dialogs().pressReturn(QStringLiteral("will be removed"));
        S().RemoveBottomGroup.push();
        EXPECT_EQ(dialogs().pending(), 0);
        ASSERT_EQ(g.rowCount(), 3) << "Return removed the group";
        EXPECT_EQ(g.cell(2, GroupsCol::Name), c.name);
        EXPECT_EQ(cat().cell(12, CategoryCol::GroupBase + 2), c.seats);
    }
    dialogs().answer(QStringLiteral("will be removed"), QStringLiteral("Yes"));
    S().RemoveBottomGroup.push();
    EXPECT_EQ(g.rowCount(), 2);
    // An empty group goes without a question.
    cat().setCell(12, CategoryCol::GroupBase + 2, QString());
    S().AddAGroup.push();
    g.commitEdit();
    S().RemoveBottomGroup.push();
    EXPECT_EQ(g.rowCount(), 2);
}

// Every window's title names the event as committed, as the printouts do: a name being typed
// changes no title, in the set-up or elsewhere, until Return (or Tab, or a click elsewhere) ends
// its editing; Escape changes none.
TEST_F(SetupPagesTest, TitlesShowTheEventNameAsCommitted)
{
    ListBox& g = S().Groups;
    DataWindow* const others[] = {&Students(), &Results(), &Judge(), &PrintResults()};
    const QStringList prefixes = {"Students - ", "Results - ", "Judge - ", "Print Results - "};
    const auto titles = [&](const QString& name) {
        QStringList out{S().title()};
        for (DataWindow* w : others) out << w->title();
        QStringList wanted{QStringLiteral("Setup - ") + name};
        for (const QString& p : prefixes) wanted << p + name;
        return std::make_pair(out, wanted);
    };
    const auto visitEveryWindow = [&] {
        for (DataWindow* w : others) {
            w->show();
            Pump();
        }
        ShowSetupPage(SetupWindow::Grouping);
    };

    ShowSetupPage(SetupWindow::Grouping);
    TypeIntoCell(g, GroupsRow::EventName, GroupsCol::Name, QStringLiteral("Spring Honors"));
    visitEveryWindow();
    {
        const auto [shown, wanted] = titles(QStringLiteral("Spring Honors"));
        EXPECT_EQ(shown, wanted);
    }

    // Half typed and left open, every window visited.
    TypeIntoCell(g, GroupsRow::EventName, GroupsCol::Name, QStringLiteral("Winter Ga"), false);
    ASSERT_EQ(g.cell(GroupsRow::EventName, GroupsCol::Name), QStringLiteral("Winter Ga"));
    {
        const auto [shown, wanted] = titles(QStringLiteral("Spring Honors"));
        EXPECT_EQ(shown, wanted);
    }
    for (DataWindow* w : others) {
        w->show();
        Pump();
        ASSERT_NE(OpenCellEditor(g), nullptr) << w->className().toStdString();
    }
    ShowSetupPage(SetupWindow::Grouping);
    ASSERT_NE(OpenCellEditor(g), nullptr) << "setup";
    {
        const auto [shown, wanted] = titles(QStringLiteral("Spring Honors"));
        EXPECT_EQ(shown, wanted);
    }

    // Committed: every window says so at once, those behind the set-up too.
    QLineEdit* editor = OpenCellEditor(g);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("la"));
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    ASSERT_EQ(g.cell(GroupsRow::EventName, GroupsCol::Name), QStringLiteral("Winter Gala"));
    {
        const auto [shown, wanted] = titles(QStringLiteral("Winter Gala"));
        EXPECT_EQ(shown, wanted);
    }

    // Typed and taken back with Escape: nothing changed, nothing said.
    TypeIntoCell(g, GroupsRow::EventName, GroupsCol::Name, QStringLiteral("Autumn"), false);
    editor = OpenCellEditor(g);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    Pump();
    {
        const auto [shown, wanted] = titles(QStringLiteral("Winter Gala"));
        EXPECT_EQ(shown, wanted);
    }

    // A name emptied and committed titles the set-up so; a group's name touches no title.
    g.editCell(GroupsRow::EventName, GroupsCol::Name);
    Pump();
    editor = OpenCellEditor(g);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(S().title(), QStringLiteral("Setup - Winter Gala"));
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    EXPECT_EQ(S().title(), QStringLiteral("Setup - "));
    TypeIntoCell(g, GroupsRow::EventName, GroupsCol::Name, QStringLiteral("Winter Festival"));
    TypeIntoCell(g, GroupsRow::TopGroup, GroupsCol::Name, QStringLiteral("Honor Band"));
    EXPECT_EQ(S().title(), QStringLiteral("Setup - Winter Festival"));
    EXPECT_EQ(Students().title(), QStringLiteral("Students - Winter Festival"));
}

TEST_F(SetupPagesTest, TabInTheGroupsListMovesDownAndRoundToTheEventName)
{
    ListBox& g = S().Groups;
    S().AddAGroup.push();
    EXPECT_TRUE(g.CellKeyDown(0, 1, Key::Tab));
    EXPECT_EQ(currentRow(g), 1);
    EXPECT_TRUE(g.CellKeyDown(2, 1, Key::Tab));
    EXPECT_EQ(currentRow(g), 0);
    EXPECT_EQ(currentColumn(g), 1);
    // Other keys are typed as they are.
    EXPECT_FALSE(g.CellKeyDown(0, 1, 'a'));
    EXPECT_FALSE(g.CellKeyDown(0, 1, Key::Backspace));
}

TEST_F(SetupPagesTest, PastedTabsAndLineBreaksNeverReachAGroupNameOrItsHeading)
{
    ListBox& g = S().Groups;
    commit(g, 0, 1, QStringLiteral("Spring\tHonors"));
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("SpringHonors"));
    EXPECT_EQ(S().title(), QStringLiteral("Setup - SpringHonors"));
    type(g, 1, 1, QStringLiteral("Wind\tEnsemble\r\n"));
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("WindEnsemble"));
    S().AddAGroup.push();
    type(g, 2, 1, QStringLiteral("Concert\tBand"));

    leaveGrouping();
    ASSERT_EQ(cat().columnCount(), 10);
    EXPECT_EQ(cat().heading(8), QStringLiteral("WindEnsemble"));
    EXPECT_EQ(cat().heading(9), QStringLiteral("ConcertBand"));
}

// --- The category table ----------------------------------------------------------------------

TEST_F(SetupPagesTest, ANewTableHoldsTheDefaultCategoriesAndOpensOnlyTheTypedCells)
{
    ASSERT_EQ(cat().rowCount(), 34);
    EXPECT_EQ(cat().cell(0, CategoryCol::Name), QStringLiteral("Oboe"));
    EXPECT_EQ(cat().cell(5, CategoryCol::Name), QStringLiteral("Bb Sop Clarinet"));
    EXPECT_EQ(cat().cell(12, CategoryCol::Name), QStringLiteral("Trumpet"));
    EXPECT_EQ(cat().cell(17, CategoryCol::Name), QStringLiteral("Percussion"));
    EXPECT_EQ(cat().cell(25, CategoryCol::Name), QStringLiteral("1st Soprano"));
    EXPECT_EQ(cat().cell(33, CategoryCol::Name), QStringLiteral("Accompanist"));
    for (int r = 0; r < 34; ++r) {
        EXPECT_FALSE(cat().cellCheck(r, CategoryCol::Active)) << r;
        EXPECT_FALSE(cat().cellCheck(r, CategoryCol::DropHighLow)) << r;
        EXPECT_TRUE(cat().cell(r, CategoryCol::Judges).isEmpty()) << r;
        EXPECT_FALSE(cat().cellTag(r, CategoryLinkTag::Kind).isValid()) << r;
    }
    EXPECT_EQ(cat().columnType(CategoryCol::Active), ColumnType::CheckBox);
    EXPECT_EQ(cat().columnType(CategoryCol::DropHighLow), ColumnType::CheckBox);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(cat().columnSortDirection(c), 0) << c;

    const int added = addCategory(QStringLiteral("Marimba"));
    ASSERT_EQ(added, 34);
    // Group columns exist from the first page change on.
    S().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring Honors"));
    S().Groups.setCell(1, GroupsCol::Name, QStringLiteral("Band"));
    leaveGrouping();
    ASSERT_EQ(cat().columnCount(), 9);

    struct Case {
        int row, column;
        bool opens;
    } cases[] = {
        {33, 2, false}, {0, 2, false},  {34, 2, true}, {0, 4, true},  {34, 4, true}, {0, 8, true},
        {33, 8, true},  {0, 0, false}, {0, 1, false}, {0, 3, false}, {0, 5, false}, {0, 6, false},
        {0, 7, false},
    };
    for (const Case& k : cases) {
        ListViewForTests(cat())->setCurrentIndex(QModelIndex());
        EXPECT_EQ(click(k.row, k.column), k.opens) << k.row << "," << k.column;
        if (k.opens) {
            EXPECT_EQ(currentRow(cat()), k.row) << k.row << "," << k.column;
            EXPECT_EQ(currentColumn(cat()), k.column) << k.row << "," << k.column;
        }
    }
}

TEST_F(SetupPagesTest, GroupCellsOfASecondaryCategoryAdviseAndPaintGrey)
{
    S().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring Honors"));
    S().Groups.setCell(1, GroupsCol::Name, QStringLiteral("Band"));
    leaveGrouping();
    cat().setCellTag(12, CategoryLinkTag::Kind, QStringLiteral("Secondary"));
    cat().setCellTag(12, CategoryLinkTag::FirstLinked, 3);

    dialogs().answer(QStringLiteral("It is not necessary to enter group values for secondary categories."));
    EXPECT_TRUE(click(12, 8));
    // The value may still be typed.
    EXPECT_EQ(currentRow(cat()), 12);
    EXPECT_TRUE(click(3, 8));  // no message for others

    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const QRect rc(0, 0, 20, 10);
    EXPECT_TRUE(cat().CellBackgroundPaint(p, 12, 8, rc));
    EXPECT_FALSE(cat().CellBackgroundPaint(p, 12, 7, rc));
    EXPECT_FALSE(cat().CellBackgroundPaint(p, 3, 8, rc));
    EXPECT_FALSE(cat().CellBackgroundPaint(p, 40, 8, rc));  // the empty space below the rows
    p.end();
    EXPECT_EQ(img.pixelColor(10, 5), QColor(150, 150, 150));
}

TEST_F(SetupPagesTest, GroupCellsTakeCountsAndGradesOnly)
{
    for (int key : {int('0'), int('9'), int('-'), int(','), int('%'), int('\''), Key::Backspace, Key::Return, Key::Left, 200})
        EXPECT_FALSE(cat().CellKeyDown(3, 8, key)) << key;
    // The judge count takes any key at entry; the page check judges it.
    EXPECT_FALSE(cat().CellKeyDown(3, 4, 'x'));

    for (int key : {int('a'), int(' '), int('.'), int('/')}) {
        dialogs().answer(QStringLiteral("You have typed an inappropriate key."));
        EXPECT_TRUE(cat().CellKeyDown(3, 8, key)) << key;
    }
    EXPECT_EQ(dialogs().beeps, 4);
    EXPECT_EQ(dialogs().messages.last(),
              QStringLiteral("You have typed an inappropriate key.\n\nIf you're trying to include grade specifications, "
                             "indicate the count, then the grades using this format...\n\n24-9,10,11"));
}

TEST_F(SetupPagesTest, TabInTheCategoryListVisitsTheActiveCategoriesOnly)
{
    // With nothing active the list handles the Tab itself.
    EXPECT_FALSE(cat().CellKeyDown(3, 4, Key::Tab));

    cat().setCellCheck(3, CategoryCol::Active, true);
    cat().setCellCheck(12, CategoryCol::Active, true);
    EXPECT_TRUE(cat().CellKeyDown(3, 4, Key::Tab));
    EXPECT_EQ(currentRow(cat()), 12);
    EXPECT_EQ(currentColumn(cat()), 4);
    EXPECT_TRUE(cat().CellKeyDown(12, 4, Key::Tab));
    EXPECT_EQ(currentRow(cat()), 3);
    // The only active row comes back to itself.
    cat().setCellCheck(12, CategoryCol::Active, false);
    EXPECT_TRUE(cat().CellKeyDown(3, 4, Key::Tab));
    EXPECT_EQ(currentRow(cat()), 3);
}

TEST_F(SetupPagesTest, TheActiveBoxMarksTheSetChangedUntilJudgingBegins)
{
    toggle(cat(), 3, 3);
    EXPECT_TRUE(cat().cellCheck(3, CategoryCol::Active));
    EXPECT_EQ(S().Changed, 1);
    S().Changed = 0;
    toggle(cat(), 3, 3);
    EXPECT_FALSE(cat().cellCheck(3, CategoryCol::Active));
    EXPECT_EQ(S().Changed, 1);
    // The D box is not a change of the category set.
    S().Changed = 0;
    toggle(cat(), 3, 5);
    EXPECT_TRUE(cat().cellCheck(3, CategoryCol::DropHighLow));
    EXPECT_EQ(S().Changed, 0);

    cat().setCellCheck(12, CategoryCol::Active, true);
    beginJudging();
    dialogs().answer(QStringLiteral("Category changes are not allowed after judging has begun."));
    toggle(cat(), 3, 3);
    EXPECT_FALSE(cat().cellCheck(3, CategoryCol::Active));
    dialogs().answer(QStringLiteral("Category changes are not allowed after judging has begun."));
    toggle(cat(), 12, 3);
    EXPECT_TRUE(cat().cellCheck(12, CategoryCol::Active));
    EXPECT_EQ(S().Changed, 0);
    EXPECT_EQ(dialogs().beeps, 2);
    // D stays free.
    toggle(cat(), 3, 5);
    EXPECT_FALSE(cat().cellCheck(3, CategoryCol::DropHighLow));
}

// A judge room number stands only beside a category that has a room: an active category that
// is no secondary one. A category unticked or linked as a secondary loses its number at once,
// not only at the next page change, and never gets one back while it stays so.
TEST_F(SetupPagesTest, InactiveAndSecondaryCategoriesShowNoJudgeRoom)
{
    S().AddAGroup.push();
    S().TabPanel1_Change();  // the accepted page change of the Grouping page shown: group columns
    FillWizardCategories({{0, "1", false, "", ""}, {3, "1", false, "", ""}, {12, "1", false, "", ""}, {17, "", false, "", ""}});
    S().TabPanel1_Change();
    auto rooms = [this] {
        QStringList out;
        for (int r : {0, 3, 12, 17}) out << cat().cell(r, CategoryCol::JudgeRoom);
        return out;
    };
    ASSERT_EQ(rooms(), QStringList({"1", "2", "3", "4"}));

    toggle(cat(), 0, CategoryCol::Active);  // Oboe unticked
    EXPECT_EQ(rooms(), QStringList({"", "2", "3", "4"}));
    LinkWizardCategories(dialogs(), 17, {QStringLiteral("Trumpet")});
    ASSERT_EQ(ListModel::tagText(cat().cellTag(12, CategoryLinkTag::Kind)), QStringLiteral("Secondary"));
    EXPECT_EQ(rooms(), QStringList({"", "2", "", "4"}));

    S().TabPanel1_Change();
    EXPECT_EQ(rooms(), QStringList({"", "1", "", "2"}));
    for (int r = 0; r < cat().rowCount(); ++r)
        if (r != 3 && r != 17) EXPECT_EQ(cat().cell(r, CategoryCol::JudgeRoom), QString()) << r;
}

TEST_F(SetupPagesTest, CategoriesAreAddedAndRemovedBelowTheDefaults)
{
    S().RemoveBottomCategory.push();
    EXPECT_EQ(cat().rowCount(), 34);

    S().AddACategory.push();
    ASSERT_EQ(cat().rowCount(), 35);
    EXPECT_EQ(cat().cell(34, CategoryCol::Name), QString());
    EXPECT_FALSE(cat().cellCheck(34, CategoryCol::Active));
    EXPECT_EQ(currentRow(cat()), 34);
    EXPECT_EQ(currentColumn(cat()), 2);
    commit(cat(), 34, 2, QStringLiteral("Marimba"));
    EXPECT_EQ(cat().cell(34, CategoryCol::Name), QStringLiteral("Marimba"));

    // An inactive category goes quietly.
    S().RemoveBottomCategory.push();
    EXPECT_EQ(cat().rowCount(), 34);
    EXPECT_EQ(S().Changed, 0);

    // An active one has a room: the rooms are rebuilt at the next page change.
    addCategory(QStringLiteral("Marimba"), true);
    S().RemoveBottomCategory.push();
    EXPECT_EQ(cat().rowCount(), 34);
    EXPECT_EQ(S().Changed, 1);
}

TEST_F(SetupPagesTest, RemovingALinkedCategoryIsRefusedUntilTheLinksAreCleared)
{
    const int tymp = addCategory(QStringLiteral("Tympani"), true);
    const int snare = addCategory(QStringLiteral("Snare"), true);
    // The bottom row carries a link.
    cat().setCellTag(17, CategoryLinkTag::Kind, QStringLiteral("Primary"));
    cat().setCellTag(17, CategoryLinkTag::FirstLinked, tymp);
    cat().setCellTag(17, 2, snare);
    cat().setCellTag(tymp, CategoryLinkTag::Kind, QStringLiteral("Secondary"));
    cat().setCellTag(tymp, CategoryLinkTag::FirstLinked, 17);
    cat().setCellTag(snare, CategoryLinkTag::Kind, QStringLiteral("Secondary"));
    cat().setCellTag(snare, CategoryLinkTag::FirstLinked, 17);
    dialogs().answer(QStringLiteral("Clear Links first"));
    S().RemoveBottomCategory.push();
    EXPECT_EQ(cat().rowCount(), 36);
    EXPECT_EQ(dialogs().messages.last(),
              QStringLiteral("The category \"Snare\" is linked to other categories and cannot be removed. Clear "
                             "Links first."));

    // A row named by another row's link, even without a tag of its own.
    cat().setCellTag(snare, CategoryLinkTag::Kind, QVariant());
    cat().setCellTag(snare, CategoryLinkTag::FirstLinked, QVariant());
    dialogs().answer(QStringLiteral("Clear Links first"));
    S().RemoveBottomCategory.push();
    EXPECT_EQ(cat().rowCount(), 36);
    EXPECT_EQ(S().Changed, 0);

    dialogs().answer(QStringLiteral("remove all category links"), QStringLiteral("Yes"));
    S().ClearLinks.push();
    S().RemoveBottomCategory.push();
    EXPECT_EQ(cat().rowCount(), 35);
}

TEST_F(SetupPagesTest, AfterJudgingBeganOnlyInactiveCategoriesCanBeRemoved)
{
    addCategory(QStringLiteral("Marimba"), true);
    addCategory(QStringLiteral("Vibes"));
    beginJudging();
    S().RemoveBottomCategory.push();
    EXPECT_EQ(cat().rowCount(), 35);
    dialogs().answer(QStringLiteral("is not allowed after judging has begun."));
    S().RemoveBottomCategory.push();
    EXPECT_EQ(cat().rowCount(), 35);
    EXPECT_EQ(cat().cell(34, CategoryCol::Name), QStringLiteral("Marimba"));
    EXPECT_EQ(S().Changed, 0);
}

TEST_F(SetupPagesTest, ACategoryWithRegisteredStudentsKeepsItsName)
{
    const int marimba = addCategory(QStringLiteral("Marimba"), true);
    addStudent(QStringLiteral("1001"), QStringLiteral("34-Marimba"));

    click(marimba, 2);
    type(cat(), marimba, 2, QStringLiteral("Xylo"));
    type(cat(), marimba, 2, QStringLiteral("Xylophone"));
    dialogs().answer(QStringLiteral("Students are registered in the category \"Marimba\""));
    if (cat().CellAction) cat().CellAction(marimba, 2);
    EXPECT_EQ(cat().cell(marimba, CategoryCol::Name), QStringLiteral("Marimba"));
    EXPECT_EQ(Students().StudentList.cell(0, 3), QStringLiteral("34-Marimba"));

    // A change of letter case names the same category: accepted.
    click(marimba, 2);
    commit(cat(), marimba, 2, QStringLiteral("MARIMBA"));
    EXPECT_EQ(cat().cell(marimba, CategoryCol::Name), QStringLiteral("MARIMBA"));

    // A default category reached by Tab, with a student whose reference has a one-digit number.
    cat().setCellCheck(3, CategoryCol::Active, true);
    addStudent(QStringLiteral("1002"), QStringLiteral("3-Flute"));
    ASSERT_TRUE(cat().CellKeyDown(marimba, 2, Key::Tab));
    ASSERT_EQ(currentRow(cat()), 3);
    dialogs().answer(QStringLiteral("Students are registered in the category \"Flute\""));
    commit(cat(), 3, 2, QStringLiteral("Piccolo"));
    EXPECT_EQ(cat().cell(3, CategoryCol::Name), QStringLiteral("Flute"));

    // Without students a category is renamed freely.
    const int vibes = addCategory(QStringLiteral("Vibes"), true);
    click(vibes, 2);
    commit(cat(), vibes, 2, QStringLiteral("Vibraphone"));
    EXPECT_EQ(cat().cell(vibes, CategoryCol::Name), QStringLiteral("Vibraphone"));
}

// The Categories page shown, its names typed into the list's own editor key by key.
class CategoryNameTypingTest : public SetupPagesTest {
protected:
    void SetUp() override
    {
        SetupPagesTest::SetUp();
        S().show();
        S().goToPage(SetupWindow::Categories);
        QApplication::setActiveWindow(S().window());
        Pump();
    }
    QLineEdit* editor()
    {
        for (QLineEdit* e : ListViewForTests(cat())->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    // The open name cell's text replaced with `name`, typed, and Return.
    void typeIntoTheOpenName(const QString& name)
    {
        ASSERT_TRUE(PumpUntil([&] { return editor() != nullptr; }));
        QLineEdit* e = editor();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, name);
        QTest::keyClick(e, Qt::Key_Return);
        Pump();
    }
    // Add A Category, and its name typed.
    int addTyped(const QString& name)
    {
        S().AddACategory.push();
        const int row = cat().lastIndex();
        typeIntoTheOpenName(name);
        return row;
    }
    // A click on a name cell, and the name typed over it.
    void renameTyped(int row, const QString& name)
    {
        QTableView* view = ListViewForTests(cat());
        view->scrollTo(cat().index(row, CategoryCol::Name));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(cat().index(row, CategoryCol::Name)).center());
        typeIntoTheOpenName(name);
    }
};

// A name that would read as two categories is refused as it is typed, with the reason, whether it
// is another row's reference ("12-Trumpet") or makes another row's name this row's reference; the
// students of the category it would have taken stay there.
TEST_F(CategoryNameTypingTest, ANameThatWouldReadAsTwoCategoriesIsRefusedAsTyped)
{
    cat().setCellCheck(12, CategoryCol::Active, true);
    addStudent(QStringLiteral("1001"), QStringLiteral("12-Trumpet"));
    Students().UpdateRegAudCounts();
    ASSERT_EQ(cat().cell(12, CategoryCol::Registered), QStringLiteral("1"));

    const QString reads = QStringLiteral(" would read as two categories, ");
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {
        {"12-Trumpet", "The name \"12-Trumpet\" cannot be used: \"12-Trumpet\" would read as two categories, "
                       "12-Trumpet and Trumpet, since Trumpet is row 12"},
        {"012-trumpet ", "\"012-trumpet\" would read as two categories, 012-trumpet and Trumpet"},
        {"3-Flute", "\"3-Flute\" would read as two categories, 3-Flute and Flute, since Flute is row 3"},
    };
    for (const auto& c : refused) {
        dialogs().answer(QString::fromUtf8(c.message));
        const int row = addTyped(QString::fromUtf8(c.typed));
        EXPECT_EQ(dialogs().pending(), 0) << c.typed;
        EXPECT_EQ(cat().cell(row, CategoryCol::Name), QString()) << c.typed;
        EXPECT_EQ(cat().cell(12, CategoryCol::Registered), QStringLiteral("1")) << c.typed;
        S().RemoveBottomCategory.push();
    }

    // "2-Part Choir" is no reference while row 2 is Bassoon, and "Part Choir" added after it
    // takes none of its students.
    const int choir = addTyped(QStringLiteral("2-Part Choir"));
    EXPECT_EQ(cat().cell(choir, CategoryCol::Name), QStringLiteral("2-Part Choir"));
    const int part = addTyped(QStringLiteral("Part Choir"));
    EXPECT_EQ(cat().cell(part, CategoryCol::Name), QStringLiteral("Part Choir"));

    // From the other side: a row named like the reference of the row typed in. Row `later` is
    // named "<part>-Marimba"; renaming row `part` to Marimba would make that name its reference.
    const QString marimbaRef = QString::number(part) + QStringLiteral("-Marimba");
    const int later = addTyped(marimbaRef);
    ASSERT_EQ(cat().cell(later, CategoryCol::Name), marimbaRef);
    dialogs().answer(QStringLiteral("The name \"marimba\" cannot be used: \"") + marimbaRef + QLatin1Char('"') + reads +
                     marimbaRef + QStringLiteral(" and marimba, since marimba is row ") + QString::number(part));
    renameTyped(part, QStringLiteral("marimba"));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(cat().cell(part, CategoryCol::Name), QStringLiteral("Part Choir"));
}

// Once judging has begun, a name that would take a student from where he is (here a student held
// under a name no category had) is refused; one that moves nobody is taken. Before judging the
// same name is taken and Reg counts the student under it at once.
TEST_F(CategoryNameTypingTest, AfterJudgingBeganANameThatMovesAStudentIsRefused)
{
    addStudent(QStringLiteral("1001"), QStringLiteral("Clarnet"));
    const int before = addTyped(QStringLiteral("Clarnet"));
    EXPECT_EQ(cat().cell(before, CategoryCol::Name), QStringLiteral("Clarnet"));
    EXPECT_EQ(cat().cell(before, CategoryCol::Registered), QStringLiteral("1"));
    S().RemoveBottomCategory.push();

    beginJudging();
    dialogs().answer(QStringLiteral("The name \"Clarnet\" would move 1 student to another category. Category "
                                    "changes are not allowed after judging has begun."));
    const int after = addTyped(QStringLiteral("Clarnet"));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(cat().cell(after, CategoryCol::Name), QString());
    EXPECT_EQ(cat().cell(after, CategoryCol::Registered), QString());

    // A rename that would give the waiting student a category is refused as well.
    renameTyped(after, QStringLiteral("Marimba"));
    ASSERT_EQ(cat().cell(after, CategoryCol::Name), QStringLiteral("Marimba"));
    dialogs().answer(QStringLiteral("would move 1 student to another category."));
    renameTyped(after, QStringLiteral("clarnet"));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(cat().cell(after, CategoryCol::Name), QStringLiteral("Marimba"));
}

// Cards of a linked category hidden from the roster (Hide Secondaries, Hide Primaries) are
// cards all the same: the station and the reschedule find them by their category's name.
TEST_F(SetupPagesTest, ACategoryWithHiddenCardsKeepsItsName)
{
    const int snare = addCategory(QStringLiteral("Snare"), true);
    const int timpani = addCategory(QStringLiteral("Timpani"), true);
    Links().FollowRosterColumns();
    Links().Secondary.addRow({QStringLiteral("1002"), QStringLiteral("Wes"), QStringLiteral("Ng"), QStringLiteral("34-Snare")});
    Links().Primary.addRow({QStringLiteral("1003"), QStringLiteral("Ida"), QStringLiteral("Roe"), QStringLiteral("35-Timpani")});
    ASSERT_EQ(Students().StudentList.rowCount(), 0);

    for (const auto& [row, name] : {std::pair{snare, QStringLiteral("Snare")}, std::pair{timpani, QStringLiteral("Timpani")}}) {
        click(row, 2);
        dialogs().answer(QStringLiteral("Students are registered in the category \"") + name + QLatin1Char('"'));
        commit(cat(), row, 2, QStringLiteral("Drum"));
        EXPECT_EQ(cat().cell(row, CategoryCol::Name), name);
    }
}

// --- Checks of the table ---------------------------------------------------------------------

TEST_F(SetupPagesTest, CheckCategoriesRefusesRepeatedAndBlankNamesAndANoActiveTable)
{
    const QString same = QStringLiteral("There may be no identical categories. Please correct.");
    const QString blank = QStringLiteral("Blank categories are not allowed. Please correct.");
    const QString none = QStringLiteral("Please click the Active (A) column for those categories that will be used "
                                        "in the audition. You must select at least one.");
    struct Case {
        const char* what;
        QStringList extra;   // names of rows added after the defaults
        int active;          // row whose box is ticked, -1 for none
        QString message;     // empty: accepted
    } cases[] = {
        {"one active", {}, 3, QString()},
        {"nothing active", {}, -1, none},
        {"letter case only", {"marimba", "MARIMBA"}, 3, same},
        {"a repeated default", {"Trumpet"}, 3, same},
        {"a trailing blank makes a different name", {"Flute "}, 3, QString()},
        {"one blank name", {""}, 3, blank},
        {"two blank names are identical first", {"", ""}, 3, same},
        {"a blank name before no active box", {""}, -1, blank},
        {"the active box of an added row counts", {"Marimba"}, 34, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        while (cat().rowCount() > 34) cat().removeRow(cat().lastIndex());
        for (int r = 0; r < 34; ++r) cat().setCellCheck(r, CategoryCol::Active, false);
        for (const QString& n : k.extra) cat().addRow({QString(), QString(), n});
        if (k.active >= 0) cat().setCellCheck(k.active, CategoryCol::Active, true);
        const int shown = int(dialogs().messages.size());
        if (!k.message.isEmpty()) dialogs().answer(k.message);
        EXPECT_EQ(S().CheckCategories2(), !k.message.isEmpty());
        EXPECT_EQ(int(dialogs().messages.size()), shown + (k.message.isEmpty() ? 0 : 1));
        if (!k.message.isEmpty()) EXPECT_EQ(dialogs().messages.last(), k.message);
    }
}

// Apply to Schedule over students of every kind of category reference: nobody leaves the
// roster; a student whose category name is an active category's takes that category's own
// reference (so that Reg and Cnt count him) and its room; one whose category gives no room
// stays unplaced and is named, all in one message.
TEST_F(SetupPagesTest, RescheduleKeepsEveryStudentAndGivesTheActiveCategorysReference)
{
    cat().setCellCheck(3, CategoryCol::Active, true);   // Flute
    cat().setCellCheck(7, CategoryCol::Active, true);   // Bass Clarinet
    cat().setCellCheck(13, CategoryCol::Active, true);  // French Horn
    const int eb = addCategory(QStringLiteral("Eb-Contra"), true);
    ASSERT_EQ(eb, 34);
    const int rooms[][2] = {{3, 1}, {7, 2}, {13, 3}, {34, 4}};
    for (const auto& [row, room] : rooms) {
        cat().setCell(row, CategoryCol::JudgeRoom, QString::number(room));
        S().Schedule.addRow({S().categoryReference(row), QString(), QStringLiteral("5"), QStringLiteral("9:00a")});
    }
    S().jc = 4;
    struct Case {
        const char* id;
        const char* reference;
        const char* holds;  // the category afterwards
        const char* room;   // empty: named as having none
    } cases[] = {
        {"1001", "03-Flute", "03-Flute", "01"},
        {"1002", "3-Flute", "3-Flute", "01"},
        {"1003", "3-FLUTE", "3-FLUTE", "01"},
        {"1004", "7-Bass Clarinet", "7-Bass Clarinet", "02"},
        {"1005", "13-French Horn", "13-French Horn", "03"},
        {"1006", "12-Trumpet", "12-Trumpet", ""},
        {"1007", "40-Nothing", "40-Nothing", ""},
        {"1008", "00-Oboe", "00-Oboe", ""},
        {"1009", "34-Eb-Contra", "34-Eb-Contra", "04"},
        {"1010", "", "", ""},
        {"1011", "Flute", "03-Flute", "01"},
        {"1012", " Flute", "03-Flute", "01"},
        {"1013", "07-Flute", "03-Flute", "01"},
        {"1014", "bass clarinet", "07-Bass Clarinet", "02"},
    };
    QStringList unplaced;
    for (const Case& k : cases) {
        addStudent(QString::fromLatin1(k.id), QString::fromLatin1(k.reference));
        if (!*k.room) unplaced << QString::fromLatin1(k.id);
    }
    dialogs().answer(QStringLiteral("Error: No match was found."));
    S().ApplyToSchedule.push();

    const ListBox& l = Students().StudentList;
    ASSERT_EQ(l.rowCount(), int(std::size(cases)));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        int r = 0;
        while (r < l.rowCount() && l.cell(r, StudentCol::ID) != QLatin1String(k.id)) ++r;
        ASSERT_LT(r, l.rowCount());
        EXPECT_EQ(l.cell(r, StudentCol::Category), QString::fromLatin1(k.holds));
        EXPECT_EQ(l.cell(r, StudentCol::Jdg), QString::fromLatin1(k.room));
    }
    // The one message names every student left without a room, and only those.
    const QString told = dialogs().messages.last();
    EXPECT_TRUE(told.contains(QStringLiteral("These %1 students have no judge room").arg(unplaced.size())))
        << told.toStdString();
    for (const Case& k : cases)
        EXPECT_EQ(told.contains(QLatin1String(k.id) + QStringLiteral(" Ann Lee")), !*k.room) << k.id;
    // Flute counts its six, Bass Clarinet its two, in Reg and in their rooms' Cnt.
    EXPECT_EQ(cat().cell(3, CategoryCol::Registered), QStringLiteral("6"));
    EXPECT_EQ(cat().cell(7, CategoryCol::Registered), QStringLiteral("2"));
    EXPECT_EQ(S().Schedule.cell(0, ScheduleCol::Count), QStringLiteral("6"));
    EXPECT_EQ(S().Schedule.cell(1, ScheduleCol::Count), QStringLiteral("2"));
    // Done has nothing left to reschedule: the unplaced students are where the set-up puts them.
    EXPECT_EQ(S().StudentsOutOfStep(), 0);
    EXPECT_FALSE(S().MustReschedule.value());
}

// --- Rescheduling ----------------------------------------------------------------------------

class SetupRescheduleTest : public SetupPagesTest {
protected:
    void SetUp() override
    {
        SetupPagesTest::SetUp();
        cat().setCellCheck(3, CategoryCol::Active, true);   // Flute
        cat().setCellCheck(17, CategoryCol::Active, true);  // Percussion, a primary
        cat().setCellCheck(18, CategoryCol::Active, true);  // Violin, its secondary
        cat().setCell(3, CategoryCol::Registered, QStringLiteral("2"));
        cat().setCell(17, CategoryCol::Registered, QStringLiteral("1"));
        cat().setCell(3, CategoryCol::JudgeRoom, QStringLiteral("1"));
        cat().setCell(17, CategoryCol::JudgeRoom, QStringLiteral("2"));
        S().Schedule.addRow({QStringLiteral("03-Flute"), QStringLiteral("9"), QStringLiteral("5"), QStringLiteral("9:00a")});
        S().Schedule.addRow({QStringLiteral("17-Percussion"), QString(), QStringLiteral("5"), QStringLiteral("9:00a")});
        S().jc = 2;

        ListBox& l = Students().StudentList;
        addStudent(QStringLiteral("1001"), QStringLiteral("03-Flute"));
        addStudent(QStringLiteral("1002"), QStringLiteral("17-Percussion"));
        l.setCellTag(1, 0, QStringLiteral("Primary"));
        l.setCellTag(1, 1, 1);
        l.setCellTag(1, 2, QStringLiteral("1003"));
        addStudent(QStringLiteral("1003"), QStringLiteral("18-Violin"));
        l.setCellTag(2, 0, QStringLiteral("secondary"));
        l.setCellTag(2, 1, QStringLiteral("17"));
        addStudent(QStringLiteral("1004"), QStringLiteral("12-Trumpet"));
        addStudent(QStringLiteral("1005"), QStringLiteral("3-Flute"));
        l.setCellTag(4, 7, QStringLiteral("cached"));
        Students().time[1][0] = true;
        Students().time[1][1] = true;
        S().MustReschedule.setValue(true);
    }
};

TEST_F(SetupRescheduleTest, RescheduleClearsEveryStudentsPlaceAndRecountsTheRooms)
{
    dialogs().answer(QStringLiteral("Error: No match was found."));
    S().Reschedule();

    const ListBox& l = Students().StudentList;
    // The secondary record is gone, made again in the Links lists; IDs are kept, and the
    // students stand by judge room, each room's slots numbered from 000 with their times. The
    // student of an inactive category stays, at the end without room, slot or time, and is named.
    EXPECT_EQ(rosterIds(), (QStringList{"1001", "1005", "1002", "1004"}));
    const QStringList places{"9:00 AM 000 01", "9:05 AM 001 01", "9:00 AM 000 02", "  "};
    for (int r = 0; r < l.rowCount(); ++r) {
        EXPECT_EQ(l.cell(r, StudentCol::Time) + QLatin1Char(' ') + l.cell(r, StudentCol::PLc) + QLatin1Char(' ') +
                      l.cell(r, StudentCol::Jdg),
                  places.value(r))
            << r;
        for (int c = 0; c < l.columnCount(); ++c) EXPECT_FALSE(l.cellTag(r, c).isValid()) << r << "," << c;
        EXPECT_EQ(l.cell(r, StudentCol::FirstName), QStringLiteral("Ann"));
    }
    EXPECT_EQ(l.cell(1, StudentCol::Category), QStringLiteral("3-Flute"));
    // Every slot is free for the new schedule.
    ASSERT_EQ(Students().time.size(), 3u);
    for (const auto& room : Students().time)
        for (bool taken : room) EXPECT_FALSE(taken);
    // The rooms' counts follow the registrations.
    EXPECT_EQ(S().Schedule.cell(0, ScheduleCol::Count), QStringLiteral("2"));
    EXPECT_EQ(S().Schedule.cell(1, ScheduleCol::Count), QStringLiteral("1"));
    EXPECT_FALSE(S().MustReschedule.value());
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().messages[0].startsWith(QStringLiteral("Error: No match was found.")));
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("1004 Ann Lee, North: \"12-Trumpet\" (it is not active)")));
}

TEST_F(SetupRescheduleTest, RescheduleOfAnEmptyRosterOnlyRecountsAndClearsTheFlag)
{
    Students().StudentList.deleteAllRows();
    S().Reschedule();
    EXPECT_EQ(Students().StudentList.rowCount(), 0);
    EXPECT_EQ(S().Schedule.cell(0, ScheduleCol::Count), QStringLiteral("0"));
    EXPECT_FALSE(S().MustReschedule.value());
}

TEST_F(SetupRescheduleTest, RescheduleIsRefusedOnceJudgingHasBegun)
{
    beginJudging();
    dialogs().answer(QStringLiteral("Rescheduling the students is not allowed after judging has begun."));
    S().Reschedule();
    EXPECT_EQ(Students().StudentList.rowCount(), 5);
    EXPECT_EQ(Students().StudentList.cell(0, 7), QStringLiteral("9:00a"));
    EXPECT_EQ(Students().StudentList.cellTag(2, 0).toString(), QStringLiteral("secondary"));
    EXPECT_TRUE(S().MustReschedule.value());
}

} // namespace
