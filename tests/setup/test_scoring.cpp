// The Scoring page: score sets and their lines, choosing, editing and reordering lines, the
// category/score-set assignments, and the check with its "Setup Error" dialog.

#include "app/App.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/core/Text.h"
#include "results/RankTieBreakersWindow.h"
#include "setup/SetupErrorWindow.h"
#include "schedule/LinkTags.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTest>

namespace {

struct Line {
    int card;  // card line index: A is 0
    const char* name;
    const char* value;
};

class ScoringTest : public AppTest {
protected:
    SetupWindow& S() { return ::Setup(); }

    // Fills set s with the given lines in this order (the rest of the positions: the
    // remaining card lines, blank) and shows it.
    void fillSet(int s, const std::vector<Line>& lines)
    {
        SetupWindow::ScoreSet set{};
        std::vector<bool> used(12, false);
        size_t p = 0;
        for (const Line& l : lines) {
            set[p++] = {QString(QChar(u'A' + l.card)), QString::fromUtf8(l.name), QString::fromUtf8(l.value),
                        QString::number(l.card)};
            used[size_t(l.card)] = true;
        }
        for (int c = 0; c < 12; ++c)
            if (!used[size_t(c)]) set[p++] = {QString(QChar(u'A' + c)), QString(), QString(), QString::number(c)};
        S().ScoreSets[size_t(s)] = set;
    }
    void addSets(int count)
    {
        for (int i = 0; i < count; ++i) S().UpDown.upButton()->click();
    }
    void choose(int set) { S().PopupMenu1.setListIndex(set); }
    // Runs the check; returns the text of the error dialog, or "(no dialog)".
    QString runCheck(bool* result = nullptr)
    {
        QString shown = QStringLiteral("(no dialog)");
        dialogs().onModal(QStringLiteral("SetupError"), [&shown](Window& w) {
            auto& d = static_cast<SetupErrorWindow&>(w);
            EXPECT_EQ(d.title(), QStringLiteral("Setup Error"));
            shown = d.Errors.text();
            d.CloseIt.push();
        });
        const bool r = S().SetupErrors();
        if (result) *result = r;
        return shown;
    }
    // The one assignment row of a category, with its Set text.
    void addCategoryRow(int category, const QString& set, bool primary = false)
    {
        S().CategoryScoring.addRow({S().categoryReference(category), set});
        if (primary) S().Category.setCellTag(category, CategoryLinkTag::Kind, QStringLiteral("Primary"));
    }
};

const QString kHeading = QStringLiteral("Please make the following corrections before proceeding.\n\n");

TEST_F(ScoringTest, NewWindowShowsSetOneWithLettersAndCardLines)
{
    ASSERT_EQ(S().ScoreLines.rowCount(), 12);
    for (int p = 0; p < 12; ++p) {
        const QString letter(QChar(u'A' + p));
        EXPECT_EQ(S().ScoreLines.cell(p, ScoreLinesCol::Letter), letter);
        EXPECT_EQ(ListModel::tagText(S().ScoreLines.cellTag(p, 0)), QString::number(p));
        EXPECT_EQ(S().ScoreSets[0][size_t(p)][0], letter);
        EXPECT_EQ(S().ScoreSets[0][size_t(p)][3], QString::number(p));
        EXPECT_TRUE(S().ScoreSets[0][size_t(p)][1].isEmpty());
    }
    EXPECT_EQ(S().ScoreCount.text(), QStringLiteral("1"));
    ASSERT_EQ(S().PopupMenu1.listCount(), 1);
    EXPECT_EQ(S().PopupMenu1.text(), QStringLiteral("Score Set #01"));
    EXPECT_EQ(S().page, 0);
    EXPECT_EQ(S().ScoreLines.columnType(ScoreLinesCol::Letter), ColumnType::Default);
    EXPECT_EQ(S().ScoreLines.columnType(ScoreLinesCol::Name), ColumnType::Editable);
    EXPECT_EQ(S().ScoreLines.columnType(ScoreLinesCol::Value), ColumnType::Editable);
    EXPECT_TRUE(S().ScoreLines.enabled());
    EXPECT_TRUE(S().CategoryScoring.enabled());
}

TEST_F(ScoringTest, UpAddsSetsUpToNinetyNine)
{
    fillSet(0, {{0, "Tone", "50"}});
    S().DisplayScores();
    addSets(9);
    EXPECT_EQ(S().ScoreCount.text(), QStringLiteral("10"));
    ASSERT_EQ(S().ScoreSets.size(), 10u);
    ASSERT_EQ(S().PopupMenu1.listCount(), 10);
    EXPECT_EQ(S().PopupMenu1.list(0), QStringLiteral("Score Set #01"));
    EXPECT_EQ(S().PopupMenu1.list(8), QStringLiteral("Score Set #09"));
    EXPECT_EQ(S().PopupMenu1.list(9), QStringLiteral("Score Set #10"));
    // No set is chosen and the lists wait for a choice; the sets kept their lines.
    EXPECT_EQ(S().PopupMenu1.listIndex(), -1);
    EXPECT_FALSE(S().ScoreLines.enabled());
    EXPECT_FALSE(S().CategoryScoring.enabled());
    EXPECT_EQ(S().ScoreSets[0][0][1], QStringLiteral("Tone"));
    EXPECT_TRUE(S().ScoreSets[9][0][0].isEmpty());

    // Choosing the tenth set shows it with fresh letters and card lines.
    choose(9);
    EXPECT_EQ(S().page, 9);
    EXPECT_TRUE(S().ScoreLines.enabled());
    EXPECT_EQ(S().ScoreSets[9][11][0], QStringLiteral("L"));
    EXPECT_EQ(S().ScoreSets[9][11][3], QStringLiteral("11"));
    EXPECT_TRUE(S().ScoreLines.cell(0, ScoreLinesCol::Name).isEmpty());

    addSets(89);
    EXPECT_EQ(S().ScoreCount.text(), QStringLiteral("99"));
    EXPECT_EQ(S().PopupMenu1.list(98), QStringLiteral("Score Set #99"));
    dialogs().answer(QStringLiteral("no more than 99 score sets"));
    addSets(1);
    EXPECT_EQ(S().ScoreCount.text(), QStringLiteral("99"));
    EXPECT_EQ(S().ScoreSets.size(), 99u);
    EXPECT_EQ(S().PopupMenu1.listCount(), 99);
}

TEST_F(ScoringTest, DownRemovesTheLastSetAndAsksWhenItHoldsLines)
{
    addSets(2);
    choose(2);
    // Only letters and card lines: removed without a question.
    S().UpDown.downButton()->click();
    EXPECT_EQ(S().ScoreCount.text(), QStringLiteral("2"));
    EXPECT_EQ(S().ScoreSets.size(), 2u);
    EXPECT_EQ(S().PopupMenu1.listCount(), 2);
    EXPECT_EQ(S().PopupMenu1.listIndex(), -1);
    EXPECT_FALSE(S().ScoreLines.enabled());

    fillSet(1, {{0, "Tone", ""}});
    dialogs().answer(QStringLiteral("Score set #2 will be deleted if you reduce the number of score types."),
                     QStringLiteral("No"));
    S().UpDown.downButton()->click();
    EXPECT_EQ(S().ScoreCount.text(), QStringLiteral("2"));
    EXPECT_EQ(S().ScoreSets[1][0][1], QStringLiteral("Tone"));
    EXPECT_TRUE(dialogs().messages.last().contains(QStringLiteral("Do you wish to continue anyway?")));
    // Escape keeps the set, as No does.
    dialogs().escape(QStringLiteral("Score set #2 will be deleted"));
    S().UpDown.downButton()->click();
    EXPECT_EQ(S().ScoreCount.text(), QStringLiteral("2"));
    EXPECT_EQ(S().ScoreSets[1][0][1], QStringLiteral("Tone"));

    dialogs().answer(QStringLiteral("Score set #2 will be deleted"), QStringLiteral("Yes"));
    S().UpDown.downButton()->click();
    EXPECT_EQ(S().ScoreCount.text(), QStringLiteral("1"));
    EXPECT_EQ(S().ScoreSets.size(), 1u);

    // With one set left the count stays 1, and the chooser is rebuilt with nothing chosen.
    S().UpDown.downButton()->click();
    EXPECT_EQ(S().ScoreCount.text(), QStringLiteral("1"));
    ASSERT_EQ(S().PopupMenu1.listCount(), 1);
    EXPECT_EQ(S().PopupMenu1.listIndex(), -1);
    choose(0);
    EXPECT_TRUE(S().ScoreLines.enabled());
    EXPECT_EQ(S().page, 0);

    // A set removed and added again comes back empty.
    addSets(1);
    EXPECT_TRUE(S().ScoreSets[1][0][1].isEmpty());
}

TEST_F(ScoringTest, RemovingTheSetShownShowsTheLastSetLeftAndFilesNothingWrongly)
{
    addSets(2);
    fillSet(1, {{0, "Intonation", "60"}, {1, "Rhythm", "40"}});
    choose(2);
    ASSERT_EQ(S().page, 2);
    S().ScoreLines.setData(S().ScoreLines.index(0, 1), QStringLiteral("Typed into set 3"));

    dialogs().answer(QStringLiteral("Score set #3 will be deleted"), QStringLiteral("Yes"));
    S().UpDown.downButton()->click();
    ASSERT_EQ(S().ScoreSets.size(), 2u);
    EXPECT_EQ(S().page, 1);
    EXPECT_EQ(S().ScoreLines.cell(0, ScoreLinesCol::Name), QStringLiteral("Intonation"));

    // The check stores the lines shown while no set is chosen: into the set they show.
    S().CategoryScoring.deleteAllRows();
    fillSet(0, {{0, "Tone", "100"}});
    EXPECT_EQ(runCheck(), QStringLiteral("(no dialog)"));
    EXPECT_EQ(S().ScoreSets[1][0][1], QStringLiteral("Intonation"));
    EXPECT_EQ(S().ScoreSets[1][1][2], QStringLiteral("40"));
    EXPECT_EQ(S().ScoreSets[0][0][1], QStringLiteral("Tone"));
}

TEST_F(ScoringTest, TypedNamesAndValuesReachTheStoreAsTheyAreTyped)
{
    S().TabNum.setText(QStringLiteral("4"));
    S().TabPanel1.setValue(SetupWindow::Scoring);
    S().show();
    QTableView* view = ListViewForTests(S().ScoreLines);
    ASSERT_NE(view, nullptr);
    QApplication::setActiveWindow(view->window());
    Pump();

    // Select line C by clicking its Name cell, then type on the list.
    const QModelIndex nameC = S().ScoreLines.index(2, 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(nameC).center());
    EXPECT_EQ(S().ScoreLinesColumn, 1);
    ASSERT_EQ(S().ScoreLines.listIndex(), 2);
    QTest::keyClick(view, 'T');
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(nameC));
    ASSERT_NE(editor, nullptr) << "a key on a selected line opens its cell for editing";
    EXPECT_EQ(editor->text(), QStringLiteral("T"));
    EXPECT_EQ(S().ScoreSets[0][2][1], QStringLiteral("T"));
    QTest::keyClicks(editor, QStringLiteral("one"));
    EXPECT_EQ(S().ScoreSets[0][2][1], QStringLiteral("Tone"));

