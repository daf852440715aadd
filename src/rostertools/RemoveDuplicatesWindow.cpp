#include "rostertools/RemoveDuplicatesWindow.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "schedule/StudentIds.h"
#include "setup/SetupWindow.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The columns that make two records one student.
constexpr int kCompared[] = {StudentCol::FirstName, StudentCol::LastName, StudentCol::Category, StudentCol::School,
                             StudentCol::Gd};

// The rows of each list that a run takes out; removed in one pass each at the end, so that the
// walk never shifts a row it has still to read.
struct Removal {
    std::vector<char> roster;
    std::vector<char> primary;
    std::vector<char> secondary;
    // IDs that another record shares with a removed one: that record was left alone.
    QStringList sharedIds;
    void noteShared(const QString& id)
    {
        if (!sharedIds.contains(id, Qt::CaseInsensitive)) sharedIds << id;
    }
};

QHash<QString, std::vector<int>> rowsById(const ListModel& list)
{
    QHash<QString, std::vector<int>> out;
    out.reserve(list.rowCount());
    for (int r = 0; r < list.rowCount(); ++r) out[StudentIdKey(list.cell(r, StudentCol::ID))].push_back(r);
    return out;
}

// Takes out the link group of the record in roster row `row`: the row itself, its master copy
// and the secondary records its tags name, never another record's rows, even where that record
// carries the same ID.
class GroupRemover {
public:
    GroupRemover(const ListModel& roster, const ListModel& primary, const ListModel& secondary, Removal& removal)
        : roster_(roster), secondary_(secondary), removal_(removal),
          rosterIds_(rowsById(roster)), primaryIds_(rowsById(primary)), secondaryIds_(rowsById(secondary))
    {
    }

    void removeGroupOf(int row)
    {
        removal_.roster[size_t(row)] = 1;
        const QString id = roster_.cell(row, StudentCol::ID);
        if (rosterIds_.value(StudentIdKey(id)).size() > 1) removal_.noteShared(id);
        if (IsPrimaryRecord(roster_, row)) {
            takeCopy(primaryIds_, removal_.primary, id, [](int) { return true; });
            const QString key = StudentIdKey(id);
            for (const QString& secondaryId : LinkedIds(roster_, row))
                takeCopy(secondaryIds_, removal_.secondary, secondaryId,
                         [this, &key](int r) { return StudentIdKey(LinkKey(secondary_, r)) == key; });
        } else {
            // A secondary record still listed (the Links lists lost their primaries): its own
            // master copy goes with it.
            const QString key = StudentIdKey(LinkKey(roster_, row));
            takeCopy(secondaryIds_, removal_.secondary, id,
                     [this, &key](int r) { return StudentIdKey(LinkKey(secondary_, r)) == key; });
        }
    }

private:
    // Marks the first copy of the ID that belongs to the group and is not taken yet; more
    // than one candidate means another record holds the same ID.
    template <class Belongs>
    void takeCopy(const QHash<QString, std::vector<int>>& ids, std::vector<char>& drop, const QString& id,
                  Belongs belongs)
    {
        if (id.isEmpty()) return;
        int taken = -1;
        int candidates = 0;
        for (int r : ids.value(StudentIdKey(id))) {
            if (drop[size_t(r)] || !belongs(r)) continue;
            ++candidates;
            if (taken < 0) taken = r;
        }
        if (taken >= 0) drop[size_t(taken)] = 1;
        if (candidates > 1 || ids.value(StudentIdKey(id)).size() > 1) removal_.noteShared(id);
    }

    const ListModel& roster_;
    const ListModel& secondary_;
    Removal& removal_;
    QHash<QString, std::vector<int>> rosterIds_;
    QHash<QString, std::vector<int>> primaryIds_;
    QHash<QString, std::vector<int>> secondaryIds_;
};

bool sameStudent(const ListModel& roster, int a, int b)
{
    for (int c : kCompared)
        if (!CiEquals(roster.cell(a, c), roster.cell(b, c))) return false;
    return true;
}

enum class LinkState { Plain, Linked, Unknown };

LinkState kindOf(const ListModel& roster, int row)
{
    const QString kind = RecordKind(roster, row);
    if (kind.isEmpty()) return LinkState::Plain;
    if (CiEquals(kind, kPrimaryKind) || CiEquals(kind, kSecondaryKind)) return LinkState::Linked;
    return LinkState::Unknown;
}

} // namespace

RemoveDuplicatesWindow::RemoveDuplicatesWindow()
    : Window(QStringLiteral("RemoveDuplicates"), QStringLiteral("Remove Student Duplicates"), 456, 300, Kind::Dialog),
      ListBox1(this, QStringLiteral("ListBox1")),
      Info2(this, QStringLiteral("Info2"), 167, 14, 269, 161,
            QStringLiteral("This action will remove all students with the identical columns listed to the left.") +
                kEol + kEol +
                QStringLiteral("Though unlikely, be aware if students share the same information in every area, "
                               "every student will be removed except one.") +
                kEol + kEol + QStringLiteral("Would you like to continue with the removal?"),
            true),
      info(this, QStringLiteral("info"), 181, 187, 255, 29),
      Yes(this, QStringLiteral("Yes"), 356, 228, 80, 20, QStringLiteral("Yes")),
      Close(this, QStringLiteral("Close"), 356, 260, 80, 20, QStringLiteral("Close"))
{
    ListBox1.setBounds(20, 14, 135, 266);
    ListBox1.setColumnCount(1);
    Info2.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWindowModality(Qt::ApplicationModal);
    Yes.Action = [this] { Yes_Action(); };
    Close.Action = [this] { Close_Action(); };
}

