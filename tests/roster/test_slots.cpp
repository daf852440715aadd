// Time slots and IDs: the clock time of a slot, the first free slot of a room, re-dealing a
// room's slots, and the next free ID.

#include "support/RosterFixture.h"

#include "setup/SetupWindow.h"

namespace {

// Checks how the roster turns a room and a position into a clock time, finds the first free
// position in a room, deals a room's positions out again and picks the next ID. The tests lay out
// rows and schedule cells by hand, call one function of the Students window and compare the text
// it leaves or returns. The helpers write the first schedule row and work out a time on a
// temporary roster row, so table cases can follow each other without leaving anything behind.
class SlotsTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        buildEvent();
    }
    // Room 1's schedule row: start, minutes per audition, then up to five (begin, minutes).
    void room1(const QString& begin, const QString& mins, const QStringList& breaks = {})
    {
        ListBox& sch = ::Setup().Schedule;
        sch.setCell(0, 2, mins);
        sch.setCell(0, 3, begin);
        // Ten cells hold the five pairs; they are emptied first, or a case with fewer breaks would
        // still see those of the case before.
        for (int c = 7; c <= 16; ++c) sch.setCell(0, c, QString());
        // The list is flat: {"10:30a", "15", "12:00p", "45"} fills columns 7 to 10, so begin and
        // minutes must alternate.
        for (int i = 0; i < breaks.size(); ++i) sch.setCell(0, 7 + i, breaks[i]);
    }
    QString timeOf(const QString& jdg, const QString& plc)
    {
        roster().addRow({QStringLiteral("1001")});
        const int r = roster().lastIndex();
        roster().setCell(r, StudentCol::Jdg, jdg);
        roster().setCell(r, StudentCol::PLc, plc);
        // A leftover text in the cell shows that PositionToTime really writes it: the cases
        // without a valid room expect it emptied, not left alone.
        roster().setCell(r, StudentCol::Time, QStringLiteral("stale"));
        S().PositionToTime(roster(), r);
        const QString t = roster().cell(r, StudentCol::Time);
        roster().removeRow(r);
        return t;
    }
};

// An afternoon mark adds 12 to the hour except at 12 itself, so 1:15p gives 13:15 and 12:30p stays
// 12:30. 12:30a also gives hour 12, not 0. The mark may be a single letter of either case or a
// spaced AM or PM, and an empty text gives 0:00.
TEST_F(SlotsTest, HourMinuteReadsScheduleAndShortTimes)
{
    const struct {
        const char* text;
        int hour, minute;
    } cases[] = {{"9:00a", 9, 0},    {"1:15p", 13, 15}, {"12:30p", 12, 30}, {"12:30a", 12, 30},
                 {"11:59P", 23, 59}, {"1:15 PM", 13, 15}, {"10:45 AM", 10, 45}, {"", 0, 0}};
    for (const auto& c : cases) {
        const auto hm = StudentsWindow::HourMinute(QString::fromLatin1(c.text));
        EXPECT_EQ(hm[0], c.hour) << c.text;
        EXPECT_EQ(hm[1], c.minute) << c.text;
    }
}

