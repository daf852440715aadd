#pragma once
// The roster: one row per registered student (and per secondary record of a student in a
// category with extra score cards), with the buttons that reach the roster tools.
//
// The window's methods live in several files:
//   StudentsWindow.cpp   construction, activation, the list's own events, minimizing
//   RosterSort.cpp       the sort keys, the heading press and the time key
//   RosterCounts.cpp     registration counts per category, per judge room and in all
//   RosterActions.cpp    adding and editing (openers), deletion, the text export, the tool
//                        buttons and their guards, the find box
//   schedule/Slots.cpp   time slots: judge-room times, free slot positions, re-sequencing
//   schedule/StudentIds.cpp  the next free student ID
//   schedule/Linking.cpp the record copy that linked records travel by

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

#include <array>
#include <vector>

// The columns of Students.StudentList. Columns from Extra on are the event's own fields.
namespace StudentCol {
enum : int {
    ID = 0,
    FirstName = 1,
    LastName = 2,
    Category = 3,
    School = 4,
    Gd = 5,
    EL = 6,
    Time = 7,
    PLc = 8,
    Jdg = 9,
    Extra = 10,
};
}

class StudentsWindow : public DataWindow {
    Q_OBJECT
public:
    StudentsWindow();

    // --- Controls, in creation order --------------------------------------------------------
    GroupBox FindBox;
    StaticText StartRow;        // hidden: the row the next find starts at ("" = from the top)
    PushButton Add;
    ListBox StudentList;
    PushButton Delete;
    StaticText CountBox;
    PushButton TextFileSave;
    EditField Sort;             // hidden: the secondary order of a Jdg sort
    ListBox Sequence;           // hidden work list
    StaticText StaticText1;
    PushButton ChangeStudent;
    PushButton RemoveDups;
    CheckBox RemoveDps;         // hidden flag: the duplicate search sorts
    PushButton RenumberIDs;
    PushButton ScrambleSchedule;
    PushButton ScrambleIDs;
    PushButton Print;
    PushButton ChangeAnID;
    PushButton SwitchTimes;
    PushButton Secondaries;
    PushButton Primaries;
    CheckBox PrimariesShowing;  // hidden flag: primary records are listed
    CheckBox SecondariesShowing;  // hidden flag: secondary records are listed
    PushButton TimeBySeq;
    PushButton PushButton1;     // find next
    EditField FindThis;
    PushButton UseMyTimes;
    CheckBox MyTime;            // hidden flag: the Time column is editable
    PushButton EmailRegistration;
    PushButton cTag;            // never shown

    // --- Properties ---------------------------------------------------------------------------
    // An ID counter kept with the event; lowered when minimizing drops an unfinished row.
    int IDCount = 0;
    // Taken time slots, by judge room and slot position; re-dimensioned with the rooms.
    std::vector<std::vector<bool>> time;
    void redimTime(int rooms, int slotCount = 500);
    // The numeric value of the ID cell being edited, and its text, when its editing began.
    int HoldID = 0;
    QString holdIdText;
    // The text of the Time cell being edited when its editing began.
    QString holdTimeText;

    // --- Window events (StudentsWindow.cpp) ----------------------------------------------------
    void Event_Activate() override;
    void Event_Minimize() override;
    void Event_Resized(int width, int height) override;

    // --- The list's events (StudentsWindow.cpp) -------------------------------------------------
    bool StudentList_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    void StudentList_Open();
    void StudentList_Change();
    bool StudentList_CellKeyDown(int row, int column, int key);
    bool StudentList_MouseDown(int x, int y);
    void StudentList_MouseEnter();
    void StudentList_CellGotFocus(int row, int column);
    void StudentList_CellLostFocus(int row, int column);
    void cTag_Action();

    // --- Sorting (RosterSort.cpp) ----------------------------------------------------------------
    // Runs before every sort started by a heading press; true keeps the roster's order.
    bool StudentList_HeaderPressed(int column);
    // The row comparison's key of a row for a sort by column: the list orders rows by these
    // keys, letter case ignored.
    QString StudentList_SortKey(int row, int column) const;
    // The roster time key of a row of list: half of the day, the time, the category number.
    static QString TimeSortSting(const ListModel& list, int row, int column);
    // Presses a heading from code as the tools do: ascending, with the given Sort text.
    void SortRosterBy(int column);

