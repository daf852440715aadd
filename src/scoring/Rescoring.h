#pragma once
// Re-totalling every stored judged card under the current set-up (JudgeWindow::ReScoreAll).

#include <QString>

class ListModel;

// Whether the judged card at `row` can be read back under the current set-up: its non-empty
// raw scores fill exactly the columns that the category's judge count and its score set's
// lines in use give (columns 3 to 2 + J * n), no more, no fewer.
bool CardFitsLayout(const ListModel& judged, int row, const QString& categoryReference);
