// The Statistics window: a row per active category, the TOTAL row, its colours and its
// rebuilds.

#include "ScoringFixture.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "results/PrintResultsWindow.h"
#include "scoring/Posting.h"
#include "scoring/StatisticsWindow.h"
#include "setup/SetupWindow.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <random>

namespace {

// Checks the Statistics list against the category table, the results rows and the student list.
// The tests change those lists directly, have the window rebuilt through CountAuditioned, LoadList
// or showing it, and read the cells and painted colours back with the helpers. The last test
// applies random changes to results and categories and compares the kept counts with a count made
// from scratch, so a change that a kept count misses shows up there.
class StatisticsTest : public ScoringTest {
protected:
    ListBox& stats() { return Statistics().StatsList; }
    QStringList row(int r) const
    {
        const ListBox& list = Statistics().StatsList;
        return {list.cell(r, StatsCol::Category), list.cell(r, StatsCol::Registered), list.cell(r, StatsCol::Auditioned)};
    }
    // The colour each row is painted, "" where the list paints its own.
    QStringList colours()
    {
        QImage img(4, 4, QImage::Format_RGB32);
        QPainter g(&img);
        QStringList out;
        for (int r = 0; r < stats().rowCount(); ++r) {
            // Black is not among the expected colours, so a handler that returns true without
            // painting cannot pass on the colour of the row before.
            img.fill(Qt::black);
            // The pixel is read only when the handler reports that it painted. A false return
            // becomes the empty string.
            out << (Statistics().StatsList_CellBackgroundPaint(g, r, 1, QRect(0, 0, 4, 4))
                        ? QColor(img.pixel(1, 1)).name()
                        : QString());
        }
        return out;
    }
};

TEST_F(StatisticsTest, ActiveCategoriesThenATotalOfStudentsNotCards)
{
    buildEvent();
    ListBox& cat = ::Setup().Category;
    // Category 2 inactive: not listed, but its results still count in the total.
    cat.setCellCheck(2, CategoryCol::Active, false);
    const QString oboe = ::Setup().categoryReference(0);
    const QString card1 = ::Setup().categoryReference(4);
    const QString card2 = ::Setup().categoryReference(5);
    const QString third = ::Setup().categoryReference(2);
    // This row is in the inactive category: no listed row shows it, yet it is one of the two
    // auditioned students in TOTAL.
    addResult(QStringLiteral("1001"), third, QStringLiteral("80.00"), QStringLiteral("97*0080.00"));
    addResult(QStringLiteral("1003"), card1, QStringLiteral("70.00"), QString(), kSecondaryKind, QStringLiteral("1002"));
    addResult(QStringLiteral("1004"), card2, QStringLiteral("75.00"), QString(), kSecondaryKind, QStringLiteral("1002"));
    addResult(QStringLiteral("1002"), oboe, QStringLiteral("145.00"), QString(), kPrimaryKind, QStringLiteral("1002"));
    // Both students are registered in the inactive category, which is why the Registered cells
    // checked below are blank while TOTAL says 2.
    Students().StudentList.addRow({QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Lee"), third});
    Students().StudentList.addRow({QStringLiteral("1005"), QStringLiteral("Bo"), QStringLiteral("Kim"), third});
    Judge().CountAuditioned(0);

    ASSERT_EQ(stats().rowCount(), 6);  // the active categories but one, and TOTAL
    EXPECT_EQ(row(0), QStringList({cat.cell(0, CategoryCol::Name), QString(), "1"}));
    EXPECT_EQ(row(1), QStringList({cat.cell(1, CategoryCol::Name), QString(), QString()}));  // blanks, not zeros
    EXPECT_EQ(row(2), QStringList({cat.cell(3, CategoryCol::Name), QString(), QString()}));
    // List rows close up over the inactive category, so list row 3 is category row 4.
    EXPECT_EQ(row(3), QStringList({cat.cell(4, CategoryCol::Name), QString(), "1"}));
    // The secondary rows are the linked student's cards: he counts once, by his primary row.
    EXPECT_EQ(row(stats().lastIndex()), QStringList({"TOTAL", "2", "2"}));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(stats().columnAlignment(c), Align::Right);
}

TEST_F(StatisticsTest, NoActiveCategoryLeavesOnlyTheRedTotal)
{
    Statistics().LoadList();
    ASSERT_EQ(stats().rowCount(), 1);
    // TOTAL writes its zeros out, unlike the category rows, which leave a zero blank.
    EXPECT_EQ(row(0), QStringList({"TOTAL", "0", "0"}));
    EXPECT_EQ(colours(), QStringList({"#ff6666"}));
}

TEST_F(StatisticsTest, RowsBandInThreesTheTotalIsRedAndTheSelectionIsLeftAlone)
{
    buildEvent();
    ListBox& cat = ::Setup().Category;
    // Category rows 0 to 3 stay active, which gives four list rows and TOTAL.
    for (int r = 4; r < cat.rowCount(); ++r) cat.setCellCheck(r, CategoryCol::Active, false);
    Statistics().LoadList();
    ASSERT_EQ(stats().rowCount(), 5);
    // The green band falls on rows 0 and 3, the first of each three; row 4 is TOTAL and takes red
    // instead of the band.
    EXPECT_EQ(colours(), QStringList({"#beffbe", "#ffffff", "#ffffff", "#beffbe", "#ff6666"}));
    // Row 3 would be green if it were not selected, so an empty colour there shows that the
    // selection comes before the band.
    stats().setListIndex(3);
    EXPECT_EQ(colours(), QStringList({"#beffbe", "#ffffff", "#ffffff", "", "#ff6666"}));
}

TEST_F(StatisticsTest, ShownFromTheMenuRebuiltOnActivationAndHiddenByItsButton)
{
    buildEvent();
    App().dispatchCommand(QStringLiteral("Stats"));
    ASSERT_TRUE(Statistics().visible());
    const int before = stats().rowCount();
    ::Setup().Category.setCellCheck(0, CategoryCol::Active, false);
    // The window is already visible here, so the rebuild must come from showing it again and not
    // from a change of visibility.
    Statistics().show();
    EXPECT_EQ(stats().rowCount(), before - 1);
    Statistics().HideStatistics.push();
    EXPECT_FALSE(Statistics().visible());
}

// The counts are kept as the results change, not counted afresh from every row: whatever
// happens to the results rows and the categories between two counts, the counts (each
// category's Auditioned cell and the TOTAL row) must be those of a full count of the rows.
TEST_F(StatisticsTest, CountsKeptAsTheResultsChangeAreThoseOfAFullCount)
{
    buildEvent();
    SetupWindow& setup = ::Setup();
    ListBox& cat = setup.Category;
    // The fixed seed makes a failure repeatable: the same build goes through the same steps again.
    std::mt19937 random(1213);
    // Gives 0 to n - 1. An n of 0 is raised to 1 to avoid a division by zero and so gives 0, which
    // is no valid row of an empty list; the steps that pick an existing row therefore look at the
    // row count first.
    const auto pick = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
    int nextId = 1001;
    const auto someCategory = [&] {
        // The two extra values stand for references that match no row. With 6 categories, 0 to 5
        // give real references, 6 gives a number from 6 to 8, and 7 gives a text without a number.
        const int r = pick(cat.rowCount() + 2);
        if (r == cat.rowCount()) return QStringLiteral("%1-Beyond the table").arg(cat.rowCount() + pick(3));
        if (r > cat.rowCount()) return QStringLiteral("No category");
        return setup.categoryReference(r);
    };
    const auto someKind = [&] {
        // The empty kind is listed twice so that ordinary rows come up more often, and the
        // lower-case spelling tries the kind test with another case.
        const QString kinds[] = {QString(), QString(), kSecondaryKind, kPrimaryKind, QStringLiteral("secondary")};
        return kinds[pick(5)];
    };
    const auto addOne = [&] {
        // Keys look like 07*3. With so few possible values equal keys are likely, so ranking also
        // meets ties.
        addResult(QString::number(nextId++), someCategory(), QStringLiteral("70.00"),
                  QStringLiteral("%1*%2").arg(pick(90), 2, 10, QLatin1Char('0')).arg(pick(5)), someKind());
    };
    for (int i = 0; i < 40; ++i) addOne();

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const auto anyRow = [&] { return pick(results().rowCount()); };
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"a row posted", addOne},
        {"a row inserted, then its category written", [&] {
             // The row count itself can be picked, which inserts at the end. The row goes in
             // without a category or kind and gets them afterwards, so the counts have to follow
             // the later writes as well as the insertion.
             const int r = pick(results().rowCount() + 1);
             results().insertRow(r, {QString(), QString(), QString::number(nextId++)});
             results().setCell(r, ResultsCol::Category, someCategory());
             results().setCellTag(r, ResultsTag::Kind, someKind());
         }},
        {"a row removed", [&] { if (results().rowCount() > 0) results().removeRow(anyRow()); }},
        {"a row posted and removed again", [&] { addOne(); results().removeRow(results().lastIndex()); }},
        {"a counted row's category changed", [&] { if (results().rowCount() > 0) results().setCell(anyRow(), ResultsCol::Category, someCategory()); }},
        {"a counted row's kind changed", [&] { if (results().rowCount() > 0) results().setCellTag(anyRow(), ResultsTag::Kind, someKind()); }},
        {"another cell changed", [&] { if (results().rowCount() > 0) results().setCell(anyRow(), ResultsCol::Score, QStringLiteral("1.00")); }},
        {"the results ranked", [&] { PrintResults().SortResults(); }},
        {"a row moved", [&] { if (results().rowCount() > 1) results().moveRow(anyRow(), anyRow()); }},
        {"rows removed at once", [&] {
             // One flag for each results row; about one in six is marked to go, and at times none
             // is.
             std::vector<char> drop(size_t(results().rowCount()));
             for (char& d : drop) d = pick(6) == 0;
             results().removeRows(drop);
         }},
        {"many rows posted at once", [&] { ScoringBatch batch; for (int i = 0; i < 70; ++i) addOne(); }},
        {"a batch of changes", [&] {
             // The batch object lives to the end of the step, so both additions and the removal
             // fall inside one batch.
             ScoringBatch batch;
             addOne();
             if (results().rowCount() > 2) results().removeRow(anyRow());
             addOne();
         }},
        {"a category added", [&] { cat.addRow({QStringLiteral("Added %1").arg(cat.rowCount())}); }},
        {"the last category removed", [&] { if (cat.rowCount() > 2) cat.removeRow(cat.lastIndex()); }},
        {"every row removed", [&] { results().deleteAllRows(); for (int i = 0; i < 5; ++i) addOne(); }},
    };
    for (int n = 0; n < 400; ++n) {
        const Step& step = steps[pick(int(std::size(steps)))];
        // Adds the step's number and name to the message of a failed check, which tells which
        // change upset the counts.
        SCOPED_TRACE(std::to_string(n) + ": " + step.what);
        step.change();
        // Now and then two changes come before a count.
        if (pick(3) == 0) continue;
        // Brings the kept counts up to date; everything after it only compares.
        Judge().CountAuditioned(0);

        // The reference count reads the rows afresh and uses nothing kept from earlier steps.
        std::vector<int> expected(size_t(cat.rowCount()), 0);
        int students = 0;
        for (int r = 0; r < results().rowCount(); ++r) {
            const int c = setup.categoryRowOf(results().cell(r, ResultsCol::Category));
            // A negative row means that the reference matches no category. Such a row is left out
            // of the category counts but still counts as a student below, unless it is a
            // secondary.
            if (c >= 0) ++expected[size_t(c)];
            if (!IsSecondaryRecord(results(), r)) ++students;
        }
        for (int c = 0; c < cat.rowCount(); ++c)
            ASSERT_EQ(cat.cell(c, CategoryCol::Auditioned), expected[size_t(c)] > 0 ? QString::number(expected[size_t(c)]) : QString()) << "category row " << c;
        ASSERT_EQ(stats().cell(stats().lastIndex(), StatsCol::Auditioned), QString::number(students));
    }
}

} // namespace
