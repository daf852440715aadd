#pragma once
// Category links as the roster reads them when it makes linked records.

#include <QHash>
#include <QString>

#include <vector>

// The rows of the secondary categories linked to category row `row`, in link order: empty when
// the row is no primary category or is not active. Tags naming rows the category table does
// not have are skipped, and at most four are taken.
std::vector<int> SecondaryCategoryRows(int row);

// The row of the primary category that scores category row `row` as one of its cards: the
// active primary category the row is linked to as a secondary category. -1 for a row that is
// no such card (unlinked, a primary, or linked to a category that is not active). A student
// registered straight into such a category has no judge room: the category is auditioned only
// through its primary's students.
int PrimaryCategoryRowOf(int row);
// Why a student of category row `row` has no audition of his own, in words a school director
// can act on ("Snare-Drum is judged as part of Hand-Drums"); empty when PrimaryCategoryRowOf
// gives no row.
QString JudgedAsPartOf(int row);

// Writes the given columns of roster row `row` into every other copy of its link group: the
// master copies in both Links lists and the group's other rows in the roster. A plain record
// has no group, and nothing is written.
void CopyToLinkGroup(int row, const std::vector<int>& columns);

// The IDs of the secondary records that a rebuild of every link group replaces, by their
// primary record's ID and their category: its row and its name (letter case ignored). Cards
// and labels carry these IDs, so a group made again gives each card that existed before the ID
// it had; only a card that did not exist gets a new one. The row tells apart two linked
// categories of one primary that carry one name (an event file can hold them), so no ID is
// ever handed to two cards. An ID that also names a record other than a secondary one, or a
// second secondary record, is not kept: no ID may name two records.
class SecondaryIds {
public:
    // From the secondary records as they stand: the master copies and the roster's rows.
    static SecondaryIds Collect();
    // The ID the card of that primary in the linked category of row `categoryRow` had; empty
    // when there was none or it has been taken.
    QString peek(const QString& primaryId, int categoryRow) const;
    // The same, and the ID is taken: asked again, it answers empty.
    QString take(const QString& primaryId, int categoryRow);
    // The highest ID collected, 0 when none: new IDs are handed out above it, so that they
    // never meet a kept one.
    int highest() const { return highest_; }

private:
    static QString key(const QString& primaryId, int categoryRow, const QString& categoryName);
    static QString key(const QString& primaryId, int categoryRow);
    QHash<QString, QString> ids_;
    int highest_ = 0;
};
