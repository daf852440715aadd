#include "platform/RunHold.h"

#include "platform/Dialogs.h"

#include <QList>
#include <algorithm>

namespace {
// The holds now taken, the first taken first.
QList<const RunHold*>& holds()
{
    static QList<const RunHold*> taken;
    return taken;
}
} // namespace

RunHold::RunHold(const QString& run, Station station)
    : run_(run), station_(station)
{
    const bool wasHeld = stationHeld();
    holds().append(this);
    if (!wasHeld && stationHeld()) emit RunHolds::instance().holdChanged(true);
}

RunHold::~RunHold()
{
    const bool wasHeld = stationHeld();
    holds().removeOne(this);
    if (wasHeld && !stationHeld()) emit RunHolds::instance().holdChanged(false);
}

bool RunHold::stationHeld()
{
    return std::any_of(holds().cbegin(), holds().cend(), [](const RunHold* h) { return h->station_ == Station::Held; });
}

bool RunHold::active() { return !holds().isEmpty(); }

QString RunHold::current() { return holds().isEmpty() ? QString() : holds().constFirst()->run_; }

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
