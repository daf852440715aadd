#include "scoring/StatisticsWindow.h"

#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"

StatisticsWindow::StatisticsWindow()
    : DataWindow(QStringLiteral("Statistics"), QStringLiteral("Statistics"), 600, 500, QString()),
      StatsList(this, QStringLiteral("StatsList"))
{
    StatsList.setBounds(10, 10, 580, 480);
    StatsList.setColumnCount(3);
    StatsList.setHeadings({"Category", "Registered", "Auditioned"});
}

void StatisticsWindow::LoadList()
{
    StatsList.deleteAllRows();
    const ListBox& category = Setup().Category;
    for (int r = 0; r < category.rowCount(); ++r)
        if (category.cellCheck(r, CategoryCol::Active)) StatsList.addRow({category.cell(r, CategoryCol::Name), category.cell(r, CategoryCol::Registered), category.cell(r, CategoryCol::Auditioned)});
    Students().CalculateStudentCountBox();
    // Each student once: a linked student's secondary results rows are his extra cards.
    const ListBox& results = Results().rList;
    int auditioned = 0;
    for (int r = 0; r < results.rowCount(); ++r)
        if (!IsSecondaryRecord(results, r)) ++auditioned;
    StatsList.addRow({QStringLiteral("TOTAL"), Students().CountBox.text(), QString::number(auditioned)});
}

StatisticsWindow& Statistics() { return windowInstance<StatisticsWindow>(); }
