#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"
#include "platform/Controls.h"

// The columns of Results.rList, one scored student per row.
namespace ResultsCol {
enum : int {
    Group = 0,  // seat number and group name
    Category = 1,
    ID = 2,
    FirstName = 3,
    LastName = 4,
    School = 5,
    Score = 6,
    SortString = 7,
};
}

// The cell tags of a results row: the row's link kind ("Primary", "Secondary" or empty) and,
// on a linked row, the primary record's ID (the link key) and the number of its secondaries;
// on a secondary's row the other secondaries' IDs from OtherSecondaries on; the whole score
// sheet as text (DataString, not on primary rows); the relational ranking key.
namespace ResultsTag {
enum : int { Kind = 0, LinkKey = 1, SecondaryCount = 2, OtherSecondaries = 3, DataString = 6, RelationalKey = 7 };
}

class ResultsWindow : public DataWindow {
    Q_OBJECT
public:
    ResultsWindow();
    ListBox rList;
    // Never visible: set by the export buttons to mark a results export.
    CheckBox ExtraStuClms;
    // Below the initial visible area: the answer to the export's directors question.
    CheckBox IncludeDirectorsTextOut;
    // Ranks by the judges' places instead of the points while checked; stored with the event.
    CheckBox RelationalSort;
    // The status line and progress of relational scoring; they share their place with
    // ReScoreAll, which the run hides.
    StaticText RSortStat;
    ProgressBar SProgress;
    PushButton ReScoreAll;
    PushButton NoShows2;

    void ReScoreAll_Action();
    // Shows the list of students without results, without waiting for it.
    void NoShows2_Action();
    // Re-ranks the list (and, once seating exists, re-seats it) and fits its columns.
    void GroupEm();

    // The results ranking order's key of a row for the sorted column: in relational mode
    // the ranking key column compares the relational ranking keys.
    QString rList_SortKey(int row, int column) const;
};

ResultsWindow& Results();
