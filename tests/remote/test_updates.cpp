// The update check and the self-update, driven through their window against the real update
// server; the start-up clean-up of a leftover download helper.

#include "RemoteFixture.h"

#include "app/MenuBar1.h"
#include "remote/CheckForUpdatesWindow.h"
#include "remote/Dld.h"
#include "support/Screens.h"

namespace {

const QDateTime kStamp(QDate(2025, 3, 14), QTime(9, 5, 3));

QString updateFile(const QString& name)
{
    return dld::UpdateFolder() + QLatin1Char('/') + name;
}

} // namespace

class UpdateTest : public RemoteTest {
protected:
    void SetUp() override
    {
        RemoteTest::SetUp();
        Pump(20);  // the start's own clean-up of the update folder has run
        SetTestClock(kStamp);
        QDir(dld::UpdateFolder()).removeRecursively();
    }
    void publish(const QByteArray& versionFile)
    {
        ASSERT_TRUE(writeBytes(server->path(CheckForUpdatesWindow::kVersionFile), versionFile));
    }
    // Runs a check in a shown or hidden window and waits (bounded) for its end: the window
    // closed, or the flag down and every expected box shown.
    QPointer<CheckForUpdatesWindow> check(bool shown)
    {
        QPointer<CheckForUpdatesWindow> w = &CheckForUpdates();
        if (shown) w->show();
        w->Check.push();
        EXPECT_TRUE(WaitUntil([&] { return !OpenCheckForUpdates() || (!w->WaitCkUp.value() && dialogs().pending() == 0); },
                              60000));
        Pump(50);
        return OpenCheckForUpdates() ? w : nullptr;
    }
};

TEST_F(UpdateTest, TheVerdictComparesTheFirstLineAsText)
{
    startUpdateServer();
    const QByteArray running = TessivarApp::GetVersionNumber().toLatin1();
    ASSERT_EQ(running, "007.001.00000.00001");
    const struct {
        const char* name;
        QByteArray file;
        bool newer;
    } cases[] = {
        {"equal", running + "\n", false},
        {"equal, no line end", running, false},
        {"equal, CRLF", running + "\r\n999\r\n", false},
        {"equal, CR", running + "\r999", false},
        {"newer", "008.000.00000.00000\n", true},
        {"newer, CRLF", "007.001.00000.00002\r\n", true},
        {"older", "007.000.00099.00099\n", false},
        {"another form sorts as text", "7.10\n", true},
        {"empty", "", false},
    };
    for (bool shown : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shown ? ", shown" : ", hidden"));
            publish(c.file);
            QPointer<CheckForUpdatesWindow> w = check(shown);
            if (!c.newer && !shown) {
                EXPECT_TRUE(w.isNull());  // a hidden window closes on the latest-version verdict
                continue;
            }
            ASSERT_FALSE(w.isNull());
            EXPECT_TRUE(w->visible());
            EXPECT_EQ(w->AutoUpdate.isEnabled(), c.newer);
            EXPECT_FALSE(w->Check.isEnabled());
            if (c.newer)
                EXPECT_TRUE(w->Info.text().startsWith(QStringLiteral("A new version of Tessivar is available.")));
            else
                EXPECT_EQ(w->Info.text(), QStringLiteral("You have the latest version of Tessivar."));
            EXPECT_TRUE(QFileInfo::exists(updateFile(CheckForUpdatesWindow::kVersionFile)));
            w->CloseIt.push();
            EXPECT_FALSE(QFileInfo::exists(updateFile(CheckForUpdatesWindow::kVersionFile)));
        }
    }
    EXPECT_TRUE(dialogs().messages.isEmpty());
}

TEST_F(UpdateTest, AFailedDownloadGivesNoVerdict)
{
    startUpdateServer();  // no version file published
    dialogs().answer(QStringLiteral("  Download of Version Unsuccessful."));
    QPointer<CheckForUpdatesWindow> w = check(true);
    dialogs_->verify();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(dialogs().messages.last().startsWith(QStringLiteral("The server refused the request. Error: 550 ")))
        << dialogs().messages.last().toStdString();
    EXPECT_FALSE(w->AutoUpdate.isEnabled());
    EXPECT_FALSE(w->Info.text().contains(QStringLiteral("latest")));
    w->close();

    // Hidden: the window closes without a word.
    const int shownBefore = dialogs().messages.size();
    EXPECT_TRUE(check(false).isNull());
    EXPECT_EQ(dialogs().messages.size(), shownBefore);

    // An unreachable server.
    server->kill();
    dialogs().answer(QStringLiteral("Internet Connection not available.  Download of Version Unsuccessful."));
    w = check(true);
    dialogs_->verify();
}

