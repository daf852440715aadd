// One conversation per step machine against a scripted server: every command,
// step description, reply line and the end text, in order.

#include "FtpTestSupport.h"

#include "support/headless/ScriptedFtpServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds an expected transcript: a command with its description, reply lines,
// the made-up reply of a step without server traffic, the end.
struct Expect
{
    // Entries in the order the status object should record them. The member stays open to the
    // cases because some patch it after building: they fill in entry 1 or drop the last entry.
    QStringList lines;
    // Adds two entries, the command first and its description second. An empty command still adds
    // a bare "R: " entry, so after an opening cmd("", "Start %1") the description sits at index 1,
    // where the cases look for it.
    Expect& cmd(const QString& command, const QString& description)
    {
        lines << "R: " + command << "S: " + description;
        return *this;
    }
    // Takes one line of a reply, without its line end. Commands and replies share the "R: "
    // prefix, so only their position tells them apart, and a reply of several lines needs one call
    // per line.
    Expect& rep(const QString& reply)
    {
        lines << "R: " + reply;
        return *this;
    }
    // Nothing in a server script matches this entry. When a machine gains or loses a step without
    // traffic, only the expected transcript changes and the script stays as it is.
    Expect& noop() { return rep(QStringLiteral("200 NOOP command successful.")); }
    Expect& ok(const QString& message)
    {
        lines << "OK: " + message;
        return *this;
    }
    // Has to be the first call on a fresh Expect. It leaves %1 in entry 1, and the caller fills
    // it: "S: Start %1" becomes "S: Start Get File Sequence". The password is expected to stay out
    // of the transcript: the server waits for "PASS pw", but the entry reads only "PASS".
    Expect& logon()
    {
        return cmd("", "Start %1").rep("220 Scripted").cmd("USER u", "Send UserID").rep("331 Pass")
            .cmd("PASS", "Send Password").rep("230 In");
    }
};

// Cases are brace-initialised by position, so the order of these members is part of every table
// row. The std::function members let rows use lambdas that capture locals of the test, which works
// because the rows run before those locals go out of scope.
struct MachineCase
{
    const char* name;
    // When false, the log-on belongs to the machine under test and its entries must be in the
    // expected transcript. When true, runCase logs on first and discards those entries.
    bool openSession;                                     // runs after a Logon
    std::function<void(ScriptedFtpServer&)> script;       // after the log-on
    std::function<void(FTPSessionClass&)> start;          // sets up and starts
    // Called only after the run, with the trimmed passive reply as its argument. The one text
    // stands for each PASV answer in the case, so pasvReply() has to give the same text each time
    // it is called.
    std::function<Expect(const QString& pasv)> expected;  // after the log-on for open sessions
};

// The scripts send the passive reply as raw bytes with its line end, while transcript entries
// carry none. Stripping it here lets the same reply serve both sides of the comparison.
QString trimmed(const QByteArray& reply)
{
    return QString::fromLatin1(reply.trimmed());
}

// Runs one case against a scripted server (after a Logon for an open-session
// case) and compares the status object's transcript with the expected one.
void runCase(const MachineCase& c, const QString& folder)
{
    // Declared before the run, so it is destroyed after it: the session goes away while the server
    // it talked to still exists.
    ScriptedFtpServer server;
    // The log-on exchange is queued for both kinds of case and ahead of the case's own script,
    // because the expectations are met in the order they were added. Everything is queued before
    // the session starts to talk.
    server.greet("220 Scripted\r\n").expect("USER u").reply("331 Pass\r\n").expect("PASS pw").reply("230 In\r\n");
    c.script(server);
    FtpRun run;
    FTPSessionClass& s = *run.session;
    s.SetLoginInfo("127.0.0.1", "u", "pw");
    s.CommandPort = server.port();
    s.SetTimeoutSeconds(30);
    // The slash is added because QTemporaryDir gives its path without one. A case may replace this
    // directory in its start function, which runs later; PutDir does.
    s.SetLocalDirectoryPathName(folder + "/");
    // Brings the session to the logged-on state and then forgets that it happened. Both lists are
    // cleared: a transcript left over would put the log-on entries in front of the expected ones,
    // and an end left over would belong to the wrong operation.
    if (c.openSession) {
        s.Logon();
        // ASSERT_TRUE returns from runCase only, which is why the function is void. The loop in
        // the test still goes on to the next case with a new server and session.
        ASSERT_TRUE(run.waitForEnd());
        ASSERT_EQ(run.lastEnd(), "OK: Logon Complete.");
        run.status->transcript.clear();
        run.status->ends.clear();
    }
    c.start(s);
    ASSERT_TRUE(run.waitForEnd());
    // Compares whole lists, so an additional, missing or swapped entry fails the case just as a
    // changed text does. Blanks count too, including those at the end of a description.
    EXPECT_EQ(run.status->transcript, c.expected(trimmed(server.pasvReply())).lines);
    // Checks the server's side of the conversation as well. The transcript leaves out the argument
    // of PASS, for one, so it cannot stand in for the script.
    EXPECT_EQ(server.failure(), "");
}

} // namespace

