// The set-up wizard's walk: a new window, Next and Done with each page's check, refused tab
// clicks, Exit, and how a page change carries the edits into the later pages.

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"

#include <QTabBar>
#include <QTest>

namespace {

class WizardTest : public AppTest {
protected:
    SetupWindow& S() { return ::Setup(); }
    void next() { S().Next2.push(); }
    // Names the event and its top group, and leaves the Grouping page.
    void passGrouping(const QString& event = QStringLiteral("Spring Honors"))
    {
        S().Groups.setCell(0, GroupsCol::Name, event);
        S().Groups.setCell(1, GroupsCol::Name, QStringLiteral("Wind Ensemble"));
        next();
        ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Categories);
    }
    void activate(int row, const QString& judges = QStringLiteral("3"))
    {
        S().Category.setCellCheck(row, CategoryCol::Active, true);
        S().Category.setCell(row, CategoryCol::Judges, judges);
        S().Changed = 1;
    }
    // Drags row r of the single rooms onto the shared rooms, as the mouse does.
    bool drag(int r)
    {
        if (!S().SingleCategory.DragRow(r)) return false;
        return S().MultipleCategory.dropRowsFrom(S().SingleCategory, {r}, 0);
    }
    static QStringList column0(const ListModel& l)
    {
        QStringList out;
        for (int r = 0; r < l.rowCount(); ++r) out << l.cell(r, 0);
        return out;
    }
};

TEST_F(WizardTest, NewWindowHoldsTheDesignState)
{
    EXPECT_EQ(S().title(), QStringLiteral("Setup"));
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Grouping);
    EXPECT_EQ(S().TabPanel1.count(), 5);
    EXPECT_EQ(S().TabPanel1.tabText(4), QStringLiteral("Scoring"));
    EXPECT_EQ(S().Groups.rowCount(), 2);
    EXPECT_EQ(S().Category.rowCount(), 34);
    EXPECT_EQ(S().Category.columnCount(), 8);
    EXPECT_EQ(S().ScoreLines.rowCount(), 12);
    EXPECT_EQ(S().ScoreCount.text(), QStringLiteral("1"));
    EXPECT_EQ(S().PopupMenu1.text(), QStringLiteral("Score Set #01"));
    EXPECT_EQ(S().TabNum.text(), QStringLiteral("0"));
    EXPECT_EQ(S().Next2.caption(), QStringLiteral("Next"));
    EXPECT_EQ(S().Version.text(), QStringLiteral("Tessivar ") + App().versionLine());
    EXPECT_FALSE(S().MustReschedule.value());
    EXPECT_FALSE(S().MustReschedule.isEnabled());
    EXPECT_EQ(S().jc, 0);
    ASSERT_EQ(S().ScoreSets.size(), 1u);
}

TEST_F(WizardTest, GroupingPageIsCheckedAfterTrimmingAndBlanksAreRefused)
{
    S().show();
    dialogs().answer(QStringLiteral("Please complete all fields before continuing."));
    next();
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Grouping);

    // A name of blanks is refused, not accepted and then emptied.
    S().Groups.setCell(0, GroupsCol::Name, QStringLiteral("   "));
    S().Groups.setCell(1, GroupsCol::Name, QStringLiteral("Band"));
    dialogs().answer(QStringLiteral("Please complete all fields before continuing."));
    next();
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Grouping);

    S().Groups.setCell(0, GroupsCol::Name, QStringLiteral("  Spring Honors "));
    next();
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Categories);
    EXPECT_EQ(S().Groups.cell(0, GroupsCol::Name), QStringLiteral("Spring Honors"));
    EXPECT_EQ(S().TabNum.text(), QStringLiteral("1"));
    EXPECT_EQ(S().title(), QStringLiteral("Setup - Spring Honors"));
}

// An event name is refused where it is typed when a file name made from it (the day's backup,
// the names the text exports propose) would pass the 255 bytes a file name may take; the
// message says how many characters of the kind typed the name may have. The backup's name
// takes 43 bytes of its own; a letter with an accent takes 2 bytes, a musical symbol 4.
TEST_F(WizardTest, AnEventNameTooLongForItsFileNamesIsRefused)
{
    S().show();
    S().Groups.setCell(1, GroupsCol::Name, QStringLiteral("Band"));
    const QString clef = QStringView(u"\U0001D11E").toString();
    const struct {
        QString name;
        int most;  // 0: accepted
    } cases[] = {
        {QString(267, u'x'), 212},
        {QString(213, u'x'), 212},
        {QString(212, u'x'), 0},
        {QString(107, QChar(0xE9)), 106},
        {QString(106, QChar(0xE9)), 0},
        {clef.repeated(54), 53},
        {clef.repeated(53), 0},
        {QStringLiteral("x") + clef.repeated(53), 53},  // the 53rd clef no longer fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        S().Groups.setCell(0, GroupsCol::Name, c.name);
        const qsizetype shown = dialogs().messages.size();
        if (c.most) dialogs().answer(QStringLiteral("Please shorten it to at most %1 characters.").arg(c.most));
        EXPECT_EQ(S().CheckScreen(), c.most != 0);
        EXPECT_EQ(dialogs().pending(), 0);
        if (c.most && dialogs().messages.size() > shown)
            EXPECT_TRUE(dialogs().messages.last().startsWith(
                QStringLiteral("The event name is too long for the names of the files made from it")));
    }

    // Through Next: the page stays; the blanks after a name that fits are trimmed as ever.
    S().Groups.setCell(0, GroupsCol::Name, QString(213, u'x') + QStringLiteral("  "));
    dialogs().answer(QStringLiteral("Please shorten it to at most 212 characters."));
    next();
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Grouping);
    S().Groups.setCell(0, GroupsCol::Name, QString(212, u'x') + QStringLiteral("  "));
    next();
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Categories);
    EXPECT_EQ(S().Groups.cell(0, GroupsCol::Name), QString(212, u'x'));
}

