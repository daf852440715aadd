#pragma once

#include "app/DataWindow.h"

class CompanionFileWindow : public DataWindow {
    Q_OBJECT
public:
    CompanionFileWindow();
};

CompanionFileWindow& CompanionFile();
