// The score receipt through the station's own commands: the page's geometry on the recording
// printer (fixed metrics: a character is half the size wide, a line 1.25 times the size), the
// receipt printed mark, Print Current Record, Print All Missing Receipts and Print Receipts from
// Results, a printer that is cancelled, refused or fails, and real PDF pages read back.

#include "JudgingFixture.h"
#include "PrintSchedulerFixture.h"

#include "app/App.h"
#include "datafile/EventFile.h"
#include "formats/EventData.h"
#include "platform/Frame.h"
#include "platform/Menu.h"
#include "platform/PrintDialog.h"
#include "platform/PrintQueues.h"
#include "platform/core/Files.h"
#include "printing/ReceiptQueue.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "schedule/LinkTags.h"
#include "printing/PrintJobs.h"
#include "support/CupsScheduler.h"
#include "support/PdfReadBack.h"
#include "support/headless/EventWait.h"
#include "support/headless/FileSizeLimit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPointer>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <utility>


namespace {

// Takes the event's automatic backups off the desktop (earlier tests' among them), but `keep`,
// so that none is offered in place of the file a test opens. True when every one went.
bool RemoveBackupsBut(const QString& keep = {})
{
    const QDir desktop(DesktopFolder());
    bool removed = true;
    for (const QString& other : desktop.entryList({QStringLiteral("AutoBackup--*")}, QDir::Files))
        if (desktop.filePath(other) != keep) removed = QFile::remove(desktop.filePath(other)) && removed;
    return removed;
}

class ReceiptTest : public JudgingTest {
protected:
    void SetUp() override
    {
        JudgingTest::SetUp();
        SetTestClock(QDateTime(QDate(2026, 3, 14), QTime(13, 5, 9)));
        // Arranged out of card order: the receipt names each row by the line it holds.
        setScoreSet(0, {{"Intonation", "10", 'C'}, {"Tone", "25", 'A'}, {"Rhythm", "15", 'B'}});
        for (int c = 1; c <= 9; ++c) setCategory(c, c <= 7 ? 3 : 1, true);
        // The receipt jobs earlier tests kept (on their own print schedulers) are none of this
        // one's.
        for (const QString& kept : AllReceiptJobsFiles()) QFile::remove(kept);
    }
    void TearDown() override
    {
        SetTestClock(std::nullopt);
        JudgingTest::TearDown();
    }

    // Three judges, the first highest and the third lowest (both dropped).
    // The receipt printed as the card is taken is answered on the print system's own thread: the
    // test goes on once the answer is in.
    void scoreThree(const QString& id)
    {
        score(id, {{"40", "40", "40"}, {"30", "30", "30"}, {"20", "20", "20"}});
        EXPECT_TRUE(PumpUntil([this] { return !J().sendingReceipts(); }));
    }
    // What a box says of the student's receipt that was not printed: his ID and name.
    static QString notPrinted(const QString& id)
    {
        const ListBox& roster = Students().StudentList;
        const int r = rowWithId(roster, StudentCol::ID, id);
        return QStringLiteral("The receipt of %1 %2 %3 has not been printed.")
            .arg(id, roster.cell(r, StudentCol::FirstName), roster.cell(r, StudentCol::LastName));
    }
    QString mark(const QString& id) const
    {
        const int r = rowWithId(Judged().JudgedList, JudgedCol::ID, id);
        return r < 0 ? QStringLiteral("<no card>") : tag(Judged().JudgedList, r, JudgedTag::PrintedMark);
    }
    // The mark of the student's first card in the automatic backup on disk.
    static QString backedUpMark(const QString& id)
    {
        const EventRead read = ReadEventData(ReadFileBytes(AutoBackupPath(App().eventName(), Now().date())).value_or(QByteArray()));
        if (!read.ok()) return QStringLiteral("<no backup: %1>").arg(read.error);
        for (const DataRow& card : read.event.Judged.JudgedList.rows)
            if (card[JudgedCol::ID].text == id) return card[JudgedTag::PrintedMark].tag;
        return QStringLiteral("<no card>");
    }
    // No backup of the event being written or due. A file-size limit set then holds for the
    // step's own write alone (the limit is the whole process's, the backup's worker included).
    static bool backedUp() { return !App().backupRunning() && !Judge().MissedBackup; }
    // A scored student, his receipt left unprinted.
    void scoreQuietly(const QString& id)
    {
        J().PrintEach.setValue(false);
        scoreThree(id);
    }
    // A second judged card for the student, a copy of his first: his receipt is two pages.
    void secondCard(const QString& id)
    {
        ListBox& cards = Judged().JudgedList;
        const int card = rowWithId(cards, JudgedCol::ID, id);
        QStringList cells;
        for (int col = 0; col < cards.columnCount(); ++col) cells << cards.cell(card, col);
        cards.addRow(cells);
    }
    // "42" typed into the station's ID field, key by key as the organiser types; the keys are
    // posted, and taken only when the event loop runs.
    void postKeysToId()
    {
        J().ID.clear();
        J().ID.setFocus();
        for (const char k : {'4', '2'}) {
            const QString text{QLatin1Char(k)};
            QCoreApplication::postEvent(&J().ID, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (k - '0'), Qt::NoModifier, text));
            QCoreApplication::postEvent(&J().ID, new QKeyEvent(QEvent::KeyRelease, Qt::Key_0 + (k - '0'), Qt::NoModifier, text));
        }
    }
    static inline const QString kPausedNote =
        QStringLiteral("The printer AuditionPDF is paused: the pages wait in its queue until it is resumed.");
    static inline const QString kMissingQuestion = QStringLiteral("for everyone who has not had one printed");
    // The line below the scores while receipts wait in the paused queue: the students' (one
    // each, unless `receipts` says how many in all).
    static QString pausedWaitingLine(int students, int receipts = 0)
    {
        if (students == 1 && receipts <= 1)
            return QStringLiteral("The printer AuditionPDF is paused: the receipt of 1 student waits in its queue.");
        return QStringLiteral("The printer AuditionPDF is paused: the receipts of %1 %2 wait in its queue.")
            .arg(students)
            .arg(students == 1 ? "student" : "students");
    }

    // Opens the event file: the print system no longer has the receipts of `ids`, which are named
    // as not printed and count as missing.
    void openAndSeeReceiptsNamedMissing(const QString& file, const QStringList& ids)
    {
        dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" did not print these receipts"));
        App().Event_OpenDocument(file);
        ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().followingReceiptJobs(); }))
            << dialogs().pendingDescriptions().join('\n').toStdString();
        const QString said = dialogs().messages.last();
        for (const QString& id : ids) {
            EXPECT_TRUE(said.contains(id)) << id.toStdString() << ": " << said.toStdString();
            EXPECT_EQ(mark(id), QString()) << id.toStdString();
        }
    }
    // Print All Missing Receipts on the printer the dialog proposes: `count` receipts; once the
    // queue has printed them and the program knows it, every one of `ids` is marked.
    void printMissingAndSeeThemOut(CupsScheduler& cups, const QStringList& ids, int count)
    {
        AnswerNextPrintDialog(true);
        dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
        dialogs().answer(QStringLiteral("%1 Receipts have been printed.").arg(count));
        J().PrintMissingReceipts.push();
        ASSERT_TRUE(RunEnded());
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        ASSERT_TRUE(cups.waitUntilDone());
        ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
        for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
    }
    // Print All Missing Receipts into the scheduler's queue, paused first: `count` receipts are
    // sent and wait there. True once the run has ended.
    bool printMissingIntoAPausedQueue(CupsScheduler& cups, int count)
    {
        cups.pause();
        AnswerNextPrintDialog(true);
        dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
        dialogs().answer(kPausedNote);
        dialogs().answer(QStringLiteral("%1 Receipts have been printed.").arg(count));
        J().PrintMissingReceipts.push();
        return RunEnded();
    }
};

// The receipt tests that print to a CUPS scheduler of their own.
class ReceiptSchedulerTest : public OnAPrintScheduler<ReceiptTest> {};

// A scheduler that keeps three jobs at once: a queue that fills while it prints.
class ReceiptFullQueueTest : public ReceiptSchedulerTest {
protected:
    int jobLimit() const override { return 3; }
};

struct Expected {
    QString text;
    double x, y;
    bool bold = false, italic = false, underline = false;
};

void expectDrawn(const PrintJob& job, const std::vector<Expected>& table, int page = 1)
{
    for (const Expected& e : table) {
        SCOPED_TRACE(e.text.toStdString());
        const DrawnText* d = nullptr;
        for (const DrawnText& t : job.drawn)
            if (t.page == page && t.text == e.text && t.y == e.y && t.x == e.x) {
                d = &t;
                break;
            }
        ASSERT_NE(d, nullptr) << "not drawn at " << e.x << ", " << e.y;
        EXPECT_EQ(d->style.bold, e.bold);
        EXPECT_EQ(d->style.italic, e.italic);
        EXPECT_EQ(d->style.underline, e.underline);
        EXPECT_EQ(d->style.font, QStringLiteral("Times New Roman"));
    }
}

TEST_F(ReceiptTest, TheStudentPageLaysOutFieldsTableAndMaximumPoints)
{
    const QString id = plainId(1);
    const ListBox& roster = Students().StudentList;
    const int s = rowWithId(roster, StudentCol::ID, id);
    J().PrintEach.setValue(true);
    printers().print();
    scoreThree(id);
    const PrintJob* job = printers().onlyJob();
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->viaDialog);
    EXPECT_TRUE(job->sent);
    EXPECT_EQ(job->sheets, 1);

    const QString event = ::Setup().Groups.cell(0, 1);
    // W = 576; size 12: characters 6 wide, lines 15 apart from y 40; size 16: 8 and 20.
    // Table: C = 84 (14 characters), N = 60 ("Intonation"), three judges: T = 396, M = 60,
    // the first score column from x 120, columns ending at 204, 288, 372 and 456.
    std::vector<Expected> table = {
        {event, (576 - 8.0 * event.size()) / 2, 40, true, false, true},
        {"Saturday, March 14, 2026, 1:05 PM", 189, 70},
        {"ID:", 270, 115},
        {id, 293, 115},
        {"First Name:", 222, 130},
        {roster.cell(s, StudentCol::FirstName), 293, 130, true},
        {"Last Name:", 228, 145},
        {roster.cell(s, StudentCol::LastName), 293, 145, true},
        {"Category:", 234, 160},
        {"School:", 246, 175},
        {"Grade:", 252, 190},
        {"Time:", 258, 205},
        {"PLc:", 264, 220},
        {"JUDGE 1", 162, 280},
        {"JUDGE 2", 246, 280},
        {"JUDGE 3", 330, 280},
        {"TOTALS", 420, 280},
        {"Tone", 96, 295},
        {"Rhythm", 84, 310},
        {"Intonation", 60, 325},
        {"TOTALS", 84, 340},
        {"20.00", 174, 295},   // judge 1, line A: 40 x 25 / 50
        {"15.00", 258, 295},   // judge 2
        {"10.00", 342, 295},   // judge 3
        {"40.00", 174, 340},   // judge 1's total
        {"Maximum Possible Points Per Judge", 189, 400, true},
        {"Tone:", 258, 430},
        {"25", 300, 430},
        {"Rhythm:", 246, 445},
        {"Intonation:", 222, 460},
        {"Total Possible:", 198, 475},
        {"50", 300, 475},
        {"Scores do not necessarily reflect chair or rank positions.", 114, 715, false, true},
        {"30.00", 426, 340, true},  // the grand total: judge 2 alone
    };
    expectDrawn(*job, table);
    // "Dropped" in italic over the highest and the lowest judge only.
    std::vector<double> dropped;
    for (const DrawnText& t : job->drawn)
        if (t.text == "Dropped") {
            EXPECT_TRUE(t.style.italic);
            EXPECT_DOUBLE_EQ(t.y, 265);
            dropped.push_back(t.x);
        }
    EXPECT_EQ(dropped, std::vector<double>({162, 330}));
    // The E/L field and the judge room are not on the receipt.
    EXPECT_EQ(job->texts().filter("E/L").size(), 0);
    EXPECT_EQ(job->texts().filter("Judge:").size(), 0);
    // The last line's cells are underlined, the grand total bold, the other totals not.
    for (const DrawnText& t : job->drawn) {
        if (t.y == 325 && t.x > 120) EXPECT_TRUE(t.style.underline) << t.text.toStdString();
        if (t.y == 340 && t.x > 372) EXPECT_TRUE(t.style.bold) << t.text.toStdString();
        if (t.y == 340 && t.x < 372) EXPECT_FALSE(t.style.bold) << t.text.toStdString();
    }
    EXPECT_FALSE(job->find("Intonation:")->style.underline);
    EXPECT_TRUE(job->drawn[size_t(std::find_if(job->drawn.begin(), job->drawn.end(),
                                               [](const DrawnText& t) { return t.text == "10" && t.y == 460; }) -
                                  job->drawn.begin())]
                    .style.underline);
    EXPECT_EQ(mark(id), QStringLiteral("p"));

    // The next scored student prints on the same printer without asking.
    scoreThree(plainId(2));
    ASSERT_EQ(printers().jobs.size(), 2u);
    EXPECT_FALSE(printers().jobs[1]->viaDialog);
    EXPECT_EQ(printers().dialogs.size(), 1u);
    EXPECT_EQ(mark(plainId(2)), QStringLiteral("p"));
}

TEST_F(ReceiptTest, FiveJudgesAndAnAdjustmentNote)
{
    setCategory(1, 5, false);
    go(plainId(1));
    setRaws({{"50", "50", "50"}, {"40", "40", "40"}, {"30", "30", "30"}, {"20", "20", "20"}, {"10", "10", "10"}});
    J().AcceptScores.push();
    J().AdjustmentMsg.setText(QStringLiteral("Score increased 2 points. (late) Original: 150.00"));
    printers().print();
    J().PrintNow.push();
    const PrintJob* job = printers().onlyJob();
    ASSERT_NE(job, nullptr);
    // T = 60 + 84 x 6 = 564, M = 4: columns end at 148, 232, 316, 400, 484 and 568.
    expectDrawn(*job, {{"JUDGE 1", 106, 280}, {"JUDGE 5", 442, 280}, {"TOTALS", 532, 280}, {"Tone", 40, 295}});
    const DrawnText* footer = job->find("Score increased 2 points. (late) Original: 150.00");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->style.color, QColor(255, 0, 0));
    EXPECT_TRUE(footer->style.bold && footer->style.italic);
    EXPECT_DOUBLE_EQ(footer->y, 715);
    EXPECT_EQ(job->texts().filter("Dropped").size(), 0);
    // Print Current Record asks for the printer every time.
    EXPECT_FALSE(J().PrinterSet);
}

// An adjustment note longer than the foot line (the organiser's reason is typed freely) is set
// smaller until it fits across the page, and cut with "…" only when it is too long even at the
// least size: the receipt prints, its note inside the page.
TEST_F(ReceiptTest, ALongAdjustmentNoteIsFittedAcrossThePage)
{
    go(plainId(1));
    setRaws({{"50", "50", "50"}, {"40", "40", "40"}, {"30", "30", "30"}});
    J().AcceptScores.push();
    const QString start = QStringLiteral("Score increased 2 points. (");
    const struct {
        const char* what;
        int reasonLength;
        bool cut;
    } cases[] = {
        {"set smaller", 70, false},
        {"set smaller and cut", 160, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString note = start + QString(c.reasonLength, QLatin1Char('x')) + QStringLiteral(") Original: 150.00");
        J().AdjustmentMsg.setText(note);
        const size_t before = printers().jobs.size();
        printers().print();
        J().PrintNow.push();
        ASSERT_EQ(printers().jobs.size(), before + 1);
        const PrintJob& job = *printers().jobs.back();
        const DrawnText* footer = nullptr;
        for (const DrawnText& t : job.drawn)
            if (t.text.startsWith(start)) footer = &t;
        ASSERT_NE(footer, nullptr);
        EXPECT_LT(footer->style.size, 12);
        EXPECT_GE(footer->style.size, 8);
        EXPECT_EQ(footer->text.endsWith(QChar(0x2026)), c.cut) << footer->text.toStdString();
        if (!c.cut) EXPECT_EQ(footer->text, note);
        EXPECT_GE(footer->x, 0);
        EXPECT_EQ(mark(plainId(1)), QStringLiteral("p")) << "the receipt printed";
        Judged().JudgedList.setCellTag(rowWithId(Judged().JudgedList, JudgedCol::ID, plainId(1)), JudgedTag::PrintedMark,
                                       QString());
    }
}

TEST_F(ReceiptTest, TheSecondaryThatCompletesItsPrimaryPrintsTheCombinedTotals)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    const ListBox& roster = Students().StudentList;
    J().PrintEach.setValue(true);
    printers().print();
    score(secondaries[0], {{"50", "50", "50"}});  // 50.00
    score(secondaries[1], {{"25", "10", "40"}});  // 12.50 + 3.00 + 8.00
    ASSERT_EQ(printers().jobs.size(), 2u);
    EXPECT_EQ(printers().jobs[0]->sheets, 1);
    const PrintJob& job = *printers().jobs[1];
    EXPECT_EQ(job.sheets, 2);
    const QString primaryRef = ::Setup().categoryReference(0);
    const QString title = "Totals From All " + primaryRef.mid(3) + " Judges";
    // Size 14: characters 7 wide, lines 18 apart; the title on line 17.
    const DrawnText* heading = job.find(title);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->page, 2);
    EXPECT_DOUBLE_EQ(heading->y, 40 + 17 * 18);
    EXPECT_DOUBLE_EQ(heading->x, std::floor((576 - 7.0 * title.size()) / 2));
    EXPECT_TRUE(heading->style.bold && heading->style.underline);
    // The primary's ID whole, his category; the secondaries' totals, a blank line, the total.
    expectDrawn(job,
                {{primary, 293, 115},
                 {primaryRef, 293, 160},
                 {::Setup().categoryReference(8) + ":", 288 - 6.0 * (::Setup().categoryReference(8).size() + 1), 40 + 22 * 15},
                 {"50.00", 293 + 42 - 30, 40 + 22 * 15},
                 {"23.50", 293 + 42 - 30, 40 + 23 * 15},
                 {"GRAND TOTAL:", 216, 40 + 25 * 15, true},
                 {"73.50", 305, 40 + 25 * 15, true}},
                2);
    EXPECT_EQ(mark(secondaries[1]), QStringLiteral("p"));
    EXPECT_EQ(mark(primary), QStringLiteral("p"));
    EXPECT_FALSE(J().PrimaryDone.value());
    EXPECT_TRUE(J().TempID.isEmpty());
    (void)roster;
}

TEST_F(ReceiptTest, PrintCurrentRecordAsksEachTimeAndMarksOnlyWhatPrinted)
{
    // Nothing on screen.
    J().PrinterSet = true;
    dialogs().answer(QStringLiteral("There are no scores to print."));
    J().PrintNow_Action();
    EXPECT_TRUE(J().PrinterSet);
    J().PrinterSet = false;

    const QString id = plainId(1);
    scoreQuietly(id);
    struct Case {
        const char* what;
        std::function<void()> script;
        QString message;  // shown, empty for none
        bool sent;
    };
    const std::vector<Case> cases = {
        {"cancelled", [&] { printers().cancel(); }, {}, false},
        {"no printer", [&] { printers().refuse(QStringLiteral("The printer is out of order.")); },
         QStringLiteral("The printer is out of order. The receipt of "), false},
        {"the job fails", [&] { printers().printAndFail(); }, QStringLiteral(" has not been printed."), false},
        // A5 on its side is 384 points high inside its margins: the receipt's lines would reach
        // its footer, 41 points above the foot.
        {"a paper too short for the receipt",
         [&] {
             printers().print(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                          QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin), QPageLayout::Point));
         },
         QStringLiteral("The receipt does not fit on the paper chosen (A5, Landscape): its lines would run into its "
                        "footer or off the page. Choose Portrait or a longer paper. The receipt of "),
         false},
        {"printed", [&] { printers().print(); }, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.message.isEmpty()) dialogs().answer(c.message);
        c.script();
        J().PrintNow.push();
        EXPECT_EQ(mark(id), c.sent ? QStringLiteral("p") : QString());
        EXPECT_FALSE(J().PrinterSet);
        EXPECT_EQ(printers().pending(), 0);
    }
}

TEST_F(ReceiptTest, PrintWhenScoredAsksAgainAfterTheDialogsPrinterRefusedTheReceipt)
{
    const QString a = plainId(1), b = plainId(2), c = plainId(3);
    J().PrintEach.setValue(true);
    // The printer chosen fails the first job: said, not marked.
    printers().printAndFail();
    dialogs().answer(QStringLiteral(" has not been printed."));
    scoreThree(a);
    EXPECT_EQ(mark(a), QString());
    EXPECT_EQ(printers().dialogs.size(), 1u);
    // The next receipt asks again; once one went through, the one after goes without asking.
    printers().print();
    scoreThree(b);
    EXPECT_EQ(printers().dialogs.size(), 2u);
    EXPECT_EQ(mark(b), QStringLiteral("p"));
    scoreThree(c);
    EXPECT_EQ(printers().dialogs.size(), 2u);
    EXPECT_EQ(mark(c), QStringLiteral("p"));
    EXPECT_EQ(printers().pending(), 0);
}

// While a receipt run prints, Print Current Record is the run's: a click on the score grid (a
// line selected) leaves it greyed, and the command reached all the same is refused in the run's
// words. The run prints every student once, to the printer chosen at its start, asking nothing
// again.
TEST_F(ReceiptTest, PrintCurrentRecordIsTheRunsWhileReceiptsPrint)
{
    const QStringList ids = {plainId(1), plainId(2), plainId(3), plainId(4)};
    for (const QString& id : ids) scoreQuietly(id);
    J().hide();
    QTableView* grid = ListViewForTests(J().Scores);
    bool meddled = false, greyedAfterClick = false;
    printers().whilePrinting = [&] {
        if (printers().jobs.size() != 1) return;
        QTimer::singleShot(0, [&] {
            meddled = true;
            const QRect line = grid->visualRect(grid->model()->index(0, GridCol::Total));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, line.center());
            greyedAfterClick = !J().PrintNow.isEnabled();
            J().PrintNow_Action();
        });
    };
    dialogs().answer(QStringLiteral("Which student receipts"), QStringLiteral("Print All Students' Receipts"));
    dialogs().answer(QStringLiteral("Ready to print all 4 student receipts?"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("Print Current Record is not available while the receipt run is under way. Wait until it ends."));
    dialogs().answer(QStringLiteral("4 Receipts have been printed."));
    printers().print();
    Results().PrintAll.push();
    EXPECT_TRUE(RunEnded());
    printers().whilePrinting = nullptr;
    EXPECT_TRUE(meddled);
    EXPECT_TRUE(greyedAfterClick);
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    EXPECT_EQ(printers().dialogs.size(), 1u) << "one printer dialog, at the run's first receipt";
    QStringList printed;
    for (const auto& job : printers().jobs) printed << job->drawn[3].text;  // the ID's value
    std::sort(printed.begin(), printed.end());
    QStringList want = ids;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(printed, want);
    EXPECT_TRUE(J().PrinterSet) << "later receipts go to the run's printer";
    EXPECT_FALSE(J().PrintNow.isEnabled()) << "no student is left on the station";
}

