// The key monitor: Escape held down, and the cancel key latched for a run, from key events
// that reach any part of the program; on an X display, Escape held as the server's keymap has it.

#include "platform/Dialogs.h"
#include "platform/KeyMonitor.h"
#include "support/AppFixture.h"
#include "support/RealKeys.h"
#include "support/ScriptedDialogs.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// A message box shown as the program shows one, and left with Escape: the box takes the press,
// and the release goes wherever the keyboard is next, maybe to no window of the program.
void escapeAMessageBox()
{
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, QStringLiteral("Tessivar"),
                                                QStringLiteral("Clean the grids?"), QMessageBox::Ok | QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    QTest::keyPress(box.data(), Qt::Key_Escape);
    EXPECT_TRUE(box.isNull() || !box->isVisible()) << "Escape did not close the box";
    QCoreApplication::processEvents();
}

// Where key events are all there is, the remembered press is the key's state; on an X display
// the server's keymap is, and a key event sent to a widget does not press the key.
#define ONLY_FROM_KEY_EVENTS()                                                                                         \
    if (Keyboard().readsKeymap()) GTEST_SKIP() << "Escape held is read from the X server's keymap here"

TEST_F(KeyMonitorTest, EscapeIsHeldFromItsPressToItsLastRelease)
{
    ONLY_FROM_KEY_EVENTS();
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

// The press that answered a message box is the box's: it leaves no Escape held behind it, and
// it does not stop a run, however its release went.
TEST_F(KeyMonitorTest, AnEscapeThatAnsweredAMessageBoxIsNeitherHeldNorACancel)
{
    KeyMonitor& k = Keyboard();
    k.startRun();
    escapeAMessageBox();
    EXPECT_FALSE(k.escapeHeld());
    EXPECT_FALSE(k.cancelPressed());
    // The program's own keys still count.
    QTest::keyClick(&field_, Qt::Key_Escape);
    EXPECT_TRUE(k.cancelPressed());
}

// An Escape that closes something on its way (a menu, a list's open cell, a box) is that thing's,
// whatever run goes on: neither held nor the run's cancel key. A run that names its window takes
// only an Escape there; one that names none takes it in any window of the program.
TEST_F(KeyMonitorTest, OnlyAnEscapeMeantForTheRunCountsForIt)
{
    KeyMonitor& k = Keyboard();
    QWidget runWindow;
    QLineEdit inTheRunWindow(&runWindow);
    runWindow.show();
    QWidget other;
    other.show();
    QStandardItemModel cells(1, 1);
    QTableView list;
    list.setModel(&cells);
    list.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"));
    const struct {
        const char* escape;
        std::function<QWidget*()> target;  // opens what the press goes to
        bool forANamedRun, forAnyRun;
    } cases[] = {
        {"closing a menu",
         [&] {
             menu.popup(QPoint(0, 0));
             return &menu;
         },
         false, false},
        {"leaving a list's open cell",
         [&] {
             list.edit(cells.index(0, 0));
             return list.viewport()->findChild<QLineEdit*>();
         },
         false, false},
        {"in another window", [&] { return &other; }, false, true},
        {"in the run's window", [&] { return &inTheRunWindow; }, true, true},
    };
    for (bool named : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.escape) + (named ? ", a run with a window" : ", a run without one"));
            k.startRun(named ? &runWindow : nullptr);
            QWidget* target = c.target();
            ASSERT_NE(target, nullptr);
            sendKey(target, QEvent::KeyPress, Qt::Key_Escape);
            const bool meant = named ? c.forANamedRun : c.forAnyRun;
            if (!meant) EXPECT_FALSE(k.escapeHeld());
            sendKey(target, QEvent::KeyRelease, Qt::Key_Escape);
            menu.close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(k.cancelPressed(), meant);
        }
    }
    k.startRun();
}

