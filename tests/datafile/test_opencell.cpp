// A cell still being typed in when the event is written out. Every save, backup and text file
// holds what the lists hold as committed, never a text their checks may still refuse, and the
// typing goes on untouched; the save asked for before the event goes (a quit, File > New,
// another event opened) first ends the open cell as Return does, through its own checks.
// Each case types through the cell's real editor, on a half-judged generated event, and reads
// back the file written.

#include "DataFileFixture.h"

#include "datafile/EventFile.h"
#include "judging/JudgeWindow.h"
#include "platform/ListBox.h"
#include "platform/core/Clock.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"
#include "support/FullEvent.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

const QString kTypedName = QStringLiteral("Winter Fes");

class OpenCellTest : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        FullEventSize size = smallEvent();
        size.judgedEvery = 2;  // half judged
        BuildFullEvent(size);
        App().AutoSave = false;  // backups only where a case asks for one
        ASSERT_GT(Judged().JudgedList.rowCount(), 0);
    }

    static ListBox& roster() { return Students().StudentList; }

    // The roster row of a plain record (no links) that is judged, or not.
    static int plainRow(bool judged)
    {
        const ListBox& cards = Judged().JudgedList;
        for (int r = 0; r < roster().rowCount(); ++r) {
            if (!RecordKind(roster(), r).isEmpty()) continue;
            bool has = false;
            for (int k = 0; k < cards.rowCount() && !has; ++k)
                has = cards.cell(k, JudgedCol::ID) == roster().cell(r, StudentCol::ID);
            if (has == judged) return r;
        }
        return -1;
    }
    static int primaryRow()
    {
        for (int r = 0; r < roster().rowCount(); ++r)
            if (IsPrimaryRecord(roster(), r)) return r;
        return -1;
    }
    static int rowOf(const ListModel& list, const QString& id)
    {
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.cell(r, StudentCol::ID) == id) return r;
        return -1;
    }
    static int rowOf(const DataList& list, const QString& id)
    {
        for (size_t r = 0; r < list.rows.size(); ++r)
            if (list.rows[r][StudentCol::ID].text == id) return int(r);
        return -1;
    }
    // Every text of the list's column, in order.
    static QStringList column(const DataList& list, int c)
    {
        QStringList out;
        for (const DataRow& row : list.rows) out << (size_t(c) < row.size() ? row[size_t(c)].text : QString());
        return out;
    }
    static QString eventNameIn(const EventData& e) { return e.Setup.Groups.rows[GroupsRow::EventName][GroupsCol::Name].text; }

    EventData readBack(const QString& file)
    {
        const EventRead read = ReadEventData(bytesOf(file));
        EXPECT_EQ(read.status, EventRead::Status::Read) << read.error.toStdString();
        return read.event;
    }

    // The window in front, as the organiser has it while typing.
    static void bringUp(Window& w)
    {
        w.show();
        QApplication::setActiveWindow(w.window());
        Pump();
    }
    void openTheIdColumn()
    {
        bringUp(Students());
        dialogs().answer(QStringLiteral("This button allows ID numbers to be changed one at a time."), QStringLiteral("Yes"));
        Students().ChangeAnID.push();
        ASSERT_EQ(roster().columnType(StudentCol::ID), ColumnType::Editable);
    }
    void makeTimesEditable()
    {
        bringUp(Students());
        Students().MyTime.setValue(true);
        roster().setColumnType(StudentCol::Time, ColumnType::Editable);
    }
    // Types over the cell through its editor and leaves it open.
    static void typeAndLeaveOpen(ListBox& list, int row, int c, const QString& typed)
    {
        TypeIntoCell(list, row, c, typed, false);
        QLineEdit* editor = OpenCellEditor(list);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->text(), typed);
    }

    // One list's cell left half typed: the list, the cell, what was typed and what the cell held.
    struct Typing {
        ListBox* list = nullptr;
        int row = -1;
        int column = -1;
        QString typed;
        QString committed;
    };
    // The cases of the issue, each set up in its window and typed into, the cell left open.
    struct Case {
        const char* name;
        std::function<Typing(OpenCellTest&)> type;
    };
    static std::vector<Case> cases()
    {
        return {
            {"a judged ID typed over", [](OpenCellTest& t) {
                 t.openTheIdColumn();
                 const int r = plainRow(true);
                 Typing y{&roster(), r, StudentCol::ID, QStringLiteral("1305"), roster().cell(r, StudentCol::ID)};
                 typeAndLeaveOpen(roster(), r, StudentCol::ID, y.typed);
                 return y;
             }},
            {"abc typed over an ID", [](OpenCellTest& t) {
                 t.openTheIdColumn();
                 const int r = plainRow(false);
                 Typing y{&roster(), r, StudentCol::ID, QStringLiteral("abc"), roster().cell(r, StudentCol::ID)};
                 typeAndLeaveOpen(roster(), r, StudentCol::ID, y.typed);
                 return y;
             }},
            {"a primary's time typed", [](OpenCellTest& t) {
                 t.makeTimesEditable();
                 const int r = primaryRow();
                 Typing y{&roster(), r, StudentCol::Time, QStringLiteral("10:45 AM"), roster().cell(r, StudentCol::Time)};
                 typeAndLeaveOpen(roster(), r, StudentCol::Time, y.typed);
                 return y;
             }},
            {"the event name on the Grouping page", [](OpenCellTest&) {
                 ShowSetupPage(SetupWindow::Grouping);
                 ListBox& groups = ::Setup().Groups;
                 Typing y{&groups, GroupsRow::EventName, GroupsCol::Name, kTypedName,
                          groups.cell(GroupsRow::EventName, GroupsCol::Name)};
                 typeAndLeaveOpen(groups, y.row, y.column, y.typed);
                 return y;
             }},
            {"9:0 in a Bgn cell of the Scheduling page", [](OpenCellTest&) {
                 ShowSetupPage(SetupWindow::Scheduling);
                 ListBox& schedule = ::Setup().Schedule;
                 Typing y{&schedule, 0, ScheduleCol::Begin, QStringLiteral("9:0"), schedule.cell(0, ScheduleCol::Begin)};
                 typeAndLeaveOpen(schedule, y.row, y.column, y.typed);
                 return y;
             }},
        };
    }

    // The typing is as the organiser left it: the cell open, the typed text in its editor and in
    // the cell (what its handlers read), the text before it what Escape gives back.
    static void expectStillTyping(const Typing& y)
    {
        QLineEdit* editor = OpenCellEditor(*y.list);
        ASSERT_NE(editor, nullptr) << "the cell was closed";
        EXPECT_EQ(editor->text(), y.typed);
        EXPECT_EQ(y.list->cell(y.row, y.column), y.typed);
        EXPECT_EQ(y.list->committedCell(y.row, y.column), y.committed);
        QTest::keyClick(editor, Qt::Key_Escape);
        Pump();
        EXPECT_EQ(y.list->cell(y.row, y.column), y.committed);
    }
};

