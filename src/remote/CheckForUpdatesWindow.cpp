/*
 * Runs two downloads, the version file and the helper archive, each split between a method that
 * starts it and the methods called when it ends. CheckAction, reached from the button or the
 * timer, starts the first; VersionArrived then compares and NeedNewVersion shows the verdict,
 * while VersionFailed ends the check without one. AutoUpdate_Action starts the second, and
 * HelperArrived prepares the quit. Whether the window is visible decides how a check ends: a shown
 * window reports, a hidden one closes quietly unless there is a new version.
 */
#include "remote/CheckForUpdatesWindow.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "remote/Dld.h"
#include "remote/RemoteStatus.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Words for the user, not a host name: the connection's address comes from UpdateServer() in
// dld::DownloadStuff.
const QString CheckForUpdatesWindow::kUpdateServerName = QStringLiteral("the Tessivar update server");
// Names the file both on the server and in the local update folder, so the two have to stay the
// same.
const QString CheckForUpdatesWindow::kVersionFile = QStringLiteral("TessivarVersion.txt");

namespace {

// Asking for the path also creates the update folder when it is missing, because dld::UpdateFolder
// does so on each call.
QString versionFilePath()
{
    return dld::UpdateFolder() + QLatin1Char('/') + CheckForUpdatesWindow::kVersionFile;
}

// A missing file is a normal case here, which lets several handlers call this without checking
// first.
void removeVersionFile()
{
    const QString path = versionFilePath();
    if (QFileInfo::exists(path)) QFile::remove(path);
}

QString newVersionText()
{
    const QStringList lines{
        QStringLiteral("A new version of Tessivar is available. To update click..."),
        QString(),
        QStringLiteral("1. Auto Update (recommended) or..."),
        QString(),
        QStringLiteral("2. Manual Download."),
        QString(),
        QString(),
        QStringLiteral("Mac PowerPC (older, non-Intel Macs) users should..."),
        QString(),
        QStringLiteral("1. Rename TessivarOSxPowerPC on your computer."),
        QStringLiteral("2. Click Manual Download."),
        QStringLiteral("3. Download TessivarOSxPowerPC."),
        QStringLiteral("4. Confirm your new Tessivar is working correctly."),
        QStringLiteral("5. Delete the old Tessivar."),
        QString(),
        QString(),
        QStringLiteral("Some firewalls will prevent Auto Update to function properly. If you find Auto Update "
                       "doesn't work, try turning your firewall off temporarily."),
    };
    return lines.join(kEol);
}

} // namespace

CheckForUpdatesWindow::CheckForUpdatesWindow()
    : Window(QStringLiteral("CheckForUpdates"), QStringLiteral("Check For Updates"), 590, 464),
      CloseIt(this, QStringLiteral("CloseIt"), 26, 424, 80, 20, QStringLiteral("Close")),
      Check(this, QStringLiteral("Check"), 379, 424, 191, 20, QStringLiteral("Check for Update")),
      Info(this, QStringLiteral("Info"), 20, 14, 550, 313,
           QStringLiteral("Click the Check for Update button to see if there's an update for Tessivar."), true),
      AutoUpdate(this, QStringLiteral("AutoUpdate"), 379, 385, 191, 20, QStringLiteral("Auto Update")),
      QuitTimer(this, QStringLiteral("QuitTimer"), 5000),
      ManualDownload(this, QStringLiteral("ManualDownload"), 379, 349, 191, 20, QStringLiteral("Manual Download")),
      BackgroundCheck(this, QStringLiteral("BackgroundCheck"), 10000),
      WaitCkUp(this, QStringLiteral("WaitCkUp"), 470, 323, 100, 20, QStringLiteral("WaitCkUp"))
{
    setFrameOffers(false, false);
    Info.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Auto Update stays off until NeedNewVersion has found a newer version.
    AutoUpdate.setEnabled(false);
    WaitCkUp.setVisible(false);
    CloseIt.Action = [this] { CloseIt_Action(); };
    Check.Action = [this] { Check_Action(); };
    AutoUpdate.Action = [this] { AutoUpdate_Action(); };
    ManualDownload.Action = [this] { ManualDownload_Action(); };
    QuitTimer.Action = [this] { QuitTimer_Action(); };
    BackgroundCheck.Action = [this] { BackgroundCheck_Action(); };
}

