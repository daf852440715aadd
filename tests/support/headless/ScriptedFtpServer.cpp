/*
 * Plays a script of steps against one control client. The building calls append steps and actions;
 * received bytes are cut into lines, and a line that matches the next step starts it. An action
 * that has to wait returns to the event loop with its place kept in m_running and m_action, and a
 * timer or socket signal calls runActions again. Commands that arrive meanwhile queue in m_waiting
 * until the step ends. A greeting must be in the script before the client connects, as it is
 * looked for only then.
 */
#include "support/headless/ScriptedFtpServer.h"

#include <QTimer>

#include <memory>

ScriptedFtpServer::ScriptedFtpServer(const QHostAddress& bindTo)
{
    // Port 0 lets the system pick a free port. The data listener stays on the loopback address
    // whatever bindTo is, because pasvReply names 127.0.0.1.
    m_control.listen(bindTo, 0);
    m_data.listen(QHostAddress(QHostAddress::LocalHost), 0);
    connect(&m_control, &QTcpServer::newConnection, this, &ScriptedFtpServer::onControlConnection);
    connect(&m_data, &QTcpServer::newConnection, this, &ScriptedFtpServer::onDataConnection);
}

// The port travels as two decimal bytes, high one first: 50000 becomes 195,80, since 195 * 256 +
// 80 = 50000.
QByteArray ScriptedFtpServer::pasvReply() const
{
    return QStringLiteral("227 Entering Passive Mode (127,0,0,1,%1,%2)\r\n")
        .arg(dataPort() / 256)
        .arg(dataPort() % 256)
        .toLatin1();
}

ScriptedFtpServer& ScriptedFtpServer::greet(const QByteArray& reply)
{
    m_steps.push_back(Step{QByteArray(), {}});
    return add(Action{Action::Reply, reply});
}

ScriptedFtpServer& ScriptedFtpServer::expect(const QByteArray& command)
{
    m_steps.push_back(Step{command, {}});
    return *this;
}

ScriptedFtpServer& ScriptedFtpServer::add(Action action)
{
    // An action given before any step gets a step with an empty command, so it runs on connection
    // just as after greet.
    if (m_steps.empty())
        m_steps.push_back(Step{QByteArray(), {}});
    m_steps.back().actions.push_back(std::move(action));
    return *this;
}

ScriptedFtpServer& ScriptedFtpServer::reply(const QByteArray& bytes)
{
    return add(Action{Action::Reply, bytes});
}

ScriptedFtpServer& ScriptedFtpServer::pause(int milliseconds)
{
    return add(Action{Action::Pause, {}, milliseconds});
}

ScriptedFtpServer& ScriptedFtpServer::sendData(const QByteArray& bytes)
{
    return add(Action{Action::SendData, bytes});
}

ScriptedFtpServer& ScriptedFtpServer::closeData()
{
    return add(Action{Action::CloseData, {}});
}

ScriptedFtpServer& ScriptedFtpServer::closeControl()
{
    return add(Action{Action::CloseControl, {}});
}

ScriptedFtpServer& ScriptedFtpServer::connectToPort()
{
    return add(Action{Action::ConnectToPort, {}});
}

ScriptedFtpServer& ScriptedFtpServer::awaitDataEnd()
{
    return add(Action{Action::AwaitDataEnd, {}});
}

// m_nextStep moves on when a step starts, not when it ends, so m_busy is needed to tell that the
// last step is still running.
bool ScriptedFtpServer::finished() const
{
    return m_nextStep >= m_steps.size() && !m_busy;
}

void ScriptedFtpServer::fail(const QString& why)
{
    if (m_failure.isEmpty())
        m_failure = why;
}

void ScriptedFtpServer::onControlConnection()
{
    while (m_control.hasPendingConnections()) {
        QTcpSocket* socket = m_control.nextPendingConnection();
        // Nothing here deletes the first socket, so a new connection is refused even after the
        // first one has closed.
        if (m_client) {
            fail(QStringLiteral("a second control connection"));
            socket->abort();
            continue;
        }
        m_client = socket;
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedFtpServer::onControlBytes);
        // Only an empty command in front marks a greeting; without it the server stays silent
        // until the first command. m_nextStep is set first because the end of the step may already
        // look for the next one.
        if (!m_steps.empty() && m_steps.front().command.isEmpty()) {
            m_nextStep = 1;
            startStep(0);
        }
    }
}

void ScriptedFtpServer::onControlBytes()
{
    const QByteArray bytes = m_client->readAll();
    m_received += bytes;
    m_lineBuffer += bytes;
    // A read may hold several commands or part of one. Whatever follows the last CR LF stays in
    // the buffer for the next read.
    for (qsizetype end = m_lineBuffer.indexOf("\r\n"); end >= 0; end = m_lineBuffer.indexOf("\r\n")) {
        const QByteArray line = m_lineBuffer.left(end);
        m_lineBuffer.remove(0, end + 2);
        m_commands.append(line);
        // Checked anew for each line, since the line before may have started a step that now
        // waits.
        if (m_busy)
            m_waiting.push_back(line);
        else
            takeCommand(line);
    }
}

