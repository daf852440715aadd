#include "platform/KeyMonitor.h"

#include "platform/Keys.h"
#include "platform/Window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <vector>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

// The X server's own record of which keys are down, asked for when a run asks: one round trip
// to a local server, cheap beside a card's re-totalling or a page.
struct KeyMonitor::Keymap {
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = nullptr;
    std::vector<xcb_keycode_t> escape;  // every key the layout gives Escape

    static std::unique_ptr<Keymap> open()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return nullptr;
        auto map = std::make_unique<Keymap>();
        map->connection = c;
        const xcb_setup_t* setup = xcb_get_setup(c);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply =
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
        if (!reply) return nullptr;
        constexpr xcb_keysym_t kEscapeSym = 0xff1b;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        for (int k = 0; k < count; ++k)
            for (int s = 0; s < perCode; ++s)
                if (syms[k * perCode + s] == kEscapeSym) {
                    map->escape.push_back(xcb_keycode_t(first + k));
                    break;
                }
        std::free(reply);
        if (map->escape.empty()) return nullptr;
        return map;
    }

    bool escapeDown() const
    {
        xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
        if (!reply) return false;
        bool down = false;
        for (xcb_keycode_t code : escape)
            if (reply->keys[code / 8] & (1u << (code % 8))) down = true;
        std::free(reply);
        return down;
    }
#else
    static std::unique_ptr<Keymap> open() { return nullptr; }
    bool escapeDown() const { return false; }
#endif
};

KeyMonitor::KeyMonitor()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        setParent(app);
        app->installEventFilter(this);
    }
    keymap_ = Keymap::open();
}

KeyMonitor::~KeyMonitor() = default;

bool KeyMonitor::readsKeymap() const
{
    return keymap_ != nullptr;
}

namespace {

// Whether a top-level widget is a dialog or a message box: Escape answers it.
bool isDialog(const QWidget* top)
{
    if (qobject_cast<const QDialog*>(top)) return true;
    const auto* window = qobject_cast<const Window*>(top);
    return window && window->kind() == Window::Kind::Dialog;
}

// Whether Escape going to target closes something there, or is taken by it: a menu, the menu
// bar in its keyboard mode, a drop-down, a list's open cell, a dialog or box (other than the
// run's own window, shown as one).
bool takenOnTheWay(QWidget* target, const QWidget* runWindow)
{
    if (QApplication::activePopupWidget()) return true;
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w)) return true;
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            if (view->viewport()->isAncestorOf(target)) return true;
    }
    const QWidget* top = target->window();
    if (top->windowType() == Qt::Popup) return true;
    return top != runWindow && isDialog(top);
}

} // namespace

bool KeyMonitor::meantForRun(QWidget* target) const
{
    // A box up over the run's window has the keys, whatever widget Qt still calls focused.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != runWindow_ && isDialog(modal))
        return false;
    if (!target) return !runWindow_;
    if (takenOnTheWay(target, runWindow_)) return false;
    return !runWindow_ || target == runWindow_ || runWindow_->isAncestorOf(target);
}

bool KeyMonitor::escapeHeld()
{
    // Where the key would go now: the open drop-down or menu, else the control with the focus.
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (keymap_) {
        const bool down = keymap_->escapeDown();
        // Up at last: the press a dialog took is over.
        if (!down) spent_ = false;
        // The keymap is the whole desktop's: Escape pressed in another program is not this one's.
        return down && !spent_ && QGuiApplication::applicationState() == Qt::ApplicationActive && meantForRun(target);
    }
    return remembered_ && meantForRun(target);
}

QWidget* KeyMonitor::escapeGoingTo(QObject* watched, QEvent* event, const QEvent*& judged)
{
    if (KeyCode(*static_cast<const QKeyEvent*>(event)) != Key::Escape) return nullptr;
    // Offered first to the native window, then to the widget that gets it, then maybe to its
    // parents: judged once, where it goes.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || event == judged) return nullptr;
    judged = event;
    return widget;
}

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Qt offers every key to the control with the keys as a shortcut before it presses it,
        // and a drop-down closes on that offer of Escape: the press that follows goes to the
        // window under it, as if nothing had been open (and is offered there again). The press is
        // judged where its first offer went.
        QWidget* widget = escapeGoingTo(watched, event, lastOffer_);
        if (widget && !meantForRun(widget)) offerTaken_ = true;
        break;
    }
    case QEvent::KeyPress: {
        // A press reaches the filter once for every object it is offered to; counting it
        // more than once does no harm.
        QWidget* widget = escapeGoingTo(watched, event, lastPress_);
        if (!widget) break;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool taken = offerTaken_;
        offerTaken_ = false;
        if (taken || !meantForRun(widget)) {
            spent_ = true;
            remembered_ = false;
        } else if (!key->isAutoRepeat()) {
            spent_ = false;
            remembered_ = true;
            cancelled_ = true;
        } else if (!spent_) {
            // Still held: a key held since before a run does not press it again.
            remembered_ = true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        // A key held down repeats as release and press pairs; only the last release counts.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (KeyCode(*key) == Key::Escape) {
            lastPress_ = nullptr;
            // A press taken as a shortcut on its offer never comes: its release ends it.
            lastOffer_ = nullptr;
            offerTaken_ = false;
        }
        if (KeyCode(*key) == Key::Escape && !key->isAutoRepeat()) {
            remembered_ = false;
            spent_ = false;
        }
        break;
    }
    case QEvent::ApplicationStateChange:
        // The release would go to the program that has the keyboard now.
        if (static_cast<const QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive) {
            remembered_ = false;
            lastPress_ = nullptr;
        }
        break;
    case QEvent::Close:
        // A window that closes takes the release with it.
        if (watched->isWidgetType()) {
            remembered_ = false;
            lastPress_ = nullptr;
        }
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
