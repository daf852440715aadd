#pragma once
// Escape pressed and released on the X server itself, through its test extension, as the
// keyboard presses it: the server's keymap says it is down, and the window that has the keyboard
// at that moment gets the key events. Only on the xcb platform; elsewhere it does nothing and
// says so.

#include <QProcess>
#include <QString>
#include <Qt>

class QWidget;

// Whether the program runs on an X server that takes such keys.
bool RealKeysAvailable();
// Presses (down) or releases Escape; returns once the server has taken it.
void RealEscape(bool down);
// Presses (down) or releases the key of an X keysym, held as long as the test likes: the server
// repeats it meanwhile as a held key repeats; returns once the server has taken it.
void RealKey(unsigned keysym, bool down);
// Presses and releases the key of an X keysym (XK_Tab is 0xff09, a Latin-1 character its own
// code) with the modifiers held round it, as a person types it; returns once the server has
// taken it (the program gets it when its event loop next runs). An upper-case letter is typed
// with Shift.
void RealKeyClick(unsigned keysym, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the text character by character (Latin-1 letters, digits, blanks and punctuation).
void RealType(const QString& text);

// Asks the window manager to activate a window of the program (the frame, a dialog), as a click
// on it or the desktop's task bar does.
void RealActivate(const QWidget* window);
// Asks the window manager to make a window of the program an icon, as the minimise button on its
// title bar or the desktop's task bar does. Qt takes the window for minimised only once the window
// manager has done it and said so, as with the button; the window's own showMinimized() has Qt
// take it for minimised at once, and anything the program does about that runs before the window
// manager has even had the request.
void RealMinimise(const QWidget* window);
// Gives a window of the program the keyboard on the X server itself, as a program may: the window
// manager then writes it down as the active one, and raises nothing.
void RealGiveTheKeyboard(const QWidget* window);
// Whether a window of the program has the keyboard on the X server now (its input focus).
bool RealHasTheKeyboard(const QWidget* window);

// A window of another program on the same display: xev, which reports every key it gets. For
// what the program does while the organiser works in another program.
class OtherProgram {
public:
    // Starts it; ready() once its window is up. Placed where the window manager puts it, or
    // where `geometry` asks (X's own form: "160x160-10+200" stands at the right edge).
    explicit OtherProgram(const QString& geometry = {});
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool ready();
    // Asks the window manager to activate its window.
    void activate();
    // The moment a window manager has given its window the keyboard and not yet written it down
    // as the desktop's active window: the keyboard is set on its window, and once the window
    // manager has written it down, `stillRecorded` (a window of the program) is written back.
    // Whether that moment was reached.
    bool takeTheKeyboardUnrecorded(const QWidget* stillRecorded);
    // Clicks the middle of its window with the mouse's first button, as the organiser clicks into
    // it; false, and no click, where no part of its window is in sight there.
    bool click();
    // Whether its window has the keyboard on the X server now.
    bool hasTheKeyboard();
    // The characters typed into its window so far, in order.
    QString typed();

private:
    void read();
    QProcess process_;
    QString output_;
    unsigned window_ = 0;
};
// The desktop's window manager stopped where it stands, as a busy computer leaves it for a while:
// the X server takes what the organiser and the programs do meanwhile, and the window manager
// handles its part of it, in the order it came, once it is let go (at the latest when this goes).
class WindowManagerHeld {
public:
    WindowManagerHeld();
    ~WindowManagerHeld();
    WindowManagerHeld(const WindowManagerHeld&) = delete;
    WindowManagerHeld& operator=(const WindowManagerHeld&) = delete;
    // Whether a window manager of the display was found and stopped.
    bool held() const { return pid_ > 0; }
    void letGo();

private:
    long pid_ = 0;
};
// Runs the event loop until the program has had the release of every key RealKeyClick and
// RealType pressed (the server hands them on in its own time, later on a busy machine), at
// most `ms`; whether it has.
bool RealKeysTaken(int ms = 60000);
