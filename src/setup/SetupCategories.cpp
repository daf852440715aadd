// The Grouping and Categories pages of the set-up: the event name and the groups, the
// category table with its links, the checks of the category table, and the rescheduling of
// the roster after the set-up changed.

#include "setup/SetupWindow.h"

#include "formats/CategoryReference.h"
#include "imports/Completion.h"
#include "judging/JudgeWindow.h"
#include "platform/RunHold.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/ListView.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/AddRecordWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/CardLinkWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"

#include <QPainter>
#include <QPointer>
#include <QSet>

namespace {

// The categories of a new event, in category-number order.
const char* const kDefaultCategories[] = {
    "Oboe",          "English Horn",       "Bassoon",     "Flute",         "Eb Sop Clarinet",
    "Bb Sop Clarinet", "Alto Clarinet",    "Bass Clarinet", "Contra Bass Clarinet",
    "Alto Saxophone", "Tenor Saxophone",   "Baritone Saxophone", "Trumpet", "French Horn",
    "Trombone",      "Baritone Horn",      "Tuba",        "Percussion",    "Violin",
    "Viola",         "Cello",              "String Bass", "Harp",          "Piano",
    "Organ",         "1st Soprano",        "2nd Soprano", "1st Alto",      "2nd Alto",
    "1st Tenor",     "2nd Tenor",          "1st Bass",    "2nd Bass",      "Accompanist"};
constexpr int kDefaultCategoryCount = int(sizeof(kDefaultCategories) / sizeof(kDefaultCategories[0]));
static_assert(kDefaultCategoryCount == 34);

bool isLinked(const ListBox& category, int row)
{
    return !ListModel::tagText(category.cellTag(row, CategoryLinkTag::Kind)).isEmpty();
}

// True when some linked row's tags name row `row` as its primary or one of its secondaries.
bool isNamedByLink(const ListBox& category, int row)
{
    const int rows = category.rowCount();
    for (int r = 0; r < rows; ++r) {
        if (r == row || !isLinked(category, r)) continue;
        for (int c = CategoryLinkTag::FirstLinked; c <= CategoryLinkTag::LastLinked; ++c)
            if (LinkedRow(category.cellTag(r, c), rows) == row) return true;
    }
    return false;
}

// Names typed into the set-up end up in headings, window titles, tab-delimited files and the
// one-value-per-line event file: tabs and line breaks have no place in them.
QString withoutControlBreaks(QString s)
{
    s.remove(QLatin1Char('\t'));
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

// Every record of the category counts, the linked records that the roster hides (their master
// copies in the Links lists) included: cards are found by their category's name.
bool studentsRegisteredIn(const QString& categoryName)
{
    // Each read as the rest of the program reads him: "2-Part Choir" is a student of 2-Part
    // Choir, not of Part Choir.
    const CategoryLookup categories = Setup().categoryLookup();
    for (const ListBox* list : {&Students().StudentList, &Links().Primary, &Links().Secondary})
        for (int r = 0; r < list->rowCount(); ++r)
            if (CiEquals(categories.nameOf(list->cell(r, StudentCol::Category)), categoryName.trimmed())) return true;
    return false;
}

// Opens a cell of the category list for editing; for a name cell, remembers the name it
// holds now, so that the commit can tell a rename.
void editCategoryCell(SetupWindow& s, int row, int column)
{
    s.Category.editCell(row, column);
    if (column == CategoryCol::Name) {
        s.categoryNameEditRow = row;
        s.categoryNameBeforeEdit = s.Category.cell(row, CategoryCol::Name);
    }
}

} // namespace

// --- Groups ----------------------------------------------------------------------------------

void SetupWindow::Groups_Open()
{
    Groups.setColumnAlignment(GroupsCol::Label, Align::Right);
    Groups.setColumnType(GroupsCol::Name, ColumnType::Editable);
    Groups.addRow({QStringLiteral("Event Name:")});
    Groups.addRow({QStringLiteral("Top Group:")});
}

void SetupWindow::Groups_CellTextChange(int row, int column)
{
    if (column != GroupsCol::Name) return;
    const QString typed = Groups.cell(row, GroupsCol::Name);
    const QString clean = withoutControlBreaks(typed);
    if (clean != typed) Groups.setCell(row, GroupsCol::Name, clean);
}

bool SetupWindow::Groups_CellKeyDown(int row, int column, int key)
{
    if (key != Key::Tab || Groups.rowCount() == 0) return false;
    Groups.editCell((row + 1) % Groups.rowCount(), column);
    return true;
}

void SetupWindow::AddAGroup_Action()
{
    // A run reads the groups and their seats from its start to its end.
    if (RefusedWhileRunning(QStringLiteral("Add A Group"))) return;
    const int n = Groups.rowCount();
    Groups.addRow({QStringLiteral("Group ") + QString::number(n) + QLatin1Char(':')});
    Groups.editCell(n, GroupsCol::Name);
}

void SetupWindow::RemoveBottomGroup_Action()
{
    // The event name and the top group always stay.
    if (Groups.rowCount() <= 2) return;
    if (RefusedWhileRunning(QStringLiteral("Remove Bottom Group"))) return;
    // A group that holds what the organiser typed (its name, the seats its categories give it)
    // goes only when he says so: the button is never a key away from taking typed work.
    const int g = Groups.lastIndex();
    Groups.commitEdit();
    const QString name = Groups.cell(g, GroupsCol::Name).trimmed();
    bool seats = false;
    const int column = CategoryCol::GroupBase + g;
    if (column < Category.columnCount())
        for (int r = 0; r < Category.rowCount() && !seats; ++r) seats = !Category.cell(r, column).trimmed().isEmpty();
    if (!name.isEmpty() || seats) {
        const QString what = QStringLiteral("Group ") + QString::number(g) +
                             (name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')'));
        if (AskYesNo(what + QStringLiteral(" will be removed") +
                         (seats ? QStringLiteral(", with the seat counts its categories give it.") : QStringLiteral(".")) +
                         kEol + kEol + QStringLiteral("Do you wish to continue?"),
                     MsgIcon::Caution, Answer::No) != Answer::Yes)
            return;
    }
    if (Groups.rowCount() > 2) Groups.removeRow(Groups.lastIndex());
}

