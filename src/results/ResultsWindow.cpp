#include "results/ResultsWindow.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "results/PrintResultsWindow.h"
#include "rostertools/NoShowsWindow.h"
#include "scoring/JudgedWindow.h"

ResultsWindow::ResultsWindow()
    : DataWindow(QStringLiteral("Results"), QStringLiteral("Results"), 850, 635, QStringLiteral("Results - ")),
      rList(this, QStringLiteral("rList")),
      ExtraStuClms(this, QStringLiteral("ExtraStuClms"), 0, 653, 124, 20, QStringLiteral("ExtraStuClms")),
      IncludeDirectorsTextOut(this, QStringLiteral("IncludeDirectorsTextOut"), 0, 688, 185, 20,
                              QStringLiteral("IncludeDirectorsTextOut")),
      RelationalSort(this, QStringLiteral("RelationalSort"), 20, 534, 124, 20, QStringLiteral("Relational Sort")),
      RSortStat(this, QStringLiteral("RSortStat"), 156, 534, 158, 20),
      SProgress(this, QStringLiteral("SProgress"), 178, 566, 136, 20),
      ReScoreAll(this, QStringLiteral("ReScoreAll"), 178, 535, 137, 20, QStringLiteral("Re-Score All")),
      NoShows2(this, QStringLiteral("NoShows2"), 326, 566, 160, 20, QStringLiteral("No Shows"))
{
    rList.setBounds(20, 17, 810, 505);
    rList.setColumnCount(8);
    rList.setHeadings({"Group", "Category", "ID", "First Name", "Last Name", "School", "Score", "Sort String"});
    rList.sortKey = [this](int row, int column) { return rList_SortKey(row, column); };
    ExtraStuClms.hide();
    RSortStat.setTextColor(QColor(188, 0, 0));
    SProgress.setMaximum(100);
    SProgress.setValue(0);
    SProgress.setVisible(false);
    ReScoreAll.Action = [this] { ReScoreAll_Action(); };
    NoShows2.Action = [this] { NoShows2_Action(); };
    keepToBottom({&RelationalSort, &RSortStat, &SProgress}, false);
    keepToBottom({&ReScoreAll}, true);
    keepToBottom({&NoShows2}, true);
}

QString ResultsWindow::rList_SortKey(int row, int column) const
{
    if (column == ResultsCol::SortString && RelationalSort.value())
        return ListModel::tagText(rList.cellTag(row, ResultsTag::RelationalKey));
    return rList.cell(row, column);
}

void ResultsWindow::ReScoreAll_Action()
{
    if (AskYesNo(QStringLiteral("This module will recalculate the weighed scores for all students. This is useful "
                                "if you must change scoring values in setup.") +
                     kEol + kEol +
                     QStringLiteral("If you used the Adjust Score button on the Judge Screen, you'll need to "
                                    "re-enter your adjustments after this recalculation.") +
                     kEol + kEol +
                     QStringLiteral("It is strongly recommended that you create a backup file before proceeding.") +
                     kEol + kEol + QStringLiteral("Recalculate now?"),
                 MsgIcon::Question, Answer::Yes) != Answer::Yes)
        return;
    Judged().ClearAllAdjustments();
    Judge().show();
    Judge().ReScoreAll(QStringLiteral("recalculated.") + kEol + kEol +
                       QStringLiteral("If you used the Adjust Score button on the Judge Screen, you'll need to "
                                      "re-enter your adjustments now"));
}

void ResultsWindow::NoShows2_Action() { NoShows().show(); }

void ResultsWindow::GroupEm()
{
    PrintResults().ArrangeResults();
    App().columnize(rList);
}

ResultsWindow& Results() { return windowInstance<ResultsWindow>(); }
