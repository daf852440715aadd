// The Scheduling page: the schedule list's cell rules and key filter, Enter Dummy Times, Adjust
// Time, Apply to Schedule, the schedule-time reader, every schedule check with its message, and
// the reschedule question.

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/Keys.h"
#include "platform/Dialogs.h"
#include "platform/ListBox.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <functional>
#include <map>
#include <vector>

namespace {

// Columns of the schedule.
enum { Cats = 0, Cnt = 1, Mins = 2, Bgn = 3, End = 4, Min = 5, Max = 6, Brk1 = 7, Brk1Min = 8, Brk2 = 9,
       // Breaks take columns in pairs, the begin time in the odd column and its minutes in the
       // even one after it. BreaksMustBeInOrder counts on this when it reaches break k, from 0, as
       // Brk1 + 2 * k and Brk1Min + 2 * k: k = 3 gives 13 and 14, which are Brk4 and Brk4Min. A
       // column put in between would break that arithmetic.
       Brk2Min = 10, Brk3 = 11, Brk3Min = 12, Brk4 = 13, Brk4Min = 14, Brk5 = 15, Brk5Min = 16 };

// The complete text of the general format message, which BasicRulesInTheirOrder compares in full.
// CheckEndTime has a wording of its own that starts with "All ending times", so the two must not
// be merged.
const QString kTimeFormat = QStringLiteral("All times must be in this format... Hour:Minute plus A or P.") + kEol +
                            kEol + QStringLiteral("Examples:   10:00a    9:00p    11:00A    1:00P.");
// Just the opening of the question. RescheduleQuestion checks how the message goes on after it and
// how it ends.
const QString kReschedule = QStringLiteral("WARNING!!! Student IDs and schedules are about to change.");

using Cells = std::map<int, QString>;

// The helpers write straight into the list of the setup window. A test that needs rooms calls
// makeRooms first, then lays cells over them with complete and set, where a later write to the
// same cell wins. Tests then press the page's buttons or call its checks, and read the outcome
// back from the cells and from the messages that dialogs() recorded.
class ScheduleTest : public AppTest {
protected:
    // The leading :: is needed. googletest's Test class has a private member Setup() of its own,
    // there to catch a misspelt SetUp, and inside a fixture the plain name would find that one
    // first.
    SetupWindow& S() { return ::Setup(); }
    ListBox& sched() { return S().Schedule; }

    // Rooms with the given categories, every other cell empty.
    void makeRooms(const QStringList& categories)
    {
        // Clearing first lets a test call this again to start over, as the loop in
        // EnterDummyTimesAsksBeforeReplacingTimes does for each case.
        sched().deleteAllRows();
        for (const QString& c : categories) sched().addRow({c});
        // The rows are added directly to the list, so the room count has to be set by hand to
        // match. Rooms with an empty category count too: five names, three of them empty, give 5.
        S().jc = int(categories.size());
    }
    // Touches just the columns named in the map and leaves the rest of the row alone, so calls can
    // be layered: complete(1) followed by set(1, {{End, "9:00a"}}) changes the end time and keeps
    // the other cells.
    void set(int row, const Cells& cells)
    {
        for (const auto& [c, text] : cells) sched().setCell(row, c, text);
    }
    // A room that every check passes, Adjust Time's included.
    void complete(int row, const QString& cnt = QStringLiteral("10"))
    {
        set(row, {{Cnt, cnt}, {Mins, "5"}, {Bgn, "9:00a"}, {End, "12:00p"}, {Min, "0"}, {Max, "0"}});
    }
    // One entry per row, top to bottom, so comparing the result with a list checks the number of
    // rows as well as their texts.
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < sched().rowCount(); ++r) out << sched().cell(r, c);
        return out;
    }
};

// --- The list -----------------------------------------------------------------------------------

TEST_F(ScheduleTest, OnlyTheTimingColumnsAreEditable)
{
    ASSERT_EQ(sched().columnCount(), 17);
    // The trailing space belongs to the heading and is part of the comparison.
    EXPECT_EQ(sched().heading(13), QStringLiteral("BrkBg4 "));
    EXPECT_EQ(sched().columnType(Cats), ColumnType::Default);
    EXPECT_EQ(sched().columnType(Cnt), ColumnType::Default);
    EXPECT_EQ(sched().columnAlignment(Cats), Align::Default);
    for (int c = Mins; c <= Brk5Min; ++c) {
        EXPECT_EQ(sched().columnType(c), ColumnType::Editable) << c;
        EXPECT_EQ(sched().columnAlignment(c), Align::Center) << c;
    }
    // The count is centred like the timing columns but cannot be edited, which is why it stands
    // outside the loop.
    EXPECT_EQ(sched().columnAlignment(Cnt), Align::Center);
    for (int c = 0; c < 17; ++c) EXPECT_EQ(sched().columnSortDirection(c), 0) << c;
}

