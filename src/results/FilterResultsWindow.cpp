/*
 * Takes the rows of the listed grades out of the results list, parks them in a second window's
 * list and puts them back when the filter ends. ActivateFilter_Action starts the filter; its
 * second press merely closes the window, and Event_CancelClose does the undoing, so the button and
 * an ordinary close end it the same way. The button's caption is this window's own record of the
 * state, while App().FilterOpen carries it to RefusedWhileFiltered. Other windows visible at the
 * start are hidden and remembered in HiddenWindowsList until then.
 */
#include "results/FilterResultsWindow.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"

namespace {
const QString kActivate = QStringLiteral("Activate Filter");
const QString kDeactivate = QStringLiteral("Deactivate Filter and Close");
} // namespace

FilterResultsWindow::FilterResultsWindow()
    : Window(QStringLiteral("FilterResults"), QStringLiteral("Filter Results"), 332, 345),
      StaticText2(this, QStringLiteral("StaticText2"), 20, 14, 292, 245,
                  QStringLiteral("To temporarily remove one or more grade levels from the results list, enter each "
                                 "grade in the box below with one comma, no spaces between each grade. Like this: "
                                 "8,9,10") +
                      kEol + kEol +
                      QStringLiteral("While the filter is active, you will only have access to the results screen. "
                                     "Deactivate the filter when you're done looking at or printing results.") +
                      kEol + kEol +
                      QStringLiteral("The Results Screen will change colors to remind you that you're in filter mode.") +
                      kEol + kEol + QStringLiteral("Leave this window open while working with the Results Screen."),
                  true),
      GradesToTrans(this, QStringLiteral("GradesToTrans"), 36, 271, 260, 22),
      ActivateFilter(this, QStringLiteral("ActivateFilter"), 36, 305, 260, 20, kActivate)
{
    setBackgroundColor(QColor(0xFF, 0xFF, 0x7F));
    // It stands at its own size, beside the results it filters.
    setFrameOffers(false, false);
    setNeverMaximised();
    GradesToTrans.KeyDown = [this](int key, const QString&) { return GradesToTrans_KeyDown(key); };
    ActivateFilter.Action = [this] { ActivateFilter_Action(); };
}

// The caption is the state itself, so changing it in ActivateFilter_Action and Event_CancelClose
// switches the filter on and off; a caption set anywhere else must keep to these two texts.
bool FilterResultsWindow::filterOn() const { return CiEquals(ActivateFilter.caption(), kDeactivate); }

bool FilterResultsWindow::GradesToTrans_KeyDown(int key)
{
    // Return pushes the filter's own button, as in any box with one button beside it.
    if (key == Key::Return || key == Key::Enter) {
        ActivateFilter.push();
        return true;
    }
    return RefuseCharacterOutside(key, QStringLiteral("0123456789,"), QStringLiteral("Numbers and commas only, please."));
}

void FilterResultsWindow::ActivateFilter_Action()
{
    if (GradesToTrans.text().isEmpty()) return;
    if (!filterOn()) {
        // A run reads the whole results list to its end; the filter would take rows out under it.
        if (RefusedWhileRunning(QStringLiteral("Activate Filter"))) return;
        ActivateFilter.setCaption(kDeactivate);
        Results().setBackgroundColor(ResultsWindow::kFilterColour);
        // Hidden before HideWindowsFromFilter gathers the visible windows; otherwise the holding
        // window would join the list and be shown when the filter ends.
        TempHoldResults().hide();
        HideWindowsFromFilter();
        MoveFromRListToRListTemp();
        App().FilterOpen = true;
        return;
    }
    close();
}

// Never holds up the close: the answer is false on every path. On a quit the filter is left as it
// is, with the parked rows still in the holding window, where HeldResultsRows finds them.
bool FilterResultsWindow::Event_CancelClose(bool appQuitting)
{
    if (filterOn() && !appQuitting) {
        // The rows must go back before the holding window is closed below, since they are read
        // from its list. GroupEm comes after that, when the results list is whole again.
        MoveFromRlistTempToRList();
        ShowWindowsFromFilter();
        if (TempHoldResultsWindow* hold = existingWindow<TempHoldResultsWindow>()) hold->close();
        Results().setBackgroundColor(Qt::white);
        Results().GroupEm();
        App().FilterOpen = false;
        ActivateFilter.setCaption(kActivate);
    }
    return false;
}

void FilterResultsWindow::showBesideTheResults()
{
    // The maximised window is noted before show(), which can change which window is in front.
    // Later calls, with this window already visible, neither replace that note nor move the
    // window.
    const bool firstShowing = !visible();
    if (firstShowing) {
        Window* front = Window::frontWindow();
        maximisedBefore_ = front && front->isMaximised() ? front : nullptr;
    }
    show();
    if (firstShowing) standClearOf(Results(), Results().rList.bounds());
}

void FilterResultsWindow::Event_Close()
{
    // Nothing is maximised again when no window was maximised at the first showing, or while the
    // program is quitting or clearing its variables.
    if (!maximisedBefore_ || Window::applicationQuitting || App().ClearAllVariables) return;
    // The window in front now: the results once the filter has ended.
    if (Window* front = Window::frontWindow(); front && front != this) front->showMaximised();
}

