#pragma once

#include "app/DataWindow.h"

class RankTieBreakersWindow : public DataWindow {
    Q_OBJECT
public:
    RankTieBreakersWindow();
};

RankTieBreakersWindow& RankTieBreakers();