void ScriptedFtpServer::takeCommand(const QByteArray& line)
{
    // The script names only the beginning, so "USER" accepts "user anna". A command that does not
    // match leaves m_nextStep alone, and the same step can still be met by a later command.
    if (m_nextStep >= m_steps.size()
        || !line.toUpper().startsWith(m_steps[m_nextStep].command.toUpper())) {
        fail(QStringLiteral("unexpected command: ") + QString::fromLatin1(line));
        if (m_client)
            m_client->write("500 Unexpected command.\r\n");
        return;
    }
    // Kept before the step starts, because a connectToPort in this very step reads it.
    if (line.toUpper().startsWith("PORT "))
        m_lastPort = line.mid(5);
    // The increment takes effect before the call, which matters because runActions may come back
    // here with a queued command before it returns.
    startStep(m_nextStep++);
}

void ScriptedFtpServer::onDataConnection()
{
    while (m_data.hasPendingConnections()) {
        QTcpSocket* socket = m_data.nextPendingConnection();
        ++m_dataConnectionCount;
        m_dataSockets.push_back(socket);
        watchData(socket);
    }
    // The flag is cleared before the call because runActions may have to set it again. The action
    // that waited is tried again from its start.
    if (m_waitingForData) {
        m_waitingForData = false;
        runActions();
    }
}

// Collects what the client sends on a data connection, and goes on with a step
// that waits for the client to close it.
void ScriptedFtpServer::watchData(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_dataReceived += socket->readAll(); });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        if (m_waitingForData) {
            m_waitingForData = false;
            runActions();
        }
    });
}

// Drops entries whose socket has been deleted and returns the oldest one left, or null. That
// socket may already be closed by the client, which is what AwaitDataEnd looks for.
QTcpSocket* ScriptedFtpServer::openData()
{
    while (!m_dataSockets.empty() && !m_dataSockets.front())
        m_dataSockets.pop_front();
    return m_dataSockets.empty() ? nullptr : m_dataSockets.front().data();
}

void ScriptedFtpServer::startStep(std::size_t index)
{
    m_running = index;
    m_action = 0;
    m_busy = true;
    runActions();
}

void ScriptedFtpServer::runActions()
{
    const std::vector<Action>& actions = m_steps[m_running].actions;
    while (m_action < actions.size()) {
        const Action& action = actions[m_action];
        switch (action.kind) {
        case Action::Reply:
            if (m_client)
                m_client->write(action.bytes);
            break;
        case Action::Pause:
            // Moved on before returning, so that the timer resumes with the next action instead of
            // pausing again.
            ++m_action;
            QTimer::singleShot(action.milliseconds, this, &ScriptedFtpServer::runActions);
            return;
        case Action::SendData:
        case Action::CloseData: {
            QTcpSocket* socket = openData();
            if (!socket) {
                // m_action stays where it is, so this same action runs again once a data
                // connection arrives.
                m_waitingForData = true;
                return;
            }
            if (action.kind == Action::SendData) {
                socket->write(action.bytes);
            } else {
                // Bytes still waiting to be written go out before the socket closes. Taking it off
                // the queue makes the next connection the oldest.
                socket->disconnectFromHost();
                m_dataSockets.pop_front();
            }
            break;
        }
        case Action::AwaitDataEnd: {
            QTcpSocket* socket = openData();
            // Also waits when no connection has come yet: its arrival wakes the step, which finds
            // it open and waits again for the close.
            if (!socket || socket->state() != QAbstractSocket::UnconnectedState) {
                m_waitingForData = true;
                return;
            }
            m_dataReceived += socket->readAll();
            m_dataSockets.pop_front();
            break;
        }
        case Action::CloseControl:
            if (m_client)
                m_client->disconnectFromHost();
            break;
        case Action::ConnectToPort: {
            const QList<QByteArray> fields = m_lastPort.trimmed().split(',');
            if (fields.size() != 6) {
                fail(QStringLiteral("no PORT to connect to"));
                break;
            }
            const QString host = QString::fromLatin1(fields[0] + '.' + fields[1] + '.' + fields[2] + '.' + fields[3]);
            const quint16 port = quint16(fields[4].toInt() * 256 + fields[5].toInt());
            auto* socket = new QTcpSocket(this);
            // errorOccurred also fires when the peer closes an established connection. The shared
            // flag keeps that from counting as a failed connect and from running the actions a
            // second time.
            auto connected = std::make_shared<bool>(false);
            // Both handlers below resume the step, so the position has to be past this action
            // already.
            ++m_action;
            connect(socket, &QTcpSocket::connected, this, [this, socket, connected] {
                *connected = true;
                ++m_dataConnectionCount;
                m_dataSockets.push_back(socket);
                watchData(socket);
                runActions();
            });
            connect(socket, &QTcpSocket::errorOccurred, this, [this, connected, host, port] {
                if (*connected)
                    return;
                fail(QStringLiteral("could not connect to the PORT address %1:%2").arg(host).arg(port));
                runActions();
            });
            socket->connectToHost(host, port);
            return;
        }
        }
        ++m_action;
    }
    // Queued commands are taken in order of arrival until one starts a step that has to wait and
    // sets m_busy again.
    m_busy = false;
    while (!m_busy && !m_waiting.empty()) {
        const QByteArray line = m_waiting.front();
        m_waiting.pop_front();
        takeCommand(line);
    }
}
