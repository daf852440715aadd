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
QString& openPath()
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
    QString openFile(const QString&, const QString&) override { return openPath(); }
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

void SetBenchOpenPath(const QString& path)
{
    openPath() = path;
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

namespace {
// -2 none, -1 another event, else whether the full event held is judged.
int held = -2;

void hold(const FullEventSize& size, int kind)
{
    StartBenchProgram();
    if (held != -2) App().CloseOpenAllWindows();
    held = kind;
    BuildFullEvent(size);
    App().AutoSave = false;
    Students().show();
}
} // namespace

void HoldFullEvent(bool judged)
{
    if (held == int(judged)) return;
    FullEventSize size;
    size.judged = judged;
    hold(size, int(judged));
}

void HoldEventOfSize(const FullEventSize& size)
{
    hold(size, -1);
}
