#pragma once
// The judging event on a desktop, driven from the keyboard as the organiser drives it: keys go
// to whatever has the focus (an open menu, a control, the active window), and after each step
// every window in sight is checked whole on the frame, the window worked in active, and a
// picture is left of the step. These tests also run on the xcb platform with a window manager,
// where maximising, activation and focus come from the desktop; every wait is bounded.

#include "JudgingFixture.h"

#include <QRect>
#include <QString>

class QMdiSubWindow;
class QWidget;

class DesktopTest : public JudgingTest {
protected:
    // The small event with every window hidden and the frame active.
    void SetUp() override;

    static QMdiSubWindow* subOf(Window& w);
    // The control with the focus, by name and window, for a failure's message.
    static QString focusName();
    static QRect onScreen(const QWidget* w);

    // Where a key goes: an open menu, else the control with the focus, else the active window.
    static QWidget* keyTarget();
    // Keys, as typed: each to where the focus is at the time.
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = {});
    static void type(const QString& text);

    // Every window in sight whole: a document window maximised, minimised, or at its design
    // size at least and wholly inside the frame's area; a window of its own wholly on the frame.
    static void everyWindowWhole(const QString& step);
    // Every window whole; `working` in front and active (a document window in the frame, a
    // dialog on its own); a picture of the desk named `picture`.
    static void desk(const QString& picture, Window& working);
};
