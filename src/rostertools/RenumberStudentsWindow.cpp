#include "rostertools/RenumberStudentsWindow.h"

RenumberStudentsWindow::RenumberStudentsWindow()
    : DataWindow(QStringLiteral("RenumberStudents"), QStringLiteral("Renumber Students"), 400, 300, QString())
{
}

RenumberStudentsWindow& RenumberStudents() { return windowInstance<RenumberStudentsWindow>(); }
