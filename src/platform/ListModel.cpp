/*
 * Holds the rows, columns and selection of a list and serves them to Qt views as a flat table
 * model. The row vector, the selection flags and, while an order is being kept, the kept-order
 * flags run in parallel by row number, so code that adds, drops or moves rows has to treat them
 * alike. Sorting turns keys into a permutation, and reorderRows applies it to all three and remaps
 * the persistent indexes. Row changes happen between Qt's begin and end signals while structural_
 * is raised; selectionPushed and, where the selection itself changed, the Change handler come
 * after that. Setters for looks end in presentationChanged, those for cells in dataChanged.
 */
#include "platform/ListBox.h"

#include "platform/core/Text.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtDebug>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace {

// A column that shares the width left by the others never gets narrower than this.
constexpr int kMinShareWidth = 20;

// The names for which qfont leaves the application's own font family in place; an empty name
// counts as one of them.
bool isSystemFontName(const QString& name)
{
    return name.isEmpty() || name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("SmallSystem"), Qt::CaseInsensitive) == 0;
}

// Text widths for column fitting. Characters below U+0300 (Latin, its extensions and
// spacing marks) are measured once each and summed; a text with anything else (combining
// marks, other scripts, surrogates, tabs, control characters) is laid out whole.
class QuickTextWidth {
public:
    // A negative advance marks a character not measured yet. Zero could not serve as the mark,
    // because it is a possible width.
    explicit QuickTextWidth(const QFont& font) : fm_(font) { advances_.fill(-1.0); }

    // The sum is cut to whole pixels once, at the end: three characters of 6.4 give 19, where
    // cutting each one first would give 18. At the first character outside the table the partial
    // sum is dropped and the whole text is measured instead.
    int operator()(const QString& s)
    {
        qreal w = 0;
        for (const QChar ch : s) {
            const char16_t u = ch.unicode();
            if (u < 0x20 || u >= kTable) return int(fm_.horizontalAdvance(s));
            qreal& a = advances_[u];
            if (a < 0) a = fm_.horizontalAdvance(ch);
            w += a;
        }
        return int(w);
    }

private:
    // The size of the table and the first character not in it, so the check against it also keeps
    // the index within advances_.
    static constexpr char16_t kTable = 0x0300;
    QFontMetricsF fm_;
    std::array<qreal, kTable> advances_;
};

}  // namespace

// ============================================================================ ListModel

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent), columns_(1) {}

ListModel::~ListModel() = default;

void ListModel::setName(const QString& n)
{
    name_ = n;
    setObjectName(n);
}

// The table is flat: a valid parent is a cell, and cells have no children. columnCount follows the
// same rule.
int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

// Logs a wrong call and returns, so the caller decides what follows: most setters then leave the
// list as it is, while setColumnCount goes on with 0 for a negative count.
void ListModel::warn(const QString& what) const
{
    // Both texts go into one arg call, which fills the two places at once; with two calls in a
    // row, a "%2" inside the list's name would be taken for a place to fill.
    qWarning().noquote() << QStringLiteral("List %1: %2")
                                .arg(name_.isEmpty() ? QStringLiteral("(unnamed)") : name_, what);
}

// Passing this check is enough to index rows_ directly, because makeRow, setColumnCount and
// replaceRows give each row exactly columnCount_ cells. Code that stores a row must keep to that
// width.
bool ListModel::validCell(int r, int c) const
{
    return r >= 0 && r < int(rows_.size()) && c >= 0 && c < columnCount_;
}

// Columns come and go at the right end. Going from 5 to 3 removes columns 3 and 4 with their
// cells; going from 3 to 5 adds default cells to each row. A call with the present count changes
// nothing and leaves the kept order alone.
void ListModel::setColumnCount(int n)
{
    if (n < 0) {
        warn(QStringLiteral("negative column count %1").arg(n));
        n = 0;
    }
    if (n == columnCount_) return;
    forgetKeptOrder();
    if (n > columnCount_) {
        // Qt takes the first and last new column, both included: from 2 to 5 columns that is 2 to
        // 4.
        beginInsertColumns(QModelIndex(), columnCount_, n - 1);
        columnCount_ = n;
        columns_.resize(size_t(n));
        for (Row& row : rows_) row.resize(size_t(n));
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), n, columnCount_ - 1);
        columnCount_ = n;
        columns_.resize(size_t(n));
        for (Row& row : rows_) row.resize(size_t(n));
        endRemoveColumns();
        // A sorted column that was cut off must not stay recorded, or a column added later under
        // the same number would pass for the sorted one.
        if (sortedColumn_ >= n) sortedColumn_ = -1;
    }
    presentationChanged();
}

QString ListModel::heading(int c) const
{
    return validColumn(c) ? columns_[size_t(c)].heading : QString();
}

void ListModel::setHeading(int c, const QString& h)
{
    if (!validColumn(c)) {
        warn(QStringLiteral("heading %1 out of range").arg(c));
        return;
    }
    columns_[size_t(c)].heading = h;
    emit headerDataChanged(Qt::Horizontal, c, c);
    showHeadingRow();
}

// Widens the list when there are more headings than columns but does not narrow it: four headings
// on two columns make four columns, one heading on four columns leaves the other three headings as
// they were. An empty list changes nothing.
void ListModel::setHeadings(const QStringList& headings)
{
    if (headings.isEmpty()) return;
    if (headings.size() > columnCount_) setColumnCount(int(headings.size()));
    for (int c = 0; c < headings.size(); ++c) columns_[size_t(c)].heading = headings[c];
    emit headerDataChanged(Qt::Horizontal, 0, int(headings.size()) - 1);
    showHeadingRow();
}

void ListModel::showHeadingRow()
{
    // Headings are given to be read: a list that has them shows its heading row.
    if (!hasHeading_) setHasHeading(true);
}

