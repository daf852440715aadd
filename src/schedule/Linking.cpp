// Linked records. A student in a primary category (one with extra score cards) is one primary
// record in his own category and one secondary record per linked category: the same person,
// school, grade, request, room, slot and time, each with an ID of its own. The Links window
// keeps the master copy of every one of them; the roster lists them while their kind is shown.

#include "schedule/Linking.h"

#include "formats/CategoryReference.h"
#include "platform/core/Text.h"
#include "roster/AddRecordWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/CardLinkWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "schedule/StudentIds.h"
#include "setup/SetupWindow.h"

#include <QSet>

#include <algorithm>

std::vector<int> SecondaryCategoryRows(int row)
{
    const SetupWindow& setup = Setup();
    const ListBox& category = setup.Category;
    std::vector<int> rows;
    if (row < 0 || row >= category.rowCount() || !setup.isPrimaryCategory(row)) return rows;
    // An unticked category is not auditioned: its students stay unplaced, without cards in
    // the categories it was linked to (they would be counted and numbered there).
    if (!category.cellCheck(row, CategoryCol::Active)) return rows;
    for (int t = CategoryLinkTag::FirstLinked; t < category.columnCount() && int(rows.size()) < LinkTag::kMaxSecondaries; ++t) {
        const QVariant tag = category.cellTag(row, t);
        if (ListModel::tagText(tag).isEmpty()) break;
        const int s = LinkedRow(tag, category.rowCount());
        if (s >= 0) rows.push_back(s);
    }
    return rows;
}

int PrimaryCategoryRowOf(int row)
{
    const ListBox& category = Setup().Category;
    if (row < 0 || row >= category.rowCount()) return -1;
    if (!LinkTagIs(category.cellTag(row, CategoryLinkTag::Kind), kSecondaryKind)) return -1;
    const int primary = LinkedRow(category.cellTag(row, CategoryLinkTag::FirstLinked), category.rowCount());
    if (primary < 0 || primary == row) return -1;
    // Only while the primary still gives its students a card of this row is the row judged
    // through it.
    const std::vector<int> cards = SecondaryCategoryRows(primary);
    return std::find(cards.begin(), cards.end(), row) != cards.end() ? primary : -1;
}

QString JudgedAsPartOf(int row)
{
    const int primary = PrimaryCategoryRowOf(row);
    if (primary < 0) return QString();
    const ListBox& category = Setup().Category;
    return QStringLiteral("%1 is judged as part of %2")
        .arg(category.cell(row, CategoryCol::Name).trimmed(), category.cell(primary, CategoryCol::Name).trimmed());
}

SecondaryIds SecondaryIds::Collect()
{
    const ListBox& roster = Students().StudentList;
    const LinksWindow& links = Links();
    // IDs of the records that stay: a secondary ID equal to one of them would name two records.
    QSet<QString> taken;
    for (const ListBox* list : {&roster, &links.Primary})
        for (int r = 0; r < list->rowCount(); ++r)
            if (!IsSecondaryRecord(*list, r)) taken.insert(StudentIdKey(list->cell(r, StudentCol::ID)));
    SecondaryIds out;
    for (const ListBox* list : {&links.Secondary, &roster}) {
        for (int r = 0; r < list->rowCount(); ++r) {
            if (!IsSecondaryRecord(*list, r)) continue;
            const QString id = list->cell(r, StudentCol::ID);
            const QString primary = LinkKey(*list, r);
            const QString category = list->cell(r, StudentCol::Category);
            const int row = Setup().categoryRowOf(category);
            if (id.isEmpty() || primary.isEmpty() || row < 0) continue;
            const QString k = key(primary, row, CategoryNameOf(category));
            // The first record of a card wins: the roster's rows are copies of the master
            // copies, met again, and a damaged list's second card of one key or one ID is
            // made again with a new ID.
            if (out.ids_.contains(k) || taken.contains(StudentIdKey(id))) continue;
            taken.insert(StudentIdKey(id));
            out.ids_.insert(k, id);
            out.highest_ = std::max(out.highest_, IntVal(id));
        }
    }
    return out;
}

