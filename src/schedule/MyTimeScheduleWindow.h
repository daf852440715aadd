#pragma once
// The organiser's own schedule: times imported into an extra column of the roster are moved
// into the Time column, and the Time column can be made editable in place.

#include "platform/Controls.h"
#include "platform/Window.h"

class MyTimeScheduleWindow : public Window {
    Q_OBJECT
public:
    MyTimeScheduleWindow();

    StaticText StaticText1;
    PopupMenu Heads;
    PushButton TransferTimes;
    CheckBox MakeTimeEditable;
    PushButton Abort;

    // Lists the roster's extra columns by their headings.
    void Heads_Open();
    void Heads_Change();
    void TransferTimes_Action();
    void MakeTimeEditable_Open();
    void MakeTimeEditable_Action();
    void Abort_Action();
};

MyTimeScheduleWindow& MyTimeSchedule();
