// The FTP client's pure pieces: session defaults and settings, the file queue,
// data ports, reply lines and codes, filters, multi-line blocks, the line cutter,
// texts and names, the transfer-completion rule and the socket error codes.

#include "FtpTestSupport.h"

#include "ftp/FTPReplies.h"
#include "ftp/FTPStatus.h"
#include "ftp/FTPTransferCompletion.h"
#include "platform/core/Clock.h"
#include "platform/core/TcpSocket.h"

#include <QAbstractSocket>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

TEST(FtpSession, NewSessionHasTheDefaults)
{
    FTPSessionClass s(QStringLiteral("reg"));
    EXPECT_EQ(s.ID, "reg");
    EXPECT_EQ(s.CommandPort, 21);
    EXPECT_EQ(s.Timeout, 20000);
    EXPECT_EQ(s.DataPortStart, 30003);
    EXPECT_EQ(s.DataPortEnd, 30100);
    EXPECT_EQ(s.SendBufferSize, 2048);
    EXPECT_TRUE(s.PassiveMode);
    EXPECT_EQ(s.FTPTransferType, "I");
    EXPECT_EQ(s.VelbrookCRLF, "\r\n");
    EXPECT_EQ(s.ServerTextEncoding, QStringConverter::Latin1);
    EXPECT_FALSE(s.IgnoreCancel);
    EXPECT_TRUE(s.FTPStatusInstance != nullptr);
    EXPECT_TRUE(s.ConnectionTimer != nullptr);
    EXPECT_TRUE(s.CommandSocket.isNull());
    EXPECT_TRUE(s.DataSocket.isNull());

    // The setter takes seconds, while the field holds milliseconds.
    s.SetTimeoutSeconds(15);
    EXPECT_EQ(s.Timeout, 15000);
    // The bare pointer is there to compare identity: switching reports off keeps the same status
    // object in place.
    const FTPStatusClass* status = s.FTPStatusInstance.get();
    s.SetStatusReporting(false);
    EXPECT_EQ(s.FTPStatusInstance.get(), status);
    s.SetStatusReporting(true);
    EXPECT_NE(s.FTPStatusInstance.get(), nullptr);
    EXPECT_EQ(s.FTPStatusInstance->Session, &s);
}

TEST(FtpSession, DataPortsAreDrawnBelowTheRangeEndAndCycleThroughIt)
{
    SeedRandom(7);
    std::set<int> drawn;
    for (int i = 0; i < 400; ++i) {
        FTPSessionClass s;
        ASSERT_GE(s.DataPort, 30003);
        ASSERT_LE(s.DataPort, 30099); // the range's last port is never drawn
        drawn.insert(s.DataPort);
    }
    // 97 ports can be drawn, 30003 to 30099, and 400 draws should reach nearly all of them. A
    // constant port would give a set of one.
    EXPECT_GT(drawn.size(), 50u); // drawn, not fixed

    FTPSessionClass s;
    // Stepping, unlike drawing, does reach the end of the range: 30099 goes to 30100, and the step
    // after that wraps round to 30003.
    s.DataPort = 30099;
    s.NextDataPort();
    EXPECT_EQ(s.DataPort, 30100);
    s.NextDataPort();
    EXPECT_EQ(s.DataPort, 30003);

    // In a range of one port the rule "below the end" leaves nothing to draw, so the start itself
    // has to come out and a step has to stay on it.
    s.SetDataPortRange(30003, 30003);
    EXPECT_EQ(s.DataPort, 30003);
    s.NextDataPort();
    EXPECT_EQ(s.DataPort, 30003);
}

TEST(FtpSession, TheQueueIsServedFromItsEnd)
{
    FTPSessionClass s;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        s.AddFileName(name);
    QStringList got;
    QList<int> counts;
    // Four takes on three names, so the last one meets an empty queue and gets an empty string.
    // GetFileCount gives the highest index and not the number of names: 2 for three names, -1 for
    // none.
    for (int i = 0; i < 4; ++i) {
        counts << s.GetFileCount();
        got << s.GetNextFileName();
    }
    counts << s.GetFileCount();
    EXPECT_EQ(got, QStringList({"c.txt", "b.txt", "a.txt", ""}));
    EXPECT_EQ(counts, QList<int>({2, 1, 0, -1, -1}));
}

