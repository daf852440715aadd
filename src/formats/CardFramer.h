#pragma once
// Gathers the card reader's bytes into batches, one card (with its frame) per batch.
//
// At 9600 baud a card of 111 characters takes over a tenth of a second and reaches the port
// in pieces, so "hand over as soon as 111 characters are buffered" would cut a frame: a card
// with half its terminator (one character too many: a false bad feed, and the leftover CR
// spoils the next card), or a leading terminator with only 109 card characters (too short,
// silently dropped). A batch is therefore handed over once at least 111 bytes are buffered
// AND the line has been quiet for a short gap. A gap of 0 hands over the moment the 111th
// byte arrives.
//
// Fewer than 111 bytes are never handed over by themselves: they wait for what comes next
// (a reader may pause inside a card) and are dropped by clear(). Once far more than any
// framed card has piled up without a quiet moment (a line streaming noise), the batch goes
// at once: it can only be a bad feed, and waiting longer would only grow the buffer.
//
// One batch at a time: while HandOver runs (and any dialog it opens spins an event loop)
// incoming bytes are dropped rather than started as another batch, like a card fed while the
// reader is switched off.

#include "platform/core/OneShotTimer.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>

class CardFramer {
public:
    static constexpr int kDefaultQuietGapMs = 50;
    // More than this buffered is handed over without waiting for a quiet line.
    static constexpr int kMaxBatch = 1024;

    explicit CardFramer(std::unique_ptr<OneShotTimer> timer = NewOneShotTimer());
    ~CardFramer();
    CardFramer(const CardFramer&) = delete;
    CardFramer& operator=(const CardFramer&) = delete;

    void setQuietGap(int ms);
    int quietGap() const { return gapMs_; }

    // Bytes read from the port while the reader is switched on.
    void feed(QByteArrayView bytes);
    // Drops whatever is buffered and stops waiting (the reader switched off or on, the port
    // flushed or closed).
    void clear();
    // Takes whatever is buffered out of the framer, which then waits for nothing.
    QByteArray take();
    // Puts bytes kept aside back in front of whatever comes next. They are handed over from
    // the timer, as after any arrival, never from inside this call.
    void putBack(QByteArrayView bytes);

    qsizetype buffered() const { return buffer_.size(); }
    bool handingOver() const { return handingOver_; }

    // Receives each batch: everything buffered, as read (bit 7 and NUL untouched).
    std::function<void(const QByteArray& batch)> HandOver;

private:
    void handOver();

    std::unique_ptr<OneShotTimer> timer_;
    QByteArray buffer_;
    int gapMs_ = kDefaultQuietGapMs;
    bool handingOver_ = false;
    // Lets handOver() notice that HandOver destroyed the framer.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
