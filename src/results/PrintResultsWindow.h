#pragma once

#include "app/DataWindow.h"

class PrintResultsWindow : public DataWindow {
    Q_OBJECT
public:
    PrintResultsWindow();
};

PrintResultsWindow& PrintResults();
