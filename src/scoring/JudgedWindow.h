#pragma once
// The store of judged cards: one row of JudgedList per posted card and one combined row per
// linked primary whose secondaries are all scored. Re-totalling, receipts, relational
// scoring, merging and the event file all work from it.

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

#include <vector>

struct DataCell;
using DataRow = std::vector<DataCell>;

// The columns of Judged.JudgedList, one judged card per row. Raw scores are packed judge after
// judge from FirstRaw: judge j (1..J) on line k (0 = A) stands in FirstRaw + (j - 1) * n + k,
// n being the lines the student's score set uses.
namespace JudgedCol {
enum : int {
    ID = 0,
    Score = 1,
    Scored = 2,
    FirstRaw = 3,
    LastRaw = 62,
    Count = 63,  // when created; a file read sets the count it stores
    LinesPerHeading = 12,  // the headings assume twelve lines a judge ("1A" .. "1L")
};
}

// The cell tags of a judged card (any column's tag; the adjustment tags count from the end).
namespace JudgedTag {
enum : int {
    PrimaryOrSecondaries = 0,  // a secondary's primary ID; on a combined row its secondaries
    Category = 1,
    Kind = 2,                  // "Primary" on a combined row, else the record's kind
    FirstJudgeTotal = 3,       // judge j's total at 2j + 1
    FirstStandardized = 4,     // judge j's standardized score at 2j + 2
    StandardizedSum = 14,
    StandardizedSumAll = 15,
    JudgeTotalSum = 17,
    PrintedMark = 51,          // "p" once the receipt is printed
    AdjustBeforeFromEnd = 3,   // column count - 3: the total before adjustment
    AdjustPointsFromEnd = 2,   // column count - 2: the adjustment in points
    AdjustCommentFromEnd = 1,  // column count - 1: its comment
};
constexpr int judgeTotal(int judge) { return 2 * judge + 1; }
constexpr int standardized(int judge) { return 2 * judge + 2; }
constexpr int kJudges = 5;
}

// Reading and writing the three adjustment tags of a judged card, wherever the list's column
// count puts them. A card carries an adjustment exactly when its points tag is not empty.
namespace AdjustTags {
QString before(const ListModel& judged, int row);
QString points(const ListModel& judged, int row);
QString comment(const ListModel& judged, int row);
bool adjusted(const ListModel& judged, int row);
// Writes the three tags; empty texts remove the adjustment.
void set(ListModel& judged, int row, const QString& before, const QString& points, const QString& comment);
void clear(ListModel& judged, int row);
}

class JudgedWindow : public DataWindow {
    Q_OBJECT
public:
    JudgedWindow();

    ListBox JudgedList;
    PushButton SaveAsTextFile;
    PushButton MarkAllStudentsReceiptsPrinted;
    PushButton MarkAllStudentsReceiptsPrinted1;  // beyond the right edge until widened
    PushButton CkResults;            // never shown
    PushButton CTag;                 // never shown
    PushButton AssignSortScoresBtn;  // never shown
    // Hidden flags, each checked for the length of one operation.
    CheckBox CellTagNumberSort;  // sorts compare the sort column's tags as numbers
    CheckBox CellTagStringSort;  // sorts compare the sort column's tags (relational scoring)
    CheckBox OpeningFiles;       // an event file is being read or merged
    CheckBox Merging;            // sorts order the rows by their scoring time keys
    // Ends the status display of a relational run, five seconds after it finished.
    Timer DoneTimer;

    void Event_Activate() override;
    void Event_Resized(int width, int height) override;

    void JudgedList_Open();
    bool JudgedList_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    // The row's key in the comparison mode the flags choose (built once per row by the sort).
    QString JudgedList_SortKey(int row, int column) const;
    bool JudgedList_CellClick(int row, int column, int x, int y);
    void SaveAsTextFile_Action();
    // The name that the judges' scores export proposes for an event of that name.
    static QString ScoresFileName(const QString& eventName);
    void CkResults_Action();
    void CTag_Action();
    void AssignSortScoresBtn_Action();
    void DoneTimer_Action();
    void MarkAllStudentsReceiptsPrinted_Action();

    // The row's scoring time key: ID, year, month, day, AM/PM and hh:mm:ss, so that a text
    // comparison of two keys of one ID orders its cards by scoring moment. The hour 12 is
    // written 00, so that 12:30 PM comes before 1:15 PM. A stamp of another shape gives the ID
    // followed by the stamp as it stands.
    QString MakeSortTime(int row) const;
    static QString MakeSortTime(const ListModel& cards, int row);
    // Says how many stored adjustments there are and asks before removing them: true once they
    // are removed, false (nothing changed) when the organiser cancels. Of the store, or of a copy
    // of it (a re-totalling's own cards).
    bool ClearAllAdjustments();
    static bool ClearAllAdjustments(ListModel& cards);
    // False while both kinds of linked records are listed in the roster; otherwise tells the
    // organiser to list them first and answers true. Tools that must see every record ask it.
    bool IsAnythingHidden();

    // A list read with fewer columns than a card needs: widened to the full count, each
    // card's three adjustment tags moved from its old last columns to the new ones, so that
    // they never lie over the receipt mark or a judge's tags.
    void WidenJudgedList();
    // Asked before a merge, whose re-totalling drops every adjustment and receipt mark: when a
    // card here or among `incoming` carries an adjustment, says so and answers whether to go on.
    bool MergeMayDropAdjustments(const std::vector<DataRow>& incoming);

    // --- Relational scoring (RelationalScoring.cpp) -----------------------------------------
    void RelationalSort();
    void AssignSortScores(int column);
    void CheckForTies(int column);
    int InterpolateTies(int firstRow, int column);
    void MarkHighLow();
    void TotalSecondaries();
    QString SecondarySortString(const QString& undropped, const QString& all, const QString& rankingKey,
                                const ListModel& judged, int judgedRow, const ListModel& results,
                                int resultsRow) const;
    void TotalPrimaries();
    // The relational ranking keys of the cards of these categories (category references), and of
    // the primaries that sum theirs, as a whole run would make them: each category's places
    // depend on its own cards only. What posting a card needs, without the run's five sorts of
    // the whole list; nothing while a file is read.
    void RelationalKeysOf(const QStringList& categories);

private:
    void layoutControls(int width, int height);
};

JudgedWindow& Judged();
