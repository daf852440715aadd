#pragma once
// The roster: one row per registered student.

#include "app/DataWindow.h"
#include "platform/ListBox.h"

#include <vector>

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
