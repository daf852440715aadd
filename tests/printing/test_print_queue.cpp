// Printing to a real print queue: a CUPS scheduler of the test's own with the queue
// "AuditionPDF", whose device is a file. A queue that rejects jobs is said before anything is
// sent and again when it starts rejecting half-way; a paused queue takes the job and holds it,
// with a note at every printout; a queue removed, or a scheduler stopped, after the print dialog
// is said as gone; an accepted job arrives whole in the device's file.

#include "support/AppFixture.h"
#include "SmallRoster.h"

#include "app/App.h"
#include "platform/PageGraphics.h"
#include "platform/PrintDialog.h"
#include "platform/PrintQueues.h"
#include "platform/Printers.h"
#include "support/CupsScheduler.h"
#include "support/PdfReadBack.h"
#include "printing/IDsTimesWindow.h"
#include "printing/PrintJobs.h"
#include "printing/PrintLookout.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTcpSocket>
#include <QTcpServer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

namespace {

class PrintQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!cups_.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
        system_.emplace();
    }
    void TearDown() override
    {
        system_.reset();
        cups_.stop();
    }
    const QString queue = QLatin1String(CupsScheduler::kQueue);

    // A job on the default queue (no printer chosen yet) with one line on it.
    std::unique_ptr<PageGraphics> job(const QString& text)
    {
        std::unique_ptr<PageGraphics> g = Printers().currentPrinter();
        if (g) g->drawText(text, 40, 40);
        return g;
    }

    // A job sent to the paused queue and taken, handed back as when the print system did not
    // answer the question of its identity; `identity` the one it really has, `number` the queue's.
    void sendWithoutItsIdentity(std::unique_ptr<PageGraphics>& g, QString& identity, int& number)
    {
        cups_.pause();
        g = job(QStringLiteral("Ours"));
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->endLater());
        ASSERT_NE(g->jobToSend(), nullptr);
        QueueJobAnswer answer = SendToPrintQueue(*g->jobToSend());
        ASSERT_GT(answer.job, 0) << answer.error.toStdString();
        identity = answer.identity;
        number = answer.job;
        ASSERT_FALSE(identity.isEmpty());
        answer.identity.clear();
        ASSERT_TRUE(g->sent(answer));
    }

    CupsScheduler cups_;
    std::optional<SystemPrintersWhileHere> system_;
};

TEST_F(PrintQueueTest, AQueueThatRejectsJobsIsToldAndGetsNone)
{
    EXPECT_EQ(AskPrintQueue(queue).error, QString());
    EXPECT_TRUE(AskPrintQueue(queue).acceptingJobs);

    // Rejecting before the job: a job without the dialog asks nothing before it is sent, and its
    // end gives the queue's reason; after the dialog nothing is drawn for it.
    cups_.reject(QStringLiteral("Out of paper"));
    EXPECT_FALSE(AskPrintQueue(queue).acceptingJobs);
    std::unique_ptr<PageGraphics> early = job(QStringLiteral("Refused early"));
    ASSERT_NE(early, nullptr);
    EXPECT_FALSE(early->end());
    EXPECT_EQ(early->errorText(), QStringLiteral("The printer AuditionPDF is not accepting jobs: Out of paper."));
    AnswerNextPrintDialog(true);
    std::unique_ptr<PageGraphics> chosen = Printers().printerDialog();
    ASSERT_NE(chosen, nullptr) << Printers().errorText().toStdString();
    chosen->drawText(QStringLiteral("Refused from the dialog"), 40, 40);
    EXPECT_FALSE(chosen->end()) << "chosen in the print dialog, the same";
    EXPECT_EQ(chosen->errorText(), QStringLiteral("The printer AuditionPDF is not accepting jobs: Out of paper."));

    // Rejecting while the pages are drawn: the job's end says so, and nothing reaches the queue.
    cups_.accept();
    std::unique_ptr<PageGraphics> g = job(QStringLiteral("Refused"));
    ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
    cups_.reject(QStringLiteral("Toner low!"));
    EXPECT_FALSE(g->end());
    EXPECT_EQ(g->errorText(), QStringLiteral("The printer AuditionPDF is not accepting jobs: Toner low!"));
    EXPECT_FALSE(g->printerGone()) << "the printer is still there";
    EXPECT_EQ(cups_.jobs(QStringLiteral("all")), QStringList());

    // Accepting again: the job goes through whole and comes out of the device as sent.
    cups_.accept();
    g = job(QStringLiteral("Accepted"));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->end()) << g->errorText().toStdString();
    EXPECT_EQ(g->noteText(), QString());
    ASSERT_TRUE(cups_.waitUntilDone());
    EXPECT_EQ(cups_.jobs(QStringLiteral("completed")).size(), 1);
    ASSERT_EQ(PdfPageCount(cups_.deviceFile()), 1);
    EXPECT_EQ(PdfFirstPageLines(cups_.deviceFile()), QStringList{QStringLiteral("Accepted")});
}

