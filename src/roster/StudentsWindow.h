#pragma once
// The roster: one row per registered student.

#include "app/DataWindow.h"
#include "platform/ListBox.h"

class StudentsWindow : public DataWindow {
    Q_OBJECT
public:
    StudentsWindow();
    ListBox StudentList;
};

StudentsWindow& Students();
