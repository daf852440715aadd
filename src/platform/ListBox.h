#pragma once
// The multi-column list box: rows of cells, each cell a text, a hidden tag and a check state.
//
// ListModel holds all the data and works without any widget, so the program's logic and its
// tests run on lists that are never shown. ListBox is the control: the same model with a
// QTableView over it, created on a window. The view mirrors the model both ways (cells,
// headings, widths, selection) and turns the user's mouse and keys into the list's events.
//
// Events are public std::function members named after the events. A handler with a Boolean
// result returns true when it has dealt with the event itself, false to leave it to the list.
// Code that changes cells (setCell, setCellCheck, addRow ...) fires no cell events; only the
// user's edits and clicks do, so a handler may change its own list without recursion. A change
// of the selected rows fires Change whoever makes it.

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <vector>

class QItemSelection;
class QPainter;
class ListBox;
class ListView;
class TabPanel;

enum class ColumnType { Default, Editable, CheckBox };
// Decimal lines the decimal point of the cell's number up at columnAlignmentOffset() pixels in
// from the cell's right edge (a number without a point ends there).
enum class Align { Default, Left, Center, Right, Decimal };

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Cell {
        QString text;
        QVariant tag;  // empty (invalid) until set
        bool checked = false;
        bool bold = false;  // the cell's text in bold type
    };
    using Row = std::vector<Cell>;
    // The rows are shared between copies until one side changes them (a change copies them
    // first), so that a copy of every row costs nothing at the moment it is taken.
    using Rows = QList<Row>;

    // Width of a column whose width entry is missing, unreadable, or relative to a list of
    // unknown width.
    static constexpr int kDefaultColumnWidth = 100;

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // --- the control's name ("StudentList")
    QString name() const { return name_; }
    void setName(const QString& n);

    // --- columns and headings
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Resizes every row; the cells of the columns that stay keep their data.
    void setColumnCount(int n);
    QString heading(int c) const;
    void setHeading(int c, const QString& h);
    // Giving headings shows the heading row (setHasHeading(false) afterwards hides it again).
    // Sets the headings one by one from column 0; adds columns only when there are more
    // headings than columns.
    void setHeadings(const QStringList& headings);
    // The same from one tab-separated text ("Line\tName\tValue").
    void setHeadingsFromText(const QString& tabSeparated);
    bool hasHeading() const { return hasHeading_; }
    void setHasHeading(bool on);

    // --- cells. Reading out of range gives the empty text (empty tag, unchecked); writing out
    // of range is ignored with a warning. Every change of a text, tag or check is shown at
    // once (painting handlers that read tags see the new tag).
    QString cell(int r, int c) const;
    void setCell(int r, int c, const QString& text);
    QVariant cellTag(int r, int c) const;
    void setCellTag(int r, int c, const QVariant& tag);
    bool cellCheck(int r, int c) const;
    void setCellCheck(int r, int c, bool checked);
    bool cellBold(int r, int c) const;
    void setCellBold(int r, int c, bool bold);
    // Draws every cell again (after a change that painting hooks read from elsewhere).
    void redraw();
    // What the view shows in the cell: its text, or its tag as text while showTags() is on.
    QString displayText(int r, int c) const;
    // A tag as text: an empty tag gives the empty text, a number its decimal text.
    static QString tagText(const QVariant& tag);

    // --- rows
    // Appends a row: the first cells from the list (extra entries are ignored), the rest empty.
    void addRow(const QStringList& cells = {});
    // Appends the rows as one insertion, each as addRow would: the views take in one change
    // however many rows come.
    void addRows(const QList<QStringList>& rows);
    // Inserts before row r (r is clamped to 0..rowCount()).
    void insertRow(int r, const QStringList& cells = {});
    void removeRow(int r);
    void deleteAllRows();
    int lastIndex() const { return rowCount() - 1; }
    // Moves row `from` so that it ends up at index `to` (counted after its removal); text,
    // tags, checks and selection travel with it.
    void moveRow(int from, int to);
    // Moves the given rows, in their present order, as one block in front of row
    // insertBefore (counted before the move; rowCount() means the end).
    void moveRowsTo(std::vector<int> rows, int insertBefore);

    // --- per-column type and alignment
    ColumnType columnType(int c) const;
    void setColumnType(int c, ColumnType t);
    Align columnAlignment(int c) const;
    void setColumnAlignment(int c, Align a);
    int columnAlignmentOffset(int c) const;
    void setColumnAlignmentOffset(int c, int pixels);

    // --- column widths: a text of comma-separated entries, one per column. An entry is a
    // width in pixels ("42"), a percentage of the list's width ("20%"), or empty or "*" for
    // an equal share of the width the other columns leave. Missing entries share too; an
    // unreadable entry gets kDefaultColumnWidth. The text is kept as set.
    QString columnWidths() const { return widthsText_; }
    void setColumnWidths(const QString& text);
    // The width in pixels the column gets in a list of the present width.
    int columnWidth(int c) const;
    // The pixel widths as the widths text: each followed by a comma ("42,110,35,").
    static QString formatColumnWidths(const std::vector<int>& widths);
    // The list's width that percentages and shares divide; 0 when unknown (no view, no bounds).
    virtual int availableWidth() const { return 0; }

    // The width in pixels (fraction dropped) of the widest text of each column, its heading
    // included, in the list's font: what column fitting needs. It measures what the view
    // shows (the tags while showTags() is on) in every row. Plain Latin texts are measured
    // by summing cached character advances, many times faster than laying out each text and
    // exact because the list's font does not kern; other texts are laid out in full.
    std::vector<int> widestTextWidths() const;

    // --- font: "System" and size 0 stand for the application's font and size.
    QString fontName() const { return fontName_; }
    int fontSize() const { return fontSize_; }
    void setFont(const QString& name, int size);
    bool bold() const { return bold_; }
    void setBold(bool on);
    QFont qfont() const;

    // --- selection, kept here so that logic works without a view
    int listIndex() const;  // first selected row, -1 when none
    void setListIndex(int r);  // selects only r; -1 (or out of range) clears the selection
    bool selected(int r) const;
    void setSelected(int r, bool on);
    int selCount() const { return selCount_; }
    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool on);

    // --- sorting
    int sortedColumn() const { return sortedColumn_; }
    void setSortedColumn(int c);
    // -1 descending, 0 none (a heading click does not sort), 1 ascending (the default).
    int columnSortDirection(int c) const;
    void setColumnSortDirection(int c, int direction);
    // Sorts by the sorted column in its direction. Each row's key is asked once (sortKey, or
    // the cell text without it); rows are ordered by their keys ignoring letter case, and rows
    // with equal keys keep their order.
    void sort();
    void sort(int column, Qt::SortOrder order) override;
    // A press of the column's heading, as a click on it: raises HeaderPressed and then sorts
    // by that column in its direction unless the handler returned true. It does not flip the
    // direction (a user's second click on the sorted column does, before it presses).
    void pressHeader(int column);
    // Rows ordered by their keys ignoring letter case; rows with equal keys by tieBefore (rows
    // as numbered before the sort; whatever the direction), when given; else, and where it
    // puts neither first, they keep their order. Keys are folded once, and tieBefore is asked
    // only for equal keys.
    void sortByKeys(const std::vector<QString>& keys, bool descending,
                    const std::function<bool(int, int)>& tieBefore = {});
    // The same order as sortByKeys with every row's key, for a list that is sorted again and
    // again by one ordering with few rows changed in between (the results after each posted
    // card). The list remembers which rows still stand where the last sort by `ordering` put
    // them: rows added, or whose text, tag, check or bold changed since, are placed among the
    // others by search, the others keep their order unread. Moving, permuting or replacing
    // rows, or any other sort, makes the next one a whole sort. keyOf and tieBefore must
    // depend on nothing but the row's own cells and what `ordering` names; keyOf is asked
    // only for the rows the placing compares.
    void sortKeepingOrder(const QString& ordering, const std::function<QString(int)>& keyOf, bool descending,
                          const std::function<bool(int, int)>& tieBefore = {});
    // A sort key for a number: keys of numbers compare as the numbers do (-2 < -1.5 < 0 < 10),
    // so that a sortKey hook can order rows by a numeric cell or tag.
    static QString numberSortKey(double v);
    // Row i of the result is old row newOrder[i]; everything of a row travels with it.
    void permuteRows(const std::vector<int>& newOrder);
    // The sort arrow tells the truth: rows that code adds, inserts, moves, permutes or replaces
    // need not follow the sorted column, so those changes forget it (no arrow is shown) until
    // the list is sorted again. Removing rows and changing cells keep it.
    // Removes every row r whose drop[r] is set, in one pass: the kept rows keep their order
    // and are not shifted once per removed row.
    void removeRows(const std::vector<char>& drop);

    // --- whole lists at once, for the event file: a row's cells as stored (every row holds
    // columnCount() cells); every row as it stands now, shared (see Rows), which another
    // thread may read while this list goes on changing; and a replacement of every row in one
    // step (rows are cut or filled to the column count; the selection is cleared).
    const Row& rowData(int r) const;
    Rows sharedRows() const { return rows_; }
    void replaceRows(std::vector<Row> rows);

    // --- showing tags: while on, the view shows each cell's tag in place of its text. The
    // stored texts and tags stay where they are, so cell() and a save made meanwhile see the
    // real data; cells cannot be edited or checked while tags show.
    bool showTags() const { return showTags_; }
    void setShowTags(bool on);

    // --- dragging
    // Rows can be moved inside the list by dragging them, and from the keyboard: Ctrl+Up and
    // Ctrl+Down move the selected rows one place, as a drag and drop there would.
    bool dragReorder() const { return dragReorder_; }
    void setDragReorder(bool on);
    // Rows can be dragged out to another list.
    bool dragEnabled() const { return dragEnabled_; }
    void setDragEnabled(bool on);

    // --- runs
    // A list that the long runs read (see platform/RunHold.h). Like every reader of committed
    // text, a run reads every list as committed: a cell open when it begins holds for it the text
    // it had before its editing began, while its editor keeps what was typed (which goes into the
    // cell again once the run has ended). In a list the runs read, while a run holds the lists,
    // what is typed into one of its cells reaches the cell only when the editing is committed,
    // where the list's own handler refuses it and puts the cell back: a run never reads a cell
    // typed half-way, nor a text that is refused afterwards.
    bool readByRuns() const { return readByRuns_; }
    void setReadByRuns(bool on) { readByRuns_ = on; }

    // Opens an editor on the cell, whatever its column type; does nothing without a view.
    virtual void editCell(int r, int c);
    // Fires Open: the window calls it once the list is built.
    void fireOpen();

    // --- QAbstractItemModel
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // --- events
    std::function<bool(int row, int column, int x, int y)> CellClick;
    // A key typed into the editor of a cell being edited (the codes of platform/Keys.h). A Tab
    // left to the list ends the editing and passes the focus on.
    std::function<bool(int row, int column, int key)> CellKeyDown;
    // A key typed on the list while no cell is being edited (the codes of platform/Keys.h).
    // A key left to the list on a selected editable cell starts editing it with that key;
    // a Tab left to the list passes the focus on.
    std::function<bool(int key)> KeyDown;
    // A cell's editor opened (the cell got the focus) and closed again (it lost the focus),
    // after the edit was committed or abandoned.
    std::function<void(int row, int column)> CellGotFocus;
    std::function<void(int row, int column)> CellLostFocus;
    // A mouse press on the list, before it selects or clicks (x, y in the list); return true
    // to consume it.
    std::function<bool(int x, int y)> MouseDown;
    // The pointer entered the list.
    std::function<void()> MouseEnter;
    // The selected rows changed: by the user, by code, or because a selected row was
    // removed. Inserting, sorting and moving rows keep the same rows selected and fire nothing.
    std::function<void()> Change;
    // The text of a cell being edited changed (at every keystroke); cell() reads the new text.
    std::function<void(int row, int column)> CellTextChange;
    // A check box toggled by the user, or an edited cell's value committed.
    std::function<void(int row, int column)> CellAction;
    // Paints a cell's background; return true when it has, to replace the default
    // background (selection highlight included). Also asked for the rows of the empty space
    // below the last row, with row >= rowCount().
    std::function<bool(QPainter& g, int row, int column, const QRect& cell)> CellBackgroundPaint;
    // The colour of a cell's text; an invalid colour leaves the list's default.
    std::function<QColor(int row, int column)> CellTextColor;
    std::function<void()> DoubleClick;
    // A drag of the row starts; return true to allow it.
    std::function<bool(int row)> DragRow;
    // Texts dropped on the list: a text drag, or rows of another list without DropRows (each
    // row's cells joined by tabs). toRow is the row in front of which they were dropped.
    std::function<void(const QStringList& texts, int toRow)> DropObject;
    // Rows of another list dropped here; return true when the drop was taken.
    std::function<bool(ListBox* from, const std::vector<int>& rows, int toRow)> DropRows;
    // A heading pressed (by the user or pressHeader); return true to stop the sort.
    std::function<bool(int column)> HeaderPressed;
    std::function<void()> Open;
    // The sort key of a row for a column: built once per row when the list sorts. Return
    // cell(row, column) to keep the list's own order for that column.
    std::function<QString(int row, int column)> sortKey;

