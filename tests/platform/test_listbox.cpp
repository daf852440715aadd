#include "platform/Keys.h"
#include "platform/ListBox.h"
#include "platform/RunHold.h"
#include "support/headless/Messages.h"

#include <QAbstractItemModelTester>
#include <algorithm>
#include <numeric>
#include <functional>
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <random>

namespace {

// Rows "r<r>c<c>" with tag r * 100 + c and column c checked on odd rows.
void fill(ListModel& list, int rows, int cols)
{
    list.setColumnCount(cols);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c) cells << QStringLiteral("r%1c%2").arg(r).arg(c);
        list.addRow(cells);
        for (int c = 0; c < cols; ++c) {
            list.setCellTag(r, c, r * 100 + c);
            list.setCellCheck(r, c, r % 2 == 1);
        }
    }
}

// The rows' column-0 texts, top to bottom.
QStringList column0(const ListModel& list)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) out << list.cell(r, 0);
    return out;
}

// Every cell of row r still belongs together: text, tag and check of one original row.
void expectRowIntact(const ListModel& list, int r)
{
    const QString text = list.cell(r, 0);
    ASSERT_TRUE(text.startsWith('r')) << text.toStdString();
    const int orig = text.mid(1, text.indexOf('c') - 1).toInt();
    for (int c = 0; c < list.columnCount(); ++c) {
        EXPECT_EQ(list.cell(r, c), QStringLiteral("r%1c%2").arg(orig).arg(c));
        EXPECT_EQ(list.cellTag(r, c).toInt(), orig * 100 + c);
        EXPECT_EQ(list.cellCheck(r, c), orig % 2 == 1);
    }
}

// A window with a list on it, shown offscreen.
struct ShownList {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<ListBox> list;
    ShownList()
    {
        window->resize(500, 400);
        list = std::make_unique<ListBox>(window.get(), QStringLiteral("TestList"));
        list->setBounds(10, 10, 400, 300);
        list->setHasHeading(true);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QTableView* table() const { return ListViewForTests(*list); }
    QPoint cellCenter(int r, int c) const
    {
        return table()->visualRect(list->index(r, c)).center();
    }
    bool viewSelects(int r) const
    {
        return table()->selectionModel()->rowIntersectsSelection(r, QModelIndex());
    }
};

// A list read by runs, its cell (1, 1) open with " half" typed on at its end: the editor.
QLineEdit* cellTypedHalfWay(ShownList& shown)
{
    ListBox& list = *shown.list;
    fill(list, 3, 3);
    list.setColumnType(1, ColumnType::Editable);
    list.setReadByRuns(true);
    list.editCell(1, 1);
    QApplication::processEvents();
    QLineEdit* edit = shown.table()->findChild<QLineEdit*>();
    if (!edit) return nullptr;
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, " half");
    return edit;
}

}  // namespace

TEST(ListBoxModel, CellsAndRowsOutOfRangeAreSafe)
{
    ListBox list;
    list.setColumnCount(3);
    list.addRow({"a", "b"});
    list.addRow({"c", "d", "e", "ignored"});
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.lastIndex(), 1);
    EXPECT_EQ(list.cell(0, 2), QString());
    EXPECT_EQ(list.cell(1, 2), "e");
    EXPECT_FALSE(list.cellTag(0, 0).isValid());
    EXPECT_EQ(ListModel::tagText(list.cellTag(0, 0)), QString());

    // Out of range: reads are empty and quiet; writes change nothing and are reported, since
    // a write out of range is a fault of the caller.
    EXPECT_EQ(list.cell(5, 0), QString());
    EXPECT_EQ(list.cell(0, -1), QString());
    EXPECT_FALSE(list.cellTag(-1, 0).isValid());
    const std::vector<std::pair<QString, std::function<void()>>> writes = {
        {"setCell(2, 0) out of range", [&] { list.setCell(2, 0, "x"); }},
        {"setCell(0, 3) out of range", [&] { list.setCell(0, 3, "x"); }},
        {"setCellTag(9, 9) out of range", [&] { list.setCellTag(9, 9, 1); }},
        {"setCellCheck(-1, 0) out of range", [&] { list.setCellCheck(-1, 0, true); }},
        {"removeRow(7) out of range", [&] { list.removeRow(7); }},
        {"moveRow(0, 5) out of range", [&] { list.moveRow(0, 5); }},
    };
    for (const auto& [message, write] : writes) {
        ExpectMessage expected(message);
        write();
    }
    EXPECT_EQ(column0(list), QStringList({"a", "c"}));
    EXPECT_FALSE(list.cellCheck(0, 0));

    // The column count resizes every row and keeps the cells that stay.
    list.setColumnCount(5);
    EXPECT_EQ(list.cell(1, 2), "e");
    list.setCell(1, 4, "z");
    list.setColumnCount(2);
    EXPECT_EQ(list.cell(1, 1), "d");
    EXPECT_EQ(list.cell(1, 4), QString());
    list.setColumnCount(5);
    EXPECT_EQ(list.cell(1, 4), QString());

    // Headings fill from column 0 and only ever add columns.
    list.setHeadings({"A", "B"});
    EXPECT_EQ(list.columnCount(), 5);
    list.setHeadingsFromText("H0\tH1\tH2\tH3\tH4\tH5");
    EXPECT_EQ(list.columnCount(), 6);
    EXPECT_EQ(list.heading(5), "H5");
    EXPECT_EQ(list.headerData(1, Qt::Horizontal).toString(), "H1");
}

TEST(ListBoxModel, TesterAcceptsEveryChangeWithAViewAttached)
{
    ShownList shown;
    ListBox& list = *shown.list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setMultiSelect(true);
    fill(list, 12, 4);
    list.setColumnType(1, ColumnType::Editable);
    list.setColumnType(2, ColumnType::CheckBox);
    list.setColumnAlignment(3, Align::Right);
    list.setColumnAlignment(0, Align::Decimal);
    list.setSelected(3, true);
    list.setSelected(4, true);
    list.insertRow(0, {"new0"});
    list.insertRow(4, {"new4"});  // inside the selected block
    list.insertRow(99, {"last"});
    list.removeRow(1);
    list.moveRow(0, 9);
    list.moveRow(9, 2);
    list.moveRow(list.lastIndex(), 0);
    list.moveRowsTo({1, 5, 6}, 10);
    list.setSortedColumn(0);
    list.sort();
    list.setColumnSortDirection(0, -1);
    list.sort();
    list.setColumnCount(6);
    list.setHeadings({"a", "b", "c", "d", "e", "f", "g"});
    list.setColumnCount(2);
    list.setShowTags(true);
    list.setShowTags(false);
    EXPECT_TRUE(list.setData(list.index(0, 1), "edited"));
    EXPECT_EQ(list.cell(0, 1), "edited");
    list.setColumnCount(0);
    list.setColumnCount(3);
    list.deleteAllRows();
    fill(list, 3, 3);
    EXPECT_EQ(list.rowCount(), 3);
}

