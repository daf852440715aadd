#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"

class StatisticsWindow : public DataWindow {
    Q_OBJECT
public:
    StatisticsWindow();
    ListBox StatsList;
};

StatisticsWindow& Statistics();
