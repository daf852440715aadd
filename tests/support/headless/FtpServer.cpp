/*
 * Runs a Python FTP server script as a child process for as long as the object lives. start()
 * turns the options into command-line arguments, launches the script and reads its port from the
 * first line it prints. The log folder carries the rest of the exchange: canned listings go to the
 * server through it, and commandLog() reads the server's command log back.
 */
#include "support/headless/FtpServer.h"

#include "support/headless/OwnChild.h"

#include <QDeadlineTimer>
#include <QFile>

FtpServer::FtpServer(FtpServerOptions options)
    : m_options(std::move(options))
{
}

FtpServer::~FtpServer()
{
    kill();
}

bool FtpServer::start(QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        // Ends a server that started but gave no usable port. Callers build the reason first, so
        // the server's error output is read before this.
        kill();
        return false;
    };
    if (!m_root.isValid() || !m_logDir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QStringList arguments{QStringLiteral(TESSIVAR_TEST_SUPPORT "/ftp_test_server.py"),
                          QStringLiteral("--root"), m_root.path(),
                          QStringLiteral("--user"), user(),
                          QStringLiteral("--password"), password(),
                          QStringLiteral("--greeting"), m_options.greeting,
                          QStringLiteral("--log"), m_logDir.filePath(QStringLiteral("commands.log"))};
    if (m_options.multiline226)
        arguments << QStringLiteral("--multiline-226");
    if (m_options.retr226)
        arguments << QStringLiteral("--retr-226");
    for (const QString& name : m_options.refuse)
        arguments << QStringLiteral("--refuse") << name;
    if (m_options.quitUnanswered)
        arguments << QStringLiteral("--quit-unanswered");
    // Zero is a real limit, so only a negative value leaves the option out.
    if (m_options.dropAfter >= 0)
        arguments << QStringLiteral("--drop-after") << QString::number(m_options.dropAfter);
    for (auto it = m_options.cutShort.cbegin(); it != m_options.cutShort.cend(); ++it)
        arguments << QStringLiteral("--cut-short") << it.key() + QLatin1Char('=') + QString::number(it.value());
    arguments << QStringLiteral("--list-line-ends") << m_options.listLineEnds;
    int canned = 0;
    for (auto it = m_options.cannedLists.cbegin(); it != m_options.cannedLists.cend(); ++it) {
        // Files are numbered because the keys are server paths with slashes: "/a/b" as the first
        // key becomes "/a/b=" followed by the path of list0.txt.
        const QString file = m_logDir.filePath(QStringLiteral("list%1.txt").arg(canned++));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(it.value()) != it.value().size())
            return fail(QStringLiteral("cannot write a canned listing"));
        arguments << QStringLiteral("--canned-list") << it.key() + QLatin1Char('=') + file;
    }

    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Has to come before start(), as the hook it sets runs between fork and exec.
    EndWithThisProgram(m_process);
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000))
        return fail(QStringLiteral("/usr/bin/python3 did not start"));
    QByteArray out;
    QDeadlineTimer deadline(60000);
    // The line may come in pieces, so output is gathered until its newline. Waiting 100 ms at a
    // time lets a server that died be noticed early.
    while (!out.contains('\n') && !deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            return fail(QStringLiteral("server ended: ") + QString::fromUtf8(m_process.readAllStandardError()));
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
    }
    bool ok = false;
    // Without a newline indexOf() gives -1, left() gives an empty array and the conversion clears
    // ok.
    m_port = quint16(out.left(out.indexOf('\n')).trimmed().toUInt(&ok));
    if (!ok || m_port == 0)
        return fail(QStringLiteral("no port from the server: ") + QString::fromUtf8(out));
    return true;
}

void FtpServer::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList FtpServer::commandLog() const
{
    QFile file(m_logDir.filePath(QStringLiteral("commands.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
