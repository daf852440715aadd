// The set-up's reschedule, from the wizard and from Apply to Schedule, over a roster whose linked
// records are partly hidden: every student kept with his ID, every group made again.

#include "ScheduleFixture.h"

#include "imports/Completion.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "schedule/Linking.h"
#include "support/WizardSteps.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "platform/Menu.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTime>

namespace {

const QString kReschedule = QStringLiteral("WARNING!!! Student IDs and schedules are about to change.");

class RescheduleTest : public ScheduleTest {
protected:
    // Every student that is no secondary record, by identity, with his ID.
    std::map<QString, QString> studentIds()
    {
        std::map<QString, QString> out;
        for (const ListModel* list : {static_cast<const ListModel*>(&roster()), static_cast<const ListModel*>(&primaries())})
            for (int r = 0; r < list->rowCount(); ++r)
                if (!IsSecondaryRecord(*list, r))
                    out[list->cell(r, StudentCol::FirstName) + QLatin1Char('/') + list->cell(r, StudentCol::Category)] =
                        list->cell(r, StudentCol::ID);
        return out;
    }
    // Everything with the roster in ID order: the same event whatever order its rows stand in.
    QStringList inIdOrder()
    {
        S().SortRosterBy(StudentCol::ID);
        return everything();
    }
    // Every record of the roster and both Links lists, secondary records included, by identity
    // (first name and category), with its ID.
    std::map<QString, QString> everyId()
    {
        std::map<QString, QString> out;
        for (const ListModel* list : {static_cast<const ListModel*>(&roster()), static_cast<const ListModel*>(&primaries()),
                                      static_cast<const ListModel*>(&secondaries())})
            for (int r = 0; r < list->rowCount(); ++r)
                out[list->cell(r, StudentCol::FirstName) + QLatin1Char('/') + list->cell(r, StudentCol::Category)] =
                    list->cell(r, StudentCol::ID);
        return out;
    }
    static int highestId(const std::map<QString, QString>& ids)
    {
        int highest = 0;
        for (const auto& [who, id] : ids) highest = std::max(highest, IntVal(id));
        return highest;
    }
    // Types a text into a cell of the Scheduling page's list as the organiser does: the cell
    // opened, its text taken out, the new one typed and Return pressed.
    void typeInSchedule(int row, int column, const QString& text)
    {
        ListBox& schedule = ::Setup().Schedule;
        QTableView* view = ListViewForTests(schedule);
        ASSERT_NE(view, nullptr);
        schedule.editCell(row, column);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : view->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        for (int i = 0; i < 10; ++i) QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        Pump();
        ASSERT_EQ(schedule.cell(row, column), text);
    }
    void checkRebuilt(const std::map<QString, QString>& ids)
    {
        EXPECT_EQ(studentIds(), ids);
        EXPECT_EQ(primaries().rowCount(), 4);
        EXPECT_EQ(secondaries().rowCount(), 8);
        for (int r = 0; r < roster().rowCount(); ++r) {
            EXPECT_FALSE(roster().cell(r, StudentCol::Jdg).isEmpty()) << r;
            EXPECT_FALSE(roster().cell(r, StudentCol::Time).isEmpty()) << r;
        }
        EXPECT_FALSE(::Setup().MustReschedule.value());
        EXPECT_TRUE(LinksAreConsistent());
        EXPECT_TRUE(SlotsAreDistinct());
    }
};

TEST_F(RescheduleTest, ApplyToScheduleWithPrimariesHidden)
{
    S().Primaries.push();
    const auto ids = studentIds();
    const auto cards = everyId();
    ::Setup().MustReschedule.setValue(true);
    ::Setup().ApplyToSchedule.push();
    // The primaries stay hidden, their master copies and secondaries made again.
    EXPECT_FALSE(S().PrimariesShowing.value());
    EXPECT_EQ(listed(kPrimaryKind), 0);
    EXPECT_EQ(listed(kSecondaryKind), 8);
    checkRebuilt(ids);
    EXPECT_EQ(everyId(), cards);

    // The same event as a reschedule with everything listed makes.
    S().Primaries.push();
    const QStringList hidden = inIdOrder();
    ::Setup().Reschedule();
    EXPECT_EQ(inIdOrder(), hidden);
}

// The rooms' begin times changed on the Scheduling page and applied: every student moves with
// his room, and every record, each secondary record included, keeps its ID, so that labels and
// cards printed before still name the right student.
TEST_F(RescheduleTest, NewBeginTimesAppliedKeepEveryId)
{
    const auto ids = everyId();
    ASSERT_EQ(secondaries().rowCount(), 8);
    SetupWindow& setup = ::Setup();
    setup.show();
    setup.TabNum.setText(QString::number(SetupWindow::Scheduling));
    setup.TabPanel1.setValue(SetupWindow::Scheduling);
    ASSERT_EQ(setup.Schedule.rowCount(), 4);
    for (int r = 0; r < setup.Schedule.rowCount(); ++r) typeInSchedule(r, ScheduleCol::Begin, QStringLiteral("9:00a"));
    const int messages = int(dialogs().messages.size());
    setup.ApplyToSchedule.push();

    EXPECT_EQ(everyId(), ids);
    EXPECT_EQ(int(dialogs().messages.size()), messages);
    // Each room starts at the new time, and nobody is left before it.
    for (const ListModel* list : {static_cast<const ListModel*>(&roster()), static_cast<const ListModel*>(&primaries()),
                                  static_cast<const ListModel*>(&secondaries())}) {
        for (int r = 0; r < list->rowCount(); ++r) {
            const QTime time = QTime::fromString(list->cell(r, StudentCol::Time), QStringLiteral("h:mm AP"));
            ASSERT_TRUE(time.isValid()) << list->cell(r, StudentCol::Time).toStdString();
            EXPECT_GE(time, QTime(9, 0)) << list->name().toStdString() << r;
            if (list->cell(r, StudentCol::PLc) == QLatin1String("000")) EXPECT_EQ(time, QTime(9, 0));
        }
    }
    EXPECT_EQ(listed(kSecondaryKind), 8);
    checkRebuilt(studentIds());
}

// The links changed and applied: a card that existed keeps its ID, a card that did not gets
// the next free one, and a card whose link is gone goes with its ID.
TEST_F(RescheduleTest, ChangedLinksKeepTheIdsOfTheCardsThatStay)
{
    const auto ids = everyId();
    const int highest = highestId(ids);
    SetupWindow& setup = ::Setup();
    setup.show();
    setup.TabNum.setText(QString::number(SetupWindow::Categories));
    setup.TabPanel1.setValue(SetupWindow::Categories);
    dialogs().answer(QStringLiteral("You are about to remove all category links."), QStringLiteral("Yes"));
    setup.ClearLinks.push();
    // Oboe keeps its two cards and takes English Horn's second; English Horn is linked no more.
    LinkWizardCategories(dialogs(), setup.categoryRowOf(ref(QStringLiteral("Oboe"))),
                         {QStringLiteral("Card 04"), QStringLiteral("Card 05"), QStringLiteral("Card 07")});
    setup.ApplyToSchedule.push();

    const auto now = everyId();
    std::vector<int> newIds;
    for (const auto& [who, id] : now) {
        const auto was = ids.find(who);
        if (was != ids.end()) {
            EXPECT_EQ(id, was->second) << who.toStdString();
            continue;
        }
        // Only the Oboe students' third cards are new.
        EXPECT_TRUE(who.endsWith(ref(QStringLiteral("Card 07")))) << who.toStdString();
        newIds.push_back(IntVal(id));
    }
    std::sort(newIds.begin(), newIds.end());
    EXPECT_EQ(newIds, (std::vector<int>{highest + 1, highest + 2}));
    // English Horn's cards are gone with their IDs.
    for (const auto& [who, id] : ids)
        if (!now.count(who)) EXPECT_TRUE(who.contains(QStringLiteral("Card 0"))) << who.toStdString();
    EXPECT_EQ(primaries().rowCount(), 2);
    EXPECT_EQ(secondaries().rowCount(), 6);
    EXPECT_TRUE(LinksAreConsistent());
    EXPECT_TRUE(SlotsAreDistinct());
}

// Two linked categories of one primary under one name: the Categories page refuses that when it
// is left, but an event file can hold it. Each card is still told by its own category row, so
// every card keeps its own ID and no ID goes to two cards.
TEST_F(RescheduleTest, LinkedCategoriesOfOneNameKeepTheirCardsApart)
{
    SetupWindow& setup = ::Setup();
    const int fourth = setup.categoryRowOf(ref(QStringLiteral("Card 04")));
    const int fifth = setup.categoryRowOf(ref(QStringLiteral("Card 05")));
    ASSERT_EQ(SecondaryCategoryRows(setup.categoryRowOf(ref(QStringLiteral("Oboe")))), (std::vector<int>{fourth, fifth}));
    const QString was = setup.categoryReference(fifth);
    setup.Category.setCell(fifth, CategoryCol::Name, QStringLiteral("Card 04"));
    for (ListBox* list : {&roster(), &primaries(), &secondaries()})
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->cell(r, StudentCol::Category) == was) list->setCell(r, StudentCol::Category, setup.categoryReference(fifth));
    const auto ids = everyId();
    ASSERT_EQ(ids.size(), 22u);

