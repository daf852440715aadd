#pragma once
// The judging station: student look-up, the score grid, keyboard entry, the card reader and
// the posting of a scored student.
//
// The window's methods live in several files:
//   judging/JudgeWindow.cpp    construction, the window's events, grid painting, Go's Return
//   judging/Lookup.cpp         looking a student up, building the grid, ready-for-ID, abandoning
//   judging/StoredCards.cpp    a student judged before: showing, keeping, deleting, re-entering
//   judging/KeyboardEntry.cpp  typing raw scores, Tab, the keyboard check, Accept Scores
//   judging/ReaderLink.cpp     the input method, the serial port and the reader's commands
//   judging/CardHandling.cpp   each card: framing, identity, corrections, posting
//   judging/JudgeTools.cpp     the test and diagnostic tools
//   judging/Receipts.cpp       the receipt printed mark, one receipt, the receipt batches
//   printing/ReceiptPages.cpp  the receipt's pages
//   printing/ReceiptQueue.cpp  the receipt queue
//   scoring/ScoreTotals.cpp    weighted scores, totals, drops and the ranking key
//   scoring/Posting.cpp        the judged card, the results row and the audition counts
//   scoring/LinkedTotals.cpp   a primary's combined rows and the box that shows them

#include "app/DataWindow.h"
#include "judging/RowIndex.h"
#include "scoring/AuditionTally.h"
#include "scoring/Posting.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "printing/PrintJobs.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class RunHold;

class CardFramer;
class RescoreLists;
class PageGraphics;
class OneShotTimer;
class SerialPort;
enum class SerialFault;

// The columns of Judge.ScoreStudent: the student record's first ten columns.
namespace ScoreStudentCol {
enum : int { ID = 0, FirstName, LastName, Category, School, Gd, EL, Time, PLc, Jdg, Count };
}

// The score grid Judge.Scores: column 0 the line letter, judge j's raw scores in 2j - 1 and
// weighted scores in 2j, the line totals in Total. The last row is "TL": the judges' totals
// and the grand total.
namespace GridCol {
enum : int { Label = 0, Total = 11, Count = 12 };
constexpr int raw(int judge) { return 2 * judge - 1; }
constexpr int weighted(int judge) { return 2 * judge; }
}
// Judge.ScratchBox: a primary's scored secondaries (category, score), then its total.
namespace ScratchCol {
enum : int { Category = 0, Score = 1 };
}
inline constexpr int kMaxJudges = 5;
inline constexpr int kScoreLines = 12;

// A decoded score card: judge number, ID and lines A to L (see formats/ScoreCard.h).
using CardTexts = std::array<QString, 15>;

class JudgeWindow : public DataWindow {
    Q_OBJECT
public:
    JudgeWindow();
    ~JudgeWindow() override;

    // --- Controls, in the order they are made ---------------------------------------------
    StaticText SortScore;  // hidden: the ranking key of the student on screen
    StaticText EnterID;
    EditField ID;
    ListBox ScoreStudent;
    ListBox Scores;
    PushButton AcceptScores;
    // The "Dropped" labels over each judge's columns, 1 to 5 (index 0 unused).
    std::array<StaticText*, kMaxJudges + 1> Dropped{};
    StaticText ScoredTime;
    PushButton Go;
    PushButton ScoreAll;  // never shown
    // A score receipt is printed after each scored student while ticked; stored with the event.
    CheckBox PrintEach;
    StaticText Scanner;
    PushButton PrintMissingReceipts;
    PushButton CTags;  // never shown
    CheckBox PrimaryDone;  // flag
    PushButton PrintNow;
    CheckBox SkipPrinted;  // flag
    ListBox ScratchBox;
    CheckBox PrimaryDisplayed;  // flag
    CheckBox KeepMeOpen;        // flag
    PushButton AbortScoring;
    ProgressBar ProgressBar1;
    PushButton ReScore;  // never shown
    PushButton AdjustScores;
    StaticText AdjustmentMsg;
    CheckBox PrimaryHasBeenAdjusted;  // flag, below the window's height
    // The backup light: red while a backup is being written, green otherwise.
    Shape SaveMonitor;
    PushButton ErrorLog;      // below the window's height
    PushButton RandomScores;  // below the window's height
    GroupBox GroupBox1;
    RadioButton KBoard;
    RadioButton ChatsworthACP100;
    RadioButton ChatsworthACP200;

    // The card reader's port, closed at creation.
    std::unique_ptr<SerialPort> Serial1;

