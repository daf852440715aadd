// Receipts with the card reader in use, over the pseudo-terminal and the simulated reader: the
// reader goes off before the printer dialog and on after it (also when it is cancelled), a
// receipt batch keeps it off to its end, a reader pulled while the dialog waits leaves the
// receipt whole, and the box that says a paused printer takes the reader off while it is up,
// dropping what comes meanwhile.

#include "StationFixture.h"
#include "PrintSchedulerFixture.h"

#include "formats/CardFramer.h"
#include "printing/PrintJobs.h"
#include "roster/StudentsWindow.h"

#include <QScopeGuard>

namespace {

class ReceiptReaderTest : public StationTest {};

// The receipts go to the queue of a print scheduler of the test's own.
class ReceiptReaderQueueTest : public OnAPrintScheduler<StationTest> {};

// The first receipt into a paused printer is said in a box that comes up once the print system
// has answered, perhaps as the next student's card goes in. The reader takes no card while the
// box is up: a card on its way down the line as it came up is dropped, not read after it, and
// fed again once the box is answered it is that student's first card.
TEST_F(ReceiptReaderQueueTest, TheReaderTakesNoCardWhileThePausedPrinterIsSaid)
{
    setCategory(2, 1, false);
    chooseModel(SimModel::Acp200);
    J().PrintEach.setValue(true);
    J().PrinterSet = true;  // the default printer: the scheduler's queue
    cups.pause();
    const QString first = plainId(2, 0), second = plainId(2, 1);
    bool offWhileUp = false;
    int postedWhileUp = -1;
    dialogs().answer(QStringLiteral("The printer AuditionPDF is paused: the pages wait in its queue"), QStringLiteral("OK"), [&] {
        settle();
        offWhileUp = !reader().accepting() && J().Scanner.text() == QStringLiteral("Scanner Off.");
        const QByteArray inFlight = FrameCard(CardImage(card(1, second)), SimModel::Acp200);
        const qint64 readBefore = J().SerialBytesRead;
        ASSERT_TRUE(reader().send(inFlight));
        ASSERT_TRUE(WaitUntil([&] { return J().SerialBytesRead >= readBefore + inFlight.size(); }, 60000));
        quiet();
        postedWhileUp = judged().rowCount();
    });
    feed(card(1, first));
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().sendingReceipts(); }));
    EXPECT_TRUE(offWhileUp) << "the reader was taking cards behind the box";
    EXPECT_EQ(postedWhileUp, 1) << "a card was taken behind the box";
    ASSERT_TRUE(WaitUntil([this] { return reader().accepting(); }, 60000)) << "the reader was not given back";
    EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner On."));
    settle();
    quiet();
    EXPECT_EQ(judged().rowCount(), 1) << "the card that came while the box was up was read after it";
    EXPECT_EQ(J().cardFramer().buffered(), 0);
    // Fed again, the card is read as new: no question about a student already judged.
    feed(card(1, second));
    ASSERT_TRUE(PumpUntil([&] { return judged().rowCount() == 2 && !J().sendingReceipts(); }))
        << "the card fed again once the box was answered was not posted";
    EXPECT_GE(rowWithId(judged(), JudgedCol::ID, second), 0);
    EXPECT_EQ(dialogs().pending(), 0);
}

