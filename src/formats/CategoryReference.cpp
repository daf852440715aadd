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
