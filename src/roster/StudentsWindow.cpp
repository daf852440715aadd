#include "roster/StudentsWindow.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/Keys.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"

#include <QPainter>

namespace {
// Rows 0, 3, 6, ... are shaded so that a wide roster can be followed across.
const QColor kShade(226, 226, 255);
constexpr int kWidth = 959;
constexpr int kHeight = 570;
// The button grid: three rows under the list, six columns.
constexpr int kRow1 = 466;
constexpr int kRow2 = 498;
constexpr int kRow3 = 530;
} // namespace

StudentsWindow::StudentsWindow()
    : DataWindow(QStringLiteral("Students"), QStringLiteral("Students"), kWidth, kHeight,
                 QStringLiteral("Students - ")),
      FindBox(this, QStringLiteral("FindBox"), 10, 492, 255, 62, QStringLiteral("Search")),
      StartRow(this, QStringLiteral("StartRow"), 10, 556, 60, 12),
      Add(this, QStringLiteral("Add"), 826, kRow1, 120, 20, QStringLiteral("Add Student")),
      StudentList(this, QStringLiteral("StudentList")),
      Delete(this, QStringLiteral("Delete"), 826, kRow3, 120, 20, QStringLiteral("Delete Student")),
      CountBox(this, QStringLiteral("CountBox"), 95, kRow1, 50, 20, QStringLiteral("9999")),
      TextFileSave(this, QStringLiteral("TextFileSave"), 700, kRow2, 116, 20, QStringLiteral("Text File Save")),
      Sort(this, QStringLiteral("Sort"), 80, 556, 80, 12),
      Sequence(this, QStringLiteral("Sequence")),
      StaticText1(this, QStringLiteral("StaticText1"), 10, kRow1, 82, 20, QStringLiteral("Registered")),
      ChangeStudent(this, QStringLiteral("ChangeStudent"), 826, kRow2, 120, 20, QStringLiteral("Edit Student")),
      RemoveDups(this, QStringLiteral("RemoveDups"), 549, kRow2, 141, 20, QStringLiteral("Remove Duplicates")),
      RemoveDps(this, QStringLiteral("RemoveDps"), 170, 556, 80, 12, QStringLiteral("RemoveDps")),
      RenumberIDs(this, QStringLiteral("RenumberIDs"), 419, kRow2, 116, 20, QStringLiteral("Renumber IDs")),
      ScrambleSchedule(this, QStringLiteral("ScrambleSchedule"), 549, kRow1, 141, 20,
                       QStringLiteral("Scramble Schedule")),
      ScrambleIDs(this, QStringLiteral("ScrambleIDs"), 419, kRow1, 116, 20, QStringLiteral("Scramble IDs")),
      Print(this, QStringLiteral("Print"), 700, kRow3, 116, 20, QStringLiteral("Print")),
      ChangeAnID(this, QStringLiteral("ChangeAnID"), 700, kRow1, 116, 20, QStringLiteral("Change An ID")),
      SwitchTimes(this, QStringLiteral("SwitchTimes"), 419, kRow3, 116, 20, QStringLiteral("Switch Times")),
      Secondaries(this, QStringLiteral("Secondaries"), 275, kRow3, 132, 20, QStringLiteral("Hide Secondaries")),
      Primaries(this, QStringLiteral("Primaries"), 275, kRow2, 132, 20, QStringLiteral("Hide Primaries")),
      PrimariesShowing(this, QStringLiteral("PrimariesShowing"), 405, kRow2, 16, 20, QString(), true),
      SecondariesShowing(this, QStringLiteral("SecondariesShowing"), 405, kRow3, 16, 20, QString(), true),
      TimeBySeq(this, QStringLiteral("TimeBySeq"), 549, kRow3, 141, 20, QStringLiteral("Time By Sequence")),
      PushButton1(this, QStringLiteral("PushButton1"), 215, 516, 40, 24, QStringLiteral(">")),
      FindThis(this, QStringLiteral("FindThis"), 20, 517, 188, 22),
      UseMyTimes(this, QStringLiteral("UseMyTimes"), 275, kRow1, 132, 20, QStringLiteral("Use My Times")),
      MyTime(this, QStringLiteral("MyTime"), 260, 556, 80, 12, QStringLiteral("MyTime")),
      EmailRegistration(this, QStringLiteral("EmailRegistration"), 145, kRow1, 124, 20,
                        QStringLiteral("Email Registration")),
      cTag(this, QStringLiteral("cTag"), 350, 556, 80, 12, QStringLiteral("Cell Tags"))
{
    StudentList.setBounds(10, 10, kWidth - 20, kRow1 - 20);
    StudentList.setColumnCount(10);
    StudentList.setHeadings({"ID", "First Name*", "Last Name*", "Category*", "School*", "Gd*",
                             "E/L", "Time", "PLc", "Jdg"});
    StudentList.setHasHeading(true);
    StudentList.setMultiSelect(true);
    StudentList.setFont(QStringLiteral("System"), 12);

    Sequence.setColumnCount(1);
    Sequence.setHasHeading(false);
    Sequence.setBounds(440, 556, 40, 12);
    Sequence.setVisible(false);

    for (QWidget* hidden : std::initializer_list<QWidget*>{&StartRow, &Sort, &RemoveDps, &PrimariesShowing,
                                                           &SecondariesShowing, &MyTime, &cTag})
        hidden->setVisible(false);
    PrimariesShowing.setEnabled(false);
    SecondariesShowing.setEnabled(false);
    Add.setEnabled(false);
    Delete.setEnabled(false);
    ChangeStudent.setEnabled(false);
    CountBox.setTextColor(QColor(149, 0, 0));
    StaticText1.setTextColor(QColor(150, 0, 0));
    StaticText1.setBold(true);
    FindThis.setBackColor(QColor(255, 255, 255));

    keepToBottom({&Add, &Delete, &TextFileSave, &ChangeStudent, &RemoveDups, &RenumberIDs,
                  &ScrambleSchedule, &ScrambleIDs, &Print, &ChangeAnID, &SwitchTimes, &Secondaries,
                  &Primaries, &TimeBySeq, &UseMyTimes, &EmailRegistration},
                 true);
    keepToBottom({&FindBox, &FindThis, &PushButton1, &StaticText1, &CountBox}, false);

    // Tab goes through the window as it reads, top to bottom and left to right: after the
    // roster the first row of buttons, then the Search box, which stands at the left of the
    // second and third rows, then those two rows. The roster itself stays where it was made,
    // ahead of every control that follows the first button of the chain.
    QWidget* previous = &EmailRegistration;
    for (QWidget* next : std::initializer_list<QWidget*>{
             &UseMyTimes, &ScrambleIDs, &ScrambleSchedule, &ChangeAnID, &Add,
             &FindThis, &PushButton1,
             &Primaries, &RenumberIDs, &RemoveDups, &TextFileSave, &ChangeStudent,
             &Secondaries, &SwitchTimes, &TimeBySeq, &Print, &Delete}) {
        setTabOrder(previous, next);
        previous = next;
    }

    redimTime(60);
    bindHandlers();
    StudentList_Open();
}

