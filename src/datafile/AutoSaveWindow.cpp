/*
 * Shows the automatic backup switch with its explanation, and carries its value between the check
 * box and App().AutoSave. The constructor copies the flag into the box, and closing the window
 * copies the box back. JudgeWindow::RunBackupThread reads the flag at each request and starts no
 * backup while it is off.
 */
#include "datafile/AutoSaveWindow.h"

#include "app/App.h"

namespace {
// The backups go to the desktop, which is where the help sends the organiser to find them.
const char kHelp[] =
    "If you would like Tessivar to automatically create a backup file at critical points in your setup, "
    "data entries, and scoring, check Auto Backup below.\n\n"
    "The backup file is found on your desktop. It has the name of your event plus the current date and "
    "the word \"Backup.\" You can open it as you would any Tessivar file.\n\n"
    "Auto Backup may slow down your computer slightly.\n\n"
    "Auto Backup may not have 100% of your most recent data. If you need to use it, check for accuracy.\n\n"
    "You should continue to manually save your Tessivar data. Do so often.\n\n"
    "Auto Backup is selected by default.";
} // namespace

AutoSaveWindowClass::AutoSaveWindowClass()
    : Window(QStringLiteral("AutoSaveWindow"), QStringLiteral("Automatic Backup"), 423, 340),
      Help(this, QStringLiteral("Help"), 26, 14, 377, 274, QString::fromUtf8(kHelp), true),
      AutoSave(this, QStringLiteral("AutoSave"), 293, 300, 110, 20, QStringLiteral("Auto Backup"))
{
    setFrameOffers(false, false);
    // Called last, once the check box exists, so the window starts out showing the current
    // setting.
    AutoSave_Open();
}

void AutoSaveWindowClass::AutoSave_Open()
{
    AutoSave.setValue(App().AutoSave);
}

void AutoSaveWindowClass::AutoSave_Close()
{
    // Only the flag changes: a backup already being written runs to its end, and switching on
    // starts none until the next request.
    App().AutoSave = AutoSave.value();
}

void AutoSaveWindowClass::Event_Close()
{
    AutoSave_Close();
}

AutoSaveWindowClass& AutoSaveWindow() { return windowInstance<AutoSaveWindowClass>(); }
