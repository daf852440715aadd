#pragma once
// One coding of keys for every key event of the program: list cells, list keys, windows and
// edit fields all receive the same codes. A typed character gives its own code; the control
// keys give the classic character codes below; any other key gives its Qt::Key, with the
// Ctrl/Alt/Meta modifiers or-ed in when held. 0 stands for a key that is no event of its own
// (Shift, Control, ... pressed alone).

class QKeyEvent;
class QString;

namespace Key {
constexpr int Home = 1;
constexpr int Enter = 3;  // the keypad's Enter
constexpr int End = 4;
constexpr int Backspace = 8;
constexpr int Tab = 9;  // Shift+Tab too
constexpr int PageUp = 11;
constexpr int PageDown = 12;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int Left = 28;
constexpr int Right = 29;
constexpr int Up = 30;
constexpr int Down = 31;
constexpr int Space = 32;
constexpr int Delete = 127;  // forward delete
}  // namespace Key

// The event key code of a key press, as described above.
int KeyCode(const QKeyEvent& e);

// Whether the key types a character into a field: a printable character typed without Ctrl, Alt
// or Meta. The shortcuts (Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+Z ...), the keys that move, select and
// delete, Return, Tab, Escape and the function keys type none.
bool TypesCharacter(int key);

// Whether a field refuses the key press as typing: a printable character typed with Alt or Meta
// held. Such a key reaches a field only when it opened nothing (a menu, a shortcut, a button's
// letter would have had it first), and Qt's fields would type its letter (Alt+F in a name, a
// letter in a field of digits past its check). Refused, it beeps and types nothing. With Ctrl
// alone no field types a character, and Ctrl's editing shortcuts (Ctrl+A, Ctrl+V ...) stay
// the field's; AltGr, which types the characters of many layouts, is no Alt here.
bool RefuseCommandCharacter(const QKeyEvent& e);

// The rule of a field that takes some characters only, for its key hook: a typed character
// outside `allowed` is refused with a beep and `message`; every key that types nothing (see
// TypesCharacter) is left to the field, so selecting, copying, undoing and moving work in it as
// in every field. Answers whether the key was refused (the hook then consumes it). A text pasted
// into the field meets the same rule character by character (platform/PasteCheck.h).
bool RefuseCharacterOutside(int key, const QString& allowed, const QString& message,
                            bool ignoreCase = false);
