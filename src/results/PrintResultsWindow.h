#pragma once

#include "app/DataWindow.h"

class PrintResultsWindow : public DataWindow {
    Q_OBJECT
public:
    PrintResultsWindow();

    // Sorts the results by their ranking key (column 7), in descending text order: categories
    // by ascending number, each by descending total and tie-break fields; in relational mode by
    // the relational ranking key. Rows with equal keys keep their order. No seats are given.
    void SortResults();
    // Ranks the results: the relational scoring first when relational mode is on, then the
    // sort. (Seating comes with the results window's own work.)
    void ArrangeResults();
};

PrintResultsWindow& PrintResults();
