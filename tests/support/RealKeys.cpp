#include "support/RealKeys.h"

#include "support/headless/EventWait.h"
#include "support/headless/OwnChild.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The first key that the server's layout gives the keysym, and whether it is the key's shifted
// symbol.
xcb_keycode_t keyOf(xcb_connection_t* c, xcb_keysym_t keysym, bool* shifted = nullptr)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    xcb_keycode_t found = 0;
    for (int k = 0; k < count && !found; ++k)
        for (int s = 0; s < reply->keysyms_per_keycode && s < 2 && !found; ++s)
            if (syms[k * reply->keysyms_per_keycode + s] == keysym) {
                found = xcb_keycode_t(setup->min_keycode + k);
                if (shifted) *shifted = s == 1;
            }
    std::free(reply);
    return found;
}

xcb_keycode_t escapeKey(xcb_connection_t* c) { return keyOf(c, 0xff1b); }

// The releases of typed keys the program has had, counted once each, as its window takes them
// from the window system, and the releases typed. A key the program keeps for a moment and then
// sends on itself (typed into a window as it went) is the same key: counted where it came in.
class KeyReleases : public QObject {
public:
    KeyReleases() : QObject(qGuiApp) { qGuiApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && event->spontaneous() && watched->isWindowType() &&
            !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            ++taken;
        return false;
    }
    qint64 taken = 0;
    qint64 typed = 0;
};

KeyReleases& releases()
{
    static QPointer<KeyReleases> counter;
    if (!counter) counter = new KeyReleases;
    // First of the application's filters (installing again moves it to the front), so that it
    // sees each key before any filter of the program keeps it back.
    qGuiApp->installEventFilter(counter);
    return *counter;
}

void fake(xcb_connection_t* c, bool down, xcb_keycode_t key)
{
    xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return a;
}

// A request about one of its windows sent to the window manager, as a pager or a task bar sends
// it (the root window's structure requests reach only the window manager); returns once the
// server has taken it.
void askWindowManager(xcb_connection_t* c, xcb_window_t window, const char* request, uint32_t first,
                      uint32_t second = 0)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(c, request);
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// What a pager or a task bar sends the window manager to bring a window to the front and give it
// the keyboard: asked by the desktop's own tools (2), as a click on a task bar.
void askWindowManagerToActivate(xcb_connection_t* c, xcb_window_t window)
{
    askWindowManager(c, window, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);
}

// Whether the X server's input focus is on the window or a window inside it.
bool focusWithin(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!focus) return false;
    xcb_window_t w = focus->focus;
    std::free(focus);
    for (int depth = 0; w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && depth < 32; ++depth) {
        if (w == window) return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree) return false;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root) return false;
        w = parent;
    }
    return false;
}

} // namespace

bool RealKeysAvailable()
{
    xcb_connection_t* c = connection();
    if (!c || !escapeKey(c)) return false;
    xcb_test_get_version_reply_t* version = xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 2), nullptr);
    if (!version) return false;
    std::free(version);
    return true;
}

void RealEscape(bool down) { RealKey(0xff1b, down); }

void RealKey(unsigned keysym, bool down)
{
    xcb_connection_t* c = connection();
    if (!c) return;
    const xcb_keycode_t key = keyOf(c, keysym);
    if (!key) return;
    fake(c, down, key);
    // A round trip: the server has taken the key before this returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void RealKeyClick(unsigned keysym, Qt::KeyboardModifiers modifiers)
{
    xcb_connection_t* c = connection();
    if (!c) return;
    // A capital letter is its small letter's key with Shift.
    if (keysym >= 'A' && keysym <= 'Z') {
        keysym += 'a' - 'A';
        modifiers |= Qt::ShiftModifier;
    }
    bool shifted = false;
    const xcb_keycode_t key = keyOf(c, keysym, &shifted);
    if (!key) return;
    if (shifted) modifiers |= Qt::ShiftModifier;
    std::vector<xcb_keycode_t> held;
    for (const auto& [flag, sym] : {std::pair{Qt::ControlModifier, 0xffe3u}, std::pair{Qt::AltModifier, 0xffe9u},
                                    std::pair{Qt::ShiftModifier, 0xffe1u}})
        if (modifiers.testFlag(flag))
            if (const xcb_keycode_t m = keyOf(c, sym)) held.push_back(m);
    KeyReleases& counted = releases();
    for (xcb_keycode_t m : held) fake(c, true, m);
    fake(c, true, key);
    fake(c, false, key);
    for (auto m = held.rbegin(); m != held.rend(); ++m) fake(c, false, *m);
    counted.typed += qint64(held.size()) + 1;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void RealType(const QString& text)
{
    for (const QChar ch : text) RealKeyClick(ch.unicode());
}

void RealActivate(const QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window) return;
    askWindowManagerToActivate(c, xcb_window_t(window->window()->winId()));
}

void RealMinimise(const QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window) return;
    constexpr uint32_t kIconicState = 3;
    askWindowManager(c, xcb_window_t(window->window()->winId()), "WM_CHANGE_STATE", kIconicState);
}

void RealGiveTheKeyboard(const QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window) return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->window()->winId()), XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool RealHasTheKeyboard(const QWidget* window)
{
    xcb_connection_t* c = connection();
    return c && window && focusWithin(c, xcb_window_t(window->window()->winId()));
}

OtherProgram::OtherProgram(const QString& geometry)
{
    EndWithThisProgram(process_);
    // Line by line, so that each key it reports can be read at once.
    QStringList arguments = {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-event"),
                             QStringLiteral("keyboard")};
    if (!geometry.isEmpty()) arguments << QStringLiteral("-geometry") << geometry;
    process_.start(QStringLiteral("stdbuf"), arguments);
}

