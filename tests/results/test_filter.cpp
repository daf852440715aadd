// The grade filter, the Print Results dialog, relational ranking and the tie-break order.

#include "ResultsFixture.h"

#include "app/App.h"
#include "datafile/EventMapping.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/Menu.h"
#include "results/FilterResultsWindow.h"
#include "results/PrintResultsWindow.h"
#include "results/RankTieBreakersWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"
#include "support/Screens.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTitleBar>
#include <QTest>

namespace {

class FilterTest : public ResultsTest {
protected:
    void SetUp() override
    {
        ResultsTest::SetUp();
        makeEvent({"Honor"}, 2);
        setCounts(0, {"2"});
        setCounts(1, {"2"});
        const char* grades[] = {"08", "09", "10", "09", "11", "10"};
        for (int i = 0; i < 6; ++i) addStudent(QString::number(1001 + i), 1, 90 - i, QString::fromLatin1(grades[i]));
        Results().GroupEm();
    }
};

TEST_F(FilterTest, RefusesKeysOtherThanDigitsAndCommas)
{
    FilterResultsWindow& f = FilterResults();
    f.show();
    for (int key : {int('a'), Key::Space, int('-')}) {
        dialogs().answer(QStringLiteral("Numbers and commas only, please."));
        EXPECT_TRUE(f.GradesToTrans_KeyDown(key)) << key;
    }
    EXPECT_EQ(dialogs().beeps, 3);
    for (int key : {int('9'), int(','), Key::Backspace}) EXPECT_FALSE(f.GradesToTrans_KeyDown(key)) << key;
    QTest::keyClicks(&f.GradesToTrans, QStringLiteral("9,1"));
    EXPECT_EQ(f.GradesToTrans.text(), QStringLiteral("9,1"));
    f.close();
}

// The box takes the keys that move and delete in it, and Return pushes the filter's button, as
// typed by the organiser: no "Numbers and commas only" for any of them.
TEST_F(FilterTest, TheGradeBoxTakesTheEditingKeysAndReturnActivatesTheFilter)
{
    App().dispatchCommand(QStringLiteral("ViewResults"));
    Results().FilterResultsWdw.push();
    FilterResultsWindow& f = FilterResults();
    ASSERT_TRUE(f.visible());
    EditField& box = f.GradesToTrans;
    QTest::keyClicks(&box, QStringLiteral("9,1"));
    // "9,10" with the cursor moved back into the text, and a wrong digit deleted forwards.
    QTest::keyClick(&box, Qt::Key_Left);
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_Left);
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, QStringLiteral("10"));
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.text(), QStringLiteral("9,10"));
    EXPECT_EQ(dialogs().beeps, 0);
    const int before = results().rowCount();
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_TRUE(App().FilterOpen) << "Return did not activate the filter";
    EXPECT_EQ(results().rowCount(), before - 4);  // grades 09 and 10
    EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join(QLatin1Char('|')).toStdString();
    // Return again (the button now ends the filter) puts everything back.
    QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(App().FilterOpen);
    EXPECT_EQ(results().rowCount(), before);
}