// --- Categories ------------------------------------------------------------------------------

void SetupWindow::Category_Open()
{
    Category.setColumnType(CategoryCol::Active, ColumnType::CheckBox);
    Category.setColumnType(CategoryCol::DropHighLow, ColumnType::CheckBox);
    // The judge count is typed in place, like the group counts (see the page change): a key
    // typed on it starts the editing as in every list.
    Category.setColumnType(CategoryCol::Judges, ColumnType::Editable);
    // Seats are typed down a column of active categories, Return or Tab after each: after
    // Return in the last one, Tab goes round to the first as it does in the open cell.
    ListView::tabGoesRoundAfterReturn(Category);
    for (const char* name : kDefaultCategories) Category.addRow({QString(), QString(), QString::fromLatin1(name)});
}

bool SetupWindow::Category_CellClick(int row, int column, int, int)
{
    if (row < 0 || row >= Category.rowCount()) return false;
    // Names of the default categories are fixed; the judge count and the group counts are
    // typed in place.
    const bool editable = (row >= kDefaultCategoryCount && column == CategoryCol::Name) || column == CategoryCol::Judges ||
                          column >= CategoryCol::FirstGroup;
    if (!editable) return false;
    editCategoryCell(*this, row, column);
    if (column >= CategoryCol::FirstGroup && LinkTagIs(Category.cellTag(row, CategoryLinkTag::Kind), kSecondaryKind))
        MsgBox(QStringLiteral("It is not necessary to enter group values for secondary categories."));
    return true;
}

