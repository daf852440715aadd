/*
 * Sends queued mails one at a time over SMTP, as a state machine driven by the event loop. send()
 * composes and queues a message, and pump() opens a connection for the head of the queue or reuses
 * the one that is ready. Each complete reply goes from onReadyRead() to onReply(), which acts on
 * m_state and sends the next command. m_underWay marks a head message whose outcome is still owed,
 * m_refused one whose refusal is told but whose mailSent is not. State and queue are settled
 * before a signal goes out, because its handler may call send().
 */
#include "platform/core/SmtpClient.h"

#include "platform/core/Clock.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// The message after DATA: a line that begins with "." gets another one, so
// that no line of the message can end it early; then the end mark.
QByteArray dotStuffed(const QByteArray& mail)
{
    // The text "a\r\n.b" comes out as "a\r\n..b\r\n.\r\n". The reserve leaves room for some
    // doubled dots and for the five closing bytes.
    QByteArray out;
    out.reserve(mail.size() + mail.size() / 64 + 8);
    bool lineStart = true;
    for (char c : mail) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out + ".\r\n";
}

// "[192.0.2.7]" or "[IPv6:...]": our own address as EHLO wants it when the
// machine has no name the server could look up.
QByteArray addressLiteral(const QHostAddress& address)
{
    // An IPv4 address mapped into IPv6, as a dual-stack socket may report it, converts too and is
    // written in the plain IPv4 form.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return '[' + QHostAddress(v4).toString().toLatin1() + ']';
    if (address.isNull())
        return "[127.0.0.1]";
    return "[IPv6:" + address.toString().toLatin1() + ']';
}

bool isPositive(int code) { return code >= 200 && code < 300; }

int messageTimeoutMs(const SmtpSettings& settings)
{
    // Multiplied in 64 bits and then capped, because the product may not fit the int that the
    // timer takes. A reply time-out of zero or less counts as 1 ms.
    const qint64 ms = qint64(std::max(settings.replyTimeoutMs, 1)) * SmtpClient::kMessageTimeoutFactor;
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

} // namespace

SmtpClient::SmtpClient(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<MailMessage>();
    m_clock = [] { return Now(); };
    m_random = [](int lo, int hi) { return RandomInt(lo, hi); };
    m_socketFactory = [] { return new QSslSocket; };
    setTimers(NewOneShotTimer(), NewOneShotTimer());
}

// Replacing a timer destroys the old one with any wait it was running, so this belongs before
// sending starts.
void SmtpClient::setTimers(std::unique_ptr<OneShotTimer> wait, std::unique_ptr<OneShotTimer> message)
{
    m_timer = std::move(wait);
    m_messageTimer = std::move(message);
    m_timer->Timeout = [this] { onTimeout(); };
    m_messageTimer->Timeout = [this] { onMessageTimeout(); };
}

SmtpClient::~SmtpClient()
{
    // Messages still queued get no outcome signal.
    dropSocket();
}

void SmtpClient::send(const MailMessage& message)
{
    // The settings of this moment are queued with the message, so messages for different servers
    // can wait in one queue. Composing here gives the mail the time of the hand-over, not of the
    // sending.
    m_queue.append({message, m_settings, ComposeMail(message, m_clock(), m_random)});
    // In any other state the next pump comes by itself: every path that reaches Ready or Idle
    // schedules one.
    if (m_state == State::Idle)
        schedulePump();
}

bool SmtpClient::isBusy() const
{
    // Still busy with an empty queue while the connection is being closed.
    return !m_queue.isEmpty() || m_state != State::Idle;
}

// Every step that may start the next message goes through here, from the event
// loop: a signal handler that hands over a message never finds the client half
// way through a step, and no outcome comes before send() returns.
void SmtpClient::schedulePump()
{
    // Several requests before the event loop runs make one pump: two send() calls in a row start
    // only the first message.
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QTimer::singleShot(0, this, &SmtpClient::pump);
}

void SmtpClient::pump()
{
    m_pumpScheduled = false;
    // A pump can come due in the middle of a step, for instance when refuse() has just sent QUIT.
    // It does nothing then; onDisconnected() schedules another once the client is Idle.
    if (m_state != State::Idle && m_state != State::Ready)
        return;
    // One bad message is dropped a round; the next round is already scheduled.
    if (dropInvalidHead())
        return;
    if (m_state == State::Idle) {
        if (!m_queue.isEmpty())
            connectForHead();
        return;
    }
    // Ready: go on with the next message on this connection when it was made
    // with the same settings; otherwise say goodbye (and reconnect after).
    if (m_queue.isEmpty() || !(m_queue.first().settings == m_connection))
        quit();
    else
        startTransaction();
}

