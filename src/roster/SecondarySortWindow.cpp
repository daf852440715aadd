/*
 * Passes the answer to a judge-room sort back through the roster's hidden Sort text:
 * StudentList_HeaderPressed shows the dialog, then reads that text to decide whether to go on, and
 * StudentList_SortKey reads it to build the keys.
 */
#include "roster/SecondarySortWindow.h"

#include "roster/StudentsWindow.h"

SecondarySortWindow::SecondarySortWindow()
    : Window(QStringLiteral("SecondarySort"), QStringLiteral("Secondary Sort"), 300, 136, Kind::Dialog),
      Alphabetical(this, QStringLiteral("Alphabetical"), 30, 62, 140, 20, QStringLiteral("Alphabetical")),
      Schedule(this, QStringLiteral("Schedule"), 30, 90, 140, 20, QStringLiteral("Schedule"), true),
      StaticText1(this, QStringLiteral("StaticText1"), 14, 8, 272, 46,
                  QStringLiteral("Ready to sort Judges. Would you like for the secondary sort to be "
                                 "alphabetical or schedule?"),
                  true),
      Sort(this, QStringLiteral("Sort"), 200, 62, 80, 20, QStringLiteral("Sort")),
      Cancel(this, QStringLiteral("Cancel"), 200, 90, 80, 20, QStringLiteral("Cancel"))
{
    Sort.Action = [this] { Sort_Action(); };
    Cancel.Action = [this] { Cancel_Action(); };
}

void SecondarySortWindow::Sort_Action()
{
    // s.Sort is the roster's text field, not this dialog's button. The words must match those
    // StudentList_SortKey compares, or rows are keyed by room alone.
    StudentsWindow& s = Students();
    if (Alphabetical.value())
        s.Sort.setText(QStringLiteral("Alphabetical"));
    else if (Schedule.value())
        s.Sort.setText(QStringLiteral("Schedule"));
    s.StudentList.setColumnSortDirection(StudentCol::Jdg, 1);
    hide();
}

void SecondarySortWindow::Cancel_Action()
{
    // Empty text makes StudentList_HeaderPressed return true; an earlier choice left here would
    // read as consent to sort.
    Students().Sort.setText(QString());
    hide();
}

SecondarySortWindow& SecondarySort() { return windowInstance<SecondarySortWindow>(); }
