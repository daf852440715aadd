// The score receipts: one receipt from what the station shows, the receipt printed mark on the
// judged cards, and the batches that print receipts for the results rows (everyone still
// missing one, school by school, or the rows chosen in Results).

#include "judging/JudgeWindow.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/SerialPort.h"
#include "printing/PrintJobs.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/StudentIds.h"
#include "scoring/AdjustmentLink.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kPrintedMark = QStringLiteral("p");

// How often a receipt run lets the windows be painted.
constexpr qint64 kReceiptRunPaintMs = 100;

QString recordKind(const ListModel& student)
{
    return student.rowCount() > 0 ? ListModel::tagText(student.cellTag(0, LinkTag::Kind)) : QString();
}

} // namespace

// --- The receipt printed mark ----------------------------------------------------------------

void JudgeWindow::MarkAsPrinted(const QString& id)
{
    ListBox& judged = Judged().JudgedList;
    const int row = lookups.judgedById.first(judged, id);
    if (row < 0) {
        MsgBox(QStringLiteral("ID#: ") + id + QStringLiteral(" not found."));
        return;
    }
    judged.setCellTag(row, JudgedTag::PrintedMark, kPrintedMark);
}

bool JudgeWindow::HasThisIDAlreadyBeenPrinted(const QString& id)
{
    const ListBox& judged = Judged().JudgedList;
    for (int row : lookups.judgedById.rows(judged, id))
        if (CiEquals(ListModel::tagText(judged.cellTag(row, JudgedTag::PrintedMark)), kPrintedMark)) return true;
    return false;
}

// --- One receipt -----------------------------------------------------------------------------

bool JudgeWindow::fillCombinedTotals()
{
    ScratchBox.deleteAllRows();
    const QString kind = recordKind(ScoreStudent);
    if (CiEquals(kind, kSecondaryKind)) {
        TempID = ListModel::tagText(ScoreStudent.cellTag(0, LinkTag::Key));
        PutScoresInScratchBox();
    } else if (CiEquals(kind, kPrimaryKind)) {
        TempID = ScoreStudent.cell(0, ScoreStudentCol::ID);
        PutScoresInScratchBoxFromPrimary();
    }
    if (ScratchBox.rowCount() > 0) return true;
    MsgBox(QStringLiteral("There's been an error in PrintKidsScores at [sb.ListCount = 0] printing grand totals. "
                          "Please write this down and inform the Tessivar Project immediately.Save your data. "
                          "Then restart Tessivar. Your data is likely still good."));
    return false;
}

JudgeWindow::ReceiptOutcome JudgeWindow::PrintKidsScores(int receiptType)
{
    ReceiptContext rc;
    rc.started = Now();
    rc.width = Printers().defaultPageWidth();
    rc.eventName = Setup().Groups.cell(0, 1);
    if (ScoreStudent.rowCount() == 0) return ReceiptOutcome::NothingPrinted;
    const QString kind = recordKind(ScoreStudent);
    if (CiEquals(kind, kSecondaryKind)) {
        ScratchBox.deleteAllRows();
        TempID = ListModel::tagText(ScoreStudent.cellTag(0, LinkTag::Key));
    }

    const QString unprinted = QStringLiteral("The receipt has not been printed.");
    // The receipt is the student on screen as the job began: a reader lost while the dialog
    // waits would clear the station for the keyboard, so that is said once the receipt is out.
    const bool readerInUse = !KBoard.value() && Serial1->isOpen();
    bool readerSwitchedOff = false;
    receiptInHand_ = true;
    const auto giveTheReaderBack = qScopeGuard([&] {
        receiptInHand_ = false;
        if (held_) return;
        // Off for the dialog, or lost meanwhile: on again, or said gone.
        if (readerSwitchedOff || (readerInUse && !Serial1->isOpen())) ReaderON();
    });
    std::unique_ptr<PageGraphics> g;
    if (PrintButton || !PrinterSet) {
        // No card is taken in while the dialog waits.
        readerSwitchedOff = !KBoard.value();
        if (readerSwitchedOff) ReaderOFF();
        g = AskForPrinter(unprinted, PageRangeChoice::NotOffered, PrinterUse::Receipts);
    } else {
        g = CurrentPrinter(unprinted);
    }
    // A printer that could not take the receipt (gone, not accepting jobs, a file that cannot
    // be written) is not used again without the dialog: the next receipt lets the organiser
    // choose another. A cancelled dialog (nothing said) leaves the choice as it was.
    if (!g) {
        if (!Printers().errorText().isEmpty() || Printers().printerGone()) PrinterSet = false;
        return ReceiptOutcome::NoPrinter;
    }
    g->setFont(QStringLiteral("Times New Roman"));
    g->setSize(12);

    // The marks are set once the job is through, so that a receipt lost by the printer still
    // counts as missing.
    QStringList printed;
    if (receiptType != 2) {
        drawStudentPage(*g, rc);
        printed << ScoreStudent.cell(0, ScoreStudentCol::ID);
    }
    const bool combined = receiptType == 2 || (receiptType != 1 && PrimaryDone.value() && !kind.isEmpty());
    if (combined) {
        if (fillCombinedTotals()) {
            if (receiptType != 2) g->nextPage();
            drawCombinedPage(*g, rc);
            printed << TempID;
        }
        TempID.clear();
        PrimaryDone.setValue(false);
    }
    const bool drawn = g->hasDrawn();
    if (!FinishPrintJob(*g, unprinted)) {
        PrinterSet = false;
        return ReceiptOutcome::NoPrinter;
    }
    // The printer took the job: the receipts that follow go there without the dialog. One that
    // refused the job from the dialog is asked for again at the next receipt, as after Cancel.
    PrinterSet = true;
    if (!drawn) return ReceiptOutcome::NothingPrinted;
    for (const QString& id : printed) MarkAsPrinted(id);
    return ReceiptOutcome::Printed;
}

