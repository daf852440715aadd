// The e-mail window as its openers set it up: mode, title, options, school choice, captions,
// the refusals of Send Now and the colours of the send log.

#include "MailFixture.h"

#include "app/App.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupWindow.h"
#include "support/Screens.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class MailWindowTest : public MailTest {
protected:
    void SetUp() override
    {
        MailTest::SetUp();
        // The openers show the window modally; the test plays the user after they return.
        dialogs().onModal("EmailResults", [](Window&) {});
        ::Setup().Groups.setCell(0, 1, "Spring Auditions");
    }
    EmailResultsWindow& w() { return EmailResults(); }
    static bool shown(const QWidget& control) { return !control.isHidden(); }
    // Waits for the run that Send Now began to end, however long a loaded machine takes.
    bool runEnds() { return PumpUntil([this] { return !w().running(); }); }
};

const QString kDesignInstructions =
    "This module allows you to send an email with the results of this event to a school or everyone in the "
    "Directors window.\n\nThe Email Body Heading will be included at the opening of the body of each email.\n\n"
    "To send emails...\n     1) Modify Email Body Heading if necessary.\n     2) Click the items you'd like "
    "included in the email.\n     3) Specify the return email address.\n     4) Select Send To.\n     5) Click "
    "Send Now.";

} // namespace

TEST_F(MailWindowTest, TheOpenersSetTheModeUp)
{
    addDirector("Zoe", "Z", "zeta High", "z@zeta.example");
    addDirector("Al", "A", "Alpha", "a@alpha.example");
    addDirector("Mo", "M", "Mid", "");

    // An event whose name says "Results" still sends registration from the roster's button.
    ::Setup().Groups.setCell(0, 1, "Results Night");
    Students().EmailRegistration.push();
    EXPECT_EQ(w().title(), "Email Registration Data for Results Night");
    EXPECT_EQ(w().WindowMode, "Registration");
    EXPECT_EQ(w().WhatsItFor, "Student Registration for ");
    EXPECT_TRUE(shown(w().IncludeIDs) && shown(w().IncludeTimes));
    EXPECT_FALSE(shown(w().IncludeScores) || shown(w().IncludeAllScores) || shown(w().IncludeChairs));
    EXPECT_EQ(w().BodyMessage.text(), w().RegHeading.text());
    EXPECT_TRUE(w().Instructions.text().contains("with the registration data of this event"));

    // The directors are sorted by school, and the choice follows them with nothing chosen.
    const ListBox& directors = Director().DirectorList;
    EXPECT_EQ(directors.cell(0, DirectorCol::School), "Alpha");
    EXPECT_EQ(directors.cell(2, DirectorCol::School), "zeta High");
    ASSERT_EQ(w().SchoolsList.listCount(), 4);
    EXPECT_EQ(w().SchoolsList.list(0), "All Schools");
    EXPECT_EQ(w().SchoolsList.list(2), "Mid");
    EXPECT_EQ(w().SchoolsList.itemData(2).toInt(), 1);
    EXPECT_EQ(w().SchoolsList.listIndex(), -1);
    EXPECT_FALSE(w().SendNow.isEnabled());
    EXPECT_FALSE(w().StopSending.isEnabled());
    EXPECT_EQ(w().Stats.title(), "Emails to send:");

    // Results mode: the other options, the results heading, the design instructions again;
    // an edited heading does not survive the opening.
    w().BodyMessage.setText("edited");
    ::Setup().Groups.setCell(0, 1, "Spring Auditions");
    OpenEmailResults();
    EXPECT_EQ(w().title(), "Email Results for Spring Auditions");
    EXPECT_EQ(w().WindowMode, "Results");
    EXPECT_EQ(w().WhatsItFor, "Results for ");
    EXPECT_FALSE(shown(w().IncludeIDs) || shown(w().IncludeTimes));
    EXPECT_TRUE(shown(w().IncludeScores) && shown(w().IncludeAllScores) && shown(w().IncludeChairs));
    EXPECT_EQ(w().BodyMessage.text(), w().ResultsHeading.text());
    EXPECT_EQ(w().Instructions.text(), kDesignInstructions);
}

TEST_F(MailWindowTest, ChoiceCaptionsAndTheTwoRefusals)
{
    addDirector("Al", "A", "Alpha", "a@alpha.example");
    addDirector("Be", "B", "Beta", "b@beta.example");
    OpenEmailResults();

    w().SchoolsList.setListIndex(0);
    EXPECT_EQ(w().Stats.title(), "Emails to send: 2");
    EXPECT_TRUE(w().SendNow.isEnabled());
    w().SchoolsList.setListIndex(2);
    EXPECT_EQ(w().Stats.title(), "Emails to send: 1");

    // No return address: refused before anything else, nothing changes.
    w().ReturnAddress.setText("");
    dialogs().answer("The return email address must be specified.");
    w().SendNow.push();
    EXPECT_EQ(dialogs().messages.value(0), "The return email address must be specified.");
    EXPECT_TRUE(w().SendNow.isEnabled());
    EXPECT_EQ(w().SendStats.rowCount(), 0);

    // An address but no school chosen.
    w().ReturnAddress.setText("chair@example.org");
    w().SchoolsList.setListIndex(-1);
    dialogs().answer("Please select a send to school.");
    w().SendNow.push();
    EXPECT_EQ(dialogs().messages.value(1), "Please select a send to school.");
    EXPECT_EQ(w().Attempts.text(), "0");
    EXPECT_FALSE(w().running());
}

