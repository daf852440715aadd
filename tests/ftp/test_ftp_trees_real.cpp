// Listings and directory trees against the real FTP server (python3-pyftpdlib
// on 127.0.0.1), in passive and in active mode: trees mirrored byte for byte,
// listings in every form, trees deleted and uploaded, listings in the other
// forms and with hostile names, and the worked conversations as the server
// logged them.

#include "RealFtpFixture.h"

#include "ftp/FTPListing.h"
#include "ftp/FTPReplies.h"
#include "support/headless/ReadOnlyMount.h"

#include <QRegularExpression>
#include <algorithm>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The test parameter is a bool that picks the data connection mode, so each TEST_P below runs
// twice. The static helpers cut a snapshot in two, the part under one folder and the rest. A test
// can then compare both halves and notice a stray file as well as a lost one. In a snapshot the
// key is a path and the value the file's bytes, with "<dir>" as the value of a folder.
class FtpTreesReal : public RealFtpFixture
{
protected:
    // The entries of a snapshot below `prefix` ("a/b/"), with the prefix cut off.
    static QMap<QString, QByteArray> below(const QMap<QString, QByteArray>& entries, const QString& prefix)
    {
        // The folder's own entry is left out, since its key has no trailing "/". With the prefix
        // "chosen/Spring Event/", the key "chosen/Spring Event/late/a.txt" becomes "late/a.txt",
        // while "chosen/Spring Event" matches nothing.
        QMap<QString, QByteArray> inside;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            if (it.key().startsWith(prefix))
                inside.insert(it.key().mid(prefix.size()), it.value());
        return inside;
    }
    // The entries of a snapshot outside `prefix`.
    static QMap<QString, QByteArray> outside(QMap<QString, QByteArray> entries, const QString& prefix)
    {
        // The prefix must end in "/", because chopped(1) takes that one character off to match the
        // folder's own entry as well. The map comes in by value, so the caller's snapshot keeps
        // its entries.
        entries.removeIf([&](const auto& it) { return it.key() == prefix.chopped(1) || it.key().startsWith(prefix); });
        return entries;
    }
    // The commands the server received, PORT arguments shown as "PASV", from
    // the first one after the log-on (USER, PASS) on.
    QStringList commandsAfterLogon(qsizetype skip = 2) const
    {
        // A PORT argument holds an address and a port number that differ from run to run.
        // Replacing the whole command lets one expected list serve both modes. Only this copy of
        // the log is altered.
        QStringList commands = server->commandLog();
        for (QString& c : commands)
            if (c.startsWith("PORT "))
                c = "PASV";
        // The default of 2 drops USER and PASS. A log shorter than that gives an empty list.
        return commands.mid(skip);
    }
};

// true gives the suffix "Passive" and false "Active", so a failing test's name tells the mode it
// ran in.
INSTANTIATE_TEST_SUITE_P(Modes, FtpTreesReal, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

} // namespace

TEST_P(FtpTreesReal, ATreeIsMirroredByteForByteInsideTheChosenFolder)
{
    // A fatal assertion inside a helper returns from that helper only. The wrapper makes the test
    // stop here too, instead of going on without a server.
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(buildSampleTree(server->path("DataArea/Spring Event")));
    // This is a sibling of the tree. The last check of the loop makes sure that it was never asked
    // for.
    ASSERT_TRUE(writeFile(server->path("DataArea/other.txt"), "not part of the tree"));
    const QMap<QString, QByteArray> tree = snapshot(server->path("DataArea/Spring Event"));

    // The same tree with the server directory written with and without a
    // trailing "/", each into a chosen folder that already holds a file.
    for (const QString& serverDirectory : {QStringLiteral("/DataArea/Spring Event"), QStringLiteral("/DataArea/Spring Event/")}) {
        SCOPED_TRACE(serverDirectory.toStdString());
        ChosenFolder chosen;
        ASSERT_TRUE(writeFile(chosen.path + "/keep.txt", "keep"));
        // Taken from the parent of the chosen folder, so that anything written beside the chosen
        // folder shows up too, not only what lands in it.
        const QMap<QString, QByteArray> before = snapshot(chosen.parent.path());

        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, serverDirectory, chosen.path, 60000));
        // Comparing the whole list, not just its last entry, also proves that the end was reported
        // exactly once.
        EXPECT_EQ(run.status->ends, QStringList({"OK: Directory Transfer Complete."}));

        const QMap<QString, QByteArray> after = snapshot(chosen.parent.path());
        EXPECT_EQ(below(after, "chosen/Spring Event/"), tree);
        // What is left after cutting out the new tree must be the state from before the download,
        // with keep.txt untouched. Together with the line above, this accounts for every entry
        // below the parent.
        EXPECT_EQ(outside(after, "chosen/Spring Event/"), before);
        // Folders do not count as written files. They are told apart by their value "<dir>", so no
        // sample file may hold exactly those bytes.
        EXPECT_EQ(run.session->FilesWritten, std::count_if(tree.cbegin(), tree.cend(), [](const QByteArray& v) {
                      return v != "<dir>";
                  }));
        EXPECT_TRUE(run.session->DirList.IsEmpty());
        // Both spellings of the server directory must end with the same local path, with a single
        // "/" at its end.
        EXPECT_EQ(run.session->LocalDirectory, chosen.path + "/Spring Event/");
        // A download begun with StartGetDir opens its own connection and must have let go of it by
        // the time the end is reported.
        EXPECT_TRUE(run.session->CommandSocket.isNull());
        EXPECT_FALSE(server->commandLog().contains("RETR /DataArea/other.txt"));
    }
}

