#pragma once
// What the judging station asks of the score adjustment dialog (AdjustScore). The dialog, the
// adjustment it loads for the student on screen and the way it is shown over his totals belong
// to the score adjustments; the station only says when.
//
// A loaded adjustment belongs to the stored card it was loaded from: it is shown with that card
// and never applied to new scores being posted or to a card being re-totalled.

// The dialog closed: its next use loads for the student then on screen (a look-up, a card).
void ForgetLoadedAdjustment();
// A stored card (or a primary's complete combined total) is on screen: the dialog hidden, made
// afresh when there is none, which loads the student's stored adjustment; a loaded one is shown
// over the total and in Judge.AdjustmentMsg.
void ShowStoredAdjustment();
// The stored adjustment of the student on screen loaded anew and shown (receipt batches).
void ReloadStoredAdjustment();
// The Adjust Score button.
void OkToAdjust();
