// Judge rooms: every active category that is not a secondary linked category starts in a room
// of its own (SingleCategory); the organiser drags categories into MultipleCategory, where the
// rows of one shared room follow each other and a "---" row closes the room. Rooms are numbered
// from the two lists in order, singles first, and each category's room number is written into
// column 0 (JDG#) of its row of the category table.

#include "setup/SetupWindow.h"

#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"

#include <algorithm>

namespace {

const QString kSeparator = QStringLiteral("---");

bool isSeparator(const QString& text) { return text.trimmed() == kSeparator; }

// The category row that a reference ("07-Trumpet") names, or -1 (the bottom category removed
// after the room lists were built), so that such rows are skipped by every reader of the room
// lists instead of landing on some other category.
int referencedRow(const SetupWindow& s, const QString& ref) { return s.categoryRowOf(ref); }

// The judge rooms as the two lists define them, in room order: each room the category rows it
// holds. Single rooms come first, then the groups of the multiple list; a group still open (no
// "---" after it) is a room too. References to missing rows are skipped, and so is a room that
// is left with no category at all, so that counting and numbering always agree.
std::vector<std::vector<int>> roomsOf(const SetupWindow& s)
{
    std::vector<std::vector<int>> rooms;
    for (int r = 0; r < s.SingleCategory.rowCount(); ++r) {
        const int row = referencedRow(s, s.SingleCategory.cell(r, RoomListCol::Category));
        if (row >= 0) rooms.push_back({row});
    }
    std::vector<int> group;
    auto close = [&] {
        if (!group.empty()) rooms.push_back(group);
        group.clear();
    };
    for (int r = 0; r < s.MultipleCategory.rowCount(); ++r) {
        const QString text = s.MultipleCategory.cell(r, RoomListCol::Category);
        if (isSeparator(text)) {
            close();
            continue;
        }
        const int row = referencedRow(s, text);
        if (row >= 0) group.push_back(row);
    }
    close();
    return rooms;
}

// Once a card has been scored the students carry their rooms for good (the reschedule that
// would move them is refused then): a regrouped room list would disagree with the roster and
// send later students to rooms the others never had. Says so and answers true then.
bool regroupingRefused()
{
    // A run reads the rooms from its start to its end.
    if (RefusedWhileRunning(QStringLiteral("Regrouping the judge rooms"))) return true;
    if (!SetupWindow::judgingHasBegun()) return false;
    Beep();
    MsgBox(QStringLiteral("Regrouping the judge rooms is not allowed after judging has begun."));
    return true;
}

} // namespace

// Both room lists are laid out with the window (headings, no sorting, rows draggable out of
// the single list); dropped rows arrive through DropRows.
void SetupWindow::SingleCategory_Open() {}

void SetupWindow::MultipleCategory_Open() {}

bool SetupWindow::SingleCategory_DragRow(int row)
{
    if (row < 0 || row >= SingleCategory.rowCount()) return false;
    if (regroupingRefused()) return false;
    FromRow = row;
    return true;
}

bool SetupWindow::SingleCategory_KeyDown(int key)
{
    if (key != Key::Return && key != Key::Enter) return false;
    const int row = SingleCategory.keyRow();
    if (row < 0) {
        Beep();
        return true;
    }
    // The drag asked first and the drop taking the row, as the mouse does: every rule of
    // either (no regrouping once judging has begun) holds for the key as well.
    if (!SingleCategory_DragRow(row)) return true;
    MultipleCategory.dropRowsFrom(SingleCategory, {row}, MultipleCategory.rowCount());
    // The next category comes up selected, so that Return again puts it into the same room.
    if (SingleCategory.rowCount() > 0) SingleCategory.setListIndex(std::min(row, SingleCategory.lastIndex()));
    return true;
}

// A click or a selection that moves because rows went changes no room: only a drop, End of a
// Group and Start Over regroup the categories. Marking the rooms changed here would make the
// next page change throw away every time entered on the Scheduling page.
void SetupWindow::SingleCategory_Change() {}

void SetupWindow::MultipleCategory_Change() {}