// A receipt is of the student on screen as its printer dialog closes: one who went meanwhile
// (the station cleared under the dialog) leaves nothing to print, said as for an empty station;
// no page without a student, no mark for an empty ID.
TEST_F(ReceiptTest, AReceiptWhoseStudentWentWhileItsDialogWaitedPrintsNothing)
{
    const QString id = plainId(1);
    scoreQuietly(id);
    ASSERT_EQ(J().ScoreStudent.rowCount(), 1);
    printers().whilePrinting = [&] {
        J().Scores.deleteAllRows();
        J().ScoreStudent.deleteAllRows();
    };
    printers().print();
    dialogs().answer(QStringLiteral("There are no scores to print."));
    J().PrintNow.push();
    printers().whilePrinting = nullptr;
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    for (const QString& said : dialogs().messages) EXPECT_FALSE(said.contains(QStringLiteral("not found"))) << said.toStdString();
    ASSERT_EQ(printers().jobs.size(), 1u);
    EXPECT_FALSE(printers().jobs[0]->sent);
    EXPECT_TRUE(printers().jobs[0]->drawn.empty());
    EXPECT_EQ(mark(id), QString());
}

// Print Current Record prints a whole record only. After Enter New Scores for a judged student the
// grid is open for new scores and has no totals, yet the button was live: a click printed a
// receipt with the line names and "TOTALS" alone, and the focus stayed on the button, so the
// next Return printed another. It is greyed until the grand total is there, and the command
// reached all the same prints no receipt without one.
TEST_F(ReceiptTest, PrintCurrentRecordWaitsForTheGrandTotal)
{
    const QString id = plainId(1);
    scoreQuietly(id);
    ASSERT_TRUE(J().PrintNow.isEnabled());
    J().show();
    QApplication::setActiveWindow(J().window());
    const int r = rowWithId(Students().StudentList, StudentCol::ID, id);
    dialogs().answer(QStringLiteral("Scores have been found for ") + Students().StudentList.cell(r, StudentCol::FirstName) +
                         " " + Students().StudentList.cell(r, StudentCol::LastName) +
                         ".\nDo you want to enter new scores for ID:" + id + "?",
                     "Enter New Scores");
    go(id);
    ASSERT_TRUE(J().AcceptScores.isEnabled());
    ASSERT_TRUE(J().Scores.cell(J().Scores.lastIndex(), GridCol::Total).isEmpty());
    EXPECT_FALSE(J().PrintNow.isEnabled()) << "the card opened for new scores could be printed";
    printers().print();
    QTest::mouseClick(&J().PrintNow, Qt::LeftButton);
    // Every score typed, not yet accepted: still no totals.
    setRaws({{"40", "40", "40"}, {"30", "30", "30"}, {"20", "20", "20"}});
    EXPECT_FALSE(J().PrintNow.isEnabled());
    dialogs().answer(QStringLiteral("There are no scores to print."));
    J().PrintNow_Action();
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    EXPECT_TRUE(printers().jobs.empty()) << "a receipt without totals was printed";
    EXPECT_TRUE(printers().dialogs.empty());

    // Accepted, the record is whole and prints with its totals.
    J().AcceptScores.push();
    EXPECT_TRUE(J().PrintNow.isEnabled());
    J().PrintNow.push();
    const PrintJob* job = printers().onlyJob();
    ASSERT_NE(job, nullptr);
    EXPECT_NE(job->find(J().Scores.cell(J().Scores.lastIndex(), GridCol::Total)), nullptr);
}

TEST_F(ReceiptTest, PrintCurrentRecordOfAPrimaryPrintsItsCombinedPageAlone)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    J().PrintEach.setValue(false);
    score(secondaries[0], {{"50", "50", "50"}});
    score(secondaries[1], {{"25", "10", "40"}});
    go(primary);
    ASSERT_TRUE(J().PrimaryDisplayed.value());
    printers().print();
    J().PrintNow.push();
    const PrintJob* job = printers().onlyJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->sheets, 1);
    EXPECT_NE(job->find("GRAND TOTAL:"), nullptr);
    EXPECT_EQ(job->texts().filter("JUDGE 1").size(), 0);
    // The category is the primary's own (the box's last row reads "GRAND TOTAL").
    EXPECT_TRUE(job->texts().contains(::Setup().categoryReference(0)));
    EXPECT_TRUE(J().PrintNow.isEnabled());
    EXPECT_EQ(mark(primary), QStringLiteral("p"));
    EXPECT_EQ(mark(secondaries[0]), QString());
}

TEST_F(ReceiptTest, PrintAllMissingReceiptsPrintsTheUnmarkedSchoolBySchool)
{
    dialogs().answer(QStringLiteral("All student receipts have already been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());

    // Three students of three schools, scored in reverse school order.
    const ListBox& roster = Students().StudentList;
    QStringList ids;
    for (int c = 1; c <= 7 && ids.size() < 3; ++c)
        for (int nth = 0; nth < 2 && ids.size() < 3; ++nth) {
            const QString id = plainId(c, nth);
            const QString school = roster.cell(rowWithId(roster, 0, id), StudentCol::School);
            bool seen = false;
            for (const QString& o : ids) seen |= roster.cell(rowWithId(roster, 0, o), StudentCol::School) == school;
            if (!seen) ids << id;
        }
    ASSERT_EQ(ids.size(), 3);
    std::sort(ids.begin(), ids.end(), [&](const QString& a, const QString& b) {
        return roster.cell(rowWithId(roster, 0, a), StudentCol::School) > roster.cell(rowWithId(roster, 0, b), StudentCol::School);
    });
    for (const QString& id : ids) scoreQuietly(id);
    Judged().MarkAllStudentsReceiptsPrinted.push();
    dialogs().answer(QStringLiteral("All student receipts have already been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_TRUE(printers().jobs.empty());

    // Two missing: asked, then printed by school; the marked one is passed over.
    for (const QString& id : {ids[0], ids[2]}) {
        const int r = rowWithId(Judged().JudgedList, 0, id);
        Judged().JudgedList.setCellTag(r, JudgedTag::PrintedMark, QString());
    }
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    printers().print();
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    ASSERT_EQ(printers().jobs.size(), 2u);
    EXPECT_TRUE(printers().jobs[0]->viaDialog);
    EXPECT_FALSE(printers().jobs[1]->viaDialog);
    EXPECT_TRUE(printers().jobs[0]->texts().contains(ids[2]));
    EXPECT_TRUE(printers().jobs[1]->texts().contains(ids[0]));
    for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p"));
    // The station is left empty and ready; the results are back in ranking order.
    EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
    EXPECT_EQ(J().Scores.rowCount(), 0);
    EXPECT_TRUE(J().ID.isEnabled());
    EXPECT_TRUE(J().Go.isEnabled());
    EXPECT_FALSE(J().ProgressBar1.isVisible());
    EXPECT_FALSE(J().PrinterSet);
    EXPECT_TRUE(J().isVisible());
    for (int r = 1; r < results().rowCount(); ++r)
        EXPECT_GE(results().cell(r - 1, ResultsCol::SortString), results().cell(r, ResultsCol::SortString));
}

// A window of its own that counts how often it is painted: whether the program lets the
// windows be painted while it works.
class PaintProbe : public QWidget {
public:
    PaintProbe()
    {
        resize(80, 40);
        show();
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST_F(ReceiptTest, AReceiptRunsBarMovesWithTheReceiptsAndTheWindowsArePainted)
{
    const QStringList ids = {plainId(1), plainId(2), plainId(3), plainId(4)};
    for (const QString& id : ids) scoreQuietly(id);
    const int missing = int(ids.size());

    // What the bar shows as each receipt begins, and whether a window that needed painting at
    // the first receipt was painted by the later ones.
    struct Sample {
        int maximum, value;
    };
    std::vector<Sample> samples;
    PaintProbe probe;
    ASSERT_TRUE(WaitUntil([&] { return probe.paints > 0; }, 60000));
    int paintsAtTheFirst = -1, paintsAtTheLast = -1;
    printers().whilePrinting = [&] {
        samples.push_back({J().ProgressBar1.maximum(), J().ProgressBar1.value()});
        if (samples.size() == 1) {
            probe.update();
            paintsAtTheFirst = probe.paints;
        }
        paintsAtTheLast = probe.paints;
    };
    Sample atTheEnd{-1, -1};
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("%1 Receipts have been printed.").arg(missing), QStringLiteral("OK"),
                     [&] { atTheEnd = {J().ProgressBar1.maximum(), J().ProgressBar1.value()}; });
    printers().print();
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    printers().whilePrinting = nullptr;

    ASSERT_EQ(int(samples.size()), missing);
    for (int k = 0; k < missing; ++k) {
        EXPECT_EQ(samples[size_t(k)].maximum, missing) << "receipt " << k + 1;
        EXPECT_EQ(samples[size_t(k)].value, k) << "receipt " << k + 1;
    }
    EXPECT_EQ(atTheEnd.maximum, missing);
    EXPECT_EQ(atTheEnd.value, missing);
    EXPECT_GT(paintsAtTheLast, paintsAtTheFirst) << "no window was painted while the receipts printed";
    EXPECT_FALSE(J().ProgressBar1.isVisible());
    // None of the students printed stays on the station, ready for the next ID.
    EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
    EXPECT_EQ(J().Scores.rowCount(), 0);
    EXPECT_TRUE(J().ID.text().isEmpty());

    // Print Receipts from Results, the selected rows: the bar counts those.
    samples.clear();
    results().setListIndex(-1);
    results().setSelected(0, true);
    results().setSelected(2, true);
    printers().whilePrinting = [&] { samples.push_back({J().ProgressBar1.maximum(), J().ProgressBar1.value()}); };
    dialogs().answer(QStringLiteral("Which student receipts would you like to print?"),
                     QStringLiteral("Print 2 Selected Students' Receipts"));
    dialogs().answer(QStringLiteral("Ready to print 2 student receipts?"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    printers().print();
    Results().PrintAll.push();
    EXPECT_TRUE(RunEnded());
    printers().whilePrinting = nullptr;
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].maximum, 2);
    EXPECT_EQ(samples[0].value, 0);
    EXPECT_EQ(samples[1].value, 1);
}

// A receipt's mark is a change like any other: the run asks for a backup as it marks, one write at
// a time, the marks set meanwhile in the next, so a crash part way leaves a backup that prints
// again at most the last few receipts. Looked at as each receipt begins (the run waits there), the
// backup on disk comes to hold a mark for every receipt printed before it; it held none until the
// run had ended, and Open Backup after a crash printed the whole run again.
TEST_F(ReceiptTest, AReceiptRunsMarksReachTheBackupWhileItGoesOn)
{
    QTemporaryDir pdfs;
    ASSERT_TRUE(pdfs.isValid());
    printers().toPdf(pdfs.path());
    const QStringList ids = {plainId(1), plainId(2), plainId(3), plainId(4)};
    for (const QString& id : ids) scoreQuietly(id);
    ASSERT_TRUE(PumpUntil([] { return !App().backupRunning(); }));
    const QString backup = AutoBackupPath(App().eventName(), Now().date());
    const auto markedInTheBackup = [&backup] {
        const EventRead read = ReadEventData(ReadFileBytes(backup).value_or(QByteArray()));
        if (!read.ok()) return QStringList{QStringLiteral("<no backup>")};
        QStringList marked;
        for (const DataRow& card : read.event.Judged.JudgedList.rows)
            if (card[JudgedTag::PrintedMark].tag == QStringLiteral("p")) marked << card[JudgedCol::ID].text;
        marked.sort();
        return marked;
    };
    ASSERT_EQ(markedInTheBackup(), QStringList());

    // For each receipt, the students printed before it, and whether the backup came to mark them.
    std::vector<QStringList> before;
    std::vector<bool> caughtUp;
    printers().whilePrinting = [&] {
        QStringList printed;
        for (size_t j = 0; j + 1 < printers().jobs.size(); ++j) printed << printers().jobs[j]->drawn[3].text;
        printed.sort();
        before.push_back(printed);
        // One wait is enough to tell: the later ones would wait as long for nothing.
        const bool waited = caughtUp.empty() || caughtUp.back();
        caughtUp.push_back(waited && PumpUntil([&] { return markedInTheBackup() == printed; }));
    };
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("4 Receipts have been printed."));
    printers().print();
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    printers().whilePrinting = nullptr;
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();

    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before.back().size(), 3);
    for (size_t k = 0; k < caughtUp.size(); ++k)
        EXPECT_TRUE(caughtUp[k]) << "receipt " << k + 1 << ": the backup never marked " << before[k].join(' ').toStdString();
    // And at the end, every one of them.
    QStringList all = ids;
    all.sort();
    EXPECT_TRUE(PumpUntil([&] { return markedInTheBackup() == all; }));
}

TEST_F(ReceiptTest, MissingReceiptsAskOnlyWhenSomeoneWouldPrint)
{
    // One student with two cards, one of them marked: his receipt is printed, so nothing is
    // missing (the question would otherwise come back for ever and print nothing).
    const QString id = plainId(1);
    scoreQuietly(id);
    const int r = rowWithId(Judged().JudgedList, 0, id);
    Judged().JudgedList.addRow({id, "1.00"});
    Judged().JudgedList.setCellTag(r, JudgedTag::PrintedMark, QStringLiteral("P"));
    dialogs().answer(QStringLiteral("All student receipts have already been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_TRUE(printers().jobs.empty());
}

TEST_F(ReceiptTest, MarkAndTestMatchTheWholeIdOnTheFirstRow)
{
    ListBox& judged = Judged().JudgedList;
    for (const char* id : {"1001", "2002", "1001", "3003*"}) judged.addRow({id});
    J().MarkAsPrinted("1001");
    EXPECT_EQ(tag(judged, 0, JudgedTag::PrintedMark), "p");
    EXPECT_EQ(tag(judged, 2, JudgedTag::PrintedMark), "");
    EXPECT_TRUE(J().HasThisIDAlreadyBeenPrinted("1001"));
    J().MarkAsPrinted("3003*");
    EXPECT_TRUE(J().HasThisIDAlreadyBeenPrinted("3003*"));
    EXPECT_FALSE(J().HasThisIDAlreadyBeenPrinted("3003"));
    dialogs().answer(QStringLiteral("ID#: 3003 not found."));
    J().MarkAsPrinted("3003");
    EXPECT_FALSE(J().HasThisIDAlreadyBeenPrinted("2002"));
    EXPECT_FALSE(J().HasThisIDAlreadyBeenPrinted("9999"));
}

TEST_F(ReceiptTest, PrintReceiptsFromResultsSelectedAllAndCancel)
{
    QStringList ids = {plainId(1), plainId(2), plainId(3)};
    for (const QString& id : ids) scoreQuietly(id);
    ListBox& list = results();
    list.setMultiSelect(true);
    J().hide();

    // Nothing selected: the first button carries 0 and leads to the no-selection message.
    dialogs().answer(QStringLiteral("print the 0 selected ones"), QStringLiteral("Print 0 Selected Students' Receipts"));
    dialogs().answer(QStringLiteral("You have selected no students to print"));
    J().PrintAllStudentReceipts();
    EXPECT_TRUE(RunEnded());
    dialogs().answer(QStringLiteral("print the 0 selected ones"), QStringLiteral("Cancel"));
    J().PrintAllStudentReceipts();
    EXPECT_TRUE(RunEnded());
    EXPECT_TRUE(printers().jobs.empty());
    EXPECT_FALSE(J().isVisible());

    // Two selected.
    const int a = rowWithId(list, ResultsCol::ID, ids[0]);
    const int c = rowWithId(list, ResultsCol::ID, ids[2]);
    list.setSelected(a, true);
    list.setSelected(c, true);
    dialogs().answer(QStringLiteral("print the 2 selected ones"), QStringLiteral("Print 2 Selected Students' Receipts"));
    dialogs().answer(QStringLiteral("Ready to print 2 student receipts? That's 2 sheets of paper."), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    printers().print();
    J().PrintAllStudentReceipts();
    EXPECT_TRUE(RunEnded());
    ASSERT_EQ(printers().jobs.size(), 2u);
    QStringList printed;
    for (const auto& job : printers().jobs) printed << job->drawn[3].text;  // the ID's value
    std::sort(printed.begin(), printed.end());
    QStringList want = {ids[0], ids[2]};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(printed, want);
    EXPECT_FALSE(J().isVisible());
    EXPECT_TRUE(J().PrinterSet);  // later receipts go to the batch's printer

    // All, answered No: nothing.
    dialogs().answer(QStringLiteral("Which student receipts"), QStringLiteral("Print All Students' Receipts"));
    dialogs().answer(QStringLiteral("Ready to print all 3 student receipts? That's 3 sheets of paper."), QStringLiteral("No"));
    J().PrintAllStudentReceipts();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(printers().jobs.size(), 2u);

    // All, with the printer failing on the second: the batch ends there.
    J().PrinterSet = false;
    dialogs().answer(QStringLiteral("Which student receipts"), QStringLiteral("Print All Students' Receipts"));
    dialogs().answer(QStringLiteral("Ready to print all 3 student receipts?"), QStringLiteral("Yes"));
    printers().print();
    printers().currentPrinterMissing = QStringLiteral("The printer went away.");
    dialogs().answer(QStringLiteral("The printer went away. The receipt of "));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    J().PrintAllStudentReceipts();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(printers().jobs.size(), 3u);
    EXPECT_EQ(printers().currentPrinterCalls, 2);
}

// The Results window stays the organiser's while its receipts print: a heading clicked sorts it,
// other rows are selected. The run prints each student it set out to print once, whatever row he
// stands in by then.
TEST_F(ReceiptTest, AReceiptRunPrintsWhomItBeganWithWhateverTheResultsDoMeanwhile)
{
    const QStringList ids = {plainId(1), plainId(2), plainId(3), plainId(4)};
    for (const QString& id : ids) scoreQuietly(id);
    ListBox& list = results();
    list.setMultiSelect(true);
    Results().show();
    QHeaderView* header = ListViewForTests(list)->horizontalHeader();
    const auto printedIds = [this] {
        QStringList printed;
        for (const auto& job : printers().jobs) printed << job->drawn[3].text;  // the ID's value
        std::sort(printed.begin(), printed.end());
        return printed;
    };
    const auto order = [&list] {
        QStringList ids;
        for (int r = 0; r < list.rowCount(); ++r) ids << list.cell(r, ResultsCol::ID);
        return ids;
    };
    // At the first receipt, a heading is clicked (each run the other way) and the selection moves.
    QStringList sortedMeanwhile;
    const auto meddle = [&] {
        printers().whilePrinting = [&] {
            if (printers().jobs.size() != 1) return;
            QTimer::singleShot(0, [&] {
                emit header->sectionClicked(ResultsCol::LastName);
                sortedMeanwhile = order();
                list.setListIndex(-1);
                for (int r = 0; r < list.rowCount(); ++r) list.setSelected(r, r % 2 == 1);
            });
        };
    };
    struct Run {
        const char* name;
        std::vector<int> selectedRows;  // none: every student
        int count;
    } runs[] = {{"all", {}, 4}, {"selected", {0, 1}, 2}, {"all again", {}, 4}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        printers().jobs.clear();
        list.setListIndex(-1);
        QStringList want;
        for (int r : run.selectedRows) {
            list.setSelected(r, true);
            want << list.cell(r, ResultsCol::ID);
        }
        if (run.selectedRows.empty()) want = ids;
        std::sort(want.begin(), want.end());
        const QStringList orderBefore = order();
        sortedMeanwhile.clear();
        const QString n = QString::number(run.count);
        if (run.selectedRows.empty()) {
            dialogs().answer(QStringLiteral("Which student receipts"), QStringLiteral("Print All Students' Receipts"));
            dialogs().answer(QStringLiteral("Ready to print all %1 student receipts?").arg(n), QStringLiteral("Yes"));
        } else {
            dialogs().answer(QStringLiteral("Which student receipts"),
                             QStringLiteral("Print %1 Selected Students' Receipts").arg(n));
            dialogs().answer(QStringLiteral("Ready to print %1 student receipts?").arg(n), QStringLiteral("Yes"));
        }
        dialogs().answer(QStringLiteral("%1 Receipts have been printed.").arg(n));
        // The first run's printer takes the later runs' receipts without the dialog.
        if (!J().PrinterSet) printers().print();
        meddle();
        Results().PrintAll.push();
        EXPECT_TRUE(RunEnded());
        printers().whilePrinting = nullptr;
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        EXPECT_EQ(printedIds(), want);
        // The heading did sort the list meanwhile.
        EXPECT_FALSE(sortedMeanwhile.isEmpty());
        EXPECT_NE(sortedMeanwhile, orderBefore);
    }
}

// One receipt is said as one, on the button and in the question, whether one row is selected
// or the results hold one student.
TEST_F(ReceiptTest, OneReceiptIsSaidInTheSingular)
{
    scoreQuietly(plainId(1));
    ListBox& list = results();
    list.setMultiSelect(true);
    J().hide();
    Results().show();
    list.setSelected(0, true);
    dialogs().answer(QStringLiteral("You may select to print the 1 selected one from the results screen"),
                     QStringLiteral("Print 1 Selected Student's Receipt"));
    dialogs().answer(QStringLiteral("Ready to print 1 student receipt? That's 1 sheet of paper. Use your printer"),
                     QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    printers().print();
    Results().PrintAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(printers().jobs.size(), 1u);

    dialogs().answer(QStringLiteral("Which student receipts"), QStringLiteral("Print All Students' Receipts"));
    dialogs().answer(QStringLiteral("Ready to print 1 student receipt? That's 1 sheet of paper."), QStringLiteral("No"));
    Results().PrintAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(printers().jobs.size(), 1u);
}

TEST_F(ReceiptTest, ACancelledDialogEndsTheBatch)
{
    for (const QString& id : {plainId(1), plainId(2), plainId(3)}) scoreQuietly(id);
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("0 Receipts have been printed."));
    printers().cancel();
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_TRUE(printers().jobs.empty());
    EXPECT_EQ(printers().dialogs.size(), 1u);
    for (int r = 0; r < Judged().JudgedList.rowCount(); ++r) EXPECT_EQ(tag(Judged().JudgedList, r, JudgedTag::PrintedMark), "");
}

TEST_F(ReceiptTest, ABatchPrintsEachStudentsOwnTotalsAndLinkedRows)
{
    // The first student has an adjustment stored; the second none.
    const QString first = plainId(1), second = plainId(2);
    scoreQuietly(first);
    scoreQuietly(second);
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    J().PrintEach.setValue(false);
    score(secondaries[0], {{"50", "50", "50"}});
    score(secondaries[1], {{"25", "10", "40"}});
    ListBox& judged = Judged().JudgedList;
    const int card = rowWithId(judged, 0, first);
    const int cols = judged.columnCount();
    judged.setCellTag(card, cols - JudgedTag::AdjustPointsFromEnd, QStringLiteral("5"));
    judged.setCellTag(card, cols - JudgedTag::AdjustCommentFromEnd, QStringLiteral("late"));
    judged.setCellTag(card, cols - JudgedTag::AdjustBeforeFromEnd, QStringLiteral("30.00"));

    results().setMultiSelect(true);
    for (const QString& id : {first, second, primary, secondaries[0]})
        results().setSelected(rowWithId(results(), ResultsCol::ID, id), true);
    dialogs().answer(QStringLiteral("print the 4 selected ones"), QStringLiteral("Print 4 Selected Students' Receipts"));
    dialogs().answer(QStringLiteral("Ready to print 4 student receipts?"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("4 Receipts have been printed."));
    printers().print();
    // As each page prints, the station shows the student it is for and nothing of the one before
    // him: his number in the ID box, and for a linked primary (his combined totals) no scores
    // and no drop marks; a student's drop marks stand over the judges his own totals leave out.
    std::vector<QString> shown;
    printers().whilePrinting = [&] {
        const QString id = J().ScoreStudent.rowCount() > 0 ? J().ScoreStudent.cell(0, ScoreStudentCol::ID) : QString();
        shown.push_back(id);
        EXPECT_EQ(J().ID.text(), id);
        const int grid = J().Scores.rowCount();
        if (J().PrimaryDisplayed.value()) EXPECT_EQ(grid, 0) << id.toStdString();
        for (int j = 1; j <= kMaxJudges; ++j) {
            if (!J().isDropped(j)) continue;
            ASSERT_GT(grid, 1) << id.toStdString();
            EXPECT_LE(j, J().JudgeCount) << id.toStdString();
            // A dropped judge counts in no line total.
            double others = 0;
            for (int k = 1; k <= J().JudgeCount; ++k)
                if (!J().isDropped(k)) others += J().Scores.cell(0, GridCol::weighted(k)).toDouble();
            EXPECT_DOUBLE_EQ(J().Scores.cell(0, GridCol::Total).toDouble(), others) << id.toStdString();
        }
    };
    J().PrintAllStudentReceipts();
    EXPECT_TRUE(RunEnded());
    printers().whilePrinting = nullptr;
    EXPECT_EQ(shown.size(), 4u);
    ASSERT_EQ(printers().jobs.size(), 4u);
    const auto jobOf = [&](const QString& id) -> const PrintJob* {
        for (const auto& j : printers().jobs)
            if (j->texts().contains(id)) return j.get();
        return nullptr;
    };
    const PrintJob* a = jobOf(first);
    const PrintJob* b = jobOf(second);
    const PrintJob* p = jobOf(primary);
    ASSERT_TRUE(a && b && p);
    EXPECT_TRUE(a->texts().filter("Score increased 5.00 points. (late) Original: 30.00").size() == 1) << a->texts().join("|").toStdString();
    EXPECT_EQ(b->texts().filter("Score increased").size(), 0);
    EXPECT_TRUE(b->texts().contains("Scores do not necessarily reflect chair or rank positions."));
    EXPECT_TRUE(b->texts().contains("30.00"));
    // The primary's row gives its combined page alone.
    EXPECT_EQ(p->sheets, 1);
    EXPECT_NE(p->find("GRAND TOTAL:"), nullptr);
    EXPECT_EQ(p->texts().filter("JUDGE 1").size(), 0);
    EXPECT_TRUE(J().AdjustmentMsg.text().isEmpty());
}

TEST_F(ReceiptTest, ReceiptsComeOutAsPdfPages)
{
    const QString folder = QDir(home()).filePath("receipts");
    QDir().mkpath(folder);
    printers().toPdf(folder);
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    J().PrintEach.setValue(true);
    printers().print();
    score(secondaries[0], {{"50", "50", "50"}});
    score(secondaries[1], {{"25", "10", "40"}});
    ASSERT_EQ(printers().jobs.size(), 2u);
    const QString single = printers().jobs[0]->pdfPath;
    const QString combined = printers().jobs[1]->pdfPath;
    EXPECT_EQ(PdfPageCount(single), 1);
    EXPECT_EQ(PdfPageCount(combined), 2);
    const std::vector<QStringList> pages = PdfPageLines(single);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].join("\n").contains("Maximum Possible Points Per Judge"));
    EXPECT_TRUE(pages[0].join("\n").contains("Total Possible:"));
    const std::vector<QStringList> both = PdfPageLines(combined);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(both[1].join("\n").contains("GRAND TOTAL:"));
    EXPECT_TRUE(both[1].join("\n").contains("73.50"));
    // Labels end where values begin, in the real font as in the recording.
    const std::vector<PdfWord> words = PdfWords(single);
    const std::vector<PdfWord> idLine = PdfLineStarting(words, "ID:");
    ASSERT_EQ(idLine.size(), 2u);
    EXPECT_NEAR(idLine[0].xMax, 18 + 288, 1.0);
    EXPECT_NEAR(idLine[1].xMin, 18 + 293, 1.0);
    EXPECT_EQ(idLine[1].text, secondaries[0]);
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    QDir().mkpath(shots);
    EXPECT_FALSE(PdfPageImage(single, 1, 72, shots + "/receipt.png").isNull());
    EXPECT_FALSE(PdfPageImage(combined, 2, 72, shots + "/receipt-combined.png").isNull());
}

TEST_F(ReceiptTest, AReceiptTheDiskCannotHoldWholeIsNotPrintedAndLeavesNoFile)
{
    const QString folder = QDir(home()).filePath("full disk");
    QDir().mkpath(folder);
    printers().toPdf(folder);
    const QString id = plainId(1);
    scoreQuietly(id);
    // Whole, the receipt takes this many bytes.
    printers().print();
    J().PrintNow.push();
    ASSERT_EQ(mark(id), QStringLiteral("p"));
    const qint64 whole = QFileInfo(printers().jobs.back()->pdfPath).size();
    ASSERT_GT(whole, 4096);
    QFile::remove(printers().jobs.back()->pdfPath);
    Judged().JudgedList.setCellTag(rowWithId(Judged().JudgedList, JudgedCol::ID, id), JudgedTag::PrintedMark, QString());

    // No room at all, a little, and all but its last byte: a cut PDF opens in no reader.
    for (const qint64 limit : {qint64(0), qint64(4096), whole - 1}) {
        SCOPED_TRACE(limit);
        dialogs().answer(QStringLiteral(" has not been printed."));
        printers().print();
        // The limit is the receipt's alone: the backups the marks asked for are written first.
        ASSERT_TRUE(PumpUntil(backedUp));
        {
            const FileSizeLimit full{rlim_t(limit)};
            ASSERT_TRUE(full.ok());
            J().PrintNow.push();
        }
        ASSERT_FALSE(printers().jobs.empty());
        const QString file = printers().jobs.back()->pdfPath;
        ASSERT_FALSE(dialogs().messages.isEmpty());
        const QString said = dialogs().messages.last();
        const QString start = QStringLiteral("Could not write the file \"%1\": ").arg(QDir::toNativeSeparators(file));
        EXPECT_EQ(said, start + QStringLiteral("File too large. ") + notPrinted(id))
            << "the file, the system's reason and what was not printed";
        EXPECT_EQ(mark(id), QString());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no cut file is left";
    }
    // With room again the same receipt prints whole, and only then is it marked.
    printers().print();
    J().PrintNow.push();
    EXPECT_EQ(mark(id), QStringLiteral("p"));
    ASSERT_FALSE(printers().jobs.empty());
    EXPECT_EQ(PdfPageCount(printers().jobs.back()->pdfPath), 1);
}

// The receipt's file took its name, and then the disk did not confirm that it keeps it: the file
// holds the receipt, so it is printed and marked (Print Missing Receipts does not print it again),
// and the disk's word is said, not that the receipt was not printed.
TEST_F(ReceiptTest, AReceiptFileTheDiskDoesNotConfirmIsPrintedAndSaidSo)
{
    const QString folder = QDir(home()).filePath("unsure disk");
    QDir().mkpath(folder);
    printers().toPdf(folder);
    const QString id = plainId(1);
    scoreQuietly(id);
    printers().print();
    SetFolderSyncAfterRenameForTests([&](const QString& synced) { return synced == folder ? EIO : 0; });
    const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
    dialogs().answer(QStringLiteral("now holds what was just written, but the disk did not confirm"));
    J().PrintNow.push();
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
    ASSERT_FALSE(printers().jobs.empty());
    const QString file = printers().jobs.back()->pdfPath;
    EXPECT_EQ(dialogs().messages.last(),
              QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not confirm that it "
                             "keeps it (%2): it may be lost if the computer stops or the disk is taken out before the "
                             "system has written it. Save again, or save a copy on another disk.")
                  .arg(QDir::toNativeSeparators(file), qt_error_string(EIO)));
    EXPECT_EQ(PdfPageCount(file), 1);
    EXPECT_EQ(mark(id), QStringLiteral("p"));
}

// A disk that is full fails every backup a receipt run asks for (one a mark): it is said once,
// not in a box for each backup piled under the run's end; and said again once a backup had
// room in between.
TEST_F(ReceiptTest, ADiskFullDuringAReceiptRunIsSaidOnce)
{
    QStringList ids;
    for (int c = 1; c <= 6; ++c) ids << plainId(c);
    for (const QString& id : ids) scoreQuietly(id);
    ASSERT_TRUE(App().AutoSave);
    ASSERT_TRUE(PumpUntil(backedUp));
    const QString tooLarge = QStringLiteral("File too large");
    const auto said = [&] { return int(dialogs().messages.filter(tooLarge).size()); };
    {
        const FileSizeLimit full{4096};
        ASSERT_TRUE(full.ok());
        dialogs().answer(tooLarge);
        J().RunBackupThread();
        ASSERT_TRUE(PumpUntil([&] { return backedUp() && dialogs().pending() == 0; }));
        ASSERT_EQ(said(), 1);

        printers().print();
        dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
        dialogs().answer(QStringLiteral("6 Receipts have been printed."));
        J().PrintMissingReceipts.push();
        ASSERT_TRUE(RunEnded());
        ASSERT_TRUE(PumpUntil(backedUp));
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        EXPECT_EQ(said(), 1) << dialogs().messages.join('\n').toStdString();
    }
    // Room again, then full again: said again.
    J().RunBackupThread();
    ASSERT_TRUE(PumpUntil(backedUp));
    const FileSizeLimit full{4096};
    dialogs().answer(tooLarge);
    J().RunBackupThread();
    ASSERT_TRUE(PumpUntil([&] { return backedUp() && dialogs().pending() == 0; }));
    EXPECT_EQ(said(), 2);
}

TEST_F(ReceiptTest, MissingReceiptsCountWhatPrintedAndNameWhatCouldNot)
{
    const QString a = plainId(1), b = plainId(2), c = plainId(3);
    for (const QString& id : {a, b, c}) scoreQuietly(id);
    const ListBox& roster = Students().StudentList;
    const auto nameOf = [&](const QString& id) {
        const int r = rowWithId(roster, StudentCol::ID, id);
        return roster.cell(r, StudentCol::FirstName) + " " + roster.cell(r, StudentCol::LastName);
    };
    const QString bName = nameOf(b), cName = nameOf(c);
    const QString cCategory = roster.cell(rowWithId(roster, StudentCol::ID, c), StudentCol::Category);
    // After judging, b leaves the roster and c's category loses its judges.
    Students().StudentList.removeRow(rowWithId(roster, StudentCol::ID, b));
    setCategory(3, 0, false);

    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    printers().print();
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(printers().jobs.size(), 1u);
    EXPECT_EQ(mark(a), QStringLiteral("p"));
    EXPECT_EQ(mark(b), QString());
    EXPECT_EQ(mark(c), QString());
    const QString said = dialogs().messages.last();
    const QStringList lines = said.split(kEol);
    ASSERT_GE(lines.size(), 4) << said.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("1 Receipt has been printed."));
    EXPECT_EQ(lines[2], QStringLiteral("Not printed:"));
    EXPECT_TRUE(lines.contains(QStringLiteral("%1 %2: the student is no longer in the roster.").arg(b, bName)))
        << said.toStdString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("%1 %2: Category %3 must have 1 to 5 judges. Please check View/Setup/Categories.").arg(c, cName, cCategory)))
        << said.toStdString();
}

// A results row is printed, and named when it cannot be, by its own whole ID: an ID typed by
// hand that begins as another's ("10011" after "1001") is never taken for that student.
TEST_F(ReceiptTest, AnIdThatBeginsAsAnothersIsNotHis)
{
    const QString a = plainId(1);
    scoreQuietly(a);
    ListBox& roster = Students().StudentList;
    const int s = rowWithId(roster, StudentCol::ID, plainId(2));
    const QString longer = a + QStringLiteral("1");
    roster.setCell(s, StudentCol::ID, longer);
    const QString name = roster.cell(s, StudentCol::FirstName) + " " + roster.cell(s, StudentCol::LastName);
    // His results row came without a card (a card taken out of the judged list by hand).
    results().addRow({QString(), roster.cell(s, StudentCol::Category), longer, roster.cell(s, StudentCol::FirstName),
                      roster.cell(s, StudentCol::LastName)});

    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    printers().print();
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0);
    ASSERT_EQ(printers().jobs.size(), 1u);
    EXPECT_EQ(printers().jobs[0]->drawn[3].text, a);
    EXPECT_TRUE(dialogs().messages.last().split(kEol).contains(
        QStringLiteral("%1 %2: no judged card was found for this ID.").arg(longer, name)))
        << dialogs().messages.last().toStdString();
}

