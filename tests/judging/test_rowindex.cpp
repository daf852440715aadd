// The look-up index over a list answers as a scan of the list from its first row would,
// whatever was done to the list in between: rows appended, inserted, removed, moved, sorted,
// cells and tags changed, columns dropped, the list replaced.

#include "judging/RowIndex.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives one list through 3000 random changes and, after most of them, compares three indexes with
// a plain walk over the rows. The same index objects live through the whole loop, so an answer
// kept from before a change shows up as a mismatch. The walk takes its key from each row by the
// same source and match settings as the index it checks, and collects row numbers in ascending
// order, so the order of the index's rows is compared too.
QString keyText(const ListModel& list, int row, int column, RowIndex::Source source, RowIndex::Match match)
{
    const QString text = source == RowIndex::Source::Text ? list.cell(row, column) : ListModel::tagText(list.cellTag(row, column));
    // Only the row's text is cut, not the key asked for: rows "1001" and "1001*" both answer to
    // "1001", while the key "1001*" finds no row under FirstFour.
    return match == RowIndex::Match::FirstFour ? text.left(4) : text;
}

std::vector<int> scan(const ListModel& list, int column, RowIndex::Source source, RowIndex::Match match, const QString& key)
{
    std::vector<int> rows;
    for (int r = 0; r < list.rowCount(); ++r)
        if (keyText(list, r, column, source, match).compare(key, Qt::CaseInsensitive) == 0) rows.push_back(r);
    return rows;
}

TEST(RowIndex, AnswersAsAScanWhateverHappensToTheList)
{
    // The fixed seed repeats the same run, so the step number in a failure message can be reached
    // again.
    QRandomGenerator rng(4242);
    const QStringList ids = {"1001", "1002", "1003", "1001*", "abcd", "ABCD", "12", "", "1002x"};
    // "Abcd" is stored only in other letter cases, "10" only as the start of longer ids, and
    // "9999" not at all.
    const QStringList keys = {"1001", "1002", "1003", "1001*", "abcd", "Abcd", "12", "", "1002x", "10", "9999"};
    auto list = std::make_unique<ListModel>();
    list->setColumnCount(3);
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    RowIndex byText(0, RowIndex::Source::Text, RowIndex::Match::FirstFour);
    RowIndex byWhole(0, RowIndex::Source::Text, RowIndex::Match::Whole);
    RowIndex byTag(1, RowIndex::Source::Tag, RowIndex::Match::Whole);
    const auto pick = [&](const QStringList& from) { return from[int(rng.bounded(from.size()))]; };

    for (int step = 0; step < 3000; ++step) {
        const int n = list->rowCount();
        switch (rng.bounded(9)) {
        case 0:
        case 1: list->addRow({pick(ids), "x"}); break;
        // The bound is exclusive, so n + 1 lets the row go in after the last one, and at 0 in an
        // empty list.
        case 2: list->insertRow(int(rng.bounded(n + 1)), {pick(ids)}); break;
        case 3:
            if (n) list->removeRow(int(rng.bounded(n)));
            break;
        case 4:
            if (n) list->setCell(int(rng.bounded(n)), 0, pick(ids));
            break;
        case 5:
            if (n) list->setCellTag(int(rng.bounded(n)), 1, pick(ids));
            break;
        case 6:
            if (n > 1) list->moveRow(int(rng.bounded(n)), int(rng.bounded(n)));
            break;
        case 7: {
            std::vector<QString> sortKeys;
            for (int r = 0; r < n; ++r) sortKeys.push_back(list->cell(r, 2));
            // No index reads column 2, so random numbers there reorder the rows independently of
            // the ids being looked up.
            for (int r = 0; r < n; ++r) list->setCell(r, 2, QString::number(rng.bounded(100)));
            sortKeys.clear();
            for (int r = 0; r < n; ++r) sortKeys.push_back(list->cell(r, 2));
            list->sortByKeys(sortKeys, rng.bounded(2) == 0);
            break;
        }
        default:
            // One time in twenty this branch empties the list; otherwise each row is dropped with
            // a chance of one in five, so a mask that drops nothing can occur too.
            if (rng.bounded(20) == 0) {
                list->deleteAllRows();
            } else if (n) {
                std::vector<char> drop(size_t(n), 0);
                for (int r = 0; r < n; ++r) drop[size_t(r)] = rng.bounded(5) == 0;
                list->removeRows(drop);
            }
        }
        // Asked after most changes, and now and then only after several.
        if (rng.bounded(4) == 0) continue;
        for (const QString& key : keys) {
            const auto text = scan(*list, 0, RowIndex::Source::Text, RowIndex::Match::FirstFour, key);
            const auto whole = scan(*list, 0, RowIndex::Source::Text, RowIndex::Match::Whole, key);
            const auto tag = scan(*list, 1, RowIndex::Source::Tag, RowIndex::Match::Whole, key);
            ASSERT_EQ(byText.rows(*list, key), text) << "step " << step << " key " << key.toStdString();
            // No match must give -1, and duplicates must give the lowest row.
            ASSERT_EQ(byText.first(*list, key), text.empty() ? -1 : text.front());
            ASSERT_EQ(byWhole.rows(*list, key), whole) << "step " << step;
            ASSERT_EQ(byTag.count(*list, key), int(tag.size())) << "step " << step;
        }
    }

    // Another list in its place is another index.
    auto other = std::make_unique<ListModel>();
    other->setColumnCount(3);
    other->addRow({"1001"});
    // The index last answered for the first list, which still exists, so row numbers kept from it
    // would show here.
    EXPECT_EQ(byText.rows(*other, "1001"), std::vector<int>{0});
    other->setColumnCount(0);  // the key column gone
    EXPECT_EQ(byText.first(*other, "1001"), -1);
}

} // namespace
