// Linked totals: a primary record (a student whose category has extra score cards) is never
// scored itself. When the last of its secondaries is posted, its combined rows are written: a
// results row and a judged card whose total and key are the field-wise sums of the
// secondaries' keys. They go again when a secondary's scores are deleted or re-entered.

#include "judging/JudgeWindow.h"

#include "platform/Dialogs.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "schedule/LinkTags.h"
#include "scoring/AdjustmentLink.h"
#include "scoring/JudgedWindow.h"
#include "scoring/ScoreArithmetic.h"

#include <QPainter>

namespace {

// Link data rides as tags on the cells of the student row, so a tag number here is also a column
// index. Numbers come back as text, and callers convert them with IntVal.
QString linkTag(const JudgeWindow& judge, int tag)
{
    return ListModel::tagText(judge.ScoreStudent.cellTag(0, tag));
}

} // namespace

// ToResults calls this once the secondary's own results row is filled in and tagged, because the
// link lookup below has to count that row too. It writes to the lists it is handed, so a
// re-totalling run can build the combined rows in lists of its own.
void JudgeWindow::TotalSecondary(const PostingLists& into)
{
    // Reset before the early returns, so the flag ends true only when the combined rows were
    // really written.
    PrimaryDone.setValue(false);
    if (!secondaryOnScreen()) return;
    const QString primary = linkTag(*this, LinkTag::Key);
    if (primary.isEmpty()) return;
    // A secondary's Count covers the others but not itself. With Count 2, n is 3: the first two
    // postings return at the size test, and the third goes on to write the total.
    const int n = IntVal(linkTag(*this, LinkTag::Count)) + 1;
    ListModel& results = into.results;
    const std::vector<int> rows = lookups.resultsByLink.rows(results, primary);
    if (int(rows.size()) < n) return;

    // A combined row carries the same link key as its secondaries, so it is skipped here; its key
    // is already a sum and would be counted twice.
    QStringList keys;
    for (int r : rows)
        if (!IsPrimaryRecord(results, r)) keys << results.cell(r, ResultsCol::SortString);
    const QString body = CombinedKeyBody(keys);
    const QString category = linkTag(*this, LinkTag::PrimaryCategory);

    // The leading field of the body is the combined total, hence Val(body) for the score. The
    // category field is 99 minus the number, so category 7 gives "92*" before the body; it must
    // stay two characters wide, as primaryKey takes it back with left(2).
    results.addRow({QString(), category, primary, ScoreStudent.cell(0, ScoreStudentCol::FirstName),
                    ScoreStudent.cell(0, ScoreStudentCol::LastName),
                    SchoolGradeCell(ScoreStudent.cell(0, ScoreStudentCol::School), ScoreStudent.cell(0, ScoreStudentCol::Gd)),
                    FormatNumber(Val(body), QStringLiteral("0.00")),
                    FormatNumber(99 - IntVal(category), QStringLiteral("00")) + QLatin1Char('*') + body});
    const int row = results.lastIndex();
    // TotalPrimaries finds combined rows by this kind and gathers their secondaries through the
    // link key.
    results.setCellTag(row, ResultsTag::Kind, kPrimaryKind);
    results.setCellTag(row, ResultsTag::LinkKey, primary);
    results.setCellTag(row, ResultsTag::SecondaryCount, n);

    // The combined card names every secondary, the one that completed it first.
    QString secondaries = ScoreStudent.cell(0, ScoreStudentCol::ID);
    // The bound on Count keeps a long list of IDs within the row's columns, as the matching loop
    // in ToResults does.
    for (int t = LinkTag::FirstId; t <= n + 2 && t < ScoreStudentCol::Count; ++t)
        secondaries += QLatin1Char('*') + linkTag(*this, t);
    ListModel& judged = into.cards;
    judged.addRow({primary});
    const int card = judged.lastIndex();
    judged.setCell(card, JudgedCol::Scored, ScoredTime.text().mid(8));
    judged.setCellTag(card, JudgedTag::PrimaryOrSecondaries, secondaries);
    judged.setCellTag(card, JudgedTag::Category, category);
    judged.setCellTag(card, JudgedTag::Kind, kPrimaryKind);
    PrimaryDone.setValue(true);
}

// Removes only the combined results rows of the linked primary; its judged card stays, unlike in
// RemovePrimary.
void JudgeWindow::ClearPrimaryResults()
{
    const QString primary = linkTag(*this, LinkTag::Key);
    if (primary.isEmpty() || ScoreStudent.rowCount() == 0) return;
    ListBox& results = Results().rList;
    const std::vector<int> rows = lookups.resultsById.rows(results, primary);
    // Goes from the back because each removal shifts the rows below it: with rows 4 and 9,
    // removing 4 first would leave 9 pointing one row too far.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (IsPrimaryRecord(results, *it)) results.removeRow(*it);
}

// DeleteIDResults passes the link key it read before removing the secondary's row, or an empty
// string for an unlinked student, which ends the call at once.
void JudgeWindow::RemovePrimary(const QString& id)
{
    if (id.isEmpty()) return;
    ListBox& results = Results().rList;
    const int r = lookups.resultsById.first(results, id);
    if (r >= 0) results.removeRow(r);
    ListBox& judged = Judged().JudgedList;
    const int card = lookups.judgedById.first(judged, id);
    if (card >= 0) judged.removeRow(card);
}