// The print dialog offers the scheduler's queue, proposed as its default, with the papers it
// takes; the paper and copies chosen there go with the job to the queue, and the pages are of
// that paper.
TEST_F(PrintQueueTest, TheDialogOffersTheQueuesChoicesAndSendsThemWithTheJob)
{
    QString proposed;
    QStringList papers;
    DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
        if (dialog.asking()) {
            EXPECT_FALSE(dialog.Print.isEnabled()) << "no printer to print to yet";
            return false;
        }
        proposed = dialog.Printer.text();
        for (int i = 0; i < dialog.Paper.listCount(); ++i) papers << dialog.Paper.list(i);
        dialog.Paper.setListIndex(int(papers.indexOf(QStringLiteral("A4"))));
        dialog.Copies.setText(QStringLiteral("2"));
        dialog.Print.push();
        return true;
    });
    std::unique_ptr<PageGraphics> g = Printers().printerDialog();
    ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
    EXPECT_TRUE(proposed.startsWith(queue)) << proposed.toStdString();
    EXPECT_EQ(papers, (QStringList{QStringLiteral("A4"), QStringLiteral("Letter / ANSI A")}));
    g->drawText(QStringLiteral("Chosen"), 40, 40);
    ASSERT_TRUE(g->endLater()) << g->errorText().toStdString();
    const QueueJob* sending = g->jobToSend();
    ASSERT_NE(sending, nullptr);
    EXPECT_EQ(sending->queue, queue);
    const auto option = [&](const QByteArray& name) {
        for (const auto& [n, v] : sending->options)
            if (n == name) return QString::fromUtf8(v);
        return QString();
    };
    EXPECT_EQ(option("media"), QStringLiteral("iso_a4_210x297mm"));
    EXPECT_EQ(option("copies"), QStringLiteral("2"));
    EXPECT_TRUE(g->sent(SendToPrintQueue(*sending))) << g->errorText().toStdString();
    ASSERT_TRUE(cups_.waitUntilDone());
    EXPECT_EQ(PdfPageSize(cups_.deviceFile()), QSizeF(595, 842));
}

// The print system says, with each paper a queue takes, how near its edges the printer prints
// (the queue's description gives a quarter inch on every side of both its papers).
TEST_F(PrintQueueTest, EachPaperComesWithTheEdgesItsPrinterCannotPrintOn)
{
    const PrintQueueList list = AskPrintQueues();
    ASSERT_TRUE(list.state.error.isEmpty()) << list.state.error.toStdString();
    const PrintQueueOffer* offer = nullptr;
    for (const PrintQueueOffer& q : list.queues)
        if (q.name == queue) offer = &q;
    ASSERT_NE(offer, nullptr);
    for (const QString& paper : {QStringLiteral("na_letter_8.5x11in"), QStringLiteral("iso_a4_210x297mm")}) {
        SCOPED_TRACE(paper.toStdString());
        ASSERT_TRUE(offer->paperEdges.contains(paper));
        const QMarginsF edges = offer->paperEdges.value(paper);
        for (const double edge : {edges.left(), edges.top(), edges.right(), edges.bottom()}) EXPECT_NEAR(edge, 18, 0.1);
    }
}

// A print system gone before the dialog asks it is said once, in plain words, and a PDF file
// is still offered.
TEST_F(PrintQueueTest, ThePrintDialogSaysAPrintSystemItCannotReachOnce)
{
    cups_.halt();
    QString said;
    DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
        if (dialog.asking()) return false;
        said = dialog.Status.text();
        dialog.Cancel.push();
        return true;
    });
    EXPECT_EQ(Printers().printerDialog(), nullptr);
    EXPECT_EQ(said, QStringLiteral("The printers cannot be listed (the print system cannot be reached). You can "
                                   "print to a PDF file."));
}

TEST_F(PrintQueueTest, TheDialogsPaperSizeReachesThePages)
{
    // The queue's own paper, chosen in the print dialog, is the pages' size, for the job from
    // the dialog and for the next one without it.
    cups_.stop();
    QString why;
    ASSERT_TRUE(cups_.start(&why, QStringLiteral("A4"))) << why.toStdString();
    AnswerNextPrintDialog(true);
    std::unique_ptr<PageGraphics> g = Printers().printerDialog(PageRangeChoice::NotOffered, PrinterUse::Receipts);
    ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
    g->drawText(QStringLiteral("Dialog"), 40, 40);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    ASSERT_TRUE(cups_.waitUntilDone());
    EXPECT_EQ(PdfPageSize(cups_.deviceFile()), QSizeF(595, 842));
    g = job(QStringLiteral("Later"));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    ASSERT_TRUE(cups_.waitUntilDone());
    EXPECT_EQ(PdfPageSize(cups_.deviceFile()), QSizeF(595, 842));
}

// What the print dialog says, once the print system has answered, is of what it knows: a print
// system without a single queue has no printers (it does not go on asking), and the printer
// chosen is the one described, with its own paper.
const QString kNoPrintersText = QStringLiteral("This computer has no printers. You can print to a PDF file.");
const QString kFileText = QStringLiteral("The printout is written as a PDF file, under the name below, once it is made.");

// The row of the print dialog's printer list that offers the queue of that name; -1 when none.
int rowOfQueue(const PrintDialogWindow& dialog, const QString& queue)
{
    for (int i = 0; i < dialog.Printer.listCount(); ++i)
        if (dialog.Printer.list(i) == queue || dialog.Printer.list(i).startsWith(queue + QStringLiteral(" (")))
            return i;
    return -1;
}

TEST_F(PrintQueueTest, APrintSystemWithoutPrintersIsSaidAndAFileCanStillBeChosen)
{
    ASSERT_TRUE(cups_.removeQueue());
    QString said, offered, fileSaid;
    bool printable = true, fileOffered = false;
    DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
        if (dialog.asking()) return false;
        said = dialog.Status.text();
        offered = dialog.Printer.text();
        printable = dialog.Print.isEnabled();
        dialog.Printer.setListIndex(dialog.pdfRow());
        fileSaid = dialog.Status.text();
        fileOffered = dialog.Print.isEnabled() && dialog.File.isEnabled();
        dialog.Cancel.push();
        return true;
    });
    EXPECT_EQ(Printers().printerDialog(), nullptr);
    EXPECT_EQ(said, kNoPrintersText);
    EXPECT_EQ(offered, QStringLiteral("(no printer)"));
    EXPECT_FALSE(printable) << "there is no printer to print to";
    EXPECT_EQ(fileSaid, kFileText);
    EXPECT_TRUE(fileOffered);
}

