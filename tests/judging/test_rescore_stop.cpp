// Re-Score All and Escape: an Escape that answered a message box earlier does not stop it, and an
// Escape pressed while it runs stops it with every judged card and results row as they were, and
// says how far it got. Also on an X display, where Escape is read from the server's keymap and
// the key is pressed on the server itself.

#include "DesktopFixture.h"

#include "app/App.h"
#include "results/FilterResultsWindow.h"
#include "datafile/EventFile.h"
#include "datafile/EventMapping.h"
#include "formats/EventData.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "platform/Dialogs.h"
#include "results/PrintResultsWindow.h"
#include "setup/SetupWindow.h"
#include "support/RealKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

const QString kRecalculated = QStringLiteral("All Scores have been recalculated.");

class RescoreStopTest : public DesktopTest {
protected:
    FullEventSize eventSize() const override
    {
        FullEventSize size = smallSize();
        size.judged = true;
        return size;
    }
    void TearDown() override
    {
        if (held_) escape(false);
        DesktopTest::TearDown();
    }

    // A table's cases each begin with the event as the test's set-up makes it.
    void afreshAfterTheFirst(bool& first)
    {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
    }

    static bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
    // Escape as the organiser's keyboard presses it: on an X display on the server itself, so
    // that its keymap has it; elsewhere as the key event the window with the keyboard gets.
    void escape(bool down)
    {
        held_ = down;
        if (onX()) {
            RealEscape(down);
        } else if (down) {
            QTest::keyPress(&J(), Qt::Key_Escape);
        } else {
            QTest::keyRelease(&J(), Qt::Key_Escape);
        }
    }

    // Re-Score All, answered up to the run itself.
    ScriptedDialogs& reScoreAllAnswers()
    {
        return dialogs()
            .answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes"))
            .answer(QStringLiteral("Number of score adjustments to be cleared: 0"));
    }

    // After a run, whole or stopped, the station shows none of the cards it went through: no
    // student, scores, combined totals or note, the ID box ready, and Adjust Score with no one to
    // act on.
    void expectReadyForTheNextId()
    {
        EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
        EXPECT_EQ(J().Scores.rowCount(), 0);
        EXPECT_EQ(J().ScratchBox.rowCount(), 0);
        EXPECT_FALSE(J().ScratchBox.visible());
        EXPECT_TRUE(J().AdjustmentMsg.text().isEmpty());
        EXPECT_TRUE(J().ScoredTime.text().isEmpty());
        EXPECT_TRUE(J().ID.text().isEmpty());
        EXPECT_TRUE(J().ID.isEnabled());
        EXPECT_TRUE(J().Go.isEnabled());
        EXPECT_FALSE(J().AbortScoring.isEnabled());
        EXPECT_TRUE(J().AdjustScores.isEnabled());
        dialogs().answer(QStringLiteral("Please enter an ID number."));
        J().AdjustScores.push();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    }

