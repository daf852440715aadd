// Linked records in the roster: the organiser lists or hides the primary or the secondary
// records with two buttons; the master copies in the Links window stay as they are and the
// roster's copies are made again from them. Times that move within a link group reach every
// member, listed or not.

#include "roster/StudentsWindow.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "schedule/LinkTags.h"
#include "schedule/Linking.h"
#include "schedule/LinksWindow.h"
#include "schedule/StudentIds.h"

#include <QTimer>

namespace {

const QString kHidePrimaries = QStringLiteral("Hide Primaries");
const QString kShowPrimaries = QStringLiteral("Show Primaries");
const QString kHideSecondaries = QStringLiteral("Hide Secondaries");
const QString kShowSecondaries = QStringLiteral("Show Secondaries");

// One button and its flag: the caption says what a click does next.
void toggleKind(StudentsWindow& s, PushButton& button, CheckBox& showing, const QString& kind,
                const QString& hideCaption, const QString& showCaption)
{
    // The e-mail run lists every record the roster lists: none goes or comes back under it.
    if (RefusedWhileRunning(button.caption())) return;
    if (CiEquals(button.caption(), hideCaption)) {
        s.HideEm(kind);
        button.setCaption(showCaption);
        showing.setValue(false);
    } else if (CiEquals(button.caption(), showCaption)) {
        s.ShowEm(kind);
        button.setCaption(hideCaption);
        showing.setValue(true);
    }
    // Counted once the flag says what the roster lists: a selection that moved while the
    // records went was counted with the flag of before.
    s.CalculateStudentCountBox();
}

} // namespace

void StudentsWindow::HideEm(const QString& kind)
{
    if (Links().Primary.rowCount() == 0) return;
    std::vector<char> drop(size_t(StudentList.rowCount()), 0);
    for (int r = 0; r < StudentList.rowCount(); ++r) drop[size_t(r)] = CiEquals(RecordKind(StudentList, r), kind);
    StudentList.removeRows(drop);
}

void StudentsWindow::ShowEm(const QString& kind)
{
    LinksWindow& links = Links();
    const ListBox& source = CiEquals(kind, kPrimaryKind) ? links.Primary : links.Secondary;
    for (int r = 0; r < source.rowCount(); ++r) {
        StudentList.addRow();
        MoveRecord(source, r, StudentList, StudentList.lastIndex());
    }
}

void StudentsWindow::Primaries_Action()
{
    toggleKind(*this, Primaries, PrimariesShowing, kPrimaryKind, kHidePrimaries, kShowPrimaries);
}

void StudentsWindow::Secondaries_Action()
{
    toggleKind(*this, Secondaries, SecondariesShowing, kSecondaryKind, kHideSecondaries, kShowSecondaries);
}

void StudentsWindow::ReturnPrimarySecondaryToPreviousState()
{
    if (!PrimariesShowing.value()) HideEm(kPrimaryKind);
    if (!SecondariesShowing.value()) HideEm(kSecondaryKind);
}

void StudentsWindow::UpdatePrimarySecondaryTimes()
{
    // Each of the two records carries its own new slot to its own group, whichever of them is
    // linked: a linked record switched with a plain one must not leave its group behind.
    const std::vector<int> slot{StudentCol::EL, StudentCol::Time, StudentCol::PLc};
    std::vector<int> rows;
    for (int r = 0; r < StudentList.rowCount() && rows.size() < 2; ++r)
        if (StudentList.selected(r)) rows.push_back(r);
    for (int r : rows) CopyToLinkGroup(r, slot);
}

void LinksWindow::CopyTimetoPrimarySecondary(int row)
{
    CopyTimesToMasterCopies({row});
}

void LinksWindow::CopyTimesToMasterCopies(const std::vector<int>& rosterRows)
{
    const ListBox& roster = Students().StudentList;
    const QHash<QString, int> primaries = FirstRowById(Primary);
    const QHash<QString, int> secondaries = FirstRowById(Secondary);
    auto copy = [&roster](int from, ListBox& list, int to) {
        if (to < 0) return;
        list.setCell(to, StudentCol::Time, roster.cell(from, StudentCol::Time));
        list.setCell(to, StudentCol::PLc, roster.cell(from, StudentCol::PLc));
    };
    for (int row : rosterRows) {
        copy(row, Primary, primaries.value(StudentIdKey(roster.cell(row, StudentCol::ID)), -1));
        for (const QString& id : LinkedIds(roster, row)) copy(row, Secondary, secondaries.value(StudentIdKey(id), -1));
    }
}

void StudentsWindow::StudentList_CellAction(int row, int column)
{
    if (column != StudentCol::Time) return;
    // The column may have been opened before a run began: the e-mail run sends the times, so a
    // time typed under it goes back, and is said once the editor has closed.
    if (RunHold::active()) {
        if (StudentList.cell(row, column) == holdTimeText) return;
        StudentList.setCell(row, column, holdTimeText);
        QTimer::singleShot(0, this, RefusalToSayLater(QStringLiteral("Changing the times")));
        return;
    }
    // A link group auditions together: a time typed on one of its records is the group's, and
    // its master copies keep it when the records are hidden and listed again.
    CopyToLinkGroup(row, {StudentCol::Time});
    // A time typed longer than the column's widest (10:45 AM over 9:30 AM) shows whole at once,
    // as a typed ID does.
    App().columnize(StudentList);
    Judge().RunBackupThread();
}
