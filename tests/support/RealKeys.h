#pragma once
// Escape pressed and released on the X server itself, through its test extension, as the
// keyboard presses it: the server's keymap says it is down, and the window that has the keyboard
// at that moment gets the key events. Only on the xcb platform; elsewhere it does nothing and
// says so.

// Whether the program runs on an X server that takes such keys.
bool RealKeysAvailable();
// Presses (down) or releases Escape; returns once the server has taken it.
void RealEscape(bool down);
