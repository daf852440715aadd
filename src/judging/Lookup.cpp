// Looking a student up and building his score grid; the ready-for-ID state; abandoning the
// student being scored.

#include "judging/JudgeWindow.h"

#include "app/App.h"
#include "judging/CorrectionDialogs.h"
#include "platform/Dialogs.h"
#include "platform/core/Text.h"
#include "roster/AddRecordWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/Linking.h"
#include "schedule/LinksWindow.h"
#include "scoring/AdjustmentLink.h"
#include "setup/SetupWindow.h"

#include <algorithm>
#include <array>

namespace {

// The card line a score-set position carries, -1 unless its text is a whole number 0 to 11.
int cardLineOf(const SetupWindow::ScoreLine& line)
{
    bool ok = false;
    const int k = line[ScoreLineField::CardLine].trimmed().toInt(&ok);
    return ok && k >= 0 && k < kScoreLines ? k : -1;
}

} // namespace

int JudgeWindow::categoryNumber() const
{
    if (ScoreStudent.rowCount() == 0) return -1;
    // A category that is none of the set-up's (a registration's "Clarinet") must never be
    // scored with the lines of the row its leading number happens to give.
    return Setup().categoryRowNamed(ScoreStudent.cell(0, ScoreStudentCol::Category));
}

bool JudgeWindow::primaryOnScreen() const
{
    return ScoreStudent.rowCount() > 0 && IsPrimaryRecord(ScoreStudent, 0);
}

QString JudgeWindow::idOnScreen() const
{
    return ScoreStudent.rowCount() > 0 ? ScoreStudent.cell(0, ScoreStudentCol::ID) : QString();
}

bool JudgeWindow::secondaryOnScreen() const
{
    return ScoreStudent.rowCount() > 0 && IsSecondaryRecord(ScoreStudent, 0);
}

bool JudgeWindow::refusedAsALinkedCardsCategory()
{
    if (ScoreStudent.rowCount() == 0 || secondaryOnScreen() || primaryOnScreen()) return false;
    const ListBox& category = Setup().Category;
    const int c = categoryNumber();
    if (c < 0 || c >= category.rowCount() || !category.cellCheck(c, CategoryCol::Active)) return false;
    if (IntVal(category.cell(c, CategoryCol::JudgeRoom)) >= 1) return false;
    const int primary = PrimaryCategoryRowOf(c);
    if (primary < 0) return false;
    // His category's own lines would build a grid, but its cards are judged only beside the
    // primary category's audition: scored here he would be ranked with no audition time, and
    // his school told of an audition he was never given.
    const QString primaryName = category.cell(primary, CategoryCol::Name).trimmed();
    const QString told =
        QStringLiteral("Category %1 has no judge room of its own: %2. Student ID#%3 is not scored. Please give "
                       "the student the category %4 with Edit Student, which gives him a %5 card, and score that "
                       "card.")
            .arg(ScoreStudent.cell(0, ScoreStudentCol::Category), JudgedAsPartOf(c), idOnScreen(), primaryName,
                 category.cell(c, CategoryCol::Name).trimmed());
    Beep();
    ReaderOFF();
    MsgBox(told);
    return true;
}

JudgeWindow::StudentRecord JudgeWindow::firstRecord(const std::array<RowIndex*, 3>& indexes, const QString& id)
{
    const ListBox* lists[] = {&Students().StudentList, &Links().Primary, &Links().Secondary};
    for (int i = 0; i < 3; ++i) {
        const int row = indexes[size_t(i)]->first(*lists[i], id);
        if (row >= 0) return {lists[i], row};
    }
    return {};
}

JudgeWindow::StudentRecord JudgeWindow::studentRecord(const QString& id)
{
    return firstRecord({&lookups.roster, &lookups.primaries, &lookups.secondaries}, id);
}

JudgeWindow::StudentRecord JudgeWindow::recordOf(const QString& id)
{
    return firstRecord({&lookups.rosterById, &lookups.primariesById, &lookups.secondariesById}, id);
}

bool JudgeWindow::putOnScreen(const StudentRecord& record)
{
    Scores.deleteAllRows();
    ScoreStudent.deleteAllRows();
    if (!record.list) return false;
    const ListBox& list = *record.list;
    ScoreStudent.addRow();
    for (int c = 0; c < ScoreStudentCol::Count; ++c) {
        ScoreStudent.setCell(0, c, list.cell(record.row, c));
        ScoreStudent.setCellTag(0, c, list.cellTag(record.row, c));
    }
    App().columnizeWithin(ScoreStudent);
    return true;
}

bool JudgeWindow::SearchID(const QString& id)
{
    return putOnScreen(studentRecord(id));
}

bool JudgeWindow::SearchStudent(const QString& id)
{
    return putOnScreen(recordOf(id));
}

