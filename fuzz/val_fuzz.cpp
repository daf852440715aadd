// Numbers read from texts: Val must agree with the C library's correctly rounded reading of
// the same number, overflow to the largest value and underflow to zero (or to the tiny value
// itself), and IntVal must be Val truncated and clamped.

#include "FuzzCheck.h"
#include "platform/core/Text.h"

#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString s = utf8Text(data, size);
    const double v = Val(s);
    check(std::isfinite(v));

    // The number the text begins with, by the rule Val documents.
    static const QRegularExpression number(
        QStringLiteral("^[ \\t\\n\\r\\x{00A0}]*([-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?)"));
    const QRegularExpressionMatch m = number.match(s);
    if (!m.hasMatch()) {
        check(v == 0.0);
    } else {
        const QByteArray prefix = m.captured(1).toLatin1();
        errno = 0;
        const double expected = std::strtod(prefix.constData(), nullptr);
        if (std::isinf(expected)) {
            check(v == std::copysign(std::numeric_limits<double>::max(), expected));
        } else if (expected != 0 && std::fabs(expected) < std::numeric_limits<double>::min()) {
            check(v == expected || v == 0.0);  // below the normal range: the tiny value or zero
        } else {
            check(v == expected);
        }
    }

    const int i = IntVal(s);
    const double t = std::trunc(v);
    if (t >= std::numeric_limits<int>::max()) check(i == std::numeric_limits<int>::max());
    else if (t <= std::numeric_limits<int>::min()) check(i == std::numeric_limits<int>::min());
    else check(i == int(t));
    return 0;
}
