#include "scoring/AdjustScoreWindow.h"

#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/StudentIds.h"
#include "scoring/JudgedWindow.h"
#include "scoring/ScoringStation.h"

#include <QPointer>
#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace {

QPointer<AdjustScoreWindow> instance;
// Set while the program itself closes the dialog: only the user's close box switches the
// card reader back on.
bool closingFromCode = false;

constexpr double kHighestTotal = 9999.99;
// Totals are sums of hundredths; this leaves room for their binary rounding only.
constexpr double kTolerance = 1e-9;

ListBox& judged() { return Judged().JudgedList; }

// The first stored card of an ID, as a search from the top finds it; -1 when none.
// Looked up by the station's index: a receipt run loads each student's adjustment, and a scan
// of every card for each would make a receipt cost more the larger the event.
int firstCard(const QString& id)
{
    return Judge().lookups.judgedById.first(judged(), id);
}

// Ties the loaded adjustment to the card the student has now.
void tieToCard(LoadedAdjustment& loaded, const QString& id)
{
    loaded.id = id;
    const int row = firstCard(id);
    loaded.hasCard = row >= 0;
    loaded.cardStamp = row >= 0 ? judged().cell(row, JudgedCol::Scored) : QString();
}

void syncFlag()
{
    if (instance) instance->OldAdjustmentsFound.setValue(Loaded().found);
}

// The list whose bottom-right cell shows the total of the student on screen.
ListModel* shownTotalList()
{
    ScoringStation& s = Station();
    if (s.ScratchBox && s.ScratchBox->visible()) return s.ScratchBox;
    return s.Scores;
}

// The same, chosen by the kind of record on screen: a primary's total is its combined one.
ListModel* totalListByKind()
{
    ScoringStation& s = Station();
    return OnScreen::isPrimary() ? static_cast<ListModel*>(s.ScratchBox) : static_cast<ListModel*>(s.Scores);
}

// `comment` is where the organiser's own words stand in it: a long comment gives up its end, so
// that the amount before it and the original total after it stay in sight.
void setNote(const QString& text, std::pair<qsizetype, qsizetype> comment = {0, 0})
{
    if (StaticText* note = Station().AdjustmentMsg) {
        note->setText(text, comment.first, comment.second);
        note->repaint();
    }
}

// The ranking key with its total field (field 1) rewritten; the other fields stay in place.
QString withTotal(const QString& key, double total)
{
    QStringList fields = key.split(QLatin1Char('*'));
    if (fields.size() > 1) fields[1] = FormatNumber(total, QStringLiteral("0000.00"));
    return fields.join(QLatin1Char('*'));
}

QString tagOf(const ListModel& list, int row, int column) { return ListModel::tagText(list.cellTag(row, column)); }

} // namespace

// --- The loaded adjustment -------------------------------------------------------------------

LoadedAdjustment& Loaded()
{
    static LoadedAdjustment loaded;
    return loaded;
}

bool LoadedAdjustment::belongsToStudentOnScreen() const
{
    if (id.isEmpty() || !SameStudentId(id, OnScreen::id())) return false;
    const int row = firstCard(id);
    if ((row >= 0) != hasCard) return false;
    return row < 0 || judged().cell(row, JudgedCol::Scored) == cardStamp;
}

// --- The dialog ------------------------------------------------------------------------------

AdjustScoreWindow::AdjustScoreWindow()
    : Window(QStringLiteral("AdjustScore"), QStringLiteral("Adjust Score"), 359, 387, Kind::Dialog),
      AdjustmentNumber(this, QStringLiteral("AdjustmentNumber"), 262, 246, 77, 22),
      Comment(this, QStringLiteral("Comment"), 156, 281, 183, 22),
      Finished(this, QStringLiteral("Finished"), 259, 315, 80, 20, QStringLiteral("Finished")),
      StaticText1(this, QStringLiteral("StaticText1"), 20, 14, 319, 219,
                  QStringLiteral("You can adjust the total score for the displayed student. Enter a positive number to "
                                 "raise the student's score, a negative to lower it.\n\n"
                                 "If you add % to the end of your number, Tessivar will calculate a percentage change. "
                                 "If the original score is 200, -10% will result in 180.\n\n"
                                 "The comment area allows you to indicate the reason for the adjustment.\n\n"
                                 "To return to the original total, click Clear Values, then Finished."),
                  true),
      StaticText2(this, QStringLiteral("StaticText2"), 118, 245, 138, 22, QStringLiteral("Score Adjustment:")),
      StaticText3(this, QStringLiteral("StaticText3"), 79, 281, 73, 22, QStringLiteral("Comment:")),
      Clear(this, QStringLiteral("Clear"), 144, 315, 103, 20, QStringLiteral("Clear Values")),
      CloseMe(this, QStringLiteral("CloseMe"), 259, 347, 80, 20, QStringLiteral("Close")),
      OldAdjustmentsFound(this, QStringLiteral("OldAdjustmentsFound"), 0, 451, 171, 20,
                          QStringLiteral("OldAdjustmentsFound"))
{
    instance = this;
    StaticText2.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText3.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Finished.setDefault(true);
    Finished.Action = [this] { Finished_Action(); };
    Clear.Action = [this] { Clear_Action(); };
    CloseMe.Action = [this] { CloseMe_Action(); };
    // The typed texts stay with the adjustment while the dialog is only hidden.
    AdjustmentNumber.TextChange = [this] { Loaded().amount = AdjustmentNumber.text(); };
    Comment.TextChange = [this] { Loaded().comment = Comment.text(); };
}

