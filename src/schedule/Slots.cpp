// Audition time slots: a record's judge room (Jdg), its slot position in the room (PLc) and
// the clock time of that slot (Time), from the room's row of the set-up's schedule.
//
// A slot's time is the room's start plus the position times the minutes per audition (its
// fraction of a minute dropped), plus every break that has begun by the running time, breaks
// taken in column order. Minutes per audition and break lengths are decimals ("7.5"): they are
// computed exactly, so that position 30 of a 7.1-minute room never lands a minute early.

#include "roster/StudentsWindow.h"

#include "schedule/Slots.h"

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "schedule/StudentIds.h"
#include "setup/SetupWindow.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Decimals are carried as whole numbers of 10^-9 of their unit.
constexpr int kDigits = 9;
constexpr qint64 kUnit = 1'000'000'000;
constexpr qint64 kDay = 86'400 * kUnit;

// Schedule columns read here.
constexpr int kBreaks = 5;

qint64 saturatingMul(qint64 a, qint64 b)
{
    const __int128 p = static_cast<__int128>(a) * b;
    if (p > std::numeric_limits<qint64>::max()) return std::numeric_limits<qint64>::max();
    if (p < std::numeric_limits<qint64>::min()) return std::numeric_limits<qint64>::min();
    return qint64(p);
}

// The schedule row of the judge room that a Jdg cell names, or -1: an empty cell, "00" or a
// room beyond the schedule names none.
int roomRow(const QString& jdg)
{
    if (jdg.trimmed().isEmpty()) return -1;
    const int room = IntVal(jdg) - 1;
    return room >= 0 && room < Setup().Schedule.rowCount() ? room : -1;
}

qint64 clockOf(const QString& scheduleTime)
{
    const auto hm = StudentsWindow::HourMinute(scheduleTime);
    return (qint64(hm[0]) * 3600 + qint64(hm[1]) * 60) * kUnit;
}

} // namespace

bool NamesJudgeRoom(const QString& jdg) { return roomRow(jdg) >= 0; }

std::array<int, 2> StudentsWindow::HourMinute(const QString& text)
{
    int hour = IntVal(text);
    const int colon = int(text.indexOf(QLatin1Char(':')));
    const int minute = IntVal(colon >= 0 ? text.mid(colon + 1) : text);
    // Only "p" moves the hour: 12:15a is a quarter past noon, as the schedule writes noon.
    if (text.contains(QLatin1Char('p'), Qt::CaseInsensitive) && hour < 12) hour += 12;
    return {hour, minute};
}

void StudentsWindow::PositionToTime(ListModel& list, int row)
{
    const int room = roomRow(list.cell(row, StudentCol::Jdg));
    if (room < 0) {
        // No room, no slot: nothing out of range is read, and no time is made up.
        list.setCell(row, StudentCol::Time, QString());
        return;
    }
    const ListBox& schedule = Setup().Schedule;
    const auto start = HourMinute(schedule.cell(room, ScheduleCol::Begin));
    const qint64 perAudition = ScaledVal(schedule.cell(room, ScheduleCol::Minutes), kDigits);
    const qint64 position = IntVal(list.cell(row, StudentCol::PLc));
    // Whole minutes past the start hour: the fraction is dropped, never rounded.
    const qint64 offset = saturatingMul(start[1], kUnit) + saturatingMul(perAudition, position);
    const qint64 minutes = offset / kUnit;
    qint64 t = saturatingMul(qint64(start[0]) * 3600 + saturatingMul(minutes, 60), kUnit);
    for (int k = 0; k < kBreaks; ++k) {
        const QString begin = schedule.cell(room, ScheduleCol::FirstBreakBegin + 2 * k);
        if (begin.isEmpty()) continue;
        // A break counts once the running time has reached it, earlier breaks included.
        if (t >= clockOf(begin))
            t += saturatingMul(ScaledVal(schedule.cell(room, ScheduleCol::FirstBreakMinutes + 2 * k), kDigits), 60);
    }
    // Only the clock is shown: a day that runs past midnight starts again at 12:00 AM.
    const qint64 inDay = ((t % kDay) + kDay) % kDay;
    list.setCell(row, StudentCol::Time, ShortTime(QTime(0, 0).addSecs(int(inDay / kUnit))));
}

QString StudentsWindow::FindTimePosition(int row)
{
    const QString jdg = StudentList.cell(row, StudentCol::Jdg);
    if (roomRow(jdg) < 0) return QString();
    const QString ownId = StudentList.cell(row, StudentCol::ID);
    std::vector<char> taken;
    auto take = [&taken](const QString& plc) {
        const int p = IntVal(plc);
        if (p < 0 || p > 100000) return;
        if (size_t(p) >= taken.size()) taken.resize(size_t(p) + 1, 0);
        taken[size_t(p)] = 1;
    };
    // Plain records from the roster; primary records from their master copies, listed or not.
    // Secondary records share their primary's slot and take none.
    for (int r = 0; r < StudentList.rowCount(); ++r)
        if (r != row && RecordKind(StudentList, r).isEmpty() && CiEquals(StudentList.cell(r, StudentCol::Jdg), jdg))
            take(StudentList.cell(r, StudentCol::PLc));
    const ListBox& primary = Links().Primary;
    for (int r = 0; r < primary.rowCount(); ++r) {
        // The record's own master copy holds its old slot, which is its own to keep.
        if (!ownId.isEmpty() && SameStudentId(primary.cell(r, StudentCol::ID), ownId)) continue;
        if (CiEquals(primary.cell(r, StudentCol::Jdg), jdg)) take(primary.cell(r, StudentCol::PLc));
    }
    size_t p = 0;
    while (p < taken.size() && taken[p]) ++p;
    return FormatNumber(double(p), QStringLiteral("000"));
}

void StudentsWindow::SequenceJudges()
{
    SortRosterBy(StudentCol::EL);
    // Each room's records by their Jdg, in the sorted order: category by category, early
    // requests first and late ones last. Secondary records hold no slot of their own.
    const int rooms = Setup().Schedule.rowCount();
    std::vector<std::vector<int>> byRoom(size_t(std::max(rooms, 0)));
    for (int r = 0; r < StudentList.rowCount(); ++r) {
        if (IsSecondaryRecord(StudentList, r)) continue;
        const int room = roomRow(StudentList.cell(r, StudentCol::Jdg));
        if (room >= 0) byRoom[size_t(room)].push_back(r);
    }
    for (const std::vector<int>& block : byRoom) RedealSlots(StudentList, block, Deal::InPositionOrder);
}

void RedealSlots(ListModel& roster, const std::vector<int>& rows, Deal how)
{
    std::vector<int> movable;
    std::vector<std::pair<QString, QString>> dealt;
    for (int r : rows) {
        if (roster.cell(r, StudentCol::ID).endsWith(QLatin1Char('*'))) continue;
        if (!NamesJudgeRoom(roster.cell(r, StudentCol::Jdg))) continue;
        movable.push_back(r);
        dealt.emplace_back(roster.cell(r, StudentCol::PLc), roster.cell(r, StudentCol::Time));
    }
    if (how == Deal::AtRandom) {
        ShuffleList(dealt);
    } else {
        // Three-digit positions: their text order is their number order.
        std::stable_sort(dealt.begin(), dealt.end(), [](const auto& a, const auto& b) {
            return a.first + a.second < b.first + b.second;
        });
    }
    for (size_t k = 0; k < movable.size(); ++k) {
        roster.setCell(movable[k], StudentCol::PLc, dealt[k].first);
        roster.setCell(movable[k], StudentCol::Time, dealt[k].second);
    }
}
