#pragma once
// The station's handling of reader bytes, as the judging window does it: the framer gathers
// them into batches, each batch is framed and a card decoded, and after a bad feed
// everything waiting is dropped.

#include "formats/CardFramer.h"
#include "formats/ScoreCard.h"
#include "support/headless/ManualTimer.h"

#include <QList>

#include <functional>

struct CardStation {
    // With quietGapMs < 0 the framer runs on the program's own timer at its default gap;
    // otherwise on a timer the test fires (quiet), with that gap.
    explicit CardStation(ReaderModel model, int quietGapMs = CardFramer::kDefaultQuietGapMs)
        : model(model), quiet(quietGapMs < 0 ? nullptr : new ManualTimer),
          framer(quiet ? std::unique_ptr<OneShotTimer>(quiet) : NewOneShotTimer())
    {
        if (quietGapMs >= 0) framer.setQuietGap(quietGapMs);
        framer.HandOver = [this](const QByteArray& batch) {
            batches.append(batch);
            const CardBatch framed = FrameBatch(batch, this->model);
            if (framed.kind == CardBatch::Kind::Card) cards.append(ConvertCard(framed.card));
            if (framed.kind == CardBatch::Kind::BadFeed) {
                ++badFeeds;
                framer.clear();
                if (BadFeed) BadFeed();
            }
        };
    }

    // The pieces arrive one after another, close together; then the line falls quiet.
    void arrive(const QList<QByteArray>& pieces)
    {
        for (const QByteArray& piece : pieces) framer.feed(piece);
        quiet->fire();
    }

    ReaderModel model;
    ManualTimer* quiet;
    CardFramer framer;
    QList<QByteArray> batches;
    QList<DecodedCard> cards;
    int badFeeds = 0;
    // Drops what waits beyond the framer (the port's input).
    std::function<void()> BadFeed;
};
