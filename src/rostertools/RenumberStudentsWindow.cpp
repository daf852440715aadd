#include "rostertools/RenumberStudentsWindow.h"

#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "schedule/StudentIds.h"
#include "setup/SetupWindow.h"

#include <QHash>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <vector>

namespace {

const QString kStartText = QStringLiteral("1001");

struct RunRow {
    ListBox* list;
    int row;
};

// The cell tags of a linked record that hold IDs: its primary's (tag 2) and those of the other
// records of its group (tags 4 on, up to the first empty one).
std::vector<int> idTags(const ListModel& list, int row)
{
    std::vector<int> tags{LinkTag::Key};
    for (int t = LinkTag::FirstId; t < list.columnCount(); ++t) {
        if (ListModel::tagText(list.cellTag(row, t)).isEmpty()) break;
        tags.push_back(t);
    }
    return tags;
}

// Why the references of this roster could not follow their records, naming the ID; empty
// when every linked record has a master copy and no two linked records share an ID. A roster
// row and its master copy are one record.
QString brokenLinks(const ListBox& roster, const ListBox& primary, const ListBox& secondary)
{
    QHash<QString, int> masters;  // folded ID -> number of master copies, both lists
    for (const ListBox* list : {&primary, &secondary})
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString id = list->cell(r, StudentCol::ID);
            if (++masters[StudentIdKey(id)] > 1)
                return QStringLiteral("The IDs cannot be renumbered: the ID ") + id +
                       QStringLiteral(" is held by more than one linked record. Give one of them another ID "
                                      "first.");
        }
    const QHash<QString, int> primaryIds = FirstRowById(primary);
    const QHash<QString, int> secondaryIds = FirstRowById(secondary);
    QHash<QString, int> listed;
    for (int r = 0; r < roster.rowCount(); ++r) {
        const QString kind = RecordKind(roster, r);
        if (kind.isEmpty()) continue;
        const QString id = roster.cell(r, StudentCol::ID);
        const QString folded = StudentIdKey(id);
        if (++listed[folded] > 1)
            return QStringLiteral("The IDs cannot be renumbered: the ID ") + id +
                   QStringLiteral(" is held by more than one linked record. Give one of them another ID first.");
        const bool hasCopy = CiEquals(kind, kPrimaryKind)     ? primaryIds.contains(folded)
                             : CiEquals(kind, kSecondaryKind) ? secondaryIds.contains(folded)
                                                              : false;
        if (!hasCopy)
            return QStringLiteral("The IDs cannot be renumbered: the linked record ") + id +
                   QStringLiteral(" has no master copy in the Links lists.");
    }
    return {};
}

} // namespace

RenumberStudentsWindow::RenumberStudentsWindow()
    : DataWindow(QStringLiteral("RenumberStudents"), QStringLiteral("Renumber Students"), 300, 234, QString(),
                 Kind::Dialog),
      StaticText1(this, QStringLiteral("StaticText1"), 20, 14, 263, 90,
                  QStringLiteral("This window allows the students' IDs to be reassigned from the top of the list to "
                                 "the bottom in the displayed order. You may start at 1001 or higher, but your final "
                                 "ID may not exceed 9999."),
                  true),
      BeginWithInfo(this, QStringLiteral("BeginWithInfo"), 93, 116, 100, 20, QStringLiteral("Begin With:")),
      BeginWith(this, QStringLiteral("BeginWith"), 195, 116, 80, 22, kStartText),
      Renumber(this, QStringLiteral("Renumber"), 187, 162, 96, 20, QStringLiteral("Renumber")),
      Close3(this, QStringLiteral("Close3"), 187, 194, 96, 20, QStringLiteral("Close"))
{
    StaticText1.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BeginWithInfo.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BeginWith.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this));
    setWindowModality(Qt::ApplicationModal);
    Renumber.Action = [this] { Renumber_Action(); };
    Close3.Action = [this] { Close3_Action(); };
}

void RenumberStudentsWindow::Close3_Action() { hide(); }

void RenumberStudentsWindow::Renumber_Action()
{
    // The window stays open beside the lists: a run may have begun, or a student come to the
    // Judge window, since it opened.
    if (RefusedWhileRunning(QStringLiteral("Renumber IDs"))) return;
    if (RefusedWhileStudentWaits(QStringLiteral("Renumber IDs"))) return;
    // Cards may have been scored since the window opened: their judged cards and results
    // rows would keep the old IDs.
    if (SetupWindow::judgingHasBegun()) {
        MsgBox(QStringLiteral("Renumbering IDs is not allowed after judging has begun."));
        return;
    }
    const int first = IntVal(BeginWith.text());
    if (first < kFirstId) {
        MsgBox(QStringLiteral("The lowest ID number that can be used is 1001."));
        return;
    }
    if (first > kLastId) {
        MsgBox(QStringLiteral("The beginning ID number may not be greater than 9999."));
        return;
    }

    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    LinksWindow& links = Links();
    // The records in run order: the roster as shown, then the kinds it does not list.
    std::vector<ListBox*> renumbered{&roster};
    if (!students.PrimariesShowing.value()) renumbered.push_back(&links.Primary);
    if (!students.SecondariesShowing.value()) renumbered.push_back(&links.Secondary);
    std::vector<RunRow> run;
    for (ListBox* list : renumbered)
        for (int r = 0; r < list->rowCount(); ++r) run.push_back({list, r});
    if (qint64(first) + qint64(run.size()) > kLastId + 1) {
        MsgBox(QStringLiteral("The highest ID number in the student list must be no greater than 9999. Your "
                              "beginning number will cause 9999 to be exceeded."));
        return;
    }
    const QString broken = brokenLinks(roster, links.Primary, links.Secondary);
    if (!broken.isEmpty()) {
        MsgBox(broken);
        return;
    }

    // Old ID to new, from the linked records in run order: only they are named by tags and
    // master copies. Every value is looked up once, so nothing is renamed twice, even where
    // two records exchange IDs.
    QHash<QString, QString> renamed;
    renamed.reserve(int(run.size()));
    for (size_t i = 0; i < run.size(); ++i) {
        const RunRow& at = run[i];
        const QString fresh = FormatNumber(first + int(i), QStringLiteral("0000"));
        if (!RecordKind(*at.list, at.row).isEmpty())
            renamed.insert(StudentIdKey(at.list->cell(at.row, StudentCol::ID)), fresh);
        at.list->setCell(at.row, StudentCol::ID, fresh);
    }
    auto rename = [&renamed](const QString& id, QString* out) {
        if (id.isEmpty()) return false;
        const auto it = renamed.constFind(StudentIdKey(id));
        if (it == renamed.cend()) return false;
        *out = it.value();
        return true;
    };
    for (ListBox* list : {&roster, &links.Primary, &links.Secondary}) {
        const bool numberedHere = std::find(renumbered.begin(), renumbered.end(), list) != renumbered.end();
        for (int r = 0; r < list->rowCount(); ++r) {
            if (RecordKind(*list, r).isEmpty()) continue;
            QString id;
            // A master copy whose record is numbered in the roster takes the record's new ID.
            if (!numberedHere && rename(list->cell(r, StudentCol::ID), &id)) list->setCell(r, StudentCol::ID, id);
            for (int t : idTags(*list, r))
                if (rename(ListModel::tagText(list->cellTag(r, t)), &id)) list->setCellTag(r, t, id);
        }
    }

    Judge().RunBackupThread();
    BeginWith.setText(kStartText);
    hide();
}

RenumberStudentsWindow& RenumberStudents() { return windowInstance<RenumberStudentsWindow>(); }