// Calls CellKeyDown directly, without a view. It returns true when it refuses a key. The columns
// fall into three groups with a message each: times take digits, A, P and the colon, Mins takes
// digits and the period, and Min, Max and the break minutes take digits alone.
TEST_F(ScheduleTest, KeyFilterPerColumn)
{
    makeRooms({"00-Oboe"});
    const QString times = QStringLiteral("You may only use numbers and the characters A, P, and : (colon).") + kEol +
                          kEol + QStringLiteral("Examples:   10:00a    9:00p.");
    const QString mins = QStringLiteral("You may only use numbers and periods (decimal point).") + kEol + kEol +
                         QStringLiteral("Examples:   5    2.5   6.75");
    const QString numbers = QStringLiteral("You may only use numbers.") + kEol + kEol + QStringLiteral("Example: 60");
    struct Case {
        int column;
        int key;
        QString refusal;  // empty: the key passes
    };
    // A key is either a typed character or a key code, with any modifier or-ed in. That is why
    // Ctrl+A passes in Bgn and Ctrl+Z in Mins, although a plain z would be no valid character
    // there.
    const Case cases[] = {
        {Bgn, '9', {}},   {Bgn, ':', {}},      {Bgn, 'a', {}},      {End, 'P', {}},      {Brk5, 'A', {}},
        {Brk2, '.', times}, {End, 'm', times}, {Bgn, ' ', times},   {Mins, '.', {}},     {Mins, '7', {}},
        {Mins, 'a', mins},  {Mins, ':', mins}, {Min, '5', {}},      {Min, '.', numbers}, {Max, 'p', numbers},
        {Brk3Min, '.', numbers}, {Brk1Min, Key::Return, {}}, {Brk1Min, Key::Backspace, {}}, {Bgn, Key::Left, {}}, {Mins, Key::Right, {}},
        // Keys that type nothing are never a wrong character: moving, deleting, Escape, shortcuts.
        {Min, Key::Up, {}}, {Bgn, Key::Down, {}}, {Mins, Key::Delete, {}}, {Max, Key::Escape, {}}, {Min, Key::Enter, {}},
        {Bgn, int(Qt::Key_A) | int(Qt::ControlModifier), {}}, {Mins, int(Qt::Key_Z) | int(Qt::ControlModifier), {}}, {Max, Qt::Key_F2, {}},
        {Min, 0x00E9, numbers},  // a letter beyond ASCII is a typed character too
    };
    // Messages and beeps pile up over the whole loop, so each case is compared with this running
    // total and not with 0 or 1.
    int refused = 0;
    for (const Case& c : cases) {
        if (!c.refusal.isEmpty()) {
            // The answer has to be queued before the key is sent, because the message comes up
            // inside CellKeyDown.
            dialogs().answer(c.refusal);
            ++refused;
        }
        EXPECT_EQ(sched().CellKeyDown(0, c.column, c.key), !c.refusal.isEmpty())
            << "column " << c.column << " key " << c.key;
        // Checked for passing keys too: the total must stay as it was, so a key that is let
        // through but still brings up a message fails here.
        EXPECT_EQ(dialogs().messages.size(), refused) << "column " << c.column << " key " << c.key;
        if (!c.refusal.isEmpty()) EXPECT_EQ(dialogs().messages.last(), c.refusal);
    }
    // One beep for each refusal and none for the keys that pass.
    EXPECT_EQ(dialogs().beeps, refused);
}

TEST_F(ScheduleTest, TypingInTheViewAndTabWrapping)
{
    S().show();
    S().TabNum.setText(QStringLiteral("3"));
    S().TabPanel1.setValue(SetupWindow::Scheduling);
    makeRooms({"00-Oboe", "03-Flute", "12-Trumpet"});
    QTableView* view = ListViewForTests(sched());
    ASSERT_NE(view, nullptr);

    sched().editCell(2, Bgn);
    // A QPointer turns null when its object is deleted. The editor may go away once Tab moves the
    // editing on, and the later comparison with editor.data() must not use a stale address.
    QPointer<QLineEdit> editor = view->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("9:3"));
    dialogs().answer(QStringLiteral("You may only use numbers and the characters A, P, and : (colon)."));
    QTest::keyClick(editor, Qt::Key_X);  // refused, the text typed so far stays
    QTest::keyClicks(editor, QStringLiteral("0A"));
    // Read before Tab is pressed, while the editor is still open: the cell follows the typing and
    // does not wait for the editor to close. The refused X has left no trace between 9:3 and 0A.
    EXPECT_EQ(sched().cell(2, Bgn), QStringLiteral("9:30A"));

    // Tab on the last row goes on in row 0 of the same column.
    QTest::keyClick(editor, Qt::Key_Tab);
    Pump();
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(view->currentIndex().column(), Bgn);
    EXPECT_EQ(sched().cell(2, Bgn), QStringLiteral("9:30A"));
    // Qt deletes a finished editor with a delay, so the one from row 2 may still be a child of the
    // view. The new editor is the visible one that is not the old one.
    QLineEdit* next = nullptr;
    for (QLineEdit* e : view->findChildren<QLineEdit*>())
        if (e != editor.data() && e->isVisible()) next = e;
    ASSERT_NE(next, nullptr);
    QTest::keyClicks(next, QStringLiteral("1:00p"));
    EXPECT_EQ(sched().cell(0, Bgn), QStringLiteral("1:00p"));
    // The single message is the one for X. Digits, colon, A, p and Tab brought up none.
    EXPECT_EQ(dialogs().messages.size(), 1);
}