// A message that cannot be sent as it stands fails before any server sees it.
bool SmtpClient::dropInvalidHead()
{
    if (m_queue.isEmpty())
        return false;
    const MailMessage& head = m_queue.first().message;
    QString reason;
    if (const auto bad = head.firstInvalidAddress())
        reason = QStringLiteral("invalid address ") + *bad;
    else if (head.to.isEmpty() && head.cc.isEmpty())
        reason = QStringLiteral("no recipient");
    else
        return false;
    // head refers into the queue and is not valid after this; reason holds its own text.
    m_queue.removeFirst();
    m_underWay = false;
    schedulePump();
    emit failed(reason);
    return true;
}

void SmtpClient::connectForHead()
{
    const Queued& head = m_queue.first();
    // Set before the host is checked, as fail() removes and reports the head message only when
    // this is set.
    m_underWay = true;
    if (head.settings.host.trimmed().isEmpty()) {
        fail(QStringLiteral("no server set"));
        return;
    }
    // Kept for the life of the connection: pump() compares the next message's settings with it to
    // decide on reuse. What the last connection learned is cleared with it.
    m_connection = head.settings;
    m_encrypted = false;
    m_offersStartTls = false;
    m_authMechanisms.clear();
    m_sslErrorText.clear();
    m_buffer.clear();
    m_replyBytes = 0;

    m_socket = m_socketFactory();
    // The server speaks first, so nothing is sent until its greeting arrives.
    connect(m_socket, &QAbstractSocket::connected, this, [this] {
        m_state = State::Greeting;
        restartTimer(m_connection.replyTimeoutMs);
    });
    connect(m_socket, &QIODevice::readyRead, this, &SmtpClient::onReadyRead);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &SmtpClient::onSocketError);
    connect(m_socket, &QAbstractSocket::disconnected, this, &SmtpClient::onDisconnected);
    // After the handshake the session begins anew with a second EHLO; m_encrypted keeps its reply
    // from leading to another STARTTLS.
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        m_encrypted = true;
        sendHello();
    });
    // The errors are noted, not ignored, so Qt ends the handshake itself and onSocketError() shows
    // the first one as the reason.
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        if (!errors.isEmpty() && m_sslErrorText.isEmpty())
            m_sslErrorText = errors.first().errorString();
    });
    // Writing a long message counts as progress: only a stall runs into the time-out.
    connect(m_socket, &QIODevice::bytesWritten, this, [this] {
        if (m_state == State::Body)
            restartTimer(m_connection.replyTimeoutMs);
    });

    m_state = State::Connecting;
    restartTimer(m_connection.connectTimeoutMs);
    m_socket->connectToHost(m_connection.host.trimmed(), m_connection.port);
}

void SmtpClient::startTransaction()
{
    const MailMessage& message = m_queue.first().message;
    m_underWay = true;
    // dropInvalidHead() has made sure that this list is not empty, so at least one RCPT TO goes
    // out before DATA.
    m_recipients = message.to + message.cc;
    m_nextRecipient = 0;
    m_state = State::MailFrom;
    command("MAIL FROM:<" + message.from.toUtf8() + '>');
}

void SmtpClient::command(const QByteArray& line)
{
    // Bytes that came before the command cannot be its answer. Clearing them also ends the loop in
    // onReadyRead(), so there is one command and one reply at a time.
    m_buffer.clear();
    m_replyBytes = 0;
    m_socket->write(line + "\r\n");
    restartTimer(m_connection.replyTimeoutMs);
}

void SmtpClient::sendHello()
{
    m_state = State::Ehlo;
    command("EHLO " + addressLiteral(m_socket->localAddress()));
}

// Chooses the login once the hello is done. PLAIN goes before LOGIN, as it needs a single
// exchange. Without a user name, or with no method offered, the client is Ready at once.
void SmtpClient::afterHello()
{
    if (!m_connection.user.isEmpty() && !m_authMechanisms.isEmpty()) {
        const QByteArray user = m_connection.user.toUtf8();
        const QByteArray password = m_connection.password.toUtf8();
        if (m_authMechanisms.contains(QStringLiteral("PLAIN"))) {
            m_state = State::AuthPlain;
            // The part before the first zero byte, left empty, would name another user to act for.
            command("AUTH PLAIN " + ('\0' + user + '\0' + password).toBase64());
            return;
        }
        if (m_authMechanisms.contains(QStringLiteral("LOGIN"))) {
            m_state = State::AuthLoginUser;
            command("AUTH LOGIN");
            return;
        }
        fail(QStringLiteral("the server offers no login method this program knows"));
        return;
    }
    // A server that offers no login takes mail without one; if it wants one
    // after all, its refusal says so.
    m_state = State::Ready;
    schedulePump();
}

