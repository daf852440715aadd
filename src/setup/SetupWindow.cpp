#include "setup/SetupWindow.h"

#include "app/App.h"
#include "datafile/EventFile.h"
#include "formats/CategoryReference.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/CardLinkWindow.h"

#include <QHash>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

namespace {
const char* kJudgeRoomInstructions =
    "WHO JUDGES WHICH CATEGORIES?\n\n"
    "You may have judges who will be judging more than one category. For example, you may "
    "have a high brass judge that will be judging both trumpets and french horns.\n\n"
    "If you have Multiple Category Judges...\n\n"
    "1. Drag each appropriate category from the Single Judge Categories box to the Multiple "
    "Category Judges box.\n\n"
    "2. When you have finished with one group which will be judged by the same set of judges "
    "click End of a Group.\n\n"
    "3. If there are more Multiple Category Judges, continue dragging and clicking End of a "
    "Group as necessary.\n\n"
    "4. If you make errors, click Start Over.\n\n"
    "5. When you are finished with your last group, you are not required to click End of a "
    "Group.\n\n"
    "As you indicate who's judging which categories, Tessivar will indicate the number of "
    "judges rooms required for your event.\n\n"
    "Note: If you change any active categories in Setup's Category Screen, you will have to "
    "once again indicate which judges will be judging multiple categories.";

const char* kScoringNotice =
    "ALERT!\n\n"
    "Score Values should be whole numbers only.\n\n"
    "After entering the last score for a set, you must hit return for the value to be "
    "stored.\n\n"
    "Click the \"Set\" column  in the Category/Score Links list to indicate each category's "
    "score set.";

// A room's schedule row by what it is: its category references, letter case, spaces and order
// aside ("03-Flute,00-Oboe" is the room "00-Oboe,03-Flute"); empty for a row naming none.
QString RoomScheduleKey(const QString& references)
{
    QStringList refs = references.toCaseFolded().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& ref : refs) ref = ref.trimmed();
    refs.removeAll(QString());
    refs.sort();
    return refs.join(QLatin1Char(','));
}
} // namespace