    // Tab goes on to the Value cell of the same line.
    QTest::keyClick(editor, Qt::Key_Tab);
    Pump();
    auto* valueEditor = qobject_cast<QLineEdit*>(view->indexWidget(S().ScoreLines.index(2, 2)));
    ASSERT_NE(valueEditor, nullptr);
    QTest::keyClicks(valueEditor, QStringLiteral("25"));
    EXPECT_EQ(S().ScoreLines.cell(2, ScoreLinesCol::Name), QStringLiteral("Tone"));
    EXPECT_EQ(S().ScoreSets[0][2][2], QStringLiteral("25"));
    QTest::keyClick(valueEditor, Qt::Key_Return);
    Pump();
    EXPECT_EQ(S().ScoreSets[0][2], (SetupWindow::ScoreLine{"C", "Tone", "25", "2"}));

    // Tab in the last line's Value cell moves to the first line's Name cell.
    S().ScoreLines.editCell(11, ScoreLinesCol::Value);
    auto* lastValue = qobject_cast<QLineEdit*>(view->indexWidget(S().ScoreLines.index(11, 2)));
    ASSERT_NE(lastValue, nullptr);
    QTest::keyClick(lastValue, Qt::Key_Tab);
    Pump();
    EXPECT_NE(qobject_cast<QLineEdit*>(view->indexWidget(S().ScoreLines.index(0, 1))), nullptr);

