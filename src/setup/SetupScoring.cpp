// The Scoring page: score sets and their twelve lines, the category/score-set assignments,
// and the check of all of them when the organiser finishes the set-up.
//
// ScoreLines is a view of one set of ScoreSets, the set `page`. That holds at every moment:
// every edit of a line and every reorder goes into that set at once, choosing another set
// first stores the shown lines into the set they came from, and removing sets never leaves
// `page` (or the lines shown) naming a set that is gone. So nothing the organiser typed is
// lost, and nothing is filed into the wrong set.

#include "setup/SetupWindow.h"

#include "app/App.h"
#include "formats/CategoryReference.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/Keys.h"
#include "platform/core/Text.h"
#include "results/RankTieBreakersWindow.h"
#include "setup/SetupErrorWindow.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kLines = 12;
using namespace ScoreLineField;

QString lineLetter(int cardLine) { return QString(QChar(u'A' + cardLine)); }

// The set number a chooser item names: its last two characters ("Score Set #07" -> 7).
int itemSetNumber(const QString& item) { return IntVal(item.right(2)); }

bool validSet(const SetupWindow& s, int set) { return set >= 0 && set < int(s.ScoreSets.size()); }

// Line `row` of the list as a line of the store.
SetupWindow::ScoreLine lineOfRow(const SetupWindow& s, int row)
{
    return {s.ScoreLines.cell(row, ScoreLinesCol::Letter), s.ScoreLines.cell(row, ScoreLinesCol::Name), s.ScoreLines.cell(row, ScoreLinesCol::Value),
            ListModel::tagText(s.ScoreLines.cellTag(row, ScoreLinesCol::Letter))};
}

// Shows set `page` in the list (a set never shown gets its letters and card lines first),
// without touching the chooser.
void showLines(SetupWindow& s)
{
    if (s.ScoreSets.empty()) s.ScoreSets.resize(1);
    s.page = std::clamp(s.page, 0, int(s.ScoreSets.size()) - 1);
    SetupWindow::ScoreSet& set = s.ScoreSets[size_t(s.page)];
    if (set[0][Letter].isEmpty()) {
        for (int p = 0; p < kLines; ++p) {
            set[size_t(p)][Letter] = lineLetter(p);
            set[size_t(p)][CardLine] = QString::number(p);
        }
    }
    while (s.ScoreLines.rowCount() < kLines) s.ScoreLines.addRow();
    for (int p = 0; p < kLines; ++p) {
        const SetupWindow::ScoreLine& line = set[size_t(p)];
        s.ScoreLines.setCell(p, ScoreLinesCol::Letter, line[Letter]);
        s.ScoreLines.setCell(p, ScoreLinesCol::Name, line[Name]);
        s.ScoreLines.setCell(p, ScoreLinesCol::Value, line[Value]);
        s.ScoreLines.setCellTag(p, ScoreLinesCol::Letter, line[CardLine]);
    }
}

void enableScoreLists(SetupWindow& s, bool on)
{
    s.ScoreLines.setEnabled(on);
    s.CategoryScoring.setEnabled(on);
}

// The lines with values are what judging reads: it counts them (k) and takes the first k
// positions of the set as card lines A to the k-th letter. A set is usable only when its
// valued lines fill exactly those positions and carry exactly those card lines, in any
// order (the order is the tie-break order).
bool valuedLinesAreTheFirstLines(const SetupWindow::ScoreSet& set, int* valued)
{
    int k = 0;
    for (const SetupWindow::ScoreLine& line : set)
        if (!line[Value].isEmpty()) ++k;
    *valued = k;
    std::vector<char> seen(size_t(kLines), 0);
    for (int p = 0; p < k; ++p) {
        const SetupWindow::ScoreLine& line = set[size_t(p)];
        if (line[Value].isEmpty()) return false;
        bool ok = false;
        const int card = line[CardLine].trimmed().toInt(&ok);
        if (!ok || card < 0 || card >= k || seen[size_t(card)]) return false;
        seen[size_t(card)] = 1;
    }
    return true;
}

} // namespace

// --- Creating the page ------------------------------------------------------------------------

void SetupWindow::ScoreCount_Open()
{
    if (IntVal(ScoreCount.text()) < 1) ScoreCount.setText(QStringLiteral("1"));
}

