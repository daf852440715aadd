/*
 * Builds a small window whose four draggable rows hold the order of the rank tie-break rules, and
 * checks whether a list of rule numbers is a complete order.
 */
#include "results/RankTieBreakersWindow.h"

#include "app/App.h"
#include "platform/core/Text.h"

#include <array>

namespace {
// A text's index is its rule number, the one written into the row tags, so moving a text here
// renumbers it.
const char* const kRules[] = {
    "Total rank (standardized) scores, nothing dropped.",
    "Raw score totals drop high/low if specified.",
    "Raw score totals, nothing dropped.",
    "Individual scoring values order.",
};
} // namespace

RankTieBreakersWindow::RankTieBreakersWindow()
    : DataWindow(QStringLiteral("RankTieBreakers"), QStringLiteral("Rank (Standardized) Tiebreakers"), 400, 200, QString()),
      rkTies(this, QStringLiteral("rkTies")),
      StaticText1(this, QStringLiteral("StaticText1"), 20, 112, 360, 20, QStringLiteral("Drag items into tie breaker order.")),
      CloseMe(this, QStringLiteral("CloseMe"), 300, 150, 80, 20, QStringLiteral("Close")),
      cTagRk(this, QStringLiteral("cTagRk"), 20, 150, 80, 20, QStringLiteral("Cell Tags"))
{
    rkTies.setBounds(20, 14, 360, 90);
    rkTies.setColumnCount(1);
    rkTies.setColumnWidths(QStringLiteral("*"));
    rkTies.setDragReorder(true);
    cTagRk.hide();
    CloseMe.Action = [this] { CloseMe_Action(); };
    cTagRk.Action = [this] { App().ShowHideCellTags(rkTies); };
    rkTies_Open();
}

void RankTieBreakersWindow::rkTies_Open()
{
    for (int i = 0; i < 4; ++i) {
        rkTies.addRow({RuleText(i)});
        // Row i is the row just added only because the list starts empty. Once rows are dragged,
        // position no longer tells the rule; the tag does.
        rkTies.setCellTag(i, TieBreakCol::Rule, QString::number(i));
    }
}

void RankTieBreakersWindow::CloseMe_Action() { hide(); }

QString RankTieBreakersWindow::RuleText(int rule)
{
    return rule >= 0 && rule < 4 ? QString::fromLatin1(kRules[rule]) : QString();
}

// Four numbers within 0 to 3 and none repeated must name every rule: 2,0,3,1 passes, while 0,1,1,3
// fails at its third entry.
bool RankTieBreakersWindow::IsValidOrder(const QStringList& ruleNumbers)
{
    if (ruleNumbers.size() != 4) return false;
    std::array<bool, 4> seen{};
    for (const QString& number : ruleNumbers) {
        bool ok = false;
        const int rule = number.trimmed().toInt(&ok);
        // Text that is no number converts to 0, so without ok it would pass as rule 0. The range
        // test must precede the index into seen.
        if (!ok || rule < 0 || rule > 3 || seen[size_t(rule)]) return false;
        seen[size_t(rule)] = true;
    }
    return true;
}

RankTieBreakersWindow& RankTieBreakers() { return windowInstance<RankTieBreakersWindow>(); }
