/*
 * Forwards each request of the judging station straight to the score adjustment code, keeping no
 * state here.
 */
#include "scoring/AdjustmentLink.h"

#include "scoring/AdjustScoreWindow.h"

void ForgetLoadedAdjustment()
{
    Adjustment::Discard();
}

void ShowStoredAdjustment()
{
    Adjustment::ShowStoredAdjustment();
}

void ReloadStoredAdjustment()
{
    Adjustment::ShowStoredAdjustment();
}

void OkToAdjust()
{
    AdjustScore().OkToAdjust();
}
