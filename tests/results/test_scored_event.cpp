// Ranking and seating of results that the program's own scoring posted, and what of the
// ranking an event file keeps.

#include "ResultsFixture.h"

#include "app/App.h"
#include "platform/core/Text.h"
#include "results/PrintResultsWindow.h"
#include "results/RankTieBreakersWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"
#include "support/FullEvent.h"

#include <QFile>

namespace {

class ScoredEventTest : public ResultsTest {
protected:
    void build()
    {
        const FullEventSize size{.rooms = 4, .judges = 3, .directors = 3, .plainStudents = 60,
            .linkGroups = 6, .primaryCategories = 1, .secondariesPerGroup = 2};
        BuildFullEvent(size);
    }
    QString file() const { return home() + QStringLiteral("/Ranked.tvd"); }
    QStringList tieOrder() const
    {
        QStringList out;
        for (int r = 0; r < RankTieBreakers().rkTies.rowCount(); ++r)
            out << ListModel::tagText(RankTieBreakers().rkTies.cellTag(r, TieBreakCol::Rule));
        return out;
    }
    void reopen()
    {
        TearDown();
        SetUp();
        dialogs().chooseFile(file());
        App()._FileOpen_Action();
    }
    // Every category run in descending key order, its top rows seated 12 and 12 from 001; the
    // linked categories' runs unseated, though the generator gave them counts too.
    void expectSeatedByCounts()
    {
        const ListBox& list = results();
        const ListBox& cat = ::Setup().Category;
        QString category;
        int place = 0, linkedRows = 0;
        for (int r = 0; r < list.rowCount(); ++r) {
            if (r > 0) EXPECT_GE(list.cell(r - 1, ResultsCol::SortString), list.cell(r, ResultsCol::SortString)) << r;
            if (list.cell(r, ResultsCol::Category) != category) {
                category = list.cell(r, ResultsCol::Category);
                place = 0;
            }
            ++place;
            const int categoryRow = IntVal(category);
            if (LinkTagIs(cat.cellTag(categoryRow, CategoryLinkTag::Kind), kSecondaryKind)) {
                ASSERT_EQ(cat.cell(categoryRow, CategoryCol::GroupBase + 1), QStringLiteral("12"));
                ++linkedRows;
                EXPECT_EQ(list.cell(r, ResultsCol::Group), QString()) << r;
                continue;
            }
            const QString expected = place <= 12   ? SeatNumber(place, QStringLiteral("Honor Band"))
                                     : place <= 24 ? SeatNumber(place - 12, QStringLiteral("Concert Band"))
                                                   : QString();
            EXPECT_EQ(list.cell(r, ResultsCol::Group), expected) << r;
        }
        EXPECT_GT(linkedRows, 0);
    }
};

TEST_F(ScoredEventTest, SeatsPostedResultsAndKeepsTheRelationalSettingsOverSaveAndReopen)
{
    build();
    ASSERT_GT(results().rowCount(), 60);
    Results().GroupEm();
    expectSeatedByCounts();

    // Relational mode: the keys come from the judges' places; a new tie-break order reaches them.
    Results().RelationalSort.setValue(true);
    Results().RelationalSort_Action();
    const QString id = results().cell(0, ResultsCol::ID);
    auto keyOf = [&](const QString& wanted) {
        for (int r = 0; r < results().rowCount(); ++r)
            if (results().cell(r, ResultsCol::ID) == wanted) return ListModel::tagText(results().cellTag(r, ResultsTag::RelationalKey));
        return QString();
    };
    const QString before = keyOf(id);
    EXPECT_FALSE(before.isEmpty());
    ListBox& ties = RankTieBreakers().rkTies;
    ties.dropRowsFrom(ties, {3}, 0);
    ASSERT_EQ(tieOrder(), (QStringList{"3", "0", "1", "2"}));
    Results().GroupEm();
    EXPECT_NE(keyOf(id), before);
    const QStringList seated = seats();
    const QStringList ranked = ids();

    dialogs().saveAs(file());
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    App().waitForBackup();
    reopen();
    EXPECT_TRUE(Results().RelationalSort.value());
    EXPECT_EQ(tieOrder(), (QStringList{"3", "0", "1", "2"}));
    EXPECT_EQ(RankTieBreakers().rkTies.cell(0, 0), RankTieBreakersWindow::RuleText(3));
    EXPECT_EQ(ids(), ranked);
    EXPECT_EQ(seats(), seated);
}

TEST_F(ScoredEventTest, AFileWhoseTieBreakOrderIsNotOneOfEachRuleOpensWithTheDefault)
{
    build();
    ListBox& ties = RankTieBreakers().rkTies;
    ties.dropRowsFrom(ties, {1}, 0);
    dialogs().saveAs(file());
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    App().waitForBackup();

    // The stored order names rule 0 twice.
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const QByteArray rule2 = RankTieBreakersWindow::RuleText(2).toLatin1();
    const qsizetype at = bytes.indexOf(rule2);
    ASSERT_GE(at, 0);
    const qsizetype number = bytes.indexOf('\n', at) + 1;
    ASSERT_EQ(bytes.at(number), '2');
    bytes[number] = '0';
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    reopen();
    EXPECT_EQ(tieOrder(), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(RankTieBreakers().rkTies.cell(2, 0), RankTieBreakersWindow::RuleText(2));
}

} // namespace
