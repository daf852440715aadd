// Framing a batch of reader text, and gathering the reader's bytes into batches: split
// frames, leading and doubled terminators, two cards at once and noise.

#include "support/headless/CardStation.h"
#include "formats/CardFramer.h"
#include "formats/ScoreCard.h"
#include "support/headless/CardImages.h"
#include "support/headless/ManualTimer.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Checks the way from raw reader bytes to a decoded card, which has two stages. CardFramer decides
// when the buffered bytes make up a batch; FrameBatch strips terminators from the ends of that
// batch and sorts it by length into a card, a short batch or a bad feed. CardStation joins them:
// its HandOver records the batch, frames it, converts a card and clears the framer after a bad
// feed. Quiet on the line is simulated by a timer fired by hand, so pieces fed before fire() count
// as arriving close together. kImage is the 111-character card used throughout.
const QByteArray kImage = CardImage(CardMarks::clean(3, "2718", {28, 18, 28, 45, 9, 4}));

ReaderModel modelOf(SimModel m) { return m == SimModel::Acp100 ? ReaderModel::Acp100 : ReaderModel::Acp200; }

TEST(CardFrames, CommandsAndTerminatorsOfEachModel)
{
    // Enable and disable differ in a single byte, 0x45 against 0x44: the third byte for the
    // ACP-100 and the second for the ACP-200.
    EXPECT_EQ(ReaderEnableCommand(ReaderModel::Acp100), QByteArray("\x12\x1b\x45\x12\x45"));
    EXPECT_EQ(ReaderDisableCommand(ReaderModel::Acp100), QByteArray("\x12\x1b\x44\x12\x45"));
    EXPECT_EQ(ReaderEnableCommand(ReaderModel::Acp200), QByteArray("\x1b\x45\x0d"));
    EXPECT_EQ(ReaderDisableCommand(ReaderModel::Acp200), QByteArray("\x1b\x44\x0d"));
    EXPECT_EQ(FrameTerminator(ReaderModel::Acp100), QByteArray("G\r"));
    EXPECT_EQ(FrameTerminator(ReaderModel::Acp200), QByteArray("(\r"));
    // A name that matches no model behaves like None: there is no command to send and no
    // terminator to strip.
    for (ReaderModel none : {ReaderModel::None, ReaderModelNamed("ACP-300"), ReaderModelNamed("")}) {
        EXPECT_TRUE(ReaderEnableCommand(none).isEmpty());
        EXPECT_TRUE(ReaderDisableCommand(none).isEmpty());
        EXPECT_TRUE(FrameTerminator(none).isEmpty());
    }
    EXPECT_EQ(ReaderModelNamed("acp-100"), ReaderModel::Acp100);
    EXPECT_EQ(ReaderModelNamed("Acp-200"), ReaderModel::Acp200);
}

struct BatchCase {
    const char* what;
    ReaderModel model;
    QByteArray text;
    CardBatch::Kind kind;
    // Left empty for the other kinds and compared there too, so a refused batch must not hand back
    // part of its text.
    QByteArray card;  // when kind is Card
};

