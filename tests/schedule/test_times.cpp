// Times by roster order (Time By Sequence) and the organiser's own times (Use My Times), with a
// time typed into the roster in place.

#include "ScheduleFixture.h"

#include "app/App.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "schedule/Linking.h"
#include "schedule/MyTimeScheduleWindow.h"
#include "schedule/TimeBySequenceWindow.h"
#include "setup/CompanionFileWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

bool isOpen(const QString& className)
{
    for (Window* w : Window::openWindows())
        if (w->className() == className) return true;
    return false;
}

class TimesTest : public ScheduleTest {
protected:
    // Every copy of every record of the student: "Time PLc" each.
    QSet<QString> timesOf(const QString& first)
    {
        QSet<QString> seen;
        for (const ListBox* list : {&roster(), &primaries(), &secondaries()})
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->cell(r, StudentCol::FirstName) == first)
                    seen.insert(list->cell(r, StudentCol::Time) + QLatin1Char(' ') + list->cell(r, StudentCol::PLc));
        return seen;
    }
    // First names of the non-secondary records of a category, in roster order, with their PLc.
    QStringList slotsInOrder(const QString& category)
    {
        QStringList out;
        for (int r = 0; r < roster().rowCount(); ++r)
            if (!IsSecondaryRecord(roster(), r) && roster().cell(r, StudentCol::Category) == ref(category))
                out << roster().cell(r, StudentCol::FirstName) + QLatin1Char(' ') + roster().cell(r, StudentCol::PLc) +
                           QLatin1Char(' ') + roster().cell(r, StudentCol::Time);
        return out;
    }
    void assignTimes()
    {
        S().TimeBySeq.push();
        ASSERT_TRUE(isOpen(QStringLiteral("TimeBySequence")));
        TimeBySequence().AssignTimes.push();
        EXPECT_FALSE(isOpen(QStringLiteral("TimeBySequence")));
    }
};

TEST_F(TimesTest, TimeBySequenceFollowsTheRostersOrderRoomByRoom)
{
    // Shuffled first: sorted by last name, each room's students get 000, 001 ... in that order.
    S().SortRosterBy(StudentCol::LastName);
    EXPECT_TRUE(requestsBackup([&] { assignTimes(); }));
    // Fischer, Haddad, Moreau, Novak, Smith; Martinez-Lopez, Okafor.
    EXPECT_EQ(slotsInOrder(QStringLiteral("Bassoon")),
              QStringList({"Chloe 000 8:00 AM", "Isla 001 8:04 AM", "Farid 002 8:08 AM", "Liam 003 8:12 AM",
                           "Anna 004 8:16 AM"}));
    EXPECT_EQ(slotsInOrder(QStringLiteral("Oboe")), QStringList({"Keira 000 8:00 AM", "Daniel 001 8:04 AM"}));
    // Every copy of a linked student shares the slot; the secondary categories count nothing.
    EXPECT_EQ(timesOf(QStringLiteral("Daniel")), QSet<QString>({"8:04 AM 001"}));
    EXPECT_EQ(timesOf(QStringLiteral("Keira")), QSet<QString>({"8:00 AM 000"}));
    EXPECT_TRUE(LinksAreConsistent());

    // Two categories of one judge room count on together: no two of its students share a slot.
    shareRoom(QStringLiteral("Flute"), QStringLiteral("Bassoon"));
    assignTimes();
    EXPECT_TRUE(SlotsAreDistinct());
    QStringList room;
    for (int r = 0; r < roster().rowCount(); ++r)
        if (roster().cell(r, StudentCol::Category) == ref(QStringLiteral("Bassoon")) ||
            roster().cell(r, StudentCol::Category) == ref(QStringLiteral("Flute")))
            room << roster().cell(r, StudentCol::PLc);
    room.sort();
    QStringList expected;
    for (int k = 0; k < room.size(); ++k) expected << FormatNumber(k, QStringLiteral("000"));
    EXPECT_EQ(room, expected);
}

