// The mail client's fuzz target (fuzz/smtp_client_fuzz.cpp) over its seeds and the inputs
// fuzzing found: every one must keep the target's checks.

#include "support/headless/FuzzSeeds.h"

TEST(SmtpClientSeeds, EverySeedKeepsTheClientChecks)
{
    ExpectEverySeedPasses(QStringLiteral(TESSIVAR_TEST_DATA "/smtp_client"));
}
