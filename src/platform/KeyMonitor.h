#pragma once
// Watches the keyboard for the whole application (an application event filter), so that a
// long run can ask whether the user wants it stopped without owning the focus: whether Escape
// is held down at this moment, and whether the cancel key (Escape) was pressed since the run
// began.
//
// Escape held is the key as it is now. On X11 it is read from the server's keymap whenever a
// run asks, so a release that went to another window (a message box that Escape closed, another
// program) cannot leave it held. Where the windowing system gives no keymap (offscreen and
// others), a press seen in the key events is remembered until its release is seen, the program
// loses the keyboard, a window closes or a modal dialog or box is done, whichever comes first.
// A press that a dialog or message box took is that dialog's answer: it neither counts as held
// (on X11 until the key has gone up) nor as the cancel key of a run.

#include <QObject>
#include <memory>

class KeyMonitor : public QObject {
public:
    ~KeyMonitor() override;

    // Whether Escape is down now, in this program.
    bool escapeHeld();
    // A run begins: a cancel key pressed before it no longer counts.
    void startRun() { cancelled_ = false; }
    // Whether the cancel key has been pressed since the run began; stays true until the next
    // run begins, even after the key is released. A key held since before the run does not
    // press it again by repeating.
    bool cancelPressed() const { return cancelled_; }

    // A modal dialog, message box or window shown modally is done: a press remembered from
    // before would have its release go to it, or nowhere.
    void modalEnded() { remembered_ = false; }

    // Whether escapeHeld reads the windowing system's own keyboard state (X11), not the key
    // events.
    bool readsKeymap() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend KeyMonitor& Keyboard();
    KeyMonitor();
    struct Keymap;
    std::unique_ptr<Keymap> keymap_;  // null where the windowing system has none to read
    bool remembered_ = false;         // an Escape press seen, its release not yet
    bool spent_ = false;              // the last Escape press went to a dialog, and is not yet up
    bool cancelled_ = false;
};

// The monitor, installed on the application at the first call (start-up makes that call).
KeyMonitor& Keyboard();
