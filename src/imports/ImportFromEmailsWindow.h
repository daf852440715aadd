#pragma once
// The remote registration import window. It holds the completion pass that ends every import
// and the reschedule, and its flag NoSortWindow: while it is ticked, a press of the roster's
// Jdg heading sorts without asking the secondary-sort question (the completion pass sorts that
// way).

#include "platform/Controls.h"
#include "platform/Window.h"

class ImportFromEmailsWindow : public Window {
    Q_OBJECT
public:
    ImportFromEmailsWindow();

    CheckBox NoSortWindow;  // hidden flag

    // --- The completion pass (imports/Completion.cpp; CompleteImportedStudents tells what it
    // does and promises) -------------------------------------------------------------------------
    // The whole pass; false, with nothing changed, when the IDs it needs would pass 9999.
    bool completeFiles(bool skipIDs);
    // Gives every row without an ID the next free ID, in roster order.
    void AssignIDs();
    // Judge rooms from the categories, the roster sorted by room, slots from 000 and times.
    void AssignJudPosTime();
    // The position before the first one of the judge-room block that starts at row.
    int FindNextPosition(int row);
};

ImportFromEmailsWindow& ImportFromEmails();
