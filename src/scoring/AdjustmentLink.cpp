#include "scoring/AdjustmentLink.h"

#include "app/App.h"

// The score adjustment dialog is not part of this version yet: there is nothing loaded to
// forget or to show, and the button says so.

void ForgetLoadedAdjustment() {}

void ShowStoredAdjustment() {}

void ReloadStoredAdjustment() {}

void OkToAdjust()
{
    NotAvailableYet(QStringLiteral("Adjusting scores"));
}
