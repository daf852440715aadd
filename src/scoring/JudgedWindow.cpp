#include "scoring/JudgedWindow.h"

JudgedWindow::JudgedWindow()
    : DataWindow(QStringLiteral("Judged"), QStringLiteral("Judged"), 900, 560, QStringLiteral("Judged - ")),
      JudgedList(this, QStringLiteral("JudgedList"))
{
    JudgedList.setBounds(10, 40, 880, 510);
    JudgedList.setColumnCount(3);
    JudgedList.setHeadings({"ID", "Score", "Scored"});
}

JudgedWindow& Judged() { return windowInstance<JudgedWindow>(); }
