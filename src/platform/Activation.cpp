// Activation: asking the desktop for the window that is to be active once a window of its own
// has gone (the activation watch), and keeping the window in front through a modal showing.

#include "platform/Activation.h"

#include "platform/Frame.h"
#include "platform/KeyMonitor.h"
#include "platform/ModalShowings.h"
#include "platform/Window.h"
#include "platform/WindowHost.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <memory>
#include <utility>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace {
#if QT_CONFIG(xcb)
xcb_connection_t* xcbConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A window the window manager names on the root window (none where it names none).
xcb_window_t windowNamedOnTheRoot(xcb_connection_t* c, xcb_atom_t property)
{
    if (property == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!reply) return XCB_WINDOW_NONE;
    xcb_window_t named = XCB_WINDOW_NONE;
    if (reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&named, xcb_get_property_value(reply), sizeof named);
    std::free(reply);
    return named;
}

xcb_atom_t existingAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The desktop's active window as the window manager records it (_NET_ACTIVE_WINDOW on the root
// window); none where it keeps no record.
xcb_window_t desktopActiveWindow()
{
    xcb_connection_t* c = xcbConnection();
    if (!c) return XCB_WINDOW_NONE;
    static const xcb_atom_t activeAtom = existingAtom(c, "_NET_ACTIVE_WINDOW");
    return windowNamedOnTheRoot(c, activeAtom);
}

// The window manager's own window (_NET_SUPPORTING_WM_CHECK), which it gives the keyboard while
// no window has it.
xcb_window_t windowManagersOwnWindow(xcb_connection_t* c)
{
    static const xcb_atom_t checkAtom = existingAtom(c, "_NET_SUPPORTING_WM_CHECK");
    return windowNamedOnTheRoot(c, checkAtom);
}

// Whether the X window is a window of the program that exists now.
bool isWindowOfItsOwn(xcb_window_t id)
{
    // Only windows that exist on the desktop: asking any other for its id would make it one.
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && xcb_window_t(w->winId()) == id) return true;
    return false;
}

// Whether the X window exists now.
bool exists(xcb_connection_t* c, xcb_window_t id)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), &error);
    std::free(attributes);
    std::free(error);
    return attributes != nullptr;
}

// The window that has the X server's keyboard now.
xcb_window_t keyboardFocus(xcb_connection_t* c)
{
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t window = focus ? focus->focus : xcb_window_t(XCB_NONE);
    std::free(focus);
    return window;
}
#endif

// The window that is to be active when a window of its own (a dialog, a box) has gone: the modal
// window still up, else the window of its own shown last (one that the going window opened as it
// went, as the card-link dialog opens the links overview), else the frame.
QWidget* windowToBeActive(Frame* frame)
{
    QWidget* next = QApplication::activeModalWidget();
    if (next && !next->isVisible()) next = nullptr;
    if (Window* front = Window::frontWindow(); !next && front && front->isWindow() && front->isVisible())
        next = front;
    return next ? next : frame;
}

#if QT_CONFIG(xcb)
// Holds the X server for every other program, the window manager with them, while a look at the
// keyboard and what is done from it are one step: the organiser's move to another program is then
// handled wholly before that look or wholly after what was done.
class ServerHeld {
public:
    explicit ServerHeld(xcb_connection_t* c) : c_(c) { xcb_grab_server(c_); }
    ~ServerHeld()
    {
        xcb_ungrab_server(c_);
        xcb_flush(c_);
    }
    ServerHeld(const ServerHeld&) = delete;
    ServerHeld& operator=(const ServerHeld&) = delete;

private:
    xcb_connection_t* c_;
};
#endif

