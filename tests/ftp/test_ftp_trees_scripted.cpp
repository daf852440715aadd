// Listings and tree walks against a scripted server, for what a real server
// will not do: a 226 before the listing's data, a stale close of an unused
// data connection, PWD replies that name no directory of the walk, endless and
// oversized trees, hostile names on a logged-on session, and refusals an upload
// could loop on.

#include "FtpTestSupport.h"

#include "ftp/FTPReplies.h"

#include <QFileInfo>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray fileLine(const QByteArray& name)
{
    return "-rw-r--r--   1 owner group        1 Jan 01 10:00 " + name + "\r\n";
}

QByteArray dirLine(const QByteArray& name)
{
    return "drwxr-xr-x   2 owner group     4096 Jan 01 10:00 " + name + "\r\n";
}

QByteArray pwdReply(const QByteArray& path)
{
    return "257 \"" + path + "\" is the current directory.\r\n";
}

// CWD, PWD and LIST -a of one directory of a walk. late: the 226 comes before
// any of the listing's data, which then follows in two pieces.
ScriptedFtpServer& listDirectory(ScriptedFtpServer& s, const QByteArray& path, const QByteArray& listing,
                                 bool late = false)
{
    s.expect("CWD " + path).reply("250 Ok\r\n").expect("PWD").reply(pwdReply(path)).expect("LIST -a");
    if (late)
        s.reply("150 Go\r\n226 Done\r\n").pause(100).sendData(listing.left(listing.size() / 2)).pause(50)
            .sendData(listing.mid(listing.size() / 2)).closeData();
    else
        s.reply("150 Go\r\n").sendData(listing).closeData().reply("226 Done\r\n");
    return s;
}

// TYPE I, PASV and RETR of one file; late as above.
ScriptedFtpServer& fetchFile(ScriptedFtpServer& s, const QByteArray& path, const QByteArray& bytes, bool late = false)
{
    s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply()).expect("RETR " + path);
    if (late)
        s.reply("150 Go\r\n226 Done\r\n").pause(100).sendData(bytes).closeData();
    else
        s.reply("150 Go\r\n").sendData(bytes).closeData().reply("226 Done\r\n");
    return s;
}

// The log-on of an own-session walk and the top directory's data connection.
ScriptedFtpServer& walkStart(ScriptedFtpServer& s)
{
    return logon(s).expect("TYPE A").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply());
}

} // namespace

