#pragma once
// The question before a sort by judge room: within one room, students alphabetically or in
// schedule order. Sort and Cancel only hide the dialog, so it keeps the last choice.

#include "platform/Controls.h"
#include "platform/Window.h"

class SecondarySortWindow : public Window {
    Q_OBJECT
public:
    SecondarySortWindow();

    RadioButton Alphabetical;
    RadioButton Schedule;
    StaticText StaticText1;
    PushButton Sort;
    PushButton Cancel;

    void Sort_Action();
    void Cancel_Action();
};

SecondarySortWindow& SecondarySort();