protected:
    // Tell the view (ListBox) that the model's own view-side state changed.
    virtual void presentationChanged() {}
    // The model's selection changed (or rows moved): the view takes it over.
    virtual void selectionPushed() {}
    // Code chose row r: the view scrolls it into sight.
    virtual void showRow(int r) { (void)r; }

private:
    friend class ListBox;
    friend class ListDelegate;
    friend class ListView;

    enum class WidthKind { Pixels, Percent, Share, Default };
    struct WidthSpec {
        WidthKind kind = WidthKind::Share;
        double value = 0;
    };
    struct Column {
        QString heading;
        ColumnType type = ColumnType::Default;
        Align align = Align::Default;
        int alignOffset = 0;
        int sortDirection = 1;
    };

    bool validCell(int r, int c) const;
    void showHeadingRow();
    // Misuse by code (a cell out of range ...) is reported and otherwise ignored.
    void warn(const QString& what) const;
    bool clearSelectionSilently();
    bool validColumn(int c) const { return c >= 0 && c < columnCount_; }
    void forgetSortOrder();
    // permuteRows without forgetting the sort order (sorting, removing rows); false when the
    // order was the same or not a permutation.
    bool reorderRows(const std::vector<int>& newOrder);
    // The order one stable sort by the keys gives (sortByKeys).
    std::vector<int> orderByKeys(const std::vector<QString>& keys, bool descending,
                                 const std::function<bool(int, int)>& tieBefore) const;
    // Nothing is remembered of the last sortKeepingOrder: the next one sorts the whole list.
    void forgetKeptOrder() { keptOrder_.clear(); }
    Row makeRow(const QStringList& cells) const;
    void cellChanged(int r, int c);
    std::vector<int> resolvedWidths() const;
    void fireChange();

    QString name_;
    int columnCount_ = 1;
    Rows rows_;
    std::vector<Column> columns_;
    std::vector<char> selected_;
    int selCount_ = 0;
    bool multiSelect_ = false;
    bool hasHeading_ = false;
    QString widthsText_;
    std::vector<WidthSpec> widthSpecs_;
    QString fontName_ = QStringLiteral("System");
    int fontSize_ = 0;
    bool bold_ = false;
    int sortedColumn_ = -1;
    bool showTags_ = false;
    bool dragReorder_ = false;
    bool dragEnabled_ = false;
    bool readByRuns_ = false;
    // The cell that editCell() opened although its column is not editable.
    QPersistentModelIndex forcedEdit_;
    // > 0 while rows are inserted, removed, moved or reordered: the view's own selection
    // updates during that time are not the user's.
    int structural_ = 0;
    // Per row, set while the row stands where the last sortKeepingOrder put it and nothing of
    // it changed since (empty: nothing kept); that sort's ordering and direction.
    std::vector<char> keptOrder_;
    QString keptOrdering_;
    bool keptDescending_ = false;
};