TEST(CardFrames, FrameBatch)
{
    using K = CardBatch::Kind;
    const QByteArray g = "G\r", p = "(\r";
    QByteArray inner = kImage;  // a terminator inside the card is part of the card
    // Two characters replace two, so the image keeps its length of 111. Stripping works at the
    // ends and must leave this pair alone.
    inner.replace(40, 2, "G\r");
    QByteArray withNul = kImage;
    // NULs inside the card must not end it: text handled as a C string would stop at character 20.
    withNul[20] = '\0';
    withNul[21] = '\0';
    QByteArray high = kImage + g;  // bit 7 set everywhere, the terminator included
    // Bit 7 has to be cleared before the terminator is looked for: 'G' with the bit set is 0xC7
    // and would not match.
    for (char& c : high) c = static_cast<char>(c | 0x80);

    // The length after stripping decides the kind: 111 is a card, less is Short, more is a
    // BadFeed. So 110 characters and a terminator strip to 110 and are Short, while a card with
    // half a terminator stays at 112 and is a BadFeed. Two cards lose just the outer terminator
    // and keep 111 + 2 + 111 = 224.
    const std::vector<BatchCase> cases = {
        {"ACP-100 card", ReaderModel::Acp100, kImage + g, K::Card, kImage},
        {"ACP-200 card", ReaderModel::Acp200, kImage + p, K::Card, kImage},
        {"terminator at both ends", ReaderModel::Acp100, g + kImage + g, K::Card, kImage},
        {"terminator twice at the end", ReaderModel::Acp200, kImage + p + p, K::Card, kImage},
        {"lower-case terminator", ReaderModel::Acp100, "g\r" + kImage + "g\r", K::Card, kImage},
        {"no terminator at all", ReaderModel::Acp100, kImage, K::Card, kImage},
        {"terminator inside the card", ReaderModel::Acp100, inner + g, K::Card, inner},
        {"NUL characters are characters", ReaderModel::Acp200, withNul + p, K::Card, withNul},
        {"bit 7 cleared before framing", ReaderModel::Acp100, high, K::Card, kImage},
        {"the other model's terminator", ReaderModel::Acp200, kImage + g, K::BadFeed, {}},
        {"two cards in one batch", ReaderModel::Acp100, kImage + g + kImage + g, K::BadFeed, {}},
        {"113 characters without a terminator", ReaderModel::Acp100, kImage + "xy", K::BadFeed, {}},
        {"half a terminator", ReaderModel::Acp100, kImage + "G", K::BadFeed, {}},
        {"110 characters", ReaderModel::Acp100, kImage.left(110) + g, K::Short, {}},
        {"a leading terminator and 109 characters", ReaderModel::Acp100, g + kImage.left(109), K::Short, {}},
        {"nothing but terminators", ReaderModel::Acp100, g + g + g, K::Short, {}},
        {"empty", ReaderModel::Acp100, {}, K::Short, {}},
        {"no model: nothing stripped", ReaderModel::None, kImage + g, K::BadFeed, {}},
        {"no model: a bare card", ReaderModel::None, kImage, K::Card, kImage},
    };
    for (const BatchCase& c : cases) {
        const CardBatch batch = FrameBatch(c.text, c.model);
        EXPECT_EQ(batch.kind, c.kind) << c.what;
        EXPECT_EQ(batch.card, c.card) << c.what;
    }
}

struct Delivery {
    const char* what;
    QList<QByteArray> pieces;
};

// Lists ways in which one framed card may reach the framer. Each delivery must hold exactly one
// card, as the caller expects one batch and one card from it. Several cuts fall where a byte count
// misleads: right after the 111 card bytes, inside the terminator, or after a leading terminator
// and 109 card bytes, which make 111 bytes without being a whole card.
QList<Delivery> splitDeliveries(SimModel m)
{
    const QByteArray t = SimTerminator(m);
    const QByteArray framed = FrameCard(kImage, m);
    return {
        {"whole", {framed}},
        {"60 + 51 card bytes, then the terminator", {kImage.left(60), kImage.mid(60) + t}},
        {"60 + 53 bytes", {framed.left(60), framed.mid(60)}},
        {"card and terminator split", {kImage + t.left(1), t.mid(1)}},
        {"card, then the terminator", {kImage, t}},
        {"a leading terminator with 109 card bytes, then the rest",
         {t + kImage.left(109), kImage.mid(109) + t}},
        {"doubled terminators", {t + t + kImage + t + t}},
        {"byte by byte", [&] {
             QList<QByteArray> bytes;
             for (char c : framed) bytes.append(QByteArray(1, c));
             return bytes;
         }()},
        {"lower-case terminator", {FrameCard(kImage, m, {0, 1, true})}},
    };
}

TEST(CardFramer, SplitFramesAreEachDecodedOnce)
{
    const DecodedCard expected = ConvertCard(kImage);
    for (SimModel m : {SimModel::Acp100, SimModel::Acp200})
        for (const Delivery& d : splitDeliveries(m)) {
            CardStation station(modelOf(m));
            // The timer fires once, after the last piece, so one batch is expected however many
            // pieces there are.
            station.arrive(d.pieces);
            EXPECT_EQ(station.batches.size(), 1) << d.what;
            ASSERT_EQ(station.cards.size(), 1) << d.what;
            EXPECT_EQ(station.cards[0], expected) << d.what;
            EXPECT_EQ(station.framer.buffered(), 0) << d.what;

            // ... and the next card after it decodes alike, untouched by any leftover.
            station.arrive({FrameCard(kImage, m)});
            EXPECT_EQ(station.cards.size(), 2) << d.what;
            EXPECT_EQ(station.badFeeds, 0) << d.what;
        }
}