TEST(FtpTreesScripted, A226BeforeTheListingsDataSkipsNothing)
{
    // The tree download: every listing and file comes after its 226; one CDUP
    // is answered 200, as some servers do.
    {
        ScriptedFtpServer server;
        walkStart(server);
        listDirectory(server, "/r", fileLine("a.txt") + dirLine("s"), true);
        fetchFile(server, "/r/a.txt", "AAA", true);
        server.expect("PASV").reply(server.pasvReply());
        listDirectory(server, "/r/s", fileLine("b.txt"), true);
        fetchFile(server, "/r/s/b.txt", "BBB", true);
        server.expect("CDUP").reply("200 Ok\r\n").expect("PWD").reply(pwdReply("/r"))
            .expect("CDUP").reply("250 Ok\r\n").expect("QUIT").reply("221 Bye\r\n");
        QTemporaryDir chosen;
        FtpRun run;
        aim(*run.session, server);
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/r", chosen.path()));
        EXPECT_EQ(run.status->ends, QStringList({"OK: Directory Transfer Complete."}));
        EXPECT_EQ(snapshot(chosen.filePath("r")),
                  (QMap<QString, QByteArray>{{"a.txt", "AAA"}, {"s", "<dir>"}, {"s/b.txt", "BBB"}}));
        EXPECT_EQ(server.failure(), "");
    }
    // The tree delete deletes what the late listing names.
    {
        ScriptedFtpServer server;
        walkStart(server);
        listDirectory(server, "/r", fileLine("a.txt") + dirLine("s"), true);
        server.expect("DELE /r/a.txt").reply("250 Gone\r\n").expect("PASV").reply(server.pasvReply());
        listDirectory(server, "/r/s", fileLine("b.txt"), true);
        server.expect("DELE /r/s/b.txt").reply("250 Gone\r\n").expect("CDUP").reply("250 Ok\r\n")
            .expect("RMD /r/s").reply("250 Removed\r\n").expect("PWD").reply(pwdReply("/r"))
            .expect("CDUP").reply("250 Ok\r\n").expect("RMD /r").reply("250 Removed\r\n")
            .expect("QUIT").reply("221 Bye\r\n");
        FtpRun run;
        aim(*run.session, server);
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartDeleteDir, "/r", QString()));
        EXPECT_EQ(run.status->ends, QStringList({"OK: The directory has been deleted."}));
        EXPECT_EQ(server.failure(), "");
    }
    // The listing on a logged-on session: the text comes whole, the end is
    // reported once, and a stray reply afterwards changes nothing.
    {
        const QByteArray listing = fileLine("one.txt") + fileLine("two.txt") + dirLine("three");
        ScriptedFtpServer server;
        logon(server).expect("PASV").reply(server.pasvReply()).expect("PWD").reply(pwdReply("/in"))
            .expect("LIST").reply("150 Go\r\n226 Done\r\n").pause(100).sendData(listing.left(30)).pause(50)
            .sendData(listing.mid(30)).closeData().pause(50).reply("200 Stray\r\n");
        FtpRun run;
        aim(*run.session, server);
        run.session->Logon();
        ASSERT_TRUE(run.waitForEnds(1));
        run.session->GetDirList();
        ASSERT_TRUE(run.waitForEnds(2));
        EXPECT_EQ(run.lastEnd(), "OK: The file list has been transferred.");
        EXPECT_EQ(run.session->DirectoryFileList, QString::fromLatin1(listing));
        EXPECT_TRUE(WaitUntil([&] { return run.status->responses().contains("200 Stray"); }));
        EXPECT_EQ(run.status->ends.size(), 2);
        EXPECT_EQ(server.failure(), "");
    }
}

TEST(FtpTreesScripted, AStaleCloseOfAnUnusedDataConnectionNeverEndsTheNextListing)
{
    // The top directory holds no file: the data connection set up for its
    // files is never used, and the server closes it only while the
    // subdirectory's listing is under way.
    ScriptedFtpServer server;
    walkStart(server);
    listDirectory(server, "/r", dirLine("s"));
    server.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(server.pasvReply())
        .expect("PASV").reply(server.pasvReply())
        .expect("CWD /r/s").reply("250 Ok\r\n").expect("PWD").reply(pwdReply("/r/s"))
        .expect("LIST -a").closeData().reply("150 Go\r\n").sendData(fileLine("f.txt")).closeData()
        .reply("226 Done\r\n");
    fetchFile(server, "/r/s/f.txt", "F");
    server.expect("CDUP").reply("250 Ok\r\n").expect("PWD").reply(pwdReply("/r"))
        .expect("CDUP").reply("250 Ok\r\n").expect("QUIT").reply("221 Bye\r\n");
    QTemporaryDir chosen;
    FtpRun run;
    aim(*run.session, server);
    ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/r", chosen.path()));
    EXPECT_EQ(run.status->ends, QStringList({"OK: Directory Transfer Complete."}));
    EXPECT_EQ(readFile(chosen.filePath("r/s/f.txt")), "F");
    EXPECT_EQ(server.failure(), "");
}