// The shortcuts of every field work in the grade box and are no wrong character: Ctrl+A selects
// its text and what is typed next replaces it; Ctrl+Z, Ctrl+C, Ctrl+X, Ctrl+V and the arrows with
// Shift as anywhere. Ctrl+A said "Numbers and commas only, please." and what was typed next went
// into the message, not the box. A wrong character is still refused, and typing goes on after it.
TEST_F(FilterTest, TheGradeBoxTakesTheShortcutsOfEveryField)
{
    App().dispatchCommand(QStringLiteral("ViewResults"));
    Results().FilterResultsWdw.push();
    FilterResultsWindow& f = FilterResults();
    ASSERT_TRUE(f.visible());
    EditField& box = f.GradesToTrans;
    QTest::keyClicks(&box, QStringLiteral("8,9"));
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.selectedText(), QStringLiteral("8,9"));
    QTest::keyClicks(&box, QStringLiteral("10"));
    EXPECT_EQ(box.text(), QStringLiteral("10"));
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(box.text(), QStringLiteral("10")) << "Ctrl+Z undid nothing";
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, QStringLiteral("9,11"));
    // Ctrl+C copies "9,", Ctrl+X cuts "11", Ctrl+V puts it back.
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("9,"));
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QStringLiteral("9,"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("11"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(&box, QStringLiteral(",10"));
    EXPECT_EQ(box.text(), QStringLiteral("9,11,10"));
    EXPECT_EQ(dialogs().beeps, 0);
    EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join(QLatin1Char('|')).toStdString();

    dialogs().answer(QStringLiteral("Numbers and commas only, please."));
    QTest::keyClicks(&box, QStringLiteral("a8"));
    EXPECT_EQ(dialogs().beeps, 1);
    EXPECT_EQ(box.text(), QStringLiteral("9,11,108"));
}

TEST_F(FilterTest, TakesGradesOutAndPutsEverythingBack)
{
    Students().show();
    ::Setup().hide();
    App().menuBar().refreshEnabled();
    const bool viewResults = App().menuBar().find(QStringLiteral("ViewResults"))->enabled();
    const bool save = App().menuBar().find(QStringLiteral("FileSaveAll"))->enabled();
    App().dispatchCommand(QStringLiteral("ViewResults"));
    Results().FilterResultsWdw.push();
    FilterResultsWindow& f = FilterResults();
    ASSERT_TRUE(f.visible());

    // An empty field does nothing.
    f.ActivateFilter.push();
    EXPECT_FALSE(App().FilterOpen);

    // "9,,10,9": grade 09 then 10, each bottom up; the empty piece and the repeat take nothing.
    f.GradesToTrans.setText(QStringLiteral("9,,10,9"));
    f.ActivateFilter.push();
    EXPECT_TRUE(App().FilterOpen);
    EXPECT_EQ(f.ActivateFilter.caption(), QStringLiteral("Deactivate Filter and Close"));
    EXPECT_EQ(ids(), (QStringList{"1001", "1005"}));
    EXPECT_EQ(seats(), (QStringList{"001-Honor", ""}));  // nothing re-seated yet
    QStringList held;
    for (int r = 0; r < TempHoldResults().rListTemp.rowCount(); ++r) held << TempHoldResults().rListTemp.cell(r, ResultsCol::ID);
    EXPECT_EQ(held, (QStringList{"1004", "1002", "1006", "1003"}));
    EXPECT_FALSE(TempHoldResults().visible());
    // Other windows are put away; the results and the filter stay.
    EXPECT_FALSE(Students().visible());
    EXPECT_TRUE(Results().visible());
    EXPECT_TRUE(f.visible());
    QImage back = Results().grab().toImage();
    EXPECT_EQ(back.pixelColor(5, 5), ResultsWindow::kFilterColour);

    // Menus shut, quitting refused, Clear and Re-Score refused.
    App().menuBar().refreshEnabled();
    EXPECT_FALSE(App().menuBar().find(QStringLiteral("FileSaveAll"))->enabled());
    EXPECT_FALSE(App().menuBar().find(QStringLiteral("ViewResults"))->enabled());
    dialogs().answer(QStringLiteral("you must first close the Filter Results window"));
    EXPECT_TRUE(App().Event_CancelClose());
    dialogs().answer(QStringLiteral("Clear All Scores is not available while the results are filtered"));
    Results().Clear.push();
    dialogs().answer(QStringLiteral("Re-Score All is not available while the results are filtered"));
    Results().ReScoreAll.push();
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(results().rowCount(), 2);

    // Seating meanwhile seats the rows left; a backup taken now stores every row.
    Results().SortGroups.push();
    EXPECT_EQ(seats(), (QStringList{"001-Honor", "002-Honor"}));
    EXPECT_EQ(GatherEvent().Results.rList.rows.size(), 6u);

    // The close box ends it as the button does.
    f.close();
    EXPECT_FALSE(App().FilterOpen);
    EXPECT_EQ(existingWindow<TempHoldResultsWindow>(), nullptr);
    EXPECT_EQ(ids(), (QStringList{"1001", "1002", "1003", "1004", "1005", "1006"}));
    EXPECT_EQ(seats(), (QStringList{"001-Honor", "002-Honor", "", "", "", ""}));
    EXPECT_TRUE(Students().visible());
    EXPECT_FALSE(::Setup().visible());
    EXPECT_EQ(Window::frontWindow(), &Results());
    back = Results().grab().toImage();
    EXPECT_EQ(back.pixelColor(5, 5), QColor(Qt::white));
    App().menuBar().refreshEnabled();
    EXPECT_EQ(App().menuBar().find(QStringLiteral("ViewResults"))->enabled(), viewResults);
    EXPECT_EQ(App().menuBar().find(QStringLiteral("FileSaveAll"))->enabled(), save);
}

TEST_F(FilterTest, EveryRowOutAndBackByTheButton)
{
    Results().FilterResultsWdw.push();
    FilterResultsWindow& f = FilterResults();
    f.GradesToTrans.setText(QStringLiteral("8,9,10,11"));
    f.ActivateFilter.push();
    EXPECT_EQ(results().rowCount(), 0);
    // A second click brings the same window forward and starts nothing.
    Results().FilterResultsWdw.push();
    EXPECT_EQ(&FilterResults(), &f);
    EXPECT_TRUE(App().FilterOpen);
    f.ActivateFilter.push();
    EXPECT_FALSE(App().FilterOpen);
    EXPECT_EQ(ids(), (QStringList{"1001", "1002", "1003", "1004", "1005", "1006"}));
}

// --- Print Results ---------------------------------------------------------------------------

class PrintResultsTest : public FilterTest {};

// Watches what a title bar paints: its text as the sub-window hands it over (cut with "…" where
// the sub-window found it too long) and the room the style gives the label.
class TitleBarWatch : public QProxyStyle {
public:
    TitleBarWatch() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option); bar && control == CC_TitleBar) {
            text = bar->text;
            room = subControlRect(CC_TitleBar, bar, SC_TitleBarLabel, widget).width();
            font = painter->font();
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable QString text;
    mutable int room = 0;
    mutable QFont font;
};

