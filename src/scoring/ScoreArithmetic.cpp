/*
 * Amounts are whole numbers of hundredths, so adding them up brings in no rounding error. Typed
 * text passes a strict check of its own, because ScaledVal would also read a number out of text
 * that merely begins with one. CentsOf and FormatCents convert between text and hundredths, and
 * ranking keys are summed field by field through that pair.
 */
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
    // Refuses an empty text and a lone point, which the loop lets through.
    return digits > 0;
}

bool IsTypedRawScoreTaken(const QString& text)
{
    if (!IsRawScoreText(text)) return false;
    // Compared on the digits, so that no rounding takes "50.0000000000000001" for 50.
    const QString number = text.trimmed();
    const qsizetype point = number.indexOf(u'.');
    QString whole = point < 0 ? number : number.left(point);
    const QString fraction = point < 0 ? QString() : number.mid(point + 1);
    while (whole.startsWith(u'0')) whole.remove(0, 1);
    const bool fractionIsZero = std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
    // With the leading zeros gone "0050" counts as "50", and three digits or more mean at least
    // 100. Stopping here also keeps toInt within range.
    if (whole.size() > 2) return false;
    const int units = whole.isEmpty() ? 0 : whole.toInt();
    if (units < 1) return false;  // below 1, whatever the decimals
    return units < 50 || (units == 50 && fractionIsZero);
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
    // Raw "12.35" on a line worth 15 gives 370 and a rest of 250000; doubled, that reaches the
    // divisor, so the result is 371.
    if (2 * (rest < 0 ? -rest : rest) >= divisor) q += scaled < 0 ? -1 : 1;
    return qint64(q);
}

std::pair<int, int> DroppedJudges(const std::vector<qint64>& totals)
{
    std::vector<int> order(totals.size());
    std::iota(order.begin(), order.end(), 0);
    // Totals 900, 850, 900, 850 put the judges in the order 2, 4, 1, 3, so judges 2 and 3 are
    // returned.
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
        // A field left empty still has its asterisk, so the fields after it keep their positions.
        if (sums[f] > 0) body += FormatCents(sums[f], f == 1 ? QStringLiteral("0000.00") : QStringLiteral("000.00"));
    }
    return body;
}