TEST_F(PrintQueueTest, ThePrinterChosenIsDescribedWithItsOwnPaper)
{
    QString out;
    ASSERT_TRUE(cups_.addOtherQueue(QStringLiteral("AuditionA4"), QStringLiteral("A4"), &out)) << out.toStdString();
    ASSERT_TRUE(cups_.tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("AuditionA4"), QStringLiteral("-D"),
                                                       QStringLiteral("Hall printer")},
                           &out))
        << out.toStdString();
    const QString letter = QPageSize(QPageSize::Letter).name(), a4 = QPageSize(QPageSize::A4).name();
    struct Seen {
        QString chosen, status, paper;
    };
    QList<Seen> seen;
    DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
        if (dialog.asking()) return false;
        const auto look = [&] { seen.append({dialog.Printer.text(), dialog.Status.text(), dialog.Paper.text()}); };
        look();  // the default queue, proposed
        for (const int row : {rowOfQueue(dialog, QStringLiteral("AuditionA4")), dialog.pdfRow(),
                              rowOfQueue(dialog, QStringLiteral("AuditionA4")), rowOfQueue(dialog, queue)}) {
            dialog.Printer.setListIndex(row);
            look();
        }
        dialog.Cancel.push();
        return true;
    });
    EXPECT_EQ(Printers().printerDialog(), nullptr);
    const QList<std::pair<QString, QString>> expected = {
        {queue, letter},
        {QStringLiteral("AuditionA4 (Hall printer)"), a4},
        {QStringLiteral("Print to a PDF file"), letter},
        {QStringLiteral("AuditionA4 (Hall printer)"), a4},
        {queue, letter},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (qsizetype i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(seen[i].chosen.toStdString());
        EXPECT_TRUE(seen[i].chosen.startsWith(expected[i].first)) << seen[i].chosen.toStdString();
        EXPECT_EQ(seen[i].paper, expected[i].second) << "each printer with its own paper";
    }
    EXPECT_EQ(seen[1].status, QStringLiteral("Hall printer"));
    EXPECT_EQ(seen[2].status, kFileText) << "the file is described, not the printer chosen before it";
    EXPECT_EQ(seen[3].status, QStringLiteral("Hall printer"));
}

// Each print dialog proposes the printer chosen in the one before, whatever the printout: another
// queue than the default with the paper chosen for it, or a PDF file, a new one beside the one
// written (never the same name again); a queue that has gone since gives way to the default.
TEST_F(PrintQueueTest, EachDialogProposesThePrinterChosenTheTimeBefore)
{
    QString out;
    ASSERT_TRUE(cups_.addOtherQueue(QStringLiteral("AuditionA4"), QStringLiteral("A4"), &out)) << out.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString letter = QPageSize(QPageSize::Letter).name(), a4 = QPageSize(QPageSize::A4).name();
    const QString roster = folder.filePath(QStringLiteral("Roster.pdf"));
    struct Proposed {
        QString printer, paper, file, status;
    };
    // Shows the next dialog for `use`: what it proposed once its printers were in, then `choose`.
    const auto dialog = [&](PrinterUse use, const std::function<void(PrintDialogWindow&)>& choose) {
        Proposed p;
        DriveNextPrintDialog([&](PrintDialogWindow& d) {
            if (d.asking()) return false;
            p = {d.Printer.text(), d.Paper.text(), d.File.text(), d.Status.text()};
            choose(d);
            return true;
        });
        std::unique_ptr<PageGraphics> g = Printers().printerDialog(PageRangeChoice::NotOffered, use);
        if (g) {
            g->drawText(QStringLiteral("Printout"), 40, 40);
            EXPECT_TRUE(g->end()) << g->errorText().toStdString();
        }
        return p;
    };
    const auto choosePaper = [](PrintDialogWindow& d, const QString& paper) {
        for (int i = 0; i < d.Paper.listCount(); ++i)
            if (d.Paper.list(i) == paper) d.Paper.setListIndex(i);
    };
    const auto chooseQueue = [&](const QString& name, const QString& paper) {
        return [=](PrintDialogWindow& d) {
            d.Printer.setListIndex(rowOfQueue(d, name));
            choosePaper(d, paper);
            d.Print.push();
        };
    };

    Proposed p = dialog(PrinterUse::OnePrintout, chooseQueue(QStringLiteral("AuditionA4"), letter));
    EXPECT_TRUE(p.printer.startsWith(queue)) << "the default at first: " << p.printer.toStdString();
    p = dialog(PrinterUse::Receipts, [&](PrintDialogWindow& d) {
        d.Printer.setListIndex(d.pdfRow());
        d.File.setText(roster);
        choosePaper(d, a4);
        d.Print.push();
    });
    EXPECT_TRUE(p.printer.startsWith(QStringLiteral("AuditionA4"))) << p.printer.toStdString();
    EXPECT_EQ(p.paper, letter) << "the paper chosen for it the time before";
    ASSERT_TRUE(QFileInfo::exists(roster));
    ASSERT_TRUE(cups_.waitUntilDone());

    p = dialog(PrinterUse::OnePrintout, chooseQueue(QStringLiteral("AuditionA4"), a4));
    EXPECT_EQ(p.printer, QStringLiteral("Print to a PDF file"));
    EXPECT_EQ(p.file, folder.filePath(QStringLiteral("Roster 2.pdf"))) << "beside the file, never over it";
    EXPECT_EQ(p.paper, a4);
    EXPECT_EQ(p.status, kFileText);

    ASSERT_TRUE(cups_.tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("AuditionA4")}, &out))
        << out.toStdString();
    p = dialog(PrinterUse::OnePrintout, [](PrintDialogWindow& d) { d.Cancel.push(); });
    EXPECT_TRUE(p.printer.startsWith(queue)) << "the queue chosen before has gone: " << p.printer.toStdString();
    EXPECT_EQ(p.paper, letter);
}

