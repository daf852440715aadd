#pragma once
// Watches the keyboard for the whole application (an application event filter), so that a
// long run can ask whether the user wants it stopped without owning the focus: whether Escape
// is held down at this moment, and whether the cancel key (Escape) was pressed since the run
// began. Key events reach the filter only when the event loop delivers them.

#include <QObject>

class KeyMonitor : public QObject {
public:
    // Whether Escape is down now: pressed and not yet released. Forgotten when the
    // application loses the keyboard, since the release would then go elsewhere.
    bool escapeHeld() const { return escapeDown_; }
    // A run begins: a cancel key pressed before it no longer counts.
    void startRun() { cancelled_ = false; }
    // Whether the cancel key has been pressed since the run began; stays true until the next
    // run begins, even after the key is released.
    bool cancelPressed() const { return cancelled_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend KeyMonitor& Keyboard();
    KeyMonitor();
    bool escapeDown_ = false;
    bool cancelled_ = false;
};

// The monitor, installed on the application at the first call (start-up makes that call).
KeyMonitor& Keyboard();
