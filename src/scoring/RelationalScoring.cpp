// Relational (rank-based) scoring: every judge's totals become places within the category,
// the places standardized scores, and the standardized totals the relational ranking key that
// the results sort reads in relational mode.

#include "scoring/JudgedWindow.h"

#include "platform/Dialogs.h"
#include "platform/core/Text.h"
#include "results/FilterResultsWindow.h"
#include "results/RankTieBreakersWindow.h"
#include "results/ResultsWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

constexpr int kBestScore = 9999;

QString tagOf(const ListModel& list, int row, int column) { return ListModel::tagText(list.cellTag(row, column)); }

bool isPrimaryCard(const ListModel& judged, int row)
{
    return CiEquals(tagOf(judged, row, JudgedTag::Kind), kPrimaryKind);
}

void showStatus(const QString& text)
{
    StaticText& status = Results().RSortStat;
    status.setText(text);
    status.repaint();
}

// A standardized total's field in a primary's summed key: seven characters, its point the
// sixth ("09998.5").
bool standardizedShape(const QString& field) { return field.size() == 7 && field.indexOf(QLatin1Char('.')) == 5; }

// The results rows the ranking covers: the results list and, while the grade filter holds some
// rows outside it, the held rows after it. Every judged card then finds its row, the held
// students keep their keys, and the rows left in the list are ranked as among everybody.
std::vector<ListBox*> wholeResults()
{
    std::vector<ListBox*> lists{&Results().rList};
    if (TempHoldResultsWindow* hold = existingWindow<TempHoldResultsWindow>()) lists.push_back(&hold->rListTemp);
    return lists;
}

struct ResultsPlace {
    ListBox* list = nullptr;
    int row = -1;
};

} // namespace

void JudgedWindow::RelationalSort()
{
    if (OpeningFiles.value() || JudgedList.rowCount() == 0) return;
    ResultsWindow& results = Results();
    results.SProgress.setMaximum(JudgedTag::kJudges);
    results.SProgress.setVisible(true);
    results.ReScoreAll.setVisible(false);
    results.RSortStat.setVisible(true);
    CellTagStringSort.setValue(true);
    showStatus(QStringLiteral("Assigning Standardized Scores. This may take a while."));
    for (int k = 1; k <= JudgedTag::kJudges; ++k) {
        const int c = JudgedTag::judgeTotal(k);
        results.SProgress.setValue(k - 1);
        results.SProgress.repaint();
        // The judge total tags begin with 99 minus the category number: a descending sort
        // brings each category together, its best total first, cards without one last.
        JudgedList.setColumnSortDirection(c, -1);
        JudgedList.pressHeader(c);
        AssignSortScores(c + 1);
        CheckForTies(c);
    }
    CellTagStringSort.setValue(false);
    results.SProgress.setValue(JudgedTag::kJudges);
    results.SProgress.repaint();
    results.SProgress.setVisible(false);
    showStatus(QStringLiteral("Marking High/Low Scores."));
    MarkHighLow();
    showStatus(QStringLiteral("Totaling Secondary Scores."));
    TotalSecondaries();
    showStatus(QStringLiteral("Totaling Primary Scores."));
    TotalPrimaries();
    showStatus(QStringLiteral("Done."));
    DoneTimer.setMode(Timer::Mode::Single);
}

void JudgedWindow::AssignSortScores(int column)
{
    int place = 0;
    QString category;
    for (int r = 0; r < JudgedList.rowCount(); ++r) {
        if (tagOf(JudgedList, r, column - 1).isEmpty() || isPrimaryCard(JudgedList, r)) continue;
        const QString reference = tagOf(JudgedList, r, JudgedTag::Category);
        if (!CiEquals(reference, category)) {
            category = reference;
            place = 0;
        }
        JudgedList.setCellTag(r, column, kBestScore - place);
        ++place;
    }
}

void JudgedWindow::CheckForTies(int column)
{
    int i = 0;
    while (i <= JudgedList.rowCount() - 2) {
        const QString tag = tagOf(JudgedList, i, column);
        if (!tag.isEmpty() && tag == tagOf(JudgedList, i + 1, column))
            i = InterpolateTies(i, column);
        else
            ++i;
    }
}

int JudgedWindow::InterpolateTies(int firstRow, int column)
{
    const int rows = JudgedList.rowCount();
    double sum = 0;
    int count = 0;
    int last = firstRow;
    for (int r = firstRow; r < rows; ++r) {
        sum += Val(tagOf(JudgedList, r, column + 1));
        ++count;
        last = r;
        if (r == rows - 1 || tagOf(JudgedList, r, column) != tagOf(JudgedList, r + 1, column)) break;
    }
    const QString average = FormatNumber(sum / count, QStringLiteral("0000.0"));
    for (int r = firstRow; r <= last; ++r) JudgedList.setCellTag(r, column + 1, average);
    return last + 1;
}

void JudgedWindow::MarkHighLow()
{
    const ListBox& category = Setup().Category;
    for (int r = 0; r < JudgedList.rowCount(); ++r) {
        // A card of a category that is no row of the table cannot be tested for the drop.
        const int c = IntVal(tagOf(JudgedList, r, JudgedTag::Category));
        if (c < 0 || c >= category.rowCount()) continue;
        if (!category.cellCheck(c, CategoryCol::DropHighLow) || IntVal(category.cell(c, CategoryCol::Judges)) <= 2) continue;
        struct Score {
            int column;
            double value;
        };
        std::vector<Score> scores;
        for (int j = 1; j <= JudgedTag::kJudges; ++j) {
            const int column = JudgedTag::standardized(j);
            const QString text = tagOf(JudgedList, r, column);
            if (text.isEmpty()) break;
            scores.push_back({column, Val(text)});
        }
        // Fewer than three scores have no distinct lowest and highest to drop.
        if (scores.size() < 3) continue;
        std::stable_sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) { return a.value < b.value; });
        for (int column : {scores.front().column, scores.back().column})
            JudgedList.setCellTag(r, column, QLatin1Char('d') + tagOf(JudgedList, r, column));
    }
}

