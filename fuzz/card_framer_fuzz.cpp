// Fuzz target: the card framer, gathering the reader's bytes into batches.
//
// The input is a delivery plan and the bytes delivered. The first byte picks the quiet gap
// (none or the program's own), the second how many plan bytes follow; each
// plan byte is the length of the next piece the port hands over and whether the line falls
// quiet after it; the rest of the input is the stream of reader bytes. The same stream is
// delivered twice: cut into the planned pieces, and whole between the planned quiet moments.
//
// Beyond not crashing, it checks what the judging station relies on:
//   - no byte is lost, doubled or moved: the batches, one after another, and what stays
//     buffered are the stream;
//   - a batch holds at least a card's worth of bytes; with a quiet gap it goes over only at a
//     quiet moment, unless far more than any framed card has piled up;
//   - bytes that arrive while a batch is being handed over are dropped;
//   - with a quiet gap and nothing piling up, where the port cut the stream does not matter:
//     the cut delivery gives the same batches, and so the same cards, as the whole one.
//     (Without a gap a batch goes at the 111th byte, which cuts frames by design.)
//
// The same function runs over its seeds (tests/data/card_framer) in the ordinary test build.

#include "FuzzCheck.h"
#include "formats/CardFramer.h"
#include "formats/ScoreCard.h"
#include "../tests/support/headless/ManualTimer.h"

#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Piece {
    qsizetype length;
    bool quietAfter;
};

struct Delivery {
    QList<QByteArray> batches;
    QList<bool> atQuiet;  // per batch: handed over at a quiet moment (not during feed())
    qsizetype leftOver = 0;
    qsizetype largestPiece = 0;
};

// Feeds the pieces (each up to the end of the stream), firing the quiet timer where the plan
// says so and once at the end.
Delivery deliver(QByteArrayView stream, const QList<Piece>& pieces, int gapMs)
{
    auto* timer = new ManualTimer;
    CardFramer framer{std::unique_ptr<OneShotTimer>(timer)};
    framer.setQuietGap(gapMs);
    Delivery d;
    bool quiet = false;
    framer.HandOver = [&](const QByteArray& batch) {
        check(framer.handingOver());
        d.batches.append(batch);
        d.atQuiet.append(quiet);
        // A card fed while the station is busy is dropped, not started as a batch.
        framer.feed(QByteArrayView("G\r"));
        check(framer.buffered() == 0);
    };
    qsizetype at = 0;
    for (const Piece& p : pieces) {
        const qsizetype n = std::min(p.length, stream.size() - at);
        framer.feed(stream.sliced(at, n));
        d.largestPiece = std::max(d.largestPiece, n);
        at += n;
        if (p.quietAfter) {
            quiet = true;
            timer->fire();
            quiet = false;
        }
    }
    framer.feed(stream.sliced(at));
    d.largestPiece = std::max(d.largestPiece, stream.size() - at);
    quiet = true;
    timer->fire();
    check(!framer.handingOver());
    d.leftOver = framer.buffered();
    return d;
}

void checkDelivery(const Delivery& d, QByteArrayView stream, int gapMs)
{
    QByteArray joined;
    for (qsizetype k = 0; k < d.batches.size(); ++k) {
        const QByteArray& batch = d.batches[k];
        check(batch.size() >= kCardLength);
        if (gapMs > 0 && !d.atQuiet[k]) check(batch.size() > CardFramer::kMaxBatch);
        if (gapMs > 0) check(batch.size() <= CardFramer::kMaxBatch + d.largestPiece);
        // Without a gap a batch goes with the piece that brings the 111th byte.
        if (gapMs == 0) check(!d.atQuiet[k] && batch.size() < kCardLength + d.largestPiece);
        joined += batch;
    }
    check(joined.size() + d.leftOver == stream.size());
    check(QByteArrayView(joined) == stream.first(joined.size()));
    // What stays is less than a card, or it would have gone at the last quiet moment.
    check(d.leftOver < kCardLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const int gapMs = (data[0] & 1) ? 0 : CardFramer::kDefaultQuietGapMs;
    const size_t planBytes = std::min<size_t>(data[1] % 64, size - 2);
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 2 + planBytes), qsizetype(size - 2 - planBytes));

    // The cut delivery, and the whole one: one piece between two quiet moments.
    QList<Piece> cut;
    QList<Piece> whole;
    qsizetype run = 0;
    for (size_t k = 0; k < planBytes; ++k) {
        const uint8_t b = data[2 + k];
        // Pieces of 0 to 4 * 31 bytes: a byte alone, or a card and its terminator in one read.
        const qsizetype length = qsizetype(b & 0x1f) * (1 + ((b >> 5) & 0x3));
        cut.append({length, (b & 0x80) != 0});
        run += length;
        if (b & 0x80) {
            whole.append({run, true});
            run = 0;
        }
    }
    const Delivery pieces = deliver(stream, cut, gapMs);
    const Delivery wholes = deliver(stream, whole, gapMs);
    checkDelivery(pieces, stream, gapMs);
    checkDelivery(wholes, stream, gapMs);

    if (gapMs > 0 && std::all_of(wholes.atQuiet.begin(), wholes.atQuiet.end(), [](bool q) { return q; })) {
        check(pieces.batches == wholes.batches);
    }
    return 0;
}
