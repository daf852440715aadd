#pragma once

#include "app/DataWindow.h"

class EmailResultsWindow : public DataWindow {
    Q_OBJECT
public:
    EmailResultsWindow();
};

EmailResultsWindow& EmailResults();