    setup.ApplyToSchedule.push();
    EXPECT_EQ(everyId(), ids);
    EXPECT_TRUE(LinksAreConsistent());
    EXPECT_TRUE(SlotsAreDistinct());
}

TEST_F(RescheduleTest, FromTheWizardWithBothKindsHidden)
{
    S().Primaries.push();
    S().Secondaries.push();
    const auto ids = studentIds();
    const auto cards = everyId();
    ::Setup().TabNum.setText(QString::number(SetupWindow::Scheduling));
    ::Setup().TabPanel1.setValue(SetupWindow::Scheduling);
    ::Setup().MustReschedule.setValue(true);
    dialogs().answer(kReschedule, QStringLiteral("Yes"));
    ::Setup().Next2.push();
    EXPECT_EQ(::Setup().TabPanel1.value(), SetupWindow::Scoring);
    EXPECT_EQ(listed(kSecondaryKind), 0);
    EXPECT_EQ(listed(kPrimaryKind), 0);
    EXPECT_EQ(roster().rowCount(), 10);
    checkRebuilt(ids);
    EXPECT_EQ(everyId(), cards);
}

TEST_F(RescheduleTest, RefusedWhenTheGroupsWouldNeedIdsPastTheLast)
{
    // Keira's ID typed by hand as the last one, and Oboe given a third card: the new cards
    // would need IDs past it (the cards that exist keep theirs and need none).
    const QString keira = roster().cell(rowOfStudent(roster(), QStringLiteral("Keira"), QStringLiteral("Oboe")), 0);
    for (ListBox* list : {&roster(), &primaries(), &secondaries()})
        for (int r = 0; r < list->rowCount(); ++r) {
            if (list->cell(r, StudentCol::ID) == keira) list->setCell(r, StudentCol::ID, QStringLiteral("9999"));
            if (ListModel::tagText(list->cellTag(r, LinkTag::Key)) == keira) list->setCellTag(r, LinkTag::Key, QStringLiteral("9999"));
        }
    ASSERT_TRUE(LinksAreConsistent());
    dialogs().answer(QStringLiteral("You are about to remove all category links."), QStringLiteral("Yes"));
    ::Setup().ClearLinks.push();
    LinkWizardCategories(dialogs(), ::Setup().categoryRowOf(ref(QStringLiteral("Oboe"))),
                         {QStringLiteral("Card 04"), QStringLiteral("Card 05"), QStringLiteral("Card 06")});
    S().Primaries.push();
    const QStringList before = everything();
    ::Setup().MustReschedule.setValue(true);
    dialogs().answer(kOutOfIds + QStringLiteral(" 2 new student IDs, from 10000 on"));
    ::Setup().ApplyToSchedule.push();
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(::Setup().MustReschedule.value());
}