// The print dialog and the box that follows from its Print (the paused printer's) are one run of
// boxes: the reader goes off for the dialog and comes on once that box has gone, never for a
// moment between them.
TEST_F(ReceiptReaderQueueTest, TheReaderStaysOffFromThePrinterDialogToThePausedPrintersBox)
{
    setCategory(2, 1, false);
    chooseModel(SimModel::Acp200);
    J().PrintEach.setValue(true);
    J().PrinterSet = false;  // the first receipt asks for the printer
    cups.pause();
    settle();
    const qsizetype before = reader().received().size();
    QByteArray sentUpToTheBox;
    AnswerNextPrintDialog(true);
    dialogs().answer(QStringLiteral("The printer AuditionPDF is paused: the pages wait in its queue"), QStringLiteral("OK"), [&] {
        settle();
        sentUpToTheBox = reader().received().mid(before);
    });
    feed(card(1, plainId(2, 0)));
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().sendingReceipts(); }))
        << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_TRUE(WaitUntil([this] { return reader().accepting(); }, 60000)) << "the reader was not given back";
    settle();
    EXPECT_EQ(sentUpToTheBox, off(SimModel::Acp200)) << "the reader came on between the dialog and the box";
    EXPECT_EQ(reader().received().mid(before), off(SimModel::Acp200) + on(SimModel::Acp200));
    EXPECT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(cups.jobs(QStringLiteral("not-completed")).size(), 1);
}

// Two receipts the print system never answered on are said one box after the other: the reader
// goes off for the first and comes on only once the second has gone.
TEST_F(ReceiptReaderQueueTest, TheReaderStaysOffBetweenTwoBoxesOfReceiptsNotGivenToThePrinter)
{
    setCategory(2, 1, false);
    chooseModel(SimModel::Acp200);
    J().PrintEach.setValue(true);
    J().PrinterSet = true;  // the default printer: the scheduler's queue
    ASSERT_TRUE(cups.freeze());
    auto thaw = qScopeGuard([&] { cups.thaw(); });
    settle();
    const qsizetype before = reader().received().size();
    const QString notGiven = QStringLiteral("could not be given the job: the print system does not answer");
    QByteArray sentAtTheFirst, sentAtTheSecond;
    dialogs().answer(notGiven, QStringLiteral("OK"), [&] {
        // The second receipt's answer has come too, and waits its turn behind this box.
        ASSERT_TRUE(PumpUntil([] { return PrintJobsBeingSent() == 0; }));
        settle();
        sentAtTheFirst = reader().received().mid(before);
    });
    dialogs().answer(notGiven, QStringLiteral("OK"), [&] {
        settle();
        sentAtTheSecond = reader().received().mid(before);
    });
    feed(card(1, plainId(2, 0)));
    feed(card(1, plainId(2, 1)));
    // Both sent before the print system was found not to answer (the program's own limit).
    ASSERT_EQ(judged().rowCount(), 2);
    ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0 && !J().sendingReceipts(); }))
        << dialogs().pendingDescriptions().join('\n').toStdString();
    ASSERT_TRUE(WaitUntil([this] { return reader().accepting(); }, 60000)) << "the reader was not given back";
    settle();
    EXPECT_EQ(sentAtTheFirst, off(SimModel::Acp200));
    EXPECT_EQ(sentAtTheSecond, off(SimModel::Acp200)) << "the reader came on between the two boxes";
    EXPECT_EQ(reader().received().mid(before), off(SimModel::Acp200) + on(SimModel::Acp200));
}

TEST_F(ReceiptReaderTest, TheReaderIsOffWhileThePrinterDialogWaits)
{
    setCategory(2, 1, false);
    chooseModel(SimModel::Acp200);
    J().PrintEach.setValue(true);
    const QString first = plainId(2, 0), second = plainId(2, 1);

    // Cancelled: nothing printed, and the reader is taking cards again.
    printers().cancel();
    feed(card(1, first));
    settle();
    ASSERT_EQ(judged().rowCount(), 1);
    EXPECT_EQ(reader().received(), on(SimModel::Acp200) + off(SimModel::Acp200) + on(SimModel::Acp200));
    EXPECT_TRUE(reader().accepting());
    EXPECT_TRUE(printers().jobs.empty());

    // Printed: the same, and the next card is taken.
    printers().print();
    feed(card(1, second));
    settle();
    ASSERT_EQ(judged().rowCount(), 2);
    EXPECT_EQ(printers().jobs.size(), 1u);
    EXPECT_EQ(reader().received(), on(SimModel::Acp200) + off(SimModel::Acp200) + on(SimModel::Acp200) +
                                       off(SimModel::Acp200) + on(SimModel::Acp200));
    EXPECT_TRUE(reader().accepting());
}