SetupWindow::SetupWindow()
    : DataWindow(QStringLiteral("Setup"), QStringLiteral("Setup"), 957, 638, QStringLiteral("Setup - ")),
      TabPanel1(this, QStringLiteral("TabPanel1"), 10, 10, 937, 570,
                {QStringLiteral("Grouping"), QStringLiteral("Categories"), QStringLiteral("Judges"),
                 QStringLiteral("Scheduling"), QStringLiteral("Scoring")}),
      Groups(this, QStringLiteral("Groups")),
      AddAGroup(this, QStringLiteral("AddAGroup"), 660, 60, 180, 30, QStringLiteral("Add A Group")),
      RemoveBottomGroup(this, QStringLiteral("RemoveBottomGroup"), 660, 100, 180, 30,
                        QStringLiteral("Remove Bottom Group")),
      Category(this, QStringLiteral("Category")),
      AddACategory(this, QStringLiteral("AddACategory"), 770, 50, 170, 28, QStringLiteral("Add A Category")),
      RemoveBottomCategory(this, QStringLiteral("RemoveBottomCategory"), 770, 84, 170, 28,
                           QStringLiteral("Remove Bottom Category")),
      ShowLinks(this, QStringLiteral("ShowLinks"), 770, 140, 170, 28, QStringLiteral("Show Links")),
      ClearLinks(this, QStringLiteral("ClearLinks"), 770, 174, 170, 28, QStringLiteral("Clear Links")),
      StaticText6(this, QStringLiteral("StaticText6"), 770, 210, 170, 60,
                  QStringLiteral("Double-click categories to link categories."), true),
      SaveCategoriesAsText(this, QStringLiteral("SaveCategoriesAsText"), 20, 542, 380, 28,
                           QStringLiteral("Create Companion File for Remote Registration")),
      SLinks(this, QStringLiteral("SLinks"), 770, 300, 100, 20, QStringLiteral("SLinks")),
      cTag(this, QStringLiteral("cTag"), 770, 330, 100, 24, QStringLiteral("Cell Tags")),
      JudgeCount(this, QStringLiteral("JudgeCount"), 20, 50, 300, 22, QStringLiteral("Judge Room Count")),
      SingleCategory(this, QStringLiteral("SingleCategory")),
      MultipleCategory(this, QStringLiteral("MultipleCategory")),
      StartOver(this, QStringLiteral("StartOver"), 320, 540, 135, 28, QStringLiteral("Start Over")),
      EndOfAGroup(this, QStringLiteral("EndOfAGroup"), 465, 540, 135, 28, QStringLiteral("End of a Group")),
      StaticText5(this, QStringLiteral("StaticText5"), 620, 50, 315, 520,
                  QString::fromLatin1(kJudgeRoomInstructions), true),
      Schedule(this, QStringLiteral("Schedule")),
      FullName(this, QStringLiteral("FullName"), 20, 480, 910, 22),
      EnterDummyTimes(this, QStringLiteral("EnterDummyTimes"), 20, 530, 180, 28,
                      QStringLiteral("Enter Dummy Times")),
      AdjustTime(this, QStringLiteral("AdjustTime"), 210, 530, 180, 28, QStringLiteral("Adjust Time")),
      ApplyToSchedule(this, QStringLiteral("ApplyToSchedule"), 400, 530, 180, 28,
                      QStringLiteral("Apply to Schedule")),
      StaticText1(this, QStringLiteral("StaticText1"), 20, 52, 160, 22, QStringLiteral("Number of Score Types")),
      ScoreCount(this, QStringLiteral("ScoreCount"), 185, 52, 40, 22, QStringLiteral("ScoreCount")),
      UpDown(this, QStringLiteral("UpDown"), 230, 46, 20, 32),
      Showing(this, QStringLiteral("Showing"), 275, 52, 75, 22, QStringLiteral("Showing...")),
      PopupMenu1(this, QStringLiteral("PopupMenu1"), 350, 48, 180, 26),
      StaticText2(this, QStringLiteral("StaticText2"), 560, 45, 370, 160, QString::fromLatin1(kScoringNotice), true),
      RankTieBrk(this, QStringLiteral("RankTieBrk"), 20, 88, 180, 28, QStringLiteral("Rank Tiebreakers")),
      StaticText4(this, QStringLiteral("StaticText4"), 20, 128, 300, 22, QStringLiteral("Scoring Definitions/Values")),
      ScoreLines(this, QStringLiteral("ScoreLines")),
      StaticText3(this, QStringLiteral("StaticText3"), 560, 210, 300, 22, QStringLiteral("Category/Score Links")),
      CategoryScoring(this, QStringLiteral("CategoryScoring")),
      Version(this, QStringLiteral("Version"), 12, 596, 320, 22, QStringLiteral("Untitled")),
      AutoSaveSign(this, QStringLiteral("AutoSaveSign"), 340, 592, 300, 26,
                   QStringLiteral("Auto-Backup in Progress! Please standby.")),
      ExitSetup(this, QStringLiteral("ExitSetup"), 660, 592, 135, 28, QStringLiteral("Exit Tessivar")),
      Next2(this, QStringLiteral("Next2"), 805, 592, 135, 28, QStringLiteral("Next")),
      TabNum(this, QStringLiteral("TabNum"), 0, 600, 30, 22, QStringLiteral("0")),
      ExitSetupButton(this, QStringLiteral("ExitSetupButton"), 0, 600, 30, 20, QStringLiteral("Exit Setup Button")),
      MustReschedule(this, QStringLiteral("MustReschedule"), 0, 600, 30, 20, QStringLiteral("MustReschedule")),
      Previous(this, QStringLiteral("Previous"), 500, 660, 100, 28, QStringLiteral("Exit Setup")),
      CTagScores(this, QStringLiteral("CTagScores"), 620, 660, 100, 28, QStringLiteral("CTagScores")),
      ScoreSets(1)
{
    // Lists: places, columns and headings of the store.
    Groups.setBounds(30, 60, 610, 400);
    Groups.setColumnCount(2);
    Groups.setHasHeading(false);
    Groups.setBold(true);
    Groups.setColumnWidths(QStringLiteral("23%,*,"));

    Category.setBounds(20, 50, 740, 485);
    Category.setColumnCount(CategoryCol::FirstGroup);
    Category.setHasHeading(true);
    Category.setColumnWidths(QStringLiteral("35,35,200,20,35,20,35,35,"));

    SingleCategory.setBounds(20, 80, 285, 450);
    SingleCategory.setColumnCount(1);
    SingleCategory.setHeadings({QStringLiteral("Single Judge Categories")});
    SingleCategory.setDragEnabled(true);
    MultipleCategory.setBounds(320, 80, 285, 450);
    MultipleCategory.setColumnCount(1);
    MultipleCategory.setHeadings({QStringLiteral("Multiple Category Judges")});

    Schedule.setBounds(20, 50, 910, 420);
    Schedule.setColumnCount(ScheduleCol::LastBreakMinutes + 1);
    Schedule.setHeadings({"Categories", "Cnt      ", "Mins      ", "Bgn      ", "End      ", "Min      ",
                          "Max      ", "BrkBg1  ", "BrkMin", "BrkBg2  ", "BrkMin", "BrkBg3  ", "BrkMin",
                          "BrkBg4 ", "BrkMin", "BrkBg5  ", "BrkMin"});

    ScoreLines.setBounds(20, 152, 510, 380);
    ScoreLines.setColumnCount(3);
    ScoreLines.setHeadings({QStringLiteral("Line"), QStringLiteral("Name"), QStringLiteral("Value")});
    ScoreLines.setColumnWidths(QStringLiteral("15%,*,25%,"));
    ScoreLines.setDragReorder(true);

    CategoryScoring.setBounds(560, 235, 370, 300);
    CategoryScoring.setColumnCount(2);
    CategoryScoring.setHeadings({QStringLiteral("Category"), QStringLiteral("Set")});
    CategoryScoring.setColumnWidths(QStringLiteral("*,20%,"));

    for (ListBox* l : {&SingleCategory, &MultipleCategory, &Schedule, &ScoreLines, &CategoryScoring})
        l->setHasHeading(true);
    // No list of the store is sorted by a click on its headings.
    for (ListBox* l : {&Groups, &Category, &SingleCategory, &MultipleCategory, &Schedule, &ScoreLines,
                       &CategoryScoring})
        for (int c = 0; c < l->columnCount(); ++c) l->setColumnSortDirection(c, 0);

    // Which control stands on which page.
    auto onPage = [this](int p, std::initializer_list<QWidget*> ws) {
        for (QWidget* w : ws) TabPanel1.addToPage(p, w);
    };
    TabPanel1.addToPage(Grouping, Groups);
    onPage(Grouping, {&AddAGroup, &RemoveBottomGroup});
    TabPanel1.addToPage(Categories, Category);
    onPage(Categories, {&AddACategory, &RemoveBottomCategory, &ShowLinks, &ClearLinks, &StaticText6,
                        &SaveCategoriesAsText, &SLinks, &cTag});
    onPage(Judges, {&JudgeCount});
    TabPanel1.addToPage(Judges, SingleCategory);
    TabPanel1.addToPage(Judges, MultipleCategory);
    onPage(Judges, {&StartOver, &EndOfAGroup, &StaticText5});
    TabPanel1.addToPage(Scheduling, Schedule);
    onPage(Scheduling, {&FullName, &EnterDummyTimes, &AdjustTime, &ApplyToSchedule});
    onPage(Scoring, {&StaticText1, &ScoreCount, &UpDown, &Showing, &PopupMenu1, &StaticText2, &RankTieBrk,
                     &StaticText4});
    TabPanel1.addToPage(Scoring, ScoreLines);
    onPage(Scoring, {&StaticText3});
    TabPanel1.addToPage(Scoring, CategoryScoring);

    // Hidden flags and controls nobody reaches.
    SLinks.hide();
    cTag.hide();
    TabNum.hide();
    ExitSetupButton.hide();
    MustReschedule.hide();
    MustReschedule.setEnabled(false);
    Previous.hide();
    CTagScores.hide();
    AutoSaveSign.setReadOnly(true);
    AutoSaveSign.setStyleSheet(QStringLiteral("color: #FF0000; background: #FFFF00; font-weight: bold;"));
    AutoSaveSign.hide();
    StaticText2.setTextColor(QColor(0x9F, 0x00, 0x00));

    // Pages change only by Next: the tabs take no keyboard focus, so that the window, called
    // up, and Tab through its page give the typing to the page's fields and never to the tabs,
    // where it would go nowhere (and the arrow keys would ask for a page that is refused).
    TabPanel1.setFocusPolicy(Qt::NoFocus);
    TabPanel1.tabBar()->setFocusPolicy(Qt::NoFocus);

    // Tab from the buttons at the bottom comes round to the Scoring page's lines first, where
    // typing goes in, not to the count's arrows, where a name typed was lost.
    SetTabOrder({ScoreLines, *UpDown.upButton(), *UpDown.downButton(), PopupMenu1, RankTieBrk, CategoryScoring});

    PopupMenu1.addRow(QStringLiteral("Score Set #01"));
    PopupMenu1.setListIndex(0);

    bindHandlers();

    // The controls' Open events, in creation order.
    Groups_Open();
    Category_Open();
    SingleCategory_Open();
    MultipleCategory_Open();
    Schedule_Open();
    ScoreCount_Open();
    ScoreLines_Open();
    CategoryScoring_Open();
    Version_Open();
}

