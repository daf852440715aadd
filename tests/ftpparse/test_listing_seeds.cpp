// The listing readers' fuzz target over its seed corpus.

#include "support/headless/FuzzSeeds.h"

TEST(ListingFuzzSeeds, EverySeedPassesTheTargetsChecks)
{
    ExpectEverySeedPasses(QStringLiteral(TESSIVAR_TEST_DATA "/ftp/listing-seeds"));
}
