/*
 * Answers look-ups from a hash of folded keys to row numbers. Each query goes through bucket(),
 * which attaches to the list asked about, rebuilds if the index is dirty, then finds the folded
 * key. Between queries the list's signals either patch keys_ and buckets_ together or just set
 * dirty_. While dirty_ is false, keys_ has one entry per row and each row sits in the bucket of
 * its key.
 */
#include "judging/RowIndex.h"

#include <algorithm>

RowIndex::RowIndex(int column, Source source, Match match) : column_(column), source_(source), match_(match) {}

QString RowIndex::keyOfRow(int row) const
{
    const QString text = source_ == Source::Text ? list_->cell(row, column_) : ListModel::tagText(list_->cellTag(row, column_));
    return fold(match_ == Match::FirstFour ? StationKey(text) : text);
}

void RowIndex::attach(const ListModel& list)
{
    // list_ turns null when its list is destroyed, so a new list at the same address is still
    // attached.
    if (list_ == &list) return;
    if (list_) disconnect(list_, nullptr, this, nullptr);
    list_ = &list;
    dirty_ = true;
    connect(&list, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { appended(first, last); });
    connect(&list, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) { changed(tl.row(), br.row(), tl.column(), br.column()); });
    connect(&list, &QAbstractItemModel::rowsRemoved, this, &RowIndex::setDirty);
    connect(&list, &QAbstractItemModel::rowsMoved, this, &RowIndex::setDirty);
    connect(&list, &QAbstractItemModel::layoutChanged, this, &RowIndex::setDirty);
    connect(&list, &QAbstractItemModel::modelReset, this, &RowIndex::setDirty);
    connect(&list, &QAbstractItemModel::columnsRemoved, this, &RowIndex::setDirty);
}

void RowIndex::rebuild()
{
    const int n = list_->rowCount();
    keys_.clear();
    keys_.reserve(size_t(n));
    buckets_.clear();
    for (int r = 0; r < n; ++r) {
        keys_.push_back(keyOfRow(r));
        buckets_[keys_.back()].push_back(r);
    }
    dirty_ = false;
}

void RowIndex::appended(int first, int last)
{
    // A dirty index is left alone: the coming rebuild reads these rows too.
    if (dirty_) return;
    // Rows put in anywhere but the end move the rows after them.
    if (first != int(keys_.size())) {
        dirty_ = true;
        return;
    }
    for (int r = first; r <= last; ++r) {
        keys_.push_back(keyOfRow(r));
        buckets_[keys_.back()].push_back(r);
    }
}

void RowIndex::changed(int top, int bottom, int left, int right)
{
    if (dirty_ || column_ < left || column_ > right) return;
    for (int r = std::max(top, 0); r <= bottom && r < int(keys_.size()); ++r) {
        QString key = keyOfRow(r);
        if (key == keys_[size_t(r)]) continue;
        // keys_ still holds the former key here, which is how the row's old bucket is found. This
        // reference must not be used after the remove or the insertion below, as both can
        // invalidate it.
        std::vector<int>& old = buckets_[keys_[size_t(r)]];
        old.erase(std::find(old.begin(), old.end(), r));
        if (old.empty()) buckets_.remove(keys_[size_t(r)]);
        std::vector<int>& now = buckets_[key];
        // Keeps the bucket ascending, so that first() can take its front: row 4 put into {2, 7}
        // gives {2, 4, 7}.
        now.insert(std::lower_bound(now.begin(), now.end(), r), r);
        keys_[size_t(r)] = std::move(key);
    }
}

// The pointer leads into buckets_ and holds only until the index next changes.
const std::vector<int>* RowIndex::bucket(const ListModel& list, const QString& key)
{
    attach(list);
    if (dirty_) rebuild();
    auto it = buckets_.constFind(fold(key));
    return it == buckets_.constEnd() ? nullptr : &*it;
}

int RowIndex::first(const ListModel& list, const QString& key)
{
    const std::vector<int>* rows = bucket(list, key);
    return rows && !rows->empty() ? rows->front() : -1;
}

int RowIndex::count(const ListModel& list, const QString& key)
{
    const std::vector<int>* rows = bucket(list, key);
    return rows ? int(rows->size()) : 0;
}

std::vector<int> RowIndex::rows(const ListModel& list, const QString& key)
{
    // Handed out as a copy, so the caller may alter the list while going through it.
    const std::vector<int>* rows = bucket(list, key);
    return rows ? *rows : std::vector<int>();
}
