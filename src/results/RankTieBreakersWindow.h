#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"

// The one column of RankTieBreakers.rkTies: the rule's text; its tag holds the rule's number.
namespace TieBreakCol {
enum : int { Rule = 0 };
}

class RankTieBreakersWindow : public DataWindow {
    Q_OBJECT
public:
    RankTieBreakersWindow();
    // The four tie-break rules in tie-break order: each row's text is a rule, its column-0
    // tag the rule's number "0" to "3". A new window holds them in the order 0, 1, 2, 3.
    ListBox rkTies;

    void rkTies_Open();
};

RankTieBreakersWindow& RankTieBreakers();
