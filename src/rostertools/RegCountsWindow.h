#pragma once
// How many roster rows each school has registered: one row per director record, counted when
// the window opens. Shown, without waiting, by the directors' "Show Registered" button;
// closing it discards it, so the next opening counts afresh.

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

namespace RCountsCol {
enum : int { Reg = 0, School = 1 };
}

class RegCountsWindow : public Window {
    Q_OBJECT
public:
    RegCountsWindow();

    ListBox RCounts;
    PushButton TextFileSave;

    void Event_Open() override;
    void Event_Resized(int width, int height) override;
    // The sort key of a row: Reg compares as a number, School as its text.
    QString RCounts_SortKey(int row, int column) const;
    void TextFileSave_Action();
    void CountRegistrants();
};

RegCountsWindow& RegCounts();
