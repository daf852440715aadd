// Schedule times ("9:00a"): whatever is accepted is a time of the day that can be written
// back and read again unchanged.

#include "FuzzCheck.h"
#include "platform/core/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString s = utf8Text(data, size);
    const std::optional<int> m = ParseScheduleTime(s);
    if (!m) return 0;
    check(*m >= 0 && *m < 24 * 60);
    check(ParseScheduleTime(FormatScheduleTime(*m)) == m);
    const int hhmm = ScheduleHhmm(*m);
    check(hhmm / 100 < 24 && hhmm % 100 < 60);
    // Blanks around a time do not change it.
    check(ParseScheduleTime(QStringLiteral(" ") + s + QStringLiteral(" ")) == m);
    return 0;
}
