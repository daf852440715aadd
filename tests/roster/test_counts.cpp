// Registration counts recomputed from the lists: per category, per judge room, in all, and the
// auditioned counts with the statistics.

#include "support/RosterFixture.h"

#include "results/ResultsWindow.h"
#include "scoring/StatisticsWindow.h"

namespace {

// Checks that UpdateRegAudCounts rebuilds every displayed count from the list contents. The tests
// fill the roster, the link lists, the schedule or the results, call it once, and then read the
// numbers back from cells of the Setup and Statistics windows and from CountBox. Rows are mostly
// added straight to the lists, so the counts are read only after that call. The helpers flatten a
// column into one string, which lets a table row state a whole expected picture.
class CountsTest : public RosterTest {
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, so the base version runs only because it is
        // called here.
        RosterTest::SetUp();
        buildEvent();
    }
    // Returns the lists and both showing switches to a known start, since the table's cases share
    // one fixture and some of them hide a kind.
    void clear()
    {
        roster().deleteAllRows();
        primaries().deleteAllRows();
        secondaries().deleteAllRows();
        S().PrimariesShowing.setValue(true);
        S().SecondariesShowing.setValue(true);
    }
    // Adds a row with no link tags and no master copy. The category text goes in exactly as given,
    // so malformed references can be tried too.
    void plain(const QString& id, const QString& category)
    {
        roster().addRow({id, QStringLiteral("A"), QStringLiteral("B"), category, QStringLiteral("School 001"),
                         QStringLiteral("10")});
    }
    // Joins column 6 of the first six categories. A category without registrations shows an empty
    // cell, not "0", so an empty roster gives five bare bars.
    QString regs()
    {
        QStringList out;
        for (int r = 0; r < 6; ++r) out << ::Setup().Category.cell(r, 6);
        return out.join(QLatin1Char('|'));
    }
    // Takes one part per schedule row. Unlike the category cells, a room whose active categories
    // have no students shows "0".
    QString cnts()
    {
        QStringList out;
        for (int r = 0; r < ::Setup().Schedule.rowCount(); ++r) out << ::Setup().Schedule.cell(r, 1);
        return out.join(QLatin1Char('|'));
    }
};

TEST_F(CountsTest, CountsAsATableOfRosterStates)
{
    const QString oboe = ref(QStringLiteral("Oboe"));
    const QString horn = ref(QStringLiteral("English Horn"));
    const QString flute = ref(QStringLiteral("Flute"));
    const struct {
        const char* what;
        // Runs only inside the loop, after clear(), so the row numbers used in it start from an
        // empty roster.
        std::function<void()> state;
        const char* reg;   // categories 0 to 5: Oboe, English Horn, Bassoon, Flute, two cards
        const char* cnt;   // rooms 1 to 4
        const char* total;
    } cases[] = {
        {"empty roster", [] {}, "|||||", "0|0|0|0", "0"},
        {"two plain students", [&] { plain("1001", flute); plain("1002", horn); }, "|1||1||",
         "0|1|0|1", "2"},
        {"a linked student, all listed",
         [&] { addStudent(QStringLiteral("E"), QStringLiteral("P"), oboe, QStringLiteral("School 001")); }, "1||||1|1",
         "1|0|0|0", "1"},
        {"a linked student, primaries hidden",
         [&] {
             // Hiding a kind must not change any count, so the expected strings equal those of the
             // fully listed case.
             addStudent(QStringLiteral("E"), QStringLiteral("P"), oboe, QStringLiteral("School 001"));
             hideKind(kPrimaryKind);
         },
         "1||||1|1", "1|0|0|0", "1"},
        {"a linked student, both kinds hidden",
         [&] {
             addStudent(QStringLiteral("E"), QStringLiteral("P"), oboe, QStringLiteral("School 001"));
             hideKind(kPrimaryKind);
             hideKind(kSecondaryKind);
         },
         "1||||1|1", "1|0|0|0", "1"},
        {"a record tagged primary without a master copy is not counted",
         [&] {
             plain("1001", oboe);
             // The tag alone marks the record as a primary while the Primaries list stays empty:
             // no category or room counts it, yet the total is still 1.
             roster().setCellTag(0, LinkTag::Kind, kPrimaryKind);
         },
         "|||||", "0|0|0|0", "1"},
        {"a reference that names no category counts nowhere",
         [&] {
             plain("1001", QString());
             plain("1002", QStringLiteral("Kazoo"));
             plain("1003", QStringLiteral("77-Gone"));
             // Ends in a real category name, but the part before the hyphen is no number, so it
             // must not count as Flute.
             plain("1004", QStringLiteral("Bass-Flute"));
         },
         "|||||", "0|0|0|0", "4"},
        // Counted by the category's name as the completion pass reads it, never by the row
        // a number names (row 4 is a card's category).
        {"a category held as written counts under its name",
         [&] {
             plain("1001", QStringLiteral("Flute"));
             plain("1002", QStringLiteral("04-Flute"));
         },
         "|||2||", "0|0|0|2", "2"},
        {"ten in a category, unpadded",
         [&] {
             // Makes IDs 1001 to 1010, so the flute student takes 1011. Ten must read "10" beside
             // a "1" with no padding.
             for (int i = 0; i < 10; ++i) plain(QString::number(1001 + i), horn);
             plain("1011", flute);
         },
         "|10||1||", "0|10|0|1", "11"},
    };
    for (const auto& c : cases) {
        clear();
        c.state();
        S().UpdateRegAudCounts();
        EXPECT_EQ(regs(), QString::fromLatin1(c.reg)) << c.what;
        EXPECT_EQ(cnts(), QString::fromLatin1(c.cnt)) << c.what;
        EXPECT_EQ(S().CountBox.text(), QString::fromLatin1(c.total)) << c.what;
        // The tagged record without a master copy is inconsistent on purpose. Its Primaries list
        // is empty, so this condition skips it along with the unlinked cases.
        if (primaries().rowCount() > 0) EXPECT_TRUE(LinksAreConsistent()) << c.what;
    }
}