void SetupWindow::bindHandlers()
{
    TabPanel1.Change = [this] { TabPanel1_Change(); };
    // The runs read these lists: a cell typed under one reaches the list only at its commit,
    // which refuses it.
    for (ListBox* list : {&Groups, &Category, &ScoreLines}) list->setReadByRuns(true);
    // What a typed cell held when its editor opened, for a refusal under a run to put back.
    for (ListBox* list : {&Groups, &Category})
        list->CellGotFocus = [this, list](int r, int c) {
            editedList_ = list;
            editedRow_ = r;
            editedColumn_ = c;
            textBeforeEdit_ = list->cell(r, c);
        };

    Groups.CellTextChange = [this](int r, int c) { Groups_CellTextChange(r, c); };
    Groups.CellAction = [this](int r, int c) {
        typedCellRefused(Groups, r, c, QStringLiteral("Changing the groups"));
        // The name committed (or put back) is the one every window's title shows.
        if (r == GroupsRow::EventName) DataWindow::updateTitles();
    };
    Groups.CellKeyDown = [this](int r, int c, int k) { return Groups_CellKeyDown(r, c, k); };
    AddAGroup.Action = [this] { AddAGroup_Action(); };
    RemoveBottomGroup.Action = [this] { RemoveBottomGroup_Action(); };

    Category.CellClick = [this](int r, int c, int x, int y) { return Category_CellClick(r, c, x, y); };
    Category.CellKeyDown = [this](int r, int c, int k) { return Category_CellKeyDown(r, c, k); };
    Category.CellAction = [this](int r, int c) { Category_CellAction(r, c); };
    Category.CellBackgroundPaint = [this](QPainter& g, int r, int c, const QRect& rc) {
        return Category_CellBackgroundPaint(g, r, c, rc);
    };
    Category.DoubleClick = [this] { Category_DoubleClick(); };
    AddACategory.Action = [this] { AddACategory_Action(); };
    RemoveBottomCategory.Action = [this] { RemoveBottomCategory_Action(); };
    ShowLinks.Action = [this] { ShowLinks_Action(); };
    ClearLinks.Action = [this] { ClearLinks_Action(); };
    SaveCategoriesAsText.Action = [this] { SaveCategoriesAsText_Action(); };

    SingleCategory.DragRow = [this](int r) { return SingleCategory_DragRow(r); };
    SingleCategory.KeyDown = [this](int k) { return SingleCategory_KeyDown(k); };
    SingleCategory.Change = [this] { SingleCategory_Change(); };
    MultipleCategory.DropRows = [this](ListBox* from, const std::vector<int>& rows, int to) {
        return MultipleCategory_DropRows(from, rows, to);
    };
    MultipleCategory.Change = [this] { MultipleCategory_Change(); };
    EndOfAGroup.Action = [this] { EndOfAGroup_Action(); };
    StartOver.Action = [this] { StartOver_Action(); };

    Schedule.CellClick = [this](int r, int c, int x, int y) { return Schedule_CellClick(r, c, x, y); };
    Schedule.CellKeyDown = [this](int r, int c, int k) { return Schedule_CellKeyDown(r, c, k); };
    EnterDummyTimes.Action = [this] { EnterDummyTimes_Action(); };
    AdjustTime.Action = [this] { AdjustTime_Action(); };
    ApplyToSchedule.Action = [this] { ApplyToSchedule_Action(); };

    UpDown.Up = [this] { UpDown_Up(); };
    UpDown.Down = [this] { UpDown_Down(); };
    PopupMenu1.Change = [this] { PopupMenu1_Change(); };
    PopupMenu1.MouseEnter = [this] { PopupMenu1_MouseEnter(); };
    CategoryScoring.CellClick = [this](int r, int c, int x, int y) { return CategoryScoring_CellClick(r, c, x, y); };
    CategoryScoring.KeyDown = [this](int k) { return CategoryScoring_KeyDown(k); };
    // The row the keys are on is the one shown chosen: Qt makes the first row current without
    // choosing it, and the first Down went on to the second, past the row the keys were on.
    CategoryScoring.GotFocus = [this] {
        if (CategoryScoring.listIndex() < 0 && CategoryScoring.keyRow() >= 0)
            CategoryScoring.setListIndex(CategoryScoring.keyRow());
    };
    CategoryScoring.CellBackgroundPaint = [this](QPainter& g, int r, int c, const QRect& rc) {
        return CategoryScoring_CellBackgroundPaint(g, r, c, rc);
    };
    ScoreLines.CellClick = [this](int r, int c, int x, int y) { return ScoreLines_CellClick(r, c, x, y); };
    ScoreLines.Change = [this] { ScoreLines_Change(); };
    ScoreLines.CellKeyDown = [this](int r, int c, int k) { return ScoreLines_CellKeyDown(r, c, k); };
    // The lines' order is the tie-break order, which a run reads: no line moves under one, by
    // the mouse or by Ctrl+Up and Ctrl+Down (each row of the move asks; the refusal is said once).
    ScoreLines.DragRow = [this](int) {
        if (!RunHold::active()) return true;
        if (!moveRefusalPending_) {
            moveRefusalPending_ = true;
            const auto say = RefusalToSayLater(kChangingScoreSets);
            QTimer::singleShot(0, this, [this, say] {
                moveRefusalPending_ = false;
                say();
            });
        }
        return false;
    };
    RankTieBrk.Action = [this] { RankTieBrk_Action(); };
    CTagScores.Action = [this] { CTagScores_Action(); };

    ExitSetup.Action = [this] { ExitSetup_Action(); };
    Next2.Action = [this] { Next2_Action(); };
}

