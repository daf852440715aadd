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
#include "schedule/StudentIds.h"
#include "setup/SetupWindow.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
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

// The steps of a run, over the judged cards that `rowAt(0 .. count - 1)` names in that order: the
// whole list as the judge-total sort left it, or the cards of the categories just posted in the
// order of the same sort. Both rank each category the same way.

// Judge k's places (`column`: his standardized scores; his total tags in column - 1).
template <class RowAt>
void assignPlaces(ListModel& judged, RowAt rowAt, int count, int column)
{
    int place = 0;
    QString category;
    for (int i = 0; i < count; ++i) {
        const int r = rowAt(i);
        if (tagOf(judged, r, column - 1).isEmpty() || isPrimaryCard(judged, r)) continue;
        const QString reference = tagOf(judged, r, JudgedTag::Category);
        if (!CiEquals(reference, category)) {
            category = reference;
            place = 0;
        }
        judged.setCellTag(r, column, kBestScore - place);
        ++place;
    }
}

// Averages the tie run that starts at `first` (judge total tags in `column`); answers the first
// place after it.
template <class RowAt>
int averageTieRun(ListModel& judged, RowAt rowAt, int count, int first, int column)
{
    double sum = 0;
    int runLength = 0;
    int last = first;
    for (int i = first; i < count; ++i) {
        sum += Val(tagOf(judged, rowAt(i), column + 1));
        ++runLength;
        last = i;
        if (i == count - 1 || tagOf(judged, rowAt(i), column) != tagOf(judged, rowAt(i + 1), column)) break;
    }
    const QString average = FormatNumber(sum / runLength, QStringLiteral("0000.0"));
    for (int i = first; i <= last; ++i) judged.setCellTag(rowAt(i), column + 1, average);
    return last + 1;
}

template <class RowAt>
void averageTies(ListModel& judged, RowAt rowAt, int count, int column)
{
    int i = 0;
    while (i <= count - 2) {
        const QString tag = tagOf(judged, rowAt(i), column);
        if (!tag.isEmpty() && tag == tagOf(judged, rowAt(i + 1), column))
            i = averageTieRun(judged, rowAt, count, i, column);
        else
            ++i;
    }
}

// Marks a card's lowest and highest standardized score dropped, where its category says so.
void markHighLow(ListModel& judged, int r)
{
    const ListBox& category = Setup().Category;
    // A card of a category that is no row of the table cannot be tested for the drop.
    const int c = IntVal(tagOf(judged, r, JudgedTag::Category));
    if (c < 0 || c >= category.rowCount()) return;
    if (!category.cellCheck(c, CategoryCol::DropHighLow) || IntVal(category.cell(c, CategoryCol::Judges)) <= 2) return;
    struct Score {
        int column;
        double value;
    };
    std::vector<Score> scores;
    for (int j = 1; j <= JudgedTag::kJudges; ++j) {
        const int column = JudgedTag::standardized(j);
        const QString text = tagOf(judged, r, column);
        if (text.isEmpty()) break;
        scores.push_back({column, Val(text)});
    }
    // Fewer than three scores have no distinct lowest and highest to drop.
    if (scores.size() < 3) return;
    std::stable_sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) { return a.value < b.value; });
    for (int column : {scores.front().column, scores.back().column})
        judged.setCellTag(r, column, QLatin1Char('d') + tagOf(judged, r, column));
}

// Each ID's first results row, as a search from the top finds it; only the rows `row` accepts
// and the IDs `wanted` accepts.
QHash<QString, ResultsPlace> resultsRowsById(const std::vector<ListBox*>& lists,
                                             const std::function<bool(const ListModel& list, int row)>& row,
                                             const std::function<bool(const QString& id)>& wanted)
{
    QHash<QString, ResultsPlace> rows;
    for (auto list = lists.rbegin(); list != lists.rend(); ++list)
        for (int r = (*list)->rowCount() - 1; r >= 0; --r) {
            if (!row(**list, r)) continue;
            const QString id = StudentIdKey((*list)->cell(r, ResultsCol::ID));
            if (wanted(id)) rows[id] = {*list, r};
        }
    return rows;
}

// The secondaries' rows of each primary whose link key `wanted` accepts, in list order.
QHash<QString, std::vector<ResultsPlace>> secondariesByLink(const std::vector<ListBox*>& lists,
                                                            const std::function<bool(const QString& link)>& wanted)
{
    QHash<QString, std::vector<ResultsPlace>> secondaries;
    for (ListBox* list : lists)
        for (int r = 0; r < list->rowCount(); ++r)
            if (CiEquals(tagOf(*list, r, ResultsTag::Kind), kSecondaryKind)) {
                const QString link = StudentIdKey(tagOf(*list, r, ResultsTag::LinkKey));
                if (wanted(link)) secondaries[link].push_back({list, r});
            }
    return secondaries;
}

