/*
 * Builds the window that lists scored students, one per row, and connects its buttons, search
 * field and list to the methods that serve them. The constructor sets the starting state. After
 * that, activation, resizing, selection changes and heading clicks each adjust the list or its
 * buttons. Ranking and seating are not done here: both Sort Groups and the Group heading pass them
 * to PrintResults().ArrangeResults(). Other columns sort by the text rList_SortKey returns, and
 * the layout depends on whether the rebuild message is showing.
 */
#include "results/ResultsWindow.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "results/PrintResultsWindow.h"

#include <QPainter>

// Pads on the left and also cuts: the third argument truncates a longer grade, so the part after
// the dash is exactly two characters. School "Lee" gives "Lee-08" for grade "8", "Lee-12" for "12"
// and "Lee-00" for an empty grade.
QString SchoolGradeCell(const QString& school, const QString& grade)
{
    return school + QLatin1Char('-') + grade.rightJustified(2, QLatin1Char('0'), true);
}

// Members are constructed in the order the class declares them, not in the order of this list.
// GroupBox1 must stay declared before PushButton2 and FindThis, which take it as their parent.
ResultsWindow::ResultsWindow()
    : DataWindow(QStringLiteral("Results"), QStringLiteral("Results"), 850, 635, QStringLiteral("Results - ")),
      GroupBox1(this, QStringLiteral("GroupBox1"), 20, 565, 146, 53, QStringLiteral("Search")),
      StartRow(this, QStringLiteral("StartRow"), 86, 557, 80, 20),
      rList(this, QStringLiteral("rList")),
      ShortString(this, QStringLiteral("ShortString"), 86, 613, 71, 22, QStringLiteral("Show Sort String")),
      TextFileSaveAll(this, QStringLiteral("TextFileSaveAll"), 670, 565, 160, 20, QStringLiteral("Text File Save All")),
      TextFileSaveGroups(this, QStringLiteral("TextFileSaveGroups"), 670, 534, 160, 20,
                         QStringLiteral("Text File Save Groups")),
      Clear(this, QStringLiteral("Clear"), 670, 598, 160, 20, QStringLiteral("Clear All Scores")),
      Delete(this, QStringLiteral("Delete"), 498, 598, 160, 20, QStringLiteral("Delete Student")),
      SortGroups(this, QStringLiteral("SortGroups"), 498, 534, 160, 20, QStringLiteral("Sort Groups")),
      PushButton1(this, QStringLiteral("PushButton1"), 498, 566, 160, 20, QStringLiteral("Print Results")),
      PrintAll(this, QStringLiteral("PrintAll"), 326, 598, 160, 20, QStringLiteral("Print Receipts")),
      cTag(this, QStringLiteral("cTag"), 67, 557, 53, 20, QStringLiteral("cTg")),
      NoShows2(this, QStringLiteral("NoShows2"), 326, 566, 160, 20, QStringLiteral("No Shows")),
      ExtraStuClms(this, QStringLiteral("ExtraStuClms"), 0, 653, 124, 20, QStringLiteral("ExtraStuClms")),
      RelationalSort(this, QStringLiteral("RelationalSort"), 20, 534, 124, 20, QStringLiteral("Relational Sort")),
      // The search button and field sit in the group box; their places are the box's own.
      PushButton2(&GroupBox1, QStringLiteral("PushButton2"), 105, 24, 30, 20, QStringLiteral(">")),
      FindThis(&GroupBox1, QStringLiteral("FindThis"), 13, 24, 80, 20),
      RSortStat(this, QStringLiteral("RSortStat"), 156, 534, 158, 20),
      SProgress(this, QStringLiteral("SProgress"), 178, 566, 136, 20),
      EmailResultsBtn(this, QStringLiteral("EmailResultsBtn"), 326, 534, 160, 20, QStringLiteral("Email Results")),
      ReScoreAll(this, QStringLiteral("ReScoreAll"), 178, 535, 137, 20, QStringLiteral("Re-Score All")),
      IncludeDirectorsTextOut(this, QStringLiteral("IncludeDirectorsTextOut"), 0, 688, 185, 20,
                              QStringLiteral("IncludeDirectorsTextOut")),
      FilterResultsWdw(this, QStringLiteral("FilterResultsWdw"), 178, 598, 136, 20, QStringLiteral("Filter Results")),
      ShowData(this, QStringLiteral("ShowData"), -6, 720, 80, 20, QStringLiteral("ShowData")),
      Rebuilding(this, QStringLiteral("Rebuilding"), 20, 17, 810, kRebuildingHeight)
{
    setBackgroundColor(Qt::white);

    // StartRow is never meant to be seen: its text carries the search position from one search to
    // the next.
    StartRow.hide();
    {
        QFont small = ShortString.font();
        small.setPointSize(9);
        ShortString.setFont(small);
    }
    ShortString.hide();
    cTag.hide();
    ExtraStuClms.hide();
    // Nothing is selected and no rows are listed yet. rList_Change turns Delete on with a current
    // row, and Event_Activate turns Email Results on once there are rows.
    Delete.setEnabled(false);
    EmailResultsBtn.setEnabled(false);
    FindThis.setBackColor(Qt::white);
    RSortStat.setTextColor(QColor(188, 0, 0));
    SProgress.setMaximum(100);
    SProgress.setValue(0);
    SProgress.setVisible(false);
    Rebuilding.setTextColor(QColor(188, 0, 0));
    Rebuilding.setBold(true);
    Rebuilding.setVisible(false);

    rList.setBounds(20, 17, 810, 505);
    rList.setColumnCount(8);
    // The tab-separated headings must stay in the order of the ResultsCol values, because cells
    // are read and written by those numbers.
    rList.setHeadingsFromText(QStringLiteral("Group\tCategory\tID\tFirst Name\tLast Name\tSchool\tScore\tSort String"));
    // Seven empty entries come before the 0, so it falls to the eighth column, Sort String. That
    // column serves sorting rather than reading.
    rList.setColumnWidths(QStringLiteral(",,,,,,,0"));
    rList.setMultiSelect(true);
    rList.sortKey = [this](int row, int column) { return rList_SortKey(row, column); };
    rList.HeaderPressed = [this](int column) { return rList_HeaderPressed(column); };
    rList.CellBackgroundPaint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return rList_CellBackgroundPaint(g, row, column, cell);
    };
    rList.Change = [this] { rList_Change(); };
    rList.MouseDown = [this](int x, int y) { return rList_MouseDown(x, y); };
    rList.Open = [this] { rList_Open(); };
    // Must follow the assignment of Open above, or the Score column would miss its decimal
    // alignment.
    rList.fireOpen();

    TextFileSaveAll.Action = [this] { TextFileSaveAll_Action(); };
    TextFileSaveGroups.Action = [this] { TextFileSaveGroups_Action(); };
    Clear.Action = [this] { Clear_Action(); };
    Delete.Action = [this] { Delete_Action(); };
    SortGroups.Action = [this] { SortGroups_Action(); };
    PushButton1.Action = [this] { PushButton1_Action(); };
    PrintAll.Action = [this] { PrintAll_Action(); };
    cTag.Action = [this] { App().ShowHideCellTags(rList); };
    NoShows2.Action = [this] { NoShows2_Action(); };
    RelationalSort.Action = [this] { RelationalSort_Action(); };
    PushButton2.Action = [this] { PushButton2_Action(); };
    FindThis.KeyDown = [this](int key, const QString&) { return FindThis_KeyDown(key); };
    FindThis.MouseDown = [this](int x, int y) { return FindThis_MouseDown(x, y); };
    EmailResultsBtn.Action = [this] { EmailResultsBtn_Action(); };
    ReScoreAll.Action = [this] { ReScoreAll_Action(); };
    FilterResultsWdw.Action = [this] { FilterResultsWdw_Action(); };
    ShowData.Action = [this] { ShowData_Action(); };

    keepToBottom({&GroupBox1, &StartRow, &RelationalSort, &RSortStat, &SProgress}, false);
    keepToBottom({&ShortString, &TextFileSaveAll, &TextFileSaveGroups, &Clear, &Delete, &SortGroups, &PushButton1,
                  &PrintAll, &cTag, &NoShows2, &ExtraStuClms, &EmailResultsBtn, &ReScoreAll, &FilterResultsWdw},
                 true);

    // Tab goes through the window as it reads, top to bottom and left to right: the list, the
    // first row of buttons below it, the Search box, which stands at the left of the second and
    // third rows, then those two rows.
    SetTabOrder({rList, RelationalSort, ReScoreAll, EmailResultsBtn, SortGroups, TextFileSaveGroups, FindThis,
                 PushButton2, NoShows2, PushButton1, TextFileSaveAll, FilterResultsWdw, PrintAll, Delete, Clear});
}

