#pragma once

#include "app/DataWindow.h"
#include "platform/Controls.h"

class SendMailWindowClass : public DataWindow {
    Q_OBJECT
public:
    SendMailWindowClass();

    // The mail server settings stored with the event (the password in clear text).
    StaticText StaticText9;
    EditField serverFld;
    StaticText StaticText10;
    EditField usernameFld;
    StaticText StaticText11;
    EditField passwordFld;
    CheckBox authenticateBox;
};

SendMailWindowClass& SendMailWindow();
