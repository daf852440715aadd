// Ranking and seating of results that the program's own scoring posted, and what of the
// ranking an event file keeps.

#include "ResultsFixture.h"

#include "app/App.h"
#include "platform/core/Text.h"
#include "results/FilterResultsWindow.h"
#include "results/RankTieBreakersWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"
#include "support/FullEvent.h"

#include <QFile>
#include <QHash>

namespace {

// Works on rows that real scoring posted, so the tests here check rules and compare runs with each
// other instead of listing fixed students. The helpers ask for each window through its accessor
// every time, which lets them work again after reopen().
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
    // Ends the program and starts another inside one test, then answers the file dialog with the
    // saved file. The answer has to be queued before the open action asks for it. References to
    // windows or lists taken before this call must not be used after it.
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
            // The order is checked over the whole list, across category borders too, and equal
            // keys are allowed.
            if (r > 0) EXPECT_GE(list.cell(r - 1, ResultsCol::SortString), list.cell(r, ResultsCol::SortString)) << r;
            // The place starts again at each change of category, which relies on a category's rows
            // standing together.
            if (list.cell(r, ResultsCol::Category) != category) {
                category = list.cell(r, ResultsCol::Category);
                place = 0;
            }
            ++place;
            // The number that opens the reference is the row in the set-up's category list:
            // "01-Cat 1" gives row 1.
            const int categoryRow = IntVal(category);
            if (LinkTagIs(cat.cellTag(categoryRow, CategoryLinkTag::Kind), kSecondaryKind)) {
                // The count is there, so the empty seat below comes from the link and not from a
                // missing count.
                ASSERT_EQ(cat.cell(categoryRow, CategoryCol::GroupBase + 1), QStringLiteral("12"));
                ++linkedRows;
                EXPECT_EQ(list.cell(r, ResultsCol::Group), QString()) << r;
                continue;
            }
            // Place 12 is the last Honor Band seat, place 13 becomes seat 1 of Concert Band, and
            // place 25 expects an empty cell.
            const QString expected = place <= 12   ? SeatNumber(place, QStringLiteral("Honor Band"))
                                     : place <= 24 ? SeatNumber(place - 12, QStringLiteral("Concert Band"))
                                                   : QString();
            EXPECT_EQ(list.cell(r, ResultsCol::Group), expected) << r;
        }
        // Without a linked row in the list, the check for unseated rows would have passed without
        // testing anything.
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
    // The student is remembered by ID because a new ranking may move the row.
    const QString id = results().cell(0, ResultsCol::ID);
    auto keyOf = [&](const QString& wanted) {
        for (int r = 0; r < results().rowCount(); ++r)
            if (results().cell(r, ResultsCol::ID) == wanted) return ListModel::tagText(results().cellTag(r, ResultsTag::RelationalKey));
        return QString();
    };
    const QString before = keyOf(id);
    EXPECT_FALSE(before.isEmpty());
    ListBox& ties = RankTieBreakers().rkTies;
    // Dragging the last rule to the top turns 0, 1, 2, 3 into 3, 0, 1, 2.
    ties.dropRowsFrom(ties, {3}, 0);
    ASSERT_EQ(tieOrder(), (QStringList{"3", "0", "1", "2"}));
    // The keys are compared only after this run, which writes them under the new order.
    Results().GroupEm();
    EXPECT_NE(keyOf(id), before);
    const QStringList seated = seats();
    const QStringList ranked = ids();

    dialogs().saveAs(file());
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    // The backup has to finish before reopen() takes the program down.
    App().waitForBackup(120000);
    reopen();
    // The test calls no ranking after reopening, so what follows is compared with the lists as
    // they stood at the save.
    EXPECT_TRUE(Results().RelationalSort.value());
    EXPECT_EQ(tieOrder(), (QStringList{"3", "0", "1", "2"}));
    EXPECT_EQ(RankTieBreakers().rkTies.cell(0, 0), RankTieBreakersWindow::RuleText(3));
    EXPECT_EQ(ids(), ranked);
    EXPECT_EQ(seats(), seated);
}