    // --- Properties ---------------------------------------------------------------------------
    int JudgeCount = 0;
    int ScoreStyle = 0;
    int ScoreLines = 0;
    bool Drop = false;
    int FormCount = 0;
    QString CardOldID;
    bool skipCard = false;
    QString ErrorCorrected;
    bool AbortPressed = false;
    // The card being read was put aside with Escape in the card-marking dialog: the student
    // keeps the cards taken before it, and the card is fed again. Cleared with AbortPressed at
    // each batch of reader text.
    bool CardSetAside = false;
    std::array<int, 3> red{};
    std::array<bool, kMaxJudges + 1> JudgeStats{};
    bool PrintButton = false;
    bool PrinterSet = false;
    // A backup request that came while another backup ran.
    bool MissedBackup = false;
    QString TempID;
    QString WhatAreWeGoingToPrint;
    QString WhichScanner;
    // The score-set positions of the lines the student on screen is scored on, in the order
    // the organiser arranged them (set by BuildScoreList).
    std::vector<int> LinePositions;
    // The ID whose stored card "Enter New Scores" is replacing: the card and its results stay
    // until the new scores are posted. Empty when no re-entry is waiting.
    QString ReplacingID;
    // Bytes read from the reader's port, and written to it, so far.
    qint64 SerialBytesRead = 0;
    qint64 SerialBytesWritten = 0;

    // The grid shows a stored card with its own time stamp, which its totals keep (set by
    // DisplayOldScores, cleared with the grid's time by ClearDropped).
    bool StoredStampShown = false;

    // The backup light's colours.
    static QColor backupRed() { return QColor(255, 0, 0); }
    static QColor backupGreen() { return QColor(0, 255, 0); }
    bool backupRunning() const { return SaveMonitor.fillColor() == backupRed(); }

    // --- Window events (JudgeWindow.cpp) ------------------------------------------------------
    void Event_Open() override;
    // Up or back in front with no student being scored: the ID box takes what is typed next.
    void Event_Activate() override;
    bool Event_KeyDown(int key) override;
    void ScoreStudent_Open();
    void Scores_Open();
    void Go_Open();
    bool Scores_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    // Whether judge j's "Dropped" label is shown (j from 1 to 5).
    bool isDropped(int judge) const;
    // The colour the grid paints a cell; invalid when it paints nothing (an empty grid).
    QColor gridCellColor(int row, int column) const;

    // --- Look-up and the grid (Lookup.cpp) ----------------------------------------------------
    void Go_Action();
    // Puts on screen the student the ID typed (or read from a card) finds, by the station's own
    // rule (StationKey); false when there is none.
    bool SearchID(const QString& id);
    // Puts on screen the student whose ID is `id` (a stored one: a card's, a results row's),
    // compared as every store compares IDs (SameStudentId); false when there is none.
    bool SearchStudent(const QString& id);
    // The category of the student whose ID is `id`, the screen left as it is; empty when no
    // record holds him.
    QString categoryOf(const QString& id);
    // Builds the grid for the student on screen; false (after a message naming the category)
    // when the category's set-up cannot score him.
    bool BuildScoreList(bool quiet = false);
    // Why the last BuildScoreList gave no grid (the sentence it shows); empty after a grid.
    const QString& scoreListProblem() const { return scoreListProblem_; }
    void IDReady();
    // After a run that went through many students (Re-Score All, a merge): no student, grid,
    // combined totals or adjustment note on screen, and none being fed or typed. The input is
    // made ready for the next student when the run gives the station back.
    void ReadyAfterRun();
    void ClearDropped();
    void BeginAgain();
    // Print Current Record stands greyed while the station shows nothing it could print: no score
    // grid and no linked primary's combined totals. Every path that empties the station (Abort
    // Scoring, a record given up, the end of a run or a merge) ends here; showing a student is
    // what enables it again.
    void GreyPrintNowOnAnEmptyStation();
    // The score grid holds a whole record: a student's scores with their grand total. A grid
    // being filled (typed, fed card by card, opened again by Enter New Scores) is not one.
    bool wholeGridShown() const;
    // Print Current Record follows the grid as it changes: usable exactly while the grid holds a
    // whole record; an empty grid greys it unless a primary's combined totals are shown.
    void printNowFollowsTheGrid();
    void AbortScoring_Action();
    // The category row of the student on screen: the number his category reference begins with.
    int categoryNumber() const;
    bool primaryOnScreen() const;
    // The whole ID of the student on screen; empty when there is none.
    QString idOnScreen() const;
    bool secondaryOnScreen() const;
    // A record of his own on screen whose category has no judge room because it is auditioned
    // only as a linked card of another category (a student registered straight into it, not a
    // linked student's card): he is not scored, and the organiser is told why and what to do
    // (after a beep, with the reader off). True when he was refused so.
    bool refusedAsALinkedCardsCategory();

