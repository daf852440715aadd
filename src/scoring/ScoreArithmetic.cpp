#include "scoring/ScoreArithmetic.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <numeric>

bool IsRawScoreText(const QString& text)
{
    const QString number = text.trimmed();
    int digits = 0;
    int points = 0;
    for (const QChar c : number) {
        if (c >= u'0' && c <= u'9') ++digits;
        else if (c == u'.' && points == 0) ++points;
        else return false;
    }
    return digits > 0;
}

bool IsTypedRawScoreTaken(const QString& text)
{
    const int value = IntVal(text);
    return IsRawScoreText(text) && value >= 1 && value <= 50;
}

qint64 CentsOf(const QString& text)
{
    return ScaledVal(text, 2);
}

QString FormatCents(qint64 cents, const QString& mask)
{
    // Exact: a double holds every hundredth a score can reach, and the mask rounds on the
    // decimal text.
    return FormatNumber(double(cents) / 100.0, mask);
}

qint64 WeightedCents(const QString& raw, int lineValue)
{
    // Millionths of the raw score times the value, over 50 x 10^4 for hundredths.
    const __int128 scaled = __int128(ScaledVal(raw, 6)) * lineValue;
    constexpr __int128 divisor = 500000;
    __int128 q = scaled / divisor;
    const __int128 rest = scaled % divisor;
    if (2 * (rest < 0 ? -rest : rest) >= divisor) q += scaled < 0 ? -1 : 1;
    return qint64(q);
}

std::pair<int, int> DroppedJudges(const std::vector<qint64>& totals)
{
    std::vector<int> order(totals.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return totals[size_t(a)] < totals[size_t(b)]; });
    if (order.empty()) return {0, 0};
    return {order.front() + 1, order.back() + 1};
}

QString CombinedKeyBody(const QStringList& keys)
{
    std::vector<qint64> sums;
    for (const QString& key : keys) {
        const QStringList fields = key.split(QLatin1Char('*'));
        if (sums.size() < size_t(fields.size())) sums.resize(size_t(fields.size()), 0);
        for (int f = 1; f < fields.size(); ++f) sums[size_t(f)] += CentsOf(fields[f]);
    }
    QString body;
    for (size_t f = 1; f < sums.size(); ++f) {
        if (f > 1) body += QLatin1Char('*');
        if (sums[f] > 0) body += FormatCents(sums[f], f == 1 ? QStringLiteral("0000.00") : QStringLiteral("000.00"));
    }
    return body;
}
