/*
 * Couples the list's data to an optional table view. Settings such as bounds, visibility, tool tip
 * and hidden columns are stored in the list and copied to the view when there is one; attachTo
 * replays them, so they may be set before or after it. Selection runs both ways: selectionPushed
 * writes the model's row flags into the view, viewSelectionChanged reads the user's changes back,
 * and pushing_ keeps the first from being taken for the second. Editing goes through the view's
 * delegate, whose state decides whether an editor can open now or must wait. A registry of the
 * living lists by drag id serves drops and commitEveryOpenCell.
 */
#include "platform/ListBox.h"

#include "platform/ListView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>
#include <algorithm>
#include <unordered_map>

namespace {

// Built on first use, so a list constructed during static initialisation already finds it. It has
// no lock.
std::unordered_map<quint64, ListBox*>& dragRegistry()
{
    static std::unordered_map<quint64, ListBox*> registry;
    return registry;
}

}  // namespace

// ============================================================================ ListBox

ListBox::ListBox(QWidget* parent, const QString& name) : ListModel(nullptr)
{
    // Ids count up from 1 and are not handed out again, so the id of a list that has gone finds
    // nothing instead of a newer list.
    static quint64 nextId = 0;
    dragId_ = ++nextId;
    dragRegistry()[dragId_] = this;
    setName(name);
    if (parent) attachTo(parent);
}

ListBox::~ListBox()
{
    // Unregistered first, so that neither fromDragId nor commitEveryOpenCell can reach a list that
    // is half destroyed.
    dragRegistry().erase(dragId_);
    if (view_) {
        // The list may go while one of its view's handlers is on the stack (a handler that
        // closes the window): the view is cut loose at once and deleted when it is safe.
        ListView* v = view_.data();
        v->detach();
        v->hide();
        v->deleteLater();
    }
}

ListBox* ListBox::fromDragId(quint64 id)
{
    const auto it = dragRegistry().find(id);
    return it == dragRegistry().end() ? nullptr : it->second;
}

void ListBox::attachTo(QWidget* parent)
{
    // A list keeps its first view: a second call does nothing, even with another parent.
    if (view_ || !parent) return;
    view_ = new ListView(this, parent);
    view_->setObjectName(name());
    // Bounds never set, or without width or height, are not valid, and the view then keeps the
    // geometry it was created with.
    if (bounds_.isValid()) view_->setGeometry(bounds_);
    view_->setEnabled(enabled_);
    // Needed even for the default of true: a child widget added to a window already on screen
    // stays hidden until it is shown.
    view_->setVisible(visible_);
    if (!toolTip_.isEmpty()) view_->setToolTip(toolTip_);
    setScrollBars(horizontalScrollBar_, verticalScrollBar_);
    for (int c : hiddenColumns_) view_->setColumnHidden(c, true);
    presentationChanged();
    selectionPushed();
}

QTableView* ListBox::view() const
{
    return view_.data();
}

QTableView* ListViewForTests(const ListBox& list)
{
    return list.view();
}

// A list without a view gives a stop with a null widget, which SetTabOrder passes over.
TabStop::TabStop(const ListBox& list) : widget(list.view()) {}

// Only stops with a widget become the predecessor, so A, a list without a view, C links A directly
// to C.
void SetTabOrder(std::initializer_list<TabStop> stops)
{
    QWidget* before = nullptr;
    for (const TabStop& stop : stops) {
        if (!stop.widget) continue;
        if (before) QWidget::setTabOrder(before, stop.widget);
        before = stop.widget;
    }
}

int ListBox::rowHeight() const
{
    // A font 16 pixels high gives rows of 20.
    return rowHeight_ > 0 ? rowHeight_ : QFontMetrics(qfont()).height() + 4;
}

void ListBox::setRowHeight(int pixels)
{
    // Zero or a negative height brings back the height taken from the font.
    rowHeight_ = std::max(0, pixels);
    presentationChanged();
}

bool ListBox::columnHidden(int c) const
{
    return std::find(hiddenColumns_.begin(), hiddenColumns_.end(), c) != hiddenColumns_.end();
}