    // --- A student judged before (StoredCards.cpp) --------------------------------------------
    int ScoresExist();
    // The raws of the card at that row of the judged cards (the event's, or a re-totalling's own)
    // into the grid, with its stored total and stamp.
    void DisplayOldScores(int row);
    void DisplayOldScores(const ListModel& cards, int row);
    QString StudentFoundMsg();
    QString sure();
    // The first judged card of the student whose ID is `id`, -1.
    int storedCardOf(const QString& id);
    // Removes a stored card that a re-entry replaces, with its results, just before the new
    // scores are posted.
    void ReplaceStoredCard();

    // --- Keyboard entry (KeyboardEntry.cpp) ---------------------------------------------------
    bool Scores_CellClick(int row, int column, int x, int y);
    bool Scores_CellKeyDown(int row, int column, int key);
    bool Scores_KeyDown(int key);
    // Whether the cell is a raw cell the organiser types in: a judge's of the category, on a
    // score line.
    bool rawCellOpens(int row, int column) const;
    // A held station takes no score: what is typed meanwhile could not be accepted until the run
    // ends, and would stand in the grid as if it counted. A key that would type into a raw cell
    // (a character, Backspace, Delete, Tab on to the next cell) is refused in the run's words.
    bool scoreTypingRefused(int key);
    void Scores_Change();
    void AcceptScores_Action();
    bool CheckScores();

    // --- The card reader link (ReaderLink.cpp) ------------------------------------------------
    void ReaderON();
    void ReaderOFF();
    int SystemInfo();
    void ChatsworthOrKeyboard();
    void KBoard_Action();
    void ChatsworthACP100_Action();
    void ChatsworthACP200_Action();
    void Serial1_DataAvailable();
    void Serial1_Error(SerialFault fault, const QString& text);
    // Closes the card reader's port without a word to the reader (quitting).
    void closeSerial();
    // The timer that waits for the line to fall quiet before a card is handed over, and the
    // gap it waits (0: the 111th byte hands over at once). Tests give a timer they fire.
    void useCardTimer(std::unique_ptr<OneShotTimer> timer, int quietGapMs);
    bool readerOn() const;
    CardFramer& cardFramer() { return *framer_; }

    // --- Cards (CardHandling.cpp) -------------------------------------------------------------
    void ProcessPort(const QByteArray& text);
    static CardTexts ConvertCard(const QByteArray& card);
    void HandleCardData(CardTexts& card);
    bool CheckCardMarks(CardTexts& card);
    void OutputScores(const CardTexts& card);
    void ResetJudgeStatusLights();
    QString judgeLights() const;
    // Abandons the record on the card path: BeginAgain, and the input group usable again.
    void AbandonCardRecord();

    // --- Totals (scoring/ScoreTotals.cpp) -----------------------------------------------------
    void calculateWeighedScores();
    QString MakeSortString();

    // --- Posting (scoring/Posting.cpp) --------------------------------------------------------
    // Posting goes into the event's judged cards and results unless told to go into other lists.
    void InsertIntoJudged(const PostingLists& into = EventLists());
    void ToResults(const PostingLists& into = EventLists());
    QString PutAllDataInResultsScreen();
    int FindScoreRow(int style, int cardRow);
    void CountAuditioned(int unused);
    void DeleteIDResults();
    // The posting sequence after the totals: the judged card, the results row, the re-sort.
    void PostStudent(const PostingLists& into = EventLists());
    // The results put in ranking order after posting: in relational mode with the keys of the
    // categories posted since the last time made first.
    void SortPostedResults();

