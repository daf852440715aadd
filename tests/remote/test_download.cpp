// The download of the event's remote registration files, end to end against the real server:
// the File command, the folder choice, the dated folder, the conversation and the hand-off to
// the import; and every way it can fail without offering an import.

#include "RemoteFixture.h"

#include "app/MenuBar1.h"
#include "formats/RemoteRegistration.h"
#include "ftp/FTPSession.h"
#include "imports/ImportFromEmailsWindow.h"
#include "judging/JudgeWindow.h"
#include "remote/DeleteWindowClass.h"
#include "remote/Dld.h"
#include "remote/DownloadWebDataWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "support/FullEvent.h"
#include "support/Screens.h"
#include "support/headless/ReadOnlyMount.h"
#include "support/headless/ScriptedFtpServer.h"

#include "platform/RunHold.h"
#include "platform/core/Text.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <functional>
#include <QScrollBar>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QDateTime kStamp(QDate(2025, 3, 14), QTime(10, 22, 33));
const QString kDated = QStringLiteral("ABCD 2025_03_14 10.22.33");

// The scripted server of the event ABCD's data area of two files, up to the 150 that opens the
// second: a-small.txt (3 bytes) comes whole, then b-big.txt (204440 bytes) is asked for. The
// walk takes the listed files last first. finalReply answers LIST and the first RETR.
void scriptTwoFiles(ScriptedFtpServer& s, const QByteArray& finalReply = "226 Done\r\n")
{
    const QByteArray listing = "-rw-r--r--   1 owner group  204440 Mar 14 10:00 b-big.txt\r\n"
                               "-rw-r--r--   1 owner group       3 Mar 14 10:00 a-small.txt\r\n";
    s.greet("220 Hi\r\n").expect("USER olwentap").reply("331 Pass\r\n").expect("PASS").reply("230 In\r\n");
    s.expect("TYPE A").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply());
    s.expect("CWD /DataArea/ABCD").reply("250 Ok\r\n").expect("PWD")
        .reply("257 \"/DataArea/ABCD\" is the current directory.\r\n").expect("LIST -a")
        .reply("150 Go\r\n").sendData(listing).closeData().reply(finalReply);
    s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply())
        .expect("RETR /DataArea/ABCD/a-small.txt").reply("150 Go\r\n").sendData("abc").closeData()
        .reply(finalReply);
    s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply())
        .expect("RETR /DataArea/ABCD/b-big.txt").reply("150 Go\r\n");
}