// The column is remembered even without a view or beyond the present column count, and at most
// once, so one erase is enough to show it again.
void ListBox::setColumnHidden(int c, bool hidden)
{
    if (c < 0) return;
    const auto it = std::find(hiddenColumns_.begin(), hiddenColumns_.end(), c);
    if (hidden && it == hiddenColumns_.end()) hiddenColumns_.push_back(c);
    if (!hidden && it != hiddenColumns_.end()) hiddenColumns_.erase(it);
    if (view_) view_->setColumnHidden(c, hidden);
}

void ListBox::setToolTip(const QString& text)
{
    toolTip_ = text;
    if (view_) view_->setToolTip(text);
}

void ListBox::setScrollBars(bool horizontal, bool vertical)
{
    horizontalScrollBar_ = horizontal;
    verticalScrollBar_ = vertical;
    if (!view_) return;
    view_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ListBox::setFocus()
{
    if (view_) view_->setFocus(Qt::OtherFocusReason);
}

void ListBox::setKeyCell(int r, int c)
{
    if (!view_ || !view_->selectionModel() || r < 0 || r >= rowCount() || c < 0 || c >= columnCount()) return;
    view_->selectionModel()->setCurrentIndex(index(r, c), QItemSelectionModel::NoUpdate);
}

bool ListBox::hasFocus() const
{
    if (!view_) return false;
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == view_.data() || view_->isAncestorOf(focus));
}

bool ListBox::editing() const
{
    return view_ && view_->delegate_->editor_;
}

QString ListBox::committedCell(int r, int c) const
{
    const ListDelegate* d = view_ ? view_->delegate_ : nullptr;
    if (d && d->editor_ && !d->committing_ && d->editIndex_.isValid() && d->editIndex_.row() == r &&
        d->editIndex_.column() == c)
        return d->original_;
    return cell(r, c);
}

void ListBox::resumeEditing(int r, int c, int cursor)
{
    // isVisible() is also false while a window around the view is hidden.
    if (!view_ || !view_->isVisible()) return;
    editCell(r, c);
    QLineEdit* editor = view_->delegate_->editor_;
    // There may be no editor yet: editCell can refuse the cell or put the opening off, and then
    // the cursor is not placed.
    if (!editor) return;
    editor->deselect();
    editor->setCursorPosition(cursor < 0 ? int(editor->text().size()) : cursor);
}

void ListBox::commitEdit()
{
    if (view_) view_->delegate_->commitAndClose();
}

void ListBox::commitEveryOpenCell()
{
    // A commit's handlers may close windows (and their lists) or open another cell: the lists
    // open now are gathered first, and each is looked at again as its turn comes.
    std::vector<QPointer<ListBox>> open;
    for (const auto& entry : dragRegistry())
        if (entry.second->editing()) open.emplace_back(entry.second);
    for (const QPointer<ListBox>& list : open)
        if (list && list->editing()) list->commitEdit();
}

int ListBox::keyRow() const
{
    const int selectedRow = listIndex();
    if (selectedRow >= 0 || !view_) return selectedRow;
    const QModelIndex current = view_->currentIndex();
    return current.isValid() && current.row() < rowCount() ? current.row() : -1;
}

int ListBox::keyColumn() const
{
    if (!view_) return -1;
    const QModelIndex current = view_->currentIndex();
    return current.isValid() && current.row() < rowCount() ? current.column() : -1;
}

void ListBox::setBounds(int left, int top, int width, int height)
{
    bounds_ = QRect(left, top, width, height);
    if (view_) view_->setGeometry(bounds_);
    // Pixel widths do not depend on the list's width; only percentages and shares have to be
    // worked out again.
    if (hasRelativeWidths()) applyWidths();
}

void ListBox::setScrollPosition(int r)
{
    if (!view_ || columnCount_ <= 0 || r < 0 || r >= rowCount()) return;
    view_->scrollTo(index(r, 0), QAbstractItemView::PositionAtTop);
}

int ListBox::scrollPosition() const
{
    if (!view_) return 0;
    // rowAt gives -1 when no row lies at the top, as in an empty list; that is reported as 0.
    return std::max(0, view_->rowAt(0));
}

void ListBox::setVisible(bool on)
{
    visible_ = on;
    if (view_) view_->setVisible(on);
}

