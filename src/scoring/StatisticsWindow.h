#pragma once
// Registered and auditioned students per active category, with a TOTAL row; rebuilt from the
// set-up, the roster and the results whenever it is shown or the counts change.

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

// The columns of Statistics.StatsList: one row per active category, then the row "TOTAL".
namespace StatsCol {
enum : int { Category = 0, Registered = 1, Auditioned = 2 };
}

class StatisticsWindow : public DataWindow {
    Q_OBJECT
public:
    StatisticsWindow();
    ListBox StatsList;
    PushButton HideStatistics;

    void Event_Open() override;
    void Event_Activate() override;
    void Event_Resized(int width, int height) override;
    // Rebuilds the list from the counts: one row per active category (name, Reg, Aud), then
    // TOTAL with the registered students and the auditioned ones (counted from the results
    // rows unless the caller has counted them already).
    void LoadList(int auditioned = -1);
    bool StatsList_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
};

StatisticsWindow& Statistics();