    // The Line column takes no typing: a key typed on it goes into the line's Name, never into
    // its letter, and never nowhere.
    S().ScoreLines.commitEdit();
    const QModelIndex letterA = S().ScoreLines.index(0, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(letterA).center());
    EXPECT_EQ(S().ScoreLinesColumn, 0);
    QTest::keyClick(view, 'x');
    EXPECT_TRUE(S().ScoreLines.editing());
    EXPECT_EQ(S().ScoreLines.cell(0, ScoreLinesCol::Name), QStringLiteral("x"));
    EXPECT_EQ(S().ScoreSets[0][0][1], QStringLiteral("x"));
    S().ScoreLines.commitEdit();
    EXPECT_EQ(S().ScoreLines.cell(0, ScoreLinesCol::Letter), QStringLiteral("A"));
    EXPECT_EQ(S().ScoreSets[0][0][0], QStringLiteral("A"));
    S().hide();
}

TEST_F(ScoringTest, SwitchingSetsKeepsEachSetsLines)
{
    addSets(1);
    choose(1);
    // An edit made by the list model as typing does, and one set from code without events:
    // both stay with set 2 when set 1 is chosen.
    S().ScoreLines.setData(S().ScoreLines.index(0, 1), QStringLiteral("Scales"));
    EXPECT_EQ(S().ScoreSets[1][0][1], QStringLiteral("Scales"));
    S().ScoreLines.setCell(0, ScoreLinesCol::Value, QStringLiteral("30"));
    choose(0);
    EXPECT_EQ(S().page, 0);
    EXPECT_TRUE(S().ScoreLines.cell(0, ScoreLinesCol::Name).isEmpty());
    EXPECT_EQ(S().ScoreSets[1][0], (SetupWindow::ScoreLine{"A", "Scales", "30", "0"}));
    EXPECT_TRUE(S().ScoreSets[0][0][1].isEmpty());

    S().ScoreLines.setData(S().ScoreLines.index(0, 1), QStringLiteral("Tone"));
    choose(1);
    EXPECT_EQ(S().ScoreLines.cell(0, ScoreLinesCol::Name), QStringLiteral("Scales"));
    EXPECT_EQ(S().ScoreLines.cell(0, ScoreLinesCol::Value), QStringLiteral("30"));
    EXPECT_EQ(S().ScoreSets[0][0][1], QStringLiteral("Tone"));
    EXPECT_EQ(S().PopupMenu1.text(), QStringLiteral("Score Set #02"));

    // The check stores the set shown: the pop-up names set 2, so index 1.
    S().ScoreLines.setCell(1, ScoreLinesCol::Name, QStringLiteral("Sight reading"));
    S().LoadScoreSets();
    EXPECT_EQ(S().ScoreSets[1][1][1], QStringLiteral("Sight reading"));
    EXPECT_TRUE(S().ScoreSets[0][1][1].isEmpty());
}

