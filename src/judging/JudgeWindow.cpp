#include "judging/JudgeWindow.h"

#include "app/App.h"
#include "formats/CardFramer.h"
#include "platform/Dialogs.h"
#include "platform/KeyMonitor.h"
#include "platform/ModalShowings.h"
#include "platform/Keys.h"
#include "platform/RunHold.h"
#include "platform/SerialPort.h"
#include "platform/core/OneShotTimer.h"
#include "scoring/ScoringStation.h"

#include <QPainter>
#include <QTimer>

namespace {

// Flags live below the window's height, where nothing the organiser sees can reach them.
constexpr int kFlagTop = 518;
constexpr int kDormantTop = 549;
constexpr int kDroppedLeft[kMaxJudges] = {79, 220, 357, 502, 644};

void placeFlag(CheckBox& flag)
{
    flag.setVisible(false);
}

} // namespace

JudgeWindow::JudgeWindow()
    : DataWindow(QStringLiteral("Judge"), QStringLiteral("Judge"), 889, 495, QStringLiteral("Judge - ")),
      SortScore(this, QStringLiteral("SortScore"), 20, kFlagTop, 300, 20, QStringLiteral("SortScore")),
      EnterID(this, QStringLiteral("EnterID"), 30, 6, 80, 16, QStringLiteral("Enter ID:")),
      ID(this, QStringLiteral("ID"), 30, 24, 80, 24),
      ScoreStudent(this, QStringLiteral("ScoreStudent")),
      Scores(this, QStringLiteral("Scores")),
      AcceptScores(this, QStringLiteral("AcceptScores"), 568, 8, 128, 24, QStringLiteral("Accept Scores")),
      ScoredTime(this, QStringLiteral("ScoredTime"), 172, 28, 200, 18),
      Go(this, QStringLiteral("Go"), 116, 23, 48, 26, QStringLiteral("Go")),
      ScoreAll(this, QStringLiteral("ScoreAll"), 20, kDormantTop, 90, 22, QStringLiteral("ScoreAll")),
      PrintEach(this, QStringLiteral("PrintEach"), 30, 56, 160, 20, QStringLiteral("Print when Scored")),
      Scanner(this, QStringLiteral("Scanner"), 20, 468, 100, 18, QStringLiteral("Scanner Off.")),
      PrintMissingReceipts(this, QStringLiteral("PrintMissingReceipts"), 704, 36, 176, 24,
                           QStringLiteral("Print All Missing Receipts")),
      CTags(this, QStringLiteral("CTags"), 120, kDormantTop, 90, 22, QStringLiteral("Cell Tags")),
      PrimaryDone(this, QStringLiteral("PrimaryDone"), 20, kFlagTop, 150, 20, QStringLiteral("PrimaryDone")),
      PrintNow(this, QStringLiteral("PrintNow"), 704, 8, 176, 24, QStringLiteral("Print Current Record")),
      SkipPrinted(this, QStringLiteral("SkipPrinted"), 180, kFlagTop, 150, 20, QStringLiteral("SkipPrinted")),
      ScratchBox(this, QStringLiteral("ScratchBox")),
      PrimaryDisplayed(this, QStringLiteral("PrimaryDisplayed"), 340, kFlagTop, 150, 20,
                       QStringLiteral("PrimaryDisplayed")),
      KeepMeOpen(this, QStringLiteral("KeepMeOpen"), 500, kFlagTop, 150, 20, QStringLiteral("KeepMeOpen")),
      AbortScoring(this, QStringLiteral("AbortScoring"), 568, 36, 128, 24, QStringLiteral("Abort Scoring")),
      ProgressBar1(this, QStringLiteral("ProgressBar1"), 560, 66, 319, 12),
      ReScore(this, QStringLiteral("ReScore"), 220, kDormantTop, 90, 22, QStringLiteral("ReScore")),
      AdjustScores(this, QStringLiteral("AdjustScores"), 772, 463, 107, 26, QStringLiteral("Adjust Score")),
      AdjustmentMsg(this, QStringLiteral("AdjustmentMsg"), 118, 468, 650, 18),
      PrimaryHasBeenAdjusted(this, QStringLiteral("PrimaryHasBeenAdjusted"), 20, 590, 220, 20,
                             QStringLiteral("PrimaryHasBeenAdjusted")),
      SaveMonitor(this, QStringLiteral("SaveMonitor"), 8, 8, 12, 12, Shape::Form::Oval, backupGreen()),
      ErrorLog(this, QStringLiteral("ErrorLog"), 660, kFlagTop, 90, 22, QStringLiteral("ErrorLog")),
      RandomScores(this, QStringLiteral("RandomScores"), 320, 558, 110, 22, QStringLiteral("Random Scores")),
      GroupBox1(this, QStringLiteral("GroupBox1"), 380, 2, 180, 80, QStringLiteral("Input")),
      KBoard(&GroupBox1, QStringLiteral("KBoard"), 10, 18, 165, 18, QStringLiteral("Keyboard"), true),
      ChatsworthACP100(&GroupBox1, QStringLiteral("ChatsworthACP100"), 10, 38, 165, 18,
                       QStringLiteral("Chatsworth ACP-100")),
      ChatsworthACP200(&GroupBox1, QStringLiteral("ChatsworthACP200"), 10, 58, 165, 18,
                       QStringLiteral("Chatsworth ACP-200")),
      Serial1(NewSerialPort())
{
    setFrameOffers(false, false);
    setBackgroundColor(QColor(255, 255, 255));

    SortScore.setVisible(false);
    for (int j = 1; j <= kMaxJudges; ++j) {
        Dropped[size_t(j)] = new StaticText(this, QStringLiteral("Dropped%1").arg(j), kDroppedLeft[j - 1], 135, 55, 16,
                                            QStringLiteral("Dropped"));
        StaticText& label = *Dropped[size_t(j)];
        label.setTextColor(QColor(255, 0, 0));
        label.setBold(true);
        label.setAlignment(Qt::AlignCenter);
        label.setVisible(false);
    }
    ScoredTime.setTextColor(QColor(0, 99, 0));
    ScoredTime.setAlignment(Qt::AlignCenter);
    ScoreAll.setVisible(false);
    CTags.setVisible(false);
    ReScore.setVisible(false);
    Scanner.setBold(true);
    Scanner.setTextColor(QColor(85, 0, 0));
    for (PushButton* b : {&PrintNow, &PrintMissingReceipts, &RandomScores}) {
        QFont f = b->font();
        f.setPointSize(10);
        b->setFont(f);
    }
    PrintNow.setEnabled(false);
    for (CheckBox* flag : {&PrimaryDone, &SkipPrinted, &PrimaryDisplayed, &KeepMeOpen}) placeFlag(*flag);
    ProgressBar1.setMaximum(100);
    ProgressBar1.setVisible(false);
    AdjustmentMsg.setBold(true);
    AdjustmentMsg.setAlignment(Qt::AlignCenter);
    // A long note would be cut at both ends, its amount and original total out of sight.
    AdjustmentMsg.setCutAtEnd(true);
    AdjustmentMsg.setTextColor(QColor(255, 0, 0));
    // A receipt job a queue drops without printing takes its marks back as soon as it is learnt.
    receiptJobs_.whenLost([this](const std::vector<QueuedJobs::Lost>& lost) { return takeBackLostReceipts(lost); });
    receiptJobs_.whenStoppedEnded([this](const std::vector<QueuedJobs::Carried>& carried, bool printed) {
        return stoppedReceiptsEnded(carried, printed);
    });
    receiptJobs_.whenSilence([this](const QString& text) { printSystemSilence(text); });
    receiptJobs_.whenChanged([this](const QueuedJobs::Followed* added, const std::vector<QueuedJobs::Followed>& ended) {
        keepReceiptJobs(added, ended);
        if (!ended.empty()) receiptJobsEnded(ended);
    });

    ScoreStudent.setBounds(20, 87, 849, 46);
    ScoreStudent.setColumnCount(ScoreStudentCol::Count);
    ScoreStudent.setHeadings({"ID", "First Name", "Last Name", "Category", "School", "Gd", "E/L", "Time", "PLc", "Judge"});
    ScoreStudent.setRowHeight(25);
    // One row, always wholly in sight: its columns are fitted to the list's width (long texts
    // cut with "…") and no scroll bar covers the row.
    ScoreStudent.setScrollBars(false, false);

    Scores.setBounds(20, 153, 849, 306);
    Scores.setColumnCount(GridCol::Count);
    Scores.setHeadings({" ", "Raw1", "Judge1  ", "Raw2", "Judge2  ", "Raw3", "Judge3  ", "Raw4", "Judge4  ", "Raw5",
                        "Judge5  ", "Total"});
    Scores.setColumnWidths(QStringLiteral("3%,5%,,5%,,5%,,5%,,5%"));
    Scores.setRowHeight(20);

    ScratchBox.setBounds(300, 145, 300, 160);
    ScratchBox.setColumnCount(2);
    ScratchBox.setHeadings({"Category", "Score"});
    ScratchBox.setColumnWidths(QStringLiteral(",25%"));
    ScratchBox.setVisible(false);

    // Handlers.
    Go.Action = [this] { Go_Action(); };
    ID.KeyDown = [this](int key, const QString&) {
        return (key == Key::Return || key == Key::Enter) && pushDefaultButton();
    };
    AcceptScores.Action = [this] { AcceptScores_Action(); };
    AbortScoring.Action = [this] { AbortScoring_Action(); };
    Scores.CellClick = [this](int r, int c, int x, int y) { return Scores_CellClick(r, c, x, y); };
    Scores.CellKeyDown = [this](int r, int c, int key) { return Scores_CellKeyDown(r, c, key); };
    Scores.KeyDown = [this](int key) { return Scores_KeyDown(key); };
    Scores.Change = [this] { Scores_Change(); };
    // Whatever fills or empties the grid (a look-up, a re-entry, a card, the totals), Print
    // Current Record follows: a grid without its grand total printed a receipt with an empty
    // score table.
    connect(&Scores, &QAbstractItemModel::modelReset, this, [this] { printNowFollowsTheGrid(); });
    connect(&Scores, &QAbstractItemModel::dataChanged, this, [this] { printNowFollowsTheGrid(); });
    connect(&Scores, &QAbstractItemModel::rowsInserted, this, [this] { printNowFollowsTheGrid(); });
    connect(&Scores, &QAbstractItemModel::rowsRemoved, this, [this] { printNowFollowsTheGrid(); });
    Scores.CellBackgroundPaint = [this](QPainter& g, int r, int c, const QRect& cell) {
        return Scores_CellBackgroundPaint(g, r, c, cell);
    };
    ScratchBox.CellBackgroundPaint = [this](QPainter& g, int r, int c, const QRect& cell) {
        return ScratchBox_CellBackgroundPaint(g, r, c, cell);
    };
    for (RadioButton* input : {&KBoard, &ChatsworthACP100, &ChatsworthACP200}) input->setChosenOnlyDeliberately();
    KBoard.Action = [this] { KBoard_Action(); };
    ChatsworthACP100.Action = [this] { ChatsworthACP100_Action(); };
    ChatsworthACP200.Action = [this] { ChatsworthACP200_Action(); };
    ScoreAll.Action = [this] { ScoreAll_Action(); };
    RandomScores.Action = [this] { RandomScores_Action(); };
    CTags.Action = [this] { CTags_Action(); };
    ErrorLog.Action = [this] { ErrorLog_Action(); };
    PrintNow.Action = [this] { PrintNow_Action(); };
    PrintMissingReceipts.Action = [this] { PrintMissingReceipts_Action(); };
    AdjustScores.Action = [this] { AdjustScores_Action(); };

    connect(Serial1.get(), &SerialPort::dataAvailable, this, [this] { Serial1_DataAvailable(); });
    connect(Serial1.get(), &SerialPort::faultOccurred, this,
            [this](SerialFault fault, const QString& text) { Serial1_Error(fault, text); });
    useCardTimer(NewOneShotTimer(), CardFramer::kDefaultQuietGapMs);
    installAsScoringStation();
    connect(&RunHolds::instance(), &RunHolds::holdChanged, this, [this](bool held) { holdStation(held); });
    connect(&ModalShowings::instance(), &ModalShowings::upChanged, this, [this](bool up) { readerOffBehindBoxes(up); });
    if (RunHold::stationHeld()) holdStation(true);
}