// Oboe, a primary category, unticked and applied: its students stay, unplaced and named, as
// plain records without cards in Oboe's linked categories (no card of a category that is not
// auditioned is numbered or counted); English Horn's groups are made again as they were.
TEST_F(RescheduleTest, AnUntickedPrimaryCategoryKeepsItsStudentsWithoutCards)
{
    SetupWindow& setup = ::Setup();
    const int oboe = setup.categoryRowOf(ref(QStringLiteral("Oboe")));
    std::map<QString, QString> oboeIds;
    for (const auto& [who, id] : studentIds())
        if (who.endsWith(ref(QStringLiteral("Oboe")))) oboeIds[who] = id;
    ASSERT_FALSE(oboeIds.empty());
    auto cardsOf = [&](const QString& name) {
        int n = 0;
        for (int r = 0; r < secondaries().rowCount(); ++r) n += secondaries().cell(r, StudentCol::Category) == ref(name);
        return n;
    };
    const int englishHornCards = cardsOf(QStringLiteral("Card 06")) + cardsOf(QStringLiteral("Card 07"));
    ASSERT_GT(englishHornCards, 0);

    setup.Category.setCellCheck(oboe, CategoryCol::Active, false);
    setup.Category.CellAction(oboe, CategoryCol::Active);
    dialogs().answer(QStringLiteral("Error: No match was found."));
    setup.ApplyToSchedule.push();

    const QString told = dialogs().messages.last();
    for (const auto& [who, id] : oboeIds) {
        const int r = rowOf(roster(), id);
        ASSERT_GE(r, 0) << who.toStdString();
        EXPECT_TRUE(RecordKind(roster(), r).isEmpty()) << who.toStdString();
        EXPECT_TRUE(roster().cell(r, StudentCol::Jdg).isEmpty()) << who.toStdString();
        EXPECT_TRUE(told.contains(QLatin1Char('\n') + id + QLatin1Char(' '))) << who.toStdString();
    }
    EXPECT_EQ(cardsOf(QStringLiteral("Card 04")) + cardsOf(QStringLiteral("Card 05")), 0);
    EXPECT_EQ(cardsOf(QStringLiteral("Card 06")) + cardsOf(QStringLiteral("Card 07")), englishHornCards);
    for (const QString& card : {QStringLiteral("Card 04"), QStringLiteral("Card 05")})
        EXPECT_TRUE(setup.Category.cell(setup.categoryRowOf(ref(card)), CategoryCol::Registered).isEmpty());
    EXPECT_EQ(setup.StudentsOutOfStep(), 0);
    EXPECT_TRUE(LinksAreConsistent());
    EXPECT_TRUE(SlotsAreDistinct());
}

