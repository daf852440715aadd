#include "platform/ListView.h"

#include "platform/Keys.h"
#include "platform/PasteCheck.h"
#include "platform/RunHold.h"
#include "platform/Window.h"
#include "platform/WindowHost.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>
#include <utility>

QStringList ListRowTexts(const ListModel& list, const std::vector<int>& rows)
{
    QStringList lines;
    for (int r : rows) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c) cells << list.cell(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

namespace {

bool decodeRows(const QMimeData* mime, quint64* id, std::vector<int>* rows)
{
    const QString payload = QString::fromLatin1(mime->data(kListRowsMime));
    const int colon = payload.indexOf(QLatin1Char(':'));
    if (colon < 0) return false;
    bool ok = false;
    *id = payload.left(colon).toULongLong(&ok);
    if (!ok) return false;
    rows->clear();
    const QStringList parts = payload.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        const int r = p.toInt(&ok);
        if (ok) rows->push_back(r);
    }
    return true;
}

}  // namespace

// ============================================================================ the delegate

QWidget* ListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    (void)option;
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (owner_) edit->setFont(owner_->qfont());
    editor_ = edit;
    editIndex_ = index;
    original_ = index.data(Qt::EditRole).toString();
    // Every keystroke goes into the cell at once, so that CellTextChange handlers read
    // the text being typed.
    QPointer<ListBox> owner(owner_);
    const QPersistentModelIndex cellIndex(index);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [owner, cellIndex](const QString& t) {
        // Under a run that reads the list, the text waits in the editor for the commit; while a
        // reader of committed text is shown the cell's text from before the editing, the typing
        // waits in the editor until that reader is done.
        if (owner && owner->readByRuns() && RunHold::active()) return;
        if (owner && owner->view_ && owner->view_->delegate_->showsTheCommittedText()) return;
        if (owner && cellIndex.isValid()) owner->setData(cellIndex, t, Qt::EditRole);
    });
    // Text pasted into the cell goes through the cell's key handler as typed text does.
    CheckPastedText(*edit, [owner, cellIndex](int key, const QString&) {
        if (!owner || !cellIndex.isValid() || !owner->CellKeyDown) return false;
        auto handler = owner->CellKeyDown;
        return handler(cellIndex.row(), cellIndex.column(), key);
    });
    if (owner_ && owner_->CellGotFocus) {
        auto handler = owner_->CellGotFocus;
        handler(index.row(), index.column());
    }
    return edit;
}

void ListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        const QString t = index.data(Qt::EditRole).toString();
        // While a reader of committed text stands, the open cell shows it the text it had before
        // its editing; the typing is in the editor alone. Whatever repaints the cell meanwhile (a
        // colour, a tag, the whole list drawn again) hands the view that text: it never goes into
        // the editor. Only a text the reader's own work wrote there does, and replaces the typing.
        if (committedShown_ && edit == editor_ && index == editIndex_) {
            if (t == original_) return;
            committedShown_ = false;
        }
        // The cell follows the editor while typing; setting the same text again would
        // move the cursor to the end.
        if (edit->text() != t) edit->setText(t);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const
{
    auto* self = const_cast<ListDelegate*>(this);
    const int r = index.row();
    const int c = index.column();
    self->committing_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
    if (owner_ && owner_->CellAction) {
        auto handler = owner_->CellAction;
        handler(r, c);
    }
    self->committing_ = false;
}

void ListDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (editor == editor_) {
        editor_ = nullptr;
        editIndex_ = QPersistentModelIndex();
        const_cast<ListDelegate*>(this)->away_ = false;
        committedShown_ = false;
    }
    if (owner_ && owner_->forcedEdit_ == index) owner_->forcedEdit_ = QPersistentModelIndex();
    QStyledItemDelegate::destroyEditor(editor, index);
    if (owner_ && owner_->CellLostFocus && index.isValid()) {
        auto handler = owner_->CellLostFocus;
        handler(index.row(), index.column());
    }
}

