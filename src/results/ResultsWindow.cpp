#include "results/ResultsWindow.h"

ResultsWindow::ResultsWindow()
    : DataWindow(QStringLiteral("Results"), QStringLiteral("Results"), 900, 560, QStringLiteral("Results - ")),
      rList(this, QStringLiteral("rList")),
      ExtraStuClms(this, QStringLiteral("ExtraStuClms"), 0, 0, 10, 10),
      IncludeDirectorsTextOut(this, QStringLiteral("IncludeDirectorsTextOut"), 10, 600, 250, 20, QStringLiteral("IncludeDirectorsTextOut")),
      RelationalSort(this, QStringLiteral("RelationalSort"), 20, 534, 124, 20, QStringLiteral("Relational Sort"))
{
    rList.setBounds(10, 40, 880, 510);
    rList.setColumnCount(8);
    rList.setHeadings({"Group", "Category", "ID", "First Name", "Last Name", "School", "Score", "Sort String"});
    ExtraStuClms.hide();
}

ResultsWindow& Results() { return windowInstance<ResultsWindow>(); }