TEST(FtpTreesScripted, APwdReplyThatNamesNoDirectoryOfTheWalkEndsIt)
{
    struct Case
    {
        const char* what;
        bool download;
        std::function<QByteArray(ScriptedFtpServer&)> script; // gives the offending reply
    };
    const Case cases[] = {
        {"no quotes at the top", true,
         [](ScriptedFtpServer& s) {
             walkStart(s).expect("CWD /r").reply("250 Ok\r\n").expect("PWD").reply("257 /r is current.\r\n");
             return QByteArray("257 /r is current.");
         }},
        {"another path at the top", true,
         [](ScriptedFtpServer& s) {
             walkStart(s).expect("CWD /r").reply("250 Ok\r\n").expect("PWD").reply(pwdReply("/elsewhere"));
             return QByteArray("257 \"/elsewhere\" is the current directory.");
         }},
        {"a subdirectory that says it is its parent", true,
         [](ScriptedFtpServer& s) {
             listDirectory(walkStart(s), "/r", dirLine("s"));
             s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply())
                 .expect("PASV").closeData().reply(s.pasvReply())
                 .expect("CWD /r/s").reply("250 Ok\r\n").expect("PWD").reply(pwdReply("/r"));
             return QByteArray("257 \"/r\" is the current directory.");
         }},
        {"a CDUP that climbed to the server's root", true,
         [](ScriptedFtpServer& s) {
             listDirectory(walkStart(s), "/r", dirLine("s"));
             s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply())
                 .expect("PASV").closeData().reply(s.pasvReply());
             listDirectory(s, "/r/s", "");
             s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply())
                 .expect("CDUP").reply("250 Ok\r\n").expect("PWD").reply(pwdReply("/"));
             return QByteArray("257 \"/\" is the current directory.");
         }},
        {"a delete whose CDUP went nowhere", false,
         [](ScriptedFtpServer& s) {
             listDirectory(walkStart(s), "/r", dirLine("s"));
             s.expect("PASV").reply(s.pasvReply());
             listDirectory(s, "/r/s", "");
             s.expect("CDUP").reply("250 Ok\r\n").expect("RMD /r/s").reply("250 Removed\r\n")
                 .expect("PWD").reply(pwdReply("/r/s"));
             return QByteArray("257 \"/r/s\" is the current directory.");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChosenFolder chosen;
        ScriptedFtpServer server;
        const QByteArray offending = c.script(server);
        FtpRun run;
        aim(*run.session, server);
        ASSERT_TRUE(runWalk(run, c.download ? &FTPSessionClass::StartGetDir : &FTPSessionClass::StartDeleteDir, "/r",
                            chosen.path));
        EXPECT_EQ(run.status->ends, QStringList({"ERR: Error: " + QString::fromLatin1(offending) + "\r"}));
        EXPECT_EQ(server.failure(), "");
        EXPECT_FALSE(server.received().contains("RMD /r\r\n"));
        // Nothing but the walk's empty folders appeared.
        for (const QByteArray& value : snapshot(chosen.parent.path()))
            EXPECT_EQ(value, "<dir>");
    }
}

TEST(FtpTreesScripted, EndlessAndOversizedTreesEndTheWalk)
{
    // Every directory holds one more: the walk stops at its depth limit, with
    // every folder it made inside the chosen one.
    {
        ScriptedFtpServer server;
        walkStart(server);
        QByteArray path = "/r";
        for (int depth = 0; depth <= FTPSessionClass::MaxTreeDepth; ++depth) {
            if (depth > 0)
                server.expect("PASV").closeData().reply(server.pasvReply());
            listDirectory(server, path, dirLine("sub"));
            if (depth < FTPSessionClass::MaxTreeDepth)
                server.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(server.pasvReply());
            path += "/sub";
        }
        ChosenFolder chosen;
        FtpRun run;
        aim(*run.session, server);
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/r", chosen.path));
        EXPECT_EQ(run.status->ends, QStringList({"ERR: " + FTPTexts::TreeTooDeep}));
        EXPECT_EQ(server.failure(), "");
        const QMap<QString, QByteArray> made = snapshot(chosen.parent.path());
        EXPECT_EQ(made.size(), 1 + 1 + FTPSessionClass::MaxTreeDepth); // chosen, r and the subs
        for (auto it = made.cbegin(); it != made.cend(); ++it)
            EXPECT_TRUE(it.key() == "chosen" || it.key().startsWith("chosen/r")) << it.key().toStdString();
    }
    // One listing of more entries than a walk takes: names it would fetch, or names it would
    // pass over, which count all the same (none is named once the walk has ended).
    for (const QByteArray prefix : {QByteArray("f"), QByteArray("a\\b")}) {
        SCOPED_TRACE(prefix.toStdString());
        QByteArray listing;
        for (int i = 0; i <= FTPSessionClass::MaxTreeEntries; ++i)
            listing += fileLine(prefix + QByteArray::number(i));
        ScriptedFtpServer server;
        listDirectory(walkStart(server), "/r", listing);
        QTemporaryDir chosen;
        FtpRun run;
        aim(*run.session, server);
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/r", chosen.path()));
        EXPECT_EQ(run.status->ends, QStringList({"ERR: " + FTPTexts::TreeTooLarge}));
        EXPECT_FALSE(server.received().contains("RETR"));
        EXPECT_TRUE(run.session->PassedOver.isEmpty());
    }
}

