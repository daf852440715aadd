#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"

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
