// The FTP client against a scripted server, for what a real server will not do:
// split, code-less and multi-line replies, a 226 before the data, silence, a
// close at QUIT, late replies, bogus 227 replies, endless lines, line breaks in
// arguments and hostile names.

#include "FtpTestSupport.h"

#include "ftp/FTPDataSocket.h"
#include "ftp/FTPReplies.h"
#include "ftp/FTPPaths.h"
#include "support/headless/ScriptedFtpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>


TEST(FtpScripted, SplitCodelessAndMultiLineReplies)
{
    // A dash-filter machine (the log-on) through a greeting with plain and
    // indented middle lines, arriving in pieces, and three lines in one read.
    ScriptedFtpServer server;
    server.greet("220-Welcome\r\nA middle line without a code\r\n 220 indented\r\n2")
        .pause(50).reply("2")
        .pause(50).reply("0 Ready\r\n")
        .expect("USER u").reply("331 Pass\r\n")
        .expect("PASS pw").reply("230-Hello\r\nplain text\r\n230 Done\r\n");
    FtpRun run;
    aim(*run.session, server);
    run.session->Logon();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status->transcript,
              QStringList({"R: ", "S: Send Logon Command", "R: 220-Welcome", "R: A middle line without a code",
                           "R:  220 indented", "R: 220 Ready", "R: USER u", "S: Send UserID", "R: 331 Pass",
                           "R: PASS", "S: Send Password", "R: 230-Hello", "R: plain text", "R: 230 Done",
                           "OK: Logon Complete."}));
    EXPECT_EQ(server.failure(), "");

    // Outside a multi-line reply a code-less line fails a dash-filter machine
    // (with the rest of the received text) and is ignored by a blank-filter one.
    for (bool dash : {true, false}) {
        ScriptedFtpServer plain;
        plain.greet("Welcome\r\n220 Hi\r\n").expect("USER u").reply("530 No\r\n");
        FtpRun r;
        aim(*r.session, plain);
        dash ? r.session->StartPutFile() : r.session->StartGetFile();
        ASSERT_TRUE(r.waitForEnd());
        EXPECT_EQ(r.lastEnd(), dash ? "ERR: Error: Welcome\r220 Hi\r\n" : "ERR: Error: 530 No\r") << dash;
    }
}

TEST(FtpScripted, A226BeforeTheDataLosesNothing)
{
    const QByteArray first = patternBytes(300000, 1);
    const QByteArray second = patternBytes(5000, 2);
    ScriptedFtpServer server;
    logon(server);
    for (const auto& [name, bytes] : {std::pair{"two.bin", second}, std::pair{"one.bin", first}}) {
        server.expect("PASV").reply(server.pasvReply())
            .expect("TYPE I").reply("200 Type\r\n")
            .expect(QByteArray("RETR ") + name).reply("150 Go\r\n226 Done\r\n")
            .pause(100).sendData(bytes.left(bytes.size() / 2))
            .pause(50).sendData(bytes.mid(bytes.size() / 2)).closeData();
    }
    server.expect("QUIT").reply("221 Bye\r\n");
    QTemporaryDir folder;
    FtpRun run;
    aim(*run.session, server, folder.path());
    run.session->AddFileName("one.bin");
    run.session->AddFileName("two.bin");
    run.session->StartGetFile();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status->ends, QStringList({"OK: File Transfer Complete."}));
    EXPECT_EQ(readFile(folder.filePath("one.bin")), first);
    EXPECT_EQ(readFile(folder.filePath("two.bin")), second);
    EXPECT_EQ(server.failure(), "");
}

