#pragma once
// Activation after a window of its own goes, and the window in front through a modal showing.
// Qt on a desktop can be left with no active window, or a hidden one, when a dialog or a box goes
// (see ActivationWatch in Activation.cpp); activateWhatIsLeft asks for the window that is to be
// active then, and again for a short while. FrontWindowKeeper wraps every modal showing and puts
// the window in front, and the control with the focus in it, back when it is done.

#include <QPointer>

class QMdiSubWindow;
class QWidget;

// A window of its own has gone (a modal window done, a dialog closed or hidden): unless another
// window is active, the one that is to be active is asked for, now and for a short while after.
void activateWhatIsLeft();

// The document window just made the area's active one takes the typing: unless a control of it
// has the frame's focus, `preferred` gets it when it can take it, else the window's first
// control that can (the sub-window itself when none can). Qt's own hand-over can leave the
// focus nowhere when the window left had it on a control.
void focusInto(QMdiSubWindow* sub, QWidget* preferred = nullptr);

// Keeps the document window in front through a modal showing: it remembers the frame's active
// sub-window and the control with the focus in it, and makes them active again when it goes.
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
};