TEST_F(PrintQueueTest, APausedQueueHoldsTheJobWithANote)
{
    cups_.pause();
    EXPECT_TRUE(AskPrintQueue(queue).paused);
    std::unique_ptr<PageGraphics> g = job(QStringLiteral("Waiting"));
    ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
    EXPECT_TRUE(g->end()) << g->errorText().toStdString();
    EXPECT_EQ(g->noteText(), QStringLiteral("The printer AuditionPDF is paused: the pages wait in its queue until it is resumed."));
    EXPECT_EQ(cups_.jobs(QStringLiteral("not-completed")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(cups_.deviceFile()));

    cups_.resume();
    ASSERT_TRUE(cups_.waitUntilDone());
    EXPECT_EQ(PdfFirstPageLines(cups_.deviceFile()), QStringList{QStringLiteral("Waiting")});
}

TEST_F(PrintQueueTest, AQueueRemovedOrASchedulerStoppedAfterTheDialogIsSaidAsGone)
{
    const QString gone = QStringLiteral("The printer \"AuditionPDF\" is no longer available.");
    const QString noSystem =
        QStringLiteral("The printer \"AuditionPDF\" cannot be reached: the computer's print system is not running.");
    struct Case {
        bool stopScheduler;
        QString said;
    };
    for (const Case& c : {Case{false, gone}, Case{true, noSystem}}) {
        SCOPED_TRACE(c.said.toStdString());
        QString why;
        if (c.stopScheduler) {
            cups_.stop();
            ASSERT_TRUE(cups_.start(&why)) << why.toStdString();
        }
        // Chosen in the dialog, drawn on, and gone before the job is sent.
        AnswerNextPrintDialog(true);
        std::unique_ptr<PageGraphics> g = Printers().printerDialog(PageRangeChoice::NotOffered, PrinterUse::Receipts);
        ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
        g->drawText(QStringLiteral("Lost"), 40, 40);
        if (c.stopScheduler)
            cups_.halt();
        else
            ASSERT_TRUE(cups_.removeQueue());
        EXPECT_FALSE(g->end());
        EXPECT_EQ(g->errorText(), c.said);
        EXPECT_TRUE(g->printerGone());
        // The next job for the printer chosen says the same at its end.
        std::unique_ptr<PageGraphics> next = job(QStringLiteral("Next"));
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->end());
        EXPECT_EQ(next->errorText(), c.said);
        EXPECT_TRUE(next->printerGone());
    }
}

// What the print system knows of a job it took, asked in the queue it was sent to; and its
// reports on the jobs it finished, which outlive the jobs themselves.
TEST_F(PrintQueueTest, AJobIsKnownByWhatBecameOfItAndTheReportsOutliveIt)
{
    const auto submit = [&](const QString& text) {
        std::unique_ptr<PageGraphics> g = job(text);
        if (!g || !g->end()) return 0;
        return g->queueJob();
    };
    const int watch = WatchFinishedJobs();
    ASSERT_GT(watch, 0);
    int next = 1;
    bool gone = true;
    EXPECT_TRUE(FinishedJobsSince(watch, next, &gone).isEmpty());
    EXPECT_FALSE(gone);

    // Held by a paused queue, and cancelled there.
    cups_.pause();
    const int held = submit(QStringLiteral("Held")), cancelled = submit(QStringLiteral("Cancelled"));
    ASSERT_GT(held, 0);
    ASSERT_GT(cancelled, 0);
    ASSERT_TRUE(cups_.tool(QStringLiteral("cancel"), {QString::number(cancelled)}));
    EXPECT_EQ(AskJobFate(queue, held), JobFate::MayStillPrint);
    EXPECT_EQ(AskJobFate(queue, cancelled), JobFate::Dropped);
    EXPECT_EQ(AskJobFate(QStringLiteral("Elsewhere"), held), JobFate::Dropped) << "a number given to another queue's job";
    EXPECT_EQ(AskJobFate(queue, held + 1000), JobFate::Dropped) << "no such job";

    // Printed once resumed; then printed again, and the queue removed at once: the print system
    // forgets the job, and its report still says it printed.
    cups_.resume();
    ASSERT_TRUE(cups_.waitUntilDone());
    EXPECT_EQ(AskJobFate(queue, held), JobFate::Printed);
    const int printed = submit(QStringLiteral("Printed"));
    ASSERT_GT(printed, 0);
    ASSERT_TRUE(cups_.waitUntilDone());
    ASSERT_TRUE(cups_.removeQueue());
    EXPECT_EQ(AskJobFate(queue, printed), JobFate::Dropped);
    QList<FinishedJob> reported = FinishedJobsSince(watch, next, &gone);
    EXPECT_FALSE(gone);
    const auto fate = [&](int job) {
        for (const FinishedJob& f : reported)
            if (f.job == job) return f.printed ? QStringLiteral("printed") : QStringLiteral("dropped");
        return QStringLiteral("not reported");
    };
    EXPECT_EQ(fate(cancelled), QStringLiteral("dropped"));
    EXPECT_EQ(fate(held), QStringLiteral("printed"));
    EXPECT_EQ(fate(printed), QStringLiteral("printed"));
    EXPECT_TRUE(FinishedJobsSince(watch, next, &gone).isEmpty()) << "each report is given once";

    // A job held when its queue is removed and set up again under the name is no longer known.
    ASSERT_TRUE(cups_.addQueue());
    cups_.pause();
    const int dropped = submit(QStringLiteral("Dropped"));
    ASSERT_GT(dropped, 0);
    ASSERT_TRUE(cups_.removeQueue());
    ASSERT_TRUE(cups_.addQueue());
    EXPECT_EQ(AskJobFate(queue, dropped), JobFate::Dropped);
    reported = FinishedJobsSince(watch, next, &gone);
    EXPECT_NE(fate(dropped), QStringLiteral("printed"));

    // A print system that stopped answers nothing.
    cups_.halt();
    EXPECT_EQ(AskJobFate(queue, dropped), JobFate::NoAnswer);
    EXPECT_TRUE(FinishedJobsSince(watch, next, &gone).isEmpty());
    EXPECT_FALSE(gone);
}

