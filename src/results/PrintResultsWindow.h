#pragma once

#include "app/DataWindow.h"
#include "platform/Controls.h"

// The options for printing the results; its Print button ranks and seats the results first.
// The same class carries the ranking and seating of the results.
class PrintResultsWindow : public DataWindow {
    Q_OBJECT
public:
    PrintResultsWindow();

    StaticText StaticText1;
    // "All" or one category's name.
    PopupMenu CatMenu;
    CheckBox PrintScores;
    GroupBox AllGroups;
    RadioButton All;
    RadioButton Groups;
    PushButton PrintEm;
    PushButton Abort;
    // Never visible: the dialog's answer, ticked by Print and cleared by Abort and at every
    // showing; the Print command reads it once the dialog has hidden itself.
    CheckBox Print;

    void Event_Activate() override;
    void CatMenu_Change();
    void PrintEm_Action();
    void Abort_Action();

    // Sorts the results by their ranking key (column 7), in descending text order: categories
    // by ascending number, each by descending total and tie-break fields; in relational mode by
    // the relational ranking key. Rows with equal keys keep their order. No seats are given.
    void SortResults();
    // Ranks and seats the whole list: the relational scoring in relational mode, the sort, the
    // seats of every category run, then the grade-restricted seating; then the group-count
    // warning, so that the list behind it is whole. The set-up is read as committed (see
    // CommittedTextOnly), whoever asks: the seats are what every printout and message names.
    void ArrangeResults();
    // The ranking and seating alone, for a caller that gives the warning (AreGroupsDefined)
    // later, once it has done what must come first (the end of a run: its backup).
    void RankAndSeat();
    // Warns once when an active category lacks a group count; never while a file is read.
    void AreGroupsDefined();

private:
    // Whether an active category that seats students lacks a group count.
    bool groupCountsMissing() const;
    // Gives every category run its seats from the group counts; the Group column is empty.
    void SeatCategoryRuns();
    void enableChoices(bool on);
};

PrintResultsWindow& PrintResults();