void SetupWindow::Version_Open()
{
    Version.setText(QStringLiteral("Tessivar ") + TessivarApp::versionLine());
}

QString SetupWindow::categoryReference(int row) const
{
    QString n = QString::number(row);
    if (n.size() < 2) n.prepend(QLatin1Char('0'));
    return n + QLatin1Char('-') + Category.cell(row, CategoryCol::Name);
}

int SetupWindow::categoryRowOf(const QString& reference) const
{
    const int row = categoryNumberOf(reference);
    return row < Category.rowCount() ? row : -1;
}

int SetupWindow::categoryNumberOf(const QString& reference)
{
    return CategoryReferenceNumber(reference);
}

int SetupWindow::categoryRowNamed(const QString& reference) const
{
    return CategoryReferenceRow(reference, Category.rowCount(),
                                [this](int r) { return Category.cell(r, CategoryCol::Name); });
}

CategoryLookup SetupWindow::categoryLookup() const
{
    QList<EventCategory> categories;
    categories.reserve(Category.rowCount());
    for (int r = 0; r < Category.rowCount(); ++r)
        categories.append({Category.cell(r, CategoryCol::Name), Category.cellCheck(r, CategoryCol::Active)});
    return CategoryLookup(std::move(categories));
}

bool SetupWindow::isPrimaryCategory(int row) const
{
    return LinkTagIs(Category.cellTag(row, CategoryLinkTag::Kind), kPrimaryKind);
}

