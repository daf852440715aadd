// Removing duplicate registrations through the roster's "Remove Duplicates" button, as the
// organiser does: the window is driven while it waits, and every run that changes the roster
// ends with the link checker.

#include "ToolsFixture.h"

#include "app/App.h"
#include "platform/core/Text.h"
#include "rostertools/RemoveDuplicatesWindow.h"
#include "setup/SetupWindow.h"

#include <functional>

namespace {

const QString kAdvice = QStringLiteral("Now that you have removed duplicates, you may wish to have Tessivar "
                                       "reschedule your event.\n\nYou can do this at Setup/Scheduling.");

class DuplicatesTest : public ToolsTest {
protected:
    // What the window showed, read while it was up.
    struct Seen {
        QStringList headings;
        QString counterBefore;
        QString counter;
        QString info2;
        QColor info2Color;
        bool yesEnabledBefore = false;
        bool yesEnabledAfter = true;
    };

    // Opens the window with the button; `inside` acts in it (press Yes, or nothing), then the
    // window is closed with its Close button.
    Seen openAndDo(const std::function<void(RemoveDuplicatesWindow&)>& inside)
    {
        Seen seen;
        bool shown = false;
        dialogs().onModal(QStringLiteral("RemoveDuplicates"), [&](Window& w) {
            auto& d = static_cast<RemoveDuplicatesWindow&>(w);
            shown = true;
            watch(d.ListBox1);
            for (int r = 0; r < d.ListBox1.rowCount(); ++r) seen.headings << d.ListBox1.cell(r, 0);
            seen.counterBefore = d.info.text();
            seen.yesEnabledBefore = d.Yes.isEnabled();
            inside(d);
            seen.counter = d.info.text();
            seen.info2 = d.Info2.text();
            seen.info2Color = d.Info2.palette().color(QPalette::WindowText);
            seen.yesEnabledAfter = d.Yes.isEnabled();
            d.Close.push();
        });
        S().RemoveDups.push();
        EXPECT_TRUE(shown);
        EXPECT_EQ(existingWindow<RemoveDuplicatesWindow>(), nullptr) << "Close discards the window";
        return seen;
    }
    Seen removeWithYes(bool* backup = nullptr)
    {
        Seen seen;
        const bool requested = requestsBackup([&] { seen = openAndDo([](RemoveDuplicatesWindow& d) { d.Yes.push(); }); });
        if (backup) *backup = requested;
        return seen;
    }
    QStringList firstNames(const QString& category)
    {
        QStringList out;
        for (int r = 0; r < roster().rowCount(); ++r)
            if (roster().cell(r, StudentCol::Category).endsWith(category)) out << roster().cell(r, StudentCol::FirstName);
        out.sort(Qt::CaseInsensitive);
        return out;
    }
    QString idOf(const QString& first, const QString& category) { return roster().cell(rowOf(roster(), first, category), StudentCol::ID); }
};

// Letter case alike, a trailing space different, three equal rows, a grade different; the
// survivor of each set is the record entered first, with its own ID.
TEST_F(DuplicatesTest, EqualRecordsGoAndTheFirstEnteredStays)
{
    const QString flute = ref(QStringLiteral("Flute"));
    const QString bassoon = ref(QStringLiteral("Bassoon"));
    const QString school = QStringLiteral("School 001");
    addStudent(QStringLiteral("Anna"), QStringLiteral("Smith"), flute, school);
    addStudent(QStringLiteral("ANNA"), QStringLiteral("smith"), flute, school);      // letter case only
    addStudent(QStringLiteral("Chloe"), QStringLiteral("Nguyen"), flute, school);
    addStudent(QStringLiteral("Chloe "), QStringLiteral("Nguyen"), flute, school);   // a trailing space
    addStudent(QStringLiteral("Daniel"), QStringLiteral("Garcia"), flute, school, QStringLiteral("10"));
    addStudent(QStringLiteral("Daniel"), QStringLiteral("Garcia"), flute, school, QStringLiteral("11"));
    addStudent(QStringLiteral("Ben"), QStringLiteral("Okafor"), bassoon, school, QStringLiteral("10"), QStringLiteral("E"));
    addStudent(QStringLiteral("Ben"), QStringLiteral("Okafor"), bassoon, school);
    addStudent(QStringLiteral("Ben"), QStringLiteral("Okafor"), bassoon, school, QStringLiteral("10"), QStringLiteral("L"));
    addStudent(QStringLiteral("Ben"), QStringLiteral("Okafor"), flute, school);      // another category
    const QString annaId = idOf(QStringLiteral("Anna"), QStringLiteral("Flute"));
    const QString benId = idOf(QStringLiteral("Ben"), QStringLiteral("Bassoon"));
    // A roster showing its tags goes back to its texts first.
    App().ShowHideCellTags(roster());

    bool backup = false;
    const Seen seen = removeWithYes(&backup);
    EXPECT_EQ(seen.headings, QStringList({"First Name*", "Last Name*", "Category*", "School*", "Gd*"}));
    EXPECT_EQ(seen.counterBefore, QString());
    EXPECT_TRUE(seen.yesEnabledBefore);
    EXPECT_EQ(seen.counter, QStringLiteral("Duplicates deleted: 3"));
    EXPECT_EQ(seen.info2, kAdvice);
    EXPECT_EQ(seen.info2Color, QColor(255, 0, 0));
    EXPECT_FALSE(seen.yesEnabledAfter);
    EXPECT_TRUE(backup);
    EXPECT_FALSE(roster().showTags());

    EXPECT_EQ(firstNames(QStringLiteral("Flute")), QStringList({"Anna", "Ben", "Chloe", "Chloe ", "Daniel", "Daniel"}));
    EXPECT_EQ(firstNames(QStringLiteral("Bassoon")), QStringList({"Ben"}));
    EXPECT_EQ(idOf(QStringLiteral("Anna"), QStringLiteral("Flute")), annaId);
    const int ben = rowOf(roster(), QStringLiteral("Ben"), QStringLiteral("Bassoon"));
    EXPECT_EQ(roster().cell(ben, StudentCol::ID), benId);
    EXPECT_EQ(roster().cell(ben, StudentCol::EL), QStringLiteral("E"));
    // Counts follow the remaining roster.
    EXPECT_EQ(S().CountBox.text(), QString::number(roster().rowCount()));
    const ListBox& cat = ::Setup().Category;
    EXPECT_EQ(cat.cell(::Setup().categoryRowOf(bassoon), CategoryCol::Registered), QStringLiteral("1"));
    EXPECT_EQ(cat.cell(::Setup().categoryRowOf(flute), CategoryCol::Registered), QStringLiteral("6"));
    EXPECT_TRUE(LinksAreConsistent());
}

// The same student twice in a primary category: one link group goes whole from all three
// lists, the other group and an unrelated one stay whole.
TEST_F(DuplicatesTest, ALinkedDuplicateGoesWithItsWholeGroup)
{
    const QString oboe = ref(QStringLiteral("Oboe"));
    addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), oboe, QStringLiteral("School 002"));
    addStudent(QStringLiteral("Yara"), QStringLiteral("Quist"), oboe, QStringLiteral("School 002"));
    addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), oboe, QStringLiteral("School 002"));
    ASSERT_EQ(primaries().rowCount(), 3);
    ASSERT_EQ(secondaries().rowCount(), 6);
    const QString keptZoe = idOf(QStringLiteral("Zoe"), QStringLiteral("Oboe"));
    const QString yara = idOf(QStringLiteral("Yara"), QStringLiteral("Oboe"));

    const Seen seen = removeWithYes();
    EXPECT_EQ(seen.counter, QStringLiteral("Duplicates deleted: 1"));
    EXPECT_EQ(primaries().rowCount(), 2);
    EXPECT_EQ(secondaries().rowCount(), 4);
    EXPECT_EQ(roster().rowCount(), 6);
    EXPECT_EQ(firstNames(QStringLiteral("Oboe")), QStringList({"Yara", "Zoe"}));
    EXPECT_EQ(idOf(QStringLiteral("Zoe"), QStringLiteral("Oboe")), keptZoe);
    for (const QString card : {QStringLiteral("Card 04"), QStringLiteral("Card 05")}) {
        const int zoe = rowOf(secondaries(), QStringLiteral("Zoe"), card);
        const int y = rowOf(secondaries(), QStringLiteral("Yara"), card);
        ASSERT_GE(zoe, 0);
        ASSERT_GE(y, 0);
        EXPECT_EQ(LinkKey(secondaries(), zoe), keptZoe);
        EXPECT_EQ(LinkKey(secondaries(), y), yara);
    }
    // The secondary records are listed again at the roster's end, once each, so no heading
    // claims the order any more: the sort arrow of the duplicate search is gone.
    EXPECT_TRUE(IsSecondaryRecord(roster(), roster().rowCount() - 1));
    EXPECT_EQ(roster().sortedColumn(), -1);
    EXPECT_EQ(S().CountBox.text(), QStringLiteral("2"));
    EXPECT_TRUE(LinksAreConsistent());
}