// The window stands at its design size with its controls where the design puts them, whatever
// the event's name: a long name is cut at the end of the title bar ("…"), which keeps the
// window's own name whole; the window is not stretched to the title's width.
TEST_F(PrintResultsTest, ALongEventNameNeverStretchesTheWindow)
{
    PrintResultsWindow& p = PrintResults();
    std::vector<std::pair<QWidget*, QRect>> design;
    for (QWidget* control : std::initializer_list<QWidget*>{&p.StaticText1, &p.CatMenu, &p.PrintScores, &p.AllGroups,
                                                            &p.PrintEm, &p.Abort})
        design.emplace_back(control, control->geometry());
    for (const char* name : {"Spring Festival", "Northern Counties All-Region Honor Band Festival"}) {
        SCOPED_TRACE(name);
        ::Setup().Groups.setCell(GroupsRow::EventName, GroupsCol::Name, QString::fromLatin1(name));
        App().dispatchCommand(QStringLiteral("ViewPrintWindow"));
        const QString title = QStringLiteral("Print Results - ") + QString::fromLatin1(name);
        ASSERT_EQ(p.title(), title);
        auto* sub = qobject_cast<QMdiSubWindow*>(p.parentWidget());
        ASSERT_NE(sub, nullptr);
        TitleBarWatch watch;
        sub->setStyle(&watch);
        (void)sub->grab();
        sub->setStyle(nullptr);
        EXPECT_TRUE(watch.text.startsWith(QStringLiteral("Print Results - "))) << watch.text.toStdString();
        EXPECT_TRUE(watch.text == title || watch.text.endsWith(QStringLiteral("…"))) << watch.text.toStdString();
        EXPECT_EQ(p.size(), p.designSize());
        EXPECT_LE(sub->width(), p.designSize().width() + sub->contentsMargins().left() + sub->contentsMargins().right());
        for (const auto& [control, rect] : design)
            EXPECT_EQ(control->geometry(), rect) << control->objectName().toStdString();
        p.hide();
    }
}