// A job is known by what the print system gave it, not by its number: once the print system is
// started afresh (its spool cleared), another's job of the same number is not it, whether still
// waiting or printed.
TEST_F(PrintQueueTest, AJobIsKnownByItsIdentityNotByItsNumber)
{
    std::unique_ptr<PageGraphics> g = job(QStringLiteral("Ours"));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    const int ours = g->queueJob();
    const QString identity = g->queueJobIdentity();
    ASSERT_GT(ours, 0);
    ASSERT_FALSE(identity.isEmpty());
    ASSERT_TRUE(cups_.waitUntilDone());
    EXPECT_EQ(AskJobFate(queue, ours, identity), JobFate::Printed);

    QString why;
    ASSERT_TRUE(cups_.restartAfresh(&why)) << why.toStdString();
    cups_.pause();
    int others = 0;
    while (others < ours) {
        others = cups_.printOthersJob(QStringLiteral("Someone else's"));
        ASSERT_GT(others, 0);
    }
    ASSERT_EQ(others, ours) << "the print system numbers its jobs from 1 again";
    const UnfinishedJobs waiting = AskUnfinishedJobs(queue);
    ASSERT_TRUE(waiting.jobs.contains(ours));
    EXPECT_FALSE(waiting.identities.value(ours).isEmpty());
    EXPECT_NE(waiting.identities.value(ours), identity);
    EXPECT_EQ(AskJobFate(queue, ours), JobFate::MayStillPrint) << "by its number alone it would seem ours";
    EXPECT_EQ(AskJobFate(queue, ours, identity), JobFate::Dropped);
    cups_.resume();
    ASSERT_TRUE(cups_.waitUntilDone());
    EXPECT_EQ(AskJobFate(queue, ours), JobFate::Printed) << "by its number alone it would seem printed";
    EXPECT_EQ(AskJobFate(queue, ours, identity), JobFate::Dropped);
    bool unknown = false;
    EXPECT_EQ(AskJobFate(queue, ours + 100, identity, &unknown), JobFate::Dropped);
    EXPECT_TRUE(unknown) << "no job of that number";
}

// A job the print system took without saying which it is (that question went unanswered) is not
// lost for it: the next look asks again, and the job the print system has under the number,
// made while ours was being sent, is ours: it may still print, then printed. Under the same
// number after the print system was started afresh, another's job, made since, is not it.
TEST_F(PrintQueueTest, AJobTakenWithoutItsIdentityIsAskedForItAtTheNextLook)
{
    cups_.pause();
    std::unique_ptr<PageGraphics> g = job(QStringLiteral("Ours"));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->end()) << g->errorText().toStdString();
    ASSERT_GT(g->queueJob(), 0);
    ASSERT_FALSE(g->queueJobIdentity().isEmpty());
    ASSERT_GE(g->queueJobTakenAt(), g->queueJobSentAt());
    ASSERT_GT(g->queueJobSentAt(), 0);
    ASSERT_TRUE(g->queueJobName().startsWith(QStringLiteral("Tessivar #"))) << g->queueJobName().toStdString();
    // As the job stands when the print system did not answer for its identity.
    const LookedJob taken{queue, g->queueJob(), QString(), g->queueJobSentAt(), g->queueJobTakenAt(), g->queueJobName()};
    const auto unlimited = qScopeGuard([] { LimitPrintAnswers(0); });
    PrintLookout lookout;
    const QString server = CurrentPrintServer();
    const auto lookAt = [&](const LookedJob& j) {
        const LookAnswer answer = lookout.look(server, {j});
        EXPECT_FALSE(answer.silent);
        return answer.verdicts.size() == 1 ? answer.verdicts.front() : LookedVerdict{QString(), 0, LookedFate::Dropped, true, QString()};
    };
    LookedVerdict v = lookAt(taken);
    EXPECT_EQ(v.number, taken.number);
    EXPECT_EQ(v.fate, LookedFate::Waiting);
    EXPECT_EQ(v.identity, g->queueJobIdentity());
    // The computer's clock stepped a few seconds since (a time server's correction): the age the
    // print system gives the job moves with it, its name does not.
    for (const qint64 step : {qint64(-5000), qint64(5000)}) {
        SCOPED_TRACE(step);
        LookedJob stepped = taken;
        stepped.sentAtMs += step;
        stepped.takenAtMs += step;
        v = lookAt(stepped);
        EXPECT_EQ(v.fate, LookedFate::Waiting);
        EXPECT_EQ(v.identity, g->queueJobIdentity());
    }
    cups_.resume();
    ASSERT_TRUE(cups_.waitUntilDone());
    v = lookAt(taken);
    EXPECT_EQ(v.fate, LookedFate::Printed);
    EXPECT_EQ(v.identity, g->queueJobIdentity());

    // Started afresh: the number is given again, to a job made long after ours was sent.
    QString why;
    ASSERT_TRUE(cups_.restartAfresh(&why)) << why.toStdString();
    cups_.pause();
    int others = 0;
    while (others < taken.number) {
        others = cups_.printOthersJob(QStringLiteral("Someone else's"));
        ASSERT_GT(others, 0);
    }
    ASSERT_EQ(others, taken.number);
    LookedJob earlier = taken;
    earlier.sentAtMs -= 60000;
    earlier.takenAtMs -= 60000;
    for (bool waiting : {true, false}) {
        SCOPED_TRACE(waiting ? "another's job waiting" : "another's job printed");
        if (!waiting) {
            cups_.resume();
            ASSERT_TRUE(cups_.waitUntilDone());
        }
        v = lookAt(earlier);
        EXPECT_EQ(v.fate, LookedFate::Dropped);
        EXPECT_EQ(v.identity, QString());
    }
}