// Whether the X server gives the window the keyboard now. A window of its own shown and gone
// before the window manager took it in (a progress window of a short run, a window answered at
// once) is still taken in, focused and let go by the window manager after it has gone. Qt then
// takes the gone window for active, and later none at all, while the keyboard stayed in the
// window that is to be active, or came back to it: asking the window manager for that window
// changes nothing then, for it is active already, and no focus event ever tells Qt. So Qt alone
// is told, by the focus event the X server would have sent it, sent to the program itself: the
// keyboard stays where it is, and nothing goes to the window manager, whose answer could come
// after the organiser had gone to another program and take him back.
bool keyboardAlreadyIn(QWindow* target)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* c = xcbConnection();
    if (!c || !target->handle()) return false;
    const auto window = xcb_window_t(target->winId());
    // Held, so that a move to another program comes after the word to Qt, never before it.
    const ServerHeld held(c);
    if (keyboardFocus(c) != window) return false;
    if (QGuiApplication::focusWindow() != target && !anotherProgramIsActive()) {
        char event[32] = {};  // every event the X server sends is 32 bytes long
        xcb_focus_in_event_t focusIn{};
        focusIn.response_type = XCB_FOCUS_IN;
        focusIn.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        focusIn.event = window;
        focusIn.mode = XCB_NOTIFY_MODE_NORMAL;
        std::memcpy(event, &focusIn, sizeof focusIn);
        // No event mask: the event goes to the window's own program, and to nobody else.
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, event);
    }
    return true;
#else
    Q_UNUSED(target);
    return false;
#endif
}

// Asks the desktop to make the window active. On X11 Qt takes a window for active once the window
// manager gives it the focus, or once its own request to activate it comes back to it; and it
// sends that request only for a window that is not the one it takes for active already, nor one
// the window it takes for active stands over. A dialog hidden before the window manager got round
// to giving it the focus (answered at once, or closed by the program) stays the window Qt takes
// for active, hidden as it is: its opener then never hears of the focus it has had all along, and
// asking for it changes nothing, for the hidden dialog stands over it. So the hidden window is
// taken off its opener while the request goes out, and put back at once.
void requestActivation(QWidget* w)
{
    QWindow* target = w->window()->windowHandle();
    if (!target || keyboardAlreadyIn(target)) return;
    QWindow* hidden = QGuiApplication::focusWindow();
    QPointer<QWindow> over;
    if (hidden && hidden != target && !hidden->isVisible() && target->isAncestorOf(hidden)) {
        over = hidden->transientParent();
        hidden->setTransientParent(nullptr);
    }
    target->requestActivate();
    if (over) hidden->setTransientParent(over);
}

// After a window of its own goes, Qt on a desktop can be left with no active window for good, or
// with the hidden window as the active one: the window manager activated the window under it
// while that was still blocked by it (Qt hands such an activation to the modal window, which is
// gone), or never gave the going window the focus at all (see requestActivation), or the going
// window's own loss of the focus came last. Then what the organiser types goes nowhere. So for a
// short while after such a window goes, whenever Qt is left so, the window that is to be active is
// asked for again. Nothing is asked while a window that shows is active: the organiser or the
// program may have activated another one meanwhile.
class ActivationWatch : public QObject, public QAbstractNativeEventFilter {
public:
    static ActivationWatch& instance()
    {
        static ActivationWatch* w = new ActivationWatch;
        return *w;
    }

    // A window of its own went: the watch (re)starts.
    void start()
    {
        since_.start();
        asked_ = 0;
        if (!changes_)
            changes_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
                if (!now || !now->isVisible()) timer_.start(0);
            });
        timer_.start(0);
    }

private:
    ActivationWatch()
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { check(); });
        // A window that has gone is never the one to type in, however late the desktop's word
        // that it is active comes (see keyboardAlreadyIn): the watch starts anew.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (now && !now->isVisible()) start();
        });
        qApp->installEventFilter(this);
#if QT_CONFIG(xcb)
        if (xcbConnection()) {
            standIn_ = new QWindow;
            standIn_->setObjectName(QStringLiteral("StandInForGoneWindows"));
            standIn_->create();
            qApp->installNativeEventFilter(this);
        }
#endif
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { deliverWaitingKeys(); });
    }

    // Until then the desktop sends the keys to the gone window, whose controls are out of sight
    // (and whose buttons must not be pushed by them): each key goes on to the window that is to
    // be active, to the control the keys go back to, so that no digit typed meanwhile is lost.
    // Not at once: they were typed after the answer that closed the window, and the program is
    // still carrying the answer out (a student posted, a grid built, the ID box emptied for the
    // next student). They wait until it waits for the organiser again, and every key typed
    // meanwhile waits behind them, wherever it was sent, so that all go in the order typed.
    bool eventFilter(QObject* o, QEvent* e) override
    {
#if QT_CONFIG(xcb)
        // A click's X time: Qt reads the mouse through the input extension, whose events the
        // native filter below does not see; on X a spontaneous event's time stamp is the X
        // server's. Windows only, so that each click is looked at once.
        if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) && e->spontaneous() &&
            o->isWindowType())
            lastInputTime_ = xcb_timestamp_t(static_cast<QInputEvent*>(e)->timestamp());
