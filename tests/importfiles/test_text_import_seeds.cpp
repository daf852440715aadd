// The text import table work's fuzz target over its seeds (the target is built under another
// name here, beside the import files' own).

#include "support/headless/FuzzSeeds.h"

extern "C" int TextImportFuzzTarget(const uint8_t* data, size_t size);

TEST(TextImportFuzzSeeds, EverySeedPassesTheTargetsChecks)
{
    ExpectEverySeedPasses(QStringLiteral(TESSIVAR_TEST_DATA "/text_import"), TextImportFuzzTarget);
}