TEST_F(MailWindowTest, EmptyDirectorListAndSchoolsWithoutAddress)
{
    OpenEmailResults();
    w().ReturnAddress.setText("chair@example.org");
    ASSERT_EQ(w().SchoolsList.listCount(), 1);
    w().SchoolsList.setListIndex(0);
    EXPECT_EQ(w().Stats.title(), "Emails to send: 0");
    w().SendNow.push();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(w().Stats.title(), "Done.");
    EXPECT_EQ(w().SendStats.rowCount(), 0);

    // One chosen school without an address: logged, counted as failed, caption unchanged.
    addDirector("No", "Mail", "Quiet School", "");
    addDirector("Al", "A", "Alpha", "");
    OpenEmailResults();
    EXPECT_EQ(w().Stats.title(), "Emails to send:");
    w().SchoolsList.setListIndex(2);
    w().SendNow.push();
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(w().SendStats.rowCount(), 1);
    EXPECT_EQ(w().SendStats.cell(0, SendStatsCol::School), "Quiet School");
    EXPECT_EQ(w().SendStats.cell(0, SendStatsCol::Status), "Error: No email address.");
    EXPECT_EQ(w().Attempts.text(), "1");
    EXPECT_EQ(w().Failed.text(), "1");
    EXPECT_EQ(w().Success.text(), "0");
    EXPECT_EQ(w().Stats.title(), "Emails to send: 1");
    EXPECT_TRUE(w().SendNow.isEnabled());
    EXPECT_FALSE(w().StopSending.isEnabled());

    // All schools, none with an address: each attempted and failed, then "Done.".
    w().SchoolsList.setListIndex(0);
    w().SendNow.push();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(w().SendStats.rowCount(), 3);
    EXPECT_EQ(w().Attempts.text(), "3");
    EXPECT_EQ(w().Failed.text(), "3");
    EXPECT_EQ(w().Stats.title(), "Done.");
}

TEST_F(MailWindowTest, StatusColours)
{
    struct Case {
        const char* status;
        QColor colour;  // invalid: the list's default
    };
    const Case cases[] = {
        {"Error: No email address.", QColor(150, 0, 0)},
        {"Send Successful!", QColor(0, 150, 0)},
        {"Sending...", QColor(0, 0, 150)},
        {"ERROR while sending", QColor(150, 0, 0)},  // error comes first, any case
        {"send successful!", QColor(0, 150, 0)},
        {"Queued", QColor()},
    };
    ListBox& log = w().SendStats;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        log.addRow({"School", c.status});
        const QVariant fg = log.data(log.index(log.lastIndex(), SendStatsCol::Status), Qt::ForegroundRole);
        if (c.colour.isValid()) EXPECT_EQ(fg.value<QColor>(), c.colour);
        else EXPECT_FALSE(fg.isValid());
        // The school column keeps the default colour.
        EXPECT_FALSE(log.data(log.index(log.lastIndex(), SendStatsCol::School), Qt::ForegroundRole).isValid());
    }
}

TEST_F(MailWindowTest, TheServerWindow)
{
    SendMailWindowClass& s = SendMailWindow();
    EXPECT_EQ(s.title(), "SMTP Settings");
    EXPECT_EQ(s.passwordFld.echoMode(), QLineEdit::Password);
    EXPECT_EQ(s.serverFld.text(), "");
    EXPECT_EQ(s.fromAddressFld.text(), "");
    EXPECT_EQ(s.passwordFld.text(), "");
    EXPECT_EQ(s.port, 25);
    EXPECT_TRUE(s.authenticateBox.value());
    EXPECT_TRUE(s.ProgressBar1.isHidden());

    // View > SMTP shows it modally; its Close hides it and keeps what was typed.
    dialogs().onModal("SendMailWindow", [&](Window&) {
        EXPECT_TRUE(s.visible());
        s.serverFld.setText("mail.example.org");
        s.Close.push();
    });
    App()._ViewSMTP_Action();
    EXPECT_FALSE(s.visible());
    dialogs().onModal("SendMailWindow", [&](Window&) {
        EXPECT_EQ(SendMailWindow().serverFld.text(), "mail.example.org");
        s.Close.push();
    });
    App()._ViewSMTP_Action();

    // From the e-mail window, itself modal, View/Change SMTP brings the settings up modally over
    // it: shown plainly they would stand behind it, out of the user's reach.
    bool overTheMailWindow = false;
    dialogs().onModal("SendMailWindow", [&](Window& settings) {
        overTheMailWindow = w().isModalShowing();
        settings.hide();
    });
    dialogs().onModal("EmailResults", [&](Window&) { w().ChangeSMTP.push(); });
    w().showModal();
    EXPECT_TRUE(overTheMailWindow);
    EXPECT_FALSE(s.visible());

    // Files dropped on it: the first one's path is shown.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(home() + "/first.txt"), QUrl::fromLocalFile(home() + "/second.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&s, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&s, &drop);
    EXPECT_EQ(s.fileFld.text(), home() + "/first.txt");
}