// The same for a receipt's job followed until it prints: taken while its identity went
// unanswered, it is not given back as lost; its identity, learnt, is handed on to be kept.
TEST_F(PrintQueueTest, AJobFollowedWithoutItsIdentityIsNotLost)
{
    std::unique_ptr<PageGraphics> g;
    QString identity;
    int number = 0;
    ASSERT_NO_FATAL_FAILURE(sendWithoutItsIdentity(g, identity, number));

    QueuedJobs jobs;
    std::vector<QueuedJobs::Lost> lost;
    jobs.whenLost([&](const std::vector<QueuedJobs::Lost>& l) {
        lost.insert(lost.end(), l.begin(), l.end());
        return true;
    });
    QStringList kept;
    jobs.whenChanged([&](const QueuedJobs::Followed*, const std::vector<QueuedJobs::Followed>&) {
        for (const QueuedJobs::Followed& f : jobs.followed()) kept << f.identity;
    });
    jobs.follow(*g, {{QStringLiteral("1001"), 1, true}});
    ASSERT_TRUE(PumpUntil([&] { return kept.contains(identity) || !lost.empty(); }));
    EXPECT_TRUE(lost.empty()) << "given back as lost while it waited";
    cups_.resume();
    ASSERT_TRUE(cups_.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !jobs.following(); }));
    EXPECT_TRUE(lost.empty()) << "given back as lost once printed";
}

// A receipt's job taken while its identity went unanswered, kept as a line when the program
// stops, is followed by the next run as by the run that sent it: it is not lost while it waits in
// its queue, and it prints. So too when the computer's clock stepped a few seconds between its
// sending and the line's keeping (the line's times moved with it), and from the line the version
// before kept (its times without the job's name).
TEST_F(PrintQueueTest, AJobKeptWithoutItsIdentityIsFollowedAfterARestartAsBefore)
{
    std::unique_ptr<PageGraphics> g;
    QString identity;
    int number = 0;
    ASSERT_NO_FATAL_FAILURE(sendWithoutItsIdentity(g, identity, number));

    // The run that sent it keeps it as it is added, and stops.
    QString line;
    {
        QueuedJobs sender;
        sender.whenChanged([&](const QueuedJobs::Followed* added, const std::vector<QueuedJobs::Followed>&) {
            if (added) line = QueuedJobs::keptLine(*added);
        });
        sender.follow(*g, {{QStringLiteral("1001"), 1, true}});
    }
    ASSERT_FALSE(line.isEmpty());

    // queue, number, IDs, identity, reprints, sent, taken, name
    QStringList fields = line.trimmed().split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 8) << line.toStdString();
    EXPECT_EQ(fields[7], g->queueJobName());
    const auto stepped = [&](qint64 stepMs) {
        QStringList f = fields;
        for (int i : {5, 6}) f[i] = QString::number(f[i].toLongLong() + stepMs);
        return f.join(QLatin1Char('\t')) + QLatin1Char('\n');
    };
    const QString versionBefore = fields.mid(0, 7).join(QLatin1Char('\t')) + QLatin1Char('\n');
    const struct {
        const char* what;
        QString line;
    } restarts[] = {{"as kept", line},
                    {"the clock stepped 5 s ahead", stepped(5000)},
                    {"the clock stepped 5 s back", stepped(-5000)},
                    {"the version before's line", versionBefore}};

    // The next run reads it back and follows it.
    std::vector<QueuedJobs::Lost> lost;
    std::unique_ptr<QueuedJobs> jobs;
    QStringList learnt;
    for (const auto& restart : restarts) {
        SCOPED_TRACE(restart.what);
        const std::optional<QueuedJobs::Followed> kept = QueuedJobs::fromKeptLine(restart.line);
        ASSERT_TRUE(kept.has_value()) << restart.line.toStdString();
        EXPECT_EQ(kept->number, number);
        EXPECT_EQ(kept->identity, QString());
        EXPECT_TRUE((kept->carries == std::vector<QueuedJobs::Carried>{{QStringLiteral("1001"), 0, true}}));
        jobs.reset();
        learnt.clear();
        jobs = std::make_unique<QueuedJobs>();
        jobs->whenLost([&](const std::vector<QueuedJobs::Lost>& l) {
            lost.insert(lost.end(), l.begin(), l.end());
            return true;
        });
        QueuedJobs* following = jobs.get();
        jobs->whenChanged([&learnt, following](const QueuedJobs::Followed*, const std::vector<QueuedJobs::Followed>&) {
            for (const QueuedJobs::Followed& f : following->followed()) learnt << f.identity;
        });
        jobs->follow(kept->queue, kept->number, kept->identity, kept->carries, kept->sentAtMs, kept->takenAtMs, kept->name);
        ASSERT_TRUE(PumpUntil([&] { return learnt.contains(identity) || !lost.empty(); }));
        EXPECT_TRUE(lost.empty()) << "given back as lost while it waited";
        lost.clear();
    }
    cups_.resume();
    ASSERT_TRUE(cups_.waitUntilDone());
    ASSERT_TRUE(PumpUntil([&] { return !jobs->following(); }));
    EXPECT_TRUE(lost.empty()) << "given back as lost once printed";
}

// What identifies a job without the print system's own identifier: its creation time and name,
// on one line.
TEST(JobIdentityTest, TheUuidOrElseTheCreationTimeAndName)
{
    EXPECT_EQ(JobIdentity(QStringLiteral("urn:uuid:1b4e28ba"), 1700000000, QStringLiteral("x")),
              QStringLiteral("urn:uuid:1b4e28ba"));
    EXPECT_EQ(JobIdentity(QString(), 1700000000, QStringLiteral("Receipt\t1042\n")),
              QStringLiteral("created 1700000000 Receipt 1042"));
    EXPECT_EQ(JobIdentity(QString(), 0, QStringLiteral("Receipt")), QString()) << "nothing shows it is the job";
}

} // namespace

