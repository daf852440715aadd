#pragma once

#include "app/DataWindow.h"

class RenumberStudentsWindow : public DataWindow {
    Q_OBJECT
public:
    RenumberStudentsWindow();
};

RenumberStudentsWindow& RenumberStudents();
