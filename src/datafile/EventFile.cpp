#include "datafile/EventFile.h"

#include "platform/Dialogs.h"

namespace {
void notAvailable()
{
    MsgBox(QStringLiteral("Event data files are not available in this version of Tessivar."));
}
} // namespace

SaveOutcome WriteEventFile()
{
    // Automatic backups pass silently until event files exist; a save the user asked for
    // is told plainly that it did not happen.
    if (!App().AutoSaving) notAvailable();
    return SaveOutcome::Failed;
}

void TessivarApp::OpenAll()
{
    FileToOpen.clear();
    notAvailable();
}

void TessivarApp::Import(int n)
{
    setupOnly = n;
    OpenAll();
}

void TessivarApp::Merge()
{
    notAvailable();
}

void TessivarApp::SaveVNumber()
{
    notAvailable();
}
