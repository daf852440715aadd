#include "roster/StudentsWindow.h"

StudentsWindow::StudentsWindow()
    : DataWindow(QStringLiteral("Students"), QStringLiteral("Students"), 900, 560,
                 QStringLiteral("Students - ")),
      StudentList(this, QStringLiteral("StudentList"))
{
    StudentList.setBounds(10, 40, 880, 510);
    StudentList.setColumnCount(10);
    StudentList.setHeadings({"ID", "First Name*", "Last Name*", "Category*", "School*", "Gd*",
                             "E/L", "Time", "PLc", "Jdg"});
}

StudentsWindow& Students() { return windowInstance<StudentsWindow>(); }
