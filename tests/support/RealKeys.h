#pragma once
// Escape pressed and released on the X server itself, through its test extension, as the
// keyboard presses it: the server's keymap says it is down, and the window that has the keyboard
// at that moment gets the key events. Only on the xcb platform; elsewhere it does nothing and
// says so.

#include <QString>
#include <Qt>

// Whether the program runs on an X server that takes such keys.
bool RealKeysAvailable();
// Presses (down) or releases Escape; returns once the server has taken it.
void RealEscape(bool down);
// Presses and releases the key of an X keysym (XK_Tab is 0xff09, a Latin-1 character its own
// code) with the modifiers held round it, as a person types it; returns once the server has
// taken it (the program gets it when its event loop next runs). An upper-case letter is typed
// with Shift.
void RealKeyClick(unsigned keysym, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the text character by character (Latin-1 letters, digits, blanks and punctuation).
void RealType(const QString& text);
// Runs the event loop until the program has had the release of every key RealKeyClick and
// RealType pressed (the server hands them on in its own time, later on a busy machine), at
// most `ms`; whether it has.
bool RealKeysTaken(int ms = 60000);
