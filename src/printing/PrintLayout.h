#pragma once
// Small helpers the printouts share: whole points, and text set left, right-aligned or centred
// on a page graphics.

#include "platform/PageGraphics.h"

#include <cmath>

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
