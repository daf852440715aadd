// The Scheduling page: one row of Setup.Schedule per judge room (Categories, Cnt, Mins, Bgn,
// End, Min, Max and five breaks), its key filter, the three buttons (Enter Dummy Times, Adjust
// Time, Apply to Schedule) and the checks that the page change and Adjust Time run.
//
// Every schedule time is read by ParseScheduleTime, the one strict reader that the time-slot
// arithmetic uses as well, so a text the check accepts is always read the same way when the
// students' times are computed. Spans are minutes of the day (hours * 60 + minutes), never
// dates, so a daylight-saving day cannot shift them.

#include "setup/SetupWindow.h"

#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/core/Text.h"

#include <cmath>
#include <limits>

namespace {

bool isTimeColumn(int c)
{
    return c == ScheduleCol::Begin || c == ScheduleCol::End || (c >= ScheduleCol::FirstBreakBegin && c <= ScheduleCol::LastBreakBegin && (c - ScheduleCol::FirstBreakBegin) % 2 == 0);
}

const QString kFormatExamples = QStringLiteral("Examples:   10:00a    9:00p    11:00A    1:00P.");

} // namespace

// --- The list and its editing ----------------------------------------------------------------

void SetupWindow::Schedule_Open()
{
    for (int c = ScheduleCol::Count; c < Schedule.columnCount(); ++c) {
        if (c >= ScheduleCol::Minutes) Schedule.setColumnType(c, ColumnType::Editable);
        Schedule.setColumnAlignment(c, Align::Center);
    }
}

bool SetupWindow::Schedule_CellKeyDown(int row, int column, int key)
{
    (void)row;
    if (key == Key::Tab) {
        // Tab: on to the same column of the next row, from the last row back to the first.
        const int n = Schedule.rowCount();
        if (n > 0) Schedule.editCell((row + 1) % n, column);
        return true;
    }
    QString allowed;
    QString sentence;
    QString example;
    if (isTimeColumn(column)) {
        allowed = QStringLiteral("0123456789ap:");
        sentence = QStringLiteral("You may only use numbers and the characters A, P, and : (colon).");
        example = QStringLiteral("Examples:   10:00a    9:00p.");
    } else if (column == ScheduleCol::Minutes) {
        allowed = QStringLiteral("0123456789.");
        sentence = QStringLiteral("You may only use numbers and periods (decimal point).");
        example = QStringLiteral("Examples:   5    2.5   6.75");
    } else {
        allowed = QStringLiteral("0123456789");
        sentence = QStringLiteral("You may only use numbers.");
        example = QStringLiteral("Example: 60");
    }
    return RefuseCharacterOutside(key, allowed, sentence + kEol + kEol + example, true);
}

bool SetupWindow::Schedule_CellClick(int row, int column, int x, int y)
{
    (void)column;
    (void)x;
    (void)y;
    const QString categories = Schedule.cell(row, ScheduleCol::Categories);
    FullName.setText(categories);
    FullName.setToolTip(categories);
    return false;
}

// --- The buttons ------------------------------------------------------------------------------

void SetupWindow::EnterDummyTimes_Action()
{
    const QString minutes = QStringLiteral("5");
    const QString begin = QStringLiteral("9:00a");
    // The placeholders go into every room at once: times a room already holds (typed, worked
    // out by Adjust Time, or those a scheduled event runs by) are not thrown away unasked.
    bool replaces = false;
    for (int r = 0; r < Schedule.rowCount() && !replaces; ++r) {
        const QString m = Schedule.cell(r, ScheduleCol::Minutes);
        const QString b = Schedule.cell(r, ScheduleCol::Begin);
        replaces = (!m.isEmpty() && m != minutes) || (!b.isEmpty() && b != begin);
    }
    if (replaces &&
        AskYesNo(QStringLiteral("Enter Dummy Times replaces the times of every judge room: each room's MINS becomes 5 "
                                "and its BGN 9:00a, and the minutes and begin times the rooms hold now are lost.") +
                     kEol + kEol +
                     QStringLiteral("Students keep their times until you click Apply to Schedule. Do you wish to "
                                    "continue?"),
                 MsgIcon::Caution, Answer::No) != Answer::Yes)
        return;
    for (int r = 0; r < Schedule.rowCount(); ++r) {
        Schedule.setCell(r, ScheduleCol::Minutes, minutes);
        Schedule.setCell(r, ScheduleCol::Begin, begin);
    }
}