void ListBox::setEnabled(bool on)
{
    enabled_ = on;
    if (view_) view_->setEnabled(on);
}

// On screen the viewport is measured, which leaves out the frame and a scroll bar that takes up
// room. Before that its layout may not be settled, so the frame is taken off the view's width: 200
// with a frame of 1 gives 198. Without a view the bounds count.
int ListBox::availableWidth() const
{
    if (view_) {
        if (view_->isVisible()) return view_->viewport()->width();
        return std::max(0, view_->width() - 2 * view_->frameWidth());
    }
    return std::max(0, bounds_.width());
}

bool ListBox::hasRelativeWidths() const
{
    if (int(widthSpecs_.size()) < columnCount_) return true;  // missing entries share
    for (int c = 0; c < columnCount_; ++c) {
        const WidthKind k = widthSpecs_[size_t(c)].kind;
        if (k == WidthKind::Percent || k == WidthKind::Share) return true;
    }
    return false;
}

void ListBox::applyWidths()
{
    if (!view_ || applyingWidths_) return;
    // Resizing a section emits signals at once; a nested call that comes back here returns instead
    // of starting over half-way.
    applyingWidths_ = true;
    const std::vector<int> widths = resolvedWidths();
    QHeaderView* header = view_->horizontalHeader();
    // The header and the model may differ in their number of columns, so only those both have are
    // touched.
    const int n = std::min(int(widths.size()), header->count());
    for (int c = 0; c < n; ++c)
        if (header->sectionSize(c) != widths[size_t(c)]) header->resizeSection(c, widths[size_t(c)]);
    applyingWidths_ = false;
}

