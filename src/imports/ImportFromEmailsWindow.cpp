#include "imports/ImportFromEmailsWindow.h"

ImportFromEmailsWindow::ImportFromEmailsWindow()
    : Window(QStringLiteral("ImportFromEmails"), QStringLiteral("Remote Registration Import"), 342, 193),
      NoSortWindow(this, QStringLiteral("NoSortWindow"), 20, 142, 118, 20, QStringLiteral("NoSortWindow"))
{
    NoSortWindow.setVisible(false);
}

ImportFromEmailsWindow& ImportFromEmails() { return windowInstance<ImportFromEmailsWindow>(); }
