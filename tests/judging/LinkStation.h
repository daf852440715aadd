#pragma once
// The station's end of the card reader on a real port: while the reader is switched on,
// bytes go to the framer; while it is off they are read and dropped. A bad feed clears the
// port's input too.

#include "platform/SerialPort.h"
#include "support/headless/CardStation.h"

#include <QObject>

#include <memory>

struct LinkStation : CardStation {
    explicit LinkStation(ReaderModel model, int quietGapMs = CardFramer::kDefaultQuietGapMs)
        : CardStation(model, quietGapMs)
    {
        BadFeed = [this] {
            if (port) port->clearInput();
        };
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

    std::unique_ptr<SerialPort> port;
    bool readerOn = false;
    qint64 read = 0;
    QByteArray received;
    QList<SerialFault> faults;
};
