// Typing the judges' raw scores into the grid, checking them, and posting the student.

#include "judging/JudgeWindow.h"

#include "judging/CorrectionDialogs.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "scoring/ScoreArithmetic.h"

#include <QPointer>

bool JudgeWindow::rawCellOpens(int row, int column) const
{
    // Only the raw cells of the category's judges on the score lines open.
    return column < 2 * JudgeCount && column % 2 == 1 && row < Scores.rowCount() - 1 && column < GridCol::Total &&
           row >= 0;
}

bool JudgeWindow::Scores_CellClick(int row, int column, int x, int y)
{
    (void)x;
    (void)y;
    if (!rawCellOpens(row, column)) return false;
    // A card only being looked at (kept, just posted, or coming in from the reader) takes no
    // typing: a score typed over a stored one would stand beside weights and totals worked out
    // from the stored one, on a card that exists nowhere. Enter New Scores opens the entry. The
    // click is taken all the same, so that the grid's own double click opens nothing either.
    // Held, the cell does not open: nothing could be typed into it.
    if (!held_ && entryOpen()) Scores.editCell(row, column);
    return true;
}

bool JudgeWindow::scoreTypingRefused(int key)
{
    if (!held_) return false;
    if (!TypesCharacter(key) && key != Key::Backspace && key != Key::Delete && key != Key::Tab) return false;
    return RefusedWhileRunning(QStringLiteral("Typing a score"));
}

bool JudgeWindow::Scores_KeyDown(int key)
{
    // A raw cell closed with Escape stays the grid's keyboard cell: a score typed on it goes
    // into it, as typing on a list's cell starts its editing, and F2 opens it, as a click does.
    // Left to the grid, whose raw cells open by a click only, the digits went nowhere.
    const int row = Scores.keyRow();
    const int column = Scores.keyColumn();
    // A key the open cell's editor left over (F2 there) is not for a cell closed.
    if (Scores.editing()) return false;
    // A card only being looked at takes no typing (see Scores_CellClick): a key that would type
    // or open a cell is taken here, before the grid could start an editor with it.
    if (!entryOpen())
        return Scores.rowCount() > 0 && ((TypesCharacter(key) && key != Key::Space) || key == Key::Backspace ||
                                         key == Key::Delete || key == int(Qt::Key_F2));
    if (!rawCellOpens(row, column)) return false;
    if (scoreTypingRefused(key)) return true;
    if (key == int(Qt::Key_F2)) {
        Scores.editCell(row, column);
        return true;
    }
    if (!TypesCharacter(key) || key == Key::Space) return false;
    const char32_t typed = char32_t(key);
    Scores.setCell(row, column, QString::fromUcs4(&typed, 1));
    Scores.resumeEditing(row, column, -1);
    return true;
}

bool JudgeWindow::Scores_CellKeyDown(int row, int column, int key)
{
    if (scoreTypingRefused(key)) return true;
    // Tab walks on only while the student's scores are being typed (see Scores_CellClick).
    if (key != Key::Tab || !entryOpen()) return false;
    // Down the judge's column, then on to line A of the next judge.
    if (row + 1 <= Scores.rowCount() - 2) {
        Scores.editCell(row + 1, column);
        return true;
    }
    if (column + 2 <= 2 * JudgeCount) {
        Scores.editCell(0, column + 2);
        return true;
    }
    return false;
}

void JudgeWindow::Scores_Change()
{
    if (Scores.rowCount() == 0) return;
    // A line selected under a run's hold (a click on the grid) only notes what the button is to
    // be once the run has ended: the station's student is the run's meanwhile.
    setUsable(PrintNow, wholeGridShown());
}

bool JudgeWindow::CheckScores()
{
    AbortPressed = false;
    Scores.setFocus();
    Scores.setListIndex(-1);
    for (int j = 1; j <= JudgeCount; ++j) {
        for (int k = 0; k <= ScoreLines; ++k) {
            const int column = GridCol::raw(j);
            const QString typed = Scores.cell(k, column);
            if (IsTypedRawScoreTaken(typed)) {
                // Blanks typed around the number are no part of the score that is posted.
                if (typed != typed.trimmed()) Scores.setCell(k, column, typed.trimmed());
                continue;
            }
            red = {1, k, column};
            Scores.redraw();
            KeyboardErrorWindow& dialog = KeyboardError();
            dialog.prepare(QStringLiteral("Raw scores must be between 1 and 50.\nEnter score for judge %1, row %2.")
                               .arg(j)
                               .arg(QChar(u'A' + k)),
                           QStringLiteral("Raw score:"));
            QPointer<KeyboardErrorWindow> shown(&dialog);
            dialog.showModal();
            red = {0, 0, 0};
            Scores.redraw();
            if (AbortPressed) {
                Scores.deleteAllRows();
                ScoreStudent.deleteAllRows();
                ClearDropped();
                return true;
            }
            if (shown && shown->left()) {
                // Left with Escape: the student and every score typed for him stay, and the
                // wrong cell is open for its correction.
                Scores.setFocus();
                Scores.editCell(k, column);
                return true;
            }
            Scores.setCell(k, column, ErrorCorrected);
        }
    }
    return false;
}

void JudgeWindow::PostStudent(const PostingLists& into)
{
    ReplaceStoredCard();
    InsertIntoJudged(into);
    ToResults(into);
}

void JudgeWindow::AcceptScores_Action()
{
    // A score still being typed counts as typed.
    if (Scores.editing()) Scores.commitEdit();
    // The student may have left the roster since his ID was looked up: a card stored under his
    // ID would belong to nobody, and the results would list a student the roster has not.
    if (ScoreStudent.rowCount() > 0 && !recordOf(idOnScreen()).list) {
        MsgBox(QStringLiteral("Student ID# ") + ScoreStudent.cell(0, ScoreStudentCol::ID) +
               QStringLiteral(" is no longer in the Students window: his scores were not stored."));
        ReplacingID.clear();
        Scores.deleteAllRows();
        ScoreStudent.deleteAllRows();
        ClearDropped();
        IDReady();
        return;
    }
    if (!CheckScores()) {
        calculateWeighedScores();
        PostStudent();
        SortPostedResults();
        if (PrintEach.value()) PrintKidsScores(0);
        setUsable(PrintNow, true);
        RunBackupThread();
    } else if (!AbortPressed) {
        // The correction was left with Escape: the student is still being scored.
        return;
    }
    IDReady();
    setDefaultButton(&Go);
}
