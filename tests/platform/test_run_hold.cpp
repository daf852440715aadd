// One hold for every long run: commands ask it whether a run reads the lists, and whatever is
// held with the lists (the judging station) hears when the first hold begins and the last ends.

#include "platform/RunHold.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TEST(RunHoldTest, ACommandIsRefusedOnlyWhileARunHoldsTheListsAndTheRunIsNamed)
{
    DialogScript script;
    ScriptedDialogs& dialogs = *script;
    std::vector<bool> changes;
    const auto connection =
        QObject::connect(&RunHolds::instance(), &RunHolds::holdChanged, [&](bool held) { changes.push_back(held); });

    EXPECT_FALSE(RefusedWhileRunning(QStringLiteral("Sort Groups")));
    {
        const RunHold outer(QStringLiteral("the e-mail run"));
        {
            // A run inside another keeps the outer run's name and does not hold twice.
            const RunHold inner(QStringLiteral("Re-Score All"));
            EXPECT_EQ(RunHold::current(), QStringLiteral("the e-mail run"));
        }
        EXPECT_TRUE(RunHold::active());
        dialogs.answer(QStringLiteral("Sort Groups is not available while the e-mail run is under way."));
        EXPECT_TRUE(RefusedWhileRunning(QStringLiteral("Sort Groups")));
    }
    EXPECT_FALSE(RunHold::active());
    EXPECT_FALSE(RefusedWhileRunning(QStringLiteral("Sort Groups")));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    QObject::disconnect(connection);
    script.verify();
}

// A run that waits on the event loop can end before a run begun inside it: the hold left
// standing names its own run, and the station is given back only when both have ended.
TEST(RunHoldTest, HoldsEndingOutOfOrderLeaveTheRunStillUnderWayNamed)
{
    std::vector<bool> changes;
    const auto connection =
        QObject::connect(&RunHolds::instance(), &RunHolds::holdChanged, [&](bool held) { changes.push_back(held); });
    auto mail = std::make_unique<RunHold>(QStringLiteral("the e-mail run"));
    auto receipts = std::make_unique<RunHold>(QStringLiteral("Print All Missing Receipts"));
    mail.reset();
    EXPECT_TRUE(RunHold::active());
    EXPECT_EQ(RunHold::current(), QStringLiteral("Print All Missing Receipts"));
    receipts.reset();
    EXPECT_FALSE(RunHold::active());
    EXPECT_EQ(RunHold::current(), QString());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    QObject::disconnect(connection);
}

} // namespace
