#pragma once
// The remote registration import window. Of it the roster needs only its flag NoSortWindow:
// while it is ticked, a press of the roster's Jdg heading sorts without asking the
// secondary-sort question (the completion pass sorts that way).

#include "platform/Controls.h"
#include "platform/Window.h"

class ImportFromEmailsWindow : public Window {
    Q_OBJECT
public:
    ImportFromEmailsWindow();

    CheckBox NoSortWindow;  // hidden flag
};

ImportFromEmailsWindow& ImportFromEmails();
