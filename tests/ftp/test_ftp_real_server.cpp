// The FTP client against a real FTP server (python3-pyftpdlib on 127.0.0.1), in
// passive and in active mode: transfers byte for byte, several files per
// session, restarts, deletes, renames, a logged-on session carrying every
// command, and the server's refusals and failures.

#include "RealFtpFixture.h"

#include "ftp/FTPDataSocket.h"
#include "support/headless/FileSizeLimit.h"
#include "support/headless/FtpServer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>


namespace {

class FtpRealServer : public RealFtpFixture
{
};

// Each TEST_P below runs once per value, true for passive and false for active mode, and the
// generator puts that word into the test's name in place of an index.
INSTANTIATE_TEST_SUITE_P(Modes, FtpRealServer, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

// Sizes around the upload chunk of 2048 bytes, several chunks, about 1 MiB.
const qsizetype kSizes[] = {0, 1, 2047, 2048, 2049, 3 * 2048 + 5, (1 << 20) + 17};

// The size is part of the name, so the files of one run cannot collide and the name can serve as
// the key of the progress maps.
QString sizeName(qsizetype size)
{
    return QStringLiteral("f%1.bin").arg(size);
}

} // namespace

TEST_P(FtpRealServer, DownloadsAndUploadsAreByteExact)
{
    // A fatal assertion inside a helper returns from the helper alone. The wrapper passes the
    // failure on, so the test stops here instead of going on without a server.
    ASSERT_NO_FATAL_FAILURE(startServer());
    for (qsizetype size : kSizes)
        ASSERT_TRUE(writeFile(server->path(sizeName(size)), patternBytes(size, int(size))));

    FtpRun down;
    ASSERT_NO_FATAL_FAILURE(configure(*down.session));
    std::map<QString, int> downProgress;
    trackProgress(down, downProgress);
    for (qsizetype size : kSizes)
        down.session->AddFileName(sizeName(size));
    down.session->StartGetFile();
    ASSERT_TRUE(down.waitForEnd(30000));
    // All seven files go through one session, and the list holds a single end: it is reported for
    // the whole queue and not per file.
    EXPECT_EQ(down.status->ends, QStringList({"OK: File Transfer Complete."}));
    for (qsizetype size : kSizes) {
        EXPECT_EQ(readFile(local.filePath(sizeName(size))), patternBytes(size, int(size))) << size;
        if (size > 0)
            EXPECT_EQ(downProgress[sizeName(size)], size) << size;
    }

    // Up again under new names, from the files just fetched.
    QTemporaryDir upFolder;
    // The content differs from that of the downloads, as the pattern's second argument is one
    // higher, so bytes from the first half cannot pass for an upload.
    for (qsizetype size : kSizes)
        ASSERT_TRUE(writeFile(upFolder.filePath("up" + sizeName(size)), patternBytes(size, int(size) + 1)));
    FtpRun up;
    ASSERT_NO_FATAL_FAILURE(configure(*up.session));
    up.session->SetLocalDirectoryPathName(upFolder.path() + "/");
    std::map<QString, int> upProgress;
    trackProgress(up, upProgress);
    for (qsizetype size : kSizes)
        up.session->AddFileName("up" + sizeName(size));
    up.session->StartPutFile();
    ASSERT_TRUE(up.waitForEnd(30000));
    EXPECT_EQ(up.status->ends, QStringList({"OK: File Transfer Complete."}));
    for (qsizetype size : kSizes) {
        EXPECT_EQ(readFile(server->path("up" + sizeName(size))), patternBytes(size, int(size) + 1)) << size;
        // operator[] gives 0 for a name without an entry, so the empty file passes here whether or
        // not progress was reported for it.
        EXPECT_EQ(upProgress["up" + sizeName(size)], size) << size;
    }
    EXPECT_TRUE(up.session->CommandSocket.isNull());
    EXPECT_TRUE(up.session->DataSocket.isNull());
}

TEST_P(FtpRealServer, SeveralFilesPerSessionManyTimesOver)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    // Even rounds download and odd ones upload, each with a new session and folder against the
    // same server. The sizes shift with the round: round 3 sends 211, 4099 and 20933 bytes.
    for (int round = 0; round < 20; ++round) {
        const bool download = round % 2 == 0;
        const QList<qsizetype> sizes = {qsizetype(100 + round * 37), qsizetype(4096 + round),
                                        qsizetype(20000 + round * 311)};
        QTemporaryDir folder;
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        run.session->SetLocalDirectoryPathName(folder.path() + "/");
        std::map<QString, int> progress;
        trackProgress(run, progress);
        for (int i = 0; i < sizes.size(); ++i) {
            const QString name = QStringLiteral("r%1-%2.bin").arg(round).arg(i);
            // The direction decides which side gets the source file. The check after the transfer
            // reads the opposite side, so it cannot look at the source by mistake.
            const QString source = download ? server->path(name) : folder.filePath(name);
            ASSERT_TRUE(writeFile(source, patternBytes(sizes[i], round + i)));
            run.session->AddFileName(name);
        }
        download ? run.session->StartGetFile() : run.session->StartPutFile();
        ASSERT_TRUE(run.waitForEnd()) << "round " << round;
        ASSERT_EQ(run.status->ends, QStringList({"OK: File Transfer Complete."})) << "round " << round;
        for (int i = 0; i < sizes.size(); ++i) {
            const QString name = QStringLiteral("r%1-%2.bin").arg(round).arg(i);
            const QString target = download ? folder.filePath(name) : server->path(name);
            ASSERT_EQ(readFile(target), patternBytes(sizes[i], round + i)) << "round " << round << " file " << i;
            ASSERT_EQ(progress[name], sizes[i]) << "round " << round << " file " << i;
        }
    }
}