// The grade filter holds some students' rows outside the results list. Relational ranking
// still ranks every judged card and writes every student's key, held or not: the filter
// changes no one's place, and Sort Groups, printing and the switch never find the two lists
// of unequal size.
TEST_F(ScoredEventTest, RelationalRankingWithTheGradeFilterOnCoversTheWholeLists)
{
    build();
    Results().show();
    Results().RelationalSort.setValue(true);
    Results().RelationalSort_Action();
    // Keys are gathered by student ID, so two lists compare equal whatever the order of their
    // rows.
    auto keys = [](const ListBox& list) {
        QHash<QString, QString> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.insert(list.cell(r, ResultsCol::ID), ListModel::tagText(list.cellTag(r, ResultsTag::RelationalKey)));
        return out;
    };
    const QHash<QString, QString> whole = keys(results());
    // Equal sizes prove that no ID occurs twice; a repeated one would have overwritten its entry.
    ASSERT_EQ(whole.size(), results().rowCount());

    Results().FilterResultsWdw.push();
    // The grade is the last two characters of the first row's school cell, as "10" in "North-10",
    // so at least that row is taken out.
    FilterResults().GradesToTrans.setText(results().cell(0, ResultsCol::School).right(2));
    FilterResults().ActivateFilter.push();
    ASSERT_TRUE(App().FilterOpen);
    ListBox& held = TempHoldResults().rListTemp;
    ASSERT_GT(held.rowCount(), 0);
    // Rows must remain on both sides of the filter, or one half of the checks below would run over
    // an empty list.
    ASSERT_GT(results().rowCount(), 0);
    // Keys forgotten, so that only the next run can write them.
    for (ListBox* list : {&results(), &held})
        for (int r = 0; r < list->rowCount(); ++r) list->setCellTag(r, ResultsTag::RelationalKey, QString());

    // Each row, shown or held, must have the key it had before filtering. Descending order is
    // asked only of the results list, since the held rows are not ranked on screen.
    auto expectWholeKeys = [&](const char* after) {
        SCOPED_TRACE(after);
        for (ListBox* list : {&results(), &held})
            for (int r = 0; r < list->rowCount(); ++r)
                EXPECT_EQ(ListModel::tagText(list->cellTag(r, ResultsTag::RelationalKey)),
                          whole.value(list->cell(r, ResultsCol::ID)))
                    << list->cell(r, ResultsCol::ID).toStdString();
        for (int r = 1; r < results().rowCount(); ++r)
            EXPECT_GE(ListModel::tagText(results().cellTag(r - 1, ResultsTag::RelationalKey)),
                      ListModel::tagText(results().cellTag(r, ResultsTag::RelationalKey)))
                << r;
    };
    Results().SortGroups.push();
    expectWholeKeys("Sort Groups");
    // Forgotten once more, otherwise the keys left by Sort Groups would satisfy the check after
    // printing.
    for (ListBox* list : {&results(), &held})
        for (int r = 0; r < list->rowCount(); ++r) list->setCellTag(r, ResultsTag::RelationalKey, QString());
    // The dialog's answer and the printer's are queued first, because the button below runs the
    // whole print.
    AnswerPrintResults(dialogs(), 0, true, false);
    printers().print();
    Results().PushButton1.push();
    EXPECT_EQ(printers().jobs.size(), 1u);
    expectWholeKeys("Print Results");

    FilterResults().close();
    ASSERT_FALSE(App().FilterOpen);
    EXPECT_EQ(keys(results()), whole);
    EXPECT_TRUE(dialogs().messages.filter(QStringLiteral("not the same size")).isEmpty())
        << dialogs().messages.join('\n').toStdString();
}

TEST_F(ScoredEventTest, AFileWhoseTieBreakOrderIsNotOneOfEachRuleOpensWithTheDefault)
{
    build();
    ListBox& ties = RankTieBreakers().rkTies;
    // The saved order is 1, 0, 2, 3, which differs from the default, so the last check can tell a
    // fallback from an order that was simply kept.
    ties.dropRowsFrom(ties, {1}, 0);
    dialogs().saveAs(file());
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    App().waitForBackup(120000);

    // The stored order names rule 0 twice.
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // The rule's text serves as the landmark in the file: its number stands at the start of the
    // next line.
    const QByteArray rule2 = RankTieBreakersWindow::RuleText(2).toLatin1();
    const qsizetype at = bytes.indexOf(rule2);
    ASSERT_GE(at, 0);
    const qsizetype number = bytes.indexOf('\n', at) + 1;
    // Makes sure the byte really is rule 2's number before it is overwritten. The stored order
    // then reads 1, 0, 0, 3, and the file keeps its length.
    ASSERT_EQ(bytes.at(number), '2');
    bytes[number] = '0';
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    reopen();
    // The whole order falls back, including the dragged rule 1, not just the repeated number.
    EXPECT_EQ(tieOrder(), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(RankTieBreakers().rkTies.cell(2, 0), RankTieBreakersWindow::RuleText(2));
}

} // namespace
