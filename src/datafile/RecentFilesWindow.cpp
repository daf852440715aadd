#include "datafile/RecentFilesWindow.h"

RecentFilesWindow::RecentFilesWindow()
    : DataWindow(QStringLiteral("RecentFiles"), QStringLiteral("RecentFiles"), 500, 300, QString()),
      Recent(this, QStringLiteral("Recent"))
{
    Recent.setBounds(10, 10, 480, 280);
    Recent.setColumnCount(2);
}

RecentFilesWindow& RecentFiles() { return windowInstance<RecentFilesWindow>(); }

void RecentFilesWindow::OpenPrefs()
{
    // The preferences and file-dates files arrive with the event data file.
}
