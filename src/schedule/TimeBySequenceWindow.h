#pragma once
// Times by roster order: every record takes the next slot of its category in the order the
// roster shows now, and every time is computed again from the slots. The organiser sorts the
// roster by whatever the day should follow (last name, school ...) and clicks Assign Times.

#include "platform/Controls.h"
#include "platform/Window.h"

class TimeBySequenceWindow : public Window {
    Q_OBJECT
public:
    TimeBySequenceWindow();

    StaticText StaticText1;
    PushButton CloseIt;
    PushButton AssignTimes;

    void CloseIt_Action();
    // Assigns the times, then closes the dialog.
    void AssignTimes_Action();
    // The renumbering and re-timing of the roster and both Links lists.
    void AssignTimesMethod();
};

TimeBySequenceWindow& TimeBySequence();
