// The organiser's commands on the results: export, clear, print, receipts, no-shows, the
// relational switch, search, e-mail, re-totalling, the grade filter and deleting a student.

#include "results/ResultsWindow.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "mail/EmailResultsWindow.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "results/FilterResultsWindow.h"
#include "results/PrintResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "rostertools/NoShowsWindow.h"
#include "schedule/LinksWindow.h"
#include "schedule/StudentIds.h"
#include "scoring/JudgedWindow.h"
#include "scoring/Rescoring.h"

#include <vector>

void ResultsWindow::TextFileSaveAll_Action()
{
    if (rList.rowCount() == 0) return;
    ExtraStuClms.setValue(true);
    App().SaveListBoxAsText(rList, false);
}

void ResultsWindow::TextFileSaveGroups_Action()
{
    if (rList.rowCount() == 0) return;
    ExtraStuClms.setValue(true);
    App().SaveListBoxAsText(rList, true);
}

void ResultsWindow::Clear_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Clear All Scores"))) return;
    if (RefusedWhileFiltered(QStringLiteral("Clear All Scores"))) return;
    if (AskYesNoCancel(QStringLiteral("Do you wish to clear all results permanently? Make sure you have a data backup!"),
                       MsgIcon::Question, Answer::No) != Answer::Yes)
        return;
    rList.deleteAllRows();
    Judged().JudgedList.deleteAllRows();
    rList.redraw();
    Clear.setEnabled(false);
    Judge().CountAuditioned(0);
    MsgBox(QStringLiteral("All the results data has been cleared. If you cleared results in error, close Tessivar "
                          "without saving, then reopen the file."));
    Judge().RunBackupThread();
}

void ResultsWindow::PushButton1_Action()
{
    // The Print command prints what the front window shows: the results, through the Print
    // Results dialog.
    show();
    App()._FilePrint_Action();
}

void ResultsWindow::PrintAll_Action()
{
    // The receipts are re-totalled and marked through the station, which a run holds.
    if (RefusedWhileRunning(QStringLiteral("Print Receipts"))) return;
    if (RefusedWhileStudentWaits(QStringLiteral("Print Receipts"))) return;
    Judge().PrintAllStudentReceipts();
}

void ResultsWindow::NoShows2_Action()
{
    NoShows().show();
}

void ResultsWindow::RelationalSort_Action()
{
    // The click has ticked or cleared the box already: a refusal puts it back.
    if (RefusedWhileRunning(QStringLiteral("Relational Sort"))) {
        RelationalSort.setValue(!RelationalSort.value());
        return;
    }
    PrintResults().ArrangeResults();
    App().columnize(rList);
}

void ResultsWindow::PushButton2_Action()
{
    if (FindThis.text().isEmpty()) return;
    StartRow.setText(App().Search(StartRow.text(), FindThis.text(), rList));
    if (StartRow.text().isEmpty()) FindThis.setBackColor(kSearchMissed);
}

bool ResultsWindow::FindThis_KeyDown(int key)
{
    (void)key;
    StartRow.setText(QString());
    FindThis.setBackColor(Qt::white);
    return false;
}

bool ResultsWindow::FindThis_MouseDown(int x, int y)
{
    (void)x;
    (void)y;
    FindThis.setBackColor(Qt::white);
    return false;
}

void ResultsWindow::EmailResultsBtn_Action()
{
    // A message composed from the filtered list would call every held student a no-show.
    if (RefusedWhileFiltered(QStringLiteral("Email Results"))) return;
    // While the e-mail run goes on the button shows it; another run's lists are not ranked under it.
    if (!EmailResults().running() && RefusedWhileRunning(QStringLiteral("Email Results"))) return;
    // Results mode ranks and seats the results before any message is composed.
    OpenEmailResults();
}

