#pragma once
// The "Setup Error" dialog: lists, one per line, every problem the score-set check found
// when the organiser leaves the Scoring page, and closes with its one button.

#include "platform/Controls.h"
#include "platform/Window.h"

class SetupErrorWindow : public Window {
    Q_OBJECT
public:
    SetupErrorWindow();

    StaticText Errors;  // the whole error text, line ends included
    PushButton CloseIt;

    void CloseIt_Action();
};

SetupErrorWindow& SetupError();
