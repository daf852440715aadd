#pragma once
// Finding a student by the beginning of one column's value: the organiser chooses the column,
// types the beginning and steps up or down the roster through the rows that match.

#include "app/DataWindow.h"
#include "platform/Controls.h"

class FindAStudentWindow : public DataWindow {
    Q_OBJECT
public:
    FindAStudentWindow();

    PopupMenu PopupMenu1;   // the column to search: entry i is roster column i
    StaticText StaticText1;
    StaticText StaticText2;
    LittleArrows LittleArrows1;
    EditField ToFind;
    PushButton Scores;      // never shown

    void Event_Open() override;
    void Event_Activate() override;
    // Return searches down, as the down arrow does.
    bool Event_KeyDown(int key) override;
    // Shown beside the roster, never over the rows it finds, with the focus in ToFind.
    void ShowBesideTheRoster();
    void PopupMenu1_Open();
    void LittleArrows1_Up();
    void LittleArrows1_Down();
    // Sends the organiser to judging with the selected student's ID.
    void Scores_Action();

private:
    // Searches by `step` (-1 up, +1 down) from the row beside the selected one (from the bottom
    // or the top when none is) for a row whose chosen cell begins with the text; selects it and
    // scrolls it to the top, or beeps and leaves the selection as it was.
    void search(int step);
};

FindAStudentWindow& FindAStudent();
