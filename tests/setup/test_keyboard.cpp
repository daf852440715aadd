// The set-up from the keyboard, as an organiser without a mouse meets it: Tab leaves every
// page's list for the buttons, and every editable list starts editing the same way (a key
// typed on the selected cell, F2, a double-click).

#include "app/App.h"
#include "app/MenuBar1.h"
#include "platform/ListBox.h"
#include "platform/Menu.h"
#include "platform/RunHold.h"
#include "results/FilterResultsWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"
#include "support/FullEvent.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <functional>

namespace {

class KeyboardTest : public AppTest {
protected:
    SetupWindow& S() { return ::Setup(); }

    void showPage(int page)
    {
        S().show();
        S().TabNum.setText(QString::number(page));
        S().TabPanel1.setValue(page);
        QApplication::setActiveWindow(S().window());
        Pump();
    }

    static void click(ListBox& list, int row, int column, bool twice = false)
    {
        QTableView* view = ListViewForTests(list);
        const QPoint at = view->visualRect(list.index(row, column)).center();
        if (twice) QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        else QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        Pump();
    }

    // A key as typed, to the control with the focus; the event loop runs on (an editor closes
    // after its Return).
    static void key(Qt::Key k)
    {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), k);
        Pump();
    }
    static void type(const QString& text)
    {
        for (const QChar ch : text) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    }

    static QLineEdit* editor(ListBox& list)
    {
        for (QLineEdit* e : ListViewForTests(list)->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
};

TEST_F(KeyboardTest, TabLeavesEachPagesListForNextAndExit)
{
    const std::pair<int, ListBox*> pages[] = {
        {SetupWindow::Grouping, &S().Groups},         {SetupWindow::Categories, &S().Category},
        {SetupWindow::Judges, &S().SingleCategory},   {SetupWindow::Scheduling, &S().Schedule},
        {SetupWindow::Scoring, &S().ScoreLines},
    };
    for (const auto& [page, list] : pages) {
        SCOPED_TRACE(list->name().toStdString());
        showPage(page);
        list->setFocus();
        ASSERT_TRUE(list->hasFocus());
        bool reachedNext = false;
        bool reachedExit = false;
        for (int i = 0; i < 40 && !(reachedNext && reachedExit); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reachedNext = reachedNext || S().Next2.hasFocus();
            reachedExit = reachedExit || S().ExitSetup.hasFocus();
        }
        EXPECT_TRUE(reachedNext);
        EXPECT_TRUE(reachedExit);
        // And back into the list with Shift+Tab.
        bool back = false;
        for (int i = 0; i < 40 && !back; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back = list->hasFocus();
        }
        EXPECT_TRUE(back);
    }
}

TEST_F(KeyboardTest, EveryEditableListStartsEditingTheSameWay)
{
    S().Schedule.addRow({QStringLiteral("00-Oboe")});
    S().jc = 1;
    CompanionFile().StudentInput.addRow({QStringLiteral("1")});
    struct Case {
        const char* what;
        std::function<void()> show;
        ListBox& list;
        int row;
        int column;
        char key;
    };
    const Case cases[] = {
        {"event name", [&] { showPage(SetupWindow::Grouping); }, S().Groups, 0, 1, 'S'},
        {"judge count", [&] { showPage(SetupWindow::Categories); }, S().Category, 3, 4, '2'},
        {"begin time", [&] { showPage(SetupWindow::Scheduling); }, S().Schedule, 0, 3, '9'},
        {"score value", [&] { showPage(SetupWindow::Scoring); }, S().ScoreLines, 2, 2, '5'},
        {"director field", [&] { CompanionFile().show(); }, CompanionFile().DirectorInput, 0, 0, 'P'},
        {"student field", [&] { CompanionFile().show(); }, CompanionFile().StudentInput, 0, 1, 'I'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        QApplication::setActiveWindow(ListViewForTests(c.list)->window());
        ListBox& list = c.list;
        // Select the cell (a click that opens it at once, as on the Categories page, is
        // ended first).
        click(list, c.row, c.column);
        list.commitEdit();
        ASSERT_FALSE(list.editing());
        const QString before = list.cell(c.row, c.column);

        // A key typed on it starts the editing with that key.
        QTest::keyClick(ListViewForTests(list), c.key);
        ASSERT_TRUE(list.editing());
        EXPECT_EQ(list.cell(c.row, c.column), QString(QLatin1Char(c.key)));
        QLineEdit* e = editor(list);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), QString(QLatin1Char(c.key)));
        list.commitEdit();
        EXPECT_FALSE(list.editing());
        list.setCell(c.row, c.column, before);

        // F2 opens it with its text.
        QTest::keyClick(ListViewForTests(list), Qt::Key_F2);
        EXPECT_TRUE(list.editing());
        list.commitEdit();

        // So does a double-click.
        click(list, c.row, c.column, true);
        EXPECT_TRUE(list.editing());
        list.commitEdit();
        EXPECT_EQ(list.cell(c.row, c.column), before);
    }
}