void SetupWindow::AdjustTime_Action()
{
    for (int r = 0; r < Schedule.rowCount(); ++r) {
        if (Schedule.cell(r, ScheduleCol::Count).isEmpty()) {
            MsgBox(QStringLiteral("The counts (CNT) column indicates how many students are registered for each "
                                  "category. If there is none registered, Tessivar will not be able to calculate "
                                  "the minutes for each audition."));
            return;
        }
    }
    if (CheckEntireSchedule(true)) return;

    // Rooms without categories go only from the end of the list: row r must stay the row of
    // room r + 1, which the students' Jdg numbers and the category table refer to.
    bool removed = false;
    while (Schedule.rowCount() > 0 && Schedule.cell(Schedule.lastIndex(), ScheduleCol::Categories).trimmed().isEmpty()) {
        Schedule.removeRow(Schedule.lastIndex());
        removed = true;
    }
    if (removed && jc > Schedule.rowCount()) jc = Schedule.rowCount();

    QStringList leftAlone;
    for (int r = 0; r < Schedule.rowCount(); ++r) {
        const double cnt = Val(Schedule.cell(r, ScheduleCol::Count));
        if (!(cnt > 0)) continue;
        const double min = Val(Schedule.cell(r, ScheduleCol::MinMinutes));
        const double max = Val(Schedule.cell(r, ScheduleCol::MaxMinutes));
        const double span = TimeToTotalSeconds(Schedule.cell(r, ScheduleCol::End)) - TimeToTotalSeconds(Schedule.cell(r, ScheduleCol::Begin));
        double breaks = 0;
        for (int c = ScheduleCol::FirstBreakMinutes; c <= ScheduleCol::LastBreakMinutes; c += 2) breaks += Val(Schedule.cell(r, c)) * 60;
        const double m = (span - breaks) / cnt / 60;
        double mins = m;
        if (m > max && max > 0)
            mins = max;
        else if (m < min && min > 0)
            mins = min;
        // No time left for auditions (the breaks fill the span, or Bgn equals End): a
        // minutes-per-audition of zero or less would put every student of the room at the
        // same time, so the room keeps its value and the organiser is told.
        if (!std::isfinite(mins) || mins <= 0) {
            leftAlone << QStringLiteral("Room %1: %2").arg(r + 1).arg(Schedule.cell(r, ScheduleCol::Categories));
            continue;
        }
        Schedule.setCell(r, ScheduleCol::Minutes, FormatNumber(mins, QString()));
    }
    if (!leftAlone.isEmpty()) {
        MsgBox(QStringLiteral("The minutes per audition could not be calculated for these judge rooms: once "
                              "the breaks are taken off, no time is left between their begin (Bgn) and end "
                              "(End) times. Their MINS values were left as they were.") +
               kEol + kEol + leftAlone.join(kEol));
    }
}

void SetupWindow::ApplyToSchedule_Action()
{
    if (judgingHasBegun()) {
        MsgBox(QStringLiteral("Apply to Schedule is not allowed after judging has begun."));
        return;
    }
    Reschedule();
    Judge().RunBackupThread();
}

// --- Times --------------------------------------------------------------------------------------

double SetupWindow::TimeToTotalSeconds(const QString& time)
{
    // Seconds since midnight; a text that is no schedule time has no value (NaN), which the
    // callers never meet after the checks have passed.
    const auto minutes = ParseScheduleTime(time);
    if (!minutes) return std::numeric_limits<double>::quiet_NaN();
    return double(*minutes) * 60.0;
}

bool SetupWindow::TimeFormatCk(const QString& time)
{
    if (time.isEmpty()) return false;
    return !ParseScheduleTime(time).has_value();
}

int SetupWindow::ConvertTo24Hours(const QString& time)
{
    // hhmm in 24-hour terms (9:30a 930, 1:15p 1315, 12:30a and 12:30p 1230); -1 for a text
    // that is no schedule time.
    const auto minutes = ParseScheduleTime(time);
    return minutes ? ScheduleHhmm(*minutes) : -1;
}

// --- The checks ---------------------------------------------------------------------------------

bool SetupWindow::CkBgnEnd()
{
    for (int r = 0; r < Schedule.rowCount(); ++r) {
        const int bgn = ConvertTo24Hours(Schedule.cell(r, ScheduleCol::Begin));
        const int end = ConvertTo24Hours(Schedule.cell(r, ScheduleCol::End));
        if (bgn < 0 || end < 0) continue;  // unreadable times are the format checks' to report
        if (end < bgn) return true;
    }
    return false;
}

bool SetupWindow::ckBreaks()
{
    for (int r = 0; r < Schedule.rowCount(); ++r) {
        for (int j = ScheduleCol::FirstBreakBegin; j < ScheduleCol::LastBreakBegin; j += 2) {
            if (Schedule.cell(r, j).isEmpty()) continue;
            const int first = ConvertTo24Hours(Schedule.cell(r, j));
            if (first < 0) continue;
            for (int k = j + 2; k <= ScheduleCol::LastBreakBegin; k += 2) {
                if (Schedule.cell(r, k).isEmpty()) continue;
                const int later = ConvertTo24Hours(Schedule.cell(r, k));
                if (later >= 0 && later < first) return true;
            }
        }
    }
    return false;
}

