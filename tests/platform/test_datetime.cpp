/*
 * Checks the date and time texts, the replaceable clock and the seeded random numbers against
 * fixed expected values. The formatting tests run with a German default locale, so a formatter
 * that followed the default would show German forms and fail. The clock override and the random
 * seed outlast a single call, so each clock or random test sets the state it needs first.
 */
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <set>
#include <vector>

namespace {

// Dates must come out in the US-English forms whatever locale is in force.
class DateTimeInGermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the default is replaced: QLocale() copies the current default, so taken
        // afterwards it would save German and TearDown would restore nothing.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

TEST_F(DateTimeInGermanLocale, FixedForms)
{
    // Without German really in force, the checks below would prove nothing about independence from
    // the locale.
    ASSERT_EQ(QLocale().language(), QLocale::German);
    const QDateTime morning(QDate(2026, 12, 12), QTime(9, 5, 3));
    EXPECT_EQ(ShortTime(morning), "9:05 AM");
    EXPECT_EQ(LongTime(morning), "9:05:03 AM");
    EXPECT_EQ(ShortDate(QDate(2026, 12, 5)), "12/5/2026");
    EXPECT_EQ(ShortDate(QDate(2026, 3, 14)), "3/14/2026");
    EXPECT_EQ(LongDate(QDate(2026, 12, 12)), "Saturday, December 12, 2026");
    EXPECT_EQ(LongDate(QDate(2027, 2, 1)), "Monday, February 1, 2027");
    EXPECT_EQ(LongDate(QDate(2026, 5, 3)), "Sunday, May 3, 2026");
    EXPECT_EQ(SqlDate(QDate(2026, 12, 12)), "2026-12-12");
    EXPECT_EQ(SqlDate(QDate(2026, 1, 2)), "2026-01-02");
    EXPECT_EQ(SqlDateTime(morning), "2026-12-12 09:05:03");
    // Fixed width, 4+2+2+2+2+2 digits: hour 9 becomes 09, where ShortTime leaves it unpadded.
    EXPECT_EQ(Stamp14(morning), "20261212090503");
}

TEST_F(DateTimeInGermanLocale, NoonMidnightAndEvening)
{
    // On the 12-hour clock hour 0 shows as 12 AM and 13 as 1 PM.
    EXPECT_EQ(ShortTime(QTime(0, 5)), "12:05 AM");
    EXPECT_EQ(ShortTime(QTime(12, 0)), "12:00 PM");
    EXPECT_EQ(ShortTime(QTime(13, 45)), "1:45 PM");
    EXPECT_EQ(ShortTime(QDateTime(QDate(2026, 6, 1), QTime(10, 45))), "10:45 AM");
    EXPECT_EQ(LongTime(QTime(23, 59, 59)), "11:59:59 PM");
    EXPECT_EQ(SqlDateTime(QDateTime(QDate(2026, 6, 1), QTime(23, 59, 59))), "2026-06-01 23:59:59");
    EXPECT_EQ(Stamp14(QDateTime(QDate(2026, 6, 1), QTime(0, 0, 0))), "20260601000000");
}

TEST(DateTime, InvalidValuesGiveEmptyTexts)
{
    EXPECT_EQ(ShortTime(QDateTime()), "");
    // A default QTime is null and invalid, unlike QTime(0, 0), which is midnight.
    EXPECT_EQ(LongTime(QTime()), "");
    EXPECT_EQ(ShortDate(QDate()), "");
    EXPECT_EQ(LongDate(QDate()), "");
    EXPECT_EQ(SqlDate(QDate()), "");
    EXPECT_EQ(SqlDateTime(QDateTime()), "");
    EXPECT_EQ(Stamp14(QDateTime()), "");
}

TEST(Clock, TestClockReplacesTheSystemClock)
{
    const QDateTime fixed(QDate(2026, 12, 12), QTime(9, 5, 3));
    SetTestClock(fixed);
    EXPECT_EQ(Now(), fixed);
    EXPECT_EQ(Now(), fixed);
    // Hands Now() back to the system clock; otherwise the fixed time would stay in force for
    // whatever runs next.
    SetTestClock(std::nullopt);
    const QDateTime now = Now();
    // The two clock readings are taken moments apart, so a few seconds' difference is allowed.
    EXPECT_LE(qAbs(now.secsTo(QDateTime::currentDateTime())), 5);
}

TEST(Clock, RandomNumbersStayInRangeAndRepeatFromASeed)
{
    SeedRandom(42);
    std::vector<int> first;
    std::set<int> seen;
    for (int k = 0; k < 2000; ++k) {
        const int r = RandomInt(1, 6);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        first.push_back(r);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 6u) << "both ends of the range are reachable";

    // The same seed must restart the sequence, so all 2000 draws match in order.
    SeedRandom(42);
    std::vector<int> again;
    for (int k = 0; k < 2000; ++k)
        again.push_back(RandomInt(1, 6));
    EXPECT_EQ(first, again);

    EXPECT_EQ(RandomInt(7, 7), 7);
    for (int k = 0; k < 100; ++k) {
        const int r = RandomInt(10, -10); // bounds in either order
        ASSERT_GE(r, -10);
        ASSERT_LE(r, 10);
    }
}

} // namespace
