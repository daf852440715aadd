#pragma once

// One TCP connection for the protocol sessions: connect to a host, or listen on a
// port and accept one peer; events Connected, DataAvailable, SendComplete, Error
// (with one of the fixed codes below) and Closed (a close asked for with
// CloseWhenSent has finished). Every Connect or Listen starts from a fresh Qt
// socket, so nothing left over from an earlier connection (a late close, unread
// bytes) can reach the next one.
//
// Nothing here waits: Poll hands over the bytes already received and never runs
// the event loop. Sessions take their sockets from a TcpSocketFactory, so tests
// can substitute a socket of their own.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// The fixed error codes (listed in docs/ARCHITECTURE.md); error texts carry them.
namespace TcpError {
constexpr int PeerClosed = 102;     // the other side closed the connection
constexpr int NoConnection = 103;   // host not found, or the connection was refused
constexpr int TimedOut = 104;       // the connection attempt timed out
constexpr int CannotListen = 105;   // the port cannot be listened on
constexpr int NetworkFailure = 106; // reset, unreachable network, other network faults
constexpr int Other = 107;          // anything else
} // namespace TcpError

// The fixed code of a QAbstractSocket::SocketError value.
int TcpErrorCode(int qtSocketError);

class TcpSocket : public QObject
{
    Q_OBJECT
public:
    explicit TcpSocket(QObject* parent = nullptr);
    ~TcpSocket() override;

    // The host (name or address) Connect goes to, or the address Listen binds
    // (empty: every address), and the port of either.
    QString Address;
    quint16 Port = 0;

    // Opens a new connection to Address:Port; Connected or Error follows.
    virtual void Connect();
    // Listens on Address:Port and accepts the first peer (only one from
    // acceptFrom when that is given; others are turned away), then stops
    // listening; Connected follows. False, with LastErrorCode CannotListen, when
    // the port cannot be listened on.
    virtual bool Listen(const QHostAddress& acceptFrom = QHostAddress());
    virtual void Write(const QByteArray& bytes);
    virtual QByteArray ReadAll();
    virtual qint64 BytesAvailable() const;
    // Raises DataAvailable at once when received bytes are waiting.
    virtual void Poll();
    // Drops the connection (or the listener) at once; no further events.
    virtual void Close();
    // Closes once every written byte has gone out; Closed follows (or Error
    // when the peer breaks the connection first).
    virtual void CloseWhenSent();
    virtual bool IsConnected() const;
    virtual QHostAddress LocalAddress() const;
    virtual QHostAddress RemoteAddress() const;

    int LastErrorCode() const { return m_lastError; }

signals:
    void Connected();
    void DataAvailable();
    void SendComplete();
    void Error(int code);
    void Closed();

protected:
    void setLastErrorCode(int code) { m_lastError = code; }

private:
    void dropConnection();
    void adopt(QTcpSocket* socket);
    void onReadyRead();
    void onBytesWritten();
    void onError(int qtError);
    void onDisconnected();

    QPointer<QTcpSocket> m_socket;
    QPointer<QTcpServer> m_server;
    QHostAddress m_acceptFrom;
    int m_lastError = 0;
    bool m_closing = false;
    bool m_failed = false; // the connection broke: no longer connected, whatever Qt says yet
    bool m_closedReported = false;
    bool m_inDataAvailable = false;
};

// Makes the socket a session uses; the default makes a TcpSocket.
using TcpSocketFactory = std::function<TcpSocket*(QObject* parent)>;
TcpSocketFactory DefaultTcpSocketFactory();