TEST(ListBoxModel, DataRolesAndFlagsFollowColumnTypes)
{
    ListBox list;
    fill(list, 2, 3);
    list.setColumnType(1, ColumnType::Editable);
    list.setColumnType(2, ColumnType::CheckBox);
    list.setColumnAlignment(0, Align::Center);
    const QModelIndex plain = list.index(0, 0), editable = list.index(0, 1),
                      check = list.index(1, 2);
    EXPECT_FALSE(list.flags(plain) & Qt::ItemIsEditable);
    EXPECT_TRUE(list.flags(editable) & Qt::ItemIsEditable);
    EXPECT_TRUE(list.flags(check) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(list.data(plain, Qt::CheckStateRole).isValid());
    EXPECT_EQ(list.data(check, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(list.data(plain, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_FALSE(list.data(editable, Qt::TextAlignmentRole).isValid());

    // The user's toggle fires CellAction; code's does not.
    std::vector<std::pair<int, int>> actions;
    list.CellAction = [&](int r, int c) { actions.emplace_back(r, c); };
    list.setCellCheck(0, 2, true);
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(list.setData(check, int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_FALSE(list.cellCheck(1, 2));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], std::make_pair(1, 2));
    EXPECT_FALSE(list.setData(plain, int(Qt::Checked), Qt::CheckStateRole));
}

TEST(ListBoxModel, SortIsStableCaseInsensitiveAndCarriesTagsChecksAndSelection)
{
    ListBox list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setColumnCount(2);
    const QStringList keys = {"b", "A", "a", "B", "c", "b"};
    for (int r = 0; r < keys.size(); ++r) {
        list.addRow({keys[r], QString::number(r)});
        list.setCellTag(r, 0, r);
        list.setCellCheck(r, 1, r == 3);
    }
    list.setListIndex(3);  // the "B" of row 3
    int changes = 0;
    list.Change = [&] { ++changes; };

    auto order = [&] {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r) out << list.cell(r, 1);
        return out;
    };
    list.setSortedColumn(0);
    list.sort();
    // Equal keys, whatever their case, keep their order.
    EXPECT_EQ(order(), QStringList({"1", "2", "0", "3", "5", "4"}));
    list.setColumnSortDirection(0, -1);
    list.sort();
    EXPECT_EQ(order(), QStringList({"4", "0", "3", "5", "1", "2"}));
    for (int r = 0; r < list.rowCount(); ++r) {
        const int orig = list.cell(r, 1).toInt();
        EXPECT_EQ(list.cellTag(r, 0).toInt(), orig);
        EXPECT_EQ(list.cellCheck(r, 1), orig == 3);
        EXPECT_EQ(list.selected(r), orig == 3);
    }
    EXPECT_EQ(list.cell(list.listIndex(), 1), "3");
    EXPECT_EQ(changes, 0);  // the same row stays selected

    // A sort key hook is asked once per row, and its keys decide.
    int asked = 0;
    list.sortKey = [&](int r, int c) {
        ++asked;
        EXPECT_EQ(c, 0);
        return QString::number(9 - list.cell(r, 1).toInt());
    };
    list.setColumnSortDirection(0, 1);
    list.sort();
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(order(), QStringList({"5", "4", "3", "2", "1", "0"}));

    // Sorting off: neither sort() nor a heading press reorders.
    list.sortKey = nullptr;
    list.setColumnSortDirection(0, 0);
    list.sort();
    list.pressHeader(0);
    EXPECT_EQ(order(), QStringList({"5", "4", "3", "2", "1", "0"}));
}

// The sort takes runs already in order and merges them where it can (a card posted or changed
// leaves the rows so); whatever the rows' arrangement it must give exactly the order of one
// stable sort: keys folded, equal keys by the tie rule, else in the order they stood.
TEST(ListBoxModel, SortByKeysGivesTheStableOrderWhateverRunsTheRowsStandIn)
{
    struct Case {
        const char* what;
        QStringList keys;
    };
    QStringList sorted, many;
    for (int i = 0; i < 40; ++i) sorted << QStringLiteral("k%1").arg(i / 3, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 60; ++i) many << QStringLiteral("k%1").arg((i * 37) % 23, 2, 10, QLatin1Char('0'));
    const auto with = [](QStringList keys, int at, const QString& key) {
        keys.insert(at, key);
        return keys;
    };
    QStringList changed = sorted;
    changed[17] = QStringLiteral("k99");
    QStringList reversed = sorted;
    std::reverse(reversed.begin(), reversed.end());
    const Case cases[] = {
        {"in order", sorted},
        {"one row added at the end", with(sorted, sorted.size(), QStringLiteral("k05"))},
        {"one row added at the start", with(sorted, 0, QStringLiteral("k07"))},
        {"one row changed in the middle", changed},
        {"in reverse order", reversed},
        {"in no order, case mixed", [&] { QStringList k = many; for (int i = 0; i < k.size(); i += 4) k[i] = k[i].toUpper(); return k; }()},
        {"two rows", {"b", "A"}},
        {"one row", {"x"}},
        {"no row", {}},
    };
    for (const Case& c : cases) {
        for (const bool descending : {false, true}) {
            for (const bool withTie : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (descending ? ", descending" : ", ascending") +
                             (withTie ? ", tie rule" : ""));
                ListBox list;
                list.setColumnCount(2);
                std::vector<QString> keys;
                for (int r = 0; r < c.keys.size(); ++r) {
                    // The tie rule orders by the second column, which runs against the rows.
                    list.addRow({QString::number(r), QString::number(1000 - (r * 7) % 11)});
                    keys.push_back(c.keys[r]);
                }
                const auto tie = [&](int a, int b) { return list.cell(a, 1).toInt() < list.cell(b, 1).toInt(); };
                // The order one stable sort gives.
                std::vector<int> expected(keys.size());
                std::iota(expected.begin(), expected.end(), 0);
                std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                    const int k = QString::compare(keys[size_t(a)].toCaseFolded(), keys[size_t(b)].toCaseFolded());
                    if (k != 0) return descending ? k > 0 : k < 0;
                    return withTie && tie(a, b);
                });
                QStringList want;
                for (int r : expected) want << QString::number(r);
                list.sortByKeys(keys, descending, withTie ? std::function<bool(int, int)>(tie) : nullptr);
                QStringList got;
                for (int r = 0; r < list.rowCount(); ++r) got << list.cell(r, 0);
                EXPECT_EQ(got, want);
            }
        }
    }
}

// A list sorted again and again by one ordering places only the rows changed since by search
// and leaves the others unread; whatever happened to the rows in between, each sort must give
// exactly the order of one stable sort of the whole list (and carry the selection along).
TEST(ListBoxModel, SortKeepingOrderGivesTheStableOrderWhateverChangedSince)
{
    std::mt19937 random(20261213);
    const auto pick = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
    const QStringList keyTexts = {"a", "A", "b", "B", "ab", "aB", "c", "", "b1", "B1"};
    const auto someKey = [&] { return keyTexts[pick(int(keyTexts.size()))]; };
    int nextId = 0;
    ListBox list;
    list.setColumnCount(3);
    // Column 0 the key (its text, tag and check), 1 the tie number (few values, so that rows
    // the tie rule puts neither first are common), 2 the row's name.
    const auto newRow = [&] { return QStringList{someKey(), QString::number(pick(3)), QString::number(nextId++)}; };
    for (int i = 0; i < 50; ++i) list.addRow(newRow());
    int keysAsked = 0;
    const auto keyOf = [&](int r) {
        ++keysAsked;
        return list.cell(r, 0) + ListModel::tagText(list.cellTag(r, 0)) + (list.cellCheck(r, 0) ? "!" : "");
    };
    const auto tie = [&](int a, int b) { return list.cell(a, 1).toInt() < list.cell(b, 1).toInt(); };
    const auto names = [&] {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r) out << list.cell(r, 2);
        return out;
    };

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    bool descending = true;
    bool ranked = true;
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"a row added", [&] { list.addRow(newRow()); }},
        {"two rows added at once", [&] { list.addRows({newRow(), newRow()}); }},
        {"a row inserted", [&] { list.insertRow(pick(list.rowCount() + 1), newRow()); }},
        {"a key changed", [&] { list.setCell(pick(list.rowCount()), 0, someKey()); }},
        {"a tie number changed", [&] { list.setCell(pick(list.rowCount()), 1, QString::number(pick(3))); }},
        {"a tag changed", [&] { list.setCellTag(pick(list.rowCount()), 0, someKey()); }},
        {"a check changed", [&] { const int r = pick(list.rowCount()); list.setCellCheck(r, 0, !list.cellCheck(r, 0)); }},
        {"a key edited", [&] { list.setData(list.index(pick(list.rowCount()), 0), someKey()); }},
        {"a row removed", [&] { if (list.rowCount() > 1) list.removeRow(pick(list.rowCount())); }},
        {"rows removed at once", [&] {
             std::vector<char> drop(size_t(list.rowCount()));
             for (char& d : drop) d = pick(8) == 0;
             list.removeRows(drop);
         }},
        {"a row moved", [&] { list.moveRow(pick(list.rowCount()), pick(list.rowCount())); }},
        {"the rows permuted", [&] {
             std::vector<int> order(size_t(list.rowCount()));
             std::iota(order.begin(), order.end(), 0);
             std::shuffle(order.begin(), order.end(), random);
             list.permuteRows(order);
         }},
        {"sorted by another key", [&] {
             std::vector<QString> keys;
             for (int r = 0; r < list.rowCount(); ++r) keys.push_back(list.cell(r, 2));
             list.sortByKeys(keys, false);
         }},
        {"many keys changed", [&] { for (int i = 0; i < 8; ++i) list.setCell(pick(list.rowCount()), 0, someKey()); }},
        {"the direction turned", [&] { descending = !descending; }},
        {"the other ordering", [&] { ranked = !ranked; }},
        {"every row removed and some added", [&] {
             list.deleteAllRows();
             for (int i = 0; i < 30; ++i) list.addRow(newRow());
         }},
    };
    // The rare steps (the last six) come one time in six; the rest make up the list's day.
    for (int n = 0; n < 600; ++n) {
        const int common = int(std::size(steps)) - 6;
        const Step& step = pick(6) == 0 ? steps[common + pick(6)] : steps[pick(common)];
        SCOPED_TRACE(std::to_string(n) + ": " + step.what);
        step.change();
        if (list.rowCount() > 0 && pick(4) == 0) list.setListIndex(pick(list.rowCount()));
        const QString selected = list.listIndex() >= 0 ? list.cell(list.listIndex(), 2) : QString();

        // The order one stable sort gives.
        std::vector<int> expected(size_t(list.rowCount()));
        std::iota(expected.begin(), expected.end(), 0);
        std::vector<QString> keys;
        for (int r = 0; r < list.rowCount(); ++r) keys.push_back(keyOf(r).toCaseFolded());
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int k = QString::compare(keys[size_t(a)], keys[size_t(b)]);
            if (k != 0) return descending ? k > 0 : k < 0;
            return ranked && tie(a, b);
        });
        QStringList want;
        for (int r : expected) want << list.cell(r, 2);

        list.sortKeepingOrder(ranked ? "ranked" : "plain", keyOf, descending,
                              ranked ? std::function<bool(int, int)>(tie) : nullptr);
        ASSERT_EQ(names(), want);
        EXPECT_EQ(list.listIndex() >= 0 ? list.cell(list.listIndex(), 2) : QString(), selected);
    }

    // One row added to a sorted list of hundreds: only the rows its search compares are read.
    list.deleteAllRows();
    for (int i = 0; i < 400; ++i) list.addRow(newRow());
    list.sortKeepingOrder("ranked", keyOf, true, tie);
    list.addRow(newRow());
    keysAsked = 0;
    list.sortKeepingOrder("ranked", keyOf, true, tie);
    EXPECT_LE(keysAsked, 20);
    EXPECT_GT(keysAsked, 0);
}