QString SecondaryIds::key(const QString& primaryId, int categoryRow, const QString& categoryName)
{
    return primaryId.toCaseFolded() + QLatin1Char('\n') + QString::number(categoryRow) + QLatin1Char('\n') +
           categoryName.toCaseFolded();
}

// The key of the card in the linked category of that row as the category table names it now.
QString SecondaryIds::key(const QString& primaryId, int categoryRow)
{
    const ListBox& category = Setup().Category;
    if (categoryRow < 0 || categoryRow >= category.rowCount()) return QString();
    return key(primaryId, categoryRow, category.cell(categoryRow, CategoryCol::Name));
}

QString SecondaryIds::peek(const QString& primaryId, int categoryRow) const
{
    return ids_.value(key(primaryId, categoryRow));
}

QString SecondaryIds::take(const QString& primaryId, int categoryRow)
{
    return ids_.take(key(primaryId, categoryRow));
}

void StudentsWindow::MoveRecord(const ListModel& source, int sourceRow, ListModel& dest, int destRow)
{
    // Columns the source does not have arrive empty, text and tag: a master copy made before
    // the roster gained a field fills that field with nothing rather than keeping stale data.
    for (int c = 0; c < dest.columnCount(); ++c) {
        const bool has = c < source.columnCount();
        dest.setCell(destRow, c, has ? source.cell(sourceRow, c) : QString());
        dest.setCellTag(destRow, c, has ? source.cellTag(sourceRow, c) : QVariant());
    }
}

int AddRecordWindow::linkRecord(int row, int firstId, std::vector<char>* dropLater, SecondaryIds* kept)
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    SetupWindow& setup = Setup();
    // Only a reference that is its row, number and whole name, makes cards: "17-Tuba" gets none
    // of whatever category row 17 is (the completion pass gives a student of an active category
    // its own reference first).
    const std::vector<int> secondaries =
        SecondaryCategoryRows(setup.categoryRowNamed(roster.cell(row, StudentCol::Category)));
    const int n = int(secondaries.size());
    if (n == 0) return 0;
    // The primary's ID is the group's key: a record without one cannot be linked to.
    if (roster.cell(row, StudentCol::ID).isEmpty()) return 0;
    const QString key = roster.cell(row, StudentCol::ID);
    // A card that existed keeps its ID; the others count on from firstId.
    QStringList ids;
    int fresh = 0;
    for (int j = 0; j < n; ++j) {
        ids << (kept ? kept->peek(key, secondaries[size_t(j)]) : QString());
        if (ids.back().isEmpty()) ++fresh;
    }
    // No ID beyond the last: the record stays plain rather than getting IDs a card cannot hold.
    if (qint64(firstId) + fresh - 1 > kLastStudentId) return 0;
    int next = firstId;
    for (int j = 0; j < n; ++j) {
        if (ids[j].isEmpty())
            ids[j] = QString::number(next++);
        else
            kept->take(key, secondaries[size_t(j)]);
    }

    LinksWindow& links = Links();
    links.FollowRosterColumns();
    const QString primaryCategory = roster.cell(row, StudentCol::Category);

    roster.setCellTag(row, LinkTag::Kind, kPrimaryKind);
    roster.setCellTag(row, LinkTag::Count, n);
    for (int j = 0; j < n; ++j) roster.setCellTag(row, LinkTag::FirstId + j, ids[j]);
    links.Primary.addRow();
    students.MoveRecord(roster, row, links.Primary, links.Primary.lastIndex());

    ListBox& secondary = links.Secondary;
    const int firstNew = secondary.rowCount();
    for (int j = 0; j < n; ++j) {
        secondary.addRow();
        const int s = secondary.lastIndex();
        for (int c = 0; c < roster.columnCount() && c < secondary.columnCount(); ++c)
            secondary.setCell(s, c, roster.cell(row, c));
        secondary.setCell(s, StudentCol::ID, ids[j]);
        secondary.setCell(s, StudentCol::Category, setup.categoryReference(secondaries[size_t(j)]));
        secondary.setCellTag(s, LinkTag::Kind, kSecondaryKind);
        secondary.setCellTag(s, LinkTag::PrimaryCategory, primaryCategory);
        secondary.setCellTag(s, LinkTag::Key, key);
        secondary.setCellTag(s, LinkTag::Count, n - 1);
        int t = LinkTag::FirstId;
        for (int k = 0; k < n; ++k)
            if (k != j) secondary.setCellTag(s, t++, ids[k]);
    }

    if (!students.PrimariesShowing.value()) {
        if (dropLater)
            (*dropLater)[size_t(row)] = 1;
        else
            roster.removeRow(row);
    }
    if (students.SecondariesShowing.value()) {
        for (int s = firstNew; s < secondary.rowCount(); ++s) {
            roster.addRow();
            students.MoveRecord(secondary, s, roster, roster.lastIndex());
        }
    }
    return fresh;
}

