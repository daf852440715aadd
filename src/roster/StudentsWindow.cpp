#include "roster/StudentsWindow.h"

#include "platform/core/Text.h"
#include "setup/SetupWindow.h"

StudentsWindow::StudentsWindow()
    : DataWindow(QStringLiteral("Students"), QStringLiteral("Students"), 900, 560,
                 QStringLiteral("Students - ")),
      StudentList(this, QStringLiteral("StudentList"))
{
    StudentList.setBounds(10, 40, 880, 510);
    StudentList.setColumnCount(10);
    StudentList.setHeadings({"ID", "First Name*", "Last Name*", "Category*", "School*", "Gd*",
                             "E/L", "Time", "PLc", "Jdg"});
    redimTime(60);
}

void StudentsWindow::redimTime(int rooms, int slotCount)
{
    // Upper bounds, as the event data file records them: rooms + 1 by slots + 1 entries.
    time.assign(size_t(std::max(rooms, 0) + 1), std::vector<bool>(size_t(std::max(slotCount, 0) + 1), false));
}

void StudentsWindow::TotalScheduleInstruments()
{
    ListBox& schedule = Setup().Schedule;
    ListBox& category = Setup().Category;
    std::vector<int> counts(size_t(schedule.rowCount()), 0);
    std::vector<bool> named(size_t(schedule.rowCount()), false);
    for (int s = 0; s < schedule.rowCount(); ++s) schedule.setCell(s, 1, QString());
    for (int r = 0; r < category.rowCount(); ++r) {
        if (!category.cellCheck(r, 3)) continue;
        const QString ref = Setup().categoryReference(r);
        const int reg = IntVal(category.cell(r, 6));
        for (int s = 0; s < schedule.rowCount(); ++s) {
            // A room's categories are whole references joined by commas.
            const QStringList refs = schedule.cell(s, 0).split(QLatin1Char(','));
            for (const QString& x : refs) {
                if (CiEquals(x, ref)) {
                    counts[size_t(s)] += reg;
                    named[size_t(s)] = true;
                    break;
                }
            }
        }
    }
    for (int s = 0; s < schedule.rowCount(); ++s)
        if (named[size_t(s)]) schedule.setCell(s, 1, QString::number(counts[size_t(s)]));
}

StudentsWindow& Students() { return windowInstance<StudentsWindow>(); }