// The plain files below a folder.
int filesIn(const QString& folder)
{
    int n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// Every entry below a folder, by its path relative to it.
QStringList entriesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class DownloadTest : public RemoteTest {
protected:
    void SetUp() override
    {
        RemoteTest::SetUp();
        SetTestClock(kStamp);
        QDir().mkpath(chosen());
    }
    // The chosen folder sits inside a parent of its own, so that a test sees that nothing
    // outside it changed.
    QString chosen() const { return parent.filePath(QStringLiteral("Downloads")); }
    // A data area of many small files, for downloads that last a while, for the event ABCD.
    void fillManyFiles(int count)
    {
        const QString area = server->path(QStringLiteral("DataArea/ABCD"));
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(writeBytes(area + QStringLiteral("/file%1.txt").arg(i, 3, 10, QLatin1Char('0')), "x"));
        nameEvent(QStringLiteral("ABCD"));
    }

    // Opens the window through its File command and accepts the chosen folder, or the given
    // one, made first.
    DownloadWebDataWindow& openAndChoose(const QString& folder = {})
    {
        if (!folder.isEmpty()) EXPECT_TRUE(QDir().mkpath(folder));
        App().menuBar().choose(*FileDownloadRemoteRegistrationFiles());
        DownloadWebDataWindow* w = OpenDownloadWebData();
        EXPECT_NE(w, nullptr);
        dialogs().chooseFolder(folder.isEmpty() ? chosen() : folder);
        w->ChooseDir.push();
        return *w;
    }
    // Presses Download and waits (bounded) until the download has ended and its boxes have
    // been answered, or the window has gone; whilePending runs right after the press.
    bool downloadAndWait(DownloadWebDataWindow& w, int ms = 30000, const std::function<void()>& whilePending = {})
    {
        QPointer<DownloadWebDataWindow> guard(&w);
        w.Download.push();
        if (whilePending) whilePending();
        return WaitUntil(
            [&] {
                return !guard || (guard->RemoteRegistrationSuccess1.state() ==
                                      RemoteRegistrationSuccess::State::Idle &&
                                  guard->ChooseDir.isEnabled() && dialogs().pending() == 0);
            },
            ms);
    }

    // From the press of Download until the session's end has been handled.
    static bool isDownloading(const DownloadWebDataWindow& w)
    {
        return w.RemoteRegistrationSuccess1.state() == RemoteRegistrationSuccess::State::Waiting;
    }

    // Waits (bounded) until the conversation ends with the line: the log-off that follows some
    // failures runs on after the window is ready again.
    static bool conversationEndsWith(DownloadWebDataWindow& w, const QString& line, int ms = 20000)
    {
        return WaitUntil(
            [&] {
                w.FlushConversation();
                return w.ResponseStatus.text().endsWith(QStringLiteral("\n") + line + QStringLiteral("\n"));
            },
            ms);
    }

    QTemporaryDir parent;
};

TEST_F(DownloadTest, DownloadsTheDataAreaIntoADatedFolderAndTellsTheConversation)
{
    startRegistrationServer();
    fillDataArea(QStringLiteral("ABCD"));
    nameEvent(QStringLiteral("ABCD"));
    DownloadWebDataWindow& w = openAndChoose();
    EXPECT_EQ(w.ChooseDir.caption(), QStringLiteral("Downloads"));
    EXPECT_EQ(w.ServerDirectory.text(), QStringLiteral("ABCD"));
    ASSERT_TRUE(w.Download.isEnabled());

    dialogs()
        .answer(QStringLiteral("The folder, ") + chosen() + QStringLiteral(", now contains the folder, ") + kDated +
                QStringLiteral(", which holds your Remote Registration files."))
        .answer(QStringLiteral("would you like to now import these Remote Registration files"), QStringLiteral("No"));
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();

    // The folder has its dated name and holds the whole data area.
    EXPECT_EQ(entriesBelow(chosen()),
              (QStringList{kDated, kDated + "/A-adams.txt", kDated + "/b-lincoln.txt", kDated + "/d-other-event.txt",
                           kDated + "/extra", kDated + "/extra/note.txt"}));
    EXPECT_EQ(ReadFileBytes(chosen() + "/" + kDated + "/b-lincoln.txt").value_or(QByteArray()),
              fixture(QStringLiteral("b-lincoln.txt")));

    // The conversation: every line from the log-on to the end message, the password masked.
    const QString talk = w.ResponseStatus.text();
    EXPECT_TRUE(talk.contains(QStringLiteral("Session:  USER olwentap\n")));
    EXPECT_TRUE(talk.contains(QStringLiteral("Session:  PASS\n")));
    EXPECT_FALSE(talk.contains(kRegPassword));
    EXPECT_TRUE(talk.contains(QStringLiteral("Session:  CWD /DataArea/ABCD")));
    EXPECT_TRUE(talk.endsWith(QStringLiteral("\nDirectory Transfer Complete.\n"))) << talk.right(200).toStdString();
    EXPECT_EQ(w.FileCount.text(), QStringLiteral("4"));
    EXPECT_EQ(w.message, QStringLiteral("Directory Transfer Complete."));
    EXPECT_FALSE(w.Wait.value());

    // No: the window stays with Download disabled; a new choice of the same folder is
    // accepted, since it no longer holds a folder named ABCD.
    EXPECT_FALSE(w.Download.isEnabled());
    dialogs().chooseFolder(chosen());
    w.ChooseDir.push();
    EXPECT_TRUE(w.Download.isEnabled());

    w.show();
    const QString picture = SaveScreen(QStringLiteral("remote-download"));
    EXPECT_FALSE(picture.isEmpty());
}

// The window downloads from the server directory it opened with, though the organiser changes
// the setting meanwhile; the finished folder is named with the time the download ended, not
// with the start its unfinished name carried.
TEST_F(DownloadTest, TheWindowKeepsItsServerDirectoryAndTheFinishedFolderTakesTheEndTime)
{
    startRegistrationServer();
    fillDataArea(QStringLiteral("ABCD"));
    nameEvent(QStringLiteral("ABCD"));
    DownloadWebDataWindow& w = openAndChoose();
    CompanionFile().ServeDir.setText(QStringLiteral("WXYZ"));
    EXPECT_EQ(w.ServerDirectory.text(), QStringLiteral("ABCD"));

    const QString ended = QStringLiteral("ABCD 2025_03_14 10.24.05");
    dialogs()
        .answer(QStringLiteral(", now contains the folder, ") + ended + QStringLiteral(", which holds"))
        .answer(QStringLiteral("would you like to now import these Remote Registration files"), QStringLiteral("No"));
    QStringList atTheStart;
    ASSERT_TRUE(downloadAndWait(w, 30000, [&] {
        atTheStart = entriesBelow(chosen());
        SetTestClock(kStamp.addSecs(92));
    }));
    dialogs_->verify();
    EXPECT_EQ(atTheStart, QStringList{kDated + QStringLiteral(" (unfinished)")});
    EXPECT_EQ(entriesBelow(chosen()),
              (QStringList{ended, ended + "/A-adams.txt", ended + "/b-lincoln.txt", ended + "/d-other-event.txt",
                           ended + "/extra", ended + "/extra/note.txt"}));
    EXPECT_TRUE(w.ResponseStatus.text().contains(QStringLiteral("CWD /DataArea/ABCD")));
}

TEST_F(DownloadTest, YesHandsTheDatedFolderToTheImportAndClosesTheWindow)
{
    startRegistrationServer();
    fillDataArea(QStringLiteral("ABCD"));
    // An event set up for the fixture's schools: eight rooms, Clarinet in row 3 and Trumpet in
    // row 7, no director and no student yet.
    BuildFullEvent(FullEventSize{.rooms = 8, .judges = 3, .directors = 0, .plainStudents = 0, .linkGroups = 0,
                                 .primaryCategories = 0, .judged = false, .settings = true});
    ::Setup().Category.setCell(3, CategoryCol::Name, QStringLiteral("Clarinet"));
    ::Setup().Category.setCell(7, CategoryCol::Name, QStringLiteral("Trumpet"));
    nameEvent(QStringLiteral("ABCD"));
    DownloadWebDataWindow& w = openAndChoose();
    QPointer<DownloadWebDataWindow> guard(&w);
    dialogs()
        .answer(QStringLiteral("now contains the folder, ") + kDated)
        .answer(QStringLiteral("would you like to now import"), QStringLiteral("Yes"));
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();

    EXPECT_EQ(OpenDownloadWebData(), nullptr);
    EXPECT_TRUE(Director().visible());
    EXPECT_TRUE(Students().visible());
    ImportFromEmailsWindow& import = ImportFromEmails();
    const QString folder = chosen() + "/" + kDated;
    EXPECT_EQ(import.FilesToImport, folder);
    EXPECT_EQ(import.Dir.text(), kDated);
    EXPECT_FALSE(import.Directory.isEnabled());
    EXPECT_TRUE(import.visible());
    ASSERT_EQ(import.FileList.size(), 5);
    EXPECT_EQ(import.FileList.mid(1),
              (QStringList{"A-adams.txt", "b-lincoln.txt", "d-other-event.txt", "extra"}));

    // Process: the directors and the roster hold the two schools of this event and their
    // students; the other event's file and the folder are passed over.
    QStringList schools;
    int students = 0;
    for (const QString& name : import.FileList.mid(1)) {
        const RemoteFileReading r = ReadRemoteRegistrationItem(folder, name, kEventName);
        if (r.outcome != RemoteFileReading::Outcome::Registration) continue;
        schools << r.registration.school();
        students += int(r.registration.students.size());
    }
    ASSERT_EQ(schools.size(), 2);
    EXPECT_EQ(schools[0], QStringLiteral("Adams Middle School"));
    ASSERT_GT(students, 0);
    // One of the fixture's students names a category this event does not have.
    dialogs().answer(QStringLiteral("Error: No match was found."));
    import.Process.push();
    ASSERT_TRUE(WaitUntil([] { return !App().backupRunning(); }, 60000));
    QStringList directorSchools;
    for (int r = 0; r < Director().DirectorList.rowCount(); ++r)
        directorSchools << Director().DirectorList.cell(r, DirectorCol::School);
    EXPECT_EQ(directorSchools, schools);
    const ListBox& roster = Students().StudentList;
    ASSERT_EQ(roster.rowCount(), students);
    for (int r = 0; r < roster.rowCount(); ++r) {
        EXPECT_TRUE(schools.contains(roster.cell(r, StudentCol::School))) << r;
        EXPECT_FALSE(roster.cell(r, StudentCol::ID).isEmpty()) << r;
    }
    dialogs_->verify();
}

TEST_F(DownloadTest, AFolderHoldingTheServerDirectoryIsRefusedAndACancelKeepsTheChoice)
{
    nameEvent(QStringLiteral("ABCD"));
    App().menuBar().choose(*FileDownloadRemoteRegistrationFiles());
    DownloadWebDataWindow& w = *OpenDownloadWebData();
    EXPECT_FALSE(w.Download.isEnabled());
    ASSERT_TRUE(QDir().mkpath(parent.filePath(QStringLiteral("Taken/abcd"))));

    dialogs()
        .chooseFolder(parent.filePath(QStringLiteral("Taken")))
        .answer(QStringLiteral("This file may not be in this directory: ABCD."));
    w.ChooseDir.push();
    EXPECT_FALSE(w.Download.isEnabled());
    EXPECT_EQ(w.ChooseDir.caption(), QStringLiteral("Click to Choose Directory"));

    dialogs().chooseFolder(chosen());
    w.ChooseDir.push();
    dialogs().chooseFolder(QString());
    w.ChooseDir.push();
    EXPECT_EQ(w.RRf, QDir::cleanPath(chosen()));
    EXPECT_TRUE(w.Download.isEnabled());
}

TEST_F(DownloadTest, TheCommandIsOfferedOnlyForANamedEventWithoutStudents)
{
    App().menuBar().refreshEnabled();
    EXPECT_FALSE(FileDownloadRemoteRegistrationFiles()->enabled());
    nameEvent(QStringLiteral("ABCD"));
    App().menuBar().refreshEnabled();
    EXPECT_TRUE(FileDownloadRemoteRegistrationFiles()->enabled());
    Students().StudentList.addRow({QStringLiteral("1001")});
    App().menuBar().refreshEnabled();
    EXPECT_FALSE(FileDownloadRemoteRegistrationFiles()->enabled());
    EXPECT_TRUE(DeleteServerFiles()->enabled());
}

// A wrong password: the routing shows the refusal and logs off; the completion appends the
// log-off's end, renames nothing (nothing came), asks nothing, and Download may be pressed
// again.
TEST_F(DownloadTest, AWrongPasswordEndsWithTheLogoffAndNoOffer)
{
    startRegistrationServer();
    fillDataArea(QStringLiteral("ABCD"));
    pointAt(QStringLiteral("registration"), server->port(), QStringLiteral("not the password"));
    nameEvent(QStringLiteral("ABCD"));
    DownloadWebDataWindow& w = openAndChoose();
    dialogs().answer(QStringLiteral("530"));
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();
    EXPECT_EQ(dialogs().beeps, 1);
    EXPECT_TRUE(conversationEndsWith(w, QStringLiteral("Logoff Complete.")));
    EXPECT_TRUE(w.ResponseStatus.text().contains(QStringLiteral("Session:  QUIT")));
    EXPECT_TRUE(entriesBelow(chosen()).isEmpty());
    EXPECT_TRUE(w.Download.isEnabled());
    EXPECT_TRUE(w.ChooseDir.isEnabled());
    EXPECT_FALSE(w.Wait.value());
}

// Failures after which no log-off can follow: the box, then nothing more.
TEST_F(DownloadTest, AnUnreachableServerSaysSoAndEndsAtOnce)
{
    const struct {
        const char* name;
        bool noHost;
    } cases[] = {{"closed port", false}, {"no host in Servers.ini", true}};
    nameEvent(QStringLiteral("ABCD"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const int port = closed.serverPort();
        closed.close();
        pointAt(QStringLiteral("registration"), port, kRegPassword,
                c.noHost ? QString() : QStringLiteral("127.0.0.1"));
        DownloadWebDataWindow& w = openAndChoose();
        dialogs().answer(QStringLiteral("Internet Connection not available."));
        ASSERT_TRUE(downloadAndWait(w));
        dialogs_->verify();
        EXPECT_TRUE(w.Download.isEnabled());
        EXPECT_FALSE(w.ResponseStatus.text().contains(QStringLiteral("Logoff Complete.")));
        EXPECT_TRUE(entriesBelow(chosen()).isEmpty());
        w.close();
    }
}

TEST_F(DownloadTest, AMissingServerDirectoryIsReportedAndNothingIsRenamed)
{
    startRegistrationServer();
    fillDataArea(QStringLiteral("ABCD"));
    nameEvent(QStringLiteral("WXYZ"));
    DownloadWebDataWindow& w = openAndChoose();
    dialogs().answer(QStringLiteral("550"));
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();
    EXPECT_TRUE(conversationEndsWith(w, QStringLiteral("Logoff Complete.")));
    EXPECT_TRUE(entriesBelow(chosen()).isEmpty());
}

// The chosen folder gone by the time Download is pressed (a stick pulled after the choice):
// the download's folder cannot be made there, which is said with its path and the system's
// reason before anything is asked of the server, and the window is ready for another try.
TEST_F(DownloadTest, AChosenFolderThatIsGoneIsNamedWithTheSystemsReason)
{
    startRegistrationServer();
    fillDataArea(QStringLiteral("ABCD"));
    nameEvent(QStringLiteral("ABCD"));
    const QString stick = parent.filePath(QStringLiteral("Stick"));
    DownloadWebDataWindow& w = openAndChoose(stick);
    ASSERT_TRUE(QDir(stick).removeRecursively());
    dialogs().answer(QStringLiteral("Error writing local file: ") + stick);
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();
    const QString box = dialogs().messages.filter(QStringLiteral("Error writing local file")).value(0);
    EXPECT_TRUE(box.contains(QStringLiteral("No such file or directory"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("NOOP"))) << box.toStdString();
    EXPECT_EQ(dialogs().beeps, 1);
    EXPECT_FALSE(w.Wait.value());
    EXPECT_TRUE(w.Download.isEnabled());
    EXPECT_TRUE(w.ChooseDir.isEnabled());
    EXPECT_FALSE(QFileInfo::exists(stick));
    EXPECT_EQ(entriesBelow(parent.path()), QStringList{QStringLiteral("Downloads")});
    EXPECT_TRUE(server->commandLog().isEmpty());
}

// A server directory that an event file brought unchecked starts nothing.
TEST_F(DownloadTest, ABadServerDirectoryStartsNothing)
{
    startRegistrationServer();
    const struct {
        const char* dir;
        const char* message;
    } cases[] = {
        {"", "The server file name is missing from the Companion File Setup window.\n\nGo to "
             "Setup/Categories/Create Companion File for Remote Registration to enter the name.\nOr perhaps you "
             "forgot to open your Tessivar file."},
        {".", "Please correct the Server Directory."},
        {"..", "Please correct the Server Directory."},
        {"A/B", "Please correct the Server Directory."},
        {"A\\B", "Please correct the Server Directory."},
        {"AB\r\nDELE x", "Please correct the Server Directory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        nameEvent(QString::fromLatin1(c.dir));
        DownloadWebDataWindow& w = openAndChoose();
        dialogs().answer(QString::fromLatin1(c.message));
        w.Download.push();
        ASSERT_TRUE(PumpUntil([&] { return dialogs().pending() == 0; }));
        dialogs_->verify();
        EXPECT_EQ(dialogs().messages.last(), QString::fromLatin1(c.message));
        EXPECT_TRUE(w.Download.isEnabled());
        EXPECT_TRUE(w.FTPTransferInfo.isNull());
        w.close();
    }
    EXPECT_TRUE(server->commandLog().isEmpty());
}

// A server file whose name cannot be a file here (the registration named "..\escape.txt", a
// name with a line feed, an entry a listing names outside the folder) is passed over: every other
// school's file comes, the conversation says it where it happens, and before the folder is
// offered a box names it with its reason. Nothing is written outside the chosen folder.
TEST_F(DownloadTest, AServerFileWhoseNameCannotBeAFileHereIsPassedOverAndNamed)
{
    const QString separator = QStringLiteral("the name holds \\ or /, which would lead into another folder");
    const struct {
        const char* what;
        QStringList odd;           // real files of the data area
        QByteArray canned;         // the data area's listing, when the server is to give its own
        QStringList conversation;  // the lines that say each one
        QString box;
    } cases[] = {
        {"one registration with a backslash", {QStringLiteral("..\\escape.txt")}, {},
         {QStringLiteral("File passed over: ..\\escape.txt (") + separator + ")"},
         QStringLiteral("The file ..\\escape.txt (") + separator +
             QStringLiteral(") on the server was not downloaded: its name cannot be a file name in the download "
                            "folder. The other files were downloaded. Have it renamed on the server, or ask its "
                            "school to send the registration again under another name, and download again.")},
        {"two, one with a line feed", {QStringLiteral("..\\escape.txt"), QStringLiteral("evil\nname.txt")}, {},
         {QStringLiteral("File passed over: ..\\escape.txt (") + separator + ")",
          QStringLiteral("File passed over: evil\\nname.txt (the name holds a line break or another control "
                         "character)")},
         {}},
        {"a listing that names a file outside the folder", {},
         "-rw-r--r--   1 owner group  10 Mar 14 10:00 ../x\r\n"
         "-rw-r--r--   1 owner group  10 Mar 14 10:00 d-other-event.txt\r\n"
         "-rw-r--r--   1 owner group  10 Mar 14 10:00 A-adams.txt\r\n"
         "-rw-r--r--   1 owner group  10 Mar 14 10:00 b-lincoln.txt\r\n",
         {QStringLiteral("File passed over: ../x (") + separator + ")"},
         QStringLiteral("The file ../x (") + separator + QStringLiteral(") on the server was not downloaded")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FtpServerOptions options;
        if (!c.canned.isEmpty()) options.cannedLists.insert(QStringLiteral("/DataArea/ABCD"), c.canned);
        startRegistrationServer(options);
        fillDataArea(QStringLiteral("ABCD"));
        for (const QString& odd : c.odd)
            ASSERT_TRUE(writeBytes(server->path(QStringLiteral("DataArea/ABCD/") + odd), "odd one"));
        ASSERT_TRUE(writeBytes(server->path(QStringLiteral("DataArea/x")), "outside"));
        nameEvent(QStringLiteral("ABCD"));
        DownloadWebDataWindow& w = openAndChoose();
        const QString box = !c.box.isEmpty()
            ? c.box
            : QStringLiteral("These files on the server were not downloaded, since their names cannot be file "
                             "names in the download folder: ");
        dialogs()
            .answer(box)
            .answer(QStringLiteral(", now contains the folder, ") + kDated)
            .answer(QStringLiteral("would you like to now import these Remote Registration files"), QStringLiteral("No"));
        ASSERT_TRUE(downloadAndWait(w));
        dialogs_->verify();
        const QStringList boxes = dialogs().messages;
        ASSERT_GE(boxes.size(), 2);
        if (c.box.isEmpty()) {
            // Each one named with its reason, the line feed shown as such.
            const QString said = boxes.filter(QStringLiteral("These files on the server")).value(0);
            EXPECT_TRUE(said.contains(QStringLiteral("..\\escape.txt (") + separator + ")")) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("evil\\nname.txt (the name holds a line break or another "
                                                     "control character)")))
                << said.toStdString();
            EXPECT_TRUE(said.endsWith(QStringLiteral("The other files were downloaded. Have them renamed on the "
                                                     "server, or ask their schools to send the registrations again "
                                                     "under other names, and download again.")))
                << said.toStdString();
        }
        const QString talk = w.ResponseStatus.text();
        for (const QString& line : c.conversation)
            EXPECT_TRUE(talk.contains(QStringLiteral("\n") + line + QStringLiteral("\n"))) << line.toStdString();
        EXPECT_TRUE(talk.endsWith(QStringLiteral("\nDirectory Transfer Complete.\n")));

        // The other files came, into the dated folder; nothing outside the chosen folder.
        const QStringList got = entriesBelow(chosen() + "/" + kDated);
        for (const QString& file : {QStringLiteral("A-adams.txt"), QStringLiteral("b-lincoln.txt"),
                                    QStringLiteral("d-other-event.txt")})
            EXPECT_TRUE(got.contains(file)) << file.toStdString();
        for (const QString& odd : c.odd) EXPECT_FALSE(got.contains(odd));
        EXPECT_EQ(ReadFileBytes(chosen() + "/" + kDated + "/b-lincoln.txt").value_or(QByteArray()),
                  fixture(QStringLiteral("b-lincoln.txt")));
        for (const QString& entry : entriesBelow(parent.path()))
            EXPECT_TRUE(entry == "Downloads" || entry.startsWith("Downloads/" + kDated)) << entry.toStdString();
        EXPECT_FALSE(server->commandLog().join('\n').contains(QStringLiteral("RETR /DataArea/ABCD/..")));

        w.close();
        ASSERT_TRUE(QDir(chosen() + "/" + kDated).removeRecursively());
        server.reset();
    }
}

// A name the file system refused as too long has no blank to break at: its box breaks it
// anywhere, as the conversation does, and reads plainly all the same.
TEST_F(DownloadTest, APassedOverNameLongerThanALineWrapsInItsBox)
{
    const QString longName = QString(296, u'n') + QStringLiteral(".txt");
    FtpServerOptions options;
    options.cannedLists.insert(QStringLiteral("/DataArea/ABCD"),
                               "-rw-r--r--   1 owner group  10 Mar 14 10:00 " + longName.toUtf8() +
                                   "\r\n"
                                   "-rw-r--r--   1 owner group  10 Mar 14 10:00 d-other-event.txt\r\n"
                                   "-rw-r--r--   1 owner group  10 Mar 14 10:00 A-adams.txt\r\n"
                                   "-rw-r--r--   1 owner group  10 Mar 14 10:00 b-lincoln.txt\r\n");
    startRegistrationServer(options);
    fillDataArea(QStringLiteral("ABCD"));
    nameEvent(QStringLiteral("ABCD"));
    DownloadWebDataWindow& w = openAndChoose();
    dialogs()
        .answer(QStringLiteral("The file "))
        .answer(QStringLiteral(", now contains the folder, ") + kDated)
        .answer(QStringLiteral("would you like to now import these Remote Registration files"), QStringLiteral("No"));
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();
    const QString box = dialogs().messages.filter(QStringLiteral("The file ")).value(0);
    EXPECT_TRUE(QString(box).remove(QChar(0x200B)).startsWith(QStringLiteral("The file ") + longName +
                                                             QStringLiteral(" (File name too long) on the server")))
        << box.toStdString();
    for (const QString& run : box.split(QRegularExpression(QStringLiteral("[\\s\\x{200B}]"))))
        EXPECT_LE(run.size(), 41) << run.toStdString();
    EXPECT_TRUE(entriesBelow(chosen() + "/" + kDated).contains(QStringLiteral("b-lincoln.txt")));
}

// A download refused at the click brings no file: File Count reads 0, not the count of the
// download before it.
TEST_F(DownloadTest, ADownloadRefusedAtTheClickCountsNoFile)
{
    startRegistrationServer();
    fillDataArea(QStringLiteral("ABCD"));
    nameEvent(QStringLiteral("ABCD"));
    DownloadWebDataWindow& w = openAndChoose();
    dialogs()
        .answer(QStringLiteral(", now contains the folder, ") + kDated)
        .answer(QStringLiteral("would you like to now import these Remote Registration files"), QStringLiteral("No"));
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();
    ASSERT_EQ(w.FileCount.text(), QStringLiteral("4"));

    // Another folder chosen, gone by the click: no folder can be made for the download.
    const QString stick = parent.filePath(QStringLiteral("Stick"));
    ASSERT_TRUE(QDir().mkpath(stick));
    dialogs().chooseFolder(stick);
    w.ChooseDir.push();
    ASSERT_TRUE(w.Download.isEnabled());
    ASSERT_TRUE(QDir(stick).removeRecursively());
    dialogs().answer(QStringLiteral("Error writing local file: ") + stick);
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();
    EXPECT_EQ(w.FileCount.text(), QStringLiteral("0"));
}

// Close and Quit during a download ask first; Return and Escape keep it going (No is the
// default). Yes stops it: the session ends, the file that was coming goes, and the folder is
// marked "(incomplete)", holding only files that came whole; no report re-creates a window.
// While the download runs, only what would clash with it (another event opened or imported) is
// refused, in words that name it; the lists stay the organiser's and the station is not held.
TEST_F(DownloadTest, CloseAndQuitDuringADownloadAskFirstAndStopOnlyOnYes)
{
    startRegistrationServer();
    fillManyFiles(1000);
    DownloadWebDataWindow& w = openAndChoose();
    QPointer<DownloadWebDataWindow> guard(&w);
    w.Download.push();
    ASSERT_TRUE(WaitUntil([&] { return IntVal(w.FileCount.text()) >= 2; }, 60000));
    for (const auto& [command, item] : {std::pair{"Import Text File", FileImportTextFile()}, std::pair{"Open", FileOpen()}}) {
        dialogs().answer(QString::fromLatin1(command) +
                         QStringLiteral(" is not available while the download of the Remote Registration files is "
                                        "under way. Wait until it ends."));
        App().menuBar().choose(*item);
        dialogs_->verify();
    }
    // The download reads none of the lists: the station goes on judging meanwhile, and a student
    // typed in meanwhile can be deleted again.
    EXPECT_FALSE(Judge().stationHeld());
    ListBox& roster = Students().StudentList;
    roster.addRow({QStringLiteral("1001"), QStringLiteral("Ann"), QStringLiteral("Lee")});
    roster.setListIndex(0);
    dialogs().answer(QStringLiteral("Are you sure you want to delete Ann Lee?"), QStringLiteral("Yes"));
    Students().Delete.push();
    dialogs_->verify();
    EXPECT_EQ(roster.rowCount(), 0);
    // The deletion's backup is written before the quit below is asked about.
    ASSERT_TRUE(WaitUntil([] { return !Judge().backupRunning(); }, 60000));

    dialogs()
        .pressReturn(QStringLiteral("Stop the download and close this window?"))
        .escape(QStringLiteral("Stop the download and close this window?"));
    w.Close.push();
    w.close();
    dialogs_->verify();
    ASSERT_FALSE(guard.isNull());
    const MessageRequest asked = dialogs().requests.last();
    EXPECT_EQ(asked.buttons.value(asked.defaultButton), QStringLiteral("No"));
    EXPECT_TRUE(asked.text.contains(QStringLiteral("\"(incomplete)\"")));
    dialogs().answer(QStringLiteral("Stop the download and quit Tessivar?"), QStringLiteral("No"));
    App().menuBar().choose(*FileQuit());
    dialogs_->verify();
    EXPECT_FALSE(App().hasQuit());
    // Yes to stopping, then Cancel to the quit's save question: the quit is off, and the
    // download stopped at the Yes, as the question said; the conversation says so.
    ASSERT_TRUE(WaitUntil([&] { return IntVal(w.FileCount.text()) >= 3; }, 60000));
    const int before = IntVal(w.FileCount.text());
    dialogs()
        .answer(QStringLiteral("Stop the download and quit Tessivar?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("Cancel"));
    App().menuBar().choose(*FileQuit());
    dialogs_->verify();
    EXPECT_FALSE(App().hasQuit());
    EXPECT_FALSE(isDownloading(w));
    EXPECT_TRUE(conversationEndsWith(w, QStringLiteral("The download was stopped.")));
    EXPECT_TRUE(w.Download.isEnabled());
    const QString stoppedAt = w.FileCount.text();
    Pump(300);
    EXPECT_EQ(w.FileCount.text(), stoppedAt);

    // Nothing runs now: Close asks nothing.
    w.Close.push();
    dialogs_->verify();
    EXPECT_TRUE(PumpUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(OpenDownloadWebData(), nullptr);
    EXPECT_FALSE(RunHold::active());
    const QString marked = kDated + QStringLiteral(" (incomplete)");
    QStringList top = QDir(chosen()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_EQ(top, QStringList{marked});
    const QDir folder(chosen() + "/" + marked);
    const QStringList kept = folder.entryList(QDir::Files);
    EXPECT_GE(kept.size(), before);
    EXPECT_LT(kept.size(), 1000);
    for (const QString& file : kept)
        EXPECT_EQ(ReadFileBytes(folder.filePath(file)).value_or(QByteArray()), QByteArray("x")) << file.toStdString();
    // The session closed its connections: the server saw no command after the close.
    const int commands = server->commandLog().size();
    Pump(500);
    EXPECT_EQ(server->commandLog().size(), commands);
    EXPECT_TRUE(dialogs().messages.filter(QStringLiteral("Error")).isEmpty()) << dialogs().messages.join("|").toStdString();

    // Quit during the next download: Yes stops it, then the quit goes on as ever. A folder of
    // the marked name is there already, so this one's takes a number.
    DownloadWebDataWindow& again = openAndChoose();
    again.Download.push();
    ASSERT_TRUE(WaitUntil([&] { return IntVal(again.FileCount.text()) >= 1; }, 60000));
    dialogs()
        .answer(QStringLiteral("Stop the download and quit Tessivar?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("No"));
    App().menuBar().choose(*FileQuit());
    dialogs_->verify();
    EXPECT_TRUE(App().hasQuit());
    top = QDir(chosen()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(top, (QStringList{marked, kDated + QStringLiteral(" 2 (incomplete)")}));
}

// The question about a running download, left open while the download ends, asks nothing any
// more: it is taken down unanswered, and the download's own end (the box that says where the
// files are, the import question) comes after it, never on top of it. The window stays, and a
// quit asked for does not go on: there was nothing left to stop.
TEST_F(DownloadTest, AQuestionAboutARunningDownloadGoesWhenTheDownloadEnds)
{
    startRegistrationServer();
    fillManyFiles(60);
    const struct {
        const char* name;
        QString question;
        std::function<void(DownloadWebDataWindow&)> ask;
    } cases[] = {
        {"Close", QStringLiteral("Stop the download and close this window?"),
         [](DownloadWebDataWindow& w) { w.Close.push(); }},
        {"Quit", QStringLiteral("Stop the download and quit Tessivar?"),
         [](DownloadWebDataWindow&) { App().menuBar().choose(*FileQuit()); }},
    };
    int nth = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTestClock(kStamp.addSecs(++nth));
        const QString dated = QStringLiteral("ABCD ") + DownloadTimeStamp(kStamp.addSecs(nth));
        DownloadWebDataWindow& w = openAndChoose();
        QPointer<DownloadWebDataWindow> guard(&w);
        w.Download.push();
        ASSERT_TRUE(WaitUntil([&] { return IntVal(w.FileCount.text()) >= 1; }, 60000));
        bool endedUnderTheQuestion = false;
        int boxesUnderTheQuestion = -1;
        dialogs()
            .answer(c.question, QStringLiteral("Yes"),
                    [&] {
                        // The organiser leaves the question up; the download ends meanwhile.
                        endedUnderTheQuestion = WaitUntil([&] { return !guard || !guard->Downloading(); }, 20000);
                        const int shown = dialogs().messages.size();
                        Pump(300);
                        boxesUnderTheQuestion = dialogs().messages.size() - shown;
                    })
            .answer(QStringLiteral(", now contains the folder, ") + dated)
            .answer(QStringLiteral("would you like to now import these Remote Registration files"),
                    QStringLiteral("No"));
        c.ask(w);
        ASSERT_TRUE(WaitUntil([&] { return dialogs().pending() == 0; }, 60000));
        dialogs_->verify();
        EXPECT_TRUE(endedUnderTheQuestion);
        EXPECT_EQ(boxesUnderTheQuestion, 0) << "a box came on top of the question";
        EXPECT_EQ(dialogs().withdrawn.size(), 1);
        EXPECT_TRUE(dialogs().withdrawn.value(0).contains(c.question));
        dialogs().withdrawn.clear();

        // The Yes meant for the question answered nothing: the window and the program stay,
        // the download whole under its dated name.
        ASSERT_FALSE(guard.isNull());
        EXPECT_FALSE(App().hasQuit());
        EXPECT_EQ(w.FileCount.text(), QStringLiteral("60"));
        EXPECT_FALSE(w.Download.isEnabled());
        EXPECT_EQ(filesIn(chosen() + "/" + dated), 60);
        EXPECT_FALSE(RunHold::active());
        w.close();
        EXPECT_TRUE(PumpUntil([&] { return guard.isNull(); }));
    }
}

// A disk that becomes read-only while a file is coming: the cut file cannot be removed. File
// Count counts only the file that came whole, and the cut one is named with the system's reason.
TEST_F(DownloadTest, ACutFileThatCannotBeRemovedIsNamedAndNotCounted)
{
    {
        QTemporaryDir probe;
        ReadOnlyMount mount(probe.path());
        if (!mount.ok()) GTEST_SKIP() << "this machine lets the tests mount no read-only folder";
    }
    nameEvent(QStringLiteral("ABCD"));
    ScriptedFtpServer s;
    const QByteArray part(24576, 'r');
    scriptTwoFiles(s);
    s.sendData(part).pause(1500).closeControl().closeData();
    pointAt(QStringLiteral("registration"), s.port(), kRegPassword);
    DownloadWebDataWindow& w = openAndChoose();
    const QString unfinished = kDated + QStringLiteral(" (unfinished)");
    const QString cut = chosen() + "/" + unfinished + QStringLiteral("/b-big.txt");
    dialogs()
        .answer(QStringLiteral("The connection to the server was lost. Error: 102"))
        .answer(QStringLiteral("The folder of the unfinished download, ") + unfinished +
                QStringLiteral(", could not be renamed to ") + kDated +
                QStringLiteral(" (incomplete) (Read-only file system). It does not hold every file: do not import "
                               "it. The file b-big.txt, cut short when the download stopped, could not be removed "
                               "(Read-only file system). It is not whole: delete it."));
    w.Download.push();
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(cut).size() == part.size(); }, 60000));
    auto readOnly = std::make_unique<ReadOnlyMount>(chosen());
    ASSERT_TRUE(readOnly->ok());
    ASSERT_TRUE(WaitUntil([&] { return !isDownloading(w) && dialogs().pending() == 0; }, 60000));
    dialogs_->verify();
    readOnly.reset();
    EXPECT_TRUE(QFileInfo::exists(cut));
    EXPECT_EQ(filesIn(chosen() + "/" + unfinished), 2);
    EXPECT_EQ(w.FileCount.text(), QStringLiteral("1"));
}

// A download the program was killed in leaves its folder under the unfinished name, with the
// file that was coming at 0 bytes and perhaps a file the server no longer has. The import
// refuses that folder in words; a new download makes a folder of its own (the files arrive in
// it under the unfinished name) and never writes into the leftover, so the dated folder holds
// exactly what the server holds.
TEST_F(DownloadTest, AKilledDownloadsFolderIsNeverImportedNorWrittenInto)
{
    startRegistrationServer();
    fillManyFiles(150);
    const QString leftoverName = kDated + QStringLiteral(" (unfinished)");
    const QString leftover = chosen() + "/" + leftoverName;
    ASSERT_TRUE(writeBytes(leftover + "/RHFE_Central_High.txt", QByteArray()));
    ASSERT_TRUE(writeBytes(leftover + "/file000.txt", "x"));
    ASSERT_TRUE(writeBytes(leftover + "/stale.txt", "a school since deleted on the server"));
    const QStringList leftoverBefore = entriesBelow(leftover);

    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    ImportFromEmailsWindow& import = ImportFromEmails();
    dialogs().chooseFolder(leftover);
    import.Directory.push();
    dialogs().answer(QStringLiteral("The folder \"") + leftoverName +
                     QStringLiteral("\" is a download that has not finished"));
    import.Process.push();
    dialogs_->verify();
    EXPECT_EQ(Students().StudentList.rowCount(), 0);
    EXPECT_EQ(Director().DirectorList.rowCount(), 0);
    import.close();

    DownloadWebDataWindow& w = openAndChoose();
    dialogs()
        .answer(QStringLiteral("now contains the folder, ") + kDated)
        .answer(QStringLiteral("would you like to now import"), QStringLiteral("No"));
    w.Download.push();
    ASSERT_TRUE(WaitUntil([&] { return IntVal(w.FileCount.text()) >= 1; }, 60000));
    const QString arriving = kDated + QStringLiteral(" 2 (unfinished)");
    EXPECT_EQ(QDir(chosen()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{leftoverName, arriving}));
    ASSERT_TRUE(WaitUntil([&] { return !isDownloading(w) && dialogs().pending() == 0; }, 60000));
    dialogs_->verify();

    EXPECT_EQ(QDir(chosen()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{kDated, leftoverName}));
    const QDir dated(chosen() + "/" + kDated);
    const QStringList files = dated.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(files.size(), 150);
    EXPECT_FALSE(files.contains(QStringLiteral("stale.txt")));
    EXPECT_FALSE(files.contains(QStringLiteral("RHFE_Central_High.txt")));
    EXPECT_EQ(w.FileCount.text(), QStringLiteral("150"));
    EXPECT_EQ(entriesBelow(leftover), leftoverBefore);
    EXPECT_EQ(ReadFileBytes(leftover + "/RHFE_Central_High.txt").value_or(QByteArray("?")), QByteArray());
}

// The download's folder removed, renamed or replaced by a file while the files come: the next
// file cannot be made there, which is said with its path and the system's reason, as for a
// folder gone before the download. A renamed folder is found and marked "(incomplete)" where it
// is; a removed one is said as gone, and one replaced by a file as replaced. File Count shows
// the files kept.
TEST_F(DownloadTest, AFolderThatGoesAwayMidDownloadIsSaidAndCountedAsItIs)
{
    enum Way { Removed, Renamed, ReplacedByAFile };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"removed", Removed}, {"renamed", Renamed}, {"replaced", ReplacedByAFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRegistrationServer();
        fillManyFiles(600);
        const QString folder = parent.filePath(QString::fromLatin1(c.name));
        DownloadWebDataWindow& w = openAndChoose(folder);
        w.Download.push();
        ASSERT_TRUE(WaitUntil([&] { return IntVal(w.FileCount.text()) >= 2; }, 60000));
        const QString downloading = folder + "/" + kDated + QStringLiteral(" (unfinished)");
        ASSERT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(downloading).fileName()});
        dialogs().answer(QStringLiteral("Error writing local file: ") + downloading + QStringLiteral("/file"));
        if (c.way == Renamed) {
            ASSERT_TRUE(QDir().rename(downloading, folder + QStringLiteral("/Mine")));
        } else {
            ASSERT_TRUE(QDir(downloading).removeRecursively());
            if (c.way == ReplacedByAFile) {
                ASSERT_TRUE(writeBytes(downloading, "not a folder"));
                dialogs().answer(QStringLiteral("The folder of the unfinished download, ") + kDated +
                                 QStringLiteral(" (unfinished), was replaced by a file of the same name, ") +
                                 downloading +
                                 QStringLiteral(", during the download. The folder does not hold every file: if "
                                                "you find it, do not import it."));
            } else {
                dialogs().answer(QStringLiteral("The folder of the unfinished download, ") + kDated +
                                 QStringLiteral(" (unfinished), is no longer in ") + QString::fromLatin1(c.name) +
                                 QStringLiteral(": it was moved or removed during the download. It does not hold "
                                                "every file: if you find it, do not import it."));
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return !isDownloading(w) && dialogs().pending() == 0; }, 60000));
        dialogs_->verify();
        const QStringList boxes = dialogs().messages.filter(QStringLiteral("Error writing local file"));
        const QString box = boxes.isEmpty() ? QString() : boxes.last();
        EXPECT_TRUE(box.endsWith(c.way == ReplacedByAFile ? QStringLiteral(".txt (Not a directory)")
                                                          : QStringLiteral(".txt (No such file or directory)")))
            << box.toStdString();
        EXPECT_TRUE(w.Download.isEnabled());
        // The log-off that follows the failure changes no count.
        EXPECT_TRUE(conversationEndsWith(w, QStringLiteral("Logoff Complete.")));
        if (c.way == Renamed) {
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("Mine (incomplete)")});
            const int kept = filesIn(folder + QStringLiteral("/Mine (incomplete)"));
            EXPECT_GE(kept, 2);
            EXPECT_EQ(w.FileCount.text(), QString::number(kept));
        } else if (c.way == Removed) {
            EXPECT_TRUE(entriesBelow(folder).isEmpty());
            EXPECT_EQ(w.FileCount.text(), QStringLiteral("0"));
        } else {
            // The organiser's file is left as it is.
            EXPECT_EQ(entriesBelow(folder), QStringList{QFileInfo(downloading).fileName()});
            EXPECT_EQ(ReadFileBytes(downloading).value_or(QByteArray()), QByteArray("not a folder"));
            EXPECT_EQ(w.FileCount.text(), QStringLiteral("0"));
        }
        w.close();
        server.reset();
    }
}

