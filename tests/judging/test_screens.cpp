// Pictures of the judging station as the organiser meets it: the Judge window in keyboard mode
// with a scored student, in card mode, each correction dialog over it, a primary's combined
// totals, and the port window. Saved in build/tests/screens/ for a look.

#include "StationFixture.h"

#include "app/App.h"
#include "platform/Menu.h"
#include "support/Screens.h"

#include <QFileInfo>

namespace {

class JudgeScreensTest : public StationTest {
protected:
    void shoot(const QString& name) { EXPECT_TRUE(QFileInfo::exists(SaveScreen(name))) << name.toStdString(); }
};

TEST_F(JudgeScreensTest, TheStationInBothModesAndItsDialogs)
{
    Judge().hide();
    App().menuBar().choose(*App().menuBar().find(QStringLiteral("ViewJudge")));
    ASSERT_TRUE(J().visible());

    // Keyboard mode: a student typed in, accepted, with two judges dropped.
    score(plainId(1), {{"45", "38", "41"}, {"50", "47", "49"}, {"30", "28", "35"}});
    shoot(QStringLiteral("judging-01-keyboard"));

    // The keyboard check's dialog over the grid, its cell in red.
    go(plainId(2));
    setRaws({{"45", "", "41"}, {"50", "47", "49"}, {"30", "28", "35"}});
    dialogs().onModal(QStringLiteral("KeyboardError"), [this](Window& w) {
        auto& d = static_cast<KeyboardErrorWindow&>(w);
        d.CorrectData.setText(QStringLiteral("62"));
        shoot(QStringLiteral("judging-02-keyboard-error"));
        d.CorrectData.setText(QStringLiteral("42"));
        d.Done.push();
    });
    J().AcceptScores.push();

    // A primary record: its combined totals in place of the grid.
    const QString primary = primaryId();
    for (const QString& s : secondaryIdsOf(primary)) score(s, {{"40", "40", "40"}, {"35", "35", "35"}, {"30", "30", "30"}});
    go(primary);
    shoot(QStringLiteral("judging-03-primary"));

    // Card mode, a card read, then one whose line C is not marked.
    go(plainId(3));
    J().AbortScoring.push();
    chooseModel(SimModel::Acp200);
    feed(card(2, plainId(3), {44, 39, 47}));
    shoot(QStringLiteral("judging-04-card-mode"));
    dialogs().onModal(QStringLiteral("CardMarkingError"), [this](Window& w) {
        auto& d = static_cast<CardMarkingErrorWindow&>(w);
        shoot(QStringLiteral("judging-05-card-marking-error"));
        d.CorrectData.setText(QStringLiteral("33"));
        d.Done.push();
    });
    feed(card(1, plainId(3), {40, 41}));
    EXPECT_EQ(J().FormCount, 2);

    // The port window, from the Tools menu.
    App().menuBar().choose(*App().menuBar().find(QStringLiteral("ToolsSetChatsworthPort")));
    shoot(QStringLiteral("judging-06-port-window"));
}

} // namespace
