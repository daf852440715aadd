#pragma once
// The set-up window: a five-page wizard (Grouping, Categories, Judges, Scheduling, Scoring)
// and, hidden, the set-up store: the one copy of the event's set-up that every other part of
// the program reads, list by list and cell by cell.
//
// The handlers of each page live in a file of their own:
//   SetupWindow.cpp     construction, activation, the wizard's walk and page checks,
//                       propagation of set-up changes on a page change
//   SetupCategories.cpp groups and categories, links, the category checks, rescheduling
//   SetupJudges.cpp     judge rooms
//   SetupSchedule.cpp   schedule rows, minutes per audition, the schedule checks
//   SetupScoring.cpp    score sets and score lines, the score-set checks
//   SetupCompanion.cpp  the companion categories file

#include "app/DataWindow.h"
#include "formats/CategoryReference.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

#include <array>
#include <functional>
#include <vector>

struct CompanionEvent;

// --- The columns of the set-up store's lists ----------------------------------------------

// Setup.Groups: row EventName holds the event's name, row g >= 1 the name of group g.
namespace GroupsRow {
enum : int { EventName = 0, TopGroup = 1 };
}
namespace GroupsCol {
enum : int {
    Label = 0,  // "Event Name:", "Top Group:", "Group 2:" ...
    Name = 1,
};
}

// Setup.Category: one row per category, the row being the category's number. Column
// GroupBase + g holds the seats of group g (from 1): "24" or "24-9,10,11". The link between
// categories lives in the cell tags (schedule/LinkTags.h).
namespace CategoryCol {
enum : int {
    JudgeRoom = 0,    // JDG#: the judge room's number, empty for none
    ScoreSet = 1,     // SCR: the score set's number, empty until assigned
    Name = 2,         // CATEGORY
    Active = 3,       // A (check box): the category has auditions
    Judges = 4,       // Jgs: 1 to 5
    DropHighLow = 5,  // D (check box): drop the highest and lowest judge's score
    Registered = 6,   // Reg
    Auditioned = 7,   // Aud
    GroupBase = 7,    // group g's seats are in column GroupBase + g
    FirstGroup = 8,
};
}

// Setup.SingleCategory and Setup.MultipleCategory: one category reference per row ("---"
// closes a shared room in the second).
namespace RoomListCol {
enum : int { Category = 0 };
}

// Setup.Schedule: one row per judge room. Each of the five breaks has its begin (a schedule
// time) in a column from FirstBreakBegin to LastBreakBegin and its minutes in the column after.
namespace ScheduleCol {
enum : int {
    Categories = 0,  // the room's category references, joined by ","
    Count = 1,       // Cnt: registered students
    Minutes = 2,     // Mins: minutes per audition
    Begin = 3,       // Bgn
    End = 4,
    MinMinutes = 5,  // Min
    MaxMinutes = 6,  // Max
    FirstBreakBegin = 7,
    FirstBreakMinutes = 8,
    LastBreakBegin = 15,
    LastBreakMinutes = 16,
};
}

// Setup.CategoryScoring: one row per active category.
namespace CategoryScoringCol {
enum : int {
    Category = 0,  // its category reference
    Set = 1,       // its score set's number; "0" for a primary category
};
}

// Setup.ScoreLines: the twelve lines of the score set shown. The tag of column Letter holds
// the line's card line index.
namespace ScoreLinesCol {
enum : int { Letter = 0, Name = 1, Value = 2 };
}

// The fields of one line of Setup.ScoreSets.
namespace ScoreLineField {
enum : int { Letter = 0, Name = 1, Value = 2, CardLine = 3 };
}

class SetupWindow : public DataWindow {
    Q_OBJECT
public:
    SetupWindow();

    // Pages of the wizard, the index of the tab shown.
    enum Page { Grouping = 0, Categories = 1, Judges = 2, Scheduling = 3, Scoring = 4 };

    // One score line: letter, name, value, card line index.
    using ScoreLine = std::array<QString, 4>;
    using ScoreSet = std::array<ScoreLine, 12>;

    // --- Controls -------------------------------------------------------------------------
    TabPanel TabPanel1;
    // Page 0: Grouping
    ListBox Groups;
    BevelButton AddAGroup;
    BevelButton RemoveBottomGroup;
    // Page 1: Categories
    ListBox Category;
    BevelButton AddACategory;
    BevelButton RemoveBottomCategory;
    PushButton ShowLinks;
    PushButton ClearLinks;
    StaticText StaticText6;
    PushButton SaveCategoriesAsText;
    CheckBox SLinks;  // hidden flag: a Link press asked for the links overview
    PushButton cTag;  // never shown
    // Page 2: Judges
    StaticText JudgeCount;
    ListBox SingleCategory;
    ListBox MultipleCategory;
    BevelButton StartOver;
    BevelButton EndOfAGroup;
    StaticText StaticText5;
    // Page 3: Scheduling
    ListBox Schedule;
    StaticText FullName;
    PushButton EnterDummyTimes;
    PushButton AdjustTime;
    PushButton ApplyToSchedule;
    // Page 4: Scoring
    StaticText StaticText1;
    StaticText ScoreCount;
    LittleArrows UpDown;
    StaticText Showing;
    PopupMenu PopupMenu1;
    StaticText StaticText2;
    PushButton RankTieBrk;
    StaticText StaticText4;
    ListBox ScoreLines;
    StaticText StaticText3;
    ListBox CategoryScoring;
    // Bottom strip and hidden flags
    StaticText Version;
    EditField AutoSaveSign;
    PushButton ExitSetup;
    PushButton Next2;
    EditField TabNum;           // hidden: the page the wizard last moved to
    CheckBox ExitSetupButton;   // hidden: quit without saving
    CheckBox MustReschedule;    // hidden: every student must be rescheduled
    PushButton Previous;        // never shown
    PushButton CTagScores;      // never shown

