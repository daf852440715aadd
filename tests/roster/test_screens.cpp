// Pictures of the roster's windows and dialogs, each opened as the organiser opens it.

#include "support/RosterFixture.h"

#include "app/App.h"
#include "roster/DirectorAddRecordWindow.h"
#include "roster/FindAStudentWindow.h"
#include "roster/SecondarySortWindow.h"
#include "support/Screens.h"

namespace {

// Opens the roster's windows and dialogs in turn over a small built event and checks that a
// picture of each was saved. A single test drives them through menu commands and button presses,
// so a step can depend on what the step before left selected or open. Forms with changes are
// closed with an answer queued beforehand, and modal dialogs are pictured and dismissed by a
// handler set before the press that opens them.
class ScreensTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        FullEventSize size = smallSize();
        size.plainStudents = 14;
        size.linkGroups = 2;
        size.directors = 6;
        buildEvent(size);
        // Whatever building the event left open is hidden, so the pictures start with no window on
        // screen.
        for (Window* w : Window::openWindows()) w->hide();
    }
    void shoot(const QString& name) { EXPECT_FALSE(SaveScreen(name).isEmpty()) << name.toStdString(); }
};

TEST_F(ScreensTest, RosterWindowsAndDialogs)
{
    App().dispatchCommand(QStringLiteral("ShowStudents"));
    roster().setListIndex(4);
    shoot(QStringLiteral("roster-students"));

    S().Add.push();
    AddRecord().Input.setCell(0, InputCol::Value, QStringLiteral("Ann"));
    shoot(QStringLiteral("roster-add-student"));
    // The typed name makes the form ask before it closes, so the answer must be waiting before
    // Close2 is pressed.
    dialogs().answer(QStringLiteral("Throw away what you have typed in this form?"), QStringLiteral("Yes"));
    AddRecord().Close2.push();

    roster().setListIndex(4);
    S().ChangeStudent.push();
    // This change to the form is what brings up the question answered below.
    AddRecord().Early.setValue(true);
    shoot(QStringLiteral("roster-edit-student"));
    dialogs().answer(QStringLiteral("Throw away what you have typed in this form?"), QStringLiteral("Yes"));
    AddRecord().Close2.push();

    // The handler runs while the heading press is still held up by the modal dialog; set after the
    // press, it would come too late.
    dialogs().onModal(QStringLiteral("SecondarySort"), [this](Window& w) {
        shoot(QStringLiteral("roster-secondary-sort"));
        static_cast<SecondarySortWindow&>(w).Cancel.push();
    });
    roster().pressHeader(StudentCol::Jdg);

    App().dispatchCommand(QStringLiteral("EditFindStudent"));
    FindAStudent().ToFind.setText(QStringLiteral("Smi"));
    shoot(QStringLiteral("roster-find-a-student"));
    FindAStudent().hide();

    App().dispatchCommand(QStringLiteral("ViewStudentLinks"));
    shoot(QStringLiteral("roster-links"));
    Links().hide();

    App().dispatchCommand(QStringLiteral("DirectorData"));
    Director().DirectorList.setListIndex(1);
    shoot(QStringLiteral("roster-directors"));
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [this](Window& w) {
        shoot(QStringLiteral("roster-add-director"));
        static_cast<DirectorAddRecordWindow&>(w).Close2.push();
    });
    Director().Add.push();
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [this](Window& w) {
        shoot(QStringLiteral("roster-edit-director"));
        static_cast<DirectorAddRecordWindow&>(w).Close2.push();
    });
    Director().ChangeDirector.push();
}

} // namespace