namespace {

// File > Print through the program onto the scheduler's queue, as the organiser prints.
class QueuePrintoutTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        BuildSmallRoster(6, true);
        QString why;
        if (!cups_.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
        system_.emplace();
    }
    void TearDown() override
    {
        system_.reset();
        cups_.stop();
        AppTest::TearDown();
    }
    // The roster list, through its questions and the print dialog; `said` is expected after
    // them.
    void printRoster(const QString& said)
    {
        Students().show();
        dialogs().answer(QStringLiteral("Would you like to print labels?"), QStringLiteral("No"));
        dialogs().answer(QStringLiteral("Break between judges?"), QStringLiteral("No"));
        dialogs().answer(said);
        dialogs().onModal(QStringLiteral("IDsTimes"), [](Window& w) { static_cast<IDsTimesWindow&>(w).PushButton1.push(); });
        AnswerNextPrintDialog(true);
        App().dispatchCommand(QStringLiteral("FilePrint"));
        sent();
    }
    // The results list (every row, with scores), through the results print dialog and the
    // print dialog; `then` runs as soon as the print dialog has been answered.
    void printResults(std::function<void()> then = {})
    {
        Results().show();
        AnswerPrintResults(dialogs(), 0, true, false);
        AnswerNextPrintDialog(true, nullptr, std::move(then));
        App().dispatchCommand(QStringLiteral("FilePrint"));
        sent();
    }
    // The printout's job is sent from a thread of its own: what the print system answered is
    // said once the answer is in.
    static void sent() { EXPECT_TRUE(PumpUntil([] { return PrintJobsBeingSent() == 0; })); }

    CupsScheduler cups_;
    std::optional<SystemPrintersWhileHere> system_;
};

TEST_F(QueuePrintoutTest, EveryPrintoutIntoAPausedQueueSaysSo)
{
    cups_.pause();
    const QString paused = QStringLiteral("The printer AuditionPDF is paused: the pages wait in its queue until it is resumed.");
    // Two results lists and a roster list: none of them comes out, and each says so.
    for (int i = 0; i < 2; ++i) {
        dialogs().answer(paused);
        printResults();
    }
    printRoster(paused);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(cups_.jobs(QStringLiteral("not-completed")).size(), 3);

    cups_.resume();
    ASSERT_TRUE(cups_.waitUntilDone());
    printResults();  // running again: nothing to say
    ASSERT_TRUE(cups_.waitUntilDone());
    EXPECT_EQ(cups_.jobs(QStringLiteral("completed")).size(), 4);
}

TEST_F(QueuePrintoutTest, AListForAQueueThatWentAfterTheDialogSaysSo)
{
    // Removed once the print dialog chose it: the list is drawn for it, and its end finds it gone.
    dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" is no longer available. The list has not been printed."));
    printResults([this] { ASSERT_TRUE(cups_.removeQueue()); });
    EXPECT_EQ(dialogs().pending(), 0);
}

// A print system that takes the connection and never answers, met as a list is sent after its
// dialog, whether it fell silent once Print was pressed or before (the dialog then has its
// printers, and Print asks nothing more of the print system): the screen goes on while the list
// waits, and the organiser is told the list has not been printed once the answer is overdue.
TEST_F(QueuePrintoutTest, AListSentToAPrintSystemThatDoesNotAnswerLeavesTheScreenFree)
{
    for (const bool silentBeforePrint : {false, true}) {
        SCOPED_TRACE(silentBeforePrint ? "silent before Print" : "silent after Print");
        const SilentPrintServer silent(cups_.server(), 3000);
        ASSERT_TRUE(silent.listening());
        int ticks = 0;
        QTimer tick;
        tick.setInterval(100);
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start();
        int ticksSaid = -1;
        dialogs().answer(QStringLiteral("The printer \"AuditionPDF\" could not be given the job: the print system does not "
                                        "answer. The list has not been printed."),
                         QStringLiteral("OK"), [&] { ticksSaid = ticks; });
        int ticksChosen = -1;
        Results().show();
        AnswerPrintResults(dialogs(), 0, true, false);
        DriveNextPrintDialog([&](PrintDialogWindow& dialog) {
            if (dialog.asking() || !dialog.Print.isEnabled()) return false;
            if (silentBeforePrint) silent.use();
            ticksChosen = ticks;
            dialog.Print.push();
            if (!silentBeforePrint) silent.use();
            return true;
        });
        App().dispatchCommand(QStringLiteral("FilePrint"));
        // The command has returned with the list still on its way.
        EXPECT_EQ(PrintJobsBeingSent(), 1);
        ASSERT_TRUE(PumpUntil([&] { return PrintJobsBeingSent() == 0 && dialogs().pending() == 0; }));
        EXPECT_TRUE(silent.asked());
        EXPECT_GE(ticksSaid - ticksChosen, 10) << "a 100 ms timer over an answer that took at least 3 s";
        EXPECT_EQ(cups_.jobs(QStringLiteral("all")), QStringList());
        UsePrintServer(cups_.server());
        ASSERT_TRUE(PumpUntil([] { return !PrintSystemSilent(); }));
    }
}

