#include "setup/SetupErrorWindow.h"

SetupErrorWindow::SetupErrorWindow()
    : Window(QStringLiteral("SetupError"), QStringLiteral("Setup Error"), 406, 415, Kind::Dialog),
      Errors(this, QStringLiteral("Errors"), 20, 14, 366, 339, QString(), true),
      CloseIt(this, QStringLiteral("CloseIt"), 306, 375, 80, 20, QStringLiteral("Close"))
{
    Errors.setTextSize(12);
    // Category names and line names are shown as typed, never read as markup.
    Errors.setTextFormat(Qt::PlainText);
    CloseIt.setDefault(true);
    CloseIt.Action = [this] { CloseIt_Action(); };
}

// The dialog really closes: the next check creates it afresh, with an empty list.
void SetupErrorWindow::CloseIt_Action() { close(); }

SetupErrorWindow& SetupError() { return windowInstance<SetupErrorWindow>(); }
