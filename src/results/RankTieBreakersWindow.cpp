#include "results/RankTieBreakersWindow.h"

RankTieBreakersWindow::RankTieBreakersWindow()
    : DataWindow(QStringLiteral("RankTieBreakers"), QStringLiteral("Rank (Standardized) Tiebreakers"), 400, 300, QString())
{
}

RankTieBreakersWindow& RankTieBreakers() { return windowInstance<RankTieBreakersWindow>(); }
