// End to end: the simulated reader runs as a process of its own on one end of a socat
// pseudo-terminal pair; the Judge window opens the other end as the chosen port and runs on
// its own quiet-line timer. A three-judge student is scored from three cards, one of them sent
// in two pieces; then the line between them goes away.

#include "JudgingFixture.h"

#include "judging/ChatsworthPortWindow.h"
#include "platform/SerialPort.h"
#include "support/headless/EventWait.h"
#include "support/headless/OwnChild.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Running {
    ~Running()
    {
        for (QProcess* p : {&reader, &socat})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
    }
    QProcess socat;
    QProcess reader;
};

class ReaderProcessTest : public JudgingTest {
protected:
    void TearDown() override
    {
        if (JudgeWindow* judge = existingWindow<JudgeWindow>()) judge->closeSerial();
        SetSerialPortList(std::nullopt);
        JudgingTest::TearDown();
    }
};

TEST_F(ReaderProcessTest, AStudentScoredFromCardsAcrossASocatPair)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stationEnd = dir.filePath("station");
    const QString readerEnd = dir.filePath("reader");
    Running run;
    EndWithThisProgram(run.socat);
    EndWithThisProgram(run.reader);
    run.socat.start("socat", {QStringLiteral("pty,raw,echo=0,link=%1").arg(stationEnd),
                              QStringLiteral("pty,raw,echo=0,link=%1").arg(readerEnd)});
    ASSERT_TRUE(run.socat.waitForStarted(5000)) << "socat did not start";
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(stationEnd) && QFileInfo::exists(readerEnd); }, 60000));
    run.reader.start(TESSIVAR_CARD_READER_SIM, {readerEnd, "ACP-200"});
    ASSERT_TRUE(run.reader.waitForStarted(5000));

    SetSerialPortList(QList<SerialPortEntry>{{"reader", stationEnd}});
    ChatsworthPort().CurrentPort.setText(QStringLiteral("0  (reader)"));
    J().ChatsworthACP200.click();
    ASSERT_TRUE(J().Serial1->isOpen()) << J().Serial1->errorString().toStdString();

    const QString id = plainId(1);
    run.reader.write(QStringLiteral("card 2:%1:40,30,20\n").arg(id).toLatin1());
    ASSERT_TRUE(WaitUntil([&] { return J().FormCount == 1; }, 60000));
    run.reader.write(QStringLiteral("card 3:%1:10,20,30@60\n").arg(id).toLatin1());
    ASSERT_TRUE(WaitUntil([&] { return J().FormCount == 2; }, 60000));
    run.reader.write(QStringLiteral("card 1:%1:50,50,50\n").arg(id).toLatin1());
    ASSERT_TRUE(WaitUntil([&] { return judged().rowCount() == 1; }, 60000));
    QStringList raws;
    for (int i = 0; i < 9; ++i) raws << judged().cell(0, JudgedCol::FirstRaw + i);
    EXPECT_EQ(raws, QStringList({"50", "50", "50", "40", "30", "20", "10", "20", "30"}));
    EXPECT_EQ(results().rowCount(), 1);

    // Keyboard: the reader is taken out of accept mode and the port closed.
    J().KBoard.click();
    run.reader.write("quit\n");
    ASSERT_TRUE(run.reader.waitForFinished(15000));
    EXPECT_EQ(run.reader.exitCode(), 0);
    // All the reader ever received: the ACP-200's enable and disable commands.
    EXPECT_EQ(run.reader.readAllStandardOutput().trimmed(), "1b450d1b440d");

    // Card mode again on a line that then goes away (socat stands for the cable): one message
    // in words, the reader shown off and the keyboard back.
    J().ChatsworthACP200.click();
    ASSERT_TRUE(J().Serial1->isOpen());
    const QString gone = QStringLiteral("The card reader is not connected (reader): the line went away");
    dialogs().answer(gone);
    run.socat.terminate();
    ASSERT_TRUE(run.socat.waitForFinished(5000));
    ASSERT_TRUE(WaitUntil([&] { return !J().Serial1->isOpen(); }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return !dialogs().messages.filter(gone).isEmpty(); }, 60000));
    // Time for a second report, which must not come.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(dialogs().messages.filter(gone).size(), 1);
    EXPECT_EQ(J().Scanner.text(), QStringLiteral("Scanner Off."));
    EXPECT_TRUE(J().KBoard.value());
    EXPECT_TRUE(J().ID.isEnabled());
}

} // namespace
