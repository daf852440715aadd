// Changing the audition order and the IDs that registration produced: two students switch
// their slots, the schedule is shuffled within each category and request, the IDs are
// shuffled among the records. Every link group stays one person with one slot, and every link
// tag goes on naming the record it named.

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "schedule/Slots.h"
#include "schedule/StudentIds.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <QHash>

// --- The time switch ----------------------------------------------------------------------------

StudentsWindow::SelectedPair StudentsWindow::LoadStudents() const
{
    SelectedPair pair;
    for (int r = 0; r < StudentList.rowCount() && pair.secondRow < 0; ++r) {
        if (!StudentList.selected(r)) continue;
        QStringList cells;
        for (int c = 0; c < StudentList.columnCount(); ++c) cells << StudentList.cell(r, c);
        if (pair.firstRow < 0) {
            pair.first = cells;
            pair.firstRow = r;
        } else {
            pair.second = cells;
            pair.secondRow = r;
        }
    }
    return pair;
}

void StudentsWindow::SwitchSelectedTimes()
{
    const int selected = StudentList.selCount();
    if (selected > 2) {
        MsgBox(QStringLiteral("You may not select more than two students for a time switch."));
        StudentList.setListIndex(-1);
        return;
    }
    if (selected < 2) return;

    // Two students selected: their slots may be switched.
    const SelectedPair p = LoadStudents();
    if (!CiEquals(p.first[StudentCol::Jdg], p.second[StudentCol::Jdg])) {
        MsgBox(QStringLiteral("You may not switch times unless the judge numbers match."));
        StudentList.setListIndex(-1);
        return;
    }
    // Two students of no room have no times to switch, and their early/late requests are theirs.
    if (!NamesJudgeRoom(p.first[StudentCol::Jdg])) {
        MsgBox(QStringLiteral("These students have no judge room, and so no slot or time to switch."));
        StudentList.setListIndex(-1);
        return;
    }
    auto named = [](const QStringList& r) {
        return r[StudentCol::FirstName] + QLatin1Char(' ') + r[StudentCol::LastName] + QStringLiteral(" (") +
               r[StudentCol::Time] + QLatin1Char(')');
    };
    if (AskYesNo(QStringLiteral("Would you like to switch the times for ") + named(p.first) + QStringLiteral(" and ") +
                     named(p.second) + QLatin1Char('?'),
                 MsgIcon::Question, Answer::Yes) != Answer::Yes) {
        StudentList.setListIndex(-1);
        return;
    }
    for (int c : {StudentCol::EL, StudentCol::Time, StudentCol::PLc}) {
        StudentList.setCell(p.secondRow, c, p.first[c]);
        StudentList.setCell(p.firstRow, c, p.second[c]);
    }
    UpdatePrimarySecondaryTimes();
    StudentList.setListIndex(-1);
    Judge().RunBackupThread();
}

// --- The schedule scramble ----------------------------------------------------------------------

void TessivarApp::ScrambleSchedule()
{
    if (SetupWindow::judgingHasBegun()) {
        MsgBox(QStringLiteral("Scrambling the students' time schedule is not allowed after judging has begun."));
        return;
    }
    // A hidden primary record holds a slot that the scramble would not see and deal again.
    if (Judged().IsAnythingHidden()) return;
    if (AskYesNo(QStringLiteral("Are you sure you want to scramble the students' audition times? Note: Scramble "
                                "Schedule will also recognize early/late requests."),
                 MsgIcon::Question, Answer::Yes) != Answer::Yes)
        return;

    StudentsWindow& s = Students();
    ListBox& roster = s.StudentList;
    LinksWindow& links = Links();
    // Secondary records hold their primary's slot: they leave while the slots move and come
    // back from their master copies with the new times.
    const bool secondariesOut = links.Primary.rowCount() > 0 && s.SecondariesShowing.value();
    if (secondariesOut) s.HideEm(kSecondaryKind);
    s.SequenceJudges();
    s.SortRosterBy(StudentCol::EL);

    // A run: consecutive rows of one category with one kind of request. Its slots are shuffled
    // among its records, so early requests keep the earliest slots and late ones the latest.
    const int n = roster.rowCount();
    std::vector<int> run;
    for (int r = 0; r < n; ++r) {
        if (r > 0 && !(CiEquals(roster.cell(r, StudentCol::EL), roster.cell(r - 1, StudentCol::EL)) &&
                       CiEquals(roster.cell(r, StudentCol::Category), roster.cell(r - 1, StudentCol::Category)))) {
            RedealSlots(roster, run, Deal::AtRandom);
            run.clear();
        }
        run.push_back(r);
    }
    RedealSlots(roster, run, Deal::AtRandom);

    std::vector<int> primaries;
    for (int r = 0; r < n; ++r)
        if (IsPrimaryRecord(roster, r)) primaries.push_back(r);
    links.CopyTimesToMasterCopies(primaries);
    if (secondariesOut) s.ShowEm(kSecondaryKind);
    s.SortRosterBy(StudentCol::Category);
    Judge().RunBackupThread();
}

