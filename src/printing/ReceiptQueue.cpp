// The receipt queue: students whose receipts are to be printed later in one run, school by
// school. Each line of the queue file is the student's school followed by his ID.

#include "judging/JudgeWindow.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/KeyMonitor.h"
#include "printing/PrintJobs.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/AdjustmentLink.h"
#include "scoring/JudgedWindow.h"
#include "scoring/StatisticsWindow.h"
#include "printing/ReceiptQueue.h"
#include "setup/SetupWindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The event name as part of a file name: nothing in it may lead out of the folder.
QString eventFileNamePart()
{
    QString name;
    for (const QChar ch : App().eventName())
        name += (ch.unicode() < 0x20 || ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') ||
                 ch.unicode() == 0x7f)
                    ? QLatin1Char('_')
                    : ch;
    while (name.contains(QLatin1String(".."))) name.replace(QLatin1String(".."), QLatin1String("_."));
    return name;
}

} // namespace

QString ReceiptQueuePath()
{
    // An event name too long for a file name (an older event file may carry one) is cut, so
    // that the queue can still be written.
    return DataFolder() + QLatin1Char('/') + FitFileName(QStringLiteral("Temp"), eventFileNamePart(), QString());
}

QString ReceiptJobsPath()
{
    return ReceiptJobsPathFor(Judge().keptJobsOwner());
}

QString ReceiptJobsPathFor(const QString& owner)
{
    // Named by a digest: the owner is a whole path, and events of one name are many.
    const QByteArray digest = QCryptographicHash::hash(owner.toUtf8(), QCryptographicHash::Sha256).toHex().left(20);
    return DataFolder() + QStringLiteral("/Receipt jobs of event ") + QString::fromLatin1(digest) + QStringLiteral(".txt");
}

QStringList AllReceiptJobsFiles()
{
    const QDir folder(DataFolder());
    QStringList files;
    for (const QString& name : folder.entryList({QStringLiteral("Receipt jobs of event *.txt")}, QDir::Files))
        files << folder.filePath(name);
    return files;
}

QString ReceiptQueueLineId(const QString& line)
{
    // The school runs straight into the ID: its four digits, with the fixed-slot mark when the
    // student carries one, for the receipt run finds him by his whole ID.
    return line.right(line.endsWith(QLatin1Char('*')) ? 5 : 4);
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

bool RemoveReceiptQueue()
{
    const QString path = ReceiptQueuePath();
    QFile file(path);
    if (file.remove()) return true;
    MsgBox(QStringLiteral("The print file \"%1\" could not be deleted: %2.")
               .arg(QDir::toNativeSeparators(path), file.errorString()),
           MsgIcon::Caution);
    return false;
}

void JudgeWindow::printKidsScoreFileToPrinter()
{
    // File > Print: the run shows each student it prints on the station, which another run holds.
    if (RefusedWhileRunning(QStringLiteral("Print"))) return;
    if (RefusedWhileStudentWaits(QStringLiteral("Print"))) return;
    const QString path = ReceiptQueuePath();
    if (!QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("No printing files available."));
        return;
    }
    const std::optional<QString> text = ReadTextFile(path);
    if (!text) {
        QFile file(path);
        const QString reason = file.open(QIODevice::ReadOnly) ? QStringLiteral("it could not be read whole")
                                                               : file.errorString();
        MsgBox(QStringLiteral("The print file \"%1\" cannot be read: %2. Nothing has been printed.")
                   .arg(QDir::toNativeSeparators(path), reason),
               MsgIcon::Caution);
        return;
    }
    Visibility(false);
    // The run shows its course on the station, as every receipt run does.
    show();
    // Escape held down from here on stops the run before the next receipt.
    Keyboard().startRun();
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

    // The queue's lines that name a student, in the order they print.
    std::vector<QString> named;
    std::vector<QString> ids;
    for (const QString& line : queue) {
        const QString id = ReceiptQueueLineId(line);
        if (id.isEmpty()) continue;
        named.push_back(line);
        ids.push_back(id);
    }
    // The station is the run's while it prints: no card or typed score changes the student
    // between his re-totalling and his page. Escape stops the run before the next student.
    startReceiptRun(std::move(ids), nullptr, true,
                    [this, path, lines, named](const ReceiptRunReport& report, const std::vector<size_t>& printed) {
                        // The file keeps exactly what did not print, so that printing it again prints
                        // only that; when everything printed, the organiser decides whether it goes.
                        QSet<QString> printedLines;  // folded, as lines are compared ignoring letter case
                        for (size_t i : printed) printedLines.insert(named[i].toCaseFolded());
                        QStringList left;
                        for (const QString& line : lines) {
                            if (ReceiptQueueLineId(line).isEmpty()) continue;  // names no one: nothing to print later
                            if (!printedLines.contains(line.toCaseFolded())) left << line;
                        }
                        QString closing = report.text();
                        if (left.isEmpty()) {
                            if (AskYesNo(QStringLiteral("OK to delete the temporary print file?"), MsgIcon::Question,
                                         Answer::No) == Answer::Yes)
                                RemoveReceiptQueue();
                        } else {
                            QString error;
                            WriteKnown known;
                            const bool written =
                                left == lines ||
                                WriteTextFile(path, left.join(QLatin1Char('\n')) + QLatin1Char('\n'), &error, nullptr, &known);
                            // The file holds what did not print even where the disk did not confirm
                            // that it keeps it: that is said, and what printing it again prints.
                            if (!written && known.inPlace) closing += kEol + kEol + error;
                            if (written || known.inPlace)
                                closing += kEol + kEol +
                                           QStringLiteral("The receipts not printed stay in the print file; printing it "
                                                          "again prints only those.");
                            else
                                closing += kEol + kEol + error + QLatin1Char(' ') +
                                           QStringLiteral("The print file is kept as it was; printing it again prints "
                                                          "every receipt in it again.");
                        }
                        MsgBox(closing + kEol + kEol + QStringLiteral("You may now continue audition scoring."));
                        Visibility(true);
                    });
}