#endif
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
            if (auto* w = qobject_cast<QWindow*>(o); w && w->isTopLevel()) {
                if (e->type() == QEvent::Hide) handTheKeyboardOn(w);
                else connect(w, &QWindow::visibleChanged, this, &ActivationWatch::visibilityChanged, Qt::UniqueConnection);
            }
            return false;
        }
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        auto* window = qobject_cast<QWindow*>(o);
        if (!window || e == delivering_) return false;
        const bool gone = !window->isVisible();
        if (!gone && waiting_.empty()) return false;
        Frame* frame = Frame::instance();
        if (!frame || !frame->isVisible()) return false;
        if (gone) {
            QWindow* to = windowToBeActive(frame)->window()->windowHandle();
            if (!to || to == window || !to->isVisible()) return false;
        }
        // Kept as typed, time stamp and all: a held key's repeat is told from a new press by it
        // (DialogKeys' repeat guard), and a repeat that came without it answered the box it
        // reached as if the key had been pressed for it.
        std::unique_ptr<QKeyEvent> copy(static_cast<QKeyEvent*>(e)->clone());
        copy->setAccepted(true);
        waiting_.push_back(std::move(copy));
        if (gone) start();
        return true;
    }

    // The X server sends a key to the window that had the keyboard when it was typed. Keys typed
    // at once after a box was answered are sent to the box, and the program deletes a box as soon
    // as it is answered: on a busy computer it reads some of them only after that, and Qt drops a
    // key for a window it no longer knows without a word. So a key for a window of its own that
    // no longer exists goes to a window that is never shown and stands in for every gone one; Qt
    // reads it as it reads any key, and it goes on as the keys sent to a hidden window go (above).
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
#if QT_CONFIG(xcb)
        if (type != "xcb_generic_event_t" || !standIn_) return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & ~0x80;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        lastInputTime_ = key->time;
        if (!isWindowOfItsOwn(key->event)) {
            key->event = xcb_window_t(standIn_->winId());
            key->child = XCB_NONE;
        }
#else
        Q_UNUSED(type);
        Q_UNUSED(message);
#endif
        return false;
    }

    // A window of its own is going: the keyboard goes on to the window that is to be active, from
    // the program itself. Left to the desktop, the X server gives it, as the window goes, to no
    // window of the program, or to none at all, until the window manager has made another one
    // active, and a key typed meanwhile (on a busy computer, for a good while) was lost. Asked
    // twice: as Qt says the window is about to go (before it asks the X server to take it off
    // the screen), so that a window that has the keyboard never leaves it to nothing; and once it
    // is off, for the window manager may have given the keyboard to the going window in between
    // (one answered before it got round to it), and the request that comes last wins.
    void visibilityChanged(bool visible)
    {
        if (!visible) handTheKeyboardOn(qobject_cast<QWindow*>(sender()));
    }

    void handTheKeyboardOn(QWindow* going)
    {
#if QT_CONFIG(xcb)
        Frame* frame = Frame::instance();
        xcb_connection_t* c = xcbConnection();
        if (!going || !going->handle() || !frame || !frame->isVisible() || !c) return;
        // Menus, drop-downs and tips never have the keyboard.
        if (going->type() != Qt::Window && going->type() != Qt::Dialog) return;
        QWindow* to = windowToBeActive(frame)->window()->windowHandle();
        if (!to || to == going || !to->isVisible()) to = frame->windowHandle();
        if (!to || to == going || !to->handle()) return;
        const auto toWindow = xcb_window_t(to->winId());
        // Held from the look to the hand-over: the organiser's click into another program, made
        // as the window went, is handled wholly before the look (which then sees it) or after.
        const ServerHeld held(c);
        if (anotherProgramIsActive()) return;
        // Only from the going window, the window to be active (given it again all the same, see
        // above) or nothing (no window, the pointer's root, the window manager's own window): in
        // another window of its own or of another program, the keyboard stays where it is.
        const xcb_window_t now = keyboardFocus(c);
        if (now != xcb_window_t(going->winId()) && now != toWindow && now != XCB_NONE &&
            now != XCB_INPUT_FOCUS_POINTER_ROOT && now != windowManagersOwnWindow(c))
            return;
        // Given as of the organiser's last key or click in the program, the one that made the
        // window go: a click into another program made after it, which the window manager may
        // not have got round to yet, then still wins when it does, however late. Where the
        // keyboard was given since (a box a card brought up, closed by the program), the X server
        // refuses a time before that, and the keyboard is given as of now.
        for (const xcb_timestamp_t time : {lastInputTime_, xcb_timestamp_t(XCB_CURRENT_TIME)}) {
            // Checked: a window the window manager has not yet put on the screen cannot take it.
            std::free(xcb_request_check(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, toWindow, time)));
            if (time == XCB_CURRENT_TIME || keyboardFocus(c) == toWindow) break;
        }
