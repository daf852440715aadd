// Registration counts, always recomputed from the lists: per category (Reg), per judge room
// (Cnt), for the whole event (the Registered count) and, through the judging window, the
// auditioned counts.
//
// Each record is counted once: plain records from the roster, primary and secondary records
// from their master copies in the Links lists, whether or not the roster lists them.

#include "roster/StudentsWindow.h"

#include "judging/JudgeWindow.h"
#include "roster/AddRecordWindow.h"
#include "platform/core/Text.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "setup/SetupWindow.h"

namespace {

// Reg of every category row, counted from the lists.
std::vector<int> registrationCounts()
{
    const ListBox& category = Setup().Category;
    std::vector<int> counts(size_t(category.rowCount()), 0);
    // A record counts in the category he is read as, by name, as the completion pass reads him
    // (JudgeRooms::rowOf): a bare "Tuba" under Tuba, and "17-Tuba" under Tuba too, never under
    // whatever row 17 is. A name no category carries (an empty cell, a category since removed)
    // is counted nowhere, rather than under category 0.
    const JudgeRooms rooms;
    auto count = [&](const ListModel& list, int row) {
        const int c = rooms.rowOf(list.cell(row, StudentCol::Category));
        if (c >= 0 && c < int(counts.size())) ++counts[size_t(c)];
    };
    const ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (RecordKind(roster, r).isEmpty()) count(roster, r);
    LinksWindow& links = Links();
    for (const ListBox* list : {&links.Primary, &links.Secondary})
        for (int r = 0; r < list->rowCount(); ++r) count(*list, r);
    return counts;
}

QString regText(int count)
{
    return count > 0 ? QString::number(count) : QString();
}

} // namespace

void StudentsWindow::UpdateRegAudCountsIfRegChanged()
{
    const ListBox& category = Setup().Category;
    const std::vector<int> counts = registrationCounts();
    for (int r = 0; r < category.rowCount(); ++r) {
        if (category.cell(r, CategoryCol::Registered) != regText(counts[size_t(r)])) {
            UpdateRegAudCounts();
            return;
        }
    }
}

void StudentsWindow::UpdateRegAudCounts()
{
    ListBox& category = Setup().Category;
    const std::vector<int> counts = registrationCounts();
    for (int r = 0; r < category.rowCount(); ++r) category.setCell(r, CategoryCol::Registered, regText(counts[size_t(r)]));
    TotalScheduleInstruments();
    CalculateStudentCountBox();
    Judge().CountAuditioned(0);
}

void StudentsWindow::TotalScheduleInstruments()
{
    ListBox& schedule = Setup().Schedule;
    ListBox& category = Setup().Category;
    for (int s = 0; s < schedule.rowCount(); ++s) schedule.setCell(s, ScheduleCol::Count, QString());
    for (int r = 0; r < category.rowCount(); ++r)
        if (category.cellCheck(r, CategoryCol::Active)) AddToCountColumn(Setup().categoryReference(r), category.cell(r, CategoryCol::Registered));
}

void StudentsWindow::AddToCountColumn(const QString& reference, const QString& count)
{
    ListBox& schedule = Setup().Schedule;
    for (int s = 0; s < schedule.rowCount(); ++s) {
        // A room's categories are whole references joined by commas: "03-Flute" must not count
        // in a room of "13-Flute 2".
        const QStringList refs = schedule.cell(s, ScheduleCol::Categories).split(QLatin1Char(','));
        for (const QString& x : refs) {
            if (CiEquals(x.trimmed(), reference)) {
                schedule.setCell(s, ScheduleCol::Count, QString::number(IntVal(count) + IntVal(schedule.cell(s, ScheduleCol::Count))));
                break;
            }
        }
    }
}

void StudentsWindow::CalculateStudentCountBox()
{
    // Every record that is not a secondary record, whatever the roster shows.
    int n = StudentList.rowCount();
    LinksWindow& links = Links();
    if (!PrimariesShowing.value()) n += links.Primary.rowCount();
    if (SecondariesShowing.value()) n -= links.Secondary.rowCount();
    CountBox.setText(QString::number(n));
}
