// End to end: the simulated reader runs as a process of its own on one end of a socat
// pseudo-terminal pair, the station opens the other end and runs on the program's own timer;
// then the line between them goes away.

#include "judging/LinkStation.h"
#include "support/headless/SimulatedReader.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(ReaderProcess, CardsCrossASocatPairAndALostLineIsReportedOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stationEnd = dir.filePath("station");
    const QString readerEnd = dir.filePath("reader");
    Running run;
    run.socat.start("socat", {QStringLiteral("pty,raw,echo=0,link=%1").arg(stationEnd),
                              QStringLiteral("pty,raw,echo=0,link=%1").arg(readerEnd)});
    ASSERT_TRUE(run.socat.waitForStarted(5000)) << "socat did not start";
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(stationEnd) && QFileInfo::exists(readerEnd); }, 5000));

    run.reader.start(TESSIVAR_CARD_READER_SIM, {readerEnd, "ACP-200"});
    ASSERT_TRUE(run.reader.waitForStarted(5000));

    LinkStation station(ReaderModel::Acp200, -1);
    ASSERT_TRUE(station.open(stationEnd)) << station.port->errorString().toStdString();
    station.switchOn();

    // One card whole, one sent in two pieces; the second judge's card of the same student.
    run.reader.write("card 1:4096:10,20,30,40\n");
    ASSERT_TRUE(WaitUntil([&] { return station.cards.size() == 1; }, 10000));
    run.reader.write("card 2:4096:11,21,31,41@60\n");
    ASSERT_TRUE(WaitUntil([&] { return station.cards.size() == 2; }, 10000));
    EXPECT_EQ(station.badFeeds, 0);
    EXPECT_EQ(station.cards[0][CardField::Judge], "1");
    EXPECT_EQ(station.cards[1][CardField::Judge], "2");
    for (const DecodedCard& card : station.cards) {
        EXPECT_EQ(card[CardField::Failed], "");
        EXPECT_EQ(card[CardField::ID], "4096");
    }
    EXPECT_EQ(station.cards[1][CardField::LineA], "11");
    EXPECT_EQ(station.cards[1][CardField::LineA + 3], "41");
    EXPECT_EQ(station.cards[1][CardField::LineA + 4], "Error: Score line E has not been marked.");

    station.switchOff();
    run.reader.write("quit\n");
    ASSERT_TRUE(run.reader.waitForFinished(15000));
    EXPECT_EQ(run.reader.exitCode(), 0);
    // What the reader received: the ACP-200's enable and disable commands, nothing else.
    EXPECT_EQ(run.reader.readAllStandardOutput().trimmed(), "1b450d1b440d");

    // The line itself goes away (socat stands for the cable and its adapter).
    run.socat.terminate();
    ASSERT_TRUE(run.socat.waitForFinished(5000));
    ASSERT_TRUE(WaitUntil([&] { return !station.faults.isEmpty(); }, 10000));
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(station.faults, QList<SerialFault>{SerialFault::DeviceGone});
    EXPECT_FALSE(station.port->isOpen());
}

} // namespace
