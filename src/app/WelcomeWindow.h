#pragma once
// The welcome window: shown at start-up, closes itself after ten seconds unless Stay Open
// is ticked; a click on it closes it at once.

#include "platform/Controls.h"
#include "platform/Window.h"

class WelcomeWindow : public Window {
    Q_OBJECT
public:
    WelcomeWindow();
    void Event_Open() override;
    void Event_MouseDown(int x, int y) override;

    GroupBox GroupBox1;
    StaticText StaticText1;
    StaticText StaticText2;
    StaticText WelcomeText;
    Timer Timer1;
    CheckBox Stay;

    static QString welcomeText();
};

WelcomeWindow& Welcome();

// The About window: the version and the project's contact details.
class AboutWindowClass : public Window {
    Q_OBJECT
public:
    AboutWindowClass();
    StaticText StaticText1;
    StaticText StaticText2;
    PushButton PushButton1;
    PushButton PushButton2;
};

AboutWindowClass& AboutWindow();
