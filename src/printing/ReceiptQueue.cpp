// The receipt queue: students whose receipts are to be printed later in one run, school by
// school. Each line of the queue file is the student's school followed by his ID.

#include "judging/JudgeWindow.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/KeyMonitor.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/AdjustmentLink.h"
#include "scoring/JudgedWindow.h"
#include "scoring/StatisticsWindow.h"
#include "printing/ReceiptQueue.h"
#include "setup/SetupWindow.h"

#include <QFile>

#include <algorithm>

QString ReceiptQueuePath()
{
    // The event name becomes part of a file name: nothing in it may lead out of the folder.
    QString name;
    for (const QChar ch : Setup().Groups.cell(0, 1))
        name += (ch.unicode() < 0x20 || ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') ||
                 ch.unicode() == 0x7f)
                    ? QLatin1Char('_')
                    : ch;
    while (name.contains(QLatin1String(".."))) name.replace(QLatin1String(".."), QLatin1String("_."));
    // An event name too long for a file name (an older event file may carry one) is cut, so
    // that the queue can still be written.
    return DataFolder() + QLatin1Char('/') + FitFileName(QStringLiteral("Temp"), name, QString());
}

QString ReceiptQueueLineId(const QString& line)
{
    return line.endsWith(QLatin1Char('*')) ? line.chopped(1).right(4) : line.right(4);
}

void JudgeWindow::printKidsScoresFile()
{
    if (ScoreStudent.rowCount() == 0) return;
    QString error;
    if (!AppendTextFile(ReceiptQueuePath(),
                        ScoreStudent.cell(0, ScoreStudentCol::School) + ScoreStudent.cell(0, ScoreStudentCol::ID) + QLatin1Char('\n'),
                        &error))
        MsgBox(error, MsgIcon::Caution);
}

void JudgeWindow::Visibility(bool visible)
{
    ID.setVisible(visible);
    Students().StudentList.setVisible(visible);
    Statistics().StatsList.setVisible(visible);
    ScoreStudent.setVisible(visible);
    Judged().JudgedList.setVisible(visible);
    ScoredTime.setVisible(visible);
    if (visible)
        Results().show();
    else
        Results().hide();
}

void JudgeWindow::printKidsScoreFileToPrinter()
{
    const QString path = ReceiptQueuePath();
    const std::optional<QString> text = QFile::exists(path) ? ReadTextFile(path) : std::nullopt;
    if (!text) {
        MsgBox(QStringLiteral("No printing files available."));
        return;
    }
    Visibility(false);
    MsgBox(QStringLiteral("Do not attempt to access Tessivar while developing print files."));

    QStringList lines = SplitLines(*text);
    // A file that ends its last line gives no line after it.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) lines << QString();
    std::vector<QString> keys(lines.begin(), lines.end());
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    std::vector<QString> queue;
    for (const QString& line : keys)
        if (queue.empty() || !CiEquals(queue.back(), line)) queue.push_back(line);

    // The station is the run's while it prints: no card or typed score changes the student
    // between his re-totalling and his page.
    holdInputForBatch(true);
    bool stopped = false;
    const ListBox& judged = Judged().JudgedList;
    for (const QString& line : queue) {
        if (Keyboard().escapeHeld()) {
            stopped = true;
            break;
        }
        const QString id = ReceiptQueueLineId(line);
        if (id.isEmpty()) continue;
        for (int j : lookups.judgedById4.rows(judged, id)) {
            ID.setText(id);
            if (!SearchID(id) || !BuildScoreList(true)) continue;
            ForgetLoadedAdjustment();
            DisplayOldScores(j);
            calculateWeighedScores();
            // His own adjustment, as the receipt batch prints it.
            HandleAdjustedScores();
            RefreshListBoxes();
            PrintKidsScores(0);
        }
    }
    holdInputForBatch(false);
    if (!stopped) {
        if (AskYesNo(QStringLiteral("OK to delete the tempory print file?"), MsgIcon::Question, Answer::No) == Answer::Yes)
            QFile::remove(path);
        MsgBox(QStringLiteral("You may now continue audition scoring."));
    }
    Visibility(true);
}
