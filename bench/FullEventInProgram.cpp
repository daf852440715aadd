/*
 * Starts the program and fills it with the generator's event on the first call; later calls return
 * at once and share whatever that event has become. The dialog provider is installed before
 * startUp, and its save answer comes from a static string that can be changed between benchmarks.
 */
#include "FullEventInProgram.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "roster/StudentsWindow.h"
#include "support/FullEvent.h"

#include <QTemporaryDir>

namespace {

QString& savePath()
{
    static QString path;
    return path;
}

class BenchDialogs : public DialogProvider {
public:
    int message(const MessageRequest& r) override
    {
        const int yes = int(r.buttons.indexOf(QStringLiteral("Yes")));
        return yes >= 0 ? yes : r.defaultButton;
    }
    void beep() override {}
    QString openFile(const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return savePath(); }
    QString selectFolder(const QString&) override { return {}; }
    // No one is there to close a modal window, so it is hidden and reported as done at once.
    bool driveModal(Window& w) override
    {
        w.hide();
        return true;
    }
    bool openUrl(const QString&) override { return true; }
};

} // namespace

QString BenchHome()
{
    static QTemporaryDir home;
    return home.path();
}

void SetBenchSavePath(const QString& path)
{
    savePath() = path;
}

void FullEventInProgram()
{
    static bool built = false;
    if (built) return;
    // Set before the work, so a call made while the event is still being built returns without
    // starting a second build.
    built = true;
    qputenv("TESSIVAR_HOME", BenchHome().toUtf8());
    SetDialogProvider(std::make_unique<BenchDialogs>());
    App().startUp();
    BuildFullEvent();
    // Timing the work itself, not the backup writer behind it.
    App().AutoSave = false;
    Students().show();
}
