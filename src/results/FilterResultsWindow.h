#pragma once
// The grade filter: chosen grades are taken out of the results for a while, the other windows
// are put away and the menus shut, and ending the filter puts everything back and ranks the
// whole list again.

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

#include <QPointer>
#include <vector>

class FilterResultsWindow : public Window {
    Q_OBJECT
public:
    FilterResultsWindow();

    StaticText StaticText2;
    // The grades to take out, separated by commas ("8,9,10").
    EditField GradesToTrans;
    PushButton ActivateFilter;

    // The windows the filter put away, in the order it hid them. Windows, not titles: two
    // windows may carry one title, and a title may change while the filter is on.
    std::vector<QPointer<Window>> HiddenWindowsList;

    bool GradesToTrans_KeyDown(int key);
    void ActivateFilter_Action();
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;

    // Shows the window, brought forward when it is up already. It is never maximised: it comes
    // up at its own size beside the Results window, whose list stays in sight, and windows that
    // were maximised come back at their sizes while it is up.
    void showBesideTheResults();

    void MoveFromRListToRListTemp();
    void MoveFromRlistTempToRList();
    void HideWindowsFromFilter();
    void ShowWindowsFromFilter();

    bool filterOn() const;

private:
    // The window that was maximised in front when this one came up: its closing maximises the
    // window then in front again, as the windows were.
    QPointer<Window> maximisedBefore_;
};

FilterResultsWindow& FilterResults();

// Holds the results rows taken out by the grade filter; nothing shows it.
class TempHoldResultsWindow : public Window {
    Q_OBJECT
public:
    TempHoldResultsWindow();
    static constexpr bool kNeverShown = true;
    ListBox rListTemp;
};

TempHoldResultsWindow& TempHoldResults();
// The rows the grade filter holds while it is on: none when it is off. The event writer
// stores them after the results rows, where ending the filter puts them back.
ListModel::Rows HeldResultsRows();

// While the grade filter holds rows outside the results list, a command that needs the whole
// list (one that rebuilds or empties it, or sends schools their results) is refused with a
// message that names it and says to end the filter first. True when refused.
bool RefusedWhileFiltered(const QString& command);
