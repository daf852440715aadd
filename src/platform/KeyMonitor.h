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
//
// Only an Escape meant for the run counts for it, held or pressed: one that closes something
// else (a menu or the menu bar's keyboard mode, a drop-down, a context menu, a message box or
// dialog, a list's open cell) is that thing's, and so is every Escape while such a thing is open.
// A press is judged where it went first: a drop-down closes on the key's offer as a shortcut,
// before the press itself reaches the window under it. A run
// that leaves the program to the organiser while it goes on (the e-mail run) names its window:
// then only an Escape in that window, in front, is for it. A run that holds the whole program
// (Re-Score All, the receipt runs, the labels) names none, and an Escape in any of the program's
// windows is for it.

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

class KeyMonitor : public QObject {
public:
    ~KeyMonitor() override;

    // Whether Escape is down now, in this program.
    bool escapeHeld();
    // A run begins: a cancel key pressed before it no longer counts. window: the run's own
    // window, when only an Escape there is meant for it.
    void startRun(QWidget* window = nullptr)
    {
        cancelled_ = false;
        runWindow_ = window;
        lastPress_ = nullptr;
        offerTaken_ = false;
    }
    // Whether the cancel key has been pressed since the run began; stays true until the next
    // run begins, even after the key is released. A key held since before the run does not
    // press it again by repeating.
    bool cancelPressed() const { return cancelled_; }

    // A modal dialog, message box or window shown modally is done: a press remembered from
    // before would have its release go to it, or nowhere.
    void modalEnded()
    {
        remembered_ = false;
        lastPress_ = nullptr;
        offerTaken_ = false;
    }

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
    bool spent_ = false;              // the last Escape press was taken on its way (see above), and is not yet up
    bool cancelled_ = false;
    QPointer<QWidget> runWindow_;          // the running run's own window, if it named one
    const QEvent* lastPress_ = nullptr;    // the press last judged, offered again to a parent
    const QEvent* lastOffer_ = nullptr;    // the same for the offer of Escape as a shortcut
    bool offerTaken_ = false;              // that offer went to something that took it on its way
    // Whether an Escape going to target now is meant for the run.
    bool meantForRun(QWidget* target) const;
    // The widget an Escape press or its offer as a shortcut goes to, the first time it is
    // offered to one (`judged` notes it); null for another key, or offered again to a parent.
    static QWidget* escapeGoingTo(QObject* watched, QEvent* event, const QEvent*& judged);
};

// The monitor, installed on the application at the first call (start-up makes that call).
KeyMonitor& Keyboard();