bool SetupWindow::MultipleCategory_DropRows(ListBox* from, const std::vector<int>& rows, int toRow)
{
    (void)toRow;  // a dropped category always joins the room at the end of the list
    // Only the single rooms are a source: anything else dropped here is refused.
    if (from != &SingleCategory) return false;
    std::vector<int> taken;
    for (int r : rows)
        if (r >= 0 && r < SingleCategory.rowCount()) taken.push_back(r);
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    if (taken.empty()) return false;
    if (regroupingRefused()) return false;

    for (int r : taken) {
        MultipleCategory.addRow({SingleCategory.cell(r, RoomListCol::Category)});
        ++AddCount;
    }
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) SingleCategory.removeRow(*it);
    FromRow = taken.back();

    // The first category of a room keeps its room; each further one merges into it. The count
    // is taken from the lists, so it stays right whichever room the category joins.
    jc = int(roomsOf(*this).size());
    ShowJudgeRoomCount();
    Students().redimTime(jc, 500);
    JudgeNumToCat();
    JudgesChanged = 1;
    return true;
}

void SetupWindow::EndOfAGroup_Action()
{
    // A room needs two categories before it can be closed; otherwise the next category dropped
    // joins the open room.
    if (AddCount <= 1) return;
    if (regroupingRefused()) return;
    MultipleCategory.addRow({kSeparator});
    AddCount = 0;
    JudgesChanged = 1;
}

void SetupWindow::StartOver_Action()
{
    if (regroupingRefused()) return;
    MultipleCategory.deleteAllRows();
    PopulateSingleCategory();
    AddCount = 0;
    JudgesChanged = 1;
    JudgeNumToCat();
}

void SetupWindow::PopulateSingleCategory()
{
    jc = 0;
    SingleCategory.deleteAllRows();
    for (int i = 0; i < Category.rowCount(); ++i) {
        if (!Category.cellCheck(i, CategoryCol::Active)) continue;
        if (LinkTagIs(Category.cellTag(i, CategoryLinkTag::Kind), kSecondaryKind)) continue;
        SingleCategory.addRow({categoryReference(i)});
        ++jc;
    }
    Students().redimTime(jc, 500);
    JudgeNumToCat();
    ShowJudgeRoomCount();
}

void SetupWindow::ShowJudgeRoomCount()
{
    JudgeCount.setText(QStringLiteral("Judges' Rooms: ") + QString::number(roomsOf(*this).size()));
}

void SetupWindow::CloseTheClosedRoomAgain()
{
    // AddCount counts the categories dropped since the last End of a Group: none means that
    // the last room was closed (or that there is none). A room left open stays open.
    const int last = MultipleCategory.lastIndex();
    if (AddCount != 0 || last < 0 || isSeparator(MultipleCategory.cell(last, RoomListCol::Category))) return;
    MultipleCategory.addRow({kSeparator});
}

void SetupWindow::JudgeNumToCat()
{
    for (int r = 0; r < Category.rowCount(); ++r) Category.setCell(r, CategoryCol::JudgeRoom, QString());
    // A category unticked or linked as a secondary since the room lists were built still
    // stands in them until the next page change rebuilds them; it has no room all the same.
    const auto hasRoom = [this](int row) {
        return Category.cellCheck(row, CategoryCol::Active) &&
               !LinkTagIs(Category.cellTag(row, CategoryLinkTag::Kind), kSecondaryKind);
    };
    const auto rooms = roomsOf(*this);
    for (size_t k = 0; k < rooms.size(); ++k)
        for (int row : rooms[k])
            if (hasRoom(row)) Category.setCell(row, CategoryCol::JudgeRoom, QString::number(k + 1));
}

void SetupWindow::RemoveLastSeporator()
{
    const int last = MultipleCategory.lastIndex();
    if (last >= 0 && isSeparator(MultipleCategory.cell(last, RoomListCol::Category))) MultipleCategory.removeRow(last);
}

int SetupWindow::CountTheJudges()
{
    RemoveLastSeporator();
    return int(roomsOf(*this).size());
}
