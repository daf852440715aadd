// Scrambling the schedule and the IDs. The random source is seeded; the checks are what must
// hold whatever order the shuffle chose.

#include "ScheduleFixture.h"

#include "app/App.h"
#include "platform/Menu.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"

#include <QSet>

namespace {

const QString kScheduleQuestion = QStringLiteral("Are you sure you want to scramble the students' audition times?");
const QString kIdQuestion = QStringLiteral("Are you sure you want to scramble the ID Numbers?");
const QString kHidden = QStringLiteral("make sure there are no Primary or Secondary records hidden.");

class ScrambleTest : public ScheduleTest {
protected:
    void SetUp() override
    {
        ScheduleTest::SetUp();
        SeedRandom(11);
    }
    void setCell(const QString& first, const QString& category, int column, const QString& text)
    {
        const int r = rowOfStudent(roster(), first, category);
        ASSERT_GE(r, 0) << first.toStdString();
        roster().setCell(r, column, text);
    }
    QString cellOf(const QString& first, const QString& category, int column)
    {
        return roster().cell(rowOfStudent(roster(), first, category), column);
    }
    // Each room's (PLc, Time) pairs, over the records that hold a slot of their own.
    std::map<QString, QStringList> pairsByRoom()
    {
        std::map<QString, QStringList> out;
        for (int r = 0; r < roster().rowCount(); ++r)
            if (!IsSecondaryRecord(roster(), r))
                out[roster().cell(r, StudentCol::Jdg)] << roster().cell(r, StudentCol::PLc) + QLatin1Char(' ') +
                                                              roster().cell(r, StudentCol::Time);
        for (auto& [room, pairs] : out) pairs.sort();
        return out;
    }
    QSet<QString> plcOf(const QStringList& firsts, const QString& category)
    {
        QSet<QString> out;
        for (const QString& f : firsts) out.insert(cellOf(f, category, StudentCol::PLc));
        return out;
    }
};

TEST_F(ScrambleTest, TheScheduleIsShuffledWithinEachCategoryAndRequest)
{
    const QString bassoon = QStringLiteral("Bassoon");
    const QString flute = QStringLiteral("Flute");
    // Bassoon in a room of its own, slots 000 to 005: two early, three plain, one late request.
    addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), ref(bassoon), QStringLiteral("School 001"));
    setCell(QStringLiteral("Chloe"), bassoon, StudentCol::EL, QStringLiteral("E"));
    setCell(QStringLiteral("Liam"), bassoon, StudentCol::EL, QStringLiteral("E"));
    ASSERT_EQ(cellOf(QStringLiteral("Farid"), bassoon, StudentCol::EL), QStringLiteral("L"));
    // Flute: Hiro keeps his slot, Jonah asks to be early.
    setCell(QStringLiteral("Hiro"), flute, StudentCol::ID, QStringLiteral("1008*"));
    setCell(QStringLiteral("Jonah"), flute, StudentCol::EL, QStringLiteral("E"));
    const QString hiroSlot = cellOf(QStringLiteral("Hiro"), flute, StudentCol::PLc) + cellOf(QStringLiteral("Hiro"), flute, StudentCol::Time);
    ASSERT_EQ(hiroSlot, QStringLiteral("0028:08 AM"));

    QSet<QString> plainOrders;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        const auto pairs = pairsByRoom();
        dialogs().answer(kScheduleQuestion, QStringLiteral("Yes"));
        EXPECT_TRUE(requestsBackup([] { App().ScrambleSchedule(); }));
        // Every room keeps its set of slots; only who holds which changes.
        EXPECT_EQ(pairsByRoom(), pairs);
        EXPECT_EQ(plcOf({"Chloe", "Liam"}, bassoon), QSet<QString>({"000", "001"}));
        EXPECT_EQ(plcOf({"Anna", "Isla", "Zoe"}, bassoon), QSet<QString>({"002", "003", "004"}));
        EXPECT_EQ(cellOf(QStringLiteral("Farid"), bassoon, StudentCol::PLc), QStringLiteral("005"));
        plainOrders.insert(cellOf(QStringLiteral("Anna"), bassoon, StudentCol::PLc) +
                           cellOf(QStringLiteral("Isla"), bassoon, StudentCol::PLc));
        EXPECT_EQ(cellOf(QStringLiteral("Hiro"), flute, StudentCol::PLc) + cellOf(QStringLiteral("Hiro"), flute, StudentCol::Time),
                  hiroSlot);
        EXPECT_EQ(cellOf(QStringLiteral("Jonah"), flute, StudentCol::PLc), QStringLiteral("000"));
        // The linked rooms: early requests first; each group's records share the new slot.
        EXPECT_EQ(cellOf(QStringLiteral("Noah"), QStringLiteral("English Horn"), StudentCol::PLc), QStringLiteral("000"));
        EXPECT_EQ(cellOf(QStringLiteral("Noah"), QStringLiteral("Card 07"), StudentCol::Time), QStringLiteral("8:00 AM"));
        EXPECT_EQ(cellOf(QStringLiteral("Grace"), QStringLiteral("Card 06"), StudentCol::PLc), QStringLiteral("001"));
        EXPECT_TRUE(LinksAreConsistent());
        // The secondaries are listed again, and the roster ends in category and slot order.
        EXPECT_EQ(listed(kSecondaryKind), 8);
        for (int r = 1; r < roster().rowCount(); ++r)
            EXPECT_LE(S().StudentList_SortKey(r - 1, StudentCol::Category).toCaseFolded(),
                      S().StudentList_SortKey(r, StudentCol::Category).toCaseFolded());
        // E/L stays with its record.
        EXPECT_EQ(cellOf(QStringLiteral("Farid"), bassoon, StudentCol::EL), QStringLiteral("L"));
    }
    // The plain Bassoon students did not keep one order.
    EXPECT_GT(plainOrders.size(), 1);
}

