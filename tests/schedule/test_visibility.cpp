// Hiding and listing linked records with the roster's two buttons, and the roster's own tools
// (add, edit, delete) while a kind is hidden.

#include "ScheduleFixture.h"

#include "platform/core/Text.h"

#include <QHeaderView>
#include <QTableView>

namespace {

class VisibilityTest : public ScheduleTest {
protected:
    // Pushes the button of the kind: "P" primaries, "S" secondaries.
    void push(QChar which) { (which == QLatin1Char('P') ? S().Primaries : S().Secondaries).push(); }
    // The IDs of the roster's last n rows, in order.
    QStringList lastIds(int n)
    {
        QStringList ids;
        for (int r = std::max(0, roster().rowCount() - n); r < roster().rowCount(); ++r)
            ids << roster().cell(r, StudentCol::ID);
        return ids;
    }
    // Deletes the student through the roster's row of that category: his whole group goes.
    void deleteEverywhere(const QString& first, const QString& category)
    {
        roster().setListIndex(rowOfStudent(roster(), first, category));
        dialogs().answer(QStringLiteral("Are you sure you want to delete ") + first, QStringLiteral("Yes"));
        S().Delete.push();
        for (const ListBox* list : {&roster(), &primaries(), &secondaries()})
            for (int r = 0; r < list->rowCount(); ++r) EXPECT_NE(list->cell(r, StudentCol::FirstName), first);
        EXPECT_TRUE(LinksAreConsistent());
    }
    static QStringList ids(const ListModel& list)
    {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r) out << list.cell(r, StudentCol::ID);
        return out;
    }
};

TEST_F(VisibilityTest, HideAndShowInEveryOrder)
{
    const QStringList masters = everything().mid(roster().rowCount() + 1);
    const QString count = S().CountBox.text();
    for (const char* order : {"PPSS", "SSPP", "PSPS", "PSSP", "SPPS", "SPSP"}) {
        bool primariesShown = true;
        bool secondariesShown = true;
        for (const char* step = order; *step; ++step) {
            const QChar which = QLatin1Char(*step);
            bool& shown = which == QLatin1Char('P') ? primariesShown : secondariesShown;
            // The organiser has a record of the kind selected: hiding it moves the selection.
            if (shown) {
                const QString kind = which == QLatin1Char('P') ? kPrimaryKind : kSecondaryKind;
                for (int r = 0; r < roster().rowCount(); ++r)
                    if (CiEquals(RecordKind(roster(), r), kind)) {
                        roster().setListIndex(r);
                        break;
                    }
            }
            push(which);
            shown = !shown;
            SCOPED_TRACE(std::string(order) + " after " + std::string(order, size_t(step - order + 1)));
            EXPECT_EQ(S().Primaries.caption(), primariesShown ? QStringLiteral("Hide Primaries") : QStringLiteral("Show Primaries"));
            EXPECT_EQ(S().Secondaries.caption(),
                      secondariesShown ? QStringLiteral("Hide Secondaries") : QStringLiteral("Show Secondaries"));
            EXPECT_EQ(S().PrimariesShowing.value(), primariesShown);
            EXPECT_EQ(S().SecondariesShowing.value(), secondariesShown);
            EXPECT_EQ(listed(QString()), 10);
            EXPECT_EQ(listed(kPrimaryKind), primariesShown ? 4 : 0);
            EXPECT_EQ(listed(kSecondaryKind), secondariesShown ? 8 : 0);
            // A kind listed again comes back at the roster's end, in the order of its master copies.
            if (shown) EXPECT_EQ(lastIds(which == QLatin1Char('P') ? 4 : 8), ids(which == QLatin1Char('P') ? primaries() : secondaries()));
            // The count shown is of students, whatever the roster lists; the master copies
            // never move.
            EXPECT_EQ(S().CountBox.text(), count);
            EXPECT_EQ(everything().mid(roster().rowCount() + 1), masters);
            EXPECT_TRUE(LinksAreConsistent());
        }
    }
}

TEST_F(VisibilityTest, ListedAgainAtTheEndTheRecordsTakeTheSortArrowAway)
{
    QTableView* view = ListViewForTests(roster());
    ASSERT_NE(view, nullptr);
    QHeaderView* header = view->horizontalHeader();
    emit header->sectionClicked(StudentCol::LastName);
    ASSERT_TRUE(header->isSortIndicatorShown());
    ASSERT_EQ(header->sortIndicatorSection(), StudentCol::LastName);
    // Hidden, the records take nothing out of order; listed again, they come at the end.
    push(QLatin1Char('S'));
    EXPECT_TRUE(header->isSortIndicatorShown());
    push(QLatin1Char('S'));
    EXPECT_FALSE(header->isSortIndicatorShown());
    emit header->sectionClicked(StudentCol::LastName);
    EXPECT_TRUE(header->isSortIndicatorShown());
}

TEST_F(VisibilityTest, HidingASelectedPrimaryTakesOnlyItsRow)
{
    const int row = rowOfStudent(roster(), QStringLiteral("Daniel"), QStringLiteral("Oboe"));
    roster().setListIndex(row);
    S().Primaries.push();
    EXPECT_EQ(roster().selCount(), 0);
    EXPECT_EQ(rowOfStudent(roster(), QStringLiteral("Daniel"), QStringLiteral("Oboe")), -1);
    EXPECT_GE(rowOfStudent(primaries(), QStringLiteral("Daniel"), QStringLiteral("Oboe")), 0);
    EXPECT_TRUE(LinksAreConsistent());
}

