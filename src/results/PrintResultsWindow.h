#pragma once

#include "app/DataWindow.h"

class PrintResultsWindow : public DataWindow {
    Q_OBJECT
public:
    PrintResultsWindow();

    // Sorts Results.rList into the results ranking order: descending on the ranking key, or
    // in relational mode on the relational ranking key. Seats are not touched.
    void SortResults();
    // Ranks the results: the relational scoring first when relational mode is on, then the
    // sort. (Seating comes with the results window's own work.)
    void ArrangeResults();
};

PrintResultsWindow& PrintResults();
