// Weighted scores, judge totals, the drop of the highest and lowest judge, line totals, the
// grand total and the ranking key of the student in the grid.
//
// Every amount is kept in exact hundredths: a weighted score is raw x line value / 50, a
// multiple of 0.02 for whole raws, and a raw such as "12.5" is taken as the exact decimal it
// is, so sums never drift and the texts read back by other parts give the same numbers.

#include "judging/JudgeWindow.h"

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "scoring/ScoreArithmetic.h"
#include "setup/SetupWindow.h"

#include <algorithm>
#include <array>
#include <numeric>

void JudgeWindow::calculateWeighedScores()
{
    const QDateTime moment = Now();
    const SetupWindow& setup = Setup();
    const bool validSet = ScoreStyle >= 0 && ScoreStyle < int(setup.ScoreSets.size());

    // The weight of each card line: the value of the line that carries it.
    std::array<int, kScoreLines> weight{};
    if (validSet) {
        const SetupWindow::ScoreSet& set = setup.ScoreSets[size_t(ScoreStyle)];
        for (int p : LinePositions) {
            const int k = IntVal(set[size_t(p)][ScoreLineField::CardLine]);
            if (k >= 0 && k < kScoreLines) weight[size_t(k)] = IntVal(set[size_t(p)][ScoreLineField::Value]);
        }
    }

    const int lines = ScoreLines + 1;
    const int tl = Scores.rowCount() - 1;
    if (tl < lines) return;
    std::array<qint64, kMaxJudges + 1> judgeTotal{};
    for (int j = 1; j <= JudgeCount; ++j) {
        qint64 total = 0;
        for (int k = 0; k < lines; ++k) {
            const qint64 w = WeightedCents(Scores.cell(k, GridCol::raw(j)), weight[size_t(k)]);
            const QString text = FormatCents(w, QStringLiteral("#.00"));
            Scores.setCell(k, GridCol::weighted(j), text);
            total += CentsOf(text);
        }
        Scores.setCell(tl, GridCol::weighted(j), FormatCents(total, QStringLiteral("#.00")));
        judgeTotal[size_t(j)] = CentsOf(Scores.cell(tl, GridCol::weighted(j)));
    }

    for (int j = 1; j <= kMaxJudges; ++j) Dropped[size_t(j)]->setVisible(false);
    if (Drop && JudgeCount >= 3) {
        const auto [lowest, highest] = DroppedJudges(std::vector<qint64>(judgeTotal.begin() + 1, judgeTotal.begin() + 1 + JudgeCount));
        Dropped[size_t(lowest)]->setVisible(true);
        Dropped[size_t(highest)]->setVisible(true);
    }

    qint64 grand = 0;
    for (int k = 0; k < lines; ++k) {
        qint64 sum = 0;
        for (int j = 1; j <= kMaxJudges; ++j)
            if (!isDropped(j)) sum += CentsOf(Scores.cell(k, GridCol::weighted(j)));
        Scores.setCell(k, GridCol::Total, FormatCents(sum, QStringLiteral("#.00")));
        grand += sum;
    }
    Scores.setCell(tl, GridCol::Total, FormatCents(grand, QStringLiteral("####.00")));

    // A stored card shown again keeps the moment it was scored.
    if (!StoredStampShown)
        ScoredTime.setText(QStringLiteral("Scored: ") + ShortDate(moment.date()) + QLatin1Char(' ') + LongTime(moment));
    MakeSortString();
    // A run re-totals each student it goes through: the input stays held until the run ends.
    GroupBox1.setEnabled(!stationHeld());
}

QString JudgeWindow::MakeSortString()
{
    const int category = IntVal(ScoreStudent.cell(0, ScoreStudentCol::Category).left(2));
    QString key = FormatNumber(99 - category, QStringLiteral("00"));
    const int tl = Scores.rowCount() - 1;
    key += QLatin1Char('*') + FormatCents(CentsOf(Scores.cell(tl, GridCol::Total)), QStringLiteral("0000.00"));
    const SetupWindow& setup = Setup();
    if (ScoreStyle >= 0 && ScoreStyle < int(setup.ScoreSets.size())) {
        const SetupWindow::ScoreSet& set = setup.ScoreSets[size_t(ScoreStyle)];
        // The line fields in the order the organiser arranged the lines: the tie-breakers.
        for (int p : LinePositions) {
            const int row = IntVal(set[size_t(p)][ScoreLineField::CardLine]);
            key += QLatin1Char('*') + FormatCents(CentsOf(Scores.cell(row, GridCol::Total)), QStringLiteral("000.00"));
        }
    }
    // A secondary's key always has twelve line fields, so that its primary's combined key
    // adds them up position by position.
    if (secondaryOnScreen()) key += QString(kScoreLines - int(LinePositions.size()), QLatin1Char('*'));
    SortScore.setText(key);
    return key;
}
