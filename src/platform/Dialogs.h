#pragma once
// Every message box, question, beep and file dialog of the program goes through one
// provider. The program's provider shows Qt dialogs; the tests' provider answers from a
// script and records every message.

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class Window;

enum class MsgIcon { None, Note, Caution, Stop, Question };

struct MessageRequest {
    QString text;          // the message
    QString explanation;   // a second, smaller text (may be empty)
    MsgIcon icon = MsgIcon::None;
    QStringList buttons;   // captions, first is the action button; never empty
    int defaultButton = 0; // index into buttons
    // The button that Escape and the close box choose; -1: the Cancel button when there is
    // one, else the No button, else the last.
    int escapeButton = -1;
    QString title;         // the box's title; empty: the program's name
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // Shows a modal message; returns the index of the button pushed.
    virtual int message(const MessageRequest& request) = 0;
    virtual void beep() = 0;
    // File dialogs return the chosen path, or the empty text when cancelled.
    // filter: a Qt name filter ("Tessivar data (*.tvd)"); suffix: the default suffix
    // without a dot, which the dialog adds to a name typed without one. completion: the extension
    // (".TVd") that the program adds afterwards to a name that does not end in it, empty when it
    // adds none. A save dialog asks AskReplaceFile about a file that is there, and on No shows
    // itself again; never about a name the program will complete, whose file is another one
    // (AskSaveFile asks about that). A name typed with double quotes is one name, taken as typed
    // (Qt's own dialog would read the quotes as marks around several names).
    virtual QString openFile(const QString& caption, const QString& filter) = 0;
    // The same, starting in folder; a provider without folders of its own answers openFile.
    virtual QString openFileIn(const QString& folder, const QString& caption, const QString& filter)
    {
        (void)folder;
        return openFile(caption, filter);
    }
    virtual QString saveFile(const QString& caption, const QString& defaultName,
                             const QString& filter, const QString& suffix, const QString& completion) = 0;
    virtual QString selectFolder(const QString& caption) = 0;
    // Gives a modal window to a driver. Returns false when nobody drives it, in which case
    // the window runs its own modal loop.
    virtual bool driveModal(Window& window) = 0;
    // Opens a URL (web page, mailto) or a document with the system's program for it.
    virtual bool openUrl(const QString& url) = 0;
    // Takes down the box that message(request) is showing now, unanswered: that call then
    // returns kMessageWithdrawn. Nothing happens when that box is not up.
    virtual void withdraw(const MessageRequest& request) { (void)request; }
};

// What message() answers for a box taken down with withdraw(): no button was pushed.
inline constexpr int kMessageWithdrawn = -2;

DialogProvider& Dialogs();
// The window the program's boxes and dialogs belong to: the active one (a dialog window, or the
// frame with its document windows) while it shows, else the frame. The window manager keeps them above it and
// gives the activation back to it when they go.
QWidget* DialogOwner();
// Replaces the provider (tests); returns the previous one. Passing null restores Qt's.
std::unique_ptr<DialogProvider> SetDialogProvider(std::unique_ptr<DialogProvider> p);

// Answers of the standard questions.
enum class Answer { OK, Cancel, Yes, No };

// A message with one OK button.
void MsgBox(const QString& text, MsgIcon icon = MsgIcon::None);
// Writes a text file the organiser asked for (an export), whole or not at all; a failure is
// said with a beep and its reason; a whole newer copy that an earlier cut-off write of the file
// left, cleared away by this one, is said too. Answers whether the file was written.
bool WriteTextFileOrSay(const QString& path, const QString& text);
// Hands an address (a web or mailto address, or a file's path) to the system to open. When the
// system cannot open it (no program for it, no launcher), says `refusal`, which tells the
// organiser what to open by hand. Answers whether the system took it.
bool OpenUrlOrSay(const QString& url, const QString& refusal);
// Questions with the standard buttons; def is the default button.
Answer AskYesNoCancel(const QString& text, MsgIcon icon, Answer def);
Answer AskYesNo(const QString& text, MsgIcon icon, Answer def);
Answer AskOkCancel(const QString& text, MsgIcon icon, Answer def);
// The question before a file that is there is written over: it names the whole path, since a
// file of that name may be in any folder, and No is its default. Answers whether to replace it.
bool AskReplaceFile(const QString& path);
// The path with `extension` (".txt") added where it does not end in it (letter case ignored).
QString WithExtension(const QString& path, const QString& extension);
// Every save that asks for its file: the save dialog, then the chosen name completed with
// `extension` (".TVd"). One question about a file that is there, naming the file that will be
// written: the dialog's about a name kept as chosen, this one's about a completed name (No, the
// default of both, shows the dialog again at that file). With completeEveryName false the
// extension is only the dialog's default suffix, added to a name typed without any. The complete
// path, or empty when the organiser cancelled the dialog.
QString AskSaveFile(const QString& caption, const QString& defaultName, const QString& filter,
                    const QString& extension, bool completeEveryName = true);
// "Your file has been saved." and the file's whole path, which is where the organiser finds it.
QString SavedFileMessage(const QString& path);
// A message with buttons of its own captions; returns the index of the button pushed.
// escape: the button that Escape and the close box choose (-1: the Cancel button, else the
// No button, else the last); title: the box's title (empty: the program's name).
int AskCustom(const QString& text, const QString& explanation, MsgIcon icon,
              const QStringList& buttons, int def, int escape = -1, const QString& title = {});
// The button that Escape chooses in a request: its escapeButton, else the Cancel button, else
// the No button, else the last.
int EscapeButtonOf(const MessageRequest& request);
void Beep();

// The platform's line end inside a message.
inline const QString kEol = QStringLiteral("\n");