// Brings the whole look of the view in line with the model. It can be called after any change:
// font and row height are compared first, so that equal values cause no new layout.
void ListBox::presentationChanged()
{
    if (!view_) return;
    ListView* v = view_.data();
    v->horizontalHeader()->setVisible(hasHeading());
    const QFont font = qfont();
    if (v->font() != font) v->setFont(font);
    const int height = rowHeight();
    QHeaderView* rows = v->verticalHeader();
    if (rows->defaultSectionSize() != height) {
        // The minimum never exceeds the row height: rows of 20 get a minimum of 8, rows of 6 a
        // minimum of 6.
        rows->setMinimumSectionSize(std::min(height, 8));
        rows->setDefaultSectionSize(height);
    }
    v->setSelectionMode(multiSelect() ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
    QHeaderView* header = v->horizontalHeader();
    const int sc = sortedColumn();
    const int dir = columnSortDirection(sc);
    if (sc >= 0 && dir != 0) {
        header->setSortIndicatorShown(true);
        header->setSortIndicator(sc, dir < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        header->setSortIndicatorShown(false);
    }
    applyWidths();
}

void ListBox::selectionPushed()
{
    if (!view_) return;
    QItemSelectionModel* sm = view_->selectionModel();
    if (!sm) return;
    // Nothing is selected on either side, so there is nothing to carry over.
    if (selCount_ == 0 && !sm->hasSelection()) return;
    QItemSelection selection;
    if (columnCount_ > 0) {
        const int n = rowCount();
        for (int r = 0; r < n; ++r) {
            if (!selected_[size_t(r)]) continue;
            // Neighbouring selected rows become one range: flags 1, 1, 0, 1 give rows 0 to 1 and
            // row 3. This keeps the selection small when many rows are selected.
            int end = r;
            while (end + 1 < n && selected_[size_t(end + 1)]) ++end;
            selection.select(index(r, 0), index(end, columnCount_ - 1));
            r = end;
        }
    }
    // The selection model emits its signals during these calls; the flag makes
    // viewSelectionChanged ignore them.
    pushing_ = true;
    sm->select(selection, QItemSelectionModel::ClearAndSelect);
    const int first = listIndex();
    if (first >= 0 && columnCount_ > 0) {
        // The keyboard's cell moves only when it is not on a selected row, and it keeps its
        // column: from (5, 2), with row 3 the first selected, it goes to (3, 2).
        const QModelIndex current = sm->currentIndex();
        if (!current.isValid() || !selected(current.row()))
            sm->setCurrentIndex(index(first, current.isValid() ? current.column() : 0),
                                QItemSelectionModel::NoUpdate);
    }
    pushing_ = false;
}

void ListBox::showRow(int r)
{
    if (view_ && columnCount_ > 0 && r >= 0 && r < rowCount()) view_->scrollTo(index(r, 0));
}

void ListBox::viewSelectionChanged(const QItemSelection& selectedNow,
                                   const QItemSelection& deselectedNow)
{
    // Changes made by selectionPushed, or by the view itself while rows are inserted, removed or
    // moved, are not the user's.
    if (pushing_ || structural_ > 0 || !view_) return;
    QItemSelectionModel* sm = view_->selectionModel();
    bool changed = false;
    const int n = rowCount();
    // The ranges only say which rows to look at; the state is read from the selection model. A row
    // already in agreement is skipped, so one that turns up in several ranges changes selCount_
    // once.
    auto visit = [&](const QItemSelection& s) {
        for (const QItemSelectionRange& range : s) {
            if (!range.isValid()) continue;
            for (int r = std::max(0, range.top()); r <= range.bottom() && r < n; ++r) {
                const bool on = sm->rowIntersectsSelection(r, QModelIndex());
                if ((selected_[size_t(r)] != 0) == on) continue;
                selected_[size_t(r)] = on ? 1 : 0;
                selCount_ += on ? 1 : -1;
                changed = true;
            }
        }
    };
    visit(selectedNow);
    visit(deselectedNow);
    // Fired once, after both passes, so that a handler sees the finished selection.
    if (changed) fireChange();
}

void ListBox::headerClicked(int c)
{
    if (!validColumn(c)) return;
    // A second click on the sorted column turns its direction round.
    const int dir = columnSortDirection(c);
    // Turned before pressHeader, which sorts in the direction stored here: 1 becomes -1 and the
    // next click makes it 1 again. A column with direction 0 stays unsorted.
    if (dir != 0 && c == sortedColumn()) columns_[size_t(c)].sortDirection = -dir;
    pressHeader(c);
    presentationChanged();
}

void ListBox::editCell(int r, int c)
{
    if (!view_ || !validCell(r, c)) return;
    ListDelegate* d = view_->delegate_;
    if (d->committing_ || d->closingTheEditor()) {
        // Asked from a handler of the commit of the present editor, or while the view closes it
        // (the list given the keys back on the way): open the next one when that is over, so that
        // the cell left is done with before the next one begins.
        QTimer::singleShot(0, this, [this, r, c] { editCell(r, c); });
        return;
    }
    d->commitAndClose();
    // The commit just made runs handlers that may have removed the row or the column, so the cell
    // is checked again.
    if (!validCell(r, c) || !view_) return;
    const QModelIndex idx = index(r, c);
    if (columnType(c) != ColumnType::Editable || showTags()) {
        if (showTags()) return;
        forcedEdit_ = idx;
    }
    view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    view_->scrollTo(idx);
    view_->edit(idx);
    // No editor opened, so the cell must not stay marked as an exception to its column's type.
    if (!d->editor_) forcedEdit_ = QPersistentModelIndex();
}

bool ListBox::dropRowsFrom(ListBox& source, const std::vector<int>& rows, int toRow)
{
    std::vector<int> valid;
    for (int r : rows)
        if (r >= 0 && r < source.rowCount()) valid.push_back(r);
    if (valid.empty()) return false;
    // A target past the end means the end: 12 in a list of 5 rows becomes 5.
    toRow = std::clamp(toRow, 0, rowCount());
    if (&source == this) {
        if (!dragReorder()) return false;
        moveRowsTo(valid, toRow);
        return true;
    }
    if (DropRows) {
        // The handler is copied because it may assign DropRows anew while it runs, which would
        // destroy the function being executed.
        auto handler = DropRows;
        return handler(&source, valid, toRow);
    }
    if (DropObject) {
        // The texts are handed over in the source's row order, whatever order the rows came in: 4,
        // 1 becomes 1, 4.
        std::sort(valid.begin(), valid.end());
        auto handler = DropObject;
        handler(ListRowTexts(source, valid), toRow);
        // DropObject returns nothing, so the drop counts as taken once it has been called.
        return true;
    }
    return false;
}