// The file's copy of a list, by the list the case typed into.
const DataList& listIn(const EventData& e, const ListBox& list)
{
    if (&list == &::Setup().Groups) return e.Setup.Groups;
    if (&list == &::Setup().Schedule) return e.Setup.Schedule;
    return e.Students.StudentList;
}

// File > Save (Ctrl+S) with a cell of each list left open: the file holds the cell as committed,
// every other list as before, and the typing goes on. Written as typed, a judged student's new ID
// parted him from his cards, "abc" became an ID no window finds, a primary's time left his linked
// records behind, the event's name differed from every title and backup, and a begin time the
// page refuses stood in the schedule.
TEST_F(OpenCellTest, FileSaveWritesAnOpenCellAsCommittedAndLeavesTheTypingOpen)
{
    const QString file = path(QStringLiteral("Files/Typing.TVd"));
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const EventData before = dump();
        const Typing y = c.type(*this);
        if (HasFatalFailure()) return;
        dialogs().saveAs(file);
        ChooseMenuCommand("FileSaveAll");
        Pump();
        EXPECT_EQ(dialogs().pending(), 0);
        const EventData saved = readBack(file);
        const DataList& list = listIn(saved, *y.list);
        ASSERT_GT(list.rows.size(), size_t(y.row));
        EXPECT_EQ(list.rows[size_t(y.row)][size_t(y.column)].text, y.committed);
        EXPECT_FALSE(column(list, y.column).contains(y.typed));
        // Nothing else moved: the cards, the results and the linked copies are as they were.
        EXPECT_EQ(column(saved.Students.StudentList, StudentCol::ID), column(before.Students.StudentList, StudentCol::ID));
        EXPECT_EQ(column(saved.Students.StudentList, StudentCol::Time), column(before.Students.StudentList, StudentCol::Time));
        EXPECT_EQ(column(*saved.Links.Primary, StudentCol::Time), column(*before.Links.Primary, StudentCol::Time));
        EXPECT_EQ(column(saved.Judged.JudgedList, JudgedCol::ID), column(before.Judged.JudgedList, JudgedCol::ID));
        EXPECT_EQ(eventNameIn(saved), eventNameIn(before));
        EXPECT_EQ(column(saved.Setup.Schedule, ScheduleCol::Begin), column(before.Setup.Schedule, ScheduleCol::Begin));
        expectStillTyping(y);
    }
}

