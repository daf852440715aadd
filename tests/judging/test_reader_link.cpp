// The serial port over a pseudo-terminal pair, with the simulated reader on the far end:
// the port list, line settings, commands, cards whole and in pieces, noise, clearing,
// bounded writes and a far end that goes away.

#include "judging/LinkStation.h"
#include "support/headless/CardImages.h"
#include "support/headless/SimulatedReader.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

const QByteArray kImage = CardImage(CardMarks::clean(2, "6174", {50, 1, 33, 17, 21, 40, 8, 12}));

ReaderModel modelOf(SimModel m) { return m == SimModel::Acp100 ? ReaderModel::Acp100 : ReaderModel::Acp200; }

// A reader and a station with the reader switched on; the reader waits for the station to
// read each piece it sends, so pieces arrive as separate reads.
struct Link {
    explicit Link(SimModel m, int quietGapMs = CardFramer::kDefaultQuietGapMs) : reader(m), station(modelOf(m), quietGapMs)
    {
        reader.StationHasRead = [this] { return station.read; };
    }
    bool up()
    {
        if (reader.portPath().isEmpty() || !station.open(reader.portPath())) return false;
        station.switchOn();
        return reader.waitForReceived(1) && WaitUntil([this] { return reader.accepting(); });
    }
    SimulatedReader reader;
    LinkStation station;
};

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

TEST(SerialPorts, TheReaderGetsEachModelsCommandsExactlyAndFollowsThem)
{
    struct Case {
        SimModel model;
        QByteArray on, off;
    };
    const Case cases[] = {
        {SimModel::Acp100, QByteArray::fromHex("121b45 1245"), QByteArray::fromHex("121b44 1245")},
        {SimModel::Acp200, QByteArray::fromHex("1b450d"), QByteArray::fromHex("1b440d")},
    };
    for (const Case& c : cases) {
        Link link(c.model);
        EXPECT_FALSE(link.reader.feed(kImage));  // not in accept mode: no card is taken
        ASSERT_TRUE(link.up());
        EXPECT_EQ(link.reader.received(), c.on);
        ASSERT_TRUE(link.reader.feed(kImage));
        link.station.quiet->fire();
        ASSERT_EQ(link.station.cards.size(), 1);
        EXPECT_EQ(link.station.cards[0], ConvertCard(kImage));

        link.station.switchOff();
        ASSERT_TRUE(WaitUntil([&] { return !link.reader.accepting(); }));
        EXPECT_EQ(link.reader.received(), c.on + c.off);
        EXPECT_FALSE(link.reader.feed(kImage));
    }
}

struct Delivery {
    const char* what;
    QByteArray bytes;
    QList<int> cuts;
};

TEST(SerialPorts, CardsInPiecesAreEachDecodedOnce)
{
    for (SimModel m : {SimModel::Acp100, SimModel::Acp200}) {
        Link link(m);
        ASSERT_TRUE(link.up());
        const QByteArray t = SimTerminator(m);
        const QByteArray framed = FrameCard(kImage, m);
        const Delivery deliveries[] = {
            {"whole", framed, {}},
            {"60 + 51 card bytes, then the terminator", framed, {60, 111}},
            {"card and terminator split", framed, {112}},
            {"a leading terminator", t + framed, {111}},
            {"doubled terminators", FrameCard(kImage, m, {2, 2}), {3, 100}},
            {"lower-case terminator", FrameCard(kImage, m, {1, 1, true}), {}},
        };
        for (const Delivery& d : deliveries) {
            const qsizetype before = link.station.cards.size();
            ASSERT_TRUE(link.reader.send(d.bytes, d.cuts)) << d.what;
            link.station.quiet->fire();
            ASSERT_EQ(link.station.cards.size(), before + 1) << d.what;
            EXPECT_EQ(link.station.cards.last(), ConvertCard(kImage)) << d.what;
            EXPECT_EQ(link.station.framer.buffered(), 0) << d.what;
        }
        EXPECT_EQ(link.station.badFeeds, 0);
        EXPECT_EQ(link.station.batches.size(), link.station.cards.size());
    }
}

TEST(SerialPorts, BadFeedsAndNoiseNeverSpoilTheNextCard)
{
    QRandomGenerator rng(31);
    Link link(SimModel::Acp200);
    ASSERT_TRUE(link.up());
    const QByteArray framed = FrameCard(kImage, SimModel::Acp200);
    const Delivery bursts[] = {
        {"two cards in one burst", framed + framed, {150}},
        {"the other model's frame", FrameCard(kImage, SimModel::Acp100), {}},
        {"random noise", Noise(rng, 300, NoiseKind::Random), {100}},
        {"bit 7 noise", Noise(rng, 200, NoiseKind::HighBit), {}},
        {"NULs", Noise(rng, 120, NoiseKind::Nul), {}},
        {"mixed noise", Noise(rng, 2000, NoiseKind::Mixed), {500, 1000, 1500}},
    };
    for (const Delivery& d : bursts) {
        const int badFeeds = link.station.badFeeds;
        ASSERT_TRUE(link.reader.send(d.bytes, d.cuts)) << d.what;
        link.station.quiet->fire();
        EXPECT_GT(link.station.badFeeds, badFeeds) << d.what;
        const qsizetype before = link.station.cards.size();
        ASSERT_TRUE(link.reader.send(framed)) << d.what;
        link.station.quiet->fire();
        ASSERT_EQ(link.station.cards.size(), before + 1) << d.what;
        EXPECT_EQ(link.station.cards.last(), ConvertCard(kImage)) << d.what;
    }
}

TEST(SerialPorts, BytesArriveAsTheySentThem)
{
    // Bit 7 and NUL reach the station untouched; framing decides what they mean.
    Link link(SimModel::Acp100);
    ASSERT_TRUE(link.up());
    const QByteArray odd = QByteArray::fromHex("00 80 c7 8d ff 00 41");
    ASSERT_TRUE(link.reader.send(odd));
    EXPECT_EQ(link.station.received, odd);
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

TEST(SerialPorts, AFarEndThatGoesAwayIsReportedOnce)
{
    Link link(SimModel::Acp100);
    ASSERT_TRUE(link.up());
    link.reader.hangUp();
    ASSERT_TRUE(WaitUntil([&] { return !link.station.faults.isEmpty(); }));
    // A hung-up line keeps failing at every turn of the event loop; it is reported once.
    WaitUntil([] { return false; }, 300);
    ASSERT_EQ(link.station.faults.size(), 1);
    EXPECT_EQ(link.station.faults[0], SerialFault::DeviceGone);
    EXPECT_FALSE(link.station.port->isOpen());
    EXPECT_FALSE(link.station.port->errorString().isEmpty());

    // The same port opens again on a reader that is there, with nothing stale reported.
    SimulatedReader again(SimModel::Acp100);
    const qint64 base = link.station.read;
    again.StationHasRead = [&] { return link.station.read - base; };
    ASSERT_TRUE(link.station.port->open({"reader", again.portPath()}));
    link.station.switchOn();
    ASSERT_TRUE(WaitUntil([&] { return again.accepting(); }));
    ASSERT_TRUE(again.feed(kImage));
    link.station.quiet->fire();
    EXPECT_EQ(link.station.cards.size(), 1);
    EXPECT_EQ(link.station.faults.size(), 1);
}

} // namespace
