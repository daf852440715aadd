/*
 * A repeating timer, owned by the application object, looks for the helper, and the guarded
 * pointer to that timer doubles as the sign that a launch is under way.
 */
#include "remote/HelperLaunch.h"

#include "app/App.h"
#include "platform/Launcher.h"
#include "remote/Dld.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

QPointer<QTimer>& pollSlot()
{
    static QPointer<QTimer> poll;
    return poll;
}

} // namespace

bool HelperLaunchRunning()
{
    return !pollSlot().isNull();
}

void StartHelperLaunch()
{
    if (HelperLaunchRunning()) return;
    auto* poll = new QTimer(qApp);
    pollSlot() = poll;
    poll->setInterval(kHelperPollMs);
    const QString helper = dld::UpdateFolder() + QStringLiteral("/Merravine.app");
    auto deadline = std::make_shared<QDeadlineTimer>(kHelperWaitMs);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, helper, deadline] {
        const QFileInfo info(helper);
        const bool ready = info.exists() && info.isReadable();
        // Readiness counts before the deadline: a helper first seen on a tick after the time has
        // run out is still launched.
        if (!ready && !deadline->hasExpired()) return;
        poll->stop();
        // Deleted later because this runs inside the timer's own signal.
        poll->deleteLater();
        if (ready) Launchers().launchApplication(helper);
        App().FinishQuitAfterHelper();
    });
    poll->start();
}
