/*
 * Runs the Python mail server as a child process and follows it through its output and a temporary
 * folder. The first output line gives the port, message files in the folder are read back as
 * deliveries, and the files "holding" and "release" steer a held message. The constructor blocks
 * until the port is known or startError has a text, so look at that before using the port.
 */
#include "support/headless/TestMailServer.h"

#include "platform/core/Text.h"
#include "support/headless/OwnChild.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString dataFile(const char* name)
{
    return QStringLiteral(TESSIVAR_TEST_DATA "/smtp/") + QLatin1String(name);
}
} // namespace

TestMailServer::TestMailServer()
    : TestMailServer(Options{})
{
}

TestMailServer::TestMailServer(const Options& options)
{
    QStringList args{QStringLiteral(TESSIVAR_TEST_SUPPORT "/smtp_test_server.py"),
                     QStringLiteral("--out"), m_out.path(),
                     QStringLiteral("--refuse-prefix"), QLatin1String(kRefusePrefix),
                     QStringLiteral("--drop-prefix"), QLatin1String(kDropPrefix),
                     QStringLiteral("--hold-prefix"), QLatin1String(kHoldPrefix)};
    if (!options.user.isEmpty())
        args << QStringLiteral("--user") << options.user << QStringLiteral("--password")
             << options.password << QStringLiteral("--mechanisms") << options.mechanisms.join(',');
    if (options.tls)
        args << QStringLiteral("--cert") << dataFile("server.crt") << QStringLiteral("--key")
             << dataFile("server.key");
    // Keeps error output apart, so that it cannot be taken for the port line and can be quoted
    // when the start fails.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    EndWithThisProgram(m_process);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start /usr/bin/python3: ") + m_process.errorString();
        return;
    }
    // The first line is the port; the wait is bounded so a broken server fails the test.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(10000);
    bool ok = false;
    // A server that ended without a line gives empty text here, which fails to convert just as a
    // number above 65535 does.
    m_port = m_process.readLine().trimmed().toUShort(&ok);
    if (!ok || m_port == 0)
        m_error = QStringLiteral("the mail server did not start: ")
                + QString::fromUtf8(m_process.readAllStandardError());
}

TestMailServer::~TestMailServer()
{
    // The process has to be gone before the members are destroyed, because m_out then removes the
    // folder the server was given.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QList<TestMailServer::Delivered> TestMailServer::delivered() const
{
    QList<Delivered> out;
    const QDir dir(m_out.path());
    // Deliveries come in the order of their file names.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile envelope(dir.filePath(name));
        // chopped(5) takes off ".json", so "a.json" pairs with "a.eml". A message is left out
        // unless both files open.
        QFile data(dir.filePath(name.chopped(5) + QStringLiteral(".eml")));
        if (!envelope.open(QIODevice::ReadOnly) || !data.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(envelope.readAll()).object();
        Delivered d;
        d.from = o.value(QStringLiteral("from")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("to")).toArray())
            d.recipients.append(v.toString());
        d.data = data.readAll();
        d.tls = o.value(QStringLiteral("tls")).toBool();
        d.login = o.value(QStringLiteral("login")).toString();
        out.append(d);
    }
    return out;
}

bool TestMailServer::holding() const
{
    return QFile::exists(QDir(m_out.path()).filePath(QStringLiteral("holding")));
}

// Makes an empty file and returns at once, without waiting for the held message to go on.
void TestMailServer::release()
{
    QFile file(QDir(m_out.path()).filePath(QStringLiteral("release")));
    file.open(QIODevice::WriteOnly);
}

QSslCertificate TestMailServer::certificate()
{
    // A certificate file that cannot be read gives a null certificate, not an error.
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(dataFile("server.crt"));
    return certs.isEmpty() ? QSslCertificate() : certs.first();
}

QStringList TestMailServer::bodyLines(const QByteArray& message)
{
    // The encoding header has to be the last of its part, as the blank line is matched with it.
    // The first such part is taken, up to the next boundary or the end of the message; without one
    // the list is empty.
    const QByteArray mark = "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    const qsizetype start = message.indexOf(mark);
    if (start < 0) return {};
    qsizetype end = message.indexOf("\r\n--", start);
    if (end < 0) end = message.size();
    const QByteArray qp = message.mid(start + mark.size(), end - start - mark.size());
    QByteArray out;
    // Works on bytes and decodes UTF-8 only at the end, since one letter may span several escapes:
    // "=C3=A9" becomes two bytes and then one "é". An "=" before CR LF is a soft break and
    // vanishes, joining the two lines.
    for (qsizetype i = 0; i < qp.size(); ++i) {
        if (qp[i] != '=') {
            out += qp[i];
        } else if (qp.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else {
            out += char(qp.mid(i + 1, 2).toInt(nullptr, 16));
            // With the loop's own step this passes the "=" and its two hex digits.
            i += 2;
        }
    }
    return SplitLines(QString::fromUtf8(out));
}