TEST(ListBoxModel, NumberSortKeysOrderAsNumbers)
{
    const std::vector<double> ascending = {-1e9, -2, -1.5, -0.25, 0, 0.001, 1, 1.5, 2, 10, 1e12};
    ListBox list;
    // Rows in a scrambled order; the keys must bring them back.
    for (size_t i : {5, 0, 9, 3, 10, 1, 7, 2, 8, 4, 6}) list.addRow({QString::number(ascending[i])});
    list.sortKey = [&](int r, int) { return ListModel::numberSortKey(list.cell(r, 0).toDouble()); };
    list.setSortedColumn(0);
    list.sort();
    for (size_t i = 0; i < ascending.size(); ++i)
        EXPECT_EQ(list.cell(int(i), 0).toDouble(), ascending[i]);
    EXPECT_EQ(ListModel::numberSortKey(-0.0), ListModel::numberSortKey(0.0));
}

TEST(ListBoxModel, HeadingPressAsksHandlerAndNeverFlipsDirection)
{
    ListBox list;
    list.setColumnCount(2);
    for (const char* t : {"b", "c", "a"}) list.addRow({t});
    std::vector<int> pressed;
    bool refuse = true;
    list.HeaderPressed = [&](int c) {
        pressed.push_back(c);
        return refuse;
    };
    list.pressHeader(0);
    EXPECT_EQ(column0(list), QStringList({"b", "c", "a"}));
    refuse = false;
    list.pressHeader(0);
    list.pressHeader(0);  // pressing again by code keeps the ascending order
    EXPECT_EQ(column0(list), QStringList({"a", "b", "c"}));
    EXPECT_EQ(list.sortedColumn(), 0);
    EXPECT_EQ(list.columnSortDirection(0), 1);
    EXPECT_EQ(pressed, std::vector<int>({0, 0, 0}));
}