void JudgedWindow::TotalSecondaries()
{
    JudgedList.setColumnSortDirection(JudgedCol::ID, 1);
    JudgedList.pressHeader(JudgedCol::ID);
    const std::vector<ListBox*> lists = wholeResults();
    int resultsRows = 0;
    for (const ListBox* list : lists) resultsRows += list->rowCount();
    if (resultsRows != JudgedList.rowCount())
        MsgBox(QStringLiteral("The Results and Judged listboxes are not the same size."));

    // Each ID's first results row, as a search from the top finds it.
    QHash<QString, ResultsPlace> resultsRow;
    resultsRow.reserve(resultsRows);
    for (auto list = lists.rbegin(); list != lists.rend(); ++list)
        for (int r = (*list)->rowCount() - 1; r >= 0; --r)
            resultsRow[(*list)->cell(r, ResultsCol::ID).toCaseFolded()] = {*list, r};

    for (int row = 0; row < JudgedList.rowCount(); ++row) {
        if (isPrimaryCard(JudgedList, row)) continue;
        double undropped = 0;
        double all = 0;
        for (int j = 1; j <= JudgedTag::kJudges; ++j) {
            const QString text = tagOf(JudgedList, row, JudgedTag::standardized(j));
            undropped += Val(text);
            all += Val(text);
            if (text.startsWith(QLatin1Char('d'))) all += Val(text.mid(1));
        }
        const QString undroppedText = FormatNumber(undropped, QStringLiteral("00000.0"));
        const QString allText = FormatNumber(all, QStringLiteral("00000.0"));
        JudgedList.setCellTag(row, JudgedTag::StandardizedSum, undroppedText);
        JudgedList.setCellTag(row, JudgedTag::StandardizedSumAll, allText);
        const ResultsPlace at = resultsRow.value(JudgedList.cell(row, JudgedCol::ID).toCaseFolded());
        if (!at.list) continue;
        ListBox& results = *at.list;
        results.setCellTag(at.row, ResultsTag::RelationalKey,
                           SecondarySortString(undroppedText, allText, results.cell(at.row, ResultsCol::SortString),
                                               JudgedList, row, results, at.row));
    }
}

QString JudgedWindow::SecondarySortString(const QString& undropped, const QString& all, const QString& rankingKey,
                                          const ListModel& judged, int judgedRow, const ListModel& results,
                                          int resultsRow) const
{
    // The line fields of the ranking key: everything after the category field, the total and
    // their separators, an empty field counting as zero.
    QStringList lines = rankingKey.mid(11).split(QLatin1Char('*'));
    for (QString& field : lines)
        if (field.isEmpty()) field = QStringLiteral("000.00");
    const QString ruleValues[4] = {
        all,
        FormatNumber(Val(judged.cell(judgedRow, JudgedCol::Score)), QStringLiteral("0000.00")),
        tagOf(judged, judgedRow, JudgedTag::JudgeTotalSum),
        lines.join(QLatin1Char('*')),
    };
    QString key = FormatNumber(99 - Val(results.cell(resultsRow, ResultsCol::Category)), QStringLiteral("00")) +
                  QLatin1Char('*') + undropped;
    const ListBox& ties = RankTieBreakers().rkTies;
    for (int p = 0; p < 4; ++p) {
        const int rule = IntVal(tagOf(ties, p, TieBreakCol::Rule));
        key += QLatin1Char('*') + (rule >= 0 && rule < 4 ? ruleValues[rule] : QString());
    }
    return key;
}

void JudgedWindow::TotalPrimaries()
{
    const std::vector<ListBox*> lists = wholeResults();
    // The secondaries' rows of each primary, in list order.
    QHash<QString, std::vector<ResultsPlace>> secondaries;
    for (ListBox* list : lists)
        for (int r = 0; r < list->rowCount(); ++r)
            if (CiEquals(tagOf(*list, r, ResultsTag::Kind), kSecondaryKind))
                secondaries[tagOf(*list, r, ResultsTag::LinkKey).toCaseFolded()].push_back({list, r});

    for (ListBox* list : lists) {
        ListBox& results = *list;
        for (int p = 0; p < results.rowCount(); ++p) {
            if (!CiEquals(tagOf(results, p, ResultsTag::Kind), kPrimaryKind)) continue;
            std::vector<double> sums;
            std::vector<bool> standardized;
            for (const ResultsPlace& s : secondaries.value(tagOf(results, p, ResultsTag::LinkKey).toCaseFolded())) {
                const QStringList fields =
                    tagOf(*s.list, s.row, ResultsTag::RelationalKey).mid(3).split(QLatin1Char('*'));
                for (int k = 0; k < fields.size(); ++k) {
                    if (size_t(k) >= sums.size()) {
                        sums.push_back(0);
                        standardized.push_back(false);
                    }
                    standardized[size_t(k)] = standardizedShape(fields[k]);
                    sums[size_t(k)] += Val(fields[k]);
                }
            }
            QString key = results.cell(p, ResultsCol::SortString).left(2);
            for (size_t k = 0; k < sums.size(); ++k)
                key += QLatin1Char('*') +
                       FormatNumber(sums[k], standardized[k] ? QStringLiteral("0000000.0") : QStringLiteral("0000.00"));
            results.setCellTag(p, ResultsTag::RelationalKey, key);
        }
    }
}