TEST_F(WizardTest, JudgeCountsAreCheckedOnTheCategoriesPage)
{
    passGrouping();
    struct Case {
        const char* jgs;
        bool passes;
    } cases[] = {{" 3 ", true}, {"1.5", true}, {"4x", true}, {"0", false},  {"6", false},
                 {"10", false}, {"5.5", false}, {"-2", false}, {"abc", false}};
    for (const Case& c : cases) {
        activate(3, QString::fromLatin1(c.jgs));
        if (!c.passes)
            dialogs().answer(QStringLiteral("Please check the Jds column for errors. Only the numbers 1 - 5 may be used."));
        EXPECT_EQ(S().CheckScreen(), !c.passes) << c.jgs;
        EXPECT_EQ(S().Category.cell(3, CategoryCol::Judges), QString::fromLatin1(c.jgs).trimmed()) << c.jgs;
    }
    // An empty count is caught first; a primary row is exempt; an inactive one only trimmed.
    activate(3, QString());
    dialogs().answer(QStringLiteral("Please indicate the number of judges (1 to 5)"));
    EXPECT_TRUE(S().CheckScreen());
    S().Category.setCellTag(3, CategoryLinkTag::Kind, QStringLiteral("Primary"));
    EXPECT_FALSE(S().CheckScreen());
    S().Category.setCell(5, CategoryCol::Judges, QStringLiteral(" 9 "));
    EXPECT_FALSE(S().CheckScreen());
    EXPECT_EQ(S().Category.cell(5, CategoryCol::Judges), QStringLiteral("9"));
}

TEST_F(WizardTest, ClickOnATabIsRefusedAndTheRecordedPageShownAgain)
{
    S().show();
    dialogs().answer(QStringLiteral("Please use the buttons at the bottom, right to move between setup screens."));
    QTabBar* bar = S().TabPanel1.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Grouping);
    EXPECT_EQ(S().TabNum.text(), QStringLiteral("0"));
}

TEST_F(WizardTest, WalkToDoneAndBackToTheFirstPage)
{
    S().show();
    passGrouping();
    activate(3);   // Flute
    activate(12);  // Trumpet
    next();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Judges);
    // One room per active category, in row order.
    EXPECT_EQ(S().SingleCategory.rowCount(), 2);
    EXPECT_EQ(S().Category.cell(3, CategoryCol::JudgeRoom), QStringLiteral("1"));
    EXPECT_EQ(S().Category.cell(12, CategoryCol::JudgeRoom), QStringLiteral("2"));
    next();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Scheduling);
    EXPECT_EQ(S().jc, 2);
    ASSERT_EQ(S().Schedule.rowCount(), 2);
    EXPECT_EQ(S().Schedule.cell(0, ScheduleCol::Categories), QStringLiteral("03-Flute"));
    EXPECT_EQ(S().Schedule.cell(1, ScheduleCol::Categories), QStringLiteral("12-Trumpet"));
    for (int r = 0; r < 2; ++r) {
        S().Schedule.setCell(r, ScheduleCol::Minutes, QStringLiteral("5"));
        S().Schedule.setCell(r, ScheduleCol::Begin, QStringLiteral("9:00a"));
        S().Schedule.setCell(r, ScheduleCol::End, QStringLiteral("4:00p"));
        S().Schedule.setCell(r, ScheduleCol::MinMinutes, QStringLiteral("3"));
        S().Schedule.setCell(r, ScheduleCol::MaxMinutes, QStringLiteral("10"));
    }
    next();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Scoring) << dialogs().messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(S().Next2.caption(), QStringLiteral("Done"));
    ASSERT_EQ(S().CategoryScoring.rowCount(), 2);
    EXPECT_EQ(S().CategoryScoring.cell(0, CategoryScoringCol::Category), QStringLiteral("03-Flute"));
    // The times survive a walk without edits.
    EXPECT_EQ(S().Schedule.cell(1, ScheduleCol::Begin), QStringLiteral("9:00a"));
}