TEST_F(ScheduleTest, ClickShowsTheWholeCategoryText)
{
    makeRooms({"00-Oboe", "03-Flute,04-Alto Sax,05-Tenor Sax"});
    // The click lands in the Max column, yet the text shown is the category of the clicked row, so
    // any timing cell will do to read a long category list.
    EXPECT_FALSE(sched().CellClick(1, Max, 3, 4));
    EXPECT_EQ(S().FullName.text(), QStringLiteral("03-Flute,04-Alto Sax,05-Tenor Sax"));
    EXPECT_EQ(S().FullName.toolTip(), QStringLiteral("03-Flute,04-Alto Sax,05-Tenor Sax"));
}

TEST_F(ScheduleTest, EnterDummyTimesFillsMinsAndBgnOnly)
{
    // Rooms without times: filled at once, nothing asked.
    makeRooms({"00-Oboe", "03-Flute"});
    set(0, {{End, "3:00p"}, {Brk1, "2:00p"}, {Brk1Min, "10"}});
    set(1, {{Mins, "5"}});
    // Row 1 already holds 5 minutes, the very value the button fills in, and row 0 has an end and
    // a break. None of this counts as times worth asking about; a different Mins or a Bgn does, as
    // the next test shows.
    S().EnterDummyTimes.push();
    EXPECT_EQ(column(Mins), QStringList({"5", "5"}));
    EXPECT_EQ(column(Bgn), QStringList({"9:00a", "9:00a"}));
    // End keeps what it had, the empty cell of room 1 included, which is why the check that
    // follows is called without the end-time rules.
    EXPECT_EQ(column(End), QStringList({"3:00p", ""}));
    EXPECT_EQ(sched().cell(0, Brk1), QStringLiteral("2:00p"));
    // Enough to leave the page.
    EXPECT_FALSE(S().CheckEntireSchedule(false));
    EXPECT_TRUE(dialogs().messages.isEmpty());
}