    // Every row of the judged cards and of the results, cells and tags.
    QList<QStringList> everyRow()
    {
        QList<QStringList> rows;
        for (const ListBox* list : {&judged(), &results()})
            for (int r = 0; r < list->rowCount(); ++r) rows << rowTexts(*list, r);
        return rows;
    }
    // The rows of one list, cells and tags, whatever their order.
    static QList<QStringList> rowsOf(const ListModel& list)
    {
        QList<QStringList> rows;
        for (int r = 0; r < list.rowCount(); ++r) rows << rowTexts(list, r);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // A plain card among the first the run handles (the store is gone through from its end),
    // whose student leaves the roster: the run's "not found" message holds it part way there.
    QString holdTheRunAtACard()
    {
        int card = judged().rowCount() - 2;
        while (card > 0 && !tag(judged(), card, JudgedTag::Kind).isEmpty()) --card;
        const QString id = judged().cell(card, JudgedCol::ID);
        ListBox& roster = Students().StudentList;
        roster.removeRow(rowWithId(roster, StudentCol::ID, id));
        return QStringLiteral("ID# ") + id + QStringLiteral(" not found.");
    }
    // What the Results window says in words of its own (its labels in sight), one text a line.
    static QString resultsWindowSays()
    {
        QStringList said;
        for (const QLabel* label : Results().findChildren<QLabel*>())
            if (label->isVisibleTo(&Results()) && !label->text().isEmpty()) said << label->text();
        return said.join(QLatin1Char('\n'));
    }

private:
    bool held_ = false;
};

// Tools > Clean Grids answered with Escape: the box took the press, its release went to another
// window. Re-Score All afterwards re-totals every card.
TEST_F(RescoreStopTest, AnEscapeThatAnsweredAMessageBoxEarlierDoesNotStopIt)
{
    if (onX()) ASSERT_TRUE(RealKeysAvailable());
    const int cards = judged().rowCount();
    const int rows = results().rowCount();
    ASSERT_GT(cards, 10);
    {
        QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, QStringLiteral("Tessivar"),
                                                    QStringLiteral("Clean the grids?"), QMessageBox::Ok | QMessageBox::Cancel);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        QTest::keyPress(box.data(), Qt::Key_Escape);
        ASSERT_TRUE(box.isNull() || !box->isVisible());
        QCoreApplication::processEvents();
    }
    reScoreAllAnswers().answer(kRecalculated);
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << "the run did not end with its message";
    EXPECT_EQ(judged().rowCount(), cards);
    EXPECT_EQ(results().rowCount(), rows);
}

// A card whose student has left the roster: the run says so part way through, and the organiser
// presses Escape meanwhile. The run stops after that card and puts everything back.
TEST_F(RescoreStopTest, EscapePartWayPutsEveryCardAndResultBackAndSaysHowFarItGot)
{
    if (onX()) ASSERT_TRUE(RealKeysAvailable());
    const int cards = judged().rowCount();
    // A plain student's card in the middle of the store.
    int card = cards / 2;
    while (card < cards && !tag(judged(), card, JudgedTag::Kind).isEmpty()) ++card;
    ASSERT_LT(card, cards);
    const QString id = judged().cell(card, JudgedCol::ID);
    ListBox& roster = Students().StudentList;
    roster.removeRow(rowWithId(roster, StudentCol::ID, id));
    // Values changed in the set-up since the cards were scored: the run's new totals differ.
    setScoreSet(0, {{QStringLiteral("Tone"), QStringLiteral("10"), 'C'},
                    {QStringLiteral("Rhythm"), QStringLiteral("20"), 'A'},
                    {QStringLiteral("Style"), QStringLiteral("30"), 'B'}});
    const QList<QStringList> before = everyRow();

    const QString stopped =
        QStringLiteral("Re-Score All was stopped after %1 of %2 cards.").arg(cards - card).arg(cards);
    reScoreAllAnswers()
        .answer(QStringLiteral("ID# ") + id + QStringLiteral(" not found."), QStringLiteral("OK"), [&] { escape(true); })
        .answer(stopped);
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    escape(false);

    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(dialogs().messages.isEmpty());
    const QString said = dialogs().messages.last();
    EXPECT_TRUE(said.startsWith(stopped)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("press Re-Score All again"))) << said.toStdString();
    EXPECT_FALSE(dialogs().messages.contains(kRecalculated));
    // Every judged card and every results row as before the run, in their order.
    EXPECT_EQ(everyRow(), before);
    EXPECT_FALSE(J().ProgressBar1.isVisible());
    // Stopped, the run leaves the station in front with the typing in its ID box.
    EXPECT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &J() && J().ID.hasFocus(); }));
    expectReadyForTheNextId();

    // Run again, to the end: every card re-totalled, the student who left without a row.
    QCoreApplication::processEvents();
    reScoreAllAnswers()
        .answer(QStringLiteral("ID# ") + id + QStringLiteral(" not found."))
        .answer(kRecalculated);
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(rowWithId(results(), ResultsCol::ID, id), -1);
    EXPECT_NE(everyRow(), before);
    // The results in front, where the run ends.
    EXPECT_TRUE(WaitForFocus([] { return Window::frontWindow() == &Results(); }));
    expectReadyForTheNextId();
}