TEST(ListBoxView, HeadingClicksSortAndSecondClickReverses)
{
    ShownList shown;
    ListBox& list = *shown.list;
    list.setColumnCount(2);
    for (const char* t : {"b", "c", "a"}) list.addRow({t});
    QHeaderView* header = shown.table()->horizontalHeader();
    emit header->sectionClicked(0);
    EXPECT_EQ(column0(list), QStringList({"a", "b", "c"}));
    emit header->sectionClicked(0);
    EXPECT_EQ(column0(list), QStringList({"c", "b", "a"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    list.setColumnSortDirection(1, 0);
    emit header->sectionClicked(1);
    EXPECT_EQ(column0(list), QStringList({"c", "b", "a"}));
}

TEST(ListBoxView, TheSortArrowGoesWhenCodePutsRowsOutOfItsOrder)
{
    ShownList shown;
    ListBox& list = *shown.list;
    list.setColumnCount(2);
    QHeaderView* header = shown.table()->horizontalHeader();
    const auto arrowOn = [&](int column) {
        return header->isSortIndicatorShown() && header->sortIndicatorSection() == column;
    };
    const auto sortByFirstColumn = [&] {
        for (const char* t : {"b", "c", "a"}) list.addRow({t});
        emit header->sectionClicked(0);
        ASSERT_EQ(column0(list), QStringList({"a", "b", "c"}));
        ASSERT_TRUE(arrowOn(0));
    };
    // Each change that orders rows by something else than the arrow: the arrow goes.
    const std::vector<std::pair<const char*, std::function<void()>>> reorders = {
        {"addRow", [&] { list.addRow({QStringLiteral("0")}); }},
        {"addRows", [&] { list.addRows({{QStringLiteral("0")}}); }},
        {"insertRow", [&] { list.insertRow(1, {QStringLiteral("z")}); }},
        {"moveRow", [&] { list.moveRow(0, 2); }},
        {"moveRowsTo", [&] { list.moveRowsTo({2}, 0); }},
        {"permuteRows", [&] { list.permuteRows({2, 0, 1}); }},
    };
    for (const auto& [what, reorder] : reorders) {
        SCOPED_TRACE(what);
        list.deleteAllRows();
        sortByFirstColumn();
        reorder();
        EXPECT_FALSE(header->isSortIndicatorShown());
        EXPECT_EQ(list.sortedColumn(), -1);
        // The next click on the heading sorts and shows the arrow again.
        emit header->sectionClicked(0);
        EXPECT_TRUE(arrowOn(0));
        QStringList sorted = column0(list);
        sorted.sort();
        EXPECT_EQ(column0(list), sorted);
    }
    // Changes that keep the rows in the arrow's order keep the arrow.
    list.deleteAllRows();
    sortByFirstColumn();
    list.removeRow(1);
    list.removeRows({1, 0});
    list.setCell(0, 1, QStringLiteral("x"));
    EXPECT_TRUE(arrowOn(0));
    list.setSortedColumn(1);
    list.sort();
    EXPECT_TRUE(arrowOn(1));
}

TEST(ListBoxModel, MovesCarryTagsChecksAndSelection)
{
    struct Case {
        std::vector<int> rows;
        int insertBefore;
        QStringList expected;  // column-0 rows "r<n>c0" by original number
    };
    const std::vector<Case> cases = {
        {{0}, 3, {"1", "2", "0", "3", "4"}},   // down
        {{4}, 1, {"0", "4", "1", "2", "3"}},   // up
        {{2}, 2, {"0", "1", "2", "3", "4"}},   // onto itself
        {{2}, 3, {"0", "1", "2", "3", "4"}},   // just below itself
        {{0}, 5, {"1", "2", "3", "4", "0"}},   // to the end
        {{1, 3}, 0, {"1", "3", "0", "2", "4"}},
        {{4, 0}, 3, {"1", "2", "0", "4", "3"}},
        {{1, 2}, 5, {"0", "3", "4", "1", "2"}},
    };
    for (const Case& k : cases) {
        ListBox list;
        QAbstractItemModelTester tester(&list,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        fill(list, 5, 3);
        list.setMultiSelect(true);
        for (int r : k.rows) list.setSelected(r, true);
        list.moveRowsTo(k.rows, k.insertBefore);
        QStringList got;
        for (int r = 0; r < list.rowCount(); ++r) {
            expectRowIntact(list, r);
            const QString t = list.cell(r, 0);
            const QString orig = t.mid(1, t.indexOf('c') - 1);
            got << orig;
            const bool wasMoved = std::find(k.rows.begin(), k.rows.end(), orig.toInt())
                                  != k.rows.end();
            EXPECT_EQ(list.selected(r), wasMoved);
        }
        EXPECT_EQ(got, k.expected) << "insertBefore " << k.insertBefore;
    }

    // moveRow counts the target after the removal.
    ListBox list;
    fill(list, 4, 2);
    list.moveRow(0, 3);
    EXPECT_EQ(column0(list), QStringList({"r1c0", "r2c0", "r3c0", "r0c0"}));
    list.moveRow(3, 0);
    EXPECT_EQ(column0(list), QStringList({"r0c0", "r1c0", "r2c0", "r3c0"}));
}

TEST(ListBoxModel, SelectionAndChangeEvents)
{
    ListBox list;
    fill(list, 5, 1);
    int changes = 0;
    list.Change = [&] { ++changes; };
    EXPECT_EQ(list.listIndex(), -1);
    list.setListIndex(2);
    list.setListIndex(2);  // no change, no event
    EXPECT_EQ(changes, 1);
    list.setSelected(4, true);  // single selection: replaces
    EXPECT_EQ(list.selCount(), 1);
    EXPECT_EQ(list.listIndex(), 4);
    list.setMultiSelect(true);
    list.setSelected(1, true);
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_EQ(list.selCount(), 2);
    EXPECT_EQ(changes, 3);

    list.insertRow(0, {"x"});  // same rows stay selected, no event
    EXPECT_TRUE(list.selected(2));
    EXPECT_TRUE(list.selected(5));
    list.removeRow(0);  // an unselected row: no event
    EXPECT_EQ(changes, 3);
    list.removeRow(1);  // a selected row: its selection goes
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(list.selCount(), 1);
    EXPECT_EQ(list.listIndex(), 3);
    list.setMultiSelect(false);
    list.setListIndex(-1);
    EXPECT_EQ(list.selCount(), 0);
    EXPECT_EQ(changes, 5);
    list.setListIndex(1);
    list.deleteAllRows();
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(changes, 7);
}

TEST(ListBoxModel, RemovingManyRowsAtOnce)
{
    ShownList shown;
    ListBox& list = *shown.list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fill(list, 7, 3);
    list.setMultiSelect(true);
    for (int r : {1, 4, 5}) list.setSelected(r, true);
    int changes = 0;
    int removals = 0;
    list.Change = [&] { ++changes; };
    QObject::connect(&list, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });

    // Rows 0, 4 and 6 go; the others keep their order, cells, tags, checks and selection; one
    // removal is announced and one change of the selection.
    list.removeRows({1, 0, 0, 0, 1, 0, 1});
    EXPECT_EQ(column0(list), QStringList({"r1c0", "r2c0", "r3c0", "r5c0"}));
    for (int r = 0; r < list.rowCount(); ++r) expectRowIntact(list, r);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.selCount(), 2);
    EXPECT_TRUE(list.selected(0));
    EXPECT_TRUE(list.selected(3));
    EXPECT_TRUE(shown.viewSelects(0) && shown.viewSelects(3) && !shown.viewSelects(1));

    // Nothing to drop, or no selected row dropped: no event.
    list.removeRows({0, 0, 0, 0});
    list.removeRows({0, 1});
    EXPECT_EQ(removals, 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(column0(list), QStringList({"r1c0", "r3c0", "r5c0"}));
}

TEST(ListBoxView, SelectionIsMirroredBothWays)
{
    ShownList shown;
    ListBox& list = *shown.list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fill(list, 8, 3);
    int changes = 0;
    list.Change = [&] { ++changes; };
    auto mirrored = [&] {
        for (int r = 0; r < list.rowCount(); ++r)
            if (shown.viewSelects(r) != list.selected(r)) return false;
        return true;
    };

    // Model to view.
    list.setListIndex(2);
    EXPECT_TRUE(shown.viewSelects(2));
    EXPECT_TRUE(mirrored());
    EXPECT_EQ(changes, 1);

    // View to model: a click on a row.
    QTest::mouseClick(shown.table()->viewport(), Qt::LeftButton, {}, shown.cellCenter(5, 0));
    EXPECT_EQ(list.listIndex(), 5);
    EXPECT_EQ(list.selCount(), 1);
    EXPECT_EQ(changes, 2);

    // Removing the selected (and current) row selects nothing else, in either.
    list.removeRow(5);
    EXPECT_EQ(list.selCount(), 0);
    EXPECT_TRUE(mirrored());
    EXPECT_EQ(changes, 3);

    // Several rows: inserting inside the block, sorting and moving keep both in step.
    list.setMultiSelect(true);
    list.setSelected(3, true);
    list.setSelected(4, true);
    list.insertRow(4, {"zz"});
    EXPECT_FALSE(list.selected(4));
    EXPECT_TRUE(mirrored());
    list.setColumnSortDirection(0, -1);
    list.setSortedColumn(0);
    list.sort();
    EXPECT_TRUE(mirrored());
    list.moveRow(list.listIndex(), 0);
    EXPECT_TRUE(mirrored());
    EXPECT_EQ(list.selCount(), 2);

    // A ctrl-click in the view adds a row.
    const int before = list.selCount();
    int unselected = 0;
    while (list.selected(unselected)) ++unselected;
    QTest::mouseClick(shown.table()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      shown.cellCenter(unselected, 1));
    EXPECT_EQ(list.selCount(), before + 1);
    EXPECT_TRUE(list.selected(unselected));
    EXPECT_TRUE(mirrored());
}

TEST(ListBoxView, EditingThroughTheDelegate)
{
    ShownList shown;
    ListBox& list = *shown.list;
    fill(list, 3, 3);
    list.setColumnType(1, ColumnType::Editable);
    std::vector<QString> seen;  // the cell's text at every CellTextChange
    std::vector<std::pair<int, int>> actions;
    list.CellTextChange = [&](int r, int c) { seen.push_back(list.cell(r, c)); };
    list.CellAction = [&](int r, int c) { actions.emplace_back(r, c); };

    list.editCell(0, 1);
    QLineEdit* edit = shown.table()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "xy");
    EXPECT_EQ(seen, std::vector<QString>({"x", "xy"}));
    EXPECT_EQ(list.cell(0, 1), "xy");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();  // the view commits a Return once the editor has seen it
    EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(list.cell(0, 1), "xy");

    // Escape gives the cell its old text back.
    list.editCell(1, 1);
    QApplication::processEvents();
    edit = nullptr;
    for (QLineEdit* e : shown.table()->findChildren<QLineEdit*>())
        if (e->isVisible()) edit = e;
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "q");
    EXPECT_EQ(list.cell(1, 1), "r1c1q");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(list.cell(1, 1), "r1c1");
    EXPECT_EQ(actions.size(), 1u);

    // A CellKeyDown handler that consumes Tab and moves the editing down the column; a
    // refused key never reaches the cell. Column 0 is not editable, yet editCell opens it.
    std::vector<int> keys;
    list.CellKeyDown = [&](int r, int c, int key) {
        keys.push_back(key);
        if (key == Key::Tab) {
            list.editCell((r + 1) % list.rowCount(), c);
            return true;
        }
        return key == '!';
    };
    list.editCell(2, 0);
    QApplication::processEvents();
    edit = nullptr;
    for (QLineEdit* e : shown.table()->findChildren<QLineEdit*>())
        if (e->isVisible()) edit = e;
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "a!");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(keys, std::vector<int>({'a', '!', Key::Tab}));
    EXPECT_EQ(list.cell(2, 0), "a");
    // The Tab committed row 2 and opened row 0 of the same column.
    EXPECT_EQ(actions.back(), std::make_pair(2, 0));
    QApplication::processEvents();
    QLineEdit* next = nullptr;
    for (QLineEdit* e : shown.table()->findChildren<QLineEdit*>())
        if (e->isVisible()) next = e;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), "r0c0");
}