    // --- Linked totals (scoring/LinkedTotals.cpp) ---------------------------------------------
    void TotalSecondary(const PostingLists& into = EventLists());
    void ClearPrimaryResults();
    void RemovePrimary(const QString& id);
    void DisplaySecondaryTotalScores();
    void PutScoresInScratchBoxFromPrimary();
    void PutScoresInScratchBox();
    void HasThisPrimaryScoreBeenAdjusted();
    void WarnAboutPrimaryAdjustments();
    void HandleAdjustedScores();
    void ScratchBox_Open();
    bool ScratchBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);

    // --- Tools (JudgeTools.cpp) ---------------------------------------------------------------
    void ScoreAll_Action();
    void RandomScores_Action();
    QString RandomScore();
    void CTags_Action();
    void ErrorLog_Action();
    void CreateErrorLog();
    void RefreshListBoxes();

    // --- Receipts (Receipts.cpp) ----------------------------------------------------------------
    // What one receipt came to: pages printed (and marked), nothing to print, no printer (the
    // dialog cancelled, no printer to be had, or a job the printer failed; said already), or,
    // inside a run, a queue that is full while it prints (nothing said: the run waits for it).
    // Sending: the job went to the print system's thread, and its answer is awaited (see
    // receiptSent).
    enum class ReceiptOutcome { Printed, NothingPrinted, NoPrinter, QueueFull, Sending };
    // Prints the receipt of the student on screen: 0 his page (and his primary's combined
    // totals when he just completed them), 1 his page alone, 2 the combined totals of the
    // primary on screen. Each printed ID gets its receipt printed mark.
    ReceiptOutcome PrintKidsScores(int receiptType);
    // The receipt printed mark on the first judged card whose ID is exactly id.
    void MarkAsPrinted(const QString& id);
    // Whether any judged card whose ID is exactly id carries the mark.
    bool HasThisIDAlreadyBeenPrinted(const QString& id);
    void PrintNow_Action();
    void PrintMissingReceipts_Action();
    // Receipts for the results rows: everyone still missing one (SkipPrinted ticked), or the
    // rows chosen in the receipt choice dialog. The run goes on from the event loop; `done` is
    // called once it has ended, and at once when none began (cancelled, nothing to print).
    void PrintAllStudentReceipts(std::function<void()> done = {});
    void PrintReceiptsDialog();
    // What printing one student's receipts in a run came to: the last receipt's outcome,
    // whether any page of his printed, and why none did.
    struct StudentReceipts {
        ReceiptOutcome outcome = ReceiptOutcome::NothingPrinted;
        bool printed = false;
        QString problem;
        size_t cardsDone = 0;  // his judged cards dealt with, in order, before it stopped
        bool combined = false; // a linked primary's combined totals (no card of his own)
    };
    // The receipts of the student with this ID (a fixed-slot mark is passed over), as every run
    // prints them: a page for each of his judged cards from `firstCard` on (the earlier ones
    // printed already), re-totalled with his own adjustment, or for a linked primary his
    // combined totals alone. Stops at a receipt that found no printer or a full queue.
    StudentReceipts printStudentReceipts(const QString& id, size_t firstCard = 0);
    // A run's student whose receipt page was sent (ReceiptOutcome::Sending) once it is answered:
    // his next cards are printed on a page taken, as printStudentReceipts does.
    StudentReceipts studentReceiptAnswered(const QString& id, size_t card, bool combined);
    void receiptAnswered();
    // What the receipt runs hold the lists as (a refused command names it).
    static inline const QString kReceiptRun = QStringLiteral("the receipt run");
    // A receipt run (Print All Missing Receipts, Print Receipts, the print file) is under way. It
    // goes on from the event loop, one student a turn, so that between two students the program
    // stays the organiser's (the menus, Quit, the Results window) under the run's hold.
    bool receiptRunning() const { return receiptRun_ != nullptr; }
    // Some receipt job that a print queue took is not yet known to have been printed.
    bool followingReceiptJobs() const { return receiptJobs_.following(); }
    // That print job (its queue's number) is still followed: not known to have ended.
    bool followingReceiptJob(int number) const
    {
        const auto jobs = receiptJobs_.followed();
        return std::any_of(jobs.begin(), jobs.end(), [&](const QueuedJobs::Followed& f) { return f.number == number; });
    }
    // Some receipts are known lost whose marks still stand: they go once no box is up and no
    // other run holds the lists, and the organiser is told then.
    bool receiptMarksDueBack() const { return !marksDueBack_.isEmpty(); }
    // A question about them is with the print system, not answered yet.
    bool askingPrintSystem() const { return receiptJobs_.asking(); }
    // A receipt's job is with the print system, its answer not yet in.
    bool sendingReceipts() const { return receiptsSending_ > 0; }
    // Said below the scores while the print jobs being sent are waited for (empty: no more).
    void sayWaitingForPrintJobs(const QString& line)
    {
        jobsWaitLine_ = line;
        showStandingLine();
    }
    // A run holds the station (see platform/RunHold.h): no card is read, nothing is typed in.
    bool stationHeld() const { return held_; }
    // A student is part-way at the station: his scores typed at the keyboard and not yet
    // accepted (Accept Scores usable, or given back usable when the hold ends), or some but not
    // all of his judge cards fed. A run that goes through the station would throw that away,
    // and so would another event or the quit; a hold keeps him as he is, so it says so while
    // the station is held too.
    bool studentPartWay() const;
    // Keyboard entry is open for the student on screen: Accept Scores is usable, or is given
    // back usable when the hold on the station ends.
    bool entryOpen() const;
    // The receipt queue (printing/ReceiptQueue.cpp): the student on screen appended to it; the
    // queue printed, school by school; the lists hidden while it prints.
    void printKidsScoresFile();
    void printKidsScoreFileToPrinter();
    void Visibility(bool visible);

    // --- Backups ---------------------------------------------------------------------------------
    // Requests an automatic backup: started now when none is being written, remembered (and
    // made when the running one ends) otherwise.
    void RunBackupThread();
    // Makes a backup that was asked for and is not made yet, and calls `then` once every backup
    // asked for so far is whole on disk (the light green again, a failure shown), or at once when
    // none is being written. It returns at once: the write goes on on the event loop, and `then`
    // is called from there. For a run that must not say it has ended before its end is on disk.
    void WhenBackedUp(std::function<void()> then);
    // Re-totals every judged card and rebuilds the results; ends with "All Scores have been "
    // + word + ".". The run goes through the cards of `lists` (the event's judged cards, or those a
    // merge gives) and builds the results in it, lists of its own that nothing else reaches: the
    // event's judged cards and results stay as they were for the organiser until the run ends
    // whole and puts `lists` in their place. It goes on from the event loop, a share of the cards
    // a turn, under a hold named `holdName` that answers a quit with how far it is; the command
    // returns at once, and `ended(whole)` is called as the lists are whole again (put in place,
    // ranked and counted), before the run says how it ended: a whole run says it once the
    // backups asked for by then (there, or while it ran) are whole on disk. Escape,
    // held or pressed while it runs, or a quit the organiser agreed to, stops it after the card in
    // hand: `lists` are dropped, the event's lists were never touched, nothing part-built is kept
    // or backed up, and the organiser is told "`run` was stopped after N of M cards." followed by
    // `finish`, the way to finish it.
    // `scoredUnder` names, by the rows of `lists`' cards as the run begins, the category a card's
    // student stood in where the card was scored (a merged card: in the other computer's file;
    // empty: not known). A card whose student stands in another category now is listed with the
    // cards that no longer fit and is never re-totalled. `leftOut` names the IDs whose merged
    // cards were left out, scored under another category than the one their students stand in
    // here, for cards this computer holds: they are named with the cards that no longer fit.
    void ReScoreAll(const QString& word, std::unique_ptr<RescoreLists> lists, const QString& run, const QString& finish,
                    const QString& holdName, std::function<void(bool whole)> ended,
                    const QStringList& scoredUnder = {}, const QStringList& leftOut = {});
    // Re-Score All (or a merge's re-totalling) is under way, its end not yet on disk.
    bool rescoreRunning() const { return rescoreRun_ != nullptr; }
    void AdjustScores_Action();

    // --- Look-ups by key over the event's lists, kept up to date as the lists change ---------
    StudentLookups lookups;
    // The results rows per category and the students among them, kept as the results change
    // (CountAuditioned).
    AuditionTally auditions;