OtherProgram::~OtherProgram()
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

void OtherProgram::read()
{
    output_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
    if (window_) return;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Outer window is 0x([0-9a-fA-F]+)")).match(output_);
    if (m.hasMatch()) window_ = m.captured(1).toUInt(nullptr, 16);
}

bool OtherProgram::ready()
{
    if (!connection()) return false;
    // Up once it says which window it made and the window manager has given it the keyboard, as
    // it gives it to every new window.
    return WaitUntil([this] {
        read();
        return window_ != 0 && hasTheKeyboard();
    }, 60000);
}

void OtherProgram::activate()
{
    if (xcb_connection_t* c = connection(); c && window_) askWindowManagerToActivate(c, window_);
}

bool OtherProgram::takeTheKeyboardUnrecorded(const QWidget* stillRecorded)
{
    xcb_connection_t* c = connection();
    if (!c || !window_ || !stillRecorded) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    const auto recorded = [&] {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t named = XCB_WINDOW_NONE;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&named, xcb_get_property_value(reply), sizeof named);
        std::free(reply);
        return named;
    };
    // Given again when a request the program sent before (for its frame, while it had no active
    // window) reached the window manager after this one: this program had not yet got it then.
    // The program's event loop does not run meanwhile, so it sends nothing new: on a busy machine
    // the window manager may still be working through such earlier requests when the moment has
    // been made, and it is made again until it holds.
    const QDeadlineTimer deadline(60000);
    const auto program = xcb_window_t(stillRecorded->window()->winId());
    for (;;) {
        while (recorded() != window_) {
            if (deadline.hasExpired()) return false;
            if (!focusWithin(c, window_)) {
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
                xcb_flush(c);
            }
            QThread::msleep(5);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1, &program);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (focusWithin(c, window_) && recorded() == program) return true;
        if (deadline.hasExpired()) return false;
    }
}

bool OtherProgram::click()
{
    xcb_connection_t* c = connection();
    if (!c || !window_) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr);
    if (!size) return false;
    const int width = size->width;
    const int height = size->height;
    std::free(size);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window_, root, int16_t(width / 2), int16_t(height / 2)), nullptr);
    if (!at) return false;
    const int16_t x = at->dst_x;
    const int16_t y = at->dst_y;
    std::free(at);
    // Its window's frame among the root window's children, and the topmost one shown at that point.
    xcb_window_t own = window_;
    for (int depth = 0; depth < 32; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, own), nullptr);
        if (!tree) return false;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_NONE) break;
        own = parent;
    }
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return false;
    xcb_window_t top = XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && top == XCB_NONE; --i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                           attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        std::free(attributes);
        if (!shown) continue;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        if (g && x >= g->x && y >= g->y && x < g->x + g->width + 2 * g->border_width &&
            y < g->y + g->height + 2 * g->border_width)
            top = children[i];
        std::free(g);
    }
    std::free(tree);
    if (top != own) return false;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, x, y, 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

bool OtherProgram::hasTheKeyboard()
{
    xcb_connection_t* c = connection();
    return c && window_ && focusWithin(c, window_);
}

QString OtherProgram::typed()
{
    read();
    QString out;
    static const QRegularExpression press(
        QStringLiteral("KeyPress event[^\\n]*\\n(?:[^\\n]*\\n){2}\\s*XLookupString gives 1 bytes: \\([0-9a-f]+\\) \"(.)\""));
    for (auto it = press.globalMatch(output_); it.hasNext();) out += it.next().captured(1);
    return out;
}

WindowManagerHeld::WindowManagerHeld()
{
    // The window manager running on this display: the one whose DISPLAY is the program's.
    const QByteArray display = "DISPLAY=" + qgetenv("DISPLAY");
    if (display.size() <= 8) return;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const long pid = entry.toLong(&number);
        if (!number) continue;
        QFile name(QStringLiteral("/proc/%1/comm").arg(entry));
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "openbox") continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!environment.open(QIODevice::ReadOnly) || !environment.readAll().split('\0').contains(display)) continue;
        if (::kill(pid_t(pid), SIGSTOP) != 0) return;
        pid_ = pid;
        // Should this test end before it lets the window manager go (a crash, the runner's time
        // limit), the display is not left without one for the tests after it.
        // Its channels closed: the test runner reads this program's output until nobody holds it.
        QProcess backstop;
        backstop.setProgram(QStringLiteral("sh"));
        backstop.setArguments({QStringLiteral("-c"), QStringLiteral("sleep 300; kill -CONT %1").arg(pid)});
        backstop.setStandardInputFile(QProcess::nullDevice());
        backstop.setStandardOutputFile(QProcess::nullDevice());
        backstop.setStandardErrorFile(QProcess::nullDevice());
        backstop.startDetached();
        return;
    }
}

WindowManagerHeld::~WindowManagerHeld() { letGo(); }

void WindowManagerHeld::letGo()
{
    if (pid_ > 0) ::kill(pid_t(pid_), SIGCONT);
    pid_ = 0;
}

bool RealKeysTaken(int ms)
{
    if (!connection()) return true;
    KeyReleases& counted = releases();
    const QDeadlineTimer deadline(ms);
    while (counted.taken < counted.typed) {
        if (deadline.hasExpired()) {
            // A key that went to no window of the program is not awaited again.
            counted.taken = counted.typed;
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // The program sends a key typed as a window of its own went on where the keys are now when it
    // next waits for the organiser: it waits once, as it does when the organiser stops typing.
    QEventLoop idle;
    QTimer::singleShot(0, &idle, &QEventLoop::quit);
    idle.exec();
    return true;
}
