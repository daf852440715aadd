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

// The cell tags of a results row.
namespace ResultsTag {
enum : int {
    Kind = 0,          // "Secondary", "Primary" on a primary's combined row, else empty
    LinkKey = 1,       // on a secondary's and a primary's row: the primary record's ID
    Secondaries = 2,   // the number of the primary's secondaries
    DataString = 6,    // the whole score sheet
    RelationalKey = 7, // the relational ranking key
};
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
    // Ranks by the judges' places instead of the points while checked.
    CheckBox RelationalSort;
    // The status line and progress of relational scoring; they share their place with
    // ReScoreAll, which the run hides.
    StaticText RSortStat;
    ProgressBar SProgress;
    PushButton ReScoreAll;

    void ReScoreAll_Action();
    // Re-ranks the list (and, once seating exists, re-seats it) and fits its columns.
    void GroupEm();

    // The results ranking order's key of a row for the sorted column: in relational mode
    // the ranking key column compares the relational ranking keys.
    QString rList_SortKey(int row, int column) const;
};

ResultsWindow& Results();