TEST_P(FtpRealServer, RestartedDownloadAndUploadCompleteTheFile)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QByteArray whole = patternBytes(10000, 3);
    ASSERT_TRUE(writeFile(server->path("down.bin"), whole));
    // The local down.bin holds the first 3000 of 10000 bytes, and the server's up.bin the first
    // 5000. The restarts have to bring the other 7000 and 5000, at the right offset, for the files
    // to equal the whole again.
    ASSERT_TRUE(writeFile(local.filePath("down.bin"), whole.left(3000)));
    ASSERT_TRUE(writeFile(server->path("up.bin"), whole.left(5000)));
    ASSERT_TRUE(writeFile(local.filePath("up.bin"), whole));

    FtpRun run;
    ASSERT_NO_FATAL_FAILURE(configure(*run.session));
    // The single-file calls work on a session that is already logged on. waitForEnds counts all
    // ends since the run began, so the numbers go up: logon 1, download 2, upload 3, logoff 4.
    run.session->Logon();
    ASSERT_TRUE(run.waitForEnds(1));
    ASSERT_EQ(run.lastEnd(), "OK: Logon Complete.");

    run.session->AddFileName("down.bin");
    run.session->RestartGetSingleFile();
    ASSERT_TRUE(run.waitForEnds(2));
    EXPECT_EQ(run.lastEnd(), "OK: File Transfer Complete.");
    EXPECT_EQ(readFile(local.filePath("down.bin")), whole);
    EXPECT_EQ(run.session->RestartByteCount, 3000);
    EXPECT_EQ(run.status->progress.last(), 10000); // the whole file's length
    EXPECT_TRUE(run.status->responses().contains("REST 3000"));

    // Cleared so that last() below cannot return the download's 10000 if the upload reports
    // nothing.
    run.status->progress.clear();
    run.session->AddFileName("up.bin");
    run.session->RestartPutSingleFile();
    ASSERT_TRUE(run.waitForEnds(3));
    EXPECT_EQ(run.lastEnd(), "OK: File Transfer Complete.");
    EXPECT_EQ(readFile(server->path("up.bin")), whole);
    // The upload has to ask the server how much it holds, and the answer, 5000, becomes the REST
    // offset. The download takes its offset from the local file's length instead.
    EXPECT_TRUE(run.status->responses().contains("SIZE up.bin"));
    EXPECT_TRUE(run.status->responses().contains("REST 5000"));
    EXPECT_EQ(run.status->progress.last(), 5000); // counted from the restart offset

    run.session->Logoff();
    ASSERT_TRUE(run.waitForEnds(4));
    EXPECT_EQ(run.lastEnd(), "OK: Logoff Complete.");
}

