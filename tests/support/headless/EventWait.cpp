#include "support/headless/EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

Waited::operator ::testing::AssertionResult() const
{
    ::testing::AssertionResult result = met_ ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    result << (met_ ? "met after " : "timed out after ") << ms_ << " ms";
    if (loopEndedUnderIt())
        result << " (its event loop was ended under it after " << loopEndedAtMs_ << " ms, as a quit ends it)";
    return result;
}

// Blocks in the event loop rather than sleeping between batches of events, so a
// conversation of many short exchanges (or a transfer) runs at full speed; the
// condition is looked at after every millisecond. A nested loop of its own, as a modal window's
// is, so that what the program does differently inside one (deleting what was closed, putting
// off a quit) it does here as in the program.
Waited WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    if (done())
        return Waited::met(0);
    // What ended the loop, as it was seen: the condition looked at after the loop returns may
    // already have changed again with the events handled on its way out.
    bool met = false;
    bool timedOut = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Never before its time: a coarse timer may fire a twentieth early.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!met && done()) {
            met = true;
            loop.quit();
        }
    });
    check.start(1);
    deadline.start(timeoutMs);
    loop.exec();
    qint64 loopEndedAt = -1;
    if (!met && !timedOut) {
        // Neither: a quit ended the loop (QCoreApplication::exit ends every loop, and has every
        // loop started later end at once). The events go on being handled without a loop of its
        // own, which no quit ends; the timers above still look at the condition and the time.
        loopEndedAt = clock.elapsed();
        while (!met && !timedOut)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Met at the very end of the time all the same.
    if (met || done())
        return Waited::met(clock.elapsed(), loopEndedAt);
    return Waited::timedOut(clock.elapsed(), loopEndedAt);
}
