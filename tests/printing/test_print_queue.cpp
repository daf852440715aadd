// Printing to a real print queue: a CUPS scheduler of the test's own with the queue
// "AuditionPDF", whose device is a file. A queue that rejects jobs is said before anything is
// sent and again when it starts rejecting half-way; a paused queue takes the job and holds it,
// with a note; an accepted job arrives whole in the device's file.

#include "platform/PageGraphics.h"
#include "platform/PrintQueues.h"
#include "platform/Printers.h"
#include "support/CupsScheduler.h"
#include "support/PdfReadBack.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrintDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class PrintQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!cups_.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
        previous_ = SetPrinterProvider(nullptr);
        installed_ = true;
    }
    void TearDown() override
    {
        if (installed_) SetPrinterProvider(std::move(previous_));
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

    // Accepts the next print dialog as it comes (the queue, the system's default, chosen).
    static void acceptDialog()
    {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [timer] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer->stop();
            timer->deleteLater();
            dialog->accept();
        });
        timer->start(20);
    }

    CupsScheduler cups_;
    std::unique_ptr<PrinterProvider> previous_;
    bool installed_ = false;
};

TEST_F(PrintQueueTest, AQueueThatRejectsJobsIsToldAndGetsNone)
{
    EXPECT_EQ(AskPrintQueue(queue).error, QString());
    EXPECT_TRUE(AskPrintQueue(queue).acceptingJobs);

    // Rejecting before the job: no printer to draw on, and the queue's reason.
    cups_.reject(QStringLiteral("Out of paper"));
    EXPECT_FALSE(AskPrintQueue(queue).acceptingJobs);
    EXPECT_EQ(Printers().currentPrinter(), nullptr);
    EXPECT_EQ(Printers().errorText(), QStringLiteral("The printer AuditionPDF is not accepting jobs: Out of paper."));
    acceptDialog();
    EXPECT_EQ(Printers().printerDialog(), nullptr) << "chosen in the print dialog, the same";
    EXPECT_EQ(Printers().errorText(), QStringLiteral("The printer AuditionPDF is not accepting jobs: Out of paper."));

    // Rejecting while the pages are drawn: the job's end says so, and nothing reaches the queue.
    cups_.accept();
    std::unique_ptr<PageGraphics> g = job(QStringLiteral("Refused"));
    ASSERT_NE(g, nullptr) << Printers().errorText().toStdString();
    cups_.reject(QStringLiteral("Toner low!"));
    EXPECT_FALSE(g->end());
    EXPECT_EQ(g->errorText(), QStringLiteral("The printer AuditionPDF is not accepting jobs: Toner low!"));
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
    EXPECT_EQ(PdfPageLines(cups_.deviceFile()).front(), QStringList{QStringLiteral("Accepted")});
}

TEST_F(PrintQueueTest, TheDialogsPaperSizeReachesThePages)
{
    // The queue's own paper, chosen in the print dialog, is the pages' size, for the job from
    // the dialog and for the next one without it.
    cups_.stop();
    QString why;
    ASSERT_TRUE(cups_.start(&why, QStringLiteral("A4"))) << why.toStdString();
    acceptDialog();
    std::unique_ptr<PageGraphics> g = Printers().printerDialog();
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
    EXPECT_EQ(PdfPageLines(cups_.deviceFile()).front(), QStringList{QStringLiteral("Waiting")});
}

TEST_F(PrintQueueTest, AQueueThatIsGoneIsNamed)
{
    std::unique_ptr<PageGraphics> g = job(QStringLiteral("Lost"));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(cups_.tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}));
    EXPECT_FALSE(g->end());
    EXPECT_TRUE(g->errorText().startsWith(QStringLiteral("The printer AuditionPDF refused the job: "))) << g->errorText().toStdString();
}

} // namespace
