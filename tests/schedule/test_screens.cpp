// Pictures of the schedule tools' dialogs and of the roster with a kind of linked record hidden,
// each opened as the organiser opens it.

#include "ScheduleFixture.h"

#include "app/App.h"
#include "schedule/MyTimeScheduleWindow.h"
#include "schedule/TimeBySequenceWindow.h"
#include "setup/CompanionFileWindow.h"
#include "support/Screens.h"

namespace {

class ScheduleScreens : public ScheduleTest {
protected:
    void shoot(const QString& name) { EXPECT_FALSE(SaveScreen(name).isEmpty()) << name.toStdString(); }
};

TEST_F(ScheduleScreens, ToolsAsTheOrganiserMeetsThem)
{
    CompanionFileWindow& c = CompanionFile();
    c.StudentInput.addRow({QStringLiteral("1"), QStringLiteral("My Slot")});
    c.AddColumns();
    for (Window* w : Window::openWindows()) w->hide();

    App().dispatchCommand(QStringLiteral("ShowStudents"));
    S().Secondaries.push();
    shoot(QStringLiteral("schedule-roster-secondaries-hidden"));
    S().Secondaries.push();

    S().TimeBySeq.push();
    shoot(QStringLiteral("schedule-time-by-sequence"));
    TimeBySequence().CloseIt.push();

    dialogs().onModal(QStringLiteral("MyTimeSchedule"), [this](Window& w) {
        auto& d = static_cast<MyTimeScheduleWindow&>(w);
        d.Heads.setListIndex(0);
        shoot(QStringLiteral("schedule-my-time-schedule"));
        d.Abort.push();
    });
    S().UseMyTimes.push();
}

} // namespace
