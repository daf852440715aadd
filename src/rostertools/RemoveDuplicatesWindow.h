#pragma once
// Removing repeated registrations: records that agree in First Name, Last Name, Category,
// School and Gd (letter case ignored) are one student entered twice; all but one go, a linked
// record with its whole link group (the roster and both Links lists). Opened, and waited for,
// by the roster's "Remove Duplicates" button; closing it discards it.

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

class RemoveDuplicatesWindow : public Window {
    Q_OBJECT
public:
    RemoveDuplicatesWindow();

    ListBox ListBox1;  // the compared columns' headings
    StaticText Info2;
    StaticText info;   // the counter
    PushButton Yes;
    PushButton Close;

    void Event_Open() override;
    void ListBox1_Open();
    void Yes_Action();
    void Close_Action();
    // The whole removal run over the roster and both Links lists.
    void RemoveDups();

    // The number of duplicates the last run removed.
    int removed() const { return removed_; }

private:
    int removed_ = 0;
};

RemoveDuplicatesWindow& RemoveDuplicates();