TEST_P(FtpRealServer, DeleteRemovesTheQueueInReverseOrder)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    for (const char* name : {"a.txt", "b.txt", "c.txt", "keep.txt"})
        ASSERT_TRUE(writeFile(server->path(name), name));
    FtpRun run;
    ASSERT_NO_FATAL_FAILURE(configure(*run.session));
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        run.session->AddFileName(name);
    const int firstPort = run.session->DataPort;
    run.session->StartDeleteFile();
    ASSERT_TRUE(run.waitForEnd());

    // Every command and step description, and one end, in order.
    QStringList expected = {"R: ", "S: Start Delete File Sequence", "R: USER tester", "S: Send UserID",
                            "R: PASS", "S: Send Password"};
    for (const char* name : {"c.txt", "b.txt", "a.txt"}) {
        // Each deletion is preceded by its own data port command and TYPE, although DELE itself
        // moves no data, so these steps appear three times in the transcript.
        if (passive())
            expected << "R: PASV" << "S: Passive Mode";
        else
            expected << "R: PORT 127,0,0,1,<port>" << "S: Set data port to: <port>";
        expected << "R: TYPE I" << "S: Change transfer type." << QStringLiteral("R: DELE %1").arg(name)
                 << QStringLiteral("S: Deleting %1").arg(name);
    }
    expected << "R: QUIT" << "S: FTP Session Complete." << "OK: File has been deleted.";
    QStringList got;
    // Matches the server's replies, three digits and then a blank or a dash. They are left out so
    // that the list holds just the client's commands, its steps and the end.
    static const QRegularExpression replyLine(QStringLiteral("^R: \\d\\d\\d[ -]"));
    for (const QString& entry : run.status->transcript)
        if (!replyLine.match(entry).hasMatch())
            got << entry;
    // In active mode each transfer listens on a port of its own, the first the session's data
    // port and each later one another; a port another program holds meanwhile is passed over, so
    // which later ones depends on the machine. The PORT command names the port the step says.
    static const QRegularExpression portLine(QStringLiteral("^R: PORT 127,0,0,1,(\\d+),(\\d+)$"));
    QList<int> ports;
    // The loop stops one short of the end because it also reads the entry after the PORT line. The
    // two numbers give the port back, 117 * 256 + 51 = 30003 for instance, and both entries are
    // then rewritten with a placeholder to match the expected list.
    for (qsizetype i = 0; i + 1 < got.size(); ++i) {
        const QRegularExpressionMatch m = portLine.match(got[i]);
        if (!m.hasMatch()) continue;
        const int port = m.captured(1).toInt() * 256 + m.captured(2).toInt();
        EXPECT_EQ(got[i + 1], QStringLiteral("S: Set data port to: %1").arg(port));
        EXPECT_FALSE(ports.contains(port)) << port;
        ports << port;
        got[i] = QStringLiteral("R: PORT 127,0,0,1,<port>");
        got[i + 1] = QStringLiteral("S: Set data port to: <port>");
    }
    // value(0) returns 0 for an empty list where an index would be out of range, so a run without
    // a PORT line fails the comparison instead of crashing.
    if (!passive()) EXPECT_EQ(ports.value(0), firstPort);
    EXPECT_EQ(got, expected);

    const QStringList log = server->commandLog();
    EXPECT_EQ(log.filter(QRegularExpression("^DELE ")), QStringList({"DELE c.txt", "DELE b.txt", "DELE a.txt"}));
    EXPECT_TRUE(log.contains("PASS ******"));
    EXPECT_FALSE(log.join("\n").contains(server->password()));
    // keep.txt was never queued, so its survival shows that nothing beyond the queue was deleted.
    EXPECT_EQ(QDir(server->root()).entryList(QDir::Files), QStringList({"keep.txt"}));
}