// Rooms that hold times of their own (typed, or worked out by Adjust Time) lose them only once
// the organiser says so; No is the default, so Return and Escape keep them.
TEST_F(ScheduleTest, EnterDummyTimesAsksBeforeReplacingTimes)
{
    const QString question = QStringLiteral("Enter Dummy Times replaces the times of every judge room");
    struct Case {
        const char* name;
        Cells room0;
        // A function and not a plain text, because the cases reply in different ways: by button,
        // by Return or by Escape. It runs just before the button is pushed, so each reply is
        // queued for its own case.
        std::function<void()> answer;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"minutes, No", {{Mins, "6.5"}}, [&] { dialogs().answer(question, "No"); }, false},
        {"begin time, Return", {{Bgn, "1:00p"}}, [&] { dialogs().pressReturn(question); }, false},
        {"both, Escape", {{Mins, "4"}, {Bgn, "10:30a"}}, [&] { dialogs().escape(question); }, false},
        {"both, Yes", {{Mins, "4"}, {Bgn, "10:30a"}}, [&] { dialogs().answer(question, "Yes"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeRooms({"00-Oboe", "03-Flute"});
        set(0, c.room0);
        set(0, {{End, "3:00p"}});
        // Taken before the push, so that a No is compared with exactly what was there, the empty
        // cells of room 1 included.
        const QStringList mins = column(Mins);
        const QStringList bgn = column(Bgn);
        c.answer();
        S().EnterDummyTimes.push();
        // No reply is left waiting, so the question was really asked and answered.
        EXPECT_EQ(dialogs().pending(), 0);
        // Must hold before last() is called, which is not allowed on an empty list.
        ASSERT_FALSE(dialogs().requests.isEmpty());
        EXPECT_EQ(dialogs().requests.last().defaultButton, dialogs().requests.last().buttons.indexOf("No"));
        if (c.replaced) {
            EXPECT_EQ(column(Mins), QStringList({"5", "5"}));
            EXPECT_EQ(column(Bgn), QStringList({"9:00a", "9:00a"}));
        } else {
            // The whole column is compared, not just row 0: after a No, the room without times
            // must not be filled either.
            EXPECT_EQ(column(Mins), mins);
            EXPECT_EQ(column(Bgn), bgn);
        }
        EXPECT_EQ(column(End), QStringList({"3:00p", ""}));
    }
}

// --- Adjust Time --------------------------------------------------------------------------------

TEST_F(ScheduleTest, AdjustTimeComputesTheMinutesOfEveryRoom)
{
    struct Case {
        Cells cells;
        QString mins;  // expected Mins afterwards
    };
    // The minutes are the span less the breaks, divided by the count, then brought within Min and
    // Max, where 0 sets no bound. In the first case 9:00 to 12:00 is 180, less 15 is 165, over 33
    // is 5; a Max of 4 lowers it to 4 and a Min of 6 raises it to 6. With all five breaks it is
    // 180 less 40, over 10, so 14.
    const Case cases[] = {
        // three hours less a 15-minute break over 33 auditions
        {{{Cnt, "33"}, {Bgn, "9:00a"}, {End, "12:00p"}, {Brk1, "10:00a"}, {Brk1Min, "15"}}, "5"},
        {{{Cnt, "33"}, {Bgn, "9:00a"}, {End, "12:00p"}, {Brk1, "10:00a"}, {Brk1Min, "15"}, {Max, "4"}}, "4"},
        {{{Cnt, "33"}, {Bgn, "9:00a"}, {End, "12:00p"}, {Brk1, "10:00a"}, {Brk1Min, "15"}, {Min, "6"}}, "6"},
        // within the bounds: as computed
        {{{Cnt, "33"}, {Bgn, "9:00a"}, {End, "12:00p"}, {Brk1, "10:00a"}, {Brk1Min, "15"}, {Min, "4"}, {Max, "6"}},
         "5"},
        {{{Cnt, "40"}, {Bgn, "9:00a"}, {End, "12:00p"}}, "4.5"},
        // a break after End still takes its minutes off
        {{{Cnt, "30"}, {Bgn, "9:00a"}, {End, "12:00p"}, {Brk1, "1:00p"}, {Brk1Min, "30"}}, "5"},
        // all five breaks, across noon
        {{{Cnt, "10"}, {Bgn, "11:00a"}, {End, "2:00p"}, {Brk1, "11:30a"}, {Brk1Min, "5"}, {Brk2, "12:00p"},
          {Brk2Min, "20"}, {Brk3, "12:45a"}, {Brk3Min, "5"}, {Brk4, "1:00p"}, {Brk4Min, "5"}, {Brk5, "1:30p"},
          {Brk5Min, "5"}},
         "14"},
        // 12:30a is half past noon
        {{{Cnt, "9"}, {Bgn, "11:00a"}, {End, "12:30a"}}, "10"},
        // a room without registrations keeps its minutes
        {{{Cnt, "0"}, {Bgn, "9:00a"}, {End, "12:00p"}}, "7"},
    };
    QStringList rooms;
    for (size_t i = 0; i < std::size(cases); ++i) rooms << QStringLiteral("%1-Room").arg(i, 2, 10, QLatin1Char('0'));
    makeRooms(rooms);
    // Defaults first, then the cells of the case, so that a case can replace Min or Max. The 7 put
    // into Mins differs from the result of each room that gets computed, so a room that was
    // skipped by mistake shows up.
    for (int r = 0; r < int(std::size(cases)); ++r) {
        set(r, {{Mins, "7"}, {Min, "0"}, {Max, "0"}});
        set(r, cases[r].cells);
    }
    S().AdjustTime.push();
    // A count of 0 passes without a message and just leaves its room alone. An empty count is
    // another matter and stops the whole run, as AdjustTimeChangesNothingWhenItCannotRun shows.
    EXPECT_TRUE(dialogs().messages.isEmpty());
    for (int r = 0; r < int(std::size(cases)); ++r) EXPECT_EQ(sched().cell(r, Mins), cases[r].mins) << "row " << r;
}

TEST_F(ScheduleTest, AdjustTimeWritesFractionsThatReadBackExactly)
{
    makeRooms({"00-Oboe"});
    complete(0, QStringLiteral("33"));
    S().AdjustTime.push();
    // Compared exactly, with no tolerance: 180 minutes over 33 auditions has no finite decimal
    // form, so the cell must hold enough digits for Val to give back the same double. A text
    // rounded to 5.45 would fail.
    EXPECT_EQ(Val(sched().cell(0, Mins)), 180.0 / 33);
    EXPECT_TRUE(sched().cell(0, Mins).startsWith(QStringLiteral("5.4545")));
}

TEST_F(ScheduleTest, AdjustTimeChangesNothingWhenItCannotRun)
{
    // The last room has no category and would be dropped by a run that succeeds. That it is still
    // there afterwards shows that the checks come before any change to the list.
    makeRooms({"00-Oboe", "03-Flute", ""});
    complete(0);
    complete(1);
    complete(2);
    sched().setCell(1, Cnt, QString());
    dialogs().answer(QStringLiteral("The counts (CNT) column indicates how many students are registered for each "
                                    "category. If there is none registered, Tessivar will not be able to calculate "
                                    "the minutes for each audition."));
    S().AdjustTime.push();
    // A run would have given room 0 the value 18, from 180 minutes over 10, so the 5 proves that
    // nothing was written, not even for the rooms before the faulty one.
    EXPECT_EQ(column(Mins), QStringList({"5", "5", "5"}));
    EXPECT_EQ(sched().rowCount(), 3);

    // A failed check: its own message, and still nothing changed.
    sched().setCell(1, Cnt, QStringLiteral("20"));
    // The count is mended now, so the missing end time is what stops the second run, with the
    // message of the END rule and not the one about counts.
    sched().setCell(1, End, QString());
    dialogs().answer(QStringLiteral("You must specify an end time for each category in the END column."));
    S().AdjustTime.push();
    EXPECT_EQ(column(Mins), QStringList({"5", "5", "5"}));
    EXPECT_EQ(sched().rowCount(), 3);
    EXPECT_EQ(dialogs().messages.size(), 2);
}

TEST_F(ScheduleTest, AdjustTimeDropsOnlyTrailingRoomsWithoutCategories)
{
    makeRooms({"00-Oboe", "", "03-Flute", "", ""});
    for (int r = 0; r < 5; ++r) complete(r, QStringLiteral("36"));
    S().AdjustTime.push();
    // The empty room in the middle keeps its place, so room 3 is still row 2.
    EXPECT_EQ(column(Cats), QStringList({"00-Oboe", "", "03-Flute"}));
    EXPECT_EQ(column(Mins), QStringList({"5", "5", "5"}));
    // The room count follows the list, down from 5 to 3.
    EXPECT_EQ(S().jc, 3);
}

// Each room has 12 auditions. Room 1 gets 180 / 12 = 15. Room 2 has 210 minutes of breaks in a
// span of 180, which leaves -30, and Room 3 has no span at all; both have a Min of 0, so they keep
// their old minutes and are named in the message. Room 4 also comes to 0, but its Min of 3 lifts
// it to a usable value.
TEST_F(ScheduleTest, AdjustTimeNeverWritesMinutesOfZeroOrLess)
{
    makeRooms({"00-Oboe", "03-Flute", "07-Horn", "12-Trumpet"});
    for (int r = 0; r < 4; ++r) complete(r, QStringLiteral("12"));
    // Breaks longer than the span; Bgn equal to End; the same with a least value to fall back on.
    set(1, {{Mins, "6"}, {Brk1, "10:00a"}, {Brk1Min, "120"}, {Brk2, "11:00a"}, {Brk2Min, "90"}});
    set(2, {{Mins, "4"}, {End, "9:00a"}});
    set(3, {{Mins, "8"}, {End, "9:00a"}, {Min, "3"}, {Max, "10"}});
    dialogs().answer(QStringLiteral("The minutes per audition could not be calculated for these judge rooms"));
    S().AdjustTime.push();
    EXPECT_EQ(column(Mins), QStringList({"15", "6", "4", "3"}));
    // One message covers all the rooms concerned, and the others are still computed.
    ASSERT_EQ(dialogs().messages.size(), 1);
    // Rooms are numbered from 1 in the message, so row 1 is Room 2.
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("Room 2: 03-Flute")));
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("Room 3: 07-Horn")));
    EXPECT_FALSE(dialogs().messages[0].contains(QStringLiteral("Trumpet")));
}