// An import's pass over a roster that already holds linked records, some of them hidden: the
// groups are made again, none lost or doubled, every record keeps its ID, and the new student
// and his cards get the next free IDs.
TEST_F(RescheduleTest, AnImportsPassOverLinkedRecords)
{
    S().Primaries.push();
    const auto ids = studentIds();
    const auto cards = everyId();
    const int highest = highestId(cards);
    roster().addRow({QString(), QStringLiteral("Nell"), QStringLiteral("Ward"), ref(QStringLiteral("English Horn")),
                     QStringLiteral("School 001"), QStringLiteral("10")});
    EXPECT_TRUE(CompleteImportedStudents(false));
    EXPECT_EQ(primaries().rowCount(), 5);
    EXPECT_EQ(secondaries().rowCount(), 10);
    EXPECT_EQ(listed(kPrimaryKind), 0);
    auto now = studentIds();
    EXPECT_EQ(now[QStringLiteral("Nell/") + ref(QStringLiteral("English Horn"))], QString::number(highest + 1));
    now.erase(QStringLiteral("Nell/") + ref(QStringLiteral("English Horn")));
    EXPECT_EQ(now, ids);
    // Every card that was there keeps its ID; Nell's two cards follow hers.
    auto all = everyId();
    std::vector<int> nells;
    for (auto it = all.begin(); it != all.end();)
        if (it->first.startsWith(QStringLiteral("Nell/"))) {
            nells.push_back(IntVal(it->second));
            it = all.erase(it);
        } else {
            ++it;
        }
    EXPECT_EQ(all, cards);
    std::sort(nells.begin(), nells.end());
    EXPECT_EQ(nells, (std::vector<int>{highest + 1, highest + 2, highest + 3}));
    EXPECT_TRUE(LinksAreConsistent());
}