// A score line's value typed half-way on the Scoring page, left open when Re-Score All is pressed:
// the run re-totals with the value committed, not with what the store took at each keystroke. The
// typing stays in the open cell; committed afterwards, it is what the next run totals with.
TEST_F(RescoreStopTest, AScoreValueTypedHalfWayIsNotWhatTheRunTotalsWith)
{
    setScoreSet(0, {{QStringLiteral("Tone"), QStringLiteral("10"), 'C'},
                    {QStringLiteral("Rhythm"), QStringLiteral("20"), 'A'},
                    {QStringLiteral("Style"), QStringLiteral("30"), 'B'}});
    // The results rows, totals and score sheets, as a set.
    const auto totals = [this] {
        QList<QStringList> rows;
        for (int r = 0; r < results().rowCount(); ++r) rows << rowTexts(results(), r);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    reScoreAllAnswers().answer(kRecalculated);
    Results().ReScoreAll.push();
    ASSERT_TRUE(RunEnded());
    ASSERT_EQ(dialogs().pending(), 0);
    const QList<QStringList> committed = totals();

    SetupWindow& setup = ::Setup();
    setup.TabNum.setText(QString::number(SetupWindow::Scoring));
    setup.TabPanel1.setValue(SetupWindow::Scoring);
    setup.page = 0;
    setup.DisplayScores();
    setup.show();
    Pump();
    ListBox& lines = setup.ScoreLines;
    ASSERT_EQ(lines.cell(0, ScoreLinesCol::Value), "10");
    TypeIntoCell(lines, 0, ScoreLinesCol::Value, QStringLiteral("9"), false);
    ASSERT_EQ(setup.ScoreSets[0][0][ScoreLineField::Value], "9");

    reScoreAllAnswers().answer(kRecalculated);
    Results().ReScoreAll.push();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(totals(), committed);

    // The typing is the organiser's again, in the cell and its set.
    QLineEdit* editor = OpenCellEditor(lines);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "9");
    EXPECT_EQ(setup.ScoreSets[0][0][ScoreLineField::Value], "9");
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    EXPECT_FALSE(lines.editing());
    reScoreAllAnswers().answer(kRecalculated);
    Results().ReScoreAll.push();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_NE(totals(), committed);
}

// Before the run starts nothing is cleared: Escape at the question or at the box that says how
// many adjustments the run will clear leaves every card, adjustment and result as it was. OK
// there clears them and re-totals every card.
TEST_F(RescoreStopTest, EscapeInABoxBeforeTheRunLeavesEverythingAsItWas)
{
    int card = 0;
    while (card < judged().rowCount() && !tag(judged(), card, JudgedTag::Kind).isEmpty()) ++card;
    ASSERT_LT(card, judged().rowCount());
    AdjustTags::set(judged(), card, judged().cell(card, JudgedCol::Score), QStringLiteral("2.5"),
                    QStringLiteral("late start"));
    // Values changed in the set-up since the cards were scored: a run changes the totals.
    setScoreSet(0, {{QStringLiteral("Tone"), QStringLiteral("10"), 'C'},
                    {QStringLiteral("Rhythm"), QStringLiteral("20"), 'A'},
                    {QStringLiteral("Style"), QStringLiteral("30"), 'B'}});
    const QList<QStringList> before = everyRow();
    const QString box = QStringLiteral("Number of score adjustments to be cleared: 1");

    dialogs().escape(QStringLiteral("Recalculate now?"));
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(everyRow(), before);

    // Return there (its default is Cancel) or Escape turns the run back, and the organiser is
    // told so: the Results window would look the same after a run that changed nothing.
    const QString notStarted = QStringLiteral("Re-Score All was not started");
    dialogs().answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes")).pressReturn(box).answer(notStarted);
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    dialogs().answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes")).escape(box).answer(notStarted);
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(dialogs().messages.contains(kRecalculated));
    EXPECT_EQ(everyRow(), before);
    EXPECT_EQ(AdjustTags::points(judged(), card), QStringLiteral("2.5"));

    dialogs().answer(QStringLiteral("Recalculate now?"), QStringLiteral("Yes")).answer(box).answer(kRecalculated);
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(everyRow(), before);
    for (int r = 0; r < judged().rowCount(); ++r) EXPECT_FALSE(AdjustTags::adjusted(judged(), r)) << r;
}