#else
        Q_UNUSED(going);
#endif
    }

    // The program waits for the organiser: the keys kept for it go where the keys are now, one by
    // one (one of them may open a box, whose own wait takes the next).
    void deliverWaitingKeys()
    {
        while (!waiting_.empty()) {
            Frame* frame = Frame::instance();
            if (!frame) {
                waiting_.clear();
                return;
            }
            QWindow* to = QGuiApplication::focusWindow();
            if (!to || !to->isVisible()) to = windowToBeActive(frame)->window()->windowHandle();
            std::unique_ptr<QKeyEvent> key = std::move(waiting_.front());
            waiting_.pop_front();
            if (!to || !to->isVisible()) continue;
            QKeyEvent* previous = std::exchange(delivering_, key.get());
            QCoreApplication::sendEvent(to, key.get());
            delivering_ = previous;
        }
    }

    std::deque<std::unique_ptr<QKeyEvent>> waiting_;
    QKeyEvent* delivering_ = nullptr;

    static constexpr int kWatchMs = 2000;   // how long after the window went
    static constexpr int kRecheckMs = 200;  // how often Qt's active window is looked at meanwhile
    static constexpr int kMostAsks = 6;

    void stop()
    {
        timer_.stop();
        disconnect(changes_);
        changes_ = {};
    }

    void check()
    {
        Frame* frame = Frame::instance();
        // The organiser went to another program: he is not to be brought back.
        if (!frame || !frame->isVisible() || !since_.isValid() || since_.elapsed() > kWatchMs || asked_ >= kMostAsks ||
            anotherProgramIsActive()) {
            stop();
            return;
        }
        QWindow* active = QGuiApplication::focusWindow();
        if (!active || !active->isVisible()) {
            QWidget* next = windowToBeActive(frame);
            if (next->isVisible()) {
                ++asked_;
                requestActivation(next);
            }
        }
        timer_.start(kRecheckMs);
    }

    QWindow* standIn_ = nullptr;  // never shown: takes the keys sent to a window that has gone
#if QT_CONFIG(xcb)
    // The X server's time of the organiser's last key or click in a window of the program: keys
    // from the X events themselves, clicks from Qt's mouse events.
    xcb_timestamp_t lastInputTime_ = XCB_CURRENT_TIME;
#endif
    QTimer timer_;
    QElapsedTimer since_;
    int asked_ = 0;
    QMetaObject::Connection changes_;
};

} // namespace

bool anotherProgramIsActive()
{
#if QT_CONFIG(xcb)
    xcb_connection_t* c = xcbConnection();
    if (!c) return false;
    // A window that no longer exists (one of its own that has gone, the window manager's word on
    // it still standing) is no other program's.
    const xcb_window_t active = desktopActiveWindow();
    if (active != XCB_WINDOW_NONE && !isWindowOfItsOwn(active) && exists(c, active)) return true;
    // The window manager gives another program the keyboard before it writes down that program's
    // window as the active one: a program that asked for its own window in between (the
    // organiser clicked into the other program just as a box of this one went) took the keyboard
    // from under the organiser's hands, and kept it. So the keyboard in a window of another
    // program counts as well; in none (no window, the pointer's root, the root window, the window
    // manager's own window) it does not.
    const xcb_window_t focus = keyboardFocus(c);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root || isWindowOfItsOwn(focus) ||
        focus == windowManagersOwnWindow(c))
        return false;
    return exists(c, focus);
#else
    return false;
#endif
}

void watchActivation() { ActivationWatch::instance(); }