// While a run or a printout reads a list, a cell typed half-way and left open shows it the text it
// had before its editing, the typing kept in the editor. Whatever repaints or re-tags the cell
// meanwhile (a tag, a check, a colour, the list drawn again) hands the view the committed text:
// it went into the editor, and the typing was lost without a word. It stays in the editor and is
// in the cell again once the reader is done. Only a text the reader's own work writes into the
// cell replaces it.
TEST(ListBoxView, TheTypingOfAnOpenCellOutlastsAnyRepaintWhileItsCommittedTextIsRead)
{
    const struct {
        const char* change;
        std::function<void(ListBox&)> make;
        QString cellAfter;  // what the cell and its editor hold once the reader is done
    } changes[] = {
        {"a tag on the cell", [](ListBox& l) { l.setCellTag(1, 1, QStringLiteral("Primary")); }, "r1c1 half"},
        {"a check on the cell", [](ListBox& l) { l.setCellCheck(1, 1, true); }, "r1c1 half"},
        {"the list drawn again", [](ListBox& l) { l.redraw(); }, "r1c1 half"},
        {"the column aligned anew", [](ListBox& l) { l.setColumnAlignment(1, Align::Right); }, "r1c1 half"},
        {"the column's decimal point moved", [](ListBox& l) { l.setColumnAlignmentOffset(1, 4); }, "r1c1 half"},
        {"the cell beside it changed", [](ListBox& l) { l.setCell(1, 2, QStringLiteral("beside")); }, "r1c1 half"},
        {"the reader itself writes the cell", [](ListBox& l) { l.setCell(1, 1, QStringLiteral("written")); }, "written"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        ShownList shown;
        ListBox& list = *shown.list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QLineEdit* edit = cellTypedHalfWay(shown);
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(list.cell(1, 1), "r1c1 half");
        {
            const CommittedTextOnly reader;
            EXPECT_EQ(list.cell(1, 1), "r1c1");
            c.make(list);
            QApplication::processEvents();
            if (c.cellAfter != "written") {
                EXPECT_EQ(list.cell(1, 1), "r1c1") << "the reader is shown the typing";
                EXPECT_EQ(edit->text(), "r1c1 half") << "the typing went from the editor";
            }
        }
        QApplication::processEvents();
        ASSERT_TRUE(list.editing());
        EXPECT_EQ(edit->text(), c.cellAfter);
        EXPECT_EQ(list.cell(1, 1), c.cellAfter);
        // Typed on, the cell follows the editor as before.
        QTest::keyClicks(edit, "x");
        EXPECT_EQ(list.cell(1, 1), c.cellAfter + "x");
    }
}

// Every list, not only those the runs read, shows a reader of committed text (a save, a backup,
// a text file) the text its open cell had before the editing: the typing waits in the editor while
// the reader stands, and goes on in the cell afterwards. A reader that comes while another stands
// (a save during a long run) is shown the committed text too, also of a cell opened meanwhile,
// whose typing had reached the cell. Inside the cell's own commit the reader reads the text being
// committed. Before, a list that runs do not read handed every reader its typing as it stood.
TEST(ListBoxView, EveryListShowsAReaderOfCommittedTextWhatWasCommitted)
{
    ShownList shown;
    ListBox& list = *shown.list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fill(list, 3, 3);
    list.setColumnType(1, ColumnType::Editable);
    ASSERT_FALSE(list.readByRuns());
    const auto open = [&](int r) {
        list.editCell(r, 1);
        QApplication::processEvents();
        auto* edit = qobject_cast<QLineEdit*>(shown.table()->indexWidget(list.index(r, 1)));
        if (edit) QTest::keyClick(edit, Qt::Key_End);
        return edit;
    };
    {
        SCOPED_TRACE("one reader");
        QLineEdit* edit = open(1);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, " half");
        ASSERT_EQ(list.cell(1, 1), "r1c1 half");
        {
            const CommittedTextOnly reader;
            EXPECT_EQ(list.cell(1, 1), "r1c1");
            QTest::keyClicks(edit, "er");
            EXPECT_EQ(list.cell(1, 1), "r1c1") << "the typing reached the reader";
        }
        EXPECT_EQ(edit->text(), "r1c1 halfer");
        EXPECT_EQ(list.cell(1, 1), "r1c1 halfer");
        QTest::keyClick(edit, Qt::Key_Escape);
        QApplication::processEvents();
    }
    {
        SCOPED_TRACE("a reader inside another, over a cell opened meanwhile");
        std::optional<CommittedTextOnly> run;
        run.emplace();
        QLineEdit* edit = open(2);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, " late");
        {
            const CommittedTextOnly save;
            EXPECT_EQ(list.cell(2, 1), "r2c1");
        }
        run.reset();
        EXPECT_EQ(edit->text(), "r2c1 late");
        EXPECT_EQ(list.cell(2, 1), "r2c1 late");
        QTest::keyClick(edit, Qt::Key_Escape);
        QApplication::processEvents();
    }
    {
        SCOPED_TRACE("inside the cell's own commit");
        QStringList read;
        list.CellAction = [&](int r, int c) {
            const CommittedTextOnly reader;
            read << list.cell(r, c);
        };
        QLineEdit* edit = open(0);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, " done");
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(read, QStringList{"r0c1 done"});
        EXPECT_EQ(list.cell(0, 1), "r0c1 done");
    }
}