// The chosen folder made read-only while the files come (a stick locked, a disk the system
// makes read-only after an error): said with the file's path and the system's reason. The
// folder cannot be renamed on a read-only disk: that is said with the reason and "do not import
// it"; its unfinished name stays, and the import refuses it. File Count shows the files kept.
TEST_F(DownloadTest, AFolderMadeReadOnlyMidDownloadIsSaidWithItsPathAndReason)
{
    {
        QTemporaryDir probe;
        ReadOnlyMount mount(probe.path());
        if (!mount.ok()) GTEST_SKIP() << "this machine lets the tests mount no read-only folder";
    }
    startRegistrationServer();
    fillManyFiles(600);
    // A file passed over for its name stops nothing: the failure that does is the folder's.
    ASSERT_TRUE(writeBytes(server->path(QStringLiteral("DataArea/ABCD/..\\escape.txt")), "odd one"));
    DownloadWebDataWindow& w = openAndChoose();
    w.Download.push();
    ASSERT_TRUE(WaitUntil([&] { return IntVal(w.FileCount.text()) >= 2; }, 60000));
    const QString unfinished = kDated + QStringLiteral(" (unfinished)");
    const QString downloading = chosen() + "/" + unfinished;
    ASSERT_EQ(QDir(chosen()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{unfinished});
    dialogs()
        .answer(QStringLiteral("Error writing local file: ") + downloading + QStringLiteral("/file"))
        .answer(QStringLiteral("The folder of the unfinished download, ") + unfinished +
                QStringLiteral(", could not be renamed to ") + kDated +
                QStringLiteral(" (incomplete) (Read-only file system). It does not hold every file: do not import "
                               "it."));
    auto readOnly = std::make_unique<ReadOnlyMount>(chosen());
    ASSERT_TRUE(readOnly->ok());
    ASSERT_TRUE(WaitUntil([&] { return !isDownloading(w) && dialogs().pending() == 0; }, 60000));
    dialogs_->verify();
    const QString box = dialogs().messages.filter(QStringLiteral("Error writing local file")).value(0);
    EXPECT_TRUE(box.endsWith(QStringLiteral(".txt (Read-only file system)"))) << box.toStdString();
    const int kept = filesIn(downloading);
    EXPECT_GE(kept, 2);
    EXPECT_EQ(w.FileCount.text(), QString::number(kept));
    readOnly.reset();

    EXPECT_EQ(QDir(chosen()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{unfinished});
    App().dispatchCommand(QStringLiteral("FileImportfromEmails"));
    dialogs().chooseFolder(downloading);
    ImportFromEmails().Directory.push();
    dialogs().answer(QStringLiteral("is a download that has not finished"));
    ImportFromEmails().Process.push();
    dialogs_->verify();
    EXPECT_EQ(Students().StudentList.rowCount(), 0);
}

// Two downloads within one second would give the same dated name: the second is told that
// its folder could not be renamed, and nothing is offered.
TEST_F(DownloadTest, ARenameThatCollidesIsToldAndNothingIsOffered)
{
    startRegistrationServer();
    fillDataArea(QStringLiteral("ABCD"));
    nameEvent(QStringLiteral("ABCD"));
    ASSERT_TRUE(QDir().mkpath(chosen() + "/" + kDated));
    DownloadWebDataWindow& w = openAndChoose();
    dialogs().answer(QStringLiteral("could not be renamed to ") + kDated + QStringLiteral(" (File exists)"));
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();
    // The whole download keeps the name it had while its files came.
    EXPECT_TRUE(QFileInfo(chosen() + "/" + kDated + " (unfinished)/b-lincoln.txt").isFile());
}

// A deletion refused while a download runs logs off its own session alone: the download
// goes on to its end and its offer.
TEST_F(DownloadTest, AFailedDeletionLeavesARunningDownloadAlone)
{
    startRegistrationServer();
    fillManyFiles(120);
    DownloadWebDataWindow& w = openAndChoose();
    dialogs()
        .answer(QStringLiteral("550"))
        .answer(QStringLiteral("now contains the folder, ") + kDated)
        .answer(QStringLiteral("would you like to now import"), QStringLiteral("No"));
    w.Download.push();
    ASSERT_TRUE(WaitUntil([&] { return IntVal(w.FileCount.text()) >= 1; }, 60000));
    App().menuBar().choose(*DeleteServerFiles());
    DeleteWindowClass& deleting = DeleteWindow();
    // The server refuses to delete a file it does not have.
    dld::DeleteSelectedFiles(deleting, {QStringLiteral("ghost.txt")});
    ASSERT_TRUE(WaitUntil([&] { return !w.Wait.value() && dialogs().pending() == 0; }, 60000));
    dialogs_->verify();
    EXPECT_EQ(w.message, QStringLiteral("Directory Transfer Complete."));
    EXPECT_EQ(w.FileCount.text(), QStringLiteral("120"));
    EXPECT_TRUE(QFileInfo::exists(chosen() + "/" + kDated + "/file119.txt"));
}

// The conversation shows its newest line, as a log does: after many lines the view stands at
// the end, with the insertion point there, whatever was shown before.
TEST_F(DownloadTest, TheConversationShowsItsNewestLine)
{
    nameEvent(QStringLiteral("ABCD"));
    App().menuBar().choose(*FileDownloadRemoteRegistrationFiles());
    DownloadWebDataWindow& w = *OpenDownloadWebData();
    w.show();
    TextArea& log = w.ResponseStatus;
    const auto newestShown = [&log](const QString& newest) {
        if (!log.textCursor().atEnd()) return ::testing::AssertionFailure() << "the insertion point is not at the end";
        QScrollBar* bar = log.verticalScrollBar();
        if (bar->maximum() == 0) return ::testing::AssertionFailure() << "the lines fit without scrolling";
        if (bar->value() != bar->maximum())
            return ::testing::AssertionFailure() << "scrolled to " << bar->value() << " of " << bar->maximum();
        // The newest line's place on the screen lies inside the visible part of the field.
        const QTextBlock block = log.document()->findBlock(int(log.toPlainText().lastIndexOf(newest)));
        if (!block.isValid() || block.text() != newest)
            return ::testing::AssertionFailure() << "no line " << newest.toStdString();
        QTextCursor at(block);
        if (!log.viewport()->rect().contains(log.cursorRect(at)))
            return ::testing::AssertionFailure() << "the line " << newest.toStdString() << " is out of sight";
        return ::testing::AssertionSuccess();
    };

    for (int i = 1; i <= 200; ++i) w.ReportLine(QString(), QStringLiteral("150 Line %1").arg(i), 0);
    w.FlushConversation();
    EXPECT_TRUE(newestShown(QStringLiteral("Session:  150 Line 200")));

    // The organiser scrolled back to read the beginning: the next lines bring the end back.
    log.verticalScrollBar()->setValue(0);
    log.moveCursor(QTextCursor::Start);
    w.ReportStatus(QStringLiteral("Next file"));
    ASSERT_TRUE(WaitUntil([&] { return log.toPlainText().endsWith(QStringLiteral("Next file\n")); }, 60000));
    EXPECT_TRUE(newestShown(QStringLiteral("Next file")));
}

// A server whose transfer replies carry another text than the count waits for: the count
// stays "Working" while the files come, and the session's end shows the number of files
// actually written.
TEST_F(DownloadTest, TheFileCountEndsWithTheFilesWrittenWhateverTheServerSays)
{
    const struct {
        const char* name;
        QStringList refuse;
        QString password;
        const char* box;  // the message of the error, or null after a success
        const char* count;
    } cases[] = {
        {"complete", {}, kRegPassword, nullptr, "4"},
        // The walk takes a directory's files before its subfolder: the three files of the data
        // area are written, extra/note.txt is refused.
        {"refused file", {QStringLiteral("note.txt")}, kRegPassword, "550", "3"},
        {"wrong password", {}, QStringLiteral("not the password"), "530", "0"},
    };
    nameEvent(QStringLiteral("ABCD"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServerOptions options;
        options.refuse = c.refuse;
        startServer(QStringLiteral("olwentap"), kRegPassword, options);
        fillDataArea(QStringLiteral("ABCD"));
        pointAt(QStringLiteral("registration"), server->port(), c.password);

        const QString folder = parent.filePath(QString::fromLatin1(c.name));
        DownloadWebDataWindow& w = openAndChoose(folder);
        if (c.box) {
            dialogs().answer(QString::fromLatin1(c.box));
        } else {
            dialogs()
                .answer(QStringLiteral("now contains the folder, ") + kDated)
                .answer(QStringLiteral("would you like to now import"), QStringLiteral("No"));
        }
        ASSERT_TRUE(downloadAndWait(w));
        dialogs_->verify();
        EXPECT_FALSE(w.ResponseStatus.text().contains(QStringLiteral("226-File successfully transferred")));
        if (!c.box) EXPECT_TRUE(w.ResponseStatus.text().contains(QStringLiteral("Session:  226 ")));
        EXPECT_EQ(w.FileCount.text(), QString::fromLatin1(c.count));
        w.close();
        server.reset();
    }
}

// A download that fails in the middle of a file: the server's connection drops, the server
// stops answering, or it answers 426 after part of the data. The box says in words what
// happened with the code after it, the conversation ends with the same text, the window is
// ready to try again, and nothing of the cut file is left: the folder, marked as incomplete,
// holds only files that came whole, so the import never reads a cut file.
TEST_F(DownloadTest, ADownloadCutShortSaysWhyAndLeavesNoCutFile)
{
    const QByteArray big = QByteArray(204440, 'r');
    const QByteArray part = big.left(24576);
    const QString marked = kDated + QStringLiteral(" (incomplete)");
    nameEvent(QStringLiteral("ABCD"));
    const struct {
        const char* name;
        bool scripted;
        std::function<void(ScriptedFtpServer&)> then;
        const char* box;
    } cases[] = {
        {"the connection drops", true,
         [&](ScriptedFtpServer& s) { s.sendData(part).pause(100).closeControl().closeData(); },
         "The connection to the server was lost. Error: 102"},
        {"the server stops answering", true, [&](ScriptedFtpServer& s) { s.sendData(part); },
         "The server did not answer in time. Error: The connection timed out. Ending session."},
        {"426 after part of the data", false, nullptr, "The server refused the request. Error: 426 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedFtpServer> scripted;
        if (c.scripted) {
            scripted = std::make_unique<ScriptedFtpServer>();
            ScriptedFtpServer& s = *scripted;
            scriptTwoFiles(s);
            c.then(s);
            pointAt(QStringLiteral("registration"), s.port(), kRegPassword);
        } else {
            FtpServerOptions options;
            options.dropAfter = part.size();
            startRegistrationServer(options);
            ASSERT_TRUE(writeBytes(server->path(QStringLiteral("DataArea/ABCD/a-small.txt")), "abc"));
            ASSERT_TRUE(writeBytes(server->path(QStringLiteral("DataArea/ABCD/b-big.txt")), big));
        }
        const QString folder = parent.filePath(QString::fromLatin1(c.name));
        DownloadWebDataWindow& w = openAndChoose(folder);
        dialogs().answer(QString::fromLatin1(c.box));
        w.Download.push();
        if (c.scripted) w.FTPTransferInfo->SetTimeoutSeconds(1);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return w.RemoteRegistrationSuccess1.state() == RemoteRegistrationSuccess::State::Idle &&
                       w.ChooseDir.isEnabled() && dialogs().pending() == 0;
            },
            60000));
        Pump(300);
        dialogs_->verify();
        EXPECT_EQ(dialogs().beeps, 1);
        dialogs().beeps = 0;

        // The conversation names the failure; the window is ready for another try.
        const QString talk = w.ResponseStatus.text();
        EXPECT_TRUE(talk.contains(QStringLiteral("\n") + QString::fromLatin1(c.box))) << talk.right(300).toStdString();
        if (c.scripted)
            EXPECT_TRUE(talk.right(300).contains(QString::fromLatin1(c.box))) << talk.right(300).toStdString();
        EXPECT_FALSE(w.Wait.value());
        EXPECT_TRUE(w.Download.isEnabled());
        EXPECT_TRUE(w.ChooseDir.isEnabled());

        // What is left: nothing of the cut file; the file that came whole, when the server sent
        // it before the cut one, in a folder whose name says it is incomplete; an empty folder
        // is removed.
        const QStringList left = entriesBelow(folder);
        const QStringList whole{marked, marked + "/a-small.txt"};
        if (c.scripted)
            EXPECT_EQ(left, whole) << talk.toStdString();
        else
            EXPECT_TRUE(left.isEmpty() || left == whole) << left.join(u'|').toStdString();
        if (left == whole)
            EXPECT_EQ(ReadFileBytes(folder + "/" + marked + "/a-small.txt").value_or(QByteArray()), "abc");
        w.close();
        server.reset();
    }
}

// A server that lists a school's file at 366 bytes, sends 183 of them and replies 226 as for
// a whole file: the download has failed. The box says so in words with the file's name and
// both lengths, the cut file is gone, the folder is marked "(incomplete)" (which the import
// refuses), no import is offered, and File Count shows the files that came whole, not the
// server's transfer replies.
TEST_F(DownloadTest, AFileCutShortIsAFailedDownloadWhateverTheServerReplies)
{
    FtpServerOptions options;
    options.cutShort.insert(QStringLiteral("RHFE_Lincoln_High.txt"), 183);
    startRegistrationServer(options);
    fillDataArea(QStringLiteral("ABCD"));
    ASSERT_TRUE(writeBytes(server->path(QStringLiteral("DataArea/ABCD/RHFE_Lincoln_High.txt")), QByteArray(366, 'L')));
    nameEvent(QStringLiteral("ABCD"));
    const QString marked = kDated + QStringLiteral(" (incomplete)");
    const QString box = QStringLiteral("The server sent only part of a file. Error: A file arrived cut short: "
                                       "RHFE_Lincoln_High.txt, 183 of 366 bytes.");

    DownloadWebDataWindow& w = openAndChoose();
    dialogs().answer(box);
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();
    EXPECT_EQ(dialogs().messages.last(), box);
    EXPECT_EQ(dialogs().beeps, 1);

    QStringList files;
    for (const QString& entry : entriesBelow(chosen())) {
        EXPECT_TRUE(entry.startsWith(marked)) << entry.toStdString();
        if (QFileInfo(chosen() + "/" + entry).isFile()) files << entry;
    }
    EXPECT_FALSE(files.isEmpty());
    EXPECT_FALSE(files.contains(marked + "/RHFE_Lincoln_High.txt"));
    EXPECT_EQ(w.FileCount.text(), QString::number(files.size()));
    EXPECT_TRUE(w.Download.isEnabled());
    // The failure is one line of the conversation; the log-off follows it.
    EXPECT_TRUE(conversationEndsWith(w, QStringLiteral("Logoff Complete.")));
    EXPECT_EQ(w.ResponseStatus.text().count(QStringLiteral("\n") + box + QStringLiteral("\n")), 1);
    EXPECT_NE(w.message, QStringLiteral("Directory Transfer Complete."));
}

// A server that goes silent in the middle of a file: when the failure is shown the folder is
// already marked "(incomplete)" and the window is ready; no log-off waits for a second
// time-out (the connection is simply closed); every line of the conversation is written once;
// File Count shows the file that came whole.
TEST_F(DownloadTest, ASilentServerMarksTheFolderAtOnceAndLeavesTheWindowReady)
{
    nameEvent(QStringLiteral("ABCD"));
    ScriptedFtpServer s;
    // The server's transfer replies tell of two files; only one came whole.
    scriptTwoFiles(s, "226-File successfully transferred\r\n226 Done\r\n");
    s.sendData(QByteArray(24576, 'r'));
    pointAt(QStringLiteral("registration"), s.port(), kRegPassword);

    const QString marked = kDated + QStringLiteral(" (incomplete)");
    const QString box = QStringLiteral("The server did not answer in time. Error: The connection timed out. Ending session.");
    DownloadWebDataWindow& w = openAndChoose();
    QStringList whileShown;
    bool readyWhileShown = false;
    dialogs().answer(box, QStringLiteral("OK"), [&] {
        whileShown = entriesBelow(chosen());
        readyWhileShown = w.Download.isEnabled() && w.ChooseDir.isEnabled() && !w.Wait.value();
    });
    w.Download.push();
    w.FTPTransferInfo->SetTimeoutSeconds(1);
    ASSERT_TRUE(WaitUntil([&] { return dialogs().pending() == 0; }, 60000));
    dialogs_->verify();
    EXPECT_EQ(whileShown, (QStringList{marked, marked + "/a-small.txt"}));
    EXPECT_TRUE(readyWhileShown);
    EXPECT_TRUE(w.Download.isEnabled());
    EXPECT_TRUE(w.ChooseDir.isEnabled());
    EXPECT_EQ(w.RemoteRegistrationSuccess1.state(), RemoteRegistrationSuccess::State::Idle);
    EXPECT_EQ(w.FileCount.text(), QStringLiteral("1"));

    // Nothing more comes: no QUIT that could only wait for another time-out, no second line.
    Pump(1500);
    w.FlushConversation();
    EXPECT_FALSE(s.received().contains("QUIT")) << s.received().toStdString();
    const QString talk = w.ResponseStatus.text();
    EXPECT_EQ(talk.count(QStringLiteral("timed out")), 1) << talk.right(400).toStdString();
    EXPECT_FALSE(talk.contains(QStringLiteral("QUIT")));
    EXPECT_TRUE(talk.endsWith(QStringLiteral("\n") + box + QStringLiteral("\n"))) << talk.right(300).toStdString();
    EXPECT_EQ(dialogs().beeps, 1);
    EXPECT_EQ(entriesBelow(chosen()), (QStringList{marked, marked + "/a-small.txt"}));
}

// The instructions name the import command as the File menu shows it.
TEST_F(DownloadTest, TheInstructionsNameTheImportCommand)
{
    nameEvent(QStringLiteral("ABCD"));
    App().menuBar().choose(*FileDownloadRemoteRegistrationFiles());
    DownloadWebDataWindow& w = *OpenDownloadWebData();
    const MenuItem* import = FileImportfromEmails();
    ASSERT_NE(import, nullptr);
    ASSERT_NE(import->parent(), nullptr);
    const QString command =
        QString(import->parent()->text()).remove(QLatin1Char('&')) + QLatin1Char('/') + import->text();
    EXPECT_EQ(command, QStringLiteral("File/Remote Registration Import"));
    EXPECT_TRUE(w.StaticText1.text().contains(QStringLiteral("Select ") + command + QLatin1Char('.')))
        << w.StaticText1.text().toStdString();
}

// Servers end their listing lines with CR LF, LF alone, CR alone, CR CR LF, or LF and CR LF
// mixed. Whichever they use, the server-files window lists every file and the download
// fetches every file and folder, as the lines are cut the same way for both.
TEST_F(DownloadTest, EveryListingLineEndListsAndDownloadsEveryFile)
{
    nameEvent(QStringLiteral("ABCD"));
    for (const char* ends : {"lf", "mixed", "cr", "crcrlf", "crlf"}) {
        SCOPED_TRACE(ends);
        FtpServerOptions options;
        options.listLineEnds = QString::fromLatin1(ends);
        startRegistrationServer(options);
        fillDataArea(QStringLiteral("ABCD"));

        App().menuBar().choose(*DeleteServerFiles());
        DeleteWindowClass& listing = DeleteWindow();
        dialogs().answer(QStringLiteral("The server's file listing is complete."));
        listing.DownloadFiles.push();
        ASSERT_TRUE(WaitUntil([&] { return listing.SelectAll.isEnabled(); }, 60000));
        QStringList listed;
        for (int r = 0; r < listing.FileListBox.rowCount(); ++r)
            listed << listing.FileListBox.cell(r, ServerFileCol::Name);
        EXPECT_EQ(listed, (QStringList{"A-adams.txt", "b-lincoln.txt", "d-other-event.txt"}));
        listing.close();

        const QString folder = parent.filePath(QString::fromLatin1(ends));
        DownloadWebDataWindow& w = openAndChoose(folder);
        dialogs()
            .answer(QStringLiteral("now contains the folder, ") + kDated)
            .answer(QStringLiteral("would you like to now import"), QStringLiteral("No"));
        ASSERT_TRUE(downloadAndWait(w));
        dialogs_->verify();
        EXPECT_EQ(w.message, QStringLiteral("Directory Transfer Complete."));
        EXPECT_EQ(w.FileCount.text(), QStringLiteral("4"));
        EXPECT_EQ(entriesBelow(folder),
                  (QStringList{kDated, kDated + "/A-adams.txt", kDated + "/b-lincoln.txt",
                               kDated + "/d-other-event.txt", kDated + "/extra", kDated + "/extra/note.txt"}));
        EXPECT_EQ(ReadFileBytes(folder + "/" + kDated + "/A-adams.txt").value_or(QByteArray()),
                  fixture(QStringLiteral("A-adams.txt")));
        w.close();
        server.reset();
    }
}

// A server's refusal is a refusal, whatever digits its text holds and however short it is: the
// box says so with the server's own text, and the session is logged off. A file named
// Band1032.txt is no lost connection, nor is a bare 421.
TEST_F(DownloadTest, ARefusalIsToldAsARefusalAndLoggedOff)
{
    nameEvent(QStringLiteral("ABCD"));
    const struct {
        const char* name;
        QByteArray refusal;
        bool closesAfterQuit;
        const char* box;
    } cases[] = {
        {"a name holding 103", "550 Band1032.txt: No such file.\r\n", false,
         "The server refused the request. Error: 550 Band1032.txt: No such file."},
        {"a bare 421", "421\r\n", true, "The server refused the request. Error: 421"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer s;
        s.greet("220 Hi\r\n").expect("USER olwentap").reply("331 Pass\r\n").expect("PASS").reply("230 In\r\n");
        s.expect("TYPE A").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply());
        s.expect("CWD /DataArea/ABCD").reply("250 Ok\r\n").expect("PWD")
            .reply("257 \"/DataArea/ABCD\" is the current directory.\r\n").expect("LIST -a")
            .reply("150 Go\r\n").sendData("-rw-r--r--   1 owner group  7 Mar 14 10:00 Band1032.txt\r\n")
            .closeData().reply("226 Done\r\n");
        s.expect("TYPE I").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply())
            .expect("RETR /DataArea/ABCD/Band1032.txt").reply(c.refusal);
        if (c.closesAfterQuit)
            s.expect("QUIT").closeControl();
        else
            s.expect("QUIT").reply("221 Bye\r\n");
        pointAt(QStringLiteral("registration"), s.port(), kRegPassword);

        const QString folder = parent.filePath(QString::fromLatin1(c.name));
        DownloadWebDataWindow& w = openAndChoose(folder);
        dialogs().answer(QString::fromLatin1(c.box));
        ASSERT_TRUE(downloadAndWait(w));
        dialogs_->verify();
        EXPECT_EQ(dialogs().messages.last(), QString::fromLatin1(c.box));
        EXPECT_EQ(dialogs().beeps, 1);
        dialogs().beeps = 0;
        EXPECT_TRUE(conversationEndsWith(w, QStringLiteral("Logoff Complete.")));
        EXPECT_TRUE(s.finished()) << s.received().toStdString();
        EXPECT_EQ(s.failure(), QString());
        const QString talk = w.ResponseStatus.text();
        EXPECT_TRUE(talk.contains(QStringLiteral("Session:  QUIT\n"))) << talk.right(300).toStdString();
        EXPECT_TRUE(w.Download.isEnabled());
        w.close();
    }
}