// Typing after Tab goes where it can go in: Shift+Tab from Next into each page's list puts the
// keyboard on a cell that takes typing, and a character typed on a cell that takes none (a
// label, a count, a check box) goes into the row's first cell that does, never nowhere.
TEST_F(KeyboardTest, TypingAfterTabGoesIntoACellThatTakesIt)
{
    S().Schedule.addRow({QStringLiteral("00-Oboe")});
    S().Schedule.addRow({QStringLiteral("03-Flute")});
    S().jc = 2;
    struct Case {
        int page;
        ListBox& list;
        Qt::Key key;
        int column;  // the cell the typing goes into
        int clicked; // a cell of row 1 that takes no typing
    };
    const Case cases[] = {
        {SetupWindow::Grouping, S().Groups, Qt::Key_S, GroupsCol::Name, GroupsCol::Label},
        {SetupWindow::Categories, S().Category, Qt::Key_2, CategoryCol::Judges, CategoryCol::JudgeRoom},
        {SetupWindow::Scheduling, S().Schedule, Qt::Key_5, ScheduleCol::Minutes, ScheduleCol::Categories},
        {SetupWindow::Scoring, S().ScoreLines, Qt::Key_T, ScoreLinesCol::Name, ScoreLinesCol::Letter},
    };
    for (const Case& c : cases) {
        ListBox& list = c.list;
        SCOPED_TRACE(list.name().toStdString());
        showPage(c.page);
        const QString typed = QTest::keyToAscii(c.key) ? QString(QLatin1Char(QTest::keyToAscii(c.key))) : QString();
        S().Next2.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(S().Next2.hasFocus());
        for (int i = 0; i < 40 && !list.hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(list.hasFocus());
        ASSERT_FALSE(list.editing());
        const int row = ListViewForTests(list)->currentIndex().row();
        ASSERT_GE(row, 0);
        QTest::keyClick(ListViewForTests(list), c.key);
        ASSERT_TRUE(list.editing()) << "the key went nowhere";
        EXPECT_EQ(list.cell(row, c.column), typed);
        list.commitEdit();
        EXPECT_FALSE(list.editing());

        // On a cell that takes no typing, chosen with the mouse.
        click(list, 1, c.clicked);
        ASSERT_FALSE(list.editing());
        QTest::keyClick(ListViewForTests(list), c.key);
        ASSERT_TRUE(list.editing()) << "the key went nowhere";
        EXPECT_EQ(list.cell(1, c.column), typed);
        list.commitEdit();
    }
}

// Tab from the buttons at the bottom comes round to the page's list, where typing goes in: on the
// Scoring page it went to the count's arrows, and a name typed there was lost.
TEST_F(KeyboardTest, TabFromTheButtonsComesToACellThatTakesTheTyping)
{
    // The Scoring page: Tab from Done (and from Exit) comes to the lines first.
    showPage(SetupWindow::Scoring);
    for (PushButton* from : {&S().Next2, &S().ExitSetup}) {
        SCOPED_TRACE(from->caption().toStdString());
        from->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(from->hasFocus());
        for (int i = 0; i < 3 && !S().ScoreLines.hasFocus() && !S().UpDown.isAncestorOf(QApplication::focusWidget()); ++i)
            key(Qt::Key_Tab);
        ASSERT_TRUE(S().ScoreLines.hasFocus()) << "Tab went to "
                                               << QApplication::focusWidget()->objectName().toStdString();
        const int row = S().ScoreLines.keyRow();
        ASSERT_GE(row, 0);
        type(QStringLiteral("Tone"));
        key(Qt::Key_Return);
        EXPECT_EQ(S().ScoreLines.cell(row, ScoreLinesCol::Name), QStringLiteral("Tone"));
    }
}

// Right after Return ended a cell's editing, Tab goes on as Tab in the open cell does: on the
// Categories page it left the list for Add A Category instead of the next active category's seat
// cell. Seats are typed in one active category after another, each ended with Return, Tab going
// on to the next active category's cell in the same column, round from the bottom.
TEST_F(KeyboardTest, TabAfterReturnGoesOnAsTabInTheCellDoes)
{
    showPage(SetupWindow::Categories);
    ListBox& cat = S().Category;
    const int seats = CategoryCol::FirstGroup;
    ASSERT_GT(cat.columnCount(), seats);
    for (int r : {3, 12, 14}) cat.setCellCheck(r, CategoryCol::Active, true);
    click(cat, 3, seats);
    ASSERT_TRUE(cat.editing());
    type(QStringLiteral("24"));
    key(Qt::Key_Return);
    ASSERT_FALSE(cat.editing());
    key(Qt::Key_Tab);
    ASSERT_TRUE(cat.editing()) << "Tab went to " << QApplication::focusWidget()->objectName().toStdString();
    type(QStringLiteral("12"));
    key(Qt::Key_Return);
    key(Qt::Key_Tab);
    type(QStringLiteral("6"));
    key(Qt::Key_Tab);  // Tab in the open cell: on round to the first active category
    key(Qt::Key_End);
    type(QStringLiteral("-9,10"));
    key(Qt::Key_Return);
    EXPECT_EQ(cat.cell(3, seats), QStringLiteral("24-9,10"));
    EXPECT_EQ(cat.cell(12, seats), QStringLiteral("12"));
    EXPECT_EQ(cat.cell(14, seats), QStringLiteral("6"));

    // After Return on the last active category, Tab goes round to the first active category's
    // cell, as Tab in the open cell does; Escape ends the editing, and Tab then leaves the list.
    cat.editCell(14, seats);
    key(Qt::Key_Return);
    ASSERT_FALSE(cat.editing());
    key(Qt::Key_Tab);
    ASSERT_TRUE(cat.editing()) << "Tab went to " << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(ListViewForTests(cat)->currentIndex().row(), 3);
    EXPECT_EQ(ListViewForTests(cat)->currentIndex().column(), seats);
    key(Qt::Key_Escape);
    key(Qt::Key_Tab);
    EXPECT_FALSE(cat.hasFocus());
    EXPECT_FALSE(cat.editing());
    EXPECT_EQ(cat.cell(3, seats), QStringLiteral("24-9,10"));
    // After Return and another key (an arrow), Tab is the list's own again: on to the buttons.
    cat.setFocus();
    cat.editCell(3, seats);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    key(Qt::Key_Tab);
    EXPECT_FALSE(cat.hasFocus());
    EXPECT_FALSE(cat.editing());
}

// The score lines the same way: Return on a line's name, then Tab, goes on to that line's value
// (it left the list, the value still to type); Return on a value, then Tab, to the next line's
// name.
TEST_F(KeyboardTest, TabAfterReturnInAScoreLineGoesOnToItsValue)
{
    showPage(SetupWindow::Scoring);
    ListBox& lines = S().ScoreLines;
    QTableView* view = ListViewForTests(lines);
    lines.setFocus();
    view->setCurrentIndex(lines.index(0, ScoreLinesCol::Name));
    type(QStringLiteral("Tone"));
    ASSERT_TRUE(lines.editing());
    key(Qt::Key_Return);
    ASSERT_FALSE(lines.editing());
    key(Qt::Key_Tab);
    ASSERT_TRUE(lines.editing()) << "Tab went to " << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(view->currentIndex().column(), int(ScoreLinesCol::Value));
    key(Qt::Key_End);
    for (int i = 0; i < 4; ++i) key(Qt::Key_Backspace);
    type(QStringLiteral("30"));
    key(Qt::Key_Return);
    ASSERT_FALSE(lines.editing());
    key(Qt::Key_Tab);
    ASSERT_TRUE(lines.editing()) << "Tab went to " << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_EQ(view->currentIndex().column(), int(ScoreLinesCol::Name));
    key(Qt::Key_Escape);
    EXPECT_EQ(lines.cell(0, ScoreLinesCol::Name), QStringLiteral("Tone"));
    EXPECT_EQ(lines.cell(0, ScoreLinesCol::Value), QStringLiteral("30"));
}

// Tab into Category/Score Links: the row the keys are on is the one shown chosen, so the first
// Down goes to the row below it. The first row was current but not chosen, and the first Down
// chose the second.
TEST_F(KeyboardTest, TheScoringPagesLinksListShowsTheRowTheKeysAreOn)
{
    BuildFullEvent(FullEventSize{.rooms = 3, .judges = 3, .directors = 1, .plainStudents = 3, .linkGroups = 0,
                                 .primaryCategories = 0, .scoreLines = 3, .judged = false});
    showPage(SetupWindow::Scoring);
    ListBox& links = S().CategoryScoring;
    ASSERT_GT(links.rowCount(), 2);
    links.setListIndex(-1);
    S().RankTieBrk.setFocus();
    ASSERT_TRUE(S().RankTieBrk.hasFocus());
    key(Qt::Key_Tab);
    ASSERT_TRUE(links.hasFocus()) << "Tab went to " << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(links.listIndex(), links.keyRow());
    EXPECT_EQ(links.listIndex(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(links.listIndex(), 1);
}

// Text pasted into a cell or a field is checked as typing is: a text with a character the cell
// refuses when typed is refused whole, with the message a typed key gets and once, by Ctrl+V, by
// Edit > Paste and by the Paste of its own menu alike; a text it takes goes in. A name pasted into
// a group count was taken, and sorting the groups then seated the whole category in the second
// group.
TEST_F(KeyboardTest, PastedTextIsCheckedAsTypedText)
{
    S().Schedule.addRow({QStringLiteral("00-Oboe")});
    S().jc = 1;
    struct Case {
        const char* what;
        std::function<void()> show;
        std::function<QLineEdit*()> open;
        std::function<QString()> value;
        QString refused;
        QString message;
        QString taken;
    };
    const auto cell = [this](ListBox& list, int row, int column) {
        return [this, &list, row, column] {
            list.editCell(row, column);
            Pump();
            return editor(list);
        };
    };
    const auto cellValue = [](ListBox& list, int row, int column) { return [&list, row, column] { return list.cell(row, column); }; };
    FilterResultsWindow& filter = FilterResults();
    const Case cases[] = {
        {"group count", [&] { showPage(SetupWindow::Categories); }, cell(S().Category, 3, CategoryCol::FirstGroup),
         cellValue(S().Category, 3, CategoryCol::FirstGroup), QStringLiteral("Kim"),
         QStringLiteral("You have typed an inappropriate key."), QStringLiteral("24-9,10")},
        {"begin time", [&] { showPage(SetupWindow::Scheduling); }, cell(S().Schedule, 0, 3), cellValue(S().Schedule, 0, 3),
         QStringLiteral("9:00 am"), QStringLiteral("You may only use numbers and the characters A, P, and : (colon)."),
         QStringLiteral("9:30a")},
        {"grade filter",
         [&] {
             filter.show();
             QApplication::setActiveWindow(filter.window());
             Pump();
         },
         [&] {
             filter.GradesToTrans.setFocus();
             return &filter.GradesToTrans;
         },
         [&] { return filter.GradesToTrans.text(); }, QStringLiteral("9,Kim"), QStringLiteral("Numbers and commas only, please."),
         QStringLiteral("9,10")},
    };
    const std::pair<const char*, std::function<void(QLineEdit*)>> ways[] = {
        {"Ctrl+V", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier); }},
        {"Edit > Paste", [](QLineEdit*) { App().menuBar().choose(*EditPaste()); }},
        {"its own menu",
         [](QLineEdit* e) {
             const QPoint at = e->rect().center();
             QContextMenuEvent request(QContextMenuEvent::Keyboard, at, e->mapToGlobal(at));
             QCoreApplication::sendEvent(e, &request);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr) << "no menu";
             QAction* paste = nullptr;
             for (QAction* a : menu->actions())
                 if (a->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) paste = a;
             ASSERT_NE(paste, nullptr) << "no Paste in the menu";
             menu->close();
             paste->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        for (const auto& [way, paste] : ways) {
            SCOPED_TRACE(way);
            QLineEdit* e = c.open();
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(QApplication::focusWidget(), e);
            e->selectAll();
            const QString before = c.value();
            QGuiApplication::clipboard()->setText(c.refused);
            const qsizetype shown = dialogs().messages.size();
            const int beeps = dialogs().beeps;
            dialogs().answer(c.message);
            paste(e);
            Pump();
            EXPECT_EQ(dialogs().pending(), 0) << "no message";
            EXPECT_EQ(dialogs().messages.size(), shown + 1) << dialogs().messages.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(dialogs().beeps, beeps + 1);
            EXPECT_EQ(c.value(), before) << "the refused text went in";

            e = c.open();
            ASSERT_NE(e, nullptr);
            e->selectAll();
            QGuiApplication::clipboard()->setText(c.taken);
            // A cell's editor may close once its menu hands the focus back (the cell then keeps
            // what it held): what counts is what the cell or the field holds.
            const QPointer<QLineEdit> editing = e;
            paste(e);
            Pump();
            EXPECT_EQ(dialogs().messages.size(), shown + 1) << dialogs().messages.join(QLatin1Char('|')).toStdString();
            if (editing) EXPECT_EQ(editing->text(), c.taken);
            EXPECT_EQ(c.value(), c.taken);
        }
    }
    filter.hide();
}

// A key or a pasted text that a cell refuses undoes itself only: once its message is answered the
// cell is still open with what was typed and the caret where it stood, so the next key goes on
// from there. A group count's cell came back with its whole text selected, and the next digit
// wiped what was typed ("2", "a", OK, "4" gave "4").
TEST_F(KeyboardTest, ARefusedKeyOrPasteUndoesItselfOnly)
{
    S().Schedule.addRow({QStringLiteral("00-Oboe")});
    S().jc = 1;
    struct Case {
        const char* what;
        int page;
        ListBox& list;
        int row, column;
        QString refused;
        QString message;
    };
    const Case cases[] = {
        {"group count", SetupWindow::Categories, S().Category, 3, CategoryCol::FirstGroup, QStringLiteral("a"),
         QStringLiteral("You have typed an inappropriate key.")},
        {"minutes", SetupWindow::Scheduling, S().Schedule, 0, ScheduleCol::Minutes, QStringLiteral("m"),
         QStringLiteral("You may only use numbers and periods (decimal point).")},
        {"begin time", SetupWindow::Scheduling, S().Schedule, 0, ScheduleCol::Begin, QStringLiteral("x"),
         QStringLiteral("You may only use numbers and the characters A, P, and : (colon).")},
    };
    const std::pair<const char*, std::function<void(QLineEdit*, const QString&)>> ways[] = {
        {"typed", [](QLineEdit* e, const QString& refused) { QTest::keyClicks(e, refused); }},
        {"pasted",
         [](QLineEdit* e, const QString& refused) {
             QGuiApplication::clipboard()->setText(QStringLiteral("5") + refused);
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        for (const auto& [way, refuse] : ways) {
            SCOPED_TRACE(std::string(c.what) + ", " + way);
            showPage(c.page);
            c.list.setCell(c.row, c.column, QString());
            c.list.editCell(c.row, c.column);
            Pump();
            QLineEdit* e = editor(c.list);
            ASSERT_NE(e, nullptr);
            QTest::keyClicks(e, QStringLiteral("24"));
            QTest::keyClick(e, Qt::Key_Left);
            const int beeps = dialogs().beeps;
            dialogs().answer(c.message);
            refuse(e, c.refused);
            Pump();
            EXPECT_EQ(dialogs().pending(), 0) << "no message";
            EXPECT_EQ(dialogs().beeps, beeps + 1);
            e = editor(c.list);
            ASSERT_NE(e, nullptr) << "the cell was closed";
            ASSERT_EQ(QApplication::focusWidget(), e);
            EXPECT_EQ(e->text(), QStringLiteral("24"));
            EXPECT_EQ(e->selectedText(), QString());
            EXPECT_EQ(e->cursorPosition(), 1);
            QTest::keyClicks(e, QStringLiteral("1"));
            EXPECT_EQ(e->text(), QStringLiteral("214"));
            c.list.commitEdit();
            Pump();
            EXPECT_EQ(c.list.cell(c.row, c.column), QStringLiteral("214"));
        }
    }
}

// Setup called up again after Done takes the typing in the event's name, as at its first showing,
// wherever the organiser left the Grouping page's list: it went to Done's button, where a space
// or Return walked the wizard again.
TEST_F(KeyboardTest, SetupCalledUpAfterDoneTakesTheTypingInTheEventName)
{
    BuildFullEvent(FullEventSize{.rooms = 2, .judges = 2, .directors = 1, .plainStudents = 4, .linkGroups = 0,
                                 .primaryCategories = 0, .scoreLines = 2, .judged = false});
    ChooseMenuCommand("SetupData");
    QApplication::setActiveWindow(S().window());
    Pump();
    ASSERT_TRUE(S().visible());
    // The top group's line was the last one typed in.
    S().goToPage(SetupWindow::Grouping);
    Pump();
    click(S().Groups, GroupsRow::TopGroup, GroupsCol::Name);
    S().Groups.commitEdit();
    S().goToPage(SetupWindow::Scoring);
    Pump();
    S().Next2.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(S().Next2.caption(), QStringLiteral("Done"));
    key(Qt::Key_Space);
    ASSERT_FALSE(S().visible()) << dialogs().messages.join(QLatin1Char('|')).toStdString();

    ChooseMenuCommand("SetupData");
    Pump();
    ASSERT_TRUE(S().visible());
    QTableView* groups = ListViewForTests(S().Groups);
    ASSERT_EQ(QApplication::focusWidget(), groups)
        << "the keys are on " << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(groups->currentIndex().row(), GroupsRow::EventName);
    EXPECT_EQ(groups->currentIndex().column(), GroupsCol::Name);
    QTest::keyClicks(groups, QStringLiteral("W"));
    EXPECT_TRUE(S().Groups.editing());
    EXPECT_EQ(S().Groups.cell(GroupsRow::EventName, GroupsCol::Name), QStringLiteral("W"));
    S().Groups.commitEdit();
}

// A click on a page tab is refused with its message; the keys then go back to the list the
// organiser was typing in, on every page, not to Exit Tessivar, where Return asked to quit.
TEST_F(KeyboardTest, ARefusedTabClickGivesTheKeysBackToTheListTypedIn)
{
    S().Schedule.addRow({QStringLiteral("00-Oboe")});
    S().jc = 1;
    const std::pair<int, ListBox*> pages[] = {
        {SetupWindow::Grouping, &S().Groups},       {SetupWindow::Categories, &S().Category},
        {SetupWindow::Judges, &S().SingleCategory}, {SetupWindow::Scheduling, &S().Schedule},
        {SetupWindow::Scoring, &S().ScoreLines},
    };
    QTabBar* bar = S().TabPanel1.tabBar();
    for (const auto& [page, list] : pages) {
        SCOPED_TRACE(list->name().toStdString());
        showPage(page);
        QTableView* view = ListViewForTests(*list);
        view->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), view);
        const int other = page == SetupWindow::Scoring ? SetupWindow::Grouping : SetupWindow::Scoring;
        dialogs().answer(QStringLiteral("Please use the buttons at the bottom, right to move between setup screens."));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(other).center());
        Pump();
        EXPECT_EQ(dialogs().pending(), 0) << "no message";
        EXPECT_EQ(S().TabPanel1.value(), page);
        EXPECT_EQ(QApplication::focusWidget(), view)
            << "the keys are on " << QApplication::focusWidget()->objectName().toStdString();
    }
}

// Under a run the set-up's cells take no typing: whichever way the organiser ends the editing of
// a cell (Return, Tab, a click on another row), the list's check of the commit runs once, puts the
// cell back and says so once.
TEST_F(KeyboardTest, EachWayOfEndingACellsEditingReachesItsCheckOnce)
{
    S().Category.setCellCheck(3, CategoryCol::Active, true);
    S().Category.setCellCheck(12, CategoryCol::Active, true);
    enum class End { Return, Tab, Click };
    const struct {
        const char* what;
        int page;
        ListBox& list;
        int row;
        int column;
        int label;  // a cell of another row that takes no typing
        const char* command;
    } cells[] = {
        {"a group's name", SetupWindow::Grouping, S().Groups, 1, GroupsCol::Name, GroupsCol::Label, "Changing the groups"},
        {"a seat count", SetupWindow::Categories, S().Category, 3, CategoryCol::FirstGroup, CategoryCol::JudgeRoom,
         "Changing the categories"},
        {"a score line's name", SetupWindow::Scoring, S().ScoreLines, 1, ScoreLinesCol::Name, ScoreLinesCol::Letter,
         "Changing the score sets"},
    };
    const std::pair<End, const char*> ways[] = {{End::Return, "Return"}, {End::Tab, "Tab"}, {End::Click, "a click"}};
    for (const auto& c : cells) {
        for (const auto& [end, how] : ways) {
            SCOPED_TRACE(std::string(c.what) + " ended by " + how);
            showPage(c.page);
            ListBox& list = c.list;
            const QString stored = list.cell(c.row, c.column);
            const QString refusal = QString::fromLatin1(c.command) +
                                    QStringLiteral(" is not available while the e-mail run is under way. Wait until it ends.");
            dialogs().messages.clear();
            {
                const RunHold run(QStringLiteral("the e-mail run"));
                list.setFocus();
                list.editCell(c.row, c.column);
                Pump();
                ASSERT_TRUE(list.editing());
                type(QStringLiteral("12"));
                dialogs().answer(refusal);
                switch (end) {
                case End::Return: key(Qt::Key_Return); break;
                case End::Tab:
                    key(Qt::Key_Tab);
                    if (list.editing()) key(Qt::Key_Escape);
                    break;
                case End::Click: click(list, c.row == 1 ? 2 : 1, c.label); break;
                }
                Pump();
                EXPECT_FALSE(list.editing());
                EXPECT_EQ(list.cell(c.row, c.column), stored);
            }
            Pump();
            EXPECT_EQ(dialogs().messages, QStringList{refusal});
            EXPECT_EQ(dialogs().pending(), 0);
            if (dialogs().pending() > 0) return;
        }
    }
}

// A page's tab clicked by mistake while a cell is half typed: the click is refused with its
// message, and it stores nothing. Once the message is answered the cell is open again with its
// text and the caret where it was, the next keys go on from there, and Escape still gives back
// what the cell held before its editing. The click committed the half-typed text (which Escape
// then gave back) and the typing started over in a cell opened afresh, its text selected.
TEST_F(KeyboardTest, ATabClickedWhileACellIsHalfTypedStoresNothingAndTheTypingGoesOn)
{
    S().Schedule.addRow({QStringLiteral("00-Oboe"), QString(), QStringLiteral("10"), QStringLiteral("9:00"),
                         QStringLiteral("12:00")});
    S().jc = 1;
    S().Category.setCellCheck(3, CategoryCol::Active, true);
    const struct {
        const char* what;
        int page;
        ListBox& list;
        int row;
        int column;
        const char* first;
        const char* then;
    } cases[] = {
        {"a group's name", SetupWindow::Grouping, S().Groups, 1, GroupsCol::Name, "Sym", "phonic"},
        {"a seat count", SetupWindow::Categories, S().Category, 3, CategoryCol::FirstGroup, "1", "5"},
        {"an end time", SetupWindow::Scheduling, S().Schedule, 0, ScheduleCol::End, "5:4", "5"},
    };
    QTabBar* bar = S().TabPanel1.tabBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showPage(c.page);
        ListBox& list = c.list;
        ASSERT_GT(list.rowCount(), c.row);
        ASSERT_GT(list.columnCount(), c.column);
        if (&list == &S().Category) list.setCell(c.row, c.column, QStringLiteral("2"));
        const QString stored = list.cell(c.row, c.column);
        list.setFocus();
        list.editCell(c.row, c.column);
        Pump();
        ASSERT_TRUE(list.editing());
        const QString first = QString::fromLatin1(c.first);
        type(first);
        ASSERT_EQ(editor(list) ? editor(list)->text() : QString(), first);
        // Each commit of the list's cells is counted by its CellAction, where the set-up's own
        // handler is run as ever.
        int commits = 0;
        const auto own = list.CellAction;
        list.CellAction = [&commits, own](int r, int col) {
            ++commits;
            if (own) own(r, col);
        };
        const int other = c.page == SetupWindow::Scoring ? SetupWindow::Grouping : SetupWindow::Scoring;
        const QString message = QStringLiteral("Please use the buttons at the bottom, right to move between setup screens.");
        dialogs().messages.clear();
        dialogs().answer(message);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(other).center());
        Pump();
        EXPECT_EQ(dialogs().messages, QStringList{message});
        EXPECT_EQ(S().TabPanel1.value(), c.page);
        EXPECT_EQ(commits, 0) << "the click stored the half-typed text";
        QLineEdit* e = editor(list);
        ASSERT_NE(e, nullptr) << "the cell is closed";
        EXPECT_EQ(QApplication::focusWidget(), e);
        EXPECT_EQ(e->text(), first);
        EXPECT_FALSE(e->hasSelectedText());
        EXPECT_EQ(e->cursorPosition(), first.size());
        const QString then = QString::fromLatin1(c.then);
        type(then);
        EXPECT_EQ(list.cell(c.row, c.column), first + then);
        key(Qt::Key_Escape);
        EXPECT_FALSE(list.editing());
        EXPECT_EQ(list.cell(c.row, c.column), stored) << "Escape gave back what the click stored";
        list.CellAction = own;
    }
}

