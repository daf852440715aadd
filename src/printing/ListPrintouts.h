#pragma once
// The event's lists on paper: a list as a plain table (the roster, or the results), and the
// results posting (each group's students per category, numbered in seat order).

#include "platform/PageGraphics.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class ListModel;

// Which results rows a printout keeps: one category's (its bare name) or "All", and whether only
// seated rows.
struct ResultsFilter {
    QString category = QStringLiteral("All");
    bool seatedOnly = false;
    bool skips(const ListModel& results, int row) const;
};

struct ListPrintout {
    const ListModel* list = nullptr;
    int first = 0;                  // the columns printed, first to last
    int last = 0;
    std::vector<int> rightAligned;  // columns whose cells end at their column's right edge
    bool judgeBreaks = false;       // a new page at every change of the judge room (roster)
    std::function<bool(int row)> skip;  // rows left out (they still count for the widths)
    QString eventName;
    QDateTime stamp;
};

// Draws the list printout on the page graphics; W is the width the block is centred across.
void DrawListPrintout(PageGraphics& g, const ListPrintout& p, double W);
// The printer dialog, then the printout; nothing when the dialog is cancelled.
void PrintListPrintout(const ListPrintout& p);

struct PostingPrintout {
    const ListModel* results = nullptr;
    QString category = QStringLiteral("All");
    QString eventName;
    QDateTime stamp;
};

// Draws the posting on the page graphics; W is the width its columns must stay within.
void DrawPosting(PageGraphics& g, const PostingPrintout& p, double W);
void PrintPosting(const PostingPrintout& p);
