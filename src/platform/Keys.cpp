/*
 * Reduces a Qt key event to one int and decides from that int, or from the event itself, whether a
 * field takes the key. TypesCharacter and RefuseCharacterOutside expect a code made by KeyCode,
 * while RefuseCommandCharacter needs the event, because it tests both the modifiers and the text.
 */
#include "platform/Keys.h"

#include "platform/Dialogs.h"

#include <QKeyEvent>
#include <QString>

int KeyCode(const QKeyEvent& e)
{
    const int k = e.key();
    switch (k) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_unknown:
    case 0:
        return 0;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Key::Tab;
    case Qt::Key_Return: return Key::Return;
    case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Backspace: return Key::Backspace;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Delete: return Key::Delete;
    case Qt::Key_Home: return Key::Home;
    case Qt::Key_End: return Key::End;
    case Qt::Key_PageUp: return Key::PageUp;
    case Qt::Key_PageDown: return Key::PageDown;
    default: break;
    }
    // Shift and the keypad flag are left out: Shift+F5 gives the same code as F5, and Shift+A
    // still reaches the text below, returning 65.
    const int mods =
        int(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString t = e.text();
    if (mods == 0 && !t.isEmpty()) {
        // A character above U+FFFF arrives as two UTF-16 units, joined here into one code point.
        const char32_t cp = t.size() > 1 && t.at(0).isHighSurrogate()
                                ? QChar::surrogateToUcs4(t.at(0), t.at(1))
                                : char32_t(t.at(0).unicode());
        if (cp >= 32 && cp != 127) return int(cp);
    }
    // Ctrl+A ends here as 0x41 | 0x04000000 = 0x04000041, above the 0x10FFFF limit in
    // TypesCharacter, so it types nothing.
    return k | mods;
}

bool TypesCharacter(int key)
{
    // A typed character's code is the character itself; every other key's code is a control
    // code below the space, Delete, or a Qt key (0x01000000 and up) with any modifiers or-ed in.
    return key >= Key::Space && key != Key::Delete && key <= 0x10FFFF;
}

bool RefuseCharacterOutside(int key, const QString& allowed, const QString& message, bool ignoreCase)
{
    if (!TypesCharacter(key)) return false;
    const char32_t code = char32_t(key);
    if (allowed.contains(QString::fromUcs4(&code, 1), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
        return false;
    Beep();
    MsgBox(message);
    return true;
}

bool RefuseCommandCharacter(const QKeyEvent& e)
{
    if (!(e.modifiers() & (Qt::AltModifier | Qt::MetaModifier))) return false;
    const QString t = e.text();
    // Alt with an arrow key has no printable text and is left to the field.
    if (t.isEmpty() || !t.at(0).isPrint()) return false;
    Beep();
    return true;
}
