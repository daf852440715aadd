#include "schedule/LinksWindow.h"

LinksWindow::LinksWindow()
    : DataWindow(QStringLiteral("Links"), QStringLiteral("Links"), 700, 500, QString())
{
}

LinksWindow& Links() { return windowInstance<LinksWindow>(); }