TEST_F(WizardTest, PageChangeCarriesGroupsIntoCategoryColumns)
{
    S().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring"));
    S().Groups.setCell(1, GroupsCol::Name, QStringLiteral("Wind Ensemble"));
    S().AddAGroup.push();
    S().AddAGroup.push();
    ASSERT_EQ(S().Groups.rowCount(), 4);
    S().Groups.setCell(2, GroupsCol::Name, QStringLiteral("Concert\tBand"));
    S().Groups.setCell(3, GroupsCol::Name, QStringLiteral("Symphonic Band"));
    next();
    ASSERT_EQ(S().Category.columnCount(), 11);
    EXPECT_EQ(S().Category.heading(CategoryCol::Name), QStringLiteral("CATEGORY"));
    EXPECT_EQ(S().Category.heading(8), QStringLiteral("Wind Ensemble"));
    // A tab inside one name does not shift the headings after it.
    EXPECT_EQ(S().Category.heading(10), QStringLiteral("Symphonic Band"));
    EXPECT_EQ(S().Category.columnAlignment(4), Align::Center);
}

TEST_F(WizardTest, CategoryChangeWithStudentsMarksThemForRescheduling)
{
    passGrouping();
    Students().StudentList.addRow({QStringLiteral("1001")});
    activate(3);
    next();
    EXPECT_TRUE(S().MustReschedule.value());
    EXPECT_EQ(S().Changed, 0);
    EXPECT_EQ(S().JudgesChanged, 0);
}

TEST_F(WizardTest, ExitAsksAndQuitsWithoutTheSavePrompt)
{
    dialogs().answer(QStringLiteral("You are about to exit Tessivar WITHOUT SAVING!!!\n\nIs this what you want to do?"),
                     QStringLiteral("No"));
    S().ExitSetup.push();
    EXPECT_FALSE(App().hasQuit());
    EXPECT_FALSE(S().ExitSetupButton.value());
    EXPECT_GE(dialogs().beeps, 1);

    dialogs().answer(QStringLiteral("WITHOUT SAVING"), QStringLiteral("Yes"));
    S().ExitSetup.push();
    EXPECT_TRUE(App().hasQuit());
}

TEST_F(WizardTest, ActivationClearsTheQuitFlag)
{
    S().ExitSetupButton.setValue(true);
    S().show();
    EXPECT_FALSE(S().ExitSetupButton.value());
    S().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Winter Festival"));
    S().hide();
    S().show();
    EXPECT_EQ(S().title(), QStringLiteral("Setup - Winter Festival"));
}

TEST_F(WizardTest, JudgeRoomsAndTheirTimesComeBackAsTheyWereLeft)
{
    S().show();
    passGrouping();
    for (int row : {0, 3, 7, 12}) activate(row);
    next();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Judges);
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 4"));
    const QStringList refs = column0(S().SingleCategory);
    ASSERT_EQ(refs.size(), 4);
    // The last two categories share a room, closed with End of a Group; the count follows each drop.
    ASSERT_TRUE(drag(2));
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 4"));
    ASSERT_TRUE(drag(2));
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 3"));
    S().EndOfAGroup.push();
    next();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Scheduling);
    ASSERT_EQ(S().Schedule.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        S().Schedule.setCell(r, ScheduleCol::Minutes, QString::number(5 + r));
        S().Schedule.setCell(r, ScheduleCol::Begin, QStringLiteral("9:00a"));
        S().Schedule.setCell(r, ScheduleCol::FirstBreakBegin, QStringLiteral("10:30a"));
        S().Schedule.setCell(r, ScheduleCol::FirstBreakMinutes, QStringLiteral("15"));
    }
    const auto schedule = [this] {
        QStringList out;
        for (int r = 0; r < S().Schedule.rowCount(); ++r)
            for (int c : {ScheduleCol::Categories, ScheduleCol::Minutes, ScheduleCol::Begin, ScheduleCol::FirstBreakBegin,
                          ScheduleCol::FirstBreakMinutes})
                out << S().Schedule.cell(r, c);
        return out;
    };
    const QStringList entered = schedule();

    // The event is saved and opened again; the organiser walks back to the Judges page.
    const QString file = home() + QStringLiteral("/Rooms.TVd");
    dialogs().saveAs(file);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    dialogs().answer(QStringLiteral("Would you like to save before opening a different event?"), QStringLiteral("No"));
    dialogs().chooseFile(file);
    App()._FileOpen_Action();
    ASSERT_EQ(S().Schedule.rowCount(), 3);
    S().show();
    next();
    next();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Judges) << dialogs().messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 3"));
    // The shared room is still closed: the next category dragged starts a room of its own.
    EXPECT_EQ(column0(S().MultipleCategory), QStringList({refs[2], refs[3], QStringLiteral("---")}));
    ASSERT_TRUE(drag(1));
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 3"));
    EXPECT_NE(S().Category.cell(3, CategoryCol::JudgeRoom), S().Category.cell(7, CategoryCol::JudgeRoom));

    // Start Over and the same grouping as before: every room keeps what was entered for it.
    S().StartOver.push();
    EXPECT_EQ(S().JudgeCount.text(), QStringLiteral("Judges' Rooms: 4"));
    ASSERT_TRUE(drag(2));
    ASSERT_TRUE(drag(2));
    S().EndOfAGroup.push();
    next();
    ASSERT_EQ(S().TabPanel1.value(), SetupWindow::Scheduling);
    EXPECT_EQ(schedule(), entered);
}

} // namespace
