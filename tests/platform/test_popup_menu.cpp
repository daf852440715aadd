// The drop-down control: every way the organiser picks an item reports one pick (Chosen), also a
// pick of the item already shown, which changes nothing; opening the list, or a key that is no
// pick, reports none. Return on the closed control is a pick only where the window asks for picks.

#include "platform/Controls.h"
#include "support/headless/EventWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The window the drop-down stands in; it notes the keys that come on to it from the control.
class Holder : public QWidget {
public:
    Holder()
    {
        resize(300, 120);
        show();
        QApplication::setActiveWindow(this);
    }
    QList<int> keysReached;

protected:
    void keyPressEvent(QKeyEvent* e) override { keysReached << e->key(); }
};

class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* item : {"ttyS0", "ttyS1", "reader"}) menu.addRow(QString::fromLatin1(item));
        menu.Change = [this] { ++changes; };
        menu.Chosen = [this] {
            ++picks;
            pickedText = menu.text();
            // Reported with the list closed and the pick shown.
            listOpenAtPick = menu.view()->isVisible();
        };
    }
    void TearDown() override
    {
        if (menu.view()->isVisible()) menu.hidePopup();
    }
    bool listOpen() const { return menu.view()->isVisible(); }
    void open()
    {
        menu.setFocus();
        menu.showPopup();
        ASSERT_TRUE(WaitUntil([&] { return listOpen(); }, 60000));
    }
    QPoint line(int row) const { return menu.view()->visualRect(menu.model()->index(row, 0)).center(); }

    Holder holder;
    PopupMenu menu{&holder, QStringLiteral("Ports"), 10, 10, 200, 26};
    int changes = 0;
    int picks = 0;
    QString pickedText;
    bool listOpenAtPick = false;
};

TEST_F(PopupMenuTest, EveryWayOfPickingReportsOnePick)
{
    struct Way {
        const char* way;
        int shownBefore;
        std::function<void()> pick;
        QString picked;  // empty: no pick
        int changes;
    };
    const Way ways[] = {
        {"a click on the item shown, in the open list", 1,
         [&] {
             open();
             QTest::mouseClick(menu.view()->viewport(), Qt::LeftButton, {}, line(1));
         },
         "ttyS1", 0},
        {"a click on another item, in the open list", 0,
         [&] {
             open();
             QTest::mouseClick(menu.view()->viewport(), Qt::LeftButton, {}, line(2));
         },
         "reader", 1},
        {"a double click on an item of the open list", 0,
         [&] {
             open();
             QTest::mouseDClick(menu.view()->viewport(), Qt::LeftButton, {}, line(1));
         },
         "ttyS1", 1},
        {"Return in the open list, on the item shown", 2,
         [&] {
             open();
             QTest::keyClick(menu.view(), Qt::Key_Return);
         },
         "reader", 0},
        {"Return on the closed control", 1, [&] { QTest::keyClick(&menu, Qt::Key_Return); }, "ttyS1", 0},
        {"Enter on the closed control", 0, [&] { QTest::keyClick(&menu, Qt::Key_Enter, Qt::KeypadModifier); },
         "ttyS0", 0},
        {"Down on the closed control", 0, [&] { QTest::keyClick(&menu, Qt::Key_Down); }, "ttyS1", 1},
        {"Down on the last item, which moves nowhere", 2, [&] { QTest::keyClick(&menu, Qt::Key_Down); }, "reader", 0},
        {"Up on the first item, which moves nowhere", 0, [&] { QTest::keyClick(&menu, Qt::Key_Up); }, "ttyS0", 0},
        {"End on the closed control", 0, [&] { QTest::keyClick(&menu, Qt::Key_End); }, "reader", 1},
        {"a letter an item begins with", 0, [&] { QTest::keyClick(&menu, Qt::Key_R, {}); }, "reader", 1},
        {"Alt+Down, which opens the list", 0, [&] { QTest::keyClick(&menu, Qt::Key_Down, Qt::AltModifier); }, {}, 0},
        {"Space, which opens the list", 0, [&] { QTest::keyClick(&menu, Qt::Key_Space); }, {}, 0},
        {"Ctrl with a letter", 0, [&] { QTest::keyClick(&menu, Qt::Key_R, Qt::ControlModifier); }, {}, 0},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.way);
        menu.setListIndex(w.shownBefore);
        menu.setFocus();
        changes = picks = 0;
        pickedText.clear();
        listOpenAtPick = false;
        w.pick();
        if (w.picked.isEmpty()) {
            EXPECT_EQ(picks, 0);
        } else {
            EXPECT_TRUE(WaitUntil([&] { return picks > 0 && !listOpen(); }, 60000)) << "no pick, or the list stayed open";
            EXPECT_EQ(picks, 1);
            EXPECT_EQ(pickedText, w.picked);
            EXPECT_FALSE(listOpenAtPick);
        }
        EXPECT_EQ(changes, w.changes);
        if (listOpen()) menu.hidePopup();
        ASSERT_TRUE(WaitUntil([&] { return !listOpen(); }, 60000));
    }
}

// Return on the closed control goes on to the window (its default button) unless the window asks
// for picks; then it is the pick, and the window's button is not pushed by it too.
TEST_F(PopupMenuTest, ReturnOnTheClosedControlIsAPickOnlyWhereTheWindowAsksForPicks)
{
    menu.setFocus();
    QTest::keyClick(&menu, Qt::Key_Return);
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(holder.keysReached.isEmpty());
    menu.Chosen = nullptr;
    QTest::keyClick(&menu, Qt::Key_Return);
    EXPECT_EQ(holder.keysReached, QList<int>({Qt::Key_Return}));
}

} // namespace