bool ListDelegate::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == editor_ && !opening_ &&
        (ev->type() == QEvent::KeyPress || ev->type() == QEvent::ShortcutOverride ||
         ev->type() == QEvent::FocusIn || ev->type() == QEvent::FocusOut) &&
        letGoOfAnEditorTheViewLost()) {
        // A key meant for the lost editor goes to the list instead.
        if (ev->type() == QEvent::KeyPress && parent()) QApplication::sendEvent(parent(), ev);
        return ev->type() == QEvent::KeyPress || ev->type() == QEvent::ShortcutOverride;
    }
    if (ev->type() == QEvent::KeyPress && owner_ && obj == editor_ && editIndex_.isValid()) {
        if (static_cast<QKeyEvent*>(ev)->matches(QKeySequence::Paste)) {
            // A paste is judged by the text it brings, character by character (platform/PasteCheck).
            PasteChecked(*editor_);
            return true;
        }
        const int code = KeyCode(*static_cast<QKeyEvent*>(ev));
        if (code != 0 && owner_->CellKeyDown) {
            QPointer<QObject> editor(obj);
            QPointer<ListDelegate> self(this);
            bool consumed = false;
            {
                auto handler = owner_->CellKeyDown;
                consumed = handler(editIndex_.row(), editIndex_.column(), code);
            }
            // The handler may have moved the editing elsewhere or closed the window.
            if (!self || !editor || consumed || obj != editor_ || !owner_) return true;
        }
        // A letter with Alt that opened nothing (the menus are out of reach of a modal form) is
        // no typing: the cell's own check judges typed characters only.
        if (RefuseCommandCharacter(*static_cast<QKeyEvent*>(ev))) return true;
        // Return ends the editing here; a Tab pressed next goes on from this cell.
        if (code == Key::Return || code == Key::Enter) returnedFrom_ = editIndex_;
        if (code == Key::Escape && editIndex_.isValid()) {
            // Escape gives the cell back the text it had when editing began.
            owner_->setData(editIndex_, original_, Qt::EditRole);
        }
        if (code == Key::Tab) {
            // A list without a Tab rule of its own does not keep the keyboard: the edit is
            // committed and the focus goes on to the next control.
            const auto* key = static_cast<QKeyEvent*>(ev);
            const bool back =
                key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
            QPointer<QTableView> view = dynamic_cast<ListView*>(parent());
            commitAndClose();
            if (view) static_cast<ListView*>(view.data())->passFocus(!back);
            return true;
        }
    }
    if (ev->type() == QEvent::FocusOut && obj == editor_ && editIndex_.isValid() &&
        static_cast<QFocusEvent*>(ev)->reason() == Qt::MenuBarFocusReason) {
        // The menu bar holds the keyboard while the menus are gone through by keys (Alt+E) and
        // gives it back to the cell when a command is chosen or the menus are left: the cell
        // stays open, its text selected as it was, so that Edit > Paste and its neighbours act
        // on it as they do when the menu is opened with the mouse.
        return true;
    }
    if (ev->type() == QEvent::FocusOut && obj == editor_ && editIndex_.isValid() && !committing_ &&
        (std::exchange(keepOpen_, false) || windowLeavesTheFront(*static_cast<QFocusEvent*>(ev)))) {
        // Qt ends the editing whenever the editor loses the keys. The organiser never left the
        // cell: its window left the front, and the typing goes on there when the window is back,
        // so the cell stays open, neither committed nor checked. (Not when a box comes up from
        // the commit of the cell: the organiser ended that editing.) The editor itself hears of
        // the focus going (its caret stops blinking, and it drops its selection, which is noted
        // here and given back).
        away_ = true;
        awayCursor_ = editor_->cursorPosition();
        awaySelectionStart_ = editor_->selectionStart();
        awaySelectionLength_ = int(editor_->selectedText().size());
        return false;
    }
    if (ev->type() == QEvent::FocusIn && obj == editor_ && away_) {
        // Back before the editor's own handling, which selects the whole text only where nothing
        // is selected.
        takeTheKeysBack();
        return false;
    }
    return QStyledItemDelegate::eventFilter(obj, ev);
}