namespace {
// Whether the X server's keyboard is in a window of the program now; where there is no X server
// (the offscreen platform), the organiser never leaves.
bool programHasTheKeyboard()
{
#if QT_CONFIG(xcb)
    xcb_connection_t* c = xcbConnection();
    return !c || isWindowOfItsOwn(keyboardFocus(c));
#else
    return true;
#endif
}

// While a window of the program waits for the organiser to come back, what reaches the program's
// windows from the mouse and the keyboard meanwhile (the click on the frame that brings him back)
// is dropped: it was meant for no window behind the one about to come up.
class InputHeldBack : public QObject {
public:
    InputHeldBack() { qApp->installEventFilter(this); }
    ~InputHeldBack() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu: return e->spontaneous();
        default: return false;
        }
    }
};
} // namespace

void waitWhileTheOrganiserIsAway()
{
    Frame* frame = Frame::instance();
    if (!frame || !frame->isVisible() || !anotherProgramIsActive()) return;
    // The desktop shows that the program waits (the urgency hint on X), as far as it does.
    QApplication::alert(frame);
    const InputHeldBack held;
    QEventLoop loop;
    QPointer<Frame> watched(frame);
    // He is back once the keyboard is in a window of the program: what he types goes there, so the
    // box may take it. The desktop's record of the active window is not waited for as well: a
    // window manager that keeps it late, or never, would hold the box (and the station) forever.
    const auto check = [&] {
        if (!watched || !watched->isVisible() || programHasTheKeyboard()) loop.quit();
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, check);
    poll.start(100);
    loop.exec();
}

// A window of its own has gone (a modal window done, a dialog closed or hidden): unless another
// window is active, the one that is to be active is asked for, now and for a short while after.
void activateWhatIsLeft()
{
    Frame* frame = Frame::instance();
    // Gone while the organiser works in another program: he stays there.
    if (!frame || anotherProgramIsActive()) return;
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->isVisible()) {
        QWidget* next = windowToBeActive(frame);
        if (next->isVisible()) requestActivation(next);
    }
    // Watched also while a window that shows is active: the desktop's word on the window that
    // went can still be on its way.
    ActivationWatch::instance().start();
}

FrontWindowKeeper::FrontWindowKeeper()
{
    ModalShowings::begin();
    // Shown while the organiser works in another program, a box would take his keyboard there,
    // and what he types for that program would answer it: it comes up once he is back.
    waitWhileTheOrganiserIsAway();
    Frame* frame = Frame::instance();
    if (!frame) return;
    // The active sub-window, or the one last active while another window of its own (a box)
    // has the activation.
    sub_ = frame->area()->currentSubWindow();
    showings_ = Window::showings();
    // The frame's focus control, also while the frame is not the active window.
    QWidget* focus = frame->focusWidget();
    if (sub_ && focus && sub_->isAncestorOf(focus)) focus_ = focus;
}

FrontWindowKeeper::~FrontWindowKeeper()
{
    // Told last, once the window in front has been put back: what listens may show a box again.
    const auto ended = qScopeGuard([] { ModalShowings::end(); });
    // An Escape press remembered from before the box or dialog had its release go to it.
    Keyboard().modalEnded();
    Frame* frame = Frame::instance();
    if (!frame) return;
    // A desktop's window manager activates the window under a window of its own that goes; where
    // none does, or has not yet, the window that is to be active is asked for here, and again
    // for a short while whenever Qt is left without one.
    activateWhatIsLeft();
    // A window the program brought to the front while the box was up (the end of a run under a
    // box raised meanwhile shows its results) stays in front: it is the one to work in now.
    if (QMdiSubWindow* shown = Window::subWindowShownSince(showings_); shown && shown != sub_) {
        sub_ = shown;
        focus_ = nullptr;
    }
    if (!sub_ || !sub_->isVisible() || sub_->isMinimized()) return;
    // A window closed or hidden meanwhile is not brought back.
    auto* window = qobject_cast<Window*>(sub_->widget());
    if (window && (window->isClosed() || !window->visible())) return;
    QMdiArea* area = frame->area();
    if (area->activeSubWindow() != sub_) area->setActiveSubWindow(sub_);
    // The focus goes back into that window: a control of it that has the focus keeps it (the
    // program may have put it there meanwhile); otherwise the one that had it, or, when that one
    // can no longer take it, the window's first control that can. Set while the frame is not
    // the active window, it is where the focus goes when the frame is active again.
    if (auto* host = dynamic_cast<WindowHost*>(sub_.data())) host->takeTheKeys(focus_);
}