void RemoveDuplicatesWindow::Event_Open() { ListBox1_Open(); }

void RemoveDuplicatesWindow::ListBox1_Open()
{
    const ListBox& roster = Students().StudentList;
    for (int c : kCompared) ListBox1.addRow({roster.heading(c)});
}

void RemoveDuplicatesWindow::Yes_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Remove Duplicates"))) return;
    if (RefusedWhileStudentWaits(QStringLiteral("Remove Duplicates"))) return;
    // Cards may have been scored since the roster's button let the window open: removing
    // records then would leave judged cards and results without their student.
    if (SetupWindow::judgingHasBegun()) {
        MsgBox(QStringLiteral("Removing duplicates is not allowed after judging has begun."));
        return;
    }
    // The run compares the students' own texts: a roster showing its tags goes back first.
    StudentsWindow& students = Students();
    if (students.StudentList.showTags()) App().ShowHideCellTags(students.StudentList);
    const bool noStudents = students.StudentList.rowCount() == 0 && Links().Secondary.rowCount() == 0;
    RemoveDups();
    Beep();
    // Rescheduling is worth it only when students went.
    if (noStudents) {
        Info2.setText(QStringLiteral("There are no students in the roster, so there are no duplicates to remove."));
    } else if (removed_ == 0) {
        Info2.setText(QStringLiteral("No duplicates were found: every student is still in the roster."));
    } else {
        Info2.setTextColor(QColor(255, 0, 0));
        Info2.setText(QStringLiteral("Now that you have removed duplicates, you may wish to have Tessivar "
                                     "reschedule your event.") +
                      kEol + kEol + QStringLiteral("You can do this at Setup/Scheduling."));
    }
    Judge().RunBackupThread();
}

void RemoveDuplicatesWindow::Close_Action() { close(); }

void RemoveDuplicatesWindow::RemoveDups()
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    LinksWindow& links = Links();

    // The walk sees unlinked and primary records only. Hiding does nothing while there is no
    // primary master copy, and only what it took out may be listed again afterwards.
    const bool secondariesTakenOut = links.Primary.rowCount() > 0;
    students.HideEm(kSecondaryKind);
    removed_ = 0;
    info.setText(QStringLiteral("Duplicates deleted: 0"));

    students.RemoveDps.setValue(true);
    students.SortRosterBy(StudentCol::LastName);
    students.RemoveDps.setValue(false);

    Removal removal;
    removal.roster.assign(size_t(roster.rowCount()), 0);
    removal.primary.assign(size_t(links.Primary.rowCount()), 0);
    removal.secondary.assign(size_t(links.Secondary.rowCount()), 0);
    GroupRemover groups(roster, links.Primary, links.Secondary, removal);
    QStringList unknownKinds;

    // Upward through the sorted roster: `lower` is the record that stays below `upper` so far.
    // Of equal records the upper one stays, except that an unlinked record goes before a
    // linked one (which would take its secondary registrations with it).
    int lower = roster.rowCount() - 1;
    for (int upper = lower - 1; upper >= 0; --upper) {
        if (!sameStudent(roster, upper, lower)) {
            lower = upper;
            continue;
        }
        const LinkState lowerKind = kindOf(roster, lower);
        const LinkState upperKind = kindOf(roster, upper);
        int victim = lower;
        if (lowerKind == LinkState::Linked && upperKind == LinkState::Plain) victim = upper;
        if (kindOf(roster, victim) == LinkState::Unknown) {
            unknownKinds << roster.cell(victim, StudentCol::ID);
            lower = upper;
            continue;
        }
        if (kindOf(roster, victim) == LinkState::Plain)
            removal.roster[size_t(victim)] = 1;
        else
            groups.removeGroupOf(victim);
        ++removed_;
        if (victim == lower) lower = upper;
    }
    roster.removeRows(removal.roster);
    links.Primary.removeRows(removal.primary);
    links.Secondary.removeRows(removal.secondary);
    info.setText(QStringLiteral("Duplicates deleted: ") + QString::number(removed_));

    Yes.setEnabled(false);
    DirectorWindow& director = Director();
    App().columnize(director.DirectorList);
    App().columnize(roster);
    if (students.SecondariesShowing.value() && secondariesTakenOut) students.ShowEm(kSecondaryKind);
    students.UpdateRegAudCounts();
    students.CalculateStudentCountBox();
    director.CountBox.setText(QString::number(director.DirectorList.rowCount()));

    if (!unknownKinds.isEmpty())
        MsgBox(QStringLiteral("Internal error: these duplicates carry a link kind that is neither Primary nor "
                              "Secondary and were kept: ") +
                   unknownKinds.join(QStringLiteral(", ")) + QLatin1Char('.'),
               MsgIcon::Stop);
    if (!removal.sharedIds.isEmpty())
        MsgBox(QStringLiteral("These IDs were held by more than one student record: ") +
               removal.sharedIds.join(QStringLiteral(", ")) +
               QStringLiteral(". Only the duplicates' own records were removed; please check the others."));
}

RemoveDuplicatesWindow& RemoveDuplicates() { return windowInstance<RemoveDuplicatesWindow>(); }