bool SetupWindow::typedCellRefused(ListBox& list, int row, int column, const QString& command)
{
    if (!RunHold::active()) return false;
    if (&list != editedList_ || row != editedRow_ || column != editedColumn_) return false;
    if (list.cell(row, column) == textBeforeEdit_) return false;
    list.setCell(row, column, textBeforeEdit_);
    // Said once the editor has closed, not from inside its commit.
    QTimer::singleShot(0, this, RefusalToSayLater(command));
    return true;
}

bool SetupWindow::judgingHasBegun()
{
    return Results().rList.rowCount() > 0;
}

void SetupWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    ExitSetupButton.setValue(false);
}

void SetupWindow::updateTitle()
{
    const QString wanted = QStringLiteral("Setup - ") + App().eventName();
    if (wanted != title()) setTitle(wanted);
}

// --- The wizard's walk ---------------------------------------------------------------------

void SetupWindow::Next2_Action()
{
    // A page change carries the changes made to the categories and rooms into the room lists,
    // the schedule and the score-set assignments: under a run they wait with it.
    if ((Changed == 1 || JudgesChanged == 1) && RefusedWhileRunning(Next2.caption())) return;
    const int leaving = IntVal(TabNum.text());
    if (leaving == Grouping) {
        // A name still being typed belongs in the list before it is trimmed and checked, and
        // a name of blanks must be refused, not accepted and then emptied.
        Groups.commitEdit();
        const int n = Groups.rowCount();
        for (int r = 0; r < n; ++r) Groups.setCell(r, GroupsCol::Name, Groups.cell(r, GroupsCol::Name).trimmed());
        DataWindow::updateTitles();
    }
    if (CheckScreen()) return;
    if (leaving == Judges) jc = CountTheJudges();
    // The page's backup is written from the trimmed, recounted set-up.
    App().AutoSaveNow();

    if (Next2.caption().compare(QLatin1String("Done"), Qt::CaseInsensitive) == 0) {
        // Called up again, the wizard starts over with the typing in the event's name, as at its
        // first showing, not on Done, where the window was left.
        goToPage(Grouping);
        Groups.setKeyCell(GroupsRow::EventName, GroupsCol::Name);
        Groups.setFocus();
        hide();
    } else {
        goToPage(std::min(TabPanel1.value() + 1, int(Scoring)));
    }
}