// The reschedule warning after a changed set-up, answered as the organiser answers it on the
// Scheduling page of an event with students: Bassoon unticked, English Horn and Flute made one
// room.
class WizardRescheduleTest : public RescheduleTest {
protected:
    SetupWindow& setup() { return ::Setup(); }
    int page() { return ::Setup().TabPanel1.value(); }
    // The roster rows of a category.
    // The IDs of the roster rows of a category.
    QStringList idsIn(const QString& name)
    {
        QStringList ids;
        for (int r = 0; r < roster().rowCount(); ++r)
            if (roster().cell(r, StudentCol::Category) == ref(name)) ids << roster().cell(r, StudentCol::ID);
        return ids;
    }
    int inCategory(const QString& name)
    {
        int n = 0;
        for (int r = 0; r < roster().rowCount(); ++r) n += roster().cell(r, StudentCol::Category) == ref(name);
        return n;
    }
    QString roomOf(const QString& name)
    {
        return setup().Category.cell(setup().categoryRowOf(ref(name)), CategoryCol::JudgeRoom);
    }
    // From the Grouping page to the Scheduling page with the change made on the way.
    void changeTheSetupOnTheWay()
    {
        SetupWindow& s = setup();
        s.show();
        ASSERT_EQ(page(), SetupWindow::Grouping);
        s.Next2.push();
        ASSERT_EQ(page(), SetupWindow::Categories);
        // Bassoon's box unticked, as a click on it does.
        const int bassoon = s.categoryRowOf(ref(QStringLiteral("Bassoon")));
        s.Category.setCellCheck(bassoon, CategoryCol::Active, false);
        s.Category.CellAction(bassoon, CategoryCol::Active);
        s.Next2.push();
        ASSERT_EQ(page(), SetupWindow::Judges);
        // English Horn and then Flute chosen and put into one room with Return, the room closed.
        for (const QString& name : {QStringLiteral("English Horn"), QStringLiteral("Flute")}) {
            int row = -1;
            for (int r = 0; r < s.SingleCategory.rowCount(); ++r)
                if (s.SingleCategory.cell(r, RoomListCol::Category) == ref(name)) row = r;
            ASSERT_GE(row, 0) << name.toStdString();
            s.SingleCategory.setListIndex(row);
            QTest::keyClick(ListViewForTests(s.SingleCategory), Qt::Key_Return);
        }
        s.EndOfAGroup.push();
        s.Next2.push();
        ASSERT_EQ(page(), SetupWindow::Scheduling);
        ASSERT_TRUE(s.MustReschedule.value());
        // The shared room is new: it gets its times, the others' being replaced as well.
        dialogs().answer(QStringLiteral("Enter Dummy Times replaces the times of every judge room"),
                         QStringLiteral("Yes"));
        s.EnterDummyTimes.push();
    }
    // Gives every category of the Scoring page without a set the first one, by its key.
    void chooseTheSets()
    {
        ListBox& links = setup().CategoryScoring;
        for (int r = 0; r < links.rowCount(); ++r) {
            if (!links.cell(r, CategoryScoringCol::Set).isEmpty()) continue;
            links.setListIndex(r);
            QTest::keyClick(ListViewForTests(links), Qt::Key_1);
            ASSERT_EQ(links.cell(r, CategoryScoringCol::Set), QStringLiteral("1")) << r;
        }
    }
    // The reschedule's Yes, with the message that names the students it could not place.
    void answerYesAndNameTheUnplaced()
    {
        dialogs().answer(kReschedule, QStringLiteral("Yes"));
        dialogs().answer(QStringLiteral("Error: No match was found."));
    }
    // After the reschedule: Bassoon's students all kept, without a room, each named; English
    // Horn's students in the shared room, its count taken, the roster in step with the set-up.
    void expectRescheduled(const QStringList& bassoon)
    {
        ASSERT_FALSE(bassoon.isEmpty());
        const QString told = dialogs().messages.last();
        EXPECT_TRUE(told.startsWith(QStringLiteral("Error: No match was found."))) << told.toStdString();
        for (const QString& id : bassoon) {
            const int r = rowOf(roster(), id);
            ASSERT_GE(r, 0) << id.toStdString();
            EXPECT_EQ(roster().cell(r, StudentCol::Category), ref(QStringLiteral("Bassoon")));
            EXPECT_TRUE(roster().cell(r, StudentCol::Jdg).isEmpty()) << id.toStdString();
            EXPECT_TRUE(roster().cell(r, StudentCol::Time).isEmpty()) << id.toStdString();
            EXPECT_TRUE(told.contains(QLatin1Char('\n') + id + QLatin1Char(' '))) << id.toStdString();
        }
        EXPECT_FALSE(setup().MustReschedule.value());
        EXPECT_EQ(setup().StudentsOutOfStep(), 0);
        const QString shared = roomOf(QStringLiteral("Flute"));
        ASSERT_EQ(roomOf(QStringLiteral("English Horn")), shared);
        for (int r = 0; r < roster().rowCount(); ++r)
            if (roster().cell(r, StudentCol::Category) == ref(QStringLiteral("English Horn")))
                EXPECT_EQ(IntVal(roster().cell(r, StudentCol::Jdg)), IntVal(shared)) << r;
        EXPECT_GT(IntVal(setup().Schedule.cell(IntVal(shared) - 1, ScheduleCol::Count)), 0);
        EXPECT_TRUE(LinksAreConsistent());
        EXPECT_TRUE(SlotsAreDistinct());
    }
};

