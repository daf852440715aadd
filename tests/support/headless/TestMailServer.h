#pragma once

// The Python mail server of tests/support/smtp_test_server.py (Debian's
// aiosmtpd) as a fixture: started under /usr/bin/python3 on 127.0.0.1 and a
// free port, stopped by its process id when the object goes.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TestMailServer {
public:
    struct Options {
        QString user;                   // non-empty: a login is required
        QString password;
        QStringList mechanisms{"PLAIN", "LOGIN"};
        bool tls = false;               // STARTTLS offered and required
    };
    // A message as the server accepted it.
    struct Delivered {
        QString from;
        QStringList recipients;
        QByteArray data;                // the DATA bytes, dots unstuffed
        bool tls = false;
        QString login;                  // empty without a login
    };
    // Recipients whose name begins so get a 550, or a closed connection.
    static constexpr const char* kRefusePrefix = "refuse";
    static constexpr const char* kDropPrefix = "drop";
    // A message to a recipient whose name begins so is held, its whole text taken but not yet
    // answered, until the test releases it: a message under way for as long as the test needs.
    static constexpr const char* kHoldPrefix = "hold";

    TestMailServer();
    explicit TestMailServer(const Options& options);
    ~TestMailServer();
    TestMailServer(const TestMailServer&) = delete;
    TestMailServer& operator=(const TestMailServer&) = delete;

    // Empty when the server runs, else what went wrong starting it.
    QString startError() const { return m_error; }
    quint16 port() const { return m_port; }
    // The server's process, 0 when it does not run.
    qint64 processId() const { return m_process.processId(); }
    // Every message accepted so far, in order.
    QList<Delivered> delivered() const;
    // Whether a held message waits now; release() lets one go on.
    bool holding() const;
    void release();

    // The text of a delivered message's quoted-printable part, decoded, split at its line ends.
    static QStringList bodyLines(const QByteArray& message);

    // The server's certificate, which signs itself: a client trusts the
    // server by taking it as an extra CA certificate.
    static QSslCertificate certificate();

private:
    QProcess m_process;
    QTemporaryDir m_out;
    quint16 m_port = 0;
    QString m_error;
};