TEST(FtpTranscripts, EveryMachineSaysWhatItDoes)
{
    // One folder serves all the cases of this test, so what one case stores is still there for the
    // later ones. Each case does get its own server and session.
    QTemporaryDir folder;
    // p.txt is the source for PutSingleFile and RestartPutSingleFile, and b.txt the one for
    // PutFile. The other file names in the upload-free cases exist only in the scripts, apart from
    // the downloads a.txt and g.txt.
    ASSERT_TRUE(writeFile(folder.filePath("p.txt"), "payload"));
    ASSERT_TRUE(writeFile(folder.filePath("b.txt"), "upload"));

    const MachineCase cases[] = {
        {"GetFile", false,
         [](ScriptedFtpServer& s) {
             // Closing the data connection is what marks the end of the file in FTP's stream mode,
             // so closeData comes before the 226 reply. The single byte "A" is looked for in a.txt
             // after the loop.
             s.expect("CWD /in").reply("250 Ok\r\n").expect("PASV").reply(s.pasvReply())
                 .expect("TYPE I").reply("200 Type\r\n")
                 .expect("RETR a.txt").reply("150 Go\r\n").sendData("A").closeData().reply("226 Done\r\n")
                 .expect("QUIT").reply("221 Bye\r\n");
         },
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("/in"); s.AddFileName("a.txt"); s.StartGetFile(); },
         [](const QString& pasv) {
             Expect e;
             e.logon().cmd("CWD /in", "Change directory to: /in").rep("250 Ok").noop()
                 .cmd("PASV", "Passive Mode").rep(pasv).cmd("TYPE I", "Change transfer type.").rep("200 Type")
                 .noop().cmd("RETR a.txt", "Get file ").rep("150 Go").rep("226 Done")
                 .cmd("QUIT", "FTP Session Complete.").rep("221 Bye").ok("File Transfer Complete.");
             // Replaces the placeholder that logon() left. Without this the expected entry would
             // still read "S: Start %1" and the comparison would fail.
             e.lines[1] = e.lines[1].arg("Get File Sequence");
             return e;
         }},
        {"PutFile", false,
         [](ScriptedFtpServer& s) {
             // An upload sets the type before asking for the passive port, the reverse of GetFile.
             // Here the client ends the data, so the script waits for that end before it sends
             // 226.
             s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply())
                 .expect("STOR b.txt").reply("150 Go\r\n").awaitDataEnd().reply("226 Done\r\n")
                 .expect("QUIT").reply("221 Bye\r\n");
         },
         [](FTPSessionClass& s) { s.AddFileName("b.txt"); s.StartPutFile(); },
         [](const QString& pasv) {
             Expect e;
             e.logon().cmd("TYPE I", "Change transfer type.").rep("200 Type").noop()
                 .cmd("PASV", "Passive Mode").rep(pasv).cmd("STOR b.txt", "Send file b.txt").rep("150 Go")
                 .rep("226 Done").cmd("QUIT", "FTP Session Complete.").rep("221 Bye").ok("File Transfer Complete.");
             e.lines[1] = e.lines[1].arg("Put File Sequence");
             return e;
         }},
        {"RenameFile", false,
         [](ScriptedFtpServer& s) {
             // The start function adds new.txt first and old.txt second, yet old.txt goes out with
             // RNFR: names are taken from the end of the list. Swapping the two AddFileName calls
             // would swap source and target.
             s.expect("PASV").reply(s.pasvReply()).expect("TYPE I").reply("200 Type\r\n")
                 .expect("RNFR old.txt").reply("350 Ready\r\n").expect("RNTO new.txt").reply("250 Renamed\r\n")
                 .expect("QUIT").reply("221 Bye\r\n");
         },
         [](FTPSessionClass& s) { s.AddFileName("new.txt"); s.AddFileName("old.txt"); s.StartRenameFile(); },
         [](const QString& pasv) {
             // The descriptions are matched letter for letter, odd spacing included: "Renaming
             // file.old.txt" has no blank after the dot, and " to: new.txt" starts with one.
             Expect e;
             e.logon().noop().cmd("PASV", "Passive Mode").rep(pasv).cmd("TYPE I", "Change transfer type.")
                 .rep("200 Type").noop().cmd("RNFR old.txt", "Renaming file.old.txt").rep("350 Ready")
                 .cmd("RNTO new.txt", " to: new.txt").rep("250 Renamed").cmd("QUIT", "FTP Session Complete.")
                 .rep("221 Bye").ok("File Rename Complete.");
             e.lines[1] = e.lines[1].arg("Rename File Sequence");
             return e;
         }},
        {"DeleteFile", false,
         [](ScriptedFtpServer& s) {
             s.expect("PASV").reply(s.pasvReply()).expect("TYPE I").reply("200 Type\r\n")
                 .expect("DELE x.txt").reply("250 Gone\r\n").expect("QUIT").reply("221 Bye\r\n");
         },
         [](FTPSessionClass& s) { s.AddFileName("x.txt"); s.StartDeleteFile(); },
         [](const QString& pasv) {
             Expect e;
             e.logon().noop().cmd("PASV", "Passive Mode").rep(pasv).cmd("TYPE I", "Change transfer type.")
                 .rep("200 Type").noop().cmd("DELE x.txt", "Deleting x.txt").rep("250 Gone")
                 .cmd("QUIT", "FTP Session Complete.").rep("221 Bye").ok("File has been deleted.");
             e.lines[1] = e.lines[1].arg("Delete File Sequence");
             return e;
         }},
        {"Logoff", true, [](ScriptedFtpServer& s) { s.expect("QUIT").reply("221 Bye\r\n"); },
         [](FTPSessionClass& s) { s.Logoff(); },
         [](const QString&) { return Expect().cmd("QUIT", "Send Logoff Command").rep("221 Bye").ok("Logoff Complete."); }},
        {"ChangeDir", true, [](ScriptedFtpServer& s) { s.expect("CWD /pub").reply("250 Ok\r\n"); },
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("/pub"); s.ChangeDir(); },
         [](const QString&) {
             // The open-session cases other than Logoff begin with a made-up reply before their
             // first command. Unlike the full sequences, they send no QUIT and so leave the
             // session logged on.
             return Expect().noop().cmd("CWD /pub", "Change directory to: /pub").rep("250 Ok")
                 .ok("Directory Change Complete.");
         }},
        {"ChmodSingleFile", true, [](ScriptedFtpServer& s) { s.expect("SITE CHMOD 644 c.txt").reply("200 Done\r\n"); },
         [](FTPSessionClass& s) { s.ChmodMask = "644"; s.AddFileName("c.txt"); s.ChmodSingleFile(); },
         [](const QString&) {
             // The mask is text and goes into the command as it was set, ahead of the file name.
             // The description names the file first and the mask after it.
             return Expect().noop().cmd("SITE CHMOD 644 c.txt", "Change Mode of: c.txt to: 644").rep("200 Done")
                 .ok("Chmod Command Complete.");
         }},
        {"DeleteSingleFile", true,
         [](ScriptedFtpServer& s) {
             // The same exchange as DeleteFile without the log-on and the QUIT, and with the same
             // end text.
             s.expect("PASV").reply(s.pasvReply()).expect("TYPE I").reply("200 Type\r\n")
                 .expect("DELE d.txt").reply("250 Gone\r\n");
         },
         [](FTPSessionClass& s) { s.AddFileName("d.txt"); s.DeleteSingleFile(); },
         [](const QString& pasv) {
             return Expect().noop().cmd("PASV", "Passive Mode").rep(pasv).cmd("TYPE I", "Change transfer type.")
                 .rep("200 Type").noop().cmd("DELE d.txt", "Deleting d.txt").rep("250 Gone")
                 .ok("File has been deleted.");
         }},
        {"GetWorkingDir", true, [](ScriptedFtpServer& s) { s.expect("PWD").reply("257 \"/in\" is current\r\n"); },
         [](FTPSessionClass& s) { s.GetWorkingDir(); },
         [](const QString&) {
             // No directory follows "Get working directory for ", so the description ends in a
             // blank that must be kept. The reply is recorded whole, with its quotes and the words
             // after them.
             return Expect().noop().cmd("PWD", "Get working directory for ").rep("257 \"/in\" is current")
                 .ok("The working directory has been transferred.");
         }},
        {"MakeDir", true, [](ScriptedFtpServer& s) { s.expect("MKD fresh").reply("257 Made\r\n"); },
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("fresh"); s.MakeDir(); },
         [](const QString&) {
             return Expect().noop().cmd("MKD fresh", "Create directory: fresh").rep("257 Made").ok("Directory Created.");
         }},
        {"RemoveDir", true, [](ScriptedFtpServer& s) { s.expect("RMD stale").reply("250 Removed\r\n"); },
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("stale"); s.RemoveDir(); },
         [](const QString&) {
             return Expect().noop().cmd("RMD stale", "Delete: stale").rep("250 Removed").ok("Empty Directory Removed.");
         }},
        {"ParentDir", true, [](ScriptedFtpServer& s) { s.expect("CDUP").reply("250 Up\r\n"); },
         [](FTPSessionClass& s) { s.ParentDir(); },
         [](const QString&) {
             return Expect().noop().cmd("CDUP", "Changing to parent directory.").rep("250 Up")
                 .ok("Directory Change Complete.");
         }},
        {"GetStatus", true,
         [](ScriptedFtpServer& s) {
             // A reply of several lines: "211-" opens it and "211 " with a blank closes it. The
             // machine must not end at the first line, or the rest would be missing from the
             // transcript.
             s.expect("PASV").reply(s.pasvReply()).expect("STAT").reply("211-Status\r\n Logged in\r\n211 End\r\n");
         },
         [](FTPSessionClass& s) { s.GetStatus(); },
         [](const QString& pasv) {
             // Each line of the status reply is an entry of its own, and the middle one keeps its
             // leading blank.
             return Expect().noop().cmd("PASV", "Passive Mode").rep(pasv).noop().cmd("STAT", "Get System Status")
                 .rep("211-Status").rep(" Logged in").rep("211 End").ok("System information received.");
         }},
        {"GetSystemInfo", true,
         [](ScriptedFtpServer& s) { s.expect("PASV").reply(s.pasvReply()).expect("SYST").reply("215 UNIX Type: L8\r\n"); },
         [](FTPSessionClass& s) { s.GetSystemInfo(); },
         [](const QString& pasv) {
             return Expect().noop().cmd("PASV", "Passive Mode").rep(pasv).noop()
                 .cmd("SYST", "Get system information.").rep("215 UNIX Type: L8").ok("System information received.");
         }},
        {"AbortTransfer", true,
         [](ScriptedFtpServer& s) { s.expect("ABOR").reply("426 Aborted\r\n226 Abort successful\r\n"); },
         [](FTPSessionClass& s) { s.AbortTransfer(); },
         [](const QString&) {
             // One ABOR brings two replies, sent together. The 426 reports the broken transfer and
             // must not end the operation as an error; the 226 that follows completes it with an
             // OK.
             return Expect().noop().cmd("ABOR", "Aborting File Transfer").rep("426 Aborted")
                 .rep("226 Abort successful").ok("Transfer Aborted");
         }},
        {"GetSingleFile", true,
         [](ScriptedFtpServer& s) {
             // g.txt already holds "part-" at this point, but a plain download sends no REST and
             // asks for the file from its beginning.
             s.expect("PASV").reply(s.pasvReply()).expect("TYPE I").reply("200 Type\r\n")
                 .expect("RETR g.txt").reply("150 Go\r\n").sendData("whole").closeData().reply("226 Done\r\n");
         },
         [](FTPSessionClass& s) { s.AddFileName("g.txt"); s.GetSingleFile(); },
         [](const QString& pasv) {
             return Expect().noop().cmd("PASV", "Passive Mode").rep(pasv).cmd("TYPE I", "Change transfer type.")
                 .rep("200 Type").noop().cmd("RETR g.txt", "Get file ").rep("150 Go").rep("226 Done")
                 .ok("File Transfer Complete.");
         }},
        {"RestartGetSingleFile", true,
         [](ScriptedFtpServer& s) {
             // The 5 in REST is the length of the local g.txt, which holds "part-" when the case
             // starts. The server then sends only what follows that offset. Changing the text
             // written in the loop means changing this number and the expected one.
             s.expect("PASV").reply(s.pasvReply()).expect("TYPE I").reply("200 Type\r\n")
                 .expect("REST 5").reply("350 Restarting\r\n")
                 .expect("RETR g.txt").reply("150 Go\r\n").sendData(" more").closeData().reply("226 Done\r\n");
         },
         [](FTPSessionClass& s) { s.AddFileName("g.txt"); s.RestartGetSingleFile(); },
         [](const QString& pasv) {
             return Expect().noop().cmd("PASV", "Passive Mode").rep(pasv).cmd("TYPE I", "Change transfer type.")
                 .rep("200 Type").noop().cmd("REST 5", "Get file ").rep("350 Restarting")
                 .cmd("RETR g.txt", "Get file ").rep("150 Go").rep("226 Done").ok("File Transfer Complete.");
         }},
        {"PutSingleFile", true,
         [](ScriptedFtpServer& s) {
             s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply())
                 .expect("STOR p.txt").reply("150 Go\r\n").awaitDataEnd().reply("226 Done\r\n");
         },
         [](FTPSessionClass& s) { s.AddFileName("p.txt"); s.PutSingleFile(); },
         [](const QString& pasv) {
             return Expect().noop().cmd("TYPE I", "Change transfer type.").rep("200 Type")
                 .cmd("PASV", "Passive Mode").rep(pasv).cmd("STOR p.txt", "Send file p.txt").rep("150 Go")
                 .rep("226 Done").ok("File Transfer Complete.");
         }},
        {"RestartPutSingleFile", true,
         // A SIZE reply of another shape gives no offset: the whole file goes
         // again, whatever an earlier operation left in RestartByteCount.
         [](ScriptedFtpServer& s) {
             // A lenient parser would take the 4 out of "213 4 bytes" and send REST 4, and a stale
             // counter would send REST 777. Either one misses the expected REST 0.
             s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply())
                 .expect("SIZE p.txt").reply("213 4 bytes\r\n").expect("REST 0").reply("350 Restarting\r\n")
                 .expect("STOR p.txt").reply("150 Go\r\n").awaitDataEnd().reply("226 Done\r\n");
         },
         [](FTPSessionClass& s) { s.RestartByteCount = 777; s.AddFileName("p.txt"); s.RestartPutSingleFile(); },
         [](const QString& pasv) {
             // REST is sent even when the offset is 0. The SIZE and REST steps describe themselves
             // as "Send file " without a name; the name appears only with STOR.
             return Expect().noop().cmd("TYPE I", "Change transfer type.").rep("200 Type")
                 .cmd("PASV", "Passive Mode").rep(pasv).cmd("SIZE p.txt", "Send file ").rep("213 4 bytes")
                 .cmd("REST 0", "Send file ").rep("350 Restarting").cmd("STOR p.txt", "Send file p.txt")
                 .rep("150 Go").rep("226 Done").ok("File Transfer Complete.");
         }},
        {"RenameSingleFile", true,
         [](ScriptedFtpServer& s) {
             // As in RenameFile, the target is added first and the source last. Both names exist
             // only on the server's side, so the local b.txt plays no part.
             s.expect("RNFR a.txt").reply("350 Ready\r\n").expect("RNTO b.txt").reply("250 Renamed\r\n");
         },
         [](FTPSessionClass& s) { s.AddFileName("b.txt"); s.AddFileName("a.txt"); s.RenameSingleFile(); },
         [](const QString&) {
             return Expect().noop().cmd("RNFR a.txt", "Renaming file.a.txt").rep("350 Ready")
                 .cmd("RNTO b.txt", " to: b.txt").rep("250 Renamed").ok("File Rename Complete.");
         }},
    };

    for (const MachineCase& c : cases) {
        // Adds the case name to each failure reported while this scope is open, including those
        // raised inside runCase. Without it a failed comparison would not say which row it came
        // from.
        SCOPED_TRACE(c.name);
        // Written again before each case, so that the offset in RestartGetSingleFile does not
        // depend on what GetSingleFile stored just before it.
        ASSERT_TRUE(writeFile(folder.filePath("g.txt"), "part-"));
        runCase(c, folder.path());
    }
    // GetFile is the only case that downloads a.txt, so the content can be checked once, after the
    // loop.
    EXPECT_EQ(readFile(folder.filePath("a.txt")), "A");
}

