// Pictures of the recent-files and file-dates windows, the automatic-backup switch and the
// set-up's backup sign, each reached as the organiser reaches it.

#include "DataFileFixture.h"

#include "app/App.h"
#include "datafile/AutoSaveWindow.h"
#include "datafile/FileDtsWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "platform/Menu.h"
#include "setup/SetupWindow.h"
#include "support/Screens.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Answers as the script says, taking a picture of the frame when a message comes (the moment
// the message is shown, before it is answered).
class PictureAtMessage : public ScriptedDialogs {
public:
    explicit PictureAtMessage(QString name) : name_(std::move(name)) {}
    int message(const MessageRequest& request) override
    {
        if (!name_.isEmpty()) taken = !SaveScreen(name_).isEmpty();
        name_.clear();
        return ScriptedDialogs::message(request);
    }
    bool taken = false;

private:
    QString name_;
};

class ScreensTest : public DataFileTest {
protected:
    void shoot(const QString& name) { EXPECT_FALSE(SaveScreen(name).isEmpty()) << name.toStdString(); }
    void choose(const char* item) { App().menuBar().choose(*App().menuBar().find(QString::fromLatin1(item))); }
};

} // namespace

TEST_F(ScreensTest, TheFileWindowsAsTheOrganiserOpensThem)
{
    App().AutoSave = false;
    const char* const events[][2] = {{"Region 5 Honor Band", "Files/Region 5 Honors 2026.tvd"},
                                     {"Spring Strings", "Files/Spring Strings.tvd"},
                                     {"All-County Choir", "Other/All-County Choir (copy).tvd"}};
    for (const auto& e : events) {
        ::Setup().Groups.setCell(0, 1, QString::fromLatin1(e[0]));
        ASSERT_EQ(saveTo(path(QString::fromLatin1(e[1]))), SaveOutcome::Saved);
    }
    choose("ViewRecentFiles");
    EXPECT_TRUE(RecentFiles().visible());
    shoot(QStringLiteral("datafile-recent-files"));
    RecentFiles().hide();

    choose("ViewFileDates");
    EXPECT_TRUE(FileDts().visible());
    shoot(QStringLiteral("datafile-file-dates"));
    QTest::mouseClick(&FileDts().CloseMe, Qt::LeftButton);
    EXPECT_FALSE(FileDts().visible());

    App().AutoSave = true;
    choose("FileAutoSave");
    EXPECT_TRUE(AutoSaveWindow().visible());
    shoot(QStringLiteral("datafile-auto-backup"));
    AutoSaveWindow().close();
}

TEST_F(ScreensTest, TheSetupShowsItsSignWhileTheWizardsBackupIsWritten)
{
    choose("SetupData");
    SetupWindow& s = ::Setup();
    s.Groups.setCell(0, 1, QStringLiteral("Region 5 Honor Band"));
    s.Groups.setCell(1, 1, QStringLiteral("Honor Band"));
    // The backup cannot be written (a file stands where the desktop would be): its message
    // comes while the sign is up, and the picture is taken then.
    QDir(desktop()).removeRecursively();
    writeBytes(desktop(), "not a folder");
    auto* pictures = new PictureAtMessage(QStringLiteral("datafile-setup-backup-sign"));
    pictures->answer(QStringLiteral("Could not write the file"));
    std::unique_ptr<DialogProvider> script = SetDialogProvider(std::unique_ptr<DialogProvider>(pictures));
    QTest::mouseClick(&s.Next2, Qt::LeftButton);
    EXPECT_TRUE(pictures->taken);
    EXPECT_EQ(pictures->pending(), 0);
    SetDialogProvider(std::move(script));
    EXPECT_FALSE(s.AutoSaveSign.isVisible());
    QFile::remove(desktop());
}