TEST_F(ScheduleTest, TimeSpansAreClockMinutes)
{
    // Seconds counted from midnight, so that two times can be subtracted: 9:00a is 32400.
    EXPECT_EQ(S().TimeToTotalSeconds(QStringLiteral("9:00a")), 9 * 3600.0);
    EXPECT_EQ(S().TimeToTotalSeconds(QStringLiteral("12:30a")), 12.5 * 3600);
    // Across the small hours of a daylight-saving day the span is still the clock's.
    EXPECT_EQ(S().TimeToTotalSeconds(QStringLiteral("3:00a")) - S().TimeToTotalSeconds(QStringLiteral("1:00a")),
              7200.0);
    // From 9:00 to 13:15 is 4 hours 15 minutes, or 255 minutes of 60 seconds.
    EXPECT_EQ(S().TimeToTotalSeconds(QStringLiteral("1:15p")) - S().TimeToTotalSeconds(QStringLiteral("9:00a")),
              15300.0);
}

// --- Apply to Schedule --------------------------------------------------------------------------

TEST_F(ScheduleTest, ApplyToScheduleReschedulesAndBacksUp)
{
    S().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring Honors"));
    App().AutoSave = true;
    // A backup being written: the request is remembered, which shows that one was made.
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupRed());
    S().MustReschedule.setValue(true);

    S().ApplyToSchedule.push();
    // The reschedule clears the flag. It runs without the question that CheckEntireSchedule asks,
    // as the empty message list below confirms.
    EXPECT_FALSE(S().MustReschedule.value());
    EXPECT_TRUE(Judge().MissedBackup);
    EXPECT_TRUE(dialogs().messages.isEmpty());
    // Put back, as red stands for a backup that is still being written.
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupGreen());
}

