#include "roster/FindAStudentWindow.h"

#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "roster/StudentsWindow.h"

namespace {
// The column the dialog starts on: Last Name.
constexpr int kStartColumn = StudentCol::LastName;
} // namespace

FindAStudentWindow::FindAStudentWindow()
    : DataWindow(QStringLiteral("FindAStudent"), QStringLiteral("Find A Student"), 268, 94, QString()),
      PopupMenu1(this, QStringLiteral("PopupMenu1"), 20, 23, 166, 20),
      StaticText1(this, QStringLiteral("StaticText1"), 20, 4, 166, 20, QStringLiteral("Category")),
      StaticText2(this, QStringLiteral("StaticText2"), 204, 23, 41, 20, QStringLiteral("Find")),
      LittleArrows1(this, QStringLiteral("LittleArrows1"), 241, 23, 13, 23),
      ToFind(this, QStringLiteral("ToFind"), 20, 55, 166, 22),
      Scores(this, QStringLiteral("Scores"), 198, 56, 56, 18, QStringLiteral("Scores"))
{
    visibleAtCreation = true;
    setFrameOffers(false, false);
    // A small window beside the roster: maximised it would hide the rows it finds.
    setNeverMaximised();
    setBackgroundColor(QColor(255, 255, 0));
    ToFind.setBackColor(QColor(255, 255, 255));
    Scores.setVisible(false);
    Scores.setEnabled(false);
    LittleArrows1.Up = [this] { LittleArrows1_Up(); };
    LittleArrows1.Down = [this] { LittleArrows1_Down(); };
    Scores.Action = [this] { Scores_Action(); };
}

void FindAStudentWindow::Event_Open()
{
    PopupMenu1_Open();
}

void FindAStudentWindow::PopupMenu1_Open()
{
    StudentsWindow& students = Students();
    students.show();
    // The entries are the headings of the roster as it is now; they stay while the dialog lives.
    for (int c = 0; c < students.StudentList.columnCount(); ++c) PopupMenu1.addRow(students.StudentList.heading(c));
    if (PopupMenu1.listCount() > kStartColumn) PopupMenu1.setListIndex(kStartColumn);
}

void FindAStudentWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    Scores.setEnabled(Students().StudentList.listIndex() >= 0);
}

bool FindAStudentWindow::Event_KeyDown(int key)
{
    if (key != Key::Return && key != Key::Enter) return false;
    LittleArrows1_Down();
    return true;
}

void FindAStudentWindow::ShowBesideTheRoster()
{
    StudentsWindow& students = Students();
    students.show();
    show();
    standClearOf(students, students.StudentList.bounds());
    ToFind.setFocus();
    // The text of the search before stays, selected: typing replaces it, an arrow searches it again.
    ToFind.selectAll();
}

void FindAStudentWindow::LittleArrows1_Up() { search(-1); }

void FindAStudentWindow::LittleArrows1_Down() { search(1); }

void FindAStudentWindow::search(int step)
{
    ListBox& roster = Students().StudentList;
    if (roster.rowCount() < 2) return;
    const int selected = roster.listIndex();
    const int from = selected >= 0 ? selected + step : (step < 0 ? roster.lastIndex() : 0);
    const QString text = ToFind.text().trimmed();
    ToFind.setText(text);
    const int column = PopupMenu1.listIndex();
    if (text.isEmpty() || column < 0) {
        // Nothing to look for: the arrow only lets go of the student selected.
        if (selected >= 0) roster.setSelected(selected, false);
        return;
    }
    for (int r = from; r >= 0 && r < roster.rowCount(); r += step) {
        if (roster.cell(r, column).startsWith(text, Qt::CaseInsensitive)) {
            if (selected >= 0) roster.setSelected(selected, false);
            roster.setScrollPosition(r);
            roster.setListIndex(r);
            Scores.setEnabled(true);
            return;
        }
    }
    // No further student either way: a beep, and the student found last stays selected; the
    // search does not start again at the other end.
    Beep();
    Scores.setEnabled(roster.listIndex() >= 0);
}

void FindAStudentWindow::Scores_Action()
{
    const ListBox& roster = Students().StudentList;
    const int row = roster.listIndex();
    if (row < 0) return;
    JudgeWindow& judge = Judge();
    judge.show();
    judge.ID.setText(StationKey(roster.cell(row, StudentCol::ID)));
    judge.Go.push();
}

FindAStudentWindow& FindAStudent() { return windowInstance<FindAStudentWindow>(); }
