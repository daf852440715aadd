#pragma once
// Small helpers the printouts share: whole points, text set left, right-aligned or centred on a
// page graphics, and tables whose columns follow their widest texts fitted to the paper.

#include "platform/PageGraphics.h"

#include <cmath>
#include <vector>

// Widths and positions on paper are whole points; fractions are dropped.
inline int WholePoints(double v)
{
    return int(std::floor(v + 1e-9));
}

// The width of the text in the style in force, in whole points.
inline int WholeWidth(PageGraphics& g, const QString& text)
{
    return WholePoints(g.stringWidth(text));
}

// Draws the text so that it ends at `end`.
inline void DrawRightAligned(PageGraphics& g, const QString& text, double end, double y)
{
    g.drawText(text, WholePoints(end) - WholeWidth(g, text), y);
}

// Draws the text centred across a width that starts at x 0.
inline void DrawCentred(PageGraphics& g, const QString& text, double width, double y)
{
    g.drawText(text, WholePoints((width - WholeWidth(g, text)) / 2), y);
}

// The style every printout starts a text from: plain, in the size given.
inline void SetPlainStyle(PageGraphics& g, int size)
{
    g.setSize(size);
    g.setBold(false);
    g.setItalic(false);
    g.setUnderline(false);
}

// The text as it fits in `room` points in the style in force (in whole points, as columns are
// measured, so it may reach a fraction of a point further): whole when it fits, otherwise cut
// after as many of its leading characters as fit with an ellipsis ("…") after them, as the
// screen's lists cut a cell. The ellipsis alone when not even one character fits with it.
QString ElidedToWidth(PageGraphics& g, const QString& text, double room);

// A page's heading line as it fits in `room` points in the style in force: the event name, then
// the rest of the line (page number, date, time). A line that fits is kept as it is; otherwise
// the event name alone is cut (ElidedToWidth) so that the rest stays whole.
QString PageHeading(PageGraphics& g, const QString& eventName, const QString& rest, double room);

// The widths of a table's columns fitted into `room` points (the columns alone, without the
// gaps between them). Each column comes as wide as its widest text; when together they are
// wider than the room, the widest columns are narrowed to one common width, the largest that
// lets the table fit, and their texts are then cut (ElidedToWidth). No column is made narrower
// than its least width (its heading, or a few letters), nor than it already is; when even that
// is too wide the columns stay at their least widths, since the text is never made smaller.
std::vector<int> FitColumnWidths(std::vector<int> widths, const std::vector<int>& least, int room);

// The least width of a column whose texts may be cut: a few letters and the ellipsis, in the
// style in force, so that a cut name can still be told apart.
int ReadableColumnWidth(PageGraphics& g);

// Draws a cell in a column `width` points wide at x, cut to the column's width: from its left
// edge, or right-aligned to end at its right edge.
void DrawInColumn(PageGraphics& g, const QString& text, int x, int width, double y, bool rightAligned = false);

// Sets the size in force smaller, a point at a time down to `least`, until the text fits in
// `room` points (its whole width, as columns are measured). Answers whether it fits; a text that
// fits at the size in force leaves it as it is.
bool SetSizeToFit(PageGraphics& g, const QString& text, double room, int least);

// A line that must stay whole on the paper, fitted into `room` points: set smaller (down to
// `least`) while it is too long, and cut with "…" only when it is too long even then. Drawn
// ending at `end`, or centred across a width that starts at x 0; the size in force is the same
// afterwards as before.
void DrawFittedRightAligned(PageGraphics& g, const QString& text, double end, double room, double y, int least);
void DrawFittedCentred(PageGraphics& g, const QString& text, double width, double y, int least);