void AddRecordWindow::HandleLinks(int row)
{
    linkRecord(row, IntVal(Students().FindNewId()), nullptr, nullptr);
}

void AddRecordWindow::HandleAllLinks(SecondaryIds* kept)
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    LinksWindow& links = Links();
    links.Primary.deleteAllRows();
    links.Secondary.deleteAllRows();
    // One search for the next free ID, then counting on: each group's new IDs follow the last
    // group's, in roster order, above every kept one. Records leave the roster (primaries
    // hidden) in one pass at the end, so every record present now is visited once, at the
    // row it holds.
    int next = IntVal(students.FindNewId());
    if (kept) next = std::max(next, kept->highest() + 1);
    const int n = roster.rowCount();
    std::vector<char> drop(size_t(n), 0);
    for (int r = 0; r < n; ++r) next += linkRecord(r, next, &drop, kept);
    roster.removeRows(drop);
}

void AddRecordWindow::DeleteOldSecondariesPrimaries(int row)
{
    StudentsWindow& students = Students();
    const QString key = students.StudentList.cell(row, StudentCol::ID);
    // A record without an ID has no group; an empty key would match every plain record.
    if (!key.isEmpty()) {
        LinksWindow& links = Links();
        for (ListBox* list : {&students.StudentList, &links.Primary, &links.Secondary}) {
            std::vector<char> drop(size_t(list->rowCount()), 0);
            for (int r = 0; r < list->rowCount(); ++r) {
                const bool secondaryOfKey = SameStudentId(ListModel::tagText(list->cellTag(r, LinkTag::Key)), key);
                const bool masterCopy = list == &links.Primary && SameStudentId(list->cell(r, StudentCol::ID), key);
                drop[size_t(r)] = secondaryOfKey || masterCopy;
            }
            list->removeRows(drop);
        }
    }
    students.UpdateRegAudCounts();
}

void CopyToLinkGroup(int row, const std::vector<int>& columns)
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    const QString key = GroupKey(roster, row);
    if (key.isEmpty()) return;
    LinksWindow& links = Links();
    for (ListBox* list : {&roster, &links.Primary, &links.Secondary}) {
        for (int r = 0; r < list->rowCount(); ++r) {
            if (list == &roster && r == row) continue;
            if (!SameStudentId(list->cell(r, StudentCol::ID), key) &&
                !SameStudentId(ListModel::tagText(list->cellTag(r, LinkTag::Key)), key))
                continue;
            for (int c : columns)
                if (c < list->columnCount()) list->setCell(r, c, roster.cell(row, c));
        }
    }
}

void AddRecordWindow::UpdateOtherRecords(int row)
{
    StudentsWindow& students = Students();
    // Every field follows the edit but the ID and the category: each member keeps its own.
    std::vector<int> columns;
    for (int c = StudentCol::FirstName; c < students.StudentList.columnCount(); ++c)
        if (c != StudentCol::Category) columns.push_back(c);
    CopyToLinkGroup(row, columns);
    students.UpdateRegAudCounts();
}
