// The messages the tests' dialogs recorded, read by their place: one that was never shown fails
// the test that reads it, and the test program goes on to the other tests.

#include "support/ScriptedDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(ShownMessagesTest, AMessageNeverShownFailsTheTestAndReadsEmpty)
{
    ShownMessages shown;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(shown.last(), QString()), "Message 0 read, of 0 shown");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(shown.front(), QString()), "Message 1 read, of 0 shown");
    shown << QStringLiteral("first") << QStringLiteral("second");
    EXPECT_EQ(shown.first(), QStringLiteral("first"));
    EXPECT_EQ(shown.last(), QStringLiteral("second"));
    EXPECT_EQ(shown[1], QStringLiteral("second"));
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(shown[2], QString()), "Message 3 read, of 2 shown");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(shown.at(-1), QString()), "Message 0 read, of 2 shown");
}

} // namespace
