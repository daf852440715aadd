/*
 * Holds one program-wide launcher, which refuses every request unless SetLauncher has put another
 * in its place.
 */
#include "platform/Launcher.h"

namespace {

class RefusingLauncher : public Launcher {
public:
    bool mayRunFetchedFiles() override { return false; }
    bool openArchive(const QString&) override { return false; }
    bool launchApplication(const QString&) override { return false; }
};

std::unique_ptr<Launcher>& slot()
{
    static std::unique_ptr<Launcher> launcher = std::make_unique<RefusingLauncher>();
    return launcher;
}

} // namespace

Launcher& Launchers() { return *slot(); }

std::unique_ptr<Launcher> SetLauncher(std::unique_ptr<Launcher> launcher)
{
    std::unique_ptr<Launcher> previous = std::move(slot());
    // The move above emptied the slot, so null needs a new refusing launcher before Launchers()
    // dereferences it again.
    slot() = launcher ? std::move(launcher) : std::make_unique<RefusingLauncher>();
    return previous;
}