TEST_F(ScoringTest, DraggingALineChangesTheTieBreakOrderAndKeepsItsCardLine)
{
    fillSet(0, {{0, "Tone", "40"}, {1, "Technique", "30"}, {2, "Musicianship", "20"}, {3, "Rhythm", "10"}});
    S().DisplayScores();
    ASSERT_TRUE(S().ScoreLines.dropRowsFrom(S().ScoreLines, {2}, 0));
    const char* letters[] = {"C", "A", "B", "D", "E"};
    const char* cards[] = {"2", "0", "1", "3", "4"};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(S().ScoreLines.cell(p, ScoreLinesCol::Letter), QString::fromLatin1(letters[p]));
        EXPECT_EQ(ListModel::tagText(S().ScoreLines.cellTag(p, 0)), QString::fromLatin1(cards[p]));
        // The store has the new order at once.
        EXPECT_EQ(S().ScoreSets[0][size_t(p)][0], QString::fromLatin1(letters[p]));
        EXPECT_EQ(S().ScoreSets[0][size_t(p)][3], QString::fromLatin1(cards[p]));
    }
    EXPECT_EQ(S().ScoreSets[0][0][1], QStringLiteral("Musicianship"));
    EXPECT_EQ(S().ScoreSets[0][0][2], QStringLiteral("20"));
    // Two lines moved as a block keep their letters and card lines as well.
    ASSERT_TRUE(S().ScoreLines.dropRowsFrom(S().ScoreLines, {0, 3}, 12));
    EXPECT_EQ(S().ScoreSets[0][10], (SetupWindow::ScoreLine{"C", "Musicianship", "20", "2"}));
    EXPECT_EQ(S().ScoreSets[0][11], (SetupWindow::ScoreLine{"D", "Rhythm", "10", "3"}));
}