TEST_F(TimesTest, TimeBySequenceWithCategoriesOfNoRow)
{
    // A category the table does not have keeps its record's slot (its time is computed again
    // from it); an empty category still counts, in its record's room (Flute's here).
    const int gone = rowOfStudent(roster(), QStringLiteral("Anna"), QStringLiteral("Bassoon"));
    roster().setCell(gone, StudentCol::Category, QStringLiteral("77-Gone"));
    roster().setCell(gone, StudentCol::PLc, QStringLiteral("009"));
    roster().setCell(gone, StudentCol::Time, QStringLiteral("typed"));
    const int empty = rowOfStudent(roster(), QStringLiteral("Ben"), QStringLiteral("Flute"));
    roster().setCell(empty, StudentCol::Category, QString());
    TimeBySequence().AssignTimesMethod();
    EXPECT_EQ(roster().cell(gone, StudentCol::PLc), QStringLiteral("009"));
    EXPECT_EQ(roster().cell(gone, StudentCol::Time), QStringLiteral("8:36 AM"));
    // Ben stands first in the roster, before the Oboe room's two students, who count on
    // from 000 in their own room.
    EXPECT_EQ(roster().cell(empty, StudentCol::PLc), QStringLiteral("000"));
    EXPECT_EQ(timesOf(QStringLiteral("Daniel")), QSet<QString>({"8:00 AM 000"}));
    EXPECT_EQ(timesOf(QStringLiteral("Keira")), QSet<QString>({"8:04 AM 001"}));

    // Primaries not listed (the method reads the flags itself): their master copies are
    // numbered after the roster, with the same counters.
    S().Primaries.push();
    roster().setCell(rowOfStudent(roster(), QStringLiteral("Chloe"), QStringLiteral("Bassoon")), StudentCol::Jdg,
                     QStringLiteral("01"));
    TimeBySequence().AssignTimesMethod();
    EXPECT_EQ(timesOf(QStringLiteral("Daniel")), QSet<QString>({"8:04 AM 001"}));
    S().Primaries.push();
    EXPECT_TRUE(LinksAreConsistent());
}

// Students left without a room (their category unticked, as a reschedule leaves them, with the
// slots an older schedule gave them) get no slot from the roster's order, and take none of the
// room they were in: its students count on from 000 without them.
TEST_F(TimesTest, TimeBySequenceGivesNoSlotToAStudentOfNoRoom)
{
    S().SortRosterBy(StudentCol::LastName);
    for (const char* first : {"Chloe", "Isla"}) {
        const int r = rowOfStudent(roster(), QString::fromLatin1(first), QStringLiteral("Bassoon"));
        ASSERT_GE(r, 0) << first;
        roster().setCell(r, StudentCol::Jdg, QString());
        roster().setCell(r, StudentCol::PLc, QStringLiteral("000"));
        roster().setCell(r, StudentCol::Time, QString());
    }
    TimeBySequence().AssignTimesMethod();
    EXPECT_EQ(slotsInOrder(QStringLiteral("Bassoon")),
              QStringList({"Chloe  ", "Isla  ", "Farid 000 8:00 AM", "Liam 001 8:04 AM", "Anna 002 8:08 AM"}));
    EXPECT_TRUE(SlotsAreDistinct());
}

TEST_F(TimesTest, TimeBySequenceRefuses)
{
    S().Secondaries.push();
    dialogs().answer(QStringLiteral("make sure there are no Primary or Secondary records hidden."));
    S().TimeBySeq.push();
    EXPECT_FALSE(isOpen(QStringLiteral("TimeBySequence")));
    S().Secondaries.push();

    Results().rList.addRow({QStringLiteral("1 Honor Band"), ref(QStringLiteral("Flute")), QStringLiteral("1002")});
    S().Event_Activate();
    EXPECT_FALSE(S().TimeBySeq.isEnabled());
    dialogs().answer(QStringLiteral("Changing the time schedule is not allowed after judging has begun."));
    S().TimeBySeq_Action();
    EXPECT_FALSE(isOpen(QStringLiteral("TimeBySequence")));

    // Close changes nothing.
    Results().rList.deleteAllRows();
    const QStringList before = everything();
    S().TimeBySeq.push();
    TimeBySequence().CloseIt.push();
    EXPECT_FALSE(isOpen(QStringLiteral("TimeBySequence")));
    EXPECT_EQ(everything(), before);
}

class MyTimesTest : public TimesTest {
protected:
    // Two extra fields; the first holds the organiser's times, each linked student's on every copy.
    void addTimeColumn()
    {
        CompanionFileWindow& c = CompanionFile();
        c.StudentInput.addRow({QStringLiteral("1"), QStringLiteral("My Slot")});
        c.StudentInput.addRow({QStringLiteral("2"), QStringLiteral("Teacher")});
        c.AddColumns();
        ASSERT_EQ(roster().columnCount(), 12);
        for (int r = 0; r < roster().rowCount(); ++r) {
            if (IsSecondaryRecord(roster(), r)) continue;
            roster().setCell(r, StudentCol::Extra, QStringLiteral("%1:%2p").arg(1 + r % 4).arg(r * 5 % 60, 2, 10, QLatin1Char('0')));
            CopyToLinkGroup(r, {StudentCol::Extra});
        }
        roster().setCell(rowOfStudent(roster(), QStringLiteral("Ben"), QStringLiteral("Flute")), StudentCol::Extra,
                         QStringLiteral("after lunch"));
    }
    // Opens Use My Times; the driver acts on the dialog while it is shown.
    void useMyTimes(const std::function<void(MyTimeScheduleWindow&)>& act)
    {
        dialogs().onModal(QStringLiteral("MyTimeSchedule"),
                          [act](Window& w) { act(static_cast<MyTimeScheduleWindow&>(w)); });
        S().UseMyTimes.push();
    }
};

