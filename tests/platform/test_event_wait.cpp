// The tests' bounded waits: a wait reports false only when its time is up. A wait that returned
// false within milliseconds of its 60 seconds left a desktop test failing one run in five.

#include "support/AppFixture.h"
#include "support/headless/EventWait.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Said(const Waited& waited) { return ::testing::AssertionResult(waited).message(); }

// A condition that holds at one look only, as a window's state does between the program's word
// and the window manager's: the wait saw it met, and says so, whatever the events handled on its
// way out did to it.
TEST(EventWaitTest, AConditionSeenToHoldIsMetThoughItChangesAgainOnTheWayOut)
{
    for (const int at : {1, 5}) {
        SCOPED_TRACE(at == 1 ? "at the first look" : "at a later look");
        int looks = 0;
        const auto once = [&] { return ++looks == at; };
        EXPECT_TRUE(WaitUntil(once, 60000));
        looks = 0;
        EXPECT_TRUE(PumpUntil(once, 60000));
    }
}

// A quit reaching the wait's event loop, before the wait or during it, ends neither the wait nor
// its time: it waits on for the condition and says that its loop was ended under it.
TEST(EventWaitTest, AQuitEndsNeitherTheWaitNorItsTime)
{
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "quit before the wait" : "quit during the wait");
        bool done = false;
        if (before) QCoreApplication::exit(0);
        else QTimer::singleShot(5, qApp, [] { QCoreApplication::exit(0); });
        QTimer::singleShot(100, qApp, [&] { done = true; });
        const Waited met = WaitUntil([&] { return done; }, 60000);
        EXPECT_TRUE(met) << Said(met);
        EXPECT_TRUE(met.loopEndedUnderIt());
        EXPECT_GE(met.ms(), 90);
        EXPECT_NE(Said(met).find("ended under it"), std::string::npos) << Said(met);

        const Waited timedOut = WaitUntil([] { return false; }, 150);
        EXPECT_FALSE(timedOut);
        EXPECT_GE(timedOut.ms(), 150) << "a loop ended under it ended the wait before its time";
        ClearTheQuit();
    }
}

// Time up: false, saying how long it waited; a wait met says so too.
TEST(EventWaitTest, TimeUpIsSaid)
{
    const Waited waited = WaitUntil([] { return false; }, 50);
    EXPECT_FALSE(waited);
    EXPECT_FALSE(waited.loopEndedUnderIt());
    EXPECT_GE(waited.ms(), 50);
    EXPECT_EQ(Said(waited).rfind("timed out after ", 0), 0u) << Said(waited);
    const Waited pumped = PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(pumped);
    EXPECT_EQ(Said(pumped).rfind("timed out after ", 0), 0u) << Said(pumped);
    EXPECT_EQ(Said(WaitUntil([] { return true; })), "met after 0 ms");
}

} // namespace