TEST_F(ScoringTest, SetCellAssignsTheChosenSetExceptToPrimaryCategories)
{
    addCategoryRow(3, QString());
    addCategoryRow(5, QStringLiteral("0"), true);
    addSets(6);
    choose(6);
    ASSERT_EQ(S().PopupMenu1.text(), QStringLiteral("Score Set #07"));

    EXPECT_FALSE(S().CategoryScoring.CellClick(0, 1, 4, 4));
    EXPECT_EQ(S().CategoryScoring.cell(0, CategoryScoringCol::Set), QStringLiteral("7"));
    EXPECT_EQ(S().Category.cell(3, CategoryCol::ScoreSet), QStringLiteral("7"));

    // A click on the category name assigns nothing.
    choose(1);
    EXPECT_FALSE(S().CategoryScoring.CellClick(0, 0, 4, 4));
    EXPECT_EQ(S().CategoryScoring.cell(0, CategoryScoringCol::Set), QStringLiteral("7"));
    EXPECT_FALSE(S().CategoryScoring.CellClick(0, 1, 4, 4));
    EXPECT_EQ(S().Category.cell(3, CategoryCol::ScoreSet), QStringLiteral("2"));

    const QString name = S().Category.cell(5, CategoryCol::Name);
    dialogs().answer(name + QStringLiteral(" is a primary linked category. You may not assign it a score set. "
                                           "You may, however, assign it's secondary categories a score."));
    EXPECT_TRUE(S().CategoryScoring.CellClick(1, 1, 4, 4));
    EXPECT_EQ(S().CategoryScoring.cell(1, CategoryScoringCol::Set), QStringLiteral("0"));
    EXPECT_TRUE(S().Category.cell(5, CategoryCol::ScoreSet).isEmpty());

    // Right after an arrow no set is chosen: a click assigns nothing.
    addSets(1);
    EXPECT_FALSE(S().CategoryScoring.CellClick(0, 1, 4, 4));
    EXPECT_EQ(S().CategoryScoring.cell(0, CategoryScoringCol::Set), QStringLiteral("2"));

    // The primary category's "0" is painted grey; other cells as usual.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    EXPECT_TRUE(S().CategoryScoring.CellBackgroundPaint(g, 1, 1, QRect(0, 0, 40, 20)));
    EXPECT_FALSE(S().CategoryScoring.CellBackgroundPaint(g, 0, 1, QRect(0, 0, 40, 20)));
    EXPECT_FALSE(S().CategoryScoring.CellBackgroundPaint(g, 1, 0, QRect(0, 0, 40, 20)));
    EXPECT_FALSE(S().CategoryScoring.CellBackgroundPaint(g, 5, 1, QRect(0, 0, 40, 20)));
    g.end();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(150, 150, 150));
}

