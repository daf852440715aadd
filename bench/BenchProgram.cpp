#include "BenchProgram.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "roster/StudentsWindow.h"
#include "support/FullEvent.h"

#include <QTemporaryDir>

namespace {

// Yes where offered, else the default; saves go to one file in a private folder.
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

void StartBenchProgram()
{
    static bool started = false;
    if (started) return;
    started = true;
    qputenv("TESSIVAR_HOME", BenchHome().toUtf8());
    SetBenchSavePath(BenchHome() + QStringLiteral("/export.txt"));
    SetDialogProvider(std::make_unique<BenchDialogs>());
    App().startUp();
}

void HoldFullEvent(bool judged)
{
    static int held = -1;  // -1 none, else whether the event held is judged
    if (held == int(judged)) return;
    StartBenchProgram();
    if (held >= 0) App().CloseOpenAllWindows();
    held = int(judged);
    FullEventSize size;
    size.judged = judged;
    BuildFullEvent(size);
    App().AutoSave = false;
    Students().show();
}
