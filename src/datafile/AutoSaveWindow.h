#pragma once
// File > Auto Backup: the switch for automatic backups, with what they are and where they
// go. The box takes effect when the window closes.

#include "platform/Controls.h"
#include "platform/Window.h"

class AutoSaveWindowClass : public Window {
    Q_OBJECT
public:
    AutoSaveWindowClass();

    StaticText Help;
    CheckBox AutoSave;

    void Event_Close() override;
    void AutoSave_Open();
    void AutoSave_Close();
};

AutoSaveWindowClass& AutoSaveWindow();