void SetupWindow::ScoreLines_Open()
{
    for (int c = 0; c < ScoreLines.columnCount(); ++c) ScoreLines.setColumnAlignment(c, Align::Center);
    ScoreLines.setColumnType(ScoreLinesCol::Name, ColumnType::Editable);
    ScoreLines.setColumnType(ScoreLinesCol::Value, ColumnType::Editable);
    ScoreLines.setRowHeight(30);
    if (!ScoreSets.empty() && ScoreSets[0][0][Letter].isEmpty()) {
        for (int p = 0; p < kLines; ++p) {
            ScoreLines.addRow({lineLetter(p)});
            ScoreSets[0][size_t(p)][Letter] = lineLetter(p);
            ScoreSets[0][size_t(p)][CardLine] = QString::number(p);
            ScoreLines.setCellTag(p, ScoreLinesCol::Letter, p);
        }
        page = 0;
    }
    for (int c = 0; c < ScoreLines.columnCount(); ++c) ScoreLines.setColumnSortDirection(c, 0);

    // Every edit of a line reaches its set at once, and so does a new order of the lines
    // made by dragging: what the list shows is always what the store holds.
    ScoreLines.CellTextChange = [this](int r, int c) { ScoreLines_CellTextChange(r, c); };
    ScoreLines.CellAction = [this](int r, int c) { ScoreLines_CellTextChange(r, c); };
    connect(&ScoreLines, &QAbstractItemModel::rowsMoved, this, [this] { LoadScoreSets(); });
    connect(&ScoreLines, &QAbstractItemModel::layoutChanged, this, [this] { LoadScoreSets(); });
}

void SetupWindow::CategoryScoring_Open()
{
    CategoryScoring.setColumnAlignment(CategoryScoringCol::Category, Align::Center);
    CategoryScoring.setColumnAlignment(CategoryScoringCol::Set, Align::Center);
    CategoryScoring.setRowHeight(25);
}

// --- The number of sets -----------------------------------------------------------------------

void SetupWindow::UpDown_Up()
{
    const int n = std::max(1, IntVal(ScoreCount.text())) + 1;
    if (n > kMaxScoreSets) {
        // The chooser's items and a category's set number hold two digits.
        Beep();
        MsgBox(QStringLiteral("There may be no more than 99 score sets."));
        return;
    }
    ScoreCount.setText(QString::number(n));
    BuildPopup1();
    ScoreSets.resize(size_t(n));
    enableScoreLists(*this, false);
}

void SetupWindow::UpDown_Down()
{
    // A set removed under a run would take the lines of its categories with it.
    if (RefusedWhileRunning(kChangingScoreSets)) return;
    int n = std::clamp(IntVal(ScoreCount.text()), 1, kMaxScoreSets);
    if (n > 1 && validSet(*this, n - 1)) {
        const ScoreSet& last = ScoreSets[size_t(n - 1)];
        const bool used = std::any_of(last.begin(), last.end(), [](const ScoreLine& l) {
            return !l[Name].isEmpty() || !l[Value].isEmpty();
        });
        if (used && AskCustom(QStringLiteral("Score set #") + ScoreCount.text() +
                                  QStringLiteral(" will be deleted if you reduce the number of score types."),
                              QStringLiteral("Do you wish to continue anyway? "), MsgIcon::Caution,
                              {QStringLiteral("No"), QStringLiteral("Yes")}, 0) != 1)
            return;
    }
    if (n > 1) --n;
    ScoreCount.setText(QString::number(n));
    BuildPopup1();
    ScoreSets.resize(size_t(n));
    enableScoreLists(*this, false);
    // The set shown may just have gone: show the last set left instead, so that the lines in
    // the list and `page` always name a set that exists, and no later store of the shown
    // lines files the removed set's lines into another set.
    if (page >= n) {
        page = n - 1;
        showLines(*this);
    }
}

void SetupWindow::BuildPopup1()
{
    buildingPopup1 = true;
    PopupMenu1.deleteAllRows();
    const int n = std::clamp(IntVal(ScoreCount.text()), 1, kMaxScoreSets);
    for (int i = 1; i <= n; ++i)
        PopupMenu1.addRow(QStringLiteral("Score Set #") + (i < 10 ? QStringLiteral("0") : QString()) +
                          QString::number(i));
    PopupMenu1.setListIndex(-1);
    buildingPopup1 = false;
}

// --- Choosing and showing a set ---------------------------------------------------------------

void SetupWindow::SetPage()
{
    // Without a chosen item (right after either arrow) there is no set to read: `page` keeps
    // naming the set shown.
    if (PopupMenu1.listIndex() < 0) return;
    const int set = itemSetNumber(PopupMenu1.text()) - 1;
    if (validSet(*this, set)) page = set;
}

