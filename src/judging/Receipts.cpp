// The score receipts: one receipt from what the station shows, the receipt printed mark on the
// judged cards, and the batches that print receipts for the results rows (everyone still
// missing one, school by school, or the rows chosen in Results).

#include "judging/JudgeWindow.h"

#include "app/App.h"
#include "datafile/EventIdentity.h"
#include "datafile/Backup.h"
#include "platform/Dialogs.h"
#include "platform/KeyMonitor.h"
#include "platform/PrintQueues.h"
#include "platform/RunHold.h"
#include "platform/SerialPort.h"
#include "printing/PrintJobs.h"
#include "printing/ReceiptQueue.h"
#include "platform/core/Files.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/StudentIds.h"
#include "scoring/AdjustmentLink.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kPrintedMark = QStringLiteral("p");
// How long a run's end waits for the print system's last answer on its jobs.
constexpr qint64 kLastLookMs = 5000;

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
    // Never a name half typed in the set-up.
    rc.eventName = App().eventName();
    if (ScoreStudent.rowCount() == 0) return ReceiptOutcome::NothingPrinted;
    const QString kind = recordKind(ScoreStudent);
    if (CiEquals(kind, kSecondaryKind)) {
        ScratchBox.deleteAllRows();
        TempID = ListModel::tagText(ScoreStudent.cellTag(0, LinkTag::Key));
    }

    // One receipt at the station is a print of its own; a run's student's pages are one print.
    if (!inStudentPrint_) beginReceiptPrint();
    // Whose receipt it is: two such boxes in a row (a run, receipts printed as scored) are told
    // apart, and the receipt can be printed again for the student named.
    const QString unprinted =
        QStringLiteral("The receipt of %1 has not been printed.")
            .arg(ScoreStudent.cell(0, ScoreStudentCol::ID) + QLatin1Char(' ') +
                 ScoreStudent.cell(0, ScoreStudentCol::FirstName) + QLatin1Char(' ') +
                 ScoreStudent.cell(0, ScoreStudentCol::LastName));
    // The receipt is the student on screen as the job began: a reader lost while the dialog
    // waits would clear the station for the keyboard, so that is said once the receipt is out.
    const bool readerInUse = !KBoard.value() && Serial1->isOpen();
    receiptInHand_ = true;
    const auto sayTheReaderLost = qScopeGuard([&] {
        receiptInHand_ = false;
        if (held_ || !readerInUse || Serial1->isOpen()) return;
        // Lost meanwhile: said now, whatever boxes are still to follow the dialog.
        readerAside_ = false;
        ReaderON();
    });
    std::unique_ptr<PageGraphics> g;
    if (PrintButton || !PrinterSet) {
        // The reader is off while the dialog is up, as behind every box, and stays off until the
        // boxes that follow from its Print (the job refused, the printer paused) have gone.
        g = AskForPrinter(unprinted, PageRangeChoice::NotOffered, PrinterUse::Receipts);
    } else {
        g = CurrentPrinter(unprinted);
    }
    // A printer that could not take the receipt (gone, not accepting jobs, a file that cannot
    // be written) is not used again without the dialog: the next receipt lets the organiser
    // choose another. A cancelled dialog (nothing said) leaves the choice as it was.
    if (!g) {
        if (!Printers().errorText().isEmpty() || Printers().printerGone()) PrinterSet = false;
        // The printer may be gone (its queue removed, the default printer with it).
        if (!Printers().errorText().isEmpty() || Printers().printerGone()) takeBackReceiptsLostWithTheirQueue();
        return ReceiptOutcome::NoPrinter;
    }
    // The dialog waited on the event loop: a student who went from the station meanwhile leaves
    // nothing to print (the job is dropped undrawn), never a page without a student.
    if (ScoreStudent.rowCount() == 0 || (receiptType != 2 && !wholeGridShown())) {
        MsgBox(QStringLiteral("There are no scores to print."));
        return ReceiptOutcome::NothingPrinted;
    }
    // Laid out on the page chosen, inside what its printer prints: centred across its width, the
    // footer at its foot.
    g->setFont(QStringLiteral("Times New Roman"));
    g->setSize(12);
    rc.width = g->pageWidth();
    rc.footerY = g->pageHeight() - ReceiptFooterRoom(g->pageLayout(), g->textDescent());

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
    // The print system is asked about the jobs as each receipt goes (in the background, never
    // waited for here): a print system that keeps no more jobs makes room by forgetting its
    // oldest finished ones, and its reports on them are read while it still has them.
    if (drawn) receiptJobs_.lookNow();
    // Whose mark the print sets is known as it is sent: a student's later page of the same print
    // sets his mark as his first would have; a print that found him marked is a reprint.
    std::vector<QueuedJobs::Carried> carried;
    for (const QString& id : printed) {
        if (!markedBeforePrint_.contains(id)) markedBeforePrint_.insert(id, HasThisIDAlreadyBeenPrinted(id));
        carried.push_back({id, receiptPrint_, !markedBeforePrint_.value(id)});
    }
    // The receipts that follow go to this printer without the dialog, unless this job fails
    // (its answer says so). Set now, so that a command that resets it after this one wins.
    PrinterSet = true;
    // The job is sent from the print system's own thread: the station takes cards and keys while
    // the print system answers (or does not).
    ++receiptsSending_;
    auto answered = std::make_shared<std::optional<ReceiptOutcome>>();
    FinishPrintJobLater(std::move(g), unprinted, this,
                        [this, answered, drawn, carried, event = receiptEvent_](PageGraphics& job, bool ok) {
                            --receiptsSending_;
                            *answered = lastReceiptSent_ = receiptSent(job, ok, drawn, carried, event);
                            receiptAnswered();
                        },
                        PausedNote::LeftToCaller);
    return answered->value_or(ReceiptOutcome::Sending);
}