// --- What a run printed ---------------------------------------------------------------------

void JudgeWindow::ReceiptRunReport::couldNot(const QString& who, const QString& why)
{
    notPrinted << who + QStringLiteral(": ") + (why.isEmpty() ? QStringLiteral("nothing could be printed.") : why);
}

QString JudgeWindow::ReceiptRunReport::text() const
{
    // Counted are the students whose receipt came out, never those passed through.
    QString text = printed == 1 ? QStringLiteral("1 Receipt has been printed.")
                                : QString::number(printed) + QStringLiteral(" Receipts have been printed.");
    if (!notPrinted.isEmpty()) text += kEol + kEol + QStringLiteral("Not printed:") + kEol + notPrinted.join(kEol);
    if (stopped)
        text += kEol + kEol +
                (escaped ? QStringLiteral("Escape stopped the printing before the last receipt.")
                         : QStringLiteral("The printing was stopped before the last receipt."));
    return text;
}

QString JudgeWindow::receiptSubject(const QString& id, int resultsRow)
{
    const ListBox& results = Results().rList;
    for (int r = 0; resultsRow < 0 && r < results.rowCount(); ++r)
        if (SameStudentId(results.cell(r, ResultsCol::ID), id)) resultsRow = r;
    if (resultsRow < 0 || resultsRow >= results.rowCount()) return id;
    return id + QLatin1Char(' ') + results.cell(resultsRow, ResultsCol::FirstName) + QLatin1Char(' ') +
           results.cell(resultsRow, ResultsCol::LastName);
}

// --- The station's two commands --------------------------------------------------------------

void JudgeWindow::PrintNow_Action()
{
    if (Scores.rowCount() == 0 && Scores.visible()) {
        MsgBox(QStringLiteral("There are no scores to print."));
        return;
    }
    PrintButton = true;
    if (PrimaryDisplayed.value()) {
        TempID = ScoreStudent.cell(0, ScoreStudentCol::ID);
        PrintKidsScores(2);
        PrintNow.setEnabled(true);
    } else {
        PrintKidsScores(0);
    }
    PrintButton = false;
    PrinterSet = false;
}

void JudgeWindow::PrintMissingReceipts_Action()
{
    // The run shows each student it prints on the station, and the station is cleared after it.
    if (RefusedWhileRunning(QStringLiteral("Print All Missing Receipts"))) return;
    if (RefusedWhileStudentWaits(QStringLiteral("Print All Missing Receipts"))) return;
    KeepMeOpen.setValue(true);
    SkipPrinted.setValue(true);
    PrintAllStudentReceipts();
    SkipPrinted.setValue(false);
    KeepMeOpen.setValue(false);
    Scores.deleteAllRows();
    ScoreStudent.deleteAllRows();
    ClearDropped();
    IDReady();
    RunBackupThread();
    PrinterSet = false;
}

// --- The course of a run ----------------------------------------------------------------------