TEST_F(PrintResultsTest, RanksBeforeItAnswersAndWaitsForAChoice)
{
    PrintResultsWindow& p = PrintResults();
    ::Setup().Category.setCellCheck(0, CategoryCol::Active, false);
    App().dispatchCommand(QStringLiteral("ViewPrintWindow"));
    EXPECT_EQ(p.title(), QStringLiteral("Print Results - Spring Festival"));
    ASSERT_EQ(p.CatMenu.listCount(), 2);
    EXPECT_EQ(p.CatMenu.list(0), QStringLiteral("All"));
    EXPECT_EQ(p.CatMenu.list(1), QStringLiteral("Cat 1"));
    EXPECT_FALSE(p.PrintEm.isEnabled());
    EXPECT_FALSE(p.PrintScores.isEnabled());
    EXPECT_FALSE(p.AllGroups.isEnabled());

    // Modeless: Print ranks, seats and hides; the answer is ticked.
    for (int r = 0; r < results().rowCount(); ++r) results().setCell(r, ResultsCol::Group, QString());
    p.CatMenu.setListIndex(1);
    EXPECT_TRUE(p.PrintEm.isEnabled());
    p.PrintEm.push();
    EXPECT_FALSE(p.visible());
    EXPECT_TRUE(p.Print.value());
    EXPECT_EQ(seats(), (QStringList{"001-Honor", "002-Honor", "", "", "", ""}));

    // Modal: the choice stays while its category exists; the answer starts off.
    bool ranOnce = false;
    dialogs().onModal(QStringLiteral("PrintResults"), [&](Window&) {
        EXPECT_FALSE(p.Print.value());
        EXPECT_EQ(p.CatMenu.text(), QStringLiteral("Cat 1"));
        EXPECT_TRUE(p.PrintEm.isEnabled());
        ranOnce = true;
        p.Abort.push();
    });
    p.showModal();
    EXPECT_TRUE(ranOnce);
    EXPECT_FALSE(p.visible());
    EXPECT_FALSE(p.Print.value());
    EXPECT_FALSE(p.PrintEm.isEnabled());

    // Modal Print: the list is ranked and seated before the dialog hides with its answer.
    for (int r = 0; r < results().rowCount(); ++r) results().setCell(r, ResultsCol::Group, QString());
    dialogs().onModal(QStringLiteral("PrintResults"), [&](Window&) {
        p.CatMenu.setListIndex(0);
        p.PrintEm.push();
    });
    p.showModal();
    EXPECT_TRUE(p.Print.value());
    EXPECT_FALSE(p.visible());
    EXPECT_EQ(seats(), (QStringList{"001-Honor", "002-Honor", "", "", "", ""}));

    // A category gone: Print waits for a new choice; the close box leaves the answer off.
    ::Setup().Category.setCell(1, CategoryCol::Name, QStringLiteral("Renamed"));
    p.CatMenu.setListIndex(1);
    dialogs().onModal(QStringLiteral("PrintResults"), [&](Window&) {
        EXPECT_EQ(p.CatMenu.text(), QString());
        EXPECT_FALSE(p.PrintEm.isEnabled());
        p.close();
    });
    p.showModal();
    EXPECT_FALSE(p.visible());
    EXPECT_FALSE(p.Print.value());
    EXPECT_EQ(&p, &PrintResults());
}

// Return with a category chosen prints, wherever the focus is in the dialog; Escape aborts.
TEST_F(PrintResultsTest, ReturnPrintsAndEscapeAborts)
{
    PrintResultsWindow& p = PrintResults();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
        for (int r = 0; r < results().rowCount(); ++r) results().setCell(r, ResultsCol::Group, QString());
        dialogs().onModal(QStringLiteral("PrintResults"), [&](Window& w) {
            p.CatMenu.setListIndex(0);
            ASSERT_TRUE(p.PrintEm.isEnabled());
            p.CatMenu.setFocus();
            QTest::keyClick(&p.CatMenu, key);
            EXPECT_FALSE(w.visible()) << "the key did nothing";
            if (w.visible()) p.Abort.push();
        });
        p.showModal();
        EXPECT_EQ(p.Print.value(), key == Qt::Key_Return);
        // Print ranked and seated the list; Abort left it as it was.
        const QStringList seated = key == Qt::Key_Return ? QStringList{"001-Honor", "002-Honor", "", "", "", ""}
                                                         : QStringList{"", "", "", "", "", ""};
        EXPECT_EQ(seats(), seated);
    }
}