TEST_F(ReceiptSchedulerTest, ReceiptsAQueueRefusesStayMissingAndPrintLater)
{
    const QString a = plainId(1), b = plainId(2), c = plainId(3);
    // A printer chosen earlier: each receipt goes to the current printer, the default queue.
    J().PrinterSet = true;
    J().PrintEach.setValue(true);

    cups.reject(QStringLiteral("Out of paper"));
    dialogs().answer(QStringLiteral("The printer AuditionPDF is not accepting jobs: Out of paper. The receipt of "));
    scoreThree(a);
    EXPECT_EQ(mark(a), QString());

    cups.accept();
    cups.pause();
    // The first receipt into the paused queue says so, and whose it is; the next is counted
    // below the scores. After the refusal the first of them asks for the printer again.
    dialogs().answer(kPausedNote);
    int shown = 0;
    AnswerNextPrintDialog(true, &shown);
    scoreThree(b);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(dialogs().messages.last().split(kEol).last().startsWith(b + QLatin1Char(' ')))
        << "ends naming b: " << dialogs().messages.last().toStdString();
    scoreThree(c);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(2));
    EXPECT_EQ(mark(b), QStringLiteral("p")) << "taken by the queue";
    EXPECT_EQ(mark(c), QStringLiteral("p"));
    EXPECT_EQ(cups.jobs(QStringLiteral("not-completed")).size(), 2);

    // Running again, the queue prints what it held, and the refused receipt is still missing.
    cups.resume();
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(mark(a), QStringLiteral("p"));
    ASSERT_TRUE(cups.waitUntilDone());
    EXPECT_EQ(cups.jobs(QStringLiteral("completed")).size(), 3);
    EXPECT_TRUE(PdfFirstPageLines(cups.deviceFile()).join(QLatin1Char(' ')).contains(a)) << "the last job is a's receipt";
}

TEST_F(ReceiptSchedulerTest, APausedQueueIsSaidOnceForARunOfReceipts)
{
    const QString a = plainId(1), b = plainId(2), c = plainId(3);
    for (const QString& id : {a, b, c}) scoreQuietly(id);
    J().PrinterSet = true;
    cups.pause();
    const QString paused = QStringLiteral("The printer AuditionPDF is paused: the pages wait in its queue until it is resumed.");

    // Print Receipts from Results, all three: one word for the run, not one a receipt.
    dialogs().answer(QStringLiteral("Which student receipts would you like to print?"), QStringLiteral("Print All Students' Receipts"));
    dialogs().answer(QStringLiteral("Ready to print all 3 student receipts?"), QStringLiteral("Yes"));
    dialogs().answer(paused);
    dialogs().answer(QStringLiteral("3 Receipts have been printed."));
    Results().PrintAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(cups.jobs(QStringLiteral("not-completed")).size(), 3);

    // The receipt queue file's run, the same; and the next run says it again.
    QFile f(ReceiptQueuePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((a + "\n" + b + "\n").toUtf8());
    f.close();
    dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files."));
    dialogs().answer(paused);
    dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    Judged().show();
    App().dispatchCommand(QStringLiteral("FilePrint"));
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(cups.jobs(QStringLiteral("not-completed")).size(), 5);
}

// Students posted one after another at the station into a paused queue: the organiser is told
// once, with whose receipt waits, and the station goes on, counting below the scores the
// receipts that wait; the count goes once they have printed, and a queue paused again is said
// again.
TEST_F(ReceiptSchedulerTest, APausedQueueIsSaidOnceAtTheStationWhileItStaysPaused)
{
    QStringList ids;
    for (int c = 1; c <= 6; ++c) ids << plainId(c);
    J().PrintEach.setValue(true);
    cups.pause();

    AnswerNextPrintDialog(true);
    dialogs().answer(kPausedNote);
    scoreThree(ids[0]);
    ASSERT_EQ(dialogs().pending(), 0);
    EXPECT_TRUE(dialogs().messages.last().split(kEol).last().startsWith(ids[0] + QLatin1Char(' ')))
        << "ends naming the student: " << dialogs().messages.last().toStdString();
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(1));
    const qsizetype boxes = dialogs().messages.size();
    for (int i = 1; i < 5; ++i) {
        scoreThree(ids[i]);
        EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(i + 1));
    }
    EXPECT_EQ(dialogs().messages.size(), boxes) << "no box after the first: " << dialogs().messages.last().toStdString();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mark(ids[i]), QStringLiteral("p")) << "taken by the queue";
    EXPECT_EQ(cups.jobs(QStringLiteral("not-completed")).size(), 5);
    // The next student looked up keeps the count in view.
    go(ids[5]);
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(5));
    EXPECT_EQ(J().AdjustmentMsg.text(), QString()) << "the line is no adjustment note of his";
    J().AbortScoring.push();

    // Resumed, the queue prints them, and the line goes once that is known.
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(J().AdjustmentMsg.shownText(), QString());

    // Paused again: said again.
    cups.pause();
    dialogs().answer(kPausedNote);
    scoreThree(ids[5]);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(1));
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return J().AdjustmentMsg.shownText().isEmpty(); }));
}

// The count below the scores is of what waits in the paused queue, job by job: a student printed
// twice whose reprint is cancelled there still has his first receipt waiting; and a run of the
// missing receipts into the same queue is counted with the station's (said once, by the run).
TEST_F(ReceiptSchedulerTest, ThePausedCountFollowsEveryReceiptJobWaitingInTheQueue)
{
    const QString a = plainId(1), b = plainId(2), c = plainId(3), d = plainId(4);
    scoreQuietly(c);
    scoreQuietly(d);
    J().PrintEach.setValue(true);
    cups.pause();
    AnswerNextPrintDialog(true);
    dialogs().answer(kPausedNote);
    scoreThree(a);
    ASSERT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(1));

    // a again, from Print Current Record (which asks for the printer): still one student.
    AnswerNextPrintDialog(true);
    J().PrintNow.push();
    ASSERT_TRUE(PumpUntil([&] { return !J().sendingReceipts() && cups.jobNumbers(QStringLiteral("not-completed")).size() == 2; }));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(1, 2));
    // The reprint cancelled in the queue: said, and a's first receipt still counts as waiting.
    const QList<int> held = cups.jobNumbers(QStringLiteral("not-completed"));
    dialogs().answer(QStringLiteral("printed again"));
    ASSERT_TRUE(cups.cancelJob(*std::max_element(held.begin(), held.end())));
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
    ASSERT_EQ(cups.jobs(QStringLiteral("not-completed")).size(), 1);
    EXPECT_EQ(mark(a), QStringLiteral("p"));
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(1)) << "a's first receipt still waits";

    // b at the station (no box: one waits already; the printer is asked for again after Print
    // Current Record), then the run prints c and d into it.
    AnswerNextPrintDialog(true);
    scoreThree(b);
    EXPECT_EQ(dialogs().pending(), 0);
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(kPausedNote);
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_EQ(cups.jobs(QStringLiteral("not-completed")).size(), 4);
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(4));

    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(J().AdjustmentMsg.shownText(), QString());
    for (const QString& id : {a, b, c, d}) EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
}

// A linked student's receipts (his first category's, then his second's with his combined totals)
// waiting in a paused queue are one student's; the next student is a second.
TEST_F(ReceiptSchedulerTest, ALinkedStudentsReceiptsWaitingInAPausedQueueCountAsOneStudent)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    J().PrinterSet = true;
    J().PrintEach.setValue(true);
    cups.pause();
    dialogs().answer(kPausedNote);
    score(secondaries[0], {{"50", "50", "50"}});
    ASSERT_TRUE(PumpUntil([this] { return !J().sendingReceipts(); }));
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(1));
    score(secondaries[1], {{"25", "10", "40"}});
    ASSERT_TRUE(PumpUntil([this] { return !J().sendingReceipts(); }));
    ASSERT_EQ(cups.jobs(QStringLiteral("not-completed")).size(), 2);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(1, 2));
    scoreThree(plainId(1));
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(2));
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return J().AdjustmentMsg.shownText().isEmpty(); }));
}

