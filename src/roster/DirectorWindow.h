#pragma once
// The school directors: one row per school.

#include "app/DataWindow.h"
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
    bool _DirectorData_Action() { return false; }
};

DirectorWindow& Director();
