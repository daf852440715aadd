#pragma once
// The audition counts of the results list: per category number (the digits a row's category
// reference begins with, SetupWindow::categoryNumberOf), the results rows; and the students
// among all rows (a linked student's secondary rows are his extra cards, not students).
//
// Counted in full once, then kept up to date from the list's own change signals, so that
// counting again after a posted card reads the rows added since and no other: on a full event a
// pass over every row, cold in memory after a backup, cost more than the rest of the posting.
// Rows added are counted at the next count, as they stand then; a counted row removed is taken
// off as it stands. Whatever cannot be followed row by row (a counted row's category or kind
// changed, the rows replaced, many rows added or removed at once) makes the next count a full
// one. The answers are always those of a full count.

#include "platform/ListBox.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <unordered_map>
#include <vector>

class AuditionTally : public QObject {
    Q_OBJECT
public:
    struct Counts {
        std::vector<int> perCategory;  // by category row, for categoryRows rows
        int students = 0;
    };
    // The counts of the list's rows now, for a category table of categoryRows rows (a number
    // beyond them counts for no category).
    Counts count(const ListModel& results, int categoryRows);

private:
    void attach(const ListModel& list);
    void forget();
    void add(int row, int sign);
    bool pending(int row) const;
    void inserted(int first, int last);
    void removing(int first, int last);
    void changed(int top, int bottom, int left, int right);

    QPointer<const ListModel> list_;
    bool valid_ = false;
    std::unordered_map<int, int> byNumber_;  // rows by category number
    int students_ = 0;
    // Rows added since the last count, followed through moves and removals by the list.
    std::vector<QPersistentModelIndex> pending_;
};
