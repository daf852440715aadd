// One day of the organiser's by the keyboard alone, on a desktop: no mouse event at all. The
// event opened with Ctrl+O, the set-up wizard walked, a student added, a student judged with
// the scores typed, an adjustment looked at and closed, the next ID typed; the results, printed
// to a PDF file and e-mailed to a school through a real mail server with its settings typed in; a student found; a
// window minimised and brought back by its shortcut. After every step the keys the organiser
// types next land where that input goes, and every window in sight is whole on the frame.
//
// A step that fails is reported with where the focus (or the window) was, and the test then
// puts the focus where the step should have left it, so that one run names every step that
// fails, not only the first.

#include "DesktopFixture.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "mail/EmailResultsWindow.h"
#include "mail/SendMailWindowClass.h"
#include "platform/Frame.h"
#include "platform/Menu.h"
#include "results/PrintResultsWindow.h"
#include "roster/AddRecordWindow.h"
#include "roster/FindAStudentWindow.h"
#include "roster/InputForm.h"
#include "scoring/AdjustScoreWindow.h"
#include "setup/SetupErrorWindow.h"
#include "support/PdfReadBack.h"
#include "support/Screens.h"
#include "support/headless/EventWait.h"
#include "support/headless/TestMailServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace {

class KeyboardDayTest : public DesktopTest {
protected:
    // The keys go to `where` (a control, or anything inside it); when they do not, the step
    // fails, saying where they go, and the focus is put there for the steps after it.
    static bool keysGoTo(QWidget& where, const char* step)
    {
        const auto there = [&] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == &where || where.isAncestorOf(f)) && QApplication::activeWindow() == where.window();
        };
        if (WaitUntil(there, 3000)) return true;
        ADD_FAILURE() << step << ": the keys go to " << focusName().toStdString() << ", not to "
                      << where.objectName().toStdString() << " in \"" << where.window()->windowTitle().toStdString()
                      << "\"";
        where.window()->activateWindow();
        where.setFocus(Qt::OtherFocusReason);
        WaitUntil(there, 3000);
        return false;
    }

    // Tab, as often as it takes, until the focus is on the control; a control Tab never
    // reaches fails the step, naming the controls Tab went round.
    static bool tabTo(QWidget& control, const char* step)
    {
        QStringList went;
        bool stuck = false;
        for (int i = 0; i < 40; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (at == &control) return true;
            went << focusName();
            press(Qt::Key_Tab);
            // A text box that takes the Tab as a character keeps the focus for ever.
            if (QApplication::focusWidget() == at && (qobject_cast<QPlainTextEdit*>(at) || qobject_cast<QTextEdit*>(at))) {
                ADD_FAILURE() << step << ": Tab stays in " << focusName().toStdString() << " and never reaches "
                              << control.objectName().toStdString();
                stuck = true;
                break;
            }
        }
        if (QApplication::focusWidget() == &control) return true;
        went.removeDuplicates();
        if (!stuck)
            ADD_FAILURE() << step << ": Tab never reaches " << control.objectName().toStdString() << "; it goes round "
                      << went.join(QStringLiteral(", ")).toStdString();
        control.window()->activateWindow();
        control.setFocus(Qt::TabFocusReason);
        return false;
    }

    // A button pushed as a person does without a mouse: Tab to it, Space.
    static void pushByKeys(QAbstractButton& button, const char* step)
    {
        tabTo(button, step);
        press(Qt::Key_Space);
    }

    // A window's shortcut: the window comes up in front, active.
    static void shortcut(Qt::Key key, Window& window, const char* step)
    {
        press(key, Qt::ControlModifier | Qt::AltModifier);
        if (!WaitUntil([&] { return window.isVisible() && Window::frontWindow() == &window; }, 5000))
            ADD_FAILURE() << step << ": the shortcut did not bring " << window.className().toStdString()
                          << " to the front; in front is "
                          << (Window::frontWindow() ? Window::frontWindow()->className().toStdString() : "nothing");
    }

    static QString picture(const char* step) { return QStringLiteral("keyboard-day-") + QString::fromLatin1(step); }
};

