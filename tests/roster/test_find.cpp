// Finding students: the find box on the roster and the Find A Student dialog.

#include "support/RosterFixture.h"

#include "app/App.h"
#include "roster/FindAStudentWindow.h"

#include <QTest>

#include <functional>

namespace {

class FindTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        for (const char* last : {"Smith", "Goldsmith", "Lee", "SMALLEY", "Ng", "Smithers"})
            roster().addRow({QString::number(1001 + roster().rowCount()), QStringLiteral("Al"), QString::fromLatin1(last),
                             QStringLiteral("03-Flute"), QStringLiteral("Lincoln")});
        S().show();
    }
    void find(const QString& text)
    {
        S().FindThis.setText(text);
        S().PushButton1.push();
    }
    QList<int> selectedRows()
    {
        QList<int> out;
        for (int r = 0; r < roster().rowCount(); ++r)
            if (roster().selected(r)) out << r;
        return out;
    }
    bool red() { return S().FindThis.backColor() == QColor(255, 0, 0); }
};

TEST_F(FindTest, FindBoxWalksThroughEveryMatchInAnyCell)
{
    roster().setListIndex(2);
    find(QStringLiteral("mit"));
    // A hit selects that row alone.
    EXPECT_EQ(selectedRows(), QList<int>({0}));
    EXPECT_EQ(S().StartRow.text(), QStringLiteral("1"));
    S().PushButton1.push();
    EXPECT_EQ(selectedRows(), QList<int>({1}));
    S().PushButton1.push();
    EXPECT_EQ(selectedRows(), QList<int>({5}));
    // The last row matched: the next press goes round from the top, once.
    EXPECT_EQ(S().StartRow.text(), QStringLiteral("0"));
    S().PushButton1.push();
    EXPECT_EQ(selectedRows(), QList<int>({0}));
    EXPECT_FALSE(red());
}

TEST_F(FindTest, AMissTurnsTheFieldRedUntilTypedOrClicked)
{
    roster().setListIndex(3);
    find(QStringLiteral("zzz"));
    EXPECT_TRUE(red());
    EXPECT_TRUE(S().StartRow.text().isEmpty());
    EXPECT_EQ(selectedRows(), QList<int>({3}));
    // A later hit leaves the colour.
    find(QStringLiteral("Lee"));
    EXPECT_EQ(selectedRows(), QList<int>({2}));
    EXPECT_TRUE(red());
    // A click makes it white and keeps the place; a key makes it white and starts over.
    QTest::mouseClick(&S().FindThis, Qt::LeftButton);
    EXPECT_FALSE(red());
    EXPECT_EQ(S().StartRow.text(), QStringLiteral("3"));
    find(QStringLiteral("zzz"));
    QTest::keyClick(&S().FindThis, Qt::Key_A);
    EXPECT_FALSE(red());
    EXPECT_TRUE(S().StartRow.text().isEmpty());
    // A press in the roster starts the next find from the top too.
    S().StartRow.setText(QStringLiteral("4"));
    EXPECT_FALSE(roster().MouseDown(3, 3));
    EXPECT_TRUE(S().StartRow.text().isEmpty());
    // An empty text finds nothing and changes nothing.
    S().StartRow.setText(QStringLiteral("2"));
    find(QString());
    EXPECT_EQ(S().StartRow.text(), QStringLiteral("2"));
}

TEST_F(FindTest, AStartRowLeftBeyondTheRosterStartsOver)
{
    find(QStringLiteral("Smithers"));
    EXPECT_EQ(S().StartRow.text(), QStringLiteral("0"));
    S().StartRow.setText(QStringLiteral("5"));
    roster().removeRow(5);
    roster().removeRow(4);
    S().PushButton1.push();
    EXPECT_TRUE(red());
    EXPECT_TRUE(S().StartRow.text().isEmpty());
}

