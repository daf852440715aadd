#include "platform/RunHold.h"

#include "platform/Dialogs.h"

#include <QList>

namespace {
struct Held {
    const RunHold* hold;
    QString run;
};
// In the order the holds began. A download's hold lives across the event loop, so it may end
// while a run begun after it still holds: each hold takes out its own entry.
QList<Held>& runs()
{
    static QList<Held> held;
    return held;
}
} // namespace

RunHold::RunHold(const QString& run)
{
    runs().append({this, run});
    if (runs().size() == 1) emit RunHolds::instance().holdChanged(true);
}

RunHold::~RunHold()
{
    runs().removeIf([this](const Held& h) { return h.hold == this; });
    if (runs().isEmpty()) emit RunHolds::instance().holdChanged(false);
}

bool RunHold::active() { return !runs().isEmpty(); }

QString RunHold::current() { return runs().isEmpty() ? QString() : runs().constFirst().run; }

RunHolds& RunHolds::instance()
{
    static RunHolds holds;
    return holds;
}

bool RefusedWhileRunning(const QString& command)
{
    if (!RunHold::active()) return false;
    MsgBox(command + QStringLiteral(" is not available while ") + RunHold::current() +
           QStringLiteral(" is under way. Wait until it ends."));
    return true;
}
