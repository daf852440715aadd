// Linked records made in bulk and copied between lists, and the Links window.

#include "support/RosterFixture.h"

#include "app/App.h"
#include "setup/CompanionFileWindow.h"

namespace {

class LinksTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        buildEvent();
    }
    void plain(const QString& id, const QString& category)
    {
        roster().addRow({id, QStringLiteral("F") + id, QStringLiteral("L"), category, QStringLiteral("School 001"),
                         QStringLiteral("10"), QString(), QStringLiteral("8:00 AM"), QStringLiteral("000"),
                         QStringLiteral("01")});
    }
};

TEST_F(LinksTest, OnlyARecordOfAPrimaryCategoryIsLinked)
{
    plain(QStringLiteral("1001"), QStringLiteral("04-Card 04"));    // a secondary category
    plain(QStringLiteral("1002"), QStringLiteral("77-Gone"));       // no such row
    plain(QStringLiteral("1003"), QStringLiteral("Oboe"));          // no number
    plain(QStringLiteral("1004"), ref(QStringLiteral("Flute")));    // no links
    for (int r = 0; r < 4; ++r) AddRecord().HandleLinks(r);
    AddRecord().close();
    EXPECT_EQ(roster().rowCount(), 4);
    EXPECT_EQ(primaries().rowCount(), 0);
    EXPECT_EQ(secondaries().rowCount(), 0);
    // Nothing linked: the Links lists keep their one column.
    EXPECT_EQ(primaries().columnCount(), 1);
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(LinksTest, RebuildingEveryGroupWithPrimariesHidden)
{
    const QString oboe = ref(QStringLiteral("Oboe"));
    const QString flute = ref(QStringLiteral("Flute"));
    plain(QStringLiteral("1001"), flute);
    plain(QStringLiteral("1002"), oboe);
    plain(QStringLiteral("1003"), oboe);
    plain(QStringLiteral("1004"), flute);
    plain(QStringLiteral("1005"), flute);
    S().PrimariesShowing.setValue(false);
    AddRecordWindow& d = AddRecord();
    d.hide();
    d.HandleAllLinks();
    d.close();
    // Both linked students leave the roster; their secondaries follow at its end, with IDs in
    // the roster order of their primaries.
    QStringList ids;
    for (int r = 0; r < roster().rowCount(); ++r) ids << roster().cell(r, StudentCol::ID);
    EXPECT_EQ(ids, QStringList({"1001", "1004", "1005", "1006", "1007", "1008", "1009"}));
    EXPECT_EQ(LinkedIds(primaries(), 0), QStringList({"1006", "1007"}));
    EXPECT_EQ(LinkedIds(primaries(), 1), QStringList({"1008", "1009"}));
    EXPECT_TRUE(RecordKind(roster(), 0).isEmpty());
    EXPECT_TRUE(LinksAreConsistent());

    // A rebuild starts from nothing: the old master copies go first.
    S().PrimariesShowing.setValue(true);
    roster().deleteAllRows();
    plain(QStringLiteral("1002"), oboe);
    AddRecord().HandleAllLinks();
    EXPECT_EQ(primaries().rowCount(), 1);
    EXPECT_EQ(secondaries().rowCount(), 2);
    EXPECT_EQ(LinkedIds(roster(), 0), QStringList({"1003", "1004"}));
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(LinksTest, MoveRecordCopiesTheDestinationsColumns)
{
    plain(QStringLiteral("1001"), ref(QStringLiteral("Flute")));
    roster().setCellTag(0, 2, QStringLiteral("tag"));
    // Into a narrower list: only its columns.
    ListBox narrow;
    narrow.setColumnCount(3);
    narrow.addRow({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    S().MoveRecord(roster(), 0, narrow, 0);
    EXPECT_EQ(narrow.cell(0, 1), QStringLiteral("F1001"));
    EXPECT_EQ(ListModel::tagText(narrow.cellTag(0, 2)), QStringLiteral("tag"));
    // From a narrower list: the columns it lacks arrive empty, text and tag.
    roster().setColumnCount(12);
    roster().setCell(0, 11, QStringLiteral("stale"));
    roster().setCellTag(0, 11, QStringLiteral("stale"));
    S().MoveRecord(narrow, 0, roster(), 0);
    EXPECT_EQ(roster().cell(0, 0), QStringLiteral("1001"));
    EXPECT_TRUE(roster().cell(0, 5).isEmpty());
    EXPECT_TRUE(roster().cell(0, 11).isEmpty());
    EXPECT_FALSE(roster().cellTag(0, 11).isValid());
}

TEST_F(LinksTest, TheLinksListsWidenWithTheRoster)
{
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    ASSERT_EQ(primaries().columnCount(), 10);
    CompanionFileWindow& c = CompanionFile();
    c.StudentInput.addRow({QStringLiteral("1"), QStringLiteral("Teacher")});
    c.StudentInput.addRow({QStringLiteral("2"), QStringLiteral("Instrument")});
    c.AddColumns();
    EXPECT_EQ(roster().columnCount(), 12);
    EXPECT_EQ(primaries().columnCount(), 12);
    EXPECT_EQ(secondaries().columnCount(), 12);
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(LinksTest, TheLinksWindowFromTheViewMenu)
{
    addStudent(QStringLiteral("Eve"), QStringLiteral("Park"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    primaries().setColumnWidths(QStringLiteral("5,5,5,5,5,5,5,5,5,5,"));
    App().dispatchCommand(QStringLiteral("ViewStudentLinks"));
    EXPECT_TRUE(Links().visible());
    // Shown, its lists are fitted to their contents.
    EXPECT_NE(primaries().columnWidths(), QStringLiteral("5,5,5,5,5,5,5,5,5,5,"));
    Links().Close2.push();
    EXPECT_FALSE(Links().visible());
    App().dispatchCommand(QStringLiteral("ViewStudentLinks"));
    EXPECT_FALSE(Links().close());
    EXPECT_EQ(primaries().rowCount(), 1);
}

} // namespace