// A run waiting for a full queue says so below the scores, with how to stop it, whoever is on
// the station: a student with an adjusted score included.
TEST_F(ReceiptFullQueueTest, AFullQueuesWaitIsSaidOverAnAdjustedStudentsNote)
{
    QStringList ids;
    for (int c = 1; c <= 3; ++c) ids << plainId(c);
    for (const QString& id : ids) scoreQuietly(id);
    // Every student has two cards (a receipt of two pages) and an adjusted score.
    ListBox& cards = judged();
    for (const QString& id : ids) secondCard(id);
    const int cols = cards.columnCount();
    for (int r = 0; r < cards.rowCount(); ++r) {
        cards.setCellTag(r, cols - JudgedTag::AdjustPointsFromEnd, QStringLiteral("5"));
        cards.setCellTag(r, cols - JudgedTag::AdjustCommentFromEnd, QStringLiteral("late"));
        cards.setCellTag(r, cols - JudgedTag::AdjustBeforeFromEnd, QStringLiteral("30.00"));
    }
    J().PrinterSet = true;
    const QString waiting = FullQueueWaitText(QStringLiteral("AuditionPDF"));
    ASSERT_TRUE(cups.holdDevice());
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("3 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    // The queue holds three pages and refuses the fourth: the run waits, an adjusted student on
    // the station.
    ASSERT_TRUE(PumpUntil([&] { return J().AdjustmentMsg.shownText() == waiting; }))
        << "shown instead: " << J().AdjustmentMsg.shownText().toStdString();
    EXPECT_TRUE(J().AdjustmentMsg.text().startsWith(QStringLiteral("Score increased"))) << "his note stays his";
    ASSERT_TRUE(cups.letDeviceGo());
    ASSERT_TRUE(RunEnded());
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
}

// A print system that stops answering (its scheduler held, as one that has hung) is said below
// the scores for as long as it does not answer: looking up the next student, posting his scores
// and a run of receipts leave the line, and no receipt ever prints it as its note. Once it
// answers again, the line goes.
TEST_F(ReceiptSchedulerTest, ASilentPrintSystemIsSaidOnTheStationUntilItAnswersAndNeverOnAReceipt)
{
    const QString a = plainId(1), b = plainId(2);
    // a's receipt waits in a paused queue, and is followed.
    cups.pause();
    J().PrintEach.setValue(true);
    AnswerNextPrintDialog(true);
    dialogs().answer(kPausedNote);
    scoreThree(a);
    ASSERT_TRUE(J().followingReceiptJobs());

    const PrintAnswerLimitWhileHere limit(3000);
    ASSERT_TRUE(cups.freeze());
    auto thaw = qScopeGuard([&] { cups.thaw(); });
    const QString notAnswering = QStringLiteral("The print system does not answer");
    const auto said = [&] { return J().AdjustmentMsg.shownText().startsWith(notAnswering); };
    ASSERT_TRUE(PumpUntil(said));

    // a's receipt again, to a PDF file: its foot is the receipt's own.
    const QString again = QDir(home()).filePath(QStringLiteral("again.pdf"));
    AnswerNextPrintDialogToFile(again);
    J().PrintNow.push();
    ASSERT_TRUE(PumpUntil([&] { return QFileInfo::exists(again) && !J().sendingReceipts(); }));
    const QString foot = PdfFirstPageLines(again).join(QLatin1Char(' '));
    EXPECT_TRUE(foot.contains(QStringLiteral("Scores do not necessarily reflect chair or rank positions."))) << foot.toStdString();
    EXPECT_FALSE(foot.contains(notAnswering)) << foot.toStdString();
    EXPECT_TRUE(said());

    // The next student looked up and posted.
    J().PrintEach.setValue(false);
    go(b);
    EXPECT_TRUE(said()) << J().AdjustmentMsg.shownText().toStdString();
    setRaws({{"40", "40", "40"}, {"30", "30", "30"}, {"20", "20", "20"}});
    J().AcceptScores.push();
    EXPECT_TRUE(said()) << J().AdjustmentMsg.shownText().toStdString();

    // A run of receipts, to a PDF file, from start to end.
    const QString run = QDir(home()).filePath(QStringLiteral("run.pdf"));
    AnswerNextPrintDialogToFile(run);
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_TRUE(PdfFirstPageLines(run).join(QLatin1Char(' ')).contains(b));
    EXPECT_TRUE(said()) << J().AdjustmentMsg.shownText().toStdString();

    // Let go: it answers, and the line gives way to a's receipt still waiting in the paused
    // queue, until that has printed.
    thaw.dismiss();
    ASSERT_TRUE(cups.thaw());
    ASSERT_TRUE(PumpUntil([&] { return !said(); }));
    EXPECT_EQ(J().AdjustmentMsg.shownText(), pausedWaitingLine(1));
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(J().AdjustmentMsg.shownText(), QString());
    EXPECT_EQ(mark(a), QStringLiteral("p"));
}

// A paused queue holds only so many jobs: the receipt it refuses is said as such, the run stops
// there, and once the queue is resumed the receipts still missing print.
TEST_F(ReceiptTest, APausedQueueThatHoldsNoMoreStopsTheRunAndTheRestPrintAfter)
{
    CupsScheduler cups;
    cups.limitJobs(2);
    QString why;
    if (!cups.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
    const SystemPrintersWhileHere system;
    const QStringList ids = {plainId(1), plainId(2), plainId(3)};
    for (const QString& id : ids) scoreQuietly(id);
    J().PrinterSet = true;
    cups.pause();

    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("The printer AuditionPDF is paused: the pages wait in its queue until it is resumed."));
    dialogs().answer(QStringLiteral("The printer AuditionPDF is paused and refused the job: "));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0);
    const QStringList said = dialogs().messages;
    ASSERT_GE(said.size(), 2);
    EXPECT_TRUE(said[said.size() - 2].contains(
        QStringLiteral("A paused printer holds only so many jobs: resume it, and once its pages have come out, print "
                       "again what was not printed. The receipt of ")))
        << said[said.size() - 2].toStdString();
    EXPECT_TRUE(said.last().contains(QStringLiteral("The printing was stopped before the last receipt."))) << said.last().toStdString();
    QStringList missing;
    for (const QString& id : ids)
        if (mark(id).isEmpty()) missing << id;
    EXPECT_EQ(missing.size(), 1);
    EXPECT_EQ(cups.jobs(QStringLiteral("not-completed")).size(), 2);

    // Resumed, the queue prints what it held, and the next run prints the receipt it refused.
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());
    int shown = 0;
    AnswerNextPrintDialog(true, &shown);
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0);
    for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p"));
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_FALSE(missing.isEmpty());
    EXPECT_TRUE(PdfFirstPageLines(cups.deviceFile()).join(QLatin1Char(' ')).contains(missing[0])) << "the last job is the refused receipt";
}

TEST_F(ReceiptSchedulerTest, PrintWhenScoredAsksForAnotherPrinterOnceItsPrinterIsGone)
{
    const QString a = plainId(1), b = plainId(2), c = plainId(3), d = plainId(4);
    J().PrintEach.setValue(true);
    int dialogsShown = 0;

    // The first receipt asks for the printer; then the queue goes away.
    AnswerNextPrintDialog(true, &dialogsShown);
    scoreThree(a);
    ASSERT_EQ(mark(a), QStringLiteral("p"));
    // Printed, and known as printed, before the queue goes: it stays printed.
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    ASSERT_TRUE(cups.removeQueue());
    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" is no longer available. The receipt of "));
    scoreThree(b);
    EXPECT_EQ(dialogsShown, 1);

    // The next receipt asks again: cancelled, it stays missing and nothing is said.
    AnswerNextPrintDialog(false, &dialogsShown);
    scoreThree(c);
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(mark(c), QString());

    // Another printer chosen (the queue set up again), and the receipts go to it.
    ASSERT_TRUE(cups.addQueue());
    AnswerNextPrintDialog(true, &dialogsShown);
    scoreThree(d);
    EXPECT_EQ(dialogsShown, 3);
    EXPECT_EQ(mark(d), QStringLiteral("p"));
    J().PrintEach.setValue(false);
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogsShown, 3) << "the run goes to the printer chosen last";
    EXPECT_EQ(mark(b), QStringLiteral("p"));
    EXPECT_EQ(mark(c), QStringLiteral("p"));
    EXPECT_EQ(dialogs().pending(), 0);
}

// Escape in an open list of a Print when Scored receipt's dialog (the printer's opened with
// Alt+Down, the paper's with a click) closes that list and nothing more: the dialog stays up,
// Return with the lists closed prints the receipt, and the student counts as printed, never
// posted with his receipt left missing and nothing said.
TEST_F(ReceiptSchedulerTest, EscapeInAnOpenListOfAReceiptsDialogOnlyClosesTheList)
{
    const QString id = plainId(1);
    J().PrintEach.setValue(true);
    QStringList stepsWrong;
    bool answered = false;
    DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
        if (dialog.asking()) return false;
        for (const auto& [list, how] : {std::pair<PopupMenu*, ListOpening>{&dialog.Printer, ListOpening::AltDown},
                                        std::pair<PopupMenu*, ListOpening>{&dialog.Paper, ListOpening::Click}}) {
            if (const QString wrong = EscapeInPrintDialogList(dialog, *list, how); !wrong.isEmpty()) stepsWrong << wrong;
            if (!dialog.isVisible()) return true;
        }
        dialog.Orientation.setFocus();
        QTest::keyClick(dialog.window()->windowHandle(), Qt::Key_Return);
        answered = true;
        return true;
    });
    scoreThree(id);
    EXPECT_TRUE(stepsWrong.isEmpty()) << stepsWrong.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(answered) << "the dialog was gone before Return";
    ASSERT_GE(rowWithId(Judged().JudgedList, JudgedCol::ID, id), 0) << "the student was not posted";
    EXPECT_EQ(mark(id), QStringLiteral("p")) << "his receipt was left missing";
    ASSERT_TRUE(cups.waitUntilDone());
    EXPECT_EQ(cups.jobs(QStringLiteral("completed")).size(), 1);
    EXPECT_EQ(dialogs().pending(), 0);
}

// A paused printer removed during a run takes the receipts it held with it (the print system
// drops them with the queue): none of them is counted or marked as printed, the closing message
// names whose they were, and Print All Missing Receipts prints them once there is a printer again.
TEST_F(ReceiptSchedulerTest, ReceiptsLostWithARemovedQueueAreNotCountedAsPrinted)
{
    const QStringList ids = {plainId(1), plainId(2), plainId(3)};
    for (const QString& id : ids) scoreQuietly(id);
    cups.pause();
    AnswerNextPrintDialog(true);

    // The queue is removed while the run says it is paused: its first receipt is in it.
    bool removed = false;
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("The printer AuditionPDF is paused: the pages wait in its queue until it is resumed."),
                     QStringLiteral("OK"), [&] { removed = cups.removeQueue(); });
    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" is no longer available. The receipt of "));
    dialogs().answer(QStringLiteral("0 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    ASSERT_TRUE(removed);
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    const QString closing = dialogs().messages.last();
    EXPECT_TRUE(closing.contains(QStringLiteral("The printer \"AuditionPDF\" was removed before it had printed these "
                                                "receipts. They may be lost, and count as not printed again")))
        << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral("The printing was stopped before the last receipt."))) << closing.toStdString();
    int named = 0;
    for (const QString& id : ids) named += closing.contains(id) ? 1 : 0;
    EXPECT_EQ(named, 1) << "the one receipt the queue held: " << closing.toStdString();
    for (const QString& id : ids) EXPECT_EQ(mark(id), QString()) << id.toStdString();

    // A printer there again: every receipt is still missing, and prints.
    ASSERT_TRUE(cups.addQueue());
    int shown = 0;
    AnswerNextPrintDialog(true, &shown);
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("3 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
    ASSERT_TRUE(cups.waitUntilDone());
    EXPECT_EQ(cups.jobs(QStringLiteral("completed")).size(), 3);
}

// A receipt counts as printed only while its job may still print or once the print system says
// it printed. Jobs cancelled in the queue, or gone with a printer set up again under the same
// name, take their marks back as soon as the program learns it, with no other receipt printed
// and without a receipt finding the printer gone; the organiser is told whose receipts to print
// again, the backup keeps them missing, and Print All Missing Receipts prints them.
TEST_F(ReceiptSchedulerTest, ReceiptsTheQueueDropsLoseTheirMarksAsSoonAsThatIsLearnt)
{
    ASSERT_TRUE(App().AutoSave);
    const QString a = plainId(1), b = plainId(2), c = plainId(3), d = plainId(4), e = plainId(5), f = plainId(6);
    const QString paused = QStringLiteral("The printer AuditionPDF is paused: the pages wait in its queue until it is resumed.");
    const QString printAgain = QStringLiteral("count as not printed again: Print All Missing Receipts prints them.");
    // The last message names exactly these of the six.
    const auto namesExactly = [&](const QStringList& ids) {
        const QString said = dialogs().messages.last();
        for (const QString& id : {a, b, c, d, e, f})
            EXPECT_EQ(said.contains(id), ids.contains(id)) << id.toStdString() << " in: " << said.toStdString();
    };
    J().PrintEach.setValue(true);

    // a's receipt comes out, and the program learns that it has.
    AnswerNextPrintDialog(true);
    scoreThree(a);
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));

    // b's and c's wait in the paused queue (said once); a backup has them printed.
    cups.pause();
    dialogs().answer(paused);
    scoreThree(b);
    scoreThree(c);
    ASSERT_EQ(mark(b), QStringLiteral("p"));
    ASSERT_EQ(mark(c), QStringLiteral("p"));
    ASSERT_TRUE(App().waitForBackup(60000));
    J().RunBackupThread();
    ASSERT_TRUE(App().waitForBackup(60000));
    ASSERT_EQ(backedUpMark(b), QStringLiteral("p"));

    // Cancelled in the queue: learnt and said while nothing else happens.
    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" did not print these receipts"));
    ASSERT_TRUE(cups.cancelAll());
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
    namesExactly({b, c});
    EXPECT_TRUE(dialogs().messages.last().contains(printAgain)) << dialogs().messages.last().toStdString();
    EXPECT_EQ(mark(a), QStringLiteral("p"));
    EXPECT_EQ(mark(b), QString());
    EXPECT_EQ(mark(c), QString());
    // A change like any other: the backup has them missing again.
    ASSERT_TRUE(PumpUntil(backedUp));
    EXPECT_EQ(backedUpMark(b), QString());
    EXPECT_EQ(backedUpMark(c), QString());

    // d's and e's wait in the paused queue; the printer is removed and set up again under the
    // same name (as one unplugged and plugged in again), and f's receipt prints on it.
    // (Said again: the receipts that waited are gone.)
    dialogs().answer(paused);
    scoreThree(d);
    scoreThree(e);
    ASSERT_TRUE(cups.removeQueue());
    ASSERT_TRUE(cups.addQueue());
    dialogs().answer(printAgain);
    scoreThree(f);
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
    namesExactly({d, e});
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(mark(d), QString());
    EXPECT_EQ(mark(e), QString());
    EXPECT_EQ(mark(f), QStringLiteral("p"));

    // The receipts still missing print, rather than all being said printed.
    J().PrintEach.setValue(false);
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("4 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    for (const QString& id : {a, b, c, d, e, f}) EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
}

// The print system forgets a removed queue's finished jobs with it: a receipt that came out just
// before its printer was removed, before the program had looked at the queue again, is still
// known as printed, and nothing is said.
TEST_F(ReceiptSchedulerTest, AReceiptThatCameOutJustBeforeItsPrinterWasRemovedStaysPrinted)
{
    const QString a = plainId(1), b = plainId(2);
    J().PrintEach.setValue(true);
    AnswerNextPrintDialog(true);
    scoreThree(a);
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));

    scoreThree(b);
    ASSERT_EQ(mark(b), QStringLiteral("p"));
    // Out of the printer, and the printer removed, with no event handled in between.
    QDeadlineTimer ceiling(60000);
    while (!cups.jobs(QStringLiteral("not-completed")).isEmpty() && !ceiling.hasExpired()) QThread::msleep(10);
    ASSERT_FALSE(ceiling.hasExpired());
    ASSERT_TRUE(cups.removeQueue());

    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(mark(a), QStringLiteral("p"));
    EXPECT_EQ(mark(b), QStringLiteral("p"));
    EXPECT_EQ(dialogs().pending(), 0);
}

// Every page of a receipt is followed, not only the one that set the mark: a student whose
// second page is cancelled in the queue, his first printed, counts as not printed again, is
// named, and Print All Missing Receipts prints him whole.
TEST_F(ReceiptSchedulerTest, AStudentsSecondPageCancelledTakesHisMarkBack)
{
    const QString a = plainId(1), b = plainId(2);
    scoreQuietly(a);
    scoreQuietly(b);
    secondCard(a);
    ASSERT_TRUE(printMissingIntoAPausedQueue(cups, 2));
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_EQ(mark(a), QStringLiteral("p"));
    // His pages went one after the other; b's page before or after them.
    const QList<int> jobs = cups.jobNumbers(QStringLiteral("not-completed"));
    ASSERT_EQ(jobs.size(), 3);
    // Which jobs are a's: the run printed in the Results list's school order.
    QStringList order;
    for (int r = 0; r < results().rowCount(); ++r) {
        const QString id = results().cell(r, ResultsCol::ID);
        if (id == a || id == b) order << id;
    }
    const int aSecondPage = order.indexOf(a) == 0 ? jobs[1] : jobs[2];

    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" did not print these receipts"));
    ASSERT_TRUE(cups.cancelJob(aSecondPage));
    cups.resume();
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
    const QString said = dialogs().messages.last();
    EXPECT_TRUE(said.contains(a)) << said.toStdString();
    EXPECT_FALSE(said.contains(b)) << said.toStdString();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(mark(a), QString()) << "his first page came out, his second did not";
    EXPECT_EQ(mark(b), QStringLiteral("p"));

    AnswerNextPrintDialog(true);
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_TRUE(cups.waitUntilDone());
    // Finished: b's page, a's first, a's second cancelled, and a's two again.
    EXPECT_EQ(cups.jobNumbers(QStringLiteral("completed")).size(), 5);
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(mark(a), QStringLiteral("p"));
}

// While a run waits for a full queue, the waiting student's first page is cancelled: his mark
// goes, and his second page, sent once the queue takes jobs again, does not set it again. The
// run's closing message names him and leaves him out of its count; Print All Missing Receipts
// then prints him.
TEST_F(ReceiptFullQueueTest, APageCancelledWhileTheRunWaitsForAFullQueueKeepsItsStudentMissing)
{
    QStringList ids;
    for (int c = 1; c <= 3; ++c) ids << plainId(c);
    for (const QString& id : ids) scoreQuietly(id);
    for (const QString& id : ids) secondCard(id);
    J().PrinterSet = true;
    const QString waiting = QStringLiteral("The printer AuditionPDF is full: waiting until it has printed some. Escape stops.");

    // Busy with the first student's first page, the queue holds his second and the second
    // student's first; the second student's second page waits.
    ASSERT_TRUE(cups.holdDevice());
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(PumpUntil([&] { return J().AdjustmentMsg.shownText() == waiting; }));
    const QString second = J().ID.text();
    ASSERT_TRUE(ids.contains(second)) << second.toStdString();
    const QList<int> held = cups.jobNumbers(QStringLiteral("not-completed"));
    ASSERT_EQ(held.size(), 3);
    ASSERT_TRUE(cups.cancelJob(held.last()));
    ASSERT_TRUE(cups.letDeviceGo());
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    const QString closing = dialogs().messages.last();
    EXPECT_TRUE(closing.startsWith(QStringLiteral("2 Receipts have been printed."))) << closing.toStdString();
    EXPECT_TRUE(closing.contains(second)) << closing.toStdString();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    for (const QString& id : ids) EXPECT_EQ(mark(id), id == second ? QString() : QStringLiteral("p")) << id.toStdString();

    J().PrinterSet = true;
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(mark(second), QStringLiteral("p"));
}

// Receipts printed again from Results for students whose receipts came out are followed too:
// sent into a paused queue that is then removed, they are named, and the students keep their
// marks (their earlier receipts came out).
TEST_F(ReceiptSchedulerTest, ReprintsLostWithTheirQueueAreNamedAndTheEarlierReceiptsStand)
{
    QStringList ids;
    for (int c = 1; c <= 5; ++c) ids << plainId(c);
    for (const QString& id : ids) scoreQuietly(id);
    AnswerNextPrintDialog(true);
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("5 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(RunEnded());
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));

    cups.pause();
    J().PrinterSet = true;
    dialogs().answer(QStringLiteral("Which student receipts"), QStringLiteral("Print All Students' Receipts"));
    dialogs().answer(QStringLiteral("Ready to print all"), QStringLiteral("Yes"));
    dialogs().answer(kPausedNote);
    dialogs().answer(QStringLiteral("Receipts have been printed."));
    J().PrintAllStudentReceipts();
    ASSERT_TRUE(RunEnded());
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_EQ(cups.jobNumbers(QStringLiteral("not-completed")).size(), results().rowCount());

    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" did not print these receipts printed again."));
    ASSERT_TRUE(cups.removeQueue());
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
    const QString said = dialogs().messages.last();
    for (const QString& id : ids) EXPECT_TRUE(said.contains(id)) << id.toStdString() << " in: " << said.toStdString();
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
}

// A job the print system stopped (its device unusable) never goes on by itself: its receipt is
// said not printed at once and loses its mark; sent on once the device works again, it prints
// after all and the mark comes back.
TEST_F(ReceiptSchedulerTest, AReceiptWhoseJobThePrintSystemStoppedIsNotPrintedUntilItComesOut)
{
    const QString a = plainId(1);
    ASSERT_TRUE(cups.breakDevice());
    J().PrintEach.setValue(true);
    AnswerNextPrintDialog(true);
    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" stopped these receipts' jobs"));
    scoreThree(a);
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
    EXPECT_TRUE(dialogs().messages.last().contains(a)) << dialogs().messages.last().toStdString();
    EXPECT_EQ(mark(a), QString());
    ASSERT_TRUE(PumpUntil(backedUp));
    EXPECT_EQ(backedUpMark(a), QString());

    // Print All Missing Receipts would print him: he is missing.
    EXPECT_FALSE(J().HasThisIDAlreadyBeenPrinted(a));

    const QList<int> stopped = cups.jobNumbers(QStringLiteral("not-completed"));
    ASSERT_EQ(stopped.size(), 1);
    ASSERT_TRUE(cups.mendDevice());
    ASSERT_TRUE(cups.restartJob(stopped.first()));
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(mark(a), QStringLiteral("p"));
    EXPECT_EQ(dialogs().pending(), 0);
    ASSERT_TRUE(PumpUntil(backedUp));
    EXPECT_EQ(backedUpMark(a), QStringLiteral("p"));
}

// Receipts whose jobs had not finished when the program stopped count as printed, once the
// event is opened again, only if the print system says they printed: after a crash (the
// backup, which had them marked, opened in the file's place) and after a save and quit, with the
// queue partly cleared while the program was down, the cleared ones are named and missing,
// those printed meanwhile stay printed, and Print All Missing Receipts prints exactly the rest.
class ReceiptRestartTest : public ReceiptSchedulerTest {
protected:
    // saved: the marks saved before the program stopped (else a crash: the backup has them).
    void stopWithJobsQueuedAndOpenAgain(bool saved);
    // The students of categories 1 to `count` scored, and their receipts sent to the paused
    // queue, where they wait; the backups have caught up. Their IDs.
    QStringList scoreAndQueueReceipts(int count)
    {
        QStringList ids;
        for (int n = 1; n <= count; ++n) ids << plainId(n);
        for (const QString& id : ids) scoreQuietly(id);
        EXPECT_TRUE(PumpUntil(backedUp));
        EXPECT_TRUE(printMissingIntoAPausedQueue(cups, int(ids.size())));
        EXPECT_TRUE(PumpUntil(backedUp));
        return ids;
    }
    // The event file or backup at `path` as the version before wrote it: nothing on the line of
    // its header that now carries the file's mark.
    static void asTheVersionBeforeWroteIt(const QString& path)
    {
        QList<QByteArray> lines = ReadFileBytes(path).value_or(QByteArray()).split('\n');
        ASSERT_GT(lines.size(), 4);
        ASSERT_TRUE(lines[3].startsWith("Tessivar ")) << lines[3].toStdString();
        lines[3].clear();
        ASSERT_TRUE(WriteFileBytes(path, lines.join('\n')));
    }
    // Two students' receipts waiting in the paused queue (`ids`), the event saved as `file`, the
    // program stopped, and the file and its record of waiting jobs left as the version before
    // would have left them.
    void queueSaveAndStopAsTheVersionBefore(const QString& file, QStringList& ids)
    {
        ids = scoreAndQueueReceipts(2);
        dialogs().saveAs(file);
        ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
        const QString kept = ReceiptJobsPath();
        ResetApp();
        ASSERT_NO_FATAL_FAILURE(asTheVersionBeforeWroteIt(file));
        ASSERT_NO_FATAL_FAILURE(keptAsTheVersionBefore(kept, file));
    }
    // The record of jobs `kept` as the version before kept it for the file `file`: under the
    // file's path, its first line naming it, and (with `backup`) naming that backup, as it is on
    // disk now, as the event's last.
    static void keptAsTheVersionBefore(const QString& kept, const QString& file, const QString& backup = QString())
    {
        QStringList lines = QString::fromUtf8(ReadFileBytes(kept).value_or(QByteArray())).split(QLatin1Char('\n'));
        ASSERT_TRUE(lines.value(0).startsWith(QStringLiteral("#event\t"))) << lines.join('|').toStdString();
        lines[0] = QStringLiteral("#event\t") + file;
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString& l) { return l.startsWith(QStringLiteral("#backup\t")); }),
                    lines.end());
        if (!backup.isEmpty()) {
            const QFileInfo info(backup);
            lines.insert(1, QStringLiteral("#backup\t%1\t%2\t%3")
                                .arg(info.absoluteFilePath())
                                .arg(info.lastModified().toMSecsSinceEpoch())
                                .arg(info.size()));
        }
        ASSERT_TRUE(WriteFileBytes(ReceiptJobsPathFor(file), lines.join(QLatin1Char('\n')).toUtf8()));
        ASSERT_TRUE(QFile::remove(kept));
    }
};