void CheckForUpdatesWindow::Event_Open()
{
    App().CheckForUpdatesActive = true;
}

void CheckForUpdatesWindow::Event_Close()
{
    App().CheckForUpdatesActive = false;
    removeVersionFile();
}

void CheckForUpdatesWindow::CloseIt_Action()
{
    // If closing the window removes the file again in Event_Close, that second call simply finds
    // nothing.
    removeVersionFile();
    close();
}

void CheckForUpdatesWindow::Check_Action()
{
    CheckAction();
}

void CheckForUpdatesWindow::BackgroundCheck_Action()
{
    CheckAction();
}

void CheckForUpdatesWindow::CheckAction()
{
    // Disabled before anything else, so that a second click cannot start another download beside
    // this one.
    Check.setEnabled(false);
    // The check stands for the program that runs: the running executable must be there.
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty() || !QFileInfo::exists(program)) {
        // A hidden window has nobody waiting for an answer, so it closes instead of putting up a
        // box.
        if (visible())
            MsgBox(QStringLiteral("Cannot update. Unable to find: ") + QFileInfo(program).fileName());
        else
            close();
        return;
    }
    Info.setText(QStringLiteral("Checking ") + kUpdateServerName + QStringLiteral(" for a new version."));
    // Switched on before the download starts, since VersionArrived and VersionFailed are what
    // switch it off.
    WaitCkUp.setValue(true);
    DownloadCurrentVersionNumber();
}

void CheckForUpdatesWindow::DownloadCurrentVersionNumber()
{
    // A version file left by an earlier check must not stand in for the one fetched now.
    removeVersionFile();
    // The call only starts the transfer. The tag "Version" goes to the session's status object,
    // and the result comes back later through VersionArrived or VersionFailed.
    dld::DownloadStuff(kVersionFile, QStringLiteral("Version"), *this);
}

