#include "platform/RunHold.h"

#include "platform/Dialogs.h"

#include <QStringList>

namespace {
QStringList& runs()
{
    static QStringList names;
    return names;
}
} // namespace

RunHold::RunHold(const QString& run)
{
    runs().append(run);
    if (runs().size() == 1) emit RunHolds::instance().holdChanged(true);
}

RunHold::~RunHold()
{
    runs().removeLast();
    if (runs().isEmpty()) emit RunHolds::instance().holdChanged(false);
}

bool RunHold::active() { return !runs().isEmpty(); }

QString RunHold::current() { return runs().isEmpty() ? QString() : runs().constFirst(); }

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