AdjustScoreWindow::~AdjustScoreWindow() = default;

AdjustScoreWindow* AdjustScoreWindow::existing() { return instance && !instance->isClosed() ? instance.data() : nullptr; }

void AdjustScoreWindow::Event_Open()
{
    if (OnScreen::hasStudent()) Adjustment::LoadAdjustmentValuesFromJudged();
    showLoaded();
}

void AdjustScoreWindow::showLoaded()
{
    const LoadedAdjustment loaded = Loaded();  // setting the fields writes back into it
    AdjustmentNumber.setText(loaded.amount);
    Comment.setText(loaded.comment);
    OldAdjustmentsFound.setValue(loaded.found);
}

bool AdjustScoreWindow::Event_KeyDown(int key)
{
    if (key != Key::Return && key != Key::Enter) return false;
    Finished.push();
    return true;
}

bool AdjustScoreWindow::Event_CancelClose(bool appQuitting)
{
    (void)appQuitting;
    // The close box is a way out of the dialog like Close.
    if (!closingFromCode && isModalShowing() && OnScreen::cardMode()) OnScreen::readerOn();
    return false;
}

void AdjustScoreWindow::Event_Close()
{
    // Closing discards what the dialog held; the next use starts afresh.
    Loaded().clear();
}

void AdjustScoreWindow::Finished_Action() { FinishedButton(); }

void AdjustScoreWindow::Clear_Action()
{
    AdjustmentNumber.setText(QString());
    Comment.setText(QString());
}

void AdjustScoreWindow::CloseMe_Action()
{
    if (OnScreen::cardMode()) OnScreen::readerOn();
    hide();
}

void AdjustScoreWindow::OkToAdjust()
{
    // What the dialog holds belongs to one stored card; new scores or a deletion drop it.
    if (!Loaded().belongsToStudentOnScreen()) Adjustment::Discard();
    AdjustScoreWindow& dialog = AdjustScore();
    dialog.hide();
    const bool cardMode = OnScreen::cardMode();
    if (cardMode) OnScreen::readerOff();
    QString refusal;
    if (!OnScreen::hasStudent()) {
        refusal = cardMode ? QStringLiteral("Please feed a card.") : QStringLiteral("Please enter an ID number.");
    } else if (!OnScreen::isPrimary()) {
        if (OnScreen::lastCell(Station().Scores).isEmpty())
            refusal = QStringLiteral("The total weighted scores must be complete before adjustments can be made.");
    } else if (CiEquals(OnScreen::lastCell(Station().ScratchBox), QStringLiteral("incomplete."))) {
        refusal = QStringLiteral("Scores must be complete before adjustments can be made.");
    }
    if (refusal.isEmpty() && firstCard(OnScreen::id()) < 0) {
        // An adjustment belongs to a stored card; the scores on screen are none (never posted,
        // deleted since, or a card a stopped run took back out).
        refusal = QStringLiteral("ID# ") + OnScreen::id() +
                  QStringLiteral(" has no judged card in this event, so there is nothing to adjust. Nothing was "
                                 "changed.");
    }
    if (!refusal.isEmpty()) {
        Beep();
        MsgBox(refusal);
        if (cardMode) OnScreen::readerOn();
        return;
    }
    // The texts kept from the last time show selected: the next entry replaces them, where
    // typed after them it would make "Over time7" of the comment and no number of the amount.
    dialog.AdjustmentNumber.selectAll();
    dialog.Comment.selectAll();
    // The typing goes into the amount, whatever control had the keys when the dialog was left
    // (its Close button, pushed with Return).
    dialog.AdjustmentNumber.setFocus();
    dialog.showModal();
    // Left without an adjustment (Close, its close box) as after Finished: the operator types
    // the next ID at once.
    if (Station().IDReady) Station().IDReady();
}

