#include "datafile/FileDtsWindow.h"

FileDtsWindow::FileDtsWindow()
    : DataWindow(QStringLiteral("FileDts"), QStringLiteral("File Dates"), 500, 300, QString())
{
}

FileDtsWindow& FileDts() { return windowInstance<FileDtsWindow>(); }

void FileDtsWindow::LoadFDates()
{
    // The preferences and file-dates files arrive with the event data file.
}