TEST(FtpTranscripts, ListingAndTreeMachinesSayWhatTheyDo)
{
    QTemporaryDir folder;
    // The upload tree has a folder of its own. GetDir stores its download in the other one before
    // PutDir runs, and a shared folder would make PutDir upload that tree as well.
    QTemporaryDir site;
    ASSERT_TRUE(QDir().mkpath(site.filePath("img")));
    ASSERT_TRUE(writeFile(site.filePath("a.txt"), "a"));
    ASSERT_TRUE(writeFile(site.filePath("img/c.png"), "c"));
    // The columns between the permissions and the name in a Unix style listing. The blanks at both
    // ends separate it from its neighbours.
    const QByteArray unixDate = " 1 owner group 1 Jan 01 10:00 ";
    // Builds the text of a LIST reply, one line per entry. A leading slash marks a directory and
    // is dropped from the name: "/late" becomes "drwxr-xr-x 1 owner group 1 Jan 01 10:00 late",
    // while "x.txt" gets "-rw-r--r--" and stays as it is.
    auto listing = [&](std::initializer_list<const char*> entries) {
        QByteArray text;
        for (const char* entry : entries)
            text += (entry[0] == '/' ? "drwxr-xr-x" + unixDate + (entry + 1) : "-rw-r--r--" + unixDate + entry) + "\r\n";
        return text;
    };
    // Queues one complete download over the data connection, used for listings and for files
    // alike. The caller must have queued the PASV before it. The return type is spelled out
    // because a lambda would otherwise deduce a value, and the calls chained to the result would
    // then not act on the case's own server.
    auto list = [](ScriptedFtpServer& s, const QByteArray& command, const QByteArray& text) -> ScriptedFtpServer& {
        return s.expect(command).reply("150 Go\r\n").sendData(text).closeData().reply("226 Done\r\n");
    };
    auto pwd = [](const QByteArray& path) { return "257 \"" + path + "\"\r\n"; };

    const MachineCase cases[] = {
        {"GetDirList", false,
         [&](ScriptedFtpServer& s) {
             // The listing is text and so is asked for in ASCII mode. PWD comes between PASV and
             // LIST, so the passive port has to stay usable across another command.
             s.expect("CWD /in").reply("250 Ok\r\n").expect("TYPE A").reply("200 Type\r\n")
                 .expect("PASV").reply(s.pasvReply()).expect("PWD").reply(pwd("/in"));
             list(s, "LIST", listing({"x.txt"})).expect("QUIT").reply("221 Bye\r\n");
         },
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("/in"); s.StartGetDirList(); },
         [](const QString& pasv) {
             return Expect().cmd("", "Start Get Directory List Sequence").rep("220 Scripted")
                 .cmd("USER u", "Send UserID").rep("331 Pass").cmd("PASS", "Send Password").rep("230 In")
                 .cmd("CWD /in", "Change directory to: /in").rep("250 Ok")
                 .cmd("TYPE A", "Change transfer type to ASCII.").rep("200 Type")
                 .cmd("PASV", "Passive Mode").rep(pasv).noop()
                 .cmd("PWD", "Get working directory for ").rep("257 \"/in\"")
                 .cmd("LIST", "Get full directory list for /in").rep("150 Go").rep("226 Done").noop()
                 .cmd("QUIT", "FTP Session Complete.").rep("221 Bye").ok("The file list has been transferred.");
         }},
        {"GetDirListImmediate", true,
         [&](ScriptedFtpServer& s) {
             // This case sets no server directory. The "/in" in the expected list description can
             // therefore only come from the PWD reply. UseNameList selects NLST in place of LIST,
             // and ShowInvisible adds the -a.
             s.expect("PASV").reply(s.pasvReply()).expect("PWD").reply(pwd("/in"));
             list(s, "NLST -a", "x.txt\r\n");
         },
         [](FTPSessionClass& s) { s.UseNameList = true; s.ShowInvisible = true; s.GetDirList(); },
         [](const QString& pasv) {
             return Expect().noop().cmd("PASV", "Passive Mode").rep(pasv).noop()
                 .cmd("PWD", "Get working directory for ").rep("257 \"/in\"")
                 .cmd("NLST -a", "Get full directory list for /in").rep("150 Go").rep("226 Done").noop()
                 .ok("The file list has been transferred.");
         }},
        // The download's own worked example: /incoming/spring holds a.txt, b.txt
        // and late, which holds c.txt.
        {"GetDir", false,
         [&](ScriptedFtpServer& s) {
             s.expect("TYPE A").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply())
                 .expect("CWD /incoming/spring").reply("250 Ok\r\n").expect("PWD").reply(pwd("/incoming/spring"));
             // The tree machines ask for hidden entries although ShowInvisible is not set here,
             // unlike in GetDirListImmediate.
             list(s, "LIST -a", listing({"a.txt", "b.txt", "/late"}));
             // Files are fetched from the end of the listing, b.txt before a.txt, and
             // subdirectories come after the files. Each file needs a new PASV because its
             // transfer closes the data connection. Its content is its own name, so a mix-up would
             // show in the final snapshot.
             for (const char* name : {"b.txt", "a.txt"}) {
                 s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply());
                 list(s, QByteArray("RETR /incoming/spring/") + name, name);
             }
             s.expect("PASV").reply(s.pasvReply()).expect("CWD /incoming/spring/late").reply("250 Ok\r\n")
                 .expect("PWD").reply(pwd("/incoming/spring/late"));
             list(s, "LIST -a", listing({"c.txt"}));
             s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply());
             list(s, "RETR /incoming/spring/late/c.txt", "c.txt");
             // Leaves late, asks where it is, finds nothing more to do in spring and leaves that
             // too. The second CDUP is followed by QUIT without another PWD.
             s.expect("CDUP").reply("250 Up\r\n").expect("PWD").reply(pwd("/incoming/spring"))
                 .expect("CDUP").reply("250 Up\r\n").expect("QUIT").reply("221 Bye\r\n");
         },
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("/incoming/spring"); s.StartGetDir(); },
         [](const QString& pasv) {
             Expect e;
             e.cmd("", "Start Get Directory Sequence").rep("220 Scripted").cmd("USER u", "Send UserID")
                 .rep("331 Pass").cmd("PASS", "Send Password").rep("230 In")
                 .cmd("TYPE A", "Change transfer type to ASCII.").rep("200 Type")
                 .cmd("PASV", "Passive Mode").rep(pasv).noop()
                 .cmd("CWD /incoming/spring", "Change directory to: /incoming/spring").rep("250 Ok")
                 .cmd("PWD", "Get working directory for ").rep("257 \"/incoming/spring\"")
                 .cmd("LIST -a", "Get full directory list for /incoming/spring").rep("150 Go").rep("226 Done")
                 .noop();
             // Must run through the names in the same order as the loop in the script. The full
             // server path appears in both the command and the description.
             for (const char* name : {"b.txt", "a.txt"}) {
                 const QString path = QStringLiteral("/incoming/spring/") + name;
                 e.cmd("TYPE I", "Handle File Loop Change transfer type.").rep("200 Type")
                     .cmd("PASV", "Passive Mode").rep(pasv).noop()
                     .cmd("RETR " + path, "Get file " + path).rep("150 Go").rep("226 Done").noop();
             }
             // Steps that send nothing put their description in front of that of the next command,
             // in a single entry. "Handle Subdirectory Handle parent directory " thus means that
             // no subdirectory was left and the machine went up.
             e.cmd("PASV", "Handle Subdirectory Passive Mode").rep(pasv).noop()
                 .cmd("CWD /incoming/spring/late", "Handle Subdirectory Change directory to: /incoming/spring/late")
                 .rep("250 Ok").cmd("PWD", "Get working directory for ").rep("257 \"/incoming/spring/late\"")
                 .cmd("LIST -a", "Get full directory list for /incoming/spring/late").rep("150 Go").rep("226 Done")
                 .noop().cmd("TYPE I", "Handle File Loop Change transfer type.").rep("200 Type")
                 .cmd("PASV", "Passive Mode").rep(pasv).noop()
                 .cmd("RETR /incoming/spring/late/c.txt", "Get file /incoming/spring/late/c.txt").rep("150 Go")
                 .rep("226 Done").noop()
                 .cmd("CDUP", "Handle Subdirectory Handle parent directory ").rep("250 Up")
                 .cmd("PWD", "Handle parent directory Get working directory for ").rep("257 \"/incoming/spring\"")
                 .noop().cmd("CDUP", "Handle Subdirectory Handle parent directory ").rep("250 Up")
                 .cmd("QUIT", "FTP Session Complete.").rep("221 Bye").ok("Directory Transfer Complete.");
             return e;
         }},
        // The open-session delete's own worked example: /t holds f and s, which
        // holds g.
        {"DeleteDirImmediate", true,
         [&](ScriptedFtpServer& s) {
             // A directory can be removed only once it is empty, so the walk works from the bottom
             // up: /t/f, then /t/s/g, then /t/s, and /t last.
             s.expect("PASV").reply(s.pasvReply()).expect("CWD /t").reply("250 Ok\r\n").expect("PWD").reply(pwd("/t"));
             list(s, "LIST -a", listing({"f", "/s"}));
             s.expect("DELE /t/f").reply("250 Gone\r\n").expect("PASV").reply(s.pasvReply())
                 .expect("CWD /t/s").reply("250 Ok\r\n").expect("PWD").reply(pwd("/t/s"));
             list(s, "LIST -a", listing({"g"}));
             // CDUP comes before each RMD, so the server is never asked to remove the directory it
             // stands in. The PWD after the first RMD tells the machine that it is back in /t;
             // after the last one there is nothing left to continue with.
             s.expect("DELE /t/s/g").reply("250 Gone\r\n").expect("CDUP").reply("250 Up\r\n")
                 .expect("RMD /t/s").reply("250 Removed\r\n").expect("PWD").reply(pwd("/t"))
                 .expect("CDUP").reply("250 Up\r\n").expect("RMD /t").reply("250 Removed\r\n");
         },
         [](FTPSessionClass& s) { s.SetServerDirectoryPathName("/t"); s.DeleteDir(); },
         [](const QString& pasv) {
             // The two made-up replies after each DELE stand for two steps without traffic, and
             // both have to be listed.
             return Expect().noop().cmd("PASV", "Passive Mode").rep(pasv).noop()
                 .cmd("CWD /t", "Change directory to: /t").rep("250 Ok")
                 .cmd("PWD", "Get working directory for ").rep("257 \"/t\"")
                 .cmd("LIST -a", "Get full directory list for /t").rep("150 Go").rep("226 Done").noop()
                 .cmd("DELE /t/f", "Delete: /t/f").rep("250 Gone").noop().noop()
                 .cmd("PASV", "Passive Mode").rep(pasv).noop()
                 .cmd("CWD /t/s", "Change directory to: /t/s").rep("250 Ok")
                 .cmd("PWD", "Get working directory for ").rep("257 \"/t/s\"")
                 .cmd("LIST -a", "Get full directory list for /t/s").rep("150 Go").rep("226 Done").noop()
                 .cmd("DELE /t/s/g", "Delete: /t/s/g").rep("250 Gone").noop().noop()
                 .cmd("CDUP", "Handle parent directory ").rep("250 Up")
                 .cmd("RMD /t/s", "Deleting /t/s").rep("250 Removed")
                 .cmd("PWD", "Get working directory for ").rep("257 \"/t\"").noop()
                 .cmd("CDUP", "Handle parent directory ").rep("250 Up")
                 .cmd("RMD /t", "Deleting /t").rep("250 Removed").ok("The directory has been deleted.");
         }},
        {"PutDir", false,
         [&](ScriptedFtpServer& s) {
             // A 550 to CWD means here that the directory has to be made, not that the upload has
             // failed: MKD follows and then the same CWD again. Below /www the commands use bare
             // names such as "CWD img" and "STOR c.png", so they depend on the current directory
             // and on the CDUP that leaves img.
             s.expect("CWD /www").reply("550 No\r\n").expect("MKD /www").reply("257 Made\r\n")
                 .expect("CWD /www").reply("250 Ok\r\n").expect("TYPE I").reply("200 Type\r\n")
                 .expect("PASV").reply(s.pasvReply()).expect("STOR a.txt").reply("150 Go\r\n").awaitDataEnd()
                 .reply("226 Done\r\n").expect("PASV").reply(s.pasvReply()).expect("CWD img").reply("550 No\r\n")
                 .expect("MKD img").reply("257 Made\r\n").expect("CWD img").reply("250 Ok\r\n")
                 .expect("PASV").reply(s.pasvReply()).expect("STOR c.png").reply("150 Go\r\n").awaitDataEnd()
                 .reply("226 Done\r\n").expect("PASV").reply(s.pasvReply()).expect("CDUP").reply("250 Up\r\n")
                 .expect("PASV").reply(s.pasvReply()).expect("CDUP").reply("250 Up\r\n")
                 .expect("QUIT").reply("221 Bye\r\n");
         },
         [&](FTPSessionClass& s) {
             // Overrides the folder that runCase has set, which works because start functions run
             // after the common setup.
             s.SetLocalDirectoryPathName(site.path() + "/");
             s.SetServerDirectoryPathName("/www");
             s.StartPutDir();
         },
         [](const QString& pasv) {
             Expect e;
             // Written out instead of using logon(), because this machine has a step without
             // traffic between the greeting and USER.
             e.cmd("", "Start Put Directory Sequence").rep("220 Scripted").noop()
                 .cmd("USER u", "Send UserID").rep("331 Pass").cmd("PASS", "Send Password").rep("230 In")
                 .cmd("CWD /www", "Change directory to: /www").rep("550 No")
                 .cmd("MKD /www", "Create directory: /www").rep("257 Made")
                 .cmd("CWD /www", "Change directory to: /www").rep("250 Ok")
                 .cmd("TYPE I", "Change transfer type.").rep("200 Type").noop()
                 .cmd("PASV", "Passive Mode").rep(pasv).noop()
                 .cmd("STOR a.txt", "Send file a.txt").rep("150 Go").rep("226 Done").noop().noop()
                 .cmd("PASV", "Passive Mode").rep(pasv).noop()
                 .cmd("CWD img", "Change directory to: img").rep("550 No")
                 .cmd("MKD img", "Create directory: ").rep("257 Made")
                 .cmd("CWD img", "Change directory to: img").rep("250 Ok").noop().noop()
                 .cmd("PASV", "Passive Mode").rep(pasv).noop()
                 .cmd("STOR c.png", "Send file c.png").rep("150 Go").rep("226 Done").noop().noop();
             for (int up = 0; up < 2; ++up)
                 e.cmd("PASV", "Passive Mode").rep(pasv).noop()
                     .cmd("CDUP", "Going up one directory level.").rep("250 Up").noop().noop();
             // Has to come before the QUIT entries are added, since it drops whatever is last. A
             // turn adds nine entries, so two turns add 18 and 17 remain, with a single made-up
             // reply after the final CDUP.
             e.lines.removeLast(); // the last NEXT goes on to QUIT, not LOOP
             e.cmd("QUIT", "FTP Session Complete.").rep("221 Bye").ok("Directory Transfer Complete.");
             return e;
         }},
    };
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(c.name);
        runCase(c, folder.path());
    }
    // The download lands in a local directory named after the last part of the server path.
    // Comparing the whole map also catches surplus files, and late is expected as a directory of
    // its own beside the file inside it.
    EXPECT_EQ(snapshot(folder.filePath("spring")),
              (QMap<QString, QByteArray>{{"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"late", "<dir>"}, {"late/c.txt", "c.txt"}}));
}
