#pragma once
// The "Print?" dialog of the roster list: whether to print the ID column and the time columns.
// Its boxes keep the organiser's last choice for the next print command.

#include "platform/Controls.h"
#include "platform/Window.h"

class IDsTimesWindow : public Window {
    Q_OBJECT
public:
    IDsTimesWindow();
    CheckBox PrintIDS;
    CheckBox PrintTimes;
    PushButton PushButton1;  // Continue
    PushButton AbortOperation;
    CheckBox Abort;  // hidden: the print command reads and clears it

    void PushButton1_Action();
    void AbortOperation_Action();
    // Closed by its close box, the dialog answers as Abort does and stays for next time.
    bool Event_CancelClose(bool appQuitting) override;
};

IDsTimesWindow& IDsTimes();