TEST_F(ReceiptReaderTest, ABatchKeepsTheReaderOffToItsEnd)
{
    setCategory(2, 1, false);
    chooseModel(SimModel::Acp200);
    J().PrintEach.setValue(false);
    feed(card(1, plainId(2, 0)));
    feed(card(1, plainId(2, 1)));
    ASSERT_EQ(judged().rowCount(), 2);
    settle();
    const QByteArray before = reader().received();

    // The run's question and its closing message are boxes: the reader is off while each is up.
    bool offAtTheQuestion = false, offAtTheEnd = false;
    dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"), [&] {
        settle();
        offAtTheQuestion = !reader().accepting();
    });
    dialogs().answer(QStringLiteral("2 Receipts have been printed."), QStringLiteral("OK"), [&] {
        settle();
        offAtTheEnd = !reader().accepting();
    });
    printers().print();
    J().PrintMissingReceipts.push();
    EXPECT_TRUE(RunEnded());
    settle();
    EXPECT_EQ(printers().jobs.size(), 2u);
    EXPECT_TRUE(offAtTheQuestion);
    EXPECT_TRUE(offAtTheEnd);
    // Off for the question and on after it; off as the run begins and on at its end, the printer
    // dialog in between switching nothing; off for the closing message and on after it.
    const QByteArray offOn = off(SimModel::Acp200) + on(SimModel::Acp200);
    EXPECT_EQ(reader().received(), before + offOn + offOn + offOn);
    EXPECT_TRUE(reader().accepting());
    EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner On."));
}

TEST_F(ReceiptReaderTest, AReaderPulledWhileThePrinterDialogWaitsLeavesTheReceiptWhole)
{
    setCategory(2, 1, false);
    chooseModel(SimModel::Acp200);
    J().PrintEach.setValue(true);
    const QString id = plainId(2, 0);
    const int student = rowWithId(Students().StudentList, StudentCol::ID, id);
    ASSERT_GE(student, 0);
    const QString first = Students().StudentList.cell(student, StudentCol::FirstName);
    const QString last = Students().StudentList.cell(student, StudentCol::LastName);

    // The cable is pulled while the organiser chooses the printer.
    printers().print();
    printers().whilePrinting = [&] {
        reader().hangUp();
        ASSERT_TRUE(WaitUntil([] { return !Judge().Serial1->isOpen(); }, 60000));
        WaitUntil([] { return false; }, 100);
    };
    const QString notConnected = QStringLiteral("The card reader is not connected (reader): ");
    dialogs().answer(notConnected);
    settle();
    ASSERT_TRUE(reader().feed(CardImage(card(1, id))));
    quiet();
    ASSERT_TRUE(WaitUntil([&] { return !dialogs().messages.filter(notConnected).isEmpty(); }, 60000));
    // Time for a second report, which must not come.
    WaitUntil([] { return false; }, 200);

    // One message for the pull, nothing else said.
    EXPECT_EQ(dialogs().messages.filter(notConnected).size(), 1) << dialogs().messages.join("|").toStdString();
    EXPECT_EQ(dialogs().messages.filter(QStringLiteral("not found")).size(), 0);
    // The posted student's receipt, whole, and marked.
    ASSERT_EQ(judged().rowCount(), 1);
    const PrintJob* job = printers().onlyJob();
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->sent);
    const QStringList texts = job->texts();
    for (const QString& field : {id, first, last})
        EXPECT_TRUE(texts.contains(field)) << field.toStdString() << " missing from " << texts.join("|").toStdString();
    EXPECT_EQ(texts.filter(QStringLiteral("JUDGE 1")).size(), 1);
    EXPECT_EQ(tag(judged(), 0, JudgedTag::PrintedMark), QStringLiteral("p"));
    // The station goes on by keyboard.
    EXPECT_TRUE(J().KBoard.value());
    EXPECT_TRUE(J().GroupBox1.isEnabled());
}

} // namespace