TEST(FtpScripted, SilenceEndsTheOperationAfterItsTimeout)
{
    ScriptedFtpServer server;
    server.greet("220 Hi\r\n").expect("USER u"); // and then nothing
    FtpRun run;
    aim(*run.session, server);
    run.session->SetTimeoutSeconds(1);
    QElapsedTimer clock;
    clock.start();
    run.session->StartGetFile();
    // Never before its time; the bound stays short of the default time-out of 20 seconds, so
    // the one set here is the one that ended it, however slow the machine.
    ASSERT_TRUE(run.waitForEnd(15000));
    EXPECT_EQ(run.status->ends, QStringList({"ERR: Error: The connection timed out. Ending session."}));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_TRUE(run.session->CommandSocket.isNull());
    EXPECT_TRUE(run.session->DataSocket.isNull());

    // On a logged-on session: idle it is not timed; an operation is.
    ScriptedFtpServer open;
    logon(open).expect("CWD /pub"); // no answer
    FtpRun session;
    aim(*session.session, open);
    session.session->SetTimeoutSeconds(1);
    session.session->Logon();
    ASSERT_TRUE(session.waitForEnd());
    EXPECT_FALSE(WaitUntil([&] { return session.status->ends.size() > 1; }, 1500)); // idle: nothing
    session.session->SetServerDirectoryPathName("/pub");
    clock.restart();
    session.session->ChangeDir();
    ASSERT_TRUE(session.waitForEnds(2, 15000));
    EXPECT_EQ(session.lastEnd(), "ERR: Error: The connection timed out. Ending session.");
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_FALSE(session.session->CommandSocket.isNull()); // still logged on
}

// The time-out ends an operation after Timeout milliseconds of silence and never before:
// sessions started at different moments, each against a server that never greets, end no
// sooner than their time-out after their start (a coarse timer fires up to 5% early).
TEST(FtpScripted, TheTimeoutNeverFiresEarly)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    constexpr int kSessions = 8;
    std::vector<std::unique_ptr<FtpRun>> runs;
    std::vector<QElapsedTimer> clocks(kSessions);
    std::vector<qint64> endedAfter(kSessions, -1);
    for (int i = 0; i < kSessions; ++i) {
        auto run = std::make_unique<FtpRun>();
        run->session->SetLoginInfo(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("pw"));
        run->session->CommandPort = silent.serverPort();
        run->session->Timeout = 1000;
        run->status->onError = [&, i](const QString&) { endedAfter[i] = clocks[i].elapsed(); };
        clocks[i].start();
        run->session->StartGetFile();
        runs.push_back(std::move(run));
        QTest::qWait(73); // another moment within the second
    }
    for (auto& run : runs)
        ASSERT_TRUE(run->waitForEnd(60000));
    for (int i = 0; i < kSessions; ++i) {
        EXPECT_EQ(runs[i]->status->ends, QStringList({"ERR: Error: The connection timed out. Ending session."}));
        EXPECT_GE(endedAfter[i], 1000) << "session " << i;
    }
}

// A server that keeps sending a file's data never lets the time-out fire: the download ends
// with an error once the file passes the session's cap or the room left on its disk, and the
// partial file is removed.
TEST(FtpScripted, ADownloadWithoutEndStopsAtTheCapAndLeavesNoFile)
{
    const struct
    {
        qint64 cap;
        qint64 freeBytes;
        QString end;
    } cases[] = {
        {100000, -1, "ERR: Error: The file is too large to download: big.bin"},
        {FTPSessionClass::DefaultMaxDownloadBytes, 60000, "ERR: Error: Not enough disk space for the file: big.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end.toStdString());
        ScriptedFtpServer server;
        logon(server).expect("PASV").reply(server.pasvReply()).expect("TYPE I").reply("200 Type\r\n")
            .expect("RETR big.bin").reply("150 Go\r\n");
        for (int i = 0; i < 40; ++i) // 400 kB, steadily, and never an end
            server.sendData(patternBytes(10000, i)).pause(5);
        QTemporaryDir folder;
        FtpRun run;
        aim(*run.session, server, folder.path());
        run.session->MaxDownloadBytes = c.cap;
        // A disk with freeBytes left before the download began.
        run.session->FreeDiskBytes = [&c](const QString& folder) {
            return c.freeBytes < 0 ? c.freeBytes : c.freeBytes - QFileInfo(folder + "/big.bin").size();
        };
        run.session->AddFileName("big.bin");
        run.session->StartGetFile();
        ASSERT_TRUE(run.waitForEnd(60000));
        EXPECT_EQ(run.status->ends, QStringList({c.end}));
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("big.bin")));
        EXPECT_TRUE(run.session->DataSocket.isNull());
    }
}