void ResultsWindow::Event_Resized(int width, int height)
{
    DataWindow::Event_Resized(width, height);
    // The list keeps its distance to all four edges; the words of a rebuild stand over it.
    const int words = Rebuilding.isVisibleTo(this) ? kRebuildingHeight : 0;
    // The width is held at 0 or more, as a narrow window would otherwise give a negative one.
    Rebuilding.setGeometry(20, 17, std::max(0, width - 40), kRebuildingHeight);
    // At the design size of 850 by 635 without the message, the list is 810 by 505 at y 17, as the
    // constructor places it. With the message it starts at y 39 and is 483 high, so its bottom
    // edge stays at 522. At the minimum height of 64 the subtraction gives -66, which becomes 0.
    rList.setBounds(20, 17 + words, std::max(0, width - 40), std::max(0, height - 130 - words));
}

void ResultsWindow::showRebuilding(const QString& run)
{
    Rebuilding.setText(run.isEmpty() ? QString()
                                     : QStringLiteral("The results are being rebuilt by ") + run +
                                           QStringLiteral(". Until it ends, this list shows them as they were before it."));
    // Visibility has to change before the layout is redone below, since Event_Resized reads it to
    // decide whether to leave room for the words.
    Rebuilding.setVisible(!run.isEmpty());
    Event_Resized(width(), height());
}