// A listed name that cannot be a file or folder in the local folder is passed over and named
// with its reason (escaped as every message shows a name); the other files come, and the walk
// on the logged-on session ends in success.
TEST(FtpTreesScripted, HostileNamesArePassedOverOnALoggedOnSession)
{
    const struct
    {
        QByteArray line;
        QString name;
        QString shown;
        QString reason;
        bool folder;
    } cases[] = {
        {fileLine("../x"), "../x", "../x", "the name holds \\ or /, which would lead into another folder", false},
        {dirLine("x/.."), "x/..", "x/..", "the name holds \\ or /, which would lead into another folder", true},
        {fileLine("/abs"), "/abs", "/abs", "the name holds \\ or /, which would lead into another folder", false},
        {fileLine("a\\b"), "a\\b", "a\\b", "the name holds \\ or /, which would lead into another folder", false},
        {fileLine(".."), "..", "..", "the name \"..\" stands for the folder above", false},
        {fileLine("."), ".", ".", "the name \".\" stands for the folder itself", false},
        // A line break or a control character inside a name: refused whole, shown escaped.
        {fileLine("evil\nname"), "evil\nname", "evil\\nname",
         "the name holds a line break or another control character", false},
        {fileLine("tab\there\x1b[2J"), "tab\there\x1b[2J", "tab\\there\\x1B[2J",
         "the name holds a line break or another control character", false},
    };
    ChosenFolder chosen;
    ASSERT_TRUE(writeFile(chosen.parent.filePath("x"), "keep"));
    ASSERT_TRUE(writeFile(chosen.parent.filePath("abs"), "keep"));
    const QMap<QString, QByteArray> before = snapshot(chosen.parent.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        ScriptedFtpServer server;
        logon(server).expect("PASV").reply(server.pasvReply());
        listDirectory(server, "/r", fileLine("first.txt") + c.line + fileLine("last.txt"));
        fetchFile(server, "/r/last.txt", "L");
        fetchFile(server, "/r/first.txt", "F");
        server.expect("CDUP").reply("250 Ok\r\n");
        FtpRun run;
        aim(*run.session, server, chosen.path);
        run.session->Logon();
        ASSERT_TRUE(run.waitForEnds(1));
        run.session->SetServerDirectoryPathName("/r");
        run.session->GetDir();
        ASSERT_TRUE(run.waitForEnds(2));
        EXPECT_EQ(run.lastEnd(), "OK: Directory Transfer Complete.");
        EXPECT_EQ(readFile(chosen.path + "/r/first.txt"), "F");
        EXPECT_EQ(readFile(chosen.path + "/r/last.txt"), "L");
        EXPECT_EQ(run.session->FilesWritten, 2);
        ASSERT_EQ(run.session->PassedOver.size(), 1);
        EXPECT_EQ(run.session->PassedOver[0].path, c.name);
        EXPECT_EQ(run.session->PassedOver[0].reason, c.reason);
        EXPECT_EQ(run.session->PassedOver[0].folder, c.folder);
        const QString said = (c.folder ? "S: Folder passed over: " : "S: File passed over: ") + c.shown + " ("
            + c.reason + ")";
        EXPECT_TRUE(run.status->transcript.contains(said)) << run.status->transcript.join('\n').toStdString();
        // The session stays logged on.
        EXPECT_FALSE(run.session->CommandSocket.isNull());
        EXPECT_EQ(server.failure(), "");
        QDir(chosen.path + "/r").removeRecursively();
    }
    EXPECT_EQ(snapshot(chosen.parent.path()), before);
}

