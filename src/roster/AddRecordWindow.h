#pragma once
// The add/edit student dialog: a form of the roster's typed fields, the category and school
// pop-ups and the early/late request. Adding writes a new record with a new ID, the judge room
// of its category, the first free slot and its time, and the linked records of a category with
// extra score cards; editing rewrites the record it was opened for, keeping its ID, and its
// slot and time unless the record changes judge room.
//
// The linked-record operations live on this class too (schedule/Linking.cpp): the imports'
// completion pass reaches them through a hidden instance.

#include "formats/CategoryReference.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"
#include "roster/InputForm.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <vector>

class SecondaryIds;

// The judge rooms of the set-up's categories, by name, as a student's record takes them: a
// category gives its room only while it is active and has a room number (JDG#). An inactive
// category, an active one not yet in a room (a secondary category, one unticked since), and a
// name no category carries all give no room: never "00", which no schedule row answers and
// which would print a label reading "Judge #00 at".
class JudgeRooms {
public:
    JudgeRooms();  // reads the set-up's categories as they are now
    // The room ("03") of a category reference ("07-Trumpet", or a name as written), by the
    // name it is read as (CategoryLookup: "2-Part Choir" is 2-Part Choir, never Part Choir),
    // letter case ignored; the first active category of the name with a room decides. Empty
    // when there is none, with why in whyNone; a text that reads as two categories gives none.
    QString of(const QString& reference, QString* whyNone = nullptr) const;
    // The reference a student of that category holds while a category of its name is active:
    // the first such category's own ("12-Trumpet" for "Trumpet", "7-Trumpet" or "12-trumpet"),
    // room or none. Empty when no active category has the name.
    QString held(const QString& reference) const;
    // The category row a student of that category is read as, for his counts and his linked
    // cards: the row the reference itself is (CategoryLookup::referenceRow) while it is active; else the
    // active category of its name, as held gives it; else the row the reference is, or the first
    // row of the name, active or not. -1 for a name no category carries ("17-Tuba" while no row
    // is named Tuba, whatever row 17 is) and for a text that reads as two categories.
    int rowOf(const QString& reference) const;
    // Whether the record at row of list was never given a judge room (and so no slot or time).
    static bool roomless(const ListModel& list, int row);
    // Why a student of that category has no audition, in the words of NoJudgeRoomLine: why the
    // category gives no room, or, when it gives one now, that he has not been scheduled since.
    QString whyRoomless(const QString& reference) const;
    // The categories these rooms were read from.
    const CategoryLookup& categories() const { return categories_; }

private:
    static QString keyOf(const QString& name);
    // Why a text that reads as two categories (CategoryLookup::readsTwoWays) gives none: both
    // named. Empty for any other text.
    QString twoWays(const QString& reference) const;
    // The key of the name a reference is read as.
    QString nameKey(const QString& reference) const;
    CategoryLookup categories_;
    QHash<QString, QString> room_;  // by the name folded
    QHash<QString, QString> held_;  // active categories' references, by the name folded
    QHash<QString, int> heldRow_;   // the rows of those references
    QHash<QString, int> namedRow_;  // the first row of every name, active or not
    QHash<QString, QString> why_;   // names with no room: why
};

// Said once for every student a lookup left without a judge room, each named (ID, name,
// school) with his category and why it gives no room; the first kNoRoomNamed are listed and
// the others counted. Begins "Error: No match was found.". Empty when there is none.
inline constexpr int kNoRoomNamed = 20;
QString NoJudgeRoomMessage(const QStringList& students);
// One student of that message: the record at row of list, and why his category gave no room.
QString NoJudgeRoomLine(const ListModel& list, int row, const QString& whyNone);

class AddRecordWindow : public RecordFormWindow {
    Q_OBJECT
public:
    AddRecordWindow();

    // --- Controls, in creation order ---------------------------------------------------------
    ListBox Input;
    PushButton AddClose;
    PushButton Close2;
    PopupMenu Categories;
    PushButton AddNew;
    StaticText Category;
    StaticText StaticText1;
    GroupBox SpecialRequests;
    RadioButton Early;
    RadioButton Late;
    RadioButton None;
    CheckBox Change;       // hidden: ticked while editing
    PopupMenu Schools;
    StaticText StaticText2;
    StaticText OldCategory;  // hidden: the category before an edit

    // The captions that tell the mode.
    static const QString kAddCaption;
    static const QString kChangeCaption;

    void Event_Open() override;
    bool Event_KeyDown(int key) override;
    void Input_Open();
    void AddClose_Action();
    void Categories_Open();
    void AddNew_Action();
    void Change_Action();
    void Schools_Open();
    void OldCategory_Open();

    // True when the input is refused (the organiser has been told).
    bool CheckEm();
    // Writes the input into the roster: a new record, or the record the dialog was opened
    // for. False when nothing was written (no ID left, or the edited record is gone).
    bool AddEm(bool editing);
    void ClearEm();
    void PopulateInput();
    // The judge room ("03") of the category in column 3 of roster row `row` (see JudgeRooms);
    // empty, after a message naming the student, when it gives none.
    QString FindJudgeNumber(int row);
    // The judge room of category row `row`, two digits ("03").
    static QString JudgeRoomOf(int row);

    // --- Linked records (schedule/Linking.cpp) --------------------------------------------------
    // Makes the record in roster row `row` a primary record with one secondary record per
    // linked category, when its category is a primary category.
    void HandleLinks(int row);
    // Empties both Links lists and links every record of the roster anew. With kept, each card
    // that existed before takes its old ID, and new IDs are handed out above the kept ones.
    void HandleAllLinks(SecondaryIds* kept = nullptr);
    // Removes the secondary records and the master copy of the record in roster row `row`.
    void DeleteOldSecondariesPrimaries(int row);
    // Carries the edited values of the primary record in roster row `row` to its group.
    void UpdateOtherRecords(int row);

    // --- Opening (from the Students window) ------------------------------------------------------
    void openForAdd();
    // Opens the dialog for the record in roster row `row`; closes it again and answers false
    // when the student already has results.
    bool openForEdit(int row);
    // The roster row of the record being edited, wherever it stands now; -1 when it is gone.
    int editedRow() const;

protected:
    // The fields, the category and school chosen and the request.
    QStringList formState() const override;

private:
    // The Grade field takes digits: any other character, typed or pasted, is refused in words.
    bool Grade_KeyDown(int key);

    // Links roster row `row`: each secondary record takes its card's ID from kept when given
    // and there, else the next of the new IDs from firstId on. A record whose removal from the
    // roster is due (primaries hidden) is marked in dropLater when given, else removed at once.
    // Answers the number of new IDs used.
    int linkRecord(int row, int firstId, std::vector<char>* dropLater, SecondaryIds* kept);
    // The number of new IDs that writing the input needs.
    int idsNeeded(bool editing) const;
    void selectPopup(PopupMenu& popup, const QString& text);
    // Adds the edited record's school to the school pop-up when no director row holds it.
    void offerOwnSchool(const QString& school);
    // Whether the school pop-up offers the school already (letter case ignored).
    bool offersSchool(const QString& school) const;

    QString editId_;
    QPersistentModelIndex editIndex_;
};

AddRecordWindow& AddRecord();
