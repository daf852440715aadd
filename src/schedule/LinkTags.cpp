/*
 * Reads the link tags of student records and category rows and turns them into kinds, group keys,
 * ID lists and row numbers. Group lookup rests on the kind test, so a record whose tag 0 is
 * neither kind belongs to no group. Nothing is cached, and only ClearLinkTags writes.
 */
#include "schedule/LinkTags.h"

#include "platform/core/Text.h"
#include "schedule/StudentIds.h"

#include <algorithm>

namespace {
// Records of every list that carries link tags hold their ID in column 0.
constexpr int kIdColumn = 0;
}

QString RecordKind(const ListModel& list, int row)
{
    return ListModel::tagText(list.cellTag(row, LinkTag::Kind));
}

bool IsPrimaryRecord(const ListModel& list, int row)
{
    return CiEquals(RecordKind(list, row), kPrimaryKind);
}

bool IsSecondaryRecord(const ListModel& list, int row)
{
    return CiEquals(RecordKind(list, row), kSecondaryKind);
}

QString LinkKey(const ListModel& list, int row)
{
    if (!IsSecondaryRecord(list, row)) return {};
    return ListModel::tagText(list.cellTag(row, LinkTag::Key));
}

QString GroupKey(const ListModel& list, int row)
{
    if (IsPrimaryRecord(list, row)) return list.cell(row, kIdColumn);
    return LinkKey(list, row);
}

QHash<QString, int> FirstRowById(const ListModel& list)
{
    QHash<QString, int> rows;
    rows.reserve(list.rowCount());
    // Runs bottom up because insert replaces an earlier entry: with one ID in rows 2 and 5, row 2
    // is stored last and stays.
    for (int r = list.rowCount() - 1; r >= 0; --r) rows.insert(StudentIdKey(list.cell(r, kIdColumn)), r);
    return rows;
}

QStringList LinkedIds(const ListModel& list, int row)
{
    // Never negative, since std::clamp needs an upper bound not below 0. With six columns room is
    // 2, so a count of 3 yields only tags 4 and 5.
    const int room = std::max(0, list.columnCount() - LinkTag::FirstId);
    const int n = std::clamp(IntVal(ListModel::tagText(list.cellTag(row, LinkTag::Count))), 0,
                             std::min(LinkTag::kMaxSecondaries, room));
    QStringList ids;
    for (int k = 0; k < n; ++k) ids << ListModel::tagText(list.cellTag(row, LinkTag::FirstId + k));
    return ids;
}

void ClearLinkTags(ListModel& list, int row)
{
    for (int c = 0; c < list.columnCount(); ++c)
        if (list.cellTag(row, c).isValid()) list.setCellTag(row, c, QVariant());
}

bool LinkTagIs(const QVariant& tag, const QString& kind)
{
    return CiEquals(ListModel::tagText(tag), kind);
}

int LinkedRow(const QVariant& tag, int rowCount)
{
    bool ok = false;
    // The whole text must be a number: " 7 " gives 7, while "7a" or an empty tag gives -1.
    const int row = ListModel::tagText(tag).trimmed().toInt(&ok);
    if (!ok || row < 0 || row >= rowCount) return -1;
    return row;
}