// A server that sends fewer bytes than its listing gave a file and then replies 226 as for a
// whole file: the tree download itself ends as failed, on a session of its own and on a
// logged-on one, naming the file and both lengths; the cut file is gone and the count holds
// only the files that came whole. A listing that gives the file no length leaves nothing to
// compare: the file is taken as sent.
TEST_P(FtpTreesReal, AFileCutShortEndsTheTreeDownloadAsFailed)
{
    FtpServerOptions options;
    // The server sends only the first 183 bytes of this file, wherever it lies. Both folders below
    // hold a file of that name, so one option serves both halves of the test.
    options.cutShort.insert(QStringLiteral("RHFE_Lincoln_High.txt"), 183);
    // This line goes from the group straight to the date, with no size column between them.
    options.cannedLists["/sizeless"] = "-rw-r--r--   1 owner group Mar 14 10:00 RHFE_Lincoln_High.txt\r\n";
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    // The full length on disk is 366 bytes. The real listing of /area gives that number, and with
    // the cut at 183 it makes up the "183 of 366 bytes" in the expected message.
    const QByteArray lincoln = patternBytes(366);
    ASSERT_TRUE(QDir().mkpath(server->path("area")) && QDir().mkpath(server->path("sizeless")));
    for (const char* area : {"area", "sizeless"})
        ASSERT_TRUE(writeFile(server->path(QString::fromLatin1(area) + "/RHFE_Lincoln_High.txt"), lincoln));
    // Each of these files holds its own name as its content, so the loop further down can check a
    // file that arrived without knowing which ones came before the failure.
    for (const char* name : {"a.txt", "b.txt", "y.txt", "z.txt"})
        ASSERT_TRUE(writeFile(server->path(QStringLiteral("area/") + name), name));
    const QString cut = "ERR: Error: A file arrived cut short: RHFE_Lincoln_High.txt, 183 of 366 bytes.";

    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "logged-on session" : "session of its own");
        ChosenFolder chosen;
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        if (open) {
            run.session->Logon();
            ASSERT_TRUE(run.waitForEnd());
            ASSERT_EQ(run.lastEnd(), "OK: Logon Complete.");
            // The log-on's end is dropped here, so that the comparison below sees only the ends of
            // the download in both rounds.
            run.status->ends.clear();
        }
        // GetDir works on the connection that is already logged on, while StartGetDir logs on by
        // itself. Apart from that, both rounds take the same arguments and must end alike.
        ASSERT_TRUE(runWalk(run, open ? &FTPSessionClass::GetDir : &FTPSessionClass::StartGetDir, "/area",
                            chosen.path));
        // The condition never becomes true, so the whole wait runs out. A second end that arrives
        // late would then be in the list when it is compared.
        WaitUntil([] { return false; }, 200);
        EXPECT_EQ(run.status->ends, QStringList{cut});
        const QMap<QString, QByteArray> left = snapshot(chosen.path + "/area");
        EXPECT_FALSE(left.contains("RHFE_Lincoln_High.txt"));
        // The test does not fix which files are fetched before the cut one, so it accepts any
        // subset, but each file present must be whole.
        for (auto it = left.cbegin(); it != left.cend(); ++it)
            EXPECT_EQ(it.value(), it.key().toLatin1()) << it.key().toStdString();
        // /area has no subfolders, so every entry of the snapshot is a file and its size can be
        // compared with the counter directly.
        EXPECT_EQ(run.session->FilesWritten, left.size());
        if (open) {
            run.session->Logoff();
            // The failed download is the first end since the list was cleared, and the log-off is
            // the second. The failure leaves the session usable enough to log off in the normal
            // way.
            ASSERT_TRUE(run.waitForEnds(2));
        }
    }

    ChosenFolder chosen;
    FtpRun run;
    ASSERT_NO_FATAL_FAILURE(configure(*run.session));
    ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/sizeless", chosen.path));
    EXPECT_EQ(run.status->ends, QStringList{"OK: Directory Transfer Complete."});
    // Only 183 bytes arrived and they are kept, in contrast to /area, where the same cut removed
    // the file.
    EXPECT_EQ(readFile(chosen.path + "/sizeless/RHFE_Lincoln_High.txt"), lincoln.left(183));
}

