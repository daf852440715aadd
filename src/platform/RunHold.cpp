#include "platform/RunHold.h"

#include "platform/Dialogs.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace {
// The holds now taken, the first taken first.
QList<RunHold*>& holds()
{
    static QList<RunHold*> taken;
    return taken;
}

// How many readers of committed text only stand now: the runs on the lists and the rankings.
int committedReaders = 0;
} // namespace

CommittedTextOnly::CommittedTextOnly()
{
    // Asked again by every reader, an inner one too: typing that reached a cell since the first
    // one began (a cell opened under a long run) is taken out of the cell for it as well.
    ++committedReaders;
    emit RunHolds::instance().committedTextWanted();
}

CommittedTextOnly::~CommittedTextOnly()
{
    if (--committedReaders == 0) emit RunHolds::instance().committedTextDone();
}

RunHold::RunHold(const QString& run, Scope scope)
    : run_(run), scope_(scope)
{
    const bool wasHeld = stationHeld();
    // Before the hold is taken, so that the lists' own handlers take the committed text back as
    // they take any change.
    if (scope == Scope::Lists) committed_.emplace();
    holds().append(this);
    if (!wasHeld && stationHeld()) emit RunHolds::instance().holdChanged(true);
}

RunHold::~RunHold()
{
    ending();
    const bool wasHeld = stationHeld();
    holds().removeOne(this);
    // Once no run holds the lists, a cell's typing goes back in as typed then, not refused.
    committed_.reset();
    if (wasHeld && !stationHeld()) emit RunHolds::instance().holdChanged(false);
    if (holds().isEmpty()) emit RunHolds::instance().allEnded();
}

void RunHold::ending()
{
    ending_ = true;
    if (const MessageRequest* question = std::exchange(quitQuestion_, nullptr)) Dialogs().withdraw(*question);
}

bool RunHold::askToStopForQuit()
{
    // Ended, and saying so: nothing is left to stop.
    if (ending_) return true;
    // The run may end while it answers, and this hold with it: its answer is called from a copy.
    if (quit_.ask) {
        const std::function<bool()> ask = quit_.ask;
        return ask();
    }
    QString text = run_;
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    text += QStringLiteral(" is under way");
    const QString notDone = quit_.notDone ? quit_.notDone() : QString();
    text += notDone.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + notDone;
    text += QStringLiteral(" Stop ") + run_ + QStringLiteral(" and quit?");
    MessageRequest question;
    question.text = text;
    question.icon = MsgIcon::Caution;
    question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    question.defaultButton = 1;
    const RunHold* self = this;
    quitQuestion_ = &question;
    const int answer = Dialogs().message(question);
    // The run may have ended while the question was up (its end took the question down): nothing
    // is left to stop, and the quit goes on.
    if (!holds().contains(self)) return true;
    quitQuestion_ = nullptr;
    if (answer == kMessageWithdrawn) return true;
    if (answer != 0) return false;
    stopAsked_ = true;
    if (const std::function<void()> stop = quit_.stop) stop();
    return true;
}

bool RunsStoppedForQuit()
{
    // A run may end, or another begin, while one is asked: each is asked once.
    QList<const RunHold*> asked;
    for (;;) {
        RunHold* next = nullptr;
        for (RunHold* h : holds())
            if (!h->stopAsked_ && !asked.contains(h)) {
                next = h;
                break;
            }
        if (!next) return true;
        asked.append(next);
        if (!next->askToStopForQuit()) return false;
    }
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

std::function<void()> RefusalToSayLater(const QString& command)
{
    const QString run = RunHold::current();
    return [command, run] { say(command, run); };
}

// The station is held with the lists.
bool RunHold::stationHeld() { return active(); }

bool RunHold::active() { return outermost(true) != nullptr; }

QString RunHold::current()
{
    const RunHold* h = outermost(true);
    return h ? h->run_ : QString();
}

bool RunHold::quitStopping()
{
    return std::any_of(holds().cbegin(), holds().cend(), [](const RunHold* h) { return h->stopAsked_; });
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
