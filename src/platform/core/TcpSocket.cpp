/*
 * Wraps a single QTcpSocket, and a QTcpServer while a port is being listened on, and turns their
 * Qt signals into the events of this class. Connecting and listening both start by discarding what
 * went before, and both hand their socket to adopt, which wires it to the private handlers. Those
 * handlers share the flags for closing, failure and a reported close, which decide whether a Qt
 * signal is passed on, reworded or swallowed.
 */
#include "platform/core/TcpSocket.h"

#include <QTcpServer>
#include <QTcpSocket>

// Values without a case of their own, such as proxy or TLS errors, end up as Other.
int TcpErrorCode(int qtSocketError)
{
    switch (QAbstractSocket::SocketError(qtSocketError)) {
    case QAbstractSocket::RemoteHostClosedError:
        return TcpError::PeerClosed;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
        return TcpError::NoConnection;
    case QAbstractSocket::SocketTimeoutError:
        return TcpError::TimedOut;
    case QAbstractSocket::AddressInUseError:
    case QAbstractSocket::SocketAddressNotAvailableError:
    case QAbstractSocket::SocketAccessError:
        return TcpError::CannotListen;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
    case QAbstractSocket::SocketResourceError:
        return TcpError::NetworkFailure;
    default:
        return TcpError::Other;
    }
}

TcpSocket::TcpSocket(QObject* parent)
    : QObject(parent)
{
}

TcpSocket::~TcpSocket()
{
    dropConnection();
}

// Detaches and discards the Qt objects of the last connection. They are deleted
// later because this may run inside one of their own signals.
void TcpSocket::dropConnection()
{
    if (m_socket) {
        // Has to come before abort, which can emit disconnected at once; with m_closing set, that
        // would raise Closed from inside a plain drop.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    if (m_server) {
        m_server->disconnect(this);
        m_server->close();
        m_server->deleteLater();
    }
    // m_lastError is kept, so the code stays readable after the drop. m_inDataAvailable is kept
    // too, since a DataAvailable handler may be the caller and still be on the stack.
    m_socket = nullptr;
    m_server = nullptr;
    m_closing = false;
    m_closedReported = false;
    m_failed = false;
}

void TcpSocket::adopt(QTcpSocket* socket)
{
    m_socket = socket;
    // An accepted peer starts as a child of its QTcpServer and would be deleted with it.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &TcpSocket::onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &TcpSocket::onBytesWritten);
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { onError(int(e)); });
    connect(socket, &QTcpSocket::disconnected, this, &TcpSocket::onDisconnected);
}

void TcpSocket::Connect()
{
    dropConnection();
    auto* socket = new QTcpSocket(this);
    adopt(socket);
    connect(socket, &QTcpSocket::connected, this, &TcpSocket::Connected);
    socket->connectToHost(Address, Port);
}

bool TcpSocket::Listen(const QHostAddress& acceptFrom)
{
    dropConnection();
    m_acceptFrom = acceptFrom;
    auto* server = new QTcpServer(this);
    const QHostAddress bindTo = Address.isEmpty() ? QHostAddress(QHostAddress::Any)
                                                  : QHostAddress(Address);
    if (!server->listen(bindTo, Port)) {
        // Nothing is connected to this server yet, so it can be deleted directly. The caller
        // learns of the failure from the return value; no Error is raised.
        delete server;
        m_lastError = TcpError::CannotListen;
        return false;
    }
    m_server = server;
    connect(server, &QTcpServer::newConnection, this, [this] {
        while (m_server && m_server->hasPendingConnections()) {
            QTcpSocket* peer = m_server->nextPendingConnection();
            // A listener on every address can see an IPv4 peer in its IPv6-mapped form
            // (::ffff:a.b.c.d); the conversion lets it match the plain IPv4 address.
            const bool welcome = m_acceptFrom.isNull()
                || peer->peerAddress().isEqual(m_acceptFrom,
                                               QHostAddress::ConvertV4MappedToIPv4);
            if (!welcome || m_socket) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            // One peer per listen: stop listening before anything else arrives.
            QTcpServer* server = m_server;
            server->disconnect(this);
            server->close();
            server->deleteLater();
            m_server = nullptr;
            adopt(peer);
            // The handler may close or listen again, so the members are already settled here and
            // are tested afresh afterwards.
            emit Connected();
            // Bytes may already be waiting; their readyRead came before we listened.
            if (m_socket && m_socket->bytesAvailable() > 0)
                onReadyRead();
        }
    });
    return true;
}

// Without a socket the bytes are dropped silently.
void TcpSocket::Write(const QByteArray& bytes)
{
    if (m_socket)
        m_socket->write(bytes);
}

QByteArray TcpSocket::ReadAll()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

qint64 TcpSocket::BytesAvailable() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

void TcpSocket::Poll()
{
    if (m_socket && m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void TcpSocket::Close()
{
    dropConnection();
}

void TcpSocket::CloseWhenSent()
{
    if (!m_socket) {
        return;
    }
    // Set before disconnectFromHost, which can emit disconnected immediately when nothing is left
    // to send; onDisconnected ignores a disconnect that was not asked for.
    m_closing = true;
    // Qt emits no disconnected for a socket that is already unconnected, so Closed is raised by
    // hand.
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        onDisconnected();
        return;
    }
    m_socket->disconnectFromHost();
}

bool TcpSocket::IsConnected() const
{
    return m_socket && !m_failed && m_socket->state() == QAbstractSocket::ConnectedState;
}

QHostAddress TcpSocket::LocalAddress() const
{
    if (m_socket)
        return m_socket->localAddress();
    if (m_server)
        return m_server->serverAddress();
    return {};
}

QHostAddress TcpSocket::RemoteAddress() const
{
    return m_socket ? m_socket->peerAddress() : QHostAddress();
}

void TcpSocket::onReadyRead()
{
    // A handler that polls from inside DataAvailable reads those bytes itself.
    if (m_inDataAvailable)
        return;
    m_inDataAvailable = true;
    // A handler may delete this object, and then the flag must not be touched.
    QPointer<TcpSocket> self(this);
    emit DataAvailable();
    if (self)
        m_inDataAvailable = false;
}

// Qt reports each chunk written; only an empty buffer counts, so several writes may share one
// SendComplete.
void TcpSocket::onBytesWritten()
{
    if (m_socket && m_socket->bytesToWrite() == 0 && !m_closing)
        emit SendComplete();
}

void TcpSocket::onError(int qtError)
{
    const int code = TcpErrorCode(qtError);
    m_lastError = code;
    m_failed = true;
    // The peer closing after we asked to close, with every byte gone out, is the
    // close we asked for, not a failure.
    if (m_closing && code == TcpError::PeerClosed && m_socket && m_socket->bytesToWrite() == 0) {
        onDisconnected();
        return;
    }
    if (m_closedReported)
        return;
    emit Error(code);
}

// A close by the peer alone arrives through onError as 102, so it is ignored here. The flag is set
// before the signal because a Closed handler may call Connect, which resets it for the new
// connection.
void TcpSocket::onDisconnected()
{
    if (!m_closing || m_closedReported)
        return;
    m_closedReported = true;
    emit Closed();
}

TcpSocketFactory DefaultTcpSocketFactory()
{
    return [](QObject* parent) { return new TcpSocket(parent); };
}