// Each form is first asked for on a session of its own, for a full and for an empty directory. The
// same forms then run one after another on a single logged-on session, where text left from one
// listing could spoil the next.
TEST_P(FtpTreesReal, ListingsComeWholeInEveryFormOnBothKindsOfSession)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    // Enough names for a listing of several hundred kilobytes: it comes in
    // many pieces.
    QSet<QString> names;
    ASSERT_TRUE(QDir().mkpath(server->path("big")));
    ASSERT_TRUE(QDir().mkpath(server->path("empty")));
    for (int i = 0; i < 3000; ++i) {
        // The number is padded to four digits, so 7 gives "0007" and all the names have the same
        // length.
        const QString name = QStringLiteral("registration file of school number %1.txt").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(writeFile(server->path("big/" + name), "x"));
        names.insert(name);
    }
    ASSERT_TRUE(writeFile(server->path("big/.hidden"), "h"));
    // The hidden file is expected in all four forms, so the server has to list it without "-a" as
    // well.
    names.insert(".hidden");

    // The names a listing gives: NLST lines as they stand, LIST lines through
    // the column reader (all plain files).
    auto listedNames = [](const QString& listing, bool nameList) {
        // A set, because the order in which the server lists the names is not part of the check.
        QSet<QString> found;
        // The text ends in a line break, which would leave an empty last piece. Skipping empty
        // parts also makes an empty listing give an empty set.
        for (const QString& line : listing.split("\r\n", Qt::SkipEmptyParts)) {
            if (nameList) {
                found.insert(line);
                continue;
            }
            const FTPParsedDirListLineClass parsed = ParseDirListLine(line);
            // EXPECT is used here because the lambda returns a value. An ASSERT returns without
            // one and would not compile.
            EXPECT_TRUE(parsed.IsFile && !parsed.IsDir) << line.toStdString();
            found.insert(parsed.Name);
        }
        return found;
    };
    const struct
    {
        // nameList chooses NLST over LIST, and invisible adds "-a". The four rows cover each
        // combination once, with the command that the server must have received.
        bool nameList;
        bool invisible;
        const char* command;
    } forms[] = {{false, false, "LIST"}, {false, true, "LIST -a"}, {true, false, "NLST"}, {true, true, "NLST -a"}};

    for (const auto& form : forms) {
        SCOPED_TRACE(form.command);
        for (const char* directory : {"/big", "/empty"}) {
            FtpRun run;
            ASSERT_NO_FATAL_FAILURE(configure(*run.session));
            run.session->UseNameList = form.nameList;
            run.session->ShowInvisible = form.invisible;
            // Old text is put in on purpose: a listing must replace it. For /empty the result must
            // be "", which shows that it is cleared even when no data comes.
            run.session->DirectoryFileList = "left over from before";
            ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDirList, directory, local.path()));
            EXPECT_EQ(run.status->ends, QStringList({"OK: The file list has been transferred."}));
            if (QLatin1String(directory) == QLatin1String("/empty"))
                EXPECT_EQ(run.session->DirectoryFileList, "");
            else
                EXPECT_EQ(listedNames(run.session->DirectoryFileList, form.nameList), names);
            // The log is searched for a whole entry, so "LIST -a" does not pass for "LIST".
            EXPECT_TRUE(server->commandLog().contains(form.command));
        }
    }

    // The same four listings, one after another on one logged-on session.
    FtpRun run;
    FTPSessionClass& s = *run.session;
    ASSERT_NO_FATAL_FAILURE(configure(s));
    s.Logon();
    ASSERT_TRUE(run.waitForEnds(1));
    // On an open session the directory is changed first, as a step with its own end. GetDirList is
    // then called without a path.
    s.SetServerDirectoryPathName("/big");
    s.ChangeDir();
    ASSERT_TRUE(run.waitForEnds(2));
    // A running count of the ends expected so far: the log-on and the directory change are done.
    // It is raised before each wait, so the first listing waits for the third end.
    int ends = 2;
    for (const auto& form : forms) {
        SCOPED_TRACE(form.command);
        s.UseNameList = form.nameList;
        s.ShowInvisible = form.invisible;
        s.GetDirList();
        ASSERT_TRUE(run.waitForEnds(++ends, 30000));
        EXPECT_EQ(run.lastEnd(), "OK: The file list has been transferred.");
        EXPECT_EQ(listedNames(s.DirectoryFileList, form.nameList), names);
    }
    s.Logoff();
    ASSERT_TRUE(run.waitForEnds(++ends));
    // Each listing reported its end once, and nothing more came.
    EXPECT_FALSE(WaitUntil([&] { return run.status->ends.size() > ends; }, 300));
    // The whole run gives seven ends: log-on, directory change, four listings and log-off.
    EXPECT_EQ(run.status->ends.count("OK: The file list has been transferred."), 4);
}

