#include "platform/SerialPort.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

std::optional<QList<SerialPortEntry>>& injectedPorts()
{
    static std::optional<QList<SerialPortEntry>> ports;
    return ports;
}

std::function<std::unique_ptr<SerialPort>()>& injectedMaker()
{
    static std::function<std::unique_ptr<SerialPort>()> make;
    return make;
}

// Linux pseudo-terminal slaves (/dev/pts/N) have majors 136 to 143. They carry bytes
// without any line format, so they refuse 7 data bits and parity.
bool isPseudoTerminal(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

class SystemSerialPort final : public SerialPort {
public:
    SystemSerialPort()
    {
        connect(&port_, &QSerialPort::readyRead, this, &SystemSerialPort::onReadyRead);
        connect(&port_, &QSerialPort::errorOccurred, this, &SystemSerialPort::onError);
    }

    ~SystemSerialPort() override
    {
        inCall_ = true;
        if (port_.isOpen()) port_.close();
    }

    bool open(const SerialPortEntry& entry) override
    {
        close();
        Call call(this);
        gone_ = false;
        faultPending_ = false;
        error_.clear();
        name_ = entry.name;
        port_.setPortName(entry.location);
        if (!port_.open(QIODevice::ReadWrite)) {
            error_ = port_.errorString();
            dropFaultsOfFailedOpen();
            return false;
        }
        // Set after opening: QSerialPort applies the settings it holds at open as a whole and
        // would refuse the open itself on a device that cannot take one of them.
        bool ok = port_.setBaudRate(QSerialPort::Baud9600) && port_.setStopBits(QSerialPort::OneStop) &&
                  port_.setFlowControl(QSerialPort::NoFlowControl);
        if (ok && !(port_.setDataBits(QSerialPort::Data7) && port_.setParity(QSerialPort::EvenParity)))
            ok = isPseudoTerminal(port_.handle());
        if (!ok) {
            error_ = QStringLiteral("The port would not take 9600 baud, 7 data bits, even parity and 1 stop bit: %1")
                         .arg(port_.errorString());
            port_.close();
            dropFaultsOfFailedOpen();
            return false;
        }
        port_.clearError();
        return true;
    }

    void close() override
    {
        ++generation_;  // a fault still on its way belongs to the port just closed
        Call call(this);
        if (port_.isOpen()) port_.close();
    }

    bool isOpen() const override { return port_.isOpen(); }

    bool write(const QByteArray& bytes) override
    {
        if (!port_.isOpen()) return false;
        Call call(this);
        if (port_.write(bytes) != bytes.size()) {
            error_ = port_.errorString();
            return false;
        }
        QDeadlineTimer deadline(1000);
        while (port_.isOpen() && port_.bytesToWrite() > 0 && !deadline.hasExpired())
            port_.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
        if (port_.isOpen() && port_.bytesToWrite() == 0) return true;
        error_ = port_.isOpen() ? QStringLiteral("The bytes did not go out within a second.") : port_.errorString();
        return false;
    }

    void clearInput() override
    {
        if (!port_.isOpen()) return;
        Call call(this);
        port_.clear(QSerialPort::Input);
    }

    QByteArray readAll() override { return port_.isOpen() ? port_.readAll() : QByteArray(); }

    QString errorString() const override { return error_; }
    QString portName() const override { return name_; }

private:
    // Marks a call of ours on the port. Errors raised inside it are answered by the call's
    // result, and bytes read inside it (waiting for a write reads too) are announced after
    // it, so that no handler of ours runs in the middle of a call on the port.
    struct Call {
        explicit Call(SystemSerialPort* p) : p(p), outer(!p->inCall_) { p->inCall_ = true; }
        ~Call()
        {
            if (!outer) return;
            p->inCall_ = false;
            if (std::exchange(p->dataDuringCall_, false)) p->later([p = p] { emit p->dataAvailable(); });
        }
        SystemSerialPort* p;
        bool outer;
    };

    // An open that fails is answered by its result alone: a fault the device raised on the way
    // (an I/O error reads as a vanished device) would tell the same failure a second time.
    void dropFaultsOfFailedOpen()
    {
        ++generation_;
        gone_ = false;
        faultPending_ = false;
    }

    // Runs f from the event loop, unless the port was closed or reopened in between.
    template <typename F>
    void later(F f)
    {
        QMetaObject::invokeMethod(
            this, [this, gen = generation_, f] { if (gen == generation_) f(); }, Qt::QueuedConnection);
    }

    void onReadyRead()
    {
        if (inCall_) dataDuringCall_ = true;
        else emit dataAvailable();
    }

    void onError(QSerialPort::SerialPortError e)
    {
        if (e == QSerialPort::NoError || gone_) return;
        // Reading and writing fail only when the device is gone; a hung-up line reports the
        // same failure again at every turn of the event loop. Report it once, from the event
        // loop rather than from inside QSerialPort (which still has work to do after the
        // signal), and close the port. This holds inside our own calls too: a write that
        // meets a vanished device fails, and the device is reported gone after it.
        const bool lost =
            e == QSerialPort::ReadError || e == QSerialPort::WriteError || e == QSerialPort::ResourceError;
        if (lost) {
            gone_ = true;
            const QString text = QStringLiteral("the line went away (%1)").arg(port_.errorString());
            later([this, text] {
                error_ = text;
                {
                    Call call(this);
                    port_.close();
                }
                emit faultOccurred(SerialFault::DeviceGone, text);
            });
            return;
        }
        // Anything else inside a call is answered by the call's result.
        if (inCall_ || faultPending_) return;
        faultPending_ = true;
        const QString text = port_.errorString();
        later([this, text] {
            faultPending_ = false;
            error_ = text;
            emit faultOccurred(SerialFault::Error, text);
        });
    }

    QSerialPort port_;
    QString name_;
    QString error_;
    quint64 generation_ = 0;
    bool inCall_ = false;
    bool dataDuringCall_ = false;
    bool gone_ = false;
    bool faultPending_ = false;
};

} // namespace

QList<SerialPortEntry> SerialPortList()
{
    if (injectedPorts()) return *injectedPorts();
    QList<SerialPortEntry> ports;
    const QList<QSerialPortInfo> system = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : system) ports.append({info.portName(), info.systemLocation()});
    return ports;
}

void SetSerialPortList(std::optional<QList<SerialPortEntry>> ports) { injectedPorts() = std::move(ports); }

std::unique_ptr<SerialPort> NewSerialPort()
{
    if (injectedMaker()) return injectedMaker()();
    return std::make_unique<SystemSerialPort>();
}

void SetSerialPortMaker(std::function<std::unique_ptr<SerialPort>()> make) { injectedMaker() = std::move(make); }