// Splitting keeps empty parts, so two tabs in a row give an empty heading between them. Empty text
// still yields one empty part: it blanks the first heading and shows the heading row.
void ListModel::setHeadingsFromText(const QString& tabSeparated)
{
    setHeadings(tabSeparated.split(QLatin1Char('\t')));
}

void ListModel::setHasHeading(bool on)
{
    hasHeading_ = on;
    presentationChanged();
}

// ---------------------------------------------------------------------------- cells

QString ListModel::cell(int r, int c) const
{
    return validCell(r, c) ? rows_[size_t(r)][size_t(c)].text : QString();
}

// The last step of the cell setters, called once the new value is stored, so that a view reading
// back on the signal gets it. setData does the same work itself, since it names the changed roles
// and calls the edit handlers, which the setters here do not.
void ListModel::cellChanged(int r, int c)
{
    // A changed row may no longer stand where the kept order put it.
    if (size_t(r) < keptOrder_.size()) keptOrder_[size_t(r)] = 0;
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i);
}

void ListModel::setCell(int r, int c, const QString& text)
{
    if (!validCell(r, c)) {
        warn(QStringLiteral("setCell(%1, %2) out of range").arg(r).arg(c));
        return;
    }
    QString& t = rows_[size_t(r)][size_t(c)].text;
    if (t == text) return;
    t = text;
    cellChanged(r, c);
}

QVariant ListModel::cellTag(int r, int c) const
{
    return validCell(r, c) ? rows_[size_t(r)][size_t(c)].tag : QVariant();
}

void ListModel::setCellTag(int r, int c, const QVariant& tag)
{
    if (!validCell(r, c)) {
        warn(QStringLiteral("setCellTag(%1, %2) out of range").arg(r).arg(c));
        return;
    }
    QVariant& t = rows_[size_t(r)][size_t(c)].tag;
    // Qt compares numeric variants by value, so an int 1 and a double 1.0 would count as equal;
    // the type is compared first so that a change of type alone is stored too.
    if (t.typeId() == tag.typeId() && t == tag) return;
    t = tag;
    // Shown or not, a tag can decide how the cell is painted.
    cellChanged(r, c);
}

bool ListModel::cellCheck(int r, int c) const
{
    return validCell(r, c) && rows_[size_t(r)][size_t(c)].checked;
}

void ListModel::setCellCheck(int r, int c, bool checked)
{
    if (!validCell(r, c)) {
        warn(QStringLiteral("setCellCheck(%1, %2) out of range").arg(r).arg(c));
        return;
    }
    bool& b = rows_[size_t(r)][size_t(c)].checked;
    if (b == checked) return;
    b = checked;
    cellChanged(r, c);
}

// Announces all cells as changed without touching the kept order, for when the look changes but
// the data does not. An empty table has no first or last cell to name, hence the check.
void ListModel::redraw()
{
    if (!rows_.empty() && columnCount_ > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount_ - 1));
}

bool ListModel::cellBold(int r, int c) const
{
    return validCell(r, c) && rows_[size_t(r)][size_t(c)].bold;
}

void ListModel::setCellBold(int r, int c, bool bold)
{
    if (!validCell(r, c)) {
        warn(QStringLiteral("setCellBold(%1, %2) out of range").arg(r).arg(c));
        return;
    }
    bool& b = rows_[size_t(r)][size_t(c)].bold;
    if (b == bold) return;
    b = bold;
    cellChanged(r, c);
}

QString ListModel::tagText(const QVariant& tag)
{
    return StringValueOfTag(tag);
}

// Gives the same text as data() does for the display role, without going through a model index.
QString ListModel::displayText(int r, int c) const
{
    if (!validCell(r, c)) return QString();
    const Cell& cell = rows_[size_t(r)][size_t(c)];
    return showTags_ ? tagText(cell.tag) : cell.text;
}

// ---------------------------------------------------------------------------- rows

ListModel::Row ListModel::makeRow(const QStringList& cells) const
{
    // The row always gets the full column count. With three columns, five texts lose the last two,
    // and a single text leaves the other two cells empty.
    Row row(static_cast<size_t>(columnCount_));
    const int n = std::min(int(cells.size()), columnCount_);
    for (int c = 0; c < n; ++c) row[size_t(c)].text = cells[c];
    return row;
}

void ListModel::addRow(const QStringList& cells)
{
    // A row placed by the caller may break the order, so no column counts as sorted any longer.
    // The kept order survives, as the new row is merely flagged as not yet placed.
    forgetSortOrder();
    const int r = int(rows_.size());
    // structural_ stays above zero from before the begin signal until after the end signal. As a
    // counter it also allows one such change to run inside another.
    ++structural_;
    beginInsertRows(QModelIndex(), r, r);
    rows_.push_back(makeRow(cells));
    selected_.push_back(0);
    // An empty keptOrder_ means that no order is kept, and it must stay empty then. Otherwise the
    // 0 marks the new row as loose, to be placed by the next sortKeepingOrder.
    if (!keptOrder_.empty()) keptOrder_.push_back(0);
    endInsertRows();
    --structural_;
}

// Adds the rows as one block with one pair of signals: three rows added to ten are announced as
// rows 10 to 12. Repeated addRow calls would have views react to each row.
void ListModel::addRows(const QList<QStringList>& rows)
{
    if (rows.isEmpty()) return;
    forgetSortOrder();
    const int first = int(rows_.size());
    ++structural_;
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    rows_.reserve(rows_.size() + size_t(rows.size()));
    for (const QStringList& cells : rows) rows_.push_back(makeRow(cells));
    selected_.resize(rows_.size(), 0);
    if (!keptOrder_.empty()) keptOrder_.resize(rows_.size(), 0);
    endInsertRows();
    --structural_;
}

