// A day planned with care: a judge room shared by a linked category (Oboe, with its two cards)
// and a plain one (Flute), with two breaks, taken through every tool that places or moves
// students in the schedule. After each, no two students of the room hold one slot; only a
// secondary record shares its primary's.

#include "ScheduleFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "schedule/TimeBySequenceWindow.h"

namespace {

class SharedRoomTest : public ScheduleTest {
protected:
    void SetUp() override
    {
        ScheduleTest::SetUp();
        SeedRandom(7);
        // Flute moves into the Oboe room, which gets a short break at 8:10 besides lunch.
        shareRoom(QStringLiteral("Flute"), QStringLiteral("Oboe"));
        room = roster().cell(rowOfStudent(roster(), QStringLiteral("Daniel"), QStringLiteral("Oboe")), StudentCol::Jdg);
        ListBox& schedule = ::Setup().Schedule;
        schedule.setCell(IntVal(room) - 1, ScheduleCol::FirstBreakBegin + 2, QStringLiteral("8:10a"));
        schedule.setCell(IntVal(room) - 1, ScheduleCol::FirstBreakMinutes + 2, QStringLiteral("10"));
    }
    // PLc of the room's records that hold a slot of their own, in roster order.
    QStringList positionsInRosterOrder()
    {
        QStringList out;
        for (int r = 0; r < roster().rowCount(); ++r)
            if (!IsSecondaryRecord(roster(), r) && roster().cell(r, StudentCol::Jdg) == room)
                out << roster().cell(r, StudentCol::PLc);
        return out;
    }
    // The first two rows of the room that hold a slot of their own and are of the categories.
    std::pair<int, int> twoOfRoom(const QString& first, const QString& second)
    {
        int a = -1, b = -1;
        for (int r = 0; r < roster().rowCount(); ++r) {
            if (IsSecondaryRecord(roster(), r) || roster().cell(r, StudentCol::Jdg) != room) continue;
            if (a < 0 && roster().cell(r, StudentCol::Category) == ref(first)) a = r;
            else if (b < 0 && roster().cell(r, StudentCol::Category) == ref(second)) b = r;
        }
        return {a, b};
    }
    QString room;
};

TEST_F(SharedRoomTest, EveryScheduleToolKeepsOneStudentPerSlot)
{
    // The set-up changed: the reschedule places everyone again.
    ::Setup().MustReschedule.setValue(true);
    ::Setup().ApplyToSchedule.push();
    EXPECT_TRUE(SlotsAreDistinct());

    // Students registered by hand in both categories of the room.
    addStudent(QStringLiteral("Ines"), QStringLiteral("Abel"), ref(QStringLiteral("Flute")), QStringLiteral("School 002"));
    addStudent(QStringLiteral("Otto"), QStringLiteral("Zeller"), ref(QStringLiteral("Oboe")), QStringLiteral("School 003"));
    EXPECT_TRUE(SlotsAreDistinct());

    // Time By Sequence after a sort by last name: one count for the room, in roster order,
    // whichever category a student is in; the secondaries carry their primary's slot.
    S().SortRosterBy(StudentCol::LastName);
    S().TimeBySeq.push();
    TimeBySequence().AssignTimes.push();
    EXPECT_TRUE(SlotsAreDistinct());
    const QStringList positions = positionsInRosterOrder();
    ASSERT_GE(positions.size(), 8);
    for (int k = 0; k < positions.size(); ++k)
        EXPECT_EQ(positions[k], FormatNumber(k, QStringLiteral("000"))) << k;
    // Position 3 is 8:12 before breaks, so the 8:10 break has begun.
    for (int r = 0; r < roster().rowCount(); ++r)
        if (roster().cell(r, StudentCol::Jdg) == room && roster().cell(r, StudentCol::PLc) == QLatin1String("003"))
            EXPECT_EQ(roster().cell(r, StudentCol::Time), QStringLiteral("8:22 AM"));
    EXPECT_TRUE(LinksAreConsistent());

    // The scramble only moves the room's slots around.
    dialogs().answer(QStringLiteral("Are you sure you want to scramble the students' audition times?"), QStringLiteral("Yes"));
    S().ScrambleSchedule.push();
    EXPECT_TRUE(SlotsAreDistinct());

    // Switch Times between the two categories of the room.
    const auto [oboe, flute] = twoOfRoom(QStringLiteral("Oboe"), QStringLiteral("Flute"));
    ASSERT_GE(oboe, 0);
    ASSERT_GE(flute, 0);
    dialogs().answer(QStringLiteral("Would you like to switch the times for"), QStringLiteral("Yes"));
    clickRow(std::min(oboe, flute));
    clickRow(std::max(oboe, flute), true);
    EXPECT_TRUE(SlotsAreDistinct());

    // A Flute student moved to Oboe stays in the room and keeps his slot; his new cards share it.
    const int moved = twoOfRoom(QStringLiteral("Flute"), QStringLiteral("Flute")).first;
    const QString id = roster().cell(moved, StudentCol::ID);
    const QStringList slot{roster().cell(moved, StudentCol::Time), roster().cell(moved, StudentCol::PLc)};
    moveToCategory(moved, ref(QStringLiteral("Oboe")));
    const int now = rowOf(roster(), id);
    EXPECT_EQ(QStringList({roster().cell(now, StudentCol::Time), roster().cell(now, StudentCol::PLc)}), slot);
    EXPECT_TRUE(SlotsAreDistinct());

    // Hidden and listed again, every record comes back with its own slot.
    for (PushButton* button : {&S().Primaries, &S().Secondaries, &S().Primaries, &S().Secondaries}) button->push();
    EXPECT_TRUE(SlotsAreDistinct());
    EXPECT_TRUE(LinksAreConsistent());
}

} // namespace