TEST_P(FtpRealServer, RenameTakesPairsFromTheQueue)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(writeFile(server->path("old1.txt"), "one"));
    ASSERT_TRUE(writeFile(server->path("old2.txt"), "two"));
    FtpRun run;
    ASSERT_NO_FATAL_FAILURE(configure(*run.session));
    // Each pair is queued with the new name first and the old one second. Names are taken from the
    // end, so old2.txt comes out first for RNFR, then new2.txt for RNTO, and the pair added first
    // is renamed last.
    for (const char* name : {"new1.txt", "old1.txt", "new2.txt", "old2.txt"})
        run.session->AddFileName(name);
    run.session->StartRenameFile();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.status->ends, QStringList({"OK: File Rename Complete."}));
    EXPECT_EQ(QDir(server->root()).entryList(QDir::Files), QStringList({"new1.txt", "new2.txt"}));
    EXPECT_EQ(readFile(server->path("new2.txt")), "two");
    EXPECT_EQ(server->commandLog().filter(QRegularExpression("^RN")),
              QStringList({"RNFR old2.txt", "RNTO new2.txt", "RNFR old1.txt", "RNTO new1.txt"}));
}

TEST_P(FtpRealServer, OneLoggedOnSessionCarriesEveryCommand)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(writeFile(local.filePath("x.bin"), patternBytes(7000)));
    QTemporaryDir back;
    FtpRun run;
    FTPSessionClass& s = *run.session;
    ASSERT_NO_FATAL_FAILURE(configure(s));
    int ends = 0;
    // Runs one command and waits for exactly one more end than before, which must carry the given
    // text. The assertions return from the lambda alone, so after a failed step the following ones
    // still run and may fail in its wake.
    auto step = [&](const std::function<void()>& start, const QString& expectedEnd) {
        start();
        ASSERT_TRUE(run.waitForEnds(++ends)) << expectedEnd.toStdString();
        ASSERT_EQ(run.lastEnd(), expectedEnd);
        ASSERT_TRUE(s.ConnectionTimer.isNull()); // an idle open session is not timed
    };

    step([&] { s.Logon(); }, "OK: Logon Complete.");
    step([&] { s.SetServerDirectoryPathName("sub"); s.MakeDir(); }, "OK: Directory Created.");
    step([&] { s.ChangeDir(); }, "OK: Directory Change Complete.");
    step([&] { s.GetWorkingDir(); }, "OK: The working directory has been transferred.");
    EXPECT_TRUE(run.status->responses().contains("257 \"/sub\" is the current directory."));
    step([&] { s.AddFileName("x.bin"); s.PutSingleFile(); }, "OK: File Transfer Complete.");
    EXPECT_EQ(readFile(server->path("sub/x.bin")), patternBytes(7000));
    // The local folder is switched before the download, so the file lands in back. Otherwise it
    // would go over the original x.bin, and the comparison would prove nothing.
    step([&] { s.SetLocalDirectoryPathName(back.path() + "/"); s.AddFileName("x.bin"); s.GetSingleFile(); },
         "OK: File Transfer Complete.");
    EXPECT_EQ(readFile(back.filePath("x.bin")), patternBytes(7000));
    step([&] { s.AddFileName("y.bin"); s.AddFileName("x.bin"); s.RenameSingleFile(); }, "OK: File Rename Complete.");
    step([&] { s.ChmodMask = "644"; s.AddFileName("y.bin"); s.ChmodSingleFile(); }, "OK: Chmod Command Complete.");
    EXPECT_TRUE(server->commandLog().contains("SITE CHMOD 644 y.bin"));
    step([&] { s.AddFileName("y.bin"); s.DeleteSingleFile(); }, "OK: File has been deleted.");
    EXPECT_FALSE(QFileInfo::exists(server->path("sub/y.bin")));
    step([&] { s.GetStatus(); }, "OK: System information received.");
    step([&] { s.GetSystemInfo(); }, "OK: System information received.");
    EXPECT_TRUE(run.status->responses().contains("215 UNIX Type: L8"));
    // The session has to leave sub before removing it, because "sub" is relative to the current
    // directory. The folder is empty by now, as y.bin was deleted above.
    step([&] { s.ParentDir(); }, "OK: Directory Change Complete.");
    step([&] { s.SetServerDirectoryPathName("sub"); s.RemoveDir(); }, "OK: Empty Directory Removed.");
    EXPECT_FALSE(QFileInfo::exists(server->path("sub")));
    // An abort with no transfer under way still gives one end, and it leaves the command
    // connection open for the logoff.
    step([&] { s.AbortTransfer(); }, "OK: Transfer Aborted");
    ASSERT_FALSE(s.CommandSocket.isNull());
    step([&] { s.Logoff(); }, "OK: Logoff Complete.");
    EXPECT_TRUE(s.CommandSocket.isNull()); // logging off closes both connections
    EXPECT_TRUE(s.DataSocket.isNull());

    // Every command went out once, in order (the server's own log).
    const QStringList log = server->commandLog();
    QStringList verbs;
    for (const QString& line : log)
        verbs << line.section(' ', 0, 0);
    // PASV or PORT depends on the mode, and TYPE is only preparation for a transfer. Without them
    // one list fits both modes.
    verbs.removeAll("PASV");
    verbs.removeAll("PORT");
    verbs.removeAll("TYPE");
    EXPECT_EQ(verbs, QStringList({"USER", "PASS", "MKD", "CWD", "PWD", "STOR", "RETR", "RNFR", "RNTO", "SITE",
                                  "DELE", "STAT", "SYST", "CDUP", "RMD", "ABOR", "QUIT"}));
}