// The time is the start plus position times minutes; then the breaks are gone through once in
// column order, each one already reached adding its length. With breaks 9:20a/10 and 9:00a/15,
// position 001 is at 9:05: the first is not reached, the second moves it to 9:20, and the first is
// not looked at again. Fractions are dropped only at the end: 9:07.5 plus 10 is shown as 9:17.
TEST_F(SlotsTest, PositionToTimeAsATable)
{
    // With 7.5 minutes from 9:00, position 012 falls on 10:30 and moves to 10:45. Position 021
    // comes to 11:37.5, and the first break makes it 11:52.5, short of noon. Position 022 comes to
    // 11:45, the first break brings it to 12:00, and that reaches the second, giving 12:45.
    const QStringList example = {"10:30a", "15", "12:00p", "45"};
    const struct {
        const char* what;
        const char* begin;
        // Kept as decimal text because the product must be exact: 100 times 4.35 is 435 minutes,
        // 4:15 PM, while binary floating point gives slightly less and would drop to 4:14.
        const char* mins;
        QStringList breaks;
        const char* jdg;
        const char* plc;
        const char* time;
    } cases[] = {
        {"start", "9:00a", "7.5", example, "01", "000", "9:00 AM"},
        {"fraction of a minute dropped", "9:00a", "7.5", example, "01", "003", "9:22 AM"},
        {"before the first break", "9:00a", "7.5", example, "01", "011", "10:22 AM"},
        {"at a break's begin: behind it", "9:00a", "7.5", example, "01", "012", "10:45 AM"},
        {"after one break", "9:00a", "7.5", example, "01", "021", "11:52 AM"},
        {"second break reached through the first", "9:00a", "7.5", example, "01", "022", "12:45 PM"},
        {"a break at the start counts for position 0", "9:00a", "5", {"9:00a", "10"}, "01", "000", "9:10 AM"},
        {"fractional break, then one reached by it", "9:00a", "5", {"9:00a", "7.5", "9:07a", "10"}, "01", "000",
         "9:17 AM"},
        {"breaks in column order, not time order", "9:00a", "5", {"9:20a", "10", "9:00a", "15"}, "01", "001",
         "9:20 AM"},
        {"12:00a is noon", "12:00a", "10", {}, "01", "001", "12:10 PM"},
        {"decimal minutes are exact", "9:00a", "4.35", {}, "01", "100", "4:15 PM"},
        {"empty start is midnight", "", "10", {}, "01", "002", "12:20 AM"},
        {"empty minutes: everyone at the start", "9:00a", "", {}, "01", "005", "9:00 AM"},
        {"empty break length adds nothing", "9:00a", "5", {"9:00a", ""}, "01", "001", "9:05 AM"},
        {"empty PLc is position 0", "9:00a", "5", {}, "01", "", "9:00 AM"},
        {"Jdg beyond the rooms", "9:00a", "5", {}, "05", "001", ""},
        {"Jdg 00", "9:00a", "5", {}, "00", "001", ""},
        {"no Jdg", "9:00a", "5", {}, "", "001", ""},
    };
    for (const auto& c : cases) {
        room1(QString::fromLatin1(c.begin), QString::fromLatin1(c.mins), c.breaks);
        EXPECT_EQ(timeOf(QString::fromLatin1(c.jdg), QString::fromLatin1(c.plc)), QString::fromLatin1(c.time))
            << c.what;
    }
}

