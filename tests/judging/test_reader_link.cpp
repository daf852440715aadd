// The serial port over a pseudo-terminal pair, with the simulated reader on the far end: the
// port list, line settings, failed opens, clearing and bounded writes. The station's use of it
// (commands, cards, noise, a far end that goes away) is in test_station.cpp.

#include "platform/SerialPort.h"
#include "support/headless/CardImages.h"
#include "support/headless/SimulatedReader.h"

#include <QRandomGenerator>
#include <pty.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

TEST(SerialPorts, TheListIsTheSystemsUnlessATestReplacesIt)
{
    SimulatedReader reader(SimModel::Acp100);
    ASSERT_FALSE(reader.portPath().isEmpty());
    SetSerialPortList(std::nullopt);
    for (const SerialPortEntry& p : SerialPortList()) EXPECT_NE(p.location, reader.portPath());

    const QList<SerialPortEntry> injected = {{"first", "/dev/null"}, {"reader", reader.portPath()}};
    SetSerialPortList(injected);
    const QList<SerialPortEntry> listed = SerialPortList();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].name, "reader");
    EXPECT_EQ(listed[1].location, reader.portPath());
    SetSerialPortList(std::nullopt);
    for (const SerialPortEntry& p : SerialPortList()) EXPECT_NE(p.name, "reader");
}

TEST(SerialPorts, OpensWithTheReadersLineSettings)
{
    SimulatedReader reader(SimModel::Acp200);
    std::unique_ptr<SerialPort> port = NewSerialPort();
    ASSERT_TRUE(port->open({"reader", reader.portPath()})) << port->errorString().toStdString();
    EXPECT_TRUE(port->isOpen());
    termios t{};
    ASSERT_TRUE(reader.lineSettings(&t));
    // A pseudo-terminal keeps 8 data bits without parity whatever is asked of it; the speed,
    // the stop bits, the flow control and raw input are what it shows.
    EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | IXANY));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
    port->close();
    EXPECT_FALSE(port->isOpen());
    port->close();  // closing twice is harmless
}

TEST(SerialPorts, OpenFailsWithAReason)
{
    std::unique_ptr<SerialPort> port = NewSerialPort();
    for (const char* location : {"/nonexistent/ttyS99", "/dev/null"}) {
        EXPECT_FALSE(port->open({"x", location})) << location;
        EXPECT_FALSE(port->isOpen());
        EXPECT_FALSE(port->errorString().isEmpty()) << location;
        EXPECT_FALSE(port->write("x"));
        EXPECT_TRUE(port->readAll().isEmpty());
    }
}

// A line hung up under a node that is still there: the open fails with an I/O error, and that
// failure is told by the open's result alone, never again afterwards as a line gone away.
TEST(SerialPorts, AnOpenThatFailsIsAnsweredByItsResultAlone)
{
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::close(master);
    std::unique_ptr<SerialPort> port = NewSerialPort();
    QList<SerialFault> faults;
    QObject::connect(port.get(), &SerialPort::faultOccurred, [&](SerialFault f, const QString&) { faults.append(f); });
    EXPECT_FALSE(port->open({"reader", QStringLiteral("/proc/self/fd/%1").arg(slave)}));
    EXPECT_TRUE(port->errorString().contains(QStringLiteral("Input/output error"))) << port->errorString().toStdString();
    WaitUntil([] { return false; }, 300);
    ::close(slave);
    EXPECT_TRUE(faults.isEmpty());
    EXPECT_FALSE(port->isOpen());
}

TEST(SerialPorts, ClearingTheInputDropsWhatWaits)
{
    SimulatedReader reader(SimModel::Acp200);
    std::unique_ptr<SerialPort> port = NewSerialPort();
    ASSERT_TRUE(port->open({"reader", reader.portPath()}));
    int announced = 0;
    QObject::connect(port.get(), &SerialPort::dataAvailable, [&] { ++announced; });
    ASSERT_TRUE(reader.send("left over"));
    ASSERT_TRUE(WaitUntil([&] { return announced > 0; }));
    port->clearInput();
    ASSERT_TRUE(reader.send("fresh"));
    ASSERT_TRUE(WaitUntil([&] { return announced > 1; }));
    EXPECT_EQ(port->readAll(), "fresh");
}

TEST(SerialPorts, AWriteTheLineCannotTakeGivesUp)
{
    // The reader stops reading; the pseudo-terminal fills and the write cannot finish. The
    // write returns (after its second) with a failure instead of waiting for good.
    SimulatedReader reader(SimModel::Acp200);
    std::unique_ptr<SerialPort> port = NewSerialPort();
    ASSERT_TRUE(port->open({"reader", reader.portPath()}));
    reader.setReading(false);
    EXPECT_FALSE(port->write(QByteArray(1 << 20, 'x')));
    EXPECT_FALSE(port->errorString().isEmpty());
    EXPECT_TRUE(port->isOpen());
}


TEST(SerialPorts, AFarEndThatGoesAwayIsReportedOnceAndThePortOpensAgain)
{
    SimulatedReader reader(SimModel::Acp100);
    std::unique_ptr<SerialPort> port = NewSerialPort();
    ASSERT_TRUE(port->open({"reader", reader.portPath()}));
    QList<SerialFault> faults;
    QObject::connect(port.get(), &SerialPort::faultOccurred, [&](SerialFault f, const QString&) { faults.append(f); });
    reader.hangUp();
    ASSERT_TRUE(WaitUntil([&] { return !faults.isEmpty(); }));
    // A hung-up line keeps failing at every turn of the event loop; it is reported once.
    WaitUntil([] { return false; }, 300);
    ASSERT_EQ(faults, QList<SerialFault>{SerialFault::DeviceGone});
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(port->errorString().isEmpty());

    // The same port opens again on a reader that is there, with nothing stale reported.
    SimulatedReader again(SimModel::Acp100);
    QByteArray received;
    QObject::connect(port.get(), &SerialPort::dataAvailable, [&] { received += port->readAll(); });
    ASSERT_TRUE(port->open({"reader", again.portPath()}));
    ASSERT_TRUE(port->write(SimEnable(SimModel::Acp100)));
    ASSERT_TRUE(WaitUntil([&] { return again.accepting(); }));
    ASSERT_TRUE(again.send("after"));
    ASSERT_TRUE(WaitUntil([&] { return received == "after"; }));
    EXPECT_EQ(faults.size(), 1);
}

} // namespace
