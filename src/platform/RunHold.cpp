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

RunHold::RunHold(const QString& run, Scope scope)
    : run_(run), scope_(scope)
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

namespace {
const RunHold* outermost(bool listsOnly)
{
    for (const RunHold* h : holds())
        if (!listsOnly || h->holdsLists()) return h;
    return nullptr;
}

void say(const QString& command, const QString& run)
{
    MsgBox(command + QStringLiteral(" is not available while ") + run + QStringLiteral(" is under way. Wait until it ends."));
}
} // namespace

// The station is held with the lists.
bool RunHold::stationHeld() { return active(); }

bool RunHold::active() { return outermost(true) != nullptr; }

QString RunHold::current()
{
    const RunHold* h = outermost(true);
    return h ? h->run_ : QString();
}

bool RunHold::eventHeld() { return !holds().isEmpty(); }

QString RunHold::eventHolder() { return holds().isEmpty() ? QString() : holds().constFirst()->run_; }

RunHolds& RunHolds::instance()
{
    static RunHolds holds;
    return holds;
}

bool RefusedWhileRunning(const QString& command)
{
    if (!RunHold::active()) return false;
    say(command, RunHold::current());
    return true;
}

bool RefusedWhileEventHeld(const QString& command)
{
    if (!RunHold::eventHeld()) return false;
    say(command, RunHold::eventHolder());
    return true;
}
