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

// Draws the list printout on the page graphics, laid out on its page: the block centred across
// the page's width, as many rows a page as its height holds.
void DrawListPrintout(PageGraphics& g, const ListPrintout& p);
// The printer dialog, then the printout; nothing when the dialog is cancelled.
void PrintListPrintout(const ListPrintout& p);

struct PostingPrintout {
    const ListModel* results = nullptr;
    QString category = QStringLiteral("All");
    QString eventName;
    QDateTime stamp;
};

// Draws the posting on the page graphics, its columns within the page's width and as many lines
// a page as its height holds.
void DrawPosting(PageGraphics& g, const PostingPrintout& p);
void PrintPosting(const PostingPrintout& p);