TEST_F(ScoringTest, OnlyWholeValuesPassTheValueCheck)
{
    const QString message = QStringLiteral(
        "There's an invalid scoring value in the Scoring Definitions/Values box.\n\nWhole numbers only, please.");
    for (const char* v : {"10", "-5", "150", "", " 20 "}) {
        S().ScoreLines.setCell(4, ScoreLinesCol::Value, QString::fromLatin1(v));
        EXPECT_FALSE(S().AreScoreValuesCorrect()) << v;
    }
    // Letters are no whole number either: they are refused the same way, not read as 0.
    for (const char* v : {"12.5", "3000000000", "abc", "7 points", "-"}) {
        S().ScoreLines.setCell(4, ScoreLinesCol::Value, QString::fromLatin1(v));
        const int beeps = dialogs().beeps;
        dialogs().answer(message);
        EXPECT_TRUE(S().AreScoreValuesCorrect()) << v;
        EXPECT_EQ(dialogs().beeps, beeps + 1);
    }
    // The pointer entering the chooser runs the same check.
    dialogs().answer(message);
    S().PopupMenu1.MouseEnter();
    EXPECT_EQ(dialogs().pending(), 0);

    // A fraction in the set shown stops the whole check before the dialog.
    dialogs().answer(message);
    EXPECT_EQ(runCheck(), QStringLiteral("(no dialog)"));
}

TEST_F(ScoringTest, CheckListsEveryErrorInTheDialog)
{
    addSets(3);  // set 4 is never shown: its letters are empty
    choose(0);
    fillSet(0, {{0, "Tone", ""}, {1, "Technique", "120"}, {2, "", ""}, {3, "Rhythm", "20"}});
    fillSet(1, {{0, "Tone", "100"}, {1, "", "5"}});
    // Set 3: a gap above a line with a value; judging would read A and B only.
    fillSet(2, {{0, "Tone", "50"}, {1, "", ""}, {2, "Rhythm", "50"}});
    S().DisplayScores();
    addCategoryRow(3, QString());                  // no set
    addCategoryRow(5, QStringLiteral("0"), true);  // primary: not examined
    addCategoryRow(7, QStringLiteral("5"));        // only four sets
    addCategoryRow(8, QStringLiteral("2"));
    addCategoryRow(9, QStringLiteral("-1"));

    bool refused = false;
    const QString text = runCheck(&refused);
    EXPECT_TRUE(refused);
    const QString ref3 = S().categoryReference(3), ref7 = S().categoryReference(7), ref9 = S().categoryReference(9);
    EXPECT_EQ(text, kHeading + QStringLiteral("Names/Values have not been defined for set 1, Line A.\n"
                                              "Names/Values have not been defined for set 2, Line B.\n"
                                              "Names/Values have not been defined for set 4, Line .\n"
                                              "Scores may not be greater than 100 for set 1, Line B.\n"
                                              "The lines with values must be Lines A to B, at the top of set 1.\n"
                                              "The lines with values must be Lines A to B, at the top of set 3.\n"
                                              "The value for SET Column, ") +
                        ref3 + QStringLiteral(", is invalid.\nThe value for SET Column, ") + ref7 +
                        QStringLiteral(", is invalid.\nThe value for SET Column, ") + ref9 +
                        QStringLiteral(", is invalid.\n"));

    // After Close the dialog is gone; the next check shows only the new errors.
    fillSet(1, {{0, "Tone", "100"}});
    fillSet(2, {{0, "Tone", "50"}, {2, "Rhythm", "50"}, {1, "Technique", "0"}});
    fillSet(3, {{0, "Tone", "100"}});
    S().ScoreLines.setCell(0, ScoreLinesCol::Value, QStringLiteral("40"));
    S().ScoreLines.setCell(1, ScoreLinesCol::Value, QStringLiteral("30"));
    S().ScoreLines.setCell(2, ScoreLinesCol::Name, QStringLiteral("Musicianship"));
    S().CategoryScoring.deleteAllRows();
    addCategoryRow(3, QStringLiteral("4"));
    EXPECT_EQ(runCheck(), kHeading + QStringLiteral("Names/Values have not been defined for set 1, Line C.\n"
                                                    "The lines with values must be Lines A to C, at the top of set 1.\n"));

    // With nothing wrong the check passes without a dialog, which stays hidden.
    S().ScoreLines.setCell(2, ScoreLinesCol::Value, QStringLiteral("10"));
    EXPECT_EQ(runCheck(&refused), QStringLiteral("(no dialog)"));
    EXPECT_FALSE(refused);
    EXPECT_FALSE(SetupError().visible());
    EXPECT_TRUE(SetupError().Errors.text().isEmpty());
    EXPECT_EQ(S().ScoreSets[0][2], (SetupWindow::ScoreLine{"C", "Musicianship", "10", "2"}));
}

