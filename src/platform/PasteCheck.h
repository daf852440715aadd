#pragma once
// Text that reaches an editor other than key by key is checked as typing is. An editor whose
// keys go through a key hook (a list cell's CellKeyDown, an edit field's KeyDown) refuses a typed
// key when the hook consumes it. The same text pasted (Ctrl+V, Shift+Insert, Edit > Paste, the
// editor's own menu, the middle button's selection) or dropped goes through that hook character by
// character, as if typed (and so does a character an input method composes): the first character the hook refuses refuses the whole text, after the
// hook has said why as it does for a typed key, and nothing of it goes in. So a cell that takes
// only counts and grades never gets a name by the clipboard.

#include <QString>
#include <functional>

class QLineEdit;

// Offered the key code (platform/Keys.h) and text of one typed character: true when the editor
// refuses it.
using KeyHook = std::function<bool(int key, const QString& text)>;

// Checks every text pasted or dropped into the editor with the hook, for as long as it lives.
void CheckPastedText(QLineEdit& editor, KeyHook hook);

// Pastes the clipboard into the editor, as Edit > Paste does: through its check when it has one.
void PasteChecked(QLineEdit& editor);
