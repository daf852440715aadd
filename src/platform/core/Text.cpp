#include "platform/core/Text.h"

#include <QMetaType>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == 0xA0;
}

// Shortest decimal text that reads back as the same double, without exponent.
QString plainNumberText(double d)
{
    if (!std::isfinite(d))
        return QStringLiteral("0");
    if (d == 0)
        return QStringLiteral("0"); // also for -0
    std::array<char, 400> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::fixed);
    if (res.ec != std::errc())
        return QString::number(d, 'g', 17);
    return QString::fromLatin1(buf.data(), int(res.ptr - buf.data()));
}

// The power of ten of the first significant digit of a number written as digits, an optional
// point with digits and an optional exponent ("123" -> 2, "0.05" -> -2, "4e-3" -> -3). Huge
// exponents saturate instead of overflowing. A number without a significant digit gives 0.
long long decimalMagnitude(const std::string& number)
{
    const size_t ePos = number.find_first_of("eE");
    const std::string mantissa = number.substr(0, ePos);
    const size_t point = mantissa.find('.');
    const size_t intEnd = point == std::string::npos ? mantissa.size() : point;
    long long magnitude = 0;
    bool found = false;
    for (size_t k = 0; k < intEnd && !found; ++k) {
        if (mantissa[k] != '0') {
            magnitude = (long long)(intEnd - k) - 1;
            found = true;
        }
    }
    for (size_t k = intEnd + 1; k < mantissa.size() && !found; ++k) {
        if (mantissa[k] != '0') {
            magnitude = -(long long)(k - intEnd);
            found = true;
        }
    }
    if (!found) return 0;
    long long exponent = 0;
    if (ePos != std::string::npos) {
        size_t k = ePos + 1;
        const bool minus = k < number.size() && number[k] == '-';
        if (k < number.size() && (number[k] == '-' || number[k] == '+')) ++k;
        constexpr long long cap = 1'000'000'000'000LL;
        for (; k < number.size(); ++k) exponent = std::min(cap, exponent * 10 + (number[k] - '0'));
        if (minus) exponent = -exponent;
    }
    return magnitude + exponent;
}

} // namespace

// ---------------------------------------------------------------------------
// Numbers read from texts