void StudentsWindow::bindHandlers()
{
    StudentList.CellBackgroundPaint = [this](QPainter& g, int r, int c, const QRect& cell) {
        return StudentList_CellBackgroundPaint(g, r, c, cell);
    };
    StudentList.HeaderPressed = [this](int c) { return StudentList_HeaderPressed(c); };
    StudentList.sortKey = [this](int r, int c) { return StudentList_SortKey(r, c); };
    StudentList.Change = [this] { StudentList_Change(); };
    StudentList.CellKeyDown = [this](int r, int c, int key) { return StudentList_CellKeyDown(r, c, key); };
    StudentList.MouseDown = [this](int x, int y) { return StudentList_MouseDown(x, y); };
    StudentList.MouseEnter = [this] { StudentList_MouseEnter(); };
    // The e-mail run and the receipt runs read the roster: a cell typed under them waits for its
    // commit, which refuses it.
    StudentList.setReadByRuns(true);
    StudentList.CellGotFocus = [this](int r, int c) { StudentList_CellGotFocus(r, c); };
    StudentList.CellLostFocus = [this](int r, int c) { StudentList_CellLostFocus(r, c); };
    StudentList.CellAction = [this](int r, int c) { StudentList_CellAction(r, c); };

    Add.Action = [this] { Add_Action(); };
    Delete.Action = [this] { Delete_Action(); };
    TextFileSave.Action = [this] { TextFileSave_Action(); };
    ChangeStudent.Action = [this] { ChangeStudent_Action(); };
    RemoveDups.Action = [this] { RemoveDups_Action(); };
    RenumberIDs.Action = [this] { RenumberIDs_Action(); };
    ScrambleSchedule.Action = [this] { ScrambleSchedule_Action(); };
    ScrambleIDs.Action = [this] { ScrambleIDs_Action(); };
    Print.Action = [this] { Print_Action(); };
    ChangeAnID.Action = [this] { ChangeAnID_Action(); };
    SwitchTimes.Action = [this] { SwitchTimes_Action(); };
    Secondaries.Action = [this] { Secondaries_Action(); };
    Primaries.Action = [this] { Primaries_Action(); };
    TimeBySeq.Action = [this] { TimeBySeq_Action(); };
    PushButton1.Action = [this] { PushButton1_Action(); };
    FindThis.KeyDown = [this](int, const QString&) { return FindThis_KeyDown(); };
    FindThis.MouseDown = [this](int, int) { return FindThis_MouseDown(); };
    UseMyTimes.Action = [this] { UseMyTimes_Action(); };
    EmailRegistration.Action = [this] { EmailRegistration_Action(); };
    cTag.Action = [this] { cTag_Action(); };
}

