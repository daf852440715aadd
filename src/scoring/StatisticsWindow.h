#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"

// The columns of Statistics.StatsList: one row per active category, then the row "TOTAL".
namespace StatsCol {
enum : int { Category = 0, Registered = 1, Auditioned = 2 };
}

class StatisticsWindow : public DataWindow {
    Q_OBJECT
public:
    StatisticsWindow();
    ListBox StatsList;

    // Rebuilds the list from the counts: one row per active category (name, Reg, Aud), then
    // TOTAL with the registered students and the auditioned ones.
    void LoadList();
};

StatisticsWindow& Statistics();
