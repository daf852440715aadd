// Switching two students' times: the organiser clicks one student and Ctrl-clicks another in
// the roster; link groups follow their record's new slot, listed or not.

#include "ScheduleFixture.h"

#include "results/ResultsWindow.h"

#include <QSet>
#include <QTableView>
#include <QTest>

namespace {

const QString kWrongRoom = QStringLiteral("You may not switch times unless the judge numbers match.");
const QString kTooMany = QStringLiteral("You may not select more than two students for a time switch.");

class SwitchTest : public ScheduleTest {
protected:
    // Clicks the first record and Ctrl-clicks the second, both by first name and category.
    void pickTwo(const QString& first, const QString& firstCategory, const QString& second,
                 const QString& secondCategory)
    {
        const int a = rowOfStudent(roster(), first, firstCategory);
        const int b = rowOfStudent(roster(), second, secondCategory);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        clickRow(a);
        clickRow(b, true);
    }
    // E/L, Time and PLc of every copy of every record of the student, in all three lists.
    QSet<QString> slotsOf(const QString& first)
    {
        QSet<QString> seen;
        for (const ListBox* list : {&roster(), &primaries(), &secondaries()})
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->cell(r, StudentCol::FirstName) == first)
                    seen.insert(list->cell(r, StudentCol::EL) + QLatin1Char('/') + list->cell(r, StudentCol::Time) +
                                QLatin1Char('/') + list->cell(r, StudentCol::PLc));
        return seen;
    }
};

TEST_F(SwitchTest, TwoPrimariesOfOneRoomSwitchTheirWholeGroups)
{
    // Daniel (early, 8:00 AM, 000) and Keira (no request, 8:04 AM, 001) audition in the Oboe room.
    S().Secondaries.push();  // one kind hidden: its copies must follow too
    ASSERT_EQ(slotsOf(QStringLiteral("Daniel")), QSet<QString>({"E/8:00 AM/000"}));
    ASSERT_EQ(slotsOf(QStringLiteral("Keira")), QSet<QString>({"/8:04 AM/001"}));
    dialogs().answer(QStringLiteral("Would you like to switch the times for Daniel Okafor (8:00 AM) and Keira "
                                    "Martinez-Lopez (8:04 AM)?"),
                     QStringLiteral("Yes"));
    EXPECT_TRUE(requestsBackup([&] { pickTwo("Daniel", "Oboe", "Keira", "Oboe"); }));
    EXPECT_EQ(slotsOf(QStringLiteral("Daniel")), QSet<QString>({"/8:04 AM/001"}));
    EXPECT_EQ(slotsOf(QStringLiteral("Keira")), QSet<QString>({"E/8:00 AM/000"}));
    EXPECT_EQ(roster().selCount(), 0);
    S().Secondaries.push();
    EXPECT_TRUE(LinksAreConsistent());
}

// A room shared by a linked and a plain category: whichever of the two is linked, in whichever
// order they stand, its group follows it.
TEST_F(SwitchTest, ALinkedAndAPlainRecordOfOneRoom)
{
    // Flute moves into the English Horn room; two of its students get slots there.
    shareRoom(QStringLiteral("Flute"), QStringLiteral("English Horn"));
    for (const auto& [first, plc] : {std::pair{"Hiro", "002"}, std::pair{"Ben", "003"}}) {
        const int r = rowOfStudent(roster(), QString::fromLatin1(first), QStringLiteral("Flute"));
        ASSERT_GE(r, 0);
        roster().setCell(r, StudentCol::PLc, QString::fromLatin1(plc));
        S().PositionToTime(roster(), r);
    }

    struct Case {
        const char* upper;
        const char* upperCategory;
        const char* lower;
        const char* lowerCategory;
    };
    // A primary above a plain record; a plain record above a secondary one.
    for (const Case& c : {Case{"Grace", "English Horn", "Hiro", "Flute"}, Case{"Ben", "Flute", "Noah", "Card 06"}}) {
        SCOPED_TRACE(std::string(c.upper) + " and " + c.lower);
        const QSet<QString> upper = slotsOf(QString::fromLatin1(c.upper));
        const QSet<QString> lower = slotsOf(QString::fromLatin1(c.lower));
        ASSERT_EQ(upper.size(), 1);
        ASSERT_EQ(lower.size(), 1);
        ASSERT_NE(upper, lower);
        dialogs().answer(QStringLiteral("Would you like to switch the times"), QStringLiteral("Yes"));
        pickTwo(c.upper, c.upperCategory, c.lower, c.lowerCategory);
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(slotsOf(QString::fromLatin1(c.upper)), lower);
        EXPECT_EQ(slotsOf(QString::fromLatin1(c.lower)), upper);
        EXPECT_TRUE(LinksAreConsistent());
    }
}