// The menus are the organiser's while the cards are re-totalled, but File > Save is refused, once,
// in the run's words: the judged cards and the results are half rebuilt until it ends. A backup
// asked for meanwhile (by a change to the event, by the set-up's Next with nothing changed) waits
// without a word and is made as the run ends, of the whole lists: ranked, with the audition counts
// that go with them (a student gone from the roster leaves his category one short), and whole on
// disk, the light green, when the run says it has ended: a crash or a power cut while that box
// waits loses nothing. (The end was said while the backup was still being written, with the
// counts of before the run.)
TEST_F(RescoreStopTest, SaveIsRefusedOnceAndABackupAskedForMeanwhileIsMadeAsTheRunEnds)
{
    const auto auditionCounts = [](const std::vector<DataRow>& rows) {
        QStringList counts;
        for (const DataRow& row : rows) counts << row[CategoryCol::Auditioned].text;
        return counts;
    };
    const struct {
        const char* asker;
        std::function<void()> ask;
        QStringList refusals;
    } askers[] = {
        {"File > Save after a change",
         [] {
             Judge().RunBackupThread();
             App().dispatchCommand(QStringLiteral("FileSaveAll"));
         },
         {QStringLiteral("Save is not available while Re-Score All is under way. Wait until it ends.")}},
        {"the set-up's Next with nothing changed",
         [] {
             ::Setup().show();
             ::Setup().Next2.push();
         },
         {}},
    };
    bool first = true;
    for (const auto& a : askers) {
        SCOPED_TRACE(a.asker);
        afreshAfterTheFirst(first);
        ASSERT_TRUE(PumpUntil([] { return !App().backupRunning(); }));
        ASSERT_TRUE(App().AutoSave);
        const QString backup = AutoBackupPath(App().eventName(), Now().date());
        QFile::remove(backup);
        int card = judged().rowCount() - 1;
        while (card > 0 && !tag(judged(), card, JudgedTag::Kind).isEmpty()) --card;
        const QString id = judged().cell(card, JudgedCol::ID);
        ListBox& roster = Students().StudentList;
        roster.removeRow(rowWithId(roster, StudentCol::ID, id));
        const QStringList countsBefore = auditionCounts(EventFromSnapshot(TakeSnapshot()).Setup.Category.rows);
        int backedUpResults = -1;
        QStringList backedUpCounts;
        bool writingAtTheEnd = true, greenAtTheEnd = false;
        reScoreAllAnswers().answer(QStringLiteral("ID# ") + id + QStringLiteral(" not found."), QStringLiteral("OK"), a.ask);
        for (const QString& refusal : a.refusals) dialogs().answer(refusal);
        dialogs().answer(kRecalculated, QStringLiteral("OK"), [&] {
            // Looked at as the box comes up, without waiting: what a power cut would leave.
            writingAtTheEnd = App().backupRunning();
            greenAtTheEnd = Judge().SaveMonitor.fillColor() == JudgeWindow::backupGreen();
            const EventRead read = ReadEventData(ReadFileBytes(backup).value_or(QByteArray()));
            ASSERT_TRUE(read.ok()) << read.error.toStdString();
            backedUpResults = int(read.event.Results.rList.rows.size());
            backedUpCounts = auditionCounts(read.event.Setup.Category.rows);
        });
        Results().ReScoreAll.push();
        EXPECT_TRUE(RunEnded());
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(writingAtTheEnd) << "the end was said while its backup was being written";
        EXPECT_TRUE(greenAtTheEnd);
        EXPECT_GT(results().rowCount(), 0);
        EXPECT_EQ(backedUpResults, results().rowCount());
        const QStringList countsAfter = auditionCounts(EventFromSnapshot(TakeSnapshot()).Setup.Category.rows);
        EXPECT_NE(countsAfter, countsBefore) << "the student gone from the roster counts no more";
        EXPECT_EQ(backedUpCounts, countsAfter);
        EXPECT_FALSE(Judge().MissedBackup);
        ASSERT_TRUE(PumpUntil([] { return !App().backupRunning(); }));
    }
}

