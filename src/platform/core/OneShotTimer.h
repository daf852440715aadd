#pragma once

// A single-shot timer behind an interface, so that code which waits for a quiet spell or a
// time-out can be driven by a test without sleeping: the program uses a QTimer, a test
// hands in a timer it fires itself.

#include <functional>
#include <memory>

class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // (Re)starts the timer: it fires once, ms milliseconds from now, unless stopped or
    // started again first.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // Called when the timer fires, on the thread (and event loop) that started it.
    std::function<void()> Timeout;
};

// The program's timer, over QTimer; it needs a running event loop to fire.
std::unique_ptr<OneShotTimer> NewOneShotTimer();
