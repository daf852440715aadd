#pragma once

#include "app/DataWindow.h"

class FileDtsWindow : public DataWindow {
    Q_OBJECT
public:
    FileDtsWindow();
    // Reads the file-dates file, when there is one.
    void LoadFDates();
};

FileDtsWindow& FileDts();
