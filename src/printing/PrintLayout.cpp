#include "printing/PrintLayout.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>

QString ElidedToWidth(PageGraphics& g, const QString& text, double room)
{
    // Widths are whole points, as the columns are measured: a text fits when its whole width
    // does, and may reach into the fraction of a point after.
    if (WholeWidth(g, text) <= room) return text;
    const QString ellipsis(QChar(0x2026));
    // Cut only between whole characters (a letter and its accents stay together).
    std::vector<qsizetype> cuts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
        cuts.push_back(at);
    const auto cutAt = [&](size_t n) {
        QString kept = text.left(cuts[n]);
        while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
        return kept + ellipsis;
    };
    // The longest cut that fits: widths grow with the characters kept.
    size_t lo = 0, hi = cuts.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (WholeWidth(g, cutAt(mid)) <= room)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? ellipsis : cutAt(lo - 1);
}

QString PageHeading(PageGraphics& g, const QString& eventName, const QString& rest, double room)
{
    const QString whole = eventName + rest;
    if (g.stringWidth(whole) <= room) return whole;
    // The name gets what the rest leaves, less a point for the fractions whole widths drop; should
    // the joined line still come out too wide (kerning across the join), a point less each time.
    for (double left = std::floor(room - g.stringWidth(rest)) - 1;; --left) {
        const QString line = ElidedToWidth(g, eventName, std::max(0.0, left)) + rest;
        if (g.stringWidth(line) <= room || left <= 0) return line;
    }
}

std::vector<int> FitColumnWidths(std::vector<int> widths, const std::vector<int>& least, int room)
{
    const auto total = [](const std::vector<int>& w) { return std::accumulate(w.begin(), w.end(), 0); };
    if (widths.empty() || total(widths) <= room) return widths;
    // Widths are whole points with their fractions dropped, so a text may reach up to a point past
    // its column: a table that has to be fitted is fitted one point short of the room.
    --room;
    const auto capped = [&](int cap) {
        std::vector<int> w = widths;
        for (size_t i = 0; i < w.size(); ++i) {
            const int floor = std::min(w[i], i < least.size() ? least[i] : 0);
            w[i] = std::max(std::min(w[i], cap), floor);
        }
        return w;
    };
    // The largest common width that lets the table fit.
    int lo = 0, hi = *std::max_element(widths.begin(), widths.end());
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (total(capped(mid)) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    return capped(lo);
}

int ReadableColumnWidth(PageGraphics& g)
{
    return WholeWidth(g, QStringLiteral("Mmmmm") + QChar(0x2026));
}

void DrawInColumn(PageGraphics& g, const QString& text, int x, int width, double y, bool rightAligned)
{
    const QString fitted = ElidedToWidth(g, text, width);
    g.drawText(fitted, rightAligned ? x + width - WholeWidth(g, fitted) : x, y);
}

bool SetSizeToFit(PageGraphics& g, const QString& text, double room, int least)
{
    for (int size = g.style().size;; --size) {
        g.setSize(size);
        if (WholeWidth(g, text) <= room) return true;
        if (size <= least) return false;
    }
}

void DrawFittedRightAligned(PageGraphics& g, const QString& text, double end, double room, double y, int least)
{
    const int size = g.style().size;
    SetSizeToFit(g, text, room, least);
    DrawRightAligned(g, ElidedToWidth(g, text, room), end, y);
    g.setSize(size);
}

void DrawFittedCentred(PageGraphics& g, const QString& text, double width, double y, int least)
{
    const int size = g.style().size;
    // A point short of the width, for the fraction a whole-point width leaves out.
    const double room = WholePoints(width) - 1;
    SetSizeToFit(g, text, room, least);
    DrawCentred(g, ElidedToWidth(g, text, room), width, y);
    g.setSize(size);
}
