#pragma once
// The update check and the self-update. The check fetches the published version file from
// the update server into the update folder (dld::UpdateFolder) and compares its first line,
// as text, with the running version. Auto Update fetches the download helper's archive, has
// it opened, and hands the end of the next quit to the helper's launch (HelperLaunch.h).
//
// Nothing fetched is ever opened or run unless the platform's launcher allows it, which the
// program's launcher never does: Auto Update then says so and fetches nothing. The menu
// command that shows this window stays disabled, and nothing starts BackgroundCheck.

#include "platform/Controls.h"
#include "platform/Window.h"

class CheckForUpdatesWindow : public Window {
    Q_OBJECT
public:
    CheckForUpdatesWindow();

    // --- Controls, in creation order -------------------------------------------------------
    PushButton CloseIt;
    PushButton Check;
    StaticText Info;
    PushButton AutoUpdate;
    Timer QuitTimer;
    PushButton ManualDownload;
    Timer BackgroundCheck;
    CheckBox WaitCkUp;  // hidden flag: on while the version file is on its way

    // The download helper's file name in use: "Merravine.app" or "Merravine.zip".
    QString HelperFileName;

    static const QString kUpdateServerName;
    static const QString kVersionFile;

    // --- Handlers ------------------------------------------------------------------------------
    void CloseIt_Action();
    void Check_Action();
    void AutoUpdate_Action();
    void QuitTimer_Action();
    void ManualDownload_Action();
    void BackgroundCheck_Action();
    void Event_Open() override;
    void Event_Close() override;

    // --- Methods -------------------------------------------------------------------------------
    void CheckAction();
    void DownloadCurrentVersionNumber();
    // True when the published version sorts after the running one.
    bool CompareVersions();
    void NeedNewVersion(bool newer);
    void OSFileName(const QString& kind);

    // --- What the status routing calls ---------------------------------------------------------
    // The version file has arrived: the verdict follows.
    void VersionArrived();
    // The version download failed: a shown window tells why, a hidden one closes; no verdict.
    void VersionFailed(const QString& message);
    // The helper's archive has arrived: it is opened and the quit is prepared.
    void HelperArrived();
    void HelperFailed(const QString& message);

    // The published version line of a version file's text: its first line, up to LF, CRLF or CR.
    static QString FirstLine(const QString& text);
};

CheckForUpdatesWindow& CheckForUpdates();
CheckForUpdatesWindow* OpenCheckForUpdates();