// The cells that take some characters only (a group count, the schedule's times and minutes)
// check only what would go into them: Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z, the arrows, Home,
// End and Delete work in them as in every field, without a word. Each of these said "You may only
// use numbers" in a schedule cell, and Escape there gave that message instead of the cell's
// text back. A character the cell refuses is still refused.
TEST_F(KeyboardTest, CellsThatTakeSomeCharactersOnlyTakeTheShortcutsOfEveryField)
{
    S().Schedule.addRow({QStringLiteral("00-Oboe")});
    S().jc = 1;
    struct Case {
        const char* what;
        int page;
        ListBox& list;
        int row, column;
        QString typed;    // two parts of a value the cell takes, joined
        QString refused;  // a character it refuses
        QString message;
    };
    const Case cases[] = {
        {"group count", SetupWindow::Categories, S().Category, 3, CategoryCol::FirstGroup, QStringLiteral("24-9,10"),
         QStringLiteral("x"), QStringLiteral("You have typed an inappropriate key.")},
        {"begin time", SetupWindow::Scheduling, S().Schedule, 0, ScheduleCol::Begin, QStringLiteral("9:30a"),
         QStringLiteral(" "), QStringLiteral("You may only use numbers and the characters A, P, and : (colon).")},
        {"minutes", SetupWindow::Scheduling, S().Schedule, 0, ScheduleCol::Minutes, QStringLiteral("7.5"),
         QStringLiteral("m"), QStringLiteral("You may only use numbers and periods (decimal point).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showPage(c.page);
        const QString original = c.list.cell(c.row, c.column);
        c.list.editCell(c.row, c.column);
        Pump();
        QLineEdit* e = editor(c.list);
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClicks(e, c.typed);
        // Ctrl+A and typing over the selection; Ctrl+Z back to what was typed before.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(e->selectedText(), c.typed);
        QTest::keyClicks(e, c.typed.left(1));
        EXPECT_EQ(e->text(), c.typed.left(1));
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_NE(e->text(), c.typed.left(1)) << "Ctrl+Z undid nothing";
        e->setText(c.typed);
        // The last character cut and pasted at the front again, its first deleted, moving about.
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClick(e, Qt::Key_Right);
        QTest::keyClick(e, Qt::Key_Left);
        EXPECT_EQ(e->text(), c.typed.right(1) + c.typed.mid(1, c.typed.size() - 2));
        EXPECT_EQ(dialogs().beeps, 0);
        EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join(QLatin1Char('|')).toStdString();

        // Escape gives the cell back what it held before the editing, without a word.
        QTest::keyClick(e, Qt::Key_Escape);
        Pump();
        EXPECT_FALSE(c.list.editing());
        EXPECT_EQ(c.list.cell(c.row, c.column), original);
        EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join(QLatin1Char('|')).toStdString();

        // A character the cell refuses is still refused.
        c.list.editCell(c.row, c.column);
        Pump();
        e = editor(c.list);
        ASSERT_NE(e, nullptr);
        dialogs().answer(c.message);
        QTest::keyClicks(e, c.refused);
        EXPECT_EQ(dialogs().beeps, 1);
        EXPECT_EQ(dialogs().pending(), 0);
        c.list.commitEdit();
        dialogs().beeps = 0;
        dialogs().messages.clear();
    }
}

// Edit > Paste chosen from the keyboard (Alt+E, then P) pastes into the cell being edited, as
// Ctrl+V and the mouse do, and through the same check: the menu bar takes the keyboard while the
// menu is gone through and hands it back to the cell, which stays open meanwhile.
TEST_F(KeyboardTest, EditPasteChosenByItsKeysPastesIntoTheCellBeingEdited)
{
    showPage(SetupWindow::Categories);
    ListBox& list = S().Category;
    const struct {
        QString clipboard;
        bool refused;
    } cases[] = {{QStringLiteral("24-9,10"), false}, {QStringLiteral("Kim"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard.toStdString());
        list.editCell(3, CategoryCol::FirstGroup);
        Pump();
        QLineEdit* e = editor(list);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), e);
        e->selectAll();
        const QString before = list.cell(3, CategoryCol::FirstGroup);
        QGuiApplication::clipboard()->setText(c.clipboard);
        const int beeps = dialogs().beeps;
        if (c.refused) dialogs().answer(QStringLiteral("You have typed an inappropriate key."));
        QTest::keyClick(e, Qt::Key_E, Qt::AltModifier);
        Pump();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "Alt+E opened no menu";
        EXPECT_EQ(menu->objectName(), QStringLiteral("EditMenu"));
        QTest::keyClick(menu, Qt::Key_P);
        Pump();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(dialogs().pending(), 0) << "no message";
        if (c.refused) {
            EXPECT_EQ(dialogs().beeps, beeps + 1);
            EXPECT_EQ(list.cell(3, CategoryCol::FirstGroup), before) << "the refused text went in";
        } else {
            EXPECT_EQ(list.cell(3, CategoryCol::FirstGroup), c.clipboard);
        }
        // The typing goes on in the cell.
        ASSERT_EQ(QApplication::focusWidget(), editor(list));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
        Pump();
        EXPECT_TRUE(list.cell(3, CategoryCol::FirstGroup).endsWith(QLatin1Char('1')));
        list.commitEdit();
        Pump();
    }
}

}  // namespace
