#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"
#include "platform/Controls.h"

#include <QColor>
#include <QString>
#include <vector>

// The columns of Results.rList, one scored student per row.
namespace ResultsCol {
enum : int {
    Group = 0,  // seat number: place as "000", "-", the group's name; empty when not seated
    Category = 1,
    ID = 2,
    FirstName = 3,
    LastName = 4,
    School = 5,  // school, "-", two-character grade
    Score = 6,
    SortString = 7,
};
}

// The cell tags of a results row: the row's link kind ("Primary", "Secondary" or empty) and,
// on a linked row, the primary record's ID (the link key) and the number of its secondaries;
// on a secondary's row the other secondaries' IDs from OtherSecondaries on; the whole score
// sheet as text (DataString, not on primary rows); the relational ranking key.
namespace ResultsTag {
enum : int { Kind = 0, LinkKey = 1, SecondaryCount = 2, OtherSecondaries = 3, DataString = 6, RelationalKey = 7 };
}

// A results row's school-grade cell: the school, "-" and the grade in two characters. Its
// readers (the rename of a school, the e-mail to each school, grade seating and the grade
// filter) take the school as all but the last three characters and the grade as the last two,
// so a one-character grade, as the remote registration keeps it ("8"), gets a "0" before it.
QString SchoolGradeCell(const QString& school, const QString& grade);

class ResultsWindow : public DataWindow {
    Q_OBJECT
public:
    ResultsWindow();

    // Colours the window and its search field take.
    static inline const QColor kShade = QColor(0xBE, 0xFF, 0xBE);        // rows 0, 3, 6 ...
    static inline const QColor kFilterColour = QColor(0xFF, 0x7F, 0x7F);  // grade filter on
    static inline const QColor kSearchMissed = QColor(0xFF, 0x00, 0x00);
    // The height of the words over the list while a run rebuilds the results.
    static constexpr int kRebuildingHeight = 22;

    GroupBox GroupBox1;
    // The row at which the next search starts, as text; empty starts at the top.
    StaticText StartRow;
    ListBox rList;
    BevelButton ShortString;
    PushButton TextFileSaveAll;
    PushButton TextFileSaveGroups;
    PushButton Clear;
    PushButton Delete;
    PushButton SortGroups;
    PushButton PushButton1;  // Print Results
    PushButton PrintAll;     // Print Receipts
    PushButton cTag;
    PushButton NoShows2;
    // Never visible: set by the export buttons to mark a results export.
    CheckBox ExtraStuClms;
    // Ranks by the judges' places instead of the points while checked; stored with the event.
    CheckBox RelationalSort;
    PushButton PushButton2;  // search ">"
    EditField FindThis;
    // The status line and progress of relational scoring; they share their place with
    // ReScoreAll, which the run hides.
    StaticText RSortStat;
    ProgressBar SProgress;
    PushButton EmailResultsBtn;
    PushButton ReScoreAll;
    // Below the initial visible area: the answer to the export's directors question.
    CheckBox IncludeDirectorsTextOut;
    PushButton FilterResultsWdw;
    PushButton ShowData;
    // Over the list while a run rebuilds the results (Re-Score All, a merge): the list meanwhile
    // shows them whole, as they were before the run.
    StaticText Rebuilding;

    // One entry per row of rList while grade-restricted seating runs: the row has been seated
    // or placed after the seated ones.
    std::vector<char> Used;

    void Event_Activate() override;
    void Event_Resized(int width, int height) override;

    // --- the list
    bool rList_HeaderPressed(int column);
    bool rList_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    void rList_Change();
    void rList_Open();
    bool rList_MouseDown(int x, int y);
    // The key a row sorts by for a column: the name and school orders, and in relational mode
    // the relational ranking key for the ranking key column; the cell text otherwise.
    QString rList_SortKey(int row, int column) const;

    // --- commands
    void TextFileSaveAll_Action();
    void TextFileSaveGroups_Action();
    void Clear_Action();
    void Delete_Action();
    void SortGroups_Action();
    void PushButton1_Action();
    void PrintAll_Action();
    void NoShows2_Action();
    void RelationalSort_Action();
    void PushButton2_Action();
    bool FindThis_KeyDown(int key);
    bool FindThis_MouseDown(int x, int y);
    void EmailResultsBtn_Action();
    void ReScoreAll_Action();
    void FilterResultsWdw_Action();
    void ShowData_Action();

    // Removes the student of the current row, with his whole link group: mode "All" from the
    // roster, the linked-record lists, the judged cards and the results; "Results" from the
    // judged cards and the results only.
    void DeleteStudent(const QString& mode);

    // Ranks and seats the list anew and fits its columns.
    void GroupEm();
    // Says over the list that `run` is rebuilding the results; an empty `run` takes the words away.
    void showRebuilding(const QString& run);

    // --- grade-restricted seating, the last step of every ranking
    void AdjustForGradeLevel();
    // Whether any group count of any category accepts only some grades.
    bool AreThereGradeSpecifications() const;
    // Seats the category block of rows first..last (both included), the list in ranking
    // order; adds the block's new row order to `order`, and the rows' groups to `groups`.
    void AdjustForGrades(int first, int last, std::vector<int>& order, std::vector<QString>& groups);
    // The seats of a category row: each group's name as many times as it has seats.
    std::vector<QString> CreateGroupArray(int categoryRow) const;
    // The grades a group count accepts; {-1} for any grade.
    static std::vector<int> FindAcceptedGrades(const QString& groupCount);
    // Whether a group count cell restricts its group to some grades.
    static bool IsGradeRestricted(const QString& groupCount);
};

ResultsWindow& Results();

// The number of groups the seating can use: a group column of the category table that has
// no group row (left from a removed group until the set-up fits its columns) seats nobody.
int SeatingGroupCount();
// Whether the category in that row of the set-up seats students. A linked (secondary) category
// never does, whatever its group cells hold: its cards are judged on their own, but its
// students are seated through their primary category, so a student holds one seat at most.
bool CategorySeatsStudents(int categoryRow);
// The seats of a group count cell: the number it begins with; a negative count seats nobody.
int GroupSeats(const QString& groupCount);
// A seat number: the place with at least three digits, "-", the group's name.
QString SeatNumber(int place, const QString& group);