    // --- Counts (RosterCounts.cpp) ---------------------------------------------------------------
    // The full recount after any change of student records.
    void UpdateRegAudCounts();
    // UpdateRegAudCounts when the Reg column it would write differs from the one shown (a
    // category named so that students now read as it, or no longer do); otherwise nothing is
    // touched, the room counts (Cnt) included.
    void UpdateRegAudCountsIfRegChanged();
    // Recounts the Cnt column of the set-up's schedule from the categories' Reg counts.
    void TotalScheduleInstruments();
    // Adds count to the Cnt of every judge room whose categories name reference.
    void AddToCountColumn(const QString& reference, const QString& count);
    void CalculateStudentCountBox();

    // --- Adding, editing, deleting, export, buttons, find (RosterActions.cpp) --------------------
    void Add_Action();
    void ChangeStudent_Action();
    // True, after telling the organiser, when the student of that row already has results.
    bool HasStudentBeenScored(int row);
    void Delete_Action();
    void TextFileSave_Action();
    // The name that the roster's text export proposes for an event of that name: the window's
    // title for it, " with Directors" when the directors' data joins the roster, then
    // " - Text File.txt"; the characters that a file name cannot hold become "-".
    QString textFileName(const QString& eventName, bool withDirectors) const;
    void RemoveDups_Action();
    void RenumberIDs_Action();
    void ScrambleSchedule_Action();
    void ScrambleIDs_Action();
    void Print_Action();
    void ChangeAnID_Action();
    void SwitchTimes_Action();
    void Secondaries_Action();
    void Primaries_Action();
    void TimeBySeq_Action();
    void UseMyTimes_Action();
    void EmailRegistration_Action();
    void PushButton1_Action();
    bool FindThis_KeyDown();
    bool FindThis_MouseDown();

    // --- Linked-record visibility and shared times (schedule/Visibility.cpp) ----------------------
    // Takes every record of the kind ("Primary" or "Secondary") out of the roster; the master
    // copies stay. Flags and captions are left alone.
    void HideEm(const QString& kind);
    // Lists a copy of every master copy of the kind at the roster's end. Flags and captions
    // are left alone; the caller knows that kind is not listed.
    void ShowEm(const QString& kind);
    // Hides again every kind whose flag says it is hidden.
    void ReturnPrimarySecondaryToPreviousState();
    // After a time switch of the two selected rows: each one's E/L, Time and PLc reach the
    // other members of its own link group, listed or not.
    void UpdatePrimarySecondaryTimes();

    // --- Time switch and ID scramble (schedule/Scramble.cpp) -------------------------------------
    // The two selected roster records, the upper one first, with their rows.
    struct SelectedPair {
        QStringList first;
        QStringList second;
        int firstRow = -1;
        int secondRow = -1;
    };
    SelectedPair LoadStudents() const;
    // With two rows selected: asks whether to switch their slots (the same judge room only)
    // and switches them; more than two are refused. Every row is deselected afterwards.
    void SwitchSelectedTimes();
    // Asks, then gives every student record a different ID of the same set at random and
    // rewrites every ID the link tags and the Links lists hold.
    void ScrambleStudentIDs();
    // A cell edited in place: a typed Time reaches the record's link group.
    void StudentList_CellAction(int row, int column);

    // --- Time slots (schedule/Slots.cpp) ---------------------------------------------------------
    // Hour (0 to 23) and minute of a schedule time ("9:00a", also "9:00 AM").
    static std::array<int, 2> HourMinute(const QString& text);
    // Writes the clock time of the record's slot (its Jdg and PLc) into its Time column.
    void PositionToTime(ListModel& list, int row);
    // The lowest slot position of the record's judge room that no other record holds.
    QString FindTimePosition(int row);
    // Re-deals the slots of every judge room: early requests first, late ones last.
    void SequenceJudges();

    // --- Student IDs (schedule/StudentIds.cpp) ----------------------------------------------------
    // The next free student ID: one more than the highest of the roster and both Links lists.
    QString FindNewId();

    // --- Record copies (schedule/Linking.cpp) -----------------------------------------------------
    // Copies a record, cells and cell tags, into an existing row of another list.
    void MoveRecord(const ListModel& source, int sourceRow, ListModel& dest, int destRow);

private:
    void bindHandlers();
    // Places the list and keeps the buttons by the bottom edge as the window grows.
    void layoutList(int width, int height);
};

StudentsWindow& Students();

// The student who waits part-way at the Judge window (scores typed and not accepted, or some of
// his cards fed) must stay in the roster under his ID until he is posted or aborted: when one of
// ids is his ID, or the primary record's ID his cards are filed under, says so in the station's
// words for a command that would lose him and returns true. Otherwise returns false and says
// nothing.
bool RefusedForWaitingStudent(const QString& command, const QStringList& ids);