    // --- Properties -----------------------------------------------------------------------
    int FromRow = 0;
    int AddCount = 0;
    int jc = 0;
    std::vector<ScoreSet> ScoreSets;
    int page = 0;
    int Changed = 0;
    int JudgesChanged = 0;
    int ScoreLinesColumn = 0;

    // --- Window events and the wizard (SetupWindow.cpp) -----------------------------------
    void Event_Activate() override;
    // "Setup - " and the event's name as committed, an empty name included: the title does not
    // follow a name being typed, only one committed.
    void updateTitle() override;
    void Version_Open();
    void TabPanel1_Change();
    void Next2_Action();
    // Shows the wizard's page, its number kept in TabNum, Next reading Done on the last one.
    void goToPage(int page);
    void Previous_Action() {}
    void TabNum_Open() {}
    void ExitSetup_Action();
    bool CheckScreen();

    // --- Groups and categories (SetupCategories.cpp) ---------------------------------------
    void Groups_Open();
    void Groups_CellTextChange(int row, int column);
    bool Groups_CellKeyDown(int row, int column, int key);
    void Category_Open();
    bool Category_CellClick(int row, int column, int x, int y);
    bool Category_CellKeyDown(int row, int column, int key);
    void Category_CellAction(int row, int column);
    bool Category_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    void Category_DoubleClick();
    void AddAGroup_Action();
    void RemoveBottomGroup_Action();
    void AddACategory_Action();
    void RemoveBottomCategory_Action();
    void ShowLinks_Action();
    void ClearLinks_Action();
    void cTag_Action() {}
    // True when the category table is not acceptable (a message was shown).
    bool CheckCategories2();
    // Gives every student his room, slot and time again from the set-up as it stands. No
    // student leaves the roster: one whose category gives no room (not active, no room, no
    // such name) stays without room, slot or time, and the organiser is told his name.
    void Reschedule();
    // The number of students whose records no longer match the set-up: a record with a room
    // of its own in another judge room than his category gives (none, for a category that
    // is not active or not in the table any more), or a secondary record of a category that
    // is not active. Rescheduling puts every one of them right.
    int StudentsOutOfStep() const;
    // Done on the Scoring page while students are out of step: says so, and takes the wizard
    // back to the Scheduling page with the reschedule warning due there. True when refused.
    // Once judging has begun, when no reschedule may follow, it names them and refuses nothing.
    bool DoneRefusedForTheStudents();
    // True once judging has begun (the results list has rows).
    static bool judgingHasBegun();
    // The category row whose name cell was last opened for editing, and the name it had
    // then: a rename is checked against it when the edit is committed.
    int categoryNameEditRow = -1;
    QString categoryNameBeforeEdit;
    // A category renamed from `before`: every list of the set-up that names it by its
    // reference (the room lists, the schedule rows and the schedules kept for rooms, the
    // scoring links) names it by its new one at once, so that its room keeps its times.
    void FollowCategoryRename(int row, const QString& before);
    // The name just typed in row `row` of the category list (it held `before`) put back, with
    // the reason, when it would read as two categories, or, once judging has begun, when it
    // would move a student to another category.
    bool categoryNameRefused(int row, const QString& before);

    // --- Judge rooms (SetupJudges.cpp) ------------------------------------------------------
    void SingleCategory_Open();
    bool SingleCategory_DragRow(int row);
    // Return (or Enter) on a category of the single list does what dragging it onto the
    // multiple list does: it joins the room being built.
    bool SingleCategory_KeyDown(int key);
    void SingleCategory_Change();
    void MultipleCategory_Open();
    bool MultipleCategory_DropRows(ListBox* from, const std::vector<int>& rows, int toRow);
    void MultipleCategory_Change();
    void EndOfAGroup_Action();
    void StartOver_Action();
    void PopulateSingleCategory();
    void JudgeNumToCat();
    void RemoveLastSeporator();
    int CountTheJudges();
    // Shows the number of judge rooms the two room lists make ("Judges' Rooms: n").
    void ShowJudgeRoomCount();
    // Puts back the "---" that leaving the Judges page took from a room closed with End of a
    // Group, so that the room is still closed when the page is shown again.
    void CloseTheClosedRoomAgain();

