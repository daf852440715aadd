// Test and diagnostic tools of the station, out of the organiser's reach: scoring the whole
// roster with random scores, random scores for the grid, the cell tags of the student on
// screen, and the diagnostic file.

#include "judging/JudgeWindow.h"

#include "app/App.h"
#include "platform/KeyMonitor.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "scoring/Posting.h"
#include "scoring/StatisticsWindow.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QKeyEvent>

namespace {

// A long run that holds the event loop lets the keyboard monitor see Escape a few times a
// second; meanwhile the organiser's other keys and clicks are swallowed, so nothing changes the
// lists under the run, and nothing from the card reader is taken in.
class LongRun : public QObject {
public:
    LongRun()
    {
        Keyboard().startRun();
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LongRun() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool escaped()
    {
        if (!clock_.isValid() || clock_.elapsed() >= 100) {
            clock_.start();
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        }
        return Keyboard().escapeHeld() || Keyboard().cancelPressed();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Escape goes on to the keyboard monitor, installed before this filter.
            return static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape;
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return QObject::eventFilter(watched, e);
        }
    }

private:
    QElapsedTimer clock_;
};

} // namespace

void JudgeWindow::ScoreAll_Action()
{
    ScoringBatch batch;
    LongRun run;
    scoringAll_ = true;
    const auto done = qScopeGuard([this] { scoringAll_ = false; });
    const ListBox& roster = Students().StudentList;
    for (int r = 0; r < roster.rowCount(); ++r) {
        // Typed as the organiser types it: "1234*" is found by "1234".
        ID.setText(StationKey(roster.cell(r, StudentCol::ID)));
        Go.push();
        RefreshListBoxes();
        // A record the look-up opened no entry for (not found, a primary, a stored card kept or
        // deleted) has nothing to score.
        if (!ID.isEnabled()) {
            RandomScores.push();
            RefreshListBoxes();
            calculateWeighedScores();
            RefreshListBoxes();
            PostStudent();
            if (PrintEach.value()) PrintKidsScores(0);
            IDReady();
        }
        if (run.escaped()) return;
    }
    SortPostedResults();
}

void JudgeWindow::RandomScores_Action()
{
    // No editor stays open over the grid to write its text back afterwards.
    if (Scores.editing()) Scores.commitEdit();
    setFocus();
    for (int j = 1; j <= JudgeCount; ++j)
        for (int k = 0; k < Scores.rowCount() - 1; ++k) Scores.setCell(k, GridCol::raw(j), RandomScore());
}

QString JudgeWindow::RandomScore()
{
    return QString::number(RandomInt(1, 50));
}

void JudgeWindow::CTags_Action()
{
    App().ShowHideCellTags(ScoreStudent);
}

void JudgeWindow::ErrorLog_Action()
{
    CreateErrorLog();
}

void JudgeWindow::CreateErrorLog()
{
    const QDateTime now = Now();
    const QString name = QStringLiteral("TessivarErrorLog ") + SqlDateTime(now).replace(QLatin1Char(':'), QLatin1Char('.')) +
                         QStringLiteral(".txt");
    QStringList lines;
    lines << QStringLiteral("Event: ") + App().eventName() << QStringLiteral("Module: PutScoresInScratchBoxFromPrimary")
          << QStringLiteral("TempID: ") + TempID;
    for (int i = 0; i < ScoreStudent.columnCount(); ++i) {
        lines << QStringLiteral("ss.cell(%1): ").arg(i) + ScoreStudent.cell(0, i);
        lines << QStringLiteral("ss.cellTag(%1): ").arg(i) + ListModel::tagText(ScoreStudent.cellTag(0, i));
    }
    for (int i = 0; i < ScratchBox.rowCount(); ++i)
        for (int j = 0; j < 2; ++j) lines << QStringLiteral("sb.cell(%1,%2): ").arg(i).arg(j) + ScratchBox.cell(i, j);
    WriteTextFile(DesktopFolder() + QLatin1Char('/') + name, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void JudgeWindow::RefreshListBoxes()
{
    // Repaints are asked for, not made: they come together once the run gives the event loop
    // a turn.
    for (QWidget* w : {static_cast<QWidget*>(&ID), static_cast<QWidget*>(&ScoredTime), static_cast<QWidget*>(this),
                       static_cast<QWidget*>(&Students()), static_cast<QWidget*>(&Statistics()),
                       static_cast<QWidget*>(&Judged()), static_cast<QWidget*>(&Results())})
        w->update();
}