void SetupWindow::PopupMenu1_Change()
{
    if (buildingPopup1 || PopupMenu1.listIndex() < 0) return;
    // The lines shown belong to the set shown until now: store them there first.
    LoadScoreSets();
    enableScoreLists(*this, true);
    ScoreLines.setFocus();
    SetPage();
    DisplayScores();
}

void SetupWindow::DisplayScores()
{
    showLines(*this);
    if (page < PopupMenu1.listCount()) PopupMenu1.setListIndex(page);
}

void SetupWindow::PopupMenu1_MouseEnter()
{
    AreScoreValuesCorrect();
}

// --- Editing the lines ------------------------------------------------------------------------

bool SetupWindow::ScoreLines_CellClick(int row, int column, int x, int y)
{
    (void)row;
    (void)x;
    (void)y;
    ScoreLinesColumn = column;
    return false;
}

bool SetupWindow::ScoreLines_CellKeyDown(int row, int column, int key)
{
    if (key != Key::Tab) return false;
    if (column == ScoreLinesCol::Name) {
        ScoreLines.editCell(row, ScoreLinesCol::Value);
    } else {
        const int n = ScoreLines.rowCount();
        ScoreLines.editCell(n > 0 ? (row + 1) % n : 0, ScoreLinesCol::Name);
    }
    return true;
}

void SetupWindow::ScoreLines_CellTextChange(int row, int column)
{
    if (!validSet(*this, page) || row < 0 || row >= kLines) return;
    ScoreLine& stored = ScoreSets[size_t(page)][size_t(row)];
    // Re-Score All reads the values and the receipts the names from a run's start to its end: a
    // line typed under a run goes back to what its set holds.
    if (RunHold::active()) {
        if (lineOfRow(*this, row) == stored) return;
        if (column == ScoreLinesCol::Name || column == ScoreLinesCol::Value)
            ScoreLines.setCell(row, column, stored[size_t(column == ScoreLinesCol::Name ? Name : Value)]);
        QTimer::singleShot(0, this, RefusalToSayLater(kChangingScoreSets));
        return;
    }
    stored = lineOfRow(*this, row);
}

void SetupWindow::ScoreLines_Change()
{
    LoadScoreSets();
}

void SetupWindow::LoadScoreSets()
{
    // `page` always names the set the list shows; an index outside the store is never used.
    if (!validSet(*this, page)) return;
    for (int p = 0; p < kLines; ++p) ScoreSets[size_t(page)][size_t(p)] = lineOfRow(*this, p);
}

// --- Category assignments ---------------------------------------------------------------------

bool SetupWindow::CategoryScoring_CellClick(int row, int column, int x, int y)
{
    (void)x;
    (void)y;
    if (column != CategoryScoringCol::Set || row < 0 || row >= CategoryScoring.rowCount()) return false;
    // Without a chosen set (right after either arrow) there is nothing to assign.
    const int set = PopupMenu1.listIndex() < 0 ? 0 : itemSetNumber(PopupMenu1.text());
    return AssignScoreSet(row, set);
}

bool SetupWindow::CategoryScoring_KeyDown(int key)
{
    int set = 0;
    if (key == Key::Space || key == Key::Return || key == Key::Enter) {
        if (PopupMenu1.listIndex() < 0) {
            Beep();
            return true;
        }
        set = itemSetNumber(PopupMenu1.text());
    } else if (key >= '0' && key <= '9') {
        set = key - '0';
        // A digit names a set of the event, or none: nothing is assigned then.
        if (set < 1 || set > IntVal(ScoreCount.text()) || !validSet(*this, set - 1)) {
            Beep();
            return true;
        }
    } else {
        return false;
    }
    const int row = CategoryScoring.keyRow();
    if (row < 0) {
        Beep();
        return true;
    }
    CategoryScoring.setListIndex(row);
    AssignScoreSet(row, set);
    return true;
}

bool SetupWindow::AssignScoreSet(int row, int set)
{
    if (row < 0 || row >= CategoryScoring.rowCount()) return false;
    const int category = IntVal(CategoryScoring.cell(row, CategoryScoringCol::Category));
    if (isPrimaryCategory(category)) {
        MsgBox(CategoryNameOf(CategoryScoring.cell(row, CategoryScoringCol::Category)) +
               QStringLiteral(" is a primary linked category. You may not assign it a score set. ") +
               QStringLiteral("You may, however, assign it's secondary categories a score."));
        return true;
    }
    if (set < 1) return false;
    // A run reads each category's score set from its start to its end.
    if (RefusedWhileRunning(QStringLiteral("Assigning a score set"))) return true;
    const QString text = QString::number(set);
    CategoryScoring.setCell(row, CategoryScoringCol::Set, text);
    if (category >= 0 && category < Category.rowCount()) Category.setCell(category, CategoryCol::ScoreSet, text);
    return false;
}

