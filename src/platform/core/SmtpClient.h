#pragma once

// A mail client for one organiser's server: it takes messages into a queue and
// delivers them one after another over SMTP, as a state machine on the event
// loop. Nothing in it blocks or opens a window; every outcome arrives as a
// signal, and every wait for the server is bounded by a time-out.
//
// Each message ends in exactly one of three ways:
//   sent     - mailSent();
//   refused  - serverError(code, reply, message), then mailSent() once the
//              server has dropped the transaction (or the connection ended);
//   failed   - failed(reason): no connection, unknown host, lost connection,
//              time-out, TLS failure, an address that is not plain, ...
// A failed message is dropped, never tried again. When the queue is empty the
// client says goodbye (QUIT); that closing connection raises nothing. A message
// handed over meanwhile, even from a mailSent() handler, is still sent (on the
// same connection when it is still open, else on a new one).
//
// The conversation: EHLO (HELO when EHLO is refused); STARTTLS when the server
// offers it, then EHLO again - a failed handshake fails the message, the client
// never goes on in plain text; AUTH PLAIN or LOGIN when a user is set and the
// server offers a login; MAIL, RCPT per recipient, DATA; RSET after a refusal.
// The password goes nowhere but into the login command.

#include "platform/core/MailMessage.h"
#include "platform/core/OneShotTimer.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslSocket>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct SmtpSettings {
    QString host;
    quint16 port = 25;
    QString user;      // empty: no login
    QString password;
    QList<QSslCertificate> extraCaCertificates; // trusted besides the system's
    int connectTimeoutMs = 30000;
    // For each reply, and for progress while the message is written. Once DATA
    // has gone out, the whole message must also be taken within
    // kMessageTimeoutFactor times this, however steadily the server reads.
    int replyTimeoutMs = 60000;

    bool operator==(const SmtpSettings&) const = default;
};

class SmtpClient : public QObject {
    Q_OBJECT
public:
    // Longest reply (all its lines) the client reads before it gives up.
    static constexpr int kMaxReplyBytes = 16 * 1024;
    static constexpr int kMessageTimeoutFactor = 10;

    using SocketFactory = std::function<QSslSocket*()>;

    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    // The settings a message takes when it is handed over; changing them later
    // does not touch messages already queued.
    void setSettings(const SmtpSettings& settings) { m_settings = settings; }
    const SmtpSettings& settings() const { return m_settings; }

    // The Date header's clock (Now() unless set) and the random source of the
    // Message-ID and part boundaries (RandomInt unless set).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setRandomSource(std::function<int(int, int)> random) { m_random = std::move(random); }

    // Where new connections come from (a plain QSslSocket unless set).
    void setSocketFactory(SocketFactory factory) { m_socketFactory = std::move(factory); }

    // The two time-outs: each wait for the server (connect, reply, progress of
    // the message) and the whole message after DATA. Precise program timers
    // unless set; to be set while the client is idle.
    void setTimers(std::unique_ptr<OneShotTimer> wait, std::unique_ptr<OneShotTimer> message);

    // Queues the message with the current settings and starts on it when the
    // client is idle. The message is composed here: its Date is the time of
    // hand-over, and its Message-ID and boundaries draw on the random source
    // in the order messages are handed over. Returns at once; the outcome
    // comes as a signal, never before send() has returned.
    void send(const MailMessage& message);

    // A message queued or under way, or a connection still closing.
    bool isBusy() const;

signals:
    void mailSent();
    // `text` is the server's final reply line, beginning with its code, with
    // control characters removed and cut to about 300 characters.
    void serverError(int code, const QString& text, const MailMessage& message);
    // `reason` is a short text such as "connection refused" or "invalid address x".
    void failed(const QString& reason);

private:
    enum class State {
        Idle, Connecting, Greeting, Ehlo, Helo, StartTls, Handshake,
        AuthPlain, AuthLoginUser, AuthLoginPassword, AuthDone,
        Ready, MailFrom, RcptTo, Data, Body, Rset, Quit,
    };
    struct Queued {
        MailMessage message;
        SmtpSettings settings;
        QByteArray mail; // composed when handed over
    };

    void schedulePump();
    void pump();
    bool dropInvalidHead();
    void connectForHead();
    void startTransaction();
    void command(const QByteArray& line);
    void sendHello();
    void afterHello();
    void quit();

    void onReadyRead();
    void onReply(int code, const QByteArray& lastLine);
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onTimeout();
    void onMessageTimeout();

    void refuse(int code, const QByteArray& lastLine, bool endSession);
    void fail(const QString& reason);
    void dropSocket();
    void restartTimer(int ms);

    SmtpSettings m_settings;
    std::function<QDateTime()> m_clock;
    std::function<int(int, int)> m_random;
    SocketFactory m_socketFactory;

    QList<Queued> m_queue;      // the head is the message under way, if any
    bool m_underWay = false;    // the head has been started on
    bool m_refused = false;     // the head was refused; mailSent waits for RSET
    bool m_pumpScheduled = false;

    State m_state = State::Idle;
    QSslSocket* m_socket = nullptr;
    SmtpSettings m_connection;  // the settings the open connection was made with
    bool m_encrypted = false;
    bool m_offersStartTls = false;
    QStringList m_authMechanisms;
    QString m_sslErrorText;
    QByteArray m_buffer;
    qsizetype m_replyBytes = 0;
    QStringList m_recipients;
    qsizetype m_nextRecipient = 0;
    std::unique_ptr<OneShotTimer> m_timer;        // each wait for the server
    std::unique_ptr<OneShotTimer> m_messageTimer; // the whole message after DATA
};
