#pragma once

#include "app/DataWindow.h"

class PrintResultsWindow : public DataWindow {
    Q_OBJECT
public:
    PrintResultsWindow();

    // Sorts the results by their ranking key (column 7), in descending text order: categories
    // by ascending number, each by descending total and tie-break fields. Rows with equal keys
    // keep their order. No seats are given.
    void SortResults();
};

PrintResultsWindow& PrintResults();
