#include "printing/PrintJobs.h"

#include "platform/Dialogs.h"
#include "platform/ModalShowings.h"
#include "platform/PrintDialog.h"
#include "platform/PrintQueues.h"
#include "printing/PrintLookout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <iterator>

namespace {

void tell(const QString& reason, const QString& unprinted)
{
    if (!reason.isEmpty()) MsgBox(reason + QLatin1Char(' ') + unprinted, MsgIcon::Caution);
}

// Starts the lookout on its own thread; the thread's print requests, to be cut short at the end.
std::shared_ptr<PrintRequestsStop> startLookout(QThread* thread, PrintLookout* lookout, const QString& name)
{
    thread->setObjectName(name);
    lookout->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, lookout, &QObject::deleteLater);
    thread->start();
    std::shared_ptr<PrintRequestsStop> requests;
    QMetaObject::invokeMethod(
        lookout, [&requests] { requests = ThisThreadsPrintRequests(); }, Qt::BlockingQueuedConnection);
    return requests;
}

// Asks on the lookout's thread (`ask` gets the lookout) and hands the answer to `then` on the
// event loop, through `home`: an answer that finds `home` gone is dropped with it. Both functions
// pass on whole (what `then` holds is released on the event loop, never on the lookout's thread).
template <class Ask, class Then>
void askOnLookout(PrintLookout* lookout, QObject* home, Ask ask, Then then)
{
    QMetaObject::invokeMethod(
        lookout,
        [lookout, home, ask = std::move(ask), then = std::move(then)]() mutable {
            auto answer = ask(*lookout);
            QMetaObject::invokeMethod(
                home, [answer = std::move(answer), then = std::move(then)]() mutable { then(answer); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace

namespace {

bool& lastSilent()
{
    static bool silent = false;
    return silent;
}

void heardFromPrintSystem(bool silent);

} // namespace

bool PrintSystemSilent()
{
    return lastSilent();
}

std::unique_ptr<PageGraphics> AskForPrinter(const QString& unprinted, PageRangeChoice range, PrinterUse use)
{
    std::unique_ptr<PageGraphics> g = Printers().printerDialog(range, use);
    if (!g) tell(Printers().errorText(), unprinted);
    return g;
}

std::unique_ptr<PageGraphics> CurrentPrinter(const QString& unprinted)
{
    std::unique_ptr<PageGraphics> g = Printers().currentPrinter();
    if (!g) tell(Printers().errorText(), unprinted);
    return g;
}

namespace {

// Says what the organiser should know of a job that has ended (see FinishPrintJobLater).
bool sayEnded(PageGraphics& g, bool ok, const QString& unprinted, PausedNote pausedNote = PausedNote::Said)
{
    if (ok) {
        const QString note = g.noteText();
        // A job that went to a file has no queue that could be paused: its note is the disk's
        // word on the file, and always said.
        const bool toFile = g.queue().isEmpty();
        const bool ours = pausedNote == PausedNote::Said || PrintRun::running() || toFile;
        if (ours && !note.isEmpty() && PrintRun::firstTime(note)) MsgBox(note, toFile ? MsgIcon::Caution : MsgIcon::Note);
        return true;
    }
    if (g.queueFull() && PrintRun::waitsForFullQueues()) return false;
    tell(g.errorText(), unprinted);
    return false;
}

} // namespace

namespace {

// The thread print jobs are sent from, with a connection of its own and a limit on each answer.
// It lives until the application ends.
class PrintSender {
public:
    static PrintSender& instance()
    {
        if (!running()) {
            running() = new PrintSender;
            qAddPostRoutine([] {
                delete running();
                running() = nullptr;
            });
        }
        return *running();
    }
    static PrintSender*& running()
    {
        static PrintSender* sender = nullptr;
        return sender;
    }

    void send(const QueueJob& job, std::function<void(const QueueJobAnswer&)> answered)
    {
        ++pending_;
        const QString server = CurrentPrintServer();
        askOnLookout(
            lookout_, home_,
            [server, job, handed = PrintClockMs()](PrintLookout& lookout) { return lookout.send(server, job, handed); },
            [this, answered = std::move(answered)](const QueueJobAnswer& answer) {
                --pending_;
                silent_ = answer.noAnswer;
                heardFromPrintSystem(answer.noAnswer);
                answered(answer);
            });
    }

    int pending() const { return pending_; }

    // The print system's queues, for the print dialog; asked after the jobs handed over before.
    void askQueues(QObject* context, std::function<void(const PrintQueueList&)> answered)
    {
        const QString server = CurrentPrintServer();
        const QPointer<QObject> to(context);
        askOnLookout(
            lookout_, home_, [server](PrintLookout& lookout) { return lookout.listQueues(server); },
            [to, answered = std::move(answered)](const PrintQueueList& list) {
                heardFromPrintSystem(list.state.noAnswer);
                if (to) answered(list);
            });
    }

    // Asks the print system something, again and again while it does not answer, until it does.
    void probe()
    {
        if (probing_) return;
        probing_ = true;
        const QString server = CurrentPrintServer();
        askOnLookout(
            lookout_, home_, [server](PrintLookout& lookout) { return lookout.askQueue(server, QString()).first.noAnswer; },
            [this](bool silent) {
                probing_ = false;
                heardFromPrintSystem(silent);
            });
    }
    // Asked again a little later (not at once: a print system that refuses connections answers
    // at once, and one that takes them and says nothing takes the answer limit).
    void probeLater()
    {
        if (probing_ || probeTimer_.isActive()) return;
        probeTimer_.start();
    }

private:
    PrintSender() : home_(new QObject), thread_(new QThread), lookout_(new PrintLookout)
    {
        probeTimer_.setSingleShot(true);
        probeTimer_.setInterval(QueuedJobs::kLookMs);
        QObject::connect(&probeTimer_, &QTimer::timeout, home_, [this] { probe(); });
        requests_ = startLookout(thread_, lookout_, QStringLiteral("Print sending"));
    }

    ~PrintSender()
    {
        // A job on its way to a print system that answers is sent whole; one that does not
        // answer is not waited for.
        if (silent_) StopPrintRequests(requests_);
        QMetaObject::invokeMethod(lookout_, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
        thread_->wait();
        delete thread_;
        // Answers the thread posted before it ended find no one (they go with their receiver).
        delete home_;
    }

    QObject* home_;
    QThread* thread_;
    PrintLookout* lookout_;
    std::shared_ptr<PrintRequestsStop> requests_;
    int pending_ = 0;
    bool silent_ = false;
    bool probing_ = false;
    QTimer probeTimer_;
};

void heardFromPrintSystem(bool silent)
{
    lastSilent() = silent;
    if (silent) PrintSender::instance().probeLater();
}

// The print dialog's printers are asked for on the sending thread.
[[maybe_unused]] const bool queuesAskedBySender = [] {
    SetPrintQueueAsker([](QObject* context, std::function<void(const PrintQueueList&)> answered) {
        PrintSender::instance().askQueues(context, std::move(answered));
    });
    return true;
}();

} // namespace

namespace {

// The print system's answers on the jobs sent are taken one at a time, in the order they come:
// what one says (a box) is answered, and what follows from it done, before the next answer is
// taken. Answers often come together (the jobs queued behind one a silent print system never
// answered fail at once), and each would otherwise say its box over the one still up, the first
// said ending up underneath the rest. An answer that waits so follows from the one being taken:
// what it says comes straight after that one's box, with no moment between them in which the
// boxes count as over.
void takeInTurn(std::function<void()> take)
{
    struct Waiting {
        std::function<void()> take;
        std::unique_ptr<ModalShowings::Sequel> follows;
    };
    static bool taking = false;
    static std::deque<Waiting> waiting;
    if (taking) {
        // Taken once the answer being taken is done with.
        waiting.push_back({std::move(take), std::make_unique<ModalShowings::Sequel>()});
        return;
    }
    taking = true;
    waiting.push_back({std::move(take), nullptr});
    while (!waiting.empty()) {
        const Waiting next = std::move(waiting.front());
        waiting.pop_front();
        next.take();
    }
    taking = false;
}

} // namespace

void FinishPrintJobLater(std::unique_ptr<PageGraphics> g, const QString& unprinted, QObject* context,
                         std::function<void(PageGraphics&, bool)> then, PausedNote pausedNote)
{
    const bool ok = g->endLater();
    const QueueJob* job = g->jobToSend();
    if (!job) {
        const bool said = sayEnded(*g, ok, unprinted, pausedNote);
        if (then) then(*g, said);
        g->answerSaid();
        return;
    }
    const QPointer<QObject> to(context);
    std::shared_ptr<PageGraphics> held(std::move(g));
    PrintSender::instance().send(*job, [held, unprinted, to, hasContext = context != nullptr, then = std::move(then),
                                        pausedNote](const QueueJobAnswer& answer) {
        takeInTurn([=] {
            if (hasContext && !to) return;
            const bool ok = held->sent(answer);
            const bool said = sayEnded(*held, ok, unprinted, pausedNote);
            if (then) then(*held, said);
            held->answerSaid();
        });
    });
}

int PrintJobsBeingSent()
{
    return PrintSender::running() ? PrintSender::running()->pending() : 0;
}

namespace {

PrintRun*& currentRun()
{
    static PrintRun* run = nullptr;
    return run;
}

} // namespace

PrintRun::PrintRun() : outer_(currentRun())
{
    currentRun() = this;
}

PrintRun::~PrintRun()
{
    currentRun() = outer_;
}

bool PrintRun::firstTime(const QString& note)
{
    PrintRun* run = currentRun();
    if (!run) return true;
    if (run->said_.contains(note)) return false;
    run->said_ << note;
    return true;
}

bool PrintRun::running()
{
    return currentRun() != nullptr;
}

bool PrintRun::waitsForFullQueues()
{
    PrintRun* run = currentRun();
    return run && run->waitsForFull_;
}

// --- The lookout's thread --------------------------------------------------------------------

void PrintLookout::useServer(const QString& server)
{
    const int answerMs = QueuedJobs::answerLimit();
    if (started_ && server == server_ && answerMs == answerMs_) return;
    UsePrintServer(server);
    LimitPrintAnswers(answerMs);
    server_ = server;
    answerMs_ = answerMs;
    started_ = true;
}

void PrintLookout::readReports()
{
    if (watch_ <= 0) return;
    bool gone = false;
    // A queue removed throws its printed jobs away too, and reports them again as cancelled:
    // printed once is printed.
    for (const FinishedJob& f : FinishedJobsSince(watch_, nextReport_, &gone))
        reported_.insert(f.job, reported_.value(f.job, false) || f.printed);
    if (gone) {
        // The print system restarted: a new watch at the next look, and numbers seen so far
        // may be given to others' jobs now.
        watch_ = 0;
        confirmed_.clear();
    }
}

bool PrintLookout::isTheJobSent(const LookedJob& job, const JobSeen& seen)
{
    if (seen.identity.isEmpty()) return false;
    // The mark in its name is the job's own, whatever the clocks did meanwhile (a time server's
    // correction after the computer started moves the print system's clock, and so the age it
    // gives a job).
    if (!job.name.isEmpty()) return seen.name == job.name;
    // A job sent before the program last started keeps its times, on this run's clock (they may
    // fall before it began to count); 0 is none.
    if (job.sentAtMs == 0 || job.takenAtMs < job.sentAtMs || seen.ageSecs < 0 || seen.identity.isEmpty())
        return false;
    // The print system counts whole seconds, its clock and ours a second apart at most.
    constexpr qint64 kSlackSecs = 2;
    const qint64 now = PrintClockMs();
    return seen.ageSecs >= (now - job.takenAtMs) / 1000 - kSlackSecs &&
           seen.ageSecs <= (now - job.sentAtMs + 999) / 1000 + kSlackSecs;
}

bool PrintLookout::reportsAbout(const LookedJob& job) const
{
    // A report names a job by its number alone.
    if (watch_ > 0 && job.sentAtMs > 0 && job.sentAtMs >= watchStartedMs_) return true;
    const auto seen = confirmed_.constFind(job.number);
    return seen != confirmed_.constEnd() && seen.value() == job.identity;
}

LookAnswer PrintLookout::look(const QString& server, const std::vector<LookedJob>& jobs)
{
    useServer(server);
    LookAnswer answer;
    if (jobs.empty()) return answer;
    // From now on the print system reports each job it finishes, and the report outlives the
    // job: a queue removed right after printing leaves its receipts known as printed.
    if (watch_ <= 0) {
        watchStartedMs_ = PrintClockMs();
        watch_ = WatchFinishedJobs();
        nextReport_ = 1;
        confirmed_.clear();
        if (LastPrintRequestUnanswered()) {
            answer.silent = true;
            return answer;
        }
    }
    readReports();
    if (LastPrintRequestUnanswered()) {
        answer.silent = true;
        return answer;
    }
    const auto verdict = [&](const LookedJob& j, LookedFate fate, bool queueGone = false) {
        answer.verdicts.push_back({j.queue, j.number, fate, queueGone, QString()});
    };
    // Jobs the print system no longer knows, kept until its reports have been read once more:
    // one finished just as it was asked about may have been forgotten in between.
    std::vector<std::pair<LookedJob, bool>> unknown;
    // Identities learnt at this look, by queue and number.
    QHash<QString, QHash<int, QString>> learntIn;
    QStringList queues;
    for (const LookedJob& job : jobs)
        if (!queues.contains(job.queue)) queues << job.queue;
    for (const QString& queue : queues) {
        const UnfinishedJobs asked = AskUnfinishedJobs(queue);
        if (asked.state.noAnswer) {
            answer.silent = true;
            return answer;
        }
        // No answer (the print system stopped, or cannot be reached): nothing is known, and it
        // is asked about again at the next look.
        if (!asked.state.error.isEmpty() && !asked.state.gone) continue;
        QHash<int, QString>& learnt = learntIn[queue];
        const QSet<int> unfinished(asked.jobs.begin(), asked.jobs.end());
        const QSet<int> stopped(asked.stopped.begin(), asked.stopped.end());
        for (const LookedJob& given : jobs) {
            if (given.queue != queue) continue;
            LookedJob j = given;
            // A job is ours only when the print system shows it is: a print system started
            // afresh numbers others' jobs from 1 again, and its reports name jobs by number.
            // One it took without saying which it is (that answer did not come) is asked now:
            // the job it has under the number is ours when it was made while ours was being
            // sent. No answer: asked again at the next look.
            if (j.identity.isEmpty()) {
                bool forgotten = false;
                JobSeen seen;
                const JobFate fate = AskJobFate(queue, j.number, QString(), &forgotten, &seen);
                if (fate == JobFate::NoAnswer) {
                    if (LastPrintRequestUnanswered()) {
                        answer.silent = true;
                        return answer;
                    }
                    continue;
                }
                if (forgotten) {
                    unknown.emplace_back(j, asked.state.gone);
                    continue;
                }
                if (fate == JobFate::Dropped || !isTheJobSent(j, seen)) {
                    verdict(j, LookedFate::Dropped, asked.state.gone);
                    continue;
                }
                j.identity = seen.identity;
                learnt.insert(j.number, j.identity);
            }
            if (unfinished.contains(j.number)) {
                if (asked.identities.value(j.number) != j.identity) {
                    verdict(j, LookedFate::Dropped);
                    continue;
                }
                if (watch_ > 0) confirmed_.insert(j.number, j.identity);
                verdict(j, stopped.contains(j.number) ? LookedFate::Stopped : LookedFate::Waiting);
                continue;
            }
            // No longer waiting: what it came to, as the print system knows it or reported it.
            bool forgotten = false;
            switch (AskJobFate(queue, j.number, j.identity, &forgotten)) {
            case JobFate::Printed: verdict(j, LookedFate::Printed); break;
            case JobFate::Dropped:
                if (forgotten)
                    unknown.emplace_back(j, asked.state.gone);
                else
                    verdict(j, LookedFate::Dropped, asked.state.gone);
                break;
            case JobFate::MayStillPrint: verdict(j, LookedFate::Waiting); break;
            case JobFate::NoAnswer:
                if (LastPrintRequestUnanswered()) {
                    answer.silent = true;
                    return answer;
                }
                break;
            }
        }
    }
    if (!unknown.empty()) {
        readReports();
        if (LastPrintRequestUnanswered()) {
            answer.silent = true;
            return answer;
        }
        for (const auto& [j, queueGone] : unknown)
            verdict(j, reportsAbout(j) && reported_.value(j.number, false) ? LookedFate::Printed : LookedFate::Dropped,
                    queueGone);
    }
    for (LookedVerdict& v : answer.verdicts) v.identity = learntIn.value(v.queue).value(v.number);
    // Reports on jobs no longer followed (or never: other programs' jobs) are of no more use;
    // those on jobs newer than any asked about may be on jobs followed since.
    QSet<int> asked;
    int newest = 0;
    for (const LookedJob& j : jobs) {
        asked.insert(j.number);
        newest = std::max(newest, j.number);
    }
    for (auto r = reported_.begin(); r != reported_.end();)
        r = asked.contains(r.key()) || r.key() > newest ? std::next(r) : reported_.erase(r);
    return answer;
}

QueueJobAnswer PrintLookout::send(const QString& server, const QueueJob& job, qint64 handedAtMs)
{
    useServer(server);
    if (handedAtMs < silentAtMs_) {
        QueueJobAnswer answer;
        answer.queue = job.queue;
        answer.noAnswer = true;
        answer.error = SilentQueueText(job.queue);
        return answer;
    }
    QueueJobAnswer answer = SendToPrintQueue(job);
    if (answer.noAnswer) silentAtMs_ = PrintClockMs();
    return answer;
}

PrintQueueList PrintLookout::listQueues(const QString& server)
{
    useServer(server);
    PrintQueueList list = AskPrintQueues();
    // The print dialog asks again and again while it is up: a job handed meanwhile is not held
    // for a second answer limit behind this one.
    if (list.state.noAnswer) silentAtMs_ = PrintClockMs();
    return list;
}

std::pair<PrintQueueState, qsizetype> PrintLookout::askQueue(const QString& server, const QString& queue)
{
    useServer(server);
    PrintQueueState state = AskPrintQueue(queue);
    if (!state.error.isEmpty()) {
        if (state.noAnswer) silentAtMs_ = PrintClockMs();
        return {state, 0};
    }
    const UnfinishedJobs unfinished = AskUnfinishedJobs(queue);
    if (unfinished.state.noAnswer) {
        state.noAnswer = true;
        silentAtMs_ = PrintClockMs();
    }
    return {state, unfinished.jobs.size()};
}

void PrintLookout::endWatch()
{
    EndWatch(watch_);
    watch_ = 0;
}

// --- The jobs, on the event loop --------------------------------------------------------------

namespace {

std::atomic<int>& answerLimitMs()
{
    // Long enough for a busy print system, short enough that no answer is soon said as such.
    static std::atomic<int> ms = 15000;
    return ms;
}

} // namespace

void QueuedJobs::setAnswerLimit(int ms)
{
    answerLimitMs() = ms;
}

int QueuedJobs::answerLimit()
{
    return answerLimitMs();
}

QueuedJobs::QueuedJobs() : home_(new QObject), thread_(new QThread), lookout_(new PrintLookout)
{
    requests_ = startLookout(thread_, lookout_, QStringLiteral("Print jobs"));
    // Often, so that a job dropped is learnt soon; one request a queue while nothing changed.
    // (A job printed just before its queue went is known from the print system's report on it.)
    timer_.setInterval(kLookMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
}

QueuedJobs::~QueuedJobs()
{
    timer_.stop();
    // The watch ends after any question still with the print system, and the thread with it. A
    // question the print system has not answered yet is cut short: the window that followed the
    // jobs is rebuilt (another event, the end) at once, not when the print system gets round to
    // it. (The watch then lapses by itself on the print system.)
    if (asking() || silent_ || PrintSystemSilent()) StopPrintRequests(requests_);
    PrintLookout* lookout = lookout_;
    QMetaObject::invokeMethod(
        lookout,
        [lookout] {
            lookout->endWatch();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    thread_->wait();
    delete thread_;
    // Answers the thread posted before it ended find no one (they go with their receiver).
    delete home_;
}

QString QueuedJobs::keptLine(const Followed& f, bool reprints)
{
    QStringList ids, again;
    for (const Carried& c : f.carries) {
        QStringList& to = c.marks ? ids : again;
        if (!to.contains(c.id)) to << c.id;
    }
    for (const QString& id : ids) again.removeAll(id);
    if (ids.isEmpty() && (!reprints || again.isEmpty())) return QString();
    // The fields after the identity only when they say something: the line of a job that set
    // marks and was given its identity reads as the earlier versions wrote it.
    QStringList fields{f.queue, QString::number(f.number), ids.join(QLatin1Char(',')), f.identity};
    const bool times = f.identity.isEmpty() && f.sentAtMs != 0;
    if ((reprints && !again.isEmpty()) || times) fields << (reprints ? again.join(QLatin1Char(',')) : QString());
    if (times) {
        // The computer's clock now, less how long ago on the program's own clock.
        const qint64 wallNow = QDateTime::currentMSecsSinceEpoch();
        const qint64 clockNow = PrintClockMs();
        fields << QString::number(wallNow - (clockNow - f.sentAtMs)) << QString::number(wallNow - (clockNow - f.takenAtMs));
        // What shows it is the job sent after a restart, whatever the clocks did meanwhile.
        if (!f.name.isEmpty()) fields << f.name;
    }
    return fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

std::optional<QueuedJobs::Followed> QueuedJobs::fromKeptLine(const QString& line)
{
    QString whole = line;
    while (whole.endsWith(QLatin1Char('\n')) || whole.endsWith(QLatin1Char('\r'))) whole.chop(1);
    const QStringList parts = whole.split(QLatin1Char('\t'));
    if (parts.size() < 3 || parts.size() > 8) return std::nullopt;
    bool ok = false;
    Followed f;
    f.queue = parts[0];
    f.number = parts[1].toInt(&ok);
    if (!ok || f.number <= 0 || f.queue.isEmpty()) return std::nullopt;
    f.identity = parts.value(3);
    for (const QString& id : parts[2].split(QLatin1Char(','), Qt::SkipEmptyParts)) f.carries.push_back({id, 0, true});
    for (const QString& id : parts.value(4).split(QLatin1Char(','), Qt::SkipEmptyParts)) f.carries.push_back({id, 0, false});
    if (parts.size() >= 7 && f.identity.isEmpty()) {
        f.name = parts.value(7);
        bool sentOk = false, takenOk = false;
        const qint64 sent = parts[5].toLongLong(&sentOk), taken = parts[6].toLongLong(&takenOk);
        if (sentOk && takenOk && sent > 0 && taken >= sent) {
            const qint64 wallNow = QDateTime::currentMSecsSinceEpoch();
            const qint64 clockNow = PrintClockMs();
            f.sentAtMs = clockNow - (wallNow - sent);
            f.takenAtMs = clockNow - (wallNow - taken);
            // 0 says "not known": a job sent the moment this run's clock began is a moment earlier.
            if (f.sentAtMs == 0) f.sentAtMs = -1;
        }
    }
    return f;
}

void QueuedJobs::follow(const PageGraphics& job, const std::vector<Carried>& carries)
{
    if (job.queueJob() <= 0) return;
    follow(Followed{job.queue(), job.queueJob(), job.queueJobIdentity(), carries, job.queueJobSentAt(),
                    job.queueJobTakenAt(), job.queueJobName()});
}

void QueuedJobs::follow(const QString& queue, int number, const QString& identity, const std::vector<Carried>& carries,
                        qint64 sentAtMs, qint64 takenAtMs, const QString& name)
{
    follow(Followed{queue, number, identity, carries, sentAtMs, takenAtMs, name});
}

void QueuedJobs::follow(Followed job)
{
    if (job.number <= 0 || job.carries.empty()) return;
    jobs_.push_back({job});
    if (changed_) changed_(&job, {});
    if (!timer_.isActive()) timer_.start();
}

std::vector<QueuedJobs::Followed> QueuedJobs::followed() const
{
    std::vector<Followed> all;
    for (const Job& j : jobs_) all.push_back(j.sent);
    return all;
}

void QueuedJobs::forget()
{
    jobs_.clear();
    lost_.clear();
    ended_.clear();
    timer_.stop();
}

void QueuedJobs::lookNow()
{
    if (following()) look();
}

void QueuedJobs::look()
{
    // One question at a time: another look is asked for once this one has its answer.
    if (looking_) {
        again_ = true;
        return;
    }
    if (jobs_.empty()) {
        offer();
        if (!following()) timer_.stop();
        return;
    }
    std::vector<LookedJob> asked;
    for (const Job& j : jobs_)
        asked.push_back({j.sent.queue, j.sent.number, j.sent.identity, j.sent.sentAtMs, j.sent.takenAtMs, j.sent.name});
    looking_ = true;
    const QString server = CurrentPrintServer();
    askOnLookout(
        lookout_, home_, [server, asked](PrintLookout& lookout) { return lookout.look(server, asked); },
        [this](const LookAnswer& answer) { looked(answer); });
}

void QueuedJobs::askQueue(const QString& queue, std::function<void(const PrintQueueState&, qsizetype)> answer)
{
    ++queueAsks_;
    const QString server = CurrentPrintServer();
    askOnLookout(
        lookout_, home_, [server, queue](PrintLookout& lookout) { return lookout.askQueue(server, queue); },
        [this, answer = std::move(answer)](const std::pair<PrintQueueState, qsizetype>& asked) {
            --queueAsks_;
            heard(asked.first.noAnswer);
            answer(asked.first, asked.second);
        });
}

void QueuedJobs::heard(bool silent)
{
    heardFromPrintSystem(silent);
    if (silent == silent_) return;
    silent_ = silent;
    if (silence_) silence_(silent ? SilentPrintSystemText() : QString());
}

void QueuedJobs::looked(const LookAnswer& answer)
{
    looking_ = false;
    heard(answer.silent);
    const auto lose = [&](const Job& j, bool queueGone, bool stopped) {
        const auto same = std::find_if(lost_.begin(), lost_.end(), [&](const Lost& l) {
            return l.queue == j.sent.queue && l.queueGone == queueGone && l.stopped == stopped;
        });
        if (same != lost_.end())
            same->carried.insert(same->carried.end(), j.sent.carries.begin(), j.sent.carries.end());
        else
            lost_.push_back({j.sent.queue, j.sent.carries, queueGone, stopped});
    };
    // By job number: a paused queue may hold thousands, each answered for at every look.
    QHash<int, const LookedVerdict*> verdicts;
    for (const LookedVerdict& v : answer.verdicts) verdicts.insert(v.number, &v);
    std::vector<Followed> gone;
    bool learnt = false;
    const auto ended = std::remove_if(jobs_.begin(), jobs_.end(), [&](Job& job) {
        const LookedVerdict* v = verdicts.value(job.sent.number);
        if (!v || v->queue != job.sent.queue) return false;
        // Taken without the print system saying which job it is: now it has.
        if (job.sent.identity.isEmpty() && !v->identity.isEmpty()) {
            job.sent.identity = v->identity;
            learnt = true;
        }
        switch (v->fate) {
        case LookedFate::Waiting: return false;
        case LookedFate::Stopped:
            // Said once: it stays followed, and what becomes of it is said again.
            if (!job.saidStopped) lose(job, false, true);
            job.saidStopped = true;
            return false;
        case LookedFate::Printed:
            if (job.saidStopped) ended_.emplace_back(job.sent.carries, true);
            gone.push_back(job.sent);
            return true;
        case LookedFate::Dropped:
            if (job.saidStopped)
                ended_.emplace_back(job.sent.carries, false);
            else
                lose(job, v->queueGone, false);
            gone.push_back(job.sent);
            return true;
        }
        return false;
    });
    jobs_.erase(ended, jobs_.end());
    if ((!gone.empty() || learnt) && changed_) changed_(nullptr, gone);
    offer();
    if (again_) {
        again_ = false;
        look();
    }
    if (following()) {
        if (!timer_.isActive()) timer_.start();
    } else {
        timer_.stop();
    }
}

void QueuedJobs::offer()
{
    // The taker may show a message, whose own loop brings in the next answers: one offer at a
    // time, and what is learnt meanwhile waits for the next.
    if (offering_) return;
    offering_ = true;
    if (!lost_.empty() && take_) {
        std::vector<Lost> offered = std::move(lost_);
        lost_.clear();
        if (!take_(offered)) {
            // Kept, before anything learnt while they were offered.
            offered.insert(offered.end(), std::make_move_iterator(lost_.begin()), std::make_move_iterator(lost_.end()));
            lost_ = std::move(offered);
        }
    }
    if (!ended_.empty() && stoppedEnded_) {
        auto offered = std::move(ended_);
        ended_.clear();
        std::vector<std::pair<std::vector<Carried>, bool>> kept;
        for (auto& e : offered)
            if (!stoppedEnded_(e.first, e.second)) kept.push_back(std::move(e));
        kept.insert(kept.end(), std::make_move_iterator(ended_.begin()), std::make_move_iterator(ended_.end()));
        ended_ = std::move(kept);
    }
    offering_ = false;
}