void ListModel::insertRow(int r, const QStringList& cells)
{
    forgetSortOrder();
    // The position is clamped without a warning: in a list of five rows, 99 appends and -1 inserts
    // at the top.
    r = std::clamp(r, 0, rowCount());
    ++structural_;
    beginInsertRows(QModelIndex(), r, r);
    rows_.insert(rows_.begin() + r, makeRow(cells));
    selected_.insert(selected_.begin() + r, 0);
    if (!keptOrder_.empty()) keptOrder_.insert(keptOrder_.begin() + r, 0);
    endInsertRows();
    --structural_;
    // Selected rows from r down now have a number one higher, so the selection is passed on again.
    // The same rows are still selected, so Change is not fired.
    selectionPushed();
}

// The remaining rows stay in the same order relative to each other, so both the sorted column and
// the kept order remain valid. Change fires only when the removed row was selected.
void ListModel::removeRow(int r)
{
    if (r < 0 || r >= rowCount()) {
        warn(QStringLiteral("removeRow(%1) out of range").arg(r));
        return;
    }
    const bool wasSelected = selected_[size_t(r)] != 0;
    ++structural_;
    beginRemoveRows(QModelIndex(), r, r);
    rows_.erase(rows_.begin() + r);
    selected_.erase(selected_.begin() + r);
    // The size check also covers the case that no order is kept and the vector is empty.
    if (size_t(r) < keptOrder_.size()) keptOrder_.erase(keptOrder_.begin() + r);
    if (wasSelected) --selCount_;
    endRemoveRows();
    --structural_;
    selectionPushed();
    if (wasSelected) fireChange();
}

void ListModel::deleteAllRows()
{
    if (rows_.empty()) return;
    const bool hadSelection = selCount_ > 0;
    ++structural_;
    beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
    rows_.clear();
    selected_.clear();
    keptOrder_.clear();
    selCount_ = 0;
    endRemoveRows();
    --structural_;
    selectionPushed();
    if (hadSelection) fireChange();
}

// Here "to" is the place the row has after the move. Moving row 1 to 3 turns A B C D E into A C D
// B E, for which Qt has to be given destination 4.
void ListModel::moveRow(int from, int to)
{
    const int n = rowCount();
    if (from < 0 || from >= n || to < 0 || to >= n) {
        warn(QStringLiteral("moveRow(%1, %2) out of range").arg(from).arg(to));
        return;
    }
    if (from == to) return;
    forgetSortOrder();
    forgetKeptOrder();
    // beginMoveRows wants the destination counted before the removal.
    const int destination = to > from ? to + 1 : to;
    ++structural_;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
    // Each rotation covers just the rows between the two places: downwards the moved row goes
    // behind those it passes, upwards in front of them. The selection flags get the same rotation
    // so that they stay with their rows.
    if (to > from) {
        std::rotate(rows_.begin() + from, rows_.begin() + from + 1, rows_.begin() + to + 1);
        std::rotate(selected_.begin() + from, selected_.begin() + from + 1,
                    selected_.begin() + to + 1);
    } else {
        std::rotate(rows_.begin() + to, rows_.begin() + from, rows_.begin() + from + 1);
        std::rotate(selected_.begin() + to, selected_.begin() + from,
                    selected_.begin() + from + 1);
    }
    endMoveRows();
    --structural_;
    selectionPushed();
}

// insertBefore is counted in the rows as they stand before the move, and the moved rows end up
// together in their present order. With five rows, moving {3, 1} before 4 gives the order 0 2 1 3
// 4. Numbers out of range and duplicates are dropped first, since a duplicate would spoil the
// permutation.
void ListModel::moveRowsTo(std::vector<int> rows, int insertBefore)
{
    const int n = rowCount();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }),
               rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return;
    insertBefore = std::clamp(insertBefore, 0, n);
    if (rows.size() == 1) {
        const int from = rows.front();
        // A row that leaves from above the gap pulls the gap up by one: row 1 inserted before 3
        // ends at 2. Inserted before 1 or before 2, it is already in place and nothing happens.
        const int to = insertBefore > from ? insertBefore - 1 : insertBefore;
        if (to != from) moveRow(from, to);
        return;
    }
    std::vector<char> moving(size_t(n), 0);
    for (int r : rows) moving[size_t(r)] = 1;
    std::vector<int> order;
    order.reserve(size_t(n));
    for (int r = 0; r < insertBefore; ++r)
        if (!moving[size_t(r)]) order.push_back(r);
    order.insert(order.end(), rows.begin(), rows.end());
    for (int r = insertBefore; r < n; ++r)
        if (!moving[size_t(r)]) order.push_back(r);
    // Dropping a block where it already stands gives the identity, which permuteRows ignores, so
    // the sorted column stays marked.
    permuteRows(order);
}

// A nonzero entry drops the row of that number; rows beyond the end of the vector are kept. With
// five rows and rows 1 and 3 dropped, the order becomes 0 2 4 1 3 and rows 3 to 4 are then
// removed.
void ListModel::removeRows(const std::vector<char>& drop)
{
    const int n = rowCount();
    std::vector<int> order;
    order.reserve(size_t(n));
    int dropped = 0;
    for (int r = 0; r < n; ++r)
        if (r >= int(drop.size()) || !drop[size_t(r)]) order.push_back(r);
    for (int r = 0; r < n && r < int(drop.size()); ++r)
        if (drop[size_t(r)]) {
            order.push_back(r);
            ++dropped;
        }
    if (dropped == 0) return;
    // This is reorderRows and not permuteRows, because the rows that stay do not change places
    // among themselves and so remain sorted. The result may be ignored: false here means that the
    // dropped rows already stood at the end.
    reorderRows(order);
    // The dropped rows now stand at the end: they go as one block, so that a view hears of one
    // removal, not of one per row.
    const int first = n - dropped;
    // The selection flags moved along with the rows, so the selected ones among the dropped rows
    // are found in the tail.
    int selectedGone = 0;
    for (int r = first; r < n; ++r) selectedGone += selected_[size_t(r)] != 0;
    ++structural_;
    beginRemoveRows(QModelIndex(), first, n - 1);
    rows_.resize(size_t(first));
    selected_.resize(size_t(first));
    if (!keptOrder_.empty()) keptOrder_.resize(size_t(first));
    selCount_ -= selectedGone;
    endRemoveRows();
    --structural_;
    selectionPushed();
    if (selectedGone > 0) fireChange();
}