TEST_F(ScheduleTest, ApplyToScheduleIsRefusedAfterJudgingHasBegun)
{
    S().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring Honors"));
    App().AutoSave = true;
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupRed());
    S().MustReschedule.setValue(true);
    // A row in the results list is what makes judging count as begun. The rest of the set-up is
    // the same as in the test before, so this row alone accounts for the refusal.
    Results().rList.addRow({QStringLiteral("1 Wind Ensemble"), QStringLiteral("00-Oboe"), QStringLiteral("1001")});

    dialogs().answer(QStringLiteral("Apply to Schedule is not allowed after judging has begun."));
    S().ApplyToSchedule.push();
    EXPECT_TRUE(S().MustReschedule.value());
    // The monitor is red, so a request for a backup would have been remembered here. The refusal
    // comes before both the reschedule and the backup.
    EXPECT_FALSE(Judge().MissedBackup);
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupGreen());
}

// --- Schedule times -----------------------------------------------------------------------------

TEST_F(ScheduleTest, ScheduleTimeReader)
{
    struct Case {
        const char* text;
        // Hour times 100 plus minute on the 24-hour clock, so 9:15 in the evening is 2115.
        int hhmm;  // -1: not a schedule time
    };
    // P adds 12 to the hours 1 to 11, while 12 stays 12 with either letter, so 12:30a and 12:30p
    // are both 1230. Hours run from 1 to 12, minutes need two digits and one letter must follow
    // directly. As 0:30a is refused as well, no text stands for the hour after midnight.
    const Case cases[] = {
        {"9:00a", 900},   {"12:30p", 1230}, {"12:30a", 1230}, {"10:30p", 2230}, {"12:00A", 1200},
        {"09:15P", 2115}, {"1:15p", 1315},  {"11:59p", 2359}, {"13:00p", -1},   {"9:60a", -1},
        {"9:5a", -1},     {"9:00", -1},     {"9:00am", -1},   {"900a", -1},     {"0:30a", -1},
        {"9:00 A", -1},   {"9:00x", -1},    {"9::00a", -1},   {"9:00:a", -1},   {"a", -1},
        {"19:00a", -1},   {"9.00a", -1},    {"  ", -1},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromLatin1(c.text);
        // TimeFormatCk answers true for a wrong time, so a valid one gives false here, while
        // ConvertTo24Hours signals the same failure with -1.
        EXPECT_EQ(S().TimeFormatCk(t), c.hhmm < 0) << c.text;
        EXPECT_EQ(S().ConvertTo24Hours(t), c.hhmm) << c.text;
        // Splits the number back into hours and minutes: 1230 gives 12 * 60 + 30 = 750 minutes, or
        // 45000 seconds.
        if (c.hhmm >= 0) EXPECT_EQ(S().TimeToTotalSeconds(t), (c.hhmm / 100 * 60 + c.hhmm % 100) * 60.0) << c.text;
    }
    EXPECT_FALSE(S().TimeFormatCk(QString()));  // an empty cell is no wrong time
}

// --- The checks ---------------------------------------------------------------------------------