JudgeWindow::ReceiptOutcome JudgeWindow::receiptSent(PageGraphics& job, bool ok, bool drawn,
                                                     const std::vector<QueuedJobs::Carried>& carried, quint64 event)
{
    // Another event was opened meanwhile: its students are not this job's.
    if (event != receiptEvent_) return ok ? ReceiptOutcome::NothingPrinted : ReceiptOutcome::NoPrinter;
    if (!ok) {
        if (job.queueFull() && PrintRun::waitsForFullQueues()) {
            // The run waits for the queue and sends the receipt again; the printer stays chosen.
            fullQueue_ = job.queue();
            return ReceiptOutcome::QueueFull;
        }
        // A printer that refused is asked for again at the next receipt, as after Cancel. A print
        // system that does not answer would hold the printer dialog too: the printer stays.
        if (!job.printSystemSilent()) PrinterSet = false;
        takeBackReceiptsLostWithTheirQueue();
        return ReceiptOutcome::NoPrinter;
    }
    if (!drawn) return ReceiptOutcome::NothingPrinted;
    // The marks are set once the job is through, so that a receipt lost by the printer still
    // counts as missing; every job a queue took is followed until it printed: a page of a print
    // that set a mark takes the mark back if it is dropped, and a reprint's loss is said.
    ListBox& judged = Judged().JudgedList;
    bool marked = false;
    for (const QueuedJobs::Carried& c : carried) {
        const QString key = printKey(c.print, c.id);
        // A reprint sets no mark, nor does a page of a print with a page lost or stopped: the
        // print is not whole.
        if (c.marks && lookups.judgedById.first(judged, c.id) >= 0 && !HasThisIDAlreadyBeenPrinted(c.id) &&
            !droppedPrints_.contains(key) && stoppedPrints_.value(key) == 0) {
            MarkAsPrinted(c.id);
            marked = true;
        }
    }
    receiptJobs_.follow(job, carried);
    if (job.queueJob() > 0) receiptIntoQueue(job.queue(), job.queueJob(), !job.noteText().isEmpty(), carried);
    // A mark is a change like any other: a crash in the middle of a receipt run must not leave a
    // backup that prints these receipts again.
    if (marked) RunBackupThread();
    return ReceiptOutcome::Printed;
}

void JudgeWindow::beginReceiptPrint()
{
    ++receiptPrint_;
    markedBeforePrint_.clear();
}

QString JudgeWindow::lostReceiptsText(const std::vector<QueuedJobs::Lost>& learnt)
{
    // Learnt a few at a time (a run gathers them look by look): one sentence for each queue and
    // what became of its jobs, then every student it concerns.
    std::vector<QueuedJobs::Lost> lost;
    for (const QueuedJobs::Lost& l : learnt) {
        const auto same = std::find_if(lost.begin(), lost.end(), [&](const QueuedJobs::Lost& o) {
            return o.queue == l.queue && o.queueGone == l.queueGone && o.stopped == l.stopped;
        });
        if (same == lost.end())
            lost.push_back(l);
        else
            same->carried.insert(same->carried.end(), l.carried.begin(), l.carried.end());
    }
    QStringList said;
    for (const QueuedJobs::Lost& with : lost) {
        // Each student once, those whose marks went apart from the reprints.
        QStringList unmarked, reprints;
        for (const QueuedJobs::Carried& c : with.carried) {
            QStringList& to = c.marks ? unmarked : reprints;
            const QString who = receiptSubject(c.id);
            if (!to.contains(who)) to << who;
        }
        for (const QString& who : unmarked) reprints.removeAll(who);
        if (!unmarked.isEmpty())
            said << (with.stopped
                         ? QStringLiteral("The printer \"%1\" stopped these receipts' jobs: they wait in its queue and "
                                          "count as not printed: Print All Missing Receipts prints them. (Should they "
                                          "come out after all, they count as printed again.)")
                         : with.queueGone
                         ? QStringLiteral("The printer \"%1\" was removed before it had printed these receipts. They may be "
                                          "lost, and count as not printed again: Print All Missing Receipts prints them.")
                         : QStringLiteral("The printer \"%1\" did not print these receipts: their jobs were cancelled or "
                                          "stopped in its queue, or the printer was set up again without them. They count "
                                          "as not printed again: Print All Missing Receipts prints them."))
                            .arg(with.queue) +
                        kEol + unmarked.join(kEol);
        if (!reprints.isEmpty())
            said << (with.stopped ? QStringLiteral("The printer \"%1\" stopped the jobs of these receipts printed again; "
                                                   "they wait in its queue. Their earlier receipts count as printed.")
                                  : QStringLiteral("The printer \"%1\" did not print these receipts printed again. Their "
                                                   "earlier receipts count as printed: print them from Results > Print "
                                                   "Receipts if they are wanted."))
                            .arg(with.queue) +
                        kEol + reprints.join(kEol);
    }
    return said.join(kEol + kEol);
}


// --- The jobs kept beside the event ---------------------------------------------------------

namespace {

// A kept job's line (see QueuedJobs::keptLine): one that set no mark is kept only while it is
// followed, as the journal of marks a backup does not hold yet has nothing of it.
QString keptJobLine(const QueuedJobs::Followed& f, bool reprints = true)
{
    return QueuedJobs::keptLine(f, reprints);
}

} // namespace