// While the secondary records are hidden, primaries are added, moved to another linked
// category and to a plain one, plain records moved into a linked category, and a linked
// student deleted; then the secondaries are listed again.
TEST_F(VisibilityTest, TheRosterToolsWhileSecondariesAreHidden)
{
    S().Secondaries.push();
    const QString oboe = ref(QStringLiteral("Oboe"));
    const QString horn = ref(QStringLiteral("English Horn"));
    const QString flute = ref(QStringLiteral("Flute"));

    addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), oboe, QStringLiteral("School 001"));
    EXPECT_EQ(listed(kSecondaryKind), 0);
    EXPECT_EQ(secondaries().rowCount(), 10);
    EXPECT_TRUE(LinksAreConsistent());

    moveToCategory(rowOfStudent(roster(), QStringLiteral("Zoe"), QStringLiteral("Oboe")), horn);
    EXPECT_EQ(rowOfStudent(secondaries(), QStringLiteral("Zoe"), QStringLiteral("Card 04")), -1);
    EXPECT_GE(rowOfStudent(secondaries(), QStringLiteral("Zoe"), QStringLiteral("Card 06")), 0);
    EXPECT_TRUE(LinksAreConsistent());

    moveToCategory(rowOfStudent(roster(), QStringLiteral("Daniel"), QStringLiteral("Oboe")), flute);
    EXPECT_EQ(rowOfStudent(secondaries(), QStringLiteral("Daniel"), QStringLiteral("Card 04")), -1);
    EXPECT_EQ(rowOfStudent(primaries(), QStringLiteral("Daniel"), QStringLiteral("Flute")), -1);
    EXPECT_TRUE(LinksAreConsistent());

    moveToCategory(rowOfStudent(roster(), QStringLiteral("Anna"), QStringLiteral("Bassoon")), oboe);
    EXPECT_GE(rowOfStudent(primaries(), QStringLiteral("Anna"), QStringLiteral("Oboe")), 0);
    EXPECT_TRUE(LinksAreConsistent());

    deleteEverywhere(QStringLiteral("Grace"), QStringLiteral("English Horn"));

    S().Secondaries.push();
    EXPECT_EQ(listed(kSecondaryKind), secondaries().rowCount());
    EXPECT_EQ(secondaries().rowCount(), 2 * primaries().rowCount());
    EXPECT_TRUE(LinksAreConsistent());
}

// While the primary records are hidden, a linked student added or moved into a linked category
// leaves the roster, and a secondary record deleted takes its whole group.
TEST_F(VisibilityTest, TheRosterToolsWhilePrimariesAreHidden)
{
    S().Primaries.push();
    const QString oboe = ref(QStringLiteral("Oboe"));

    addStudent(QStringLiteral("Zoe"), QStringLiteral("Quist"), oboe, QStringLiteral("School 001"));
    EXPECT_EQ(listed(kPrimaryKind), 0);
    EXPECT_GE(rowOfStudent(primaries(), QStringLiteral("Zoe"), QStringLiteral("Oboe")), 0);
    EXPECT_GE(rowOfStudent(roster(), QStringLiteral("Zoe"), QStringLiteral("Card 05")), 0);
    EXPECT_TRUE(LinksAreConsistent());

    moveToCategory(rowOfStudent(roster(), QStringLiteral("Anna"), QStringLiteral("Bassoon")), oboe);
    EXPECT_EQ(rowOfStudent(roster(), QStringLiteral("Anna"), QStringLiteral("Oboe")), -1);
    EXPECT_GE(rowOfStudent(primaries(), QStringLiteral("Anna"), QStringLiteral("Oboe")), 0);
    EXPECT_TRUE(LinksAreConsistent());

    // A secondary record is edited only through its primary.
    roster().setListIndex(rowOfStudent(roster(), QStringLiteral("Zoe"), QStringLiteral("Card 04")));
    EXPECT_FALSE(S().ChangeStudent.isEnabled());
    deleteEverywhere(QStringLiteral("Zoe"), QStringLiteral("Card 04"));

    S().Primaries.push();
    EXPECT_EQ(listed(kPrimaryKind), primaries().rowCount());
    EXPECT_GE(rowOfStudent(roster(), QStringLiteral("Anna"), QStringLiteral("Oboe")), 0);
    EXPECT_TRUE(LinksAreConsistent());
}

TEST_F(PlainRosterTest, TheButtonsFollowTheirCaptionsOnly)
{
    // Nothing linked: the roster keeps every row, yet the button and flag say what was asked.
    S().Primaries.push();
    EXPECT_EQ(roster().rowCount(), 6);
    EXPECT_EQ(S().Primaries.caption(), QStringLiteral("Show Primaries"));
    EXPECT_FALSE(S().PrimariesShowing.value());
    S().Primaries.push();
    EXPECT_EQ(roster().rowCount(), 6);
    EXPECT_TRUE(S().PrimariesShowing.value());

    // A caption that is neither of its two texts does nothing.
    S().Secondaries.setCaption(QStringLiteral("Secondaries"));
    S().Secondaries.push();
    EXPECT_TRUE(S().SecondariesShowing.value());
    EXPECT_EQ(S().Secondaries.caption(), QStringLiteral("Secondaries"));
}

} // namespace
