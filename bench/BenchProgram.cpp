/*
 * Runs one program for the whole process and keeps track of the event it holds. HoldEvent rebuilds
 * only when the size asked for differs from the remembered one; every build goes through hold,
 * which starts the program, closes the previous event's windows and then records the new size. The
 * dialog provider reads its paths from the two static strings at each call, so a setter takes
 * effect at the next dialog.
 */
#include "BenchProgram.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"
#include "support/FullEvent.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <optional>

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
        // indexOf gives -1 when there is no Yes, and 0 is a valid position: buttons No, Yes answer
        // 1.
        const int yes = int(r.buttons.indexOf(QStringLiteral("Yes")));
        return yes >= 0 ? yes : r.defaultButton;
    }
    void beep() override {}
    QString openFile(const QString&, const QString&) override { return openPath(); }
    QString saveFile(const QString&, const QString&, const QString&, const QString&, const QString&) override { return savePath(); }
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
    // Created at the first call and kept until the process exits, when its destructor removes the
    // folder.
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
    // The home folder and the dialog provider are set before startUp, so that whatever it reads or
    // asks already finds them.
    qputenv("TESSIVAR_HOME", BenchHome().toUtf8());
    SetBenchSavePath(BenchHome() + QStringLiteral("/export.txt"));
    SetDialogProvider(std::make_unique<BenchDialogs>());
    App().startUp();
}

namespace {
// The event built last, while nothing has changed it since.
std::optional<FullEventSize> held;
// Stays true when held is reset: a changed event is no longer reusable, but its windows must still
// be closed before the next build.
bool holdsAny = false;

void hold(const FullEventSize& size)
{
    StartBenchProgram();
    if (holdsAny) App().CloseOpenAllWindows();
    holdsAny = true;
    BuildFullEvent(size);
    held = size;
    App().AutoSave = false;
    Students().show();
}
} // namespace

void HoldEvent(const FullEventSize& size)
{
    // An empty optional equals no size, so after HeldEventChanged the event is built again even
    // for the same size.
    if (held == size) return;
    hold(size);
}

void HeldEventChanged()
{
    held.reset();
}

void EmptyRegistration()
{
    Students().StudentList.deleteAllRows();
    Links().Primary.deleteAllRows();
    Links().Secondary.deleteAllRows();
    Director().DirectorList.deleteAllRows();
}

void HoldFullEvent(bool judged)
{
    FullEventSize size;
    size.judged = judged;
    HoldEvent(size);
}

void HoldEventOfSize(const FullEventSize& size)
{
    hold(size);
    held.reset();
}

void SettleEventLoop()
{
    QCoreApplication::processEvents();
    // processEvents alone can leave objects given to deleteLater waiting, so their deletion is
    // sent explicitly; the null receiver means every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