// A category without a group count: the warning at the end of Re-Score All comes over the results
// ranked and seated, and after the run's backup. Its box waits on the event loop, where the Results
// window is painted, printed from and saved: it came up over the new rows as the run had built
// them, unranked and without seats, and no longer refused by Save.
TEST_F(RescoreStopTest, TheGroupCountWarningAtTheEndComesOverTheResultsRanked)
{
    ASSERT_TRUE(PumpUntil([] { return !App().backupRunning(); }));
    ListBox& categories = ::Setup().Category;
    const int category = IntVal(results().cell(0, ResultsCol::Category));
    ASSERT_TRUE(categories.cellCheck(category, CategoryCol::Active));
    ASSERT_FALSE(categories.cell(category, CategoryCol::GroupBase + 1).isEmpty());
    categories.setCell(category, CategoryCol::GroupBase + 1, QString());
    // Another card's student gone from the roster: the results the run builds differ from before.
    const QString notFound = holdTheRunAtACard();
    Judge().RunBackupThread();
    ASSERT_TRUE(PumpUntil([] { return !App().backupRunning(); }));
    const QString backup = AutoBackupPath(App().eventName(), Now().date());
    QFile::remove(backup);

    // Each row's seat and ID, in the list's order.
    const auto seatsInOrder = [this] {
        QStringList rows;
        for (int r = 0; r < results().rowCount(); ++r)
            rows << results().cell(r, ResultsCol::Group) + QLatin1Char(' ') + results().cell(r, ResultsCol::ID);
        return rows;
    };
    QStringList underTheWarning;
    bool writing = true;
    reScoreAllAnswers().answer(notFound, QStringLiteral("OK"), [] { Judge().RunBackupThread(); });
    dialogs().answer(QStringLiteral("Please note that group count definitions are missing."), QStringLiteral("OK"), [&] {
        underTheWarning = seatsInOrder();
        writing = App().backupRunning() || !QFileInfo::exists(backup);
    });
    dialogs().answer(kRecalculated);
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();

    const QStringList ranked = seatsInOrder();
    ASSERT_FALSE(ranked.filter(QStringLiteral("-")).isEmpty()) << "nobody seated";
    EXPECT_EQ(underTheWarning, ranked);
    EXPECT_FALSE(writing) << "the warning came before the run's backup was on disk";
}

