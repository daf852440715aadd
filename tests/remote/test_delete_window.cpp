// The listing and deletion of the event's server files, against the real server.

#include "RemoteFixture.h"

#include "app/MenuBar1.h"
#include "remote/DeleteWindowClass.h"
#include "remote/Dld.h"
#include "remote/RemoteStatus.h"
#include "support/Screens.h"
#include "support/headless/ScriptedFtpServer.h"

#include <QAbstractItemModelTester>
#include <QTcpServer>

class DeleteWindowTest : public RemoteTest {
protected:
    // Five files and a folder in the event's data area.
    void fillArea()
    {
        const QString area = server->path(QStringLiteral("DataArea/ABCD"));
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            ASSERT_TRUE(writeBytes(area + "/" + name, QByteArray(name) + " data"));
        ASSERT_TRUE(writeBytes(area + "/sub/inside.txt", "inside"));
    }
    // Opens the window through its File command and lists the server.
    DeleteWindowClass& openAndList()
    {
        App().menuBar().choose(*DeleteServerFiles());
        DeleteWindowClass& w = DeleteWindow();
        tester_ = std::make_unique<QAbstractItemModelTester>(&w.FileListBox);
        dialogs().answer(QStringLiteral("The server's file listing is complete."));
        w.DownloadFiles.push();
        EXPECT_TRUE(WaitUntil([&] { return w.SelectAll.isEnabled(); }, 60000));
        return w;
    }
    QStringList names(const DeleteWindowClass& w) const
    {
        QStringList out;
        for (int r = 0; r < w.FileListBox.rowCount(); ++r) out << w.FileListBox.cell(r, ServerFileCol::Name);
        return out;
    }
    QStringList deletions() const { return server->commandLog().filter(QRegularExpression("^DELE ")); }

