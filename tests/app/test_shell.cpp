// The shell as the organiser meets it: start-up, the data windows, the welcome and About
// windows, clearing the event and quitting.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/WelcomeWindow.h"
#include "datafile/FileDtsWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "judging/ChatsworthPortWindow.h"
#include "judging/JudgeWindow.h"
#include "mail/SendMailWindowClass.h"
#include "platform/ListBox.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "setup/CompanionFileWindow.h"
#include "setup/SetupWindow.h"
#include "platform/Frame.h"
#include "support/AppFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Drives the application through its global window accessors and menu actions, and checks which
// windows exist, which are visible and what they still hold. A test puts recognisable values into
// windows, performs a close, clear, quit or open, then compares instances and contents. An
// accessor makes a new window once the old one is closed, so checks on an instance keep a QPointer
// or search the list of open windows. Message boxes are scripted: the expected text, which may be
// only part of the message, and its answer are queued through dialogs() before the action that
// raises the box.
class ShellTest : public AppTest {};

// Pairs of class name and title. The first finds the window; the second is its title while the
// event has no name, so it is compared at start-up only. Windows that may be visible after a
// clear, such as the recent files, must stay out, because the clearing test expects each row to be
// hidden.
const char* kDataWindows[][2] = {
    {"Setup", "Setup"}, {"Director", "Directors"}, {"Students", "Students"}, {"Judge", "Judge"},
    {"Judged", "Judged"}, {"Results", "Results"}, {"PrintResults", "Print Results"},
    {"ChatsworthPort", "Chatsworth Port"}, {"Statistics", "Statistics"},
    {"CompanionFile", "Create Companion File (Categories.txt) for Remote Registration"},
    {"Links", "Links"}, {"RenumberStudents", "Renumber Students"},
    {"RankTieBreakers", "Rank (Standardized) Tiebreakers"}, {"EmailResults", "Email"},
    {"SendMailWindow", "SMTP Settings"}};

// Searches the windows that already exist instead of calling an accessor, which could create the
// missing window and so hide its absence. Returns nullptr when no class name matches.
Window* openWindow(const QString& className)
{
    for (Window* w : Window::openWindows())
        if (w->className() == className) return w;
    return nullptr;
}

TEST_F(ShellTest, StartUpHoldsTheDataWindowsHiddenAndShowsTheWelcome)
{
    for (auto& row : kDataWindows) {
        Window* w = openWindow(QString::fromLatin1(row[0]));
        // Fatal on purpose: the lines below dereference w.
        ASSERT_NE(w, nullptr) << row[0];
        EXPECT_EQ(w->title(), QString::fromLatin1(row[1])) << row[0];
        EXPECT_FALSE(w->visible()) << row[0];
    }
    EXPECT_TRUE(Welcome().visible());
    EXPECT_EQ(Welcome().title(), QStringLiteral("Welcome!"));
    EXPECT_EQ(ChatsworthPort().CurrentPort.text(), QStringLiteral("None"));
    EXPECT_EQ(RecentFiles().Recent.rowCount(), 0);
    EXPECT_TRUE(App().eventName().isEmpty());
    EXPECT_EQ(App().menuBar().qmenuBar(), App().frame()->menuBar());
    EXPECT_TRUE(App().frame()->isVisible());
    // A picture of the frame as the organiser first sees it, beside the build for a look.
    Pump(20);
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    // Saving an image does not create directories, so the path is made first; mkpath also succeeds
    // when it is already there.
    QDir().mkpath(dir);
    EXPECT_TRUE(App().frame()->grab().save(dir + QStringLiteral("/frame-welcome.png")));
}

TEST_F(ShellTest, AccessorReturnsOneInstanceUntilItIsClosed)
{
    StudentsWindow* first = &Students();
    EXPECT_EQ(&Students(), first);
    // The close box hides a data window and keeps its data.
    Students().StudentList.addRow({QStringLiteral("1001")});
    // The tag marks this row, so finding it again after the close shows that the data stayed, not
    // merely that a window of the same class came back.
    Students().StudentList.setCellTag(0, 0, QStringLiteral("Primary"));
    Students().show();
    // A false result means that the window refused to close; it is hidden instead, as the next
    // check shows.
    EXPECT_FALSE(Students().close());
    EXPECT_FALSE(Students().visible());
    App()._ShowStudents_Action();
    EXPECT_EQ(&Students(), first);
    EXPECT_EQ(Students().StudentList.cellTag(0, 0).toString(), QStringLiteral("Primary"));

    // While clearing, the same request closes it; the next access makes a new one.
    QPointer<StudentsWindow> old = first;
    // The flag turns the refusal of close() into a real close. It is reset before the next access,
    // so that the new window is made under normal conditions.
    App().ClearAllVariables = true;
    EXPECT_TRUE(Students().close());
    App().ClearAllVariables = false;
    // Holds whether the old window is already deleted, when the QPointer is null, or still awaits
    // deletion at its old address. The empty list below shows that the data is new as well.
    EXPECT_NE(&Students(), old.data());
    EXPECT_EQ(Students().StudentList.rowCount(), 0);
}