TEST_F(MyTimesTest, WithoutExtraColumnsOnlyEditingCanBeTurnedOn)
{
    useMyTimes([](MyTimeScheduleWindow& d) {
        EXPECT_EQ(d.title(), QStringLiteral("My Time Schedule"));
        EXPECT_FALSE(d.Heads.isEnabled());
        EXPECT_EQ(d.Heads.listCount(), 0);
        EXPECT_FALSE(d.TransferTimes.isEnabled());
        EXPECT_FALSE(d.MakeTimeEditable.value());
        d.MakeTimeEditable.click();
        EXPECT_TRUE(Students().MyTime.value());
        d.Abort.push();
    });
    EXPECT_FALSE(isOpen(QStringLiteral("MyTimeSchedule")));
    roster().MouseEnter();
    EXPECT_EQ(roster().columnType(StudentCol::Time), ColumnType::Editable);
}

TEST_F(MyTimesTest, TransferTimesReachesEveryCopy)
{
    addTimeColumn();
    roster().setHeading(StudentCol::Extra + 1, QString());
    const QStringList computed = everything();
    S().Secondaries.push();  // the hidden kind's master copies take their times as well

    // Answered No: nothing changes and the dialog stays.
    useMyTimes([&](MyTimeScheduleWindow& d) {
        EXPECT_EQ(d.Heads.listCount(), 2);
        EXPECT_EQ(d.Heads.list(0), QStringLiteral("My Slot"));
        EXPECT_EQ(d.Heads.listIndex(), -1);
        // A heading that is empty enables nothing.
        d.Heads.setListIndex(1);
        EXPECT_FALSE(d.TransferTimes.isEnabled());
        d.Heads.setListIndex(0);
        EXPECT_TRUE(d.TransferTimes.isEnabled());
        dialogs().answer(QStringLiteral("Are you sure you want to permanently use your times schedule"), QStringLiteral("No"));
        d.TransferTimes.push();
        EXPECT_FALSE(d.MakeTimeEditable.value());
        EXPECT_TRUE(d.isVisible());
        d.Abort.push();
    });
    S().Secondaries.push();
    S().SortRosterBy(StudentCol::ID);
    EXPECT_EQ(everything().mid(1), computed.mid(1));
    S().Secondaries.push();

    useMyTimes([&](MyTimeScheduleWindow& d) {
        d.Heads.setListIndex(0);
        dialogs().answer(QStringLiteral("Are you sure you want to permanently use your times schedule"), QStringLiteral("Yes"));
        dialogs().answer(QStringLiteral("Transfer Complete\n\nYour schedule is now listed under the Time heading.\n\n"
                                        "22 times were taken from \"My Slot\"."));
        EXPECT_TRUE(requestsBackup([&] { d.TransferTimes.push(); }));
        EXPECT_TRUE(d.MakeTimeEditable.value());
        d.Abort.push();
    });
    EXPECT_TRUE(S().MyTime.value());
    for (const ListBox* list : {&roster(), &primaries(), &secondaries()})
        for (int r = 0; r < list->rowCount(); ++r)
            EXPECT_EQ(list->cell(r, StudentCol::Time), list->cell(r, StudentCol::Extra)) << list->name().toStdString() << r;
    EXPECT_EQ(roster().cell(rowOfStudent(roster(), QStringLiteral("Ben"), QStringLiteral("Flute")), StudentCol::Time),
              QStringLiteral("after lunch"));
    // Listed again, the secondary records carry their group's own time, not the computed one.
    S().Secondaries.push();
    EXPECT_EQ(timesOf(QStringLiteral("Noah")).size(), 1);
    EXPECT_TRUE(LinksAreConsistent());

    // Open again (also once judging has begun): the box shows the state, and clearing it turns
    // editing off without touching a time.
    Results().rList.addRow({QStringLiteral("1 Honor Band"), ref(QStringLiteral("Flute")), QStringLiteral("1002")});
    S().Event_Activate();
    const QStringList mine = everything();
    useMyTimes([](MyTimeScheduleWindow& d) {
        EXPECT_TRUE(d.MakeTimeEditable.value());
        d.MakeTimeEditable.click();
        d.Abort.push();
    });
    EXPECT_FALSE(S().MyTime.value());
    EXPECT_EQ(everything(), mine);

    // Time By Sequence brings the computed times back.
    Results().rList.deleteAllRows();
    S().SortRosterBy(StudentCol::ID);
    TimeBySequence().AssignTimesMethod();
    EXPECT_EQ(timesOf(QStringLiteral("Noah")), QSet<QString>({"8:04 AM 001"}));
}