// Whatever the organiser does while the cards are re-totalled (a heading clicked on the judged
// cards or on the results, Sort Groups, the filter) the run gives the very cards and results of a
// run left alone: every card re-totalled once, the linked primaries' combined cards and rows among
// them. A run that went through the store by row number lost the cards a sort moved behind it
// and re-totalled twice those it moved ahead.
TEST_F(RescoreStopTest, NothingDoneWhileItRunsChangesWhatTheCardsAreReTotalledInto)
{
    const QString notFound = holdTheRunAtACard();
    // Values changed in the set-up since the cards were scored: the run's new totals differ.
    setScoreSet(0, {{QStringLiteral("Tone"), QStringLiteral("10"), 'C'},
                    {QStringLiteral("Rhythm"), QStringLiteral("20"), 'A'},
                    {QStringLiteral("Style"), QStringLiteral("30"), 'B'}});
    const ListModel::Rows cardsBefore = judged().sharedRows();
    const ListModel::Rows resultsBefore = results().sharedRows();
    const QList<QStringList> resultsBeforeTheRun = rowsOf(results());
    const auto startAgain = [&] {
        judged().replaceRows(std::vector<ListModel::Row>(cardsBefore.begin(), cardsBefore.end()));
        results().replaceRows(std::vector<ListModel::Row>(resultsBefore.begin(), resultsBefore.end()));
    };

    reScoreAllAnswers().answer(notFound).answer(kRecalculated);
    Results().ReScoreAll.push();
    ASSERT_TRUE(RunEnded());
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    const QList<QStringList> cards = rowsOf(judged());
    const QList<QStringList> rows = rowsOf(results());
    ASSERT_NE(rows, resultsBeforeTheRun);
    ASSERT_GE(rowWithId(judged(), JudgedCol::ID, primaryId()), 0);
    ASSERT_GE(rowWithId(results(), ResultsCol::ID, primaryId()), 0);

    const QString refused = QStringLiteral(" is not available while Re-Score All is under way. Wait until it ends.");
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        QString refusal;  // the run's words, when the command waits for it
    } cases[] = {
        {"the ID heading of the judged cards", [this] { judged().pressHeader(JudgedCol::ID); }, {}},
        {"the Score heading of the judged cards", [this] { judged().pressHeader(JudgedCol::Score); }, {}},
        {"the ID heading of the results", [this] { results().pressHeader(ResultsCol::ID); }, {}},
        {"the Last Name heading of the results", [this] { results().pressHeader(ResultsCol::LastName); }, {}},
        {"the Group heading of the results", [this] { results().pressHeader(ResultsCol::Group); },
         QStringLiteral("Sort Groups") + refused},
        {"Sort Groups", [] { Results().SortGroups.push(); }, QStringLiteral("Sort Groups") + refused},
        {"the filter", [] { Results().FilterResultsWdw.push(); }, QStringLiteral("Filter Results") + refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startAgain();
        reScoreAllAnswers().answer(notFound, QStringLiteral("OK"), c.meanwhile);
        if (!c.refusal.isEmpty()) dialogs().answer(c.refusal);
        dialogs().answer(kRecalculated);
        Results().ReScoreAll.push();
        ASSERT_TRUE(RunEnded());
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rowsOf(judged()), cards);
        EXPECT_EQ(rowsOf(results()), rows);
    }
}

