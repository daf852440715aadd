// Renumbering every ID from the roster's "Renumber IDs" button: the refusals, the numbering in
// run order with every reference following its record, and the window's life.

#include "ToolsFixture.h"

#include "platform/core/Text.h"
#include "rostertools/RenumberStudentsWindow.h"

#include <QTest>

#include <functional>

namespace {

const QString kTooLow = QStringLiteral("The lowest ID number that can be used is 1001.");
const QString kTooHigh = QStringLiteral("The beginning ID number may not be greater than 9999.");
const QString kExceeds = QStringLiteral("The highest ID number in the student list must be no greater than 9999.");
const QString kJudging = QStringLiteral("Renumbering IDs is not allowed after judging has begun.");

class RenumberTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        const QString oboe = ref(QStringLiteral("Oboe"));
        addStudent(QStringLiteral("Anna"), QStringLiteral("Smith"), ref(QStringLiteral("Flute")), QStringLiteral("School 001"));
        addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), oboe, QStringLiteral("School 002"));
        addStudent(QStringLiteral("Ben"), QStringLiteral("Okafor"), ref(QStringLiteral("Bassoon")), QStringLiteral("School 003"));
        addStudent(QStringLiteral("Yara"), QStringLiteral("Quist"), oboe, QStringLiteral("School 002"));
    }
    RenumberStudentsWindow& open()
    {
        S().RenumberIDs.push();
        RenumberStudentsWindow& w = RenumberStudents();
        EXPECT_TRUE(w.visible());
        return w;
    }
    // Renumbers from start; answers whether a backup was requested.
    bool renumber(const QString& start)
    {
        RenumberStudentsWindow& w = open();
        w.BeginWith.setText(start);
        return requestsBackup([&] { w.Renumber.push(); });
    }
    // Each record by identity (first name and category) with its ID and its link tags 2 and 4
    // on, rendered through the identities they name, so that two rosters compare by meaning.
    static QStringList linksByName()
    {
        QHash<QString, QString> nameOf;
        for (const ListModel* list : lists())
            for (int r = 0; r < list->rowCount(); ++r)
                nameOf.insert(list->cell(r, StudentCol::ID), who(*list, r));
        QStringList out;
        for (const ListModel* list : lists())
            for (int r = 0; r < list->rowCount(); ++r) {
                QString line = list->name() + QLatin1Char(' ') + who(*list, r) + QStringLiteral(" ->");
                for (int t = LinkTag::Key; t < LinkTag::FirstId + LinkTag::kMaxSecondaries; ++t) {
                    const QString id = ListModel::tagText(list->cellTag(r, t));
                    if (t != LinkTag::Count && !id.isEmpty()) line += QLatin1Char(' ') + nameOf.value(id, QStringLiteral("?") + id);
                }
                out << line;
            }
        out.sort();
        return out;
    }
    static std::vector<const ListModel*> lists() { return {&Students().StudentList, &Links().Primary, &Links().Secondary}; }
    static QString who(const ListModel& list, int r)
    {
        return list.cell(r, StudentCol::FirstName) + QLatin1Char('/') + list.cell(r, StudentCol::Category).mid(3);
    }
    static bool anyMarkLeft()
    {
        for (const ListModel* list : lists())
            for (int r = 0; r < list->rowCount(); ++r)
                for (int c = 0; c < list->columnCount(); ++c)
                    if (list->cell(r, c).contains(QLatin1Char('#')) ||
                        ListModel::tagText(list->cellTag(r, c)).contains(QLatin1Char('#')))
                        return true;
        return false;
    }
};