std::array<QWidget*, 9> JudgeWindow::heldControls() const
{
    // While a run goes through the lists, the station on screen is the run's: no card, no typed
    // score, no adjustment and no other print command may change the lists or the student
    // between two of its steps (a card posted into half-rebuilt lists would be lost when the
    // run is stopped and puts them back); nor may the input be switched (which would turn the
    // reader back on) or Print when Scored be changed under it. Abort Scoring is held with Go
    // and Accept Scores: it would open the ID box, and a student looked up and posted under the
    // run would leave a stale Accept Scores to post him twice.
    auto* self = const_cast<JudgeWindow*>(this);
    return {&self->Go,        &self->AcceptScores, &self->AbortScoring, &self->AdjustScores, &self->PrintNow,
            &self->PrintMissingReceipts, &self->GroupBox1, &self->PrintEach, &self->ID};
}

void JudgeWindow::setUsable(QWidget& control, bool on)
{
    if (held_) {
        const auto held = heldControls();
        for (size_t i = 0; i < held.size() && i < heldEnabled_.size(); ++i) {
            if (held[i] != &control) continue;
            heldEnabled_[i] = on;
            return;
        }
    }
    control.setEnabled(on);
}

bool JudgeWindow::usable(const QWidget& control) const
{
    if (held_) {
        const auto held = heldControls();
        for (size_t i = 0; i < held.size() && i < heldEnabled_.size(); ++i)
            if (held[i] == &control) return heldEnabled_[i];
    }
    return control.isEnabled();
}

