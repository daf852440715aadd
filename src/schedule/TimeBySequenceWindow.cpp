#include "schedule/TimeBySequenceWindow.h"

#include "platform/RunHold.h"
#include "judging/JudgeWindow.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "schedule/Slots.h"
#include "schedule/StudentIds.h"
#include "setup/SetupWindow.h"

#include <QHash>

TimeBySequenceWindow::TimeBySequenceWindow()
    : Window(QStringLiteral("TimeBySequence"), QStringLiteral("Time By Sequence"), 300, 125, Kind::Dialog),
      StaticText1(this, QStringLiteral("StaticText1"), 20, 14, 260, 59,
                  QStringLiteral("If you need to assign a time sequence based on the current sort, you need only "
                                 "click the button below."),
                  true),
      CloseIt(this, QStringLiteral("CloseIt"), 20, 85, 80, 20, QStringLiteral("Close")),
      AssignTimes(this, QStringLiteral("AssignTimes"), 112, 85, 168, 20, QStringLiteral("Assign Times"))
{
    CloseIt.Action = [this] { CloseIt_Action(); };
    AssignTimes.Action = [this] { AssignTimes_Action(); };
}

void TimeBySequenceWindow::CloseIt_Action() { close(); }

void TimeBySequenceWindow::AssignTimes_Action()
{
    // The window may have been left open when a run began: the times wait for its end.
    if (RefusedWhileRunning(QStringLiteral("Time By Sequence"))) return;
    AssignTimesMethod();
    close();
}

void TimeBySequenceWindow::AssignTimesMethod()
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    LinksWindow& links = Links();
    ListBox& primary = links.Primary;
    ListBox& secondary = links.Secondary;

    // One counter per judge room, shared by every category the room hears, taken in roster
    // order: two students of one room never get the same slot, and a room of one category is
    // numbered 000, 001 ... as before. A record whose category number names no row of the
    // category table keeps the position it holds.
    const int categories = Setup().Category.rowCount();
    QHash<int, int> counter;
    auto number = [&counter, categories](ListModel& list, int row) {
        // A record of no room holds no slot, whatever its category's number.
        if (!NamesJudgeRoom(list.cell(row, StudentCol::Jdg))) {
            list.setCell(row, StudentCol::PLc, QString());
            return;
        }
        const int c = IntVal(list.cell(row, StudentCol::Category));
        if (c < 0 || c >= categories) return;
        int& next = counter[IntVal(list.cell(row, StudentCol::Jdg))];
        list.setCell(row, StudentCol::PLc, FormatNumber(next++, QStringLiteral("000")));
    };
    for (int r = 0; r < roster.rowCount(); ++r)
        if (!IsSecondaryRecord(roster, r)) number(roster, r);

    // Master copies of the primary records: from their listed copies, or numbered after the
    // roster when the primaries are not listed.
    const QHash<QString, int> primaryRow = FirstRowById(primary);
    if (students.PrimariesShowing.value()) {
        for (int r = 0; r < roster.rowCount(); ++r) {
            if (!IsPrimaryRecord(roster, r)) continue;
            const int p = primaryRow.value(StudentIdKey(roster.cell(r, StudentCol::ID)), -1);
            if (p >= 0) primary.setCell(p, StudentCol::PLc, roster.cell(r, StudentCol::PLc));
        }
    } else {
        for (int p = 0; p < primary.rowCount(); ++p) number(primary, p);
    }

    // Secondary records, master copies and listed ones, share their primary's position.
    auto followPrimary = [&](ListModel& list, int r) {
        const int p = primaryRow.value(StudentIdKey(LinkKey(list, r)), -1);
        if (p >= 0) list.setCell(r, StudentCol::PLc, primary.cell(p, StudentCol::PLc));
    };
    for (int r = 0; r < secondary.rowCount(); ++r) followPrimary(secondary, r);
    if (students.SecondariesShowing.value())
        for (int r = 0; r < roster.rowCount(); ++r)
            if (IsSecondaryRecord(roster, r)) followPrimary(roster, r);

    for (ListBox* list : {&roster, &primary, &secondary})
        for (int r = 0; r < list->rowCount(); ++r) students.PositionToTime(*list, r);
    Judge().RunBackupThread();
}

TimeBySequenceWindow& TimeBySequence() { return windowInstance<TimeBySequenceWindow>(); }