namespace {
// Whether a control of a list (its cell's editor, the list itself) loses the keys because its
// window leaves the front, not because the organiser went on to another control of the window.
bool windowLeavesTheFront(const QWidget* control, const QFocusEvent& e)
{
    // A box, a window of its own or another program has the activation.
    if (e.reason() == Qt::ActiveWindowFocusReason) return true;
    const Window* window = nullptr;
    for (QWidget* w = control ? control->parentWidget() : nullptr; w && !window; w = w->parentWidget())
        window = qobject_cast<Window*>(w);
    if (!window) return false;
    // Hidden (its close box) or minimised: Qt hands the keys to its next control on the way.
    if (!window->isVisible() || window->isMinimised()) return true;
    // Another window was activated (its focus cleared, or taken by a click on the other one).
    const QWidget* to = QApplication::focusWidget();
    if (!to || !window->isAncestorOf(to)) return true;
    // Within the window while it changes state or leaves the front (the area restores the
    // maximised window it leaves, and the focus went on to its next button).
    return !WindowHost::keysSettledFor(window);
}
} // namespace

bool ListDelegate::windowLeavesTheFront(const QFocusEvent& e) const { return ::windowLeavesTheFront(editor_, e); }

void ListDelegate::takeTheKeysBack()
{
    if (!away_) return;
    away_ = false;
    if (!editor_) return;
    if (awaySelectionLength_ > 0 && awaySelectionStart_ >= 0) {
        // Selected from right to left, the caret stands at the selection's start.
        if (awayCursor_ == awaySelectionStart_)
            editor_->setSelection(awaySelectionStart_ + awaySelectionLength_, -awaySelectionLength_);
        else
            editor_->setSelection(awaySelectionStart_, awaySelectionLength_);
    } else {
        editor_->deselect();
        editor_->setCursorPosition(awayCursor_);
    }
}

bool ListDelegate::viewKnowsTheEditor() const
{
    // The editor the view is closing is still its own: it gives the keys back to the list first
    // and then hands the editor to destroyEditor, where the list's handler of the cell it leaves
    // runs. Let go of on the way, it was destroyed before the view could hand it over, and that
    // handler (the roster's check of a typed ID) never ran.
    if (closingTheEditor()) return true;
    const auto* view = qobject_cast<const QAbstractItemView*>(parent());
    return editor_ && view && editIndex_.isValid() && view->indexWidget(editIndex_) == editor_;
}

bool ListDelegate::letGoOfAnEditorTheViewLost()
{
    // The view may let go of an open cell's editor without closing it through the delegate: a
    // column taken away under it while the list is not shown, an editor opened by a handler while
    // the view forgets every editor of a list rebuilt, a row or the whole list gone under it. Held
    // on to, such an editor takes the keys the organiser types and gives them to no cell, and
    // every commit of it goes to a view that no longer knows it. It is let go here, and the keys
    // go to the list.
    if (!editor_ || opening_ || viewKnowsTheEditor()) return false;
    QLineEdit* lost = editor_;
    const bool hadFocus = lost->hasFocus();
    editor_ = nullptr;
    editIndex_ = QPersistentModelIndex();
    away_ = false;
    committedShown_ = false;
    lost->removeEventFilter(this);
    lost->hide();
    lost->deleteLater();
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    if (hadFocus && view && view->isVisible()) view->setFocus(Qt::OtherFocusReason);
    return true;
}

void ListDelegate::commitAndClose()
{
    // Committed already by the view, which is closing it.
    if (closingTheEditor()) return;
    if (letGoOfAnEditorTheViewLost()) return;
    QWidget* open = editor_;
    if (!open) return;
    emit commitData(open);
    if (editor_ == open) emit closeEditor(open, QAbstractItemDelegate::NoHint);
}

void ListDelegate::keepOpenThroughThePageChange()
{
    if (!editor_ || !editor_->hasFocus() || closingTheEditor()) return;
    keepOpen_ = true;
}

void ListDelegate::commitTheCellThePageLeft()
{
    if (!away_ || !editor_) return;
    away_ = false;
    commitAndClose();
}

void ListDelegate::showRunsTheCommittedText()
{
    letGoOfAnEditorTheViewLost();
    // Every list, not only those the runs read: whatever reads committed text (a save, a backup,
    // a text file, a printout, a message) writes out what the list's checks have let in, never
    // a text typed half-way that they may still refuse. Inside its own commit the cell holds
    // the text being committed: that is what its handlers and what they set off read.
    if (!owner_ || !editor_ || !editIndex_.isValid() || committing_) return;
    if (committedShown_ || editIndex_.data(Qt::EditRole).toString() == original_) return;
    committedShown_ = true;
    owner_->setData(editIndex_, original_, Qt::EditRole);
}