bool JudgeWindow::carriesAnyPrint(const std::vector<QueuedJobs::Carried>& carried, const QSet<QString>& prints)
{
    return std::any_of(carried.begin(), carried.end(), [&](const QueuedJobs::Carried& c) {
        return c.marks && prints.contains(printKey(c.print, c.id));
    });
}

QString JudgeWindow::keptJobsOwner() const
{
    return App().eventFile().owner();
}

QStringList JudgeWindow::receiptsWaitingToPrint() const
{
    QStringList ids;
    for (const QueuedJobs::Followed& f : receiptJobs_.followed())
        for (const QueuedJobs::Carried& c : f.carries)
            if (c.marks && !ids.contains(c.id)) ids << c.id;
    return ids;
}

namespace {

const QString kOwnerLine = QStringLiteral("#event\t");
const QString kBackupLine = QStringLiteral("#backup\t");

} // namespace

QString JudgeWindow::keptJobsHeader() const
{
    // Queue names never hold "#": a line that begins with it is no job.
    QString header = kOwnerLine + keptJobsOwner() + QLatin1Char('\n');
    if (!lastBackup_.path.isEmpty())
        header += kBackupLine + lastBackup_.path + QLatin1Char('\t') + QString::number(lastBackup_.modifiedMs) +
                  QLatin1Char('\t') + QString::number(lastBackup_.size) + QLatin1Char('\n');
    return header;
}

void JudgeWindow::keepReceiptJobs(const QueuedJobs::Followed* added, const std::vector<QueuedJobs::Followed>& ended)
{
    if (readingKeptJobs_) return;
    const QString owner = keptJobsOwner();
    const QString path = ReceiptJobsPathFor(owner);
    // Written before under another owner (the event since saved under another file): the file
    // is written whole for its new owner, and the old one goes once it is.
    const QString before = keptUnder_.isEmpty() || keptUnder_ == owner ? QString() : ReceiptJobsPathFor(keptUnder_);
    // Without backups there is nothing for the file to make up for once a job has ended.
    // A job whose loss is known but whose marks still stand (see takeBackLostReceipts) is not
    // made up for by any backup until they are taken back.
    if (App().AutoSave && !App().eventName().isEmpty())
        for (const QueuedJobs::Followed& f : ended)
            endedNotBackedUp_.push_back({f, carriesAnyPrint(f.carries, marksDueBack_) ? kMarksNotYetTakenBack
                                                                                      : App().backups().started()});
    QString error;
    bool written = true, appended = false;
    WriteKnown known;
    if (added && before.isEmpty() && keptUnder_ == owner && QFileInfo::exists(path)) {
        // A job more is a line more: a run into a paused queue costs the same at its last
        // receipt as at its first.
        const QString line = keptJobLine(*added);
        if (line.isEmpty()) return;
        // Synced as it is written: a job the record does not hold after a power cut is a
        // receipt that counts as printed with nothing to say whether it did.
        written = AppendToFileDurably(path, line.toUtf8(), &error);
        appended = true;
    } else {
        // Jobs ended (learnt at most twice a second), the first job, or a new owner: the file is
        // written again whole.
        QString text;
        for (const EndedJob& e : endedNotBackedUp_) text += keptJobLine(e.job, false);
        for (const QueuedJobs::Followed& f : receiptJobs_.followed()) text += keptJobLine(f);
        if (text.isEmpty()) {
            QFile::remove(path);
            if (!before.isEmpty()) QFile::remove(before);
            keptUnder_ = owner;
            return;
        }
        written = WriteTextFile(path, keptJobsHeader() + text, &error, nullptr, &known);
    }
    // The record holds the jobs even where the disk did not confirm that it keeps it: it is the
    // record from now on, and the disk's word is said once while it lasts, as a failure is.
    if (written || known.inPlace) {
        if (!before.isEmpty()) QFile::remove(before);
        keptUnder_ = owner;
        // A line appended confirms nothing of the record's name: a word said stands until a whole
        // write of the record is confirmed.
        if (written && !appended) keptJobsFailureSaid_ = false;
        if (written || keptJobsFailureSaid_) return;
        keptJobsFailureSaid_ = true;
        MsgBox(error, MsgIcon::Caution);
        return;
    }
    // Said once until it can be written again: the receipts print on.
    if (keptJobsFailureSaid_) return;
    keptJobsFailureSaid_ = true;
    MsgBox(error + kEol + kEol +
               QStringLiteral("Receipts sent to a printer and not yet printed may count as printed if Tessivar stops "
                              "before they come out."),
           MsgIcon::Caution);
}

void JudgeWindow::keptJobsFollowTheFile()
{
    if (!keptUnder_.isEmpty() && keptUnder_ != keptJobsOwner()) keepReceiptJobs();
}

void JudgeWindow::restampEndedJobs(const QSet<QString>& prints, bool marksSet)
{
    if (prints.isEmpty()) return;
    const quint64 stamp = marksSet ? App().backups().started() : kMarksNotYetTakenBack;
    for (EndedJob& e : endedNotBackedUp_)
        if (carriesAnyPrint(e.job.carries, prints)) e.backupsBefore = stamp;
}

void JudgeWindow::receiptsBackedUp(quint64 write, const QString& path)
{
    bool changed = false;
    if (!path.isEmpty()) {
        const QFileInfo backup(path);
        lastBackup_ = {backup.absoluteFilePath(), backup.lastModified().toMSecsSinceEpoch(), backup.size()};
        changed = !endedNotBackedUp_.empty() || receiptJobs_.following();
    }
    const auto before = endedNotBackedUp_.size();
    std::erase_if(endedNotBackedUp_, [&](const EndedJob& e) { return e.backupsBefore < write; });
    if (endedNotBackedUp_.size() != before || changed) keepReceiptJobs();
}