TEST_F(ScoringTest, ValuedLinesMustBeTheFirstCardLines)
{
    struct Case {
        const char* what;
        std::vector<Line> lines;
        const char* error;  // "" when the set passes
    } cases[] = {
        {"all twelve", {{0, "a", "1"}, {1, "b", "1"}, {2, "c", "1"}, {3, "d", "1"}, {4, "e", "1"}, {5, "f", "1"},
                        {6, "g", "1"}, {7, "h", "1"}, {8, "i", "1"}, {9, "j", "1"}, {10, "k", "1"}, {11, "l", "1"}},
         ""},
        {"only A", {{0, "Tone", "100"}}, ""},
        {"C dragged to the top", {{2, "Tone", "50"}, {0, "Rhythm", "30"}, {1, "Style", "20"}}, ""},
        {"C valued, B left empty", {{0, "Tone", "50"}, {2, "Rhythm", "50"}},
         "The lines with values must be Lines A to B, at the top of set 1."},
        {"B alone at the top", {{1, "Tone", "100"}}, "The line with a value must be Line A, at the top of set 1."},
    };
    for (const Case& c : cases) {
        fillSet(0, c.lines);
        S().DisplayScores();
        const QString expected = *c.error ? kHeading + QString::fromLatin1(c.error) + QLatin1Char('\n')
                                          : QStringLiteral("(no dialog)");
        EXPECT_EQ(runCheck(), expected) << c.what;
    }
}

TEST_F(ScoringTest, DoneStaysOnTheScoringPageWhileTheCheckFails)
{
    S().TabNum.setText(QStringLiteral("4"));
    S().TabPanel1.setValue(SetupWindow::Scoring);
    S().Next2.setCaption(QStringLiteral("Done"));
    S().CategoryScoring.deleteAllRows();
    const QString shown = [&] {
        QString t;
        dialogs().onModal(QStringLiteral("SetupError"), [&t](Window& w) {
            t = static_cast<SetupErrorWindow&>(w).Errors.text();
            static_cast<SetupErrorWindow&>(w).CloseIt.push();
        });
        S().Next2.push();
        return t;
    }();
    EXPECT_EQ(shown, kHeading + QStringLiteral("Names/Values have not been defined for set 1, Line A.\n"));
    EXPECT_EQ(S().TabPanel1.value(), SetupWindow::Scoring);
    EXPECT_EQ(S().Next2.caption(), QStringLiteral("Done"));
}

