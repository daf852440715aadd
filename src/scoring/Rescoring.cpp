#include "scoring/Rescoring.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/JudgedWindow.h"
#include "scoring/Posting.h"
#include "scoring/ScoringStation.h"
#include "setup/SetupWindow.h"

#include <QElapsedTimer>
#include <QTimer>

#include <optional>

namespace {
// How long the cards are re-totalled before the event loop turns again: the windows are painted
// and a key or a click is served a few times a second.
constexpr qint64 kRescoreTurnMs = 40;
} // namespace

bool ScoredUnderAnother(const QString& scoredUnder, const QString& categoryReference)
{
    return !scoredUnder.trimmed().isEmpty() && !CiEquals(scoredUnder.trimmed(), categoryReference.trimmed());
}

bool CardFitsLayout(const ListModel& judged, int row, const QString& categoryReference, const QString& scoredUnder)
{
    if (ScoredUnderAnother(scoredUnder, categoryReference)) return false;
    SetupWindow& setup = Setup();
    // The station builds no grid for a category that is none of the set-up's.
    const int c = setup.categoryRowNamed(categoryReference);
    if (c < 0) return false;
    const int judges = IntVal(setup.Category.cell(c, CategoryCol::Judges));
    const int set = IntVal(setup.Category.cell(c, CategoryCol::ScoreSet)) - 1;
    if (judges < 1 || judges > JudgedTag::kJudges || set < 0 || set >= int(setup.ScoreSets.size())) return false;
    int lines = 0;
    for (const auto& line : setup.ScoreSets[size_t(set)])
        if (!line[ScoreLineField::Value].isEmpty()) ++lines;
    if (lines == 0) return false;
    const int last = JudgedCol::FirstRaw - 1 + judges * lines;
    for (int col = JudgedCol::FirstRaw; col < judged.columnCount(); ++col)
        if (judged.cell(row, col).isEmpty() == (col <= last)) return false;
    return last < judged.columnCount();
}

namespace {
void copyRows(const ListModel& from, ListModel& to)
{
    const ListModel::Rows rows = from.sharedRows();
    to.replaceRows(std::vector<ListModel::Row>(rows.begin(), rows.end()));
}
} // namespace

RescoreLists::RescoreLists()
{
    const ListBox& judged = Judged().JudgedList;
    cards.setColumnCount(judged.columnCount());
    copyRows(judged, cards);
    results.setColumnCount(Results().rList.columnCount());
}

void RescoreLists::putInPlace()
{
    copyRows(cards, Judged().JudgedList);
    copyRows(results, Results().rList);
}

struct JudgeWindow::RescoreRun {
    RescoreRun(const QString& holdName, std::unique_ptr<RescoreLists> own) : hold(holdName), lists(std::move(own)) {}
    // From the start to the last message nothing changes the lists but the run.
    RunHold hold;
    // What the run goes through and builds; the event's lists are left alone until it ends whole.
    std::unique_ptr<RescoreLists> lists;
    QString word, run, finish;
    QStringList scoredUnder, leftOut;
    std::function<void(bool whole)> ended;
    // The audition counts are recounted once, at the end, before its backup.
    std::optional<ScoringBatch> batch{std::in_place};
    QStringList misfits;
    int count = 0;
    int next = -1;  // the card to re-total next: the store is gone through from its last card
};

void JudgeWindow::EndRescoreRun::operator()(RescoreRun* run) const
{
    delete run;
}

void JudgeWindow::ReScoreAll(const QString& word, std::unique_ptr<RescoreLists> lists, const QString& run,
                             const QString& finish, const QString& holdName, std::function<void(bool whole)> ended,
                             const QStringList& scoredUnder, const QStringList& leftOut)
{
    if (rescoreRun_ || !lists) return;
    rescoreRun_.reset(new RescoreRun(holdName, std::move(lists)));
    RescoreRun& r = *rescoreRun_;
    r.word = word;
    r.run = run;
    r.finish = finish;
    r.scoredUnder = scoredUnder;
    r.leftOut = leftOut;
    r.ended = std::move(ended);
    r.count = r.lists->cards.rowCount();
    r.next = r.count - 1;
    // A quit asked for meanwhile says how far the run is; Yes stops it after the card in hand, as
    // Escape does (the station's EscapeHeld hears it), and the quit goes on once it has said so.
    r.hold.answerQuitWith({.notDone = [this] {
        if (!rescoreRun_) return QString();
        const int left = rescoreRun_->next + 1;
        return left == 1 ? QStringLiteral("1 of %1 cards has not been re-totalled yet.").arg(rescoreRun_->count)
                         : QStringLiteral("%1 of %2 cards have not been re-totalled yet.").arg(left).arg(rescoreRun_->count);
    }});
    // A backup asked for meanwhile (one that ends while a message is up asks again) waits for the
    // lists to be whole.
    rescoring_ = true;
    ScoringStation& station = Station();
    if (station.StartRun) station.StartRun();
    if (ProgressBar* bar = station.ProgressBar1) {
        bar->setMaximum(std::max(0, r.count - 1));
        bar->setValue(0);
        bar->setVisible(true);
    }
    // The results stay in sight as they were, and say that they are being rebuilt.
    Results().showRebuilding(holdName);
    // The command returns first; the cards are re-totalled from the event loop.
    QTimer::singleShot(0, this, [this] { rescoreStep(); });
}