TEST(Recipients, SplitOnCommasAndLineEnds)
{
    struct Case {
        QString field;
        QStringList addresses;
    };
    const Case cases[] = {
        {"a@x.org, b@y.org", {"a@x.org", "b@y.org"}},
        {"a@x.org\r\nb@y.org", {"a@x.org", "b@y.org"}},
        {"a@x.org\nb@y.org\rc@z.org", {"a@x.org", "b@y.org", "c@z.org"}},
        {"a@x.org,", {"a@x.org"}},
        {" ,, a@x.org ,\r\n", {"a@x.org"}},
        {"", {}},
        {"not an address", {"not an address"}},  // left to the mail client to refuse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        EXPECT_EQ(SplitRecipients(c.field), c.addresses);
    }
}

TEST_F(MailWindowTest, SettingsTravelWithTheEventFile)
{
    EmailResultsWindow& e = w();
    e.ReturnAddress.setText("chair@example.org");
    e.IncludeIDs.setValue(true);
    e.IncludeTimes.setValue(false);
    e.IncludeScores.setValue(false);
    e.IncludeChairs.setValue(false);
    e.ResultsHeading.setText("Results first line\nsecond line");
    e.RegHeading.setText("Registration\n\nthird line");
    SendMailWindowClass& s = SendMailWindow();
    s.authenticateBox.setValue(false);
    s.serverFld.setText("smtp.example.org");
    s.usernameFld.setText("organiser");
    s.passwordFld.setText("pass word~1");

    const QString file = home() + "/Mail Event.tvd";
    dialogs().saveAs(file);
    ASSERT_EQ(App().SaveAll(), SaveOutcome::Saved);
    App().CloseOpenAllWindows();
    EXPECT_EQ(EmailResults().ReturnAddress.text(), "");
    EXPECT_EQ(SendMailWindow().serverFld.text(), "");

    dialogs().chooseFile(file);
    App()._FileOpen_Action();
    EmailResultsWindow& back = EmailResults();
    EXPECT_EQ(back.ReturnAddress.text(), "chair@example.org");
    EXPECT_TRUE(back.IncludeIDs.value());
    EXPECT_FALSE(back.IncludeTimes.value());
    EXPECT_FALSE(back.IncludeScores.value());
    EXPECT_FALSE(back.IncludeChairs.value());
    EXPECT_EQ(back.ResultsHeading.text(), "Results first line\nsecond line");
    EXPECT_EQ(back.RegHeading.text(), "Registration\n\nthird line");
    SendMailWindowClass& server = SendMailWindow();
    EXPECT_FALSE(server.authenticateBox.value());
    EXPECT_EQ(server.serverFld.text(), "smtp.example.org");
    EXPECT_EQ(server.usernameFld.text(), "organiser");
    EXPECT_EQ(server.passwordFld.text(), "pass word~1");
    // The headings brought back open the next messages.
    OpenEmailRegistration();
    EXPECT_EQ(back.BodyMessage.text(), "Registration\n\nthird line");
}

// Pictures of both windows as the organiser meets them: the e-mail window from the roster's
// button and again after a run over a school without an address, the server window from
// View > SMTP.
TEST_F(MailWindowTest, Pictures)
{
    addDirector("Ann", "Archer", "Alder School", "");
    addDirector("Bo", "Birch", "Birch School", "birch@schools.example");
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "Alder School", "9:00a");
    dialogs().onModal("EmailResults", [](Window&) { EXPECT_FALSE(SaveScreen("mail_registration").isEmpty()); });
    Students().EmailRegistration.push();
    dialogs().onModal("EmailResults", [](Window&) {});
    OpenEmailResults();
    w().ReturnAddress.setText("chair@example.org");
    w().SchoolsList.setListIndex(1);
    w().SendNow.push();
    ASSERT_TRUE(runEnds());
    w().SendStats.addRow({"Birch School", "Sending..."});
    EXPECT_FALSE(SaveScreen("mail_results_log").isEmpty());
    w().Close11.push();
    dialogs().onModal("SendMailWindow", [&](Window& settings) {
        SendMailWindow().serverFld.setText("smtp.example.org");
        SendMailWindow().passwordFld.setText("not shown");
        EXPECT_FALSE(SaveScreen("mail_smtp_settings").isEmpty());
        settings.hide();
    });
    App()._ViewSMTP_Action();
}