TEST_F(ScoringTest, SetCellTakesADigitSpaceOrReturnAsAClick)
{
    addCategoryRow(3, QString());
    addCategoryRow(4, QString());
    addCategoryRow(5, QStringLiteral("0"), true);
    addSets(2);
    choose(1);
    S().TabNum.setText(QString::number(SetupWindow::Scoring));
    S().TabPanel1.setValue(SetupWindow::Scoring);
    S().show();
    QTableView* view = ListViewForTests(S().CategoryScoring);
    ASSERT_NE(view, nullptr);
    QApplication::setActiveWindow(view->window());
    S().CategoryScoring.setFocus();
    Pump();
    const auto key = [&](int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); };
    const auto sets = [&] {
        QStringList out;
        for (int r = 0; r < S().CategoryScoring.rowCount(); ++r)
            out << S().CategoryScoring.cell(r, CategoryScoringCol::Set) + QLatin1Char('/') +
                       S().Category.cell(IntVal(S().CategoryScoring.cell(r, 0)), CategoryCol::ScoreSet);
        return out;
    };

    // Tabbed into, the list has the keyboard on its first category, shown chosen: a digit gives
    // it that set, in both lists.
    ASSERT_EQ(S().CategoryScoring.listIndex(), 0);
    key(Qt::Key_3);
    EXPECT_EQ(sets(), QStringList({"3/3", "/", "0/"}));
    EXPECT_EQ(S().CategoryScoring.listIndex(), 0);
    // Space and Return give the set chosen in the chooser, as a click does.
    key(Qt::Key_Space);
    EXPECT_EQ(sets(), QStringList({"2/2", "/", "0/"}));
    key(Qt::Key_Down);
    choose(0);
    S().CategoryScoring.setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(sets(), QStringList({"2/2", "1/1", "0/"}));

    // A digit that names no set of the event assigns nothing and beeps.
    int beeps = dialogs().beeps;
    key(Qt::Key_4);
    key(Qt::Key_0);
    EXPECT_EQ(dialogs().beeps, beeps + 2);
    EXPECT_EQ(sets(), QStringList({"2/2", "1/1", "0/"}));

    // A primary category is refused with the click's message.
    key(Qt::Key_Down);
    ASSERT_EQ(S().CategoryScoring.listIndex(), 2);
    const QString name = S().Category.cell(5, CategoryCol::Name);
    dialogs().answer(name + QStringLiteral(" is a primary linked category. You may not assign it a score set. "
                                           "You may, however, assign it's secondary categories a score."));
    key(Qt::Key_2);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(sets(), QStringList({"2/2", "1/1", "0/"}));

    // Right after an arrow no set is chosen: Space assigns nothing, and a digit still does.
    S().CategoryScoring.setListIndex(0);
    addSets(1);
    S().CategoryScoring.setEnabled(true);
    S().CategoryScoring.setFocus();
    beeps = dialogs().beeps;
    key(Qt::Key_Space);
    EXPECT_EQ(dialogs().beeps, beeps + 1);
    EXPECT_EQ(sets(), QStringList({"2/2", "1/1", "0/"}));
    key(Qt::Key_4);
    EXPECT_EQ(sets(), QStringList({"4/4", "1/1", "0/"}));
    S().hide();
}

TEST_F(ScoringTest, CtrlUpAndDownMoveALineInTheTieBreakOrder)
{
    fillSet(0, {{0, "Tone", "40"}, {1, "Technique", "30"}, {2, "Musicianship", "20"}, {3, "Rhythm", "10"}});
    S().DisplayScores();
    S().TabNum.setText(QString::number(SetupWindow::Scoring));
    S().TabPanel1.setValue(SetupWindow::Scoring);
    S().show();
    QTableView* view = ListViewForTests(S().ScoreLines);
    ASSERT_NE(view, nullptr);
    QApplication::setActiveWindow(view->window());
    S().ScoreLines.setFocus();
    S().ScoreLines.setListIndex(2);
    Pump();
    const auto letters = [&] {
        QString out;
        for (int p = 0; p < 5; ++p) out += S().ScoreSets[0][size_t(p)][ScoreLineField::Letter];
        return out;
    };
    // Line C goes up twice, to the top, and no further; its card line goes with it.
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(letters(), QStringLiteral("ACBDE"));
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(letters(), QStringLiteral("CABDE"));
    EXPECT_EQ(S().ScoreSets[0][0], (SetupWindow::ScoreLine{"C", "Musicianship", "20", "2"}));
    EXPECT_EQ(S().ScoreLines.listIndex(), 0);
    EXPECT_FALSE(S().ScoreLines.editing());
    // Ctrl+Down takes it down again.
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(letters(), QStringLiteral("ACBDE"));
    EXPECT_EQ(S().ScoreLines.listIndex(), 1);
    S().hide();
}

TEST_F(ScoringTest, RankTiebreakersShowsTheTieBreakWindow)
{
    S().RankTieBrk.push();
    EXPECT_TRUE(RankTieBreakers().visible());
}

} // namespace
