#include "support/headless/EventWait.h"

#include <QEventLoop>
#include <QTimer>

// Blocks in the event loop rather than sleeping between batches of events, so a
// conversation of many short exchanges (or a transfer) runs at full speed; the
// condition is looked at after every millisecond.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}
