#include "results/RankTieBreakersWindow.h"

namespace {
const char* const kRules[] = {
    "Total rank (standardized) scores, nothing dropped.",
    "Raw score totals drop high/low if specified.",
    "Raw score totals, nothing dropped.",
    "Individual scoring values order.",
};
} // namespace

RankTieBreakersWindow::RankTieBreakersWindow()
    : DataWindow(QStringLiteral("RankTieBreakers"), QStringLiteral("Rank (Standardized) Tiebreakers"), 400, 300, QString()),
      rkTies(this, QStringLiteral("rkTies"))
{
    rkTies.setBounds(20, 20, 360, 100);
    rkTies.setColumnCount(1);
    rkTies.setDragReorder(true);
    rkTies_Open();
}

void RankTieBreakersWindow::rkTies_Open()
{
    for (int i = 0; i < 4; ++i) {
        rkTies.addRow({QString::fromLatin1(kRules[i])});
        rkTies.setCellTag(i, TieBreakCol::Rule, QString::number(i));
    }
}

RankTieBreakersWindow& RankTieBreakers() { return windowInstance<RankTieBreakersWindow>(); }
