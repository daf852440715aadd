#include "setup/CompanionFileWindow.h"

CompanionFileWindow::CompanionFileWindow()
    : DataWindow(QStringLiteral("CompanionFile"), QStringLiteral("Create Companion File (Categories.txt) for Remote Registration"), 640, 520, QString())
{
}

CompanionFileWindow& CompanionFile() { return windowInstance<CompanionFileWindow>(); }