// The window opened on an empty roster and left open: students imported or typed meanwhile (or
// the event's name taken away), Download in that window is refused in words, as the File command
// is greyed, and nothing is asked of the server nor made in the folder. The window stays ready:
// once the roster is empty again, Download downloads.
TEST_F(DownloadTest, DownloadInAWindowLeftOpenIsRefusedAsTheCommandIsGreyed)
{
    startRegistrationServer();
    fillDataArea(QStringLiteral("ABCD"));
    nameEvent(QStringLiteral("ABCD"));
    DownloadWebDataWindow& w = openAndChoose();
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        const char* says;
    } cases[] = {
        {"students typed", [] { Students().StudentList.addRow({QStringLiteral("1001"), QStringLiteral("Ann")}); },
         [] { Students().StudentList.removeRow(0); }, "can only be downloaded while the event has no students"},
        {"the event's name taken away", [] { nameEvent(QStringLiteral("ABCD"), QString()); },
         [] { nameEvent(QStringLiteral("ABCD")); }, "can only be downloaded for an event with a name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        App().menuBar().refreshEnabled();
        ASSERT_FALSE(FileDownloadRemoteRegistrationFiles()->enabled());
        ASSERT_TRUE(w.Download.isEnabled());
        dialogs().answer(QString::fromLatin1(c.says));
        w.Download.push();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(u'|').toStdString();
        EXPECT_TRUE(dialogs().messages.last().endsWith(
            QStringLiteral(" (File > Download Remote Registration Files from Server is greyed for the same reason). "
                           "Nothing was downloaded.")))
            << dialogs().messages.last().toStdString();
        EXPECT_FALSE(isDownloading(w));
        EXPECT_TRUE(w.FTPTransferInfo.isNull());
        EXPECT_TRUE(entriesBelow(chosen()).isEmpty()) << entriesBelow(chosen()).join(u'|').toStdString();
        EXPECT_TRUE(w.Download.isEnabled());
        c.undo();
    }
    dialogs()
        .answer(QStringLiteral("now contains the folder, ") + kDated)
        .answer(QStringLiteral("would you like to now import"), QStringLiteral("No"));
    ASSERT_TRUE(downloadAndWait(w));
    dialogs_->verify();
    EXPECT_EQ(filesIn(chosen() + "/" + kDated), 4);
}

