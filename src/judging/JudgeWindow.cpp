#include "judging/JudgeWindow.h"

#include "app/App.h"
#include "results/ResultsWindow.h"
#include "scoring/Rescoring.h"
#include "scoring/StatisticsWindow.h"
#include "setup/SetupWindow.h"

#include <vector>

JudgeWindow::JudgeWindow()
    : DataWindow(QStringLiteral("Judge"), QStringLiteral("Judge"), 900, 600,
                 QStringLiteral("Judge - ")),
      SaveMonitor(this, QStringLiteral("SaveMonitor"), 8, 8, 16, 16, Shape::Form::Oval, green()),
      InputGroup(this, QStringLiteral("InputGroup"), 700, 10, 180, 100, QStringLiteral("Input")),
      KBoard(this, QStringLiteral("KBoard"), 710, 30, 160, 20, QStringLiteral("Keyboard"), true),
      ACP100(this, QStringLiteral("ACP100"), 710, 55, 160, 20, QStringLiteral("Chatsworth ACP-100")),
      ACP200(this, QStringLiteral("ACP200"), 710, 80, 160, 20, QStringLiteral("Chatsworth ACP-200"))
{
}

void JudgeWindow::RunBackupThread()
{
    if (!App().AutoSave || App().eventName().isEmpty()) return;
    if (backupRunning()) {
        MissedBackup = true;
        return;
    }
    App().AutoSaveNow();
}

void JudgeWindow::ReaderON()
{
    // The card reader's port arrives with the judging station.
}

void JudgeWindow::closeSerial() {}

void JudgeWindow::CountAuditioned(int unused)
{
    (void)unused;
    if (DeferredRecount::putOff()) return;
    SetupWindow& setup = Setup();
    ListBox& category = setup.Category;
    std::vector<int> counts(size_t(category.rowCount()), 0);
    const ListBox& results = Results().rList;
    for (int r = 0; r < results.rowCount(); ++r) {
        const int c = setup.categoryRowOf(results.cell(r, ResultsCol::Category));
        if (c >= 0) ++counts[size_t(c)];
    }
    for (int r = 0; r < category.rowCount(); ++r)
        category.setCell(r, CategoryCol::Auditioned, counts[size_t(r)] > 0 ? QString::number(counts[size_t(r)]) : QString());
    Statistics().LoadList();
}

JudgeWindow& Judge() { return windowInstance<JudgeWindow>(); }
