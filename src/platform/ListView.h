#pragma once
// The widgets that show a ListBox: the table view and its item delegate (the cell editor and
// the cell painting). Private to the platform layer: windows and handlers talk to the ListBox.

#include "platform/ListBox.h"

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class QMimeData;

// Drags of rows carry the source list's id and the row numbers in this format.
inline const QString kListRowsMime = QStringLiteral("application/x-tessivar-list-rows");

// Each row's cells joined by tabs: what a drop of rows offers as text.
QStringList ListRowTexts(const ListModel& list, const std::vector<int>& rows);

class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(ListBox* owner) : QStyledItemDelegate(nullptr), owner_(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The pointer resting on a cell whose text is cut to its column shows the whole text.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Commits the open editor's text and closes it, as Return does.
    void commitAndClose();
    // Gives the keys back to the editor left open while its window was away, as they were.
    void takeTheKeysBack();
    // A reader of committed text (a run, the ranking, a save, a backup, a text file, a printout)
    // is about to read the list: the open cell holds the text it had before its editing began,
    // the editor keeps what was typed (see CommittedTextOnly). Once the last of them is done, the
    // typing goes into the cell again, as if typed then, unless the cell was changed meanwhile.
    void showRunsTheCommittedText();
    void typingBackIntoTheCell();
    bool viewKnowsTheEditor() const;
    bool letGoOfAnEditorTheViewLost();
    // Whether the view is closing the open editor now: it has already taken it out of its cells
    // and hands it to destroyEditor once it has given the keys back to the list.
    bool closingTheEditor() const { return editor_ && editor_ == closing_; }
    // The open editor is about to lose the keys because its list goes out of sight with the page
    // the organiser leaves by clicking another page's tab: it stays open as it would with its
    // window away, neither committed nor checked, and takes the keys again with its caret where it
    // was once the list has them back.
    void keepOpenThroughThePageChange();
    // The page change is over: a focus lost from now on is the organiser's own again.
    void pageChangeOver() { keepOpen_ = false; }
    // The page change stood and the list is out of sight: the cell it left open is committed, as
    // leaving the cell does.
    void commitTheCellThePageLeft();
    // Whether the open cell shows its readers the text it had before its editing (a reader of
    // committed text stands), the typing waiting in the editor.
    bool showsTheCommittedText() const { return committedShown_; }

    ListBox* owner_;
    mutable QPointer<QLineEdit> editor_;
    mutable QPersistentModelIndex editIndex_;
    mutable QString original_;
    bool committing_ = false;
    bool opening_ = false;
    QPointer<QWidget> closing_;
    bool keepOpen_ = false;
    // The cell shows the readers of committed text the text it had before its editing, under
    // the editor, which keeps the typing and is never given the cell's text meanwhile.
    mutable bool committedShown_ = false;
    // Whether the editor lost the keys because its window left the front (another window called
    // up, the window hidden, minimised or changing state, a box or another program taking the
    // activation), not because the organiser went on to another control of the window.
    bool windowLeavesTheFront(const QFocusEvent& e) const;
    // The open editor whose window left the front: it stays open, neither committed nor checked,
    // and takes the keys again with its caret and selection as they were (see ListView::focusInEvent
    // and WindowHost::settleTheKeys).
    bool away_ = false;
    int awayCursor_ = 0;
    int awaySelectionStart_ = -1;
    int awaySelectionLength_ = 0;
    // The cell whose editing Return just ended: a Tab pressed next goes on from it as Tab in the
    // open cell does (see ListView::event). Any other key, a click or the focus leaving forgets it.
    QPersistentModelIndex returnedFrom_;
};

class ListView : public QTableView {
public:
    ListView(ListBox* owner, QWidget* parent);
    ~ListView() override = default;

    // Cuts the view loose from its list (the list is going away).
    void detach();
    // Moves the keyboard focus to the next (or previous) control of the window.
    void passFocus(bool next) { QAbstractScrollArea::focusNextPrevChild(next); }
    // A document window in front again gave the keys to `focus`: a cell of its lists left open
    // while it was away goes on if the keys went to it or its list, and is committed and closed
    // otherwise (the organiser clicked elsewhere in the window).
    static void typingSettledIn(QWidget* window, QWidget* focus);
    // Offers a key to the list's KeyDown handler; true when it consumed the key.
    bool offerKey(QKeyEvent* e);
    // Tab (or Shift+Tab) right after Return ended the editing of the keyboard's cell: offered to
    // the list's cell key rule for that cell, as if the cell were still open; true when taken. A
    // rule that would go round to the top instead leaves the Tab to the window (the next control),
    // unless the list goes round after Return as well (see below).
    bool tabOnFromTheReturnedCell(QKeyEvent* e);
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    using QTableView::edit;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Makes the list's Tab right after Return go round from the bottom as its open cell's Tab
    // does, for a list typed in column by column over rows the rule picks (the category table's
    // active categories); Escape or an arrow key makes Tab the list's own again, the way out.
    static void tabGoesRoundAfterReturn(ListBox& list);
    // A page of a tab panel changed on its tab bar, which hides this list with the page: its open
    // cell stays open through the change (pageLeaving before the page is hidden, pageLeft after),
    // neither committed nor checked, as with its window away. Should the change stand
    // (pageChangeStood, the list still out of sight), the cell is committed as leaving it does.
    void pageLeaving() { delegate_->keepOpenThroughThePageChange(); }
    void pageLeft() { delegate_->pageChangeOver(); }
    void pageChangeStood();

    ListBox* owner_;
    ListDelegate* delegate_;
    bool pressConsumed_ = false;
    bool roundAfterReturn_ = false;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool cellClick(QMouseEvent* e);
    // The rows a drag takes: the selected ones, else the current one.
    std::vector<int> rowsToDrag() const;
    // Of those, the rows the list's DragRow handler lets go (all of them without one).
    std::vector<int> rowsAllowedToDrag(std::vector<int> rows);
    // Ctrl+Up/Ctrl+Down in a list reordered by dragging; true when the key was taken.
    bool moveRowsByKey(QKeyEvent* e);
    // The cell of the row that takes typing nearest `from`: the first editable cell from
    // column `from` to the right, else the first of the row; invalid when the row has none.
    QModelIndex typingCellOf(int row, int from) const;
    // Puts the keyboard's cell on the row's typing cell when it stands on one that takes no
    // typing (a label, a count; with alsoFromCheckBoxes a check box too) and the row has one;
    // true when it moved. The selection stays.
    bool moveToTypingCell(bool alsoFromCheckBoxes);
    bool acceptsDrop(const QMimeData* mime) const;
    int dropRow(const QPoint& pos) const;
};