// The automatic backups, written on their own while the organiser types: the synchronous one and
// the one written by the backup thread take the lists as committed, the event's name included,
// which names the backup file; the typing is not disturbed.
TEST_F(OpenCellTest, BackupsTakeTheCommittedEventAndNameAndLeaveTheTypingOpen)
{
    App().AutoSave = true;
    const QString backup = QFileInfo(AutoBackupPath(QString::fromLatin1(kFullEventName), Now().date())).fileName();
    const auto backups = [this] {
        return QDir(desktop()).entryList({QStringLiteral("AutoBackup--*")}, QDir::Files | QDir::Hidden);
    };
    const struct {
        const char* name;
        std::function<void()> write;
    } writers[] = {
        {"the backup made at once", [] { App().AutoSaveNow(); }},
        {"the backup thread", [] {
             Judge().RunBackupThread();
             ASSERT_TRUE(PumpUntil([] { return !App().backupRunning(); }));
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        for (const Case& c : cases()) {
            SCOPED_TRACE(c.name);
            for (const QString& f : backups()) QFile::remove(QDir(desktop()).filePath(f));
            const Typing y = c.type(*this);
            if (HasFatalFailure()) return;
            w.write();
            Pump();
            EXPECT_EQ(backups(), QStringList{backup});
            if (backups() != QStringList{backup}) return;
            const EventData saved = readBack(QDir(desktop()).filePath(backup));
            EXPECT_EQ(listIn(saved, *y.list).rows[size_t(y.row)][size_t(y.column)].text, y.committed);
            EXPECT_EQ(eventNameIn(saved), QString::fromLatin1(kFullEventName));
            expectStillTyping(y);
        }
    }
}

// Text File Save of the roster while an ID is half typed: the file lists the student under the
// ID he has.
TEST_F(OpenCellTest, TheRostersTextFileHoldsTheCommittedId)
{
    openTheIdColumn();
    const int r = plainRow(false);
    const QString id = roster().cell(r, StudentCol::ID);
    const Typing y{&roster(), r, StudentCol::ID, QStringLiteral("abc"), id};
    typeAndLeaveOpen(roster(), r, StudentCol::ID, y.typed);
    const QString file = path(QStringLiteral("Files/roster.txt"));
    dialogs().answer(QStringLiteral("tab delimited text file"));
    dialogs().answer(QStringLiteral("Would you like to add the data from the DIRECTORS' screen?"), QStringLiteral("No"));
    dialogs().saveAs(file);
    dialogs().answer(QStringLiteral("roster.txt"));
    Students().TextFileSave.push();
    Pump();
    EXPECT_EQ(dialogs().pending(), 0);
    const QStringList lines = linesOf(file);
    ASSERT_GT(lines.size(), r);
    EXPECT_TRUE(lines[r].startsWith(id + QLatin1Char('\t'))) << lines[r].toStdString();
    for (const QString& line : lines) EXPECT_FALSE(line.startsWith(QStringLiteral("abc\t")));
    expectStillTyping(y);
}

// The save asked for before the event goes ends the open cell first, as Return does: its check
// refuses a text it does not take, in its own words, and a text it takes is carried to the linked
// records, so that the file holds what the program would have held. Before, the typed text went
// into the file past the check and the carry, and the cell went with its window.
TEST_F(OpenCellTest, TheSaveBeforeTheEventGoesEndsTheOpenCellThroughItsCheck)
{
    // One moment for every save: the starting file, opened again and again, is never older than
    // the last one saved (which the open would warn of).
    SetTestClock(Now());
    struct ClockBack {
        ~ClockBack() { SetTestClock(std::nullopt); }
    } clockBack;
    const QString start = path(QStringLiteral("Files/Start.TVd"));
    const QString file = path(QStringLiteral("Files/Leaving.TVd"));
    ASSERT_EQ(saveTo(start), SaveOutcome::Saved);
    const struct {
        const char* name;
        std::function<void()> leave;
        const char* question;
        bool opens;
    } ways[] = {
        {"File > New", [] { App()._FileNew_Action(); }, "Would you like to save before opening a new event?", false},
        {"File > Open", [] { App()._FileOpen_Action(); }, "Would you like to save before opening a different event?", true},
        // The quit goes ahead (not refused).
        {"File > Quit", [] { EXPECT_FALSE(App().Event_CancelClose()); }, "Would you like to save before quitting?", false},
    };
    // The save question answered Yes; the check's refusal, when one is expected, comes before the
    // save dialog.
    const auto leaveWithSave = [&](const auto& way, const QString& refusal) {
        dialogs().answer(QString::fromLatin1(way.question), QStringLiteral("Yes"));
        if (!refusal.isEmpty()) dialogs().answer(refusal);
        dialogs().saveAs(file);
        if (way.opens) dialogs().chooseFile(file);
        way.leave();
        Pump();
        EXPECT_EQ(dialogs().pending(), 0) << dialogs().pendingDescriptions().join(QLatin1Char('\n')).toStdString();
    };
    // Each time from the same event, opened again from its file.
    const auto fromTheStart = [&] {
        if (App().hasQuit()) ClearTheQuit();
        App().CloseOpenAllWindows();
        openFile(start);
        App().AutoSave = false;
        ASSERT_GT(roster().rowCount(), 0);
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        {
            SCOPED_TRACE("abc over an ID: refused in the check's words, the ID kept");
            fromTheStart();
            if (HasFatalFailure()) return;
            openTheIdColumn();
            const int r = plainRow(false);
            const QString id = roster().cell(r, StudentCol::ID);
            typeAndLeaveOpen(roster(), r, StudentCol::ID, QStringLiteral("abc"));
            dialogs().messages.clear();
            leaveWithSave(way, QStringLiteral("\"abc\" is not a student ID"));
            const EventData saved = readBack(file);
            ASSERT_GT(saved.Students.StudentList.rows.size(), size_t(r));
            EXPECT_EQ(saved.Students.StudentList.rows[size_t(r)][StudentCol::ID].text, id);
            EXPECT_EQ(rowOf(saved.Students.StudentList, QStringLiteral("abc")), -1);
            EXPECT_TRUE(dialogs().messages.join(QLatin1Char('\n')).contains(QStringLiteral("\"abc\" is not a student ID")));
        }
        {
            SCOPED_TRACE("a primary's time: carried to his linked records and the Links copies");
            fromTheStart();
            if (HasFatalFailure()) return;
            makeTimesEditable();
            const int r = primaryRow();
            ASSERT_GE(r, 0);
            const QString primary = roster().cell(r, StudentCol::ID);
            const QStringList linked = LinkedIds(roster(), r);
            ASSERT_FALSE(linked.isEmpty());
            const QString typed = QStringLiteral("10:45 AM");
            typeAndLeaveOpen(roster(), r, StudentCol::Time, typed);
            leaveWithSave(way, QString());
            const EventData saved = readBack(file);
            const struct {
                const DataList* list;
                QStringList ids;
            } holders[] = {{&saved.Students.StudentList, QStringList{primary} + linked},
                           {&*saved.Links.Primary, {primary}},
                           {&*saved.Links.Secondary, linked}};
            for (const auto& h : holders)
                for (const QString& id : h.ids) {
                    const int at = rowOf(*h.list, id);
                    ASSERT_GE(at, 0) << id.toStdString();
                    EXPECT_EQ(h.list->rows[size_t(at)][StudentCol::Time].text, typed) << id.toStdString();
                }
        }
    }
}

// A typed time wider than the column's widest shows whole at once, as a typed ID does.
TEST_F(OpenCellTest, ATypedTimeIsShownWholeAtOnce)
{
    makeTimesEditable();
    const int r = primaryRow();
    QTableView* view = ListViewForTests(roster());
    const QString typed = QStringLiteral("10:45 AM");
    // Fitted to the times listed (8:00 AM the widest), with the margin every fitted column has.
    const auto fitted = [] { return roster().widestTextWidths()[StudentCol::Time] + 10; };
    const int before = view->columnWidth(StudentCol::Time);
    ASSERT_EQ(before, fitted());
    TypeIntoCell(roster(), r, StudentCol::Time, typed);
    ASSERT_FALSE(roster().editing());
    ASSERT_EQ(roster().cell(r, StudentCol::Time), typed);
    ASSERT_GT(fitted(), before);
    EXPECT_EQ(view->columnWidth(StudentCol::Time), fitted());
}

}  // namespace