// The refusals in their order, each changing nothing and leaving the window open with the
// typed text; the field takes four digits and no sign.
TEST_F(RenumberTest, TheRefusalsInTheirOrder)
{
    const QStringList before = allRecords();
    RenumberStudentsWindow& w = open();
    struct Case {
        const char* start;
        bool judged;
        QString message;
    };
    const int records = roster().rowCount();  // 8: two plain, two groups of three
    const QString oneTooHigh = QString::number(10000 - records + 1);
    const std::vector<Case> cases = {
        {"", false, kTooLow},
        {"1000", false, kTooLow},
        {"0999", false, kTooLow},
        {"10000", false, kTooHigh},  // not typed (four digits at most), but set from code
        {"9999", false, kExceeds},
        {"9993", false, kExceeds},
        {"1000", true, kJudging},
    };
    ASSERT_EQ(oneTooHigh, QStringLiteral("9993"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        if (c.judged) scoreResult(QStringLiteral("1001"));
        w.BeginWith.setText(QString::fromLatin1(c.start));
        dialogs().answer(c.message);
        EXPECT_FALSE(requestsBackup([&] { w.Renumber.push(); }));
        EXPECT_EQ(allRecords(), before);
        EXPECT_TRUE(w.visible());
        EXPECT_EQ(w.BeginWith.text(), QString::fromLatin1(c.start));
    }
    // Typed as the organiser types: no sign, no fifth digit.
    w.BeginWith.clear();
    QTest::keyClicks(&w.BeginWith, QStringLiteral("-123456"));
    EXPECT_EQ(w.BeginWith.text(), QStringLiteral("1234"));
    // The text a closed window keeps: Close hides it and leaves it as typed.
    w.Close3.push();
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(RenumberStudents().BeginWith.text(), QStringLiteral("1234"));
}

// Everything listed: new IDs in roster order; master copies, link keys and group tags follow;
// the last ID may be 9999; the window hides and shows 1001 next time.
TEST_F(RenumberTest, LinkedGroupsFollowTheirRecords)
{
    // The roster in another order than its IDs: the secondary records first.
    const int n = roster().rowCount();
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = n - 1 - i;
    roster().permuteRows(order);
    const QStringList before = linksByName();
    QStringList who;
    for (int r = 0; r < n; ++r) who << RenumberTest::who(roster(), r);

    EXPECT_TRUE(renumber(QString::number(10000 - n)));
    for (int r = 0; r < n; ++r) {
        EXPECT_EQ(roster().cell(r, StudentCol::ID), QString::number(10000 - n + r));
        EXPECT_EQ(RenumberTest::who(roster(), r), who[r]);
    }
    EXPECT_EQ(linksByName(), before);
    EXPECT_FALSE(anyMarkLeft());
    EXPECT_TRUE(LinksAreConsistent());
    EXPECT_FALSE(RenumberStudents().visible());
    S().RenumberIDs.push();
    EXPECT_EQ(RenumberStudents().BeginWith.text(), QStringLiteral("1001"));
}

// Two records that exchange IDs, with secondary and with primary records hidden: the hidden
// master copies are numbered after the roster, in their list's order, and every reference ends
// on the record it named.
TEST_F(RenumberTest, HiddenKindsAndExchangedIds)
{
    for (const QString kind : {kSecondaryKind, kPrimaryKind}) {
        SCOPED_TRACE(kind.toStdString());
        // The button opens the window only while everything is listed; the kind is hidden
        // while it is open (as an event opened meanwhile would leave it).
        PushButton& hide = kind == kSecondaryKind ? S().Secondaries : S().Primaries;
        // Two linked records numbered 1001 and 1002, then swapped: they exchange IDs.
        std::vector<int> linked;
        for (int r = 0; r < roster().rowCount(); ++r)
            if (!RecordKind(roster(), r).isEmpty()) linked.push_back(r);
        ASSERT_GE(linked.size(), 2u);
        roster().moveRow(linked[0], 0);
        roster().moveRow(linked[1], 1);
        ASSERT_TRUE(renumber(QStringLiteral("1001")));
        roster().moveRow(1, 0);
        ASSERT_EQ(roster().cell(0, StudentCol::ID), QStringLiteral("1002"));
        RenumberStudentsWindow& w = open();
        hide.push();
        const QStringList before = linksByName();
        const ListModel& hidden = kind == kSecondaryKind ? secondaries() : primaries();
        QStringList hiddenWho;
        for (int r = 0; r < hidden.rowCount(); ++r) hiddenWho << who(hidden, r);

        w.BeginWith.setText(QStringLiteral("1001"));
        EXPECT_TRUE(requestsBackup([&] { w.Renumber.push(); }));
        EXPECT_EQ(roster().cell(0, StudentCol::ID), QStringLiteral("1001"));
        EXPECT_EQ(roster().cell(1, StudentCol::ID), QStringLiteral("1002"));
        const int listed = roster().rowCount();
        for (int r = 0; r < hidden.rowCount(); ++r) {
            EXPECT_EQ(hidden.cell(r, StudentCol::ID), QString::number(1001 + listed + r));
            EXPECT_EQ(who(hidden, r), hiddenWho[r]);
        }
        EXPECT_EQ(linksByName(), before);
        EXPECT_FALSE(anyMarkLeft());
        EXPECT_TRUE(LinksAreConsistent());
        hide.push();
        EXPECT_TRUE(LinksAreConsistent());
    }
}

// A roster whose links cannot be followed is refused before anything changes, the ID named:
// two linked records sharing an ID, a listed linked record without a master copy.
TEST_F(RenumberTest, ABrokenRosterIsRefusedUntouched)
{
    const int zoe = rowOf(roster(), QStringLiteral("Zoe"), QStringLiteral("Card 04"));
    const int yara = rowOf(roster(), QStringLiteral("Yara"), QStringLiteral("Card 04"));
    const QString zoeId = roster().cell(zoe, StudentCol::ID);
    const QString yaraId = roster().cell(yara, StudentCol::ID);
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        QString message;
    };
    const std::vector<Case> cases = {
        {"shared ID",
         [&] {
             roster().setCell(yara, StudentCol::ID, zoeId);
             secondaries().setCell(rowOf(secondaries(), QStringLiteral("Yara"), QStringLiteral("Card 04")), StudentCol::ID, zoeId);
         },
         QStringLiteral("the ID ") + zoeId + QStringLiteral(" is held by more than one linked record")},
        {"no master copy",
         [&] { roster().setCell(yara, StudentCol::ID, QStringLiteral("4321")); },
         QStringLiteral("the linked record 4321 has no master copy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        const QStringList before = allRecords();
        dialogs().answer(c.message);
        EXPECT_FALSE(renumber(QStringLiteral("2001")));
        EXPECT_EQ(allRecords(), before);
        EXPECT_TRUE(RenumberStudents().visible());
        RenumberStudents().Close3.push();
        // Mend it for the next case.
        roster().setCell(yara, StudentCol::ID, yaraId);
        secondaries().setCell(rowOf(secondaries(), QStringLiteral("Yara"), QStringLiteral("Card 04")), StudentCol::ID, yaraId);
        ASSERT_TRUE(LinksAreConsistent());
    }
}

// A card scored while the window is open: the button's check is made again at Renumber.
TEST_F(RenumberTest, AResultScoredWhileTheWindowIsOpen)
{
    RenumberStudentsWindow& w = open();
    const QStringList before = allRecords();
    scoreResult(roster().cell(0, StudentCol::ID));
    w.BeginWith.setText(QStringLiteral("2001"));
    dialogs().answer(kJudging);
    EXPECT_FALSE(requestsBackup([&] { w.Renumber.push(); }));
    EXPECT_EQ(allRecords(), before);
    EXPECT_TRUE(w.visible());
    // And a press that reaches the button's handler refuses to open it from now on.
    w.Close3.push();
    dialogs().answer(kJudging);
    S().RenumberIDs_Action();
    EXPECT_FALSE(RenumberStudents().visible());
}

// Unlinked records that shared an ID get different IDs; an empty roster is accepted.
TEST_F(RenumberTest, SharedPlainIdsAndAnEmptyRoster)
{
    const int anna = rowOf(roster(), QStringLiteral("Anna"), QStringLiteral("Flute"));
    const int ben = rowOf(roster(), QStringLiteral("Ben"), QStringLiteral("Bassoon"));
    roster().setCell(ben, StudentCol::ID, roster().cell(anna, StudentCol::ID));
    EXPECT_TRUE(renumber(QStringLiteral("5000")));
    EXPECT_NE(roster().cell(anna, StudentCol::ID), roster().cell(ben, StudentCol::ID));
    EXPECT_TRUE(LinksAreConsistent());

    roster().deleteAllRows();
    primaries().deleteAllRows();
    secondaries().deleteAllRows();
    EXPECT_TRUE(renumber(QStringLiteral("9999")));
    EXPECT_FALSE(RenumberStudents().visible());
}

} // namespace