// A file the listing gives as larger than a download may be is said as too large, with its
// listed length and the limit, before any of it is fetched; never as a file cut short. The
// files that came whole before it stay in a folder marked as incomplete.
TEST_F(DownloadTest, AFileListedLargerThanTheLimitIsSaidAsTooLarge)
{
    startRegistrationServer();
    fillDataArea(QStringLiteral("ABCD"));
    ASSERT_TRUE(writeBytes(server->path(QStringLiteral("DataArea/ABCD/0-huge.txt")), QByteArray(50000, 'h')));
    nameEvent(QStringLiteral("ABCD"));
    DownloadWebDataWindow& w = openAndChoose();
    dialogs().answer(QStringLiteral("A file on the server is larger than Tessivar downloads. Error: The file is too "
                                    "large to download: 0-huge.txt, 50000 bytes listed; the most is 20000 bytes."));
    w.Download.push();
    ASSERT_NE(w.FTPTransferInfo, nullptr);
    w.FTPTransferInfo->MaxDownloadBytes = 20000;
    ASSERT_TRUE(WaitUntil(
        [&] { return !isDownloading(w) && w.ChooseDir.isEnabled() && dialogs().pending() == 0; }, 30000));
    dialogs_->verify();
    for (const QString& said : dialogs().messages) EXPECT_FALSE(said.contains(QStringLiteral("cut short"))) << said.toStdString();
    for (const QString& entry : entriesBelow(chosen())) {
        EXPECT_TRUE(entry.startsWith(kDated + QStringLiteral(" (incomplete)"))) << entry.toStdString();
        EXPECT_FALSE(entry.endsWith(QStringLiteral("0-huge.txt"))) << entry.toStdString();
    }
    EXPECT_TRUE(w.Download.isEnabled());
}