void ListDelegate::typingBackIntoTheCell()
{
    // Nothing shown in its place, or a cell that the run itself rewrote: it shows what it wrote,
    // in the editor too (see setEditorData).
    if (!committedShown_) return;
    committedShown_ = false;
    if (letGoOfAnEditorTheViewLost() || !owner_ || !editor_ || !editIndex_.isValid()) return;
    if (editIndex_.data(Qt::EditRole).toString() != original_) return;
    owner_->setData(editIndex_, editor_->text(), Qt::EditRole);
}

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (owner_ && owner_->CellBackgroundPaint) {
        auto handler = owner_->CellBackgroundPaint;
        painter->save();
        painter->setClipRect(opt.rect);
        const bool painted = handler(*painter, index.row(), index.column(), opt.rect);
        painter->restore();
        if (painted) {
            opt.backgroundBrush = Qt::NoBrush;
            opt.state &= ~QStyle::State(QStyle::State_Selected);
        }
    }
    if (!owner_ || owner_->columnAlignment(index.column()) != Align::Decimal) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // Decimal alignment: the point (or the end of a number without one) stands at the
    // column's offset in from the right edge.
    const QString text = opt.text;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty()) return;
    const QFontMetrics fm(opt.font);
    const int point = text.indexOf(QLatin1Char('.'));
    const QString whole = point >= 0 ? text.left(point) : text;
    const int anchor = opt.rect.right() - owner_->columnAlignmentOffset(index.column());
    const int x = anchor - fm.horizontalAdvance(whole);
    const QPalette::ColorGroup group =
        opt.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, opt.state.testFlag(QStyle::State_Selected)
                                                 ? QPalette::HighlightedText
                                                 : QPalette::Text));
    painter->drawText(QRect(x, opt.rect.top(), fm.horizontalAdvance(text) + 2,
                            opt.rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

bool ListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (event && view && index.isValid() && event->type() == QEvent::ToolTip) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = view;
        QStyle* style = widget->style();
        // The room the style gives the text, less its margins on both sides: what the cell
        // is elided to when it is painted.
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QString text = opt.text;
        if (!text.isEmpty() && opt.fontMetrics.horizontalAdvance(text) > textRect.width() - 2 * margin) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), view->visualRect(index));
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ============================================================================ the view

ListView::ListView(ListBox* owner, QWidget* parent) : QTableView(parent), owner_(owner)
{
    delegate_ = new ListDelegate(owner);
    delegate_->setParent(this);
    setItemDelegate(delegate_);
    setModel(owner);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One editing rule for every list: a double-click or F2 opens an editable cell, and a
    // character typed on it starts the editing with that character.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // Tab is no cursor key here: it passes the focus on (see event()).
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(0);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Drags start only from rows whose flags allow it (the list's drag settings).
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int c) {
        if (owner_) owner_->headerClicked(c);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& on, const QItemSelection& off) {
                if (owner_) owner_->viewSelectionChanged(on, off);
            });
    // A cell typed half-way is not what a run or the ranking reads: they ask for committed text
    // in one place, and every list's open cell hears of it there.
    connect(&RunHolds::instance(), &RunHolds::committedTextWanted, this, [this] { delegate_->showRunsTheCommittedText(); });
    connect(&RunHolds::instance(), &RunHolds::committedTextDone, this, [this] { delegate_->typingBackIntoTheCell(); });
    // After every change that can take an open cell's editor from the view, the editor is looked
    // at once the change is over (the handlers it set off included).
    const auto lookAtTheEditor = [this] {
        QMetaObject::invokeMethod(this, [this] { delegate_->letGoOfAnEditorTheViewLost(); }, Qt::QueuedConnection);
    };
    connect(owner, &QAbstractItemModel::modelReset, this, lookAtTheEditor);
    connect(owner, &QAbstractItemModel::rowsRemoved, this, lookAtTheEditor);
    connect(owner, &QAbstractItemModel::columnsRemoved, this, lookAtTheEditor);
    connect(owner, &QAbstractItemModel::layoutChanged, this, lookAtTheEditor);
}

