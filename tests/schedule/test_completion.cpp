// The completion pass that ends an import, and the set-up's reschedule that runs it over the
// whole roster: IDs, judge rooms, slots, times and link groups made again, nothing lost.

#include "ScheduleFixture.h"

#include "roster/DirectorWindow.h"

#include "imports/Completion.h"
#include "imports/ImportFromEmailsWindow.h"
#include "platform/core/Text.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"

#include <QSet>

namespace {

const QString kNoMatch = QStringLiteral("Error: No match was found.");

// A roster as an import leaves it: names, categories and schools, nothing of the schedule.
class CompletionTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        buildEvent();
    }
    void imported(const QString& id, const QString& first, const QString& category)
    {
        roster().addRow({id, first, QStringLiteral("Lee"), category, QStringLiteral("School 001"), QStringLiteral("10")});
    }
    // Column c of the record with that first name (and, for linked students, category).
    QString cellOf(const QString& first, int c, const QString& category = QString())
    {
        for (int r = 0; r < roster().rowCount(); ++r)
            if (roster().cell(r, StudentCol::FirstName) == first &&
                (category.isEmpty() || roster().cell(r, StudentCol::Category) == category))
                return roster().cell(r, c);
        ADD_FAILURE() << "no " << first.toStdString();
        return {};
    }
    QString slotOf(const QString& first)
    {
        return cellOf(first, StudentCol::Jdg) + QLatin1Char(' ') + cellOf(first, StudentCol::PLc) + QLatin1Char(' ') +
               cellOf(first, StudentCol::Time);
    }
};

TEST_F(CompletionTest, APassOverASmallRosterWithAnUnknownCategory)
{
    const QString oboe = ref(QStringLiteral("Oboe"));
    const QString flute = ref(QStringLiteral("Flute"));
    imported(QString(), QStringLiteral("Ann"), flute);
    imported(QStringLiteral("1004"), QStringLiteral("Bo"), ref(QStringLiteral("Bassoon")));
    imported(QString(), QStringLiteral("Cy"), QStringLiteral("22-Sousaphone"));
    imported(QString(), QStringLiteral("Di"), oboe);
    imported(QStringLiteral("1001"), QStringLiteral("Ed"), flute);
    imported(QString(), QStringLiteral("Flo"), QStringLiteral("23-Kazoo"));
    imported(QString(), QStringLiteral("Gus"), flute);
    // Positions held before the pass count for nothing.
    roster().setCell(4, StudentCol::PLc, QStringLiteral("009"));
    ImportFromEmails().show();

    // One message, however many rows name no category; no secondary-sort question.
    dialogs().answer(kNoMatch);
    EXPECT_FALSE(requestsBackup([] { EXPECT_TRUE(CompleteImportedStudents(false)); }));

    // New IDs after the highest, in the order the rows were imported; the secondaries after them.
    EXPECT_EQ(cellOf(QStringLiteral("Ann"), StudentCol::ID), QStringLiteral("1005"));
    EXPECT_EQ(cellOf(QStringLiteral("Bo"), StudentCol::ID), QStringLiteral("1004"));
    EXPECT_EQ(cellOf(QStringLiteral("Cy"), StudentCol::ID), QStringLiteral("1006"));
    EXPECT_EQ(cellOf(QStringLiteral("Di"), StudentCol::ID, oboe), QStringLiteral("1007"));
    EXPECT_EQ(cellOf(QStringLiteral("Gus"), StudentCol::ID), QStringLiteral("1009"));
    EXPECT_EQ(LinkedIds(primaries(), 0), QStringList({"1010", "1011"}));

    // Each room numbered from 000 in schedule order; the rows of no room last, without a time.
    EXPECT_EQ(slotOf(QStringLiteral("Di")), QStringLiteral("01 000 8:00 AM"));
    EXPECT_EQ(slotOf(QStringLiteral("Bo")), QStringLiteral("03 000 8:00 AM"));
    EXPECT_EQ(QSet<QString>({slotOf(QStringLiteral("Ann")), slotOf(QStringLiteral("Ed")), slotOf(QStringLiteral("Gus"))}),
              QSet<QString>({"04 000 8:00 AM", "04 001 8:04 AM", "04 002 8:08 AM"}));
    // No room, no slot: nothing a school could take for a place in a room.
    EXPECT_EQ(slotOf(QStringLiteral("Cy")), QStringLiteral("  "));
    EXPECT_EQ(slotOf(QStringLiteral("Flo")), QStringLiteral("  "));
    QStringList rooms;
    for (int r = 0; r < roster().rowCount(); ++r)
        if (!IsSecondaryRecord(roster(), r)) rooms << roster().cell(r, StudentCol::Jdg);
    EXPECT_EQ(rooms, QStringList({"01", "03", "04", "04", "04", "", ""}));

    EXPECT_EQ(S().Sort.text(), QStringLiteral("Schedule"));
    EXPECT_FALSE(ImportFromEmails().visible());
    EXPECT_EQ(Director().CountBox.text(), QStringLiteral("3"));
    EXPECT_TRUE(LinksAreConsistent());
    EXPECT_TRUE(SlotsAreDistinct());
}