TEST_F(KeyboardDayTest, ADayByKeyboardAloneKeepsTheTypingWhereItGoes)
{
    QMdiArea* area = App().frame()->area();
    const QString eventFile = QDir(home()).filePath(QStringLiteral("KeyboardDay.tvd"));
    const QString pdfFolder = QDir(home()).filePath(QStringLiteral("printed"));
    ASSERT_TRUE(QDir().mkpath(pdfFolder));

    // --- The event saved (Ctrl+S) and opened again (Ctrl+O) -------------------------------
    ASSERT_TRUE(App().waitForBackup());
    dialogs().saveAs(eventFile);
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(App().CurrentFile, QFileInfo(eventFile).absoluteFilePath()) << "Ctrl+S did not save";
    ASSERT_TRUE(App().waitForBackup());
    dialogs().answer(QStringLiteral("Would you like to save before opening"), QStringLiteral("No")).chooseFile(eventFile);
    press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs().pending(), 0) << "Ctrl+O did not open the event";
    ASSERT_GT(Students().StudentList.rowCount(), 0);
    everyWindowWhole(picture("opened"));
    EXPECT_TRUE(WaitUntil([] { return QApplication::activeWindow() == App().frame(); }, 5000))
        << "opened: the frame is not active, the shortcuts go nowhere";
    SaveScreen(picture("opened"));

    // --- The set-up wizard, page by page with its Next button --------------------------------
    shortcut(Qt::Key_E, ::Setup(), "setup");
    SetupWindow& setup = ::Setup();
    desk(picture("setup-0"), setup);
    keysGoTo(setup, "setup shown");
    dialogs().onModal(QStringLiteral("SetupError"), [&](Window& w) {
        ADD_FAILURE() << "the set-up is refused: " << static_cast<SetupErrorWindow&>(w).Errors.text().toStdString();
        static_cast<SetupErrorWindow&>(w).CloseIt.push();
    });
    for (int page = 0; page < 5; ++page) {
        const std::string step = "setup page " + std::to_string(page);
        pushByKeys(setup.Next2, step.c_str());
        if (page < 4) {
            ASSERT_EQ(setup.TabPanel1.value(), page + 1) << step << ": Next did not move on";
            desk(picture(("setup-" + std::to_string(page + 1)).c_str()), setup);
            keysGoTo(setup, step.c_str());
        }
    }
    ASSERT_FALSE(setup.isVisible()) << "Done did not finish the wizard";
    EXPECT_TRUE(WaitUntil([] { return QApplication::activeWindow() == App().frame(); }, 5000))
        << "after Done the frame is not active";
    everyWindowWhole(picture("setup-done"));

    // --- A student added --------------------------------------------------------------------
    shortcut(Qt::Key_S, Students(), "students");
    desk(picture("students"), Students());
    keysGoTo(Students(), "students shown");
    const int before = Students().StudentList.rowCount();
    bool addCame = false;
    const auto fillAdd = [&](Window& w) {
        addCame = true;
        auto& add = static_cast<AddRecordWindow&>(w);
        desk(picture("add-student"), w);
        QTableView* form = ListViewForTests(add.Input);
        ASSERT_NE(form, nullptr);
        keysGoTo(*form, "add student: the first field");
        type(QStringLiteral("Kay"));
        press(Qt::Key_Tab);
        type(QStringLiteral("Ames"));
        press(Qt::Key_Tab);
        type(QStringLiteral("9"));
        // The category and the school from their lists, by Tab and the arrow keys.
        tabTo(add.Categories, "add student: the category list");
        press(Qt::Key_Down);
        tabTo(add.Schools, "add student: the school list");
        press(Qt::Key_Down);
        SaveScreen(picture("add-student-filled"));
        pushByKeys(add.AddClose, "add student: Add Record - Close");
        if (w.isVisible()) {
            ADD_FAILURE() << "add student: Add Record - Close left the dialog up";
            add.Close2.push();
        }
    };
    // The dialog may be modal or stand on its own over the roster.
    dialogs().onModal(QStringLiteral("AddRecord"), fillAdd);
    pushByKeys(Students().Add, "students: Add Student");
    if (!addCame)
        for (Window* w : Window::openWindows())
            if (w->className() == QLatin1String("AddRecord") && w->isVisible()) fillAdd(*w);
    ASSERT_TRUE(addCame) << "Add Student did not open the dialog";
    ASSERT_GT(Students().StudentList.rowCount(), before) << "the student typed was not added";
    const int added = Students().StudentList.listIndex();
    ASSERT_GE(added, 0);
    EXPECT_EQ(Students().StudentList.cell(added, StudentCol::FirstName), QStringLiteral("Kay"));
    EXPECT_EQ(Students().StudentList.cell(added, StudentCol::LastName), QStringLiteral("Ames"));
    EXPECT_EQ(Students().StudentList.cell(added, StudentCol::Gd), QStringLiteral("09"));
    desk(picture("student-added"), Students());
    keysGoTo(Students(), "student added");

    // --- A student judged with the scores typed -----------------------------------------------
    shortcut(Qt::Key_J, Judge(), "judge");
    desk(picture("judge"), Judge());
    keysGoTo(Judge().ID, "judge shown");
    const QString first = plainId(1);
    type(first);
    press(Qt::Key_Return);
    ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1) << "the ID and Return did not look the student up";
    QTableView* grid = ListViewForTests(Judge().Scores);
    ASSERT_NE(grid, nullptr);
    keysGoTo(*grid, "student looked up: the first raw score");
    for (const char* raw : {"20", "21", "22", "30", "31", "32", "40", "41", "42"}) {
        type(QString::fromLatin1(raw));
        press(Qt::Key_Tab);
    }
    SaveScreen(picture("scores-typed"));
    press(Qt::Key_Return);
    ASSERT_GE(rowWithId(Judged().JudgedList, JudgedCol::ID, first), 0) << "Return did not accept the typed scores";
    desk(picture("posted"), Judge());
    keysGoTo(Judge().ID, "scores accepted");

    // --- The card brought back and kept; Adjust Score looked at and closed ---------------------
    dialogs().answer(QStringLiteral("Scores have been found for"), QStringLiteral("Keep Scores"));
    type(first);
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs().pending(), 0) << "the ID typed again was not looked up";
    bool adjustCame = false;
    dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
        adjustCame = true;
        auto& adjust = static_cast<AdjustScoreWindow&>(w);
        desk(picture("adjust-score"), w);
        keysGoTo(adjust.AdjustmentNumber, "adjust score shown");
        pushByKeys(adjust.CloseMe, "adjust score: Close");
        if (w.isVisible()) {
            ADD_FAILURE() << "adjust score: Close left the dialog up";
            adjust.CloseMe.push();
        }
    });
    pushByKeys(Judge().AdjustScores, "judge: Adjust Score");
    ASSERT_TRUE(adjustCame) << "Adjust Score did not open";
    desk(picture("adjust-score-closed"), Judge());
    keysGoTo(Judge().ID, "adjust score closed");
    const QString next = plainId(2);
    type(next);
    press(Qt::Key_Return);
    ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1) << "the next ID typed was not looked up";
    EXPECT_EQ(Judge().ScoreStudent.cell(0, 0), next);
    pushByKeys(Judge().AbortScoring, "judge: Abort Scoring");
    EXPECT_EQ(Judge().Scores.rowCount(), 0) << "Abort Scoring did not abandon the student";
    EXPECT_TRUE(Judge().ID.isEnabled());
    desk(picture("aborted"), Judge());
    keysGoTo(Judge().ID, "scoring aborted");

    // --- The results, printed to a PDF file ---------------------------------------------------
    shortcut(Qt::Key_R, Results(), "results");
    desk(picture("results"), Results());
    keysGoTo(Results(), "results shown");
    printers().toPdf(pdfFolder);
    printers().print();
    bool printCame = false;
    dialogs().onModal(QStringLiteral("PrintResults"), [&](Window& w) {
        printCame = true;
        auto& print = static_cast<PrintResultsWindow&>(w);
        desk(picture("print-results"), w);
        keysGoTo(print, "print results shown");
        tabTo(print.CatMenu, "print results: the category list");
        press(Qt::Key_Down);
        if (print.CatMenu.listIndex() < 0) {
            ADD_FAILURE() << "print results: the arrow keys chose no category";
            print.CatMenu.setListIndex(0);
        }
        pushByKeys(print.PrintEm, "print results: Print");
        if (w.isVisible()) {
            ADD_FAILURE() << "print results: Print left the dialog up";
            print.Abort.push();
        }
    });
    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(printCame) << "Ctrl+P did not open Print Results";
    ASSERT_EQ(printers().jobs.size(), 1u) << "nothing was printed";
    EXPECT_GT(PdfPageCount(printers().jobs.back()->pdfPath), 0) << "the PDF file has no page";
    desk(picture("printed"), Results());
    keysGoTo(Results(), "results printed");

    // --- The mail server's settings typed in: View > SMTP by the menu's Alt letter ----------------
    SendMailWindowClass& smtp = SendMailWindow();
    const auto fillSettings = [&](const char* step) {
        keysGoTo(smtp.serverFld, step);
        smtp.serverFld.selectAll();
        type(QStringLiteral("127.0.0.1"));
        press(Qt::Key_Tab);
        keysGoTo(smtp.usernameFld, "smtp settings: Tab from Server");
        type(QStringLiteral("organiser"));
        press(Qt::Key_Tab);
        keysGoTo(smtp.passwordFld, "smtp settings: Tab from the user name");
        type(QStringLiteral("secret"));
        if (tabTo(smtp.authenticateBox, "smtp settings: Authenticate") && !smtp.authenticateBox.value())
            press(Qt::Key_Space);
        SaveScreen(picture("smtp-settings-filled"));
        pushByKeys(smtp.Close, "smtp settings: Close");
    };
    bool smtpModal = false;
    dialogs().onModal(QStringLiteral("SendMailWindow"), [&](Window& w) {
        smtpModal = true;
        desk(picture("smtp-settings"), w);
        fillSettings("smtp settings shown");
    });
    press(Qt::Key_V, Qt::AltModifier);
    QMenu* view = App().menuBar().find(QStringLiteral("ViewMenu"))->menu();
    if (!WaitUntil([&] { return QApplication::activePopupWidget() == view; }, 3000)) {
        ADD_FAILURE() << "Alt+V did not open the View menu; the keys go to " << focusName().toStdString();
        App().menuBar().choose(*App().menuBar().find(QStringLiteral("ViewSMTP")));
    } else {
        SaveScreen(picture("view-menu"));
        const auto onSmtp = [&] {
            return view->activeAction() && QString(view->activeAction()->text()).remove(QLatin1Char('&')) == QLatin1String("SMTP");
        };
        for (int i = 0; i < 20 && !onSmtp(); ++i) press(Qt::Key_Down);
        ASSERT_TRUE(onSmtp()) << "the arrow keys never reach SMTP";
        press(Qt::Key_Return);
    }
    if (!smtpModal) {
        ADD_FAILURE() << "View > SMTP: SMTP Settings is not modal";
        if (smtp.isVisible()) {
            SaveScreen(picture("smtp-settings"));
            fillSettings("smtp settings shown");
        }
    }
    EXPECT_EQ(smtp.serverFld.text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(smtp.usernameFld.text(), QStringLiteral("organiser"));
    EXPECT_EQ(smtp.passwordFld.text(), QStringLiteral("secret"));
    EXPECT_TRUE(smtp.authenticateBox.value());
    EXPECT_FALSE(smtp.isVisible()) << "Close left SMTP Settings up";
    if (smtp.isVisible()) smtp.Close.push();
    desk(picture("smtp-closed"), Results());
    keysGoTo(Results(), "smtp settings closed");

    // --- E-mail Results, the settings looked at again from it -----------------------------------
    // The mail server wants the login typed above. Its port has no place in the window.
    TestMailServer server(TestMailServer::Options{.user = QStringLiteral("organiser"), .password = QStringLiteral("secret")});
    ASSERT_TRUE(server.startError().isEmpty()) << server.startError().toStdString();
    smtp.port = server.port();
    smtp.connectTimeoutMs = 5000;
    smtp.replyTimeoutMs = 5000;
    bool emailCame = false;
    bool smtpAgain = false;
    dialogs().onModal(QStringLiteral("EmailResults"), [&](Window& w) {
        emailCame = true;
        auto& email = static_cast<EmailResultsWindow&>(w);
        desk(picture("email-results"), w);
        // The keys go into a field of its own: the return address or the body heading.
        if (!WaitUntil([&] {
                QWidget* f = QApplication::focusWidget();
                return f == &email.ReturnAddress || f == &email.BodyMessage;
            }, 3000)) {
            ADD_FAILURE() << "email results shown: the keys go to " << focusName().toStdString()
                          << ", not to a field of E-mail Results";
        }
        tabTo(email.ReturnAddress, "email results: Email Return Address");
        email.ReturnAddress.selectAll();
        type(QStringLiteral("chair@example.org"));
        EXPECT_EQ(email.ReturnAddress.text(), QStringLiteral("chair@example.org")) << "the return address typed went elsewhere";
        // Tab goes through the fields; in the body heading it moves on and types nothing.
        const QString heading = email.BodyMessage.toPlainText();
        if (tabTo(email.BodyMessage, "email results: Email Body Heading")) {
            press(Qt::Key_Tab);
            EXPECT_EQ(email.BodyMessage.toPlainText(), heading) << "Tab typed into Email Body Heading";
            EXPECT_NE(QApplication::focusWidget(), &email.BodyMessage) << "Tab stays in Email Body Heading";
        }
        dialogs().onModal(QStringLiteral("SendMailWindow"), [&](Window& settings) {
            smtpAgain = true;
            desk(picture("email-smtp-settings"), settings);
            keysGoTo(smtp.serverFld, "smtp settings from e-mail results shown");
            EXPECT_EQ(smtp.serverFld.text(), QStringLiteral("127.0.0.1"));
            pushByKeys(smtp.Close, "smtp settings from e-mail results: Close");
            if (settings.isVisible()) smtp.Close.push();
        });
        pushByKeys(email.ChangeSMTP, "email results: SMTP Settings");
        EXPECT_TRUE(smtpAgain) << "SMTP Settings did not open over E-mail Results";
        desk(picture("email-results-again"), w);
        keysGoTo(email, "email results after smtp settings");
        // One school's results sent with the settings typed in: the first school of the list.
        tabTo(email.SchoolsList, "email results: Send to");
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        if (email.SchoolsList.listIndex() != 1) {
            ADD_FAILURE() << "email results: the arrow keys chose entry " << email.SchoolsList.listIndex() << " of Send to";
            email.SchoolsList.setListIndex(1);
        }
        pushByKeys(email.SendNow, "email results: Send Now");
        EXPECT_TRUE(WaitUntil([&] { return server.delivered().size() == 1 && !email.running(); }, 20000))
            << "the school's e-mail was not sent: " << email.SendStats.cell(std::max(0, email.SendStats.rowCount() - 1), SendStatsCol::Status).toStdString();
        if (!server.delivered().isEmpty()) EXPECT_EQ(server.delivered().first().login, QStringLiteral("organiser"));
        SaveScreen(picture("email-sent"));
        pushByKeys(email.Close11, "email results: Close");
        if (w.isVisible()) {
            ADD_FAILURE() << "email results: Close left the window up";
            email.Close11.push();
        }
    });
    pushByKeys(Results().EmailResultsBtn, "results: Email Results");
    ASSERT_TRUE(emailCame) << "Email Results did not open";
    desk(picture("emailed"), Results());
    keysGoTo(Results(), "email results closed");

    // --- A student found: Ctrl+F, the beginning of a last name, Return --------------------------
    ListBox& roster = Students().StudentList;
    // A student below the row selected now (Return searches down from it, as the down arrow
    // does), not among the first rows.
    const int below = roster.listIndex() + 1;
    const int wanted = below + (roster.rowCount() - below) / 3;
    const QString name = roster.cell(wanted, StudentCol::LastName);
    press(Qt::Key_F, Qt::ControlModifier);
    FindAStudentWindow& find = FindAStudent();
    ASSERT_TRUE(WaitUntil([&] { return find.isVisible(); }, 5000)) << "Ctrl+F did not open Find A Student";
    desk(picture("find-student"), find);
    keysGoTo(find.ToFind, "find student shown");
    type(name);
    press(Qt::Key_Return);
    const auto foundIt = [&] {
        return roster.listIndex() >= 0 && roster.cell(roster.listIndex(), StudentCol::LastName).startsWith(name, Qt::CaseInsensitive);
    };
    if (!foundIt()) {
        ADD_FAILURE() << "find student: Return did not search for \"" << name.toStdString() << "\"; the row selected is "
                      << roster.listIndex();
        roster.setListIndex(-1);
        find.LittleArrows1_Down();
    }
    ASSERT_TRUE(foundIt()) << "the arrow's search did not find \"" << name.toStdString() << "\" either";
    // The row found in sight, not under the find window.
    QTableView* list = ListViewForTests(Students().StudentList);
    ASSERT_NE(list, nullptr);
    const QRect row = list->visualRect(Students().StudentList.index(roster.listIndex(), StudentCol::ID))
                          .united(list->visualRect(Students().StudentList.index(roster.listIndex(), StudentCol::LastName)));
    const QRect rowOnScreen(list->viewport()->mapToGlobal(row.topLeft()), row.size());
    EXPECT_TRUE(onScreen(list->viewport()).contains(rowOnScreen)) << "find student: the row found is out of sight";
    EXPECT_FALSE(rowOnScreen.intersects(onScreen(&find))) << "find student: the row found lies under Find A Student";
    desk(picture("found"), find);
    keysGoTo(find.ToFind, "student found");

    // --- The station minimised and brought back by its shortcut ---------------------------------
    shortcut(Qt::Key_J, Judge(), "judge again");
    QMdiSubWindow* station = subOf(Judge());
    ASSERT_NE(station, nullptr);
    station->showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return station->isMinimized(); }, 5000));
    SaveScreen(picture("judge-minimised"));
    press(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return !station->isMinimized() && area->activeSubWindow() == station; }, 5000))
        << "Ctrl+Alt+J did not bring the minimised station back";
    if (station->isMinimized()) station->showNormal();
    desk(picture("judge-back"), Judge());
    keysGoTo(Judge().ID, "judge brought back");
    const QString last = plainId(3);
    type(last);
    press(Qt::Key_Return);
    ASSERT_EQ(Judge().ScoreStudent.rowCount(), 1) << "the ID typed after the station came back was not looked up";
    EXPECT_EQ(Judge().ScoreStudent.cell(0, 0), last);
    Judge().AbortScoring.push();
}

}  // namespace
