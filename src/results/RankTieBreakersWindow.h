#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"

// RankTieBreakers.rkTies: one column, the rule's text; its tag holds the rule's number.
namespace RankTiesCol {
enum : int { Rule = 0 };
}

class RankTieBreakersWindow : public DataWindow {
    Q_OBJECT
public:
    RankTieBreakersWindow();
    // The tie-break order of relational ranking: four rows, each a rule's text with the
    // rule's number ("0" to "3") in its tag; row 0 breaks ties first.
    ListBox rkTies;
    void rkTies_Open();
};

RankTieBreakersWindow& RankTieBreakers();