JudgeWindow::ReceiptRunCourse::ReceiptRunCourse(JudgeWindow& station, RunHold& hold, int planned)
    : station_(station), planned_(planned)
{
    station_.ProgressBar1.setMaximum(planned);
    station_.ProgressBar1.setValue(0);
    station_.ProgressBar1.setVisible(true);
    hold.answerQuitWith({.notDone = [this] {
        const int left = std::max(planned_ - reached_, 0);
        return left == 1 ? QStringLiteral("1 of %1 students has not had his receipt printed yet.").arg(planned_)
                         : QStringLiteral("%1 of %2 students have not had their receipts printed yet.")
                               .arg(left)
                               .arg(planned_);
    }});
}

void JudgeWindow::ReceiptRunCourse::advance()
{
    station_.ProgressBar1.setValue(++reached_);
    // The windows are painted (the bar, the student on screen, whatever a closed dialog
    // uncovered) at most a few times a second.
    if (painted_.isValid() && painted_.elapsed() < kReceiptRunPaintMs) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    painted_.start();
}

// --- The batch -------------------------------------------------------------------------------

void JudgeWindow::PrintReceiptsDialog()
{
    const int selected = Results().rList.selCount();
    const QString n = QString::number(selected);
    const int pressed = AskCustom(
        (selected == 1 ? QStringLiteral("Which student receipts would you like to print? You may select to print the 1 "
                                        "selected one from the results screen or all students' receipts.")
                       : QStringLiteral("Which student receipts would you like to print? You may select to print the %1 "
                                        "selected ones from the results screen or all students' receipts.")
                             .arg(n)),
        QStringLiteral("To select students, Cancel this window. Then Ctrl-click (PC) or Command-click (Mac) the "
                       "students that need receipts.") +
            kEol + kEol + QStringLiteral("Each receipt requires one sheet of paper.") + kEol + kEol +
            QStringLiteral("When the printer is active, to stop printing, open the printer's driver and remove the queue."),
        MsgIcon::Question,
        {selected == 1 ? QStringLiteral("Print 1 Selected Student's Receipt")
                       : QStringLiteral("Print %1 Selected Students' Receipts").arg(n),
         QStringLiteral("Print All Students' Receipts"),
         QStringLiteral("Cancel")},
        0);
    if (pressed == 0) {
        if (Results().rList.selCount() > 0) {
            WhatAreWeGoingToPrint = QStringLiteral("Selected");
        } else {
            MsgBox(QStringLiteral("You have selected no students to print from the Results Screen.") + kEol + kEol +
                   QStringLiteral("To select students, Ctrl-click (PC) or Command-click (Mac) the students on the "
                                  "Results Screen that need receipts. Then select Print Receipts."));
            WhatAreWeGoingToPrint = QStringLiteral("Cancel");
        }
    } else if (pressed == 1) {
        WhatAreWeGoingToPrint = QStringLiteral("All");
    } else {
        WhatAreWeGoingToPrint = QStringLiteral("Cancel");
    }
}

JudgeWindow::StudentReceipts JudgeWindow::printStudentReceipts(const QString& id)
{
    StudentReceipts got;
    // The student and his cards are found by the ID the results row, the judged cards and the
    // receipt printed mark all carry: his whole ID, the fixed-slot mark included.
    ID.setText(id);
    TempID = id;
    ScratchBox.deleteAllRows();
    // No adjustment loaded for the student before him reaches his total.
    ForgetLoadedAdjustment();
    if (!SearchStudent(id)) {
        got.problem = ReceiptRunReport::kNotInRoster;
        return got;
    }
    if (primaryOnScreen()) {
        // A linked primary's receipt is his combined totals, made from his secondaries' cards:
        // nothing of his own is re-totalled.
        TempID = id;
        PrimaryDisplayed.setValue(true);
        HandleAdjustedScores();
        got.outcome = PrintKidsScores(2);
        PrimaryDisplayed.setValue(false);
        got.printed = got.outcome == ReceiptOutcome::Printed;
        if (!got.printed) got.problem = ReceiptRunReport::kNoCombinedTotals;
        return got;
    }
    const std::vector<int> cards = lookups.judgedById.rows(Judged().JudgedList, id);
    if (cards.empty()) got.problem = ReceiptRunReport::kNoJudgedCard;
    for (int m : cards) {
        if (!BuildScoreList(true)) {
            got.problem = scoreListProblem();
            continue;
        }
        DisplayOldScores(m);
        calculateWeighedScores();
        HandleAdjustedScores();
        got.outcome = PrintKidsScores(1);
        got.printed = got.printed || got.outcome == ReceiptOutcome::Printed;
        if (got.outcome == ReceiptOutcome::NoPrinter) break;
    }
    return got;
}