TEST_F(WizardRescheduleTest, NoKeepsTheStudentsAndTheOrganiserOnTheSchedulingPage)
{
    const QStringList bassoon = idsIn(QStringLiteral("Bassoon"));
    const QStringList before = everything();
    changeTheSetupOnTheWay();
    SetupWindow& s = setup();
    ASSERT_GT(s.StudentsOutOfStep(), 0);

    // Return takes the default, No: nothing moves, the page stays, and so does the warning.
    // The warning says what the reschedule does to students it cannot place.
    dialogs().pressReturn(kReschedule);
    s.Next2.push();
    EXPECT_TRUE(dialogs().messages.last().contains(QStringLiteral("No student is deleted")))
        << dialogs().messages.last().toStdString();
    EXPECT_EQ(page(), SetupWindow::Scheduling);
    EXPECT_EQ(s.TabNum.text(), QString::number(SetupWindow::Scheduling));
    EXPECT_EQ(s.Next2.caption(), QStringLiteral("Next"));
    EXPECT_TRUE(s.MustReschedule.value());
    EXPECT_EQ(everything(), before);
    // Adjust Time asks the same and computes nothing on No.
    const QString mins = s.Schedule.cell(0, ScheduleCol::Minutes);
    for (int r = 0; r < s.Schedule.rowCount(); ++r) {
        s.Schedule.setCell(r, ScheduleCol::Count, QStringLiteral("4"));
        s.Schedule.setCell(r, ScheduleCol::End, QStringLiteral("10:00a"));
        s.Schedule.setCell(r, ScheduleCol::MinMinutes, QStringLiteral("0"));
        s.Schedule.setCell(r, ScheduleCol::MaxMinutes, QStringLiteral("0"));
    }
    dialogs().answer(kReschedule, QStringLiteral("No"));
    s.AdjustTime.push();
    EXPECT_EQ(s.Schedule.cell(0, ScheduleCol::Minutes), mins);
    EXPECT_EQ(everything(), before);

    // Yes reschedules, and the wizard goes on.
    answerYesAndNameTheUnplaced();
    s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Scoring);
    expectRescheduled(bassoon);
    chooseTheSets();
    s.Next2.push();
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(page(), SetupWindow::Grouping);
}

// A student sent as a bare category name while that category was not active, as an import
// leaves him: unplaced and named. The category made active on the Categories page, and Apply to
// Schedule: he takes its own reference and its room, Reg and Cnt count him, and Adjust Time
// works out the minutes per audition with him. A hyphened name is read whole throughout: a
// student of "Bass-Flute" is never taken for one of the active Flute.
class CategoryMadeActiveTest : public WizardRescheduleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CategoryMadeActiveTest, TakesItsStudents)
{
    const QString name = QString::fromUtf8(GetParam());
    SetupWindow& s = setup();
    const int trumpet = s.categoryRowOf(ref(QStringLiteral("Trumpet")));
    ASSERT_FALSE(s.Category.cellCheck(trumpet, CategoryCol::Active));
    ASSERT_TRUE(s.Category.cellCheck(s.categoryRowOf(ref(QStringLiteral("Flute"))), CategoryCol::Active));
    s.Category.setCell(trumpet, CategoryCol::Name, name);
    roster().addRow({QString(), QStringLiteral("Tom"), QStringLiteral("Bell"), name, QStringLiteral("School 001"),
                     QStringLiteral("10")});
    dialogs().answer(QStringLiteral("\"") + name + QStringLiteral("\" (it is not active)"));
    ASSERT_TRUE(CompleteImportedStudents(false));
    const int before = rowOfStudent(roster(), QStringLiteral("Tom"), name);
    ASSERT_GE(before, 0);
    EXPECT_EQ(roster().cell(before, StudentCol::Category), name);
    EXPECT_EQ(roster().cell(before, StudentCol::Jdg), QString());
    // Counted under his own category while it is not active, and under no other.
    EXPECT_EQ(s.Category.cell(trumpet, CategoryCol::Registered), QStringLiteral("1"));
    const QString tom = roster().cell(before, 0);
    ASSERT_FALSE(tom.isEmpty());

    s.show();
    s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Categories);
    s.Category.setCellCheck(trumpet, CategoryCol::Active, true);
    s.Category.CellAction(trumpet, CategoryCol::Active);
    s.Category.setCell(trumpet, CategoryCol::Judges, QStringLiteral("3"));
    s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Judges);
    s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Scheduling);
    ASSERT_TRUE(s.MustReschedule.value());
    const int room = IntVal(s.Category.cell(trumpet, CategoryCol::JudgeRoom));
    ASSERT_GE(room, 1);
    // The category's room is new: it gets its times, the others keep theirs (8:00a to 5:30p,
    // lunch of 45 minutes, 3 to 6 minutes an audition); no bounds in the new room.
    const QStringList times{QStringLiteral("4"), QStringLiteral("8:00a"), QStringLiteral("9:00a"), QStringLiteral("0"),
                            QStringLiteral("0")};
    for (int c = ScheduleCol::Minutes; c <= ScheduleCol::MaxMinutes; ++c)
        typeInSchedule(room - 1, c, times[c - ScheduleCol::Minutes]);

    // Apply to Schedule, then Adjust Time, as the organiser goes on.
    s.ApplyToSchedule.push();
    EXPECT_FALSE(s.MustReschedule.value());
    s.AdjustTime.push();
    const int r = rowOf(roster(), tom);
    ASSERT_GE(r, 0);
    EXPECT_EQ(roster().cell(r, StudentCol::Category), s.categoryReference(trumpet));
    EXPECT_EQ(roster().cell(r, StudentCol::Category), QStringLiteral("12-") + name);
    EXPECT_EQ(IntVal(roster().cell(r, StudentCol::Jdg)), room);
    EXPECT_EQ(roster().cell(r, StudentCol::Time), QStringLiteral("8:00 AM"));
    EXPECT_EQ(s.Category.cell(trumpet, CategoryCol::Registered), QStringLiteral("1"));
    EXPECT_EQ(s.Schedule.cell(room - 1, ScheduleCol::Count), QStringLiteral("1"));
    // One hour for one student.
    EXPECT_EQ(s.Schedule.cell(room - 1, ScheduleCol::Minutes), QStringLiteral("60"));
    EXPECT_EQ(s.StudentsOutOfStep(), 0);
}

