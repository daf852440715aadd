#pragma once

#include <QtGlobal>
#include <functional>
#include <gtest/gtest.h>

// How a bounded wait ended: the condition met, or the time up. It reads as whether the
// condition was met (`if (WaitUntil(...))`, `bool ok = WaitUntil(...)`) and as a test's
// assertion result, so that a failed `ASSERT_TRUE(WaitUntil(...))` says how long it waited and
// whether its event loop was ended under it on the way.
class Waited {
public:
    static Waited met(qint64 ms, qint64 loopEndedAtMs = -1) { return {true, ms, loopEndedAtMs}; }
    static Waited timedOut(qint64 ms, qint64 loopEndedAtMs = -1) { return {false, ms, loopEndedAtMs}; }

    operator bool() const { return met_; }
    operator ::testing::AssertionResult() const;

    // How long it waited, in milliseconds.
    qint64 ms() const { return ms_; }
    // Whether an event loop's end reached it (a quit ends every loop of the thread, and every loop
    // started after it at once, until the application's own loop runs again); it waited on
    // regardless, for the condition or the time up.
    bool loopEndedUnderIt() const { return loopEndedAtMs_ >= 0; }

private:
    Waited(bool met, qint64 ms, qint64 loopEndedAtMs) : met_(met), ms_(ms), loopEndedAtMs_(loopEndedAtMs) {}
    bool met_;
    qint64 ms_;
    qint64 loopEndedAtMs_;
};

// Runs the event loop until `done` holds or `timeoutMs` has passed. Met means `done` held when
// the wait ended: the events handled after it was seen to hold and before the wait returns may
// change it again, and a caller that needs the state to last looks again. The bound keeps a
// broken peer from hanging a test; it is generous, as a sanitizer build on a busy machine takes
// many times as long as a plain one on a quiet one. A quit that ends the event loop under the
// wait never ends the wait: the wait goes on handling events until `done` holds or the time is
// up, and says so.
Waited WaitUntil(const std::function<bool()>& done, int timeoutMs = 60000);
