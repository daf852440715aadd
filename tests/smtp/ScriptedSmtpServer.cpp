/*
 * Plays the server's side of SMTP conversations from prepared scripts. Each accepted connection
 * takes the script at its own index, and the same index finds its state, the lines seen and the
 * raw bytes. Incoming bytes are cut into lines, each line is matched against the next step, and
 * that step's reply is queued on timers. A line that does not match closes the connection.
 */
#include "ScriptedSmtpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTimer>

// Holds one RCPT TO step, so a second recipient would meet the DATA step and count as a mismatch.
SmtpScript PlainDelivery()
{
    return {
        {"", {"220 scripted ready\r\n"}},
        {"EHLO", {"250 scripted\r\n"}},
        {"MAIL FROM:", {"250 ok\r\n"}},
        {"RCPT TO:", {"250 ok\r\n"}},
        {"DATA", {"354 go ahead\r\n"}},
        {".", {"250 queued\r\n"}},
        {"QUIT", {"221 bye\r\n"}, ScriptStep::Then::Close},
    };
}

ScriptedSmtpServer::ScriptedSmtpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSmtpServer::onNewConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

// True once the last step is taken; its reply may still be waiting on a timer.
bool ScriptedSmtpServer::finished(int connection) const
{
    return connection < m_connections.size()
        && m_connections[connection].next >= m_connections[connection].script.size();
}

void ScriptedSmtpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        const int index = int(m_connections.size());
        Connection c;
        c.socket = socket;
        c.script = m_scripts.value(index);
        m_connections.append(c);
        m_seen.append(QList<QByteArray>());
        m_bytes.append(QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, index] { onReadyRead(index); });
        // The server speaks first in SMTP, so a script must open with a step that expects nothing.
        if (c.script.isEmpty() || !c.script.first().expect.isEmpty()) {
            socket->close();
            continue;
        }
        m_connections[index].next = 1;
        play(index, c.script.first());
    }
}

void ScriptedSmtpServer::onReadyRead(int index)
{
    Connection& c = m_connections[index];
    const QByteArray came = c.socket->readAll();
    m_bytes[index] += came;
    c.buffer += came;
    qsizetype end;
    // A line cut off by the end of a read stays in the buffer until its CRLF arrives.
    while ((end = c.buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = c.buffer.left(end);
        c.buffer.remove(0, end + 2);
        // Message lines reach only the raw bytes; the lone dot ends the data and is matched as a
        // step.
        if (c.inData && line != ".")
            continue;
        c.inData = false;
        m_seen[index].append(line);
        // Case-blind prefix match: "mail from:<a>" satisfies "MAIL FROM:".
        if (c.next >= c.script.size()
            || !line.toUpper().startsWith(c.script[c.next].expect.toUpper())) {
            if (m_mismatch.isEmpty())
                m_mismatch = line;
            c.socket->close();
            return;
        }
        const ScriptStep step = c.script[c.next++];
        play(index, step);
        if (!c.socket->isOpen())
            return;
    }
}

void ScriptedSmtpServer::play(int index, const ScriptStep& step)
{
    // The timers can outlive the socket, so they hold a guarded pointer.
    QPointer<QTcpSocket> socket = m_connections[index].socket;
    if (!step.pieces.isEmpty() && step.pieces.first().startsWith("354"))
        m_connections[index].inData = true;
    int delay = 0;
    for (const QByteArray& piece : step.pieces) {
        QTimer::singleShot(delay, this, [socket, piece] {
            if (socket && socket->isOpen()) {
                socket->write(piece);
                socket->flush();
            }
        });
        // Two pieces go out at 0 and 30 ms, and the closing action follows at 60.
        delay += 30;
    }
    QTimer::singleShot(delay, this, [this, socket, then = step.then] {
        if (!socket || !socket->isOpen())
            return;
        if (then == ScriptStep::Then::Close)
            socket->disconnectFromHost();
        else if (then == ScriptStep::Then::Endless)
            writeEndless(socket);
    });
}

// A reply line that never ends: more is written whenever the last piece has
// gone out, until the client hangs up (or 64 MiB, so a client that never
// gives up cannot keep the test busy for ever).
void ScriptedSmtpServer::writeEndless(QTcpSocket* socket)
{
    socket->write("250-");
    auto sent = std::make_shared<qint64>(0);
    const QByteArray chunk(4096, 'x');
    // Writing only when nothing is pending keeps the send buffer from growing.
    connect(socket, &QTcpSocket::bytesWritten, this, [socket, sent, chunk](qint64 n) {
        *sent += n;
        if (socket->isOpen() && *sent < 64 * 1024 * 1024 && socket->bytesToWrite() == 0)
            socket->write(chunk);
    });
    socket->write(chunk);
}
