#include "scoring/Rescoring.h"

#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/JudgedWindow.h"
#include "scoring/Posting.h"
#include "scoring/ScoringStation.h"
#include "setup/SetupWindow.h"

#include <QElapsedTimer>
#include <QScopeGuard>

namespace {
// The progress bar is drawn this often at most while cards are re-totalled.
constexpr int kProgressPaintMs = 150;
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

RescoreRestorePoint::RescoreRestorePoint()
    : judged_(Judged().JudgedList.sharedRows()), results_(Results().rList.sharedRows())
{
}

void RescoreRestorePoint::restore() const
{
    Judged().JudgedList.replaceRows(std::vector<ListModel::Row>(judged_.begin(), judged_.end()));
    Results().rList.replaceRows(std::vector<ListModel::Row>(results_.begin(), results_.end()));
}

bool JudgeWindow::ReScoreAll(const QString& word, const RescoreRestorePoint& before, const QString& run,
                             const QString& finish, const QStringList& scoredUnder, const QStringList& leftOut)
{
    ScoringStation& station = Station();
    ListBox& judged = Judged().JudgedList;
    const int count = judged.rowCount();
    // A backup asked for meanwhile (one that ends while a message is up asks again) waits for the
    // lists to be whole.
    rescoring_ = true;
    const auto whole = qScopeGuard([this] {
        rescoring_ = false;
        // The run's own posts are ranked by its full ranking at the end (or undone by a stop):
        // the next card posted re-ranks its own category only.
        postedCategories_.clear();
        if (MissedBackup) RunBackupThread();
    });
    // Whole or stopped, the run leaves no card on screen: the last one it handled may be one
    // that a stop takes back out of the event.
    const auto clearStation = [&station] {
        if (station.ReadyAfterRun) station.ReadyAfterRun();
    };
    if (station.StartRun) station.StartRun();
    ProgressBar* bar = station.ProgressBar1;
    if (bar) {
        bar->setMaximum(std::max(0, count - 1));
        bar->setValue(0);
        bar->setVisible(true);
    }
    Results().rList.deleteAllRows();
    ScoringBatch batch;
    QStringList misfits;
    QElapsedTimer painted;
    painted.start();
    for (int n = count - 1; n >= 0; --n) {
        if (CiEquals(ListModel::tagText(judged.cellTag(n, JudgedTag::Kind)), kPrimaryKind)) {
            // Written again when its last secondary has been re-posted.
            judged.removeRow(n);
        } else {
            const QString id = judged.cell(n, JudgedCol::ID);
            if (!station.SearchStudent || !station.SearchStudent(id)) {
                Beep();
                MsgBox(QStringLiteral("ID# ") + id + QStringLiteral(" not found."));
            } else if (!CardFitsLayout(judged, n,
                                       station.ScoreStudent ? station.ScoreStudent->cell(0, StudentCol::Category) : QString(),
                                       scoredUnder.value(n))) {
                // Its raws no longer match the category's judges and lines: reading them
                // under the new layout would scramble them for good.
                misfits << id;
            } else {
                // Re-totalling changes the totals, not the moment the card was scored.
                const QString stamp = judged.cell(n, JudgedCol::Scored);
                station.TotalStoredCard(n);
                judged.removeRow(n);
                const int first = judged.rowCount();
                station.PostStudent();
                for (int r = first; r < judged.rowCount(); ++r) judged.setCell(r, JudgedCol::Scored, stamp);
            }
        }
        if (bar) {
            bar->setValue(count - 1 - n);
            if (painted.elapsed() >= kProgressPaintMs) {
                bar->repaint();
                painted.restart();
            }
        }
        // Escape after the last card stops nothing: the run is whole.
        if (n > 0 && station.EscapeHeld && station.EscapeHeld()) {
            before.restore();
            clearStation();
            if (bar) bar->setVisible(false);
            Beep();
            MsgBox(run + QStringLiteral(" was stopped after %1 of %2 cards.").arg(count - n).arg(count) + kEol + kEol +
                       QStringLiteral("The judged cards and the results are as they were before it. ") + finish,
                   MsgIcon::Caution);
            return false;
        }
    }
    clearStation();
    Results().GroupEm();
    Results().show();
    QString misfit;
    if (!misfits.isEmpty())
        misfit = QStringLiteral("The judged cards of these IDs no longer fit the judges and score lines of their "
                                "category, so they were left as they were and have no results. Enter their scores "
                                "again:") +
                 kEol + kEol + misfits.join(QStringLiteral(", "));
    if (!leftOut.isEmpty()) {
        if (!misfit.isEmpty()) misfit += kEol + kEol;
        misfit += QStringLiteral("The merged cards of these IDs were scored under another category than the one "
                                 "their students stand in here, so they were left out and the cards this computer "
                                 "holds for them were kept:") +
                  kEol + kEol + leftOut.join(QStringLiteral(", "));
    }
    // Cards left as they were are named in the box that follows; this one says they exist.
    Beep();
    MsgBox(QStringLiteral("All Scores have been ") + word + QStringLiteral(".") +
           (misfit.isEmpty() ? QString() : kEol + kEol + QStringLiteral("Some cards were left out: they are listed next.")));
    if (!misfit.isEmpty()) MsgBox(misfit);
    if (bar) bar->setVisible(false);
    return true;
}