bool SetupWindow::Category_CellKeyDown(int row, int column, int key)
{
    const int n = Category.rowCount();
    if (key == Key::Tab) {
        // Tab goes to the same column of the next active category, round from the bottom.
        for (int i = 1; i <= n; ++i) {
            const int r = (row + i) % n;
            if (Category.cellCheck(r, CategoryCol::Active)) {
                editCategoryCell(*this, r, column);
                return true;
            }
        }
        return false;
    }
    // A group count takes the seats and the grades ("24-9,10,11"): of printable ASCII, from the
    // space up to Delete, only digits, "-", ",", "%" and "'". A refused key is refused as in every
    // cell that takes some characters only: the cell stays open with what was typed and the caret
    // where it stood.
    if (column >= CategoryCol::FirstGroup && key < Key::Delete)
        return RefuseCharacterOutside(key, QStringLiteral("0123456789-,%'"),
                                      QStringLiteral("You have typed an inappropriate key.") + kEol + kEol +
                                          QStringLiteral("If you're trying to include grade specifications, indicate "
                                                         "the count, then the grades using this format...") +
                                          kEol + kEol + QStringLiteral("24-9,10,11"));
    return false;
}

void SetupWindow::Category_CellAction(int row, int column)
{
    if (row < 0 || row >= Category.rowCount()) return;
    if (column == CategoryCol::Active || column == CategoryCol::DropHighLow) {
        // A check box ticked under a run goes back as it was.
        if (RefusedWhileRunning(QStringLiteral("Changing the categories"))) {
            Category.setCellCheck(row, column, !Category.cellCheck(row, column));
            return;
        }
        if (column == CategoryCol::DropHighLow) return;
    } else if (typedCellRefused(Category, row, column, QStringLiteral("Changing the categories"))) {
        if (column == CategoryCol::Name && row == categoryNameEditRow) {
            categoryNameEditRow = -1;
            categoryNameBeforeEdit.clear();
        }
        return;
    }
    if (column == CategoryCol::Active) {
        if (judgingHasBegun()) {
            Beep();
            MsgBox(QStringLiteral("Category changes are not allowed after judging has begun."));
            Category.setCellCheck(row, CategoryCol::Active, !Category.cellCheck(row, CategoryCol::Active));
            return;
        }
        Changed = 1;
        // The JDG# column follows at once: an unticked category has no room.
        JudgeNumToCat();
        return;
    }
    if (column == CategoryCol::Name) {
        const QString typed = Category.cell(row, CategoryCol::Name);
        const QString name = withoutControlBreaks(typed);
        if (name != typed) Category.setCell(row, CategoryCol::Name, name);
        if (row != categoryNameEditRow) return;
        const QString before = categoryNameBeforeEdit;
        categoryNameEditRow = -1;
        categoryNameBeforeEdit.clear();
        // Students carry their category by name: renaming theirs would leave them without one,
        // and so without a room at the next rescheduling.
        if (!before.isEmpty() && !CiEquals(name, before) && studentsRegisteredIn(before)) {
            Category.setCell(row, CategoryCol::Name, before);
            MsgBox(QStringLiteral("Students are registered in the category \"") + before +
                   QStringLiteral("\", so it cannot be renamed.") + kEol + kEol +
                   QStringLiteral("Move or delete those students first."));
            return;
        }
        if (name != before && categoryNameRefused(row, before)) return;
        if (!before.isEmpty()) FollowCategoryRename(row, before);
        // A waiting student sent with the name, or held by the old one, counts under it now.
        if (name != before) Students().UpdateRegAudCountsIfRegChanged();
    }
}

