#include "app/App.h"
#include "judging/JudgeWindow.h"

void JudgeWindow::ReScoreAll(const QString& word)
{
    // Re-totalling the cards comes with the score totals; until then the merged cards stand
    // as they were scored on their own computer.
    (void)word;
    NotAvailableYet(QStringLiteral("Re-scoring the judged cards"));
}