TEST_F(ScheduleTest, BasicRulesInTheirOrder)
{
    // The two rooms start with several mistakes at once. Each step mends just the one that was
    // reported, and the message that comes next shows which rule is looked at after it.
    makeRooms({"00-Oboe", "03-Flute"});
    set(0, {{Bgn, "9:00a"}, {Brk3, "9:5a"}, {Brk2Min, "10"}, {Brk4, "2:00p"}});
    set(1, {{Mins, "5"}, {End, "9:00"}});

    // Every time column is read, End included, before any other rule; End's column comes first.
    dialogs().answer(kTimeFormat);
    // True means that a rule failed and the page is to be kept. The argument false leaves out the
    // rules for End, Min and Max.
    EXPECT_TRUE(S().CheckEntireSchedule(false));
    sched().setCell(1, End, QString());
    dialogs().answer(kTimeFormat);
    EXPECT_TRUE(S().CheckEntireSchedule(false));
    sched().setCell(0, Brk3, QString());

    // Every break begin without minutes is looked for before any minutes without a begin.
    dialogs().answer(QStringLiteral("For every break time, the number of minutes must be specified in the next "
                                    "column."));
    // Brk2Min without a begin stands further left than Brk4 without minutes, yet Brk4 is what gets
    // reported.
    EXPECT_TRUE(S().CheckEntireSchedule(false));
    sched().setCell(0, Brk4Min, QStringLiteral("15"));
    dialogs().answer(QStringLiteral("Make sure you specify the beginning of break time for the every break's number "
                                    "of minutes."));
    EXPECT_TRUE(S().CheckEntireSchedule(false));
    // Earlier than the 2:00p of break 4, so the rule on the order of breaks stays quiet for the
    // rest of the test.
    sched().setCell(0, Brk2, QStringLiteral("10:00a"));

    dialogs().answer(QStringLiteral("You are required to specify the number of minutes for each audition in the MINS "
                                    "column even if you're not going to use a schedule."));
    // Room 1 has its minutes and room 0 does not: a single empty cell is enough to fail. The begin
    // time then fails the other way round, for room 1.
    EXPECT_TRUE(S().CheckEntireSchedule(false));
    sched().setCell(0, Mins, QStringLiteral("5"));
    dialogs().answer(QStringLiteral("You are required to specify a begin time for each audition in the BGN column "
                                    "even if you're not going to use a schedule."));
    EXPECT_TRUE(S().CheckEntireSchedule(false));
    sched().setCell(1, Bgn, QStringLiteral("1:00P"));

    // Without the end-time rules, empty End, Min and Max cells pass.
    EXPECT_FALSE(S().CheckEntireSchedule(false));
    // Two for the time format and one for each of the four rules after it; the passing check adds
    // none.
    EXPECT_EQ(dialogs().messages.size(), 6);
    for (const QString& m : dialogs().messages.mid(0, 2)) EXPECT_EQ(m, kTimeFormat);
}

TEST_F(ScheduleTest, EndMinAndMaxRules)
{
    // Room 0 is complete throughout, so each message is due to room 1.
    makeRooms({"00-Oboe", "03-Flute"});
    complete(0);
    set(1, {{Mins, "5"}, {Bgn, "1:00p"}});
    struct Step {
        Cells fix;         // applied to row 1 before the check
        QString message;   // empty: the check passes
    };
    // The fixes add up from step to step, so the order matters. Min stays 6 from the third step
    // on: with Max 0 it is not compared, with Max 4 it is too large, and with Max 6 it passes as
    // equal, which lets the check go on to the end time.
    const Step steps[] = {
        {{}, "You must specify an end time for each category in the END column."},
        {{{End, "3:00p"}}, "You must specify the minimum time allowed for each audition in the MIN column."},
        {{{Min, "6"}}, "You must specify the maximum time allowed for each audition in the MAX column."},
        {{{Max, "0"}}, {}},  // no upper bound
        {{{Max, "4"}}, "Values in the MIN column may not be greater than the MAX column."},
        {{{Max, "6"}, {End, "12:59p"}}, "End times (End column) must be after begin times (Bgn)."},
        {{{End, "1:00p"}}, {}},                    // End equal to Bgn passes
        {{{Bgn, "11:00a"}, {End, "12:30a"}}, {}},  // 12:30a is half past noon
        {{{Bgn, "11:00a"}, {End, "10:59A"}}, "End times (End column) must be after begin times (Bgn)."},
    };
    int shown = 0;
    for (const Step& s : steps) {
        set(1, s.fix);
        if (!s.message.isEmpty()) {
            dialogs().answer(s.message);
            ++shown;
        }
        EXPECT_EQ(S().CheckEntireSchedule(true), !s.message.isEmpty()) << s.message.toStdString();
        // The total stays the same on a passing step, so an unexpected message is caught there as
        // well.
        EXPECT_EQ(dialogs().messages.size(), shown);
    }
    // Only the end-time check itself reads End's format (the page's rules read it first).
    sched().setCell(1, End, QStringLiteral("3:00"));
    dialogs().answer(QStringLiteral("All ending times must be in this format... Hour:Minute plus A or P.") + kEol +
                     kEol + QStringLiteral("Examples:   10:00a    9:00p    11:00A    1:00P."));
    EXPECT_TRUE(S().CheckEndTime());
}

