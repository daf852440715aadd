// The reply reader's fuzz target (fuzz/ftp_replies_fuzz.cpp) over its seeds and the inputs
// fuzzing found: every one must keep the target's checks.

#include "support/headless/FuzzSeeds.h"

TEST(FtpReplySeeds, EverySeedKeepsTheReaderChecks)
{
    ExpectEverySeedPasses(QStringLiteral(TESSIVAR_TEST_DATA "/ftp_replies"));
}