bool ListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The editor is the view's own only once it is set up: until then it is no lost one.
    const bool was = std::exchange(delegate_->opening_, true);
    const bool opened = QTableView::edit(index, trigger, event);
    delegate_->opening_ = was;
    return opened;
}

void ListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The cell's editor holds its window's keys while the window is not active (a box its
    // commit showed has taken the activation and not yet given it back): Qt hands the keys to
    // the list only from an editor with the focus, and an editor that goes with its window's
    // keys leaves them to the first control of the frame when it is active again, whose window
    // then comes to the front. They stay in the list.
    const bool heldTheKeys = editor && !editor->hasFocus() && editor->window()->focusWidget() == editor;
    const QPointer<QWidget> was = std::exchange(delegate_->closing_, editor);
    QTableView::closeEditor(editor, hint);
    delegate_->closing_ = was;
    if (heldTheKeys && isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus) {
        QWidget* now = window()->focusWidget();
        if (!now || now == editor) setFocus(Qt::OtherFocusReason);
    }
}

void ListView::detach()
{
    owner_ = nullptr;
    delegate_->owner_ = nullptr;
    disconnect(horizontalHeader(), nullptr, this, nullptr);
    if (selectionModel()) disconnect(selectionModel(), nullptr, this, nullptr);
    setModel(nullptr);
}

bool ListView::cellClick(QMouseEvent* e)
{
    if (!owner_ || !owner_->CellClick || e->button() != Qt::LeftButton) return false;
    const QPoint pos = e->position().toPoint();
    const QModelIndex idx = indexAt(pos);
    if (!idx.isValid()) return false;
    const QPoint inCell = pos - visualRect(idx).topLeft();
    auto handler = owner_->CellClick;
    return handler(idx.row(), idx.column(), inCell.x(), inCell.y());
}