void ReceiptRestartTest::stopWithJobsQueuedAndOpenAgain(bool saved)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Receipts.TVd"));
    QStringList ids;
    for (int n = 1; n <= 4; ++n) ids << plainId(n);
    for (const QString& id : ids) scoreQuietly(id);
    ASSERT_TRUE(PumpUntil(backedUp));
    dialogs().saveAs(file);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);

    ASSERT_TRUE(printMissingIntoAPausedQueue(cups, 4));
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_TRUE(PumpUntil(backedUp));
    for (const QString& id : ids) ASSERT_EQ(backedUpMark(id), QStringLiteral("p"));
    const QString backup = AutoBackupPath(App().eventName(), Now().date());
    if (saved) {
        ASSERT_TRUE(PumpUntil(backedUp));
        dialogs().saveAs(file);
        ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    }
    ASSERT_TRUE(App().waitForBackup(60000));
    // No other backup of the event (earlier tests' among them) is newer than what is opened.
    const QDir desktop = QFileInfo(backup).dir();
    for (const QString& other : desktop.entryList({QStringLiteral("AutoBackup--*")}, QDir::Files))
        if (saved || desktop.filePath(other) != backup) ASSERT_TRUE(QFile::remove(desktop.filePath(other)));

    // The program stops; while it is down, the first two jobs are cancelled and the queue
    // resumed: the other two print.
    ResetApp();
    ASSERT_TRUE(App().startUp());
    const QList<int> jobs = cups.jobNumbers(QStringLiteral("not-completed"));
    ASSERT_EQ(jobs.size(), 4);
    ASSERT_TRUE(cups.cancelJob(jobs[0]));
    ASSERT_TRUE(cups.cancelJob(jobs[1]));
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());

    // After a crash the organiser opens the backup (the file is from before the run).
    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" did not print these receipts"));
    App().Event_OpenDocument(saved ? file : backup);
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().followingReceiptJobs(); }))
        << dialogs().pendingDescriptions().join('\n').toStdString();
    // Named and missing: exactly the two cancelled; the two printed stay printed.
    const QString said = dialogs().messages.last();
    int named = 0;
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        named += said.contains(id) ? 1 : 0;
        EXPECT_EQ(mark(id), said.contains(id) ? QString() : QStringLiteral("p")) << said.toStdString();
    }
    EXPECT_EQ(named, 2) << said.toStdString();

    printMissingAndSeeThemOut(cups, ids, 2);
}

// A crash in the middle of a receipt run whose backups had not caught up with it (here none of
// them was written, as on a disk that filled): opening the backup from before the run, every
// receipt that came out is marked again, as the print system says it printed, and nothing is
// printed twice; once a backup holds the marks, nothing is kept beside the event any more.
TEST_F(ReceiptRestartTest, AfterACrashBeforeTheBackupCaughtUpThePrintedReceiptsKeepTheirMarks)
{
    QStringList ids;
    for (int n = 1; n <= 4; ++n) ids << plainId(n);
    for (const QString& id : ids) scoreQuietly(id);
    ASSERT_TRUE(PumpUntil(backedUp));
    const QString backup = AutoBackupPath(App().eventName(), Now().date());
    // No other backup of the event (earlier tests' among them) is newer than the one opened.
    ASSERT_TRUE(RemoveBackupsBut(backup));
    {
        const FileSizeLimit full{4096};
        ASSERT_TRUE(full.ok());
        dialogs().answer(QStringLiteral("File too large"));
        J().RunBackupThread();
        ASSERT_TRUE(PumpUntil([&] { return backedUp() && dialogs().pending() == 0; }));
        AnswerNextPrintDialog(true);
        dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
        dialogs().answer(QStringLiteral("4 Receipts have been printed."));
        J().PrintMissingReceipts.push();
        ASSERT_TRUE(RunEnded());
        ASSERT_TRUE(cups.waitUntilDone());
        ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs() && backedUp(); }));
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        for (const QString& id : ids) ASSERT_EQ(backedUpMark(id), QString()) << "the backup is from before the run";
    }
    // The program stops there.
    ResetApp();
    ASSERT_TRUE(App().startUp());
    App().Event_OpenDocument(backup);
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs() && backedUp(); }));
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
    for (const QString& id : ids) EXPECT_EQ(backedUpMark(id), QStringLiteral("p")) << id.toStdString();
    // The jobs ended; a backup begun after that holds what they came to.
    J().RunBackupThread();
    ASSERT_TRUE(PumpUntil(backedUp));
    EXPECT_FALSE(QFileInfo::exists(ReceiptJobsPath()));
    dialogs().answer(QStringLiteral("All student receipts have already been printed."));
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    EXPECT_EQ(cups.jobNumbers(QStringLiteral("completed")).size(), 4);
}

// The record of the receipt jobs took its name and the disk then did not confirm that it keeps it:
// the record holds the jobs, which is what is said (once while it lasts), not that the receipts
// may count as printed.
TEST_F(ReceiptRestartTest, AKeptJobsRecordTheDiskDoesNotConfirmIsSaidAsItIsOnTheDisk)
{
    const QString data = DataFolder();
    SetFolderSyncAfterRenameForTests([&](const QString& synced) { return synced == data ? EIO : 0; });
    const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
    const QStringList ids{plainId(1), plainId(2)};
    for (const QString& id : ids) scoreQuietly(id);
    ASSERT_TRUE(PumpUntil(backedUp));
    cups.pause();
    AnswerNextPrintDialog(true);
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(kPausedNote);
    dialogs().answer(QStringLiteral("now holds what was just written"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(RunEnded());
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && backedUp(); }));
    const QStringList said = dialogs().messages.filter(QStringLiteral("did not confirm"));
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_EQ(said.front(),
              QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not confirm that it "
                             "keeps it (%2): it may be lost if the computer stops or the disk is taken out before the "
                             "system has written it. Save again, or save a copy on another disk.")
                  .arg(QDir::toNativeSeparators(ReceiptJobsPath()), qt_error_string(EIO)));
    const QString record = QString::fromUtf8(ReadFileBytes(ReceiptJobsPath()).value_or(QByteArray()));
    for (const QString& id : ids) EXPECT_TRUE(record.contains(id)) << record.toStdString();
}

TEST_F(ReceiptRestartTest, AfterACrashTheBackupOpenedAsksWhatBecameOfItsQueuedReceipts)
{
    stopWithJobsQueuedAndOpenAgain(false);
}

TEST_F(ReceiptRestartTest, AfterASaveAndQuitTheFileOpenedAsksWhatBecameOfItsQueuedReceipts)
{
    stopWithJobsQueuedAndOpenAgain(true);
}

// A print system started afresh (its spool cleared) numbers jobs from 1 again: others' jobs that
// print under the numbers the receipts had are not the receipts. Reopened, the event names every
// student whose receipt waited, none keeps his mark, and Print All Missing Receipts prints them.
TEST_F(ReceiptRestartTest, JobsOfThePrintSystemStartedAfreshUnderTheSameNumbersAreNotTheReceipts)
{
    QString why;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Receipts.TVd"));
    const QStringList ids = scoreAndQueueReceipts(3);
    const QList<int> ours = cups.jobNumbers(QStringLiteral("not-completed"));
    ASSERT_EQ(ours.size(), 3);
    dialogs().saveAs(file);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    for (const QString& id : ids) ASSERT_EQ(mark(id), QStringLiteral("p"));

    // The program quits; the print system is started afresh, and others' jobs print under the
    // receipts' numbers.
    ResetApp();
    ASSERT_TRUE(cups.restartAfresh(&why)) << why.toStdString();
    QList<int> others;
    while (others.isEmpty() || others.last() < ours.last()) {
        const int job = cups.printOthersJob(QStringLiteral("Someone else's"));
        ASSERT_GT(job, 0);
        others << job;
    }
    for (int job : ours) ASSERT_TRUE(others.contains(job)) << job;
    ASSERT_TRUE(cups.waitUntilDone());
    for (int job : ours) ASSERT_TRUE(cups.jobNumbers(QStringLiteral("completed")).contains(job)) << job;

    // No backup of the event (earlier tests' among them) is offered in the file's place.
    ASSERT_TRUE(RemoveBackupsBut());
    ASSERT_TRUE(App().startUp());
    ASSERT_NO_FATAL_FAILURE(openAndSeeReceiptsNamedMissing(file, ids));

    printMissingAndSeeThemOut(cups, ids, 3);
}

// A receipt printed while the event's name is being typed in the set-up carries the name as it
// was committed, never the half-typed one.
TEST_F(ReceiptTest, AReceiptCarriesTheCommittedEventNameNotAHalfTypedOne)
{
    const QString id = plainId(1);
    scoreQuietly(id);
    const QString name = App().eventName();
    ASSERT_FALSE(name.isEmpty());
    ShowSetupPage(SetupWindow::Grouping);
    ListBox& groups = ::Setup().Groups;
    TypeIntoCell(groups, GroupsRow::EventName, GroupsCol::Name, QStringLiteral("Spr"), false);
    ASSERT_EQ(groups.cell(GroupsRow::EventName, GroupsCol::Name), QStringLiteral("Spr"));
    printers().print();
    J().PrintNow.push();
    ASSERT_TRUE(PumpUntil([this] { return !J().sendingReceipts(); }));
    ASSERT_EQ(printers().jobs.size(), 1u);
    bool named = false;
    for (const DrawnText& t : printers().jobs[0]->drawn) {
        EXPECT_NE(t.text, QStringLiteral("Spr")) << "the half-typed name was printed";
        EXPECT_FALSE(t.text.contains(QStringLiteral("Spr "))) << t.text.toStdString();
        named = named || t.text.contains(name);
    }
    EXPECT_TRUE(named) << "the committed name is on the receipt";
    EXPECT_EQ(mark(id), QStringLiteral("p"));
}

// The receipt jobs kept for an event are its file's: another event file of the same name
// (last year's, say) takes none of them as its own, and a rename of the event, or a half-typed
// name, does not lose them: the file opened again still names the receipts its queue dropped.
TEST_F(ReceiptRestartTest, KeptJobsBelongToTheEventFileNotToItsName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString lastYear = folder.filePath(QStringLiteral("Last year.TVd"));
    const QString thisYear = folder.filePath(QStringLiteral("This year.TVd"));
    QStringList ids;
    for (int n = 1; n <= 2; ++n) ids << plainId(n);
    for (const QString& id : ids) scoreQuietly(id);
    ASSERT_TRUE(PumpUntil(backedUp));
    dialogs().saveAs(lastYear);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    dialogs().saveAs(thisYear);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);

    // This year's receipts wait in the paused queue while the event's name is being changed.
    ASSERT_TRUE(printMissingIntoAPausedQueue(cups, 2));
    const QString name = App().eventName();
    ShowSetupPage(SetupWindow::Grouping);
    ListBox& groups = ::Setup().Groups;
    TypeIntoCell(groups, GroupsRow::EventName, GroupsCol::Name, QStringLiteral("Spr"), false);
    ASSERT_EQ(groups.cell(GroupsRow::EventName, GroupsCol::Name), QStringLiteral("Spr"));
    ASSERT_EQ(App().eventName(), name);
    TypeIntoCell(groups, GroupsRow::EventName, GroupsCol::Name, name + QStringLiteral(" Spring"), true);
    ASSERT_EQ(App().eventName(), name + QStringLiteral(" Spring"));
    // The name's change asks for a backup: the save waits for none.
    ASSERT_TRUE(PumpUntil(backedUp));
    dialogs().saveAs(thisYear);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);

    // The program stops; the queue drops this year's receipts, and is resumed.
    ResetApp();
    ASSERT_TRUE(App().startUp());
    ASSERT_TRUE(cups.cancelAll());
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());

    // Last year's file, of the name this year's had: nothing of this year's is its own. (The
    // backups written before the stop are taken away: they would be offered in its place.)
    ASSERT_TRUE(RemoveBackupsBut());
    const qsizetype before = dialogs().messages.size();
    App().Event_OpenDocument(lastYear);
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().followingReceiptJobs(); }));
    EXPECT_EQ(dialogs().messages.size(), before) << dialogs().messages.join('\n').toStdString();
    for (const QString& id : ids) EXPECT_EQ(mark(id), QString()) << id.toStdString();

    // This year's file, renamed since: its receipts are named, and missing.
    dialogs().answer(QStringLiteral("Would you like to save before opening a different event?"), QStringLiteral("No"));
    ASSERT_NO_FATAL_FAILURE(openAndSeeReceiptsNamedMissing(thisYear, ids));
}

// The receipt jobs kept for a file are found however the file is reached: renamed outside the
// program while it was stopped, then opened through a linked folder. Each time the receipts
// its queue dropped are named, and missing.
TEST_F(ReceiptRestartTest, KeptJobsAreFoundForTheFileRenamedOrReachedThroughALinkedFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString half = folder.filePath(QStringLiteral("Half.TVd"));
    const QString moved = folder.filePath(QStringLiteral("Moved/HalfMoved.TVd"));
    const QString linked = folder.filePath(QStringLiteral("Linked"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).absolutePath()));
    ASSERT_TRUE(QFile::link(QFileInfo(moved).absolutePath(), linked));
    QStringList ids;
    for (int n = 1; n <= 2; ++n) ids << plainId(n);
    for (const QString& id : ids) scoreQuietly(id);
    QString file = half;
    const struct {
        const char* what;
        std::function<void()> outside;  // done while the program is stopped
        QString opened;
    } ways[] = {
        {"renamed", [&] { ASSERT_TRUE(QFile::rename(half, moved)); }, moved},
        {"through a linked folder", [] {}, QDir(linked).filePath(QStringLiteral("HalfMoved.TVd"))},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(PumpUntil([] { return !App().backupRunning() && !Judge().MissedBackup; }));
        ASSERT_TRUE(printMissingIntoAPausedQueue(cups, 2));
        ASSERT_TRUE(PumpUntil([] { return !App().backupRunning() && !Judge().MissedBackup; }));
        dialogs().saveAs(file);
        ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);

        ResetApp();
        ASSERT_NO_FATAL_FAILURE(way.outside());
        ASSERT_TRUE(App().startUp());
        ASSERT_TRUE(cups.cancelAll());
        cups.resume();
        ASSERT_TRUE(cups.waitUntilDone());
        ASSERT_TRUE(RemoveBackupsBut());
        ASSERT_NO_FATAL_FAILURE(openAndSeeReceiptsNamedMissing(way.opened, ids));
        file = way.opened;
    }
}

// The record of waiting jobs that the version before kept under the path of the file is still
// read for that file, and taken over: written again for the file itself, the old one gone.
TEST_F(ReceiptRestartTest, JobsKeptByTheVersionBeforeUnderTheFilesPathAreStillFollowed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QFileInfo(folder.filePath(QStringLiteral("Before.TVd"))).absoluteFilePath();
    QStringList ids;
    ASSERT_NO_FATAL_FAILURE(queueSaveAndStopAsTheVersionBefore(file, ids));
    const QString before = ReceiptJobsPathFor(file);

    ASSERT_TRUE(App().startUp());
    ASSERT_TRUE(cups.cancelAll());
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(RemoveBackupsBut());
    ASSERT_NO_FATAL_FAILURE(openAndSeeReceiptsNamedMissing(file, ids));
    EXPECT_FALSE(QFileInfo::exists(before));
}

// A new event begun from the file's set-up and roster (next year's, its IDs the same) and saved
// over the name of a file the version before wrote is not that file: the jobs that version kept
// under the name stay as they were, and none of the new event's students is marked by them.
TEST_F(ReceiptRestartTest, ANewEventSavedOverAFileTheVersionBeforeWroteTakesNoneOfItsKeptJobs)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QFileInfo(folder.filePath(QStringLiteral("Yearly.TVd"))).absoluteFilePath();
    QStringList ids;
    ASSERT_NO_FATAL_FAILURE(queueSaveAndStopAsTheVersionBefore(file, ids));
    const QString before = ReceiptJobsPathFor(file);
    const QByteArray record = ReadFileBytes(before).value_or(QByteArray());

    ASSERT_TRUE(App().startUp());
    ASSERT_TRUE(RemoveBackupsBut());
    dialogs().chooseFile(file);
    ChooseMenuCommand("FileImportAllExceptScores");
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_EQ(Judged().JudgedList.rowCount(), 0);
    for (const QString& id : ids) {
        ASSERT_GE(rowWithId(Students().StudentList, StudentCol::ID, id), 0);
        scoreQuietly(id);
    }
    ASSERT_TRUE(PumpUntil(backedUp));
    dialogs().saveAs(file);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);

    ResetApp();
    ASSERT_TRUE(App().startUp());
    ASSERT_TRUE(RemoveBackupsBut());
    const qsizetype said = dialogs().messages.size();
    App().Event_OpenDocument(file);
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().followingReceiptJobs() && backedUp(); }));
    EXPECT_EQ(dialogs().messages.size(), said) << dialogs().messages.join('\n').toStdString();
    for (const QString& id : ids) EXPECT_EQ(mark(id), QString()) << id.toStdString();
    EXPECT_EQ(ReadFileBytes(before).value_or(QByteArray()), record) << "the version before's record is left as it was";
}

// The automatic backup of an event that the version before wrote, opened by itself after a crash,
// finds the jobs that version kept for the event (under the file's path, naming the backup as the
// event's last): the receipts its queue dropped meanwhile are named, and missing.
TEST_F(ReceiptRestartTest, ABackupTheVersionBeforeWroteOpenedByItselfFindsItsKeptJobs)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QFileInfo(folder.filePath(QStringLiteral("Crashed.TVd"))).absoluteFilePath();
    QStringList ids;
    for (int n = 1; n <= 2; ++n) ids << plainId(n);
    for (const QString& id : ids) scoreQuietly(id);
    ASSERT_TRUE(PumpUntil(backedUp));
    dialogs().saveAs(file);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    ASSERT_TRUE(printMissingIntoAPausedQueue(cups, 2));
    ASSERT_TRUE(PumpUntil(backedUp));
    const QString backup = AutoBackupPath(App().eventName(), Now().date());
    for (const QString& id : ids) ASSERT_EQ(backedUpMark(id), QStringLiteral("p"));
    const QString kept = ReceiptJobsPath();

    // The program stops there; the queue drops the receipts meanwhile.
    ResetApp();
    ASSERT_NO_FATAL_FAILURE(asTheVersionBeforeWroteIt(backup));
    ASSERT_NO_FATAL_FAILURE(keptAsTheVersionBefore(kept, file, backup));
    ASSERT_TRUE(App().startUp());
    ASSERT_TRUE(cups.cancelAll());
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(RemoveBackupsBut(backup));
    ASSERT_NO_FATAL_FAILURE(openAndSeeReceiptsNamedMissing(backup, ids));
}

// A record of the file's jobs that lacks one of them (its line lost): the student whose receipt
// waited when the file was saved and whose job is not in the record is named, the others not.
TEST_F(ReceiptRestartTest, AReceiptThatWaitedWhenTheFileWasSavedIsNamedWhenTheRecordLacksItsJob)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Partly.TVd"));
    const QStringList ids = scoreAndQueueReceipts(3);
    dialogs().saveAs(file);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    const QString kept = ReceiptJobsPath();
    ResetApp();
    QStringList lines = QString::fromUtf8(ReadFileBytes(kept).value_or(QByteArray())).split(QLatin1Char('\n'));
    const qsizetype all = lines.size();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const QString& l) { return l.split(QLatin1Char('\t')).value(2) == ids[0]; }),
                lines.end());
    ASSERT_EQ(lines.size(), all - 1) << lines.join('|').toStdString();
    ASSERT_TRUE(WriteFileBytes(kept, lines.join(QLatin1Char('\n')).toUtf8()));

    ASSERT_TRUE(RemoveBackupsBut());
    ASSERT_TRUE(App().startUp());
    dialogs().answer(QStringLiteral("had been sent to a printer and had not printed yet"));
    App().Event_OpenDocument(file);
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; })) << dialogs().pendingDescriptions().join('\n').toStdString();
    const QString said = dialogs().messages.last();
    EXPECT_TRUE(said.contains(ids[0])) << said.toStdString();
    for (const QString& id : ids.mid(1)) EXPECT_FALSE(said.contains(id)) << said.toStdString();
    for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
}

// Receipts printed again that still wait in a paused queue when the event goes (File > New, or
// the program stops) are written down with the event: dropped meanwhile, they are named as
// reprints when its file is opened again, and the earlier receipts stand.
TEST_F(ReceiptRestartTest, ReprintsWaitingWhenTheEventWentAreNamedWhenTheyAreLost)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Again.TVd"));
    QStringList ids;
    for (int n = 1; n <= 2; ++n) ids << plainId(n);
    for (const QString& id : ids) scoreQuietly(id);
    ASSERT_NO_FATAL_FAILURE(printMissingAndSeeThemOut(cups, ids, 2));
    const struct {
        const char* what;
        std::function<void()> leave;
    } ways[] = {
        {"File > New",
         [&] {
             dialogs().answer(QStringLiteral("Would you like to save before opening a new event?"), QStringLiteral("No"));
             ChooseMenuCommand("FileNew");
         }},
        {"the program stopped",
         [&] {
             ResetApp();
             ASSERT_TRUE(App().startUp());
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(PumpUntil(backedUp));
        dialogs().saveAs(file);
        ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
        cups.pause();
        J().PrinterSet = true;
        dialogs().answer(QStringLiteral("Which student receipts"), QStringLiteral("Print All Students' Receipts"));
        dialogs().answer(QStringLiteral("Ready to print all"), QStringLiteral("Yes"));
        dialogs().answer(kPausedNote);
        dialogs().answer(QStringLiteral("Receipts have been printed."));
        J().PrintAllStudentReceipts();
        ASSERT_TRUE(RunEnded());
        ASSERT_EQ(cups.jobNumbers(QStringLiteral("not-completed")).size(), 2);

        ASSERT_NO_FATAL_FAILURE(way.leave());
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        ASSERT_TRUE(cups.cancelAll());
        cups.resume();
        ASSERT_TRUE(cups.waitUntilDone());
        ASSERT_TRUE(RemoveBackupsBut());
        dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" did not print these receipts printed again."));
        App().Event_OpenDocument(file);
        ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().followingReceiptJobs(); }))
            << dialogs().pendingDescriptions().join('\n').toStdString();
        const QString said = dialogs().messages.last();
        for (const QString& id : ids) {
            EXPECT_TRUE(said.contains(id)) << said.toStdString();
            EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
        }
    }
}