void JudgeWindow::rescoreStep()
{
    if (!rescoreRun_) return;
    RescoreRun& r = *rescoreRun_;
    ScoringStation& station = Station();
    ListBox& judged = r.lists->cards;
    ProgressBar* bar = station.ProgressBar1;
    // Whole or stopped, the run leaves no card on screen: the last one it handled may be one that
    // a stop takes back out of the event. So does a card it cannot re-total: the station never
    // shows one student's name over another's scores.
    const auto clearStation = [&station] {
        if (station.ReadyAfterRun) station.ReadyAfterRun();
    };
    QElapsedTimer turn;
    turn.start();
    while (r.next >= 0) {
        const int n = r.next--;
        if (CiEquals(ListModel::tagText(judged.cellTag(n, JudgedTag::Kind)), kPrimaryKind)) {
            // Written again when its last secondary has been re-posted.
            judged.removeRow(n);
        } else {
            const QString id = judged.cell(n, JudgedCol::ID);
            if (!station.SearchStudent || !station.SearchStudent(id)) {
                clearStation();
                Beep();
                MsgBox(QStringLiteral("ID# ") + id + QStringLiteral(" not found."));
            } else if (!CardFitsLayout(judged, n,
                                       station.ScoreStudent ? station.ScoreStudent->cell(0, StudentCol::Category) : QString(),
                                       r.scoredUnder.value(n))) {
                // Its raws no longer match the category's judges and lines: reading them
                // under the new layout would scramble them for good.
                clearStation();
                r.misfits << id;
            } else {
                // Re-totalling changes the totals, not the moment the card was scored.
                const QString stamp = judged.cell(n, JudgedCol::Scored);
                station.TotalStoredCard(judged, n);
                judged.removeRow(n);
                const int first = judged.rowCount();
                station.PostStudent(r.lists->posting());
                for (int row = first; row < judged.rowCount(); ++row) judged.setCell(row, JudgedCol::Scored, stamp);
            }
        }
        if (bar) bar->setValue(r.count - 1 - n);
        // Escape, or a quit the organiser agreed to, stops the run after the card in hand; after
        // the last card it stops nothing: the run is whole.
        if (n > 0 && station.EscapeHeld && station.EscapeHeld()) {
            endRescore(false, n);
            return;
        }
        // The windows are painted, and the organiser's keys and clicks are served, between two
        // shares of the cards, each card whole on the station.
        if (r.next >= 0 && turn.elapsed() >= kRescoreTurnMs) {
            QTimer::singleShot(0, this, [this] { rescoreStep(); });
            return;
        }
    }
    endRescore(true, 0);
}

void JudgeWindow::endRescore(bool whole, int stoppedAt)
{
    RescoreRun& r = *rescoreRun_;
    // A quit question about the run, up now, asks nothing any more: it is taken down before the
    // run says how it ended, and the quit goes on with the ordinary question.
    r.hold.ending();
    ScoringStation& station = Station();
    if (station.ReadyAfterRun) station.ReadyAfterRun();
    Results().showRebuilding(QString());
    if (!whole) {
        // The event's lists were never touched: a backup the run held up is made of them as they
        // were, and the run says so at once.
        std::unique_ptr<RescoreRun, EndRescoreRun> run = std::move(rescoreRun_);
        rescoring_ = false;
        postedCategories_.clear();
        run->batch.reset();
        if (MissedBackup) RunBackupThread();
        if (run->ended) run->ended(false);
        if (ProgressBar* bar = station.ProgressBar1) bar->setVisible(false);
        Beep();
        MsgBox(run->run + QStringLiteral(" was stopped after %1 of %2 cards.").arg(run->count - stoppedAt).arg(run->count) +
                   kEol + kEol + QStringLiteral("The judged cards and the results are as they were before it. ") +
                   run->finish,
               MsgIcon::Caution);
        return;
    }
    // Put in place and ranked with no turn of the event loop between: no window ever shows them
    // unranked. The group-count warning waits for the end to be said.
    r.lists->putInPlace();
    PrintResults().RankAndSeat();
    App().columnize(Results().rList);
    // The audition counts follow the new results before anything is backed up or said.
    r.batch.reset();
    rescoring_ = false;
    // The run's own posts are ranked by its full ranking above: the next card posted re-ranks
    // its own category only.
    postedCategories_.clear();
    // The caller's own ending (a merge asks for its backup here).
    if (r.ended) r.ended(true);
    Results().show();
    // The end is said once it is on disk: the backups held up by the run, or asked for by its
    // caller, are written first (on the event loop, the run still holding the lists), so that a
    // crash or a power cut while its boxes wait loses nothing.
    WhenBackedUp([this] { sayRescoreEnded(); });
}

void JudgeWindow::sayRescoreEnded()
{
    std::unique_ptr<RescoreRun, EndRescoreRun> run = std::move(rescoreRun_);
    if (!run) return;
    RescoreRun& r = *run;
    PrintResults().AreGroupsDefined();
    QString misfit;
    if (!r.misfits.isEmpty())
        misfit = QStringLiteral("The judged cards of these IDs no longer fit the judges and score lines of their "
                                "category, so they were left as they were and have no results. Enter their scores "
                                "again:") +
                 kEol + kEol + r.misfits.join(QStringLiteral(", "));
    if (!r.leftOut.isEmpty()) {
        if (!misfit.isEmpty()) misfit += kEol + kEol;
        misfit += QStringLiteral("The merged cards of these IDs were scored under another category than the one "
                                 "their students stand in here, so they were left out and the cards this computer "
                                 "holds for them were kept:") +
                  kEol + kEol + r.leftOut.join(QStringLiteral(", "));
    }
    // Cards left as they were are named in the box that follows; this one says they exist.
    Beep();
    MsgBox(QStringLiteral("All Scores have been ") + r.word + QStringLiteral(".") +
           (misfit.isEmpty() ? QString() : kEol + kEol + QStringLiteral("Some cards were left out: they are listed next.")));
    if (!misfit.isEmpty()) MsgBox(misfit);
    if (ProgressBar* bar = Station().ProgressBar1) bar->setVisible(false);
}