// No message is under way from here on, so an error, a time-out or a close in this state ends the
// session quietly and not as a failure.
void SmtpClient::quit()
{
    m_state = State::Quit;
    command("QUIT");
}

void SmtpClient::onReadyRead()
{
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    // Handling a line may drop the socket; the loop goes on only while the same connection stands.
    QPointer<QSslSocket> socket(m_socket);
    while (socket == m_socket && m_socket) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0) {
            // The unfinished line counts too, so one that never ends cannot grow the buffer
            // without limit.
            if (m_replyBytes + m_buffer.size() > kMaxReplyBytes)
                fail(QStringLiteral("the server's reply is too long"));
            return;
        }
        QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Adds up over all lines of one reply, with two bytes for each line end, even where the
        // server sent a bare "\n".
        m_replyBytes += line.size() + 2;
        if (m_replyBytes > kMaxReplyBytes) {
            fail(QStringLiteral("the server's reply is too long"));
            return;
        }
        // Codes 200 to 599 pass, followed by nothing, a space or a hyphen: "250" and "250-SIZE"
        // are taken, "2500" and "199 x" are not.
        const bool digits = line.size() >= 3 && line[0] >= '2' && line[0] <= '5' && line[1] >= '0'
                         && line[1] <= '9' && line[2] >= '0' && line[2] <= '9';
        if (!digits || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
            fail(QStringLiteral("the server's reply is not understood: ") + ShownServerText(line, 80));
            return;
        }
        // True from the second line on, as the first names the server and offers nothing. After
        // "250-host" the count is 10, not above 8 + 2; after "250-STARTTLS" it is 24, above 12 +
        // 2.
        if (m_state == State::Ehlo && m_replyBytes > line.size() + 2) {
            // An extension line of the EHLO reply: keyword, then parameters.
            const QList<QByteArray> words = line.mid(4).toUpper().split(' ');
            if (words.first() == "STARTTLS")
                m_offersStartTls = true;
            if (words.first() == "AUTH" || words.first().startsWith("AUTH=")) {
                // Reads both "AUTH PLAIN LOGIN" and the older "AUTH=LOGIN". Cutting five
                // characters off the first word leaves nothing of "AUTH" and "LOGIN" of
                // "AUTH=LOGIN".
                for (qsizetype i = 0; i < words.size(); ++i) {
                    const QByteArray mechanism = i == 0 ? words[i].mid(5) : words[i];
                    if (!mechanism.isEmpty())
                        m_authMechanisms.append(QString::fromLatin1(mechanism));
                }
            }
        }
        if (line.size() > 3 && line[3] == '-')
            continue;
        m_replyBytes = 0;
        onReply(line.left(3).toInt(), line);
    }
}