TEST(CardFramer, HandingOverAtTheHundredAndEleventhByteCutsFrames)
{
    // The same deliveries with no quiet gap: the card's half terminator makes a false bad
    // feed, and a leading terminator leaves 109 card bytes that are silently dropped.
    const QByteArray t = "G\r";
    CardStation halfTerminator(ReaderModel::Acp100, 0);
    // 112 bytes go out at once. The lone "G" is no terminator, so nothing is stripped and the
    // batch is too long. The late "\r" then waits as a single byte and starts no batch, which
    // keeps badFeeds at 1.
    halfTerminator.framer.feed(kImage + "G");
    halfTerminator.framer.feed("\r");
    EXPECT_EQ(halfTerminator.badFeeds, 1);
    EXPECT_TRUE(halfTerminator.cards.isEmpty());

    CardStation leading(ReaderModel::Acp100, 0);
    // 2 + 109 = 111 bytes are enough to hand over, but stripping leaves 109. The station neither
    // decodes a Short batch nor counts it as a bad feed.
    leading.framer.feed(t + kImage.left(109));
    EXPECT_EQ(leading.batches.size(), 1);
    EXPECT_TRUE(leading.cards.isEmpty());
}

TEST(CardFramer, WithoutAGapTheHundredAndEleventhByteHandsOverEverything)
{
    CardStation station(ReaderModel::Acp100, 0);
    station.framer.feed(kImage.left(110));
    EXPECT_TRUE(station.batches.isEmpty());
    // With a gap of 0 the timer is not started; the buffer waits on its length alone.
    EXPECT_FALSE(station.quiet->isActive());
    station.framer.feed(kImage.mid(110));
    ASSERT_EQ(station.batches.size(), 1);
    EXPECT_EQ(station.batches[0], kImage);

    // A feed that passes 111 in one step is handed over whole, 111 + 39 = 150 bytes, and not cut
    // at a card's length.
    const QByteArray long150 = kImage + QByteArray(39, 'x');
    station.framer.feed(long150);
    ASSERT_EQ(station.batches.size(), 2);
    EXPECT_EQ(station.batches[1], long150);
}

TEST(CardFramer, EveryArrivalRestartsTheQuietGap)
{
    CardStation station(ReaderModel::Acp200);
    station.framer.feed(kImage);
    // A full card's length starts the wait but does not end it, since the terminator may still be
    // on its way.
    EXPECT_TRUE(station.quiet->isActive());
    EXPECT_EQ(station.quiet->lastStartMs(), CardFramer::kDefaultQuietGapMs);
    station.framer.feed("(");  // more arrives before the line is quiet: still waiting
    EXPECT_TRUE(station.batches.isEmpty());
    station.framer.feed("\r");
    station.quiet->fire();
    ASSERT_EQ(station.batches.size(), 1);
    // The batch keeps its terminator: the framer gathers bytes and leaves the stripping to
    // FrameBatch.
    EXPECT_EQ(station.batches[0], kImage + "(\r");
}

TEST(CardFramer, LessThanACardWaitsForMore)
{
    CardStation station(ReaderModel::Acp100);
    station.arrive({kImage.left(60)});  // quiet after 60 bytes: not a card yet
    EXPECT_TRUE(station.batches.isEmpty());
    // Quiet does not discard a partial card. The 60 bytes stay until the rest brings the buffer to
    // 60 + 51 + 2 = 113.
    EXPECT_EQ(station.framer.buffered(), 60);
    station.arrive({kImage.mid(60) + "G\r"});
    ASSERT_EQ(station.cards.size(), 1);
    EXPECT_EQ(station.cards[0], ConvertCard(kImage));
}

TEST(CardFramer, TwoCardsInOneBurstAreOneBadFeed)
{
    for (SimModel m : {SimModel::Acp100, SimModel::Acp200}) {
        CardStation station(modelOf(m));
        const QByteArray burst = FrameCard(kImage, m) + FrameCard(kImage, m);
        // The cut at 100 falls inside the first card, so the pieces give no hint of where one card
        // ends and the next begins.
        station.arrive({burst.left(100), burst.mid(100)});
        EXPECT_EQ(station.batches.size(), 1);
        EXPECT_EQ(station.badFeeds, 1);
        EXPECT_TRUE(station.cards.isEmpty());
        // Nothing of the burst may stay behind, or this card would be framed together with it and
        // be refused too.
        station.arrive({FrameCard(kImage, m)});
        EXPECT_EQ(station.cards.size(), 1);
    }
}