// Two trees lie side by side in /pub and only one is deleted. A walk that climbed too far or mixed
// up its paths would damage the other, which is compared byte for byte with its state from before.
TEST_P(FtpTreesReal, ATreeDeleteLeavesNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(buildSampleTree(server->path("pub/gone"), 40));
    ASSERT_TRUE(buildSampleTree(server->path("pub/kept"), 3));
    const QMap<QString, QByteArray> kept = snapshot(server->path("pub/kept"));
    FtpRun run;
    ASSERT_NO_FATAL_FAILURE(configure(*run.session));
    ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartDeleteDir, "/pub/gone", local.path(), 60000));
    EXPECT_EQ(run.status->ends, QStringList({"OK: The directory has been deleted."}))
        << server->commandLog().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(server->path("pub/gone")));
    // Hidden entries are asked for as well, since a dot file left behind would otherwise go
    // unseen.
    EXPECT_EQ(QDir(server->path("pub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"kept"}));
    EXPECT_EQ(snapshot(server->path("pub/kept")), kept);
    EXPECT_TRUE(run.session->DirList.IsEmpty());
}

// All the steps share one connection, and each starts from the directory and paths that the step
// before it left. Their order is therefore part of the test: the download supplies the copy that
// is uploaded at the end, and the delete comes only after that copy has been compared.
TEST_P(FtpTreesReal, OneLoggedOnSessionDownloadsListsDeletesAndUploadsTrees)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(buildSampleTree(server->path("tree"), 25));
    const QMap<QString, QByteArray> tree = snapshot(server->path("tree"));
    QTemporaryDir back;
    FtpRun run;
    FTPSessionClass& s = *run.session;
    ASSERT_NO_FATAL_FAILURE(configure(s));
    s.SetLocalDirectoryPathName(back.path() + "/");
    int ends = 0;
    // Each step must add one end with the expected text and leave the connection open. The count
    // lives outside the lambda, so every wait is for the next end and cannot be met by an earlier
    // one.
    auto step = [&](const std::function<void()>& start, const QString& expectedEnd) {
        start();
        ASSERT_TRUE(run.waitForEnds(++ends, 60000)) << expectedEnd.toStdString();
        ASSERT_EQ(run.lastEnd(), expectedEnd);
        ASSERT_FALSE(s.CommandSocket.isNull());
    };

    step([&] { s.Logon(); }, "OK: Logon Complete.");
    step([&] { s.SetServerDirectoryPathName("/tree"); s.GetDir(); }, "OK: Directory Transfer Complete.");
    EXPECT_EQ(snapshot(back.filePath("tree")), tree);
    // The walk ended where it began: in the tree's parent.
    step([&] { s.UseNameList = true; s.GetDirList(); }, "OK: The file list has been transferred.");
    // The name list of the parent holds the one folder and nothing else, which proves both where
    // the session stands and that the server's root has no other entries.
    EXPECT_EQ(s.DirectoryFileList, "tree\r\n");
    // No path is set here. The delete relies on the one the session still has after the download
    // and the listing.
    step([&] { s.DeleteDir(); }, "OK: The directory has been deleted.");
    EXPECT_FALSE(QFileInfo::exists(server->path("tree")));
    // The downloaded copy goes back up into a new folder.
    step([&] { s.SetServerDirectoryPathName("again"); s.MakeDir(); }, "OK: Directory Created.");
    // MakeDir does not enter the new folder by itself in this sequence. The change into it is
    // needed, because the upload that follows is given only a local path.
    step([&] { s.ChangeDir(); }, "OK: Directory Change Complete.");
    step([&] { s.SetLocalDirectoryPathName(back.filePath("tree") + "/"); s.PutDir(); }, "OK: Directory Transfer Complete.");
    // The contents of the local folder land directly in /again, not in /again/tree, so the two
    // snapshots compare without cutting a prefix.
    EXPECT_EQ(snapshot(server->path("again")), tree);
    s.Logoff();
    // The log-off does not go through step(), because step() demands an open connection and this
    // one must be closed afterwards.
    ASSERT_TRUE(run.waitForEnds(++ends));
    EXPECT_EQ(run.lastEnd(), "OK: Logoff Complete.");
    EXPECT_TRUE(s.CommandSocket.isNull());
}

// The tree makes a round trip, and both the server's copy and the one that comes back are compared
// with the same snapshot of the source. An error in the upload is thus told apart from one in the
// download.
TEST_P(FtpTreesReal, AnUploadedTreeComesBackIdentical)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    QTemporaryDir source;
    const QString site = source.filePath("Site");
    ASSERT_TRUE(buildSampleTree(site, 30));
    // Names that look like the upload list's own markers land as themselves.
    ASSERT_TRUE(QDir().mkpath(site + "/UP/up"));
    ASSERT_TRUE(writeFile(site + "/UP/up/inside.txt", "inside UP/up"));
    ASSERT_TRUE(writeFile(site + "/*x", "star"));
    ASSERT_TRUE(QDir().mkpath(site + "/*star"));
    ASSERT_TRUE(writeFile(site + "/*star/s.txt", "in a starred folder"));
    // The snapshot must be taken before nothing.txt is written. The empty file is then missing
    // from the expected contents of both copies.
    const QMap<QString, QByteArray> sent = snapshot(site);
    // A file of length 0 is never sent.
    ASSERT_TRUE(writeFile(site + "/nothing.txt", ""));

    FtpRun up;
    ASSERT_NO_FATAL_FAILURE(configure(*up.session));
    ASSERT_TRUE(runWalk(up, &FTPSessionClass::StartPutDir, "/target", site, 60000));
    EXPECT_EQ(up.status->ends, QStringList({"OK: Directory Transfer Complete."}));
    // The upload puts the contents of Site straight into /target, and no folder named Site appears
    // there.
    EXPECT_EQ(snapshot(server->path("target")), sent);

    QTemporaryDir back;
    FtpRun down;
    ASSERT_NO_FATAL_FAILURE(configure(*down.session));
    ASSERT_TRUE(runWalk(down, &FTPSessionClass::StartGetDir, "/target", back.path(), 60000));
    EXPECT_EQ(down.status->ends, QStringList({"OK: Directory Transfer Complete."}));
    // The download, unlike the upload, makes a folder of its own inside the chosen one, named
    // after the server's folder.
    EXPECT_EQ(snapshot(back.filePath("target")), sent);
}