TEST(FtpScripted, ACloseAtQuitIsSuccessAndALateReplyEndsNothingTwice)
{
    ScriptedFtpServer server;
    logon(server)
        .expect("PASV").reply(server.pasvReply())
        .expect("TYPE I").reply("200 Type\r\n")
        .expect("DELE old.txt").reply("250 Gone\r\n")
        .expect("QUIT").closeControl();
    FtpRun run;
    aim(*run.session, server);
    run.session->AddFileName("old.txt");
    // A close at QUIT taken for a failure would wait for the time-out: far beyond the bound.
    run.session->SetTimeoutSeconds(600);
    run.session->StartDeleteFile();
    ASSERT_TRUE(run.waitForEnd(60000));
    EXPECT_EQ(run.status->ends, QStringList({"OK: File has been deleted."}));

    ScriptedFtpServer open;
    logon(open).expect("CWD /pub").reply("250 Here\r\n").pause(100).reply("250 Here again\r\n");
    FtpRun session;
    aim(*session.session, open);
    session.session->Logon();
    ASSERT_TRUE(session.waitForEnd());
    session.session->SetServerDirectoryPathName("/pub");
    session.session->ChangeDir();
    ASSERT_TRUE(WaitUntil([&] { return session.status->responses().contains("250 Here again"); }, 60000));
    EXPECT_EQ(session.status->ends, QStringList({"OK: Logon Complete.", "OK: Directory Change Complete."}));
}

TEST(FtpScripted, Bogus227RepliesConnectNothing)
{
    const QByteArray bogus[] = {"227 Entering Passive Mode (127,0,0,1,0,0)\r\n",
                                "227 Entering Passive Mode (127,0,0,1,256,1)\r\n",
                                "227 Entering Passive Mode 127,0,0,1,4,1\r\n"};
    for (const QByteArray& reply : bogus) {
        // A download cannot go on: it ends with the reply.
        ScriptedFtpServer server;
        logon(server).expect("PASV").reply(reply);
        QTemporaryDir folder;
        FtpRun run;
        aim(*run.session, server, folder.path());
        run.session->AddFileName("x.bin");
        run.session->StartGetFile();
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(run.lastEnd(), "ERR: Error: " + QString::fromLatin1(reply.trimmed()) + "\r") << reply.data();
        EXPECT_EQ(server.failure(), "");

        // A delete never uses the connection and goes on.
        ScriptedFtpServer del;
        logon(del).expect("PASV").reply(reply).expect("TYPE I").reply("200 Type\r\n")
            .expect("DELE x.bin").reply("250 Gone\r\n").expect("QUIT").reply("221 Bye\r\n");
        FtpRun d;
        aim(*d.session, del);
        d.session->AddFileName("x.bin");
        d.session->StartDeleteFile();
        ASSERT_TRUE(d.waitForEnd());
        EXPECT_EQ(d.status->ends, QStringList({"OK: File has been deleted."}));
        EXPECT_EQ(del.dataConnections(), 0);
    }

    // The address in a 227 is never used: the data goes to the control server.
    ScriptedFtpServer elsewhere;
    const QByteArray farAway = QStringLiteral("227 Entering Passive Mode (10,99,99,99,%1,%2)\r\n")
                                   .arg(elsewhere.dataPort() / 256).arg(elsewhere.dataPort() % 256).toLatin1();
    logon(elsewhere).expect("PASV").reply(farAway).expect("TYPE I").reply("200 Type\r\n")
        .expect("RETR x.bin").reply("150 Go\r\n").sendData("payload").closeData().reply("226 Done\r\n")
        .expect("QUIT").reply("221 Bye\r\n");
    QTemporaryDir folder;
    FtpRun run;
    aim(*run.session, elsewhere, folder.path());
    run.session->AddFileName("x.bin");
    run.session->StartGetFile();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status->ends, QStringList({"OK: File Transfer Complete."}));
    EXPECT_EQ(readFile(folder.filePath("x.bin")), "payload");
}

TEST(FtpScripted, AnEndlessLineEndsTheOperation)
{
    ScriptedFtpServer server;
    server.greet("220-Hi\r\n" + QByteArray(100 * 1024, 'x'));
    FtpRun run;
    aim(*run.session, server);
    run.session->StartGetFile();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status->ends, QStringList({"ERR: " + FTPTexts::LineTooLong}));
    EXPECT_TRUE(run.session->CommandSocket.isNull());
    EXPECT_LE(run.session->Buffer.Pending().size(), 1);
}