TEST_P(FtpRealServer, RefusalsEndWithTheReplyAndLeaveLaterNamesQueued)
{
    ASSERT_NO_FATAL_FAILURE(startServer(FtpServerOptions{.refuse = {"b.txt"}}));
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        ASSERT_TRUE(writeFile(server->path(name), name));

    {   // A wrong password.
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        run.session->ServerPassword = "wrong";
        run.session->StartGetFile();
        ASSERT_TRUE(run.waitForEnd());
        // The reply text is passed on with its closing CR, so the expected string has to contain
        // it.
        EXPECT_EQ(run.status->ends, QStringList({"ERR: Error: 530 Authentication failed.\r"}));
        EXPECT_TRUE(run.session->CommandSocket.isNull());
    }
    {   // A server directory that is not there.
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        run.session->SetServerDirectoryPathName("missing");
        run.session->AddFileName("a.txt");
        run.session->StartGetFile();
        ASSERT_TRUE(run.waitForEnd());
        ASSERT_EQ(run.status->ends.size(), 1);
        EXPECT_TRUE(run.lastEnd().startsWith("ERR: Error: 550 ")) << run.lastEnd().toStdString();
        // The refusal came before the first name was taken, so the queue is still complete.
        EXPECT_EQ(run.session->Files, QStringList({"a.txt"}));
    }
    // The download has to come before the delete: the second pass removes c.txt from the server,
    // and the first still needs it there.
    for (bool download : {true, false}) {
        // DELE or RETR of b refused: c is done, b has left the queue, a stays queued.
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            run.session->AddFileName(name);
        download ? run.session->StartGetFile() : run.session->StartDeleteFile();
        ASSERT_TRUE(run.waitForEnd());
        ASSERT_EQ(run.status->ends.size(), 1);
        EXPECT_TRUE(run.lastEnd().startsWith("ERR: Error: 550 Not allowed by the test server.\r"))
            << run.lastEnd().toStdString();
        EXPECT_EQ(run.session->Files, QStringList({"a.txt"}));
        if (download) {
            EXPECT_EQ(readFile(local.filePath("c.txt")), "c.txt");
            EXPECT_FALSE(QFileInfo::exists(local.filePath("a.txt")));
            // The refused file never arrived: nothing of it is left under its name.
            EXPECT_FALSE(QFileInfo::exists(local.filePath("b.txt")));
        } else {
            EXPECT_EQ(QDir(server->root()).entryList(QDir::Files), QStringList({"a.txt", "b.txt"}));
        }
    }
}