double Val(const QString& s)
{
    const int n = int(s.size());
    int i = 0;
    while (i < n && isBlank(s[i]))
        ++i;

    // Copy the numeric prefix into a small ASCII buffer for from_chars.
    std::string buf;
    buf.reserve(32);
    bool negative = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    int digits = 0;
    while (i < n && isAsciiDigit(s[i])) {
        buf.push_back(char(s[i].unicode()));
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        int j = i + 1;
        std::string frac;
        while (j < n && isAsciiDigit(s[j])) {
            frac.push_back(char(s[j].unicode()));
            ++j;
        }
        if (!frac.empty() || digits > 0) {
            buf.push_back('.');
            buf += frac;
            digits += int(frac.size());
            i = j;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent only counts when it is clearly one: e/E, optional sign, digit.
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        int j = i + 1;
        std::string exp = "e";
        if (j < n && (s[j] == u'-' || s[j] == u'+')) {
            exp.push_back(char(s[j].unicode()));
            ++j;
        }
        if (j < n && isAsciiDigit(s[j])) {
            while (j < n && isAsciiDigit(s[j])) {
                exp.push_back(char(s[j].unicode()));
                ++j;
            }
            buf += exp;
        }
    }
    if (buf.front() == '.')
        buf.insert(buf.begin(), '0');

    double value = 0.0;
    const auto res = std::from_chars(buf.data(), buf.data() + buf.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the magnitude of the number as written
        // decides, not the sign of its exponent ("0.000...1" is tiny, "1000...e-0" huge).
        value = decimalMagnitude(buf) > 0 ? std::numeric_limits<double>::max() : 0.0;
    } else if (res.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

int IntVal(const QString& s)
{
    const double v = std::trunc(Val(s));
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

qint64 ScaledVal(const QString& s, int digits)
{
    digits = std::clamp(digits, 0, 18);
    const int n = int(s.size());
    int i = 0;
    while (i < n && isBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    // The significant digits and the power of ten of the last one.
    std::string mantissa;
    int exponent = 0;
    int intDigits = 0;
    while (i < n && isAsciiDigit(s[i])) {
        mantissa.push_back(char(s[i].unicode()));
        ++i;
        ++intDigits;
    }
    int fracDigits = 0;
    if (i < n && s[i] == u'.') {
        int j = i + 1;
        while (j < n && isAsciiDigit(s[j])) {
            mantissa.push_back(char(s[j].unicode()));
            ++j;
            ++fracDigits;
        }
        if (fracDigits > 0 || intDigits > 0)
            i = j;
    }
    if (mantissa.empty())
        return 0;
    exponent = -fracDigits;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        int j = i + 1;
        bool expNegative = false;
        if (j < n && (s[j] == u'-' || s[j] == u'+')) {
            expNegative = s[j] == u'-';
            ++j;
        }
        if (j < n && isAsciiDigit(s[j])) {
            int e = 0;
            while (j < n && isAsciiDigit(s[j])) {
                e = std::min(e * 10 + (s[j].unicode() - '0'), 10000);
                ++j;
            }
            exponent += expNegative ? -e : e;
        }
    }
    // value = mantissa * 10^exponent; scaled = mantissa * 10^(exponent + digits).
    const int shift = exponent + digits;
    const qint64 limit = std::numeric_limits<qint64>::max();
    qint64 out = 0;
    const int keep = int(mantissa.size()) + std::min(shift, 0);
    for (int k = 0; k < keep; ++k) {
        const int d = mantissa[size_t(k)] - '0';
        if (out > (limit - d) / 10)
            return negative ? -limit : limit;
        out = out * 10 + d;
    }
    for (int k = 0; k < shift; ++k) {
        if (out == 0)
            break;
        if (out > limit / 10)
            return negative ? -limit : limit;
        out *= 10;
    }
    return negative ? -out : out;
}

// ---------------------------------------------------------------------------
// Booleans

QString BoolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

bool TextBool(const QString& s)
{
    return s.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------
// Masks

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

// Adds one unit in the last place of a string of decimal digits.
// Returns true when the carry runs out of the front ("99" -> "00", carry).
bool incrementDigits(std::string& d)
{
    for (auto it = d.rbegin(); it != d.rend(); ++it) {
        if (*it == '9') {
            *it = '0';
        } else {
            ++*it;
            return false;
        }
    }
    return true;
}

QString applySigns(const QString& literal, bool negative, bool* hadSign)
{
    QString out;
    out.reserve(literal.size());
    for (QChar c : literal) {
        if (c == u'-') {
            *hadSign = true;
            if (negative)
                out += u'-';
        } else if (c == u'+') {
            *hadSign = true;
            out += negative ? u'-' : u'+';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString FormatNumber(double v, const QString& mask)
{
    if (!std::isfinite(v))
        v = 0.0;

    // Split the mask into the literal text before the placeholders, the
    // placeholders themselves and the literal text after them.
    int first = -1;
    int last = -1;
    for (int k = 0; k < mask.size(); ++k) {
        if (isPlaceholder(mask[k])) {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    bool anyDigit = false;
    for (int k = first; k >= 0 && k <= last; ++k)
        anyDigit = anyDigit || mask[k] == u'0' || mask[k] == u'#';
    if (!anyDigit)
        return plainNumberText(v);

    int minInt = 0;      // '0's before the point
    bool grouping = false;
    bool seenPoint = false;
    int maxDec = 0;      // '0's and '#'s after the point
    int minDec = 0;      // up to the last '0' after the point
    for (int k = first; k <= last; ++k) {
        const QChar c = mask[k];
        if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else if (!seenPoint) {
            if (c == u'0')
                ++minInt;
            else if (c == u',')
                grouping = true;
        } else if (c == u'0' || c == u'#') {
            ++maxDec;
            if (c == u'0')
                minDec = maxDec;
        }
    }

    // The value's decimal digits, 15 significant: this is the precision a double
    // holds faithfully, and rounding on these digits rounds the number as written
    // (2.675 is 2.67499999... in binary but 2.67500000000000 here).
    const bool negative = std::signbit(v);
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v),
                             std::chars_format::scientific, 14);
    std::string sci(buf.data(), res.ptr);
    // sci is "d.dddddddddddddde[+-]xx"
    const auto ePos = sci.find('e');
    std::string sig;
    sig.reserve(15);
    for (size_t k = 0; k < ePos; ++k)
        if (sci[k] != '.')
            sig.push_back(sci[k]);
    int exp10 = std::stoi(sci.substr(ePos + 1));

    std::string intDigits;
    std::string fracDigits;
    if (exp10 >= 0) {
        const size_t nInt = size_t(exp10) + 1;
        if (nInt >= sig.size()) {
            intDigits = sig + std::string(nInt - sig.size(), '0');
        } else {
            intDigits = sig.substr(0, nInt);
            fracDigits = sig.substr(nInt);
        }
    } else {
        intDigits = "0";
        fracDigits = std::string(size_t(-exp10 - 1), '0') + sig;
    }

    // Round half away from zero at maxDec decimals (we work on the magnitude).
    if (fracDigits.size() > size_t(maxDec)) {
        const bool up = fracDigits[size_t(maxDec)] >= '5';
        fracDigits.resize(size_t(maxDec));
        if (up) {
            std::string all = intDigits + fracDigits;
            if (incrementDigits(all))
                all.insert(all.begin(), '1');
            intDigits = all.substr(0, all.size() - fracDigits.size());
            fracDigits = all.substr(all.size() - fracDigits.size());
        }
    }
    fracDigits.resize(size_t(maxDec), '0');

    // Optional decimals ('#') are dropped when they are trailing zeros.
    while (int(fracDigits.size()) > minDec && fracDigits.back() == '0')
        fracDigits.pop_back();

    // Leading zeros of the integer part go; '0' placeholders put them back.
    size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
    const bool isZero = intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;
    if (int(intDigits.size()) < minInt)
        intDigits.insert(0, size_t(minInt) - intDigits.size(), '0');

    if (grouping && intDigits.size() > 3) {
        std::string grouped;
        grouped.reserve(intDigits.size() + intDigits.size() / 3);
        const size_t lead = intDigits.size() % 3;
        for (size_t k = 0; k < intDigits.size(); ++k) {
            if (k > 0 && k >= lead && (k - lead) % 3 == 0)
                grouped.push_back(',');
            grouped.push_back(intDigits[k]);
        }
        intDigits = std::move(grouped);
    }

    const bool showMinus = negative && !isZero;
    bool hadSign = false;
    const QString prefix = applySigns(mask.left(first), showMinus, &hadSign);
    const QString suffix = applySigns(mask.mid(last + 1), showMinus, &hadSign);

    QString out;
    out.reserve(int(prefix.size() + suffix.size() + intDigits.size() + fracDigits.size()) + 2);
    if (showMinus && !hadSign)
        out += u'-';
    out += prefix;
    out += QLatin1String(intDigits.data(), qsizetype(intDigits.size()));
    if (!fracDigits.empty()) {
        out += u'.';
        out += QLatin1String(fracDigits.data(), qsizetype(fracDigits.size()));
    }
    out += suffix;
    return out;
}

// ---------------------------------------------------------------------------
// Case-insensitive helpers

bool CiEquals(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool CiContains(const QString& hay, const QString& needle)
{
    return hay.contains(needle, Qt::CaseInsensitive);
}

int CiIndexOf(const QString& hay, const QString& needle, int from)
{
    return int(hay.indexOf(needle, from, Qt::CaseInsensitive));
}

int CiCompare(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Lines

namespace {

// What the office code page puts at 0x80 to 0x9F, where Latin-1 has invisible controls: a
// school's "O’Neill" (0x92) must not reach a label as a box. The five bytes the code page
// leaves undefined read as the replacement mark, which shows that something is wrong where a
// control would show nothing at all.
constexpr char16_t kWindowsHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

} // namespace

QString WindowsMarksForControls(QString text)
{
    const auto control = [](QChar c) { return c.unicode() >= 0x80 && c.unicode() < 0xA0; };
    if (std::none_of(text.cbegin(), text.cend(), control)) return text;
    for (QChar& c : text)
        if (control(c)) c = QChar(kWindowsHigh[c.unicode() - 0x80]);
    return text;
}

QString DecodeText(QByteArray bytes)
{
    const auto utf16 = [&](QStringDecoder::Encoding encoding) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        return WindowsMarksForControls(decoder.decode(QByteArrayView(bytes).sliced(2)));
    };
    if (bytes.startsWith("\xFF\xFE"))
        return utf16(QStringDecoder::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return utf16(QStringDecoder::Utf16BE);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (QByteArrayView(bytes).isValidUtf8())
        return WindowsMarksForControls(QString::fromUtf8(bytes));
    // Two files joined (one school's UTF-8, another's from a Windows editor) need each line
    // read in its own encoding: read whole as the code page, every UTF-8 letter of the first
    // would turn into two wrong ones ("José" as "JosÃ©"). Line end bytes are the same in both.
    QString text;
    text.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start;
        while (end < n && bytes.at(end) != '\n' && bytes.at(end) != '\r')
            ++end;
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        text += line.isValidUtf8() ? QString::fromUtf8(line) : DecodeWindowsText(line);
        while (end < n && (bytes.at(end) == '\n' || bytes.at(end) == '\r'))
            text += QChar(char16_t(bytes.at(end++)));
        start = end;
    }
    return WindowsMarksForControls(std::move(text));
}

QString DecodeWindowsText(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = QChar(u >= 0x80 && u < 0xA0 ? kWindowsHigh[u - 0x80] : char16_t(u));
    }
    return text;
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    const QChar* p = text.constData();
    // Room for every line at once (a CR LF pair counts twice): a list that grew line by line
    // would be copied again and again, which costs a large file more than the split itself.
    qsizetype ends = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = p[k].unicode();
        ends += (c == '\n') | (c == '\r');
    }
    lines.reserve(ends + 1);
    qsizetype start = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = p[k].unicode();
        if (c == '\n' || c == '\r') {
            lines.append(text.mid(start, k - start));
            if (c == '\r' && k + 1 < n && p[k + 1] == u'\n')
                ++k;
            start = k + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// ---------------------------------------------------------------------------
// Schedule times

std::optional<int> ParseScheduleTime(const QString& s)
{
    const QString t = s.trimmed();
    const qsizetype n = t.size();
    // h:mmX or hh:mmX
    if (n != 5 && n != 6)
        return std::nullopt;
    const qsizetype colon = n - 4;
    if (t[colon] != u':')
        return std::nullopt;
    int hour = 0;
    for (qsizetype k = 0; k < colon; ++k) {
        if (!isAsciiDigit(t[k]))
            return std::nullopt;
        hour = hour * 10 + (t[k].unicode() - '0');
    }
    if (!isAsciiDigit(t[colon + 1]) || !isAsciiDigit(t[colon + 2]))
        return std::nullopt;
    const int minute = (t[colon + 1].unicode() - '0') * 10 + (t[colon + 2].unicode() - '0');
    const char16_t half = t[n - 1].unicode();
    const bool pm = half == 'p' || half == 'P';
    if (!pm && half != 'a' && half != 'A')
        return std::nullopt;
    if (hour < 1 || hour > 12 || minute > 59)
        return std::nullopt;
    if (pm && hour < 12)
        hour += 12;
    return hour * 60 + minute;
}

int ScheduleHhmm(int minutes)
{
    return (minutes / 60) * 100 + minutes % 60;
}

QString FormatScheduleTime(int minutes)
{
    constexpr int day = 24 * 60;
    int m = minutes % day;
    if (m < 0)
        m += day;
    const bool pm = m >= 12 * 60;
    int hour = m / 60;
    if (hour > 12)
        hour -= 12;
    if (hour == 0)
        hour = 12;
    const int minute = m % 60;
    return QString::number(hour) + u':' + QChar(u'0' + minute / 10) + QChar(u'0' + minute % 10)
           + (pm ? u'p' : u'a');
}

// ---------------------------------------------------------------------------
// Cell tags

QString StringValueOfTag(const QVariant& tag)
{
    if (!tag.isValid() || tag.isNull())
        return QString();
    switch (tag.typeId()) {
    case QMetaType::QString:
        return tag.toString();
    case QMetaType::Bool:
        return BoolText(tag.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumberText(tag.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return QString::number(tag.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QString::number(tag.toULongLong());
    default:
        return tag.toString();
    }
}

QString ShownText(const QString& text, qsizetype most)
{
    const auto hex = [](char32_t code, int digits) {
        return QString::number(uint(code), 16).toUpper().rightJustified(digits, u'0');
    };
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t code = c.unicode();
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) code = QChar::surrogateToUcs4(c, text[i + 1]);
        const QChar::Category category = QChar::category(code);
        const bool plain = QChar::isPrint(code) && category != QChar::Separator_Line &&
                           category != QChar::Separator_Paragraph;
        QString shown;
        if (plain) {
            shown = pair ? text.mid(i, 2) : QString(c);
        } else if (code == u'\r') {
            shown = QStringLiteral("\\r");
        } else if (code == u'\n') {
            shown = QStringLiteral("\\n");
        } else if (code == u'\t') {
            shown = QStringLiteral("\\t");
        } else if (code < 0x100) {
            shown = QStringLiteral("\\x") + hex(code, 2);
        } else if (code < 0x10000) {
            shown = QStringLiteral("\\u") + hex(code, 4);
        } else {
            shown = QStringLiteral("\\U") + hex(code, 8);
        }
        if (most > 0 && out.size() + shown.size() > most) break;
        out += shown;
        if (pair) ++i;
    }
    if (i < text.size()) out += QStringLiteral("...");
    return out;
}

QString OneLine(const QString& s, bool tabsToo)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\r') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\n')) continue;
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0B) ||
                               c == QChar(0x0C) || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
        out += (lineBreak || (tabsToo && c == QLatin1Char('\t'))) ? QLatin1Char(' ') : c;
    }
    return out;
}