// A seat count typed half-way in the set-up and left open does not seat what is printed: Print
// seats by the committed count, warns of a missing one once, and the typing is in the cell again
// afterwards for the organiser to commit or take back.
TEST_F(PrintResultsTest, SeatsByTheCommittedCountThoughOneIsHalfTyped)
{
    PrintResultsWindow& p = PrintResults();
    SetupWindow& setup = ::Setup();
    ListBox& category = setup.Category;
    const int countColumn = CategoryCol::GroupBase + 1;
    const struct {
        const char* name;
        QString committed;
        QStringList seated;
    } cases[] = {
        {"two seats committed", "2", {"001-Honor", "002-Honor", "", "", "", ""}},
        {"none committed", "", {"", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCounts(1, {c.committed});
        ShowSetupPage(SetupWindow::Categories);
        TypeIntoCell(category, 1, countColumn, QStringLiteral("4"), false);
        ASSERT_EQ(category.cell(1, countColumn), QStringLiteral("4"));
        for (int r = 0; r < results().rowCount(); ++r) results().setCell(r, ResultsCol::Group, QString());

        const QString warning = QStringLiteral("group count definitions are missing");
        if (c.committed.isEmpty()) dialogs().answer(warning);
        const qsizetype shown = dialogs().messages.size();
        dialogs().onModal(QStringLiteral("PrintResults"), [&](Window&) {
            p.CatMenu.setListIndex(0);
            p.PrintEm.push();
        });
        p.showModal();
        ASSERT_TRUE(p.Print.value());
        EXPECT_EQ(seats(), c.seated);
        EXPECT_EQ(dialogs().messages.mid(shown).filter(warning).size(), c.committed.isEmpty() ? 1 : 0);
        EXPECT_EQ(dialogs().pending(), 0);

        QLineEdit* editor = OpenCellEditor(category);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QStringLiteral("4"));
        EXPECT_EQ(category.cell(1, countColumn), QStringLiteral("4"));
        QTest::keyClick(editor, Qt::Key_Escape);
        Pump();
        EXPECT_EQ(category.cell(1, countColumn), c.committed);
    }
}

// --- Relational ranking and the tie-break order ------------------------------------------------

class RelationalTest : public FilterTest {};

TEST_F(RelationalTest, TheBoxRanksByTheRelationalKeyAndBack)
{
    // Relational keys that order the students the other way round (no judged cards: the
    // relational scoring leaves the tags as they are).
    for (int r = 0; r < results().rowCount(); ++r)
        results().setCellTag(r, ResultsTag::RelationalKey, QStringLiteral("98*%1").arg(r));
    App().dispatchCommand(QStringLiteral("ViewResults"));
    QTest::mouseClick(&Results().RelationalSort, Qt::LeftButton, {}, QPoint(5, Results().RelationalSort.height() / 2));
    ASSERT_TRUE(Results().RelationalSort.value());
    EXPECT_EQ(ids(), (QStringList{"1006", "1005", "1004", "1003", "1002", "1001"}));
    EXPECT_EQ(seats(), (QStringList{"001-Honor", "002-Honor", "", "", "", ""}));
    QTest::mouseClick(&Results().RelationalSort, Qt::LeftButton, {}, QPoint(5, Results().RelationalSort.height() / 2));
    ASSERT_FALSE(Results().RelationalSort.value());
    EXPECT_EQ(ids(), (QStringList{"1001", "1002", "1003", "1004", "1005", "1006"}));
}

TEST_F(RelationalTest, TieBreakWindowDragsClosesAndChecksOrders)
{
    RankTieBreakersWindow& t = RankTieBreakers();
    ::Setup().RankTieBrk_Action();
    EXPECT_TRUE(t.visible());
    EXPECT_EQ(t.rkTies.rowCount(), 4);
    // Rule 2 dragged to the top carries its number.
    t.rkTies.dropRowsFrom(t.rkTies, {2}, 0);
    QStringList order;
    for (int r = 0; r < 4; ++r) order << ListModel::tagText(t.rkTies.cellTag(r, TieBreakCol::Rule));
    EXPECT_EQ(order, (QStringList{"2", "0", "1", "3"}));
    EXPECT_EQ(t.rkTies.cell(0, 0), RankTieBreakersWindow::RuleText(2));
    t.CloseMe.push();
    EXPECT_FALSE(t.visible());
    ::Setup().RankTieBrk_Action();
    t.close();
    EXPECT_FALSE(t.visible());
    EXPECT_EQ(&t, &RankTieBreakers());

    struct Case {
        QStringList numbers;
        bool valid;
    };
    const Case cases[] = {{{"0", "1", "2", "3"}, true}, {{"3", "1", "0", "2"}, true}, {{"0", "1", "2", "2"}, false},
                          {{"0", "1", "2", "4"}, false}, {{"0", "1", "2"}, false},       {{"", "1", "2", "3"}, false},
                          {{"x", "1", "2", "3"}, false}};
    for (const Case& c : cases) EXPECT_EQ(RankTieBreakersWindow::IsValidOrder(c.numbers), c.valid) << c.numbers.join(',').toStdString();
}

// --- Pictures -----------------------------------------------------------------------------------

TEST_F(RelationalTest, Screens)
{
    for (Window* w : Window::openWindows()) w->hide();
    App().dispatchCommand(QStringLiteral("ViewResults"));
    results().setListIndex(1);
    EXPECT_FALSE(SaveScreen(QStringLiteral("results-window")).isEmpty());
    App().dispatchCommand(QStringLiteral("ViewPrintWindow"));
    EXPECT_FALSE(SaveScreen(QStringLiteral("results-print-results")).isEmpty());
    PrintResults().hide();
    Results().FilterResultsWdw.push();
    FilterResults().GradesToTrans.setText(QStringLiteral("9,10"));
    FilterResults().ActivateFilter.push();
    EXPECT_FALSE(SaveScreen(QStringLiteral("results-filter")).isEmpty());
    FilterResults().close();
    for (Window* w : Window::openWindows()) w->hide();
    ::Setup().RankTieBrk_Action();
    EXPECT_FALSE(SaveScreen(QStringLiteral("results-tiebreakers")).isEmpty());
}

} // namespace
