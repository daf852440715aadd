#include "formats/CategoryReference.h"

namespace {

// A number this long names no row any category table has; it is still a prefix, so that the
// name after it is read as the name.
constexpr int kBeyondAnyRow = 1000000;

struct Prefix {
    qsizetype length = 0;  // up to and with the hyphen; 0 when there is none
    int number = -1;
};

Prefix prefixOf(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    const qsizetype digitsFrom = i;
    int number = 0;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
        number = number >= kBeyondAnyRow ? kBeyondAnyRow : number * 10 + (text.at(i).unicode() - u'0');
        ++i;
    }
    if (i == digitsFrom || i >= text.size() || text.at(i) != u'-') return {};
    return {i + 1, number};
}

// Two names are one name letter case and outer blanks aside; an empty name is none.
bool sameName(QStringView text, QStringView name)
{
    text = text.trimmed();
    return !text.isEmpty() && text.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

int CategoryReferenceNumber(const QString& text)
{
    return prefixOf(text).number;
}

QString CategoryNameOf(const QString& text)
{
    const Prefix p = prefixOf(text);
    return p.length > 0 ? text.mid(p.length) : text;
}

int CategoryReferenceRow(const QString& text, int count, const std::function<QString(int)>& nameAt)
{
    const Prefix p = prefixOf(text);
    if (p.length == 0 || p.number >= count) return -1;
    if (!sameName(QStringView(text).sliced(p.length), nameAt(p.number))) return -1;
    // A name that begins with a number and a hyphen is read whole first.
    for (int r = 0; r < count; ++r)
        if (sameName(text, nameAt(r))) return -1;
    return p.number;
}

CategoryLookup::CategoryLookup(QList<EventCategory> categories) : categories_(std::move(categories)) {}

int CategoryLookup::rowNamed(QStringView name) const
{
    int first = -1;
    for (qsizetype r = 0; r < categories_.size(); ++r) {
        if (!sameName(name, categories_.at(r).name)) continue;
        if (categories_.at(r).active) return int(r);
        if (first < 0) first = int(r);
    }
    return first;
}

int CategoryLookup::referenceRow(const QString& text) const
{
    return CategoryReferenceRow(text, count(), [this](int r) { return categories_.at(r).name; });
}

int CategoryLookup::rowOf(const QString& text) const
{
    const int whole = rowNamed(text);
    if (whole >= 0) return whole;
    const Prefix p = prefixOf(text);
    if (p.length == 0) return -1;
    const int itself = referenceRow(text);
    return itself >= 0 ? itself : rowNamed(QStringView(text).sliced(p.length));
}

QString CategoryLookup::nameOf(const QString& text) const
{
    const int row = rowOf(text);
    if (row >= 0) return categories_.at(row).name.trimmed();
    return CategoryNameOf(text).trimmed();
}

bool CategoryLookup::readsTwoWays(const QString& text, int* asName, int* asReference) const
{
    const int whole = rowNamed(text);
    const Prefix p = prefixOf(text);
    if (whole < 0 || p.length == 0 || p.number >= count() || p.number == whole) return false;
    if (!sameName(QStringView(text).sliced(p.length), categories_.at(p.number).name)) return false;
    if (asName) *asName = whole;
    if (asReference) *asReference = p.number;
    return true;
}

int CategoryLookup::clashingRow(int row, QString* text) const
{
    if (row < 0 || row >= count() || categories_.at(row).name.trimmed().isEmpty()) return -1;
    // Name a as the reference of row b: a's number is b and the rest is b's name.
    const auto refers = [this](int a, int b) {
        const QString& name = categories_.at(a).name;
        const Prefix p = prefixOf(name);
        return p.length > 0 && p.number == b && sameName(QStringView(name).sliced(p.length), categories_.at(b).name);
    };
    for (int other = 0; other < count(); ++other) {
        if (other == row) continue;
        const int from = refers(row, other) ? row : refers(other, row) ? other : -1;
        if (from < 0) continue;
        if (text) *text = categories_.at(from).name.trimmed();
        return other;
    }
    return -1;
}

QString CategoryLookup::reference(int row) const
{
    if (row < 0 || row >= categories_.size()) return QString();
    return QStringLiteral("%1-%2").arg(row, 2, 10, QLatin1Char('0')).arg(categories_.at(row).name);
}
