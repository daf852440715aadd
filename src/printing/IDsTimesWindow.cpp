/*
 * Keeps the dialog's answer in its check boxes: both buttons just hide the window, and the hidden
 * Abort box tells afterwards which one was pressed.
 */
#include "printing/IDsTimesWindow.h"

#include "app/App.h"

IDsTimesWindow::IDsTimesWindow()
    : Window(QStringLiteral("IDsTimes"), QStringLiteral("Print?"), 240, 86, Window::Kind::Dialog),
      PrintIDS(this, QStringLiteral("PrintIDS"), 20, 14, 100, 20, QStringLiteral("Print IDs")),
      PrintTimes(this, QStringLiteral("PrintTimes"), 20, 46, 100, 20, QStringLiteral("Print Times")),
      PushButton1(this, QStringLiteral("PushButton1"), 132, 14, 80, 20, QStringLiteral("Continue")),
      AbortOperation(this, QStringLiteral("AbortOperation"), 132, 46, 80, 20, QStringLiteral("Abort")),
      Abort(this, QStringLiteral("Abort"), 20, 66, 100, 20, QStringLiteral("Abort"))
{
    PrintIDS.setValue(true);
    PrintTimes.setValue(true);
    Abort.setValue(false);
    Abort.hide();
    PushButton1.Action = [this] { PushButton1_Action(); };
    AbortOperation.Action = [this] { AbortOperation_Action(); };
}

void IDsTimesWindow::PushButton1_Action()
{
    // Abort is left as it stands, so a true from an earlier showing must be cleared before the
    // next one.
    hide();
}

void IDsTimesWindow::AbortOperation_Action()
{
    Abort.setValue(true);
    hide();
}

bool IDsTimesWindow::Event_CancelClose(bool appQuitting)
{
    // On quitting, or while ClearAllVariables is set, false lets the close go ahead and Abort
    // keeps its value.
    if (appQuitting || App().ClearAllVariables) return false;
    AbortOperation_Action();
    return true;
}

IDsTimesWindow& IDsTimes() { return windowInstance<IDsTimesWindow>(); }
