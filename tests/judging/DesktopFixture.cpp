/*
 * Sends key events to the running program and checks what the desktop shows after them. SetUp
 * hides the judging window and waits for the frame to be active, so a test starts with a known
 * target for its keys. The press and type methods ask keyTarget again before each key, then run
 * the event loop so that focus can move. The desk method ends a step: it checks window sizes and
 * places, waits for the right window to be active, and saves a picture.
 */
#include "DesktopFixture.h"

#include "app/App.h"
#include "platform/Frame.h"
#include "support/Screens.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

void DesktopTest::SetUp()
{
    JudgingTest::SetUp();
    Judge().hide();
    App().frame()->activateWindow();
    // Activation can arrive some time after the request, so it is waited for. A fatal failure here
    // keeps the test body from running.
    ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }))
        << "the frame never became active";
}

// Null for a window that does not sit in the frame's area, which is how desk tells the two kinds
// apart.
QMdiSubWindow* DesktopTest::subOf(Window& w)
{
    return qobject_cast<QMdiSubWindow*>(w.parentWidget());
}

QString DesktopTest::focusName()
{
    QWidget* f = QApplication::focusWidget();
    if (!f) return QStringLiteral("nothing");
    QString name = f->objectName();
    // A cell editor or a list's viewport has no name of its own: the named control around it.
    for (QWidget* p = f->parentWidget(); name.isEmpty() && p; p = p->parentWidget()) name = p->objectName();
    return (name.isEmpty() ? QString::fromLatin1(f->metaObject()->className()) : name) + QStringLiteral(" in \"") +
           f->window()->windowTitle() + QLatin1Char('"');
}

// Global coordinates let separate top-level windows be compared with the frame. The size is the
// widget's own, so a title bar drawn by the window manager is not counted.
QRect DesktopTest::onScreen(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QWidget* DesktopTest::keyTarget()
{
    // The order matters: a grabber takes keys ahead of an open popup, and a popup ahead of the
    // focused control beneath it. A popup with no focus widget gets the key itself. The result is
    // null when no window is active either.
    if (QWidget* grabber = QWidget::keyboardGrabber()) return grabber;
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    return QApplication::activeWindow();
}

void DesktopTest::press(Qt::Key key, Qt::KeyboardModifiers mods)
{
    QWidget* to = keyTarget();
    // A fatal assertion leaves only this method; the calling test goes on unless it checks for the
    // failure.
    ASSERT_NE(to, nullptr) << "no window takes keys";
    QTest::keyClick(to, key, mods);
    // What a key sets going after its own handling (an editor closed by Return ...) is done
    // before the next key, as between a person's keystrokes.
    QCoreApplication::processEvents();
}

void DesktopTest::type(const QString& text)
{
    // Each key goes where the focus is when it is typed: the first key typed on a list's cell
    // opens its editor, and the rest go into it.
    for (const QChar c : text) {
        QWidget* to = keyTarget();
        ASSERT_NE(to, nullptr) << "no control has the focus";
        QTest::keyClicks(to, QString(c));
        // Lets an editor opened by this character take the focus before the next pass looks up its
        // target.
        QCoreApplication::processEvents();
    }
}

void DesktopTest::everyWindowWhole(const QString& step)
{
    SCOPED_TRACE(step.toStdString());
    Pump(20);
    // A window shown on its own is placed by the window manager in its own time.
    PumpUntil(
        [] {
            const QRect frame = onScreen(App().frame());
            // This is only a wait, and running out of time fails nothing here. The last loop
            // measures the same windows again and names each one that stands out.
            for (Window* w : Window::openWindows())
                if (w->isVisible() && w->isWindow() && !frame.contains(onScreen(w))) return false;
            return true;
        },
        10000);
    QMdiArea* area = App().frame()->area();
    const QRect view = area->viewport()->rect();
    for (QMdiSubWindow* sub : area->subWindowList()) {
        // A minimised window may be smaller than its minimum size, and a maximised one takes its
        // size from the area, so neither is measured.
        if (!sub->isVisible() || sub->isMinimized() || sub->isMaximized()) continue;
        auto* w = qobject_cast<Window*>(sub->widget());
        if (!w) continue;
        const std::string name = w->className().toStdString();
        EXPECT_GE(w->width(), w->minimumWidth()) << name << " is " << w->width() << "x" << w->height();
        EXPECT_GE(w->height(), w->minimumHeight()) << name << " is " << w->width() << "x" << w->height();
        // Both rectangles are in the viewport's coordinates. With a view 800 wide, a window 200
        // wide passes at x = 600, where it ends on the edge, and fails at x = 601.
        EXPECT_TRUE(view.contains(sub->geometry()))
            << name << " at " << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height()
            << " stands past the area's " << view.width() << "x" << view.height();
    }
    const QRect frame = onScreen(App().frame());
    for (Window* w : Window::openWindows()) {
        if (!w->isVisible() || !w->isWindow()) continue;
        EXPECT_TRUE(frame.contains(onScreen(w)))
            << w->className().toStdString() << " at " << onScreen(w).x() << "," << onScreen(w).y() << " "
            << w->width() << "x" << w->height() << " stands past the frame";
    }
}

void DesktopTest::desk(const QString& picture, Window& working)
{
    SCOPED_TRACE(picture.toStdString());
    everyWindowWhole(picture);
    QMdiArea* area = App().frame()->area();
    const auto activeName = [] {
        QWidget* a = QApplication::activeWindow();
        return a ? a->windowTitle().toStdString() : std::string("none");
    };
    const auto inFront = [&] { return Window::frontWindow() == &working; };
    // A window showing as modal takes the other branch even if it has a sub-window: there its own
    // top-level window must be the active one.
    if (QMdiSubWindow* sub = subOf(working); sub && !working.isModalShowing()) {
        // The area chooses the active sub-window and the desktop chooses the active top-level
        // window, so both are checked, along with the program's own idea of its front window.
        EXPECT_TRUE(WaitForFocus([&] { return area->activeSubWindow() == sub && QApplication::activeWindow() == App().frame() && inFront(); }))
            << working.className().toStdString() << " is not active; the active window is " << activeName()
            << ", the area's " << (area->activeSubWindow() ? area->activeSubWindow()->windowTitle().toStdString() : std::string("none"));
    } else {
        EXPECT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == working.window() && inFront(); }))
            << working.className().toStdString() << " is not active; the active window is " << activeName();
    }
    // The checks above do not return on failure, so the picture is saved for a failed step too.
    SaveScreen(picture);
}
