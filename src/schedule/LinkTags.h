#pragma once
// The link tags of a student record: the cell tags that tie a primary record (a student in a
// category with extra score cards) to its secondary records (one per linked category). The
// roster and both lists of the Links window carry them in the same places:
//
//   tag 0  the kind: empty (a plain record), "Primary" or "Secondary"
//   tag 1  on a secondary: its primary's category reference
//   tag 2  on a secondary: its primary's ID, the group's link key
//   tag 3  on a primary: n, the number of its secondaries; on a secondary: n - 1
//   tag 4  and on: the IDs of the group's secondaries (on a secondary, the other ones)
//
// Tags read back from an event file are texts; every reader goes through tagText.

#include "platform/ListBox.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace LinkTag {
enum : int {
    Kind = 0,
    PrimaryCategory = 1,
    Key = 2,
    Count = 3,
    FirstId = 4,
};
// A primary category links at most this many secondary categories.
constexpr int kMaxSecondaries = 4;
}

// The kinds as the tags hold them.
inline const QString kPrimaryKind = QStringLiteral("Primary");
inline const QString kSecondaryKind = QStringLiteral("Secondary");

// The record's kind: the text of link tag 0.
QString RecordKind(const ListModel& list, int row);
bool IsPrimaryRecord(const ListModel& list, int row);
bool IsSecondaryRecord(const ListModel& list, int row);
// The link key of a secondary record (its primary's ID); empty for other records.
QString LinkKey(const ListModel& list, int row);
// The IDs in tags 4 on: as many as tag 3 says, kept within 0 to 4 and within the row's
// columns, so that a damaged count never reads past the record.
QStringList LinkedIds(const ListModel& list, int row);
// The key of the row's link group: a primary's own ID, a secondary's link key; empty for a
// plain record.
QString GroupKey(const ListModel& list, int row);
// Each ID of the list (folded) with the first row that holds it.
QHash<QString, int> FirstRowById(const ListModel& list);
// Empties every cell tag of the row.
void ClearLinkTags(ListModel& list, int row);

// The link tags of a category, a row of the set-up's category table (Setup.Category), in the
// tags of columns 0 to 4:
//   unlinked   tag Kind empty
//   primary    tag Kind "Primary",   tags FirstLinked.. the rows of its n secondaries (n <= 4)
//   secondary  tag Kind "Secondary", tag FirstLinked the row of its primary
// Row numbers are integers, or their decimal text in an event read back from a file.
namespace CategoryLinkTag {
enum : int {
    Kind = 0,
    FirstLinked = 1,  // a secondary's primary; a primary's first secondary
    LastLinked = FirstLinked + LinkTag::kMaxSecondaries - 1,
};
}

// The row a category link tag names: its integer value, or -1 when the tag holds no row
// number or names a row the category table no longer has (such tags are ignored by every
// reader).
int LinkedRow(const QVariant& tag, int rowCount);
// Whether a kind tag reads that kind (kPrimaryKind, kSecondaryKind), letter case ignored.
bool LinkTagIs(const QVariant& tag, const QString& kind);
