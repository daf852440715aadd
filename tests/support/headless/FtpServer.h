#pragma once

// A real FTP server for tests: Debian's python3-pyftpdlib running
// tests/support/ftp_test_server.py under /usr/bin/python3 on 127.0.0.1 at a free port, serving a
// temporary root of its own. Started by start(), killed by process id when the
// object goes (or by kill(), which tests use to lose the server mid-session).

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct FtpServerOptions
{
    QString greeting = QStringLiteral("plain"); // plain, multiline, microsoft, plainmiddle
    QString user = QStringLiteral("tester");    // the one account the server knows
    QString password = QStringLiteral("secret");
    bool multiline226 = false;                  // "226-File successfully transferred" first
    bool retr226 = false;                       // the same before the 226 of a RETR alone
    QStringList refuse;                         // names answered 550 for RETR, STOR, DELE
    bool quitUnanswered = false;                // close at QUIT without a reply
    qint64 dropAfter = -1;                      // drop RETR data after so many bytes
    // RETR of a file of this name sends only so many of its bytes, closes the data
    // connection and replies 226, as if the file had gone whole.
    QMap<QString, qint64> cutShort;
    // LIST of a directory (its server path, "/a/b") answered with these bytes
    // instead of its real listing: other listing forms, hostile names.
    QMap<QString, QByteArray> cannedLists;
    // The line end of every real listing: crlf, lf, cr, crcrlf, or mixed (LF and CR LF by
    // turns, LF first), as servers of every kind send them.
    QString listLineEnds = QStringLiteral("crlf");
};

class FtpServer
{
public:
    explicit FtpServer(FtpServerOptions options = {});
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // Starts the server and waits (at most 15 s) for its port. False, with a
    // reason, when it did not come up.
    bool start(QString* error = nullptr);
    void kill();

    quint16 port() const { return m_port; }
    // The server's process, 0 when it does not run.
    qint64 processId() const { return m_process.processId(); }
    QString user() const { return m_options.user; }
    QString password() const { return m_options.password; }
    // The served root folder and a path inside it.
    QString root() const { return m_root.path(); }
    QString path(const QString& name) const { return m_root.filePath(name); }
    // Every command the server received, in order, PASS shown masked.
    QStringList commandLog() const;

private:
    FtpServerOptions m_options;
    QTemporaryDir m_root;
    QTemporaryDir m_logDir;
    QProcess m_process;
    quint16 m_port = 0;
};
