#pragma once
// A set-up of our own for ranking and seating, written straight into the set-up's lists, and
// the ranking key a results row carries once the judging station has posted its score.

#include <QString>
#include <QStringList>

// The event with these groups (top first) and one active category per name, row 0 first
// (row r is the category numbered r); every group count empty.
void MakeSeatingEvent(const QString& event, const QStringList& groups, const QStringList& categories);
// Group counts of a category row, group 1 first.
void SetGroupCounts(int categoryRow, const QStringList& counts);
// A category's reference as roster and results rows hold it: "07-Trumpet".
QString CategoryReference(int categoryRow);
// The ranking key posting writes for a total in that category, with one tie-break field:
// categories by number first, then the total descending.
QString PostedRankingKey(int categoryRow, double total);
