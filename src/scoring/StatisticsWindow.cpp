#include "scoring/StatisticsWindow.h"

StatisticsWindow::StatisticsWindow()
    : DataWindow(QStringLiteral("Statistics"), QStringLiteral("Statistics"), 600, 500, QString()),
      StatsList(this, QStringLiteral("StatsList"))
{
    StatsList.setBounds(10, 10, 580, 480);
    StatsList.setColumnCount(3);
    StatsList.setHeadings({"Category", "Registered", "Auditioned"});
}

StatisticsWindow& Statistics() { return windowInstance<StatisticsWindow>(); }