// A press whose release is never seen counts only until a box or dialog is done or a window
// closes: its release went there, or nowhere.
TEST_F(KeyMonitorTest, ARememberedPressLastsOnlyUntilABoxIsDoneOrAWindowCloses)
{
    ONLY_FROM_KEY_EVENTS();
    KeyMonitor& k = Keyboard();
    DialogScript dialogs;
    sendKey(&field_, QEvent::KeyPress, Qt::Key_Escape);
    ASSERT_TRUE(k.escapeHeld());
    dialogs->answer(QStringLiteral("Number of cleared grids: 3"));
    MsgBox(QStringLiteral("Number of cleared grids: 3"));
    EXPECT_FALSE(k.escapeHeld()) << "after a box";

    sendKey(&field_, QEvent::KeyPress, Qt::Key_Escape);
    ASSERT_TRUE(k.escapeHeld());
    {
        QWidget other;
        other.show();
        other.close();
    }
    EXPECT_FALSE(k.escapeHeld()) << "after a window closed";
}

// Held down since before the run, the key repeats as release and press pairs: no new press.
TEST_F(KeyMonitorTest, AKeyHeldSinceBeforeTheRunDoesNotCancelItByRepeating)
{
    KeyMonitor& k = Keyboard();
    sendKey(&field_, QEvent::KeyPress, Qt::Key_Escape);
    k.startRun();
    for (int i = 0; i < 3; ++i) {
        sendKey(&field_, QEvent::KeyRelease, Qt::Key_Escape, true);
        sendKey(&field_, QEvent::KeyPress, Qt::Key_Escape, true);
    }
    EXPECT_FALSE(k.cancelPressed());
    sendKey(&field_, QEvent::KeyRelease, Qt::Key_Escape);
    sendKey(&field_, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(k.cancelPressed());
    sendKey(&field_, QEvent::KeyRelease, Qt::Key_Escape);
}

// On an X display with a window manager: Escape held is the key as the server has it.
class KeyMonitorOnTheDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(Keyboard().readsKeymap());
        ASSERT_TRUE(RealKeysAvailable()) << "the X server takes no test keys";
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &window_ && RealHasTheKeyboard(&window_); }));
        window_.setFocus();
    }
    void TearDown() override
    {
        RealEscape(false);
        QCoreApplication::processEvents();
    }
    QLineEdit window_;
};

TEST_F(KeyMonitorOnTheDesktopTest, EscapeIsHeldWhileTheKeyIsDown)
{
    KeyMonitor& k = Keyboard();
    EXPECT_FALSE(k.escapeHeld());
    RealEscape(true);
    // Read from the server at once: the run that asks lets no event through first.
    EXPECT_TRUE(k.escapeHeld());
    RealEscape(false);
    EXPECT_FALSE(k.escapeHeld());
}

// The press whose release goes to another window: sent to a message box, which closes.
TEST_F(KeyMonitorOnTheDesktopTest, AnEscapeWhoseReleaseWentElsewhereIsNotHeld)
{
    escapeAMessageBox();
    EXPECT_FALSE(Keyboard().escapeHeld());
}

// A real Escape that closes a real message box is the box's while the key is still down; the
// next press is the program's.
TEST_F(KeyMonitorOnTheDesktopTest, AnEscapeThatClosedAMessageBoxIsNotHeldThoughTheKeyIsStillDown)
{
    KeyMonitor& k = Keyboard();
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, QStringLiteral("Tessivar"),
                                                QStringLiteral("Clean the grids?"), QMessageBox::Ok | QMessageBox::Cancel,
                                                &window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    // Qt takes the box for active as its own request echoes back, before the window manager has
    // given it the keyboard: Escape pressed then went to the box all the same, and the window
    // behind, which had the keyboard all along, never heard that it was active again.
    ASSERT_TRUE(WaitForFocus([&] { return box && QApplication::activeWindow() == box && RealHasTheKeyboard(box); }));
    RealEscape(true);
    ASSERT_TRUE(WaitUntil([&] { return box.isNull() || !box->isVisible(); }, 60000)) << "the box did not take Escape";
    EXPECT_FALSE(k.escapeHeld()) << "the box's press";
    RealEscape(false);
    EXPECT_FALSE(k.escapeHeld());
    ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &window_; }));
    RealEscape(true);
    EXPECT_TRUE(k.escapeHeld()) << "a new press";
}

} // namespace
