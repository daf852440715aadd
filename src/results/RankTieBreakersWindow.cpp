#include "results/RankTieBreakersWindow.h"

RankTieBreakersWindow::RankTieBreakersWindow()
    : DataWindow(QStringLiteral("RankTieBreakers"), QStringLiteral("Rank (Standardized) Tiebreakers"), 400, 300, QString()),
      rkTies(this, QStringLiteral("rkTies"))
{
    rkTies.setBounds(10, 10, 380, 120);
    rkTies.setColumnCount(1);
    rkTies.Open = [this] { rkTies_Open(); };
    rkTies.fireOpen();
}

void RankTieBreakersWindow::rkTies_Open()
{
    static const char* const kRules[] = {"Total rank (standardized) scores, nothing dropped.",
                                         "Raw score totals drop high/low if specified.",
                                         "Raw score totals, nothing dropped.", "Individual scoring values order."};
    for (int i = 0; i < 4; ++i) {
        rkTies.addRow({QString::fromLatin1(kRules[i])});
        rkTies.setCellTag(i, RankTiesCol::Rule, QString::number(i));
    }
}

RankTieBreakersWindow& RankTieBreakers() { return windowInstance<RankTieBreakersWindow>(); }