// A listed name that holds a CR or LF cannot be taken whole: it is passed over and named
// (escaped), nothing is fetched in its place (what a walk that cut the name would ask for),
// and the other file comes.
TEST(FtpTreesScripted, ANameWithALineBreakIsPassedOverNamingIt)
{
    const struct
    {
        QByteArray name;
        QString shown;
    } cases[] = {
        {"a\rb.txt", "a\\rb.txt"},
        {"a\nb.txt", "a\\nb.txt"},
        {"a\r\rb.txt", "a\\r\\rb.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        ScriptedFtpServer server;
        walkStart(server);
        listDirectory(server, "/r", fileLine(c.name) + fileLine("b.txt"));
        fetchFile(server, "/r/b.txt", "B");
        server.expect("CDUP").reply("250 Ok\r\n").expect("QUIT").reply("221 Bye\r\n");
        QTemporaryDir chosen;
        FtpRun run;
        aim(*run.session, server);
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/r", chosen.path()));
        EXPECT_EQ(run.status->ends, QStringList({"OK: Directory Transfer Complete."}));
        EXPECT_EQ(server.received().count("RETR"), 1);
        EXPECT_TRUE(server.received().contains("RETR /r/b.txt"));
        EXPECT_EQ(readFile(chosen.filePath("r/b.txt")), "B");
        EXPECT_FALSE(QFileInfo::exists(chosen.filePath("r/a")));
        ASSERT_EQ(run.session->PassedOver.size(), 1);
        EXPECT_EQ(run.session->PassedOver[0].path, QString::fromLatin1(c.name));
        EXPECT_TRUE(run.status->transcript.filter("passed over").value(0).contains(c.shown))
            << run.status->transcript.join('\n').toStdString();
        EXPECT_EQ(server.failure(), "");
    }
}

// The same cap in a tree download: the walk ends with the error, the partial file is removed,
// and the files fetched before it stay.
TEST(FtpTreesScripted, AFileWithoutEndEndsTheTreeDownload)
{
    ScriptedFtpServer server;
    walkStart(server);
    listDirectory(server, "/r", fileLine("big.bin") + fileLine("small.txt"));
    fetchFile(server, "/r/small.txt", "small");
    server.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(server.pasvReply())
        .expect("RETR /r/big.bin").reply("150 Go\r\n");
    for (int i = 0; i < 40; ++i)
        server.sendData(QByteArray(10000, 'x')).pause(5);
    QTemporaryDir chosen;
    FtpRun run;
    aim(*run.session, server);
    run.session->MaxDownloadBytes = 100000;
    ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/r", chosen.path(), 10000));
    EXPECT_EQ(run.status->ends, QStringList({"ERR: Error: The file is too large to download: big.bin"}));
    const QMap<QString, QByteArray> left = snapshot(chosen.filePath("r"));
    EXPECT_EQ(left.keys(), QStringList({"small.txt"}));
    EXPECT_EQ(left.value("small.txt"), "small");
}

TEST(FtpTreesScripted, AnUploadTakesCdupAnswered200AndMakesAFolderOnlyOnce)
{
    QTemporaryDir source;
    ASSERT_TRUE(QDir().mkpath(source.filePath("Site/a")) && QDir().mkpath(source.filePath("Site/b")));
    // CDUP answered 200 goes on like 250.
    {
        ScriptedFtpServer server;
        logon(server).expect("CWD /www").reply("250 Ok\r\n").expect("TYPE I").reply("200 Type\r\n")
            .expect("PASV").reply(server.pasvReply()).expect("CWD a").reply("250 Ok\r\n")
            .expect("PASV").reply(server.pasvReply()).expect("CDUP").reply("200 Ok\r\n")
            .expect("PASV").reply(server.pasvReply()).expect("CWD b").reply("250 Ok\r\n")
            .expect("PASV").reply(server.pasvReply()).expect("CDUP").reply("200 Ok\r\n")
            .expect("PASV").reply(server.pasvReply()).expect("CDUP").reply("250 Ok\r\n")
            .expect("QUIT").reply("221 Bye\r\n");
        FtpRun run;
        aim(*run.session, server);
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartPutDir, "/www", source.filePath("Site")));
        EXPECT_EQ(run.status->ends, QStringList({"OK: Directory Transfer Complete."}));
        EXPECT_EQ(server.failure(), "");
    }
    // A folder the server says it made but still refuses to enter ends the
    // upload instead of being made again and again.
    for (bool top : {true, false}) {
        ScriptedFtpServer server;
        logon(server);
        if (top) {
            server.expect("CWD /www").reply("550 No\r\n").expect("MKD /www").reply("257 Made\r\n")
                .expect("CWD /www").reply("550 Still no\r\n");
        } else {
            server.expect("CWD /www").reply("250 Ok\r\n").expect("TYPE I").reply("200 Type\r\n")
                .expect("PASV").reply(server.pasvReply()).expect("CWD a").reply("550 No\r\n")
                .expect("MKD a").reply("257 Made\r\n").expect("CWD a").reply("550 Still no\r\n");
        }
        FtpRun run;
        aim(*run.session, server);
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartPutDir, "/www", source.filePath("Site")));
        EXPECT_EQ(run.status->ends, QStringList({"ERR: Error: 550 Still no\r"})) << top;
        EXPECT_EQ(server.failure(), "");
    }
}

