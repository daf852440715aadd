// Numbers written with a mask: any value with any mask, under the sanitizers; a value that
// rounds to zero is never written with a minus sign.

#include "FuzzCheck.h"
#include "platform/core/Text.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const double v = in.ConsumeFloatingPoint<double>();
    const std::string m = in.ConsumeRemainingBytesAsString();
    const QString mask = QString::fromUtf8(m.data(), qsizetype(m.size()));
    const QString out = FormatNumber(v, mask);
    // With a mask of digit placeholders only, the text is a number that Val reads back as
    // the value rounded.
    if (mask == QStringLiteral("0.00") && std::fabs(v) < 1e15) {
        check(std::fabs(Val(out) - v) <= 0.005 + std::fabs(v) * 1e-15);
        if (Val(out) == 0) check(!out.startsWith(u'-'));
    }
    return 0;
}
