#pragma once
// Re-totalling every stored judged card under the current set-up (JudgeWindow::ReScoreAll),
// and what a batch of postings needs around it.

#include <QString>

class ListModel;

// While one lives, recounting the auditioned students (and so rebuilding the statistics) is
// put off: a batch that posts thousands of cards recounts once, when the last guard goes.
class DeferredRecount {
public:
    DeferredRecount();
    ~DeferredRecount();
    DeferredRecount(const DeferredRecount&) = delete;
    DeferredRecount& operator=(const DeferredRecount&) = delete;
    // True (and the recount remembered) while a guard lives.
    static bool putOff();
};

// Whether the judged card at `row` can be read back under the current set-up: its non-empty
// raw scores fill exactly the columns that the category's judge count and its score set's
// lines in use give (columns 3 to 2 + J * n), no more, no fewer.
bool CardFitsLayout(const ListModel& judged, int row, const QString& categoryReference);