bool SetupWindow::CheckScheduleBasics()
{
    const int rows = Schedule.rowCount();
    const int columns = Schedule.columnCount();
    for (int c = ScheduleCol::Begin; c <= ScheduleCol::LastBreakBegin; ++c) {
        if (!isTimeColumn(c)) continue;
        for (int r = 0; r < rows; ++r) {
            if (TimeFormatCk(Schedule.cell(r, c))) {
                MsgBox(QStringLiteral("All times must be in this format... Hour:Minute plus A or P.") + kEol + kEol +
                       kFormatExamples);
                return true;
            }
        }
    }
    for (int c = ScheduleCol::FirstBreakBegin; c <= ScheduleCol::LastBreakBegin && c + 1 < columns; c += 2) {
        for (int r = 0; r < rows; ++r) {
            if (!Schedule.cell(r, c).isEmpty() && Schedule.cell(r, c + 1).isEmpty()) {
                MsgBox(QStringLiteral("For every break time, the number of minutes must be specified in the next "
                                      "column."));
                return true;
            }
        }
    }
    for (int c = ScheduleCol::FirstBreakMinutes; c <= ScheduleCol::LastBreakMinutes && c < columns; c += 2) {
        for (int r = 0; r < rows; ++r) {
            if (!Schedule.cell(r, c).isEmpty() && Schedule.cell(r, c - 1).isEmpty()) {
                MsgBox(QStringLiteral("Make sure you specify the beginning of break time for the every break's "
                                      "number of minutes."));
                return true;
            }
        }
    }
    for (int r = 0; r < rows; ++r) {
        if (Schedule.cell(r, ScheduleCol::Minutes).isEmpty()) {
            MsgBox(QStringLiteral("You are required to specify the number of minutes for each audition in the MINS "
                                  "column even if you're not going to use a schedule."));
            return true;
        }
    }
    for (int r = 0; r < rows; ++r) {
        if (Schedule.cell(r, ScheduleCol::Begin).isEmpty()) {
            MsgBox(QStringLiteral("You are required to specify a begin time for each audition in the BGN column "
                                  "even if you're not going to use a schedule."));
            return true;
        }
    }
    return false;
}

bool SetupWindow::CheckEndTime()
{
    for (int r = 0; r < Schedule.rowCount(); ++r) {
        if (Schedule.cell(r, ScheduleCol::End).isEmpty()) {
            MsgBox(QStringLiteral("You must specify an end time for each category in the END column."));
            return true;
        }
        if (Schedule.cell(r, ScheduleCol::MinMinutes).isEmpty()) {
            MsgBox(QStringLiteral("You must specify the minimum time allowed for each audition in the MIN column."));
            return true;
        }
        if (Schedule.cell(r, ScheduleCol::MaxMinutes).isEmpty()) {
            MsgBox(QStringLiteral("You must specify the maximum time allowed for each audition in the MAX column."));
            return true;
        }
        // A Max of 0 is no upper bound, so it never lies below a Min.
        const double max = Val(Schedule.cell(r, ScheduleCol::MaxMinutes));
        if (max > 0 && max < Val(Schedule.cell(r, ScheduleCol::MinMinutes))) {
            MsgBox(QStringLiteral("Values in the MIN column may not be greater than the MAX column."));
            return true;
        }
        if (TimeFormatCk(Schedule.cell(r, ScheduleCol::End))) {
            MsgBox(QStringLiteral("All ending times must be in this format... Hour:Minute plus A or P.") + kEol +
                   kEol + kFormatExamples);
            return true;
        }
    }
    if (CkBgnEnd()) {
        MsgBox(QStringLiteral("End times (End column) must be after begin times (Bgn)."));
        return true;
    }
    return false;
}

bool SetupWindow::CheckEntireSchedule(bool checkEndTime)
{
    if (CheckScheduleBasics()) return true;
    if (ckBreaks()) {
        MsgBox(QStringLiteral("Break times must be in order. For example, the second break cannot be earlier than "
                              "the first."));
        return true;
    }
    if (checkEndTime && CheckEndTime()) return true;
    // Once judging has begun no reschedule may follow: the warning would hold the organiser on
    // this page, which has no Back, for good. Done names the students left out of step.
    if (MustReschedule.value() && !judgingHasBegun()) {
        const Answer a = AskYesNo(
            QStringLiteral("WARNING!!! Student IDs and schedules are about to change. Previously printed data will "
                           "be invalid. Because you've made changes to the setup, it will be necessary to "
                           "reschedule the event. No student is deleted: students whose category is not active "
                           "or has no judge room are kept without a judge room, slot or time, and their names are shown "
                           "afterwards. I hope you've backed up your data! If you're here by accident, exit "
                           "Tessivar without saving, ignoring warnings, then reopen your file. If you intended to "
                           "make this change but you do not allow Tessivar to reschedule, it may become "
                           "unstable. OK to proceed?"),
            MsgIcon::Question, Answer::No);
        // No: the students stay where they are, and so does the organiser, with the change
        // still to be put right (Yes here, or Apply to Schedule). A reschedule that was refused
        // (judging has begun, no IDs left) leaves the flag set and the page as well.
        if (a != Answer::Yes) return true;
        Reschedule();
        if (MustReschedule.value()) return true;
    }
    return false;
}