TEST(FtpScripted, LineBreaksInArgumentsSendNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(FTPSessionClass&)> set;
        std::function<void(ScriptedFtpServer&)> script;
    };
    const Case cases[] = {
        {"user", [](FTPSessionClass& s) { s.ServerUserID = "u\r\nDELE victim"; },
         [](ScriptedFtpServer& sv) { sv.greet("220 Hi\r\n"); }},
        {"directory", [](FTPSessionClass& s) { s.SetServerDirectoryPathName("pub\nDELE victim"); },
         [](ScriptedFtpServer& sv) { logon(sv); }},
        {"file name",
         [](FTPSessionClass& s) { s.AddFileName(QStringLiteral("a") + QChar(0) + "DELE victim"); },
         [](ScriptedFtpServer& sv) { logon(sv).expect("PASV").reply(sv.pasvReply()).expect("TYPE").reply("200 T\r\n"); }},
    };
    for (const Case& c : cases) {
        ScriptedFtpServer server;
        c.script(server);
        FtpRun run;
        aim(*run.session, server);
        c.set(*run.session);
        run.session->StartDeleteFile();
        ASSERT_TRUE(run.waitForEnd()) << c.what;
        EXPECT_EQ(run.status->ends, QStringList({"ERR: " + FTPTexts::BadArgument})) << c.what;
        EXPECT_FALSE(server.received().contains("victim")) << c.what;
        EXPECT_EQ(server.failure(), "") << c.what;
    }
}

TEST(FtpScripted, HostileNamesWriteNothingOutsideTheFolder)
{
    QTemporaryDir parent;
    const QString folder = parent.filePath("inbox");
    const QString outside = parent.filePath("outside.txt");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(outside, "keep me"));
    ASSERT_TRUE(QFile::link(outside, folder + "/link.txt"));
    const QMap<QString, QByteArray> before = snapshot(parent.path());

    const QString names[] = {"../outside.txt", "sub/x.txt", "..\\x.txt", "..", ".", "",
                             QStringLiteral("a") + QChar(1) + "b", "/etc/x.txt"};
    for (const QString& name : names) {
        ScriptedFtpServer server;
        logon(server).expect("PASV").reply(server.pasvReply()).expect("TYPE I").reply("200 Type\r\n");
        FtpRun run;
        aim(*run.session, server, folder);
        run.session->AddFileName(name);
        run.session->StartGetFile();
        ASSERT_TRUE(run.waitForEnd()) << name.toStdString();
        // A control character in the name is shown escaped, never raw; the reason follows.
        const QString shown = QString(name).replace(QChar(1), QStringLiteral("\\x01"));
        EXPECT_EQ(run.status->ends,
                  QStringList({"ERR: Error writing local file: " + shown + " (" + ServerNameProblem(name) + ")"}))
            << name.toStdString();
        EXPECT_FALSE(ServerNameProblem(name).isEmpty());
        EXPECT_FALSE(server.received().contains("RETR")) << name.toStdString();
        EXPECT_EQ(server.failure(), "");
    }
    EXPECT_EQ(snapshot(parent.path()), before);

    // A link in the folder is replaced, never written through; a Latin-1 name
    // goes out as Latin-1 bytes and lands under its own name.
    for (const QString& name : {QStringLiteral("link.txt"), QStringLiteral("Müller.txt")}) {
        ScriptedFtpServer server;
        logon(server).expect("PASV").reply(server.pasvReply()).expect("TYPE I").reply("200 Type\r\n")
            .expect("RETR").reply("150 Go\r\n").sendData("fresh").closeData().reply("226 Done\r\n")
            .expect("QUIT").reply("221 Bye\r\n");
        FtpRun run;
        aim(*run.session, server, folder);
        run.session->AddFileName(name);
        run.session->StartGetFile();
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(run.status->ends, QStringList({"OK: File Transfer Complete."}));
        EXPECT_TRUE(server.received().contains("RETR " + name.toLatin1() + "\r\n"));
        const QFileInfo landed(folder + "/" + name);
        EXPECT_TRUE(landed.isFile() && !landed.isSymLink());
        EXPECT_EQ(readFile(landed.filePath()), "fresh");
    }
    EXPECT_EQ(readFile(outside), "keep me");
}

