#include "imports/Completion.h"

#include "app/App.h"
#include "imports/ImportFromEmailsWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Text.h"
#include "roster/AddRecordWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/Linking.h"
#include "schedule/Slots.h"
#include "schedule/LinksWindow.h"
#include "schedule/StudentIds.h"
#include "setup/SetupWindow.h"

#include <QHash>
#include <QSet>

#include <algorithm>

bool CompleteImportedStudents(bool skipIDs)
{
    return ImportFromEmails().completeFiles(skipIDs);
}

bool CompleteImportedStudents(bool skipIDs, SecondaryIds kept)
{
    return ImportFromEmails().completeFiles(skipIDs, std::move(kept));
}

bool CompleteImportOrTakeItBack(int rosterBefore, int directorsBefore)
{
    if (CompleteImportedStudents(false)) return true;
    auto dropFrom = [](ListBox& list, int first) {
        std::vector<char> drop(size_t(list.rowCount()), 0);
        for (int r = std::max(first, 0); r < list.rowCount(); ++r) drop[size_t(r)] = 1;
        list.removeRows(drop);
    };
    DirectorWindow& director = Director();
    dropFrom(Students().StudentList, rosterBefore);
    dropFrom(director.DirectorList, directorsBefore);
    director.CountBox.setText(QString::number(director.DirectorList.rowCount()));
    return false;
}

bool RebuildIdsFit(bool skipIDs, SecondaryIds kept)
{
    StudentsWindow& students = Students();
    const ListBox& roster = students.StudentList;
    const ListBox& primary = Links().Primary;
    const JudgeRooms rooms;
    // The records a rebuild starts from: everything but the secondary records, hidden primary
    // records included. New IDs come above them and above every kept secondary ID; a card
    // that keeps its ID needs none.
    qint64 highest = kept.highest();
    qint64 needed = 0;
    auto count = [&](const ListModel& list, int r) {
        const QString category = list.cell(r, StudentCol::Category);
        const QString id = list.cell(r, StudentCol::ID);
        if (id.isEmpty()) {
            // A record without an ID is neither numbered nor linked when IDs are kept.
            if (skipIDs) return;
            ++needed;
        }
        highest = std::max<qint64>(highest, IntVal(id));
        // Counted as the pass links him: by the reference it gives him (see AssignJudPosTime),
        // and only while that reference is its row's, number and name (see linkRecord).
        const QString held = rooms.held(category);
        for (int s : SecondaryCategoryRows(rooms.categories().referenceRow(held.isEmpty() ? category : held)))
            if (id.isEmpty() || kept.take(id, s).isEmpty()) ++needed;
    };
    for (int r = 0; r < roster.rowCount(); ++r)
        if (!IsSecondaryRecord(roster, r)) count(roster, r);
    if (!students.PrimariesShowing.value())
        for (int r = 0; r < primary.rowCount(); ++r) count(primary, r);

    const qint64 first = std::max<qint64>(highest + 1, kFirstStudentId);
    if (needed == 0 || first + needed - 1 <= kLastStudentId) return true;
    MsgBox(QStringLiteral("The students cannot be scheduled: they need %1 new student IDs, from %2 on, and IDs end "
                          "at %3. Nothing was changed. Delete students who no longer take part, or renumber the "
                          "IDs, to make room.")
               .arg(needed)
               .arg(first)
               .arg(kLastStudentId));
    return false;
}

void ClearLinksForRebuild()
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    LinksWindow& links = Links();
    if (!students.PrimariesShowing.value()) students.ShowEm(kPrimaryKind);
    std::vector<char> secondary(size_t(roster.rowCount()), 0);
    for (int r = 0; r < roster.rowCount(); ++r) secondary[size_t(r)] = IsSecondaryRecord(roster, r);
    roster.removeRows(secondary);
    links.Primary.deleteAllRows();
    links.Secondary.deleteAllRows();
    for (int r = 0; r < roster.rowCount(); ++r) ClearLinkTags(roster, r);
}

// --- The pass, on the remote registration import window ------------------------------------------

bool ImportFromEmailsWindow::completeFiles(bool skipIDs)
{
    return completeFiles(skipIDs, SecondaryIds::Collect());
}

