#pragma once
// The station's end of the card reader, as the judging window works it: the port, the
// framer, the reader's accept mode. While the reader is on, bytes go to the framer; while it
// is off they are read and dropped. Each batch is framed and a card decoded; after a bad
// feed everything waiting is dropped.

#include "formats/CardFramer.h"
#include "formats/ScoreCard.h"
#include "platform/SerialPort.h"
#include "support/ManualTimer.h"

#include <QList>
#include <QObject>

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
                if (port) port->clearInput();
            }
        };
    }

    // The pieces arrive one after another, close together; then the line falls quiet.
    void arrive(const QList<QByteArray>& pieces)
    {
        for (const QByteArray& piece : pieces) framer.feed(piece);
        quiet->fire();
    }

    bool open(const QString& location)
    {
        port = NewSerialPort();
        QObject::connect(port.get(), &SerialPort::dataAvailable, [this] {
            const QByteArray bytes = port->readAll();
            read += bytes.size();
            received += bytes;
            if (readerOn) framer.feed(bytes);
        });
        QObject::connect(port.get(), &SerialPort::faultOccurred,
                         [this](SerialFault fault, const QString&) { faults.append(fault); });
        return port->open({QStringLiteral("reader"), location});
    }
    void switchOn()
    {
        port->clearInput();
        framer.clear();
        readerOn = true;
        port->write(ReaderEnableCommand(model));
    }
    void switchOff()
    {
        readerOn = false;
        framer.clear();
        port->write(ReaderDisableCommand(model));
    }

    ReaderModel model;
    ManualTimer* quiet;
    CardFramer framer;
    std::unique_ptr<SerialPort> port;
    bool readerOn = false;
    qint64 read = 0;
    QByteArray received;
    QList<SerialFault> faults;
    QList<QByteArray> batches;
    QList<DecodedCard> cards;
    int badFeeds = 0;
};
