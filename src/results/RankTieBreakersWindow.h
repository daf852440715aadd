#pragma once

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

#include <QStringList>

// The one column of RankTieBreakers.rkTies: the rule's text; its tag holds the rule's number.
namespace TieBreakCol {
enum : int { Rule = 0 };
}

class RankTieBreakersWindow : public DataWindow {
    Q_OBJECT
public:
    RankTieBreakersWindow();
    // The four tie-break rules in tie-break order: each row's text is a rule, its column-0
    // tag the rule's number "0" to "3". A new window holds them in the order 0, 1, 2, 3; the
    // user drags them into another order.
    ListBox rkTies;
    StaticText StaticText1;
    PushButton CloseMe;
    PushButton cTagRk;

    void rkTies_Open();
    void CloseMe_Action();

    // The text of rule 0 to 3.
    static QString RuleText(int rule);
    // Whether four rows carry the rule numbers 0 to 3, each once: only such an order ranks.
    static bool IsValidOrder(const QStringList& ruleNumbers);
};

RankTieBreakersWindow& RankTieBreakers();
