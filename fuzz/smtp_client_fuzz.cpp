// Fuzz target: the mail client's handling of a server, through a fake socket fed
// from the input.
//
// The input is a script of one-byte operations, most of them followed by bytes:
// hand the next 1 to 32 input bytes to the client as the server's reply, fire
// the wait time-out or the message time-out, drop the connection, or hand over
// another message (with or without a login). When the script ends, the
// time-outs are fired until the client is idle. Beyond not crashing, it stops
// at the first breach of:
//   - every message handed over ends exactly once (sent, or failed; a refusal
//     is followed by exactly one "sent"), and nothing ends that was not handed
//     over; the client is idle at the end;
//   - the password never goes out in clear, nor into any text the client
//     reports;
//   - once STARTTLS has gone out on a connection, nothing but QUIT follows on it
//     in plain text;
//   - the texts of refusals and failures are printable and short.
//
// The same function runs over the seeds (tests/data/smtp_client) in test_smtp.

#include "FuzzCheck.h"

#include "platform/core/SmtpClient.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSslSocket>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

const QByteArray kPassword = "Pa55!w0rd~secret";

// A timer the script fires.
class ScriptTimer final : public OneShotTimer
{
public:
    void start(int ms) override
    {
        check(ms > 0);
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    bool fire()
    {
        if (!active_)
            return false;
        active_ = false;
        if (Timeout)
            Timeout();
        return true;
    }

private:
    bool active_ = false;
};

// A socket without a network: connecting succeeds at once (on the event loop),
// what the script hands over is read, everything written is kept.
class ScriptSocket final : public QSslSocket
{
public:
    using QSslSocket::connectToHost;
    void connectToHost(const QString&, quint16, OpenMode mode, NetworkLayerProtocol) override
    {
        setOpenMode(mode);
        setSocketState(ConnectedState);
        QMetaObject::invokeMethod(
            this, [this] { emit connected(); }, Qt::QueuedConnection);
    }
    void disconnectFromHost() override
    {
        if (!alive)
            return;
        alive = false;
        setSocketState(UnconnectedState);
        QMetaObject::invokeMethod(
            this, [this] { emit disconnected(); }, Qt::QueuedConnection);
    }
    qint64 bytesAvailable() const override { return m_in.size() + QIODevice::bytesAvailable(); }

    // The server's bytes arrive.
    void deliver(const QByteArray& bytes)
    {
        m_in += bytes;
        emit readyRead();
    }
    // The server drops the connection.
    void drop()
    {
        alive = false;
        setSocketState(UnconnectedState);
        emit errorOccurred(RemoteHostClosedError);
        emit disconnected();
    }

    QByteArray written;
    bool startTlsSent = false;
    bool alive = true; // until either side closes

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_in.size());
        std::memcpy(data, m_in.constData(), size_t(n));
        m_in.remove(0, n);
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override
    {
        const QByteArray bytes(data, qsizetype(size));
        // Nothing but QUIT may follow STARTTLS in plain text.
        check(!startTlsSent || bytes == "QUIT\r\n");
        if (bytes.toUpper().startsWith("STARTTLS")) {
            startTlsSent = true;
            // No handshake can start without a network (the socket refuses
            // to start one unless connected): the client waits for it until
            // its time-out. The script can still answer.
            setSocketState(UnconnectedState);
        }
        written += bytes;
        check(!written.contains(kPassword));
        QMetaObject::invokeMethod(
            this, [this, size] { emit bytesWritten(size); }, Qt::QueuedConnection);
        return size;
    }

private:
    QByteArray m_in;
};

bool printable(const QString& text)
{
    if (text.size() > 400)
        return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    return !text.contains(QString::fromLatin1(kPassword));
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Run
{
    SmtpClient client;
    ScriptTimer* wait = new ScriptTimer;
    ScriptTimer* message = new ScriptTimer;
    QList<QPointer<ScriptSocket>> sockets;
    int handedOver = 0;
    int ended = 0;
    bool refusalPending = false;

    Run()
    {
        client.setTimers(std::unique_ptr<OneShotTimer>(wait), std::unique_ptr<OneShotTimer>(message));
        client.setClock([] { return QDateTime(QDate(2024, 3, 2), QTime(14, 5, 9), Qt::UTC); });
        client.setRandomSource([n = 0](int lo, int hi) mutable { return lo + (n++ % (hi - lo + 1)); });
        client.setSocketFactory([this] {
            auto* socket = new ScriptSocket;
            sockets.append(socket);
            return socket;
        });
        QObject::connect(&client, &SmtpClient::mailSent, [this] {
            refusalPending = false;
            ++ended;
            check(ended <= handedOver);
        });
        QObject::connect(&client, &SmtpClient::failed, [this](const QString& reason) {
            check(!refusalPending);
            check(!reason.isEmpty() && printable(reason));
            ++ended;
            check(ended <= handedOver);
        });
        QObject::connect(&client, &SmtpClient::serverError,
                         [this](int code, const QString& text, const MailMessage&) {
                             check(!refusalPending);
                             check(code >= 200 && code <= 599);
                             check(printable(text));
                             refusalPending = true;
                         });
    }

    void handOver(bool login, int recipients)
    {
        SmtpSettings settings;
        settings.host = QStringLiteral("mail.example");
        settings.replyTimeoutMs = 1000;
        if (login) {
            settings.user = QStringLiteral("organiser");
            settings.password = QString::fromLatin1(kPassword);
        }
        client.setSettings(settings);
        MailMessage m;
        m.from = QStringLiteral("chair@auditions.example");
        for (int i = 0; i < recipients; ++i)
            m.addTo(QStringLiteral("school%1@schools.example").arg(i));
        m.subject = QStringLiteral("Results");
        m.textBody = QStringLiteral("Line one\n.A line with a dot\nLast line");
        client.send(m);
        ++handedOver;
    }

    ScriptSocket* current() const
    {
        return sockets.isEmpty() ? nullptr : sockets.last().data();
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "smtp_client_fuzz";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        qInstallMessageHandler(quiet);
    }

    {
        Run run;
        run.handOver(true, 1);
        Run::settle();
        size_t at = 0;
        while (at < size) {
            const uint8_t op = data[at++];
            const size_t length = 1 + (op >> 3);
            switch (op & 7) {
            case 0:
            case 1:
            case 2:
            case 3: {
                const size_t n = std::min(length, size - at);
                if (ScriptSocket* s = run.current(); s && s->alive)
                    s->deliver(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(n)));
                at += n;
                break;
            }
            case 4:
                run.wait->fire();
                break;
            case 5:
                run.message->fire();
                break;
            case 6:
                if (ScriptSocket* s = run.current(); s && s->alive)
                    s->drop();
                break;
            case 7:
                if (run.handedOver < 4)
                    run.handOver(op & 8, 1 + (op >> 4) % 3);
                break;
            }
            Run::settle();
        }
        // The server says no more: every wait ends in its time-out.
        for (int round = 0; round < 64 && run.client.isBusy(); ++round) {
            Run::settle();
            if (!run.wait->fire())
                run.message->fire();
        }
        Run::settle();
        check(!run.client.isBusy());
        check(run.ended == run.handedOver);
        check(!run.refusalPending);
    }
    Run::settle();
    return 0;
}