TEST_F(ShellTest, SettingsWindowsHideOnCloseWhileAnEventIsOpen)
{
    // These hold settings of the event: a click on their close box must not lose them.
    for (Window* w : std::initializer_list<Window*>{&SendMailWindow(), &CompanionFile()}) {
        QPointer<Window> p = w;
        w->show();
        EXPECT_FALSE(w->close());
        // The pointer is tested first, since isClosed() must not be called on a window that has
        // been deleted.
        EXPECT_TRUE(p && !p->isClosed());
    }
}

TEST_F(ShellTest, TitlesCarryTheEventNameOnActivation)
{
    Students().show();
    EXPECT_EQ(Students().title(), QStringLiteral("Students"));
    ::Setup().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Region 5 Honor Band"));
    // Setting the name does not itself have to change the title of a window already shown; hiding
    // and showing activates it again, which is when the title is renewed.
    Students().hide();
    Students().show();
    EXPECT_EQ(Students().title(), QStringLiteral("Students - Region 5 Honor Band"));
    ChatsworthPort().show();
    // This window was shown after the event was named, and still its title stays bare.
    EXPECT_EQ(ChatsworthPort().title(), QStringLiteral("Chatsworth Port"));
}

TEST_F(ShellTest, ClearingRecreatesTheDataWindowsAndKeepsTheThreeSurvivors)
{
    ::Setup().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring"));
    Students().StudentList.addRow({QStringLiteral("1001")});
    Director().DirectorList.addRow({QStringLiteral("Pat")});
    ::Setup().ExitSetupButton.setValue(true);
    // Ticked here so that the check after the clear can tell a recreated Results window from one
    // that was kept.
    Results().IncludeDirectorsTextOut.setValue(true);
    ChatsworthPort().CurrentPort.setText(QStringLiteral("/dev/ttyS0"));
    RecentFiles().show();
    FileDts().show();
    ChatsworthPort().show();
    App().AboutTessivar();
    // QPointers are taken before the clear: they turn null when a window is destroyed, while
    // asking an accessor afterwards would only yield the replacement.
    QPointer<Window> port = &ChatsworthPort(), recent = &RecentFiles(), dates = &FileDts();
    QPointer<Window> students = &Students(), about = &AboutWindow();
    App().WorkingFile = QStringLiteral("x.tvd");
    App().CurrentFile = QStringLiteral("/tmp/x.tvd");

    // The second round clears windows that the first round created, and shows that the three
    // survivors outlast repeated clearing. The students and about pointers are already null by
    // then.
    for (int round = 0; round < 2; ++round) {
        App().CloseOpenAllWindows();
        // The isNull() checks below need the old windows destroyed, not just closed, so events are
        // processed first.
        Pump();
        EXPECT_EQ(Students().StudentList.rowCount(), 0);
        EXPECT_EQ(Director().DirectorList.rowCount(), 0);
        EXPECT_TRUE(App().eventName().isEmpty());
        EXPECT_FALSE(::Setup().ExitSetupButton.value());
        EXPECT_FALSE(Results().IncludeDirectorsTextOut.value());
        EXPECT_TRUE(students.isNull());
        EXPECT_TRUE(about.isNull());
        EXPECT_EQ(&ChatsworthPort(), port.data());
        // Of the three survivors only this one is hidden by the clear; the recent files and file
        // dates windows stay in sight.
        EXPECT_FALSE(ChatsworthPort().visible());
        EXPECT_EQ(ChatsworthPort().CurrentPort.text(), QStringLiteral("/dev/ttyS0"));
        EXPECT_EQ(&RecentFiles(), recent.data());
        EXPECT_TRUE(RecentFiles().visible());
        EXPECT_EQ(&FileDts(), dates.data());
        EXPECT_TRUE(FileDts().visible());
        for (auto& row : kDataWindows) {
            Window* w = openWindow(QString::fromLatin1(row[0]));
            ASSERT_NE(w, nullptr) << row[0];
            EXPECT_FALSE(w->visible()) << row[0];
        }
        EXPECT_FALSE(App().ClearAllVariables);
        EXPECT_TRUE(App().WorkingFile.isEmpty());
        // Clearing empties WorkingFile but leaves the path in CurrentFile alone.
        EXPECT_EQ(App().CurrentFile, QStringLiteral("/tmp/x.tvd"));
    }
}