void JudgeWindow::holdStation(bool hold)
{
    // The reader is told to take no card: a card fed meanwhile stays in it, to be fed once the
    // run has ended. What it sends all the same (a card it had taken before the command reached
    // it) is kept, with the part of a card the station had when the run began, and read when the
    // hold ends.
    if (hold == held_) return;
    const auto held = heldControls();
    if (hold) {
        heldEnabled_.clear();
        for (QWidget* w : held) {
            heldEnabled_.push_back(w->isEnabled());
            w->setEnabled(false);
        }
        held_ = true;
        if (!KBoard.value()) holdReader();
        return;
    }
    // What the controls are to be was kept up to date under the hold (setUsable): a student
    // given up or posted meanwhile leaves the station ready for the next ID, never with an
    // Accept Scores that would post him again.
    const bool typing = entryOpen() && ScoreStudent.rowCount() > 0 && Scores.rowCount() > 0;
    held_ = false;
    for (size_t i = 0; i < held.size() && i < heldEnabled_.size(); ++i) held[i]->setEnabled(heldEnabled_[i]);
    heldEnabled_.clear();
    if (KBoard.value() && !typing) {
        AcceptScores.setEnabled(false);
        AbortScoring.setEnabled(false);
        Go.setEnabled(true);
        if (defaultButton_ == &AcceptScores) setDefaultButton(&Go);
    }
    // Typing the next ID is how the keyboard goes on, whatever the input was when the run began
    // (the reader may have given out meanwhile); a student whose scores were being typed (Accept
    // Scores given back usable) goes on being typed, Return accepting them as before.
    if (KBoard.value() && !typing) ID.setEnabled(true);
    // A run that went through many students leaves none on screen: ready for the next one. The
    // ID box takes the typing when the station is in front; a run that ended on another window
    // (the results) leaves it there, and the station's activation gives the ID box the focus.
    if (ScoreStudent.rowCount() == 0) {
        GroupBox1.setEnabled(true);
        if (KBoard.value()) {
            if (Window::frontWindow() == this)
                IDReady();
            else
                waitForNextId();
        }
    }
    if (!KBoard.value()) {
        if (ModalShowings::any())
            readerBackAfterBox_ = true;
        else
            giveReaderBack();
    }
}