void ListView::mousePressEvent(QMouseEvent* e)
{
    pressConsumed_ = false;
    delegate_->returnedFrom_ = QPersistentModelIndex();
    QPointer<ListView> self(this);
    if (owner_ && owner_->MouseDown) {
        const QPoint pos = e->position().toPoint();
        auto handler = owner_->MouseDown;
        const bool taken = handler(pos.x(), pos.y());
        if (!self || !owner_) return;
        if (taken) {
            pressConsumed_ = true;
            e->accept();
            return;
        }
    }
    const bool consumed = cellClick(e);
    if (!self || !owner_) return;
    if (consumed) {
        // The release and moves of a consumed click must not toggle or select either.
        pressConsumed_ = true;
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

void ListView::enterEvent(QEnterEvent* e)
{
    QTableView::enterEvent(e);
    if (owner_ && owner_->MouseEnter) {
        auto handler = owner_->MouseEnter;
        handler();
    }
}

void ListView::mouseMoveEvent(QMouseEvent* e)
{
    if (pressConsumed_) return;
    QTableView::mouseMoveEvent(e);
}

void ListView::mouseReleaseEvent(QMouseEvent* e)
{
    if (pressConsumed_) {
        pressConsumed_ = false;
        e->accept();
        return;
    }
    QTableView::mouseReleaseEvent(e);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click is a click as well.
    pressConsumed_ = false;
    QPointer<ListView> self(this);
    const bool consumed = cellClick(e);
    if (!self || !owner_) return;
    if (consumed) pressConsumed_ = true;
    if (owner_->DoubleClick) {
        auto handler = owner_->DoubleClick;
        handler();
    }
    if (!self || !owner_) return;
    if (!consumed) QTableView::mouseDoubleClickEvent(e);
}

bool ListView::tabOnFromTheReturnedCell(QKeyEvent* e)
{
    // The Return that ended the editing comes on from the editor to the list.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return false;
    // A modifier pressed alone is no key of its own: it is on its way to Shift+Tab, to a
    // shortcut that calls up another window, or to the desktop's Alt+Tab.
    if (KeyCode(*e) == 0) return false;
    const QPersistentModelIndex cell = std::exchange(delegate_->returnedFrom_, QPersistentModelIndex());
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    if (!tab || e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) return false;
    if (!owner_ || !owner_->CellKeyDown || !cell.isValid() || cell != currentIndex() || delegate_->editor_) return false;
    QPointer<ListView> self(this);
    bool consumed = false;
    {
        auto handler = owner_->CellKeyDown;
        consumed = handler(cell.row(), cell.column(), Key::Tab);
    }
    if (!self) return true;
    // Round from the bottom, the column is done: nothing is opened at the top, and Tab leaves the
    // list for the next control as it did after Return, the way out of a list that keeps Tab.
    // Round is back to a cell neither below nor right of the one left, whichever way the rule
    // walks: on to a later cell of the same row (a line's value after its name) or to the top of
    // a later column (the next judge's line A after a judge's last line) goes on.
    const QPersistentModelIndex opened = delegate_->editIndex_;
    const bool round = opened.isValid() && opened.row() <= cell.row() && opened.column() <= cell.column();
    if (consumed && !roundAfterReturn_ && delegate_->editor_ && round && !delegate_->letGoOfAnEditorTheViewLost()) {
        emit delegate_->closeEditor(delegate_->editor_, QAbstractItemDelegate::NoHint);
        consumed = false;
    }
    if (consumed) e->accept();
    return consumed;
}

void ListView::tabGoesRoundAfterReturn(ListBox& list)
{
    if (auto* view = dynamic_cast<ListView*>(list.view())) view->roundAfterReturn_ = true;
}

bool ListView::offerKey(QKeyEvent* e)
{
    const int code = KeyCode(*e);
    if (code == 0 || !owner_ || !owner_->KeyDown) return false;
    QPointer<ListView> self(this);
    bool consumed = false;
    {
        auto handler = owner_->KeyDown;
        consumed = handler(code);
    }
    if (!self) return true;
    if (consumed || !owner_) {
        e->accept();
        return true;
    }
    return false;
}

void ListView::keyPressEvent(QKeyEvent* e)
{
    if (offerKey(e)) return;
    if (moveRowsByKey(e)) return;
    // A character typed on a cell that takes no typing, in a row that has cells that do, goes
    // into the row's typing cell: left to the view it would start no editing, and the view's
    // search for a row beginning with it would drop it without a word. Space stays the key
    // that ticks a check box or chooses a row.
    const int code = KeyCode(*e);
    if (TypesCharacter(code) && code != Key::Space && state() != EditingState) moveToTypingCell(true);
    QTableView::keyPressEvent(e);
}

QModelIndex ListView::typingCellOf(int row, int from) const
{
    if (!owner_ || owner_->showTags() || row < 0 || row >= owner_->rowCount()) return {};
    const int columns = owner_->columnCount();
    const auto takesTyping = [&](int c) {
        return !isColumnHidden(c) && columnWidth(c) > 0 && owner_->columnType(c) == ColumnType::Editable;
    };
    for (int c = std::max(from, 0); c < columns; ++c)
        if (takesTyping(c)) return owner_->index(row, c);
    for (int c = 0; c < std::min(from, columns); ++c)
        if (takesTyping(c)) return owner_->index(row, c);
    return {};
}

bool ListView::moveToTypingCell(bool alsoFromCheckBoxes)
{
    if (!owner_ || !selectionModel()) return false;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return false;
    const ColumnType type = owner_->columnType(current.column());
    if (type == ColumnType::Editable || (type == ColumnType::CheckBox && !alsoFromCheckBoxes)) return false;
    const QModelIndex target = typingCellOf(current.row(), current.column());
    if (!target.isValid()) return false;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    scrollTo(target);
    return true;
}

std::vector<int> ListView::rowsToDrag() const
{
    std::vector<int> rows;
    if (!owner_) return rows;
    for (int r = 0; r < owner_->rowCount(); ++r)
        if (owner_->selected(r)) rows.push_back(r);
    if (rows.empty() && currentIndex().isValid()) rows.push_back(currentIndex().row());
    return rows;
}

std::vector<int> ListView::rowsAllowedToDrag(std::vector<int> rows)
{
    if (!owner_ || !owner_->DragRow) return rows;
    auto handler = owner_->DragRow;
    std::vector<int> allowed;
    for (int r : rows)
        if (handler(r)) allowed.push_back(r);
    return allowed;
}

bool ListView::moveRowsByKey(QKeyEvent* e)
{
    // Ctrl+Up and Ctrl+Down in a list whose rows are put in order by dragging: the selected
    // rows go one place up or down, by the very drag and drop the mouse makes, so that a list
    // ordered by the mouse can be ordered from the keyboard as well.
    if (!owner_ || !owner_->dragReorder()) return false;
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    const bool up = e->key() == Qt::Key_Up;
    if (!up && e->key() != Qt::Key_Down) return false;
    e->accept();
    QPointer<ListView> self(this);
    // Rows already at the top (or the bottom) stay where they are; the place is that of the
    // rows the list lets go.
    const auto placeFor = [&](const std::vector<int>& rows) { return up ? rows.front() - 1 : rows.back() + 2; };
    const auto fits = [&](int at) { return at >= 0 && at <= owner_->rowCount(); };
    std::vector<int> rows = rowsToDrag();
    if (rows.empty() || !fits(placeFor(rows))) return true;
    rows = rowsAllowedToDrag(rows);
    if (!self || !owner_ || rows.empty() || !fits(placeFor(rows))) return true;
    const int insertBefore = placeFor(rows);
    owner_->dropRowsFrom(*owner_, rows, insertBefore);
    if (!self || !owner_) return true;
    // The key's next press moves the same rows on: the current cell goes with them.
    const int first = owner_->listIndex();
    if (first >= 0) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        selectionModel()->setCurrentIndex(model()->index(first, column), QItemSelectionModel::NoUpdate);
        scrollTo(currentIndex());
    }
    return true;
}

bool ListView::event(QEvent* e)
{
    // Qt moves the focus on Tab before keyPressEvent sees it; the KeyDown handler gets its
    // say first.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Right after Return ended a cell's editing, Tab goes on as it does in the open cell
        // (the next row's cell in a list with a Tab rule), not out of the list.
        if (tabOnFromTheReturnedCell(key)) return true;
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier)
            && offerKey(key))
            return true;
    }
    return QTableView::event(e);
}