void SetupWindow::goToPage(int page)
{
    Next2.setCaption(page == Scoring ? QStringLiteral("Done") : QStringLiteral("Next"));
    TabNum.setText(QString::number(page));
    TabPanel1.setValue(page);
}

bool SetupWindow::CheckScreen()
{
    switch (TabPanel1.value()) {
    case Grouping:
        for (int r = 0; r < Groups.rowCount(); ++r) {
            if (Groups.cell(r, GroupsCol::Name).isEmpty()) {
                MsgBox(QStringLiteral("Please complete all fields before continuing."));
                return true;
            }
        }
        if (Groups.rowCount() > 0) {
            // The event name becomes part of file names (the day's backup above all), which the
            // file system keeps to 255 bytes: counted in the characters typed, how many fit.
            const QString event = Groups.cell(0, GroupsCol::Name);
            const QString fits = EventNameThatFits(event);
            if (fits.size() < event.size()) {
                MsgBox(QStringLiteral("The event name is too long for the names of the files made from it (the "
                                      "automatic backups among them). Please shorten it to at most %1 characters.")
                           .arg(fits.toUcs4().size()));
                return true;
            }
        }
        return false;
    case Categories: {
        const int n = Category.rowCount();
        for (int r = 0; r < n; ++r) {
            if (Category.cellCheck(r, CategoryCol::Active) && Category.cell(r, CategoryCol::Judges).isEmpty() && !isPrimaryCategory(r)) {
                MsgBox(QStringLiteral("Please indicate the number of judges (1 to 5) in the Jds column that "
                                      "will be used for each active category. If you don't know for sure, "
                                      "you can change this later."));
                return true;
            }
        }
        for (int r = 0; r < n; ++r) {
            const QString jgs = Category.cell(r, CategoryCol::Judges).trimmed();
            Category.setCell(r, CategoryCol::Judges, jgs);
            if (isPrimaryCategory(r) || !Category.cellCheck(r, CategoryCol::Active)) continue;
            const double v = Val(jgs);
            if (CiCompare(jgs, QStringLiteral("1")) < 0 || CiCompare(jgs, QStringLiteral("5")) > 0 || v < 1 ||
                v > 5) {
                MsgBox(QStringLiteral("Please check the Jds column for errors. Only the numbers 1 - 5 may be used."));
                return true;
            }
        }
        return CheckCategories2();
    }
    case Judges:
        return false;
    case Scheduling:
        return CheckEntireSchedule(false);
    case Scoring:
        if (DoneRefusedForTheStudents()) return true;
        return SetupErrors();
    }
    return false;
}

