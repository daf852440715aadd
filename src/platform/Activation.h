#pragma once
// Activation after a window of its own goes, and the window in front through a modal showing.
// Qt on a desktop can be left with no active window, or a hidden one, when a dialog or a box goes
// (see ActivationWatch in Activation.cpp); activateWhatIsLeft asks for the window that is to be
// active then, and again for a short while. FrontWindowKeeper wraps every modal showing and puts
// the window in front, and the control with the focus in it, back when it is done.

#include <QPointer>

class QMdiSubWindow;
class QWidget;

// Whether the organiser has left the program for another one: the desktop's active window (on X
// the window manager's record of it) is a window of another program. The program's windows are
// modal to the program, never to the desktop: nothing of the program takes the activation back
// then. No window active at all, or a desktop that keeps no record, is not another program.
bool anotherProgramIsActive();

// A window of the program about to come up while the organiser works in another program waits
// until he is back (the keyboard in a window of the program again): the desktop is asked to show
// that the program wants him (QApplication::alert), and nothing is shown or activated meanwhile,
// so that nothing typed for the other program reaches the program. What the mouse and the keys
// bring the program's windows meanwhile is dropped. Returns at once while he is in the program.
void waitWhileTheOrganiserIsAway();

// From the frame's making on, a window of its own that Qt takes for active after it has gone
// (the desktop's word on it came late) has the window that is to be active asked for again.
void watchActivation();

// A window of its own has gone (a modal window done, a dialog closed or hidden): unless another
// window is active, the one that is to be active is asked for, now and for a short while after.
void activateWhatIsLeft();

// Keeps the document window in front through a modal showing: it remembers the frame's active
// sub-window and the control with the focus in it, and makes them active again when it goes;
// unless the program showed another document window meanwhile, which is then the one in front.
// Every modal showing is wrapped in one (windows shown modally, message boxes, file and printer
// dialogs): while such a window is up, the control that had the focus may be disabled, and when
// the frame is active again Qt gives the focus to the first control of the frame that takes it,
// whose window the area then activates and raises.
class FrontWindowKeeper {
public:
    FrontWindowKeeper();
    ~FrontWindowKeeper();
    FrontWindowKeeper(const FrontWindowKeeper&) = delete;
    FrontWindowKeeper& operator=(const FrontWindowKeeper&) = delete;

private:
    QPointer<QMdiSubWindow> sub_;
    QPointer<QWidget> focus_;
    quint64 showings_ = 0;
};