// A download cut short leaves nothing under the file's name: a file that did not arrive whole
// is removed, and a restarted one is cut back to what it held before the restart.
TEST_P(FtpRealServer, ADroppedDataConnectionIsAnErrorAndLeavesNoCutFile)
{
    ASSERT_NO_FATAL_FAILURE(startServer(FtpServerOptions{.dropAfter = 3000}));
    const QByteArray whole = patternBytes(100000);
    ASSERT_TRUE(writeFile(server->path("big.bin"), whole));
    {
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        run.session->AddFileName("big.bin");
        run.session->StartGetFile();
        ASSERT_TRUE(run.waitForEnd());
        ASSERT_EQ(run.status->ends.size(), 1);
        EXPECT_TRUE(run.lastEnd().startsWith("ERR: Error: 426 ")) << run.lastEnd().toStdString();
        EXPECT_FALSE(QFileInfo::exists(local.filePath("big.bin")));
    }
    {
        // The restart begins with 5000 good bytes on disk, and the server drops the connection
        // after 3000 bytes of data. Whatever arrived in between has to go again: the file must be
        // back at 5000 bytes, so that a later restart starts from a sound offset.
        ASSERT_TRUE(writeFile(local.filePath("big.bin"), whole.left(5000)));
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        run.session->Logon();
        ASSERT_TRUE(run.waitForEnds(1));
        ASSERT_EQ(run.lastEnd(), "OK: Logon Complete.");
        run.session->AddFileName("big.bin");
        run.session->RestartGetSingleFile();
        ASSERT_TRUE(run.waitForEnds(2));
        EXPECT_TRUE(run.lastEnd().startsWith("ERR: Error: 426 ")) << run.lastEnd().toStdString();
        EXPECT_EQ(run.session->RestartByteCount, 5000);
        EXPECT_EQ(readFile(local.filePath("big.bin")), whole.left(5000));
    }
}

TEST_P(FtpRealServer, ALostServerIsAnErrorWithItsCode)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(writeFile(server->path("big.bin"), patternBytes(8 << 20)));
    FtpRun run;
    ASSERT_NO_FATAL_FAILURE(configure(*run.session));
    run.session->AddFileName("big.bin");
    FtpServer* s = server.get();
    // The kill hangs on a progress report, so the server goes away after the transfer has begun
    // and not before it, with most of the 8 MiB still to come.
    run.status->onProgress = [s](int) { s->kill(); };
    run.session->StartGetFile();
    ASSERT_TRUE(run.waitForEnd());
    ASSERT_EQ(run.status->ends.size(), 1);
    // The loss can show up as a closed connection or as another socket error, so the number is
    // left open. What matters is that a bare code follows and not the text of a reply.
    EXPECT_TRUE(QRegularExpression("^ERR: Error: \\d+$").match(run.lastEnd()).hasMatch())
        << run.lastEnd().toStdString();
    EXPECT_TRUE(run.session->CommandSocket.isNull());
    EXPECT_FALSE(QFileInfo::exists(local.filePath("big.bin")));

    // No server at all: no connection.
    FtpRun none;
    ASSERT_NO_FATAL_FAILURE(configure(*none.session));
    none.session->StartDeleteFile();
    ASSERT_TRUE(none.waitForEnd());
    // The killed server's port takes no connection, and 103 is the code that TcpErrorCode gives
    // for a refused one.
    EXPECT_EQ(none.status->ends, QStringList({"ERR: Error: 103"}));
}