void AdjustScoreWindow::FinishedButton()
{
    LoadedAdjustment& loaded = Loaded();
    QString text = AdjustmentNumber.text();
    if (loaded.OriginalTotal == 0) loaded.OriginalTotal = Val(OnScreen::lastCell(totalListByKind()));
    text = text.trimmed();
    if (!text.isEmpty()) {
        const Adjustment::Parsed parsed = Adjustment::ParseAdjustment(text, loaded.OriginalTotal);
        if (!parsed.ok) {
            MsgBox(QStringLiteral("Numbers only please in the Score Adjustment."));
            return;
        }
        text = parsed.points;
        const double total = Val(text) + loaded.OriginalTotal;
        if (total > kHighestTotal + kTolerance || total < -kTolerance) {
            MsgBox(QStringLiteral("The score adjustment may not cause the final total score to be greater than "
                                  "9999.99 or less than zero."));
            return;
        }
    }
    // An adjustment of nothing ("0", "0%") is no adjustment: it is removed like an empty one.
    if (Val(text) == 0) text.clear();
    AdjustmentNumber.setText(text);
    const QString id = OnScreen::id();
    const double original = loaded.OriginalTotal;
    const QString comment = Comment.text();

    Adjustment::DisplayScoreAdjustments();

    const int row = firstCard(id);
    if (row >= 0) {
        ListBox& list = judged();
        list.setCellTag(row, JudgedTag::PrintedMark, QString());
        if (text.isEmpty())
            AdjustTags::clear(list, row);
        else
            AdjustTags::set(list, row, FormatNumber(original, QStringLiteral("#.00")), text, comment);
    }
    if (!text.isEmpty()) {
        // The dialog stays (hidden) with what was stored, tied to the card it was stored on.
        tieToCard(Loaded(), id);
        Loaded().found = row >= 0;
        syncFlag();
    }
    Adjustment::InsertAdjustedScoreResults();
    Results().GroupEm();
    if (OnScreen::cardMode()) OnScreen::readerOn();
    // The operator types the next ID at once.
    if (Station().IDReady) Station().IDReady();
    Judge().RunBackupThread();
}

AdjustScoreWindow& AdjustScore() { return windowInstance<AdjustScoreWindow>(); }

// --- Carrying an adjustment into the event ---------------------------------------------------

