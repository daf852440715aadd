#pragma once
// A list's rows found by a key (a column's text or tag, letter case ignored), kept up to date
// as the list changes, so that a look-up costs the same whatever the list's length. Appending
// rows and changing cells update the index as they happen; anything that moves rows (a sort,
// a removal) has it rebuilt, in one pass, at the next look-up.
//
// The answers are those of a scan of the list from its first row: first() is the first row
// whose key matches, count() and rows() every such row.

#include "platform/ListBox.h"
#include "schedule/StudentIds.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class RowIndex : public QObject {
    Q_OBJECT
public:
    enum class Source { Text, Tag };
    // Whole compares as StudentIdKey does; FirstFour cuts the list's side as the station's
    // look-up of a typed ID does (StationKey): a stored "1234*" is found by "1234", and a key of
    // fewer characters only by a stored text that is exactly it.
    enum class Match { Whole, FirstFour };

    RowIndex(int column, Source source, Match match);

    int first(const ListModel& list, const QString& key);
    int count(const ListModel& list, const QString& key);
    std::vector<int> rows(const ListModel& list, const QString& key);

private:
    const std::vector<int>* bucket(const ListModel& list, const QString& key);
    QString keyOfRow(int row) const;
    static QString fold(const QString& s) { return StudentIdKey(s); }
    void attach(const ListModel& list);
    void rebuild();
    void appended(int first, int last);
    void changed(int top, int bottom, int left, int right);
    void setDirty() { dirty_ = true; }

    int column_;
    Source source_;
    Match match_;
    QPointer<const ListModel> list_;
    std::vector<QString> keys_;                 // each row's key
    QHash<QString, std::vector<int>> buckets_;  // rows by key, ascending
    bool dirty_ = true;
};

// The keys by which the judging station and the scoring find a student's rows.
struct StudentLookups {
    // Student records by the ID typed at the station (the first four characters of theirs):
    // the roster, then the master copies of the linked records.
    RowIndex roster{0, RowIndex::Source::Text, RowIndex::Match::FirstFour};
    RowIndex primaries{0, RowIndex::Source::Text, RowIndex::Match::FirstFour};
    RowIndex secondaries{0, RowIndex::Source::Text, RowIndex::Match::FirstFour};
    // The same records by their whole ID, as the stores know a student.
    RowIndex rosterById{0, RowIndex::Source::Text, RowIndex::Match::Whole};
    RowIndex primariesById{0, RowIndex::Source::Text, RowIndex::Match::Whole};
    RowIndex secondariesById{0, RowIndex::Source::Text, RowIndex::Match::Whole};
    // Judged cards by ID and by link key (tag 0).
    RowIndex judgedById{0, RowIndex::Source::Text, RowIndex::Match::Whole};
    RowIndex judgedByLink{0, RowIndex::Source::Tag, RowIndex::Match::Whole};
    // Results rows by ID (column 2) and by link key (tag 1).
    RowIndex resultsById{2, RowIndex::Source::Text, RowIndex::Match::Whole};
    RowIndex resultsByLink{1, RowIndex::Source::Tag, RowIndex::Match::Whole};
};
