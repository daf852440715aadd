/*
 * Fills the director list from a two-column form and pushes a renamed school out to the lists that
 * hold its name as text. The form is built from the director list's headings, so form row c always
 * stands for list column c, and both saving and filling count on that. The caption of the AddNew
 * button holds the mode, and its handler picks adding or changing by it. A save passes the
 * required-field check first, then writes the row, then starts the backup, so that the backup
 * follows the new data.
 */
#include "roster/DirectorAddRecordWindow.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"

#include <QCloseEvent>

const QString DirectorAddRecordWindow::kAddCaption = QStringLiteral("Add Record - New Input Screen");
const QString DirectorAddRecordWindow::kChangeCaption = QStringLiteral("Change Director Information");

DirectorAddRecordWindow::DirectorAddRecordWindow()
    : RecordFormWindow(QStringLiteral("DirectorAddRecord"), QStringLiteral("Add Director Records"), 327, 455, Kind::Dialog),
      StaticText1(this, QStringLiteral("StaticText1"), 10, 6, 307, 46,
                  QStringLiteral("Use the TAB key to move through the list.\n\nItems with an asterisk (*) are required."),
                  true),
      Input(this, QStringLiteral("Input")),
      AddNew(this, QStringLiteral("AddNew"), 10, 365, 307, 24, QString()),
      AddClose(this, QStringLiteral("AddClose"), 10, 393, 307, 24, QString()),
      Close2(this, QStringLiteral("Close2"), 10, 421, 307, 24, QStringLiteral("Close - No Save")),
      Change(this, QStringLiteral("Change"), 10, 440, 60, 12, QStringLiteral("Change"), true)
{
    Input.setBounds(10, 56, 307, 300);
    SetUpInputForm(Input, AddNew, *this);
    StaticText1.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Change.setVisible(false);
    AddNew.setDefault(true);
    AddNew.Action = [this] { AddNew_Action(); };
    AddClose.Action = [this] { AddClose_Action(); };
    Close2.Action = [this] { Close2_Action(); };
    Change.Action = [this] { Change_Action(); };
}

void DirectorAddRecordWindow::Event_Open() { Input_Open(); }

bool DirectorAddRecordWindow::Event_KeyDown(int key)
{
    return ConfirmOnReturn(key, AddNew);
}

void DirectorAddRecordWindow::Input_Open() { PopulateInput(); }

// The labels are read from the list itself, so a column added to the director list gets its form
// row without a change here.
void DirectorAddRecordWindow::PopulateInput()
{
    const ListBox& directors = Director().DirectorList;
    QStringList labels;
    for (int c = 0; c < directors.columnCount(); ++c) labels << directors.heading(c);
    FillInputForm(Input, labels);
}

void DirectorAddRecordWindow::Change_Action()
{
    // While a record is being edited the caller fills the form first and opens the first cell
    // itself; only adding starts the typing from here.
    if (Change.value()) return;
    Input.editCell(0, InputCol::Value);
}

bool DirectorAddRecordWindow::CheckEm() { return RefuseMissingFields(Input); }

// Adding appends a row and writes there: with 12 directors, rows 0 to 11, the new one is row 12.
// Editing overwrites the list's current row, so the selection must still be on the record the form
// was filled from. With no current row, an edit is appended as a new record.
void DirectorAddRecordWindow::AddEm(bool editing)
{
    ListBox& directors = Director().DirectorList;
    int target = directors.listIndex();
    if (!editing || target < 0) {
        directors.addRow();
        target = directors.lastIndex();
    }
    for (int c = 0; c < directors.columnCount(); ++c) directors.setCell(target, c, Input.cell(c, InputCol::Value));
    directors.setListIndex(target);
    App().columnize(directors);
}

void DirectorAddRecordWindow::ClearEm()
{
    // The order matters: the tick must be off before Change_Action, which otherwise returns
    // without opening the first cell.
    PopulateInput();
    Change.setValue(false);
    // The next director is typed at once.
    Change_Action();
    keepAsOpened();
}

// Compares the form with OldSchool, which must have been taken before the user typed. Every list
// is matched on the old name with letter case ignored, and the new name is written just as typed.
void DirectorAddRecordWindow::UpdateSchools()
{
    const QString school = Input.cell(DirectorCol::School, InputCol::Value);
    // A change of letter case alone is no rename.
    if (CiEquals(school, OldSchool)) return;
    ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (CiEquals(roster.cell(r, StudentCol::School), OldSchool)) roster.setCell(r, StudentCol::School, school);
    // The master copies of linked records too: listing them again must not bring the old name back.
    LinksWindow& links = Links();
    for (ListBox* list : {&links.Primary, &links.Secondary})
        for (int r = 0; r < list->rowCount(); ++r)
            if (CiEquals(list->cell(r, StudentCol::School), OldSchool)) list->setCell(r, StudentCol::School, school);
    // A results row names the school in its school-grade cell: school, hyphen, two-character grade.
    ListBox& results = Results().rList;
    for (int r = 0; r < results.rowCount(); ++r) {
        const QString cell = results.cell(r, ResultsCol::School);
        // For "Lincoln-09" the last three characters, "-09", are the hyphen and grade; "Lincoln"
        // is compared, and a rename to "Lincoln North" gives "Lincoln North-09". The length test
        // comes first because a cell shorter than three characters has no such ending to split
        // off.
        if (cell.size() >= 3 && CiEquals(cell.left(cell.size() - 3), OldSchool))
            results.setCell(r, ResultsCol::School, school + cell.right(3));
    }
}

// One button serves both modes. Adding leaves the dialog open with an emptied form for the next
// director, while a saved change closes it. Input refused by CheckEm writes nothing and leaves the
// form as typed.
void DirectorAddRecordWindow::AddNew_Action()
{
    bool close = false;
    if (CiEquals(AddNew.caption(), kAddCaption)) {
        if (!CheckEm()) {
            // The row must be written before ClearEm, which refills the very form AddEm reads
            // from.
            AddEm(false);
            ClearEm();
            Judge().RunBackupThread();
        }
    } else if (CiEquals(AddNew.caption(), kChangeCaption)) {
        // A changed school name is carried into the roster and the results, which a run reads:
        // the form keeps what was typed for afterwards.
        if (RefusedWhileRunning(QStringLiteral("Change Director Records"))) return;
        if (!CheckEm()) {
            AddEm(true);
            UpdateSchools();
            Judge().RunBackupThread();
            close = true;
        }
    }
    Director().showCount();
    if (close) closeSaved();
}

void DirectorAddRecordWindow::AddClose_Action()
{
    // The caption is tested before CheckEm, so outside adding the handler ends without a message
    // about missing fields.
    if (!CiEquals(AddNew.caption(), kAddCaption) || CheckEm()) return;
    AddEm(false);
    Director().showCount();
    Judge().RunBackupThread();
    closeSaved();
}

DirectorAddRecordWindow& DirectorAddRecord() { return windowInstance<DirectorAddRecordWindow>(); }
