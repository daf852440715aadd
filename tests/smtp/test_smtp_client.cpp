// The mail client against a real server (aiosmtpd) and a scripted one.

#include "MailSamples.h"
#include "ScriptedSmtpServer.h"

#include "platform/core/SmtpClient.h"
#include "support/headless/EventWait.h"
#include "support/headless/QtPrinters.h"
#include "support/headless/TestMailServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray expectedFile(const char* name)
{
    QFile f(QStringLiteral(TESSIVAR_TEST_DATA "/smtp/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing file>");
}

MailMessage simpleMessage(const QString& to, const QString& subject = QStringLiteral("Results"))
{
    MailMessage m;
    m.from = QStringLiteral("organiser@auditions.example");
    m.addTo(to);
    m.subject = subject;
    m.textBody = QStringLiteral("Body of ") + subject + QStringLiteral("\r");
    return m;
}

// Every outcome the client reports, in order, as one text each:
// "sent", "refused <code> <text>" or "failed <reason>".
struct Outcomes {
    explicit Outcomes(SmtpClient& client)
    {
        QObject::connect(&client, &SmtpClient::mailSent, [this] { log.append(QStringLiteral("sent")); });
        QObject::connect(&client, &SmtpClient::serverError,
                         [this](int code, const QString& text, const MailMessage& message) {
                             log.append(QStringLiteral("refused %1 %2").arg(code).arg(text));
                             refusedSubjects.append(message.subject);
                         });
        QObject::connect(&client, &SmtpClient::failed,
                         [this](const QString& reason) { log.append(QStringLiteral("failed ") + reason); });
    }
    // The outcomes that end a message: "sent" and "failed ..." (a refusal
    // ends with "sent" after its "refused ...").
    int ended() const
    {
        int n = 0;
        for (const QString& s : log)
            n += s == QLatin1String("sent") || s.startsWith(QLatin1String("failed"));
        return n;
    }
    QStringList log;
    QStringList refusedSubjects;
};

class SmtpClientTest : public ::testing::Test {
protected:
    SmtpSettings settingsFor(quint16 port) const
    {
        SmtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        // Bounds for a server that answers: far beyond any pause of a loaded machine. A test of a
        // time-out sets its own.
        s.connectTimeoutMs = 60000;
        s.replyTimeoutMs = 60000;
        return s;
    }
    void useServer(quint16 port)
    {
        client.setSettings(settingsFor(port));
        client.setClock(SampleDate);
        client.setRandomSource(SampleRandom());
    }
    // Waits until `count` messages have ended and the client has closed its connection.
    bool waitForEnd(int count, int timeoutMs = 60000)
    {
        return WaitUntil([&] { return outcomes.ended() >= count && !client.isBusy(); }, timeoutMs);
    }

    SmtpClient client;
    Outcomes outcomes{client};
};

} // namespace

TEST_F(SmtpClientTest, DeliversMessagesByteForByte)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), QString());
    useServer(server.port());

    client.send(SampleTextMessage());
    client.setRandomSource(SampleRandom());
    client.send(SampleMixedMessage());
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(outcomes.log, QStringList({"sent", "sent"}));

    const auto delivered = server.delivered();
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[0].from, QStringLiteral("organiser@auditions.example"));
    EXPECT_EQ(delivered[0].recipients,
              QStringList({"director@school.example", "office@school.example"}));
    // Lines beginning with "." arrive as written: stuffed on the way, unstuffed by the server.
    EXPECT_EQ(delivered[0].data, expectedFile("text.eml"));
    EXPECT_EQ(delivered[1].recipients, QStringList({"director@school.example", "band@school.example"}));
    EXPECT_EQ(delivered[1].data, expectedFile("mixed.eml"));
}