    std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(DeleteWindowTest, ListsTheFilesAndSelectAllToggles)
{
    startRegistrationServer();
    fillArea();
    nameEvent(QStringLiteral("ABCD"));
    DeleteWindowClass& w = openAndList();
    dialogs_->verify();
    EXPECT_EQ(names(w), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
    EXPECT_EQ(w.FileListBox.cell(0, ServerFileCol::Size), QStringLiteral("10"));
    EXPECT_FALSE(w.FileListBox.cell(0, ServerFileCol::Date).isEmpty());
    EXPECT_EQ(w.NumberOfFiles.text(), QStringLiteral("5"));
    EXPECT_FALSE(w.DownloadFiles.isEnabled());
    EXPECT_TRUE(w.DeleteSelected.isEnabled());

    w.SelectAll.push();
    EXPECT_EQ(w.SelectAll.caption(), QStringLiteral("Unselect All"));
    EXPECT_EQ(w.FileListBox.selCount(), 5);
    EXPECT_EQ(w.SelectedFiles.text(), QStringLiteral("5"));
    w.FileListBox.setSelected(2, false);
    w.SelectAll.push();
    EXPECT_EQ(w.SelectAll.caption(), QStringLiteral("Select All"));
    EXPECT_EQ(w.FileListBox.selCount(), 0);
    EXPECT_EQ(w.SelectedFiles.text(), QStringLiteral("0"));

    const QString picture = SaveScreen(QStringLiteral("remote-delete"));
    EXPECT_FALSE(picture.isEmpty());
}

// Three selected files go bottom-up, one DELE each; the rows and counts follow, and rows
// selected while the deletion runs are not the ones removed.
TEST_F(DeleteWindowTest, DeletesTheSelectedFilesBottomUp)
{
    startRegistrationServer();
    fillArea();
    nameEvent(QStringLiteral("ABCD"));
    DeleteWindowClass& w = openAndList();
    for (int r : {0, 2, 3}) w.FileListBox.setSelected(r, true);
    EXPECT_EQ(w.SelectedFiles.text(), QStringLiteral("3"));
    dialogs().answer(QStringLiteral("The 3 selected files have been permanently deleted from the server."));
    w.DeleteSelected.push();
    EXPECT_EQ(w.DeleteSelected.caption(), QStringLiteral("Deleting Files. Please stand by."));
    EXPECT_FALSE(w.SelectAll.isEnabled());
    // The organiser changes the selection meanwhile.
    w.FileListBox.setListIndex(4);
    ASSERT_TRUE(WaitUntil([&] { return w.DeleteSelected.isEnabled(); }, 60000));
    dialogs_->verify();

    EXPECT_EQ(deletions(), (QStringList{"DELE d.txt", "DELE c.txt", "DELE a.txt"}));
    const QString area = server->path(QStringLiteral("DataArea/ABCD/"));
    EXPECT_FALSE(QFileInfo::exists(area + "a.txt"));
    EXPECT_FALSE(QFileInfo::exists(area + "d.txt"));
    EXPECT_TRUE(QFileInfo::exists(area + "e.txt"));
    EXPECT_EQ(names(w), (QStringList{"b.txt", "e.txt"}));
    EXPECT_EQ(w.NumberOfFiles.text(), QStringLiteral("2"));
    EXPECT_EQ(w.DeletedFiles.text(), QStringLiteral("3"));
    EXPECT_EQ(w.DeleteSelected.caption(), QStringLiteral("Permanently Delete Selected Files"));
    EXPECT_EQ(w.SelectAll.caption(), QStringLiteral("Select All"));

    // One more: the sentence says it of the one file, the running total grows.
    w.FileListBox.setListIndex(0);
    dialogs().answer(QStringLiteral("The 1 selected file has been permanently deleted from the server."));
    w.DeleteSelected.push();
    ASSERT_TRUE(WaitUntil([&] { return w.DeleteSelected.isEnabled(); }, 60000));
    EXPECT_EQ(names(w), QStringList{"e.txt"});
    EXPECT_EQ(w.DeletedFiles.text(), QStringLiteral("4"));
}

// A refused DELE ends the deletion: the files deleted before it stay deleted and the rest are
// not tried; the failed session alone is logged off. The list and the counts show what was
// deleted, and the window is ready for another try, which deletes what it is given.
TEST_F(DeleteWindowTest, ARefusedDeletionShowsWhatWasDeletedAndAllowsARetry)
{
    FtpServerOptions options;
    options.refuse << QStringLiteral("c.txt");
    startRegistrationServer(options);
    fillArea();
    nameEvent(QStringLiteral("ABCD"));
    DeleteWindowClass& w = openAndList();
    for (int r : {0, 2, 3}) w.FileListBox.setSelected(r, true);
    dialogs().answer(QStringLiteral("550"));
    w.DeleteSelected.push();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return server->commandLog().contains(QStringLiteral("QUIT")) && dialogs().pending() == 0 &&
                   w.DeleteSelected.isEnabled();
        },
        60000));
    Pump(200);
    dialogs_->verify();
    EXPECT_EQ(dialogs().beeps, 1);
    EXPECT_EQ(deletions(), (QStringList{"DELE d.txt", "DELE c.txt"}));
    const QString area = server->path(QStringLiteral("DataArea/ABCD/"));
    EXPECT_FALSE(QFileInfo::exists(area + "d.txt"));
    EXPECT_TRUE(QFileInfo::exists(area + "c.txt"));
    EXPECT_TRUE(QFileInfo::exists(area + "a.txt"));
    EXPECT_EQ(names(w), (QStringList{"a.txt", "b.txt", "c.txt", "e.txt"}));
    EXPECT_EQ(w.NumberOfFiles.text(), QStringLiteral("4"));
    EXPECT_EQ(w.DeletedFiles.text(), QStringLiteral("1"));
    // The rows not deleted keep their selection, and the count says so.
    EXPECT_TRUE(w.FileListBox.selected(0) && w.FileListBox.selected(2));
    EXPECT_EQ(w.SelectedFiles.text(), QStringLiteral("2"));
    EXPECT_TRUE(w.DeleteSelected.isEnabled());
    EXPECT_EQ(w.DeleteSelected.caption(), QStringLiteral("Permanently Delete Selected Files"));
    EXPECT_TRUE(w.SelectAll.isEnabled());
    EXPECT_EQ(w.SelectAll.caption(), QStringLiteral("Select All"));

    // The retry: the refused file left out, the other one goes.
    for (int r = 0; r < w.FileListBox.rowCount(); ++r) w.FileListBox.setSelected(r, r == 0);
    dialogs().answer(QStringLiteral("The 1 selected file has been permanently deleted from the server."));
    w.DeleteSelected.push();
    ASSERT_TRUE(WaitUntil([&] { return w.DeleteSelected.isEnabled() && dialogs().pending() == 0; }, 60000));
    dialogs_->verify();
    EXPECT_FALSE(QFileInfo::exists(area + "a.txt"));
    EXPECT_EQ(names(w), (QStringList{"b.txt", "c.txt", "e.txt"}));
    EXPECT_EQ(w.DeletedFiles.text(), QStringLiteral("2"));
    EXPECT_EQ(w.NumberOfFiles.text(), QStringLiteral("3"));
}