TEST_F(SwitchTest, RefusalsAndNoLeaveEverythingAsItWas)
{
    const QStringList before = everything();

    // Two rooms.
    dialogs().answer(kWrongRoom);
    EXPECT_FALSE(requestsBackup([&] { pickTwo("Daniel", "Oboe", "Grace", "English Horn"); }));
    EXPECT_EQ(roster().selCount(), 0);

    // No.
    dialogs().answer(QStringLiteral("Would you like to switch the times for Daniel"), QStringLiteral("No"));
    EXPECT_FALSE(requestsBackup([&] { pickTwo("Daniel", "Oboe", "Keira", "Oboe"); }));
    EXPECT_EQ(roster().selCount(), 0);

    // Three at once (a Shift-click range).
    clickRow(0);
    dialogs().answer(kTooMany);
    QTableView* view = ListViewForTests(roster());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      view->visualRect(roster().index(2, StudentCol::FirstName)).center());
    EXPECT_EQ(roster().selCount(), 0);
    EXPECT_EQ(before, everything());

    // Two students of no room (their category unticked): no slot or time to switch, and their
    // early/late requests stay their own.
    for (const char* first : {"Chloe", "Farid"}) {
        const int r = rowOfStudent(roster(), QString::fromLatin1(first), QStringLiteral("Bassoon"));
        ASSERT_GE(r, 0) << first;
        for (int c : {StudentCol::Jdg, StudentCol::PLc, StudentCol::Time}) roster().setCell(r, c, QString());
        if (QString::fromLatin1(first) == QLatin1String("Chloe")) roster().setCell(r, StudentCol::EL, QStringLiteral("E"));
    }
    const QSet<QString> farid = slotsOf(QStringLiteral("Farid"));
    ASSERT_EQ(farid, QSet<QString>({"L//"}));
    const QStringList unplaced = everything();
    dialogs().answer(QStringLiteral("These students have no judge room, and so no slot or time to switch."));
    EXPECT_FALSE(requestsBackup([&] { pickTwo("Chloe", "Bassoon", "Farid", "Bassoon"); }));
    EXPECT_EQ(roster().selCount(), 0);
    EXPECT_EQ(slotsOf(QStringLiteral("Farid")), farid);
    EXPECT_EQ(unplaced, everything());
}

TEST_F(SwitchTest, EditStudentFollowsTheFirstSelectedRowAndTheSwitchOutlastsJudging)
{
    // The button only tells how.
    dialogs().answer(QStringLiteral("while holding down the Ctrl key, click on the two students."));
    S().SwitchTimes.push();

    clickRow(rowOfStudent(roster(), QStringLiteral("Keira"), QStringLiteral("Card 04")));
    EXPECT_FALSE(S().ChangeStudent.isEnabled());
    clickRow(rowOfStudent(roster(), QStringLiteral("Keira"), QStringLiteral("Oboe")));
    EXPECT_TRUE(S().ChangeStudent.isEnabled());
    // Clearing the selection leaves the button as it was.
    roster().setListIndex(-1);
    EXPECT_TRUE(S().ChangeStudent.isEnabled());

    // Once judging has begun the button is disabled, but the switch itself stays open.
    Results().rList.addRow({QStringLiteral("1 Honor Band"), ref(QStringLiteral("Bassoon")), QStringLiteral("1001")});
    S().Event_Activate();
    EXPECT_FALSE(S().SwitchTimes.isEnabled());
    dialogs().answer(QStringLiteral("Would you like to switch the times for Keira"), QStringLiteral("Yes"));
    pickTwo("Keira", "Oboe", "Daniel", "Card 05");
    EXPECT_EQ(slotsOf(QStringLiteral("Keira")), QSet<QString>({"E/8:00 AM/000"}));
    EXPECT_EQ(slotsOf(QStringLiteral("Daniel")), QSet<QString>({"/8:04 AM/001"}));
    EXPECT_TRUE(LinksAreConsistent());
}

} // namespace
