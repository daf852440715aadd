#pragma once
// Return and Escape in the program's windows, as in any dialog of the desktop. The windows are
// plain widgets, not Qt dialogs, so nothing of Qt's own default-button handling reaches them.
//
// - Return (or Enter) pushes the push button that has the focus; otherwise the window's default
//   button (a push button with setDefault(true)), else, in a window standing alone (a dialog, or
//   a window shown modally), the button captioned "OK", "Continue", "Done" or "Finished".
// - Escape pushes the window's cancel button (PushButton::setCancel), else, in a window standing
//   alone, the button captioned "Cancel", "Abort" or "Close" (or "Close - ..."); a window standing
//   alone without one takes Escape for its close box, and does what that does (a window whose
//   close box only hides it is only hidden).
// - The keys act on the window that has the keyboard, with its own buttons: never a button of a
//   dialog that belongs to it (setOwner), though Qt makes that dialog its child.
//
// - Alt and a button's underlined letter pushes it in the program's boxes: the message boxes and
//   questions, and its own windows standing alone (Keyboard Error's Done and Abort). Each button
//   of such a window gets a letter of its caption, none twice in the window, whenever the window
//   is shown standing alone (the buttons choose in the order the window reads, top to bottom and
//   left to right, after the standard answers, which keep their letters: Yes Y, No N, Cancel C,
//   OK O, Close - No Save C); shown in the frame, among the menus' letters, it has none.
// - A button's letter pushes it at once, as Return and a click do: Qt shows the button pressed
//   for a moment first, and the box kept the keys typed meanwhile, which went nowhere.
//
// The window's own key handler (Event_KeyDown) is asked first, so a window that gives Return a
// meaning of its own keeps it, except for Return on a focused button, which always pushes that
// button. Only an enabled, visible button is pushed; a key with no button to
// go to is left to the window as before. Every window that holds a push button gets these keys
// (the button installs them when it is made).
//
// A key held down goes on repeating into whatever comes up meanwhile. A window that comes up
// while a key is held (a message box, a dialog, a window shown modally) takes no repeat of that
// key: only the window that took its press does. So Escape held to stop a run, or Return held
// on a button, never answers the box that the run or the button brings up; a new press does.

#include <QStringList>

class QAbstractButton;
class QPushButton;
class QWidget;
class Window;

namespace DialogKeys {
// Makes Return and Escape work in the window that holds `control` (once per window).
void installFor(QWidget* control);
// The button Return and Escape would push in `window` now; null when none.
QPushButton* returnButton(Window& window);
QPushButton* escapeButton(Window& window);
// Keeps a key's repeats in the window that took its press, for the whole program (once).
void keepRepeatsWhereTheKeyWasPressed();

// The captions as a box shows them, each with the letter that answers it with Alt underlined
// (marked with "&"), no letter twice in one box; an ampersand of a caption is shown as one.
QStringList WithAccessKeys(const QStringList& captions);
// A caption as shown, without its letter's mark.
QString PlainCaption(const QString& shown);
// A caption shown as it is, with no letter: an ampersand of it is no mark.
QString ShownWithoutAccessKey(const QString& caption);
// The button's letter pushes it at once (see above).
void PushAtOnceByAccessKey(QAbstractButton& button);
// A button's caption changed: its window's letters are given again where it has them.
void captionChanged(QPushButton& button);
}
