// Pictures of the store's windows as the organiser meets them: the Judged list, Statistics and
// the Adjust Score dialog.

#include "StationFixture.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/core/Text.h"
#include "scoring/AdjustScoreWindow.h"
#include "scoring/StatisticsWindow.h"
#include "setup/SetupWindow.h"
#include "support/Screens.h"

namespace {

// Fills a small judged event and saves pictures of three windows in turn, failing when SaveScreen
// returns an empty result. SetUp adds the cards with matching results rows and hides the open
// windows, so that the test starts with none on show. The test then opens a window, takes its
// picture and hides it before the next.
class ScreensTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        buildEvent(3);
        // A few judged cards of three judges on five lines, with their results.
        for (int i = 0; i < 6; ++i) {
            QStringList raws;
            // Three judges times five lines make fifteen raws, spread over 20 to 49 and the same
            // on each run: i = 1 and k = 2 give 20 + 13 = 33.
            for (int k = 0; k < 15; ++k) raws << QString::number(20 + (i * 7 + k * 3) % 30);
            const QString id = QString::number(1001 + i);
            const QString category = ::Setup().categoryReference(1 + i % 3);
            const QString total = FormatNumber(180 + i * 3.25, QStringLiteral("#.00"));
            Card card{id, category, {"60", "61.5", "58.75"}, total};
            card.raws = raws;
            addCard(card);
            // Totals run from 180.00 to 196.25, so a single 0 in front gives four whole digits, as
            // in 97*0183.25.
            addResult(id, category, total, QStringLiteral("97*0") + total);
        }
        Judge().CountAuditioned(0);
        for (Window* w : Window::openWindows()) w->hide();
    }
    void shoot(const QString& name) { EXPECT_FALSE(SaveScreen(name).isEmpty()) << name.toStdString(); }
};

TEST_F(ScreensTest, JudgedStatisticsAndTheAdjustmentDialog)
{
    App().dispatchCommand(QStringLiteral("JudgedShow"));
    judged().setListIndex(2);
    shoot(QStringLiteral("scoring-judged"));
    Judged().hide();

    App().dispatchCommand(QStringLiteral("Stats"));
    shoot(QStringLiteral("scoring-statistics"));
    Statistics().hide();

    showStudent(QStringLiteral("1001"), ::Setup().categoryReference(1), QStringLiteral("180.00"));
    // The handler must be registered before OkToAdjust opens the dialog.
    dialogs().onModal(QStringLiteral("AdjustScore"), [this](Window& w) {
        auto& d = static_cast<AdjustScoreWindow&>(w);
        d.AdjustmentNumber.setText(QStringLiteral("-10%"));
        d.Comment.setText(QStringLiteral("Late arrival"));
        shoot(QStringLiteral("scoring-adjust-score"));
        d.CloseMe.push();
    });
    AdjustScore().OkToAdjust();
}

} // namespace
