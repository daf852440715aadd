#pragma once
// The sub-window host: the sub-window that holds a document window in the frame's area. It keeps
// the place and size its window last had at a size of its own and puts it back there whenever it
// leaves the maximised state; with it go the placing of a document window inside the area (the
// cascade of a first showing, wholly inside the visible part), the maximised state
// (Window::isMaximised, showMaximised, setNeverMaximised) and Window::standClearOf.

#include "platform/Window.h"

#include <QMdiSubWindow>
#include <QPointer>

class QMdiArea;

// The sub-window that holds a document window in the frame's area. The area maximises every
// window it activates while the window active before was maximised, and restores each one it
// leaves; a restored window comes back where the area remembers it, which is not always where it
// stood: a window first shown while the others were maximised came back as a bare strip of its
// title bar. So the host keeps the place and size its window had while it was neither maximised
// nor minimised (its own, the organiser's), and puts it back there whenever it leaves the
// maximised state or its icon.
class WindowHost : public QMdiSubWindow {
public:
    // Puts a document window into a sub-window of the frame's area, with the buttons its frame
    // offers, and follows the sub-window's activation and minimising.
    static void hold(Window* w, QMdiArea* area);

    // The window's own place: taken whenever it moves or changes size while it stands at its
    // own size, except while the state changes.
    void takePlace();
    // Whether another window of the area stands maximised in sight: the area maximises the
    // window it activates then.
    bool othersMaximised() const;
    // A minimised window called up again comes out of its icon: maximised when the area's other
    // windows in sight are, at its own place and size when they stand at theirs; with none in
    // sight, as it went.
    void comeOutOfTheIcon();
    // Shows the sub-window, hidden while minimised, as its icon again, without activating it:
    // Qt activates every sub-window it shows, and the area maximises the one it activates while
    // the active one is maximised, which brought the window out of its icon.
    void showTheIcon();
    // Only its window shows it (see Window::show); the area never brings it into sight on its own.
    void setVisible(bool visible) override;
    // Puts the keyboard focus into its window, unless a control of the window has it already (or,
    // with `back`, unless `preferred` has it): on `preferred` when that can take it, else on the
    // control that had it there last, else on the first control that can take it. Set while the
    // frame is not the active window, it is where the focus goes when the frame is active again.
    void takeTheKeys(QWidget* preferred = nullptr, bool back = false);
    // The keys and the front. While its window is in front with its keys settled, the control
    // with the focus in it is the organiser's (or the program's, which gave it the focus). The
    // moment anything starts to take the window from the front (another window's activation, a
    // change of state, hiding it), that control is noted, before Qt moves the focus round the
    // window's controls on the way: restoring a maximised window moved it on to the next button,
    // and the sub-window's own activation later gave that button the keys. Once the window is in
    // front again, by whatever path (its command, Ctrl+Tab, a click, the window before it gone),
    // the window gives the keys to the noted control, whatever Qt chose; a control that can no
    // longer take them gives way to the window's first that can. A window never left gives them
    // to the control its code chose, if any.
    void leaveTheKeys();
    static void everyWindowLeavesTheKeys(QMdiArea* area);
    // A mouse button pressed on a widget: in a window left, the control clicked is where its keys
    // go once it is in front, the control the organiser sees the focus go to.
    static void pressedOn(QWidget* pressed);
    // Gives the keys now (the window must be the area's active one), or once the area is done.
    // A list's cell left open while the window was away takes them back, its caret where it was;
    // one that the keys do not go back to (the organiser clicked elsewhere in the window) is
    // committed then, as leaving it by a click does.
    void settleTheKeys();
    void settleTheKeysSoon();
    // Whether the control's window stands in front with its keys settled, the organiser's to move
    // round its controls: false from the moment anything starts to take a document window from the
    // front until it is back with its keys settled. A control of no document window (a dialog's)
    // is always so.
    static bool keysSettledFor(const QWidget* control);

protected:
    WindowHost(Window* w, QWidget* parent) : QMdiSubWindow(parent), window_(w) {}

    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Gives a window without a maximise button of its own one for as long as it is maximised:
    // Qt shows the restore button at the right of the menu bar only for a window that has one.
    void offerRestoreButton(bool on);
    // It became an icon while it was the window worked in: the window worked in before it (`next`)
    // takes the keys, maximised when this one was. Qt chose another window, or left the icon the
    // active one so that what the organiser typed went nowhere, and the maximised state went with
    // the icon.
    void handTheKeysOn(QPointer<Window> next, bool maximised);
    // The first window behind this one, front to back, that stands in sight out of its icon.
    Window* windowBehind() const;

    QPointer<Window> window_;
    bool changing_ = false;
    // Whether it was maximised when it was last minimised.
    bool maximisedBeforeTheIcon_ = false;
    // Whether it is an icon, as its last state change said.
    bool iconic_ = false;
    // The control noted when the window last left the front, and whether the window stands in
    // front with its keys settled since (see leaveTheKeys).
    QPointer<QWidget> keysAt_;
    bool keysSettled_ = false;
    bool settleDue_ = false;
};
