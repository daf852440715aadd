#pragma once
// The roster: one row per registered student.

#include "app/DataWindow.h"
#include "platform/ListBox.h"

#include <vector>

// The columns of Students.StudentList. Columns from Extra on are the event's own fields.
namespace StudentCol {
enum : int {
    ID = 0,
    FirstName = 1,
    LastName = 2,
    Category = 3,
    School = 4,
    Gd = 5,
    EL = 6,
    Time = 7,
    PLc = 8,
    Jdg = 9,
    Extra = 10,
};
}

class StudentsWindow : public DataWindow {
    Q_OBJECT
public:
    StudentsWindow();
    ListBox StudentList;

    // Taken time slots, by judge room and slot position; re-dimensioned with the rooms.
    std::vector<std::vector<bool>> time;
    void redimTime(int rooms, int slotCount = 500);

    // Recounts the Cnt column of the set-up's schedule: for each active category, its
    // registered count (Reg) is added to every room whose categories name it.
    void TotalScheduleInstruments();
};

StudentsWindow& Students();
