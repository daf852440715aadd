#include "results/PrintResultsWindow.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <algorithm>
#include <optional>
#include <vector>

PrintResultsWindow::PrintResultsWindow()
    : DataWindow(QStringLiteral("PrintResults"), QStringLiteral("Print Results"), 211, 415, QStringLiteral("Print Results - ")),
      StaticText1(this, QStringLiteral("StaticText1"), 20, 14, 171, 20, QStringLiteral("Category to Print")),
      CatMenu(this, QStringLiteral("CatMenu"), 20, 46, 173, 20),
      PrintScores(this, QStringLiteral("PrintScores"), 44, 92, 111, 25, QStringLiteral("Print Scores?")),
      AllGroups(this, QStringLiteral("AllGroups"), 49, 149, 100, 100, QStringLiteral("Data to Print")),
      All(&AllGroups, QStringLiteral("All"), 10, 30, 80, 20, QStringLiteral("All")),
      Groups(&AllGroups, QStringLiteral("Groups"), 10, 64, 80, 20, QStringLiteral("Groups"), true),
      PrintEm(this, QStringLiteral("PrintEm"), 65, 286, 69, 20, QStringLiteral("Print")),
      Abort(this, QStringLiteral("Abort"), 65, 337, 69, 20, QStringLiteral("Abort")),
      Print(this, QStringLiteral("Print"), 65, 375, 100, 20, QStringLiteral("Print"))
{
    Print.hide();
    // Its controls stand in one narrow column: a long event name in the title is cut by the
    // frame, never a window stretched with its controls at its left.
    setWidenedForTitle(false);
    // Return prints, once a category is chosen; Escape aborts (its caption).
    PrintEm.setDefault(true);
    enableChoices(false);
    CatMenu.Change = [this] { CatMenu_Change(); };
    PrintEm.Action = [this] { PrintEm_Action(); };
    Abort.Action = [this] { Abort_Action(); };
}

void PrintResultsWindow::enableChoices(bool on)
{
    PrintEm.setEnabled(on);
    PrintScores.setEnabled(on);
    AllGroups.setEnabled(on);
}

void PrintResultsWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    // A new showing asks afresh: an answer left from an earlier showing would print (or not)
    // without the user having said so.
    Print.setValue(false);
    // The categories may have changed since the last showing; the earlier choice stays when
    // its category still exists, otherwise Print waits for a new choice.
    const QString before = CatMenu.text();
    CatMenu.deleteAllRows();
    CatMenu.addRow(QStringLiteral("All"));
    const ListBox& cat = Setup().Category;
    int chosen = before.isEmpty() ? -1 : (CiEquals(before, QStringLiteral("All")) ? 0 : -1);
    for (int r = 0; r < cat.rowCount(); ++r) {
        if (!cat.cellCheck(r, CategoryCol::Active)) continue;
        CatMenu.addRow(cat.cell(r, CategoryCol::Name));
        if (chosen < 0 && !before.isEmpty() && CiEquals(before, cat.cell(r, CategoryCol::Name)))
            chosen = CatMenu.listCount() - 1;
    }
    CatMenu.setCurrentIndex(chosen);
    enableChoices(chosen >= 0);
}

void PrintResultsWindow::CatMenu_Change()
{
    if (CatMenu.listIndex() >= 0) enableChoices(true);
}

void PrintResultsWindow::PrintEm_Action()
{
    ArrangeResults();
    Print.setValue(true);
    hide();
}

void PrintResultsWindow::Abort_Action()
{
    enableChoices(false);
    Print.setValue(false);
    close();
}

PrintResultsWindow& PrintResults() { return windowInstance<PrintResultsWindow>(); }

// --- Ranking and seating ----------------------------------------------------------------------

void PrintResultsWindow::SortResults()
{
    ResultsWindow& window = Results();
    ListBox& results = window.rList;
    // In relational mode the ranking key column compares the relational ranking keys.
    const bool relational = window.RelationalSort.value();
    const auto keyOf = [&](int r) { return window.rList_SortKey(r, ResultsCol::SortString); };
    // A complete tie (equal keys) is ordered by student ID, the lower first, so that who is
    // seated first never depends on the order the rows happened to stand in. IDs compare as
    // numbers (999 before 1000), each read once; their texts only where the numbers are equal.
    // An ID is read only when its row first meets a tie.
    std::vector<std::optional<double>> ids;
    const auto idOf = [&](int r) {
        if (ids.empty()) ids.resize(size_t(results.rowCount()));
        std::optional<double>& id = ids[size_t(r)];
        if (!id) id = Val(results.cell(r, ResultsCol::ID));
        return *id;
    };
    const auto lowerId = [&](int a, int b) {
        const double x = idOf(a), y = idOf(b);
        if (x != y) return x < y;
        return CiCompare(results.cell(a, ResultsCol::ID), results.cell(b, ResultsCol::ID)) < 0;
    };
    results.setColumnSortDirection(ResultsCol::SortString, -1);
    results.setSortedColumn(ResultsCol::SortString);
    // After a posted card only the student's own row is out of place: the list keeps the
    // order of the last ranking sort and places that row by search.
    results.sortKeepingOrder(relational ? QStringLiteral("ranking, relational") : QStringLiteral("ranking"), keyOf, true, lowerId);
}