bool SetupWindow::DoneRefusedForTheStudents()
{
    const int n = StudentsOutOfStep();
    if (n == 0 && !MustReschedule.value()) return false;
    const QString who = n == 1 ? QStringLiteral("1 student is") : QStringLiteral("%1 students are").arg(n);
    if (judgingHasBegun()) {
        // Scores exist: no reschedule may follow, and the Scheduling page could only refuse it,
        // with no way back. The set-up is finished, the students named and left as they are.
        MustReschedule.setValue(false);
        if (n > 0)
            MsgBox(who + QStringLiteral(" in categories that are no longer active, or in judge rooms that their "
                                        "categories no longer have. Judging has begun, so they cannot be "
                                        "rescheduled: they keep their places as they are.") +
                   kEol + kEol + QStringLiteral("Give each of them an active category with Edit Student."));
        return false;
    }
    MsgBox((n > 0 ? who + QStringLiteral(" in categories that are no longer active, or in judge rooms that their "
                                         "categories no longer have.")
                  : QStringLiteral("The categories or judge rooms have changed since the students were scheduled.")) +
           QStringLiteral(" The set-up cannot be finished until the students are rescheduled.") + kEol + kEol +
           QStringLiteral("The Scheduling page is shown again: press Next and answer Yes to the warning, or click "
                          "Apply to Schedule."));
    // Only the Scheduling page can put it right: the wizard goes back there, with the warning
    // due at its Next.
    if (n > 0) MustReschedule.setValue(true);
    goToPage(Scheduling);
    return true;
}

void SetupWindow::ExitSetup_Action()
{
    Beep();
    if (AskYesNo(QStringLiteral("You are about to exit Tessivar WITHOUT SAVING!!!") + kEol + kEol +
                     QStringLiteral("Is this what you want to do?"),
                 MsgIcon::Caution, Answer::No) != Answer::Yes)
        return;
    ExitSetupButton.setValue(true);
    App().requestQuit();
}

// --- Propagation of set-up changes on a page change ----------------------------------------

void SetupWindow::TabPanel1_Change()
{
    updateTitle();
    if (ExitSetupButton.value()) return;
    if (TabPanel1.value() != IntVal(TabNum.text())) {
        // The page clicked hid the control being typed in, and Qt gave the keys to a control still
        // in sight, Exit Tessivar among them: they go back once the page is shown again.
        const QPointer<QWidget> typing = TabPanel1.keysBeforeTheChange();
        MsgBox(QStringLiteral("Please use the buttons at the bottom, right to move between setup screens."));
        TabPanel1.setValue(IntVal(TabNum.text()));
        if (typing && isAncestorOf(typing) && typing->isVisible() && typing->isEnabled())
            typing->setFocus(Qt::OtherFocusReason);
        return;
    }

    // Group columns follow the groups: group g is column GroupBase + g, headed by its name. The
    // headings are set one by one, so a tab inside a group name cannot shift the others.
    Category.setColumnCount(CategoryCol::GroupBase + Groups.rowCount());
    const QStringList fixed = {"JDG#", "SCR", "CATEGORY", "A", "Jgs", "D", "Reg", "Aud"};
    for (int c = 0; c < fixed.size(); ++c) Category.setHeading(c, fixed[c]);
    for (int g = 1; g < Groups.rowCount(); ++g) Category.setHeading(CategoryCol::GroupBase + g, Groups.cell(g, GroupsCol::Name));
    for (int c = 0; c < Category.columnCount(); ++c) Category.setColumnAlignment(c, Align::Center);
    for (int c = 8; c < Category.columnCount(); ++c) Category.setColumnType(c, ColumnType::Editable);

    // A run reads the rooms, the schedule and the score-set assignments: changes made before it
    // began are carried into them at the first page change after it has ended (Next is refused
    // meanwhile; a page shown again after a click on a tab comes here too).
    if (RunHold::active() && (Changed == 1 || JudgesChanged == 1)) return;
    if (Changed == 1) {
        SingleCategory.deleteAllRows();
        MultipleCategory.deleteAllRows();
        for (int r = 0; r < Category.rowCount(); ++r) {
            Category.setCell(r, CategoryCol::JudgeRoom, QString());
            Category.setCell(r, CategoryCol::ScoreSet, QString());
        }
    }
    if (MultipleCategory.rowCount() == 0) PopulateSingleCategory();
    if (TabPanel1.value() == Judges) CloseTheClosedRoomAgain();
    ShowJudgeRoomCount();

    if (Changed == 1 || JudgesChanged == 1 || Schedule.rowCount() == 0) {
        // A room whose categories come back unchanged (Start Over and the same grouping, a
        // shared room dissolved by a change of categories or links and made again, another room
        // regrouped) keeps the minutes, times, breaks and count entered for it; only a room that
        // changed starts empty.
        QHash<QString, QStringList> now;
        for (int r = 0; r < Schedule.rowCount(); ++r) {
            const QString key = RoomScheduleKey(Schedule.cell(r, ScheduleCol::Categories));
            if (key.isEmpty() || now.contains(key)) continue;
            QStringList cells;
            for (int c = 0; c < Schedule.columnCount(); ++c) cells << Schedule.cell(r, c);
            now.insert(key, cells);
        }
        roomSchedules.insert(now);
        Schedule.deleteAllRows();
        if (SingleCategory.rowCount() > 0 || MultipleCategory.rowCount() > 0 || Changed == 1) {
            // One pass over the categories, then one row per room in room order.
            std::vector<QStringList> rooms(size_t(std::max(jc, 0)));
            for (int i = 0; i < Category.rowCount(); ++i) {
                const int room = IntVal(Category.cell(i, CategoryCol::JudgeRoom));
                if (room >= 1 && room <= jc) rooms[size_t(room - 1)] << categoryReference(i);
            }
            for (const QStringList& refs : rooms) {
                const QString text = refs.join(QLatin1Char(','));
                QStringList cells = roomSchedules.value(RoomScheduleKey(text), {text});
                cells[ScheduleCol::Categories] = text;
                Schedule.addRow(cells);
            }
        }
        // The whole Categories text below the list is the clicked room's only while that room
        // exists.
        bool named = FullName.text().isEmpty();
        for (int r = 0; r < Schedule.rowCount() && !named; ++r) named = Schedule.cell(r, ScheduleCol::Categories) == FullName.text();
        if (!named) {
            FullName.setText(QString());
            FullName.setToolTip(QString());
        }
    }
    App().columnize(Schedule);

    if (Changed == 1 || CategoryScoring.rowCount() == 0) {
        CategoryScoring.deleteAllRows();
        for (int i = 0; i < Category.rowCount(); ++i) {
            if (!Category.cellCheck(i, CategoryCol::Active)) continue;
            CategoryScoring.addRow({categoryReference(i)});
            if (isPrimaryCategory(i))
                CategoryScoring.setCell(CategoryScoring.lastIndex(), CategoryScoringCol::Set, QStringLiteral("0"));
        }
    }

    if ((Changed == 1 || JudgesChanged == 1) && Students().StudentList.rowCount() > 0)
        MustReschedule.setValue(true);
    Changed = 0;
    JudgesChanged = 0;
}