TEST(FtpScripted, AnUploadSendsNothingBeforeItsFileIsOpenAndStorAccepted)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeFile(folder.filePath("there.bin"), patternBytes(9000)));

    // A missing local file: STOR never goes out, so the server's copy survives.
    ScriptedFtpServer missing;
    logon(missing).expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(missing.pasvReply());
    FtpRun run;
    aim(*run.session, missing, folder.path());
    run.session->AddFileName("absent.bin");
    run.session->StartPutFile();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status->ends, QStringList({"ERR: Cannot Find File: absent.bin"}));
    EXPECT_FALSE(missing.received().contains("STOR"));

    // A refused STOR: the data connection is up, yet no byte is sent.
    ScriptedFtpServer refused;
    logon(refused).expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(refused.pasvReply())
        .expect("STOR there.bin").pause(200).reply("553 Not here\r\n");
    FtpRun r;
    aim(*r.session, refused, folder.path());
    r.session->AddFileName("there.bin");
    r.session->StartPutFile();
    ASSERT_TRUE(r.waitForEnd());
    EXPECT_EQ(r.status->ends, QStringList({"ERR: Error: 553 Not here\r"}));
    EXPECT_EQ(refused.dataConnections(), 1);
    EXPECT_TRUE(refused.dataReceived().isEmpty());
}

TEST(FtpScripted, ActiveModeListensBeforePortAndNeedsAnIPv4Address)
{
    // A socket that shows its local address in IPv4-mapped IPv6 form, or as
    // an IPv6 address with no IPv4 form at all.
    class ShownAddressSocket : public TcpSocket
    {
    public:
        ShownAddressSocket(QObject* parent, bool ipv4Form)
            : TcpSocket(parent), m_ipv4Form(ipv4Form) {}
        QHostAddress LocalAddress() const override
        {
            const QHostAddress real = TcpSocket::LocalAddress();
            if (!IsConnected())
                return real;
            return m_ipv4Form ? QHostAddress("::ffff:" + real.toString()) : QHostAddress("::1");
        }

    private:
        bool m_ipv4Form;
    };

    for (bool ipv4Form : {true, false}) {
        ScriptedFtpServer server;
        logon(server).expect("TYPE I").reply("200 Type\r\n");
        if (ipv4Form) {
            // The server connects the moment PORT arrives: the client listens already.
            server.expect("PORT 127,0,0,1,").connectToPort().reply("200 Port\r\n")
                .expect("STOR up.bin").reply("150 Go\r\n").awaitDataEnd().reply("226 Done\r\n")
                .expect("QUIT").reply("221 Bye\r\n");
        }
        QTemporaryDir folder;
        ASSERT_TRUE(writeFile(folder.filePath("up.bin"), patternBytes(10000)));
        FtpRun run;
        aim(*run.session, server, folder.path());
        run.session->PassiveMode = false;
        const auto [first, last] = freePortRange(4);
        run.session->SetDataPortRange(first, last);
        run.session->SocketFactory = [ipv4Form](QObject* parent) { return new ShownAddressSocket(parent, ipv4Form); };
        run.session->AddFileName("up.bin");
        run.session->StartPutFile();
        ASSERT_TRUE(run.waitForEnd());
        if (ipv4Form) {
            EXPECT_EQ(run.status->ends, QStringList({"OK: File Transfer Complete."}));
            EXPECT_EQ(server.dataReceived(), patternBytes(10000));
        } else {
            EXPECT_EQ(run.status->ends, QStringList({"ERR: " + FTPTexts::NoIPv4}));
            EXPECT_FALSE(server.received().contains("PORT"));
        }
        EXPECT_EQ(server.failure(), "");
    }

    // A data port that cannot be listened on ends the operation before PORT.
    ScriptedFtpServer busy;
    logon(busy);
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    FtpRun run;
    aim(*run.session, busy);
    run.session->PassiveMode = false;
    run.session->SetDataPortRange(squatter.serverPort(), squatter.serverPort());
    run.session->AddFileName("x.txt");
    run.session->StartDeleteFile();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status->ends, QStringList({"ERR: Error: 105"}));
    EXPECT_FALSE(busy.received().contains("PORT"));
}