TEST(ListBoxView, ConsumedCellClickDoesNotToggleTheCheckBox)
{
    ShownList shown;
    ListBox& list = *shown.list;
    fill(list, 2, 2);
    list.setColumnType(1, ColumnType::CheckBox);
    list.setColumnWidths("100,100,");
    int actions = 0;
    list.CellAction = [&](int, int) { ++actions; };
    std::vector<std::array<int, 4>> clicks;
    bool consume = true;
    list.CellClick = [&](int r, int c, int x, int y) {
        clicks.push_back({r, c, x, y});
        return consume;
    };
    QStyleOptionViewItem opt;
    opt.rect = shown.table()->visualRect(list.index(0, 1));
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    opt.state |= QStyle::State_Enabled;
    opt.widget = shown.table();
    const QPoint box = shown.table()->style()
                           ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt,
                                            shown.table())
                           .center();
    QTest::mouseClick(shown.table()->viewport(), Qt::LeftButton, {}, box);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0][0], 0);
    EXPECT_EQ(clicks[0][1], 1);
    EXPECT_EQ(clicks[0][2], box.x() - opt.rect.left());
    EXPECT_FALSE(list.cellCheck(0, 1));
    EXPECT_EQ(list.listIndex(), -1);  // consumed: no selection either
    consume = false;
    QTest::mouseClick(shown.table()->viewport(), Qt::LeftButton, {}, box);
    EXPECT_TRUE(list.cellCheck(0, 1));
    EXPECT_EQ(actions, 1);
}

TEST(ListBoxView, KeyDownConsumesKeys)
{
    ShownList shown;
    ListBox& list = *shown.list;
    fill(list, 4, 1);
    list.setListIndex(1);
    shown.table()->setFocus();
    std::vector<int> keys;
    bool consume = true;
    list.KeyDown = [&](int key) {
        keys.push_back(key);
        return consume;
    };
    QTest::keyClick(shown.table(), Qt::Key_Down);
    EXPECT_EQ(list.listIndex(), 1);
    consume = false;
    QTest::keyClick(shown.table(), Qt::Key_Down);
    EXPECT_EQ(list.listIndex(), 2);
    QTest::keyClick(shown.table(), Qt::Key_Shift);  // a modifier alone is no key event
    EXPECT_EQ(keys, std::vector<int>({Key::Down, Key::Down}));
}

TEST(ListBoxView, TabPassesTheFocusOnUnlessAHandlerTakesIt)
{
    // A field before the list and a button after it, as on a window.
    ShownList shown;
    auto* before = new QLineEdit(shown.window.get());
    before->setGeometry(10, 320, 100, 22);
    before->show();
    auto* after = new QPushButton(QStringLiteral("Next"), shown.window.get());
    after->setGeometry(120, 320, 100, 22);
    after->show();
    QWidget::setTabOrder(before, shown.table());
    QWidget::setTabOrder(shown.table(), after);
    QApplication::setActiveWindow(shown.window.get());
    ListBox& list = *shown.list;
    fill(list, 3, 2);
    list.setColumnType(1, ColumnType::Editable);
    std::vector<std::pair<int, int>> actions;
    list.CellAction = [&](int r, int c) { actions.emplace_back(r, c); };

    // On the list itself: Tab goes on, Shift+Tab goes back.
    list.setListIndex(1);
    list.setFocus();
    QTest::keyClick(shown.table(), Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    list.setFocus();
    QTest::keyClick(shown.table(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());

    // In a cell's editor: the text typed is committed, and the focus goes on.
    list.editCell(1, 1);
    QLineEdit* edit = shown.table()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "new");
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(list.editing());
    EXPECT_EQ(list.cell(1, 1), "new");
    EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_TRUE(after->hasFocus());

    // A list whose handler takes Tab keeps it.
    list.KeyDown = [](int key) { return key == Key::Tab; };
    list.setFocus();
    QTest::keyClick(shown.table(), Qt::Key_Tab);
    EXPECT_TRUE(list.hasFocus());
}

TEST(ListBoxModel, ShowTagsShowsTagsButCellsKeepTheirData)
{
    ShownList shown;
    ListBox& list = *shown.list;
    list.setColumnCount(2);
    list.addRow({"Flute", "3"});
    list.addRow({"Oboe", ""});
    list.setColumnType(1, ColumnType::Editable);
    list.setCellTag(0, 0, "Primary");
    list.setCellTag(0, 1, 12);
    list.setCellTag(1, 1, 2.5);
    list.setShowTags(true);
    const QAbstractItemModel* m = shown.table()->model();
    EXPECT_EQ(m->data(list.index(0, 0)).toString(), "Primary");
    EXPECT_EQ(m->data(list.index(0, 1)).toString(), "12");
    EXPECT_EQ(m->data(list.index(1, 1)).toString(), "2.5");
    EXPECT_EQ(m->data(list.index(1, 0)).toString(), "");  // never set
    EXPECT_EQ(list.displayText(0, 0), "Primary");
    // Whatever reads the list meanwhile (a save) reads the real cells and tags.
    EXPECT_EQ(list.cell(0, 0), "Flute");
    EXPECT_EQ(list.cellTag(0, 1).toInt(), 12);
    EXPECT_EQ(list.cellTag(1, 0).isValid(), false);
    EXPECT_FALSE(list.flags(list.index(0, 1)) & Qt::ItemIsEditable);
    list.setShowTags(false);
    EXPECT_EQ(m->data(list.index(0, 0)).toString(), "Flute");
    EXPECT_EQ(list.cellTag(0, 0).toString(), "Primary");
    EXPECT_TRUE(list.flags(list.index(0, 1)) & Qt::ItemIsEditable);
}

TEST(ListBoxModel, ColumnWidthsText)
{
    struct Case {
        QString text;
        int columns;
        int listWidth;  // 0: no known width
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"42,110,35,", 3, 0, {42, 110, 35}},
        {" 42, 110 ,35", 3, 0, {42, 110, 35}},
        {"42,110,35,", 4, 400, {42, 110, 35, 213}},  // a column beyond the text shares
        {"3%,5%,,5%", 5, 1000, {30, 50, 435, 50, 435}},
        {",,,,,,,0", 8, 700, {100, 100, 100, 100, 100, 100, 100, 0}},
        {"*,50", 2, 250, {200, 50}},
        {"abc,20,-5", 3, 0, {100, 20, 100}},
        {"20%,", 2, 0, {100, 100}},
        {"", 2, 300, {150, 150}},
        {"", 2, 0, {100, 100}},
        {"300,300,", 3, 400, {300, 300, 20}},
    };
    for (const Case& k : cases) {
        ListBox list;
        list.setColumnCount(k.columns);
        if (k.listWidth > 0) list.setBounds(0, 0, k.listWidth, 100);
        list.setColumnWidths(k.text);
        EXPECT_EQ(list.columnWidths(), k.text);
        std::vector<int> got;
        for (int c = 0; c < k.columns; ++c) got.push_back(list.columnWidth(c));
        EXPECT_EQ(got, k.expected) << k.text.toStdString();
    }
    EXPECT_EQ(ListModel::formatColumnWidths({42, 110, 35}), "42,110,35,");
    EXPECT_EQ(ListModel::formatColumnWidths({}), "");
}