QString JudgeWindow::categoryOf(const QString& id)
{
    static_assert(int(ScoreStudentCol::Category) == int(StudentCol::Category));
    const StudentRecord record = recordOf(id);
    return record.list ? record.list->cell(record.row, ScoreStudentCol::Category) : QString();
}

bool JudgeWindow::BuildScoreList(bool quiet)
{
    ClearDropped();
    LinePositions.clear();
    const SetupWindow& setup = Setup();
    const ListBox& category = setup.Category;
    const QString reference = ScoreStudent.cell(0, ScoreStudentCol::Category);
    const int c = categoryNumber();
    QString problem;
    const QString notActive = QStringLiteral(
        "Category %1 is not active, so it has no judge room and no score set. Please make it active at "
        "View/Setup/Categories and give it a score set at View/Setup/Scoring, or give the student an active "
        "category with Edit Student.");
    if (c < 0 || c >= category.rowCount() || ScoreStudent.rowCount() == 0) {
        // Not a reference of the set-up's: why, as the import, the reschedule and the e-mails
        // read the same text ("3-Octave Handbells" is that category, not row 3, and unticked).
        const QString why = ScoreStudent.rowCount() > 0 ? JudgeRooms().whyRoomless(reference) : QString();
        if (why.isEmpty() || why == QLatin1String("no category has that name"))
            problem = QStringLiteral("Category %1 is not in the event's set-up. Please check View/Setup/Categories.");
        else if (why == QLatin1String("it is not active"))
            problem = notActive;
        else
            problem = QStringLiteral("Category %1 cannot be scored: ") + why +
                      QStringLiteral(". Please check View/Setup/Categories.");
    } else {
        JudgeCount = IntVal(category.cell(c, CategoryCol::Judges));
        ScoreStyle = IntVal(category.cell(c, CategoryCol::ScoreSet)) - 1;
        if (JudgeCount < 1 || JudgeCount > kMaxJudges) {
            problem = QStringLiteral("Category %1 must have 1 to 5 judges. Please check View/Setup/Categories.");
        } else if (ScoreStyle < 0 || ScoreStyle >= int(setup.ScoreSets.size())) {
            problem = QStringLiteral("Category %1 has no score set. Please assign one at View/Setup/Scoring.");
        } else {
            // The lines in use are those with a value ("0" included), in the order the
            // organiser arranged them; their card lines must be A, B, C... without a gap,
            // since the grid's row k is card line k.
            const SetupWindow::ScoreSet& set = setup.ScoreSets[size_t(ScoreStyle)];
            std::vector<char> seen(kScoreLines, 0);
            for (int p = 0; p < kScoreLines; ++p) {
                if (set[size_t(p)][ScoreLineField::Value].isEmpty()) continue;
                LinePositions.push_back(p);
                const int k = cardLineOf(set[size_t(p)]);
                if (k >= 0) seen[size_t(k)] = 1;
            }
            const int n = int(LinePositions.size());
            const bool gapless = n > 0 && std::all_of(seen.begin(), seen.begin() + n, [](char s) { return s != 0; });
            if (!gapless) {
                LinePositions.clear();
                problem = QStringLiteral(
                    "The score set of category %1 must use lines A, B, C... without a gap. Please check View/Setup/Scoring.");
            }
        }
        // An unticked category loses its room and its score set with the next page change, and
        // the Scoring page lists none for it: the grid's own faults would send the organiser to
        // a page that cannot mend them.
        if (!problem.isEmpty() && !category.cellCheck(c, CategoryCol::Active)) problem = notActive;
    }
    scoreListProblem_ = problem.isEmpty() ? QString() : problem.arg(reference);
    if (!problem.isEmpty()) {
        JudgeCount = 0;
        ScoreLines = 0;
        Drop = false;
        if (!quiet) {
            Beep();
            ReaderOFF();
            MsgBox(scoreListProblem_);
        }
        return false;
    }
    Drop = category.cellCheck(c, CategoryCol::DropHighLow) && JudgeCount >= 3;
    Scores.setColumnAlignment(GridCol::Label, Align::Center);
    ScoreLines = int(LinePositions.size()) - 1;
    for (int k = 0; k <= ScoreLines; ++k) Scores.addRow({QString(QChar(u'A' + k))});
    Scores.addRow({QStringLiteral("TL")});
    Scores.setCellBold(Scores.lastIndex(), GridCol::Label, true);
    Scores.setCellBold(Scores.lastIndex(), GridCol::Total, true);
    return true;
}

void JudgeWindow::IDReady()
{
    waitForNextId();
    if (!held_) ID.setFocus();
}