bool SetupWindow::CategoryScoring_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    if (row < 0 || row >= CategoryScoring.rowCount() || column != CategoryScoringCol::Set) return false;
    if (CategoryScoring.cell(row, CategoryScoringCol::Set) != QLatin1String("0")) return false;
    g.fillRect(cell, QColor(150, 150, 150));
    return true;
}

// --- Buttons ----------------------------------------------------------------------------------

void SetupWindow::RankTieBrk_Action()
{
    RankTieBreakers().show();
}

void SetupWindow::CTagScores_Action()
{
    App().ShowHideCellTags(ScoreLines);
}

// --- Checks -----------------------------------------------------------------------------------

bool SetupWindow::AreScoreValuesCorrect()
{
    for (int r = 0; r < ScoreLines.rowCount(); ++r) {
        // An empty value leaves the line undefined; anything else must read wholly as a whole
        // number: "abc" or "7 points" is no more a score value than 12.5.
        const QString text = ScoreLines.cell(r, ScoreLinesCol::Value).trimmed();
        if (text.isEmpty()) continue;
        bool number = false;
        const double v = text.toDouble(&number);
        const bool whole = number && v >= double(INT_MIN) && v <= double(INT_MAX) && v == std::trunc(v);
        if (!whole) {
            Beep();
            MsgBox(QStringLiteral("There's an invalid scoring value in the Scoring Definitions/Values box.") + kEol +
                   kEol + QStringLiteral("Whole numbers only, please."));
            return true;
        }
    }
    return false;
}

bool SetupWindow::SetupErrors()
{
    if (AreScoreValuesCorrect()) return true;

    SetupErrorWindow& dialog = SetupError();
    dialog.hide();
    dialog.Errors.setText(QString());

    LoadScoreSets();

    const int n = std::max(0, IntVal(ScoreCount.text()));
    const ScoreSet emptySet{};
    auto setAt = [&](int s) -> const ScoreSet& { return validSet(*this, s) ? ScoreSets[size_t(s)] : emptySet; };

    QString errors;
    auto add = [&errors](const QString& line) { errors += line + kEol; };

    // Every line defined wholly or left wholly empty; the first line always defined.
    for (int s = 0; s < n; ++s) {
        for (int p = 0; p < kLines; ++p) {
            const ScoreLine& l = setAt(s)[size_t(p)];
            const bool noName = l[Name].isEmpty();
            const bool noValue = l[Value].isEmpty();
            if (noName != noValue || (p == 0 && (noName || noValue)))
                add(QStringLiteral("Names/Values have not been defined for set ") + QString::number(s + 1) +
                    QStringLiteral(", Line ") + l[Letter] + QStringLiteral("."));
        }
    }
    for (int s = 0; s < n; ++s) {
        for (int p = 0; p < kLines; ++p) {
            const ScoreLine& l = setAt(s)[size_t(p)];
            if (Val(l[Value]) > 100)
                add(QStringLiteral("Scores may not be greater than 100 for set ") + QString::number(s + 1) +
                    QStringLiteral(", Line ") + l[Letter] + QStringLiteral("."));
        }
    }
    // Judging reads the first k lines of a set as card lines A onward (k = lines with values).
    for (int s = 0; s < n; ++s) {
        int k = 0;
        if (valuedLinesAreTheFirstLines(setAt(s), &k) || k == 0) continue;
        if (k == 1)
            add(QStringLiteral("The line with a value must be Line A, at the top of set ") + QString::number(s + 1) +
                QStringLiteral("."));
        else
            add(QStringLiteral("The lines with values must be Lines A to ") + lineLetter(k - 1) +
                QStringLiteral(", at the top of set ") + QString::number(s + 1) + QStringLiteral("."));
    }
    // Every category that is not a primary linked category needs an existing set.
    for (int r = 0; r < CategoryScoring.rowCount(); ++r) {
        const int category = IntVal(CategoryScoring.cell(r, CategoryScoringCol::Category));
        if (isPrimaryCategory(category)) continue;
        const int set = IntVal(CategoryScoring.cell(r, CategoryScoringCol::Set));
        if (set < 1 || set > n)
            add(QStringLiteral("The value for SET Column, ") + CategoryScoring.cell(r, CategoryScoringCol::Category) + QStringLiteral(", is invalid."));
    }

    if (errors.isEmpty()) return false;
    dialog.Errors.setText(QStringLiteral("Please make the following corrections before proceeding.") + kEol + kEol +
                          errors);
    dialog.showModal();
    return true;
}
