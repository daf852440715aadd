#include "printing/PrintJobs.h"

#include "platform/Dialogs.h"
#include "platform/PrintQueues.h"

#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

void tell(const QString& reason, const QString& unprinted)
{
    if (!reason.isEmpty()) MsgBox(reason + QLatin1Char(' ') + unprinted, MsgIcon::Caution);
}

} // namespace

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

bool FinishPrintJob(PageGraphics& g, const QString& unprinted)
{
    if (g.end()) {
        const QString note = g.noteText();
        if (!note.isEmpty() && PrintRun::firstTime(note)) MsgBox(note, MsgIcon::Note);
        return true;
    }
    if (g.queueFull() && PrintRun::waitsForFullQueues()) return false;
    tell(g.errorText(), unprinted);
    return false;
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

bool PrintRun::waitsForFullQueues()
{
    PrintRun* run = currentRun();
    return run && run->waitsForFull_;
}

QueuedJobs::QueuedJobs()
{
    // Often, so that a job dropped is learnt soon; one request a queue while nothing changed.
    // (A job printed just before its queue went is known from the print system's report on it.)
    timer_.setInterval(kLookMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
}

QueuedJobs::~QueuedJobs()
{
    EndWatch(watch_);
}

void QueuedJobs::follow(const PageGraphics& job, const QStringList& carries)
{
    if (job.queueJob() <= 0 || carries.isEmpty()) return;
    jobs_.push_back({job.queue(), job.queueJob(), carries});
    // From now on the print system reports each job it finishes, and the report outlives the
    // job: a queue removed right after printing leaves its receipts known as printed.
    if (watch_ <= 0) {
        watch_ = WatchFinishedJobs();
        nextReport_ = 1;
    }
    if (!timer_.isActive()) timer_.start();
}

void QueuedJobs::readReports()
{
    if (watch_ <= 0) return;
    bool gone = false;
    // A queue removed throws its printed jobs away too, and reports them again as cancelled:
    // printed once is printed.
    for (const FinishedJob& f : FinishedJobsSince(watch_, nextReport_, &gone))
        reported_.insert(f.job, reported_.value(f.job, false) || f.printed);
    if (gone) watch_ = 0;  // the print system restarted: a new watch with the next job
}

void QueuedJobs::lookNow()
{
    if (following()) look();
}

void QueuedJobs::look()
{
    // The taker may show a message, whose own loop runs the timer: one look at a time.
    if (looking_) return;
    looking_ = true;
    std::vector<Lost> dropped;
    const auto drop = [&](const Job& j, bool queueGone) {
        const auto same = std::find_if(dropped.begin(), dropped.end(),
                                       [&](const Lost& l) { return l.queue == j.queue && l.queueGone == queueGone; });
        if (same != dropped.end())
            same->carried << j.carries;
        else
            dropped.push_back({j.queue, j.carries, queueGone});
    };
    // Jobs that seem dropped, kept until the print system's reports have been read once more:
    // one finished just as it was asked about may have been forgotten in between.
    std::vector<std::pair<Job, bool>> unknown;
    readReports();
    QStringList queues;
    for (const Job& job : jobs_)
        if (!queues.contains(job.queue)) queues << job.queue;
    for (const QString& queue : queues) {
        const UnfinishedJobs asked = AskUnfinishedJobs(queue);
        // No answer (the print system stopped, or cannot be reached): everything is kept, and
        // asked about again at the next look.
        if (!asked.state.error.isEmpty() && !asked.state.gone) continue;
        const QSet<int> unfinished(asked.jobs.begin(), asked.jobs.end());
        std::erase_if(jobs_, [&](const Job& j) {
            if (j.queue != queue || unfinished.contains(j.number)) return false;
            // No longer waiting: what it came to, as the print system reported or knows it.
            if (const auto r = reported_.constFind(j.number); r != reported_.constEnd()) {
                if (!r.value()) drop(j, asked.state.gone);
                return true;
            }
            switch (AskJobFate(queue, j.number)) {
            case JobFate::Printed: return true;
            case JobFate::Dropped: unknown.emplace_back(j, asked.state.gone); return true;
            case JobFate::MayStillPrint:
            case JobFate::NoAnswer: return false;
            }
            return false;
        });
    }
    if (!unknown.empty()) {
        readReports();
        for (const auto& [j, queueGone] : unknown)
            if (!reported_.value(j.number, false)) drop(j, queueGone);
    }
    // Reports on jobs no longer followed (or never: other programs' jobs) are of no more use.
    QSet<int> followed;
    for (const Job& j : jobs_) followed.insert(j.number);
    for (auto r = reported_.begin(); r != reported_.end();) r = followed.contains(r.key()) ? std::next(r) : reported_.erase(r);
    for (Lost& d : dropped) {
        const auto same = std::find_if(lost_.begin(), lost_.end(),
                                       [&](const Lost& l) { return l.queue == d.queue && l.queueGone == d.queueGone; });
        if (same != lost_.end())
            same->carried << d.carried;
        else
            lost_.push_back(std::move(d));
    }
    if (!lost_.empty() && take_) {
        std::vector<Lost> offered = std::move(lost_);
        lost_.clear();
        if (!take_(offered)) {
            // Kept, before anything learnt while they were offered.
            offered.insert(offered.end(), std::make_move_iterator(lost_.begin()), std::make_move_iterator(lost_.end()));
            lost_ = std::move(offered);
        }
    }
    if (following()) {
        if (!timer_.isActive()) timer_.start();
    } else {
        timer_.stop();
    }
    looking_ = false;
}