void ResultsWindow::rList_Open()
{
    // Totals line up on their decimal points, 20 pixels in from the column's right edge.
    rList.setColumnAlignment(ResultsCol::Score, Align::Decimal);
    rList.setColumnAlignmentOffset(ResultsCol::Score, 20);
}

void ResultsWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    // The first showing opens at the design size; from then on the window may be made as low
    // as the user likes, never narrower than its buttons need.
    if (minimumHeight() != 64) setMinimumSize(850, 64);
    // These buttons work on the whole list, so they follow the row count. Delete is left out
    // because it needs a current row, which rList_Change watches.
    const bool rows = rList.rowCount() > 0;
    if (rows) App().columnize(rList);
    for (PushButton* b : {&EmailResultsBtn, &NoShows2, &PrintAll, &SortGroups, &PushButton1, &TextFileSaveGroups,
                          &TextFileSaveAll, &Clear})
        b->setEnabled(rows);
}

bool ResultsWindow::rList_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    (void)column;
    // Shades every third row, but leaves the space below the last row unpainted, and the current
    // and selected rows too, so that their highlight is not covered.
    if (row >= rList.rowCount() || row % 3 != 0 || row == rList.listIndex() || rList.selected(row)) return false;
    g.fillRect(cell, kShade);
    return true;
}

void ResultsWindow::rList_Change()
{
    // The list index is negative when no row is current.
    Delete.setEnabled(rList.listIndex() >= 0);
    if (rList.rowCount() > 0) App().columnize(rList);
}

bool ResultsWindow::rList_MouseDown(int x, int y)
{
    (void)x;
    (void)y;
    // A click in the list makes the next search start from the top again.
    StartRow.setText(QString());
    return false;
}

bool ResultsWindow::rList_HeaderPressed(int column)
{
    if (column == ResultsCol::Group) {
        // The Group heading seats the list anew, as Sort Groups does.
        if (!RefusedWhileRunning(QStringLiteral("Sort Groups"))) PrintResults().ArrangeResults();
        // Also returned when a run refused the command, so the press does not fall through to an
        // ordinary sort on the seat numbers.
        return true;
    }
    if (column == ResultsCol::Score) {
        // The Score text would order "9.50" after "10.00": the ranking key orders by total.
        rList.setColumnSortDirection(ResultsCol::SortString, rList.columnSortDirection(ResultsCol::Score));
        rList.pressHeader(ResultsCol::SortString);
        return true;
    }
    return false;
}

// The last name and school keys append further fields, so rows that tie on the first are ordered
// by the next. With equal last names, the first name decides, then the category.
QString ResultsWindow::rList_SortKey(int row, int column) const
{
    switch (column) {
    case ResultsCol::LastName:
        return rList.cell(row, ResultsCol::LastName) + rList.cell(row, ResultsCol::FirstName) +
               rList.cell(row, ResultsCol::Category);
    case ResultsCol::School:
        // Drops the dash and the two-character grade, so "Lee-08" and "Lee-12" both sort as "Lee"
        // and the school's students run by name across grades. The minimum guards a cell shorter
        // than three characters, since chopped() must not be asked for more than the text holds.
        return rList.cell(row, ResultsCol::School).chopped(std::min<qsizetype>(3, rList.cell(row, ResultsCol::School).size())) +
               rList.cell(row, ResultsCol::LastName) + rList.cell(row, ResultsCol::FirstName) +
               rList.cell(row, ResultsCol::Category);
    case ResultsCol::SortString:
        // When the box is unchecked, this falls through to the cell's own ranking key below.
        if (RelationalSort.value()) return ListModel::tagText(rList.cellTag(row, ResultsTag::RelationalKey));
        break;
    default:
        break;
    }
    return rList.cell(row, column);
}

void ResultsWindow::ShowData_Action()
{
    // With no rows there is no data string to show.
    if (rList.rowCount() == 0) return;
    // With eight columns this is tag 6, ResultsTag::DataString, of the first row, whichever row is
    // selected. Changing the number of columns would make it read another tag.
    MsgBox(ListModel::tagText(rList.cellTag(0, rList.columnCount() - 2)));
}

void ResultsWindow::SortGroups_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Sort Groups"))) return;
    GroupEm();
}

// Does not check for a run in progress itself. SortGroups_Action does so before calling, and any
// new caller that could be reached during a run needs the same check.
void ResultsWindow::GroupEm()
{
    PrintResults().ArrangeResults();
    // Comes after the arranging, because the new seat numbers can change the width the columns
    // need.
    App().columnize(rList);
}

ResultsWindow& Results() { return windowInstance<ResultsWindow>(); }