// A bad row number gives a shared row without any cells, so callers must look at the size before
// indexing it. The reference to a real row lasts only until the rows are next changed.
const ListModel::Row& ListModel::rowData(int r) const
{
    static const Row none;
    if (r < 0 || r >= rowCount()) {
        warn(QStringLiteral("row %1 of %2 rows").arg(r).arg(rowCount()));
        return none;
    }
    return rows_[size_t(r)];
}

// Takes over the given rows by moving them and cuts or fills each to the column count. It is a
// model reset, so persistent indexes do not carry over, and the selection starts out empty.
void ListModel::replaceRows(std::vector<Row> rows)
{
    forgetSortOrder();
    forgetKeptOrder();
    const bool hadSelection = selCount_ > 0;
    ++structural_;
    beginResetModel();
    rows_.clear();
    rows_.reserve(qsizetype(rows.size()));
    for (Row& row : rows) {
        row.resize(size_t(columnCount_));
        rows_.push_back(std::move(row));
    }
    selected_.assign(rows_.size(), 0);
    selCount_ = 0;
    endResetModel();
    --structural_;
    selectionPushed();
    if (hadSelection) fireChange();
}

// For orders chosen by a caller and not by a sort. The sorted column and the kept order are
// forgotten only if rows really moved; a rejected or identical order leaves both.
void ListModel::permuteRows(const std::vector<int>& newOrder)
{
    if (!reorderRows(newOrder)) return;
    forgetSortOrder();
    forgetKeptOrder();
}

void ListModel::forgetSortOrder()
{
    if (sortedColumn_ < 0) return;
    sortedColumn_ = -1;
    presentationChanged();
}

// newOrder[i] is the present number of the row that goes to place i. The order is checked in full
// before anything is touched. False means that nothing moved, either because the order was invalid
// or because it changes nothing.
bool ListModel::reorderRows(const std::vector<int>& newOrder)
{
    const int n = rowCount();
    if (int(newOrder.size()) != n) {
        warn(QStringLiteral("a permutation of %1 rows for %2 rows").arg(newOrder.size()).arg(n));
        return false;
    }
    // The inverse of newOrder, needed for the persistent indexes: {2, 0, 1} gives {1, 2, 0}. It
    // doubles as the check for duplicates, as an entry other than -1 has been taken already; n
    // numbers in range without a duplicate must name each row once.
    std::vector<int> oldToNew(size_t(n), -1);
    bool identity = true;
    for (int i = 0; i < n; ++i) {
        const int o = newOrder[size_t(i)];
        if (o < 0 || o >= n || oldToNew[size_t(o)] != -1) {
            warn(QStringLiteral("not a permutation of the rows"));
            return false;
        }
        oldToNew[size_t(o)] = i;
        identity = identity && o == i;
    }
    // An empty list ends here too. Past this point at least two rows change place, which is what
    // stops the two scans for lo and hi below.
    if (identity) return false;

    ++structural_;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Only the rows from the first to the last that change place are moved (a posted card
    // moves one row and those it passes). data() makes the rows the list's own first: they
    // are copied while a copy of them is held elsewhere (a backup being written).
    int lo = 0;
    while (newOrder[size_t(lo)] == lo) ++lo;
    int hi = n - 1;
    while (newOrder[size_t(hi)] == hi) --hi;
    Row* const rows = rows_.data();
    // The kept flags travel with their rows. Without a kept order the vector has another size and
    // is left alone.
    const bool kept = keptOrder_.size() == size_t(n);
    std::vector<Row> moved;
    moved.reserve(size_t(hi - lo + 1));
    std::vector<char> sel, keptFlags;
    sel.reserve(size_t(hi - lo + 1));
    if (kept) keptFlags.reserve(size_t(hi - lo + 1));
    // Rows outside lo to hi map to themselves, so each source row lies inside the range as well:
    // {0, 3, 1, 2, 4} moves only 1 to 3. All of them are taken out before any is written back,
    // because a place may still hold a row needed later.
    for (int i = lo; i <= hi; ++i) {
        const size_t o = size_t(newOrder[size_t(i)]);
        moved.push_back(std::move(rows[o]));
        sel.push_back(selected_[o]);
        if (kept) keptFlags.push_back(keptOrder_[o]);
    }
    for (int i = lo; i <= hi; ++i) {
        rows[i] = std::move(moved[size_t(i - lo)]);
        selected_[size_t(i)] = sel[size_t(i - lo)];
        if (kept) keptOrder_[size_t(i)] = keptFlags[size_t(i - lo)];
    }
    // Qt expects persistent indexes to be remapped between the two layout signals. The row goes
    // through oldToNew and the column stays, so an index keeps pointing at the same cell.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(i.isValid() ? index(oldToNew[size_t(i.row())], i.column()) : QModelIndex());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    --structural_;
    // The same rows are selected under other numbers, so the selection is passed on but Change is
    // not fired.
    selectionPushed();
    return true;
}

// ---------------------------------------------------------------------------- columns

ColumnType ListModel::columnType(int c) const
{
    return validColumn(c) ? columns_[size_t(c)].type : ColumnType::Default;
}

void ListModel::setColumnType(int c, ColumnType t)
{
    if (!validColumn(c)) {
        warn(QStringLiteral("column type of %1 out of range").arg(c));
        return;
    }
    if (columns_[size_t(c)].type == t) return;
    columns_[size_t(c)].type = t;
    // No roles are named, since the type affects more than one: data() gives a check state and
    // flags() editing or checking according to it.
    if (!rows_.empty()) emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

Align ListModel::columnAlignment(int c) const
{
    return validColumn(c) ? columns_[size_t(c)].align : Align::Default;
}

void ListModel::setColumnAlignment(int c, Align a)
{
    if (!validColumn(c)) {
        warn(QStringLiteral("alignment of %1 out of range").arg(c));
        return;
    }
    if (columns_[size_t(c)].align == a) return;
    columns_[size_t(c)].align = a;
    if (!rows_.empty())
        emit dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::TextAlignmentRole});
}