// The control: a ListModel shown by a table view on a window.
class ListBox : public ListModel {
    Q_OBJECT
public:
    // With a parent widget the list gets its view there; without one it is a list of data only.
    explicit ListBox(QWidget* parent = nullptr, const QString& name = {});
    ~ListBox() override;

    // Creates the view on parent when the list has none yet.
    void attachTo(QWidget* parent);

    void setBounds(int left, int top, int width, int height);
    // Scrolls so that row r is the top visible row (as far as the rows below allow).
    void setScrollPosition(int r);
    // The top visible row; 0 without a view.
    int scrollPosition() const;
    QRect bounds() const { return bounds_; }
    bool visible() const { return visible_; }
    void setVisible(bool on);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    // The height of every row in pixels: by default the font's height plus a margin.
    int rowHeight() const;
    void setRowHeight(int pixels);
    bool columnHidden(int c) const;
    void setColumnHidden(int c, bool hidden);
    void setToolTip(const QString& text);
    // Whether the list offers scroll bars (both do by default, each shown while needed). A
    // list without them shows what fits in its bounds.
    void setScrollBars(bool horizontal, bool vertical);
    // Gives the list the keyboard focus; hasFocus() is true also while one of its cells is
    // being edited.
    void setFocus();
    bool hasFocus() const;
    bool editing() const;
    // The cell's text as last committed: while the cell is open and typed into, the text it had
    // when its editing began (what Escape gives back); otherwise, and inside its commit, cell().
    // For what shows the committed event (a window's title) while the cell() follows the typing.
    QString committedCell(int r, int c) const;
    // Opens an editor on the cell, as editCell() does, with the cursor at `cursor` (-1: at the
    // end) and nothing selected: editing taken up again where it was, where a fresh edit would
    // select the whole text and the next key typed would replace it. Nothing happens while the
    // list is out of sight.
    void resumeEditing(int r, int c, int cursor);
    // Ends the editing of a cell as Return does: the text typed is committed and CellAction
    // fires. Nothing happens when no cell is being edited.
    void commitEdit();
    // Ends the editing of every list's open cell as Return does (commitEdit), each through its own
    // handlers: for what goes on only after the event is saved, when the windows holding the
    // typing go away (a quit, a new event, another event opened).
    static void commitEveryOpenCell();
    // The row a key typed on the list acts on: the first selected row, else the row of the
    // cell the keyboard is on (a list just tabbed into has one before any row is selected);
    // -1 when there is neither.
    int keyRow() const;
    // The column of the cell the keyboard is on; -1 when there is none.
    int keyColumn() const;
    // Puts the keyboard's cell, where a key typed on the list goes, on (r, c); the selection is
    // not touched.
    void setKeyCell(int r, int c);
    // The list itself (not a cell editor) got the keyboard focus.
    std::function<void()> GotFocus;