INSTANTIATE_TEST_SUITE_P(Named, CategoryMadeActiveTest, ::testing::Values("Trumpet", "Bass-Flute"));

// Students sent as "2-Part Choir", in any letter case, while that category is not active: each
// is named with it, as a student of an inactive category. The category made active and a new
// "Part Choir" added in the same pass of the wizard, and Apply to Schedule: every one of them
// takes 2-Part Choir's reference and room, none goes to Part Choir, and Reg counts them under
// 2-Part Choir alone.
TEST_F(WizardRescheduleTest, AddingPartChoirTakesNoStudentOf2PartChoir)
{
    SetupWindow& s = setup();
    const int choir = s.categoryRowOf(ref(QStringLiteral("Trumpet")));
    ASSERT_FALSE(s.Category.cellCheck(choir, CategoryCol::Active));
    s.Category.setCell(choir, CategoryCol::Name, QStringLiteral("2-Part Choir"));
    const QStringList sent{QStringLiteral("2-Part Choir"), QStringLiteral("2-Part choir"), QStringLiteral(" 2-PART CHOIR ")};
    const QStringList singers{QStringLiteral("Ada"), QStringLiteral("Bea"), QStringLiteral("Cy")};
    for (int i = 0; i < sent.size(); ++i)
        roster().addRow({QString(), singers[i], QStringLiteral("Bell"), sent[i], QStringLiteral("School 001"), QStringLiteral("10")});
    dialogs().answer(QStringLiteral("Error: No match was found."));
    ASSERT_TRUE(CompleteImportedStudents(false));
    const QString told = dialogs().messages.last();
    for (const QString& category : sent)
        EXPECT_TRUE(told.contains(QStringLiteral("\"") + category + QStringLiteral("\" (it is not active)")))
            << category.toStdString() << "\n" << told.toStdString();
    EXPECT_EQ(s.Category.cell(choir, CategoryCol::Registered), QStringLiteral("3"));

    s.show();
    s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Categories);
    s.Category.setCellCheck(choir, CategoryCol::Active, true);
    s.Category.CellAction(choir, CategoryCol::Active);
    s.Category.setCell(choir, CategoryCol::Judges, QStringLiteral("3"));
    s.AddACategory_Action();
    const int part = s.Category.lastIndex();
    s.Category.setCell(part, CategoryCol::Name, QStringLiteral("Part Choir"));
    s.Category.setCellCheck(part, CategoryCol::Active, true);
    s.Category.CellAction(part, CategoryCol::Active);
    s.Category.setCell(part, CategoryCol::Judges, QStringLiteral("3"));
    s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Judges);
    s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Scheduling);
    ASSERT_TRUE(s.MustReschedule.value());
    const int choirRoom = IntVal(s.Category.cell(choir, CategoryCol::JudgeRoom));
    const int partRoom = IntVal(s.Category.cell(part, CategoryCol::JudgeRoom));
    ASSERT_GE(choirRoom, 1);
    ASSERT_GE(partRoom, 1);
    ASSERT_NE(choirRoom, partRoom);
    const QStringList times{QStringLiteral("4"), QStringLiteral("8:00a"), QStringLiteral("9:00a"), QStringLiteral("0"),
                            QStringLiteral("0")};
    for (int room : {choirRoom, partRoom})
        for (int c = ScheduleCol::Minutes; c <= ScheduleCol::MaxMinutes; ++c)
            typeInSchedule(room - 1, c, times[c - ScheduleCol::Minutes]);

    s.ApplyToSchedule.push();
    EXPECT_FALSE(s.MustReschedule.value());
    for (const QString& singer : singers) {
        int r = -1;
        for (int k = 0; k < roster().rowCount(); ++k)
            if (roster().cell(k, StudentCol::FirstName) == singer) r = k;
        ASSERT_GE(r, 0) << singer.toStdString();
        EXPECT_EQ(roster().cell(r, StudentCol::Category), s.categoryReference(choir)) << singer.toStdString();
        EXPECT_EQ(IntVal(roster().cell(r, StudentCol::Jdg)), choirRoom) << singer.toStdString();
        EXPECT_FALSE(roster().cell(r, StudentCol::Time).isEmpty()) << singer.toStdString();
    }
    EXPECT_EQ(s.Category.cell(choir, CategoryCol::Registered), QStringLiteral("3"));
    EXPECT_EQ(IntVal(s.Category.cell(part, CategoryCol::Registered)), 0);
    EXPECT_EQ(s.StudentsOutOfStep(), 0);
}