void JudgeWindow::PrintAllStudentReceipts()
{
    ListBox& results = Results().rList;
    WhatAreWeGoingToPrint.clear();
    PrimaryDisplayed.setValue(false);
    ScratchBox.setVisible(false);
    Scores.setVisible(true);

    const bool missingOnly = SkipPrinted.value();
    QString question;
    if (missingOnly) {
        // Asked only when some results row would print: a student whose cards are all marked,
        // or one of whose cards is, has his receipt.
        bool anyMissing = false;
        for (int r = 0; r < results.rowCount() && !anyMissing; ++r)
            anyMissing = !HasThisIDAlreadyBeenPrinted(results.cell(r, ResultsCol::ID));
        if (!anyMissing) {
            MsgBox(QStringLiteral("All student receipts have already been printed."));
            return;
        }
        question = QStringLiteral("Would you like to print a student receipt for everyone who has not had one printed? "
                                  "That's one page per student. Use your printer driver to stop while printing.");
    } else {
        PrintReceiptsDialog();
        if (CiEquals(WhatAreWeGoingToPrint, QStringLiteral("Cancel"))) return;
        const bool selected = CiEquals(WhatAreWeGoingToPrint, QStringLiteral("Selected"));
        const int count = selected ? results.selCount() : results.rowCount();
        const QString n = QString::number(count);
        if (count == 1)
            question = QStringLiteral("Ready to print 1 student receipt? That's 1 sheet of paper. Use your printer "
                                      "driver to stop while printing.");
        else
            question = (selected ? QStringLiteral("Ready to print ") : QStringLiteral("Ready to print all ")) + n +
                       QStringLiteral(" student receipts? That's ") + n +
                       QStringLiteral(" sheets of paper. Use your printer driver to stop while printing.");
    }
    if (AskYesNo(question, MsgIcon::Question, Answer::Yes) != Answer::Yes) return;

    show();
    const bool selectedOnly = CiEquals(WhatAreWeGoingToPrint, QStringLiteral("Selected"));
    if (missingOnly) {
        // School by school: the Results list's own order for its school column.
        results.setColumnSortDirection(ResultsCol::School, 1);
        results.pressHeader(ResultsCol::School);
    }
    // The rows the run sets out to print, counted before the first: the bar moves with them.
    // (A row whose student got his receipt from an earlier row of his is passed over, and
    // counts as reached.)
    // Taken by ID before the first: the Results window stays the organiser's while the receipts
    // print (a heading clicked sorts it, the selection moves), and a row number read later would
    // print one student twice and pass another over.
    std::vector<QString> planned;
    for (int r = 0; r < results.rowCount(); ++r) {
        const QString id = results.cell(r, ResultsCol::ID);
        if (missingOnly ? !HasThisIDAlreadyBeenPrinted(id) : (!selectedOnly || results.selected(r)))
            planned.push_back(id);
    }
    std::optional<RunHold> hold(std::in_place, kReceiptRun);
    ReceiptRunCourse course(*this, *hold, int(planned.size()));
    const PrintRun run;
    const auto advance = [&] { course.advance(); };
    ReceiptRunReport report;
    for (const QString& id : planned) {
        // The organiser quits: the run ends here and says how far it got.
        if (hold->stopAsked()) {
            report.stopped = true;
            break;
        }
        const bool print = !missingOnly || !HasThisIDAlreadyBeenPrinted(id);
        if (!print) {
            advance();
            continue;
        }
        const StudentReceipts got = printStudentReceipts(id);
        // A cancelled dialog or a printer that failed ends the batch: asking again for every
        // remaining student would only cost paper or patience.
        if (got.outcome == ReceiptOutcome::NoPrinter) {
            report.stopped = true;
            break;
        }
        if (got.printed)
            ++report.printed;
        else
            report.couldNot(receiptSubject(id, -1), got.problem);
        advance();
    }

    // The run leaves none of the students it printed on the station.
    ReadyAfterRun();
    hold.reset();
    ForgetLoadedAdjustment();
    MsgBox(report.text());
    ProgressBar1.setVisible(false);
    AdjustmentMsg.setText(QString());
    if (!KeepMeOpen.value()) hide();
    PrintResults().ArrangeResults();
    App().columnize(results);
}

void JudgeWindow::AdjustScores_Action()
{
    OkToAdjust();
}