TEST_P(FtpTreesReal, ListingsInTheWindowsAndBracketedFormsAreWalked)
{
    FtpServerOptions options;
    // A canned list replaces only the text of the listing. The folders and files are still made on
    // disk below, because the walk changes into them and fetches from them.
    options.cannedLists["/win"] = "07-22-09  02:15PM       <DIR>          Spring Entries\r\n"
                                  "07-22-09  02:16PM                    8 School A.txt\r\n";
    // This listing begins with a "total" line that is no entry. The two spaces inside "b  c.txt"
    // belong to the name and must survive the splitting into columns.
    options.cannedLists["/win/Spring Entries"] = "total 1\r\n"
                                                 "- [RWCEAFMS] owner                  5 Apr 02 11:07    b  c.txt\r\n"
                                                 "d [RWCEAFMS] owner                512 Apr 02 11:07    late\r\n";
    // An empty listing must still leave a folder named "late" on the local side, which the
    // comparison of the two snapshots shows.
    options.cannedLists["/win/Spring Entries/late"] = "";
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    ASSERT_TRUE(QDir().mkpath(server->path("win/Spring Entries/late")));
    // The contents must be as long as the canned listings say, 8 bytes here and 5 for the next
    // file. A shorter file would end the download as cut short.
    ASSERT_TRUE(writeFile(server->path("win/School A.txt"), "school A"));
    ASSERT_TRUE(writeFile(server->path("win/Spring Entries/b  c.txt"), "b  c."));

    QTemporaryDir chosen;
    FtpRun run;
    ASSERT_NO_FATAL_FAILURE(configure(*run.session));
    ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/win", chosen.path()));
    EXPECT_EQ(run.status->ends, QStringList({"OK: Directory Transfer Complete."}));
    EXPECT_FALSE(run.session->NT); // the lines themselves told their form
    EXPECT_EQ(snapshot(chosen.filePath("win")), snapshot(server->path("win")));

    // The server file list reads the same lines by their columns.
    FtpRun list;
    ASSERT_NO_FATAL_FAILURE(configure(*list.session));
    ASSERT_TRUE(runWalk(list, &FTPSessionClass::StartGetDirList, "/win/Spring Entries", chosen.path()));
    // The session hands over the text as the server sent it, including the "total" line. Reading
    // the columns is left to ParseDirListLine.
    EXPECT_EQ(list.session->DirectoryFileList, options.cannedLists["/win/Spring Entries"]);
    const QStringList lines = list.session->DirectoryFileList.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const FTPParsedDirListLineClass file = ParseDirListLine(lines[1]);
    EXPECT_EQ(file.Name, "b  c.txt");
    EXPECT_TRUE(file.IsFile);
    EXPECT_EQ(file.Size, 5);
    const FTPParsedDirListLineClass folder = ParseDirListLine(lines[2]);
    EXPECT_EQ(folder.Name, "late");
    EXPECT_TRUE(folder.IsDir);
}

