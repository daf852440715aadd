// The Statistics window: a row per active category, the TOTAL row, its colours and its
// rebuilds.

#include "ScoringFixture.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/StatisticsWindow.h"
#include "setup/SetupWindow.h"

#include <QImage>
#include <QPainter>

namespace {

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
            img.fill(Qt::black);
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
    addResult(QStringLiteral("1001"), third, QStringLiteral("80.00"), QStringLiteral("97*0080.00"));
    addResult(QStringLiteral("1003"), card1, QStringLiteral("70.00"), QString(), kSecondaryKind, QStringLiteral("1002"));
    addResult(QStringLiteral("1004"), card2, QStringLiteral("75.00"), QString(), kSecondaryKind, QStringLiteral("1002"));
    addResult(QStringLiteral("1002"), oboe, QStringLiteral("145.00"), QString(), kPrimaryKind, QStringLiteral("1002"));
    Students().StudentList.addRow({QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Lee"), third});
    Students().StudentList.addRow({QStringLiteral("1005"), QStringLiteral("Bo"), QStringLiteral("Kim"), third});
    Judge().CountAuditioned(0);

    ASSERT_EQ(stats().rowCount(), 6);  // the active categories but one, and TOTAL
    EXPECT_EQ(row(0), QStringList({cat.cell(0, CategoryCol::Name), QString(), "1"}));
    EXPECT_EQ(row(1), QStringList({cat.cell(1, CategoryCol::Name), QString(), QString()}));  // blanks, not zeros
    EXPECT_EQ(row(2), QStringList({cat.cell(3, CategoryCol::Name), QString(), QString()}));
    EXPECT_EQ(row(3), QStringList({cat.cell(4, CategoryCol::Name), QString(), "1"}));
    // The secondary rows are the linked student's cards: he counts once, by his primary row.
    EXPECT_EQ(row(stats().lastIndex()), QStringList({"TOTAL", "2", "2"}));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(stats().columnAlignment(c), Align::Right);
}

TEST_F(StatisticsTest, NoActiveCategoryLeavesOnlyTheRedTotal)
{
    Statistics().LoadList();
    ASSERT_EQ(stats().rowCount(), 1);
    EXPECT_EQ(row(0), QStringList({"TOTAL", "0", "0"}));
    EXPECT_EQ(colours(), QStringList({"#ff6666"}));
}

TEST_F(StatisticsTest, RowsBandInThreesTheTotalIsRedAndTheSelectionIsLeftAlone)
{
    buildEvent();
    ListBox& cat = ::Setup().Category;
    for (int r = 4; r < cat.rowCount(); ++r) cat.setCellCheck(r, CategoryCol::Active, false);
    Statistics().LoadList();
    ASSERT_EQ(stats().rowCount(), 5);
    EXPECT_EQ(colours(), QStringList({"#beffbe", "#ffffff", "#ffffff", "#beffbe", "#ff6666"}));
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
    Statistics().show();
    EXPECT_EQ(stats().rowCount(), before - 1);
    Statistics().HideStatistics.push();
    EXPECT_FALSE(Statistics().visible());
}

} // namespace