bool ImportFromEmailsWindow::completeFiles(bool skipIDs, SecondaryIds kept)
{
    if (!RebuildIdsFit(skipIDs, kept)) return false;
    ClearLinksForRebuild();
    if (!skipIDs) AssignIDs(kept);
    AssignJudPosTime();

    // The groups are made again with the IDs their cards had: printed labels and cards stay
    // true, and only a card that did not exist before gets a new ID.
    // A form the organiser has open stays as it is, with what was typed in it.
    AddRecordWindow& dialog = AddRecord();
    const bool inSight = dialog.isVisible();
    if (!inSight) dialog.hide();
    dialog.HandleAllLinks(&kept);
    if (!inSight) dialog.close();

    StudentsWindow& students = Students();
    DirectorWindow& director = Director();
    App().columnize(director.DirectorList);
    App().columnize(students.StudentList);
    students.UpdateRegAudCounts();
    students.CalculateStudentCountBox();
    director.CountBox.setText(QString::number(director.DirectorList.rowCount()));
    return true;
}

void ImportFromEmailsWindow::AssignIDs(const SecondaryIds& kept)
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    // One search for the highest ID, then counting on in roster order. The secondary records
    // are out of the lists now, but their IDs come back with them.
    int next = std::max(IntVal(students.FindNewId()), kept.highest() + 1) - 1;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (roster.cell(r, StudentCol::ID).isEmpty()) roster.setCell(r, StudentCol::ID, QString::number(++next));
}

int ImportFromEmailsWindow::FindNextPosition(int row)
{
    (void)row;
    // Every judge room is numbered afresh from 000: a position a record held before is not kept.
    return -1;
}

void ImportFromEmailsWindow::AssignJudPosTime()
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    const int n = roster.rowCount();

    // A category that is not active, or has no room, gives none, as a name of no category:
    // every student left so is named, all in one message.
    // A student whose category has become active since he came (made active, or its name
    // typed right) takes that category's own reference as an import would give it: the
    // registration counts and the linked cards go by its number.
    const JudgeRooms rooms;
    const SetupWindow& setup = Setup();
    QStringList roomless;
    for (int r = 0; r < n; ++r) {
        const QString category = roster.cell(r, StudentCol::Category);
        // Read by its whole name first: "2-Part Choir" is never taken for the row 2 its front
        // would give, nor moved to a "Part Choir" added since.
        const QString held = rooms.held(category);
        if (!held.isEmpty() && rooms.categories().referenceRow(category) != setup.categoryRowOf(held))
            roster.setCell(r, StudentCol::Category, held);
        QString why;
        const QString room = rooms.of(roster.cell(r, StudentCol::Category), &why);
        if (room.isEmpty()) roomless << NoJudgeRoomLine(roster, r, why);
        roster.setCell(r, StudentCol::Jdg, room);
    }
    if (!roomless.isEmpty()) MsgBox(NoJudgeRoomMessage(roomless));

    NoSortWindow.setValue(true);
    students.Sort.setText(QStringLiteral("Schedule"));
    students.SortRosterBy(StudentCol::Jdg);
    NoSortWindow.setValue(false);

    QString current;
    int counter = -1;
    for (int r = 0; r < n; ++r) {
        const QString jdg = roster.cell(r, StudentCol::Jdg);
        // A student of no room has no slot in any: no position is numbered for him, and none
        // that he held stays, as he was told.
        if (!NamesJudgeRoom(jdg)) {
            roster.setCell(r, StudentCol::PLc, QString());
            students.PositionToTime(roster, r);
            continue;
        }
        if (!CiEquals(jdg, current)) {
            counter = FindNextPosition(r);
            current = jdg;
        }
        roster.setCell(r, StudentCol::PLc, FormatNumber(++counter, QStringLiteral("000")));
        students.PositionToTime(roster, r);
    }
}

QList<QStringList> DirectorRowsNotListed(const QList<QStringList>& rows)
{
    const auto key = [](const QString& school, const QString& first, const QString& last, const QString& email) {
        QStringList parts{school, first, last, email};
        for (QString& p : parts) p = p.trimmed().toCaseFolded();
        return parts.join(QLatin1Char('\n'));
    };
    QSet<QString> listed;
    const ListBox& directors = Director().DirectorList;
    for (int r = 0; r < directors.rowCount(); ++r)
        listed.insert(key(directors.cell(r, DirectorCol::School), directors.cell(r, DirectorCol::FirstName),
                          directors.cell(r, DirectorCol::LastName), directors.cell(r, DirectorCol::Email)));
    QList<QStringList> added;
    for (const QStringList& row : rows) {
        const QString k = key(row.value(DirectorCol::School), row.value(DirectorCol::FirstName),
                              row.value(DirectorCol::LastName), row.value(DirectorCol::Email));
        if (listed.contains(k)) continue;
        listed.insert(k);
        added.append(row);
    }
    return added;
}