// Takes the session one step on. The meaning of a code depends on m_state, which names the command
// last sent, so the state must be set before each command goes out.
void SmtpClient::onReply(int code, const QByteArray& lastLine)
{
    m_timer->stop();
    // The limit for the whole message runs on from DATA until the server has answered the body.
    if (m_state != State::Data && m_state != State::Body)
        m_messageTimer->stop();
    switch (m_state) {
    case State::Greeting:
        if (code == 220)
            sendHello();
        else
            refuse(code, lastLine, true);
        return;
    case State::Ehlo:
        if (isPositive(code)) {
            // Encryption comes before the login: where STARTTLS is offered, afterHello() waits for
            // the EHLO that follows the handshake.
            if (m_offersStartTls && !m_encrypted) {
                m_state = State::StartTls;
                command("STARTTLS");
            } else {
                afterHello();
            }
        } else if (code >= 500) {
            // The server does not know EHLO. HELO announces no extensions, so the offers are
            // cleared and afterHello() goes straight to Ready.
            m_offersStartTls = false;
            m_authMechanisms.clear();
            m_state = State::Helo;
            command("HELO " + addressLiteral(m_socket->localAddress()));
        } else {
            refuse(code, lastLine, true);
        }
        return;
    case State::Helo:
        if (isPositive(code))
            afterHello();
        else
            refuse(code, lastLine, true);
        return;
    case State::StartTls: {
        if (code != 220) {
            refuse(code, lastLine, true);
            return;
        }
        if (!QSslSocket::supportsSsl()) {
            fail(QStringLiteral("TLS is not available on this computer"));
            return;
        }
        // Anything the server sent after its go-ahead came before the
        // handshake and must not count as said under encryption.
        m_buffer.clear();
        // Offers made before the handshake do not count; the next EHLO reply fills them in again.
        m_offersStartTls = false;
        m_authMechanisms.clear();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Added to the system's own certificates, not put in their place.
        tls.addCaCertificates(m_connection.extraCaCertificates);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket->setSslConfiguration(tls);
        // The connection was opened unencrypted, so the name that the certificate must match is
        // given here.
        m_socket->setPeerVerifyName(m_connection.host.trimmed());
        m_state = State::Handshake;
        restartTimer(m_connection.replyTimeoutMs);
        m_socket->startClientEncryption();
        return;
    }
    case State::AuthPlain:
        if (code == 235) {
            m_state = State::Ready;
            schedulePump();
        } else if (code == 334) {
            // The server wants the credentials as a separate line.
            m_state = State::AuthDone;
            command(('\0' + m_connection.user.toUtf8() + '\0' + m_connection.password.toUtf8()).toBase64());
        } else {
            refuse(code, lastLine, true);
        }
        return;
    case State::AuthLoginUser:
    case State::AuthLoginPassword:
        // The prompt's text is not read: the first 334 is answered with the user name, the second
        // with the password.
        if (code != 334) {
            refuse(code, lastLine, true);
        } else if (m_state == State::AuthLoginUser) {
            m_state = State::AuthLoginPassword;
            command(m_connection.user.toUtf8().toBase64());
        } else {
            m_state = State::AuthDone;
            command(m_connection.password.toUtf8().toBase64());
        }
        return;
    case State::AuthDone:
        if (code == 235) {
            m_state = State::Ready;
            schedulePump();
        } else {
            refuse(code, lastLine, true);
        }
        return;
    case State::MailFrom:
    case State::RcptTo:
        // With two recipients the index goes 0, 1, 2: the reply to MAIL FROM sends the first RCPT
        // TO, the next reply the second, and the one after that DATA. One refused recipient
        // refuses the whole message.
        if (!isPositive(code)) {
            refuse(code, lastLine, false);
        } else if (m_nextRecipient < m_recipients.size()) {
            m_state = State::RcptTo;
            command("RCPT TO:<" + m_recipients[m_nextRecipient++].toUtf8() + '>');
        } else {
            m_state = State::Data;
            command("DATA");
            // A server may read the message as slowly as it likes without
            // ever stalling; this bounds the whole of it.
            m_messageTimer->start(messageTimeoutMs(m_connection));
        }
        return;
    case State::Data:
        if (code != 354) {
            refuse(code, lastLine, false);
            return;
        }
        m_state = State::Body;
        m_buffer.clear();
        // Not sent through command(), as the text brings its own end mark. bytesWritten restarts
        // the wait while it drains.
        m_socket->write(dotStuffed(m_queue.first().mail));
        restartTimer(m_connection.replyTimeoutMs);
        return;
    case State::Body:
        if (!isPositive(code)) {
            refuse(code, lastLine, false);
            return;
        }
        m_messageTimer->stop();
        // By the time the signal goes out the message is off the queue and the next step is
        // scheduled.
        m_queue.removeFirst();
        m_underWay = false;
        m_state = State::Ready;
        schedulePump();
        emit mailSent();
        return;
    case State::Rset: {
        // serverError went out when the message was refused; only the closing mailSent is left. If
        // the server will not reset, the connection is dropped and the next message opens a new
        // one.
        m_refused = false;
        if (isPositive(code)) {
            m_state = State::Ready;
        } else {
            dropSocket();
            m_state = State::Idle;
        }
        schedulePump();
        emit mailSent();
        return;
    }
    case State::Quit:
        m_socket->disconnectFromHost();
        restartTimer(m_connection.replyTimeoutMs);
        return;
    case State::Idle:
    case State::Connecting:
    case State::Handshake:
    case State::Ready:
        // Nothing was asked. A server that announces its closing is let go.
        if (code == 421) {
            dropSocket();
            m_state = State::Idle;
            schedulePump();
        }
        return;
    }
}

