// File > Print and the windows' Print buttons: print what the window in front shows. The
// roster prints labels or a list, the results a list or the posting, the judging station (and
// the judged cards) the receipt queue.

#include "app/App.h"

#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/Window.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "printing/IDsTimesWindow.h"
#include "printing/ListPrintouts.h"
#include "printing/ReceiptQueue.h"
#include "results/PrintResultsWindow.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupWindow.h"

#include <QFileInfo>

Window* TessivarApp::TopWindow()
{
    // A window gone to its icon is out of sight: the one in sight in front of the others prints.
    for (Window* w : Window::openWindows())
        if (w->kind() == Window::Kind::Document && w->visible() && !w->isMinimised() && !w->isModalShowing()) return w;
    return nullptr;
}

void TessivarApp::PrintRoutine()
{
    // Paper says what the event holds: a cell left half typed in the roster or the set-up (the
    // event's name in every heading) prints as it was before its editing, the typing kept in it.
    const CommittedTextOnly committed;
    const QDateTime stamp = Now();
    // What File > Print can print, told when the window in front is none of it.
    const QString printable =
        QStringLiteral("File > Print prints the Students window (labels or the roster list), the Results window (the "
                       "results list or the results posting) and the Judge or Judged window (the receipts waiting in "
                       "the print file).");
    Window* target = TopWindow();
    if (!target) {
        // Windows gone to their icons are open all the same: the organiser is told how to get
        // the one he means back, not that there is none.
        bool minimised = false;
        for (Window* w : Window::openWindows())
            minimised = minimised || (w->kind() == Window::Kind::Document && w->visible() && w->isMinimised());
        if (minimised)
            MsgBox(QStringLiteral("Every window is minimised: none is in sight to print.") + kEol + kEol +
                   QStringLiteral("Bring the window to print back with its command on the View menu (or the restore "
                                  "button of its small title bar at the bottom of the frame), then choose File > Print "
                                  "again.") +
                   kEol + kEol + printable);
        else
            MsgBox(QStringLiteral("No window is open to print.") + kEol + kEol + printable);
        return;
    }
    const QString title = target->title();

    if (title.left(8).compare(QStringLiteral("students"), Qt::CaseInsensitive) == 0) {
        const Answer labels = AskYesNoCancel(QStringLiteral("Would you like to print labels?"), MsgIcon::Question, Answer::No);
        if (labels == Answer::Cancel) return;
        if (labels == Answer::Yes) {
            PrintLabels();
            return;
        }
        const Answer breaks = AskYesNoCancel(QStringLiteral("Break between judges?"), MsgIcon::Question, Answer::No);
        if (breaks == Answer::Cancel) return;
        IDsTimesWindow& choice = IDsTimes();
        choice.Abort.setValue(false);
        choice.showModal();
        if (choice.Abort.value()) {
            choice.Abort.setValue(false);
            return;
        }
        ListPrintout p;
        p.list = &Students().StudentList;
        p.first = choice.PrintIDS.value() ? StudentCol::ID : StudentCol::FirstName;
        p.last = choice.PrintTimes.value() ? StudentCol::Jdg : StudentCol::Gd;
        p.rightAligned = {StudentCol::Gd};
        if (p.last > StudentCol::Gd) p.rightAligned.push_back(StudentCol::Time);
        p.judgeBreaks = breaks == Answer::Yes;
        p.eventName = Setup().Groups.cell(0, 1);
        p.stamp = stamp;
        PrintListPrintout(p);
        return;
    }
    if (title.left(7).compare(QStringLiteral("results"), Qt::CaseInsensitive) == 0) {
        PrintResultsPrintout(stamp);
        return;
    }
    if (title.left(5).compare(QStringLiteral("Judge"), Qt::CaseInsensitive) == 0) {
        PrintReceiptQueue();
        return;
    }
    MsgBox(QStringLiteral("The window \"%1\" cannot be printed.").arg(title) + kEol + kEol + printable);
}

void TessivarApp::PrintResultsAsChosen(const QDateTime& stamp, const QString& category, bool scores, bool groupsOnly)
{
    const QString event = Setup().Groups.cell(0, 1);
    const ListModel& results = Results().rList;
    if (!scores && groupsOnly) {
        PostingPrintout p;
        p.results = &results;
        p.category = category;
        p.eventName = event;
        p.stamp = stamp;
        PrintPosting(p);
        return;
    }
    ListPrintout p;
    p.list = &results;
    p.first = ResultsCol::Group;
    p.last = scores ? ResultsCol::Score : ResultsCol::School;
    if (scores) p.rightAligned = {ResultsCol::Score};
    const ResultsFilter filter{category, groupsOnly};
    p.skip = [filter, &results](int row) { return filter.skips(results, row); };
    p.eventName = event;
    p.stamp = stamp;
    PrintListPrintout(p);
}

void TessivarApp::PrintResultsPrintout(const QDateTime& stamp)
{
    // The printout ranks and seats the results first, as Sort Groups does: not under a run.
    if (RefusedWhileRunning(QStringLiteral("Print"))) return;
    // The dialog's Print ranks and seats the results and ticks its flag; anything else that
    // ends it (Abort, its close box) prints nothing.
    PrintResultsWindow& dialog = PrintResults();
    dialog.Print.setValue(false);
    dialog.showModal();
    if (!dialog.Print.value()) return;
    PrintResultsAsChosen(stamp, dialog.CatMenu.text(), dialog.PrintScores.value(), dialog.Groups.value());
}

void TessivarApp::PrintReceiptQueue()
{
    Judge().printKidsScoreFileToPrinter();
}

bool TessivarApp::_ToolsDeletePrintFile_Action()
{
    // A run may be printing the file; none other reads it either but the next run.
    if (RefusedWhileRunning(QStringLiteral("Delete Print File"))) return true;
    if (!QFileInfo::exists(ReceiptQueuePath())) {
        MsgBox(QStringLiteral("No printing files available."));
        return true;
    }
    if (AskYesNo(QStringLiteral("OK to delete the temporary print file?"), MsgIcon::Question, Answer::No) == Answer::Yes)
        RemoveReceiptQueue();
    return true;
}