// An unlinked record equal to a primary record goes, whichever of them the sort puts below:
// removing the primary would drop its secondary registrations.
TEST_F(DuplicatesTest, AnUnlinkedRecordBesideAPrimaryIsTheOneThatGoes)
{
    const QString oboe = ref(QStringLiteral("Oboe"));
    for (const bool plainFirst : {true, false}) {
        SCOPED_TRACE(plainFirst);
        auto addPlain = [&] {
            // Entered in a plain category and moved in the list, as an import of an older
            // roster could leave it: a record of the primary category without links.
            addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), ref(QStringLiteral("Flute")), QStringLiteral("School 003"));
            roster().setCell(rowOf(roster(), QStringLiteral("Zoe"), QStringLiteral("Flute")), StudentCol::Category, oboe);
        };
        if (plainFirst) addPlain();
        addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), oboe, QStringLiteral("School 003"));
        if (!plainFirst) addPlain();
        int primaryRow = -1;
        for (int r = 0; r < roster().rowCount(); ++r)
            if (IsPrimaryRecord(roster(), r)) primaryRow = r;
        ASSERT_GE(primaryRow, 0);
        const QString keptId = roster().cell(primaryRow, StudentCol::ID);

        EXPECT_EQ(removeWithYes().counter, QStringLiteral("Duplicates deleted: 1"));
        ASSERT_EQ(roster().rowCount(), 3);
        const int zoe = rowOf(roster(), QStringLiteral("Zoe"), QStringLiteral("Oboe"));
        EXPECT_TRUE(IsPrimaryRecord(roster(), zoe));
        EXPECT_EQ(roster().cell(zoe, StudentCol::ID), keptId);
        EXPECT_EQ(secondaries().rowCount(), 2);
        EXPECT_TRUE(LinksAreConsistent());

        // Start the next round from an empty roster.
        S().Secondaries.push();
        roster().deleteAllRows();
        primaries().deleteAllRows();
        secondaries().deleteAllRows();
        S().Secondaries.push();
    }
}