void ResultsWindow::ReScoreAll_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Re-Score All"))) return;
    if (RefusedWhileFiltered(QStringLiteral("Re-Score All"))) return;
    // The run shows each card on the station and leaves it cleared.
    if (RefusedWhileStudentWaits(QStringLiteral("Re-Score All"))) return;
    // From the question on, nothing changes the lists but the run: a card fed while one of its
    // boxes waits is not read (it is fed again after the run).
    const RunHold hold(QStringLiteral("Re-Score All"));
    if (AskYesNo(QStringLiteral("This module will recalculate the weighted scores for all students. This is useful "
                                "if you must change scoring values in setup.") +
                     kEol + kEol +
                     QStringLiteral("If you used the Adjust Score button on the Judge Screen, you'll need to "
                                    "re-enter your adjustments after this recalculation.") +
                     kEol + kEol +
                     QStringLiteral("It is strongly recommended that you create a backup file before proceeding.") +
                     kEol + kEol + QStringLiteral("Recalculate now?"),
                 MsgIcon::Question, Answer::No) != Answer::Yes)
        return;
    // The adjustments are cleared from the run's own cards: a stopped run leaves the event's
    // cards with their adjustments, as they were.
    auto lists = std::make_unique<RescoreLists>();
    if (!Judged().ClearAllAdjustments(lists->cards)) {
        // The Results window looks the same either way: a run turned back here must not pass
        // for one that has re-totalled the cards.
        MsgBox(QStringLiteral("Re-Score All was not started: no adjustment was cleared and no card re-totalled. To "
                              "re-total every card, press Re-Score All again and click OK at the adjustments."));
        return;
    }
    Judge().show();
    Judge().ReScoreAll(QStringLiteral("recalculated.") + kEol + kEol +
                           QStringLiteral("If you used the Adjust Score button on the Judge Screen, you'll need to "
                                          "re-enter your adjustments now"),
                       std::move(lists), QStringLiteral("Re-Score All"),
                       QStringLiteral("To re-total every card, press Re-Score All again."), QStringLiteral("Re-Score All"),
                       nullptr);
}

void ResultsWindow::FilterResultsWdw_Action()
{
    if (RefusedWhileRunning(QStringLiteral("Filter Results"))) return;
    FilterResults().showBesideTheResults();
}

// --- Deleting a student -------------------------------------------------------------------------

void ResultsWindow::Delete_Action()
{
    const int r = rList.listIndex();
    if (r < 0) return;
    if (RefusedWhileRunning(QStringLiteral("Delete Student"))) return;
    // A linked row stands for its whole group, filed under the primary's ID.
    const QString kind = ListModel::tagText(rList.cellTag(r, ResultsTag::Kind));
    const QString key = kind.isEmpty() ? rList.cell(r, ResultsCol::ID) : ListModel::tagText(rList.cellTag(r, ResultsTag::LinkKey));
    if (RefusedForWaitingStudent(QStringLiteral("Delete Student"), {key, rList.cell(r, ResultsCol::ID)})) return;
    const QString first = rList.cell(r, ResultsCol::FirstName);
    const QString last = rList.cell(r, ResultsCol::LastName);
    if (AskYesNo(QStringLiteral("Are you sure you want to delete ") + first + QLatin1Char(' ') + last + QLatin1Char('?'),
                 MsgIcon::Question, Answer::No) != Answer::Yes)
        return;
    const Answer all = AskYesNoCancel(
        QStringLiteral("Would you like to remove all registration records for ") + first + QStringLiteral("  ") + last +
            QLatin1Char('?') + kEol + kEol +
            QStringLiteral("Answering YES will permanently remove this student from the entire data base. Answering NO "
                           "will leave the student registered, but with no scores."),
        MsgIcon::Caution, Answer::Cancel);
    if (all == Answer::Cancel) return;
    DeleteStudent(all == Answer::Yes ? QStringLiteral("All") : QStringLiteral("Results"));
    Students().CalculateStudentCountBox();
}

void ResultsWindow::DeleteStudent(const QString& mode)
{
    const int selected = rList.listIndex();
    if (selected < 0) return;
    // A linked row stands for its whole link group, named by the primary's ID.
    const QString kind = ListModel::tagText(rList.cellTag(selected, ResultsTag::Kind));
    const QString key = kind.isEmpty() ? rList.cell(selected, ResultsCol::ID)
                                       : ListModel::tagText(rList.cellTag(selected, ResultsTag::LinkKey));
    // A row without a key names no student: matching it would take every row whose compared
    // cell happens to be empty.
    if (key.isEmpty()) {
        Beep();
        return;
    }
    struct Target {
        ListBox* list;
        int cellColumn;
        int tagColumn;
    };
    LinksWindow& links = Links();
    const Target lists[] = {{&Students().StudentList, 0, 2},
                            {&links.Primary, 0, 0},
                            {&links.Secondary, 0, 2},
                            {&Judged().JudgedList, 0, 0},
                            {&rList, ResultsCol::ID, ResultsTag::LinkKey}};
    for (int i = CiEquals(mode, QStringLiteral("Results")) ? 3 : 0; i < 5; ++i) {
        ListBox& list = *lists[i].list;
        std::vector<char> drop(size_t(list.rowCount()), 0);
        bool any = false;
        for (int r = 0; r < list.rowCount(); ++r) {
            if (SameStudentId(list.cell(r, lists[i].cellColumn), key) ||
                SameStudentId(ListModel::tagText(list.cellTag(r, lists[i].tagColumn)), key)) {
                drop[size_t(r)] = 1;
                any = true;
            }
        }
        if (any) list.removeRows(drop);
    }
    Students().UpdateRegAudCounts();
}