bool PrintResultsWindow::groupCountsMissing() const
{
    const ListBox& cat = Setup().Category;
    const int groups = SeatingGroupCount();
    for (int r = 0; r < cat.rowCount(); ++r) {
        if (!cat.cellCheck(r, CategoryCol::Active) || !CategorySeatsStudents(r)) continue;
        for (int g = 1; g <= groups; ++g)
            if (cat.cell(r, CategoryCol::GroupBase + g).isEmpty()) return true;
    }
    return false;
}

void PrintResultsWindow::AreGroupsDefined()
{
    if (Judged().OpeningFiles.value()) return;
    bool missing = false;
    {
        // The warning speaks of the counts the seating reads; the box itself waits on the event
        // loop, outside the committed reading.
        const CommittedTextOnly committed;
        missing = groupCountsMissing();
    }
    if (missing)
        MsgBox(QStringLiteral("Please note that group count definitions are missing. You can enter "
                              "these at View/Setup/Categories."));
}

void PrintResultsWindow::ArrangeResults()
{
    RankAndSeat();
    // Said over the list ranked: a box that waits on the event loop must not leave the windows
    // showing, printing or saving rows that are not ranked yet.
    AreGroupsDefined();
}

void PrintResultsWindow::RankAndSeat()
{
    // A seat count or a group's name typed half-way and left open would seat the results by what
    // an Escape takes back, and the schools be sent or printed seats the event never gave: every
    // caller (the e-mail window, Print Results, Sort Groups, the end of a run) seats by what was
    // committed.
    const CommittedTextOnly committed;
    if (Results().RelationalSort.value()) Judged().RelationalSort();
    SortResults();
    SeatCategoryRuns();
    Results().AdjustForGradeLevel();
}

void PrintResultsWindow::SeatCategoryRuns()
{
    ListBox& list = Results().rList;
    const ListBox& cat = Setup().Category;
    const ListBox& groupNames = Setup().Groups;
    const int n = list.rowCount();
    const int groups = SeatingGroupCount();
    for (int r = 0; r < n; ++r) list.setCell(r, ResultsCol::Group, QString());

    QString current;
    for (int b = 0; b < n; ++b) {
        const QString reference = list.cell(b, ResultsCol::Category);
        if (CiEquals(reference, current)) continue;
        current = reference;
        const int categoryRow = IntVal(reference);
        if (categoryRow < 0 || categoryRow >= cat.rowCount() || !CategorySeatsStudents(categoryRow)) continue;
        // Each group's range starts after the seats of the groups above it; counts are never
        // negative, and a range is walked only as far as the list goes.
        qint64 start = b;
        for (int g = 1; g <= groups && start < n; ++g) {
            const int seats = GroupSeats(cat.cell(categoryRow, CategoryCol::GroupBase + g));
            const QString name = groupNames.cell(g, 1);
            const int end = int(std::min<qint64>(start + seats, n));
            int place = 0;
            for (int r = int(start); r < end; ++r) {
                if (!CiEquals(list.cell(r, ResultsCol::Category), reference)) break;
                list.setCell(r, ResultsCol::Group, SeatNumber(++place, name));
            }
            start += seats;
        }
    }
}

int SeatingGroupCount()
{
    return std::max(0, std::min(Setup().Category.columnCount() - CategoryCol::FirstGroup, Setup().Groups.rowCount() - 1));
}

bool CategorySeatsStudents(int categoryRow)
{
    return !LinkTagIs(Setup().Category.cellTag(categoryRow, CategoryLinkTag::Kind), kSecondaryKind);
}

int GroupSeats(const QString& groupCount) { return std::max(0, IntVal(groupCount)); }

QString SeatNumber(int place, const QString& group)
{
    return QStringLiteral("%1").arg(place, 3, 10, QLatin1Char('0')) + QLatin1Char('-') + group;
}