// Takes the same question through Cancel, Yes with an abandoned save, and No. The single roster
// row serves as the witness: it must last through the first two and be gone after the third.
TEST_F(ShellTest, FileNewAsksAndClearsOnlyAfterNoOrARealSave)
{
    Students().StudentList.addRow({QStringLiteral("1001")});
    dialogs().answer(QStringLiteral("Would you like to save before opening a new event?"), QStringLiteral("Cancel"));
    App()._FileNew_Action();
    EXPECT_EQ(Students().StudentList.rowCount(), 1);

    // Yes, and the save dialog is cancelled: nothing is cleared.
    dialogs()
        .answer(QStringLiteral("Would you like to save before opening a new event?"), QStringLiteral("Yes"))
        .saveAs(QString());
    App()._FileNew_Action();
    EXPECT_EQ(Students().StudentList.rowCount(), 1);
    // An abandoned save must not leave this flag set for a later action.
    EXPECT_FALSE(App().ExitSave);

    dialogs().answer(QStringLiteral("Would you like to save before opening a new event?"), QStringLiteral("No"));
    App()._FileNew_Action();
    EXPECT_EQ(Students().StudentList.rowCount(), 0);
}

TEST_F(ShellTest, QuitAsksToSaveAndObeysTheAnswer)
{
    // Cancel keeps the program running.
    dialogs().answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("Cancel"));
    App()._FileQuit_Action();
    EXPECT_FALSE(App().hasQuit());

    // Yes, and the save dialog is cancelled: the program keeps running with its event.
    Students().StudentList.addRow({QStringLiteral("1001")});
    dialogs()
        .answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("Yes"))
        .saveAs(QString());
    App()._FileQuit_Action();
    EXPECT_FALSE(App().hasQuit());
    EXPECT_EQ(Students().StudentList.rowCount(), 1);

    // A save refused because a backup is being saved keeps it running too.
    App().BlockFromMultipleSaves = true;
    // Both flags together set up the refusal, which is why a second answer is queued for the
    // message that follows Yes.
    App().AutoSaving = true;
    dialogs()
        .answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("An Auto-Save is in progress. Please wait a second or two and try to save again."));
    App()._FileQuit_Action();
    EXPECT_FALSE(App().hasQuit());
    // Both flags are put back before the last case, which must meet nothing but the save question.
    App().BlockFromMultipleSaves = false;
    App().AutoSaving = false;

    // No quits without saving and closes every window.
    QPointer<Window> setup = &::Setup();
    dialogs().answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("No"));
    App()._FileQuit_Action();
    EXPECT_TRUE(App().hasQuit());
    Pump();
    // Checked through the QPointer, because calling the Setup accessor here could make a new
    // window and spoil the empty list expected next.
    EXPECT_TRUE(setup.isNull());
    EXPECT_TRUE(Window::openWindows().empty());
}

TEST_F(ShellTest, QuitIsRefusedWhileTheFilterIsOpenOrABackupIsWritten)
{
    App().FilterOpen = true;
    dialogs().answer(QStringLiteral("If you wish to exit Tessivar, you must first close the Filter Results window."));
    App().requestQuit();
    EXPECT_FALSE(App().hasQuit());
    App().FilterOpen = false;

    // The fill colour of SaveMonitor is itself the sign that a backup is running: red refuses the
    // quit, green lets it go on to the save question.
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupRed());
    dialogs().answer(QStringLiteral("An Auto-Backup is in progress. Please wait a second or two and try closing again.\n\nOn the Judge screen"));
    App().requestQuit();
    EXPECT_FALSE(App().hasQuit());
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupGreen());

    // The frame's close box is a quit request like File > Quit.
    dialogs().answer(QStringLiteral("Would you like to save before quitting?"), QStringLiteral("Cancel"));
    App().frame()->close();
    EXPECT_FALSE(App().hasQuit());
}

TEST_F(ShellTest, QuitWithoutSavingWaitsForARunningBackup)
{
    // The set-up's Exit: no save prompt, no backup message, but a backup being written is
    // let finish before the windows close.
    ::Setup().ExitSetupButton.setValue(true);
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupRed());
    // The timer can fire only if requestQuit() keeps processing events while it waits; a wait that
    // blocked the event loop would never see the monitor turn green.
    QTimer::singleShot(150, [] { Judge().SaveMonitor.setFillColor(JudgeWindow::backupGreen()); });
    App().requestQuit();
    EXPECT_TRUE(App().hasQuit());
}

