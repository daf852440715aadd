#pragma once
// The school directors: one row per school. A student names his school by its School text.

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

// The columns of Director.DirectorList; the last four carry names the organiser gives them.
namespace DirectorCol {
enum : int {
    FirstName = 0,
    LastName = 1,
    School = 2,
    Address = 3,
    City = 4,
    State = 5,
    Zip = 6,
    Email = 7,
    OfficePhone = 8,
    HomePhone = 9,
    CellPhone = 10,
    Extra1 = 11,
    Extra2 = 12,
    Extra3 = 13,
    Extra4 = 14,
};
}

class DirectorWindow : public DataWindow {
    Q_OBJECT
public:
    DirectorWindow();

    ListBox DirectorList;
    StaticText StaticText1;
    StaticText CountBox;
    PushButton Add;
    PushButton ChangeDirector;
    PushButton Delete;
    PushButton TextFileSave;
    PushButton RegCount;

    void Event_Activate() override;
    void Event_Resized(int width, int height) override;
    void DirectorList_Change();
    void DirectorList_Open();
    void Add_Action();
    void Delete_Action();
    void TextFileSave_Action();
    void ChangeDirector_Action();
    void RegCount_Action();
    bool _DirectorData_Action() { return false; }

    // Shows the number of director records.
    void showCount();
};

DirectorWindow& Director();