TEST(FtpSession, LocalFolderItemAndFolderOfAPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("reg.txt"), "x"));
    FTPSessionClass s;
    // A file is split in two: its folder becomes the local directory, with a closing slash, and
    // its bare name is queued. A folder sets the directory and queues nothing.
    s.SetLocalFolderItem(QFileInfo(dir.filePath("reg.txt")));
    EXPECT_EQ(s.LocalDirectory, QDir(dir.path()).absolutePath() + "/");
    EXPECT_EQ(s.Files, QStringList({"reg.txt"}));

    FTPSessionClass folder;
    folder.SetLocalFolderItem(QFileInfo(dir.path()));
    EXPECT_EQ(folder.LocalDirectory, QDir(dir.path()).absolutePath() + "/");
    EXPECT_TRUE(folder.Files.isEmpty());

    // The helper itself works over any delimiter.
    folder.FileDelimiter = ":";
    const struct
    {
        const char* path;
        const char* dir;
    } cases[] = {{"Disk:Events:entries.txt", "Disk:Events:"}, {"Disk:Events:", "Disk:Events:"},
                 {"entries.txt", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(folder.GetDirFromPath(c.path), c.dir) << c.path;
}

TEST(FtpReplies, PassivePortOfA227Reply)
{
    // The port is the fifth number times 256 plus the sixth: 117 * 256 + 51 = 30003. The parts are
    // not range-checked, so 256,0 gives 65536 and -1,5 gives -251, and the x counts as 0, which
    // leaves 7. A list without its "(" or with too few numbers gives 0.
    const struct
    {
        const char* line;
        qint64 port;
        bool usable;
    } cases[] = {
        {"227 Entering Passive Mode (10,0,0,5,117,51)", 30003, true},
        {"227 Entering Passive Mode (10,0,0,5,117,51", 30003, true}, // no ")"
        {"227 Entering Passive Mode 10,0,0,5,117,51", 0, false},      // no "("
        {"227 Passive (127,0,0,1, 4,1) (9,9,9,9,9,9)", 1025, true},  // blanks; the first list counts
        {"227 (1,2,3,4,0,0)", 0, false},
        {"227 (1,2,3,4,256,0)", 65536, false},
        {"227 (1,2,3,4,255,255)", 65535, true},
        {"227 (1,2,3,4,-1,5)", -251, false},
        {"227 (1,2,3,4)", 0, false},
        {"227 (1,2,3,4,x,7)", 7, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalculatePassivePort(c.line), c.port) << c.line;
        // The calculation hands on numbers that are no port, such as 65536 or -251, so its result
        // needs this second check before use.
        EXPECT_EQ(IsUsablePort(CalculatePassivePort(c.line)), c.usable) << c.line;
    }
}

TEST(FtpReplies, PortArgumentNeedsAnIPv4Form)
{
    EXPECT_EQ(PortArgument(QHostAddress("10.0.0.7"), 256), "10,0,0,7,1,0");
    EXPECT_EQ(PortArgument(QHostAddress("192.168.1.20"), 30003), "192,168,1,20,117,51");
    // An IPv4 address mapped into IPv6 is written in its four-part form. The plain IPv6 address
    // and the null address have none, so no argument is built.
    EXPECT_EQ(PortArgument(QHostAddress("::ffff:127.0.0.1"), 30100), "127,0,0,1,117,148");
    EXPECT_EQ(PortArgument(QHostAddress("::1"), 30003), std::nullopt);
    EXPECT_EQ(PortArgument(QHostAddress(), 30003), std::nullopt);
}

TEST(FtpReplies, CodesAndTheTwoFilters)
{
    // The blank column is true when the fourth character is a blank, with or without a code before
    // it, so a bare "220" fails. The dash column is false for a dash in that place and also for
    // the line that starts with a blank.
    const struct
    {
        const char* line;
        int code;
        bool blank;
        bool dash;
    } cases[] = {
        {"226 Transfer complete.", 226, true, true},
        {"226-File successfully transferred", 226, false, false},
        {" 226 indented", 0, false, false},
        {"Welcome aboard", 0, false, true}, // plain text: only the dash filter acts on it
        {"Hey there", 0, true, true},      // plain text with a blank fourth character
        {"220", 220, false, true},         // three characters
        {"", 0, false, true},
        {"999999999999 huge", 2147483647, false, true},
        {"x     ", 0, true, true}, // the placeholder line of a bare code
    };
    for (const auto& c : cases) {
        // Text that does not start with a digit has the code 0. A number too big for an int stops
        // at 2147483647 instead of wrapping round to what might look like a real code.
        EXPECT_EQ(ReplyCode(c.line), c.code) << c.line;
        EXPECT_EQ(PassesBlankFilter(c.line), c.blank) << c.line;
        EXPECT_EQ(PassesDashFilter(c.line), c.dash) << c.line;
    }
}

TEST(FtpReplies, OnlyTheClosingLineOfAMultiLineReplyIsActedOn)
{
    // One block sees the whole table, so the order of the lines matters. "220-Welcome" opens it,
    // and nothing is admitted until 220 comes without a dash: neither the 230 line nor a second
    // "220-" closes it.
    ReplyBlock block;
    const struct
    {
        const char* line;
        bool admitted;
    } lines[] = {
        {"220-Welcome", false},
        {"This line has no code", false},
        {" indented", false},
        {"230 a different code inside", false},
        {"220-more", false},
        {"220 Ready", true},
        {"Plain text outside a block", true}, // the machines' own filters judge it
        {"331 Password", true},
        {"211-Status", false},
        {"211", true},
    };
    for (const auto& l : lines)
        EXPECT_EQ(block.Admit(l.line), l.admitted) << l.line;
    EXPECT_FALSE(block.Open());
}

TEST(FtpReplies, LineCutterTakesWholeLinesInOrder)
{
    ReplyLineCutter cutter;
    cutter.Append("331 User ok\r\n230-Hello\r\n230 Logged");
    EXPECT_EQ(cutter.TakeLine(), QByteArray("331 User ok"));
    EXPECT_EQ(cutter.TakeLine(), QByteArray("230-Hello"));
    EXPECT_EQ(cutter.TakeLine(), std::nullopt);
    EXPECT_EQ(cutter.Pending(), QByteArray("230 Logged"));
    cutter.Append(" in\r");
    EXPECT_FALSE(cutter.HasLine()); // a CR alone ends nothing
    // The LF completes the CR from the piece before, so a line end is found across two Appends.
    cutter.Append("\nnext\nline\r\n");
    EXPECT_EQ(cutter.TakeLine(), QByteArray("230 Logged in"));
    EXPECT_EQ(cutter.TakeLine(), QByteArray("next\nline")); // nor does an LF alone
    EXPECT_FALSE(cutter.Overflowed());

    // Many short lines: each comes out once, in order, and the buffer stays small.
    ReplyLineCutter burst;
    // A line is taken at i = 0, 3, ... 19998, which makes 6667 of them and leaves 13333 for the
    // loop below.
    for (int i = 0; i < 20000; ++i) {
        burst.Append(QByteArray("200 line ") + QByteArray::number(i) + "\r\n");
        if (i % 3 == 0) {
            const auto line = burst.TakeLine();
            ASSERT_TRUE(line);
        }
    }
    int taken = 0;
    while (burst.TakeLine())
        ++taken;
    EXPECT_EQ(taken, 20000 - 6667);
    EXPECT_TRUE(burst.Pending().isEmpty());
}

TEST(FtpReplies, LineCutterDropsAnOverLongLineUpToItsEnd)
{
    ReplyLineCutter cutter;
    // Ten bytes over the limit with no line end. The first 40000 are still within it, so the
    // overflow has to show with the second piece, before a CR LF has come.
    const QByteArray big(ReplyLineCutter::MaxLine + 10, 'x');
    cutter.Append(big.left(40000));
    EXPECT_FALSE(cutter.HasLine());
    EXPECT_FALSE(cutter.Overflowed());
    cutter.Append(big.mid(40000));
    EXPECT_FALSE(cutter.HasLine());
    EXPECT_TRUE(cutter.TakeOverflow());
    EXPECT_LE(cutter.Pending().size(), 1);
    cutter.Append("still the same line\r\n226 Next\r\n");
    EXPECT_EQ(cutter.TakeLine(), QByteArray("226 Next"));
    EXPECT_FALSE(cutter.Overflowed()); // reported once

    // A complete line above the limit is dropped the same way.
    ReplyLineCutter whole;
    whole.Append(big + "\r\n200 ok\r\n");
    // TakeLine steps over the dropped line to the next good one, and the overflow stays noted
    // until TakeOverflow asks for it.
    EXPECT_EQ(whole.TakeLine(), QByteArray("200 ok"));
    EXPECT_TRUE(whole.TakeOverflow());
}

// A line of exactly the limit is taken, one byte more is dropped, wherever the
// network cuts the bytes: above all between the CR and the LF.
TEST(FtpReplies, LineCutterLimitDoesNotDependOnHowTheBytesArrive)
{
    for (const qsizetype length : {ReplyLineCutter::MaxLine, ReplyLineCutter::MaxLine + 1}) {
        const QByteArray line = QByteArray(length - 4, 'x').prepend("200 ");
        const QByteArray stream = line + "\r\n226 Next\r\n";
        const bool fits = length <= ReplyLineCutter::MaxLine;
        // The cuts fall before the whole stream (an empty first piece), before the line's last
        // byte, before the CR, between CR and LF, and after the LF.
        for (const qsizetype cut : {qsizetype(0), length - 1, length, length + 1, length + 2}) {
            SCOPED_TRACE(std::to_string(length) + " bytes cut at " + std::to_string(cut));
            ReplyLineCutter cutter;
            QList<QByteArray> taken;
            bool overflowed = false;
            for (const QByteArray& piece : {stream.left(cut), stream.mid(cut)}) {
                cutter.Append(piece);
                while (const auto next = cutter.TakeLine())
                    taken.append(*next);
                // TakeOverflow has to stand on the left: it clears the flag when called, and with
                // the operands swapped the || would skip it once overflowed is true.
                overflowed = cutter.TakeOverflow() || overflowed;
            }
            EXPECT_EQ(overflowed, !fits);
            ASSERT_EQ(taken.size(), fits ? 2 : 1);
            EXPECT_TRUE(taken.front() == line || !fits) << "the long line came out changed";
            EXPECT_EQ(taken.back(), "226 Next");
        }
    }

    // A cutter with a smaller limit (the fuzz target's) keeps the same rule.
    ReplyLineCutter small(8);
    // Eight bytes and a CR are no overflow at a limit of 8, because the CR may begin the line end.
    // Nine bytes and a CR are one even before the LF comes, since no later byte can make that line
    // fit.
    small.Append("12345678\r");
    EXPECT_FALSE(small.TakeOverflow());
    small.Append("\n123456789\r");
    EXPECT_EQ(small.TakeLine(), QByteArray("12345678"));
    EXPECT_FALSE(small.HasLine());
    EXPECT_TRUE(small.TakeOverflow());
}

TEST(FtpReplies, SizeReplies)
{
    // Apart from blanks, the number has to be the whole rest of the reply. 8589934592 is 2 to the
    // power of 33, so the size must not pass through 32 bits. A number too big for 64 bits gives
    // no size.
    EXPECT_EQ(SizeFromReply("213 5000"), 5000);
    EXPECT_EQ(SizeFromReply("213   5000  "), 5000);
    EXPECT_EQ(SizeFromReply("213 8589934592"), Q_INT64_C(8589934592));
    EXPECT_EQ(SizeFromReply("213 5000 bytes"), std::nullopt);
    EXPECT_EQ(SizeFromReply("213-5000"), std::nullopt);
    EXPECT_EQ(SizeFromReply("213 "), std::nullopt);
    EXPECT_EQ(SizeFromReply("2135000"), std::nullopt);
    EXPECT_EQ(SizeFromReply("213 99999999999999999999999"), std::nullopt);
}

TEST(FtpReplies, PathOfAPwdReply)
{
    // A doubled quote stands for one quote in the path, so in the last case the two at the end
    // leave the path open. Empty quotes give an empty path, which is not the same as no path.
    const struct
    {
        const char* line;
        std::optional<QString> path;
    } cases[] = {
        {"257 \"/a/b\" is the current directory.", QStringLiteral("/a/b")},
        {"257 \"/with \"\"quotes\"\" inside\" is current", QStringLiteral("/with \"quotes\" inside")},
        {"257 \"/Spring Event\"", QStringLiteral("/Spring Event")},
        {"257 \"\"", QStringLiteral("")},
        {"257 /a/b is current", std::nullopt},
        {"257 \"/never closed", std::nullopt},
        {"257 \"/ends in a doubled quote\"\"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedPath(QString::fromLatin1(c.line)), c.path) << c.line;
}

TEST(FtpReplies, EndMessagesAndArguments)
{
    // The whole text is compared, ignoring case: a missing full stop or an added blank makes it
    // fail. "Transfer Aborted" is no success here, although a session reports it as an OK end.
    EXPECT_TRUE(FTPSessionClass::SuccessfulMessage("File Transfer Complete."));
    EXPECT_TRUE(FTPSessionClass::SuccessfulMessage("file transfer complete."));
    EXPECT_TRUE(FTPSessionClass::SuccessfulMessage("System information received."));
    EXPECT_FALSE(FTPSessionClass::SuccessfulMessage("File Transfer Complete"));
    EXPECT_FALSE(FTPSessionClass::SuccessfulMessage("File Transfer Complete. "));
    EXPECT_FALSE(FTPSessionClass::SuccessfulMessage("Transfer Aborted"));
    EXPECT_FALSE(FTPSessionClass::SuccessfulMessage("Connection Lost."));
    EXPECT_FALSE(FTPSessionClass::SuccessfulMessage(""));

    EXPECT_TRUE(HasLineBreakOrNul("CWD a\r\nDELE b"));
    EXPECT_TRUE(HasLineBreakOrNul("x\ny"));
    // The NUL is added as a QChar because a C string would end in front of it and leave a plain
    // "a".
    EXPECT_TRUE(HasLineBreakOrNul(QString("a") + QChar(0)));
    EXPECT_FALSE(HasLineBreakOrNul("RETR my file.txt"));
}

TEST(FtpStatus, FormatBytes)
{
    // The limits are inclusive: 1024 still shows as bytes and 1048576 as KB, and one byte more
    // moves to the next unit. MB get one decimal: 5000000 / 1048576 is about 4.77, shown as 4.8. A
    // negative count stays in bytes.
    FTPStatusClass status;
    const struct
    {
        qint64 bytes;
        const char* text;
    } cases[] = {{0, "0 bytes"}, {1024, "1024 bytes"}, {1025, "1 KB"}, {2048, "2 KB"},
                 {1048576, "1024 KB"}, {1048577, "1.0 MB"}, {5000000, "4.8 MB"}, {-5, "-5 bytes"},
                 // Halves go away from zero: 2.5 KB and 1.25 MB round up.
                 {2560, "3 KB"}, {1536, "2 KB"}, {1310720, "1.3 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(status.FormatBytes(c.bytes), c.text) << c.bytes;
}

TEST(FtpCompletion, GoesOnAtTheLaterOfReplyAndDataEnd)
{
    int ran = 0;
    FTPTransferCompletion c;

    c.Begin();
    c.ReplySeen([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(c.WaitingForData());
    c.DataEnded();
    EXPECT_EQ(ran, 1);

    c.Begin();
    // With the data first there is no step to run yet; the reply's step then runs at once, inside
    // ReplySeen.
    c.DataEnded();
    EXPECT_EQ(ran, 1);
    c.ReplySeen([&] { ++ran; });
    EXPECT_EQ(ran, 2);
    c.DataEnded(); // a second end runs nothing
    EXPECT_EQ(ran, 2);

    c.Begin();
    c.ReplySeen([&] { ++ran; });
    c.Reset(); // the operation ended: the waiting step is forgotten
    c.DataEnded();
    EXPECT_EQ(ran, 2);

    // Without a transfer under way, a reply goes on at once.
    c.ReplySeen([&] { ++ran; });
    EXPECT_EQ(ran, 3);
}

TEST(TcpSocketCodes, FixedCodesForQtErrors)
{
    EXPECT_EQ(TcpErrorCode(QAbstractSocket::RemoteHostClosedError), 102);
    EXPECT_EQ(TcpErrorCode(QAbstractSocket::ConnectionRefusedError), 103);
    EXPECT_EQ(TcpErrorCode(QAbstractSocket::HostNotFoundError), 103);
    // A set drops equal values, so a size of 4 proves that the four codes differ from one another.
    const std::set<int> others = {TcpErrorCode(QAbstractSocket::SocketTimeoutError),
                                  TcpErrorCode(QAbstractSocket::AddressInUseError),
                                  TcpErrorCode(QAbstractSocket::NetworkError),
                                  TcpErrorCode(QAbstractSocket::UnknownSocketError)};
    EXPECT_EQ(others.size(), 4u);
    EXPECT_EQ(others.count(102) + others.count(103), 0u);
}

// The tree upload's scan of a local folder, with a session of its own per case
// (a failed scan ends the operation).
TEST(FtpUploadScan, TheWorkedFolderGivesMarkersAndPaths)
{
    QTemporaryDir disk;
    const QString site = disk.filePath("Site");
    ASSERT_TRUE(QDir().mkpath(site + "/img") && QDir().mkpath(site + "/old"));
    ASSERT_TRUE(writeFile(site + "/a.txt", patternBytes(120)));
    ASSERT_TRUE(writeFile(site + "/empty.txt", ""));
    ASSERT_TRUE(writeFile(site + "/img/c.png", "png"));
    ASSERT_TRUE(writeFile(site + "/z.html", "<html>"));
    FtpRun run;
    run.session->GetFiles(site + "/");
    // Files and Paths run in step, one entry in each per item. A starred name opens a folder,
    // "*UP" closes it, and both have "Ignore" as their path. The empty folder old still gives its
    // pair of markers, while empty.txt is left out.
    EXPECT_EQ(run.session->Files,
              QStringList({"*Site", "a.txt", "*img", "c.png", "*UP", "*old", "*UP", "z.html", "*UP"}));
    EXPECT_EQ(run.session->Paths, QStringList({"Ignore", site + "/a.txt", "Ignore", site + "/img/c.png", "Ignore",
                                               "Ignore", "Ignore", site + "/z.html", "Ignore"}));
    EXPECT_TRUE(run.status->ends.isEmpty());
}

TEST(FtpUploadScan, ItemsComeByNameIgnoringCaseAndLinksAreFollowedOnce)
{
    QTemporaryDir disk;
    const QString top = disk.filePath("F");
    const QString elsewhere = disk.filePath("E");
    ASSERT_TRUE(QDir().mkpath(top + "/UP") && QDir().mkpath(elsewhere));
    // The file "*x" and the folder UP look like markers. In Files the folder gives the same "*UP"
    // as a closing mark, so the text alone does not tell them apart.
    for (const char* name : {"b.txt", "A.txt", "*x", "UP/in.txt"})
        ASSERT_TRUE(writeFile(top + "/" + name, name));
    ASSERT_TRUE(writeFile(elsewhere + "/e.txt", "e"));
    ASSERT_TRUE(QFile::link(elsewhere, top + "/ext"));   // followed
    ASSERT_TRUE(QFile::link(top, top + "/loop"));        // the folder itself: left out
    ASSERT_TRUE(QFile::link(elsewhere, top + "/ext2"));  // reached a second time: left out
    FtpRun run;
    run.session->GetFiles(top);
    EXPECT_EQ(run.session->Files, QStringList({"*F", "*x", "A.txt", "b.txt", "*ext", "e.txt", "*UP", "*UP",
                                               "in.txt", "*UP", "*UP"}));
    // The path goes through the link's own name, ext, and not through the folder it points to.
    EXPECT_EQ(run.session->Paths.at(5), top + "/ext/e.txt");
    EXPECT_TRUE(run.status->ends.isEmpty());
}

TEST(FtpUploadScan, PathsAndNamesItCannotSendEndTheOperation)
{
    QTemporaryDir disk;
    ASSERT_TRUE(writeFile(disk.filePath("file.txt"), "x"));
    ASSERT_TRUE(QDir().mkpath(disk.filePath("control")) && QDir().mkpath(disk.filePath("dangling")));
    ASSERT_TRUE(writeFile(disk.filePath("control/a") + QChar(1) + "b", "x"));
    // The link's target does not exist, and the error has to name the link, not the folder being
    // scanned.
    ASSERT_TRUE(QFile::link(disk.filePath("gone"), disk.filePath("dangling/link")));
    const struct
    {
        QString path;
        QString end;
    } cases[] = {
        {disk.filePath("file.txt"), "ERR: Cannot find this path: " + disk.filePath("file.txt")},
        {disk.filePath("missing"), "ERR: Cannot find this path: " + disk.filePath("missing")},
        {disk.filePath("dangling"), "ERR: Cannot find this path: " + disk.filePath("dangling/link")},
        {disk.filePath("control"), "ERR: " + FTPTexts::UnsafeName + "a\\x01b"}, // shown escaped
    };
    for (const auto& c : cases) {
        FtpRun run;
        run.session->GetFiles(c.path);
        EXPECT_EQ(run.status->ends, QStringList({c.end})) << c.path.toStdString();
    }
}