TEST_P(FtpRealServer, GreetingsAndRepliesOfOtherShapes)
{
    const struct
    {
        FtpServerOptions options;
        bool nt;
    } cases[] = {
        {FtpServerOptions{.greeting = "multiline"}, false},
        {FtpServerOptions{.greeting = "plainmiddle"}, false},
        {FtpServerOptions{.greeting = "microsoft"}, true},
        {FtpServerOptions{.multiline226 = true}, false},
        {FtpServerOptions{.quitUnanswered = true}, false},
    };
    for (const auto& c : cases) {
        // Each case gets a server of its own, started with that case's options. All of them must
        // end in success, even the one whose QUIT is never answered, where waiting for the reply
        // must not turn a finished transfer into an error.
        ASSERT_NO_FATAL_FAILURE(startServer(c.options));
        ASSERT_TRUE(writeFile(server->path("g.bin"), patternBytes(5000)));
        ASSERT_TRUE(writeFile(local.filePath("u.bin"), patternBytes(6000)));
        // The download uses the blank filter, the upload the dash filter.
        for (bool download : {true, false}) {
            FtpRun run;
            ASSERT_NO_FATAL_FAILURE(configure(*run.session));
            run.session->AddFileName(download ? "g.bin" : "u.bin");
            download ? run.session->StartGetFile() : run.session->StartPutFile();
            ASSERT_TRUE(run.waitForEnd());
            EXPECT_EQ(run.status->ends, QStringList({"OK: File Transfer Complete."}))
                << c.options.greeting.toStdString() << " download " << download;
            EXPECT_EQ(run.session->NT, c.nt);
        }
        EXPECT_EQ(readFile(local.filePath("g.bin")), patternBytes(5000));
        EXPECT_EQ(readFile(server->path("u.bin")), patternBytes(6000));
        // Removed so that the next case cannot pass its check on the copy fetched in this one.
        QFile::remove(local.filePath("g.bin"));
    }
}

TEST_P(FtpRealServer, AFullDiskIsAnErrorNeverASuccess)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    for (qsizetype size : {qsizetype(100000), qsizetype(1 << 20)})
        ASSERT_TRUE(writeFile(server->path(sizeName(size)), patternBytes(size)));
    for (qsizetype size : {qsizetype(100000), qsizetype(1 << 20)}) {
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        run.session->AddFileName(sizeName(size));
        {
            // The limit of 65536 bytes lies below both sizes, 100000 and 1048576, so writing fails
            // part way through, as it would on a full disk. The braces end the limit's life right
            // after the run, before the checks and the next file.
            FileSizeLimit full(64 * 1024);
            ASSERT_TRUE(full.ok());
            run.session->StartGetFile();
            ASSERT_TRUE(run.waitForEnd());
        }
        // Said with the file's path and the system's reason.
        EXPECT_EQ(run.status->ends,
                  QStringList({"ERR: Error writing local file: " + local.filePath(sizeName(size)) + " (File too large)"}))
            << size;
    }
}

TEST_P(FtpRealServer, AnAbortDuringADownloadEndsOnceAsAborted)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(writeFile(server->path("big.bin"), patternBytes(8 << 20)));
    FtpRun run;
    FTPSessionClass& s = *run.session;
    ASSERT_NO_FATAL_FAILURE(configure(s));
    s.Logon();
    ASSERT_TRUE(run.waitForEnd());
    // Progress may be reported again after the abort. The flag keeps the callback from calling
    // AbortTransfer a second time, which could add an end of its own and spoil the count.
    bool aborted = false;
    run.status->onProgress = [&](int) {
        if (!aborted) {
            aborted = true;
            s.AbortTransfer();
        }
    };
    s.AddFileName("big.bin");
    s.GetSingleFile();
    ASSERT_TRUE(run.waitForEnds(2));
    // The callback refers to locals of this test and its work is done, so it is taken off before
    // the session goes on.
    run.status->onProgress = nullptr;
    // The data connection's close and the server's 426 belong to the abort:
    // neither adds a report.
    EXPECT_FALSE(WaitUntil([&] { return run.status->ends.size() > 2; }, 300));
    EXPECT_EQ(run.status->ends, QStringList({"OK: Logon Complete.", "OK: Transfer Aborted"}));

    // The abort ended the transfer and not the session, so the same connection must still carry a
    // regular logoff.
    s.Logoff();
    ASSERT_TRUE(run.waitForEnds(3));
    EXPECT_EQ(run.lastEnd(), "OK: Logoff Complete.");
}