TEST_F(ScheduleTest, BreaksMustBeInOrder)
{
    makeRooms({"00-Oboe"});
    complete(0);
    struct Case {
        QStringList begins;  // break 1 to 5; empty = no break
        bool outOfOrder;
    };
    // Empty breaks are skipped, so a break is held against those before it even across gaps, as
    // with 10:00a in break 1 and 9:59a in break 5. Times are compared by the clock, 1100 against
    // 1230. The order says nothing about End: a break at 1:00p passes although this room ends at
    // 12:00p.
    const Case cases[] = {
        {{"", "", "", "", ""}, false},
        {{"", "", "10:00a", "", ""}, false},                     // break 3 alone
        {{"10:00a", "10:00a", "", "", ""}, false},               // equal times
        {{"10:00a", "", "11:00a", "", "1:00p"}, false},
        {{"11:00a", "12:30a", "1:00p", "", ""}, false},          // 12:30a after 11:00a
        {{"11:00a", "10:30a", "", "", ""}, true},
        {{"10:00a", "", "", "", "9:59a"}, true},
        {{"", "2:00p", "", "1:00p", ""}, true},
        {{"1:00p", "", "", "", "11:00a"}, true},
    };
    const QString message = QStringLiteral("Break times must be in order. For example, the second break cannot be "
                                           "earlier than the first.");
    for (const Case& c : cases) {
        for (int k = 0; k < 5; ++k) {
            sched().setCell(0, Brk1 + 2 * k, c.begins[k]);
            // Minutes go in just where there is a begin, and are cleared otherwise. A leftover
            // from the case before would set off the rule about minutes without a begin, and the
            // order would not be reached.
            sched().setCell(0, Brk1Min + 2 * k, c.begins[k].isEmpty() ? QString() : QStringLiteral("5"));
        }
        // Called before any answer is queued: ckBreaks only reports the result, and the message
        // comes from CheckEntireSchedule.
        EXPECT_EQ(S().ckBreaks(), c.outOfOrder) << c.begins.join(',').toStdString();
        if (c.outOfOrder) dialogs().answer(message);
        EXPECT_EQ(S().CheckEntireSchedule(false), c.outOfOrder) << c.begins.join(',').toStdString();
    }
}

TEST_F(ScheduleTest, RescheduleQuestion)
{
    makeRooms({"00-Oboe"});
    complete(0);
    S().MustReschedule.setValue(true);

    // A failing rule comes first, and then no question.
    sched().setCell(0, Mins, QString());
    // Just this one answer is queued although the flag is set, so a reschedule question after the
    // failed rule would find no reply.
    dialogs().answer(QStringLiteral("You are required to specify the number of minutes"));
    EXPECT_TRUE(S().CheckEntireSchedule(false));
    sched().setCell(0, Mins, QStringLiteral("5"));

    // No: nothing happens, the page is not left and the question comes again next time.
    dialogs().answer(kReschedule, QStringLiteral("No"));
    EXPECT_TRUE(S().CheckEntireSchedule(false));
    EXPECT_TRUE(S().MustReschedule.value());

    // After judging has begun no reschedule may follow: no question holds the organiser on the
    // page, which has no Back; the flag stays for Done, which names the students instead.
    Results().rList.addRow({QStringLiteral("1 Wind Ensemble"), QStringLiteral("00-Oboe"), QStringLiteral("1001")});
    EXPECT_FALSE(S().CheckEntireSchedule(true));
    EXPECT_TRUE(S().MustReschedule.value());
    // Without this the Yes step below would still count as judging begun, and the question would
    // not be asked.
    Results().rList.deleteAllRows();

    // Yes: the students are rescheduled, which clears the flag; the next check asks nothing.
    dialogs().answer(kReschedule, QStringLiteral("Yes"));
    EXPECT_FALSE(S().CheckEntireSchedule(true));
    EXPECT_FALSE(S().MustReschedule.value());
    EXPECT_FALSE(S().CheckEntireSchedule(true));
    // The failed rule, the question answered No and the question answered Yes. The check during
    // judging and the one after the flag was cleared add nothing.
    EXPECT_EQ(dialogs().messages.size(), 3);
    // Index 1 is the question that was answered No.
    EXPECT_TRUE(dialogs().messages[1].startsWith(
        kReschedule + QStringLiteral(" Previously printed data will be invalid.")));
    EXPECT_TRUE(dialogs().messages[1].endsWith(QStringLiteral("it may become unstable. OK to proceed?")));
}

TEST_F(ScheduleTest, AnsweringNoKeepsTheSchedulingPage)
{
    S().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring Honors"));
    App().AutoSave = false;
    S().TabNum.setText(QStringLiteral("3"));
    S().TabPanel1.setValue(SetupWindow::Scheduling);
    makeRooms({"00-Oboe"});
    // The room passes the rules, so the No to the question is the one thing left that can hold the
    // page.
    complete(0);
    S().MustReschedule.setValue(true);

    dialogs().answer(kReschedule, QStringLiteral("No"));
    S().Next2.push();
    // The panel and the tab number are separate values, set together above, and neither may move
    // on when the page is kept.
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Scheduling);
    EXPECT_EQ(S().TabNum.text(), QStringLiteral("3"));
    EXPECT_TRUE(S().MustReschedule.value());
}

} // namespace
