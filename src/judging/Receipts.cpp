// The score receipts the station asks for. Printing them belongs to the printing part of the
// program, which is not in this version yet: the station says so where a receipt is asked for.

#include "judging/JudgeWindow.h"

#include "app/App.h"
#include "scoring/AdjustmentLink.h"

void JudgeWindow::PrintKidsScores(int receiptType)
{
    (void)receiptType;
    NotAvailableYet(QStringLiteral("Printing score receipts"));
}

void JudgeWindow::PrintNow_Action()
{
    NotAvailableYet(QStringLiteral("Printing score receipts"));
}

void JudgeWindow::PrintMissingReceipts_Action()
{
    NotAvailableYet(QStringLiteral("Printing score receipts"));
}

void JudgeWindow::AdjustScores_Action()
{
    OkToAdjust();
}
