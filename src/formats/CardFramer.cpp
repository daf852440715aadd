/*
 * Collects bytes in one buffer that is emptied as a whole, by a handover, take() or clear().
 * feed() either hands over directly or restarts the timer, whose timeout hands over only if a full
 * card's length is there.
 */
#include "formats/CardFramer.h"

#include "formats/ScoreCard.h"

#include <algorithm>
#include <utility>

CardFramer::CardFramer(std::unique_ptr<OneShotTimer> timer) : timer_(std::move(timer))
{
    timer_->Timeout = [this] {
        if (buffer_.size() >= kCardLength) handOver();
    };
}

// The timeout handler holds a bare pointer to this object, so it is unhooked before the members
// go.
CardFramer::~CardFramer() { timer_->Timeout = nullptr; }

void CardFramer::setQuietGap(int ms) { gapMs_ = std::max(0, ms); }

void CardFramer::feed(QByteArrayView bytes)
{
    if (handingOver_ || bytes.isEmpty()) return;
    buffer_.append(bytes.data(), bytes.size());
    if (buffer_.size() > kMaxBatch || (gapMs_ == 0 && buffer_.size() >= kCardLength)) {
        timer_->stop();
        handOver();
        return;
    }
    // Every arrival restarts the quiet gap; short of a card, the timer finds nothing to do.
    if (gapMs_ > 0) timer_->start(gapMs_);
}

void CardFramer::clear()
{
    timer_->stop();
    buffer_.clear();
}

QByteArray CardFramer::take()
{
    timer_->stop();
    return std::exchange(buffer_, QByteArray());
}

void CardFramer::putBack(QByteArrayView bytes)
{
    if (handingOver_ || bytes.isEmpty()) return;
    buffer_.prepend(bytes.data(), bytes.size());
    timer_->start(gapMs_);
}

void CardFramer::handOver()
{
    // The buffer is emptied before the callback runs; without a callback the batch is dropped.
    const QByteArray batch = std::exchange(buffer_, QByteArray());
    if (!HandOver) return;
    const std::weak_ptr<int> alive = alive_;
    handingOver_ = true;
    HandOver(batch);
    if (alive.expired()) return;
    handingOver_ = false;
}
