#pragma once
// Student labels: one per roster row, ten label rows a sheet, two or three across.

#include "platform/PageGraphics.h"

#include <QColor>
#include <functional>

class ListModel;

// A label's text is 12 points; a line too long for its label is set smaller, down to 7 points,
// and only a line too long even then is cut with "…".
inline constexpr int kLabelSize = 12;
inline constexpr int kLeastLabelSize = 7;

struct LabelSheet {
    const ListModel* roster = nullptr;
    int across = 2;                      // 2: 1 x 4 inch labels; 3: 1 x 2-5/8 inch
    int offset = 0;                      // points added to every y, -50..50
    QColor color = QColor(0, 0, 0);
    // Asked before each label row, with the number of labels drawn before it; true ends the
    // run there.
    std::function<bool(int drawn)> cancelled;
};

// Draws the labels on the page graphics, honouring its page range (pages outside it are
// counted, not drawn). False when the run was cancelled. A sheet's page number, at its top, is
// left out where the offset would put it above the printable area.
bool DrawLabels(PageGraphics& g, const LabelSheet& sheet);

// Why the labels cannot be printed as chosen on the page graphics' page, or nothing when they
// can: the label stock is Letter, upright, so no other paper or orientation is laid out; the
// offset must keep every label row inside the printable area; a page range must reach a page
// the labels fill.
QString LabelSheetProblem(PageGraphics& g, const LabelSheet& sheet);