// While the cards are re-totalled the Results window says that its results are being rebuilt, and
// what is saved meanwhile from the results or the judged cards is the whole of them as they were
// before the run: never a list half rebuilt (the seated rows none yet, most rows without a seat)
// said to be saved.
TEST_F(RescoreStopTest, WhatIsSavedWhileItRunsIsTheWholeOfTheListsAsTheyWereBefore)
{
    const QString notFound = holdTheRunAtACard();
    setScoreSet(0, {{QStringLiteral("Tone"), QStringLiteral("10"), 'C'},
                    {QStringLiteral("Rhythm"), QStringLiteral("20"), 'A'},
                    {QStringLiteral("Style"), QStringLiteral("30"), 'B'}});
    Results().GroupEm();
    const struct {
        const char* what;
        PushButton* button;
        bool joins;  // asks whether to add the roster's and the directors' fields
    } exports[] = {
        {"all the results", &Results().TextFileSaveAll, true},
        {"the seated results", &Results().TextFileSaveGroups, true},
        {"the judges' scores", &Judged().SaveAsTextFile, false},
    };
    // The export's questions answered, saving to `path`; queued before the button is pushed.
    const auto answerSave = [this](const auto& e, const QString& path) {
        dialogs().answer(QStringLiteral("This module allows"));
        if (e.joins)
            dialogs()
                .answer(QStringLiteral("STUDENTS' screen?"), QStringLiteral("No"))
                .answer(QStringLiteral("DIRECTORS' screen?"), QStringLiteral("No"));
        dialogs().saveAs(path).answer(QStringLiteral("Your file has been saved."));
    };
    const auto save = [&](const auto& e, const QString& path) {
        answerSave(e, path);
        e.button->push();
    };
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto path = [this](int i, const char* when) {
        return home() + QStringLiteral("/export%1-%2.txt").arg(i).arg(QLatin1String(when));
    };
    for (int i = 0; i < int(std::size(exports)); ++i) {
        save(exports[i], path(i, "before"));
        ASSERT_FALSE(read(path(i, "before")).isEmpty()) << exports[i].what;
    }
    ASSERT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(resultsWindowSays().contains(QStringLiteral("being rebuilt"))) << resultsWindowSays().toStdString();

    QString saidMeanwhile;
    reScoreAllAnswers().answer(notFound, QStringLiteral("OK"), [&] {
        saidMeanwhile = resultsWindowSays();
        for (const auto& e : exports) e.button->push();
    });
    for (int i = 0; i < int(std::size(exports)); ++i) answerSave(exports[i], path(i, "during"));
    dialogs().answer(kRecalculated);
    Results().ReScoreAll.push();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(saidMeanwhile.contains(QStringLiteral("The results are being rebuilt by Re-Score All")))
        << saidMeanwhile.toStdString();
    EXPECT_FALSE(resultsWindowSays().contains(QStringLiteral("being rebuilt"))) << resultsWindowSays().toStdString();
    for (int i = 0; i < int(std::size(exports)); ++i) {
        SCOPED_TRACE(exports[i].what);
        EXPECT_EQ(read(path(i, "during")), read(path(i, "before")));
        // Saved again now, they hold the new totals.
        save(exports[i], path(i, "after"));
        EXPECT_NE(read(path(i, "after")), read(path(i, "before")));
    }
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
}

// A quit typed while a long run goes on (Ctrl+Q) is heard between two of its steps and asks which
// run it would stop, as under the e-mail run; Yes stops the run, which says how far it got, and the
// quit goes on. On an X display the key is typed on the server and reaches the program only when
// its event loop turns: a run that kept the loop to itself (or let no input in) lost it, and the
// quit came, unasked about the run, once it had ended. Elsewhere the quit is chosen from the menu.
class RunQuitTest : public RescoreStopTest {
protected:
    void typeQuit()
    {
        if (onX())
            RealKeyClick('q', Qt::ControlModifier);
        else
            QuitPaths().front().quit();
    }
};

TEST_F(RunQuitTest, AQuitTypedWhileARunGoesOnAsksWhichRunAndYesStopsIt)
{
    if (onX()) ASSERT_TRUE(RealKeysAvailable());
    const struct {
        const char* run;
        // Answers up to the run, which types the quit part way, then `thenQuit`'s; starts the run.
        std::function<void(const std::function<void()>& thenQuit)> start;
        QString question, stopped;
    } runs[] = {
        {"Re-Score All",
         [this](const std::function<void()>& thenQuit) {
             // A card whose student has left the roster, among the first the run handles: its
             // message comes early.
             int card = judged().rowCount() - 1;
             while (card > 0 && !tag(judged(), card, JudgedTag::Kind).isEmpty()) --card;
             const QString id = judged().cell(card, JudgedCol::ID);
             ListBox& roster = Students().StudentList;
             roster.removeRow(rowWithId(roster, StudentCol::ID, id));
             reScoreAllAnswers().answer(QStringLiteral("ID# ") + id + QStringLiteral(" not found."),
                                        QStringLiteral("OK"), [this] { typeQuit(); });
             thenQuit();
             Results().ReScoreAll.push();
         },
         QStringLiteral("Stop Re-Score All and quit?"), QStringLiteral("Re-Score All was stopped after")},
        {"Print All Missing Receipts",
         [this](const std::function<void()>& thenQuit) {
             printers().print();
             printers().whilePrinting = [this] {
                 if (printers().jobs.size() == 1) typeQuit();
             };
             dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
             thenQuit();
             J().show();
             J().PrintMissingReceipts.push();
         },
         QStringLiteral("Stop the receipt run and quit?"),
         QStringLiteral("The printing was stopped before the last receipt.")},
    };
    bool first = true;
    for (const auto& r : runs) {
        SCOPED_TRACE(r.run);
        afreshAfterTheFirst(first);
        ASSERT_TRUE(PumpUntil([] { return !Judge().backupRunning(); }));
        r.start([&] {
            dialogs()
                .answer(r.question, QStringLiteral("Yes"))
                .answer(r.stopped)
                .answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("No"));
        });
        EXPECT_TRUE(RunEnded());
        printers().whilePrinting = nullptr;
        EXPECT_TRUE(PumpUntil([] { return App().hasQuit(); }));
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    }
}