// A run as the e-mail window makes it: each message is handed over from the
// previous one's outcome. Refused and dropped messages are absent, every
// next message arrives, and each message has exactly one ending.
TEST_F(SmtpClientTest, RefusedAndDroppedMessagesDoNotStopTheRun)
{
    TestMailServer server;
    ASSERT_EQ(server.startError(), QString());
    useServer(server.port());

    const QList<MailMessage> run{
        simpleMessage(QStringLiteral("one@school.example"), QStringLiteral("first")),
        simpleMessage(QStringLiteral("refused.director@school.example"), QStringLiteral("refused")),
        simpleMessage(QStringLiteral("two@school.example"), QStringLiteral("second")),
        simpleMessage(QStringLiteral("dropped@school.example"), QStringLiteral("dropped")),
        simpleMessage(QStringLiteral("three@school.example"), QStringLiteral("third")),
    };
    int next = 1;
    auto sendNext = [&] {
        if (next < run.size())
            client.send(run[next++]);
    };
    QObject::connect(&client, &SmtpClient::mailSent, sendNext);
    QObject::connect(&client, &SmtpClient::failed, sendNext);
    client.send(run[0]);

    ASSERT_TRUE(waitForEnd(5)) << outcomes.log.join(" | ").toStdString();
    EXPECT_EQ(outcomes.log, QStringList({"sent", "refused 550 550 5.1.1 No such mailbox here", "sent",
                                         "sent", "failed connection lost", "sent"}));
    EXPECT_EQ(outcomes.refusedSubjects, QStringList({"refused"}));

    QStringList arrived;
    for (const auto& d : server.delivered())
        arrived += d.recipients;
    EXPECT_EQ(arrived, QStringList({"one@school.example", "two@school.example", "three@school.example"}));
}