// A new event (File > New, or another file's event imported without its scores) is no file's:
// the receipt jobs it sends are its own, and the jobs kept for the file open before stay that
// file's. Opened again, the file still follows its own jobs and names the receipts they dropped,
// and no student of the new event's receipt is marked in it.
TEST_F(ReceiptRestartTest, ANewOrImportedEventLeavesTheKeptJobsOfTheFileBeforeAsTheyWere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Kept.TVd"));
    const struct {
        const char* what;
        std::function<void()> begin;  // begins the new event from the file's set-up and roster
        int nth;                      // the file's students: the nth of categories 1 and 2; the new event's: of 3 and 4
    } ways[] = {
        {"File > New, then Import All Except Scores",
         [&] {
             dialogs().answer(QStringLiteral("Would you like to save before opening a new event?"), QStringLiteral("No"));
             ChooseMenuCommand("FileNew");
             dialogs().chooseFile(file);
             ChooseMenuCommand("FileImportAllExceptScores");
         },
         0},
        {"Import All Except Scores",
         [&] {
             dialogs().answer(QStringLiteral("Would you like to save before opening a different event?"),
                              QStringLiteral("No"));
             dialogs().chooseFile(file);
             ChooseMenuCommand("FileImportAllExceptScores");
         },
         1},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        const QString filesFirst = plainId(1, way.nth), filesSecond = plainId(2, way.nth);
        const QStringList newEvents{plainId(3, way.nth), plainId(4, way.nth)};
        scoreQuietly(filesFirst);
        scoreQuietly(filesSecond);
        ASSERT_TRUE(PumpUntil([] { return !App().backupRunning() && !Judge().MissedBackup; }));
        ASSERT_TRUE(printMissingIntoAPausedQueue(cups, 2));
        ASSERT_TRUE(PumpUntil([] { return !App().backupRunning() && !Judge().MissedBackup; }));
        dialogs().saveAs(file);
        ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
        const QList<int> filesJobs = cups.jobNumbers(QStringLiteral("not-completed"));
        ASSERT_EQ(filesJobs.size(), 2);

        way.begin();
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        ASSERT_EQ(Judged().JudgedList.rowCount(), 0);
        for (const QString& id : newEvents) {
            ASSERT_GE(rowWithId(Students().StudentList, StudentCol::ID, id), 0);
            scoreQuietly(id);
        }
        ASSERT_TRUE(PumpUntil([] { return !App().backupRunning() && !Judge().MissedBackup; }));
        ASSERT_TRUE(printMissingIntoAPausedQueue(cups, 2));
        ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();

        // The program stops; the file's two jobs are cancelled meanwhile, the new event's print.
        ResetApp();
        ASSERT_TRUE(App().startUp());
        for (int job : filesJobs) ASSERT_TRUE(cups.cancelJob(job));
        cups.resume();
        ASSERT_TRUE(cups.waitUntilDone());
        ASSERT_TRUE(RemoveBackupsBut());
        ASSERT_NO_FATAL_FAILURE(openAndSeeReceiptsNamedMissing(file, {filesFirst, filesSecond}));
        for (const QString& id : newEvents) {
            EXPECT_EQ(mark(id), QStringLiteral("<no card>"));
            EXPECT_FALSE(dialogs().messages.last().contains(id)) << dialogs().messages.last().toStdString();
        }
        // Ready for the next way: the file's receipts count as printed again.
        ASSERT_NO_FATAL_FAILURE(printMissingAndSeeThemOut(cups, {filesFirst, filesSecond}, 2));
    }
}

// The file's receipts waited in a print queue when it was saved, and no record of those jobs can
// be found where it is opened (another computer, another account, the record removed): the
// students still marked by them are named, for nothing can say whether their receipts printed.
TEST_F(ReceiptRestartTest, ReceiptsThatWaitedWhenTheFileWasSavedAreNamedWhereTheirJobsCannotBeFound)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Carried.TVd"));
    const QStringList ids = scoreAndQueueReceipts(3);
    // Saved; started again where the record of the jobs is not (nor any backup to offer).
    const auto saveAndStartWithoutTheRecord = [&] {
        dialogs().saveAs(file);
        ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
        ResetApp();
        for (const QString& kept : AllReceiptJobsFiles()) ASSERT_TRUE(QFile::remove(kept));
        ASSERT_TRUE(RemoveBackupsBut());
        ASSERT_TRUE(App().startUp());
    };
    ASSERT_NO_FATAL_FAILURE(saveAndStartWithoutTheRecord());
    dialogs().answer(QStringLiteral("had been sent to a printer and had not printed yet"));
    App().Event_OpenDocument(file);
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().followingReceiptJobs(); }))
        << dialogs().pendingDescriptions().join('\n').toStdString();
    const QString said = dialogs().messages.last();
    for (const QString& id : ids) {
        EXPECT_TRUE(said.contains(id)) << said.toStdString();
        EXPECT_EQ(mark(id), QStringLiteral("p"));
    }

    // A file whose receipts had all printed when it was saved says nothing.
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([this] { return !J().followingReceiptJobs(); }));
    ASSERT_NO_FATAL_FAILURE(saveAndStartWithoutTheRecord());
    const qsizetype before = dialogs().messages.size();
    App().Event_OpenDocument(file);
    ASSERT_TRUE(PumpUntil([this] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(dialogs().messages.size(), before) << dialogs().messages.join('\n').toStdString();
    for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p"));
}

// The event goes (another opened, a new one) only once the receipts still with the sending
// thread have their answers: the marks they set are in the file saved before it goes, so that
// nothing prints twice.
TEST_F(ReceiptSchedulerTest, OpenAndNewWaitForTheReceiptsBeingSentAndSaveTheirMarks)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Sending.TVd"));
    const auto markInFile = [&](const QString& id) {
        const EventRead read = ReadEventData(ReadFileBytes(file).value_or(QByteArray()));
        if (!read.ok()) return QStringLiteral("<not read: %1>").arg(read.error);
        for (const DataRow& card : read.event.Judged.JudgedList.rows)
            if (card[JudgedCol::ID].text == id) return card[JudgedTag::PrintedMark].tag;
        return QStringLiteral("<no card>");
    };
    const struct {
        const char* what;
        QString question;
        std::function<void()> go;
    } cases[] = {
        {"Open", QStringLiteral("Would you like to save before opening a different event?"),
         [&] { App().Event_OpenDocument(file); }},
        {"New", QStringLiteral("Would you like to save before opening a new event?"), [] { ChooseMenuCommand("FileNew"); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = plainId(++n);
        scoreQuietly(id);
        AnswerNextPrintDialog(true);
        J().PrintNow.push();
        // Handed to the sending thread; its answer has not come back yet.
        ASSERT_GT(PrintJobsBeingSent(), 0);
        ASSERT_EQ(mark(id), QString());
        dialogs().answer(c.question, QStringLiteral("Yes"));
        dialogs().saveAs(file);
        // No backup of the event (earlier tests' among them) is offered in the file's place.
        ASSERT_TRUE(RemoveBackupsBut());
        c.go();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        EXPECT_EQ(PrintJobsBeingSent(), 0);
        EXPECT_EQ(markInFile(id), QStringLiteral("p"));
    }
}

// A quit while receipts are being sent to a print system that has just fallen silent waits for
// it once, not once for every receipt queued behind the first, and says on the station what it
// waits for.
TEST_F(ReceiptSchedulerTest, AQuitWaitsForASilentPrintSystemOnceNotOnceAReceipt)
{
    J().PrintEach.setValue(true);
    AnswerNextPrintDialog(true);
    scoreThree(plainId(1));
    ASSERT_EQ(mark(plainId(1)), QStringLiteral("p"));
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));

    constexpr int kLimitMs = 3000;
    std::optional<SilentPrintServer> silent;
    silent.emplace(cups.server(), kLimitMs);
    ASSERT_TRUE(silent->listening());
    silent->use();
    const int madeBefore = silent->connectionsMade();
    const QStringList ids = {plainId(2), plainId(3), plainId(4), plainId(5)};
    for (const QString& id : ids) score(id, {{"40", "40", "40"}, {"30", "30", "30"}, {"20", "20", "20"}});
    ASSERT_EQ(PrintJobsBeingSent(), int(ids.size()));
    // The student on the station has an adjustment note: the wait is said all the same.
    J().AdjustmentMsg.setText(QStringLiteral("Score increased 2 points. (late) Original: 150.00"));
    bool waitSaid = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        waitSaid = waitSaid || J().AdjustmentMsg.shownText().startsWith(QStringLiteral("Waiting for the print system"));
    });
    watch.start(10);
    // Each receipt the print system did not take is said; the quit then asks to save.
    for (qsizetype k = 0; k < ids.size(); ++k)
        dialogs().answer(QStringLiteral("could not be given the job: the print system does not answer"));
    dialogs().answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("No"));
    EXPECT_FALSE(App().Event_CancelClose());
    const int made = silent->connectionsMade() - madeBefore;
    watch.stop();
    EXPECT_EQ(PrintJobsBeingSent(), 0);
    EXPECT_TRUE(waitSaid);
    // Once the limit, not four times: the receipts behind the first never went to the silent
    // print system (what connected besides the first is the background question asked again).
    EXPECT_GE(made, 1);
    EXPECT_LT(made, int(ids.size())) << made << " connections";
    for (const QString& id : ids) EXPECT_EQ(mark(id), QString()) << id.toStdString();
    // The print system answers again before the next test prints.
    silent.reset();
    EXPECT_TRUE(PumpUntil([] { return !PrintSystemSilent(); }));
}

// A quit during a receipt run whose page the print system has taken and not answered: the quit
// waits for it as for a single receipt, once and saying so on the station, while the run hears
// the answer and says how far it got; then the program goes.
TEST_F(ReceiptSchedulerTest, AQuitDuringAReceiptRunWaitsForASilentPrintSystemOnceAndSaysSo)
{
    QStringList ids;
    for (int n = 1; n <= 4; ++n) ids << plainId(n);
    for (const QString& id : ids) scoreQuietly(id);
    ASSERT_TRUE(PumpUntil([] { return !App().backupRunning(); }));

    constexpr int kLimitMs = 3000;
    std::optional<SilentPrintServer> silent;
    silent.emplace(cups.server(), kLimitMs);
    ASSERT_TRUE(silent->listening());
    // The printer is chosen on the scheduler's queue; the print system falls silent as the run's
    // first receipt goes.
    AnswerNextPrintDialog(true, nullptr, [&] { silent->use(); });
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(PumpUntil([&] { return J().sendingReceipts() && silent->asked(); }));
    const int madeBefore = silent->connectionsMade();

    bool waitSaid = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        waitSaid = waitSaid || J().AdjustmentMsg.shownText().startsWith(QStringLiteral("Waiting for the print system"));
    });
    watch.start(10);
    dialogs().answer(QStringLiteral("The receipt run is under way: 4 of 4 receipts have not been printed yet. "
                                    "Stop the receipt run and quit?"),
                     QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("could not be given the job: the print system does not answer"));
    dialogs().answer(QStringLiteral("0 Receipts have been printed.") + kEol + kEol +
                     QStringLiteral("The printing was stopped before the last receipt."));
    dialogs().answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("No"));
    QuitPaths().front().quit();
    ASSERT_TRUE(PumpUntil([] { return App().hasQuit(); }));
    watch.stop();
    const int made = silent->connectionsMade() - madeBefore;
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    EXPECT_TRUE(waitSaid) << "the quit waited without a word";
    // The print system was waited for once, not once a receipt: besides the page's question, what
    // connected is the background question asked again.
    EXPECT_LT(made, int(ids.size())) << made << " connections";
    silent.reset();
    EXPECT_TRUE(PumpUntil([] { return !PrintSystemSilent(); }));
}

// A print system that takes the connection and never answers holds only the thread that asks
// it: while the receipt's job is asked about, the station's timers fire and its keys are typed,
// the organiser is told on the station that the print system does not answer, and once it
// answers again the job is followed on and its receipt counts as printed when it comes out.
TEST_F(ReceiptSchedulerTest, APrintSystemThatDoesNotAnswerNeverHoldsTheStation)
{
    const QString a = plainId(1);
    cups.pause();
    J().PrintEach.setValue(true);
    AnswerNextPrintDialog(true);
    dialogs().answer(QStringLiteral("The printer AuditionPDF is paused: the pages wait in its queue until it is resumed."));
    scoreThree(a);
    ASSERT_EQ(mark(a), QStringLiteral("p"));
    ASSERT_TRUE(J().followingReceiptJobs());

    // Accepts every connection and reads nothing back.
    const SilentPrintServer silent(cups.server(), 3000);
    ASSERT_TRUE(silent.listening());
    silent.use();

    int ticks = 0;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();
    // The question is with the silent server.
    ASSERT_TRUE(PumpUntil([&] { return silent.asked() && J().askingPrintSystem(); }));
    const int ticksAsked = ticks;
    // Keys come in as the organiser types them, while the question waits.
    postKeysToId();
    ASSERT_TRUE(PumpUntil([&] { return J().ID.text() == QStringLiteral("42"); }));
    EXPECT_TRUE(J().askingPrintSystem()) << "the keys were taken only once the print system had been given up";
    // Said on the station once the answer is overdue, the timer firing all the while.
    const QString notAnswering = QStringLiteral("The print system does not answer");
    ASSERT_TRUE(PumpUntil([&] { return J().AdjustmentMsg.shownText().startsWith(notAnswering); }));
    EXPECT_GE(ticks - ticksAsked, 10) << "a 100 ms timer over an answer that took at least 3 s";
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(mark(a), QStringLiteral("p")) << "no answer is no news: the receipt may still print";

    // The print system answers again: the notice goes, and the receipt, once out, is printed.
    UsePrintServer(cups.server());
    cups.resume();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_FALSE(J().AdjustmentMsg.shownText().startsWith(notAnswering)) << J().AdjustmentMsg.shownText().toStdString();
    EXPECT_EQ(mark(a), QStringLiteral("p"));
    EXPECT_EQ(dialogs().pending(), 0);
}

// Sending a receipt asks the print system too (whether the queue takes jobs, the job itself):
// a print system that takes the connection and never answers holds nothing but the sending.
// The station goes on taking keys while the receipt waits; once the answer is overdue the
// organiser is told the receipt has not been printed, its mark stays off, and the printer stays
// chosen (its dialog would ask the silent print system too). A run stops at such a receipt and
// says so. Once the print system answers again, the missing receipts print.
TEST_F(ReceiptSchedulerTest, AReceiptSentToAPrintSystemThatDoesNotAnswerNeverHoldsTheStation)
{
    const QString a = plainId(1), b = plainId(2), c = plainId(3);
    // The printer is chosen at the first receipt, which prints.
    J().PrintEach.setValue(true);
    AnswerNextPrintDialog(true);
    scoreThree(a);
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    ASSERT_EQ(mark(a), QStringLiteral("p"));
    scoreQuietly(c);

    // Accepts every connection and reads nothing back.
    const SilentPrintServer silent(cups.server(), 3000);
    ASSERT_TRUE(silent.listening());
    silent.use();

    int ticks = 0;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();
    // Whose receipt it is, in each box: the one sent as he was scored, the first of the run.
    const QString notGiven =
        QStringLiteral("The printer \"AuditionPDF\" could not be given the job: the print system does not answer. ") +
        notPrinted(b);
    int ticksSaid = -1;
    dialogs().answer(notGiven, QStringLiteral("OK"), [&] { ticksSaid = ticks; });
    J().PrintEach.setValue(true);
    score(b, {{"40", "40", "40"}, {"30", "30", "30"}, {"20", "20", "20"}});
    // The receipt is with the silent print system.
    ASSERT_TRUE(PumpUntil([&] { return silent.asked() && J().sendingReceipts(); }));
    const int ticksSent = ticks;
    postKeysToId();
    ASSERT_TRUE(PumpUntil([&] { return J().ID.text() == QStringLiteral("42"); }));
    EXPECT_TRUE(J().sendingReceipts()) << "the keys were taken only once the print system had been given up";
    ASSERT_TRUE(PumpUntil([&] { return !J().sendingReceipts() && dialogs().pending() == 0; }));
    EXPECT_GE(ticksSaid - ticksSent, 10) << "a 100 ms timer over an answer that took at least 3 s";
    EXPECT_EQ(mark(b), QString()) << "a receipt the print system was not given is missing";
    EXPECT_TRUE(J().PrinterSet) << "the printer stays chosen: its dialog would ask the silent print system";

    // A run stops at the first receipt not given, says so, and counts none.
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(notGiven);
    dialogs().answer(QStringLiteral("0 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(PumpUntil([&] { return !J().receiptRunning() && dialogs().pending() == 0; }));
    EXPECT_EQ(mark(b), QString());
    EXPECT_EQ(mark(c), QString());

    // The printer is asked for again after a run; while the print system does not answer, its
    // dialog says so (its printers are asked for away from the screen), and is cancelled.
    EXPECT_TRUE(PrintSystemSilent());
    int dialogsShown = 0;
    SilentDialogWatch watch;
    WatchPrintDialogOnSilence(watch, [](PrintDialogWindow& dialog) { dialog.Cancel.push(); });
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("0 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(PumpUntil([&] { return !J().receiptRunning() && dialogs().pending() == 0; }));
    EXPECT_TRUE(watch.answered);
    EXPECT_TRUE(watch.keysTakenWhileAsking);

    // The print system answers again, as it is asked in the background: the missing receipts
    // print, each once (the printer asked for again in its dialog, as after every run).
    UsePrintServer(cups.server());
    ASSERT_TRUE(PumpUntil([] { return !PrintSystemSilent(); }));
    AnswerNextPrintDialog(true, &dialogsShown);
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(PumpUntil([&] { return !J().receiptRunning() && dialogs().pending() == 0; }));
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    EXPECT_EQ(mark(b), QStringLiteral("p"));
    EXPECT_EQ(mark(c), QStringLiteral("p"));
    EXPECT_EQ(dialogsShown, 1);
}

// The print dialog asks the print system for its printers away from the screen: one that takes
// the connection and never answers holds nothing, whichever way the dialog is met. Print All
// Missing Receipts before anything was known of the print system: the dialog says it is asking,
// takes keys while a timer fires, says the print system does not answer, and the receipts go to
// the PDF file chosen there. Accept Scores with Print when Scored and no printer chosen: the
// dialog is cancelled with Escape, the scores stay posted, and the station takes the next ID.
TEST_F(ReceiptSchedulerTest, APrintDialogOverASilentPrintSystemLeavesTheStationFree)
{
    const QString a = plainId(1), b = plainId(2), c = plainId(3);
    scoreQuietly(b);
    scoreQuietly(c);
    const SilentPrintServer silent(cups.server(), 3000);
    ASSERT_TRUE(silent.listening());
    silent.use();
    ASSERT_FALSE(PrintSystemSilent());

    const QString pdf = QDir(home()).filePath(QStringLiteral("Missing receipts.pdf"));
    SilentDialogWatch missing;
    WatchPrintDialogOnSilence(missing, [pdf](PrintDialogWindow& dialog) {
        dialog.Printer.setListIndex(dialog.pdfRow());
        dialog.File.setText(pdf);
        dialog.Print.push();
    });
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(PumpUntil([&] { return !J().receiptRunning() && !J().sendingReceipts() && dialogs().pending() == 0; }));
    EXPECT_TRUE(missing.sawAsking);
    EXPECT_TRUE(missing.keysTakenWhileAsking) << "the keys were taken only once the print system had been given up";
    EXPECT_TRUE(missing.saidSilent);
    EXPECT_GE(missing.ticksWhileAsking, 10) << "a 100 ms timer over an answer that took at least 3 s";
    EXPECT_EQ(mark(b), QStringLiteral("p"));
    EXPECT_EQ(mark(c), QStringLiteral("p"));
    // One file a receipt: the one chosen, then numbered beside it.
    QStringList pages;
    for (const QString& file : {pdf, QDir(home()).filePath(QStringLiteral("Missing receipts 2.pdf"))}) {
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        ASSERT_EQ(PdfPageCount(file), 1);
        pages << PdfFirstPageLines(file).join(QLatin1Char(' '));
    }
    EXPECT_EQ(pages.filter(b).size(), 1) << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pages.filter(c).size(), 1) << pages.join(QLatin1Char('|')).toStdString();

    SilentDialogWatch scored;
    WatchPrintDialogOnSilence(scored, [](PrintDialogWindow& dialog) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Escape);
    });
    J().PrintEach.setValue(true);
    score(a, {{"40", "40", "40"}, {"30", "30", "30"}, {"20", "20", "20"}});
    ASSERT_TRUE(PumpUntil([&] { return scored.answered && !J().sendingReceipts(); }));
    EXPECT_TRUE(scored.sawAsking);
    EXPECT_TRUE(scored.keysTakenWhileAsking);
    EXPECT_GE(scored.ticksWhileAsking, 10);
    EXPECT_GE(rowWithId(Judged().JudgedList, JudgedCol::ID, a), 0) << "the scores stay posted";
    EXPECT_EQ(mark(a), QString()) << "nothing was printed";
    postKeysToId();
    EXPECT_TRUE(PumpUntil([&] { return J().ID.text() == QStringLiteral("42"); }));
    EXPECT_EQ(dialogs().pending(), 0);
}

// The station's window goes (another event opened, the program quitting) without waiting for
// a question the print system has taken and not answered: the question is cut short.
TEST_F(ReceiptSchedulerTest, TheStationGoesWithoutWaitingForAPrintSystemThatDoesNotAnswer)
{
    cups.pause();
    J().PrintEach.setValue(true);
    AnswerNextPrintDialog(true);
    dialogs().answer(kPausedNote);
    scoreThree(plainId(1));
    ASSERT_TRUE(J().followingReceiptJobs());

    // Far longer than the test may take: only a question cut short lets the window go in time.
    const int patience = 600000;
    const SilentPrintServer silent(cups.server(), patience);
    ASSERT_TRUE(silent.listening());
    silent.use();
    ASSERT_TRUE(PumpUntil([&] { return silent.asked() && J().askingPrintSystem(); }));

    QElapsedTimer took;
    took.start();
    QPointer<JudgeWindow> station(&J());
    // As File > New and Open do: every window closed and made anew.
    App().CloseOpenAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(station.isNull());
    EXPECT_LT(took.elapsed(), patience / 2) << "the window waited for the print system's answer";
}