bool JudgeWindow::entryOpen() const
{
    return KBoard.value() && usable(AcceptScores);
}

bool JudgeWindow::studentPartWay() const
{
    if (ScoreStudent.rowCount() == 0) return false;
    // Accept Scores is usable from Go to the posting or abandoning of the student typed in;
    // cards are counted from a student's first to his last.
    return KBoard.value() ? entryOpen() : FormCount > 0;
}

bool RefusedWhileStudentWaits(const QString& command)
{
    const JudgeWindow* judge = existingWindow<JudgeWindow>();
    if (!judge || !judge->studentPartWay()) return false;
    const QString id = judge->ScoreStudent.cell(0, ScoreStudentCol::ID);
    const QString lead = command + QStringLiteral(" is not available while student ID# ") + id +
                         QStringLiteral(" waits at the Judge window");
    if (judge->KBoard.value())
        MsgBox(lead + QStringLiteral(" with scores typed but not accepted. Accept his scores (Accept Scores) or abort "
                                     "them (Abort Scoring), then use ") +
               command + QStringLiteral(" again."));
    else
        MsgBox(lead + QStringLiteral(" with %1 of his %2 judge cards fed. Feed his remaining cards, then use ")
                          .arg(judge->FormCount)
                          .arg(judge->JudgeCount) +
               command + QStringLiteral(" again."));
    return true;
}

