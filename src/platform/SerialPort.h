#pragma once
// Serial ports: the system's list of ports, taken by index, and a port with the card
// reader's fixed line settings. The rest of the program sees only this interface; the
// implementation over QSerialPort stays in this folder, and tests may put their own port or
// their own list of ports in place of the system's.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct SerialPortEntry {
    QString name;      // what the user is shown ("ttyUSB0")
    QString location;  // what is opened ("/dev/ttyUSB0")
};

// The system's serial ports in the system's order, read afresh at each call, or the list a
// test put in their place. Pseudo-terminals are not among the system's ports.
QList<SerialPortEntry> SerialPortList();
// Replaces the system's list (nullopt gives it back).
void SetSerialPortList(std::optional<QList<SerialPortEntry>> ports);

// What went wrong on an open port, reported after the fact (never from inside a call on the
// port, which answers through its own result instead).
enum class SerialFault {
    Error,       // an error the port reported; it stays open
    DeviceGone,  // the device went away (unplugged, the far end closed); the port is closed
};

class SerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the port at 9600 baud, 7 data bits, even parity, 1 stop bit, with no flow
    // control of either kind. False when it cannot be opened or will not take the settings;
    // errorString() says why. A pseudo-terminal has no line format to set and is taken as
    // it is.
    virtual bool open(const SerialPortEntry& port) = 0;
    // Closes the port; harmless when it is not open. Says nothing to the far end.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Writes the bytes in one piece and waits until they have gone out, for a second at
    // most. False when the port is closed or the bytes did not all go out in time.
    virtual bool write(const QByteArray& bytes) = 0;
    // Drops everything received and not yet read.
    virtual void clearInput() = 0;
    // Everything received so far, as it came (nothing is stripped or converted).
    virtual QByteArray readAll() = 0;
    virtual QString errorString() const = 0;
    // The name (as the user is shown it) of the port last opened or tried; empty before any.
    virtual QString portName() const = 0;

signals:
    // New bytes are waiting to be read.
    void dataAvailable();
    // Reported once per fault: a vanished device is reported once, however often the system
    // repeats it, and the port is already closed when this arrives; its text (and errorString()
    // after it) reads "the line went away (the system's reason)".
    void faultOccurred(SerialFault fault, const QString& text);
};

// A new port: the one over the system's serial ports, or what a test's maker makes.
std::unique_ptr<SerialPort> NewSerialPort();
// Replaces the maker of new ports (an empty function gives the system's back).
void SetSerialPortMaker(std::function<std::unique_ptr<SerialPort>()> make);