// An event saved while the warning's No stood, with the Setup window closed on the Scheduling
// page, and opened again: the flag is not kept in the file, so the Scheduling page lets the
// organiser on, and Done refuses in words and takes him back there.
TEST_F(WizardRescheduleTest, DoneIsRefusedWhileStudentsWaitInAChangedSetup)
{
    const QStringList bassoon = idsIn(QStringLiteral("Bassoon"));
    changeTheSetupOnTheWay();
    dialogs().answer(kReschedule, QStringLiteral("No"));
    setup().Next2.push();
    ASSERT_EQ(page(), SetupWindow::Scheduling);
    setup().close();
    EXPECT_FALSE(setup().isVisible());
    const QString file = home() + QStringLiteral("/Changed.tvd");
    dialogs().saveAs(file);
    App().menuBar().choose(*FileSaveAll());
    ASSERT_TRUE(QFileInfo::exists(file));
    dialogs()
        .answer(QStringLiteral("Would you like to save before opening a different event?"), QStringLiteral("No"))
        .chooseFile(file);
    App()._FileOpen_Action();
    ASSERT_EQ(App().WorkingFile, QFileInfo(file).fileName());
    const QStringList opened = everything();
    const int waiting = setup().StudentsOutOfStep();
    ASSERT_GT(waiting, 0);
    ASSERT_FALSE(setup().MustReschedule.value());

    SetupWindow& s = setup();
    s.show();
    for (int p = SetupWindow::Grouping; p < SetupWindow::Scoring; ++p) s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Scoring) << dialogs().messages.join(QLatin1Char('|')).toStdString();
    chooseTheSets();
    dialogs().answer(QString::number(waiting) + QStringLiteral(" students are in categories that are no longer "
                                                               "active, or in judge rooms that their categories "
                                                               "no longer have."));
    s.Next2.push();
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(page(), SetupWindow::Scheduling);
    EXPECT_EQ(s.Next2.caption(), QStringLiteral("Next"));
    EXPECT_EQ(everything(), opened);

    answerYesAndNameTheUnplaced();
    s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Scoring);
    expectRescheduled(bassoon);
    s.Next2.push();
    EXPECT_FALSE(s.isVisible());
}

// A change made before judging and never rescheduled, with judging begun since: no reschedule
// may follow, so the Scheduling page lets the organiser on without the warning, and Done names
// the students left out of step and finishes the set-up; Setup called up again reaches the
// Categories page as ever.
TEST_F(WizardRescheduleTest, OnceJudgingHasBegunTheSetupIsFinishedWithTheStudentsNamed)
{
    changeTheSetupOnTheWay();
    SetupWindow& s = setup();
    dialogs().answer(kReschedule, QStringLiteral("No"));
    s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Scheduling);
    const int waiting = s.StudentsOutOfStep();
    ASSERT_GT(waiting, 0);
    const QStringList before = everything();

    Results().rList.addRow({QStringLiteral("1 Band"), ref(QStringLiteral("Flute"))});
    s.Next2.push();
    ASSERT_EQ(page(), SetupWindow::Scoring) << dialogs().messages.join(QLatin1Char('|')).toStdString();
    chooseTheSets();
    dialogs().answer(QString::number(waiting) +
                     QStringLiteral(" students are in categories that are no longer active, or in judge rooms that "
                                    "their categories no longer have. Judging has begun, so they cannot be "
                                    "rescheduled: they keep their places as they are."));
    s.Next2.push();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_FALSE(s.isVisible());
    EXPECT_FALSE(s.MustReschedule.value());
    EXPECT_EQ(everything(), before);

    s.show();
    ASSERT_EQ(page(), SetupWindow::Grouping);
    s.Next2.push();
    EXPECT_EQ(page(), SetupWindow::Categories);
}

} // namespace
