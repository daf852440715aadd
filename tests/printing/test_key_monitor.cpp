// The key monitor: Escape held down, and the cancel key latched for a run, from key events
// that reach any part of the program.

#include "platform/KeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void sendKey(QObject* to, QEvent::Type type, Qt::Key key, bool autoRepeat = false,
             Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(type, key, mods, key == Qt::Key_A ? QStringLiteral("a") : QString(), autoRepeat);
    QApplication::sendEvent(to, &e);
}

class KeyMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyMonitor& k = Keyboard();
        // Whatever an earlier test left: Escape up, no cancel pending.
        sendKey(&field_, QEvent::KeyRelease, Qt::Key_Escape);
        k.startRun();
        field_.show();
    }
    QLineEdit field_;  // any widget of the program that has the keyboard
};

TEST_F(KeyMonitorTest, EscapeIsHeldFromItsPressToItsLastRelease)
{
    KeyMonitor& k = Keyboard();
    EXPECT_FALSE(k.escapeHeld());
    sendKey(&field_, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(k.escapeHeld());
    // Held down, the key repeats as release and press pairs: still held.
    sendKey(&field_, QEvent::KeyRelease, Qt::Key_Escape, true);
    EXPECT_TRUE(k.escapeHeld());
    sendKey(&field_, QEvent::KeyPress, Qt::Key_Escape, true);
    // Other keys change nothing.
    sendKey(&field_, QEvent::KeyRelease, Qt::Key_A);
    EXPECT_TRUE(k.escapeHeld());
    sendKey(&field_, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_FALSE(k.escapeHeld());

    // The program loses the keyboard while Escape is down: its release goes elsewhere.
    sendKey(&field_, QEvent::KeyPress, Qt::Key_Escape);
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &inactive);
    EXPECT_FALSE(k.escapeHeld());
}

TEST_F(KeyMonitorTest, TheCancelKeyStaysPressedUntilTheNextRunBegins)
{
    KeyMonitor& k = Keyboard();
    sendKey(&field_, QEvent::KeyPress, Qt::Key_A);
    sendKey(&field_, QEvent::KeyRelease, Qt::Key_A);
    EXPECT_FALSE(k.cancelPressed());

    sendKey(&field_, QEvent::KeyPress, Qt::Key_Escape);
    sendKey(&field_, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_TRUE(k.cancelPressed()) << "latched after the key went up";

    k.startRun();
    EXPECT_FALSE(k.cancelPressed()) << "a press before the run does not stop it";

    // A press delivered later by the event loop, to a window of its own.
    QWidget other;
    other.show();
    QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(k.cancelPressed());
    QCoreApplication::processEvents();
    EXPECT_TRUE(k.cancelPressed());
}

} // namespace
