/*
 * Backs the timer interface with a precise single-shot QTimer; Timeout is looked up only when the
 * timer fires, so it may be set or replaced after construction, and an empty one is skipped.
 */
#include "platform/core/OneShotTimer.h"

#include <QTimer>

namespace {

class QtOneShotTimer final : public OneShotTimer {
public:
    QtOneShotTimer()
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (Timeout) Timeout();
        });
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<OneShotTimer> NewOneShotTimer() { return std::make_unique<QtOneShotTimer>(); }