namespace {

// The kept jobs' lines of a file, when its first line names `owner`; or, with `backup` given,
// when it names that file as its event's last backup, unchanged since.
std::optional<QStringList> keptJobLines(const QString& path, const QString& owner, const QString& backup = QString())
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    bool ours = false;
    for (const QString& line : lines) {
        if (backup.isEmpty() && line == kOwnerLine + owner) ours = true;
        if (!backup.isEmpty() && line.startsWith(kBackupLine)) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            const QFileInfo info(backup);
            ours = parts.size() == 4 && parts[1] == info.absoluteFilePath() &&
                   parts[2] == QString::number(info.lastModified().toMSecsSinceEpoch()) &&
                   parts[3] == QString::number(info.size());
        }
    }
    if (!ours) return std::nullopt;
    QStringList jobs;
    for (const QString& line : lines)
        if (!line.startsWith(QLatin1Char('#'))) jobs << line;
    return jobs;
}

} // namespace

void JudgeWindow::followKeptReceiptJobs(const QStringList& waitingWhenWritten, bool fileWithoutMark)
{
    // Answers on receipts sent from the event before are of no more use.
    ++receiptEvent_;
    receiptJobs_.forget();
    pausedWaiting_.clear();
    showStandingLine();
    endedNotBackedUp_.clear();
    marksDueBack_.clear();
    droppedPrints_.clear();
    stoppedPrints_.clear();
    bool restored = false;
    // The event's own kept jobs; a backup opened by itself finds its event's by the backup.
    const QString owner = keptJobsOwner();
    keptUnder_ = owner;
    std::optional<QStringList> lines = keptJobLines(ReceiptJobsPathFor(owner), owner);
    const QString opened = App().CurrentFile.isEmpty() ? QString() : QFileInfo(App().CurrentFile).absoluteFilePath();
    // Kept by the version before, under the path the file was opened by: taken over, and
    // written again under the file's identity. Only a file that version wrote (it carries no
    // mark) is that file: a new event saved since under the same name is another, whose students
    // of the same IDs are not the ones those jobs printed.
    if (!lines && !opened.isEmpty() && fileWithoutMark) {
        lines = keptJobLines(ReceiptJobsPathFor(opened), opened);
        if (lines) keptUnder_ = opened;
    }
    // A backup opened by itself: the record that names it, unchanged since, as its event's last
    // backup.
    for (const QString& other : AllReceiptJobsFiles()) {
        if (lines || opened.isEmpty()) break;
        lines = keptJobLines(other, QString(), opened);
    }
    readingKeptJobs_ = true;
    QStringList found;
    if (lines) {
        for (const QString& line : *lines) {
            // A line without the job's identity is followed all the same: a job the print system
            // took without giving it is known by when it was sent, as in the run that sent it; an
            // older program's line shows nothing, so its receipts count as not printed.
            const std::optional<QueuedJobs::Followed> kept = QueuedJobs::fromKeptLine(line);
            if (!kept) continue;
            // A mark the event opened lacks was set after its last backup (the program stopped
            // before the next): it is set again, and the print system asked, like every other
            // kept job, whether the receipt printed. A receipt printed again sets none.
            std::vector<QueuedJobs::Carried> carried;
            beginReceiptPrint();
            for (const QueuedJobs::Carried& c : kept->carries) {
                if (lookups.judgedById.first(Judged().JudgedList, c.id) < 0) continue;
                if (c.marks && !HasThisIDAlreadyBeenPrinted(c.id)) {
                    MarkAsPrinted(c.id);
                    restored = true;
                }
                if (c.marks) found << c.id;
                carried.push_back({c.id, receiptPrint_, c.marks});
            }
            receiptJobs_.follow(kept->queue, kept->number, kept->identity, carried, kept->sentAtMs, kept->takenAtMs,
                                kept->name);
        }
    }
    readingKeptJobs_ = false;
    if (restored) RunBackupThread();
    keepReceiptJobs();
    receiptJobs_.lookNow();
    QStringList unknown = waitingWhenWritten;
    for (const QString& id : found) unknown.removeAll(id);
    sayWaitingReceiptsUnknown(unknown);
}

