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

// A download's hold lives across the event loop and may end while a run begun after it still
// holds: the run still holding is the one named, and the lists stay held until it ends.
TEST(RunHoldTest, AHoldThatEndsBeforeALaterOneLeavesTheLaterOneNamed)
{
    std::vector<bool> changes;
    const auto connection =
        QObject::connect(&RunHolds::instance(), &RunHolds::holdChanged, [&](bool held) { changes.push_back(held); });
    auto download = std::make_unique<RunHold>(QStringLiteral("the download"));
    {
        const RunHold mail(QStringLiteral("the e-mail run"));
        download.reset();
        EXPECT_TRUE(RunHold::active());
        EXPECT_EQ(RunHold::current(), QStringLiteral("the e-mail run"));
    }
    EXPECT_FALSE(RunHold::active());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    QObject::disconnect(connection);
}

} // namespace