// Where another record carries the ID of a removed primary, that record stays and one message
// names the ID.
TEST_F(DuplicatesTest, ARecordSharingTheRemovedIdStaysAndIsNamed)
{
    const QString oboe = ref(QStringLiteral("Oboe"));
    addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), oboe, QStringLiteral("School 002"));
    addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), oboe, QStringLiteral("School 002"));
    addStudent(QStringLiteral("Liam"), QStringLiteral("Brown"), ref(QStringLiteral("Flute")), QStringLiteral("School 002"));
    int second = -1;
    for (int r = 0; r < roster().rowCount(); ++r)
        if (IsPrimaryRecord(roster(), r)) second = r;
    const QString removedId = roster().cell(second, StudentCol::ID);
    const int liam = rowOf(roster(), QStringLiteral("Liam"), QStringLiteral("Flute"));
    roster().setCell(liam, StudentCol::ID, removedId);

    dialogs().answer(QStringLiteral("These IDs were held by more than one student record: ") + removedId + QLatin1Char('.'));
    EXPECT_EQ(removeWithYes().counter, QStringLiteral("Duplicates deleted: 1"));
    const int kept = rowOf(roster(), QStringLiteral("Liam"), QStringLiteral("Flute"));
    ASSERT_GE(kept, 0);
    EXPECT_EQ(roster().cell(kept, StudentCol::ID), removedId);
    EXPECT_EQ(primaries().rowCount(), 1);
    EXPECT_EQ(secondaries().rowCount(), 2);
    EXPECT_TRUE(LinksAreConsistent());
}