// The server said no to the message at hand. Within a transaction the
// transaction is reset and the connection kept; a refusal of the session
// itself (greeting, hello, TLS, login) ends the connection, and so does 421,
// with which the server announces that it is closing.
void SmtpClient::refuse(int code, const QByteArray& lastLine, bool endSession)
{
    // Taken out whole, because serverError hands the message back after the queue has moved on.
    const MailMessage message = m_queue.takeFirst().message;
    m_underWay = false;
    m_messageTimer->stop();
    const QString text = ShownServerText(lastLine);
    // A handler of serverError may delete this client; mailSent is then left out.
    QPointer<SmtpClient> alive(this);
    if (code == 421) {
        dropSocket();
        m_state = State::Idle;
    } else if (endSession) {
        quit();
    } else {
        // mailSent is still owed. It follows the answer to RSET, or comes from fail() when the
        // connection breaks first.
        m_refused = true;
        m_state = State::Rset;
        command("RSET");
        emit serverError(code, text, message);
        return;
    }
    schedulePump();
    emit serverError(code, text, message);
    if (alive)
        emit mailSent();
}

void SmtpClient::onSocketError(QAbstractSocket::SocketError error)
{
    if (!m_socket)
        return;
    // Many servers close right after QUIT, which Qt reports as an error; here it is the expected
    // end.
    if (m_state == State::Quit) {
        onDisconnected();
        return;
    }
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        fail(QStringLiteral("unknown host ") + ShownServerText(m_connection.host.trimmed().toUtf8(), 100));
        break;
    case QAbstractSocket::ConnectionRefusedError:
        fail(QStringLiteral("connection refused"));
        break;
    case QAbstractSocket::RemoteHostClosedError:
        fail(m_state == State::Handshake ? QStringLiteral("TLS handshake failed: connection closed")
                                         : QStringLiteral("connection lost"));
        break;
    default: {
        // Read before fail() drops the socket. A noted certificate error says more than the
        // socket's general text, so it goes first.
        const QString detail = ShownServerText(
            (m_sslErrorText.isEmpty() ? m_socket->errorString() : m_sslErrorText).toUtf8(), 120);
        if (m_state == State::Handshake || error == QAbstractSocket::SslHandshakeFailedError)
            fail(QStringLiteral("TLS handshake failed: ") + detail);
        else
            fail(QStringLiteral("network error: ") + detail);
        break;
    }
    }
}

// A close after QUIT leads to Idle, where the pump reconnects if messages wait. Any other close is
// a lost connection. When an error was reported first, fail() has already cut the signals, so the
// loss is not reported twice.
void SmtpClient::onDisconnected()
{
    if (!m_socket)
        return;
    if (m_state == State::Quit) {
        dropSocket();
        m_state = State::Idle;
        schedulePump();
        return;
    }
    fail(m_state == State::Handshake ? QStringLiteral("TLS handshake failed: connection closed")
                                     : QStringLiteral("connection lost"));
}

void SmtpClient::onTimeout()
{
    // A server that does not answer QUIT or close in time is let go without a failure.
    if (m_state == State::Quit) {
        onDisconnected();
        return;
    }
    if (m_state == State::Connecting)
        fail(QStringLiteral("time-out connecting to ") + ShownServerText(m_connection.host.trimmed().toUtf8(), 100));
    else if (m_state == State::Handshake)
        fail(QStringLiteral("TLS handshake failed: time-out"));
    else
        fail(QStringLiteral("time-out waiting for the server"));
}

void SmtpClient::onMessageTimeout()
{
    if (m_state != State::Data && m_state != State::Body)
        return;
    // Given in seconds with up to four digits: 1500 ms shows as 1.5.
    const double seconds = messageTimeoutMs(m_connection) / 1000.0;
    fail(QStringLiteral("time-out: the server took more than %1 seconds to take the message")
             .arg(QString::number(seconds, 'g', 4)));
}

// The connection is gone or given up. The message under way fails; one that
// the server had already refused keeps its refusal and ends with mailSent.
void SmtpClient::fail(const QString& reason)
{
    // The signal comes last, when the client is Idle and can take new messages. With neither flag
    // set, as when an idle connection is lost between messages, nothing is reported.
    dropSocket();
    m_state = State::Idle;
    schedulePump();
    if (m_refused) {
        m_refused = false;
        emit mailSent();
    } else if (m_underWay) {
        m_queue.removeFirst();
        m_underWay = false;
        emit failed(reason);
    }
}

void SmtpClient::dropSocket()
{
    m_timer->stop();
    m_messageTimer->stop();
    if (!m_socket)
        return;
    QSslSocket* socket = m_socket;
    // Cleared and disconnected before abort(), whose signals would otherwise come back into this
    // client. Deletion is put off because this often runs inside one of the socket's own signals.
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SmtpClient::restartTimer(int ms)
{
    // Zero or less becomes 1 ms, so a wait is never without an end.
    m_timer->start(std::max(ms, 1));
}