TEST(ListBoxModel, WidestTextWidthsMatchLaidOutTexts)
{
    // Each column holds one text; the list's quick measure must agree with a full layout of
    // that text in the list's font.
    const QStringList texts = {"",
                               "1000",
                               "Jonathan",
                               "Martinez-Lopez, Isabella",
                               "AVAVAV WAVE Type",
                               "Müller-Lüdenscheidt Oberschule",
                               "St. Mary's Academy of Music and Fine Arts (Oak Park)",
                               "日本語のテキスト",
                               "a\tb"};
    for (int size : {0, 9, 18}) {
        ListBox list;
        list.setFont(size ? "Liberation Sans" : "System", size);
        list.setColumnCount(int(texts.size()) + 1);
        list.addRow(texts);
        list.setHeading(int(texts.size()), "A heading wider than its empty column");
        const std::vector<int> got = list.widestTextWidths();
        const QFontMetricsF fm(list.qfont());
        for (int c = 0; c < list.columnCount(); ++c) {
            const QString t = c < texts.size() ? texts[c] : list.heading(c);
            const int exact = int(fm.horizontalAdvance(t));
            EXPECT_NEAR(got[size_t(c)], exact, 1) << t.toStdString() << " size " << size;
        }
    }

    // Showing tags measures the tags.
    ListBox list;
    list.addRow({"x"});
    list.setCellTag(0, 0, "a much longer tag than the cell");
    const int cellWidth = list.widestTextWidths()[0];
    list.setShowTags(true);
    EXPECT_GT(list.widestTextWidths()[0], cellWidth);
}

TEST(ListBoxView, ViewTakesWidthsHeadingAndFont)
{
    ShownList shown;
    ListBox& list = *shown.list;
    list.setColumnCount(3);
    list.setHeadings({"A", "B", "C"});
    list.setColumnWidths("42,0,35,");
    QHeaderView* header = shown.table()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 42);
    EXPECT_EQ(header->sectionSize(1), 0);
    list.setColumnWidths("42,110,35,");  // a hidden column comes back
    EXPECT_EQ(header->sectionSize(1), 110);
    EXPECT_TRUE(header->isVisible());
    list.setHasHeading(false);
    EXPECT_FALSE(header->isVisible());
    EXPECT_EQ(shown.table()->model()->headerData(2, Qt::Horizontal).toString(), "C");

    list.setFont("System", 0);
    EXPECT_EQ(list.qfont().family(), QApplication::font().family());
    EXPECT_EQ(list.qfont().pointSizeF(), QApplication::font().pointSizeF());
    list.setFont("Liberation Sans", 18);
    EXPECT_EQ(list.qfont().pointSize(), 18);
    EXPECT_EQ(shown.table()->font().pointSize(), 18);
    EXPECT_EQ(list.fontName(), "Liberation Sans");
}

TEST(ListBoxView, BackgroundPaintCoversCellsAndTheSpaceBelow)
{
    ShownList shown;
    ListBox& list = *shown.list;
    list.setColumnCount(2);
    list.setColumnWidths("100,100,");
    list.addRow({"", ""});
    list.addRow({"", ""});
    int maxRowAsked = -1;
    list.CellBackgroundPaint = [&](QPainter& g, int r, int c, const QRect& rect) {
        maxRowAsked = std::max(maxRowAsked, r);
        if (c != 1) return false;
        g.fillRect(rect, QColor(150, 150, 150));
        return true;
    };
    const QImage img = shown.table()->viewport()->grab().toImage();
    const QRect cell = shown.table()->visualRect(list.index(1, 1));
    EXPECT_EQ(QColor(img.pixel(cell.center())), QColor(150, 150, 150));
    const QRect plain = shown.table()->visualRect(list.index(1, 0));
    EXPECT_NE(QColor(img.pixel(plain.center())), QColor(150, 150, 150));
    // Below the last row the handler is asked for rows that do not exist.
    EXPECT_GT(maxRowAsked, 1);
    EXPECT_EQ(QColor(img.pixel(cell.center().x(), cell.bottom() + cell.height())),
              QColor(150, 150, 150));
}

TEST(ListBoxView, EveryChangeOfTextTagOrCheckReachesTheScreen)
{
    // What the screen shows, not a fresh rendering: a cell that was not told to repaint
    // keeps its old picture here.
    ShownList shown;
    ListBox& list = *shown.list;
    list.setColumnCount(3);
    list.setColumnType(2, ColumnType::CheckBox);
    list.setColumnWidths("100,100,100,");
    list.addRow({"", "", ""});
    list.addRow({"", "", ""});
    const QColor marked(200, 40, 40);
    list.CellBackgroundPaint = [&](QPainter& g, int r, int c, const QRect& rect) {
        if (r >= list.rowCount() || c != 0 || list.cellTag(r, 0).toString() != "Primary") return false;
        g.fillRect(rect, marked);
        return true;
    };
    QTableView* view = shown.table();
    auto onScreen = [&](int r, int c) {
        QApplication::processEvents();
        const QRect cell = view->visualRect(list.index(r, c));
        const QPoint at = view->viewport()->mapTo(shown.window.get(), cell.topLeft());
        QScreen* screen = shown.window->screen();
        return screen->grabWindow(shown.window->winId(), at.x(), at.y(), cell.width(), cell.height())
            .toImage();
    };
    auto darkPixels = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    const QImage blankTag = onScreen(1, 0);
    const QImage blankText = onScreen(1, 1);
    const QImage blankCheck = onScreen(1, 2);

    list.setCellTag(1, 0, QStringLiteral("Primary"));  // tags are not shown, yet they paint
    EXPECT_EQ(QColor(onScreen(1, 0).pixel(5, 5)), marked);
    list.setCellTag(1, 0, QVariant());
    EXPECT_EQ(onScreen(1, 0), blankTag);

    list.setCell(1, 1, QStringLiteral("WWWW"));
    EXPECT_GT(darkPixels(onScreen(1, 1)), darkPixels(blankText));
    list.setCellCheck(1, 2, true);
    EXPECT_NE(onScreen(1, 2), blankCheck);
}

