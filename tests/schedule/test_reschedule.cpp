// The set-up's reschedule, from the wizard and from Apply to Schedule, over a roster whose linked
// records are partly hidden: every student kept with his ID, every group made again.

#include "ScheduleFixture.h"

#include "imports/Completion.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "schedule/Linking.h"
#include "support/WizardSteps.h"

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

} // namespace