TEST_F(ScrambleTest, TheScheduleScrambleRefuses)
{
    // A kind hidden: its records hold slots that the scramble would not see.
    S().Primaries.push();
    QStringList before = everything();
    dialogs().answer(kHidden);
    EXPECT_FALSE(requestsBackup([&] { S().ScrambleSchedule.push(); }));
    EXPECT_EQ(everything(), before);
    S().Primaries.push();

    before = everything();
    dialogs().answer(kScheduleQuestion, QStringLiteral("No"));
    EXPECT_FALSE(requestsBackup([&] { S().ScrambleSchedule.push(); }));
    EXPECT_EQ(everything(), before);

    Results().rList.addRow({QStringLiteral("1 Honor Band"), ref(QStringLiteral("Flute")), QStringLiteral("1002")});
    dialogs().answer(QStringLiteral("Scrambling the students' time schedule is not allowed after judging has begun."));
    EXPECT_FALSE(requestsBackup([] { App().ScrambleSchedule(); }));
    EXPECT_EQ(everything(), before);
}

// Who each record is (first name and category) and, for the groups, who is linked to whom, read
// through the IDs the records and their tags hold.
struct Identities {
    std::map<QString, QString> idOf;           // identity -> ID, over all three lists
    std::map<QString, QStringList> groupOf;    // primary identity -> its secondaries' identities
};

Identities identities(const ListModel& roster, const ListModel& primaries, const ListModel& secondaries)
{
    Identities out;
    std::map<QString, QString> whoHas;  // ID -> identity
    for (const ListModel* list : {&roster, &primaries, &secondaries})
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString who = list->cell(r, StudentCol::FirstName) + QLatin1Char('/') + list->cell(r, StudentCol::Category);
            out.idOf[who] = list->cell(r, StudentCol::ID);
            whoHas[list->cell(r, StudentCol::ID)] = who;
        }
    for (int r = 0; r < primaries.rowCount(); ++r) {
        QStringList group;
        for (const QString& id : LinkedIds(primaries, r)) group << whoHas[id];
        out.groupOf[whoHas[primaries.cell(r, StudentCol::ID)]] = group;
    }
    return out;
}