// The program's launcher refuses to run anything fetched: Auto Update says so, fetches and
// clears away nothing, and the manual way stays open.
TEST_F(UpdateTest, AutoUpdateWithoutALauncherFetchesNothing)
{
    startUpdateServer();
    publish("999.000.00000.00000\n");
    ASSERT_TRUE(writeBytes(server->path(QStringLiteral("Merravine.zip")), "zip"));
    ASSERT_TRUE(writeBytes(updateFile(QStringLiteral("Merravine.app/Contents/helper")), "old"));
    QPointer<CheckForUpdatesWindow> w = check(true);
    ASSERT_TRUE(w && w->AutoUpdate.isEnabled());
    w->AutoUpdate.push();
    Pump(300);
    EXPECT_EQ(w->Info.text(), QStringLiteral("Automatic update is not available; use Manual Download."));
    EXPECT_TRUE(w->ManualDownload.isEnabled());
    EXPECT_FALSE(App().LaunchDownloadHelper);
    EXPECT_TRUE(QFileInfo::exists(updateFile(QStringLiteral("Merravine.app/Contents/helper"))));
    EXPECT_TRUE(server->commandLog().filter(QStringLiteral("Merravine")).isEmpty());

    w->ManualDownload.push();
    EXPECT_EQ(dialogs().urls, QStringList{QString::fromLatin1(TessivarApp::kWebAddress)});
    EXPECT_TRUE(w->Info.text().startsWith(QStringLiteral("Opening your web browser and going to ")));
    const QString picture = SaveScreen(QStringLiteral("remote-update"));
    EXPECT_FALSE(picture.isEmpty());
}

// With a launcher that allows it, the whole self-update: the old helper trashed, the archive
// fetched and opened, the quit prepared; a refused quit keeps the program running, the next
// one launches the helper and quits.
TEST_F(UpdateTest, AutoUpdateFetchesOpensAndLaunchesAtQuit)
{
    auto launcher = std::make_unique<RecordingLauncher>();
    RecordingLauncher* fake = launcher.get();
    SetLauncher(std::move(launcher));
    startUpdateServer();
    publish("999.000.00000.00000\n");
    ASSERT_TRUE(writeBytes(server->path(QStringLiteral("Merravine.zip")), QByteArray(3000, 'z')));
    ASSERT_TRUE(writeBytes(updateFile(QStringLiteral("Merravine.app/Contents/helper")), "old"));
    QPointer<CheckForUpdatesWindow> w = check(true);
    ASSERT_TRUE(w && w->AutoUpdate.isEnabled());

    w->AutoUpdate.push();
    EXPECT_FALSE(w->AutoUpdate.isEnabled());
    EXPECT_FALSE(w->ManualDownload.isEnabled());
    EXPECT_TRUE(QFileInfo(TrashFolder() + QStringLiteral("/DH20250314090503Merravine.app")).isDir());
    ASSERT_TRUE(WaitUntil([&] { return App().LaunchDownloadHelper; }, 60000));
    EXPECT_EQ(fake->calls, (QStringList{"may", "open Merravine.zip"}));
    EXPECT_EQ(ReadFileBytes(updateFile(QStringLiteral("Merravine.zip"))).value_or(QByteArray()), QByteArray(3000, 'z'));
    EXPECT_EQ(w->Info.text(), QStringLiteral("Helper program successfully retrieved.\n\nTessivar will close in a few "
                                             "seconds. Then the update will begin.\n\nPLEASE WAIT."));
    EXPECT_FALSE(w->CloseIt.isEnabled());
    EXPECT_TRUE(w->QuitTimer.running());
    EXPECT_EQ(w->QuitTimer.period(), 5000);

    // The timer's quit, refused at the save question: the program runs on.
    dialogs().answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("Cancel"));
    w->QuitTimer_Action();
    EXPECT_FALSE(App().hasQuit());
    EXPECT_TRUE(App().LaunchDownloadHelper);

    // The next quit that goes on launches the helper, then quits.
    dialogs().answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("No"));
    App().requestQuit();
    EXPECT_FALSE(App().hasQuit());
    ASSERT_TRUE(WaitUntil([&] { return App().hasQuit(); }, 60000));
    EXPECT_EQ(fake->calls.last(), QStringLiteral("launch Merravine.app"));
    dialogs_->verify();
}

TEST_F(UpdateTest, TheCheckCommandStaysDisabled)
{
    App().menuBar().refreshEnabled();
    EXPECT_FALSE(FileCheckForCurrentVersion()->enabled());
    nameEvent(QStringLiteral("ABCD"));
    App().menuBar().refreshEnabled();
    EXPECT_FALSE(FileCheckForCurrentVersion()->enabled());
    EXPECT_EQ(OpenCheckForUpdates(), nullptr);
}

// A helper left in the update folder is trashed at start as "DH" + 14 digits + its name;
// without one nothing changes.
TEST_F(UpdateTest, ALeftoverHelperIsTrashedAtStart)
{
    const QString helper = updateFile(QStringLiteral("Merravine.app"));
    dld::DeleteFileMethod(helper);
    Pump(50);
    ASSERT_TRUE(writeBytes(helper + QStringLiteral("/Contents/helper"), "old"));
    const QString trashed = TrashFolder() + QStringLiteral("/DH20250314090503Merravine.app");
    QDir(trashed).removeRecursively();
    EXPECT_EQ(dld::DateNumbers(), QStringLiteral("20250314090503"));

    // The start itself hands the helper to the clean-up.
    ResetApp();
    ASSERT_TRUE(App().startUp());
    ASSERT_TRUE(WaitUntil([&] { return !QFileInfo::exists(helper); }, 60000));
    EXPECT_EQ(ReadFileBytes(trashed + QStringLiteral("/Contents/helper")).value_or(QByteArray()), "old");
}