TEST_F(CountsTest, RoomsCountTheirActiveCategoriesOnly)
{
    ListBox& cat = ::Setup().Category;
    ListBox& sch = ::Setup().Schedule;
    // Flute joins English Horn's room; Bassoon is no longer active; a room of no active
    // category counts nothing at all.
    sch.setCell(1, 0, ref(QStringLiteral("English Horn")) + QLatin1Char(',') + ref(QStringLiteral("Flute")));
    // Takes Flute out of room 4, leaving that room only a category that is not active. Its cell is
    // then blank, not "0".
    sch.setCell(3, 0, QStringLiteral("13-French Horn"));
    cat.setCellCheck(2, 3, false);
    for (int i = 0; i < 3; ++i)
        roster().addRow({QString::number(1001 + i), QStringLiteral("A"), QStringLiteral("B"), ref(QStringLiteral("Flute"))});
    roster().addRow({QStringLiteral("1004"), QStringLiteral("A"), QStringLiteral("B"), ref(QStringLiteral("Bassoon"))});
    S().UpdateRegAudCounts();
    EXPECT_EQ(cat.cell(2, 6), QStringLiteral("1"));  // an inactive category keeps its count
    EXPECT_EQ(sch.cell(1, 1), QStringLiteral("3"));
    EXPECT_EQ(sch.cell(2, 1), QString());
    EXPECT_EQ(sch.cell(3, 1), QString());
}

TEST_F(CountsTest, AuditionedCountsAndStatistics)
{
    addStudent(QStringLiteral("A"), QStringLiteral("B"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("E"), QStringLiteral("P"), ref(QStringLiteral("Oboe")), QStringLiteral("School 001"));
    ListBox& results = Results().rList;
    results.addRow({QString(), QStringLiteral("03-Flute"), QStringLiteral("1001")});
    results.addRow({QString(), QStringLiteral("04-Card 04"), QStringLiteral("1003")});
    // The tag separates a card's row from a student's: it counts under its own category 4 but
    // stays out of the TOTAL.
    results.setCellTag(1, 0, kSecondaryKind);
    results.addRow({QString(), QStringLiteral("00-Oboe"), QStringLiteral("1002")});
    results.setCellTag(2, 0, kPrimaryKind);
    S().UpdateRegAudCounts();
    EXPECT_EQ(::Setup().Category.cell(3, 7), QStringLiteral("1"));
    EXPECT_EQ(::Setup().Category.cell(4, 7), QStringLiteral("1"));
    EXPECT_EQ(::Setup().Category.cell(1, 7), QString());
    const ListBox& stats = Statistics().StatsList;
    // Stops the test here if rows are missing, because the checks below read rows 3 and 6 by
    // position.
    ASSERT_EQ(stats.rowCount(), 7);  // six active categories and the total
    EXPECT_EQ(stats.cell(3, 0), QStringLiteral("Flute"));
    EXPECT_EQ(stats.cell(3, 1), QStringLiteral("1"));
    EXPECT_EQ(stats.cell(3, 2), QStringLiteral("1"));
    // Students, not cards: the secondary card's results row is not counted again.
    EXPECT_EQ(stats.cell(6, 0), QStringLiteral("TOTAL"));
    EXPECT_EQ(stats.cell(6, 1), QStringLiteral("2"));
    // Three results rows, less the one tagged secondary, leave 2: students 1001 and 1002.
    EXPECT_EQ(stats.cell(6, 2), QStringLiteral("2"));
}

} // namespace