bool SetupWindow::categoryNameRefused(int row, const QString& before)
{
    const CategoryLookup now = categoryLookup();
    QString text;
    const int other = now.clashingRow(row, &text);
    if (other >= 0) {
        // A student's category is kept as its row, a hyphen and its name: a name that is another
        // row's reference, or that makes this row's reference another's name, would read as two
        // categories, and a student kept in one would be taken for the other.
        int asName = -1, asReference = -1;
        now.readsTwoWays(text, &asName, &asReference);
        const QString typed = Category.cell(row, CategoryCol::Name).trimmed();
        Category.setCell(row, CategoryCol::Name, before);
        MsgBox(QStringLiteral("The name \"%1\" cannot be used: \"%2\" would read as two categories, %3 and %4, "
                              "since %4 is row %5 and a category is also written as its row number, a hyphen and "
                              "its name. Please choose another name.")
                   .arg(typed, text, now.at(asName).name.trimmed(), now.at(asReference).name.trimmed(),
                        QString::number(asReference)));
        return true;
    }
    if (!judgingHasBegun()) return false;
    // Once scores exist no student changes category: a name that would take a student from the
    // category he was judged in (or give one to a student held under no category) is refused.
    QList<EventCategory> was;
    for (int r = 0; r < now.count(); ++r) was.append(now.at(r));
    was[row].name = before;
    const CategoryLookup then(std::move(was));
    QSet<QString> moved;
    for (const ListBox* list : {&Students().StudentList, &Links().Primary, &Links().Secondary})
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString category = list->cell(r, StudentCol::Category);
            if (now.rowOf(category) != then.rowOf(category)) moved.insert(list->cell(r, StudentCol::ID));
        }
    if (moved.isEmpty()) return false;
    const QString typed = Category.cell(row, CategoryCol::Name).trimmed();
    Category.setCell(row, CategoryCol::Name, before);
    Beep();
    MsgBox(QStringLiteral("The name \"%1\" would move %2 to another category. Category changes are not allowed "
                          "after judging has begun.")
               .arg(typed, moved.size() == 1 ? QStringLiteral("1 student")
                                             : QStringLiteral("%1 students").arg(moved.size())));
    return true;
}

bool SetupWindow::Category_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    if (row < 0 || row >= Category.rowCount() || column < CategoryCol::FirstGroup) return false;
    if (!LinkTagIs(Category.cellTag(row, CategoryLinkTag::Kind), kSecondaryKind)) return false;
    g.fillRect(cell, QColor(150, 150, 150));
    return true;
}

void SetupWindow::Category_DoubleClick()
{
    const int r = Category.listIndex();
    if (r < 0 || r >= Category.rowCount()) return;
    if (judgingHasBegun()) {
        Beep();
        MsgBox(QStringLiteral("Linking categories is not allowed after judging has begun."));
        return;
    }
    if (RefusedWhileRunning(QStringLiteral("Linking categories"))) return;
    if (!Category.cellCheck(r, CategoryCol::Active)) {
        MsgBox(QStringLiteral("This category must be checked before linking."));
        return;
    }
    if (Category.cell(r, CategoryCol::Name).isEmpty()) {
        MsgBox(QStringLiteral("This category must be defined before linking."));
        return;
    }
    if (isLinked(Category, r)) {
        MsgBox(QStringLiteral("This category is already linked and is not accessible. If you need to make "
                              "changes, click Clear Links and begin again."));
        return;
    }
    QPointer<CardLinkWindow> dialog(&CardLink());
    dialog->cIndex = QString::number(r);
    dialog->showModal();
    // The dialog lives for one linking only: the next double-click builds its list afresh.
    if (dialog && !dialog->isClosed()) dialog->close();
}

void SetupWindow::AddACategory_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Add A Category"))) return;
    Category.addRow();
    editCategoryCell(*this, Category.lastIndex(), 2);
}

void SetupWindow::RemoveBottomCategory_Action()
{
    const int last = Category.lastIndex();
    if (last < kDefaultCategoryCount) return;
    if (RefusedWhileRunning(QStringLiteral("Remove Bottom Category"))) return;
    const QString name = Category.cell(last, CategoryCol::Name);
    if (isLinked(Category, last) || isNamedByLink(Category, last)) {
        MsgBox(QStringLiteral("The category \"") + name +
               QStringLiteral("\" is linked to other categories and cannot be removed. Clear Links first."));
        return;
    }
    const bool active = Category.cellCheck(last, CategoryCol::Active);
    if (active && judgingHasBegun()) {
        Beep();
        MsgBox(QStringLiteral("Removing an active category is not allowed after judging has begun."));
        return;
    }
    if (categoryNameEditRow == last) categoryNameEditRow = -1;
    Category.removeRow(last);
    // An active category has a judge room, a schedule row and a score-set row: they are
    // rebuilt at the next page change.
    if (active) Changed = 1;
}

void SetupWindow::ShowLinks_Action() { AllLinks().show(); }