TEST_F(FindTest, FindAStudentFromTheEditMenu)
{
    App().dispatchCommand(QStringLiteral("EditFindStudent"));
    FindAStudentWindow& f = FindAStudent();
    EXPECT_TRUE(f.visible());
    EXPECT_TRUE(S().visible());
    ASSERT_EQ(f.PopupMenu1.listCount(), roster().columnCount());
    EXPECT_EQ(f.PopupMenu1.list(3), QStringLiteral("Category*"));
    EXPECT_EQ(f.PopupMenu1.text(), QStringLiteral("Last Name*"));

    // Smithers is no longer the last row: a press past it still has rows to search.
    roster().moveRow(5, 4);
    roster().setListIndex(-1);
    f.ToFind.setText(QStringLiteral("  sm "));
    const int beeps = dialogs().beeps;
    f.LittleArrows1.Down();
    EXPECT_EQ(f.ToFind.text(), QStringLiteral("sm"));
    // The beginning of the chosen column only: Goldsmith is passed by.
    EXPECT_EQ(selectedRows(), QList<int>({0}));
    EXPECT_TRUE(f.Scores.isEnabled());
    f.LittleArrows1.Down();
    EXPECT_EQ(selectedRows(), QList<int>({3}));
    f.LittleArrows1.Down();
    EXPECT_EQ(selectedRows(), QList<int>({4}));
    EXPECT_EQ(dialogs().beeps, beeps);
    f.LittleArrows1.Up();
    EXPECT_EQ(selectedRows(), QList<int>({3}));

    // No further match either way (past the last one, before the first, the first being row 0):
    // a beep, and the student found last stays selected; the search does not go round.
    const struct {
        const char* way;
        int from;
        std::function<void()> press;
    } misses[] = {
        {"down past the last", 4, [&] { f.LittleArrows1.Down(); }},
        {"up before the first", 0, [&] { f.LittleArrows1.Up(); }},
    };
    int missed = 0;
    for (const auto& m : misses) {
        SCOPED_TRACE(m.way);
        roster().setListIndex(m.from);
        for (int press = 0; press < 2; ++press) {
            m.press();
            EXPECT_EQ(selectedRows(), QList<int>({m.from}));
            EXPECT_EQ(dialogs().beeps, beeps + ++missed);
            EXPECT_TRUE(f.Scores.isEnabled());
        }
    }
    // With nothing selected, up starts at the bottom.
    roster().setListIndex(-1);
    f.LittleArrows1.Up();
    EXPECT_EQ(selectedRows(), QList<int>({4}));

    // Another column, and an empty text that only deselects.
    f.PopupMenu1.setListIndex(StudentCol::ID);
    f.ToFind.setText(QStringLiteral("1005"));
    roster().setListIndex(-1);
    f.LittleArrows1.Down();
    EXPECT_EQ(selectedRows(), QList<int>({5}));
    f.ToFind.setText(QStringLiteral("   "));
    f.LittleArrows1.Down();
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_EQ(dialogs().beeps, beeps + missed);

    // Its close box hides it, as the data windows' do.
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.visible());
}

TEST_F(FindTest, FindAStudentScrollsTheHitToTheTop)
{
    for (int i = 0; i < 120; ++i)
        roster().addRow({QString::number(2000 + i), QStringLiteral("Al"), QStringLiteral("Filler")});
    roster().addRow({QStringLiteral("3000"), QStringLiteral("Al"), QStringLiteral("Zeta")});
    roster().addRow({QStringLiteral("3001"), QStringLiteral("Al"), QStringLiteral("Filler")});
    for (int i = 0; i < 60; ++i) roster().addRow({QString::number(4000 + i), QStringLiteral("Al"), QStringLiteral("Filler")});
    App().dispatchCommand(QStringLiteral("EditFindStudent"));
    Pump();
    FindAStudent().ToFind.setText(QStringLiteral("Zeta"));
    FindAStudent().LittleArrows1.Down();
    Pump();
    EXPECT_EQ(roster().listIndex(), 126);
    EXPECT_EQ(roster().scrollPosition(), 126);
}

TEST_F(FindTest, FindAStudentNeedsTwoRows)
{
    roster().deleteAllRows();
    roster().addRow({QStringLiteral("1001"), QStringLiteral("Al"), QStringLiteral("Smith")});
    roster().setListIndex(0);
    App().dispatchCommand(QStringLiteral("EditFindStudent"));
    FindAStudent().ToFind.setText(QStringLiteral("Zed"));
    const int beeps = dialogs().beeps;
    FindAStudent().LittleArrows1.Down();
    FindAStudent().LittleArrows1.Up();
    EXPECT_EQ(roster().listIndex(), 0);
    EXPECT_EQ(dialogs().beeps, beeps);
}

} // namespace
