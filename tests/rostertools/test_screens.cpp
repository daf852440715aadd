// Pictures of the four roster tools, each opened with its button as the organiser opens it,
// in front of the window that opened it.

#include "ToolsFixture.h"

#include "app/App.h"
#include "results/ResultsWindow.h"
#include "rostertools/NoShowsWindow.h"
#include "rostertools/RegCountsWindow.h"
#include "rostertools/RemoveDuplicatesWindow.h"
#include "rostertools/RenumberStudentsWindow.h"
#include "support/Screens.h"

namespace {

class ToolScreensTest : public ToolsTest {
protected:
    FullEventSize eventSize() const override
    {
        FullEventSize size = smallSize();
        size.plainStudents = 24;
        size.linkGroups = 3;
        size.directors = 6;
        return size;
    }
    void SetUp() override
    {
        ToolsTest::SetUp();
        for (Window* w : Window::openWindows()) w->hide();
    }
    void shoot(const QString& name) { EXPECT_FALSE(SaveScreen(name).isEmpty()) << name.toStdString(); }
};

TEST_F(ToolScreensTest, TheFourTools)
{
    App().dispatchCommand(QStringLiteral("ShowStudents"));
    dialogs().onModal(QStringLiteral("RemoveDuplicates"), [this](Window& w) {
        auto& d = static_cast<RemoveDuplicatesWindow&>(w);
        shoot(QStringLiteral("tools-remove-duplicates"));
        d.Yes.push();
        shoot(QStringLiteral("tools-remove-duplicates-done"));
        d.Close.push();
    });
    S().RemoveDups.push();

    S().RenumberIDs.push();
    shoot(QStringLiteral("tools-renumber"));
    RenumberStudents().Close3.push();
    Students().hide();

    App().dispatchCommand(QStringLiteral("DirectorData"));
    Director().RegCount.push();
    shoot(QStringLiteral("tools-registration-counts"));
    RegCounts().close();
    Director().hide();

    // Half the students judged, so that the list has students of several categories.
    scoreResult(roster().cell(0, StudentCol::ID));
    App().dispatchCommand(QStringLiteral("ViewResults"));
    Results().NoShows2.push();
    NoShows().CatList.setListIndex(0);
    shoot(QStringLiteral("tools-no-shows"));
    NoShows().close();
}

} // namespace