// A queue that prints but keeps no more jobs (the print system's limit reached) is waited for:
// the station says so, the run goes on once the queue has printed some of what it holds, and
// every page comes out once (a student whose second card waited gets it, and his first only
// once), none named lost though the print system forgets finished jobs to make room. Escape
// stops the wait, counting the student whose first page went.
TEST_F(ReceiptFullQueueTest, ARunWaitsForAFullQueueThatIsPrintingAndGoesOnWhenItTakesJobsAgain)
{
    // Seven students of two judged cards each: a page for each card.
    QStringList ids;
    for (int c = 1; c <= 7; ++c) ids << plainId(c);
    for (const QString& id : ids) scoreQuietly(id);
    ListBox& judged = Judged().JudgedList;
    for (const QString& id : ids) {
        const int card = rowWithId(judged, JudgedCol::ID, id);
        QStringList cells;
        for (int col = 0; col < judged.columnCount(); ++col) cells << judged.cell(card, col);
        judged.addRow(cells);
    }
    J().PrinterSet = true;
    const QString waiting = QStringLiteral("The printer AuditionPDF is full: waiting until it has printed some. Escape stops.");
    const auto waitingForTheQueue = [&] { return J().AdjustmentMsg.shownText() == waiting; };
    const int watch = WatchFinishedJobs();
    ASSERT_GT(watch, 0);
    int next = 1;
    const auto pagesPrinted = [&] {
        int pages = 0;
        for (const FinishedJob& f : FinishedJobsSince(watch, next, nullptr)) pages += f.printed ? 1 : 0;
        return pages;
    };

    // The printer busy with the first page: the queue takes two more (the first student's second
    // page and the second student's first), then no more.
    ASSERT_TRUE(cups.holdDevice());
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("7 Receipts have been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(PumpUntil(waitingForTheQueue));
    EXPECT_TRUE(J().receiptRunning());
    EXPECT_EQ(cups.jobs(QStringLiteral("not-completed")).size(), 3);
    EXPECT_EQ(J().ProgressBar1.value(), 1);
    ASSERT_TRUE(cups.letDeviceGo());
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    EXPECT_FALSE(waitingForTheQueue());
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
    EXPECT_EQ(pagesPrinted(), 14);

    // Again, all missing; Escape while the second student's second page waits stops the run.
    for (int r = 0; r < judged.rowCount(); ++r) judged.setCellTag(r, JudgedTag::PrintedMark, QString());
    ASSERT_TRUE(cups.holdDevice());
    J().PrinterSet = true;
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("Escape stopped the printing before the last receipt."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(PumpUntil(waitingForTheQueue));
    QTest::keyPress(&J(), Qt::Key_Escape);
    EXPECT_TRUE(RunEnded());
    QTest::keyRelease(&J(), Qt::Key_Escape);
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    EXPECT_TRUE(dialogs().messages.last().startsWith(QStringLiteral("2 Receipts have been printed."))) << dialogs().messages.last().toStdString();
    EXPECT_FALSE(waitingForTheQueue());
    ASSERT_TRUE(cups.letDeviceGo());
    ASSERT_TRUE(cups.waitUntilDone());
    int marked = 0;
    for (const QString& id : ids) marked += mark(id) == QStringLiteral("p") ? 1 : 0;
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(pagesPrinted(), 3);
    EndWatch(watch);
}

// Whatever the printer or file chosen for the receipts does with a receipt it cannot take, the
// next receipt shows the print dialog, so that another can be chosen; a numbered receipt file
// that cannot be written is named as the file it was.
TEST_F(ReceiptSchedulerTest, AfterARefusedReceiptTheNextShowsThePrintDialog)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = QDir(home.path()).filePath(QStringLiteral("receipts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto file = [&](const QString& name) { return QDir(folder).filePath(name); };
    J().PrintEach.setValue(true);
    int shown = 0;

    // The queue chosen takes the first receipt, then rejects jobs.
    AnswerNextPrintDialog(true, &shown);
    scoreThree(plainId(1));
    ASSERT_EQ(mark(plainId(1)), QStringLiteral("p"));
    // The first job is out before the queue is told to refuse: a job ending on the queue sets
    // the queue's message anew, and would take the reason given here away with it.
    ASSERT_TRUE(cups.waitUntilDone());
    cups.reject(QStringLiteral("Out of paper"));
    dialogs().answer(QStringLiteral("The printer AuditionPDF is not accepting jobs: Out of paper. The receipt of "));
    scoreThree(plainId(2));
    EXPECT_EQ(mark(plainId(2)), QString());
    EXPECT_EQ(shown, 1);

    // The next receipt asks; a file chosen, the one after goes beside it without a dialog.
    AnswerNextPrintDialogToFile(file(QStringLiteral("Receipts.pdf")), &shown);
    scoreThree(plainId(3));
    EXPECT_EQ(shown, 2);
    scoreThree(plainId(4));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(PdfPageCount(file(QStringLiteral("Receipts.pdf"))), 1);
    EXPECT_EQ(PdfPageCount(file(QStringLiteral("Receipts 2.pdf"))), 1);
    EXPECT_EQ(mark(plainId(4)), QStringLiteral("p"));

    // The folder removed: the third file cannot be written, and is named as the one it was.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    dialogs().answer(QStringLiteral("Could not write the file \"%1\": the folder \"%2\" does not exist. The receipt of ")
                         .arg(QDir::toNativeSeparators(file(QStringLiteral("Receipts 3.pdf"))), QDir::toNativeSeparators(folder)));
    scoreThree(plainId(5));
    EXPECT_EQ(mark(plainId(5)), QString());
    EXPECT_EQ(shown, 2);

    // The next receipt asks again, and goes to the printer chosen there.
    cups.accept();
    AnswerNextPrintDialog(true, &shown);
    scoreThree(plainId(6));
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(mark(plainId(6)), QStringLiteral("p"));
    EXPECT_EQ(dialogs().pending(), 0);
}

} // namespace

namespace {

class ReceiptQueueTest : public ReceiptTest {
protected:
    void writeQueue(const QStringList& lines)
    {
        QFile f(ReceiptQueuePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join("\n").toUtf8() + "\n");
    }
    QString schoolOf(const QString& id) const
    {
        const ListBox& roster = Students().StudentList;
        return roster.cell(rowWithId(roster, StudentCol::ID, id), StudentCol::School);
    }
    void printFromJudged()
    {
        Judged().show();
        App().dispatchCommand(QStringLiteral("FilePrint"));
        EXPECT_TRUE(RunEnded());
    }
    // The lines of the queue file as they stand.
    static QStringList queueLines()
    {
        QFile f(ReceiptQueuePath());
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<no file>")};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(ReceiptQueueTest, TheQueuePrintsOncePerStudentBySchoolAndAsksToDelete)
{
    QFile::remove(ReceiptQueuePath());
    dialogs().answer(QStringLiteral("No printing files available."));
    printFromJudged();

    const QString a = plainId(1), b = plainId(2), c = plainId(3) + '*';
    // c has a fixed slot: typed in by his number, filed, queued and printed under his whole ID.
    ListBox& roster = Students().StudentList;
    roster.setCell(rowWithId(roster, StudentCol::ID, c.chopped(1)), StudentCol::ID, c);
    for (const QString& id : {a, b, c}) scoreQuietly(StationKey(id));
    // b's school first, then a's; a twice in other letter case; c with his fixed-slot mark.
    writeQueue({"zz " + schoolOf(a) + a, "ZZ " + schoolOf(a).toUpper() + a, "aa " + schoolOf(b) + b, "mm" + c});
    Results().hide();
    const auto run = [&](const QString& deleteAnswer, bool asked) {
        printers().jobs.clear();
        dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files."));
        dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), deleteAnswer);
        dialogs().answer(QStringLiteral("You may now continue audition scoring."));
        if (asked) printers().print();
        printFromJudged();
        QStringList ids;
        for (const auto& job : printers().jobs) ids << job->drawn[3].text;
        return ids;
    };
    EXPECT_EQ(run("No", true), QStringList({b, c, a}));
    EXPECT_TRUE(QFile::exists(ReceiptQueuePath()));
    EXPECT_TRUE(Results().visible());
    EXPECT_TRUE(Students().StudentList.visible());
    EXPECT_TRUE(J().ID.isVisible());
    for (const QString& id : {a, b, c}) EXPECT_EQ(mark(id), QStringLiteral("p"));
    // Kept, it prints again, on the printer chosen the first time; then it goes.
    EXPECT_EQ(run("Yes", false), QStringList({b, c, a}));
    EXPECT_FALSE(QFile::exists(ReceiptQueuePath()));
}

// A linked primary in the print file gets his combined totals, as from every other run, and
// his secondaries their own pages.
TEST_F(ReceiptQueueTest, ALinkedStudentPrintsAsFromEveryOtherRun)
{
    const QString primary = primaryId();
    const QStringList secondaries = secondaryIdsOf(primary);
    J().PrintEach.setValue(false);
    score(secondaries[0], {{"50", "50", "50"}});
    score(secondaries[1], {{"25", "10", "40"}});
    writeQueue({"1" + primary, "2" + secondaries[0], "3" + secondaries[1]});
    dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files."));
    dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("3 Receipts have been printed."));
    printers().print();
    printFromJudged();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_FALSE(dialogs().messages.join(kEol).contains(QStringLiteral("Not printed:"))) << dialogs().messages.join(kEol).toStdString();
    ASSERT_EQ(printers().jobs.size(), 3u);
    const PrintJob& combined = *printers().jobs[0];
    EXPECT_EQ(combined.sheets, 1);
    EXPECT_NE(combined.find("GRAND TOTAL:"), nullptr);
    EXPECT_NE(combined.find("73.50"), nullptr);
    EXPECT_EQ(combined.texts().filter("JUDGE 1").size(), 0);
    for (int k = 1; k <= 2; ++k) {
        const PrintJob& own = *printers().jobs[size_t(k)];
        EXPECT_EQ(own.sheets, 1);
        EXPECT_TRUE(own.texts().contains(secondaries[k - 1]));
        EXPECT_FALSE(own.texts().contains("GRAND TOTAL:")) << "his own page alone";
    }
    for (const QString& id : {primary, secondaries[0], secondaries[1]}) EXPECT_EQ(mark(id), QStringLiteral("p"));
    EXPECT_FALSE(QFile::exists(ReceiptQueuePath()));
}

TEST_F(ReceiptQueueTest, ReceiptsGoWhereReceiptsWereSentNotToAListsFile)
{
    CupsScheduler cups;
    QString why;
    if (!cups.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
    const SystemPrintersWhileHere system;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString a = plainId(1), b = plainId(2);
    for (const QString& id : {a, b}) scoreQuietly(id);
    const QStringList queue = {schoolOf(a) + a, schoolOf(b) + b};
    int printDialogs = 0;
    const auto runTheQueue = [&] {
        dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files."));
        dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("No"));
        dialogs().answer(QStringLiteral("2 Receipts have been printed."));
        printFromJudged();
        EXPECT_EQ(dialogs().pending(), 0);
    };

    // The receipts through the dialog, to the queue.
    writeQueue(queue);
    AnswerNextPrintDialog(true, &printDialogs);
    runTheQueue();
    EXPECT_EQ(printDialogs, 1);
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_EQ(cups.jobs(QStringLiteral("completed")).size(), 2);

    // The results list printed to a PDF file of its own.
    const QString list = QDir(folder.path()).filePath(QStringLiteral("res.pdf"));
    dialogs().onModal(QStringLiteral("PrintResults"), [](Window& w) {
        auto& print = static_cast<PrintResultsWindow&>(w);
        print.CatMenu.setListIndex(0);
        print.PrintScores.setValue(true);
        print.PrintEm.push();
    });
    AnswerNextPrintDialogToFile(list, &printDialogs);
    Results().show();
    App().dispatchCommand(QStringLiteral("FilePrint"));
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(printDialogs, 2);
    ASSERT_TRUE(QFileInfo::exists(list));
    EXPECT_TRUE(PdfFirstPageLines(list).join(QLatin1Char(' ')).contains(a));

    // The print file run again: no dialog, and the receipts go to the queue, as they were sent;
    // nothing is written beside the list, and the list is as it was.
    for (const QString& id : {a, b}) Judged().JudgedList.setCellTag(rowWithId(Judged().JudgedList, 0, id), JudgedTag::PrintedMark, QString());
    const QByteArray listBytes = [&] {
        QFile f(list);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    runTheQueue();
    EXPECT_EQ(printDialogs, 2) << "the second run goes without a dialog";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("res.pdf")});
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), listBytes);
    ASSERT_TRUE(cups.waitUntilDone());
    EXPECT_EQ(cups.jobs(QStringLiteral("completed")).size(), 4);
    // The queue prints by school: the last job is the receipt of the line that sorts last.
    const QString last = queue[0].compare(queue[1], Qt::CaseInsensitive) < 0 ? b : a;
    EXPECT_TRUE(PdfFirstPageLines(cups.deviceFile()).join(QLatin1Char(' ')).contains(last));
    for (const QString& id : {a, b}) EXPECT_EQ(mark(id), QStringLiteral("p"));
}

TEST_F(ReceiptQueueTest, AfterARunTheFileHoldsExactlyWhatDidNotPrint)
{
    const QString a = plainId(1), b = plainId(2), c = plainId(3);
    for (const QString& id : {a, b, c}) scoreQuietly(id);
    const QString lineA = "1" + schoolOf(a) + a, lineB = "2" + schoolOf(b) + b, lineC = "3" + schoolOf(c) + c;
    // a twice (in other letter case), and an empty line that names no one.
    writeQueue({lineA, lineB, QString(), lineC, lineA.toUpper()});
    ListBox& roster = Students().StudentList;
    const int bRow = rowWithId(roster, StudentCol::ID, b);
    QStringList bCells;
    for (int col = 0; col < roster.columnCount(); ++col) bCells << roster.cell(bRow, col);
    roster.removeRow(bRow);
    // A run of the queue: its opening message, then what it says on the way (with the button
    // pushed), then its closing message; the number of receipts printed.
    const auto run = [&](const QString& closing, const QList<std::pair<QString, QString>>& onTheWay = {}) {
        printers().jobs.clear();
        dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files."));
        for (const auto& [text, button] : onTheWay) dialogs().answer(text, button);
        dialogs().answer(closing);
        printFromJudged();
        return printers().jobs.size();
    };

    // b cannot be printed: the run says so, prints the rest, and the file keeps b alone.
    printers().print();
    EXPECT_EQ(run(QStringLiteral("2 Receipts have been printed.")), 2u);
    QString said = dialogs().messages.last();
    EXPECT_TRUE(said.contains(QStringLiteral("Not printed:") + kEol + b + " " + bCells[StudentCol::FirstName])) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The receipts not printed stay in the print file; printing it again prints only those.")))
        << said.toStdString();
    EXPECT_EQ(queueLines(), QStringList{lineB});
    // Printed again (and again), it prints nobody twice.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(run(QStringLiteral("0 Receipts have been printed.")), 0u);
    EXPECT_EQ(queueLines(), QStringList{lineB});

    // The file is rewritten by the checked writer: where it cannot be written, it stays as it was.
    // The limit is the file's alone: the backups the marks asked for are written first.
    writeQueue({lineA, lineB});
    ASSERT_TRUE(PumpUntil(backedUp));
    {
        const FileSizeLimit full{0};
        ASSERT_TRUE(full.ok());
        EXPECT_EQ(run(QStringLiteral("1 Receipt has been printed.")), 1u);
    }
    said = dialogs().messages.last();
    EXPECT_TRUE(said.contains(QStringLiteral("Could not write the file \"%1\": File too large. The print file is kept as it was")
                                  .arg(QDir::toNativeSeparators(ReceiptQueuePath()))))
        << said.toStdString();
    EXPECT_EQ(queueLines(), QStringList({lineA, lineB}));

    // The file took what did not print, and then the disk did not confirm that it keeps it: what
    // the file holds is said, and what printing it again prints, not that it was kept as it was.
    const QString queuePath = ReceiptQueuePath();
    SetFolderSyncAfterRenameForTests([&](const QString& synced) {
        return synced == QFileInfo(queuePath).absolutePath() && queueLines() == QStringList{lineB} ? EIO : 0;
    });
    {
        const auto unhook = qScopeGuard([] { SetFolderSyncAfterRenameForTests({}); });
        EXPECT_EQ(run(QStringLiteral("1 Receipt has been printed.")), 1u);
    }
    said = dialogs().messages.last();
    EXPECT_TRUE(said.contains(QStringLiteral("The file \"%1\" now holds what was just written, but the disk did not "
                                             "confirm that it keeps it")
                                  .arg(QDir::toNativeSeparators(queuePath))))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The receipts not printed stay in the print file; printing it again prints only those.")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("kept as it was"))) << said.toStdString();
    EXPECT_EQ(queueLines(), QStringList{lineB});
    writeQueue({lineA, lineB});

    // b back in the roster: the rest prints, and then the question.
    roster.addRow(bCells);
    EXPECT_EQ(run(QStringLiteral("2 Receipts have been printed."),
                  {{QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("Yes")}}),
              2u);
    EXPECT_FALSE(QFile::exists(ReceiptQueuePath()));

    // A run stopped by a printer that fails keeps what did not print, nothing more.
    writeQueue({lineA, lineB, lineC});
    J().PrinterSet = false;
    printers().print();
    printers().currentPrinterMissing = QStringLiteral("The printer \"Desk\" is no longer available.");
    EXPECT_EQ(run(QStringLiteral("1 Receipt has been printed."),
                  {{QStringLiteral("The printer \"Desk\" is no longer available. The receipt of "),
                    QStringLiteral("OK")}}),
              1u);
    printers().currentPrinterMissing.clear();
    EXPECT_TRUE(dialogs().messages.last().contains(QStringLiteral("The printing was stopped")));
    EXPECT_EQ(queueLines(), QStringList({lineB, lineC}));

    // A cancelled printer dialog stops the run at once: one dialog, not one a student, and the
    // file is as it was.
    J().PrinterSet = false;
    const int before = int(printers().dialogs.size());
    printers().cancel();
    EXPECT_EQ(run(QStringLiteral("0 Receipts have been printed.")), 0u);
    EXPECT_EQ(int(printers().dialogs.size()), before + 1);
    said = dialogs().messages.last();
    EXPECT_TRUE(said.contains(QStringLiteral("The printing was stopped"))) << said.toStdString();
    EXPECT_EQ(queueLines(), QStringList({lineB, lineC}));
    EXPECT_TRUE(Results().visible());
}

TEST_F(ReceiptQueueTest, AQueueThatCannotBeReadOrRemovedIsSaid)
{
    scoreQuietly(plainId(1));
    // A folder where the file should be: there is something, but it cannot be read or removed.
    QFile::remove(ReceiptQueuePath());
    ASSERT_TRUE(QDir().mkpath(ReceiptQueuePath() + "/inside"));
    dialogs().answer(QStringLiteral("The print file \"%1\" cannot be read").arg(QDir::toNativeSeparators(ReceiptQueuePath())));
    printFromJudged();
    EXPECT_FALSE(dialogs().messages.last().contains(QStringLiteral("No printing files available.")));

    dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("The print file \"%1\" could not be deleted").arg(QDir::toNativeSeparators(ReceiptQueuePath())));
    App().dispatchCommand(QStringLiteral("ToolsDeletePrintFile"));
    EXPECT_TRUE(QFileInfo::exists(ReceiptQueuePath()));
    QDir(ReceiptQueuePath()).removeRecursively();
}

// Escape pressed as the run begins stops it before the first receipt, and the run says Escape
// stopped it; an Escape pressed before the run (that answered a box, its release gone elsewhere)
// does not.
TEST_F(ReceiptQueueTest, EscapeHeldStopsTheRunAndKeepsTheFile)
{
    scoreQuietly(plainId(1));
    writeQueue({schoolOf(plainId(1)) + plainId(1)});
    QTest::keyPress(&J(), Qt::Key_Escape);
    dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files."));
    dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("No"));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    printers().print();
    printFromJudged();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(printers().jobs.size(), 1u);
    printers().jobs.clear();

    dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files."),
                     QStringLiteral("OK"), [this] { QTest::keyPress(&J(), Qt::Key_Escape); });
    dialogs().answer(QStringLiteral("0 Receipts have been printed.") + kEol + kEol +
                     QStringLiteral("Escape stopped the printing before the last receipt."));
    printFromJudged();
    QTest::keyRelease(&J(), Qt::Key_Escape);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_TRUE(printers().jobs.empty());
    EXPECT_TRUE(QFile::exists(ReceiptQueuePath()));
    EXPECT_TRUE(Judged().JudgedList.visible());
    EXPECT_TRUE(Results().visible());
}

// The print file's run shows its course on the station's bar as it goes, as every receipt run
// does, and the event loop turns between students (the windows are painted; a call queued while a
// receipt prints runs before the next one). Escape held down part way stops it before the next
// student and says how far it got.
TEST_F(ReceiptQueueTest, TheQueueRunShowsItsCourseAndStopsForEscapeHeld)
{
    const QStringList ids = {plainId(1), plainId(2), plainId(3), plainId(4)};
    QStringList lines;
    for (const QString& id : ids) {
        scoreQuietly(id);
        lines << schoolOf(id) + id;
    }
    writeQueue(lines);
    struct Sample {
        bool shown;
        int maximum, value;
    };
    std::vector<Sample> samples;
    int queuedCallRanAfter = -1;  // receipts printed when the call queued at the first one ran
    printers().whilePrinting = [&] {
        samples.push_back({J().ProgressBar1.isVisible(), J().ProgressBar1.maximum(), J().ProgressBar1.value()});
        if (samples.size() == 1)
            QTimer::singleShot(0, [&] { queuedCallRanAfter = int(printers().jobs.size()); });
    };
    dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files."));
    dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("No"));
    dialogs().answer(QStringLiteral("4 Receipts have been printed."));
    printers().print();
    printFromJudged();
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_EQ(samples.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(samples[size_t(k)].shown);
        EXPECT_EQ(samples[size_t(k)].maximum, 4);
        EXPECT_EQ(samples[size_t(k)].value, k);
    }
    EXPECT_GE(queuedCallRanAfter, 1);
    EXPECT_LT(queuedCallRanAfter, 4) << "the event loop did not turn between students";
    EXPECT_FALSE(J().ProgressBar1.isVisible());

    // Escape held down while the second receipt prints: two printed, the rest stay in the file.
    printers().jobs.clear();
    samples.clear();
    printers().whilePrinting = [&] {
        samples.push_back({J().ProgressBar1.isVisible(), J().ProgressBar1.maximum(), J().ProgressBar1.value()});
        if (samples.size() == 2) QTest::keyPress(&J(), Qt::Key_Escape);
    };
    dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files."));
    dialogs().answer(QStringLiteral("2 Receipts have been printed.") + kEol + kEol +
                     QStringLiteral("Escape stopped the printing before the last receipt."));
    printFromJudged();
    QTest::keyRelease(&J(), Qt::Key_Escape);
    printers().whilePrinting = nullptr;
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    EXPECT_EQ(printers().jobs.size(), 2u);
    EXPECT_EQ(queueLines().size(), 2);
}

