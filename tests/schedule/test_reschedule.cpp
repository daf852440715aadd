// The set-up's reschedule, from the wizard and from Apply to Schedule, over a roster whose linked
// records are partly hidden: every student kept with his ID, every group made again.

#include "ScheduleFixture.h"

#include "imports/Completion.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"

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
    ::Setup().MustReschedule.setValue(true);
    ::Setup().ApplyToSchedule.push();
    // The primaries stay hidden, their master copies and secondaries made again.
    EXPECT_FALSE(S().PrimariesShowing.value());
    EXPECT_EQ(listed(kPrimaryKind), 0);
    EXPECT_EQ(listed(kSecondaryKind), 8);
    checkRebuilt(ids);

    // The same event as a reschedule with everything listed makes.
    S().Primaries.push();
    const QStringList hidden = inIdOrder();
    ::Setup().Reschedule();
    EXPECT_EQ(inIdOrder(), hidden);
}

TEST_F(RescheduleTest, FromTheWizardWithBothKindsHidden)
{
    S().Primaries.push();
    S().Secondaries.push();
    const auto ids = studentIds();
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
}

TEST_F(RescheduleTest, RefusedWhenTheGroupsWouldNeedIdsPastTheLast)
{
    // Keira's ID typed by hand as the last one: her secondaries, made again, would need more.
    const QString keira = roster().cell(rowOfStudent(roster(), QStringLiteral("Keira"), QStringLiteral("Oboe")), 0);
    for (ListBox* list : {&roster(), &primaries(), &secondaries()})
        for (int r = 0; r < list->rowCount(); ++r) {
            if (list->cell(r, StudentCol::ID) == keira) list->setCell(r, StudentCol::ID, QStringLiteral("9999"));
            if (ListModel::tagText(list->cellTag(r, LinkTag::Key)) == keira) list->setCellTag(r, LinkTag::Key, QStringLiteral("9999"));
        }
    ASSERT_TRUE(LinksAreConsistent());
    S().Primaries.push();
    const QStringList before = everything();
    ::Setup().MustReschedule.setValue(true);
    dialogs().answer(kOutOfIds + QStringLiteral(" 8 new student IDs, from 10000 on"));
    ::Setup().ApplyToSchedule.push();
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(::Setup().MustReschedule.value());
}

// An import's pass over a roster that already holds linked records, some of them hidden: the
// groups are made again, none lost or doubled, and the new student gets the next ID.
TEST_F(RescheduleTest, AnImportsPassOverLinkedRecords)
{
    S().Primaries.push();
    const auto ids = studentIds();
    roster().addRow({QString(), QStringLiteral("Nell"), QStringLiteral("Ward"), ref(QStringLiteral("English Horn")),
                     QStringLiteral("School 001"), QStringLiteral("10")});
    EXPECT_TRUE(CompleteImportedStudents(false));
    EXPECT_EQ(primaries().rowCount(), 5);
    EXPECT_EQ(secondaries().rowCount(), 10);
    EXPECT_EQ(listed(kPrimaryKind), 0);
    auto now = studentIds();
    EXPECT_EQ(now[QStringLiteral("Nell/") + ref(QStringLiteral("English Horn"))], QStringLiteral("1015"));
    now.erase(QStringLiteral("Nell/") + ref(QStringLiteral("English Horn")));
    EXPECT_EQ(now, ids);
    EXPECT_TRUE(LinksAreConsistent());
}

} // namespace