// However a tree download ends before a file's transfer is confirmed (the server goes silent in
// the middle of it, answers 426 after its data, or closes the connection), nothing of that file
// is left under its name; the files that came whole stay.
TEST(FtpTreesScripted, AFileCutShortLeavesNothingUnderItsName)
{
    const QByteArray part(24576, 'p');
    const struct {
        const char* what;
        std::function<void(ScriptedFtpServer&)> then;
        const char* end;
    } cases[] = {
        {"silence", [&](ScriptedFtpServer& s) { s.sendData(part); },
         "ERR: Error: The connection timed out. Ending session."},
        {"426 after the data", [&](ScriptedFtpServer& s) {
             s.sendData(part).closeData().reply("426 Connection closed; transfer aborted.\r\n");
         }, "ERR: Error: 426 Connection closed; transfer aborted.\r"},
        {"connection closed", [&](ScriptedFtpServer& s) { s.sendData(part).pause(50).closeControl(); },
         "ERR: Error: 102"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedFtpServer server;
        walkStart(server);
        // The walk takes the listed files last first.
        listDirectory(server, "/r", fileLine("b.bin") + fileLine("a.txt"));
        fetchFile(server, "/r/a.txt", "AAA");
        server.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(server.pasvReply())
            .expect("RETR /r/b.bin").reply("150 Go\r\n");
        c.then(server);
        QTemporaryDir chosen;
        FtpRun run;
        aim(*run.session, server);
        // Only the silent server is left to the time-out; the others end on their own, so theirs
        // is a bound no pause of a loaded machine reaches.
        const bool silence = c.end == QByteArrayView("ERR: Error: The connection timed out. Ending session.");
        run.session->SetTimeoutSeconds(silence ? 1 : 60);
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/r", chosen.path(), 60000));
        EXPECT_EQ(run.status->ends, QStringList({QString::fromLatin1(c.end)}));
        const QMap<QString, QByteArray> left = snapshot(chosen.filePath("r"));
        EXPECT_EQ(left.keys(), QStringList({"a.txt"}));
        EXPECT_EQ(left.value("a.txt"), "AAA");
    }
}
