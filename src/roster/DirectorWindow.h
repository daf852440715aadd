#pragma once
// The school directors: one row per school.

#include "app/DataWindow.h"
#include "platform/ListBox.h"

class DirectorWindow : public DataWindow {
    Q_OBJECT
public:
    DirectorWindow();
    ListBox DirectorList;
    bool _DirectorData_Action() { return false; }
};

DirectorWindow& Director();
