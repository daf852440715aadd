#pragma once

// A mail server that follows a script, for what a real server won't do:
// silence, replies split across packets, a 421 in the middle of a message, a
// reply line without end. Each accepted connection takes the next script.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

struct ScriptStep {
    enum class Then { Wait, Close, Endless };
    // What the client's line must begin with (any letter case); empty for the
    // greeting, "." for the end of the message after DATA.
    QByteArray expect;
    // Written one piece after another, a short pause between them; no pieces
    // means silence.
    QList<QByteArray> pieces;
    // After the reply: read the next line, close the connection, or send an
    // endless line.
    Then then = Then::Wait;
};
using SmtpScript = QList<ScriptStep>;

// The steps of a plain delivery after the greeting: EHLO, MAIL, one RCPT,
// DATA, the message, QUIT.
SmtpScript PlainDelivery();

class ScriptedSmtpServer : public QObject {
    Q_OBJECT
public:
    ScriptedSmtpServer();
    quint16 port() const { return m_server.serverPort(); }
    void addConnection(const SmtpScript& script) { m_scripts.append(script); }

    int connections() const { return int(m_seen.size()); }
    // The command lines a connection received, in order (message lines are
    // left out; the end of a message shows as ".").
    QList<QByteArray> received(int connection) const { return m_seen.value(connection); }
    // Every byte a connection received, as it came (also what follows a STARTTLS, which is no
    // line: a TLS hello may hold line ends anywhere, or none).
    QByteArray bytes(int connection) const { return m_bytes.value(connection); }
    // The first line that did not fit the script, or empty.
    QByteArray mismatch() const { return m_mismatch; }
    // Whether a connection's script has run to its end.
    bool finished(int connection) const;

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        SmtpScript script;
        qsizetype next = 0;
        QByteArray buffer;
        bool inData = false;
    };
    void onNewConnection();
    void onReadyRead(int index);
    void play(int index, const ScriptStep& step);
    void writeEndless(QTcpSocket* socket);

    QTcpServer m_server;
    QList<SmtpScript> m_scripts;
    QList<Connection> m_connections;
    QList<QList<QByteArray>> m_seen;
    QList<QByteArray> m_bytes;
    QByteArray m_mismatch;
};