TEST(CardFramer, NoiseNeverMakesACardOutOfTheNextOne)
{
    QRandomGenerator rng(99);
    const DecodedCard expected = ConvertCard(kImage);
    for (NoiseKind kind : {NoiseKind::Random, NoiseKind::HighBit, NoiseKind::Nul, NoiseKind::Mixed})
        for (int length : {1, 40, 110, 111, 113, 400, 5000}) {
            CardStation station(ReaderModel::Acp100);
            const QByteArray noise = Noise(rng, length, kind);
            // The third piece of 37 brings the buffer to exactly 111. A length of 40 goes out as
            // 37 and 3.
            for (qsizetype at = 0; at < noise.size(); at += 37) station.framer.feed(noise.mid(at, 37));
            station.quiet->fire();
            // Noise of a card's length or more is handed over by itself: a bad feed, or a card
            // of garbage that the card checks refuse. A shorter leftover waits and makes the
            // next card a bad feed, which drops everything; the card after that decodes.
            const qsizetype before = station.cards.size();
            const int badFeeds = station.badFeeds;
            station.arrive({FrameCard(kImage, SimModel::Acp100)});
            // An unchanged count means that leftover noise was joined to this card: 40 bytes of
            // noise and 113 of framed card make 153, too long even without the last terminator.
            // The bad feed empties the buffer, so a single further card is enough.
            if (station.cards.size() == before) {
                EXPECT_EQ(station.badFeeds, badFeeds + 1);
                station.arrive({FrameCard(kImage, SimModel::Acp100)});
            }
            ASSERT_EQ(station.cards.size(), before + 1) << int(kind) << " " << length;
            EXPECT_EQ(station.cards.last(), expected);
            EXPECT_EQ(station.framer.buffered(), 0);
        }
}

TEST(CardFramer, ANoisyLineThatNeverFallsQuietIsHandedOverAtOnce)
{
    QRandomGenerator rng(5);
    CardStation station(ReaderModel::Acp100);
    qsizetype fed = 0;
    // The timer is not fired here, so a batch can come only from the framer's size limit. The
    // bound on fed ends the loop if none comes, and the ASSERT below then fails.
    while (station.batches.isEmpty() && fed < 100000) {
        station.framer.feed(Noise(rng, 64, NoiseKind::Mixed));
        fed += 64;
    }
    ASSERT_EQ(station.batches.size(), 1);
    // Pieces are taken whole, so the batch may run past kMaxBatch by up to one piece of 64 bytes.
    EXPECT_LE(station.batches[0].size(), CardFramer::kMaxBatch + 64);
    EXPECT_EQ(station.badFeeds, 1);
}

TEST(CardFramer, OneBatchAtATime)
{
    // What arrives while a batch is being handled (inside a dialog's event loop) is dropped,
    // not started as another batch; afterwards cards are taken again.
    auto* quiet = new ManualTimer;
    // The framer takes ownership of the timer. The raw pointer is kept to fire it and must not be
    // used once the framer is gone.
    CardFramer framer{std::unique_ptr<OneShotTimer>(quiet)};
    QList<QByteArray> batches;
    framer.HandOver = [&](const QByteArray& batch) {
        batches.append(batch);
        // The nested arrival is played during the first batch alone; the second has to pass
        // through as an ordinary one.
        if (batches.size() == 1) {
            EXPECT_TRUE(framer.handingOver());
            framer.feed(FrameCard(kImage, SimModel::Acp100));
            quiet->fire();
            // A whole framed card has just been fed, yet nothing is buffered: it was dropped on
            // arrival and not kept for later.
            EXPECT_EQ(framer.buffered(), 0);
        }
    };
    framer.feed(FrameCard(kImage, SimModel::Acp100));
    quiet->fire();
    EXPECT_EQ(batches.size(), 1);
    // The mark must be taken back once HandOver returns, or the card fed next would be dropped as
    // well.
    EXPECT_FALSE(framer.handingOver());
    framer.feed(FrameCard(kImage, SimModel::Acp100));
    quiet->fire();
    EXPECT_EQ(batches.size(), 2);
}

TEST(CardFramer, ClearDropsWhatIsBufferedAndStopsWaiting)
{
    CardStation station(ReaderModel::Acp100);
    station.framer.feed(FrameCard(kImage, SimModel::Acp100));
    station.framer.clear();
    EXPECT_FALSE(station.quiet->isActive());
    // Even if the timer fires after clear(), there must be nothing left to hand over.
    station.quiet->fire();
    EXPECT_TRUE(station.batches.isEmpty());
    EXPECT_EQ(station.framer.buffered(), 0);
}

} // namespace
