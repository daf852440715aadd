// Posting a totalled student: his judged card, his results row with the whole score sheet, a
// secondary's link to its primary, and the audition counts; removing a student's results row.

#include "scoring/Posting.h"

#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Text.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/JudgedWindow.h"
#include "scoring/ScoreArithmetic.h"
#include "scoring/StatisticsWindow.h"
#include "setup/SetupWindow.h"

#include <vector>

namespace {

int batchDepth = 0;
bool countsPending = false;

// A cell's text inside the results data string: "~" and "|" separate its fields and records.
QString dataField(QString text)
{
    text.replace(QLatin1Char('~'), QLatin1Char('.'));
    text.replace(QLatin1Char('|'), QLatin1Char('_'));
    return text;
}

} // namespace

ScoringBatch::ScoringBatch() { ++batchDepth; }

ScoringBatch::~ScoringBatch()
{
    if (--batchDepth == 0 && countsPending) {
        countsPending = false;
        Judge().CountAuditioned(0);
    }
}

bool ScoringBatch::active() { return batchDepth > 0; }

PostingLists EventLists() { return {Judged().JudgedList, Results().rList}; }

void JudgeWindow::InsertIntoJudged(const PostingLists& into)
{
    ListModel& judged = into.cards;
    ListModel& results = into.results;
    const int lines = Scores.rowCount() - 1;
    const int tl = lines;
    judged.addRow({ScoreStudent.cell(0, ScoreStudentCol::ID)});
    const int card = judged.lastIndex();
    results.addRow();
    results.setCell(results.lastIndex(), ResultsCol::SortString, SortScore.text());
    judged.setCell(card, JudgedCol::Scored, ScoredTime.text().mid(8));
    judged.setCellTag(card, JudgedTag::Kind, ListModel::tagText(ScoreStudent.cellTag(0, LinkTag::Kind)));
    for (int j = 1; j <= JudgeCount; ++j)
        for (int r = 0; r < lines; ++r)
            judged.setCell(card, JudgedCol::FirstRaw + (j - 1) * lines + r, Scores.cell(r, GridCol::raw(j)));
    judged.setCell(card, JudgedCol::Score, Scores.cell(tl, GridCol::Total));
    const QString category = ScoreStudent.cell(0, ScoreStudentCol::Category);
    judged.setCellTag(card, JudgedTag::Category, category);
    if (!postedCategories_.contains(category, Qt::CaseInsensitive)) postedCategories_ << category;
    qint64 allJudges = 0;
    for (int j = 1; j <= kMaxJudges; ++j) allJudges += CentsOf(Scores.cell(tl, GridCol::weighted(j)));
    judged.setCellTag(card, JudgedTag::JudgeTotalSum, FormatCents(allJudges, QStringLiteral("0000.00")));
    const QString categoryField = FormatNumber(99 - IntVal(category.left(2)), QStringLiteral("00"));
    for (int j = 1; j <= kMaxJudges; ++j) {
        const QString total = Scores.cell(tl, GridCol::weighted(j));
        if (total.isEmpty()) break;
        judged.setCellTag(card, JudgedTag::FirstJudgeTotal + 2 * (j - 1),
                          categoryField + QLatin1Char('-') + FormatCents(CentsOf(total), QStringLiteral("0000.00")));
    }
}

void JudgeWindow::ToResults(const PostingLists& into)
{
    ListModel& results = into.results;
    const int r = results.lastIndex();
    const auto student = [this](int c) { return ScoreStudent.cell(0, c); };
    results.setCell(r, ResultsCol::Category, student(ScoreStudentCol::Category));
    results.setCell(r, ResultsCol::ID, student(ScoreStudentCol::ID));
    results.setCell(r, ResultsCol::FirstName, student(ScoreStudentCol::FirstName));
    results.setCell(r, ResultsCol::LastName, student(ScoreStudentCol::LastName));
    results.setCell(r, ResultsCol::School, SchoolGradeCell(student(ScoreStudentCol::School), student(ScoreStudentCol::Gd)));
    results.setCell(r, ResultsCol::Score, Scores.cell(Scores.lastIndex(), GridCol::Total));
    results.setCellTag(r, ResultsTag::DataString, PutAllDataInResultsScreen());
    if (secondaryOnScreen()) {
        const auto link = [this](int t) { return ListModel::tagText(ScoreStudent.cellTag(0, t)); };
        results.setCellTag(r, ResultsTag::Kind, kSecondaryKind);
        results.setCellTag(r, ResultsTag::LinkKey, link(LinkTag::Key));
        const int n = IntVal(link(LinkTag::Count)) + 1;
        results.setCellTag(r, ResultsTag::SecondaryCount, n);
        // The other secondaries' IDs, as the secondary's link tags list them.
        for (int i = 0; i < n - 1 && LinkTag::FirstId + i < ScoreStudentCol::Count; ++i)
            results.setCellTag(r, ResultsTag::OtherSecondaries + i, link(LinkTag::FirstId + i));
        ListModel& judged = into.cards;
        judged.setCellTag(judged.lastIndex(), JudgedTag::PrimaryOrSecondaries, results.cellTag(r, ResultsTag::LinkKey));
        TotalSecondary(into);
    }
    CountAuditioned(0);
}

