#include "platform/KeyMonitor.h"

#include "platform/Keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

KeyMonitor::KeyMonitor()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        setParent(app);
        app->installEventFilter(this);
    }
}

bool KeyMonitor::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A press reaches the filter once for every object it is offered to; counting it
        // more than once does no harm.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (KeyCode(*key) == Key::Escape) {
            escapeDown_ = true;
            cancelled_ = true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        // A key held down repeats as release and press pairs; only the last release counts.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (KeyCode(*key) == Key::Escape && !key->isAutoRepeat())
            escapeDown_ = false;
        break;
    }
    case QEvent::ApplicationStateChange:
        if (static_cast<const QApplicationStateChangeEvent*>(event)->applicationState() !=
            Qt::ApplicationActive)
            escapeDown_ = false;
        break;
    default: break;
    }
    return false;
}

KeyMonitor& Keyboard()
{
    static QPointer<KeyMonitor> monitor;
    if (!monitor)
        monitor = new KeyMonitor;
    return *monitor;
}