TEST(FtpScripted, TheStatusObjectMayLogOffFromAnErrorReport)
{
    // Logged on: an error's report logs off; QUIT still goes out on the open
    // connection, and the log-off closes both connections.
    ScriptedFtpServer server;
    logon(server).expect("CWD nowhere").reply("550 No such directory\r\n").expect("QUIT").reply("221 Bye\r\n");
    FtpRun run;
    aim(*run.session, server);
    FTPSessionClass* s = run.session.get();
    run.session->Logon();
    ASSERT_TRUE(run.waitForEnd());
    run.status->onError = [s](const QString&) { s->Logoff(); };
    run.session->SetServerDirectoryPathName("nowhere");
    run.session->ChangeDir();
    ASSERT_TRUE(run.waitForEnds(3));
    EXPECT_EQ(run.status->ends, QStringList({"OK: Logon Complete.", "ERR: Error: 550 No such directory\r",
                                             "OK: Logoff Complete."}));
    EXPECT_TRUE(run.session->CommandSocket.isNull());
    EXPECT_TRUE(run.session->DataSocket.isNull());

    // A lost connection: the log-off finds it gone and reports that once; the
    // session lets both connections go.
    ScriptedFtpServer lost;
    lost.greet("220 Hi\r\n").expect("USER u").closeControl();
    FtpRun gone;
    aim(*gone.session, lost);
    FTPSessionClass* g = gone.session.get();
    gone.status->onError = [g, &gone](const QString&) {
        if (gone.status->ends.size() == 1)
            g->Logoff();
    };
    gone.session->StartGetFile();
    ASSERT_TRUE(gone.waitForEnds(2));
    EXPECT_EQ(gone.status->ends, QStringList({"ERR: Error: 102", "ERR: Connection Lost."}));
    EXPECT_TRUE(gone.session->CommandSocket.isNull());
    EXPECT_TRUE(gone.session->DataSocket.isNull());

    // A session never logged on has nothing to log off.
    FtpRun fresh;
    fresh.session->Logoff();
    fresh.session->MakeDir();
    EXPECT_EQ(fresh.status->ends, QStringList({"ERR: Data Socket is no longer active.",
                                               "ERR: Data Socket is no longer active."}));
}

TEST(FtpScripted, EngineDetails)
{
    ScriptedFtpServer server;
    logon(server).expect("CWD /Passwords").reply("250 Ok\r\n").expect("NOOP").reply("200 Fine\r\n")
        .expect("CWD /quiet");
    FtpRun run;
    FTPSessionClass& s = *run.session;
    aim(s, server);
    s.Logon();
    ASSERT_TRUE(run.waitForEnd());

    // A command holding "pass" anywhere is shown as PASS alone.
    s.SetServerDirectoryPathName("/Passwords");
    s.ChangeDir();
    ASSERT_TRUE(run.waitForEnds(2));
    EXPECT_TRUE(run.status->transcript.contains("R: PASS"));
    EXPECT_FALSE(run.status->transcript.join("\n").contains("CWD /Passwords"));
    EXPECT_TRUE(server.received().contains("CWD /Passwords\r\n"));

    // A forced NOOP goes out as NOOP and is shown as it was asked for.
    run.status->transcript.clear();
    s.NextFTPStep("PROBE", "FORCENOOP", "Probe the server");
    ASSERT_TRUE(WaitUntil([&] { return run.status->responses().contains("200 Fine"); }, 60000));
    EXPECT_EQ(run.status->transcript, QStringList({"R: FORCENOOP", "S: Probe the server", "R: 200 Fine"}));

    // A bare code drives the running machine without touching the buffer.
    s.SetServerDirectoryPathName("/quiet");
    s.ChangeDir();
    ASSERT_TRUE(WaitUntil([&] { return server.received().contains("CWD /quiet"); }, 60000));
    s.Buffer.Append("pending");
    s.ParseCommandBuffer(250);
    EXPECT_EQ(run.lastEnd(), "OK: Directory Change Complete.");
    EXPECT_EQ(s.Buffer.Pending(), "pending");
    EXPECT_EQ(server.failure(), "");
}