TEST_F(SlotsTest, FindTimePositionAsATable)
{
    // Each case lays out records of room 02 (or elsewhere) and asks for the slot of a last
    // roster row in room 02.
    struct Rec {
        // Roster rows are what the organiser sees listed; MasterCopy rows go into the Links
        // window's primary list, which holds a primary record even while the roster hides it.
        enum Where { Roster, MasterCopy } where;
        const char* id;
        // An empty kind leaves the row untagged, as an ordinary unlinked record.
        const char* kind;
        const char* jdg;
        const char* plc;
    };
    const struct {
        const char* what;
        std::vector<Rec> recs;
        // The ID matters because a master copy with the same ID is the asking record itself and
        // must not block its own slot.
        const char* askId;
        const char* askJdg;
        // The lowest position not held, as three digits. Positions 000, 001, 001 and 002 give 003:
        // a position held twice counts once, so counting records would wrongly give 004. A room
        // that does not exist gives an empty text.
        const char* expected;
    } cases[] = {
        {"empty room", {}, "2000", "02", "000"},
        {"a gap", {{Rec::Roster, "1", "", "02", "000"}, {Rec::Roster, "2", "", "02", "001"}, {Rec::Roster, "3", "", "02", "003"}},
         "2000", "02", "002"},
        {"no gap", {{Rec::Roster, "1", "", "02", "002"}, {Rec::Roster, "2", "", "02", "000"}, {Rec::Roster, "3", "", "02", "001"}},
         "2000", "02", "003"},
        {"a position held twice", {{Rec::Roster, "1", "", "02", "000"}, {Rec::Roster, "2", "", "02", "001"},
                                   {Rec::Roster, "3", "", "02", "001"}, {Rec::Roster, "4", "", "02", "002"}},
         "2000", "02", "003"},
        {"other rooms do not count", {{Rec::Roster, "1", "", "03", "000"}, {Rec::Roster, "2", "", "01", "000"}},
         "2000", "02", "000"},
        {"a hidden primary's master copy counts", {{Rec::MasterCopy, "7", "Primary", "02", "000"}}, "2000", "02", "001"},
        {"a listed primary counts once, by its master copy",
         {{Rec::MasterCopy, "7", "Primary", "02", "000"}, {Rec::Roster, "7", "Primary", "02", "000"}}, "2000", "02",
         "001"},
        {"secondary records take no slot", {{Rec::Roster, "8", "Secondary", "02", "000"}}, "2000", "02", "000"},
        {"the record's own master copy is its own slot", {{Rec::MasterCopy, "2000", "Primary", "02", "000"}}, "2000",
         "02", "000"},
        {"no room", {{Rec::Roster, "1", "", "02", "000"}}, "2000", "09", ""},
    };
    for (const auto& c : cases) {
        roster().deleteAllRows();
        primaries().deleteAllRows();
        for (const Rec& r : c.recs) {
            ListBox& list = r.where == Rec::Roster ? roster() : primaries();
            // The Links lists have one column until something is linked, too few for Jdg and PLc.
            // Taking the larger count widens them without narrowing the roster.
            list.setColumnCount(std::max(list.columnCount(), 10));
            list.addRow({QString::fromLatin1(r.id)});
            list.setCell(list.lastIndex(), StudentCol::Jdg, QString::fromLatin1(r.jdg));
            list.setCell(list.lastIndex(), StudentCol::PLc, QString::fromLatin1(r.plc));
            if (*r.kind) list.setCellTag(list.lastIndex(), LinkTag::Kind, QString::fromLatin1(r.kind));
        }
        roster().addRow({QString::fromLatin1(c.askId)});
        roster().setCell(roster().lastIndex(), StudentCol::Jdg, QString::fromLatin1(c.askJdg));
        // The asking row holds 000 itself, yet the empty room still answers 000: its own position
        // is not counted as taken.
        roster().setCell(roster().lastIndex(), StudentCol::PLc, QStringLiteral("000"));
        EXPECT_EQ(S().FindTimePosition(roster().lastIndex()), QString::fromLatin1(c.expected)) << c.what;
    }
}

