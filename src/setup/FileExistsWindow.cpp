/*
 * Puts the overwrite-or-append question and leaves the answer in its controls, which
 * SaveCategoriesAsText_Action reads once showModal() returns: Rtn first, then myAppend, then
 * Overwright.
 */
#include "setup/FileExistsWindow.h"

#include "app/App.h"
#include "platform/Dialogs.h"

FileExistsWindow::FileExistsWindow()
    : Window(QStringLiteral("FileExists"), QStringLiteral("File Exists"), 300, 370, Kind::Dialog),
      StaticText1(this, QStringLiteral("StaticText1"), 20, 18, 260, 166,
                  QStringLiteral("The file \"Categories\" already exists. Would you like to append this data to "
                                 "the file for multiple events, or overwrite the file? If you choose to "
                                 "overwrite the file, all previous data will be lost. You should not append "
                                 "except for multiple events. Example: If you're only having Senior Band "
                                 "auditions, choose overwrite. If you're having Junior and Senior Choir auditions, "
                                 "choose append."),
                  true),
      Overwright(this, QStringLiteral("Overwright"), 100, 211, 100, 20, QStringLiteral("Overwrite")),
      myAppend(this, QStringLiteral("myAppend"), 100, 251, 100, 20, QStringLiteral("Append")),
      Abort(this, QStringLiteral("Abort"), 200, 330, 80, 20, QStringLiteral("Abort")),
      Save(this, QStringLiteral("Save"), 200, 298, 80, 20, QStringLiteral("Save")),
      Rtn(this, QStringLiteral("Rtn"), 13, 334, 45, 20)
{
    // The two radio buttons share this window as parent, so choosing one clears the other.
    Rtn.hide();
    Abort.Action = [this] { Abort_Action(); };
    Save.Action = [this] { Save_Action(); };
}

void FileExistsWindow::Save_Action()
{
    // Rtn stays unticked on this path, which is how the writer tells a saved choice from an abort.
    if (Overwright.value() || myAppend.value()) {
        hide();
        return;
    }
    // With neither button chosen the dialog stays up, so the writer is not handed an empty answer.
    Beep();
    MsgBox(QStringLiteral("You are required to make a choice."));
}

void FileExistsWindow::Abort_Action()
{
    // Ticked before hiding, so the flag is set when the writer resumes. A radio button may still
    // be selected from earlier; the flag overrules it.
    Rtn.setValue(true);
    hide();
}

bool FileExistsWindow::Event_CancelClose(bool appQuitting)
{
    // On quitting or clearing the event the close goes ahead, and the writer treats a closed
    // window as cancelled.
    if (appQuitting || App().ClearAllVariables) return false;
    Abort_Action();
    return true;
}

FileExistsWindow& FileExists() { return windowInstance<FileExistsWindow>(); }
