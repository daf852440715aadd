#include "printing/PrintJobs.h"

#include "platform/Dialogs.h"
#include "platform/PrintQueues.h"

#include <QSet>

#include <algorithm>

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

QueuedJobs::QueuedJobs()
{
    // Often enough that a job printed before its queue was removed is known as printed.
    timer_.setInterval(2000);
    QObject::connect(&timer_, &QTimer::timeout, [this] { forgetFinished(); });
}

void QueuedJobs::follow(const PageGraphics& job, const QStringList& carries)
{
    if (job.queueJob() <= 0 || carries.isEmpty()) return;
    jobs_.push_back({job.queue(), job.queueJob(), carries});
    if (!timer_.isActive()) timer_.start();
}

namespace {

QStringList queuesOf(const auto& jobs)
{
    QStringList queues;
    for (const auto& job : jobs)
        if (!queues.contains(job.queue)) queues << job.queue;
    return queues;
}

} // namespace

void QueuedJobs::forgetFinished()
{
    for (const QString& queue : queuesOf(jobs_)) {
        const UnfinishedJobs asked = AskUnfinishedJobs(queue);
        if (!asked.state.error.isEmpty()) continue;  // gone, or no answer: kept for now
        const QSet<int> unfinished(asked.jobs.begin(), asked.jobs.end());
        std::erase_if(jobs_, [&](const Job& j) { return j.queue == queue && !unfinished.contains(j.number); });
    }
    if (jobs_.empty()) timer_.stop();
}

std::vector<QueuedJobs::Lost> QueuedJobs::lostWithGoneQueues()
{
    std::vector<Lost> lost;
    for (const QString& queue : queuesOf(jobs_)) {
        if (!AskUnfinishedJobs(queue).state.gone) continue;
        Lost with{queue, {}};
        for (const Job& j : jobs_)
            if (j.queue == queue && !AskJobCompleted(j.number)) with.carried << j.carries;
        std::erase_if(jobs_, [&](const Job& j) { return j.queue == queue; });
        if (!with.carried.isEmpty()) lost.push_back(std::move(with));
    }
    forgetFinished();
    return lost;
}
