#include "platform/RunHold.h"

#include "platform/Dialogs.h"

#include <QList>

namespace {
// The holds now taken, the first taken first.
QList<const RunHold*>& holds()
{
    static QList<const RunHold*> taken;
    return taken;
}
} // namespace

RunHold::RunHold(const QString& run)
    : run_(run)
{
    holds().append(this);
    if (holds().size() == 1) emit RunHolds::instance().holdChanged(true);
}

RunHold::~RunHold()
{
    holds().removeOne(this);
    if (holds().isEmpty()) emit RunHolds::instance().holdChanged(false);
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