// A server file whose name cannot be a file in the chosen folder is passed over and named with
// its reason; the other files of its folder come whole, and nothing is written outside the
// chosen folder. A delete never sends such a name: it still ends the walk.
TEST_P(FtpTreesReal, NamesThatCannotBeFilesHereArePassedOverAndTheOthersCome)
{
    const QByteArray date = " 1 owner group 5 Jan 01 10:00 ";
    // The sizes given here, 5 for first.txt and 4 for last.txt, match the contents "first" and
    // "last" written below, so neither counts as cut short.
    const QByteArray firstLine = "-rw-r--r-- 1 owner group 5 Jan 01 10:00 first.txt\r\n";
    const QByteArray lastLine = "-rw-r--r-- 1 owner group 4 Jan 01 10:00 last.txt\r\n";
    const QString separator = "the name holds \\ or /, which would lead into another folder";
    const QString control = "the name holds a line break or another control character";
    // Longer than any file name the file system keeps (255 bytes).
    const QByteArray tooLong = QByteArray(300, 'n') + ".txt";
    const struct
    {
        const char* directory;
        QByteArray badLine; // listed between first.txt and last.txt; "" for the real listing
        QString passedOver; // its path below the walk's root, as PassedOver gives it
        QString shown;      // as the conversation shows it
        QString reason;
        bool folder;
    } cases[] = {
        {"/h1", "-rw-r--r--" + date + "../outside.txt\r\n", "../outside.txt", "../outside.txt", separator, false},
        {"/h2", "drwxr-xr-x" + date + "x/..\r\n", "x/..", "x/..", separator, true},
        {"/h3", "-rw-r--r--" + date + "/abs\r\n", "/abs", "/abs", separator, false},
        {"/h4", "-rw-r--r--" + date + "a\\b\r\n", "a\\b", "a\\b", separator, false},
        {"/h5", "-rw-r--r--" + date + "..\r\n", "..", "..", "the name \"..\" stands for the folder above", false},
        {"/h6", "07-22-09  02:16PM                    8 ..\\up.txt\r\n", "..\\up.txt", "..\\up.txt", separator,
         false},
        {"/h7", "-rw-r--r--" + date + tooLong + "\r\n", QString::fromLatin1(tooLong), QString::fromLatin1(tooLong),
         "File name too long", false},
        {"/h12", "drwxr-xr-x" + date + tooLong + "\r\n", QString::fromLatin1(tooLong), QString::fromLatin1(tooLong),
         "File name too long", true},
        // Real files: the registration that stopped every other school's, a line feed (refused
        // whole, shown escaped), a bell, and one in a subfolder, named by its path below the root.
        {"/h8", "", "..\\escape.txt", "..\\escape.txt", separator, false},
        {"/h9", "", "evil\nname", "evil\\nname", control, false},
        {"/h10", "", "bell\x07.txt", "bell\\x07.txt", control, false},
        {"/h11", "", "sub/..\\deep.txt", "sub/..\\deep.txt", separator, false},
    };
    FtpServerOptions options;
    // Cases with an empty badLine get no canned list. Their odd name is a real file on the
    // server's disk and comes through its own listing.
    for (const auto& c : cases)
        if (!c.badLine.isEmpty())
            options.cannedLists[c.directory] = firstLine + c.badLine + lastLine;
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    for (const auto& c : cases) {
        // The leading "/" is cut off, so "/h1" becomes "h1" below the server's root.
        const QString dir = server->path(QString(c.directory).mid(1));
        ASSERT_TRUE(QDir().mkpath(c.passedOver.startsWith("sub/") ? dir + "/sub" : dir));
        ASSERT_TRUE(writeFile(dir + "/first.txt", "first") && writeFile(dir + "/last.txt", "last"));
        // The file system allows a backslash, a line feed or a bell in a name, so these files can
        // really be made. Their text would give them away if one were fetched.
        if (c.badLine.isEmpty())
            ASSERT_TRUE(writeFile(dir + "/" + c.passedOver, "never fetched"));
    }
    // A good file beside the odd one in the subfolder. It shows that the walk goes on there too,
    // and it makes the count for /h11 three instead of two.
    ASSERT_TRUE(writeFile(server->path("h11/sub/ok.txt"), "ok"));

    ChosenFolder chosen;
    // Files with the names that two of the bad lines point to lie beside the chosen folder. Had
    // one been overwritten, the last comparison would show it.
    ASSERT_TRUE(writeFile(chosen.parent.filePath("outside.txt"), "keep me"));
    ASSERT_TRUE(writeFile(chosen.parent.filePath("up.txt"), "keep me too"));
    const QMap<QString, QByteArray> before = snapshot(chosen.parent.path());
    // All the cases download into the same chosen folder, so the expected contents grow with each
    // round and are compared once, after the last.
    QMap<QString, QByteArray> expected = before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        const QString top = "chosen" + QString(c.directory);
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, c.directory, chosen.path));
        EXPECT_EQ(run.status->ends, QStringList({"OK: Directory Transfer Complete."}));
        ASSERT_EQ(run.session->PassedOver.size(), 1);
        // The path is the raw name, while the transcript shows it escaped. For /h9 the path holds
        // a real line feed, and the conversation shows a backslash and an "n", so the message
        // stays on one line.
        EXPECT_EQ(run.session->PassedOver[0].path, c.passedOver);
        EXPECT_EQ(run.session->PassedOver[0].reason, c.reason);
        EXPECT_EQ(run.session->PassedOver[0].folder, c.folder);
        const QString said = (c.folder ? "S: Folder passed over: " : "S: File passed over: ") + c.shown + " ("
            + c.reason + ")";
        EXPECT_TRUE(run.status->transcript.contains(said)) << run.status->transcript.join('\n').toStdString();
        // The others came whole.
        EXPECT_EQ(readFile(chosen.path + QString(c.directory) + "/first.txt"), "first");
        EXPECT_EQ(readFile(chosen.path + QString(c.directory) + "/last.txt"), "last");
        // Three for /h11, which has ok.txt in its subfolder, and two for the others. The name
        // passed over is not counted.
        EXPECT_EQ(run.session->FilesWritten, QString(c.directory) == "/h11" ? 3 : 2);
        expected.insert(top, "<dir>");
        expected.insert(top + "/first.txt", "first");
        expected.insert(top + "/last.txt", "last");

        // The delete must come after the download of the same folder, because it may remove good
        // files before it meets the bad name.
        FtpRun del;
        ASSERT_NO_FATAL_FAILURE(configure(*del.session));
        ASSERT_TRUE(runWalk(del, &FTPSessionClass::StartDeleteDir, c.directory, chosen.path));
        ASSERT_EQ(del.status->ends.size(), 1);
        EXPECT_TRUE(del.lastEnd().startsWith("ERR: ")) << del.lastEnd().toStdString();
        // The walk stops before it removes the top folder, so that folder is still there.
        EXPECT_TRUE(QFileInfo::exists(server->path(QString(c.directory).mid(1))));
    }
    // Only /h11 has a subfolder, so its two extra entries are added outside the loop.
    expected.insert("chosen/h11/sub", "<dir>");
    expected.insert("chosen/h11/sub/ok.txt", "ok");
    const QStringList log = server->commandLog();
    // The log covers the downloads and deletes of all the cases. None of the commands that fetch
    // or remove may carry "..", a backslash or one of the other marked names.
    EXPECT_TRUE(log.filter(QRegularExpression("^(RETR|DELE|RMD) .*(\\.\\.|\\\\|/abs|evil|bell)")).isEmpty())
        << log.join('\n').toStdString();
    // The overlong names hold none of the marks above and need a pattern of their own. No other
    // name here has four n's in a row.
    EXPECT_TRUE(log.filter(QRegularExpression("^RETR .*nnnn")).isEmpty());
    // Inside the chosen folder only the walks' folders and the good files appeared.
    EXPECT_EQ(snapshot(chosen.parent.path()), expected);
}

// A file that cannot be written for any other reason than its name (the folder read-only or
// gone, a folder in the file's place) still stops the download, said with the file's path and
// the system's reason, though a name was passed over before it.
TEST_P(FtpTreesReal, AWriteThatFailsForAnotherReasonStillStopsWithTheSystemsReason)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(QDir().mkpath(server->path("w")));
    ASSERT_TRUE(writeFile(server->path("w/..\\escape.txt"), "odd one"));
    ASSERT_TRUE(writeFile(server->path("w/a.txt"), "a"));
    ASSERT_TRUE(writeFile(server->path("w/b.txt"), "b"));
    enum Way { ReadOnly, Removed, FolderInPlace };
    const struct
    {
        const char* name;
        Way way;
        // These are the system's own texts for the three errors, as they appear in brackets at the
        // end of the message.
        QString reason;
    } cases[] = {
        {"read-only folder", ReadOnly, "Read-only file system"},
        {"folder removed during the download", Removed, "No such file or directory"},
        {"a folder in a file's place", FolderInPlace, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChosenFolder chosen;
        const QString top = chosen.path + "/w";
        // The folder is made beforehand, because a read-only mount needs something to cover and
        // the folders in the files' places need a parent.
        ASSERT_TRUE(QDir().mkpath(top));
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        // Declared after the chosen folder, so on an early return the mount is gone before the
        // folder is destroyed.
        std::unique_ptr<ReadOnlyMount> mount;
        if (c.way == ReadOnly) {
            mount = std::make_unique<ReadOnlyMount>(top);
            if (!mount->ok())
                GTEST_SKIP() << "this machine lets the tests mount no read-only folder";
        } else if (c.way == FolderInPlace) {
            // Both names are blocked, because the test does not fix which file is fetched first.
            ASSERT_TRUE(QDir().mkpath(top + "/a.txt") && QDir().mkpath(top + "/b.txt"));
        } else {
            // Gone as the first file's bytes arrive: the next file has no folder to go in.
            run.status->onProgress = [top](int) { QDir(top).removeRecursively(); };
        }
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/w", chosen.path));
        ASSERT_EQ(run.status->ends.size(), 1);
        // Either file may be the one that fails, hence [ab]. The path and the reason are escaped,
        // as they may hold characters with a meaning in a pattern.
        const QRegularExpression said("^ERR: Error writing local file: " + QRegularExpression::escape(top)
                                      + "/[ab]\\.txt \\(" + QRegularExpression::escape(c.reason) + "\\)$");
        EXPECT_TRUE(said.match(run.lastEnd()).hasMatch()) << run.lastEnd().toStdString();
        // The odd name was recorded before the failure, and the failed write itself is not added
        // to that list.
        ASSERT_EQ(run.session->PassedOver.size(), 1);
        EXPECT_EQ(run.session->PassedOver[0].path, "..\\escape.txt");
        mount.reset();
    }
}