// Inside a room, early requests come first, then those without one, then late ones, and Time
// follows the new position. A record whose ID ends in the fixed-slot mark keeps its position
// whatever it asked for, and a secondary record is left as it is.
TEST_F(SlotsTest, SequenceJudgesDealsEachRoomsSlotsByRequest)
{
    room1(QStringLiteral("9:00a"), QStringLiteral("10"));
    ListBox& sch = ::Setup().Schedule;
    sch.setCell(1, 2, QStringLiteral("10"));
    sch.setCell(1, 3, QStringLiteral("1:00p"));
    // Room 2 needs its breaks emptied here because the helper touches only the first schedule row;
    // a leftover break could shift the 1:00 PM times.
    for (int c = 7; c <= 16; ++c) sch.setCell(1, c, QString());
    // Room 1: late, none, early, and a record fixed to its slot; room 2 a pair; and a listed
    // secondary record of room 1, which holds no slot. Cnt is stale on purpose: rooms are
    // taken by their Jdg.
    auto add = [&](const char* id, const char* cat, const char* jdg, const char* plc, const char* el) {
        roster().addRow({QString::fromLatin1(id), QStringLiteral("F"), QStringLiteral("L"), QString::fromLatin1(cat),
                         QStringLiteral("School 001"), QStringLiteral("10"), QString::fromLatin1(el)});
        const int r = roster().lastIndex();
        roster().setCell(r, StudentCol::Jdg, QString::fromLatin1(jdg));
        roster().setCell(r, StudentCol::PLc, QString::fromLatin1(plc));
        // Each record starts with the time of its old position, so a changed time below comes from
        // the dealing.
        S().PositionToTime(roster(), r);
        return r;
    };
    add("1001", "00-Oboe", "01", "002", "L");
    add("1002", "00-Oboe", "01", "000", "");
    add("1003", "00-Oboe", "01", "001", "E");
    // It asks for early but holds the last position: without the mark it would be dealt ahead of
    // 1002 and 1001.
    add("1004*", "00-Oboe", "01", "003", "E");
    add("1005", "01-English Horn", "02", "001", "E");
    add("1006", "01-English Horn", "02", "000", "");
    const int sec = add("1007", "04-Card 04", "01", "000", "E");
    roster().setCellTag(sec, LinkTag::Kind, QStringLiteral("Secondary"));
    sch.setCell(0, 1, QStringLiteral("99"));
    sch.setCell(1, 1, QString());

    S().SequenceJudges();
    auto slot = [&](const char* id) {
        const int r = rowOf(roster(), QString::fromLatin1(id));
        return roster().cell(r, StudentCol::PLc) + QLatin1Char(' ') + roster().cell(r, StudentCol::Time);
    };
    EXPECT_EQ(slot("1003"), QStringLiteral("000 9:00 AM"));
    EXPECT_EQ(slot("1002"), QStringLiteral("001 9:10 AM"));
    EXPECT_EQ(slot("1001"), QStringLiteral("002 9:20 AM"));
    EXPECT_EQ(slot("1004*"), QStringLiteral("003 9:30 AM"));
    EXPECT_EQ(slot("1005"), QStringLiteral("000 1:00 PM"));
    EXPECT_EQ(slot("1006"), QStringLiteral("001 1:10 PM"));
    // The secondary record still shows 000 at 9:00 AM, the same slot 1003 was just given; the two
    // do not compete.
    EXPECT_EQ(slot("1007"), QStringLiteral("000 9:00 AM"));
    // The roster stays in E/L order: room by room.
    EXPECT_LT(rowOf(roster(), QStringLiteral("1001")), rowOf(roster(), QStringLiteral("1005")));
}

// IDs are compared as numbers with the fixed-slot mark ignored, so 1005* leads to 1006. Texts that
// are not numbers are passed over, and a low number such as 12 still gives 1001, not 13.
TEST_F(SlotsTest, FindNewIdIsOneAboveTheHighestNumber)
{
    EXPECT_EQ(S().FindNewId(), QStringLiteral("1001"));
    const struct {
        QStringList rosterIds;
        // These IDs stand only in the Links window's secondary list. They must count too, or a new
        // student could get the ID of a secondary record the roster is not listing.
        QStringList secondaryIds;
        const char* expected;
    } cases[] = {
        {{"1001", "1002"}, {"1050"}, "1051"},
        {{"1005*"}, {}, "1006"},
        {{"999", "1200"}, {}, "1201"},  // as text, 999 would outrank 1200
        {{"9999", "10000"}, {}, "10001"},
        {{"", "abc"}, {}, "1001"},
        {{"12"}, {}, "1001"},
    };
    for (const auto& c : cases) {
        roster().deleteAllRows();
        secondaries().deleteAllRows();
        for (const QString& id : c.rosterIds) roster().addRow({id});
        for (const QString& id : c.secondaryIds) secondaries().addRow({id});
        EXPECT_EQ(S().FindNewId(), QString::fromLatin1(c.expected)) << c.rosterIds.join(QLatin1Char(',')).toStdString();
    }
}

} // namespace