TEST(ListBoxModel, DropRowsReordersOrHandsOver)
{
    ListBox list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fill(list, 5, 2);
    // Reordering is off until the list allows it.
    EXPECT_FALSE(list.dropRowsFrom(list, {0}, 3));
    EXPECT_EQ(list.cell(0, 0), "r0c0");
    list.setDragReorder(true);
    EXPECT_TRUE(list.flags(list.index(0, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(list.dropRowsFrom(list, {0}, 3));  // dropped in front of row 3
    EXPECT_EQ(column0(list), QStringList({"r1c0", "r2c0", "r0c0", "r3c0", "r4c0"}));
    EXPECT_TRUE(list.dropRowsFrom(list, {3, 4}, 0));
    EXPECT_EQ(column0(list), QStringList({"r3c0", "r4c0", "r1c0", "r2c0", "r0c0"}));
    for (int r = 0; r < list.rowCount(); ++r) expectRowIntact(list, r);

    // From another list: DropRows decides; without it DropObject gets the rows as text.
    ListBox target;
    target.addRow({"t"});
    EXPECT_FALSE(target.dropRowsFrom(list, {0}, 1));
    QStringList texts;
    int textRow = -1;
    target.DropObject = [&](const QStringList& t, int toRow) {
        texts = t;
        textRow = toRow;
    };
    EXPECT_TRUE(target.dropRowsFrom(list, {2, 0, 99}, 7));
    EXPECT_EQ(texts, QStringList({"r3c0\tr3c1", "r1c0\tr1c1"}));
    EXPECT_EQ(textRow, 1);  // clamped to the end
    ListBox* from = nullptr;
    std::vector<int> rows;
    target.DropRows = [&](ListBox* source, const std::vector<int>& r, int) {
        from = source;
        rows = r;
        source->removeRow(r.front());
        target.addRow({"moved"});
        return true;
    };
    EXPECT_TRUE(target.dropRowsFrom(list, {4}, 0));
    EXPECT_EQ(from, &list);
    EXPECT_EQ(rows, std::vector<int>({4}));
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_EQ(target.cell(1, 0), "moved");
}

TEST(ListBoxView, TextDroppedOnTheViewReachesDropObject)
{
    ShownList shown;
    ListBox& list = *shown.list;
    fill(list, 3, 1);
    QStringList texts;
    int toRow = -1;
    list.DropObject = [&](const QStringList& t, int r) {
        texts = t;
        toRow = r;
    };
    QMimeData mime;
    mime.setText("one\r\ntwo");
    const QRect row1 = shown.table()->visualRect(list.index(1, 0));
    const QPoint pos(row1.left() + 5, row1.bottom() - 1);
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown.table()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown.table()->viewport(), &drop);
    EXPECT_EQ(texts, QStringList({"one", "two"}));
    EXPECT_EQ(toRow, 2);  // the lower half of row 1: in front of row 2
}

TEST(ListBoxView, DestructionInEitherOrder)
{
    {  // the window (and with it the view) goes first
        auto window = std::make_unique<QWidget>();
        auto list = std::make_unique<ListBox>(window.get(), "L");
        fill(*list, 3, 2);
        list->setListIndex(1);
        window.reset();
        EXPECT_EQ(ListViewForTests(*list), nullptr);
        list->addRow({"still works"});
        list->setListIndex(3);
        list->editCell(0, 0);
        EXPECT_EQ(list->listIndex(), 3);
    }
    {  // the list goes first, while the window stays
        QWidget window;
        auto list = std::make_unique<ListBox>(&window, "L");
        fill(*list, 3, 2);
        QPointer<QTableView> view = ListViewForTests(*list);
        list.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.isNull());
    }
    {  // a click handler that destroys its own list
        ShownList shown;
        fill(*shown.list, 3, 2);
        QPointer<QTableView> view = shown.table();
        shown.list->CellClick = [&](int, int, int, int) {
            shown.list.reset();
            return false;
        };
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        EXPECT_FALSE(shown.list);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.isNull());
    }
}

// A handler may open a cell while the view is closing another: Return ends the editing, the view
// takes the keys back before it has destroyed the editor it already let go, and the list's handler
// opens the next cell from there. The delegate still held the old editor; each commit of it, and
// the keys typed into it (after a menu's Escape), went to a view that no longer knew it, and no
// cell took them. The list lets such an editor go, and the keys go to the list or the cell opened
// from it, with or without a reader of committed text standing.
TEST(ListBoxView, AnEditorTheViewNoLongerKnowsIsLetGoAndTheKeysReachTheList)
{
    const struct {
        const char* when;
        bool reader;
    } cases[] = {{"while typing", false}, {"while a reader of committed text stands", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.when);
        ShownList shown;
        ListBox& list = *shown.list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QLineEdit* edit = cellTypedHalfWay(shown);
        ASSERT_NE(edit, nullptr);
        bool handOn = true;
        list.GotFocus = [&] {
            if (std::exchange(handOn, false)) list.editCell(0, 1);
        };
        {
            std::optional<CommittedTextOnly> reader;
            if (k.reader) reader.emplace();
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QApplication::processEvents();
        ASSERT_FALSE(handOn);
        // Whatever holds the keys now is the list or an editor the view knows for its cell.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QModelIndex cell;
        for (int r = 0; r < list.rowCount(); ++r)
            for (int c = 0; c < list.columnCount(); ++c)
                if (shown.table()->indexWidget(list.index(r, c)) == focus) cell = list.index(r, c);
        ASSERT_TRUE(focus == shown.table() || cell.isValid())
            << "the keys are in " << focus->metaObject()->className() << ", which the view does not know";
        for (QLineEdit* e : shown.table()->findChildren<QLineEdit*>())
            if (e->isVisible()) EXPECT_EQ(e, focus) << "an editor no cell owns is still shown";
        // Typed on: a character reaches a cell of the list (the open one, or the one the typing
        // opens), and the commit that follows speaks of no editor outside the view.
        if (!cell.isValid()) cell = shown.table()->currentIndex();
        ASSERT_TRUE(cell.isValid());
        QTest::keyClick(focus, Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), "7");
        QApplication::processEvents();
        EXPECT_TRUE(list.cell(cell.row(), cell.column()).endsWith('7')) << list.cell(cell.row(), cell.column()).toStdString();
        QFocusEvent toTheMenus(QEvent::FocusOut, Qt::MenuBarFocusReason);
        QApplication::sendEvent(QApplication::focusWidget(), &toTheMenus);
        list.commitEdit();
        EXPECT_FALSE(list.editing());
    }
}

// However the organiser ends a cell's editing (Return, Tab, a click on another row, a handler's
// Tab rule that opens the next cell, the list's own commit), the list hears once of the commit and
// once of the cell left, in that order, before the next cell opens. With Return or a Tab rule the
// cell left was never heard of: the editor the view was closing was let go on the way and
// destroyed before the view handed it over.
TEST(ListBoxView, EachWayOfEndingAnEditReachesTheHandlersOnce)
{
    enum class End { Return, Tab, TabRule, Click, Commit };
    const std::pair<End, const char*> ways[] = {{End::Return, "Return"},
                                                {End::Tab, "Tab"},
                                                {End::TabRule, "a Tab rule opening the next cell"},
                                                {End::Click, "a click on another row"},
                                                {End::Commit, "commitEdit"}};
    for (const auto& [end, how] : ways) {
        SCOPED_TRACE(how);
        ShownList shown;
        QApplication::setActiveWindow(shown.window.get());
        ListBox& list = *shown.list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        fill(list, 3, 3);
        list.setColumnType(1, ColumnType::Editable);
        QStringList heard;
        list.CellGotFocus = [&](int r, int c) { heard << QStringLiteral("opened %1,%2").arg(r).arg(c); };
        list.CellAction = [&](int r, int c) { heard << QStringLiteral("committed %1,%2 %3").arg(r).arg(c).arg(list.cell(r, c)); };
        list.CellLostFocus = [&](int r, int c) { heard << QStringLiteral("left %1,%2").arg(r).arg(c); };
        if (end == End::TabRule)
            list.CellKeyDown = [&](int r, int c, int key) {
                if (key != Key::Tab) return false;
                list.editCell(r + 1, c);
                return true;
            };
        list.setFocus();
        list.editCell(1, 1);
        QApplication::processEvents();
        QLineEdit* edit = qobject_cast<QLineEdit*>(shown.table()->indexWidget(list.index(1, 1)));
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, "x");
        heard.clear();
        switch (end) {
        case End::Return: QTest::keyClick(edit, Qt::Key_Return); break;
        case End::Tab:
        case End::TabRule: QTest::keyClick(edit, Qt::Key_Tab); break;
        case End::Click: QTest::mouseClick(shown.table()->viewport(), Qt::LeftButton, {}, shown.cellCenter(0, 0)); break;
        case End::Commit: list.commitEdit(); break;
        }
        QApplication::processEvents();
        QStringList expected{QStringLiteral("committed 1,1 x"), QStringLiteral("left 1,1")};
        if (end == End::TabRule) expected << QStringLiteral("opened 2,1");
        EXPECT_EQ(heard.join(QStringLiteral(" / ")).toStdString(), expected.join(QStringLiteral(" / ")).toStdString());
        EXPECT_EQ(list.editing(), end == End::TabRule);
    }
}