    int availableWidth() const override;
    void editCell(int r, int c) override;

    // The drop of rows dragged from source in front of row toRow (rowCount() = the end). From
    // this list itself the rows move there, when dragReorder() is on; from another list
    // DropRows decides, or DropObject gets the rows' texts. Returns whether the drop was taken.
    // The view's drop calls it; so can tests, which have no mouse.
    bool dropRowsFrom(ListBox& source, const std::vector<int>& rows, int toRow);

    // The list that registered the id (used by drags to find their source); null when gone.
    static ListBox* fromDragId(quint64 id);
    quint64 dragId() const { return dragId_; }

protected:
    void presentationChanged() override;
    void selectionPushed() override;
    void showRow(int r) override;

private:
    friend class ListView;
    friend class ListDelegate;
    friend class TabPanel;
    friend QTableView* ListViewForTests(const ListBox& list);
    friend struct TabStop;
    QTableView* view() const;
    void applyWidths();
    bool hasRelativeWidths() const;
    void viewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void headerClicked(int c);

    QPointer<ListView> view_;
    QRect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    bool pushing_ = false;      // model -> view selection push in progress
    bool applyingWidths_ = false;
    int rowHeight_ = 0;  // 0: from the font
    std::vector<int> hiddenColumns_;
    QString toolTip_;
    bool horizontalScrollBar_ = true;
    bool verticalScrollBar_ = true;
    quint64 dragId_ = 0;
};

// One stop of a window's Tab order: a control or a list.
struct TabStop {
    TabStop(QWidget& control) : widget(&control) {}
    TabStop(const ListBox& list);
    QWidget* widget;
};
// Tab goes from each stop to the next, in the order given; the rest of the window's order stays.
void SetTabOrder(std::initializer_list<TabStop> stops);

// Tests that click, type or drop on a list as the user does reach its view through this
// hook; the program itself talks to the ListBox only.
QTableView* ListViewForTests(const ListBox& list);