// Links are laid at three places where the download would write, all leading to a folder outside
// the chosen one. A folder that is a link stops the walk, a file that is a link is replaced by a
// real file, and in each case the outside folder must stay as it was.
TEST_P(FtpTreesReal, NothingIsWrittenThroughALinkInTheChosenFolder)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(QDir().mkpath(server->path("r/s")));
    ASSERT_TRUE(writeFile(server->path("r/a.txt"), "server a"));
    ASSERT_TRUE(writeFile(server->path("r/s/b.txt"), "server b"));
    const struct
    {
        const char* what;
        const char* link;   // inside the chosen folder
        // An empty target makes the link point to the outside folder itself.
        const char* target; // inside the outside folder
        bool completes;
    } cases[] = {
        {"the top folder is a link", "r", "", false},
        {"a subfolder is a link", "r/s", "", false},
        {"a file is a link", "r/a.txt", "a.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChosenFolder chosen;
        const QString outsideFolder = chosen.parent.filePath("outside");
        // Makes the folder that the link will lie in. For "r/s" that is "r"; for "r" alone path()
        // gives ".", which is the chosen folder itself.
        ASSERT_TRUE(QDir().mkpath(chosen.path + "/" + QFileInfo(c.link).path()) && QDir().mkpath(outsideFolder));
        // It has the same name as a file in /r, so writing through a linked top folder would
        // overwrite "keep". Writing through a linked subfolder would add b.txt instead. The
        // snapshot shows both.
        ASSERT_TRUE(writeFile(outsideFolder + "/a.txt", "keep"));
        // The first argument is what the link points to, the second the link itself.
        ASSERT_TRUE(QFile::link(outsideFolder + "/" + c.target, chosen.path + "/" + c.link));
        const QMap<QString, QByteArray> before = snapshot(outsideFolder);

        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        ASSERT_TRUE(runWalk(run, &FTPSessionClass::StartGetDir, "/r", chosen.path));
        ASSERT_EQ(run.status->ends.size(), 1);
        if (c.completes) {
            EXPECT_EQ(run.lastEnd(), "OK: Directory Transfer Complete.");
            // The link is gone and a regular file stands in its place, so the server's bytes did
            // not travel through it.
            EXPECT_FALSE(QFileInfo(chosen.path + "/r/a.txt").isSymLink());
            EXPECT_EQ(readFile(chosen.path + "/r/a.txt"), "server a");
        } else {
            // Said as the local folder it is, with the system's words for it.
            EXPECT_TRUE(run.lastEnd().startsWith("ERR: Error writing local file: " + chosen.path + "/" + c.link +
                                                 " (File exists)"))
                << run.lastEnd().toStdString();
        }
        EXPECT_EQ(snapshot(outsideFolder), before);
    }
}