    // --- Schedule (SetupSchedule.cpp) --------------------------------------------------------
    // The last schedule row seen for each grouping of categories into one room (keyed by its
    // category references, letter case and order aside), kept through the page changes that
    // rebuild the rows: a room that comes back with the same categories, even after a change
    // that dissolved it for a while, gets back what was entered for it. Not saved.
    QHash<QString, QStringList> roomSchedules;
    void Schedule_Open();
    bool Schedule_CellClick(int row, int column, int x, int y);
    bool Schedule_CellKeyDown(int row, int column, int key);
    void EnterDummyTimes_Action();
    void AdjustTime_Action();
    void ApplyToSchedule_Action();
    double TimeToTotalSeconds(const QString& time);
    bool TimeFormatCk(const QString& time);
    bool CheckEndTime();
    bool CkBgnEnd();
    int ConvertTo24Hours(const QString& time);
    bool ckBreaks();
    bool CheckEntireSchedule(bool checkEndTime);
    bool CheckScheduleBasics();

    // --- Score sets (SetupScoring.cpp) -------------------------------------------------------
    void ScoreCount_Open();
    void UpDown_Up();
    void UpDown_Down();
    void PopupMenu1_Change();
    void PopupMenu1_MouseEnter();
    bool CategoryScoring_CellClick(int row, int column, int x, int y);
    // The Set column from the keyboard, on the selected row: a digit 1 to 9 gives the
    // category that set, Space or Return the set chosen in the chooser, as a click does.
    bool CategoryScoring_KeyDown(int key);
    // Gives the category of row `row` of CategoryScoring score set `set` (from 1), as a
    // click or a key in its Set cell does; a primary linked category is refused with its
    // message (true then: the click or key was dealt with).
    bool AssignScoreSet(int row, int set);
    void CategoryScoring_Open();
    bool CategoryScoring_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    bool ScoreLines_CellClick(int row, int column, int x, int y);
    void ScoreLines_Open();
    void ScoreLines_Change();
    bool ScoreLines_CellKeyDown(int row, int column, int key);
    void RankTieBrk_Action();
    void CTagScores_Action();
    void BuildPopup1();
    // Shows set `page` in ScoreLines and chooses its item in PopupMenu1.
    void DisplayScores();
    void SetPage();
    // True when a score set is wrong (the error dialog was shown).
    bool SetupErrors();
    bool AreScoreValuesCorrect();
    // Stores the lines shown in ScoreLines into the set they show, set `page`.
    void LoadScoreSets();
    // An edit of a score line's cell: the line goes into its set at once.
    void ScoreLines_CellTextChange(int row, int column);
    // The most score sets the chooser's two-digit items can name.
    static constexpr int kMaxScoreSets = 99;
    // True while BuildPopup1 refills the chooser: its item changes are no choice.
    bool buildingPopup1 = false;

    // --- Companion categories file (SetupCompanion.cpp) -------------------------------------
    void SaveCategoriesAsText_Action();
    // The event as the companion file carries it, gathered from this store and the
    // companion settings window.
    CompanionEvent CompanionEventToWrite();

    // Whether category row r is a primary linked category (its column-0 tag).
    bool isPrimaryCategory(int row) const;

    // The category reference of row r: two digits, a hyphen and the name ("07-Trumpet").
    QString categoryReference(int row) const;
    // The category row a reference names by the digits it begins with, which a hyphen must
    // follow ("07-Trumpet" and "7-Trumpet" name row 7); -1 for a text that is no reference or
    // names a row the category table does not have.
    int categoryRowOf(const QString& reference) const;
    // The number a reference's digits give, whatever rows the table has; -1 for a text that
    // is no reference (categoryRowOf is this number while the table has that row).
    static int categoryNumberOf(const QString& reference);
    // The category row a reference is: the row its digits name, and only while the rest after
    // the hyphen is that row's name, letter case aside ("07-Trumpet" is row 7 only while row 7
    // is Trumpet), and the whole text is no category's name ("2-Part Choir" is never row 2);
    // -1 for any other text ("Clarinet", "07-Clarinet"). See CategoryLookup::referenceRow.
    int categoryRowNamed(const QString& reference) const;
    // The categories as they stand now, to read a student's category against.
    CategoryLookup categoryLookup() const;

    // A run (an e-mail run, Re-Score All...) reads the groups, categories, seats and rooms from
    // its start to its end: a cell of the set-up's lists typed while one holds the lists goes
    // back to the text it had when its editor opened, and the refusal says so in the run's
    // words (command: what the edit was, e.g. "Changing the groups"). True when refused.
    bool typedCellRefused(ListBox& list, int row, int column, const QString& command);
    // What a change of the score sets (a typed line, a moved line, a set removed) is called when a
    // run refuses it.
    static inline const QString kChangingScoreSets = QStringLiteral("Changing the score sets");

private:
    void bindHandlers();
    // The cell whose editor opened last, and its text then.
    const ListBox* editedList_ = nullptr;
    int editedRow_ = -1;
    int editedColumn_ = -1;
    QString textBeforeEdit_;
    // A refused move of score lines waits to be said once.
    bool moveRefusalPending_ = false;
};

SetupWindow& Setup();