// --- The ID scramble ----------------------------------------------------------------------------

void StudentsWindow::ScrambleStudentIDs()
{
    if (SetupWindow::judgingHasBegun()) {
        MsgBox(QStringLiteral("Scrambling IDs is not allowed after judging has begun."));
        return;
    }
    if (AskYesNo(QStringLiteral("Are you sure you want to scramble the ID Numbers?"), MsgIcon::Question,
                 Answer::Yes) != Answer::Yes)
        return;
    // Every record takes part, listed or hidden; the organiser's choice is restored at the end.
    if (!PrimariesShowing.value()) ShowEm(kPrimaryKind);
    if (!SecondariesShowing.value()) ShowEm(kSecondaryKind);

    // The IDs are shuffled among the records that have one: a record without an ID given one
    // would leave another record, perhaps a linked one, with none.
    std::vector<int> rows;
    std::vector<QString> before;
    for (int r = 0; r < StudentList.rowCount(); ++r) {
        if (StudentList.cell(r, StudentCol::ID).isEmpty()) continue;
        rows.push_back(r);
        before.push_back(StudentList.cell(r, StudentCol::ID));
    }
    const int n = int(rows.size());
    std::vector<QString> after = before;
    ShuffleList(after);
    for (int i = 0; i < n; ++i) StudentList.setCell(rows[size_t(i)], StudentCol::ID, after[size_t(i)]);

    LinksWindow& links = Links();
    if (links.Primary.rowCount() > 0) {
        // Old ID to new, the first record in roster order deciding for an ID held twice. Every
        // value is looked up once, so none is renamed twice; an empty tag is no ID.
        QHash<QString, QString> renamed;
        renamed.reserve(n);
        for (int i = 0; i < n; ++i)
            if (!renamed.contains(StudentIdKey(before[size_t(i)])))
                renamed.insert(StudentIdKey(before[size_t(i)]), after[size_t(i)]);
        const int kIdTags[] = {LinkTag::Key, LinkTag::FirstId, LinkTag::FirstId + 1, LinkTag::FirstId + 2,
                               LinkTag::FirstId + 3};
        auto rename = [&renamed](const QString& id, QString* out) {
            const auto it = renamed.constFind(StudentIdKey(id));
            if (id.isEmpty() || it == renamed.cend()) return false;
            *out = it.value();
            return true;
        };
        for (ListBox* list : {&StudentList, &links.Primary, &links.Secondary}) {
            const bool master = list != &StudentList;
            for (int r = 0; r < list->rowCount(); ++r) {
                QString id;
                if (master && rename(list->cell(r, StudentCol::ID), &id)) list->setCell(r, StudentCol::ID, id);
                for (int t : kIdTags)
                    if (rename(ListModel::tagText(list->cellTag(r, t)), &id)) list->setCellTag(r, t, id);
            }
        }
        ReturnPrimarySecondaryToPreviousState();
    }
    Judge().RunBackupThread();
}