// The conversations the operations are documented with, as the server heard
// them after the log-on (PORT shown as PASV in active mode).
TEST_P(FtpTreesReal, TheWorkedConversations)
{
    struct Case
    {
        const char* name;
        // As "" stands for a folder, a case cannot ask for an empty file here.
        std::map<QString, QByteArray> serverFiles; // "" marks a folder
        std::function<void(FTPSessionClass&)> start;
        // true logs on first and then calls the plain operation, so two ends are expected instead
        // of one.
        bool open;
        QStringList commands;
        const char* end;
    };
    // Fixed before the table, because the upload case copies it into its lambda. The files below
    // it are made after the table but before any case runs.
    const QString site = local.filePath("Site");
    // In a walk the files of a folder come before its subfolders, and the last one listed goes
    // first: b.txt before a.txt, /pub/T/B before /pub/T/A. A folder is left with CDUP before RMD
    // removes it by its full path. Walks ask for "LIST -a", while the plain listing sends "LIST"
    // as its flags are left alone. Only the operations that log on by themselves end with QUIT.
    const Case cases[] = {
        {"tree download",
         {{"incoming/spring/a.txt", "a"}, {"incoming/spring/b.txt", "b"}, {"incoming/spring/late/c.txt", "c"}},
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("/incoming/spring"); s.StartGetDir(); },
         false,
         {"TYPE A", "PASV", "CWD /incoming/spring", "PWD", "LIST -a", "TYPE I", "PASV",
          "RETR /incoming/spring/b.txt", "TYPE I", "PASV", "RETR /incoming/spring/a.txt", "PASV",
          "CWD /incoming/spring/late", "PWD", "LIST -a", "TYPE I", "PASV", "RETR /incoming/spring/late/c.txt",
          "CDUP", "PWD", "CDUP", "QUIT"},
         "OK: Directory Transfer Complete."},
        {"tree download on a logged-on session",
         {{"r/f1", "1"}, {"r/A/f2", "2"}, {"r/A/B/f3", "3"}},
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("/r"); s.GetDir(); },
         true,
         {"PASV", "CWD /r", "PWD", "LIST -a", "TYPE I", "PASV", "RETR /r/f1", "PASV", "CWD /r/A", "PWD",
          "LIST -a", "TYPE I", "PASV", "RETR /r/A/f2", "PASV", "CWD /r/A/B", "PWD", "LIST -a", "TYPE I",
          "PASV", "RETR /r/A/B/f3", "CDUP", "PWD", "CDUP", "PWD", "CDUP"},
         "OK: Directory Transfer Complete."},
        {"tree delete",
         {{"pub/T/f1", "1"}, {"pub/T/f2", "2"}, {"pub/T/A/a1", "a"}, {"pub/T/B", ""}},
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("/pub/T"); s.StartDeleteDir(); },
         false,
         {"TYPE A", "PASV", "CWD /pub/T", "PWD", "LIST -a", "DELE /pub/T/f2", "DELE /pub/T/f1", "PASV",
          "CWD /pub/T/B", "PWD", "LIST -a", "CDUP", "RMD /pub/T/B", "PWD", "PASV", "CWD /pub/T/A", "PWD",
          "LIST -a", "DELE /pub/T/A/a1", "CDUP", "RMD /pub/T/A", "PWD", "CDUP", "RMD /pub/T", "QUIT"},
         "OK: The directory has been deleted."},
        {"tree delete on a logged-on session",
         {{"t/f", "f"}, {"t/s/g", "g"}},
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("/t"); s.DeleteDir(); },
         true,
         {"PASV", "CWD /t", "PWD", "LIST -a", "DELE /t/f", "PASV", "CWD /t/s", "PWD", "LIST -a", "DELE /t/s/g",
          "CDUP", "RMD /t/s", "PWD", "CDUP", "RMD /t"},
         "OK: The directory has been deleted."},
        {"tree upload",
         {},
         [site](FTPSessionClass& s) {
             // This replaces the local directory that the loop sets for every case, since an
             // upload reads from Site.
             s.SetLocalDirectoryPathName(site + "/");
             s.SetServerDirectoryPathName("/www");
             // Every folder is tried with CWD first. As none exists yet, MKD and a second CWD
             // follow, for example "CWD img", "MKD img", "CWD img". The empty folder "old" is made
             // all the same, but no STOR appears for empty.txt.
             s.StartPutDir();
         },
         false,
         {"CWD /www", "MKD /www", "CWD /www", "TYPE I", "PASV", "STOR a.txt", "PASV", "CWD img", "MKD img",
          "CWD img", "PASV", "STOR c.png", "PASV", "CDUP", "PASV", "CWD old", "MKD old", "CWD old", "PASV",
          "CDUP", "PASV", "STOR z.html", "PASV", "CDUP", "QUIT"},
         "OK: Directory Transfer Complete."},
        {"listing",
         {{"in/x.txt", "x"}},
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("/in"); s.StartGetDirList(); },
         false,
         {"CWD /in", "TYPE A", "PASV", "PWD", "LIST", "QUIT"},
         "OK: The file list has been transferred."},
    };
    ASSERT_TRUE(QDir().mkpath(site + "/img") && QDir().mkpath(site + "/old"));
    ASSERT_TRUE(writeFile(site + "/a.txt", patternBytes(120)));
    ASSERT_TRUE(writeFile(site + "/empty.txt", ""));
    ASSERT_TRUE(writeFile(site + "/img/c.png", "png"));
    ASSERT_TRUE(writeFile(site + "/z.html", "<html>"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started anew for each case, because the comparison at the end takes the whole log and
        // expects it to begin with this case's USER and PASS.
        ASSERT_NO_FATAL_FAILURE(startServer());
        for (const auto& [path, bytes] : c.serverFiles) {
            if (bytes.isEmpty()) {
                ASSERT_TRUE(QDir().mkpath(server->path(path)));
            } else {
                // A file's parent folders have to be made first, as with "incoming/spring/late"
                // for c.txt.
                ASSERT_TRUE(QDir().mkpath(QFileInfo(server->path(path)).path()));
                ASSERT_TRUE(writeFile(server->path(path), bytes));
            }
        }
        QTemporaryDir into;
        FtpRun run;
        ASSERT_NO_FATAL_FAILURE(configure(*run.session));
        // Set before start(), so a download lands in a temporary folder and a case with other
        // needs can still override it.
        run.session->SetLocalDirectoryPathName(into.path() + "/");
        if (c.open) {
            run.session->Logon();
            ASSERT_TRUE(run.waitForEnds(1));
        }
        c.start(*run.session);
        ASSERT_TRUE(run.waitForEnds(c.open ? 2 : 1));
        EXPECT_EQ(run.lastEnd(), c.end);
        // A session that was logged on beforehand is still open at this point. Logging it off
        // earlier would add a QUIT that the expected lists do not have.
        EXPECT_EQ(commandsAfterLogon(), c.commands);
    }
}
