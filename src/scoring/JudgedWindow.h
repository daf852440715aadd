#pragma once

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

// The columns of Judged.JudgedList, one judged card per row. Raw scores are packed judge after
// judge from FirstRaw: judge j (1..J) on line k (0 = A) stands in FirstRaw + (j - 1) * n + k,
// n being the lines the student's score set uses.
namespace JudgedCol {
enum : int {
    ID = 0,
    Score = 1,
    Scored = 2,
    FirstRaw = 3,
    LastRaw = 62,
    Count = 63,  // when created; a file read sets the count it stores
};
}

// The cell tags of a judged card (any column's tag; the adjustment tags count from the end).
namespace JudgedTag {
enum : int {
    PrimaryOrSecondaries = 0,  // a secondary's primary ID; on a combined row its secondaries
    Category = 1,
    Kind = 2,                  // "Primary" on a combined row, else the record's kind
    FirstJudgeTotal = 3,       // judge j's total at 2j + 1
    FirstStandardized = 4,     // judge j's standardized score at 2j + 2
    StandardizedSum = 14,
    StandardizedSumAll = 15,
    JudgeTotalSum = 17,
    PrintedMark = 51,          // "p" once the receipt is printed
    AdjustBeforeFromEnd = 3,   // column count - 3: the total before adjustment
    AdjustPointsFromEnd = 2,   // column count - 2: the adjustment in points
    AdjustCommentFromEnd = 1,  // column count - 1: its comment
};
}

class JudgedWindow : public DataWindow {
    Q_OBJECT
public:
    JudgedWindow();
    ListBox JudgedList;
    // Hidden flags: an event file is being read or merged; a merge is sorting the cards by
    // their scoring time keys.
    CheckBox OpeningFiles;
    CheckBox Merging;

    // False while both kinds of linked records are listed in the roster; otherwise tells the
    // organiser to list them first and answers true. Tools that must see every record ask it.
    bool IsAnythingHidden();
    // The card's scoring time key: its ID, then the date and time of its Scored stamp
    // ("3/5/2009 9:05:07 AM") as year, month, day, AM/PM and time, each padded so that keys of
    // one ID compare as text in the order the cards were scored.
    QString MakeSortTime(int row) const;
};

JudgedWindow& Judged();
