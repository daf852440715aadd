#pragma once
// A one-shot timer that fires only when the test says so.

#include "platform/core/OneShotTimer.h"

class ManualTimer final : public OneShotTimer {
public:
    void start(int ms) override
    {
        active_ = true;
        lastMs_ = ms;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

    // The time elapses: fires when the timer is running.
    void fire()
    {
        if (!active_) return;
        active_ = false;
        if (Timeout) Timeout();
    }
    int lastStartMs() const { return lastMs_; }

private:
    bool active_ = false;
    int lastMs_ = -1;
};