void FilterResultsWindow::HideWindowsFromFilter()
{
    const std::vector<Window*> windows = Window::openWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* w = *it;
        if (!w->visible()) continue;
        if (CiEquals(w->title().left(7), QStringLiteral("Results"))) continue;
        if (CiEquals(w->title(), QStringLiteral("Filter Results"))) continue;
        w->hide();
        // Only windows that were visible get here, so one the organiser had hidden stays hidden
        // afterwards. The list holds guarded pointers: a window destroyed meanwhile reads as null
        // and is skipped.
        HiddenWindowsList.push_back(w);
    }
}

void FilterResultsWindow::ShowWindowsFromFilter()
{
    // Hidden from the back to the front, so showing them in the same order keeps their
    // stacking; each comes back as it was (a minimised one as its icon); then the results come to
    // the front.
    for (const QPointer<Window>& w : HiddenWindowsList)
        if (w && !w->isClosed()) w->showAsItWas();
    HiddenWindowsList.clear();
    Results().show();
}

void FilterResultsWindow::MoveFromRListToRListTemp()
{
    ListBox& results = Results().rList;
    ListBox& held = TempHoldResults().rListTemp;
    std::vector<ListModel::Row> rows;
    // One flag for each row. Rows are only marked during the search and removed together at the
    // end, so the row numbers stay valid throughout.
    std::vector<char> taken(size_t(results.rowCount()), 0);
    // With "8,10" and four rows whose School cells end in 08, 09, 10 and 08, the first piece takes
    // rows 3 and 0, the second row 2; they are held in the order 3, 0, 2, and row 1 stays in the
    // results.
    for (QString piece : GradesToTrans.text().split(QLatin1Char(','))) {
        // The comparison is with the last two characters of the School cell, so "8" becomes "08"
        // while "10" stays. A piece of three or more digits matches no row.
        if (piece.size() < 2) piece.prepend(QLatin1Char('0'));
        // Bottom up, as the rows would go one by one; a grade given twice finds nothing left.
        for (int r = results.rowCount() - 1; r >= 0; --r) {
            if (taken[size_t(r)] || !CiEquals(results.cell(r, ResultsCol::School).right(2), piece)) continue;
            taken[size_t(r)] = 1;
            rows.push_back(results.rowData(r));
        }
    }
    // Rows already held are kept and the new ones follow them, as replaceRows takes the complete
    // list.
    const ListModel::Rows before = held.sharedRows();
    std::vector<ListModel::Row> all(before.begin(), before.end());
    all.insert(all.end(), rows.begin(), rows.end());
    held.replaceRows(std::move(all));
    results.removeRows(taken);
}

void FilterResultsWindow::MoveFromRlistTempToRList()
{
    TempHoldResultsWindow* hold = existingWindow<TempHoldResultsWindow>();
    // With no holding window there is nothing to bring back, and the results stay untouched.
    if (!hold) return;
    ListBox& results = Results().rList;
    const ListModel::Rows now = results.sharedRows();
    const ListModel::Rows held = hold->rListTemp.sharedRows();
    std::vector<ListModel::Row> all(now.begin(), now.end());
    // Held rows are added after the remaining ones, not at their old places, so the order is not
    // restored here; Event_CancelClose calls GroupEm afterwards.
    all.insert(all.end(), held.begin(), held.end());
    results.replaceRows(std::move(all));
    // Emptied only once the results have the rows, so that they are not held twice, or brought
    // back again by another call.
    hold->rListTemp.deleteAllRows();
}

FilterResultsWindow& FilterResults() { return windowInstance<FilterResultsWindow>(); }

TempHoldResultsWindow::TempHoldResultsWindow()
    : Window(QStringLiteral("TempHoldResults"), QStringLiteral("TempHoldResults"), 850, 600),
      rListTemp(this, QStringLiteral("rListTemp"))
{
    rListTemp.setBounds(20, 17, 810, 505);
    rListTemp.setColumnCount(8);
    rListTemp.setHeadingsFromText(QStringLiteral("Group\tCategory\tID\tFirst Name\tLast Name\tSchool\tScore\tSort String"));
    // The first seven widths are left blank; the eighth, for Sort String, is 0.
    rListTemp.setColumnWidths(QStringLiteral(",,,,,,,0"));
    rListTemp.setColumnAlignment(ResultsCol::Score, Align::Decimal);
    rListTemp.setColumnAlignmentOffset(ResultsCol::Score, 20);
}

TempHoldResultsWindow& TempHoldResults() { return windowInstance<TempHoldResultsWindow>(); }

// True means the organiser has been told and the caller should drop the command; false, with no
// message, means it may go on.
bool RefusedWhileFiltered(const QString& command)
{
    if (!App().FilterOpen) return false;
    MsgBox(command + QStringLiteral(" is not available while the results are filtered. Close the Filter Results "
                                    "window first."));
    return true;
}

ListModel::Rows HeldResultsRows()
{
    // Looks for an existing window only, so asking creates none; without one the answer is an
    // empty set of rows.
    const TempHoldResultsWindow* hold = existingWindow<TempHoldResultsWindow>();
    return hold ? hold->rListTemp.sharedRows() : ListModel::Rows();
}