// A primary's combined row's key: its category field, then the field-wise sums of its
// secondaries' keys.
QString primaryKey(const ListModel& results, int p, const std::vector<ResultsPlace>& secondaries)
{
    std::vector<double> sums;
    std::vector<bool> standardized;
    for (const ResultsPlace& s : secondaries) {
        const QStringList fields = tagOf(*s.list, s.row, ResultsTag::RelationalKey).mid(3).split(QLatin1Char('*'));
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
    return key;
}

// A card's standardized totals, and its results row's key where it has one.
void totalCard(JudgedWindow& window, int row, const QHash<QString, ResultsPlace>& resultsRow)
{
    ListBox& judged = window.JudgedList;
    double undropped = 0;
    double all = 0;
    for (int j = 1; j <= JudgedTag::kJudges; ++j) {
        const QString text = tagOf(judged, row, JudgedTag::standardized(j));
        undropped += Val(text);
        all += Val(text);
        if (text.startsWith(QLatin1Char('d'))) all += Val(text.mid(1));
    }
    const QString undroppedText = FormatNumber(undropped, QStringLiteral("00000.0"));
    const QString allText = FormatNumber(all, QStringLiteral("00000.0"));
    judged.setCellTag(row, JudgedTag::StandardizedSum, undroppedText);
    judged.setCellTag(row, JudgedTag::StandardizedSumAll, allText);
    const ResultsPlace at = resultsRow.value(StudentIdKey(judged.cell(row, JudgedCol::ID)));
    if (!at.list) return;
    ListBox& results = *at.list;
    results.setCellTag(at.row, ResultsTag::RelationalKey,
                       window.SecondarySortString(undroppedText, allText, results.cell(at.row, ResultsCol::SortString),
                                                  judged, row, results, at.row));
}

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

namespace {
const auto listOrder = [](int i) { return i; };
} // namespace

void JudgedWindow::AssignSortScores(int column)
{
    assignPlaces(JudgedList, listOrder, JudgedList.rowCount(), column);
}

void JudgedWindow::CheckForTies(int column) { averageTies(JudgedList, listOrder, JudgedList.rowCount(), column); }

int JudgedWindow::InterpolateTies(int firstRow, int column)
{
    return averageTieRun(JudgedList, listOrder, JudgedList.rowCount(), firstRow, column);
}

void JudgedWindow::MarkHighLow()
{
    for (int r = 0; r < JudgedList.rowCount(); ++r) markHighLow(JudgedList, r);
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

    const QHash<QString, ResultsPlace> resultsRow =
        resultsRowsById(lists, [](const ListModel&, int) { return true; }, [](const QString&) { return true; });
    for (int row = 0; row < JudgedList.rowCount(); ++row)
        if (!isPrimaryCard(JudgedList, row)) totalCard(*this, row, resultsRow);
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
    const QHash<QString, std::vector<ResultsPlace>> secondaries =
        secondariesByLink(lists, [](const QString&) { return true; });
    for (ListBox* list : lists)
        for (int p = 0; p < list->rowCount(); ++p)
            if (CiEquals(tagOf(*list, p, ResultsTag::Kind), kPrimaryKind))
                list->setCellTag(p, ResultsTag::RelationalKey,
                                 primaryKey(*list, p, secondaries.value(StudentIdKey(tagOf(*list, p, ResultsTag::LinkKey)))));
}

void JudgedWindow::RelationalKeysOf(const QStringList& categories)
{
    if (OpeningFiles.value() || JudgedList.rowCount() == 0 || categories.isEmpty()) return;
    // Posting names one category or a few: a comparison each beats folding every card's.
    const auto wanted = [&categories](const QString& category) {
        return std::any_of(categories.begin(), categories.end(), [&](const QString& c) { return CiEquals(c, category); });
    };
    std::vector<int> cards;
    for (int r = 0; r < JudgedList.rowCount(); ++r)
        if (wanted(tagOf(JudgedList, r, JudgedTag::Category)) && !isPrimaryCard(JudgedList, r)) cards.push_back(r);
    if (cards.empty()) return;

    // Each judge's places among the cards of these categories, in the order the run's sort on his
    // total tags gives them (equal tags tie, and a tie run is averaged whatever its order).
    for (int k = 1; k <= JudgedTag::kJudges; ++k) {
        const int c = JudgedTag::judgeTotal(k);
        std::vector<std::pair<QString, int>> order;
        for (int r : cards)
            if (const QString tag = tagOf(JudgedList, r, c); !tag.isEmpty()) order.push_back({tag, r});
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return QString::compare(a.first, b.first, Qt::CaseInsensitive) > 0;
        });
        const auto rowAt = [&order](int i) { return order[size_t(i)].second; };
        assignPlaces(JudgedList, rowAt, int(order.size()), c + 1);
        averageTies(JudgedList, rowAt, int(order.size()), c);
    }
    for (int r : cards) markHighLow(JudgedList, r);

    // The cards' totals and their results rows' keys.
    const std::vector<ListBox*> lists = wholeResults();
    QSet<QString> ids;
    for (int r : cards) ids.insert(StudentIdKey(JudgedList.cell(r, JudgedCol::ID)));
    // Only the rows of these categories can be the cards' rows.
    const QHash<QString, ResultsPlace> resultsRow = resultsRowsById(
        lists, [&](const ListModel& list, int r) { return wanted(list.cell(r, ResultsCol::Category)); },
        [&ids](const QString& id) { return ids.contains(id); });
    for (int r : cards) totalCard(*this, r, resultsRow);

    // The primaries whose secondaries are among these cards: their sums changed with them.
    QSet<QString> links;
    for (const ResultsPlace& at : resultsRow)
        if (CiEquals(tagOf(*at.list, at.row, ResultsTag::Kind), kSecondaryKind))
            links.insert(StudentIdKey(tagOf(*at.list, at.row, ResultsTag::LinkKey)));
    if (links.isEmpty()) return;
    const QHash<QString, std::vector<ResultsPlace>> secondaries =
        secondariesByLink(lists, [&links](const QString& link) { return links.contains(link); });
    for (ListBox* list : lists)
        for (int p = 0; p < list->rowCount(); ++p) {
            if (!CiEquals(tagOf(*list, p, ResultsTag::Kind), kPrimaryKind)) continue;
            const QString link = StudentIdKey(tagOf(*list, p, ResultsTag::LinkKey));
            if (links.contains(link)) list->setCellTag(p, ResultsTag::RelationalKey, primaryKey(*list, p, secondaries.value(link)));
        }
}