// A category that is not active, one that has no room of its own (a linked card's), and a name
// of no category all leave a student without a room, slot or time, never room "00"; each
// such student is named, all in one message, whichever way the pass is reached.
TEST_F(CompletionTest, EveryStudentLeftWithoutARoomIsNamedInOneMessage)
{
    const ListBox& category = ::Setup().Category;
    int inactive = -1;
    int secondary = -1;
    for (int r = 0; r < category.rowCount(); ++r) {
        if (inactive < 0 && !category.cellCheck(r, CategoryCol::Active) && !category.cell(r, CategoryCol::Name).isEmpty())
            inactive = r;
        if (secondary < 0 && category.cellCheck(r, CategoryCol::Active) &&
            LinkTagIs(category.cellTag(r, CategoryLinkTag::Kind), kSecondaryKind))
            secondary = r;
    }
    ASSERT_GE(inactive, 0);
    ASSERT_GE(secondary, 0);
    const QString inactiveRef = ::Setup().categoryReference(inactive);
    const QString secondaryRef = ::Setup().categoryReference(secondary);
    imported(QString(), QStringLiteral("Ann"), inactiveRef);
    imported(QString(), QStringLiteral("Bo"), secondaryRef);
    imported(QString(), QStringLiteral("Cy"), QStringLiteral("22-Sousaphone"));
    imported(QString(), QStringLiteral("Di"), ref(QStringLiteral("Flute")));

    dialogs().answer(kNoMatch);
    EXPECT_TRUE(CompleteImportedStudents(false));
    dialogs_->verify();
    ASSERT_EQ(dialogs().messages.size(), 1);
    const QString told = dialogs().messages.at(0);
    EXPECT_TRUE(told.contains(QStringLiteral("These 3 students have no judge room"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("1001 Ann Lee, School 001: \"%1\" (it is not active)").arg(inactiveRef)))
        << told.toStdString();
    // The linked card's category says which category auditions it.
    const int primary = LinkedRow(category.cellTag(secondary, CategoryLinkTag::FirstLinked), category.rowCount());
    ASSERT_GE(primary, 0);
    EXPECT_TRUE(told.contains(QStringLiteral("1002 Bo Lee, School 001: \"%1\" (%2 is judged as part of %3)")
                                  .arg(secondaryRef, category.cell(secondary, CategoryCol::Name),
                                       category.cell(primary, CategoryCol::Name))))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("1003 Cy Lee, School 001: \"22-Sousaphone\" (no category has that name)")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Di Lee"))) << told.toStdString();
    for (const char* first : {"Ann", "Bo", "Cy"}) {
        EXPECT_EQ(cellOf(QString::fromLatin1(first), StudentCol::Jdg), QString()) << first;
        EXPECT_EQ(cellOf(QString::fromLatin1(first), StudentCol::PLc), QString()) << first;
        EXPECT_EQ(cellOf(QString::fromLatin1(first), StudentCol::Time), QString()) << first;
    }
    EXPECT_EQ(slotOf(QStringLiteral("Di")), QStringLiteral("04 000 8:00 AM"));

    // The reschedule keeps them all, unplaced, and names them again in the same words.
    dialogs().messages.clear();
    dialogs().answer(kNoMatch);
    ::Setup().Reschedule();
    dialogs_->verify();
    ASSERT_EQ(dialogs().messages.size(), 1);
    // The roster now stands by room, so they may be named in another order.
    auto lines = [](const QString& message) {
        QStringList l = message.split(QLatin1Char('\n'));
        l.sort();
        return l;
    };
    EXPECT_EQ(lines(dialogs().messages.at(0)), lines(told));
    EXPECT_EQ(roster().rowCount(), 4);
    for (const char* first : {"Ann", "Bo", "Cy"}) {
        EXPECT_EQ(cellOf(QString::fromLatin1(first), StudentCol::Jdg), QString()) << first;
        EXPECT_EQ(cellOf(QString::fromLatin1(first), StudentCol::PLc), QString()) << first;
        EXPECT_EQ(cellOf(QString::fromLatin1(first), StudentCol::Time), QString()) << first;
    }
    EXPECT_EQ(slotOf(QStringLiteral("Di")), QStringLiteral("04 000 8:00 AM"));
}

TEST_F(CompletionTest, IdsForARosterWithoutAnyAndNoneWhenKept)
{
    for (const char* first : {"Ann", "Bo", "Cy"}) imported(QString(), QString::fromLatin1(first), ref(QStringLiteral("Oboe")));
    EXPECT_TRUE(CompleteImportedStudents(false));
    EXPECT_EQ(cellOf(QStringLiteral("Ann"), StudentCol::ID, ref(QStringLiteral("Oboe"))), QStringLiteral("1001"));
    EXPECT_EQ(cellOf(QStringLiteral("Cy"), StudentCol::ID, ref(QStringLiteral("Oboe"))), QStringLiteral("1003"));
    EXPECT_EQ(secondaries().cell(0, StudentCol::ID), QStringLiteral("1004"));
    EXPECT_EQ(secondaries().cell(5, StudentCol::ID), QStringLiteral("1009"));
    EXPECT_TRUE(LinksAreConsistent());

    // Kept IDs: a row without one stays without, and unlinked.
    imported(QString(), QStringLiteral("Di"), ref(QStringLiteral("Oboe")));
    EXPECT_TRUE(CompleteImportedStudents(true));
    EXPECT_TRUE(cellOf(QStringLiteral("Di"), StudentCol::ID).isEmpty());
    for (int r = 0; r < roster().rowCount(); ++r)
        if (roster().cell(r, StudentCol::FirstName) == QLatin1String("Di")) EXPECT_TRUE(RecordKind(roster(), r).isEmpty());
    EXPECT_EQ(primaries().rowCount(), 3);
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(CompletionTest, OutOfIdsNothingChanges)
{
    // One student more needs three IDs: his own and two secondaries. 9997 leaves two.
    imported(QStringLiteral("9997"), QStringLiteral("Ann"), ref(QStringLiteral("Flute")));
    imported(QString(), QStringLiteral("Bo"), ref(QStringLiteral("Oboe")));
    const QStringList before = AllRecords();
    dialogs().answer(kOutOfIds + QStringLiteral(" 3 new student IDs, from 9998 on, and IDs end at 9999."));
    EXPECT_FALSE(CompleteImportedStudents(false));
    EXPECT_EQ(AllRecords(), before);

    // At the edge: the last ID handed out is 9999.
    roster().setCell(0, StudentCol::ID, QStringLiteral("9996"));
    EXPECT_TRUE(CompleteImportedStudents(false));
    EXPECT_EQ(LinkedIds(primaries(), 0), QStringList({"9998", "9999"}));
    EXPECT_TRUE(LinksAreConsistent());
}

} // namespace