private:
    // The categories of the cards posted since the results were last put in order.
    QStringList postedCategories_;

    // The record the station scores for `id`: the roster's first with its first four
    // characters, else the master copies of the primary and then of the secondary linked records.
    struct StudentRecord {
        const ListBox* list = nullptr;  // none holds him
        int row = -1;
    };
    StudentRecord studentRecord(const QString& id);
    // The record whose ID is `id` (SameStudentId), in the same lists and order.
    StudentRecord recordOf(const QString& id);
    // The first record the indexes give for `id`: the roster's, else the primary and then the
    // secondary master copies.
    StudentRecord firstRecord(const std::array<RowIndex*, 3>& indexes, const QString& id);
    // Copies the record to ScoreStudent (emptied first, with the grid); false for no record.
    bool putOnScreen(const StudentRecord& record);

    // The receipt's pages (printing/ReceiptPages.cpp).
    // The footer's baseline stands this far above the foot of the page's own margins (at 715
    // on Letter, portrait).
    static constexpr double kReceiptFooterRoom = 41;
    // How far above the foot of the page laid out on `page` the footer's baseline stands: where it
    // stands on the page's own margins, as long as the printer prints that near the paper's foot;
    // else on the last line the printer prints (`descent`, the footer's, below its baseline).
    static double ReceiptFooterRoom(const QPageLayout& page, double descent);
    struct ReceiptContext {
        QDateTime started;
        double width = 0;    // W: the printable width of the page chosen
        double footerY = 0;  // the footer's baseline, near the foot of the page (ReceiptFooterRoom)
        QString eventName;
    };
    int drawReceiptHeader(PageGraphics& g, const ReceiptContext& rc);
    int drawReceiptFields(PageGraphics& g, const ReceiptContext& rc, int n, const QString& id, const QString& category);
    void drawReceiptFooter(PageGraphics& g, const ReceiptContext& rc, double lowest);
    void drawStudentPage(PageGraphics& g, const ReceiptContext& rc);
    void drawCombinedPage(PageGraphics& g, const ReceiptContext& rc);
    // Fills the scratch box with the combined totals of the student's primary; false (after a
    // message) when there are none.
    bool fillCombinedTotals();
    // What a receipt run printed and what it could not, for its closing message.
    struct ReceiptRunReport {
        int printed = 0;         // students whose receipt printed
        QStringList notPrinted;  // "ID First Last: why" for each student that printed nothing
        bool stopped = false;    // the run ended before its last student
        bool escaped = false;    // ... because Escape stopped it
        QString lost;            // the receipts lost with a printer removed meanwhile, said whole
        // Why a run printed nothing for a student.
        static inline const QString kNotInRoster = QStringLiteral("the student is no longer in the roster.");
        static inline const QString kNoJudgedCard = QStringLiteral("no judged card was found for this ID.");
        static inline const QString kNoCombinedTotals = QStringLiteral("the combined totals could not be made.");
        void couldNot(const QString& who, const QString& why);
        QString text() const;
    };
    // The ID and name a run gives a student it could not print: from his results row (that row,
    // or the first with his ID), as the roster may no longer hold him.
    static QString receiptSubject(const QString& id, int resultsRow = -1);
    // The receipt run under way (see receiptRunning): the students it sets out to print, how far
    // it got and what it printed. One student a turn of the event loop (receiptRunStep).
    struct ReceiptRun;
    struct EndReceiptRun {
        void operator()(ReceiptRun* run) const;
    };
    std::unique_ptr<ReceiptRun, EndReceiptRun> receiptRun_;
    // Starts a run over `ids` (the bar counts them). `stillDue` passes over a student whose
    // receipt came out meanwhile (none: every one is printed); `escapeStops`: Escape, held or
    // pressed, ends the run before the next student. Once the run has ended and its hold with
    // it, `ended` gets the report and the indexes into `ids` whose receipts printed.
    using ReceiptRunEnded = std::function<void(const ReceiptRunReport&, const std::vector<size_t>& printed)>;
    void startReceiptRun(std::vector<QString> ids, std::function<bool(const QString&)> stillDue, bool escapeStops,
                         ReceiptRunEnded ended);
    void receiptRunStep();
    // A receipt is being printed from what the station shows: a reader lost meanwhile is said
    // (and the station cleared for the keyboard) once the receipt is out.
    bool receiptInHand_ = false;
    // The queue that refused the last receipt for being full (ReceiptOutcome::QueueFull).
    QString fullQueue_;
    // Every receipt job print queues took and may not have printed yet, with the students each
    // printed and whether it set their marks.
    QueuedJobs receiptJobs_;
    // A print: one student's pages sent together (a page per judged card, in a run or the
    // full-queue wait's resends, or one receipt at the station). His mark stands for the print
    // only while every page of it may still print or came out; a print that found him marked
    // already is a reprint, whose loss is said but takes no mark away.
    int receiptPrint_ = 0;
    bool inStudentPrint_ = false;
    QHash<QString, bool> markedBeforePrint_;  // by ID, for the print in progress
    void beginReceiptPrint();
    // The print system's answer on a receipt's job, on the event loop: the marks of a job taken
    // are set and the job followed; a job refused or unanswered sets none. `event` is the event
    // it was printed from (receiptEvent_ then): another event opened since takes nothing.
    ReceiptOutcome receiptSent(PageGraphics& job, bool ok, bool drawn, const std::vector<QueuedJobs::Carried>& carried,
                               quint64 event);
    quint64 receiptEvent_ = 0;
    int receiptsSending_ = 0;
    ReceiptOutcome lastReceiptSent_ = ReceiptOutcome::NothingPrinted;
    static QString printKey(int print, const QString& id) { return QString::number(print) + QLatin1Char('/') + id; }
    QSet<QString> droppedPrints_;         // prints with a page that will not print (printKey)
    QHash<QString, int> stoppedPrints_;   // prints with pages the print system stopped, how many
    // Stopped jobs that ended: printed after all (the mark comes back, unless another page of
    // the print was lost), or dropped.
    bool stoppedReceiptsEnded(const std::vector<QueuedJobs::Carried>& carried, bool printed);
    // The print system stopped answering (text), or answers again (empty): said on the station.
    void printSystemSilence(const QString& text);
    QString silenceSaid_;
    // The line below the scores whenever no adjustment note is there (it is never a student's
    // note, and never printed on a receipt): the first that holds of the wait for the jobs
    // being sent, a print system that does not answer, a run waiting for a full queue, and
    // receipts waiting in a paused queue. Shown again after each change of any of them. (The
    // wait for the jobs being sent stands over a note too: it holds a command for seconds.)
    void showStandingLine();
    QString jobsWaitLine_;
    // A receipt job a queue took (`job`, its number): into a paused queue, it is counted on the
    // standing line until it ends; the first while none waits there is said in a box naming the
    // student, unless a run is printing (the run says it, once). `paused` false: the queue took
    // it unpaused, and what waited there prints too.
    void receiptIntoQueue(const QString& queue, int job, bool paused, const std::vector<QueuedJobs::Carried>& carried);
    // By queue, the receipt jobs waiting in it paused, each with the students it carries (see
    // studentOfReceipt).
    QHash<QString, QHash<int, QSet<QString>>> pausedWaiting_;
    // Who a receipt printed for the ID is for: the student, the same for each of a linked
    // student's records.
    QString studentOfReceipt(const QString& id);
    void receiptJobsEnded(const std::vector<QueuedJobs::Followed>& ended);
    // The receipt jobs that set marks and are not yet known to have printed are kept in a small
    // file beside the event (ReceiptJobsPath), rewritten as they change: after a crash or a
    // quit, the event opened again follows them again, and a mark whose job the print system
    // no longer has, or dropped, is taken back.
    // `added`: one job more, added at the file's end; else the file is written again whole.
    // Jobs that ended stay in it until a backup begun after they ended has been written whole:
    // their marks (set, or taken back) are then on disk. Until then the file is the journal of
    // what a backup does not hold yet: opened again after a crash, the event gets those marks
    // back, and the print system is asked about each job once more.
    void keepReceiptJobs(const QueuedJobs::Followed* added = nullptr, const std::vector<QueuedJobs::Followed>& ended = {});
    // A job lost with marks not yet taken back stays whatever is written: the backup still has
    // them set, and only the kept line puts that right after a crash.
    struct EndedJob {
        QueuedJobs::Followed job;
        quint64 backupsBefore;  // backups begun when what it came to was last set in the marks
    };
    static constexpr quint64 kMarksNotYetTakenBack = std::numeric_limits<quint64>::max();
    std::vector<EndedJob> endedNotBackedUp_;
    // Prints (printKey) learnt lost whose marks still stand: the organiser was not told yet (a
    // box was up, or another run held the lists), and the marks go once he is.
    QSet<QString> marksDueBack_;
    // The kept jobs that carried any of these prints: what they came to is set in the marks
    // from now on (their lines go once a backup begun after this has been written), or not yet.
    void restampEndedJobs(const QSet<QString>& prints, bool marksSet);
    // Whether the job carried a mark of any of these prints.
    static bool carriesAnyPrint(const std::vector<QueuedJobs::Carried>& carried, const QSet<QString>& prints);
    bool keptJobsFailureSaid_ = false;
    // The kept jobs belong to the event's own file, not to its name (events of one name are many,
    // and a name may be half typed): written under the owner they were last written for, and
    // moved with the event when it is saved under another file.
    QString keptUnder_;
    bool readingKeptJobs_ = false;  // the file is written once they are all followed again
    // Names the students of `waitingWhenWritten` still marked printed, whose jobs no kept record
    // of this file holds.
    void sayWaitingReceiptsUnknown(const QStringList& waitingWhenWritten);
    // The event's last backup written whole (its path, time and size as on disk): a backup of
    // this event opened by itself after a crash is shown to be this event's by it.
    struct BackupWritten {
        QString path;
        qint64 modifiedMs = 0;
        qint64 size = 0;
    } lastBackup_;
    QString keptJobsHeader() const;
