// The card framer's fuzz target over its seeds: cards cut at the places a port cuts them.

#include "support/headless/FuzzSeeds.h"

TEST(CardFramerFuzzSeeds, EverySeedPassesTheTargetsChecks)
{
    ExpectEverySeedPasses(QStringLiteral(TESSIVAR_TEST_DATA "/card_framer"));
}
