/*
 * Keeps running counts for one results list by listening to its change signals. count() attaches
 * to the list, then either reads every row or adds just the waiting ones, and copies the totals
 * out. The signal handlers never add a row: they queue it, subtract a counted one, or drop
 * everything through forget(). While valid_ is false they return at once, because the next count
 * starts from zero anyway.
 */
#include "scoring/AuditionTally.h"

#include "results/ResultsWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"

#include <algorithm>

namespace {
// More rows than this added or removed at once are counted again in full: following them one
// by one would cost as much.
constexpr int kFollowedRows = 64;
} // namespace

void AuditionTally::attach(const ListModel& list)
{
    if (list_ == &list) return;
    // The old list has to fall silent, or its changes would alter the counts of the new one.
    if (list_) disconnect(list_, nullptr, this, nullptr);
    list_ = &list;
    forget();
    connect(&list, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { inserted(first, last); });
    // Taken before the removal, since removing() still has to read the category and kind of the
    // rows that go.
    connect(&list, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { removing(first, last); });
    connect(&list, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) { changed(tl.row(), br.row(), tl.column(), br.column()); });
    connect(&list, &QAbstractItemModel::modelReset, this, &AuditionTally::forget);
    connect(&list, &QAbstractItemModel::columnsInserted, this, &AuditionTally::forget);
    connect(&list, &QAbstractItemModel::columnsRemoved, this, &AuditionTally::forget);
    connect(&list, &QObject::destroyed, this, &AuditionTally::forget);
}

void AuditionTally::forget()
{
    valid_ = false;
    byNumber_.clear();
    students_ = 0;
    pending_.clear();
}

void AuditionTally::add(int row, int sign)
{
    // Read in place: a list without the column has an empty cell there, as cell() gives.
    const ListModel::Row& cells = list_->rowData(row);
    if (size_t(ResultsCol::Category) < cells.size()) {
        const int number = SetupWindow::categoryNumberOf(cells[size_t(ResultsCol::Category)].text);
        if (number >= 0) byNumber_[number] += sign;
    }
    // Each student once, as the Statistics window's full count has it.
    if (!IsSecondaryRecord(*list_, row)) students_ += sign;
}

bool AuditionTally::pending(int row) const
{
    // The index of a removed row turns invalid, so it is tested before its row is compared.
    return std::any_of(pending_.begin(), pending_.end(), [row](const QPersistentModelIndex& i) { return i.isValid() && i.row() == row; });
}

void AuditionTally::inserted(int first, int last)
{
    if (!valid_) return;
    // With 60 rows waiting, 4 more are still queued, while 5 more make 65 and force a full count.
    if (int(pending_.size()) + last - first + 1 > kFollowedRows) {
        forget();
        return;
    }
    for (int r = first; r <= last; ++r) {
        pending_.emplace_back(list_->index(r, 0));
        // A list without columns gives no valid index, so the row could not be found again later.
        if (!pending_.back().isValid()) {
            forget();
            return;
        }
    }
}

void AuditionTally::removing(int first, int last)
{
    if (!valid_) return;
    if (last - first + 1 > kFollowedRows) {
        forget();
        return;
    }
    // A waiting row was never added, so there is nothing to subtract; its index turns invalid and
    // count() skips it.
    for (int r = first; r <= last; ++r)
        if (!pending(r)) add(r, -1);
}

void AuditionTally::changed(int top, int bottom, int left, int right)
{
    if (!valid_) return;
    const auto within = [&](int c) { return c >= left && c <= right; };
    if (!within(ResultsCol::Category) && !within(ResultsTag::Kind)) return;
    // A row added since is counted as it stands at the next count; a counted one is not
    // followed.
    if (bottom - top + 1 > int(pending_.size())) {
        // More changed rows than waiting ones means that at least one is already counted.
        forget();
        return;
    }
    for (int r = top; r <= bottom; ++r) {
        if (!pending(r)) {
            forget();
            return;
        }
    }
}

AuditionTally::Counts AuditionTally::count(const ListModel& results, int categoryRows)
{
    attach(results);
    if (!valid_) {
        forget();
        for (int r = 0; r < results.rowCount(); ++r) add(r, 1);
        valid_ = true;
    } else {
        for (const QPersistentModelIndex& i : pending_)
            if (i.isValid()) add(i.row(), 1);
        pending_.clear();
    }
    Counts counts;
    // Numbers past the table stay in byNumber_, so a later call with a longer table reports them
    // without a recount.
    counts.perCategory.assign(size_t(std::max(categoryRows, 0)), 0);
    for (const auto& [number, rows] : byNumber_)
        if (number < categoryRows) counts.perCategory[size_t(number)] = rows;
    counts.students = students_;
    return counts;
}