TEST_F(ShellTest, DesktopOpenIsRefusedWhileTheFilterIsOpen)
{
    App().FilterOpen = true;
    dialogs().answer(QStringLiteral("you must first close the Filter Results window"));
    // The test never creates this file: both requests are to be turned away before anything is
    // opened.
    App().Event_OpenDocument(home() + QStringLiteral("/x.tvd"));
    App().FilterOpen = false;

    // With a named event, Cancel to the save question opens nothing and keeps the event.
    ::Setup().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring"));
    dialogs().answer(QStringLiteral("Would you like to save before opening a different event?"), QStringLiteral("Cancel"));
    App().Event_OpenDocument(home() + QStringLiteral("/x.tvd"));
    EXPECT_EQ(App().eventName(), QStringLiteral("Spring"));
    // The refused path must not be left behind as a file still to be opened.
    EXPECT_TRUE(App().FileToOpen.isEmpty());
}

TEST_F(ShellTest, WelcomeClosesByItsTimerOrAClickUnlessStayOpen)
{
    EXPECT_EQ(Welcome().Timer1.period(), 10000);
    EXPECT_EQ(Welcome().Timer1.mode(), Timer::Mode::Single);
    EXPECT_EQ(Welcome().StaticText1.text(), App().versionLine());
    EXPECT_EQ(App().versionLine(), QStringLiteral("7.1.0  Build: 1"));
    QPointer<WelcomeWindow> w = &Welcome();
    // Calls the timer's action directly, so the test need not wait out the period.
    Welcome().Timer1.Action();
    // Accepts a window that is already deleted as well as one that is closed but not yet deleted.
    EXPECT_TRUE(!w || w->isClosed());

    // A click outside the controls closes a new one at once.
    w = &Welcome();
    Welcome().show();
    QTest::mouseClick(&Welcome(), Qt::LeftButton, {}, QPoint(640, 5));
    EXPECT_TRUE(!w || w->isClosed());

    // Stay Open switches the timer off, also when unticked again.
    w = &Welcome();
    QTest::mouseClick(&Welcome().Stay, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(Welcome().Stay.value());
    QTest::mouseClick(&Welcome().Stay, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_FALSE(Welcome().Stay.value());
    EXPECT_FALSE(Welcome().Timer1.running());
    // The same instance shows that neither click on the box counted as a click outside the
    // controls, which would have closed the window.
    EXPECT_EQ(&Welcome(), w.data());

    // From the menu: a closed window comes back with Stay Open ticked and no timer.
    Welcome().close();
    App()._ViewWelcome_Action();
    EXPECT_TRUE(Welcome().visible());
    EXPECT_TRUE(Welcome().Stay.value());
    EXPECT_FALSE(Welcome().Timer1.running());
}

TEST_F(ShellTest, AboutShowsTheVersionOnceAndOpensTheWebAndMail)
{
    App()._About_Action();
    AboutWindowClass* about = &AboutWindow();
    App()._About_Action();
    EXPECT_EQ(&AboutWindow(), about);
    EXPECT_EQ(AboutWindow().StaticText1.text(), QStringLiteral("Version 7.1.0  Build: 1"));
    AboutWindow().PushButton1.push();
    AboutWindow().PushButton2.push();
    // Fatal on purpose: the next lines index both entries.
    ASSERT_EQ(dialogs().urls.size(), 2);
    EXPECT_EQ(dialogs().urls[0], QString::fromLatin1(TessivarApp::kWebAddress));
    EXPECT_EQ(dialogs().urls[1], QStringLiteral("mailto:") + QString::fromLatin1(TessivarApp::kMailAddress) +
                                     QStringLiteral("?subject=From the Tessivar Software"));
}

// A computer that opens neither the web site nor a new mail: each refusal is said, with the
// address to use by hand.
TEST_F(ShellTest, AboutSaysWhenTheSystemCannotOpenTheWebSiteOrAMail)
{
    App()._About_Action();
    dialogs().refuseUrls = true;
    const QString web = QString::fromLatin1(TessivarApp::kWebAddress);
    const QString mail = QString::fromLatin1(TessivarApp::kMailAddress);
    // The address is part of the expected text, so a message that left it out would not match.
    dialogs().answer(QStringLiteral("Your computer could not open ") + web);
    AboutWindow().PushButton1.push();
    dialogs().answer(QStringLiteral("Your computer could not open a new e-mail message to ") + mail);
    AboutWindow().PushButton2.push();
    dialogs().refuseUrls = false;
    // Refused addresses are recorded too, so two entries show that each button did try to open its
    // own.
    EXPECT_EQ(dialogs().urls.size(), 2);
}

} // namespace
