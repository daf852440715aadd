#pragma once
// The event's settings for the remote registration service: the four-letter event code, the
// server directory, the address that receives the registrations, four extra director fields,
// any number of extra student fields and whether early or late times may be asked for.
//
// It is a data window: its controls are the only store of these settings, so a click on
// its close box must not lose them. The companion file writer (Setup's "Create Companion
// File for Remote Registration") shows it modally and writes the file from its controls
// unless the organiser left it by Abort (or its close box), which ticks Abort2.

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

// The columns of CompanionFile.DirectorInput: four rows, extra director fields 1 to 4.
namespace DirectorInputCol {
enum : int {
    Label = 0,     // editable
    Required = 1,  // check box
};
}

// The columns of CompanionFile.StudentInput: one row per extra student field.
namespace StudentInputCol {
enum : int {
    Number = 0,    // the field's number, 1, 2, ... from the top
    Label = 1,     // editable
    Required = 2,  // check box
};
}

// Everything that may not stand in a server directory: it names a folder inside the
// server's data area, so it may not climb out of it, name another one, or break a line of
// the companion file. The remote registration operations check it again, since an event
// file may bring a server directory that this window never checked.
bool badServerDirectory(const QString& dir);

class CompanionFileWindow : public DataWindow {
    Q_OBJECT
public:
    CompanionFileWindow();

    // --- Controls, in creation order ------------------------------------------------------
    StaticText StaticText1;
    ListBox DirectorInput;       // DirectorInputCol
    ListBox StudentInput;        // StudentInputCol
    CheckBox AllowEarly;
    CheckBox AllowLate;
    LittleArrows LittleArrows1;  // adds and removes student field rows
    StaticText InputCount;       // the number of student field rows, as text
    EditField EventCode;
    StaticText FourLetterEventCode;
    PushButton PushButton1;      // "Continue"
    PushButton Abort;
    CheckBox Abort2;             // hidden flag: the organiser aborted
    EditField ServeDir;
    StaticText StaticText2;
    EditField EmailAddress;
    StaticText StaticText3;

    // --- Handlers ---------------------------------------------------------------------------
    void DirectorInput_Open();
    bool DirectorInput_CellKeyDown(int row, int column, int key);
    void DirectorInput_GotFocus();
    void StudentInput_Open();
    bool StudentInput_CellKeyDown(int row, int column, int key);
    void LittleArrows1_Down();
    void LittleArrows1_Up();
    void PushButton1_Action();
    void Abort_Action();
    void Event_Activate() override;
    // The close box does what Abort does, then hides the window (while the event is open).
    bool Event_CancelClose(bool appQuitting) override;

    // The extra fields become headings of the roster and director lists.
    void AddColumns();
    void AddDirectorHeadings();
    void AddStudentHeadings();
    // False, after telling the organiser, when an extra field's name would break the
    // companion file (it begins with the event mark).
    bool CheckFieldNames();
    // True when the address is to be accepted; asks the organiser when it looks wrong.
    bool CheckValidEmailAddress(const QString& address);

private:
    void bindHandlers();
};

CompanionFileWindow& CompanionFile();
