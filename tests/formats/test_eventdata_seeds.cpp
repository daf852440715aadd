// The event data file reader's fuzz target over its seeds, the event file fixtures.

#include "support/headless/FuzzSeeds.h"

TEST(EventDataFuzzSeeds, EverySeedPassesTheTargetsChecks)
{
    ExpectEverySeedPasses(QStringLiteral(TESSIVAR_TEST_DATA "/datafile"));
}
