// The older import formats' fuzz target over its seeds, among them the times that once
// overflowed.

#include "support/headless/FuzzSeeds.h"

TEST(LegacyImportFuzzSeeds, EverySeedPassesTheTargetsChecks)
{
    ExpectEverySeedPasses(QStringLiteral(TESSIVAR_TEST_DATA "/legacy_import"));
}