bool StoppedForWaitingStudent(const QString& command)
{
    const JudgeWindow* judge = existingWindow<JudgeWindow>();
    if (!judge || !judge->studentPartWay()) return false;
    const QString lead = QStringLiteral("Student ID# ") + judge->ScoreStudent.cell(0, ScoreStudentCol::ID) +
                         QStringLiteral(" waits at the Judge window");
    QString question;
    if (judge->KBoard.value())
        question = lead + QStringLiteral(" with scores typed but not accepted. ") + command +
                   QStringLiteral(" drops them: to keep them, answer No, then accept his scores (Accept Scores).");
    else
        question = lead + QStringLiteral(" with %1 of his %2 judge cards fed. ").arg(judge->FormCount).arg(judge->JudgeCount) +
                   command + QStringLiteral(" drops them: to keep them, answer No, then feed his remaining cards.");
    question += kEol + kEol + QStringLiteral("Go on with ") + command + QStringLiteral(" and drop them?");
    return AskYesNo(question, MsgIcon::Caution, Answer::No) != Answer::Yes;
}

void JudgeWindow::installAsScoringStation()
{
    ScoringStation& st = Station();
    st.ScoreStudent = &ScoreStudent;
    st.Scores = &Scores;
    st.ScratchBox = &ScratchBox;
    st.AdjustmentMsg = &AdjustmentMsg;
    st.ProgressBar1 = &ProgressBar1;
    st.cardMode = [this] { return !KBoard.value(); };
    st.ReaderON = [this] { ReaderON(); };
    st.ReaderOFF = [this] { ReaderOFF(); };
    // Typing goes to the ID box only at the keyboard, and never ends an entry being typed.
    st.IDReady = [this] {
        if (KBoard.value() && !entryOpen()) IDReady();
    };
    st.SearchStudent = [this](const QString& id) { return SearchStudent(id); };
    // The stored card's raws in a fresh grid, totalled under today's set-up; its stored
    // adjustment is not shown, so it never goes into the total being stored again.
    st.TotalStoredCard = [this](const ListModel& cards, int row) {
        BuildScoreList(true);
        DisplayOldScores(cards, row);
        calculateWeighedScores();
    };
    st.PostStudent = [this](const PostingLists& into) { PostStudent(into); };
    st.ReadyAfterRun = [this] { ReadyAfterRun(); };
    st.StartRun = [] { Keyboard().startRun(); };
    // Escape, or a quit the organiser agreed to stop the run for.
    st.EscapeHeld = [] { return Keyboard().escapeHeld() || Keyboard().cancelPressed() || RunHold::quitStopping(); };
}