// A quit asked for while a receipt run prints (the frame's close box, heard between students, or
// a command queued meanwhile) names the run and what is still to print; No keeps the run going to
// its end, Yes stops it before the next student, the run says how far it got, and then the quit
// goes on.
TEST_F(ReceiptQueueTest, QuitDuringAReceiptRunAsksFirstAndYesStopsIt)
{
    const QString exitQuestion = QStringLiteral("You are about to exit Tessivar WITHOUT SAVING!!!");
    const std::vector<QuitPath> paths = QuitPaths();
    const struct {
        const char* run;
        // Answers the run's own questions up to its printing; starts it.
        std::function<void()> opening, start;
        // The run's closing words once stopped after the first student.
        QString stopped;
    } runs[] = {
        {"the print file",
         [this] { dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files.")); },
         [this] { printFromJudged(); },
         QStringLiteral("1 Receipt has been printed.") + kEol + kEol +
             QStringLiteral("The printing was stopped before the last receipt.") + kEol + kEol +
             QStringLiteral("The receipts not printed stay in the print file")},
        {"Print All Missing Receipts",
         [this] { dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes")); },
         [this] {
             J().PrintMissingReceipts.push();
             EXPECT_TRUE(RunEnded());
         },
         QStringLiteral("1 Receipt has been printed.") + kEol + kEol +
             QStringLiteral("The printing was stopped before the last receipt.")},
    };
    const QString question = QStringLiteral("The receipt run is under way: 3 of 4 receipts have not been printed "
                                            "yet. Stop the receipt run and quit?");
    bool first = true;
    const auto freshEvent = [&] {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        QStringList lines;
        for (int k = 1; k <= 4; ++k) {
            scoreQuietly(plainId(k));
            lines << schoolOf(plainId(k)) + plainId(k);
        }
        writeQueue(lines);
        printers().print();
        // The scoring's backups are written before anything is asked.
        ASSERT_TRUE(WaitUntil([] { return !Judge().backupRunning(); }, 20000));
    };
    // The quit comes while the first receipt prints, and is heard before the next student.
    const auto quitAtTheFirstReceipt = [&](const std::function<void()>& quit) {
        printers().whilePrinting = [&, quit] {
            if (printers().jobs.size() == 1) QTimer::singleShot(0, quit);
        };
    };
    for (const auto& r : runs) {
        for (const auto& p : paths) {
            SCOPED_TRACE(std::string(r.run) + ", " + p.path);
            // No, the default: the run prints every receipt and the program goes on.
            freshEvent();
            quitAtTheFirstReceipt(p.quit);
            r.opening();
            if (p.setUpExit) dialogs().answer(exitQuestion, QStringLiteral("Yes"));
            dialogs().pressReturn(question);
            if (QString::fromLatin1(r.run) == QStringLiteral("the print file"))
                dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("No"));
            dialogs().answer(QStringLiteral("4 Receipts have been printed."));
            r.start();
            printers().whilePrinting = nullptr;
            EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
            EXPECT_EQ(printers().jobs.size(), 4u);
            Pump(50);
            EXPECT_FALSE(App().hasQuit());

            // Yes: the run stops after the first student and says so, then the quit goes on.
            freshEvent();
            quitAtTheFirstReceipt(p.quit);
            r.opening();
            if (p.setUpExit) dialogs().answer(exitQuestion, QStringLiteral("Yes"));
            dialogs().answer(question, QStringLiteral("Yes")).answer(r.stopped);
            if (!p.setUpExit)
                dialogs().answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("No"));
            r.start();
            printers().whilePrinting = nullptr;
            EXPECT_EQ(printers().jobs.size(), 1u);
            EXPECT_TRUE(WaitUntil([] { return App().hasQuit(); }, 20000));
            EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
        }
    }
}

// While a run prints, the station's input choices and Print when Scored are greyed out as its
// buttons are, and stand as they were afterwards. A queue run ends with the Results window in
// front, so the next File > Print (Ctrl+P) prints results.
TEST_F(ReceiptQueueTest, ARunGreysTheInputChoicesAndPrintWhenScoredAndLeavesTheResultsInFront)
{
    const QString a = plainId(1), b = plainId(2);
    for (const QString& id : {a, b}) scoreQuietly(id);
    J().PrintEach.setValue(true);
    struct Seen {
        bool input, reader, printEach;
    };
    std::vector<Seen> seen;
    printers().whilePrinting = [&] {
        seen.push_back({J().GroupBox1.isEnabled(), J().ChatsworthACP200.isEnabled(), J().PrintEach.isEnabled()});
    };
    const auto expectGreyWhilePrinting = [&](const char* run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(seen.size(), 2u);
        for (const Seen& s : seen) {
            EXPECT_FALSE(s.input);
            EXPECT_FALSE(s.reader);
            EXPECT_FALSE(s.printEach);
        }
        EXPECT_TRUE(J().GroupBox1.isEnabled());
        EXPECT_TRUE(J().ChatsworthACP200.isEnabled());
        EXPECT_TRUE(J().PrintEach.isEnabled());
        EXPECT_TRUE(J().PrintEach.value());
    };

    writeQueue({"1" + schoolOf(a) + a, "2" + schoolOf(b) + b});
    dialogs().answer(QStringLiteral("Do not attempt to access Tessivar while developing print files."));
    dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("You may now continue audition scoring."));
    printers().print();
    printFromJudged();
    expectGreyWhilePrinting("the print file");
    EXPECT_EQ(Window::frontWindow(), &Results());
    bool resultsAsked = false;
    dialogs().onModal(QStringLiteral("PrintResults"), [&](Window& w) {
        resultsAsked = true;
        static_cast<PrintResultsWindow&>(w).Abort.push();
    });
    App().dispatchCommand(QStringLiteral("FilePrint"));
    EXPECT_TRUE(RunEnded());
    EXPECT_TRUE(resultsAsked);

    // Print All Missing Receipts: the same.
    seen.clear();
    for (const QString& id : {a, b})
        Judged().JudgedList.setCellTag(rowWithId(Judged().JudgedList, JudgedCol::ID, id), JudgedTag::PrintedMark,
                                       QString());
    J().PrinterSet = false;
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("2 Receipts have been printed."));
    printers().print();
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    expectGreyWhilePrinting("missing receipts");
    printers().whilePrinting = nullptr;
}

TEST_F(ReceiptQueueTest, TheQueueFileStaysInTheDataFolderWhateverTheEventName)
{
    const QString folder = QDir(DataFolder()).canonicalPath();
    for (const QString& name : {QStringLiteral("Band/../../Festival"), QStringLiteral(".."), QStringLiteral("a\\b:c\td"),
                                QString()}) {
        SCOPED_TRACE(name.toStdString());
        ::Setup().Groups.setCell(0, 1, name);
        const QFileInfo info(ReceiptQueuePath());
        EXPECT_EQ(QDir(info.absolutePath()).canonicalPath(), folder);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("Temp")));
        EXPECT_FALSE(info.fileName().contains(QStringLiteral("..")));
    }
    // An event file may carry a name too long for a file name: the queue is still written.
    ::Setup().Groups.setCell(0, 1, QString(300, QLatin1Char('x')));
    {
        QFile f(ReceiptQueuePath());
        EXPECT_LE(QFileInfo(f).fileName().toUtf8().size(), 255);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << f.errorString().toStdString();
        f.close();
        f.remove();
    }
    ::Setup().Groups.setCell(0, 1, QString());
    EXPECT_EQ(QFileInfo(ReceiptQueuePath()).fileName(), QStringLiteral("Temp"));
    // Tools > Delete Print File deletes it after asking.
    scoreQuietly(plainId(1));
    writeQueue({QString()});
    MenuItem* deleteFile = App().menuBar().find(QStringLiteral("ToolsDeletePrintFile"));
    ASSERT_NE(deleteFile, nullptr);
    EXPECT_EQ(deleteFile->text(), QStringLiteral("Delete Print File"));
    dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("No"));
    App().menuBar().choose(*deleteFile);
    EXPECT_TRUE(QFile::exists(ReceiptQueuePath()));
    dialogs().answer(QStringLiteral("OK to delete the temporary print file?"), QStringLiteral("Yes"));
    App().menuBar().choose(*deleteFile);
    EXPECT_FALSE(QFile::exists(ReceiptQueuePath()));
    dialogs().answer(QStringLiteral("No printing files available."));
    App().menuBar().choose(*deleteFile);
}

} // namespace

#include "datafile/Backup.h"

#include <QDialog>
#include <QSemaphore>

namespace {

// Holds each backup's worker before it writes, until the test lets it go.
QSemaphore backupGate;
void waitAtBackupGate()
{
    backupGate.acquire();
}

// A receipt whose job is dropped while a box is up keeps its mark until the box has gone (the
// organiser is told then, not over it). Meanwhile every backup still has it printed: the job's
// line beside the event is all that puts that right after a crash, and stays until a backup
// begun after the mark was taken back has been written.
class ReceiptLostBehindABoxTest : public ReceiptTest {
protected:
    void TearDown() override
    {
        box_.reset();
        backupGate.release(100);
        App().waitForBackup(120000);
        BackupTask::setBeforeWriteForTests(nullptr);
        backupGate.acquire(backupGate.available());
        ReceiptTest::TearDown();
    }
    // Whether the jobs kept beside the event have the job, with the student's ID.
    static bool keptJob(int job, const QString& id)
    {
        const QStringList lines =
            QString::fromUtf8(ReadFileBytes(ReceiptJobsPath()).value_or(QByteArray())).split(QLatin1Char('\n'));
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            return parts.size() == 4 && parts[1] == QString::number(job) && parts[2].split(QLatin1Char(',')).contains(id) &&
                   !parts[3].isEmpty();
        });
    }
    // A window of the program's that holds everything else while it is up, as a box does.
    void putUpABox()
    {
        box_ = std::make_unique<QDialog>();
        box_->setWindowModality(Qt::ApplicationModal);
        box_->show();
        ASSERT_EQ(QApplication::activeModalWidget(), box_.get());
    }
    // a's receipt waits in the paused queue, printed in the backup; its job is then cancelled
    // while a box is up (`stoppedFirst`: after the print system stopped it, which was learnt
    // behind the box too), and a backup is begun and written after that was learnt.
    void loseTheReceiptBehindABox(CupsScheduler& cups, bool stoppedFirst = false)
    {
        ASSERT_TRUE(App().AutoSave);
        a = plainId(1);
        cups.pause();
        J().PrintEach.setValue(true);
        AnswerNextPrintDialog(true);
        dialogs().answer(kPausedNote);
        scoreThree(a);
        ASSERT_EQ(mark(a), QStringLiteral("p"));
        ASSERT_TRUE(PumpUntil(backedUp));
        ASSERT_EQ(backedUpMark(a), QStringLiteral("p"));
        const QList<int> jobs = cups.jobNumbers(QStringLiteral("not-completed"));
        ASSERT_EQ(jobs.size(), 1);
        job = jobs.first();
        ASSERT_TRUE(keptJob(job, a));

        putUpABox();
        if (stoppedFirst) {
            ASSERT_TRUE(cups.breakDevice());
            cups.resume();
            ASSERT_TRUE(PumpUntil([&] { return J().receiptMarksDueBack(); }));
        }
        ASSERT_TRUE(cups.cancelJob(job));
        ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJob(job); }));
        EXPECT_EQ(mark(a), QStringLiteral("p")) << "taken back once the box has gone";
        J().RunBackupThread();
        ASSERT_TRUE(PumpUntil(backedUp));
        ASSERT_EQ(backedUpMark(a), QStringLiteral("p"));
        EXPECT_TRUE(keptJob(job, a)) << "the backup has him printed: the line must stay";
    }
    void crashBehindTheBoxAndOpenTheBackup(bool stoppedFirst);
    QString a;
    int job = 0;
    std::unique_ptr<QDialog> box_;
};

// The program crashes with the box still up: the backup opened has him printed, and the job
// kept beside the event makes him missing again, named.
void ReceiptLostBehindABoxTest::crashBehindTheBoxAndOpenTheBackup(bool stoppedFirst)
{
    CupsScheduler cups;
    QString why;
    if (!cups.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
    const SystemPrintersWhileHere system;
    loseTheReceiptBehindABox(cups, stoppedFirst);
    if (HasFatalFailure()) return;
    const QString backup = AutoBackupPath(App().eventName(), Now().date());
    ASSERT_TRUE(RemoveBackupsBut(backup));

    ResetApp();
    box_.reset();
    ASSERT_TRUE(App().startUp());
    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" did not print these receipts"));
    App().Event_OpenDocument(backup);
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().followingReceiptJobs(); }))
        << dialogs().pendingDescriptions().join('\n').toStdString();
    EXPECT_TRUE(dialogs().messages.last().contains(a)) << dialogs().messages.last().toStdString();
    EXPECT_EQ(mark(a), QString());
    EXPECT_FALSE(J().HasThisIDAlreadyBeenPrinted(a));
}

TEST_F(ReceiptLostBehindABoxTest, ACrashBeforeTheBoxWentLeavesHimMissingOnceTheBackupIsOpened)
{
    crashBehindTheBoxAndOpenTheBackup(false);
}

TEST_F(ReceiptLostBehindABoxTest, ACrashAfterAStoppedJobWasCancelledBehindTheBoxLeavesHimMissing)
{
    crashBehindTheBoxAndOpenTheBackup(true);
}

// The box goes while a backup begun with the box up (him printed) is being written: the mark is
// taken back and said, the line stays past that backup, and goes with the next, which has him
// missing.
TEST_F(ReceiptLostBehindABoxTest, TheLineStaysUntilABackupBegunAfterTheMarkWentIsWritten)
{
    CupsScheduler cups;
    QString why;
    if (!cups.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
    const SystemPrintersWhileHere system;
    loseTheReceiptBehindABox(cups);
    if (HasFatalFailure()) return;

    BackupTask::setBeforeWriteForTests(waitAtBackupGate);
    J().RunBackupThread();
    ASSERT_TRUE(App().backupRunning());
    const quint64 underWay = App().backups().started();
    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" did not print these receipts"));
    box_.reset();
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
    EXPECT_TRUE(dialogs().messages.last().contains(a)) << dialogs().messages.last().toStdString();
    EXPECT_EQ(mark(a), QString());

    // The backup under way, copied before the mark went, is written; the next one begins.
    backupGate.release(1);
    ASSERT_TRUE(PumpUntil([&] { return App().backups().started() > underWay; }));
    EXPECT_EQ(backedUpMark(a), QStringLiteral("p"));
    EXPECT_TRUE(keptJob(job, a)) << "the backup written has him printed";

    backupGate.release(1);
    ASSERT_TRUE(PumpUntil(backedUp));
    EXPECT_EQ(backedUpMark(a), QString());
    EXPECT_FALSE(keptJob(job, a));
    EXPECT_FALSE(QFileInfo::exists(ReceiptJobsPath()));
}

// The device fails while a box is up: the job's stop is learnt and waits for the box. The job
// is then sent on and prints, still behind the box. Once the box goes the stop is said, and the
// mark the receipt set stands: it came out. (The stop taken into the marks after the print had
// set them again took the mark away for good.)
TEST_F(ReceiptLostBehindABoxTest, AJobStoppedAndThenPrintedBehindTheBoxKeepsItsMark)
{
    CupsScheduler cups;
    QString why;
    if (!cups.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
    const SystemPrintersWhileHere system;
    a = plainId(1);
    cups.pause();
    J().PrintEach.setValue(true);
    AnswerNextPrintDialog(true);
    dialogs().answer(kPausedNote);
    scoreThree(a);
    const QList<int> jobs = cups.jobNumbers(QStringLiteral("not-completed"));
    ASSERT_EQ(jobs.size(), 1);
    job = jobs.first();

    putUpABox();
    ASSERT_TRUE(cups.breakDevice());
    cups.resume();
    ASSERT_TRUE(PumpUntil([&] { return J().receiptMarksDueBack(); }));
    EXPECT_EQ(mark(a), QStringLiteral("p"));
    ASSERT_TRUE(cups.mendDevice());
    ASSERT_TRUE(cups.restartJob(job));
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJob(job); }));

    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" stopped these receipts' jobs"));
    box_.reset();
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().followingReceiptJobs(); }));
    EXPECT_EQ(mark(a), QStringLiteral("p"));
    EXPECT_FALSE(J().receiptMarksDueBack());
    ASSERT_TRUE(PumpUntil(backedUp));
    EXPECT_EQ(backedUpMark(a), QStringLiteral("p"));
    EXPECT_FALSE(QFileInfo::exists(ReceiptJobsPath()));
}

} // namespace

namespace {

// An event with more plain students than a run of receipts needs to go on past a printer's
// failure.
class LongReceiptRunTest : public ReceiptSchedulerTest {
protected:
    FullEventSize eventSize() const override
    {
        FullEventSize size = smallSize();
        size.plainStudents = 40;
        return size;
    }
    // Plain students of the three-judge categories, in roster order.
    static QStringList plainStudents(int count)
    {
        const ListBox& roster = Students().StudentList;
        QStringList ids;
        for (int r = 0; r < roster.rowCount() && ids.size() < count; ++r) {
            const int category = IntVal(roster.cell(r, StudentCol::Category));
            if (category >= 1 && category <= 7 && RecordKind(roster, r).isEmpty()) ids << roster.cell(r, StudentCol::ID);
        }
        return ids;
    }
};

// Print All Missing Receipts for 24 students; part-way the printer's device fails, and the print
// system stops every job it holds then (they never go on by themselves); the device works again
// for the rest of the run. The closing message names the stopped students and its count leaves
// them out, their marks are off (in the backup too), and Print All Missing Receipts would print
// them. Sent on, the stopped jobs print and the marks come back; one cancelled instead stays
// missing, and is the one receipt Print All Missing Receipts prints.
TEST_F(LongReceiptRunTest, JobsStoppedPartWayAreNamedLeftOutOfTheCountAndMarkedOnceTheyPrint)
{
    const QStringList ids = plainStudents(24);
    ASSERT_EQ(ids.size(), 24);
    for (const QString& id : ids) scoreQuietly(id);
    ASSERT_TRUE(PumpUntil(backedUp));

    // The first receipts wait in the paused queue. Some way into the run (nothing else happens
    // meanwhile) the device fails and the queue goes on: the scheduler stops each of them. The
    // device then works again, and the rest of the run prints.
    cups.pause();
    const QString queue = QString::fromLatin1(CupsScheduler::kQueue);
    QList<int> stopped;
    AnswerNextPrintDialog(true);
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(kPausedNote);
    QString closing;
    dialogs().answer(QStringLiteral("Receipts have been printed."), QStringLiteral("OK"),
                     [&] { closing = dialogs().messages.last(); });
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(PumpUntil([&] { return J().ProgressBar1.value() >= 6 || !J().receiptRunning(); }));
    ASSERT_TRUE(J().receiptRunning());
    // The run prints the students in the Results list's order as it began (by school), a job
    // each; the list is arranged again once it has ended.
    QStringList order;
    for (int r = 0; r < results().rowCount(); ++r)
        if (ids.contains(results().cell(r, ResultsCol::ID))) order << results().cell(r, ResultsCol::ID);
    ASSERT_TRUE(cups.breakDevice());
    cups.resume();
    UnfinishedJobs held;
    QDeadlineTimer ceiling(60000);
    do {
        held = AskUnfinishedJobs(queue);
        std::sort(held.jobs.begin(), held.jobs.end());
        std::sort(held.stopped.begin(), held.stopped.end());
        if (!held.jobs.isEmpty() && held.jobs == held.stopped) break;
        QThread::msleep(20);
    } while (!ceiling.hasExpired());
    ASSERT_FALSE(held.jobs.isEmpty());
    ASSERT_EQ(held.stopped, held.jobs) << "every job the queue held is stopped";
    stopped = held.stopped;
    ASSERT_GE(stopped.size(), 6);
    ASSERT_TRUE(cups.mendDevice());
    ASSERT_TRUE(RunEnded());
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    // The jobs sent after the device worked again print; the stopped ones stay stopped.
    ceiling.setRemainingTime(60000);
    const auto unfinished = [&] {
        QList<int> jobs = AskUnfinishedJobs(queue).jobs;
        std::sort(jobs.begin(), jobs.end());
        return jobs;
    };
    while (unfinished() != stopped && !ceiling.hasExpired()) QThread::msleep(20);
    ASSERT_EQ(unfinished(), stopped);

    // Whose jobs were stopped.
    QList<int> jobs = cups.jobNumbers(QStringLiteral("completed")) + stopped;
    std::sort(jobs.begin(), jobs.end());
    ASSERT_EQ(jobs.size(), order.size());
    QStringList stoppedIds;
    for (int job : stopped) stoppedIds << order[jobs.indexOf(job)];

    EXPECT_TRUE(closing.startsWith(QStringLiteral("%1 Receipts have been printed.").arg(24 - stopped.size())))
        << closing.toStdString();
    // One sentence, then the students, however many looks it took to learn of them.
    EXPECT_EQ(closing.count(QStringLiteral("The printer \"AuditionPDF\" stopped these receipts' jobs")), 1)
        << closing.toStdString();
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        const bool isStopped = stoppedIds.contains(id);
        EXPECT_EQ(closing.contains(id), isStopped) << closing.toStdString();
        EXPECT_EQ(mark(id), isStopped ? QString() : QStringLiteral("p"));
    }
    ASSERT_TRUE(PumpUntil(backedUp));
    for (const QString& id : stoppedIds) EXPECT_EQ(backedUpMark(id), QString()) << id.toStdString();

    // Sent on, they print, all but one cancelled instead: nothing more is said.
    const QString cancelled = stoppedIds.last();
    ASSERT_TRUE(cups.cancelJob(stopped.last()));
    for (int job : stopped.mid(0, stopped.size() - 1)) ASSERT_TRUE(cups.restartJob(job));
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs() && backedUp(); }));
    EXPECT_EQ(dialogs().pending(), 0);
    for (const QString& id : stoppedIds) {
        SCOPED_TRACE(id.toStdString());
        const QString expected = id == cancelled ? QString() : QStringLiteral("p");
        EXPECT_EQ(mark(id), expected);
        EXPECT_EQ(backedUpMark(id), expected);
    }

    J().PrinterSet = true;
    dialogs().answer(kMissingQuestion, QStringLiteral("Yes"));
    dialogs().answer(QStringLiteral("1 Receipt has been printed."));
    J().PrintMissingReceipts.push();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_TRUE(cups.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !J().followingReceiptJobs(); }));
    for (const QString& id : ids) EXPECT_EQ(mark(id), QStringLiteral("p")) << id.toStdString();
}

} // namespace