void JudgeWindow::SortPostedResults()
{
    // In relational mode a posted card moves the places of every card of its category: their
    // keys are made first, as a full ranking makes them, so that the student stands in his place
    // at once, not after the last category until the next Sort Groups.
    if (Results().RelationalSort.value()) Judged().RelationalKeysOf(postedCategories_);
    postedCategories_.clear();
    PrintResults().SortResults();
}

QString JudgeWindow::PutAllDataInResultsScreen()
{
    QStringList student;
    for (int c = 0; c < ScoreStudentCol::Count; ++c) student << dataField(ScoreStudent.cell(0, c));
    QString data = student.join(QLatin1Char('~')) + QLatin1Char('|');
    // With one judge only his raw and weighted scores are written; with more, every judge's
    // pair and the line total. On the total row each judge's total stands where his weighted
    // scores stand, and the grand total where the line totals stand.
    const int last = JudgeCount == 1 ? GridCol::weighted(1) : GridCol::Total;
    const int grandColumn = JudgeCount < kMaxJudges ? GridCol::raw(JudgeCount + 1) : GridCol::Total;
    const int tl = Scores.rowCount() - 1;
    QString separator = QStringLiteral("~");
    int judgeMarks = 0;
    for (int g = 0; g <= tl; ++g) {
        if (g == tl) separator = QStringLiteral("~~");
        for (int k = 0; k <= last; ++k) {
            if (k == grandColumn) separator = QStringLiteral("~");
            const QString text = Scores.cell(g, k);
            if (text.isEmpty()) continue;
            if (k == GridCol::Label) {
                if (g == tl) {
                    data += QStringLiteral("Total");
                } else {
                    const int position = FindScoreRow(ScoreStyle, g);
                    const SetupWindow& setup = Setup();
                    if (ScoreStyle >= 0 && ScoreStyle < int(setup.ScoreSets.size()))
                        data += dataField(setup.ScoreSets[size_t(ScoreStyle)][size_t(position)][ScoreLineField::Name]);
                }
                continue;
            }
            data += separator + dataField(text);
            if (g == tl && judgeMarks < kMaxJudges) {
                ++judgeMarks;
                if (isDropped(judgeMarks)) data += QLatin1Char('d');
            }
        }
        data += QLatin1Char('|');
    }
    return data;
}

int JudgeWindow::FindScoreRow(int style, int cardRow)
{
    const SetupWindow& setup = Setup();
    if (style >= 0 && style < int(setup.ScoreSets.size())) {
        const SetupWindow::ScoreSet& set = setup.ScoreSets[size_t(style)];
        // The lines in use answer first: an unused line may carry a card line too.
        std::vector<int> order = style == ScoreStyle ? LinePositions : std::vector<int>();
        for (int p = 0; p < kScoreLines; ++p) order.push_back(p);
        for (int p : order)
            if (IntVal(set[size_t(p)][ScoreLineField::CardLine]) == cardRow && !set[size_t(p)][ScoreLineField::CardLine].trimmed().isEmpty())
                return p;
    }
    MsgBox(QStringLiteral("RowSearch not found in FindScoreRow."));
    return 0;
}

void JudgeWindow::CountAuditioned(int unused)
{
    (void)unused;
    if (ScoringBatch::active()) {
        countsPending = true;
        return;
    }
    ListBox& category = Setup().Category;
    // The rows of each category, and for the statistics' total the students (a linked
    // student's secondary rows are his extra cards): kept as the results change, so that after
    // a posted card only his row is read.
    const AuditionTally::Counts counts = auditions.count(Results().rList, category.rowCount());
    for (int r = 0; r < category.rowCount(); ++r) {
        const int n = counts.perCategory[size_t(r)];
        category.setCell(r, CategoryCol::Auditioned, n > 0 ? QString::number(n) : QString());
    }
    Statistics().LoadList(counts.students);
}

void JudgeWindow::DeleteIDResults()
{
    ListBox& results = Results().rList;
    const int r = lookups.resultsById.first(results, idOnScreen());
    if (r < 0) {
        MsgBox(QStringLiteral("Student ID was not found in Results window."));
        return;
    }
    const QString primary = IsSecondaryRecord(results, r) ? ListModel::tagText(results.cellTag(r, ResultsTag::LinkKey)) : QString();
    results.removeRow(r);
    RemovePrimary(primary);
    CountAuditioned(0);
}