// Printouts whose answers come together (the print system fell silent as the first was sent, and
// the two sent behind it are answered at once) are each said, one after another, in the order they
// were sent: no word comes up over another still up, the first underneath.
TEST_F(QueuePrintoutTest, PrintoutsAnsweredTogetherAreSaidOneAfterAnother)
{
    const SilentPrintServer silent(cups_.server(), 3000);
    ASSERT_TRUE(silent.listening());
    silent.use();
    const QString unanswered =
        QStringLiteral("The printer \"AuditionPDF\" could not be given the job: the print system does not answer. ");
    const QStringList lists = {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
    QStringList ended;
    qsizetype saidOverTheFirst = -1;
    dialogs().answer(unanswered + QStringLiteral("The first list has not been printed."), QStringLiteral("OK"), [&] {
        // Up until every answer is in: each answer is handed on as it is counted in.
        const qsizetype before = dialogs().messages.size();
        EXPECT_TRUE(PumpUntil([] { return PrintJobsBeingSent() == 0; }));
        saidOverTheFirst = dialogs().messages.size() - before;
    });
    for (const QString& list : lists.mid(1))
        dialogs().answer(unanswered + QStringLiteral("The %1 list has not been printed.").arg(list));
    for (const QString& list : lists) {
        PrintTarget target;
        target.queue = QStringLiteral("AuditionPDF");
        std::unique_ptr<PageGraphics> g = TargetGraphics(target);
        g->drawText(QStringLiteral("List"), 40, 40);
        FinishPrintJobLater(std::move(g), QStringLiteral("The %1 list has not been printed.").arg(list), nullptr,
                            [&ended, list](PageGraphics&, bool) { ended << list; });
    }
    ASSERT_TRUE(PumpUntil([&] { return PrintJobsBeingSent() == 0 && dialogs().pending() == 0 && ended.size() == 3; }));
    EXPECT_EQ(saidOverTheFirst, 0) << "said over the first list's word, while it was up";
    EXPECT_EQ(ended, lists);
    UsePrintServer(cups_.server());
    ASSERT_TRUE(PumpUntil([] { return !PrintSystemSilent(); }));
}

// A print system that took a question and never answered it (the print dialog's list of
// printers, or the question asked again in the background) has shown it does not answer: a job
// handed over while that question waited is not sent into the same silence for another whole
// wait, but said at once as not given.
TEST(PrintLookoutTest, AJobHandedWhileAQuestionWentUnansweredIsNotSentIntoTheSilence)
{
    const QString before = CurrentPrintServer();
    SilentPrintServer silent(before, 1000);
    ASSERT_TRUE(silent.listening());
    silent.use();
    const QString server = CurrentPrintServer();
    // This thread's own connection with a limit, for the lookout's calls here; none after.
    const auto unlimited = qScopeGuard([] { LimitPrintAnswers(0); });
    PrintLookout lookout;
    QueueJob job;
    job.queue = QStringLiteral("AuditionPDF");
    job.title = QStringLiteral("Receipt");
    job.pdf = QByteArrayLiteral("%PDF-1.4\n%%EOF\n");
    const std::vector<std::pair<const char*, std::function<bool()>>> questions = {
        {"the print dialog's printers", [&] { return lookout.listQueues(server).state.noAnswer; }},
        {"a queue asked again", [&] { return lookout.askQueue(server, job.queue).first.noAnswer; }},
    };
    for (const auto& [what, unanswered] : questions) {
        SCOPED_TRACE(what);
        const qint64 handed = PrintClockMs();
        const int made = silent.connectionsMade();
        ASSERT_TRUE(unanswered());
        ASSERT_EQ(silent.connectionsMade(), made + 1);
        const QueueJobAnswer answer = lookout.send(server, job, handed);
        EXPECT_TRUE(answer.noAnswer);
        EXPECT_EQ(answer.error, SilentQueueText(job.queue));
        EXPECT_EQ(silent.connectionsMade(), made + 1) << "the job went to the silent print system as well";
    }
    // One handed after is sent, and meets the silence itself.
    const int made = silent.connectionsMade();
    const QueueJobAnswer answer = lookout.send(server, job, PrintClockMs());
    EXPECT_TRUE(answer.noAnswer);
    EXPECT_EQ(silent.connectionsMade(), made + 1);
}

// A print system so far behind that it takes no more connections (its queue of waiting ones is
// full) neither takes the question nor refuses it: that is a print system that does not answer,
// not one that is not running.
TEST(PrintLookoutTest, AConnectionNeitherTakenNorRefusedIsAPrintSystemThatDoesNotAnswer)
{
    // A listening socket that never takes a connection, its queue filled.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    const auto closeAll = qScopeGuard([&] { ::close(listener); });
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof at;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
    std::vector<int> waiting;
    const auto closeWaiting = qScopeGuard([&] {
        for (const int fd : waiting) ::close(fd);
    });
    // Connections complete while the queue has room; the first that does not shows it full.
    bool full = false;
    for (int i = 0; i < 16 && !full; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        waiting.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) continue;
        ASSERT_EQ(errno, EINPROGRESS);
        pollfd p{fd, POLLOUT, 0};
        full = ::poll(&p, 1, 200) == 0;  // not completed: the queue is full
    }
    ASSERT_TRUE(full) << "the listening socket kept taking connections";

    const QString before = CurrentPrintServer();
    const auto restore = qScopeGuard([&] {
        LimitPrintAnswers(0);
        UsePrintServer(before);
    });
    UsePrintServer(QStringLiteral("127.0.0.1:%1").arg(ntohs(at.sin_port)));
    LimitPrintAnswers(1000);
    const PrintQueueState state = AskPrintQueue(QStringLiteral("AuditionPDF"));
    EXPECT_TRUE(state.noAnswer) << state.error.toStdString();
    EXPECT_FALSE(state.noPrintSystem);
    // A job sent there, to a queue named or to the default one, is said as not given for want
    // of an answer (never as a print system not running, nor as no default printer).
    for (const QString& queue : {QStringLiteral("AuditionPDF"), QString()}) {
        SCOPED_TRACE(queue.isEmpty() ? "the default queue" : "a queue named");
        QueueJob job;
        job.queue = queue;
        job.title = QStringLiteral("Receipt");
        job.pdf = QByteArrayLiteral("%PDF-1.4\n%%EOF\n");
        const QueueJobAnswer answer = SendToPrintQueue(job);
        EXPECT_TRUE(answer.noAnswer) << answer.error.toStdString();
        EXPECT_EQ(answer.error, SilentQueueText(queue));
        EXPECT_FALSE(answer.gone);
    }
}

} // namespace
