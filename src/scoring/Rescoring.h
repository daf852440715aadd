#pragma once
// Re-totalling every stored judged card under the current set-up (JudgeWindow::ReScoreAll).

#include "platform/ListBox.h"
#include "scoring/Posting.h"

#include <QString>

// Whether the judged card at `row` can be read back under the current set-up: its non-empty
// raw scores fill exactly the columns that the category's judge count and its score set's
// lines in use give (columns 3 to 2 + J * n), no more, no fewer. A card known to have been
// scored under another category (`scoredUnder`, when not empty) never fits, however its counts
// fall: its raws belong to that category's judges and lines.
bool CardFitsLayout(const ListModel& judged, int row, const QString& categoryReference,
                    const QString& scoredUnder = QString());

// Whether a card scored under `scoredUnder` (empty: not known) was scored under another category
// than `categoryReference`, the one its student stands in now (letter case and outer spaces aside).
bool ScoredUnderAnother(const QString& scoredUnder, const QString& categoryReference);

// The judged cards a re-totalling goes through and the results it builds from them, in lists of
// its own that nothing but the run reaches. Meanwhile the event's judged cards and results stay
// whole, as they were before the run, for every window, command, save and printout, and nothing
// the organiser does (a heading clicked, a sort) moves a card the run has still to re-total. A run
// that ends whole puts them in the event's lists' place in one step; a stop drops them.
class RescoreLists {
public:
    // The event's judged cards as they stand now, and no results yet.
    RescoreLists();
    RescoreLists(const RescoreLists&) = delete;
    RescoreLists& operator=(const RescoreLists&) = delete;

    ListBox cards;
    ListBox results;
    PostingLists posting() { return {cards, results}; }
    // The event's judged cards and results become these.
    void putInPlace();
};
