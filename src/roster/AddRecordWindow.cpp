#include "roster/AddRecordWindow.h"

#include "app/App.h"
#include "formats/CategoryReference.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/Keys.h"
#include "platform/core/Text.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/CardLinkWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/Linking.h"
#include "schedule/StudentIds.h"
#include "setup/SetupWindow.h"

#include <QCloseEvent>

const QString AddRecordWindow::kAddCaption = QStringLiteral("Add Record - New Input Screen");
const QString AddRecordWindow::kChangeCaption = QStringLiteral("Change Student Information");

namespace {
// The roster columns the form's first rows fill; rows from 3 on fill the extra fields.
constexpr int kFormColumns[] = {StudentCol::FirstName, StudentCol::LastName, StudentCol::Gd};
constexpr int kFirstExtraRow = 3;
constexpr int kGradeRow = 2;
static_assert(kFormColumns[kGradeRow] == StudentCol::Gd);
} // namespace

AddRecordWindow::AddRecordWindow()
    : RecordFormWindow(QStringLiteral("AddRecord"), QStringLiteral("Add Records"), 327, 602, Kind::Dialog),
      Input(this, QStringLiteral("Input")),
      AddClose(this, QStringLiteral("AddClose"), 10, 540, 307, 24, QString()),
      Close2(this, QStringLiteral("Close2"), 10, 568, 307, 24, QStringLiteral("Close - No Save")),
      Categories(this, QStringLiteral("Categories"), 95, 452, 222, 22),
      AddNew(this, QStringLiteral("AddNew"), 10, 512, 307, 24, QString()),
      Category(this, QStringLiteral("Category"), 10, 452, 80, 22, QStringLiteral("Category:")),
      StaticText1(this, QStringLiteral("StaticText1"), 10, 6, 307, 46,
                  QStringLiteral("Use the TAB key to move through the list.\n\nItems with an asterisk (*) are required."),
                  true),
      SpecialRequests(this, QStringLiteral("SpecialRequests"), 10, 390, 307, 52, QStringLiteral("Special Requests")),
      Early(this, QStringLiteral("Early"), 30, 412, 80, 20, QStringLiteral("Early")),
      Late(this, QStringLiteral("Late"), 125, 412, 80, 20, QStringLiteral("Late")),
      None(this, QStringLiteral("None"), 220, 412, 80, 20, QStringLiteral("None"), true),
      Change(this, QStringLiteral("Change"), 10, 580, 60, 16, QStringLiteral("Change"), true),
      Schools(this, QStringLiteral("Schools"), 95, 480, 222, 22),
      StaticText2(this, QStringLiteral("StaticText2"), 10, 480, 80, 22, QStringLiteral("School:")),
      OldCategory(this, QStringLiteral("OldCategory"), 80, 580, 100, 16)
{
    Input.setBounds(10, 56, 307, 328);
    SetUpInputForm(Input, AddNew, *this);
    Input.CellKeyDown = [this, form = Input.CellKeyDown](int row, int column, int key) {
        if (row == kGradeRow && column == InputCol::Value && Grade_KeyDown(key)) return true;
        return form(row, column, key);
    };
    Categories.setToolTip(QStringLiteral("Select Category"));
    Early.setToolTip(QStringLiteral("Request and early audition time."));
    Late.setToolTip(QStringLiteral("Request a late audition time."));
    None.setToolTip(QStringLiteral("No special scheduling request."));
    Category.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText2.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText1.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Change.setVisible(false);
    OldCategory.setVisible(false);
    AddNew.setDefault(true);
    // The roster waits while the dialog is up; the openers do not.
    setWindowModality(Qt::ApplicationModal);

    AddClose.Action = [this] { AddClose_Action(); };
    Close2.Action = [this] { Close2_Action(); };
    AddNew.Action = [this] { AddNew_Action(); };
    Change.Action = [this] { Change_Action(); };
    // Tab goes down the window as it reads: the form, the request, the category and the school,
    // then the buttons.
    // (The form's list is made first, so it stands first already.)
    QWidget* previous = &Early;
    for (QWidget* next : std::initializer_list<QWidget*>{&Late, &None, &Categories, &Schools, &AddNew,
                                                         &AddClose, &Close2}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

void AddRecordWindow::Event_Open()
{
    Input_Open();
    Categories_Open();
    Schools_Open();
    OldCategory_Open();
}

bool AddRecordWindow::Event_KeyDown(int key)
{
    return ConfirmOnReturn(key, AddNew);
}

void AddRecordWindow::Input_Open() { PopulateInput(); }

void AddRecordWindow::PopulateInput()
{
    const ListBox& roster = Students().StudentList;
    QStringList labels;
    for (int c : kFormColumns) labels << roster.heading(c);
    for (int c = StudentCol::Extra; c < roster.columnCount(); ++c) labels << roster.heading(c);
    FillInputForm(Input, labels);
}

void AddRecordWindow::Categories_Open()
{
    // Active categories that are scored as themselves or carry links; a secondary category is
    // reached only through its primary.
    const SetupWindow& setup = Setup();
    const ListBox& category = setup.Category;
    Categories.deleteAllRows();
    for (int r = 0; r < category.rowCount(); ++r)
        if (category.cellCheck(r, CategoryCol::Active) && !LinkTagIs(category.cellTag(r, CategoryLinkTag::Kind), kSecondaryKind))
            Categories.addRow(setup.categoryReference(r));
    Categories.setListIndex(-1);
}

void AddRecordWindow::Schools_Open()
{
    // The directory is put in school order in place: the Directors window shows it so after.
    ListBox& directors = Director().DirectorList;
    directors.setSortedColumn(DirectorCol::School);
    directors.setColumnSortDirection(DirectorCol::School, 1);
    directors.sort();
    Schools.deleteAllRows();
    // A school with two directors is still one school: it is offered once, as its first director
    // writes it (a school is matched ignoring letter case everywhere). A director without a school
    // offers none.
    for (int r = 0; r < directors.rowCount(); ++r) {
        const QString school = directors.cell(r, DirectorCol::School);
        if (!school.isEmpty() && !offersSchool(school)) Schools.addRow(school);
    }
    Schools.setListIndex(-1);
}

void AddRecordWindow::OldCategory_Open()
{
    const ListBox& roster = Students().StudentList;
    OldCategory.setText(roster.cell(roster.listIndex(), StudentCol::Category));
}

void AddRecordWindow::Change_Action()
{
    if (Change.value()) return;
    Input.editCell(0, InputCol::Value);
}

// --- Opening ----------------------------------------------------------------------------------

void AddRecordWindow::openForAdd()
{
    editId_.clear();
    editIndex_ = QPersistentModelIndex();
    show();
    setTitle(QStringLiteral("Add Records"));
    AddNew.setCaption(kAddCaption);
    AddClose.setCaption(QStringLiteral("Add Record - Close"));
    AddClose.setVisible(true);
    Change.setValue(false);
    Change_Action();
    keepAsOpened();
}

bool AddRecordWindow::openForEdit(int row)
{
    StudentsWindow& students = Students();
    const ListBox& roster = students.StudentList;
    if (students.HasStudentBeenScored(row)) {
        close();
        return false;
    }
    // The record is followed through sorts by its place, and found by its ID when it was
    // taken out and listed again.
    editId_ = roster.cell(row, StudentCol::ID);
    editIndex_ = QPersistentModelIndex(roster.index(row, StudentCol::ID));
    OldCategory.setText(roster.cell(row, StudentCol::Category));
    show();
    Change.setValue(true);
    setTitle(QStringLiteral("Change Records"));
    AddNew.setCaption(kChangeCaption);
    AddClose.setVisible(false);
    const QString request = roster.cell(row, StudentCol::EL);
    if (CiEquals(request, QStringLiteral("E"))) Early.setValue(true);
    else if (CiEquals(request, QStringLiteral("L"))) Late.setValue(true);
    for (int i = 0; i < kFirstExtraRow; ++i) Input.setCell(i, InputCol::Value, roster.cell(row, kFormColumns[i]));
    for (int c = StudentCol::Extra; c < roster.columnCount(); ++c)
        if (c - StudentCol::Extra + kFirstExtraRow < Input.rowCount())
            Input.setCell(c - StudentCol::Extra + kFirstExtraRow, InputCol::Value, roster.cell(row, c));
    selectPopup(Categories, roster.cell(row, StudentCol::Category));
    offerOwnSchool(roster.cell(row, StudentCol::School));
    selectPopup(Schools, roster.cell(row, StudentCol::School));
    keepAsOpened();
    // The record is changed from the keys at once, as a new one is typed.
    Input.editCell(0, InputCol::Value);
    return true;
}

bool AddRecordWindow::offersSchool(const QString& school) const
{
    for (int i = 0; i < Schools.listCount(); ++i)
        if (CiEquals(Schools.list(i), school)) return true;
    return false;
}

void AddRecordWindow::offerOwnSchool(const QString& school)
{
    // A school whose director was deleted still names its students: the record being edited
    // keeps it, so it is offered in its place among the directory's schools. A new student
    // takes a school of the directory.
    if (school.isEmpty() || offersSchool(school)) return;
    int at = 0;
    while (at < Schools.listCount() && Schools.list(at).compare(school, Qt::CaseInsensitive) < 0) ++at;
    Schools.insertItem(at, school);
}

void AddRecordWindow::selectPopup(PopupMenu& popup, const QString& text)
{
    for (int i = 0; i < popup.listCount(); ++i) {
        if (CiEquals(popup.list(i), text)) {
            popup.setListIndex(i);
            return;
        }
    }
    popup.setListIndex(-1);
}

int AddRecordWindow::editedRow() const
{
    const ListBox& roster = Students().StudentList;
    if (editIndex_.isValid() && SameStudentId(roster.cell(editIndex_.row(), StudentCol::ID), editId_))
        return editIndex_.row();
    if (editId_.isEmpty()) return -1;
    for (int r = 0; r < roster.rowCount(); ++r)
        if (SameStudentId(roster.cell(r, StudentCol::ID), editId_) && !IsSecondaryRecord(roster, r)) return r;
    return -1;
}

// --- Checking and writing -------------------------------------------------------------------

bool AddRecordWindow::CheckEm()
{
    if (RefuseMissingFields(Input)) return true;
    if (Categories.text().isEmpty()) {
        MsgBox(QStringLiteral("Please select a category from the drop down box before continuing."));
        return true;
    }
    if (Schools.text().isEmpty()) {
        MsgBox(QStringLiteral("Please select a school from the drop down box before continuing."));
        return true;
    }
    return false;
}

int AddRecordWindow::idsNeeded(bool editing) const
{
    const int linked = int(SecondaryCategoryRows(Setup().categoryRowOf(Categories.text())).size());
    if (!editing) return 1 + linked;
    const int row = editedRow();
    if (row < 0 || CiEquals(Categories.text(), OldCategory.text())) return 0;
    const QString kind = RecordKind(Students().StudentList, row);
    return kind.isEmpty() || CiEquals(kind, kPrimaryKind) ? linked : 0;
}

bool AddRecordWindow::AddEm(bool editing)
{
    StudentsWindow& students = Students();
    ListBox& roster = students.StudentList;
    // The form may have been open when a run began: what is typed stays in it for afterwards.
    if (RefusedWhileRunning(editing ? QStringLiteral("Edit Student") : QStringLiteral("Add Student"))) return false;
    // Nor while the student edited waits at the Judge window, though the form opened before he
    // came: his score grid was built for his category and room as they are.
    if (editing) {
        const int edited = editedRow();
        if (edited >= 0 && RefusedForWaitingStudent(QStringLiteral("Edit Student"), {roster.cell(edited, StudentCol::ID)}))
            return false;
        // Nor once he has been scored since it opened: his results stand under the category,
        // room, name and school he was judged with. Refused as Edit Student refuses him.
        if (edited >= 0 && students.HasStudentBeenScored(edited)) return false;
    }
    if (!NewIdsAvailable(idsNeeded(editing))) return false;
    int row = -1;
    if (editing) {
        row = editedRow();
        if (row < 0) {
            MsgBox(QStringLiteral("This student is no longer in the roster (the record was deleted or "
                                  "hidden after the dialog opened), so nothing was changed."));
            return false;
        }
    } else {
        roster.addRow();
        row = roster.lastIndex();
    }
    for (int i = 0; i < kFirstExtraRow; ++i) {
        const QString value = Input.cell(i, InputCol::Value);
        roster.setCell(row, kFormColumns[i],
                       kFormColumns[i] == StudentCol::Gd ? FormatNumber(Val(value), QStringLiteral("00")) : value);
    }
    for (int c = StudentCol::Extra; c < roster.columnCount(); ++c)
        if (c - StudentCol::Extra + kFirstExtraRow < Input.rowCount())
            roster.setCell(row, c, Input.cell(c - StudentCol::Extra + kFirstExtraRow, InputCol::Value));
    roster.setCell(row, StudentCol::Category, Categories.text());
    roster.setCell(row, StudentCol::School, Schools.text());
    roster.setCell(row, StudentCol::EL,
                   Early.value() ? QStringLiteral("E") : Late.value() ? QStringLiteral("L") : QString());
    if (!editing) roster.setCell(row, StudentCol::ID, students.FindNewId());
    const QString id = roster.cell(row, StudentCol::ID);

    // A new record, or one whose category now lies in another judge room, takes the lowest
    // free slot of its room. An edit that leaves the room as it was keeps the slot and its
    // time: schools may have been told it, and another record may already hold the lowest
    // free position of the room.
    const QString oldRoom = roster.cell(row, StudentCol::Jdg);
    const bool hadSlot = editing && !oldRoom.isEmpty() && !roster.cell(row, StudentCol::PLc).isEmpty();
    roster.setCell(row, StudentCol::Jdg, FindJudgeNumber(row));
    if (!hadSlot || !CiEquals(roster.cell(row, StudentCol::Jdg), oldRoom)) {
        roster.setCell(row, StudentCol::PLc, students.FindTimePosition(row));
        students.PositionToTime(roster, row);
    }

    const QString newCategory = Categories.text();
    const bool moved = !CiEquals(newCategory, OldCategory.text());
    const QString kind = RecordKind(roster, row);
    if (!editing) {
        HandleLinks(row);
    } else if (moved && kind.isEmpty()) {
        HandleLinks(row);
    } else if (moved && CiEquals(kind, kPrimaryKind)) {
        ClearLinkTags(roster, row);
        DeleteOldSecondariesPrimaries(row);
        // Secondary records listed above it have gone: it stands higher now.
        row = editedRow();
        if (row >= 0) HandleLinks(row);
    } else if (CiEquals(kind, kPrimaryKind)) {
        UpdateOtherRecords(row);
    }

    students.UpdateRegAudCounts();
    App().columnize(roster);
    // The written record is selected where it stands; a new primary record that left the
    // roster (primaries hidden) leaves nothing selected.
    int written = -1;
    for (int r = 0; r < roster.rowCount() && written < 0; ++r)
        if (SameStudentId(roster.cell(r, StudentCol::ID), id) && !IsSecondaryRecord(roster, r)) written = r;
    roster.setListIndex(written);
    return true;
}

void AddRecordWindow::ClearEm()
{
    PopulateInput();
    Categories.setListIndex(-1);
    Schools.setListIndex(-1);
    None.setValue(true);
    Change.setValue(false);
    // The next student is typed at once.
    Change_Action();
    keepAsOpened();
}

QString AddRecordWindow::JudgeRoomOf(int row)
{
    return FormatNumber(Val(Setup().Category.cell(row, CategoryCol::JudgeRoom)), QStringLiteral("00"));
}

QString AddRecordWindow::FindJudgeNumber(int row)
{
    const ListBox& roster = Students().StudentList;
    QString why;
    const QString room = JudgeRooms().of(roster.cell(row, StudentCol::Category), &why);
    if (room.isEmpty()) MsgBox(NoJudgeRoomMessage({NoJudgeRoomLine(roster, row, why)}));
    return room;
}

JudgeRooms::JudgeRooms() : categories_(Setup().categoryLookup())
{
    const ListBox& category = Setup().Category;
    // From the bottom up, so that the first category of a name is the one kept.
    for (int c = category.rowCount() - 1; c >= 0; --c) {
        const QString name = keyOf(category.cell(c, CategoryCol::Name));
        if (name.isEmpty()) continue;  // a row without a name is no category
        const bool active = category.cellCheck(c, CategoryCol::Active);
        namedRow_.insert(name, c);
        if (active) {
            held_.insert(name, Setup().categoryReference(c));
            heldRow_.insert(name, c);
        }
        if (active && IntVal(category.cell(c, CategoryCol::JudgeRoom)) >= 1) {
            room_.insert(name, AddRecordWindow::JudgeRoomOf(c));
            why_.remove(name);
        } else if (!room_.contains(name)) {
            // An active category without a room says more than an inactive one of its name; a
            // linked card's category says which category auditions it, so that the school
            // knows what to register the student for.
            if (active || !why_.contains(name)) {
                const QString card = active ? JudgedAsPartOf(c) : QString();
                why_.insert(name, !card.isEmpty() ? card
                                  : active        ? QStringLiteral("it has no judge room")
                                                  : QStringLiteral("it is not active"));
            }
        }
    }
}

QString JudgeRooms::keyOf(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

QString JudgeRooms::nameKey(const QString& reference) const
{
    return keyOf(categories_.nameOf(reference));
}

QString JudgeRooms::twoWays(const QString& reference) const
{
    int asName = -1, asReference = -1;
    if (!categories_.readsTwoWays(reference, &asName, &asReference)) return QString();
    return QStringLiteral("it reads as two categories, %1 and %2")
        .arg(categories_.at(asName).name.trimmed(), categories_.at(asReference).name.trimmed());
}

QString JudgeRooms::of(const QString& reference, QString* whyNone) const
{
    // A text that reads as two categories is settled by neither: the student is named with both.
    const QString both = twoWays(reference);
    if (!both.isEmpty()) {
        if (whyNone) *whyNone = both;
        return QString();
    }
    const QString name = nameKey(reference);
    const auto it = room_.constFind(name);
    if (it != room_.cend()) return it.value();
    if (whyNone) *whyNone = why_.value(name, QStringLiteral("no category has that name"));
    return QString();
}

QString JudgeRooms::held(const QString& reference) const
{
    if (!twoWays(reference).isEmpty()) return QString();
    return held_.value(nameKey(reference));
}

int JudgeRooms::rowOf(const QString& reference) const
{
    if (!twoWays(reference).isEmpty()) return -1;
    const QString name = nameKey(reference);
    // A reference that is an active row stays that row: two active categories of one name (a
    // linked card's) keep their records apart.
    const int itself = categories_.referenceRow(reference);
    if (itself >= 0 && categories_.at(itself).active) return itself;
    const auto active = heldRow_.constFind(name);
    if (active != heldRow_.cend()) return active.value();
    return itself >= 0 ? itself : namedRow_.value(name, -1);
}

bool JudgeRooms::roomless(const ListModel& list, int row)
{
    return list.cell(row, StudentCol::Jdg).trimmed().isEmpty();
}

QString JudgeRooms::whyRoomless(const QString& reference) const
{
    QString why;
    if (!of(reference, &why).isEmpty()) why = QStringLiteral("not scheduled since his category was given one");
    return why;
}

QString NoJudgeRoomLine(const ListModel& list, int row, const QString& whyNone)
{
    QStringList who;
    for (int c : {StudentCol::ID, StudentCol::FirstName, StudentCol::LastName})
        if (!list.cell(row, c).trimmed().isEmpty()) who << list.cell(row, c).trimmed();
    QString named = who.join(u' ');
    const QString school = list.cell(row, StudentCol::School).trimmed();
    if (!school.isEmpty()) named += QStringLiteral(", ") + school;
    return ShownText(named, 80) +
           QStringLiteral(": \"") + ShownText(list.cell(row, StudentCol::Category), 40) + QStringLiteral("\" (") + whyNone +
           u')';
}

QString NoJudgeRoomMessage(const QStringList& students)
{
    if (students.isEmpty()) return QString();
    QString told = QStringLiteral("Error: No match was found.") + kEol + kEol +
                   (students.size() == 1 ? QStringLiteral("This student has no judge room, and so no slot or time, "
                                                          "since his category gives none:")
                                         : QStringLiteral("These %1 students have no judge room, and so no slot or time, "
                                                          "since their categories give none:")
                                               .arg(students.size())) +
                   kEol + kEol + students.mid(0, kNoRoomNamed).join(kEol);
    if (students.size() > kNoRoomNamed) told += kEol + QStringLiteral("...and %1 more.").arg(students.size() - kNoRoomNamed);
    return told + kEol + kEol +
           QStringLiteral("They stand at the end of the roster with an empty Jdg. Give them an active category with "
                          "Edit Student, or make their category active on the Categories page and reschedule.");
}

// --- Buttons ----------------------------------------------------------------------------------

void AddRecordWindow::AddNew_Action()
{
    bool done = false;
    if (CiEquals(AddNew.caption(), kAddCaption)) {
        if (!CheckEm() && AddEm(false)) ClearEm();
    } else if (CiEquals(AddNew.caption(), kChangeCaption)) {
        if (!CheckEm()) {
            // Written, or the record is gone: either way the edit is over. Out of IDs, the
            // organiser may still choose another category.
            done = AddEm(true) || editedRow() < 0;
        }
    }
    Students().UpdateRegAudCounts();
    Judge().RunBackupThread();
    if (done) closeSaved();
}

void AddRecordWindow::AddClose_Action()
{
    if (!CiEquals(AddNew.caption(), kAddCaption)) return;
    if (CheckEm() || !AddEm(false)) return;
    Judge().RunBackupThread();
    closeSaved();
}

QStringList AddRecordWindow::formState() const
{
    return FormValues(Input) << Categories.text() << Schools.text()
                             << (Early.value() ? QStringLiteral("E") : Late.value() ? QStringLiteral("L") : QString());
}

bool AddRecordWindow::Grade_KeyDown(int key)
{
    // Only characters that would go into the field are judged: the keys that edit, move or
    // leave it (and any key with Ctrl held) are none.
    return RefuseCharacterOutside(key, QStringLiteral("0123456789"),
                                  QStringLiteral("The grade is a number: please use the digits 0 to 9 only.") + kEol +
                                      kEol + QStringLiteral("Examples:   9    12"));
}

AddRecordWindow& AddRecord() { return windowInstance<AddRecordWindow>(); }