void JudgeWindow::DisplaySecondaryTotalScores()
{
    Scores.setVisible(false);
    ScratchBox.setVisible(true);
    PutScoresInScratchBoxFromPrimary();
    // The fill has just disabled printing. It comes back only if the last row is the grand total,
    // and the comparison ignores case because that label is written in capitals.
    if (ScratchBox.rowCount() > 0 && CiEquals(ScratchBox.cell(ScratchBox.lastIndex(), ScratchCol::Category), QStringLiteral("Grand Total")))
        setUsable(PrintNow, true);
}

namespace {

// The scored secondaries of the primary (category, score) in category order, then the
// primary's own results row when it has one.
void fillScratchBox(JudgeWindow& judge, const QString& primary)
{
    ListBox& box = judge.ScratchBox;
    box.deleteAllRows();
    const ListBox& judged = Judged().JudgedList;
    for (int r : judge.lookups.judgedByLink.rows(judged, primary))
        box.addRow({ListModel::tagText(judged.cellTag(r, JudgedTag::Category)), judged.cell(r, JudgedCol::Score)});
    // Keys are taken in row order, one for each row, and sorted before the primary's row is added,
    // so that row stays last, where the callers and the painting look for it.
    std::vector<QString> keys;
    for (int r = 0; r < box.rowCount(); ++r) keys.push_back(box.cell(r, ScratchCol::Category));
    box.sortByKeys(keys, false);
    const ListBox& results = Results().rList;
    const int r = judge.lookups.resultsById.first(results, primary);
    if (r >= 0) box.addRow({results.cell(r, ResultsCol::Category), results.cell(r, ResultsCol::Score)});
}

} // namespace

void JudgeWindow::PutScoresInScratchBoxFromPrimary()
{
    setUsable(PrintNow, false);
    fillScratchBox(*this, ScoreStudent.cell(0, ScoreStudentCol::ID));
    // Here the primary itself is on screen, so Count is used without the extra one: Count 3 needs
    // four rows, three secondaries and the combined one. Three rows mean the total has not been
    // written yet.
    const int n = IntVal(linkTag(*this, LinkTag::Count));
    if (ScratchBox.rowCount() == n + 1) {
        ScratchBox.setCell(ScratchBox.lastIndex(), ScratchCol::Category, QStringLiteral("GRAND TOTAL"));
        ShowStoredAdjustment();
    } else {
        ScratchBox.addRow({QStringLiteral("Scores are"), QStringLiteral("incomplete.")});
    }
}

// Works from TempID instead of the student on screen, and leaves out the completeness test, the
// grand total label and the stored adjustment.
void JudgeWindow::PutScoresInScratchBox()
{
    fillScratchBox(*this, TempID);
}

// Must run while the primary's card is still in the judged list: the answer is kept in a flag, and
// WarnAboutPrimaryAdjustments reads that flag without looking at the card again.
void JudgeWindow::HasThisPrimaryScoreBeenAdjusted()
{
    PrimaryHasBeenAdjusted.setValue(false);
    if (!secondaryOnScreen()) return;
    const ListBox& judged = Judged().JudgedList;
    const int card = lookups.judgedById.first(judged, linkTag(*this, LinkTag::Key));
    if (card < 0) return;
    // The adjustment tag is placed relative to the last column, so its index moves with the number
    // of columns in the judged list.
    const int amount = judged.columnCount() - JudgedTag::AdjustPointsFromEnd;
    if (!ListModel::tagText(judged.cellTag(card, amount)).isEmpty()) PrimaryHasBeenAdjusted.setValue(true);
}

// The secondary must still be on screen, since the message takes the primary's category and ID
// from its link tags.
void JudgeWindow::WarnAboutPrimaryAdjustments()
{
    if (!PrimaryHasBeenAdjusted.value()) return;
    Beep();
    MsgBox(QStringLiteral("You have chosen to update the displayed secondary scores. The primary scores (") +
           linkTag(*this, LinkTag::PrimaryCategory) + QStringLiteral(") will also be automatically updated. ") +
           QStringLiteral("HOWEVER, the previous manual adjustment to the primary total score has been deleted. ") +
           QStringLiteral("If you'd like to adjust the primary score, search for primary ID# ") +
           linkTag(*this, LinkTag::Key) + QStringLiteral(" after entering your new scores."));
}

void JudgeWindow::HandleAdjustedScores()
{
    AdjustmentMsg.setText(QString());
    ReloadStoredAdjustment();
}

void JudgeWindow::ScratchBox_Open()
{
    ScratchBox.setColumnAlignment(ScratchCol::Category, Align::Right);
    ScratchBox.setColumnAlignment(ScratchCol::Score, Align::Right);
}

bool JudgeWindow::ScratchBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    (void)column;
    // Only the closing row is coloured; its label tells the two outcomes apart, "GRAND TOTAL" in
    // yellow and "Scores are" in red.
    if (row != ScratchBox.rowCount() - 1) return false;
    const QString label = ScratchBox.cell(row, ScratchCol::Category);
    QColor colour;
    if (CiContains(label, QStringLiteral("Grand"))) colour = QColor(0xFF, 0xFF, 0x00);
    else if (CiContains(label, QStringLiteral("Score"))) colour = QColor(0xFF, 0x00, 0x00);
    else return false;
    g.fillRect(cell, colour);
    return true;
}
