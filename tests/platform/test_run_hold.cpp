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

// A download holds the event, not the lists: the commands on the lists go through and the
// station is not held, while opening or importing another event is refused in its name. A run
// on the lists holds the event as well.
TEST(RunHoldTest, AnEventHoldRefusesOnlyAnotherEvent)
{
    DialogScript script;
    ScriptedDialogs& dialogs = *script;
    std::vector<bool> changes;
    const auto connection =
        QObject::connect(&RunHolds::instance(), &RunHolds::holdChanged, [&](bool held) { changes.push_back(held); });
    {
        const RunHold download(QStringLiteral("the download"), RunHold::Scope::Event);
        EXPECT_FALSE(RunHold::active());
        EXPECT_FALSE(RunHold::stationHeld());
        EXPECT_FALSE(RefusedWhileRunning(QStringLiteral("Delete Student")));
        dialogs.answer(QStringLiteral("Open is not available while the download is under way. Wait until it ends."));
        EXPECT_TRUE(RefusedWhileEventHeld(QStringLiteral("Open")));
        {
            // A run begun during the download holds the lists in its own name.
            const RunHold rescore(QStringLiteral("Re-Score All"));
            EXPECT_EQ(RunHold::current(), QStringLiteral("Re-Score All"));
            dialogs.answer(QStringLiteral("Delete Student is not available while Re-Score All is under way."));
            EXPECT_TRUE(RefusedWhileRunning(QStringLiteral("Delete Student")));
            dialogs.answer(QStringLiteral("New is not available while the download is under way."));
            EXPECT_TRUE(RefusedWhileEventHeld(QStringLiteral("New")));
        }
        EXPECT_FALSE(RunHold::active());
    }
    {
        const RunHold mail(QStringLiteral("the e-mail run"));
        dialogs.answer(QStringLiteral("New is not available while the e-mail run is under way."));
        EXPECT_TRUE(RefusedWhileEventHeld(QStringLiteral("New")));
    }
    EXPECT_FALSE(RefusedWhileEventHeld(QStringLiteral("New")));
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
    QObject::disconnect(connection);
    script.verify();
}

} // namespace