void ListView::pageChangeStood()
{
    if (!isVisible()) delegate_->commitTheCellThePageLeft();
}

void ListView::focusInEvent(QFocusEvent* e)
{
    const Qt::FocusReason why = e->reason();
    delegate_->letGoOfAnEditorTheViewLost();
    if (delegate_->away_ && delegate_->editor_) {
        // The cell left open while its window was away: given the keys back (the window in front
        // again, the list named as the control it left them in), the list hands them on to the
        // cell, where the typing goes on. Clicked elsewhere in the list, the organiser left it:
        // committed as a click elsewhere commits an open cell.
        if (why == Qt::MouseFocusReason) {
            delegate_->commitAndClose();
        } else {
            delegate_->editor_->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Come back to by Tab, Shift+Tab or a click, from another control the organiser went to once
    // the window was back: the Return is no longer the last key in the list.
    if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason ||
        why == Qt::ShortcutFocusReason)
        delegate_->returnedFrom_ = QPersistentModelIndex();
    QTableView::focusInEvent(e);
    // Come to by the keyboard (Tab, Shift+Tab, a shortcut, the window called up), the list puts
    // its keyboard cell where typing goes in; Qt puts it on the first cell, often a label.
    const bool byKeyboard = why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
                            why == Qt::ShortcutFocusReason || why == Qt::OtherFocusReason;
    if (byKeyboard && !delegate_->editor_) moveToTypingCell(false);
    if (owner_ && owner_->GotFocus) {
        auto handler = owner_->GotFocus;
        handler();
    }
}

void ListView::typingSettledIn(QWidget* window, QWidget* focus)
{
    if (!window) return;
    for (ListView* view : window->findChildren<ListView*>()) {
        ListDelegate* d = view->delegate_;
        if (!d->away_ || !d->editor_) continue;
        if (focus == d->editor_ || focus == view) continue;
        d->away_ = false;
        d->commitAndClose();
    }
}

void ListView::focusOutEvent(QFocusEvent* e)
{
    // The editor taking the focus is the cell's own editing. The window leaving the front, or a
    // menu opened over it, is no move of the organiser's in the list: the Return stays the last
    // key there, and the Tab typed once the window is back goes on from the cell. Anything else
    // leaves the cell.
    const bool stays = windowLeavesTheFront(this, *e) || e->reason() == Qt::PopupFocusReason ||
                       e->reason() == Qt::MenuBarFocusReason;
    if (!delegate_->editor_ && !stays) delegate_->returnedFrom_ = QPersistentModelIndex();
    QTableView::focusOutEvent(e);
}

void ListView::startDrag(Qt::DropActions supportedActions)
{
    (void)supportedActions;
    if (!owner_ || (!owner_->dragReorder() && !owner_->dragEnabled())) return;
    QPointer<ListView> self(this);
    std::vector<int> rows = rowsAllowedToDrag(rowsToDrag());
    if (!self || !owner_ || rows.empty()) return;
    QStringList numbers;
    for (int r : rows) numbers << QString::number(r);
    auto* mime = new QMimeData;
    mime->setData(kListRowsMime,
                  (QString::number(owner_->dragId()) + QLatin1Char(':') + numbers.join(QLatin1Char(',')))
                      .toLatin1());
    mime->setText(ListRowTexts(*owner_, rows).join(QLatin1Char('\n')));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

bool ListView::acceptsDrop(const QMimeData* mime) const
{
    if (!owner_ || !mime) return false;
    if (mime->hasFormat(kListRowsMime)) {
        quint64 id = 0;
        std::vector<int> rows;
        if (!decodeRows(mime, &id, &rows)) return false;
        ListBox* source = ListBox::fromDragId(id);
        if (!source) return false;
        if (source == owner_) return owner_->dragReorder();
        return bool(owner_->DropRows) || bool(owner_->DropObject);
    }
    return mime->hasText() && bool(owner_->DropObject);
}

int ListView::dropRow(const QPoint& pos) const
{
    const int n = model() ? model()->rowCount() : 0;
    const int r = rowAt(pos.y());
    if (r < 0) return n;
    const int top = rowViewportPosition(r);
    return pos.y() >= top + rowHeight(r) / 2 ? r + 1 : r;
}

void ListView::dragEnterEvent(QDragEnterEvent* e)
{
    if (acceptsDrop(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void ListView::dragMoveEvent(QDragMoveEvent* e)
{
    if (acceptsDrop(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void ListView::dropEvent(QDropEvent* e)
{
    const QMimeData* mime = e->mimeData();
    if (!acceptsDrop(mime)) {
        e->ignore();
        return;
    }
    const int toRow = dropRow(e->position().toPoint());
    QPointer<ListView> self(this);
    bool taken = false;
    {
        if (mime->hasFormat(kListRowsMime)) {
            quint64 id = 0;
            std::vector<int> rows;
            decodeRows(mime, &id, &rows);
            if (ListBox* source = ListBox::fromDragId(id))
                taken = owner_->dropRowsFrom(*source, rows, toRow);
        } else if (owner_->DropObject) {
            QString text = mime->text();
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            auto handler = owner_->DropObject;
            handler(text.split(QLatin1Char('\n')), toRow);
            taken = true;
        }
    }
    if (!self) return;
    if (taken) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void ListView::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    if (!owner_ || !owner_->CellBackgroundPaint) return;
    // The empty space below the last row is painted as rows too, so that shading handlers
    // can fill the whole list.
    const int n = owner_->rowCount();
    int y = n > 0 ? rowViewportPosition(n - 1) + rowHeight(n - 1) : 0;
    const int height = viewport()->height();
    const int step = std::max(1, verticalHeader()->defaultSectionSize());
    if (y >= height) return;
    auto handler = owner_->CellBackgroundPaint;
    QPainter painter(viewport());
    for (int row = n; y < height; ++row, y += step) {
        for (int c = 0; c < owner_->columnCount(); ++c) {
            const int w = columnWidth(c);
            if (w <= 0 || isColumnHidden(c)) continue;
            const QRect cellRect(columnViewportPosition(c), y, w, step);
            if (!cellRect.intersects(e->rect())) continue;
            painter.save();
            painter.setClipRect(cellRect);
            handler(painter, row, c, cellRect);
            painter.restore();
        }
    }
}

void ListView::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    if (owner_ && owner_->hasRelativeWidths()) owner_->applyWidths();
}
