#include "mail/EmailResultsWindow.h"

EmailResultsWindow::EmailResultsWindow()
    : DataWindow(QStringLiteral("EmailResults"), QStringLiteral("Email"), 700, 500, QString())
{
}

EmailResultsWindow& EmailResults() { return windowInstance<EmailResultsWindow>(); }
