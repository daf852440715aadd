#pragma once
// Renumbering: every student record gets a new ID, counting up from Begin With in the order
// the roster shows, and every reference to an ID (master copies, link tags) follows its record.
// A data window, shown without waiting by the roster's "Renumber IDs" button; closing hides it.

#include "app/DataWindow.h"
#include "platform/Controls.h"

class RenumberStudentsWindow : public DataWindow {
    Q_OBJECT
public:
    RenumberStudentsWindow();

    StaticText StaticText1;
    StaticText BeginWithInfo;
    EditField BeginWith;  // at most four digits
    PushButton Renumber;
    PushButton Close3;

    void Close3_Action();
    // Checks the start number and the roster, renumbers, requests a backup and hides the
    // window with Begin With back at 1001. A refusal changes nothing and leaves it open.
    void Renumber_Action();

    static constexpr int kFirstId = 1001;
    static constexpr int kLastId = 9999;
};

RenumberStudentsWindow& RenumberStudents();
