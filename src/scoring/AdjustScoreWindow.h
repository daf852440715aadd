#pragma once
// Adjusting a student's total by hand: a number of points or a percentage of the original
// total, with a comment. The adjustment is stored in the three adjustment tags of the
// student's judged card and carried into the judging station's display and the results.

#include "platform/Controls.h"
#include "platform/Window.h"

// The adjustment of the student on screen: what was loaded from his stored card, or typed and
// finished since. It lives apart from the dialog (which only shows it) and belongs to one
// stored card: once that card is gone (deleted, or replaced by new scores) it is dropped, so a
// stale adjustment is never applied to, or measured from, another card's total.
struct LoadedAdjustment {
    QString id;             // the student it belongs to
    QString cardStamp;      // the scored time stamp of his card when it was loaded
    bool hasCard = false;   // he had a card then
    double OriginalTotal = 0;  // 0: not known yet
    QString amount;         // the dialog's texts
    QString comment;
    bool found = false;     // a stored adjustment was loaded (OldAdjustmentsFound)

    // Still the adjustment of the student on screen and of the card he has now.
    bool belongsToStudentOnScreen() const;
    void clear() { *this = LoadedAdjustment(); }
};
LoadedAdjustment& Loaded();

class AdjustScoreWindow : public Window {
    Q_OBJECT
public:
    AdjustScoreWindow();
    ~AdjustScoreWindow() override;

    EditField AdjustmentNumber;
    EditField Comment;
    PushButton Finished;
    StaticText StaticText1;
    StaticText StaticText2;
    StaticText StaticText3;
    PushButton Clear;
    PushButton CloseMe;
    // Mirrors Loaded().found; below the dialog's edge, never seen.
    CheckBox OldAdjustmentsFound;

    void Event_Open() override;
    bool Event_KeyDown(int key) override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;

    void Finished_Action();
    void Clear_Action();
    void CloseMe_Action();

    // The checks, then the dialog shown modally: the Adjust Score button's action.
    void OkToAdjust();
    // Checks and stores the adjustment typed, shows it and carries it into the results.
    void FinishedButton();

    // Shows the dialog's fields from Loaded() (after a load).
    void showLoaded();

    // The one instance, or null when none is open.
    static AdjustScoreWindow* existing();
};

AdjustScoreWindow& AdjustScore();

// The operations that carry an adjustment into the rest of the event. They act on the student
// on screen at the judging station and need no dialog.
namespace Adjustment {
// Loads the stored adjustment of the student on screen from his judged card into Loaded().
void LoadAdjustmentValuesFromJudged();
// Applies Loaded() to the total on screen and the adjustment note (an amount of 0 restores
// the original total and removes the stored adjustment).
void DisplayScoreAdjustments();
// Writes the total on screen into the student's results row (and a secondary's judged cards
// and his primary's combined row).
void InsertAdjustedScoreResults();
void ChangeTotalScoreJudgedList(const QString& id, const QString& totalText, double total);
// Empties the adjustment tags and the receipt mark of the student's first card.
void RemoveAdjustmentsFromJudgedCellTag(const QString& id);

// For the judging station. A stored card of the student on screen was just shown: its stored
// adjustment is loaded afresh and, when there is one, shown. Posting and re-totalling never
// call it, so no adjustment is ever applied to a total being stored.
void ShowStoredAdjustment();
// Another student is brought up: the dialog closes and what it held is dropped.
void Discard();
// The reasons an adjustment text is refused, if any, and its value in points. A text may be
// a number (an optional leading "-", at least one digit, at most one ".") or such a number
// followed by "%" (a percentage of `original`).
struct Parsed {
    bool ok = false;
    QString points;  // the adjustment in points, as it is stored
};
Parsed ParseAdjustment(const QString& text, double original);
}