TEST_F(DeleteWindowTest, MissingOrBadServerDirectoriesAndAnEmptySelectionAreTold)
{
    const QString head = QStringLiteral(
        "The server file name is missing from the Companion File Setup window.\n\nGo to Setup/Categories/Create "
        "Companion File for Remote Registration to enter the name.\n");
    nameEvent(QString());
    App().menuBar().choose(*DeleteServerFiles());
    DeleteWindowClass& w = DeleteWindow();
    dialogs().answer(head + QStringLiteral("Or perhaps you forgot to open your Tessivar file."));
    w.DownloadFiles.push();
    EXPECT_TRUE(w.DownloadFiles.isEnabled());
    dialogs().answer(head + QStringLiteral("\nOr perhaps you forgot to open your Tessivar file."));
    w.DeleteSelected_Action();
    dialogs_->verify();
    EXPECT_EQ(dialogs().messages[0], head + QStringLiteral("Or perhaps you forgot to open your Tessivar file."));
    EXPECT_EQ(dialogs().messages[1], head + QStringLiteral("\nOr perhaps you forgot to open your Tessivar file."));

    nameEvent(QStringLiteral("../ABCD"));
    dialogs().answer(QStringLiteral("Please correct the Server Directory."));
    w.DownloadFiles.push();
    EXPECT_TRUE(w.DownloadFiles.isEnabled());

    nameEvent(QStringLiteral("ABCD"));
    dialogs().answer(QStringLiteral("No files have been selected."));
    w.DeleteSelected_Action();
    dialogs_->verify();
}

