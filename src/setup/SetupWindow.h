#pragma once
// The set-up window: the event's name and groups, categories, judge rooms, schedule and
// score sets. Hidden, it is the one copy of the set-up that the rest of the program reads.

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

class SetupWindow : public DataWindow {
    Q_OBJECT
public:
    SetupWindow();

    ListBox Groups;
    ListBox Category;
    ListBox SingleCategory;
    ListBox MultipleCategory;
    ListBox Schedule;
    ListBox ScoreLines;
    ListBox CategoryScoring;
    // Quit-without-saving flag: ticked by Exit and by a second copy's start-up.
    CheckBox ExitSetupButton;
};

SetupWindow& Setup();