TEST_F(ScrambleTest, IdsAreShuffledAmongTheRecordsWithEachKindHidden)
{
    // A record without an ID takes no part: no record, linked or not, is left without one.
    roster().addRow({QString(), QStringLiteral("Nell"), QStringLiteral("Ward"), ref(QStringLiteral("Flute")),
                     QStringLiteral("School 001"), QStringLiteral("10")});
    setCell(QStringLiteral("Hiro"), QStringLiteral("Flute"), StudentCol::ID, QStringLiteral("1008*"));
    for (const char* hidden : {"", "P", "S", "PS"}) {
        SCOPED_TRACE(std::string("hidden: ") + hidden);
        const QString kinds = QString::fromLatin1(hidden);
        if (kinds.contains(QLatin1Char('P'))) S().Primaries.push();
        if (kinds.contains(QLatin1Char('S'))) S().Secondaries.push();
        const Identities before = identities(roster(), primaries(), secondaries());
        QStringList listedBefore;
        for (int r = 0; r < roster().rowCount(); ++r) listedBefore << roster().cell(r, StudentCol::FirstName) + roster().cell(r, StudentCol::Category);

        dialogs().answer(kIdQuestion, QStringLiteral("Yes"));
        EXPECT_TRUE(requestsBackup([&] { S().ScrambleIDs.push(); }));

        const Identities after = identities(roster(), primaries(), secondaries());
        // The same set of IDs, the mark going with its ID; other IDs than before.
        QStringList was, is;
        for (const auto& [who, id] : before.idOf) was << id;
        for (const auto& [who, id] : after.idOf) is << id;
        was.sort();
        is.sort();
        EXPECT_EQ(is, was);
        EXPECT_NE(after.idOf, before.idOf);
        EXPECT_TRUE(after.idOf.at(QStringLiteral("Nell/") + ref(QStringLiteral("Flute"))).isEmpty());
        // Every link names the records it named; the hidden kinds are hidden again, and the
        // roster's rows keep their order.
        EXPECT_EQ(after.groupOf, before.groupOf);
        EXPECT_EQ(listed(kPrimaryKind), kinds.contains(QLatin1Char('P')) ? 0 : 4);
        EXPECT_EQ(listed(kSecondaryKind), kinds.contains(QLatin1Char('S')) ? 0 : 8);
        QStringList listedAfter;
        for (int r = 0; r < roster().rowCount(); ++r) listedAfter << roster().cell(r, StudentCol::FirstName) + roster().cell(r, StudentCol::Category);
        EXPECT_EQ(listedAfter, listedBefore);
        EXPECT_TRUE(LinksAreConsistent());

        if (kinds.contains(QLatin1Char('P'))) S().Primaries.push();
        if (kinds.contains(QLatin1Char('S'))) S().Secondaries.push();
    }
}

TEST_F(ScrambleTest, TheLinksWindowClosedStaysClosedThroughTheTools)
{
    MenuItem* view = App().menuBar().find(QStringLiteral("ViewStudentLinks"));
    ASSERT_NE(view, nullptr);
    App().menuBar().choose(*view);
    ASSERT_TRUE(Links().visible());
    Links().Close2.push();
    // The tools read and write the master copies; none of them shows the window.
    dialogs().answer(kIdQuestion, QStringLiteral("Yes"));
    S().ScrambleIDs.push();
    for (PushButton* b : {&S().Primaries, &S().Primaries, &S().Secondaries, &S().Secondaries}) b->push();
    clickRow(0);
    Pump(20);
    EXPECT_FALSE(Links().visible());
    EXPECT_FALSE(Links().isVisible());
    // View > Student Links shows it again, titled.
    App().menuBar().choose(*view);
    EXPECT_TRUE(Links().visible());
    EXPECT_EQ(Links().title(), QStringLiteral("Links"));
}

TEST_F(ScrambleTest, TheIdScrambleRefuses)
{
    const QStringList before = everything();
    dialogs().answer(kIdQuestion, QStringLiteral("No"));
    EXPECT_FALSE(requestsBackup([&] { S().ScrambleIDs.push(); }));
    EXPECT_EQ(everything(), before);

    Results().rList.addRow({QStringLiteral("1 Honor Band"), ref(QStringLiteral("Flute")), QStringLiteral("1002")});
    dialogs().answer(QStringLiteral("Scrambling IDs is not allowed after judging has begun."));
    EXPECT_FALSE(requestsBackup([&] { S().ScrambleStudentIDs(); }));
    EXPECT_EQ(everything(), before);
}

TEST_F(PlainRosterTest, TheIdScrambleChangesOnlyIds)
{
    SeedRandom(3);
    QStringList ids;
    QStringList rest;
    auto read = [&](QStringList& idsOut, QStringList& restOut) {
        for (int r = 0; r < roster().rowCount(); ++r) {
            idsOut << roster().cell(r, StudentCol::ID);
            for (int c = 1; c < roster().columnCount(); ++c) restOut << roster().cell(r, c);
        }
    };
    read(ids, rest);
    dialogs().answer(kIdQuestion, QStringLiteral("Yes"));
    S().ScrambleStudentIDs();
    QStringList ids2, rest2;
    read(ids2, rest2);
    EXPECT_EQ(rest2, rest);
    EXPECT_NE(ids2, ids);
    ids.sort();
    ids2.sort();
    EXPECT_EQ(ids2, ids);
    EXPECT_EQ(primaries().rowCount(), 0);
    EXPECT_EQ(primaries().columnCount(), 1);
}

} // namespace