void StudentsWindow::redimTime(int rooms, int slotCount)
{
    // Upper bounds, as the event data file records them: rooms + 1 by slots + 1 entries.
    time.assign(size_t(std::max(rooms, 0) + 1), std::vector<bool>(size_t(std::max(slotCount, 0) + 1), false));
}

// --- Window events ------------------------------------------------------------------------------

void StudentsWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    CalculateStudentCountBox();
    // An event file can bring the captions back as "0": both kinds are then listed.
    if (Primaries.caption() == QLatin1String("0")) {
        Primaries.setCaption(QStringLiteral("Hide Primaries"));
        Secondaries.setCaption(QStringLiteral("Hide Secondaries"));
        PrimariesShowing.setValue(true);
        SecondariesShowing.setValue(true);
    }
    if (!App().eventName().isEmpty()) Add.setEnabled(true);
    // Judged cards and results rows hold the students' IDs and times: the tools that renumber
    // or reschedule wait until the results are cleared.
    const bool open = Results().rList.rowCount() == 0;
    for (PushButton* b : {&TimeBySeq, &SwitchTimes, &RemoveDups, &ScrambleSchedule, &ScrambleIDs, &RenumberIDs})
        b->setEnabled(open);
}

void StudentsWindow::Event_Minimize()
{
    // A last row left unfinished (a row typed into the list and abandoned) is dropped; a row
    // that holds anything of a student, or belongs to a link group, stays.
    const int last = StudentList.lastIndex();
    if (last < 0) return;
    for (int c = StudentCol::ID; c <= StudentCol::School; ++c)
        if (!StudentList.cell(last, c).isEmpty()) return;
    if (!RecordKind(StudentList, last).isEmpty()) return;
    StudentList.removeRow(last);
    --IDCount;
}

void StudentsWindow::Event_Resized(int width, int height)
{
    DataWindow::Event_Resized(width, height);
    layoutList(width, height);
}

void StudentsWindow::layoutList(int width, int height)
{
    StudentList.setBounds(10, 10, std::max(width, kWidth) - 20, std::max(height, kHeight) - (kHeight - kRow1) - 20);
}

// --- The list's events --------------------------------------------------------------------------

bool StudentsWindow::StudentList_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    (void)column;
    if (row >= StudentList.rowCount() || row % 3 != 0 || StudentList.selected(row)) return false;
    g.fillRect(cell, kShade);
    return true;
}

void StudentsWindow::StudentList_Open()
{
    for (int c : {StudentCol::ID, StudentCol::Gd, StudentCol::EL, StudentCol::Jdg})
        StudentList.setColumnAlignment(c, Align::Center);
    for (int c : {StudentCol::Time, StudentCol::PLc}) StudentList.setColumnAlignment(c, Align::Right);
    CalculateStudentCountBox();
}

void StudentsWindow::StudentList_Change()
{
    CalculateStudentCountBox();
    Delete.setEnabled(StudentList.selCount() > 0);
    // A secondary record is edited through its primary record only; with several rows
    // selected the first one decides.
    if (StudentList.selCount() > 0)
        ChangeStudent.setEnabled(!IsSecondaryRecord(StudentList, StudentList.listIndex()));
    // Two rows picked with Ctrl are a time switch, which waits for a run as the buttons do.
    if (StudentList.selCount() == 2 && RefusedWhileRunning(QStringLiteral("Switch Times"))) {
        StudentList.setListIndex(-1);
        return;
    }
    SwitchSelectedTimes();
}

bool StudentsWindow::StudentList_CellKeyDown(int row, int column, int key)
{
    if (key != Key::Tab || StudentList.rowCount() == 0) return false;
    StudentList.editCell(row + 1 < StudentList.rowCount() ? row + 1 : 0, column);
    return true;
}

bool StudentsWindow::StudentList_MouseDown(int x, int y)
{
    (void)x;
    (void)y;
    // A click chooses a new place: the next find starts from the top again.
    StartRow.setText(QString());
    return false;
}

void StudentsWindow::StudentList_MouseEnter()
{
    StudentList.setColumnType(StudentCol::Time, MyTime.value() ? ColumnType::Editable : ColumnType::Default);
}

void StudentsWindow::cTag_Action()
{
    App().ShowHideCellTags(StudentList);
}

StudentsWindow& Students() { return windowInstance<StudentsWindow>(); }