namespace Adjustment {

void LoadAdjustmentValuesFromJudged()
{
    if (!OnScreen::hasStudent()) return;
    LoadedAdjustment& loaded = Loaded();
    const QString id = OnScreen::id();
    // Another student's texts and original total are not his, nor those of a card he no
    // longer has.
    if (!loaded.belongsToStudentOnScreen()) loaded.clear();
    tieToCard(loaded, id);
    loaded.found = false;
    const ListBox& list = judged();
    for (int r : Judge().lookups.judgedById.rows(list, id)) {
        if (!AdjustTags::adjusted(list, r)) continue;
        loaded.OriginalTotal = Val(AdjustTags::before(list, r));
        loaded.amount = AdjustTags::points(list, r);
        loaded.comment = AdjustTags::comment(list, r);
        loaded.found = true;
        break;
    }
    if (AdjustScoreWindow* dialog = AdjustScoreWindow::existing()) dialog->showLoaded();
}

void DisplayScoreAdjustments()
{
    if (AdjustScoreWindow* dialog = AdjustScoreWindow::existing()) dialog->hide();
    const LoadedAdjustment loaded = Loaded();
    ListModel* target = shownTotalList();
    const double points = Val(loaded.amount);
    if (points == 0) {
        setNote(QString());
        OnScreen::setLastCell(target, FormatNumber(loaded.OriginalTotal, QStringLiteral("#.00")));
        RemoveAdjustmentsFromJudgedCellTag(OnScreen::id());
        Discard();
        return;
    }
    QString note = QStringLiteral("Score ") + (points < 0 ? QStringLiteral("decreased ") : QStringLiteral("increased ")) +
                   FormatNumber(std::fabs(points), QStringLiteral("#.00"));
    note += QStringLiteral(" points.");
    std::pair<qsizetype, qsizetype> comment{0, 0};
    if (!loaded.comment.isEmpty()) {
        note += QStringLiteral(" (");
        comment = {note.size(), loaded.comment.size()};
        note += loaded.comment + QStringLiteral(")");
    }
    note += QStringLiteral(" Original: ") + FormatNumber(loaded.OriginalTotal, QStringLiteral("#.00"));
    setNote(note, comment);
    OnScreen::setLastCell(target, FormatNumber(loaded.OriginalTotal + points, QStringLiteral("#.00")));
}

void InsertAdjustedScoreResults()
{
    const QString totalText = OnScreen::lastCell(totalListByKind());
    const double total = Val(totalText);
    const QString id = OnScreen::id();
    ListBox& results = Results().rList;
    for (int r = 0; r < results.rowCount(); ++r) {
        if (!SameStudentId(results.cell(r, ResultsCol::ID), id)) continue;
        results.setCell(r, ResultsCol::Score, totalText);
        results.setCell(r, ResultsCol::SortString, withTotal(results.cell(r, ResultsCol::SortString), total));
        ChangeTotalScoreJudgedList(id, totalText, total);
        return;
    }
    MsgBox(QStringLiteral("ID# ") + id + QStringLiteral(" not found."));
}

void ChangeTotalScoreJudgedList(const QString& id, const QString& totalText, double total)
{
    if (!OnScreen::isSecondary()) return;
    ListBox& list = judged();
    for (int r = 0; r < list.rowCount(); ++r) {
        if (!SameStudentId(list.cell(r, JudgedCol::ID), id)) continue;
        list.setCell(r, JudgedCol::Score, totalText);
        list.setCellTag(r, JudgedTag::JudgeTotalSum, FormatNumber(total, QStringLiteral("0000.00")));
    }
    // The primary's combined total: his secondaries' totals and his own adjustment.
    const QString primary = OnScreen::primaryId();
    ListBox& results = Results().rList;
    double sum = 0;
    for (int r = 0; r < results.rowCount(); ++r)
        if (SameStudentId(tagOf(results, r, ResultsTag::LinkKey), primary) &&
            CiEquals(tagOf(results, r, ResultsTag::Kind), kSecondaryKind))
            sum += Val(results.cell(r, ResultsCol::Score));
    const int primaryCard = firstCard(primary);
    if (primaryCard >= 0) sum += Val(AdjustTags::points(list, primaryCard));
    for (int r = 0; r < results.rowCount(); ++r) {
        if (!SameStudentId(results.cell(r, ResultsCol::ID), primary) ||
            !CiEquals(tagOf(results, r, ResultsTag::Kind), kPrimaryKind))
            continue;
        results.setCell(r, ResultsCol::Score, FormatNumber(sum, QStringLiteral("#.00")));
        results.setCell(r, ResultsCol::SortString, withTotal(results.cell(r, ResultsCol::SortString), sum));
        return;
    }
}

void RemoveAdjustmentsFromJudgedCellTag(const QString& id)
{
    const int row = firstCard(id);
    if (row < 0) return;
    AdjustTags::clear(judged(), row);
    judged().setCellTag(row, JudgedTag::PrintedMark, QString());
    setNote(QString());
    Loaded().found = false;
    syncFlag();
}

void ShowStoredAdjustment()
{
    setNote(QString());
    if (!OnScreen::hasStudent()) return;
    LoadAdjustmentValuesFromJudged();
    // A stored amount of 0 is no adjustment; showing the card must not change the store.
    if (Loaded().found && Val(Loaded().amount) != 0) DisplayScoreAdjustments();
}

void Discard()
{
    if (AdjustScoreWindow* dialog = AdjustScoreWindow::existing()) {
        closingFromCode = true;
        dialog->close();
        closingFromCode = false;
    }
    Loaded().clear();
}

Parsed ParseAdjustment(const QString& text, double original)
{
    QString number = text.trimmed();
    const bool percent = number.endsWith(QLatin1Char('%'));
    if (percent) number.remove(number.indexOf(QLatin1Char('%')), 1);
    static const QRegularExpression shape(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!shape.match(number).hasMatch()) return {};
    if (!percent) return {true, number};
    // The product first, as the organiser reckons a percentage; stored as the shortest text
    // that reads back as the same number.
    return {true, FormatNumber(Val(number) * original / 100, QString())};
}

} // namespace Adjustment