JudgeWindow::~JudgeWindow()
{
    // The grid goes after the buttons its changes set: it tells this window nothing on its way out.
    disconnect(&Scores, nullptr, this, nullptr);
    // The port goes quietly with the window: no command to a reader that may be gone.
    if (Serial1) Serial1->close();
    if (Station().ScoreStudent == &ScoreStudent) Station().clear();
}

void JudgeWindow::Event_Open()
{
    ScoreStudent_Open();
    Scores_Open();
    ScratchBox_Open();
    Go_Open();
    IDReady();
}

void JudgeWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    // No student is being scored while Abort Scoring is off: the ID box was made ready for the
    // next one (IDReady) and nothing was looked up since. Also once the area is done with the
    // activation: activating a window while another one is maximised maximises it afterwards
    // and gives the focus back to the control it had last.
    const auto idReady = [this] {
        if (!AbortScoring.isEnabled() && ID.isEnabled() && !ID.isHidden() && Window::frontWindow() == this)
            ID.setFocus();
    };
    idReady();
    QTimer::singleShot(0, this, idReady);
}

void JudgeWindow::ScoreStudent_Open()
{
    for (int c = 0; c < ScoreStudent.columnCount(); ++c) ScoreStudent.setColumnAlignment(c, Align::Center);
}

void JudgeWindow::Scores_Open()
{
    for (int c = 0; c < GridCol::Count; ++c) Scores.setColumnSortDirection(c, 0);
    for (int c : {2, 4, 6, 8, 10, int(GridCol::Total)}) {
        Scores.setColumnAlignment(c, Align::Decimal);
        Scores.setColumnAlignmentOffset(c, 40);
    }
    for (int c : {1, 3, 5, 7, 9}) Scores.setColumnAlignment(c, Align::Center);
}

void JudgeWindow::Go_Open()
{
    setDefaultButton(&Go);
}

bool JudgeWindow::Event_KeyDown(int key)
{
    // No key of its own: Return goes to the default button, as in a dialog.
    if (key == Key::Return || key == Key::Enter) return pushDefaultButton();
    return false;
}

void JudgeWindow::setDefaultButton(PushButton* button)
{
    if (defaultButton_ && defaultButton_ != button) defaultButton_->setDefault(false);
    defaultButton_ = button;
    if (button) button->setDefault(true);
}

bool JudgeWindow::pushDefaultButton()
{
    if (!defaultButton_ || !defaultButton_->isEnabled() || defaultButton_->isHidden()) return false;
    defaultButton_->push();
    return true;
}

bool JudgeWindow::isDropped(int judge) const
{
    return judge >= 1 && judge <= kMaxJudges && !Dropped[size_t(judge)]->isHidden();
}

QColor JudgeWindow::gridCellColor(int row, int column) const
{
    const int rows = Scores.rowCount();
    if (rows == 0) return QColor();
    const int last = rows - 1;
    const bool lineRow = row < last;
    const bool evenColumn = column % 2 == 0;
    if (red[0] == 1 && red[1] == row && red[2] == column) return QColor(255, 0, 0);
    if (column >= 1 && column <= 2 * kMaxJudges && row <= last && isDropped((column + 1) / 2))
        return QColor(150, 150, 150);
    if ((2 * JudgeCount < column && column < GridCol::Total) || row > last) return QColor(255, 255, 255);
    if (row == last && (column == GridCol::Label || column == GridCol::Total)) return QColor(255, 102, 102);
    if (column == GridCol::Label) return QColor(255, 204, 102);
    if (column == GridCol::Total) return QColor(255, 255, 200);
    if (!lineRow && evenColumn) return QColor(255, 255, 200);
    if (evenColumn) return QColor(200, 255, 255);
    if (lineRow) return QColor(200, 200, 255);
    return QColor(161, 161, 161);
}

bool JudgeWindow::Scores_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    const QColor colour = gridCellColor(row, column);
    if (!colour.isValid()) return false;
    g.fillRect(cell, colour);
    return true;
}

JudgeWindow& Judge() { return windowInstance<JudgeWindow>(); }
