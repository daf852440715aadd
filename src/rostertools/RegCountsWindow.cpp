/*
 * Tallies the roster's rows by school and sets each director's school beside its tally. Opening
 * the window runs the count, which reads the roster and director lists and fills RCounts; sorting
 * and the text export then work from that list. Later roster changes do not reach the rows already
 * shown.
 */
#include "rostertools/RegCountsWindow.h"

#include "app/App.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"

#include <QHash>

RegCountsWindow::RegCountsWindow()
    : Window(QStringLiteral("RegCounts"), QStringLiteral("Registration Counts"), 369, 490, Kind::Dialog),
      RCounts(this, QStringLiteral("RCounts")),
      TextFileSave(this, QStringLiteral("TextFileSave"), 197, 450, 152, 20, QStringLiteral("Text File Save"))
{
    RCounts.setBounds(20, 14, 329, 424);
    RCounts.setColumnCount(2);
    RCounts.setHeadings({QStringLiteral("Reg"), QStringLiteral("School")});
    RCounts.setColumnWidths(QStringLiteral("50,"));
    RCounts.sortKey = [this](int row, int column) { return RCounts_SortKey(row, column); };
    setWindowModality(Qt::ApplicationModal);
    TextFileSave.Action = [this] { TextFileSave_Action(); };
}

void RegCountsWindow::Event_Open() { CountRegistrants(); }

void RegCountsWindow::Event_Resized(int width, int height)
{
    // The list follows every edge; the button keeps its distance to the lower right corner.
    RCounts.setBounds(20, 14, std::max(0, width - 40), std::max(0, height - 66));
    // 172 is the button's width of 152 plus a margin of 20, so at the opening width of 369 it
    // lands on 197, where the constructor put it.
    TextFileSave.move(width - 172, height - 40);
}

QString RegCountsWindow::RCounts_SortKey(int row, int column) const
{
    // Compared as text, "10" would come before "9".
    if (column == RCountsCol::Reg) return ListModel::numberSortKey(RCounts.cell(row, column).toDouble());
    return RCounts.cell(row, column);
}

void RegCountsWindow::TextFileSave_Action()
{
    if (RCounts.rowCount() > 0) App().SaveListBoxAsText(RCounts, false);
}

void RegCountsWindow::CountRegistrants()
{
    RCounts.setColumnAlignment(RCountsCol::Reg, Align::Right);
    // One pass over the roster, one look-up per director: schools are whole texts, letter
    // case ignored.
    const ListBox& roster = Students().StudentList;
    QHash<QString, int> perSchool;
    perSchool.reserve(roster.rowCount());
    // A school met for the first time starts at 0 before the increment.
    for (int r = 0; r < roster.rowCount(); ++r) ++perSchool[roster.cell(r, StudentCol::School).toCaseFolded()];
    const ListBox& directors = Director().DirectorList;
    std::vector<ListModel::Row> rows;
    rows.reserve(size_t(directors.rowCount()));
    for (int d = 0; d < directors.rowCount(); ++d) {
        const QString school = directors.cell(d, DirectorCol::School);
        ListModel::Row row(2);
        // A school without roster rows shows 0, and two directors of one school both show its full
        // count. Roster rows whose school matches no director appear nowhere.
        row[RCountsCol::Reg].text = QString::number(perSchool.value(school.toCaseFolded(), 0));
        row[RCountsCol::School].text = school;
        rows.push_back(std::move(row));
    }
    RCounts.replaceRows(std::move(rows));
}

RegCountsWindow& RegCounts() { return windowInstance<RegCountsWindow>(); }
