// A student judged before: his stored card shown and totalled, and the organiser's choice to
// keep it, delete it or enter new scores.

#include "judging/JudgeWindow.h"

#include "platform/Dialogs.h"
#include "platform/core/Text.h"
#include "scoring/AdjustmentLink.h"
#include "scoring/JudgedWindow.h"

int JudgeWindow::storedCardOf(const QString& id)
{
    return lookups.judgedById.first(Judged().JudgedList, id);
}

int JudgeWindow::ScoresExist()
{
    // His cards are filed under the ID he has, whatever was typed to find him.
    const int r = storedCardOf(idOnScreen());
    if (r < 0) return -1;
    DisplayOldScores(r);
    calculateWeighedScores();
    ShowStoredAdjustment();
    if (!KBoard.value()) return r;

    const QString answer = StudentFoundMsg();
    if (CiEquals(answer, QStringLiteral("Keep"))) {
        IDReady();
        setUsable(PrintNow, true);
        return r;
    }
    if (CiEquals(answer, QStringLiteral("Delete"))) {
        if (CiEquals(sure(), QStringLiteral("Delete"))) {
            ClearPrimaryResults();
            Judged().JudgedList.removeRow(r);
            DeleteIDResults();
            Scores.deleteAllRows();
            ScoreStudent.deleteAllRows();
            ClearDropped();
            AdjustmentMsg.setText(QString());
            IDReady();
        } else {
            IDReady();
        }
        return r;
    }
    // Enter New Scores: the stored card and its results stay until the new scores are posted,
    // so that abandoning the new entry loses nothing.
    WarnAboutPrimaryAdjustments();
    ReplacingID = idOnScreen();
    Scores.deleteAllRows();
    BuildScoreList();
    AdjustmentMsg.setText(QString());
    return -1;
}

void JudgeWindow::ReplaceStoredCard()
{
    if (ReplacingID.isEmpty()) return;
    const QString id = ReplacingID;
    ReplacingID.clear();
    ClearPrimaryResults();
    const int r = storedCardOf(id);
    if (r >= 0) Judged().JudgedList.removeRow(r);
    DeleteIDResults();
}

void JudgeWindow::DisplayOldScores(int row) { DisplayOldScores(Judged().JudgedList, row); }

void JudgeWindow::DisplayOldScores(const ListModel& judged, int row)
{
    SortScore.setText(judged.cell(row, JudgedCol::Score));
    ScoredTime.setText(QStringLiteral("Scored: ") + judged.cell(row, JudgedCol::Scored));
    StoredStampShown = true;
    const int n = Scores.rowCount() - 1;
    for (int j = 1; j <= JudgeCount; ++j)
        for (int k = 0; k < n; ++k)
            Scores.setCell(k, GridCol::raw(j), judged.cell(row, JudgedCol::FirstRaw + (j - 1) * n + k));
}

QString JudgeWindow::StudentFoundMsg()
{
    HasThisPrimaryScoreBeenAdjusted();
    if (!KBoard.value()) ReaderOFF();
    Beep();
    const QString name = ScoreStudent.cell(0, ScoreStudentCol::FirstName) + QLatin1Char(' ') +
                         ScoreStudent.cell(0, ScoreStudentCol::LastName);
    // Escape keeps the scores: it never deletes them, nor starts a re-entry.
    const int chosen = AskCustom(QStringLiteral("Scores have been found for ") + name + QLatin1Char('.'),
                                 QStringLiteral("Do you want to enter new scores for ID:") + ID.text() + QLatin1Char('?'),
                                 MsgIcon::Caution,
                                 {QStringLiteral("Keep Scores"), QStringLiteral("Delete Scores"), QStringLiteral("Enter New Scores")},
                                 0, 0);
    if (chosen == 1) return QStringLiteral("Delete");
    if (chosen == 2) return QStringLiteral("New");
    return QStringLiteral("Keep");
}

QString JudgeWindow::sure()
{
    const QString name = ScoreStudent.cell(0, ScoreStudentCol::FirstName) + QLatin1Char(' ') +
                         ScoreStudent.cell(0, ScoreStudentCol::LastName);
    // The default answer and Escape keep the scores.
    const int chosen = AskCustom(QStringLiteral("Delete scores for ") + name + QStringLiteral(" ID#: ") + ID.text() +
                                     QStringLiteral(" permanently?"),
                                 QStringLiteral("Last chance!"), MsgIcon::Caution,
                                 {QStringLiteral("Cancel "), QStringLiteral("Delete")}, 0, 0);
    return chosen == 1 ? QStringLiteral("Delete") : QStringLiteral("Cancel");
}
