#pragma once
// Re-totalling every stored judged card under the current set-up (JudgeWindow::ReScoreAll).

#include "platform/ListBox.h"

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

// The judged cards and the results as they stand when it is made: a re-totalling that is
// stopped part way puts both back, so that every judged card keeps its results row and no
// part-built list is ever kept, saved or backed up.
class RescoreRestorePoint {
public:
    RescoreRestorePoint();
    void restore() const;

private:
    // Shared with the lists until they change: taking it copies nothing.
    ListModel::Rows judged_;
    ListModel::Rows results_;
};