void SetupWindow::ClearLinks_Action()
{
    if (judgingHasBegun()) {
        Beep();
        MsgBox(QStringLiteral("Clear Links is not allowed after judging has begun."));
        return;
    }
    if (RefusedWhileRunning(QStringLiteral("Clear Links"))) return;
    if (AskYesNo(QStringLiteral("You are about to remove all category links. Do you wish to continue?"),
                 MsgIcon::Question, Answer::No) != Answer::Yes)
        return;
    for (int r = 0; r < Category.rowCount(); ++r)
        for (int c = 0; c < Category.columnCount(); ++c)
            if (!ListModel::tagText(Category.cellTag(r, c)).isEmpty()) Category.setCellTag(r, c, QVariant());
    Changed = 1;
    JudgeNumToCat();
}

// --- Checks of the category table -------------------------------------------------------------

bool SetupWindow::CheckCategories2()
{
    const int n = Category.rowCount();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i != j && CiEquals(Category.cell(i, CategoryCol::Name), Category.cell(j, CategoryCol::Name))) {
                MsgBox(QStringLiteral("There may be no identical categories. Please correct."));
                return true;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (Category.cell(i, CategoryCol::Name).isEmpty()) {
            MsgBox(QStringLiteral("Blank categories are not allowed. Please correct."));
            return true;
        }
    }
    for (int i = 0; i < n; ++i)
        if (Category.cellCheck(i, CategoryCol::Active)) return false;
    MsgBox(QStringLiteral("Please click the Active (A) column for those categories that will be used in the "
                          "audition. You must select at least one."));
    return true;
}

int SetupWindow::StudentsOutOfStep() const
{
    const JudgeRooms rooms;
    // A student counts once, whichever of his records (the roster's row, a hidden master copy)
    // shows it.
    QSet<QString> out;
    for (const ListBox* list : {&Students().StudentList, &Links().Primary, &Links().Secondary}) {
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString category = list->cell(r, StudentCol::Category);
            // A secondary record sits in its primary's room, not in one of its own category.
            // Any other record is in step in the room his category gives, and, when it gives
            // none, without one: the reschedule can place him no better, and has named him.
            const bool wrong = IsSecondaryRecord(*list, r)
                                   ? rooms.held(category).isEmpty()
                                   : IntVal(list->cell(r, StudentCol::Jdg)) != IntVal(rooms.of(category));
            if (wrong) out.insert(list->cell(r, StudentCol::ID));
        }
    }
    return int(out.size());
}

// --- Rescheduling ----------------------------------------------------------------------------

void SetupWindow::Reschedule()
{
    // Rescheduling hands out new times and new secondary records: once scores exist it would
    // cut judged cards loose from their students.
    if (judgingHasBegun()) {
        Beep();
        MsgBox(QStringLiteral("Rescheduling the students is not allowed after judging has begun."));
        return;
    }
    // New times, rooms and secondary records are a changed roster, which a run reads (the
    // registration e-mail lists each student's time): it waits, still to be done, for the run's end.
    if (RefusedWhileRunning(QStringLiteral("Rescheduling the students"))) return;
    // Nor while the first student is typed in or fed at the Judge window: his record may be
    // dropped or remade under him before his scores are stored.
    if (RefusedWhileStudentWaits(QStringLiteral("Rescheduling the students"))) return;
    // Every card keeps its ID: the secondary records' IDs are taken before the records go.
    SecondaryIds kept = SecondaryIds::Collect();
    // Refused before anything changes when the secondary records made again would need IDs
    // past the last one.
    if (!RebuildIdsFit(true, kept)) return;
    // Hidden primary records are listed again first: the Links lists are emptied below, and
    // they would be lost with them.
    ClearLinksForRebuild();
    ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r)
        for (int c : {StudentCol::Time, StudentCol::PLc, StudentCol::Jdg}) roster.setCell(r, c, QString());

    // Nobody is dropped, whatever became of his category: a student whose category gives no
    // room (unticked, removed, linked as a secondary) stays unplaced, and the completion pass
    // names him, as it names such a student after an import. He goes only when the organiser
    // deletes him.
    // Every slot is free again.
    Students().redimTime(jc);
    // Its own check finds the same IDs available as the one above.
    if (!CompleteImportedStudents(true, std::move(kept))) return;
    Students().TotalScheduleInstruments();
    MustReschedule.setValue(false);
}