// A quit asked while a run goes on, its question left open until the run has ended by itself: the
// question asks nothing any more and is taken down, the run says how it ended, and the quit goes on
// with the ordinary question (a stale "… cards have not been re-totalled yet. Stop Re-Score All and
// quit?" stayed up under the run's end, and No kept a program whose run was long over). The quit
// comes from the event loop once the run has begun; the question's box, up meanwhile, lets the
// run go on to its end.
TEST_F(RunQuitTest, ARunThatEndsUnderItsQuitQuestionTakesItDownSaysItsEndAndTheQuitGoesOn)
{
    const struct {
        const char* run;
        // Answers up to the run, then `thenQuit`'s; starts the run.
        std::function<void(const std::function<void()>& thenQuit)> start;
        QString question, end;
    } runs[] = {
        {"Re-Score All",
         [this](const std::function<void()>& thenQuit) {
             reScoreAllAnswers();
             thenQuit();
             Results().ReScoreAll.push();
         },
         QStringLiteral("Stop Re-Score All and quit?"), kRecalculated},
        {"Print All Missing Receipts",
         [this](const std::function<void()>& thenQuit) {
             printers().print();
             dialogs().answer(QStringLiteral("for everyone who has not had one printed"), QStringLiteral("Yes"));
             thenQuit();
             J().show();
             J().PrintMissingReceipts.push();
         },
         QStringLiteral("Stop the receipt run and quit?"), QStringLiteral("Receipts have been printed.")},
    };
    bool first = true;
    for (const auto& r : runs) {
        SCOPED_TRACE(r.run);
        afreshAfterTheFirst(first);
        ASSERT_TRUE(PumpUntil([] { return !Judge().backupRunning(); }));
        QTimer::singleShot(0, &Judge(), [] { QuitPaths().front().quit(); });
        r.start([&] {
            dialogs()
                .answer(r.question, QStringLiteral("No"), [] { EXPECT_TRUE(RunEnded()); })
                .answer(r.end)
                .answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("No"));
        });
        EXPECT_TRUE(RunEnded());
        EXPECT_TRUE(PumpUntil([] { return App().hasQuit(); }));
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(dialogs().withdrawn.size(), 1);
        EXPECT_TRUE(dialogs().withdrawn.constFirst().contains(r.question));
    }
}

// A box raised while a run goes on (a command it refuses) and left open past the run's end: the
// whole run shows the results as it ends, and they stay in front once the box is answered; the
// Judge window in front is the sign of a stopped run.
TEST_F(RescoreStopTest, ABoxLeftOpenPastTheRunsEndLeavesTheResultsInFront)
{
    ASSERT_TRUE(PumpUntil([] { return !Judge().backupRunning(); }));
    QTimer::singleShot(0, &Judge(), [] { App().dispatchCommand(QStringLiteral("FileSaveAll")); });
    reScoreAllAnswers()
        .answer(QStringLiteral("Save is not available while Re-Score All is under way."), QStringLiteral("OK"),
                [] { EXPECT_TRUE(RunEnded()); })
        .answer(kRecalculated);
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    desk(QStringLiteral("rescore-ended-under-a-box"), Results());
}

} // namespace