void JudgeWindow::waitForNextId()
{
    // The student typed in is posted or given up: the input may be switched again. Under a
    // hold nothing opens the ID box: the station is made ready for the next ID when it ends.
    if (KBoard.value()) setUsable(GroupBox1, true);
    setUsable(AcceptScores, false);
    setUsable(AbortScoring, false);
    ID.setText(QString());
    setUsable(ID, true);
    setUsable(Go, true);
    setDefaultButton(&Go);
    GreyPrintNowOnAnEmptyStation();
}

void JudgeWindow::GreyPrintNowOnAnEmptyStation()
{
    const bool totalsShown = PrimaryDisplayed.value() && ScratchBox.rowCount() > 0;
    if (Scores.rowCount() == 0 && !totalsShown) setUsable(PrintNow, false);
}

bool JudgeWindow::wholeGridShown() const
{
    return Scores.rowCount() > 0 && !Scores.cell(Scores.lastIndex(), GridCol::Total).isEmpty();
}

void JudgeWindow::printNowFollowsTheGrid()
{
    if (Scores.rowCount() == 0)
        GreyPrintNowOnAnEmptyStation();
    else
        setUsable(PrintNow, wholeGridShown());
}

void JudgeWindow::ClearDropped()
{
    for (int j = 1; j <= kMaxJudges; ++j) Dropped[size_t(j)]->setVisible(false);
    ScoredTime.setText(QString());
    SortScore.setText(QString());
    StoredStampShown = false;
}

void JudgeWindow::BeginAgain()
{
    CardOldID.clear();
    FormCount = 0;
    ReplacingID.clear();
    if (KeyboardErrorWindow* dialog = existingWindow<KeyboardErrorWindow>()) dialog->closeFromCode();
    Scores.deleteAllRows();
    ScoreStudent.deleteAllRows();
    ResetJudgeStatusLights();
    AbortPressed = true;
    ID.setText(QString());
    ClearDropped();
    AdjustmentMsg.setText(QString());
    GreyPrintNowOnAnEmptyStation();
}

void JudgeWindow::ReadyAfterRun()
{
    // What the run showed last is a card it was handling, which a stopped run may have taken
    // back out of the event: nothing of it stays to be read, printed or adjusted.
    BeginAgain();
    ForgetLoadedAdjustment();
    ScratchBox.deleteAllRows();
    ScratchBox.setVisible(false);
    Scores.setVisible(true);
    PrimaryDisplayed.setValue(false);
    TempID.clear();
    setUsable(AcceptScores, false);
    setUsable(AbortScoring, false);
    GreyPrintNowOnAnEmptyStation();
}

void JudgeWindow::AbortScoring_Action()
{
    // Held with Go and Accept Scores: the student waits for the run to end.
    if (held_) return;
    ReplacingID.clear();
    Scores.deleteAllRows();
    ClearDropped();
    IDReady();
}

void JudgeWindow::Go_Action()
{
    const QString typed = ID.text();
    if (typed.isEmpty() || held_) return;
    ReplacingID.clear();
    ForgetLoadedAdjustment();
    AdjustmentMsg.setText(QString());
    ScratchBox.setVisible(false);
    Scores.setVisible(true);
    setDefaultButton(nullptr);
    Go.setEnabled(false);
    if (PrimaryDisplayed.value()) ScoreStudent.deleteAllRows();
    PrimaryDisplayed.setValue(false);
    ID.setEnabled(false);

    const auto backToReady = [this] {
        Scores.deleteAllRows();
        ScoreStudent.deleteAllRows();
        ClearDropped();
        IDReady();
    };
    if (!SearchID(typed)) {
        // The previous student's drop marks and "Scored:" line go with his row, before the
        // message stands over them.
        ClearDropped();
        MsgBox(QStringLiteral("Student ID#") + typed + QStringLiteral(" was not found."));
        backToReady();
        return;
    }
    if (primaryOnScreen()) {
        DisplaySecondaryTotalScores();
        PrimaryDisplayed.setValue(true);
        Scores.deleteAllRows();
        ClearDropped();
        IDReady();
        return;
    }
    if (refusedAsALinkedCardsCategory() || !BuildScoreList()) {
        backToReady();
        return;
    }
    ScoresExist();
    if (ID.isEnabled()) return;
    // Keyboard entry opens on judge 1, line A. Until the scores are accepted or aborted the
    // input stays as it is: switching to a reader would begin again and throw the typing away.
    AcceptScores.setEnabled(true);
    GroupBox1.setEnabled(false);
    setDefaultButton(&AcceptScores);
    AbortScoring.setEnabled(true);
    // ScoreAll fills the grid itself: an editor opened for each of thousands of students
    // would only be closed again at once.
    if (scoringAll_) return;
    Scores.setFocus();
    Scores.editCell(0, GridCol::raw(1));
}
