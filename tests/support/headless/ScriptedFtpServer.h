#pragma once

// An FTP server that plays a script, for what a real server will not do: split
// or code-less replies, a 226 before the data, silence, a close at QUIT, bogus
// 227 replies, endless lines, hostile names. It records every byte received.
//
// A script is a list of steps. The first (greet) runs when the client
// connects; each later one waits for the client's next command, which must
// begin with the step's command (letter case ignored), and then runs its
// actions in order. A command nobody expected is recorded as a failure and
// answered "500 Unexpected command.".
//
//   server.greet("220 Hi\r\n").expect("USER").reply("331 Pass\r\n")
//         .expect("RETR a").reply("150 Go\r\n226 Done\r\n").sendData("abc").closeData();
//
// Data connections: the client connects (after PASV) to dataPort(), or the
// server connects to the address of the last PORT command (connectToPort).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <deque>
#include <vector>

class ScriptedFtpServer : public QObject
{
    Q_OBJECT
public:
    explicit ScriptedFtpServer(const QHostAddress& bindTo = QHostAddress(QHostAddress::LocalHost));

    quint16 port() const { return m_control.serverPort(); }
    quint16 dataPort() const { return m_data.serverPort(); }
    // "227 Entering Passive Mode (127,0,0,1,p1,p2)" for dataPort(), with CR LF.
    QByteArray pasvReply() const;

    ScriptedFtpServer& greet(const QByteArray& reply);
    ScriptedFtpServer& expect(const QByteArray& command);
    ScriptedFtpServer& reply(const QByteArray& bytes);
    ScriptedFtpServer& pause(int milliseconds);
    // Writes to the oldest open data connection (waiting for one to arrive).
    ScriptedFtpServer& sendData(const QByteArray& bytes);
    // Closes the oldest open data connection once its bytes have gone out.
    ScriptedFtpServer& closeData();
    ScriptedFtpServer& closeControl();
    // Connects to the host and port of the last PORT command received.
    ScriptedFtpServer& connectToPort();
    // Waits until the client has closed the oldest data connection (the end of
    // an upload), then lets it go.
    ScriptedFtpServer& awaitDataEnd();

    QByteArray received() const { return m_received; }
    QList<QByteArray> commands() const { return m_commands; }
    QByteArray dataReceived() const { return m_dataReceived; }
    int dataConnections() const { return m_dataConnectionCount; }
    QString failure() const { return m_failure; }
    // Every step has run to its end.
    bool finished() const;

private:
    struct Action
    {
        enum Kind { Reply, Pause, SendData, CloseData, CloseControl, ConnectToPort, AwaitDataEnd } kind;
        QByteArray bytes;
        int milliseconds = 0;
    };
    struct Step
    {
        QByteArray command; // empty for the greeting
        std::vector<Action> actions;
    };

    ScriptedFtpServer& add(Action action);
    void onControlConnection();
    void onControlBytes();
    void onDataConnection();
    void takeCommand(const QByteArray& line);
    void startStep(std::size_t index);
    void runActions();
    void fail(const QString& why);
    QTcpSocket* openData();
    void watchData(QTcpSocket* socket);

    QTcpServer m_control;
    QTcpServer m_data;
    QPointer<QTcpSocket> m_client;
    std::deque<QPointer<QTcpSocket>> m_dataSockets;
    std::vector<Step> m_steps;
    std::size_t m_nextStep = 0;     // the step the next command must match
    std::size_t m_running = 0;      // the step whose actions run
    std::size_t m_action = 0;       // the next action of that step
    bool m_busy = false;
    bool m_waitingForData = false;
    std::deque<QByteArray> m_waiting; // commands received while actions ran
    QByteArray m_lineBuffer;
    QByteArray m_received;
    QList<QByteArray> m_commands;
    QByteArray m_dataReceived;
    QByteArray m_lastPort;
    int m_dataConnectionCount = 0;
    QString m_failure;
};