void JudgeWindow::sayWaitingReceiptsUnknown(const QStringList& waitingWhenWritten)
{
    // Their marks stand, but no print system can be asked about them any more: the file was
    // written on another computer or by another account, or the record was removed.
    QStringList marked;
    for (const QString& id : waitingWhenWritten)
        if (lookups.judgedById.first(Judged().JudgedList, id) >= 0 && HasThisIDAlreadyBeenPrinted(id)) marked << id;
    if (marked.isEmpty()) return;
    MsgBox(QStringLiteral("When this event was last written, the receipts of these students had been sent to a "
                          "printer and had not printed yet:") +
               kEol + marked.join(kEol) + kEol + kEol +
               QStringLiteral("Tessivar has no record of those print jobs here (the event may have been written on "
                              "another computer, or the record of them was lost or removed), so it cannot find out whether they "
                              "printed. They count as printed: check that their receipts came out, and print any "
                              "that did not with Print Current Record."),
           MsgIcon::Caution);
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
    if (!lost.isEmpty()) text += kEol + kEol + lost;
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
    // Greyed under a run's hold; reached all the same, it would print (and ask for a printer)
    // in the middle of the run, whose student the station shows.
    if (RefusedWhileRunning(QStringLiteral("Print Current Record"))) return;
    // Only a whole record prints: a grid without its grand total (scores being typed, a card
    // opened again by Enter New Scores) would give a receipt with an empty score table.
    if (Scores.visible() && !wholeGridShown()) {
        MsgBox(QStringLiteral("There are no scores to print."));
        return;
    }
    PrintButton = true;
    if (PrimaryDisplayed.value()) {
        TempID = ScoreStudent.cell(0, ScoreStudentCol::ID);
        PrintKidsScores(2);
        setUsable(PrintNow, true);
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
    PrintAllStudentReceipts([this] {
        SkipPrinted.setValue(false);
        KeepMeOpen.setValue(false);
        Scores.deleteAllRows();
        ScoreStudent.deleteAllRows();
        ClearDropped();
        IDReady();
        RunBackupThread();
        PrinterSet = false;
    });
}

// --- The course of a run ---------------------------------------------------------------------

struct JudgeWindow::ReceiptRun {
    // From the run's question to its end nothing changes what it prints but the run.
    std::optional<RunHold> hold{std::in_place, kReceiptRun};
    PrintRun printing;
    std::vector<QString> ids;
    std::function<bool(const QString&)> stillDue;
    bool escapeStops = false;
    ReceiptRunEnded ended;
    size_t next = 0;
    ReceiptRunReport report;
    std::vector<size_t> printed;
    // The receipts lost with a queue removed meanwhile (this run's, and any sent before it).
    std::vector<QueuedJobs::Lost> lost;
    // The student at `next` waits for a queue that is full while it prints: his cards printed
    // so far, whether any of them printed, and the queue's unfinished jobs when it refused.
    bool waiting = false;
    size_t cardsDone = 0;
    bool studentPrinted = false;
    qsizetype queueHeld = -1;  // unknown until the queue's first answer
    int printsBefore = 0;      // the last print before the run's first
    bool over = false;         // ended; the print system's last answer is awaited
    QElapsedTimer lastLook;    // since that last look was asked for
    bool askingQueue = false;
    bool queueMoved = false;   // the queue printed some, or changed: the student goes again
    // The student at `next` has a page with the print system (his card `cardsDone`, or his
    // combined totals): its answer steps the run on.
    bool sending = false;
    bool sendingCombined = false;
    bool answerStepQueued = false;
};

void JudgeWindow::fullQueueAnswered(const PrintQueueState& state, qsizetype unfinished)
{
    if (!receiptRun_) return;
    ReceiptRun& run = *receiptRun_;
    run.askingQueue = false;
    if (!run.waiting || state.noAnswer) return;  // no answer: asked again at the next step
    const bool changed = !state.error.isEmpty() || state.paused || !state.acceptingJobs;
    if (run.queueHeld < 0 && !changed) {
        run.queueHeld = unfinished;
        return;
    }
    if (changed || unfinished == 0 || unfinished < run.queueHeld) run.queueMoved = true;
}

void JudgeWindow::takeBackReceiptsLostWithTheirQueue()
{
    receiptJobs_.lookNow();
}

bool JudgeWindow::takeBackLostReceipts(const std::vector<QueuedJobs::Lost>& lost)
{
    const bool inRun = receiptRun_ && receiptRun_->hold;
    QSet<QString> prints;
    for (const QueuedJobs::Lost& with : lost)
        for (const QueuedJobs::Carried& c : with.carried)
            if (c.marks) prints.insert(printKey(c.print, c.id));  // a reprint: his earlier receipt stands
    // Another run reads (or rebuilds) the judged cards: the marks are taken back once it has
    // ended. A box or dialog up: the organiser is told once it has gone, not over it.
    // Meanwhile a backup still has the marks set: the jobs' lines stay beside the event, so
    // that a crash before they are taken back and backed up is put right at the next opening.
    if (!inRun && (RunHold::active() || QApplication::activeModalWidget())) {
        marksDueBack_ += prints;
        restampEndedJobs(prints, false);
        return false;
    }
    ListBox& judged = Judged().JudgedList;
    for (const QueuedJobs::Lost& with : lost)
        for (const QueuedJobs::Carried& c : with.carried) {
            if (!c.marks) continue;
            const QString key = printKey(c.print, c.id);
            if (with.stopped)
                ++stoppedPrints_[key];
            else
                droppedPrints_.insert(key);
            for (int row : lookups.judgedById.rows(judged, c.id)) judged.setCellTag(row, JudgedTag::PrintedMark, QString());
        }
    // Taken back now: a backup begun from here on holds it, and the jobs' lines go once one has
    // been written (one under way may have the marks still set).
    marksDueBack_ -= prints;
    restampEndedJobs(prints, true);
    // A change to the event like any other: the backup keeps the receipts as missing.
    RunBackupThread();
    if (inRun) {
        receiptRun_->lost.insert(receiptRun_->lost.end(), lost.begin(), lost.end());
        return true;
    }
    MsgBox(lostReceiptsText(lost), MsgIcon::Caution);
    return true;
}

bool JudgeWindow::stoppedReceiptsEnded(const std::vector<QueuedJobs::Carried>& carried, bool printed)
{
    if (!(receiptRun_ && receiptRun_->hold) && RunHold::active()) return false;
    // Its stop not yet taken into the marks (declined while a box was up): what it came to
    // follows once that has been, or the mark set again here would be taken away after it.
    if (carriesAnyPrint(carried, marksDueBack_)) return false;
    bool marked = false;
    QSet<QString> remarked;
    for (const QueuedJobs::Carried& c : carried) {
        if (!c.marks) continue;
        const QString key = printKey(c.print, c.id);
        if (--stoppedPrints_[key] <= 0) stoppedPrints_.remove(key);
        if (!printed) {
            droppedPrints_.insert(key);
            continue;
        }
        // Came out after all: the mark comes back once the whole print has (a page still
        // stopped, or one lost, keeps it off).
        if (stoppedPrints_.contains(key) || droppedPrints_.contains(key) || HasThisIDAlreadyBeenPrinted(c.id)) continue;
        if (lookups.judgedById.first(Judged().JudgedList, c.id) < 0) continue;
        MarkAsPrinted(c.id);
        remarked.insert(key);
        marked = true;
    }
    // The job's line stays until a backup holds the mark set again.
    restampEndedJobs(remarked, true);
    if (marked) RunBackupThread();
    return true;
}

void JudgeWindow::printSystemSilence(const QString& text)
{
    // A line on the station, not a box: the desk goes on while the print system is asked again.
    silenceSaid_ = text;
    showStandingLine();
}

namespace {

QString pausedReceiptsLine(const QString& queue, const QHash<int, QSet<QString>>& jobs)
{
    // Students, not jobs: a student printed twice is one, and so is a linked student, whose
    // categories and combined totals each have a receipt.
    QSet<QString> students;
    for (const QSet<QString>& carried : jobs) students.unite(carried);
    if (jobs.size() == 1 && students.size() == 1)
        return QStringLiteral("The printer %1 is paused: the receipt of 1 student waits in its queue.").arg(queue);
    return QStringLiteral("The printer %1 is paused: the receipts of %2 %3 wait in its queue.")
        .arg(queue)
        .arg(students.size())
        .arg(students.size() == 1 ? QStringLiteral("student") : QStringLiteral("students"));
}

} // namespace

void JudgeWindow::showStandingLine()
{
    // The waits that hold a command (the event going, a run at a full queue) are shown over a
    // student's note: they say what the program is doing, and how to stop it.
    QString line = jobsWaitLine_;
    if (line.isEmpty() && receiptRun_ && receiptRun_->waiting) line = FullQueueWaitText(fullQueue_);
    const bool holds = !line.isEmpty();
    if (line.isEmpty()) line = silenceSaid_;
    for (auto q = pausedWaiting_.constBegin(); line.isEmpty() && q != pausedWaiting_.constEnd(); ++q)
        line = pausedReceiptsLine(q.key(), q.value());
    AdjustmentMsg.setStandingText(line, holds ? StaticText::Standing::OverText : StaticText::Standing::BehindText);
}

QString JudgeWindow::studentOfReceipt(const QString& id)
{
    // A linked student's records (his primary's, each linked category's) share his group key.
    const StudentRecord record = recordOf(id);
    const QString group = record.list ? GroupKey(*record.list, record.row) : QString();
    return group.isEmpty() ? id : group;
}

void JudgeWindow::receiptIntoQueue(const QString& queue, int job, bool paused,
                                   const std::vector<QueuedJobs::Carried>& carried)
{
    if (!paused) {
        // Printing again: what waited in it prints too.
        if (pausedWaiting_.remove(queue)) showStandingLine();
        return;
    }
    // Posting students one after another into a paused queue, the organiser hears it once, not
    // at every student with the reader stopped until each box is answered.
    const bool first = !pausedWaiting_.contains(queue);
    QSet<QString>& waiting = pausedWaiting_[queue][job];
    QStringList named;
    for (const QueuedJobs::Carried& c : carried) {
        waiting.insert(studentOfReceipt(c.id));
        const QString who = receiptSubject(c.id);
        if (!named.contains(who)) named << who;
    }
    showStandingLine();
    // The answer comes when the print system gives it, perhaps between a student's cards: like
    // every box, it takes the reader off while it is up (see readerOffBehindBoxes).
    if (first && !PrintRun::running())
        MsgBox(PausedQueueText(queue) +
                   QStringLiteral(" While it stays paused, the receipts printed here are counted below the scores.") +
                   kEol + kEol + QStringLiteral("Waiting in its queue:") + kEol + named.join(kEol),
               MsgIcon::Note);
}

void JudgeWindow::receiptJobsEnded(const std::vector<QueuedJobs::Followed>& ended)
{
    bool changed = false;
    for (const QueuedJobs::Followed& f : ended) {
        const auto waiting = pausedWaiting_.find(f.queue);
        if (waiting == pausedWaiting_.end() || !waiting->remove(f.number)) continue;
        changed = true;
        if (waiting->isEmpty()) pausedWaiting_.erase(waiting);
    }
    if (changed) showStandingLine();
}

void JudgeWindow::EndReceiptRun::operator()(ReceiptRun* run) const
{
    delete run;
}

void JudgeWindow::startReceiptRun(std::vector<QString> ids, std::function<bool(const QString&)> stillDue,
                                  bool escapeStops, ReceiptRunEnded ended)
{
    receiptRun_.reset(new ReceiptRun);
    ReceiptRun& run = *receiptRun_;
    run.ids = std::move(ids);
    run.stillDue = std::move(stillDue);
    run.escapeStops = escapeStops;
    run.ended = std::move(ended);
    run.printing.waitForFullQueues();
    run.printsBefore = receiptPrint_;
    const int planned = int(run.ids.size());
    ProgressBar1.setMaximum(planned);
    ProgressBar1.setValue(0);
    ProgressBar1.setVisible(true);
    run.hold->answerQuitWith({.notDone = [this, planned] {
        const int left = receiptRun_ ? std::max(planned - int(receiptRun_->next), 0) : 0;
        // Counted as the run's closing message counts: a receipt a results row, so a linked
        // student's combined totals and each of his categories count on their own.
        return left == 1 ? QStringLiteral("1 of %1 receipts has not been printed yet.").arg(planned)
                         : QStringLiteral("%1 of %2 receipts have not been printed yet.").arg(left).arg(planned);
    }});
    // The command returns first; the run goes on from the event loop.
    QTimer::singleShot(0, this, [this] { receiptRunStep(); });
}

void JudgeWindow::receiptRunStep()
{
    if (!receiptRun_ || !receiptRun_->hold) return;
    ReceiptRun& run = *receiptRun_;
    ReceiptRunReport& report = run.report;
    // A page with the print system: its answer (receiptSent) steps the run on.
    if (run.sending && receiptsSending_ > 0) return;
    bool over = run.over || run.next >= run.ids.size();
    if (over) {
        // The print system is asked once more before the run says what it printed, so that a
        // page it dropped or stopped meanwhile is named in the closing message and left out
        // of its count. Not for long: a print system that does not answer is said as such; nor
        // at a quit, which has had its one wait for the print system (the kept jobs are asked
        // about when the event is opened again).
        if (!run.lastLook.isValid()) {
            run.over = true;
            run.lastLook.start();
            receiptJobs_.lookNow();
        }
        if (receiptJobs_.asking() && !receiptJobs_.silent() && !PrintSystemSilent() && !run.hold->stopAsked() &&
            run.lastLook.elapsed() < kLastLookMs) {
            QTimer::singleShot(QueuedJobs::kLookMs / 10, this, [this] { receiptRunStep(); });
            return;
        }
    }
    // (A page answered is taken first: it may have set his mark.)
    if (!over && !run.sending && (run.escapeStops || run.waiting) &&
        (Keyboard().escapeHeld() || Keyboard().cancelPressed())) {
        report.stopped = report.escaped = true;
        over = true;
    } else if (!over && !run.sending && run.hold->stopAsked()) {
        // The organiser quits: the run ends here and says how far it got.
        report.stopped = true;
        over = true;
    }
    if (!over) {
        const size_t item = run.next;
        const QString id = run.ids[item];
        if (run.waiting && !run.queueMoved) {
            // The receipt goes again once the queue has printed some of what it held, or has
            // changed otherwise (paused, refusing, gone: the job then says so and the run ends).
            // The queue is asked off the event loop; meanwhile Escape and the quit are heard.
            if (!run.askingQueue) {
                run.askingQueue = true;
                receiptJobs_.askQueue(fullQueue_, [this](const PrintQueueState& state, qsizetype unfinished) {
                    fullQueueAnswered(state, unfinished);
                });
            }
            QTimer::singleShot(QueuedJobs::kLookMs, this, [this] { receiptRunStep(); });
            return;
        }
        // A student waiting for a full queue is still due, whatever his first cards marked.
        if (run.sending || run.waiting || !run.stillDue || run.stillDue(id)) {
            StudentReceipts got;
            if (run.sending) {
                run.sending = false;
                got = studentReceiptAnswered(id, run.cardsDone, run.sendingCombined);
            } else {
                got = printStudentReceipts(id, run.cardsDone);
            }
            if (got.outcome == ReceiptOutcome::Sending) {
                run.sending = true;
                run.sendingCombined = got.combined;
                run.cardsDone = got.cardsDone;
                run.studentPrinted = run.studentPrinted || got.printed;
                return;
            }
            if (got.outcome == ReceiptOutcome::QueueFull) {
                // The queue prints, and keeps no more jobs meanwhile: the run waits for it and
                // sends this student's receipt again once it has printed some.
                run.cardsDone = got.cardsDone;
                run.studentPrinted = run.studentPrinted || got.printed;
                if (!run.waiting) {
                    run.waiting = true;
                    // Escape stops the wait in every run; earlier presses are no one's now.
                    if (!run.escapeStops) Keyboard().startRun();
                }
                // What the queue holds is learnt from its first answer.
                run.queueHeld = -1;
                run.queueMoved = false;
                showStandingLine();
                QTimer::singleShot(QueuedJobs::kLookMs, this, [this] { receiptRunStep(); });
                return;
            }
            got.printed = got.printed || run.studentPrinted;
            if (run.waiting) {
                run.waiting = false;
                showStandingLine();
            }
            run.queueMoved = false;
            run.cardsDone = 0;
            run.studentPrinted = false;
            if (got.outcome == ReceiptOutcome::NoPrinter) {
                // A cancelled dialog or a printer that failed ends the run: asking again for
                // every remaining student would only cost paper or patience.
                report.stopped = true;
                over = true;
            } else if (got.printed) {
                ++report.printed;
                run.printed.push_back(item);
            } else {
                report.couldNot(receiptSubject(id), got.problem);
            }
        }
        // A student passed over (his receipt came out from an earlier row of his) counts as reached.
        if (!over) ProgressBar1.setValue(int(++run.next));
    }
    if (!over) {
        // The windows are painted, and the organiser's keys and clicks are served, before the
        // next student: the station shows the one just printed, whole.
        QTimer::singleShot(0, this, [this] { receiptRunStep(); });
        return;
    }
    if (!run.lastLook.isValid()) {
        // Ended here: the last look first (above).
        run.over = true;
        QTimer::singleShot(0, this, [this] { receiptRunStep(); });
        return;
    }
    if (run.waiting) {
        if (run.studentPrinted) {
            // Stopped while waiting for his last cards: the pages that came out count.
            ++report.printed;
            run.printed.push_back(run.next);
        }
        run.waiting = false;
        showStandingLine();
    }
    if (!run.lost.empty()) {
        // A student whose receipt went with a removed queue is not among those printed.
        QStringList lostIds;
        // (Only this run's prints: a receipt lost from before it is said, but was not counted.)
        for (const QueuedJobs::Lost& with : run.lost)
            for (const QueuedJobs::Carried& c : with.carried)
                if (c.print > run.printsBefore) lostIds << c.id;
        std::erase_if(run.printed, [&](size_t item) {
            const bool gone = std::any_of(lostIds.begin(), lostIds.end(),
                                          [&](const QString& id) { return SameStudentId(id, run.ids[item]); });
            if (gone) --report.printed;
            return gone;
        });
        report.lost = lostReceiptsText(run.lost);
    }
    // The run leaves none of the students it printed on the station.
    ReadyAfterRun();
    run.hold.reset();
    ProgressBar1.setVisible(false);
    const ReceiptRunReport ended = run.report;
    const std::vector<size_t> printed = run.printed;
    const ReceiptRunEnded then = std::move(run.ended);
    if (then) then(ended, printed);
    receiptRun_.reset();
    showStandingLine();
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

JudgeWindow::StudentReceipts JudgeWindow::printStudentReceipts(const QString& id, size_t firstCard)
{
    StudentReceipts got;
    // His pages are one print, the full-queue wait's resends of his later cards included.
    if (firstCard == 0) beginReceiptPrint();
    inStudentPrint_ = true;
    const auto printEnds = qScopeGuard([this] { inStudentPrint_ = false; });
    // The student and his cards are found by the ID the results row, the judged cards and the
    // receipt printed mark all carry: his whole ID, the fixed-slot mark included.
    // The station shows the student being printed, or no one: nothing of the one before him (his
    // scores, his drop marks, his note) stands beside this one's number and name.
    Scores.deleteAllRows();
    ScoreStudent.deleteAllRows();
    ClearDropped();
    AdjustmentMsg.setText(QString());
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
        got.combined = true;
        got.outcome = PrintKidsScores(2);
        PrimaryDisplayed.setValue(false);
        if (got.outcome == ReceiptOutcome::Sending) return got;
        got.printed = got.outcome == ReceiptOutcome::Printed;
        if (!got.printed) got.problem = ReceiptRunReport::kNoCombinedTotals;
        return got;
    }
    const std::vector<int> cards = lookups.judgedById.rows(Judged().JudgedList, id);
    if (cards.empty()) got.problem = ReceiptRunReport::kNoJudgedCard;
    got.cardsDone = std::min(firstCard, cards.size());
    for (; got.cardsDone < cards.size(); ++got.cardsDone) {
        if (!BuildScoreList(true)) {
            got.problem = scoreListProblem();
            continue;
        }
        DisplayOldScores(cards[got.cardsDone]);
        calculateWeighedScores();
        HandleAdjustedScores();
        got.outcome = PrintKidsScores(1);
        got.printed = got.printed || got.outcome == ReceiptOutcome::Printed;
        if (got.outcome == ReceiptOutcome::NoPrinter || got.outcome == ReceiptOutcome::QueueFull ||
            got.outcome == ReceiptOutcome::Sending)
            break;
    }
    return got;
}

void JudgeWindow::receiptAnswered()
{
    // A run waiting for this answer goes on: one step, as the run's own steps stopped to wait.
    if (!receiptRun_ || !receiptRun_->sending || receiptRun_->answerStepQueued) return;
    receiptRun_->answerStepQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (!receiptRun_) return;
        receiptRun_->answerStepQueued = false;
        receiptRunStep();
    });
}

