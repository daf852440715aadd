/*
 * Shows the directory of directors and opens the add/edit dialog on it. The list here is the
 * record store itself: the dialog writes its rows directly, takes its labels from the headings and
 * uses the current row as the target of an edit. Before showing the dialog, this window sets its
 * captions, its Change tick and, for an edit, its values and the old school name. Deleting is done
 * here, without the dialog.
 */
#include "roster/DirectorWindow.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "roster/DirectorAddRecordWindow.h"
#include "rostertools/RegCountsWindow.h"

namespace {
constexpr int kWidth = 941;
constexpr int kHeight = 465;
// Bottom edge of the list at the design height. The 465 - 375 = 90 pixels below it hold the
// buttons and the count, and resizing keeps that strip the same height.
constexpr int kListBottom = 375;
} // namespace

DirectorWindow::DirectorWindow()
    : DataWindow(QStringLiteral("Director"), QStringLiteral("Directors"), kWidth, kHeight,
                 QStringLiteral("Directors - ")),
      DirectorList(this, QStringLiteral("DirectorList")),
      StaticText1(this, QStringLiteral("StaticText1"), 10, 435, 80, 20, QStringLiteral("Registered:")),
      CountBox(this, QStringLiteral("CountBox"), 92, 435, 60, 20),
      Add(this, QStringLiteral("Add"), 791, 385, 140, 20, QStringLiteral("Add Director")),
      ChangeDirector(this, QStringLiteral("ChangeDirector"), 791, 410, 140, 20, QStringLiteral("Edit Director")),
      Delete(this, QStringLiteral("Delete"), 791, 435, 140, 20, QStringLiteral("Delete Director")),
      TextFileSave(this, QStringLiteral("TextFileSave"), 641, 410, 140, 20, QStringLiteral("Text File Save")),
      RegCount(this, QStringLiteral("RegCount"), 641, 435, 140, 20, QStringLiteral("Show Registered"))
{
    DirectorList.setBounds(10, 10, kWidth - 20, kListBottom - 10);
    // Must agree with the fifteen headings below, since the dialog makes one form row from each.
    // The star in "School*" goes along into the form's label, where the dialog's note explains it
    // as required.
    DirectorList.setColumnCount(15);
    DirectorList.setHeadings({"First Name", "Last Name", "School*", "Address", "City", "State", "Zip", "Email",
                              "Office Phone", "Home Phone", "Cell Phone", "C1", "C2", "C3", "C4"});
    DirectorList.setHasHeading(true);
    DirectorList.setColumnWidths(QStringLiteral(",,25%"));
    // Both start disabled because no row is chosen yet; DirectorList_Change enables them once one
    // is.
    ChangeDirector.setEnabled(false);
    Delete.setEnabled(false);
    keepToBottom({&Add, &ChangeDirector, &Delete, &TextFileSave, &RegCount}, true);
    keepToBottom({&StaticText1, &CountBox}, false);
    // Tab goes through the window as it reads: the list, then the buttons below it row by row,
    // left to right.
    SetTabOrder({DirectorList, Add, TextFileSave, ChangeDirector, RegCount, Delete});

    DirectorList.Change = [this] { DirectorList_Change(); };
    Add.Action = [this] { Add_Action(); };
    ChangeDirector.Action = [this] { ChangeDirector_Action(); };
    Delete.Action = [this] { Delete_Action(); };
    TextFileSave.Action = [this] { TextFileSave_Action(); };
    RegCount.Action = [this] { RegCount_Action(); };
    // View > Directors must reach the application's handler even with this window in front.
    menuHandlers[QStringLiteral("DirectorData")] = [this] { return _DirectorData_Action(); };
    DirectorList_Open();
}

void DirectorWindow::Event_Resized(int width, int height)
{
    DataWindow::Event_Resized(width, height);
    // The list grows with the window but never falls below its design size. A height of 600 gives
    // 600 - 90 - 10 = 500 for the list; a height of 400 is taken as 465 and gives 365, the same as
    // in the constructor.
    DirectorList.setBounds(10, 10, std::max(width, kWidth) - 20,
                           std::max(height, kHeight) - (kHeight - kListBottom) - 10);
}

void DirectorWindow::showCount()
{
    CountBox.setText(QString::number(DirectorList.rowCount()));
}

void DirectorWindow::DirectorList_Open() { showCount(); }

// Rows can be added through the dialog while this window is not in front, so the count is taken
// again on return.
void DirectorWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    showCount();
}

void DirectorWindow::DirectorList_Change()
{
    ChangeDirector.setEnabled(DirectorList.listIndex() >= 0);
    Delete.setEnabled(DirectorList.selCount() > 0);
    showCount();
}

// The caption must be set before the dialog is shown, as the dialog's handlers compare it to tell
// adding from changing. The tick is cleared before Change_Action, so that the call opens the first
// cell for typing.
void DirectorWindow::Add_Action()
{
    DirectorAddRecordWindow& d = DirectorAddRecord();
    d.hide();
    d.setTitle(QStringLiteral("Add Director Records"));
    d.AddNew.setCaption(DirectorAddRecordWindow::kAddCaption);
    d.AddClose.setCaption(QStringLiteral("Add Record - Close"));
    d.Change.setValue(false);
    d.Change_Action();
    d.keepAsOpened();
    d.showModal();
}

// Prepares the dialog in a fixed order: mode first, then the values, then the old school name, and
// only then the state kept as opened, so that it already includes the record's own values.
void DirectorWindow::ChangeDirector_Action()
{
    const int row = DirectorList.listIndex();
    if (row < 0) return;
    DirectorAddRecordWindow& d = DirectorAddRecord();
    d.hide();
    d.Change.setValue(true);
    d.setTitle(QStringLiteral("Change Director Records"));
    d.AddNew.setCaption(DirectorAddRecordWindow::kChangeCaption);
    d.AddClose.setVisible(false);
    // Column c goes to form row c, the reverse of what AddEm does on saving. The loop stops at the
    // shorter of the two, so no cell outside the form is written.
    for (int c = 0; c < DirectorList.columnCount() && c < d.Input.rowCount(); ++c)
        d.Input.setCell(c, InputCol::Value, DirectorList.cell(row, c));
    // Read back from the form before any typing; UpdateSchools later finds the school's students
    // and results by this name.
    d.OldSchool = d.Input.cell(DirectorCol::School, InputCol::Value);
    d.keepAsOpened();
    // The record is changed from the keys at once, as a new one is typed.
    d.Input.editCell(0, InputCol::Value);
    d.showModal();
}

void DirectorWindow::Delete_Action()
{
    const int row = DirectorList.listIndex();
    if (row < 0) return;
    // Only the directory entry goes: students and results keep their school's name.
    if (AskYesNo(QStringLiteral("Are you sure you want to delete ") + DirectorList.cell(row, DirectorCol::School) +
                     QLatin1Char('?'),
                 MsgIcon::Question, Answer::No) != Answer::Yes)
        return;
    DirectorList.removeRow(row);
    showCount();
    App().columnize(DirectorList);
    Judge().RunBackupThread();
}

void DirectorWindow::TextFileSave_Action()
{
    // An empty list is not offered for saving at all.
    if (DirectorList.rowCount() > 0) App().SaveListBoxAsText(DirectorList, false);
}

void DirectorWindow::RegCount_Action()
{
    RegCounts().show();
}

DirectorWindow& Director() { return windowInstance<DirectorWindow>(); }