public:
    // Whose the kept jobs are: the event's file, known by its identity however it is reached or
    // renamed, or a new event's own (see EventIdentity).
    QString keptJobsOwner() const;
    // The event was opened: the jobs followed until now were another event's (or this one's
    // before the program stopped); this event's kept jobs are followed again. `waitingWhenWritten`
    // are the students whose receipts waited in a print queue when what was opened was written:
    // those still marked whose jobs cannot be found are named. `fileWithoutMark`: the file opened
    // was written by a version of the program that kept jobs by the file's path.
    void followKeptReceiptJobs(const QStringList& waitingWhenWritten = {}, bool fileWithoutMark = false);
    // The students whose receipt marks were set by print jobs not yet known to have printed.
    QStringList receiptsWaitingToPrint() const;
    // The backup numbered `write` (BackupTask::started()) is written whole, at `path`.
    void receiptsBackedUp(quint64 write, const QString& path = QString());
    // The event was saved: its kept jobs go with it when it was saved under another file.
    void keptJobsFollowTheFile();
private:
    // An answer on the full queue the run waits for.
    void fullQueueAnswered(const PrintQueueState& state, qsizetype unfinished);
    // Once a receipt finds its printer gone: the receipts its queue had not printed lose their
    // marks again, and the organiser is told whose they were (see takeBackLostReceipts).
    void takeBackReceiptsLostWithTheirQueue();
    // The receipts whose jobs will not print (their queue gone, or the jobs dropped) lose their
    // marks, a backup is asked for, and the organiser is told whose they were: by the run's
    // closing message during a run, else at once. False, leaving everything as it was, while
    // another run holds the lists or a box or dialog is up: they are offered again later.
    bool takeBackLostReceipts(const std::vector<QueuedJobs::Lost>& lost);
    static QString lostReceiptsText(const std::vector<QueuedJobs::Lost>& lost);
    QString scoreListProblem_;

    // IDReady without taking the focus: the ID box takes it when the station is next activated.
    void waitForNextId();
    // Held while any run holds the lists, and given back as it was when the last one ends.
    void holdStation(bool hold);
    bool held_ = false;
    // The controls a hold greys, and whether each is to be usable once it ends.
    std::array<QWidget*, 9> heldControls() const;
    std::vector<bool> heldEnabled_;
    // Enables or greys a control; under a hold a held control stays grey, and what it is to be
    // when the hold ends is set instead.
    void setUsable(QWidget& control, bool usable);
    bool usable(const QWidget& control) const;
    // What the reader sent while the station was held (a card it had taken, or took before it
    // heard the off command), read once the hold ends; and whether the hold is ending now, the
    // reader being switched on again without dropping what the line still brings.
    QByteArray heldBytes_;
    bool releasingHold_ = false;
    static constexpr qsizetype kMostHeldBytes = 16 * 1024;
    bool keepingReaderBytes() const { return (held_ || releasingHold_) && !KBoard.value(); }
    void keepReaderBytes(const QByteArray& bytes);
    // A hold begins: the reader told to take no card, what the framer and the line had so far
    // kept; and it ends: on again, the kept bytes read first.
    void holdReader();
    void giveReaderBack();
    // Every box, dialog or window shown modally while the reader takes cards switches it off
    // until the last one has gone: what the line brings meanwhile is dropped (the organiser
    // feeds the card again once he has answered), and the reader is switched on again then.
    // A reader already off (a card's own dialog, a run's hold) is left to whoever switched it off.
    void readerOffBehindBoxes(bool up);
    bool readerAside_ = false;         // a box took the reader off
    bool readerBackAfterBox_ = false;  // a hold ended while a box was up

    // Gives the judged-card store, the score adjustments and re-totalling this station's
    // lists and its look-up, totals and posting.
    void installAsScoringStation();
    // The default button takes Return, as a dialog's does.
    bool pushDefaultButton();
    void setDefaultButton(PushButton* button);
    // Sends one of the reader's commands.
    void sendCommand(const QByteArray& command);

    PushButton* defaultButton_ = nullptr;
    bool scoringAll_ = false;  // ScoreAll runs
    bool rescoring_ = false;   // ReScoreAll runs: a backup waits for its end
    // The re-totalling under way (see ReScoreAll): its hold, where it is and what it found.
    struct RescoreRun;
    struct EndRescoreRun {
        void operator()(RescoreRun* run) const;
    };
    std::unique_ptr<RescoreRun, EndRescoreRun> rescoreRun_;
    void rescoreStep();
    // Ends the run: whole (its lists put in place, ranked and counted, and backed up before it
    // says so), or stopped after the card at `stoppedAt`.
    void endRescore(bool whole, int stoppedAt);
    // A whole run's last words, once its backup is on disk; its hold ends with them.
    void sayRescoreEnded();
    std::unique_ptr<CardFramer> framer_;
};

JudgeWindow& Judge();

// A run that shows each card on the station (Re-Score All, a merge, the receipt runs) is
// refused while a student is part-way there: says "<command> is not available while student
// ID# ... waits at the Judge window ..." with how to finish him, and returns true. Otherwise
// returns false and says nothing.
bool RefusedWhileStudentWaits(const QString& command);

// Another event, a new one or the quit would drop a student part-way at the station: asks
// "Student ID# ... waits at the Judge window ... Go on with <command> and drop them?", No the
// default, and returns true unless the organiser answers Yes. Returns false at once, asking
// nothing, when no student waits.
bool StoppedForWaitingStudent(const QString& command);