// The fill, from listings of both forms: files only, the last line also without a line end;
// a listing of folders alone lists nothing but still completes.
TEST_F(DeleteWindowTest, TheFillTakesFilesOnlyAndTheLastLineWithoutALineEnd)
{
    DeleteWindowClass& w = DeleteWindow();
    const struct {
        const char* name;
        const char* listing;
        QStringList files;
    } cases[] = {
        {"unix",
         "total 12\r\n"
         "drwxr-xr-x   2 owner group 4096 Mar 14 10:00 sub\r\n"
         "-rw-r--r--   1 owner group  120 Mar 14 10:00 one.txt\n"
         "-rw-r--r--   1 owner group  120 Mar 14  2024 two words.txt\r"
         "-rw-r--r--   1 owner group  7 Mar 14 10:00 last.txt",
         {"one.txt", "two words.txt", "last.txt"}},
        {"windows", "03-14-25  10:00AM       <DIR>          sub\r\n03-14-25  10:01AM                  120 a.txt",
         {"a.txt"}},
        {"folders only", "drwxr-xr-x   2 owner group 4096 Mar 14 10:00 sub\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.FileListBox.deleteAllRows();
        dialogs().answer(QStringLiteral("The server's file listing is complete."));
        w.FillFileList(QString::fromLatin1(c.listing));
        ASSERT_TRUE(WaitUntil([&] { return dialogs().pending() == 0; }, 60000));
        QStringList got;
        for (int r = 0; r < w.FileListBox.rowCount(); ++r) got << w.FileListBox.cell(r, ServerFileCol::Name);
        EXPECT_EQ(got, c.files);
        EXPECT_EQ(w.NumberOfFiles.text(), QString::number(c.files.size()));
        EXPECT_TRUE(w.SelectAll.isEnabled());
    }
    // A second listing adds its rows after the first one's.
    for (const char* name : {"more.txt", "again.txt"}) {
        dialogs().answer(QStringLiteral("The server's file listing is complete."));
        w.FillFileList(QStringLiteral("-rw-r--r--   1 owner group  7 Mar 14 10:00 ") + name + "\r\n");
        ASSERT_TRUE(WaitUntil([&] { return dialogs().pending() == 0; }, 60000));
    }
    EXPECT_EQ(w.FileListBox.cell(0, ServerFileCol::Name), QStringLiteral("more.txt"));
    EXPECT_EQ(w.FileListBox.cell(1, ServerFileCol::Name), QStringLiteral("again.txt"));
    EXPECT_EQ(w.NumberOfFiles.text(), QStringLiteral("2"));
    dialogs_->verify();
}

// A listing that fails (a folder the server will not list, a server that turns the session
// away, a server that cannot be reached) is said, and the button is ready again for another try
// in the same window.
TEST_F(DeleteWindowTest, AFailedListingIsSaidAndTheButtonIsReadyAgain)
{
    const QString refusedList = QStringLiteral("The server refused to list the folder /DataArea/ABCD.");
    const struct {
        const char* name;
        std::function<void(ScriptedFtpServer&)> script;  // empty: the real server, without the folder
        bool unreachable;
        QString box;
        bool listingRefused;
    } cases[] = {
        {"a folder the server does not have", nullptr, false, refusedList, true},
        {"a listing refused",
         [](ScriptedFtpServer& s) {
             s.greet("220 Hi\r\n").expect("USER olwentap").reply("331 Pass\r\n").expect("PASS").reply("230 In\r\n");
             s.expect("CWD /DataArea/ABCD").reply("250 Ok\r\n");
             s.expect("TYPE A").reply("200 Type\r\n").expect("PASV").reply(s.pasvReply());
             s.expect("PWD").reply("257 \"/DataArea/ABCD\" is the current directory.\r\n").expect("LIST")
                 .reply("550 Permission denied.\r\n");
         },
         false, refusedList, true},
        {"a server that turns the session away",
         [](ScriptedFtpServer& s) { s.greet("421 Too many users, try later.\r\n").closeControl(); }, false,
         QStringLiteral("Error: 421 Too many users"), false},
        {"a server that cannot be reached", nullptr, true, QStringLiteral("Internet Connection not available."),
         false},
    };
    nameEvent(QStringLiteral("ABCD"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedFtpServer> scripted;
        if (c.script) {
            scripted = std::make_unique<ScriptedFtpServer>();
            c.script(*scripted);
            pointAt(QStringLiteral("registration"), scripted->port(), kRegPassword);
        } else if (c.unreachable) {
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
            const int port = closed.serverPort();
            closed.close();
            pointAt(QStringLiteral("registration"), port, kRegPassword);
        } else {
            startRegistrationServer();
        }
        App().menuBar().choose(*DeleteServerFiles());
        DeleteWindowClass& w = DeleteWindow();
        const qsizetype said = dialogs().messages.size();
        dialogs().answer(c.box);
        w.DownloadFiles.push();
        EXPECT_FALSE(w.DownloadFiles.isEnabled());
        ASSERT_TRUE(WaitUntil(
            [&] { return dialogs().messages.size() > said && dialogs().pending() == 0 && w.DownloadFiles.isEnabled(); },
            60000));
        Pump(200);
        dialogs_->verify();
        const QString box = dialogs().messages.value(said);
        EXPECT_EQ(box.contains(QStringLiteral("The server refused the request.")), !c.listingRefused && !c.unreachable)
            << box.toStdString();
        EXPECT_TRUE(w.DownloadFiles.isEnabled());
        EXPECT_FALSE(w.SelectAll.isEnabled());
        EXPECT_FALSE(w.DeleteSelected.isEnabled());
        EXPECT_EQ(w.NumberOfFiles.text(), QStringLiteral("0"));

        if (!c.script && !c.unreachable) {
            // The folder made on the server: the same window lists it at the next click.
            fillArea();
            dialogs().answer(QStringLiteral("The server's file listing is complete."));
            w.DownloadFiles.push();
            ASSERT_TRUE(WaitUntil([&] { return w.SelectAll.isEnabled(); }, 60000));
            EXPECT_EQ(w.NumberOfFiles.text(), QStringLiteral("5"));
            dialogs_->verify();
        }
        w.close();
        server.reset();
    }
}

// A window closed while its listing runs is not brought back by the listing's end.
TEST_F(DeleteWindowTest, AListingForAClosedWindowIsDropped)
{
    startRegistrationServer();
    fillArea();
    nameEvent(QStringLiteral("ABCD"));
    App().menuBar().choose(*DeleteServerFiles());
    DeleteWindow().DownloadFiles.push();
    DeleteWindow().close();
    ASSERT_TRUE(WaitUntil([&] { return server->commandLog().contains(QStringLiteral("QUIT")); }, 60000));
    Pump(300);
    EXPECT_EQ(existingWindow<DeleteWindowClass>(), nullptr);
    EXPECT_TRUE(dialogs().messages.isEmpty());
}

// Server text in a box: each line of it shown as every message shows a server's text (control
// characters escaped), the lines joined by a blank, and a long text capped.
TEST(RemoteBoxText, LinesAreJoinedControlCharactersEscapedAndLongTextsCapped)
{
    EXPECT_EQ(dld::BoxText(QStringLiteral("Error: 550 No such file\r\n150 rest\r\n")),
              QStringLiteral("Error: 550 No such file 150 rest"));
    EXPECT_EQ(dld::BoxText(QStringLiteral("a\x1b[2Jb\x07")), QStringLiteral("a\\x1B[2Jb\\x07"));
    const QString capped = dld::BoxText(QString(5000, QLatin1Char('x')));
    EXPECT_EQ(capped.size(), 403);
    EXPECT_TRUE(capped.endsWith(QStringLiteral("...")));
}

// A failure's box says what happened in words, then the engine's text with its code. Each is
// told by its code alone: only the control connection's own socket error says the connection is
// gone (no log-off can follow), and only its code 103 that the server could not be reached; the
// same digits in a server's reply, a file name or a data connection's error say neither.
TEST(RemoteBoxText, FailuresAreSaidInWordsWithTheirCode)
{
    const struct {
        const char* message;
        const char* shown;
        bool gone;
    } cases[] = {
        {"Error: 102", "The connection to the server was lost. Error: 102", true},
        {"Error: 103", "Internet Connection not available.", true},
        {"Error: 104", "The server did not answer in time. Error: 104", true},
        // A data connection's port could not be listened on; the control connection is alive.
        {"Error: 105", "This computer could not open a connection. Error: 105", false},
        {"Error: 106", "The network failed. Error: 106", true},
        {"Error: 107", "The connection to the server failed. Error: 107", true},
        {"Error while receiving the file: 106", "The network failed. Error while receiving the file: 106", false},
        {"Error while receiving the directory list: 103",
         "The connection to the server failed. Error while receiving the directory list: 103", false},
        {"Error: The connection timed out. Ending session.",
         "The server did not answer in time. Error: The connection timed out. Ending session.", false},
        {"Error: 530 Authentication failed.\r", "The server refused the request. Error: 530 Authentication failed.",
         false},
        {"Error: 426 Aborted\r\x1b[2J", "The server refused the request. Error: 426 Aborted \\x1B[2J", false},
        {"Error: 421\r", "The server refused the request. Error: 421", false},
        {"Error: 421", "The server refused the request. Error: 421", false},
        {"Error: 550 Band1032.txt: No such file.\r",
         "The server refused the request. Error: 550 Band1032.txt: No such file.", false},
        {"Error: 550 Refused from 10.0.0.103\r", "The server refused the request. Error: 550 Refused from 10.0.0.103",
         false},
        {"Error: 103\r", "Error: 103", false},
        {"Error writing local file: Band1032.txt", "Error writing local file: Band1032.txt", false},
        {"Connection Lost.", "Connection Lost.", false},
        {"Error writing local file: a\rb", "Error writing local file: a b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(dld::ShownFailure(QString::fromLatin1(c.message)), QString::fromLatin1(c.shown));
        EXPECT_EQ(dld::ConnectionGone(QString::fromLatin1(c.message)), c.gone);
        EXPECT_EQ(dld::Unreachable(QString::fromLatin1(c.message)), QByteArray(c.message) == "Error: 103");
    }
    // The update check says the same, with its own ending.
    EXPECT_EQ(UpdateFailureText(QStringLiteral("Error: 550 Band1032.txt\r")),
              QStringLiteral("The server refused the request. Error: 550 Band1032.txt  Download of Version Unsuccessful."));
    EXPECT_EQ(UpdateFailureText(QStringLiteral("Error: 103")),
              QStringLiteral("Internet Connection not available.  Download of Version Unsuccessful."));
}