int ListModel::columnAlignmentOffset(int c) const
{
    return validColumn(c) ? columns_[size_t(c)].alignOffset : 0;
}

void ListModel::setColumnAlignmentOffset(int c, int pixels)
{
    if (!validColumn(c)) return;
    columns_[size_t(c)].alignOffset = pixels;
    if (!rows_.empty()) emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

// ---------------------------------------------------------------------------- widths

void ListModel::setColumnWidths(const QString& text)
{
    // The text is kept as given beside the parsed list. "120, 25%, *, x" means 120 pixels, a
    // quarter of the available width, a share of the rest, and the default width for the part that
    // is not a number. Blank text leaves no entries at all.
    widthsText_ = text;
    widthSpecs_.clear();
    if (!text.trimmed().isEmpty()) {
        const QStringList parts = text.split(QLatin1Char(','));
        for (const QString& raw : parts) {
            const QString part = raw.trimmed();
            WidthSpec spec;
            bool ok = false;
            // An empty part is a share, so a comma at the end adds one: "80," describes two
            // columns.
            if (part.isEmpty() || part == QLatin1String("*")) {
                spec.kind = WidthKind::Share;
            } else if (part.endsWith(QLatin1Char('%'))) {
                const double v = part.chopped(1).trimmed().toDouble(&ok);
                if (ok && std::isfinite(v) && v >= 0) {
                    spec.kind = WidthKind::Percent;
                    spec.value = std::min(v, 1000.0);
                } else {
                    spec.kind = WidthKind::Default;
                }
            } else {
                const double v = part.toDouble(&ok);
                if (ok && std::isfinite(v) && v >= 0) {
                    spec.kind = WidthKind::Pixels;
                    // The cap keeps the later rounding to int well within range.
                    spec.value = std::min(v, 100000.0);
                } else {
                    spec.kind = WidthKind::Default;
                }
            }
            widthSpecs_.push_back(spec);
        }
    }
    presentationChanged();
}

// Works in two passes, as a share is known only when the other columns are. With 500 pixels
// available, "100,20%,*,*" gives 100 and 100 first, and the remaining 300 are split into 150 each.
// Without a positive available width, percentages and shares fall back to the default width.
std::vector<int> ListModel::resolvedWidths() const
{
    const int n = columnCount_;
    std::vector<int> widths(size_t(n), 0);
    const int avail = availableWidth();
    int used = 0;
    int shares = 0;
    for (int c = 0; c < n; ++c) {
        const WidthSpec spec = c < int(widthSpecs_.size()) ? widthSpecs_[size_t(c)] : WidthSpec{};
        int w = 0;
        switch (spec.kind) {
        case WidthKind::Pixels: w = int(std::lround(spec.value)); break;
        case WidthKind::Percent:
            w = avail > 0 ? int(avail * spec.value / 100.0) : kDefaultColumnWidth;
            break;
        case WidthKind::Default: w = kDefaultColumnWidth; break;
        // The -1 marks a share until the second pass fills it in, and keeps it out of the sum of
        // used width.
        case WidthKind::Share: w = -1; ++shares; break;
        }
        widths[size_t(c)] = w;
        if (w > 0) used += w;
    }
    if (shares > 0) {
        // When the other columns use up more than there is, the quotient is negative and the
        // minimum applies, so the total can exceed the available width. Pixels lost in the
        // division go to no column.
        const int each = avail > 0 ? std::max((avail - used) / shares, kMinShareWidth)
                                   : kDefaultColumnWidth;
        for (int& w : widths)
            if (w < 0) w = each;
    }
    return widths;
}

// Works out all columns for the sake of one, because a share depends on the others. Code that
// needs several widths should call resolvedWidths once.
int ListModel::columnWidth(int c) const
{
    if (!validColumn(c)) return 0;
    return resolvedWidths()[size_t(c)];
}

// Writes a comma after each width, the last included. Read back by setColumnWidths, "80,120,"
// yields a third entry, a share, which resolvedWidths does not look at while the list has two
// columns.
QString ListModel::formatColumnWidths(const std::vector<int>& widths)
{
    QString text;
    for (int w : widths) {
        text += QString::number(w);
        text += QLatin1Char(',');
    }
    return text;
}

std::vector<int> ListModel::widestTextWidths() const
{
    // One measuring object serves the whole table, so a character measured in one cell is not
    // measured again in the next.
    QuickTextWidth width(qfont());
    std::vector<int> widths(static_cast<size_t>(columnCount_), 0);
    for (const Row& row : rows_) {
        for (int c = 0; c < columnCount_; ++c) {
            const Cell& cell = row[size_t(c)];
            const int w = showTags_ ? width(tagText(cell.tag)) : width(cell.text);
            if (w > widths[size_t(c)]) widths[size_t(c)] = w;
        }
    }
    // Headings count as well, whether or not the heading row is shown. The result is bare text
    // width, with no margin added.
    for (int c = 0; c < columnCount_; ++c)
        widths[size_t(c)] = std::max(widths[size_t(c)], width(columns_[size_t(c)].heading));
    return widths;
}

// ---------------------------------------------------------------------------- font

void ListModel::setFont(const QString& name, int size)
{
    // An empty name is stored as "System", and a size of zero or below as 0. qfont reads these as
    // the application's own family and size.
    fontName_ = name.isEmpty() ? QStringLiteral("System") : name;
    fontSize_ = std::max(0, size);
    presentationChanged();
}

void ListModel::setBold(bool on)
{
    bold_ = on;
    presentationChanged();
}

QFont ListModel::qfont() const
{
    // Without an application object there is no application font to ask for, so a plain QFont is
    // the base.
    QFont f = qGuiApp ? QGuiApplication::font() : QFont();
    if (!isSystemFontName(fontName_)) f.setFamily(fontName_);
    if (fontSize_ > 0) f.setPointSize(fontSize_);
    f.setBold(bold_);
    // Without kerning a text is exactly as wide as the sum of its characters, which is what
    // the quick column fitting measures.
    f.setKerning(false);
    return f;
}

// ---------------------------------------------------------------------------- selection

int ListModel::listIndex() const
{
    // With several rows selected, the lowest one is reported. The count spares the search when
    // nothing is selected.
    if (selCount_ == 0) return -1;
    const auto it = std::find(selected_.begin(), selected_.end(), char(1));
    return it == selected_.end() ? -1 : int(it - selected_.begin());
}

// Clears flags and count only. A caller that gets true, or goes on to select something else, has
// to follow up with selectionPushed and fireChange itself.
bool ListModel::clearSelectionSilently()
{
    if (selCount_ == 0) return false;
    std::fill(selected_.begin(), selected_.end(), char(0));
    selCount_ = 0;
    return true;
}

// Makes r the only selected row. -1 clears the selection, and any other number out of range is
// logged and then clears it too.
void ListModel::setListIndex(int r)
{
    const bool valid = r >= 0 && r < rowCount();
    if (!valid && r != -1)
        warn(QStringLiteral("listIndex %1 out of range").arg(r));
    // Setting the index that is already the sole selection brings up the row again without firing
    // Change.
    if (valid && selCount_ == 1 && selected_[size_t(r)]) {
        showRow(r);
        return;
    }
    if (!valid && selCount_ == 0) return;
    clearSelectionSilently();
    if (valid) {
        selected_[size_t(r)] = 1;
        selCount_ = 1;
    }
    selectionPushed();
    if (valid) showRow(r);
    // The handler runs last, when flags, count and view agree, because it may itself change the
    // list.
    fireChange();
}

bool ListModel::selected(int r) const
{
    return r >= 0 && r < rowCount() && selected_[size_t(r)] != 0;
}

void ListModel::setSelected(int r, bool on)
{
    if (r < 0 || r >= rowCount()) {
        warn(QStringLiteral("setSelected(%1) out of range").arg(r));
        return;
    }
    if ((selected_[size_t(r)] != 0) == on) return;
    // In a single-selection list the previously selected row must be cleared, which setListIndex
    // does along with the signals. Deselecting needs no such detour.
    if (on && !multiSelect_) {
        setListIndex(r);
        return;
    }
    selected_[size_t(r)] = on ? 1 : 0;
    selCount_ += on ? 1 : -1;
    selectionPushed();
    fireChange();
}

void ListModel::setMultiSelect(bool on)
{
    multiSelect_ = on;
    presentationChanged();
    if (!on && selCount_ > 1) {
        // The lowest selected row is the one that stays. It has to be read before the flags are
        // cleared.
        const int first = listIndex();
        clearSelectionSilently();
        selected_[size_t(first)] = 1;
        selCount_ = 1;
        selectionPushed();
        fireChange();
    }
}

void ListModel::fireChange()
{
    if (Change) {
        // The handler runs from a copy, since it may replace or clear Change while it is running,
        // which would destroy the function being executed. The other handlers are called the same
        // way.
        auto handler = Change;
        handler();
    }
}

// ---------------------------------------------------------------------------- sorting

void ListModel::setSortedColumn(int c)
{
    // Only records and shows the column, with -1 for none; the rows move when sort() is called.
    sortedColumn_ = validColumn(c) ? c : -1;
    presentationChanged();
}

int ListModel::columnSortDirection(int c) const
{
    return validColumn(c) ? columns_[size_t(c)].sortDirection : 0;
}

void ListModel::setColumnSortDirection(int c, int direction)
{
    if (!validColumn(c)) {
        warn(QStringLiteral("sort direction of %1 out of range").arg(c));
        return;
    }
    // Reduced to the sign, so that sort() and pressHeader can take 0 as "this column is not
    // sorted".
    columns_[size_t(c)].sortDirection = direction < 0 ? -1 : (direction > 0 ? 1 : 0);
    presentationChanged();
}

// Sorts by the recorded column in that column's own direction and does nothing if either is
// missing. All keys are read before any row moves, so sortKey sees present row numbers throughout.
void ListModel::sort()
{
    const int col = sortedColumn_;
    if (!validColumn(col)) return;
    const int direction = columns_[size_t(col)].sortDirection;
    if (direction == 0) return;
    std::vector<QString> keys;
    keys.reserve(rows_.size());
    const auto key = sortKey;
    for (int r = 0; r < rowCount(); ++r) keys.push_back(key ? key(r, col) : cell(r, col));
    sortByKeys(keys, direction < 0);
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    if (!validColumn(column)) return;
    sortedColumn_ = column;
    columns_[size_t(column)].sortDirection = order == Qt::AscendingOrder ? 1 : -1;
    presentationChanged();
    sort();
}

// A HeaderPressed handler that returns true has dealt with the press, and the list does nothing
// more. Otherwise the column is sorted in the direction set for it, which a press does not flip.
void ListModel::pressHeader(int column)
{
    if (!validColumn(column)) return;
    if (HeaderPressed) {
        auto handler = HeaderPressed;
        if (handler(column)) return;
    }
    // Checked a second time because the handler may have removed columns.
    if (!validColumn(column) || columns_[size_t(column)].sortDirection == 0) return;
    sortedColumn_ = column;
    presentationChanged();
    sort();
}

// keys[r] belongs to row r. The sorted column is left as it is, which is why this does not go
// through permuteRows: sort() has just relied on it.
void ListModel::sortByKeys(const std::vector<QString>& keys, bool descending, const std::function<bool(int, int)>& tieBefore)
{
    const int n = rowCount();
    if (int(keys.size()) != n) {
        warn(QStringLiteral("%1 sort keys for %2 rows").arg(keys.size()).arg(n));
        return;
    }
    // Another ordering: what the kept order remembered no longer holds once rows move.
    if (reorderRows(orderByKeys(keys, descending, tieBefore))) forgetKeptOrder();
}

// Returns the present row numbers in their new order, the form reorderRows takes, and moves
// nothing itself.
std::vector<int> ListModel::orderByKeys(const std::vector<QString>& keys, bool descending,
                                        const std::function<bool(int, int)>& tieBefore) const
{
    const int n = int(keys.size());
    // Keys are folded once, so that each comparison is a plain one; rows equal on the key and
    // not ordered by tieBefore keep their order in both directions.
    std::vector<QString> folded;
    folded.reserve(size_t(n));
    for (const QString& k : keys) folded.push_back(k.toCaseFolded());
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Descending order reverses the comparison of keys only; tieBefore, which is given present row
    // numbers, applies the same way in both directions.
    const auto before = [&](int a, int b) {
        const int c = QString::compare(folded[size_t(a)], folded[size_t(b)]);
        if (c != 0) return descending ? c > 0 : c < 0;
        return tieBefore && tieBefore(a, b);
    };
    // Rows that stand in a few runs in order already (a list sorted before, rows added or
    // changed since) have those runs merged, which costs a pass or two over the rows where a
    // whole sort costs a dozen; rows in no particular order get the whole sort. Both are
    // stable, so both give the same order.
    std::vector<qsizetype> runEnds{0};
    // Each round finds the end of one run, for nine runs at most. The keys B D A C have two,
    // giving runEnds {0, 2, 4}. If the last end found is not n, there were more runs and the whole
    // sort takes over.
    for (auto at = order.begin(); at != order.end() && runEnds.size() <= 9;) {
        at = std::is_sorted_until(at, order.end(), before);
        runEnds.push_back(at - order.begin());
    }
    if (runEnds.back() != n) {
        std::stable_sort(order.begin(), order.end(), before);
    } else {
        while (runEnds.size() > 2) {
            std::vector<qsizetype> merged{0};
            size_t i = 0;
            for (; i + 2 < runEnds.size(); i += 2) {
                std::inplace_merge(order.begin() + runEnds[i], order.begin() + runEnds[i + 1],
                                   order.begin() + runEnds[i + 2], before);
                merged.push_back(runEnds[i + 2]);
            }
            // An odd run at the end has no partner and is carried into the next round: {0, 2, 4,
            // 5} becomes {0, 4, 5} and then {0, 5}.
            if (merged.back() != runEnds.back()) merged.push_back(runEnds.back());
            runEnds = std::move(merged);
        }
    }
    return order;
}

// ordering is the caller's name for the way of sorting. Functions cannot be compared, so a change
// of keyOf or tieBefore has to come with another name, or rows would be placed among others sorted
// by the old rule. When no row is loose, no key is read and nothing moves.
void ListModel::sortKeepingOrder(const QString& ordering, const std::function<QString(int)>& keyOf, bool descending,
                                 const std::function<bool(int, int)>& tieBefore)
{
    const int n = rowCount();
    std::vector<int> loose;
    const bool kept = keptOrder_.size() == size_t(n) && keptDescending_ == descending && keptOrdering_ == ordering;
    if (kept) {
        for (int r = 0; r < n; ++r)
            if (!keptOrder_[size_t(r)]) loose.push_back(r);
    }
    // Searching pays while few rows are to be placed; with many, one pass over every key does
    // better (and so it does at first, with nothing kept).
    if (!kept || loose.size() > size_t(n / 16)) {
        // With 1000 rows up to 62 loose ones are placed by search and 63 bring the full pass.
        // Below 16 rows the limit is 0, so a single loose row is enough for it.
        std::vector<QString> keys;
        keys.reserve(size_t(n));
        for (int r = 0; r < n; ++r) keys.push_back(keyOf(r));
        reorderRows(orderByKeys(keys, descending, tieBefore));
    } else if (!loose.empty()) {
        // The kept rows stand in the order one stable sort gives them, and keep it: rows that
        // one stable sort leaves in their present order when it places neither first stand in
        // order by their present place. Ordering equal rows by that place gives every row one
        // place, so each loose row is put in front of the first kept row that comes after it;
        // the result is the order of one stable sort of the whole list. Keys are read, and
        // folded, only for the rows compared.
        std::unordered_map<int, QString> folded;
        // Hands out references into the map while a second lookup may still add an entry. That
        // works because an unordered_map keeps references to its elements valid when it grows.
        const auto key = [&](int r) -> const QString& {
            auto at = folded.find(r);
            if (at == folded.end()) at = folded.emplace(r, keyOf(r).toCaseFolded()).first;
            return at->second;
        };
        const auto before = [&](int a, int b) {
            const int c = QString::compare(key(a), key(b));
            if (c != 0) return descending ? c > 0 : c < 0;
            return tieBefore && tieBefore(a, b);
        };
        const auto precedes = [&](int a, int b) {
            if (before(a, b)) return true;
            if (before(b, a)) return false;
            return a < b;
        };
        std::sort(loose.begin(), loose.end(), precedes);
        std::vector<int> keptRows;
        keptRows.reserve(size_t(n) - loose.size());
        for (int r = 0; r < n; ++r)
            if (keptOrder_[size_t(r)]) keptRows.push_back(r);
        std::vector<int> order;
        order.reserve(size_t(n));
        auto from = keptRows.begin();
        for (const int r : loose) {
            // The loose rows are sorted, so each search starts where the last one ended. Shown on
            // four rows with keys A D C E and row 1 loose: D goes in front of E, which gives the
            // order 0 2 1 3.
            const auto at = std::lower_bound(from, keptRows.end(), r, precedes);
            order.insert(order.end(), from, at);
            order.push_back(r);
            from = at;
        }
        order.insert(order.end(), from, keptRows.end());
        reorderRows(order);
    }
    // All rows are now in their place, whichever way was taken, so each is flagged as kept until
    // its data changes.
    keptOrder_.assign(size_t(n), 1);
    keptOrdering_ = ordering;
    keptDescending_ = descending;
}

// Turns a number into text that sorts as the number does, for use as a sort key. 1 gives
// bff0000000000000 and -1 gives 400fffffffffffff, so -1 comes first. "g" follows the hex digits,
// so in descending order it comes before the numbers.
QString ListModel::numberSortKey(double v)
{
    if (std::isnan(v)) return QStringLiteral("g");  // after every number
    if (v == 0) v = 0;  // -0 sorts as 0
    // The bits of a double, with the sign bit flipped for positives and all bits flipped for
    // negatives, order as unsigned integers exactly as the numbers do.
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
    // The fixed width with leading zeros makes comparing the texts the same as comparing the
    // values, and lower-case digits pass case folding unchanged.
    return QStringLiteral("%1").arg(bits, 16, 16, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------- misc

void ListModel::setShowTags(bool on)
{
    if (showTags_ == on) return;
    showTags_ = on;
    if (!rows_.empty() && columnCount_ > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount_ - 1),
                         {Qt::DisplayRole});
}

void ListModel::setDragReorder(bool on)
{
    dragReorder_ = on;
    presentationChanged();
}

void ListModel::setDragEnabled(bool on)
{
    dragEnabled_ = on;
    presentationChanged();
}

void ListModel::editCell(int r, int c)
{
    (void)r;
    (void)c;
}

void ListModel::fireOpen()
{
    if (Open) {
        auto handler = Open;
        handler();
    }
}

// ---------------------------------------------------------------------------- model API

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !validCell(index.row(), index.column())) return QVariant();
    const Cell& cell = rows_[size_t(index.row())][size_t(index.column())];
    const Column& col = columns_[size_t(index.column())];
    switch (role) {
    // While tags are shown the display text comes from the tag, but the edit role still gives the
    // cell's own text.
    case Qt::DisplayRole: return showTags_ ? tagText(cell.tag) : cell.text;
    case Qt::EditRole: return cell.text;
    case Qt::ForegroundRole:
        if (CellTextColor) {
            const QColor c = CellTextColor(index.row(), index.column());
            // An invalid colour from the handler means no colour of its own, and the view uses its
            // default.
            if (c.isValid()) return c;
        }
        return QVariant();
    case Qt::CheckStateRole:
        // Qt draws a check box for any check state, even an unchecked one, so columns of other
        // types must return an empty variant.
        if (col.type == ColumnType::CheckBox) return int(cell.checked ? Qt::Checked : Qt::Unchecked);
        return QVariant();
    case Qt::FontRole:
        // Cells that are not bold return nothing, which leaves the font to the view.
        if (!cell.bold) return QVariant();
        {
            QFont f = qfont();
            f.setBold(true);
            return f;
        }
    case Qt::TextAlignmentRole:
        switch (col.align) {
        case Align::Default: return QVariant();
        case Align::Left: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Align::Center: return int(Qt::AlignHCenter | Qt::AlignVCenter);
        case Align::Right:
        case Align::Decimal: return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return QVariant();
    default: return QVariant();
    }
}

// The way in for edits made through a view, and the place where CellTextChange and CellAction are
// called. A value equal to the present one returns true, as it is accepted, but raises no signal
// and calls no handler.
bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !validCell(index.row(), index.column())) return false;
    const int r = index.row();
    const int c = index.column();
    Cell& cell = rows_[size_t(r)][size_t(c)];
    if (role == Qt::EditRole || role == Qt::DisplayRole) {
        const QString text = value.toString();
        if (cell.text == text) return true;
        cell.text = text;
        if (size_t(r) < keptOrder_.size()) keptOrder_[size_t(r)] = 0;
        // The cell reference is not used from here on, as a slot or handler may change the rows it
        // points into. The new value is already stored, so the handler reads it from the list.
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        if (CellTextChange) {
            auto handler = CellTextChange;
            handler(r, c);
        }
        return true;
    }
    if (role == Qt::CheckStateRole) {
        if (columns_[size_t(c)].type != ColumnType::CheckBox) return false;
        // A partially checked state counts as not checked.
        const bool on = value.toInt() == int(Qt::Checked);
        if (cell.checked == on) return true;
        cell.checked = on;
        if (size_t(r) < keptOrder_.size()) keptOrder_[size_t(r)] = 0;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        if (CellAction) {
            auto handler = CellAction;
            handler(r, c);
        }
        return true;
    }
    return false;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal) {
        if (!validColumn(section)) return QVariant();
        return columns_[size_t(section)].heading;
    }
    if (section < 0 || section >= rowCount()) return QVariant();
    // Row headers count from 1, so row 0 shows 1.
    return section + 1;
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !validCell(index.row(), index.column())) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // While tags are shown no cell can be edited or checked, as the text on view is not the cell's
    // text.
    if (!showTags_) {
        const ColumnType t = columns_[size_t(index.column())].type;
        // forcedEdit_ opens one single cell for editing in a column whose type does not allow it.
        if (t == ColumnType::Editable || (forcedEdit_.isValid() && forcedEdit_ == index))
            f |= Qt::ItemIsEditable;
        if (t == ColumnType::CheckBox) f |= Qt::ItemIsUserCheckable;
    }
    if (dragReorder_ || dragEnabled_) f |= Qt::ItemIsDragEnabled;
    return f;
}
