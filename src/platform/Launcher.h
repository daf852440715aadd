#pragma once
// Opening a fetched archive and starting a fetched program. Nothing the update server sends
// can be checked for authenticity, so the program's launcher refuses both; only a launcher a
// test installs does anything.

#include <QString>
#include <memory>

class Launcher {
public:
    virtual ~Launcher() = default;
    // Whether fetched files may be opened or run at all: asked before anything is fetched.
    virtual bool mayRunFetchedFiles() = 0;
    // Opens an archive with the system (which unpacks it beside itself); false when refused.
    virtual bool openArchive(const QString& path) = 0;
    // Starts a program and brings it to the front; false when refused.
    virtual bool launchApplication(const QString& path) = 0;
};

Launcher& Launchers();
// Replaces the launcher (tests); returns the previous one. Null restores the program's.
std::unique_ptr<Launcher> SetLauncher(std::unique_ptr<Launcher> launcher);
