// One coding of keys: every control and window hands its key handlers the same codes, so a
// key filter works wherever it is installed.

#include "platform/Controls.h"
#include "platform/Keys.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

TEST(Keys, KeyCodes)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        int expected;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Tab, {}, "\t", Key::Tab},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", Key::Tab},
        {Qt::Key_Return, {}, "\r", Key::Return},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", Key::Enter},
        {Qt::Key_Backspace, {}, "\b", Key::Backspace},
        {Qt::Key_Escape, {}, "\x1b", Key::Escape},
        {Qt::Key_Left, {}, "", Key::Left},
        {Qt::Key_Right, {}, "", Key::Right},
        {Qt::Key_Up, {}, "", Key::Up},
        {Qt::Key_Down, {}, "", Key::Down},
        {Qt::Key_Delete, {}, "", Key::Delete},
        {Qt::Key_Home, {}, "", Key::Home},
        {Qt::Key_PageDown, {}, "", Key::PageDown},
        {Qt::Key_Space, {}, " ", Key::Space},
        {Qt::Key_A, {}, "a", 'a'},
        {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},
        {Qt::Key_Colon, Qt::ShiftModifier, ":", ':'},
        {Qt::Key_5, Qt::KeypadModifier, "5", '5'},
        {Qt::Key_Eacute, {}, QString(QChar(0xe9)), 0xe9},
        {Qt::Key_Shift, Qt::ShiftModifier, "", 0},
        {Qt::Key_C, Qt::ControlModifier, "\x03", int(Qt::Key_C) | int(Qt::ControlModifier)},
        {Qt::Key_F2, {}, "", Qt::Key_F2},
    };
    for (const Case& k : cases) {
        QKeyEvent e(QEvent::KeyPress, k.key, k.mods, k.text);
        EXPECT_EQ(KeyCode(e), k.expected) << "key " << k.key;
    }
}

// A window whose KeyDown event runs the filter under test.
class FilterWindow : public Window {
public:
    FilterWindow()
        : Window(QStringLiteral("FilterWindow"), QStringLiteral("Filter"), 400, 300, Kind::Dialog),
          Field(this, QStringLiteral("Field"), 10, 10, 200, 22, QStringLiteral("abc")),
          Button(this, QStringLiteral("Button"), 10, 40, 80, 22, QStringLiteral("OK")),
          List(this, QStringLiteral("List"))
    {
        List.setBounds(10, 80, 300, 150);
        List.setColumnType(0, ColumnType::Editable);
        List.addRow({QStringLiteral("abc")});
    }
    bool Event_KeyDown(int key) override { return filter && filter(key); }
    // A place a key is pressed in: where the focus is put, and the text the key would change.
    struct Target {
        const char* name;
        std::function<QWidget*()> focus;
        std::function<QString()> text;
    };
    // The edit field and the list cell, each ready with the cursor at the end of "abc".
    std::vector<Target> typingTargets()
    {
        return {{"edit field",
                 [this]() -> QWidget* {
                     Field.setFocus();
                     Field.end(false);
                     return &Field;
                 },
                 [this] { return Field.text(); }},
                {"list cell",
                 [this]() -> QWidget* {
                     List.editCell(0, 0);
                     auto* editor = ListViewForTests(List)->findChild<QLineEdit*>();
                     if (editor) editor->end(false);
                     return editor;
                 },
                 [this] { return List.cell(0, 0); }}};
    }
    std::function<bool(int)> filter;
    EditField Field;
    PushButton Button;
    ListBox List;
};

TEST(Keys, ABackspaceFilterWorksOnAnEditFieldAListCellAndAWindow)
{
    FilterWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);

    // The filter of the kind a handler writes: Backspace is refused, every other key passes.
    std::vector<int> seen;
    auto refuseBackspace = [&seen](int key) {
        seen.push_back(key);
        return key == Key::Backspace;
    };
    w.filter = refuseBackspace;
    w.Field.KeyDown = [&](int key, const QString&) { return refuseBackspace(key); };
    w.List.CellKeyDown = [&](int, int, int key) { return refuseBackspace(key); };

    std::vector<FilterWindow::Target> targets = w.typingTargets();
    // A button leaves Backspace alone: the key goes on to its window.
    targets.push_back({"window",
                       [&]() -> QWidget* {
                           w.Button.setFocus();
                           return &w.Button;
                       },
                       [] { return QStringLiteral("abc"); }});
    for (const FilterWindow::Target& t : targets) {
        seen.clear();
        QWidget* at = t.focus();
        ASSERT_NE(at, nullptr) << t.name;
        QTest::keyClick(at, Qt::Key_Backspace);
        EXPECT_EQ(seen, std::vector<int>({Key::Backspace})) << t.name;
        EXPECT_EQ(t.text(), QStringLiteral("abc")) << t.name;
    }

    // Keys the filter lets pass still type.
    w.Field.setFocus();
    QTest::keyClick(&w.Field, Qt::Key_D);
    EXPECT_EQ(w.Field.text(), QStringLiteral("abcd"));
    w.close();
}

// A letter typed with Alt reaches a field only when it opened nothing: no field types it, and
// Ctrl's and the plain keys' typing are left as they were.
TEST(Keys, ALetterWithAltTypesNothingInAnyField)
{
    FilterWindow w;
    TextArea area(&w, QStringLiteral("Area"), 10, 240, 300, 40, QStringLiteral("abc"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    std::vector<FilterWindow::Target> targets = w.typingTargets();
    targets.push_back({"text area",
                       [&]() -> QWidget* {
                           area.setFocus();
                           area.moveCursor(QTextCursor::End);
                           return &area;
                       },
                       [&] { return area.toPlainText(); }});
    for (const FilterWindow::Target& t : targets) {
        QWidget* at = t.focus();
        ASSERT_NE(at, nullptr) << t.name;
        QTest::keyClick(at, Qt::Key_F, Qt::AltModifier);
        QTest::keyClick(at, Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(t.text(), QStringLiteral("abc")) << t.name;
        QTest::keyClick(at, Qt::Key_D);
        EXPECT_EQ(t.text(), QStringLiteral("abcd")) << t.name;
        // Ctrl+A still selects all, so the next key replaces it.
        QTest::keyClick(at, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(at, Qt::Key_X);
        EXPECT_EQ(t.text(), QStringLiteral("x")) << t.name;
    }
    w.close();
}

}  // namespace