JudgeWindow::StudentReceipts JudgeWindow::studentReceiptAnswered(const QString& id, size_t card, bool combined)
{
    StudentReceipts got;
    got.combined = combined;
    got.cardsDone = card;
    got.outcome = lastReceiptSent_;
    got.printed = got.outcome == ReceiptOutcome::Printed;
    if (combined) {
        if (got.outcome == ReceiptOutcome::NothingPrinted) got.problem = ReceiptRunReport::kNoCombinedTotals;
        return got;
    }
    // Refused (the printer failed, or the queue is full: the same card goes again), or his last card.
    if (got.outcome != ReceiptOutcome::Printed && got.outcome != ReceiptOutcome::NothingPrinted) return got;
    got.cardsDone = card + 1;
    if (got.cardsDone >= lookups.judgedById.rows(Judged().JudgedList, id).size()) return got;
    StudentReceipts more = printStudentReceipts(id, got.cardsDone);
    more.printed = more.printed || got.printed;
    return more;
}

void JudgeWindow::PrintAllStudentReceipts(std::function<void()> done)
{
    // Said at once when no run begins; otherwise once the run has ended.
    auto noRun = qScopeGuard([&done] {
        if (done) done();
    });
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
    noRun.dismiss();
    startReceiptRun(
        std::move(planned), missingOnly ? std::function<bool(const QString&)>([this](const QString& id) {
            return !HasThisIDAlreadyBeenPrinted(id);
        })
                                        : nullptr,
        false, [this, done = std::move(done)](const ReceiptRunReport& report, const std::vector<size_t>&) {
            ForgetLoadedAdjustment();
            MsgBox(report.text());
            AdjustmentMsg.setText(QString());
            if (!KeepMeOpen.value()) hide();
            PrintResults().ArrangeResults();
            App().columnize(Results().rList);
            if (done) done();
        });
}

void JudgeWindow::AdjustScores_Action()
{
    OkToAdjust();
}