QString CheckForUpdatesWindow::FirstLine(const QString& text)
{
    // Searching for either character covers all three line ends: "4.2\r\n4.1" gives "4.2". A text
    // without a line end is returned whole, and one that begins with a line end gives an empty
    // string.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

bool CheckForUpdatesWindow::CompareVersions()
{
    // The line stays empty when the file cannot be read. An empty text never sorts after the
    // running version, so a failed read counts as no update. Case is ignored, so "5.1b" and "5.1B"
    // are equal and give false too.
    QString line;
    if (const auto text = ReadTextFile(versionFilePath())) line = FirstLine(*text);
    return line.compare(TessivarApp::GetVersionNumber(), Qt::CaseInsensitive) > 0;
}

void CheckForUpdatesWindow::NeedNewVersion(bool newer)
{
    if (newer) {
        Check.setEnabled(false);
        AutoUpdate.setEnabled(true);
        // A check made by a hidden window becomes visible here, and only when there is something
        // to offer.
        show();
        Info.setText(newVersionText());
        return;
    }
    Info.setText(QStringLiteral("You have the latest version of Tessivar."));
    // The hidden window has done its work; a visible one stays open with the message.
    if (!visible()) close();
}

void CheckForUpdatesWindow::VersionArrived()
{
    WaitCkUp.setValue(false);
    // The session has ended with the file written and closed: one look is enough.
    NeedNewVersion(CompareVersions());
}

void CheckForUpdatesWindow::VersionFailed(const QString& message)
{
    WaitCkUp.setValue(false);
    if (!visible()) {
        // The close is put off until the status callback that led here has returned, so the window
        // is not closed underneath it. The guard covers a window destroyed in the meantime.
        QPointer<CheckForUpdatesWindow> guard(this);
        dld::Later(this, [guard] { if (guard) guard->close(); });
        return;
    }
    const QString text = UpdateFailureText(message);
    // The lambda holds its own copy of the text. Because the window is passed as the guard, no box
    // appears if the window is gone by then.
    dld::Later(this, [text] { MsgBox(text); });
}

void CheckForUpdatesWindow::ManualDownload_Action()
{
    Info.setText(QStringLiteral("Opening your web browser and going to ") + QString::fromLatin1(TessivarApp::kWebSite) +
                 QStringLiteral(". You'll find the Download Area button at the bottom of the left column."));
    TessivarApp::OpenWebSite();
}

// Sets the file name that the later steps read. A kind other than "zip" or "app", compared without
// regard to case, leaves the previous name in place.
void CheckForUpdatesWindow::OSFileName(const QString& kind)
{
    if (CiEquals(kind, QStringLiteral("zip")))
        HelperFileName = QStringLiteral("Merravine.zip");
    else if (CiEquals(kind, QStringLiteral("app")))
        HelperFileName = QStringLiteral("Merravine.app");
}

void CheckForUpdatesWindow::AutoUpdate_Action()
{
    // A fetched program cannot be checked for authenticity: unless the platform may run it,
    // nothing is fetched, nothing is cleared away, and the manual way stays open.
    if (!Launchers().mayRunFetchedFiles()) {
        AutoUpdate.setEnabled(false);
        Info.setText(QStringLiteral("Automatic update is not available; use Manual Download."));
        return;
    }
    AutoUpdate.setEnabled(false);
    // Keeps the browser route from being started during the automatic one; HelperArrived gives it
    // back when the archive cannot be opened.
    ManualDownload.setEnabled(false);
    // The name is "app" just long enough to find a helper unpacked earlier and move it to the
    // trash. It has to be "zip" again before the download, because HelperArrived tests it to
    // decide whether there is an archive to open.
    OSFileName(QStringLiteral("app"));
    const QString old = dld::UpdateFolder() + QLatin1Char('/') + HelperFileName;
    if (QFileInfo::exists(old)) dld::TrashRename(old);
    OSFileName(QStringLiteral("zip"));
    dld::DownloadStuff(QStringLiteral("Merravine.zip"), QStringLiteral("Helper"), *this);
}

void CheckForUpdatesWindow::HelperArrived()
{
    if (CiEquals(HelperFileName, QStringLiteral("Merravine.zip"))) {
        Info.setText(QStringLiteral("Unzipping Merravine.zip"));
        // When opening fails, the method returns before the launch flag and the timer are set, so
        // the program goes on running.
        if (!Launchers().openArchive(dld::UpdateFolder() + QStringLiteral("/Merravine.zip"))) {
            Info.setText(QStringLiteral("Automatic update is not available; use Manual Download."));
            ManualDownload.setEnabled(true);
            return;
        }
    }
    Info.setText(QStringLiteral("Helper program successfully retrieved.") + kEol + kEol +
                 QStringLiteral("Tessivar will close in a few seconds. Then the update will begin.") + kEol + kEol +
                 QStringLiteral("PLEASE WAIT."));
    CloseIt.setEnabled(false);
    // Set before the timer starts, so the flag is in place by the time the quit is requested.
    App().LaunchDownloadHelper = true;
    // The timer was built with 5000, the few seconds that the text above promises.
    QuitTimer.setMode(Timer::Mode::Single);
}

void CheckForUpdatesWindow::HelperFailed(const QString& message)
{
    const QString text = UpdateFailureText(message);
    // No guard is given, unlike in VersionFailed, so the message appears even when the window has
    // gone. The lambda must therefore not touch the window.
    dld::Later(nullptr, [text] { MsgBox(text); });
}

void CheckForUpdatesWindow::QuitTimer_Action()
{
    App().requestQuit();
}

CheckForUpdatesWindow& CheckForUpdates() { return windowInstance<CheckForUpdatesWindow>(); }

CheckForUpdatesWindow* OpenCheckForUpdates() { return existingWindow<CheckForUpdatesWindow>(); }
