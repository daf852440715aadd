#include "support/RealKeys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The first key that the server's layout gives Escape.
xcb_keycode_t escapeKey(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    xcb_keycode_t found = 0;
    for (int k = 0; k < count && !found; ++k)
        for (int s = 0; s < reply->keysyms_per_keycode; ++s)
            if (syms[k * reply->keysyms_per_keycode + s] == 0xff1b) found = xcb_keycode_t(setup->min_keycode + k);
    std::free(reply);
    return found;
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

void RealEscape(bool down)
{
    xcb_connection_t* c = connection();
    if (!c) return;
    const xcb_keycode_t key = escapeKey(c);
    if (!key) return;
    xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A round trip: the server has taken the key before this returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}