void SetupWindow::FollowCategoryRename(int row, const QString& before)
{
    if (row < 0 || row >= Category.rowCount()) return;
    const QString now = categoryReference(row);
    const QString old = now.left(now.indexOf(QLatin1Char('-')) + 1) + before;
    if (old == now) return;
    // A reference is the one renamed by its whole text, letter case and blanks around it aside.
    const auto follow = [&](const QString& references) {
        QStringList refs = references.split(QLatin1Char(','));
        for (QString& ref : refs)
            if (CiEquals(ref.trimmed(), old)) ref = now;
        return refs.join(QLatin1Char(','));
    };
    for (ListBox* list : {&SingleCategory, &MultipleCategory})
        for (int r = 0; r < list->rowCount(); ++r)
            if (CiEquals(list->cell(r, RoomListCol::Category).trimmed(), old)) list->setCell(r, RoomListCol::Category, now);
    for (int r = 0; r < CategoryScoring.rowCount(); ++r)
        if (CiEquals(CategoryScoring.cell(r, CategoryScoringCol::Category).trimmed(), old))
            CategoryScoring.setCell(r, CategoryScoringCol::Category, now);
    const bool shown = !FullName.text().isEmpty();
    for (int r = 0; r < Schedule.rowCount(); ++r) {
        const QString room = Schedule.cell(r, ScheduleCol::Categories);
        const QString renamed = follow(room);
        if (renamed == room) continue;
        Schedule.setCell(r, ScheduleCol::Categories, renamed);
        if (shown && FullName.text() == room) {
            FullName.setText(renamed);
            FullName.setToolTip(renamed);
        }
    }
    // The times kept for rooms not in the schedule now come back under the new name as well.
    QHash<QString, QStringList> kept;
    for (auto it = roomSchedules.cbegin(); it != roomSchedules.cend(); ++it) {
        QStringList cells = it.value();
        if (!cells.isEmpty()) cells[ScheduleCol::Categories] = follow(cells[ScheduleCol::Categories]);
        kept.insert(RoomScheduleKey(follow(it.key())), cells);
    }
    roomSchedules = std::move(kept);
    App().columnize(Schedule);
}

SetupWindow& Setup() { return windowInstance<SetupWindow>(); }