TEST_F(MyTimesTest, RecordsWithoutATimeOfTheirOwnKeepTheirs)
{
    // The organiser's column holds times for Daniel's group and for Ben only, as typed.
    addTimeColumn();
    for (ListBox* list : {&roster(), &primaries(), &secondaries()})
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString first = list->cell(r, StudentCol::FirstName);
            if (first == QLatin1String("Daniel")) list->setCell(r, StudentCol::Extra, QStringLiteral("1:05 pm"));
            else if (first != QLatin1String("Ben")) list->setCell(r, StudentCol::Extra, QString());
        }
    ASSERT_TRUE(LinksAreConsistent());
    const std::vector<int> time{StudentCol::Time};
    const auto rosterBefore = byStudent(roster(), time);
    const auto primariesBefore = byStudent(primaries(), time);
    const auto secondariesBefore = byStudent(secondaries(), time);
    S().Secondaries.push();

    // Listed: ten plain records and four primaries; hidden: eight secondaries. Daniel's three
    // records and Ben take a time.
    useMyTimes([&](MyTimeScheduleWindow& d) {
        d.Heads.setListIndex(0);
        dialogs().answer(QStringLiteral("Are you sure you want to permanently use your times schedule"), QStringLiteral("Yes"));
        dialogs().answer(QStringLiteral("Transfer Complete\n\nYour schedule is now listed under the Time heading.\n\n"
                                        "4 times were taken from \"My Slot\". 18 records kept the time they had, "
                                        "because their cell in \"My Slot\" was empty."));
        d.TransferTimes.push();
        d.Abort.push();
    });
    auto check = [](const ListBox& list, const std::map<QString, QStringList>& before) {
        for (int r = 0; r < list.rowCount(); ++r) {
            const QString who = list.cell(r, StudentCol::FirstName) + QLatin1Char('/') + list.cell(r, StudentCol::Category);
            const QString own = list.cell(r, StudentCol::Extra);
            EXPECT_EQ(list.cell(r, StudentCol::Time), own.isEmpty() ? before.at(who).first() : own)
                << list.name().toStdString() << " " << who.toStdString();
        }
    };
    check(roster(), rosterBefore);
    check(primaries(), primariesBefore);
    check(secondaries(), secondariesBefore);
    EXPECT_EQ(timesOf(QStringLiteral("Daniel")), QSet<QString>({"1:05 pm 000"}));
    S().Secondaries.push();
    EXPECT_EQ(timesOf(QStringLiteral("Daniel")), QSet<QString>({"1:05 pm 000"}));
    EXPECT_EQ(timesOf(QStringLiteral("Noah")).size(), 1);
    EXPECT_TRUE(LinksAreConsistent());

    // Every record with a time of its own: the message has nothing kept to tell.
    for (ListBox* list : {&roster(), &primaries(), &secondaries()})
        for (int r = 0; r < list->rowCount(); ++r) list->setCell(r, StudentCol::Extra, QStringLiteral("2:00p"));
    useMyTimes([&](MyTimeScheduleWindow& d) {
        d.Heads.setListIndex(0);
        dialogs().answer(QStringLiteral("Are you sure you want to permanently use your times schedule"), QStringLiteral("Yes"));
        dialogs().answer(QStringLiteral("Transfer Complete\n\nYour schedule is now listed under the Time heading.\n\n"
                                        "22 times were taken from \"My Slot\"."));
        d.TransferTimes.push();
        d.Abort.push();
    });
}

TEST_F(MyTimesTest, ATimeTypedInPlaceReachesTheWholeGroup)
{
    S().MyTime.setValue(true);
    roster().MouseEnter();
    const int daniel = rowOfStudent(roster(), QStringLiteral("Daniel"), QStringLiteral("Card 05"));
    EXPECT_TRUE(requestsBackup([&] {
        roster().editCell(daniel, StudentCol::Time);
        Pump();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("9:30 AM"));
        QTest::keyClick(editor, Qt::Key_Return);
        Pump();
    }));
    EXPECT_EQ(timesOf(QStringLiteral("Daniel")), QSet<QString>({"9:30 AM 000"}));
    // Hidden and listed again, the group keeps the typed time.
    S().Primaries.push();
    S().Primaries.push();
    EXPECT_EQ(timesOf(QStringLiteral("Daniel")), QSet<QString>({"9:30 AM 000"}));
    EXPECT_TRUE(LinksAreConsistent());
}

} // namespace