// Close without Yes changes nothing and a new opening starts afresh; a run that finds nothing
// still counts, refits, lists the secondaries once and asks for a backup.
TEST_F(DuplicatesTest, CloseWithoutYesAndARunThatFindsNothing)
{
    addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), ref(QStringLiteral("Oboe")), QStringLiteral("School 002"));
    addStudent(QStringLiteral("Anna"), QStringLiteral("Smith"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    const QStringList before = allRecords();
    const QStringList beforeSet = recordSet();
    const Seen closed = openAndDo([](RemoveDuplicatesWindow&) {});
    EXPECT_EQ(closed.counter, QString());
    EXPECT_EQ(allRecords(), before);

    bool backup = false;
    const Seen seen = removeWithYes(&backup);
    EXPECT_TRUE(seen.yesEnabledBefore);
    EXPECT_EQ(seen.counterBefore, QString());
    EXPECT_EQ(seen.counter, QStringLiteral("Duplicates deleted: 0"));
    EXPECT_TRUE(backup);
    // The roster is left sorted on Last Name; the records themselves are the same.
    EXPECT_EQ(recordSet(), beforeSet);
    EXPECT_TRUE(LinksAreConsistent());
}

// The window's last words follow what the run did: the advice to reschedule only once students
// went; a run that found no duplicates, or an empty roster with nothing to remove, says so.
TEST_F(DuplicatesTest, RescheduleIsAdvisedOnlyWhenStudentsWent)
{
    const QString flute = ref(QStringLiteral("Flute"));
    const struct {
        const char* what;
        std::function<void()> roster;
        QString said;
    } cases[] = {
        {"two equal records",
         [&] {
             for (int i = 0; i < 2; ++i)
                 addStudent(QStringLiteral("Anna"), QStringLiteral("Smith"), flute, QStringLiteral("School 001"));
         },
         kAdvice},
        {"no duplicates", [] {}, QStringLiteral("No duplicates were found: every student is still in the roster.")},
        {"an empty roster",
         [&] {
             roster().deleteAllRows();
             primaries().deleteAllRows();
             secondaries().deleteAllRows();
         },
         QStringLiteral("There are no students in the roster, so there are no duplicates to remove.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.roster();
        EXPECT_EQ(removeWithYes().info2, c.said);
    }
}

// Secondary records listed without any primary master copy (a damaged event): hiding takes
// nothing out, so nothing may be listed a second time.
TEST_F(DuplicatesTest, SecondariesAreListedAgainOnlyWhenTheRunTookThemOut)
{
    addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), ref(QStringLiteral("Oboe")), QStringLiteral("School 002"));
    primaries().deleteAllRows();
    const int listedBefore = roster().rowCount();
    removeWithYes();
    EXPECT_EQ(roster().rowCount(), listedBefore);
    EXPECT_EQ(secondaries().rowCount(), 2);
}

// Cards scored while the window is open: Yes refuses and changes nothing.
TEST_F(DuplicatesTest, YesRefusesOnceJudgingHasBegun)
{
    addStudent(QStringLiteral("Anna"), QStringLiteral("Smith"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    addStudent(QStringLiteral("Anna"), QStringLiteral("Smith"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
    const QStringList before = allRecords();
    dialogs().answer(QStringLiteral("Removing duplicates is not allowed after judging has begun."));
    Seen seen;
    const bool backup = requestsBackup([&] {
        seen = openAndDo([&](RemoveDuplicatesWindow& d) {
            scoreResult(roster().cell(0, StudentCol::ID));
            d.Yes.push();
        });
    });
    EXPECT_FALSE(backup);
    EXPECT_EQ(seen.counter, QString());
    EXPECT_TRUE(seen.yesEnabledAfter);
    EXPECT_EQ(allRecords(), before);
}

} // namespace