TEST_F(SmtpClientTest, LogsInWithPlainOrLogin)
{
    struct Case {
        QStringList offered;
        QString user;
        QString password;
        QString outcome;
    } cases[] = {
        {{"PLAIN", "LOGIN"}, "organiser", "s3cret pass", "sent"},
        {{"LOGIN"}, "organiser", "s3cret pass", "sent"},
        {{"PLAIN"}, "organiser", "wrong", "refused 535 535 5.7.8 Authentication credentials invalid"},
        {{"LOGIN"}, "organiser", "wrong", "refused 535 535 5.7.8 Authentication credentials invalid"},
        {{"PLAIN", "LOGIN"}, "", "s3cret pass", "refused 530 530 5.7.0 Authentication required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.join(',').toStdString() + " " + c.password.toStdString());
        TestMailServer server({"organiser", "s3cret pass", c.offered, false});
        ASSERT_EQ(server.startError(), QString());
        SmtpClient client;
        Outcomes outcomes(client);
        SmtpSettings settings = settingsFor(server.port());
        settings.user = c.user;
        settings.password = c.password;
        client.setSettings(settings);
        client.send(simpleMessage(QStringLiteral("director@school.example")));
        ASSERT_TRUE(WaitUntil([&] { return outcomes.ended() == 1 && !client.isBusy(); }));

        EXPECT_EQ(outcomes.log.first(), c.outcome);
        EXPECT_FALSE(outcomes.log.join(' ').contains(c.password));
        const auto delivered = server.delivered();
        ASSERT_EQ(delivered.size(), c.outcome == "sent" ? 1 : 0);
        if (!delivered.isEmpty())
            EXPECT_EQ(delivered.first().login, c.user);
    }
}

TEST_F(SmtpClientTest, UsesStartTlsAndNeverFallsBackToPlainText)
{
    TestMailServer server({"organiser", "pw", {"PLAIN", "LOGIN"}, true});
    ASSERT_EQ(server.startError(), QString());
    SmtpSettings settings = settingsFor(server.port());
    settings.user = QStringLiteral("organiser");
    settings.password = QStringLiteral("pw");

    // A server whose certificate the client cannot check: the message fails,
    // and is not sent without encryption either.
    client.setSettings(settings);
    client.send(simpleMessage(QStringLiteral("director@school.example"), QStringLiteral("untrusted")));
    ASSERT_TRUE(waitForEnd(1));
    ASSERT_EQ(outcomes.log.size(), 1);
    EXPECT_TRUE(outcomes.log.first().startsWith(QLatin1String("failed TLS handshake failed"))) 
        << outcomes.log.first().toStdString();

    settings.extraCaCertificates = {TestMailServer::certificate()};
    client.setSettings(settings);
    client.send(simpleMessage(QStringLiteral("director@school.example"), QStringLiteral("trusted")));
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(outcomes.log.last(), QStringLiteral("sent"));

    const auto delivered = server.delivered();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_TRUE(delivered.first().tls);
    EXPECT_EQ(delivered.first().login, QStringLiteral("organiser"));
    EXPECT_TRUE(delivered.first().data.contains("Subject: trusted\r\n"));
}

// After STARTTLS the client sends its TLS hello, as it must; whether that arrives before the
// server hangs up, and whether its bytes hold a line end, is chance. What matters is what never
// follows a failed handshake: no login, no sender or recipient, no message in plain text.
TEST_F(SmtpClientTest, FailedTlsHandshakeSendsNothingMore)
{
    ScriptedSmtpServer server;
    server.addConnection({
        {"", {"220 scripted\r\n"}},
        {"EHLO", {"250-scripted\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n"}},
        {"STARTTLS", {"220 go ahead\r\n", "250 this is not a TLS handshake\r\n"}, ScriptStep::Then::Close},
    });
    SmtpSettings settings = settingsFor(server.port());
    settings.user = QStringLiteral("organiser");
    settings.password = QStringLiteral("pw");
    client.setSettings(settings);
    client.send(simpleMessage(QStringLiteral("director@school.example")));
    ASSERT_TRUE(waitForEnd(1));
    ASSERT_EQ(outcomes.log.size(), 1);
    EXPECT_TRUE(outcomes.log.first().startsWith(QLatin1String("failed TLS handshake failed")))
        << outcomes.log.first().toStdString();
    EXPECT_EQ(server.received(0).mid(0, 2), QList<QByteArray>({"EHLO [127.0.0.1]", "STARTTLS"}));
    const QByteArray sent = server.bytes(0);
    const QByteArray afterStartTls = sent.mid(sent.indexOf("STARTTLS\r\n") + 10);
    // The login as AUTH PLAIN or AUTH LOGIN carries it: "\0organiser\0pw", "organiser", "pw".
    for (const QByteArray& never :
         {QByteArray("AUTH"), QByteArray("MAIL FROM"), QByteArray("RCPT TO"), QByteArray("DATA"),
          QByteArray("AG9yZ2FuaXNlcgBwdw=="), QByteArray("b3JnYW5pc2Vy"), QByteArray("organiser"),
          QByteArray("director@school.example"), QByteArray("Body of Results"), QByteArray("Subject:")}) {
        SCOPED_TRACE(never.toStdString());
        EXPECT_FALSE(afterStartTls.toUpper().contains(never.toUpper()));
    }
}

TEST_F(SmtpClientTest, RefusedStartTlsEndsTheMessage)
{
    ScriptedSmtpServer server;
    server.addConnection({
        {"", {"220 scripted\r\n"}},
        {"EHLO", {"250-scripted\r\n250 STARTTLS\r\n"}},
        {"STARTTLS", {"454 4.7.0 TLS not available\r\n"}},
        {"QUIT", {"221 bye\r\n"}, ScriptStep::Then::Close},
    });
    useServer(server.port());
    client.send(simpleMessage(QStringLiteral("director@school.example")));
    ASSERT_TRUE(waitForEnd(1));
    EXPECT_EQ(outcomes.log, QStringList({"refused 454 454 4.7.0 TLS not available", "sent"}));
    EXPECT_TRUE(server.finished(0));
    EXPECT_EQ(server.mismatch(), QByteArray());
}

// Replies that arrive in pieces, multi-line replies, and a server that does
// not know EHLO.
TEST_F(SmtpClientTest, SplitRepliesAndHeloFallback)
{
    ScriptedSmtpServer server;
    server.addConnection({
        {"", {"2", "20-scripted\r", "\n220 ready\r\n"}},
        {"EHLO", {"502 5.5.2 what?\r\n"}},
        {"HELO", {"250 scri", "pted\r\n"}},
        {"MAIL FROM:<organiser@auditions.example>", {"250-fine\r\n250", " ok\r\n"}},
        {"RCPT TO:<director@school.example>", {"2", "5", "0 ok\r\n"}},
        {"DATA", {"354 go", " ahead\r\n"}},
        {".", {"250-queued\r\n", "250 as 42\r\n"}},
        {"QUIT", {"221 bye\r\n"}, ScriptStep::Then::Close},
    });
    useServer(server.port());
    client.send(simpleMessage(QStringLiteral("director@school.example")));
    ASSERT_TRUE(waitForEnd(1));
    EXPECT_EQ(outcomes.log, QStringList({"sent"}));
    EXPECT_TRUE(server.finished(0));
    EXPECT_EQ(server.mismatch(), QByteArray());
    EXPECT_EQ(server.received(0).value(1), QByteArray("HELO [127.0.0.1]"));
}

// A refused recipient: the transaction is reset and the next message goes
// out on the same connection. The server's text reaches the user with its
// control characters escaped and cut short.
TEST_F(SmtpClientTest, RefusalResetsTheTransactionAndKeepsTheConnection)
{
    ScriptedSmtpServer server;
    // Greeting, EHLO and MAIL; the refusal and the reset; then the second
    // message as a plain delivery goes on from MAIL.
    SmtpScript script = PlainDelivery().mid(0, 3);
    script += {
        {"RCPT TO:<refused@school.example>", {"550 no\a such\x1b box " + QByteArray(500, 'z') + "\r\n"}},
        {"RSET", {"250 reset\r\n"}},
    };
    script += PlainDelivery().mid(2);
    server.addConnection(script);
    useServer(server.port());
    client.send(simpleMessage(QStringLiteral("refused@school.example"), QStringLiteral("refused")));
    client.send(simpleMessage(QStringLiteral("director@school.example"), QStringLiteral("accepted")));
    ASSERT_TRUE(waitForEnd(2));

    ASSERT_EQ(outcomes.log.size(), 3);
    const QString refusal = outcomes.log[0];
    EXPECT_TRUE(refusal.startsWith(QLatin1String("refused 550 550 no\\x07 such\\x1B box zzz")))
        << refusal.toStdString();
    EXPECT_EQ(refusal.size(), QStringLiteral("refused 550 ").size() + 300);
    EXPECT_TRUE(refusal.endsWith(QLatin1String("z...")));
    EXPECT_EQ(outcomes.log.mid(1), QStringList({"sent", "sent"}));
    EXPECT_EQ(outcomes.refusedSubjects, QStringList({"refused"}));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(server.finished(0));
    EXPECT_EQ(server.mismatch(), QByteArray());
}

// 421 means the server is closing: no RSET, the message counts as refused,
// and the next one goes out on a new connection.
TEST_F(SmtpClientTest, ServiceClosingMidMessage)
{
    ScriptedSmtpServer server;
    SmtpScript cutOff = PlainDelivery().mid(0, 5); // up to DATA
    cutOff.append({".", {"421 4.3.2 shutting down\r\n"}, ScriptStep::Then::Close});
    server.addConnection(cutOff);
    server.addConnection(PlainDelivery());
    useServer(server.port());
    client.send(simpleMessage(QStringLiteral("director@school.example"), QStringLiteral("cut off")));
    client.send(simpleMessage(QStringLiteral("director@school.example"), QStringLiteral("next")));
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(outcomes.log, QStringList({"refused 421 421 4.3.2 shutting down", "sent", "sent"}));
    EXPECT_EQ(outcomes.refusedSubjects, QStringList({"cut off"}));
    EXPECT_EQ(server.connections(), 2);
    EXPECT_TRUE(server.finished(0));
    EXPECT_TRUE(server.finished(1));
    EXPECT_EQ(server.mismatch(), QByteArray());
}

// A silent or babbling server ends the message within its bound, and the
// client is free for the next one.
TEST_F(SmtpClientTest, SilenceAndEndlessRepliesEndTheMessage)
{
    struct Case {
        const char* name;
        SmtpScript script;
        int replyTimeoutMs;
        QString outcome;
    } cases[] = {
        {"no greeting", {{"", {}}}, 300, "failed time-out waiting for the server"},
        {"no reply to EHLO", {{"", {"220 hi\r\n"}}, {"EHLO", {}}}, 300, "failed time-out waiting for the server"},
        {"no reply to the message", PlainDelivery().mid(0, 5) + SmtpScript{{".", {}}}, 300,
         "failed time-out waiting for the server"},
        // The time-out is far away: the size cap must end this one.
        {"endless line", {{"", {"220 hi\r\n"}}, {"EHLO", {}, ScriptStep::Then::Endless}}, 60000,
         "failed the server's reply is too long"},
        {"not a reply", {{"", {"hello there\r\n"}}}, 60000,
         "failed the server's reply is not understood: hello there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSmtpServer server;
        server.addConnection(c.script);
        server.addConnection(PlainDelivery());
        SmtpClient client;
        Outcomes outcomes(client);
        SmtpSettings settings = settingsFor(server.port());
        settings.replyTimeoutMs = c.replyTimeoutMs;
        client.setSettings(settings);
        client.send(simpleMessage(QStringLiteral("director@school.example")));
        ASSERT_TRUE(WaitUntil([&] { return outcomes.ended() == 1; }, 60000));
        EXPECT_EQ(outcomes.log, QStringList({c.outcome}));

        // The next message waits on a server that answers: its time-out is a bound that no
        // pause of a loaded machine reaches, not the short one the silence was given.
        settings.replyTimeoutMs = 60000;
        client.setSettings(settings);
        client.send(simpleMessage(QStringLiteral("director@school.example")));
        ASSERT_TRUE(WaitUntil([&] { return outcomes.ended() == 2 && !client.isBusy(); }));
        EXPECT_EQ(outcomes.log.last(), QStringLiteral("sent"));
        EXPECT_TRUE(server.finished(1));
    }
}

// The close after QUIT is no error, even without a goodbye; a message handed
// over while the connection is closing is sent on a new one.
TEST_F(SmtpClientTest, ClosingConnectionIsNoErrorAndDoesNotSwallowTheNextMessage)
{
    ScriptedSmtpServer server;
    SmtpScript slowGoodbye = PlainDelivery();
    slowGoodbye.last().pieces = {"", "", "", "221 bye\r\n"};
    server.addConnection(slowGoodbye);
    SmtpScript noGoodbye = PlainDelivery();
    noGoodbye.last().pieces.clear();
    server.addConnection(noGoodbye);
    useServer(server.port());

    client.send(simpleMessage(QStringLiteral("director@school.example"), QStringLiteral("first")));
    ASSERT_TRUE(WaitUntil([&] { return server.received(0).contains("QUIT"); }));
    ASSERT_TRUE(client.isBusy());
    client.send(simpleMessage(QStringLiteral("director@school.example"), QStringLiteral("second")));
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(outcomes.log, QStringList({"sent", "sent"}));
    EXPECT_EQ(server.connections(), 2);
    EXPECT_TRUE(server.finished(1));
    EXPECT_EQ(server.mismatch(), QByteArray());
}

// Settings changed between two messages take effect for the second even
// though the first one's connection is still open.
TEST_F(SmtpClientTest, NewSettingsMeanANewConnection)
{
    ScriptedSmtpServer first;
    first.addConnection(PlainDelivery());
    ScriptedSmtpServer second;
    second.addConnection(PlainDelivery());
    useServer(first.port());
    QObject::connect(&client, &SmtpClient::mailSent, [&] {
        if (outcomes.log.size() == 1) {
            client.setSettings(settingsFor(second.port()));
            client.send(simpleMessage(QStringLiteral("director@school.example")));
        }
    });
    client.send(simpleMessage(QStringLiteral("director@school.example")));
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(outcomes.log, QStringList({"sent", "sent"}));
    EXPECT_TRUE(first.finished(0));
    EXPECT_TRUE(second.finished(0));
    EXPECT_EQ(first.connections(), 1);
}

TEST_F(SmtpClientTest, MessagesThatCannotBeSentFailBeforeAnyServerSeesThem)
{
    ScriptedSmtpServer server;
    server.addConnection(PlainDelivery());
    useServer(server.port());

    MailMessage badFrom = simpleMessage(QStringLiteral("director@school.example"));
    badFrom.from = QStringLiteral("organiser@auditions.example>\r\nRSET");
    MailMessage badCc = simpleMessage(QStringLiteral("director@school.example"));
    badCc.addCc(QStringLiteral("office at school"));
    MailMessage noRecipient = simpleMessage(QStringLiteral("x@y"));
    noRecipient.to.clear();

    client.send(simpleMessage(QStringLiteral("director@school.example>")));
    client.send(badFrom);
    client.send(badCc);
    client.send(noRecipient);
    EXPECT_TRUE(outcomes.log.isEmpty()) << "no outcome before send() returns";
    ASSERT_TRUE(WaitUntil([&] { return outcomes.ended() == 4; }));
    EXPECT_EQ(outcomes.log, QStringList({"failed invalid address director@school.example>",
                                         "failed invalid address organiser@auditions.example>\r\nRSET",
                                         "failed invalid address office at school", "failed no recipient"}));
    EXPECT_EQ(server.connections(), 0);

    client.send(simpleMessage(QStringLiteral("director@school.example")));
    ASSERT_TRUE(waitForEnd(5));
    EXPECT_EQ(outcomes.log.last(), QStringLiteral("sent"));
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(SmtpClientTest, ConnectionFailures)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    SmtpSettings noServer = settingsFor(closedPort);
    noServer.host = QStringLiteral("  ");
    client.setSettings(noServer);
    client.send(simpleMessage(QStringLiteral("director@school.example")));
    client.setSettings(settingsFor(closedPort));
    client.send(simpleMessage(QStringLiteral("director@school.example")));
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(outcomes.log, QStringList({"failed no server set", "failed connection refused"}));
}

namespace {
// A socket whose connection never comes about, as with a host that drops
// every packet.
class NeverConnectingSocket : public QSslSocket {
public:
    void connectToHost(const QString&, quint16, OpenMode, NetworkLayerProtocol) override {}
};
} // namespace

TEST_F(SmtpClientTest, ConnectTimeOut)
{
    SmtpSettings settings = settingsFor(25);
    settings.connectTimeoutMs = 200;
    client.setSettings(settings);
    client.setSocketFactory([] { return new NeverConnectingSocket; });
    client.send(simpleMessage(QStringLiteral("director@school.example")));
    ASSERT_TRUE(waitForEnd(1, 60000));
    EXPECT_EQ(outcomes.log, QStringList({"failed time-out connecting to 127.0.0.1"}));
}

// A time-out ends the wait after its time and never before: clients started at different
// moments, each against a server that never greets, fail no sooner than their reply
// time-out after the hand-over (a coarse timer fires up to 5% early).
TEST(SmtpClientTimeOut, NeverFiresEarly)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    constexpr int kClients = 8;
    std::vector<std::unique_ptr<SmtpClient>> clients;
    std::vector<QElapsedTimer> clocks(kClients);
    std::vector<qint64> failedAfter(kClients, -1);
    for (int i = 0; i < kClients; ++i) {
        auto client = std::make_unique<SmtpClient>();
        SmtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = silent.serverPort();
        s.replyTimeoutMs = 1000;
        client->setSettings(s);
        QObject::connect(client.get(), &SmtpClient::failed, [&, i] { failedAfter[i] = clocks[i].elapsed(); });
        clocks[i].start();
        client->send(simpleMessage(QStringLiteral("director@school.example")));
        clients.push_back(std::move(client));
        QTest::qWait(73); // another moment within the second
    }
    ASSERT_TRUE(WaitUntil([&] { return std::count(failedAfter.begin(), failedAfter.end(), -1) == 0; }, 60000));
    for (int i = 0; i < kClients; ++i)
        EXPECT_GE(failedAfter[i], 1000) << "client " << i;
}
