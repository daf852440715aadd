// Return and Escape as the organiser presses them: no question that removes work is answered Yes
// by either key, and Return pushes the button that has the focus in every window. The program's
// own boxes answer to Alt and each button's letter, never to a letter alone; the file dialog's
// name line takes Return. Run offscreen and, in the desktop label, on X with a window manager,
// where the keys are typed on the X server itself.

#include "app/App.h"
#include "app/WelcomeWindow.h"
#include "platform/Frame.h"
#include "remote/DownloadWebDataWindow.h"
#include "results/ResultsWindow.h"
#include "judging/CorrectionDialogs.h"
#include "judging/JudgeWindow.h"
#include "mail/EmailResultsWindow.h"
#include "roster/AddRecordWindow.h"
#include "roster/DirectorAddRecordWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "scoring/AdjustScoreWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"
#include "support/AppFixture.h"
#include "support/FullEvent.h"
#include "support/RealKeys.h"
#include "support/headless/EventWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <map>
#include <optional>
#include <type_traits>

namespace {

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A key as the organiser types it: on X on the server itself, so that it goes where the desktop
// sends it; elsewhere to what takes the keys (an open pop-up list, the control with the focus,
// the active window).
void typeKey(unsigned keysym, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (onX()) {
        RealKeyClick(keysym, mods);
        return;
    }
    QWidget* to = QApplication::activePopupWidget();
    if (!to) to = QApplication::focusWidget();
    if (!to) to = QApplication::activeWindow();
    if (to) QTest::keyClick(to, key, mods);
}

// A letter or digit typed, with Alt or alone.
void typeLetter(QChar letter, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QChar small = letter.toLower();
    const Qt::Key key = small.isDigit() ? Qt::Key(Qt::Key_0 + small.digitValue()) : Qt::Key(Qt::Key_A + (small.unicode() - 'a'));
    typeKey(small.unicode(), key, mods);
}

// Text as typed, character by character.
void typeText(const QString& text)
{
    if (onX()) {
        RealType(text);
        return;
    }
    for (const QChar ch : text) {
        QWidget* to = QApplication::activePopupWidget();
        if (!to) to = QApplication::focusWidget();
        if (to) QTest::keyClicks(to, QString(ch));
    }
}

// The program's own boxes and file dialogs, Qt's, in place of the tests' scripted ones for as long
// as it lives.
class ProgramsOwnDialogs {
public:
    ProgramsOwnDialogs() : scripted_(SetDialogProvider(nullptr)) {}
    ~ProgramsOwnDialogs() { SetDialogProvider(std::move(scripted_)); }

private:
    std::unique_ptr<DialogProvider> scripted_;
};

// While `ask` shows a modal window of type D, runs `keys` once it is up and active; a window still
// up five seconds after is taken down unanswered (rejected, or hidden), and `stayed` tells so.
template <class D>
void whileUp(const std::function<void()>& ask, const std::function<void(D&)>& keys, bool* stayed)
{
    *stayed = false;
    bool sent = false;
    QElapsedTimer since;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* up = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!up || !up->isVisible()) return;
        if (!sent) {
            if (QApplication::activeWindow() != up) {
                if (!onX()) up->activateWindow();
                return;
            }
            sent = true;
            since.start();
            keys(*up);
            return;
        }
        if (since.elapsed() > 5000) {
            *stayed = true;
            if constexpr (std::is_base_of_v<QDialog, D>) up->reject();
            else up->hide();
        }
    });
    watch.start(10);
    ask();
    watch.stop();
}

class KeysTest : public AppTest {
protected:
    // A small event: three rooms, six plain students and two linked groups; judged or not.
    static void buildEvent(bool judged)
    {
        BuildFullEvent(FullEventSize{.rooms = 4, .judges = 3, .directors = 2, .plainStudents = 6, .linkGroups = 2,
                                     .primaryCategories = 1, .secondariesPerGroup = 1, .scoreLines = 3,
                                     .judged = judged, .judgedEvery = 1});
        Welcome().close();
    }
    static int categoryTags()
    {
        const ListBox& cat = ::Setup().Category;
        int n = 0;
        for (int r = 0; r < cat.rowCount(); ++r)
            for (int c = 0; c < cat.columnCount(); ++c) n += ListModel::tagText(cat.cellTag(r, c)).isEmpty() ? 0 : 1;
        return n;
    }
    static QStringList column(const ListModel& list, int c)
    {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r) out << list.cell(r, c);
        return out;
    }
    // The frame takes the keys, as on the organiser's desktop.
    static void frameActive()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) App().frame()->activateWindow();
        ASSERT_TRUE(WaitForFocus([] { return QApplication::activeWindow() == App().frame(); }));
    }
    // A key typed by the organiser goes to the control with the focus.
    static void press(Qt::Key key)
    {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr) << "nothing takes the keys";
        QTest::keyClick(to, key);
    }

    // One question that removes: how it is asked, and what it would remove.
    struct Question {
        const char* name;
        QString text;                       // a part of the question
        std::function<void()> ask;          // brings the question up as the organiser does
        std::function<QStringList()> state;  // what a Yes would change
    };
    // Each question answered by Return and then by Escape changes nothing, and its default
    // button is not Yes.
    void expectNeitherKeyRemoves(const std::vector<Question>& questions)
    {
        for (const Question& q : questions) {
            for (const bool escape : {false, true}) {
                SCOPED_TRACE(std::string(q.name) + (escape ? ", Escape" : ", Return"));
                const QStringList before = q.state();
                if (escape) dialogs().escape(q.text);
                else dialogs().pressReturn(q.text);
                const int asked = int(dialogs().requests.size());
                q.ask();
                ASSERT_EQ(int(dialogs().requests.size()), asked + 1) << "the question was not asked";
                const MessageRequest& r = dialogs().requests.last();
                EXPECT_NE(r.buttons.value(r.defaultButton), QStringLiteral("Yes")) << "Yes is the default";
                EXPECT_NE(r.buttons.value(EscapeButtonOf(r)), QStringLiteral("Yes")) << "Escape answers Yes";
                EXPECT_EQ(q.state(), before) << "the key removed what the question is about";
            }
        }
    }
};

TEST_F(KeysTest, NoQuestionThatRemovesScoredStudentsIsAnsweredYesByAKey)
{
    buildEvent(true);
    StudentsWindow& students = Students();
    DirectorWindow& directors = Director();
    ResultsWindow& results = Results();
    const auto everything = [] {
        return column(Students().StudentList, StudentCol::ID) + column(Judged().JudgedList, JudgedCol::ID) +
               column(Results().rList, ResultsCol::ID) + column(Judged().JudgedList, JudgedCol::Score) +
               column(Director().DirectorList, DirectorCol::School);
    };
    const std::vector<Question> questions = {
        {"Delete Student", QStringLiteral("Are you sure you want to delete"),
         [&] {
             students.StudentList.setListIndex(0);
             students.Delete.push();
         },
         everything},
        {"a school's Delete", QStringLiteral("Are you sure you want to delete"),
         [&] {
             directors.DirectorList.setListIndex(0);
             directors.Delete.push();
         },
         everything},
        {"the results' Delete", QStringLiteral("Are you sure you want to delete"),
         [&] {
             results.rList.setListIndex(0);
             results.Delete.push();
         },
         everything},
        {"Re-Score All", QStringLiteral("Recalculate now?"), [&] { results.ReScoreAll.push(); }, everything},
    };
    expectNeitherKeyRemoves(questions);
}

TEST_F(KeysTest, NoQuestionThatRemovesTheSetUpsWorkIsAnsweredYesByAKey)
{
    buildEvent(false);
    SetupWindow& setup = ::Setup();
    ASSERT_GT(categoryTags(), 0) << "the event has no links to clear";
    const auto links = [] { return QStringList{QString::number(categoryTags())}; };
    const auto roster = [] {
        return column(Students().StudentList, StudentCol::ID) + column(Students().StudentList, StudentCol::Time) +
               QStringList{QString::number(::Setup().MustReschedule.value())};
    };
    const std::vector<Question> questions = {
        {"Clear Links", QStringLiteral("You are about to remove all category links."), [&] { setup.ClearLinks.push(); },
         links},
        {"the reschedule", QStringLiteral("WARNING!!! Student IDs and schedules are about to change."),
         // No keeps the organiser on the page, with the change still to be put right.
         [&] { EXPECT_TRUE(setup.CheckEntireSchedule(false)); }, roster},
    };
    // A Yes would reschedule, which takes the flag down.
    setup.MustReschedule.setValue(true);
    expectNeitherKeyRemoves(questions);
}

// Return with the focus on a button pushes that button, in a document window as in a dialog:
// the set-up's Next, and the download window's Close (never its default Download).
TEST_F(KeysTest, ReturnPushesTheButtonThatHasTheFocus)
{
    buildEvent(false);
    SetupWindow& setup = ::Setup();
    setup.show();
    frameActive();
    const int page = setup.TabPanel1.value();
    setup.Next2.setFocus();
    ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &setup.Next2; }));
    press(Qt::Key_Return);
    EXPECT_EQ(setup.TabPanel1.value(), page + 1) << "Return on Next did not turn the page";
    setup.hide();

    QTemporaryDir folder;
    QPointer<DownloadWebDataWindow> download = &DownloadWebData();
    ASSERT_NE(download, nullptr);
    dialogs().chooseFolder(folder.path());
    download->ChooseDir.push();
    ASSERT_TRUE(download->Download.isEnabled());
    // Were Download pushed, it would stop at the missing server name with a message.
    download->ServerDirectory.setText(QString());
    frameActive();
    download->Close.setFocus();
    ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &download->Close; }));
    press(Qt::Key_Return);
    EXPECT_TRUE(!download || download->isClosed()) << "Return on Close did not close the window";
    EXPECT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join(QLatin1Char('|')).toStdString();
}

// Every button of the program's boxes and questions answers to Alt and its underlined letter, no
// letter twice in one box; the same letter typed alone (the organiser typing for the window the
// box came up over) answers nothing. The captions the program asks with, and that the dialog log
// records, stay plain.
TEST_F(KeysTest, EveryButtonOfTheProgramsBoxesAnswersToAltAndItsLetterAndNeverToTheLetterAlone)
{
    frameActive();
    const ProgramsOwnDialogs own;
    const auto custom = [](QStringList buttons, int def) {
        return [buttons, def] {
            return AskCustom(QStringLiteral("Which one?"), QString(), MsgIcon::Caution, buttons, def);
        };
    };
    const auto standard = [](Answer (*ask)(const QString&, MsgIcon, Answer), Answer def) {
        return [ask, def] {
            switch (ask(QStringLiteral("Go on?"), MsgIcon::Question, def)) {
            case Answer::Yes: return 0;
            case Answer::No: return 1;
            case Answer::OK: return 2;
            case Answer::Cancel: return 3;
            }
            return -1;
        };
    };
    constexpr int yes = 0, no = 1, ok = 2, cancel = 3;
    const struct Box {
        const char* name;
        std::function<int()> ask;
        // For each button: its letter and what the box answers when it is pushed.
        std::vector<std::pair<QChar, int>> buttons;
    } boxes[] = {
        {"Yes/No, No the default", [&] { return standard(AskYesNo, Answer::No)(); }, {{'Y', yes}, {'N', no}}},
        {"Yes/No/Cancel", [&] { return standard(AskYesNoCancel, Answer::Yes)(); }, {{'Y', yes}, {'N', no}, {'C', cancel}}},
        {"OK/Cancel", [&] { return standard(AskOkCancel, Answer::OK)(); }, {{'O', ok}, {'C', cancel}}},
        {"a message", [] { MsgBox(QStringLiteral("Done.")); return 0; }, {{'O', 0}}},
        {"the replace question", [] { return AskReplaceFile(QDir::temp().filePath(QStringLiteral("x.TVd"))) ? 1 : 0; },
         {{'Y', 1}, {'N', 0}}},
        {"No before Yes", custom({QStringLiteral("No"), QStringLiteral("Yes")}, 0), {{'N', 0}, {'Y', 1}}},
        {"the stored scores' question",
         custom({QStringLiteral("Keep Scores"), QStringLiteral("Delete Scores"), QStringLiteral("Enter New Scores")}, 0),
         {{'K', 0}, {'D', 1}, {'E', 2}}},
        {"captions that begin alike, Cancel last",
         custom({QStringLiteral("Print 2 Selected Students' Receipts"), QStringLiteral("Print All Students' Receipts"),
                 QStringLiteral("Cancel")},
                0),
         {{'P', 0}, {'A', 1}, {'C', 2}}},
        {"a custom caption before Cancel that begins with its letter",
         custom({QStringLiteral("Continue"), QStringLiteral("Cancel ")}, 0), {{'O', 0}, {'C', 1}}},
    };
    for (const Box& box : boxes) {
        for (size_t b = 0; b < box.buttons.size(); ++b) {
            const auto [letter, answer] = box.buttons[b];
            SCOPED_TRACE(std::string(box.name) + ", Alt+" + QString(letter).toStdString());
            // Another button's letter alone first: were it taken for its button, that one would answer.
            const QChar other = box.buttons[(b + 1) % box.buttons.size()].first;
            QStringList captions;
            bool stayed = false;
            int answered = -1;
            whileUp<QMessageBox>([&] { answered = box.ask(); },
                                 [&](QMessageBox& up) {
                                     for (QAbstractButton* button : up.buttons()) captions << button->text();
                                     if (box.buttons.size() > 1) typeLetter(other);
                                     typeLetter(letter, Qt::AltModifier);
                                 },
                                 &stayed);
            EXPECT_FALSE(stayed) << "Alt+" << QString(letter).toStdString() << " did not answer; the buttons read "
                                 << captions.join(QLatin1Char('|')).toStdString();
            if (!stayed) EXPECT_EQ(answered, answer) << "the buttons read " << captions.join(QLatin1Char('|')).toStdString();
        }
    }
}

// Keys typed at once after a question is answered, however it is answered, all reach the control
// the keys go back to, in order: after Alt and a button's letter about 200 ms of them were
// thrown away (the button pushed itself a moment later, and the box took the keys meanwhile).
TEST_F(KeysTest, KeysTypedRightAfterAnAnswerAllReachTheControlBehindInOrder)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: the keys typed at once wait on the X server";
    buildEvent(true);
    const ProgramsOwnDialogs own;
    JudgeWindow& j = Judge();
    j.show();
    frameActive();
    const QString digits = QStringLiteral("1234567890");
    struct Answer_ {
        const char* name;
        unsigned keysym;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Answer_ answers[] = {{"Alt+Y", 'y', Qt::Key_Y, Qt::AltModifier},
                               {"Alt+N", 'n', Qt::Key_N, Qt::AltModifier},
                               {"Return", 0xff0d, Qt::Key_Return, Qt::NoModifier},
                               {"Escape", 0xff1b, Qt::Key_Escape, Qt::NoModifier}};
    for (const Answer_& a : answers) {
        SCOPED_TRACE(std::string("a question answered with ") + a.name);
        j.ID.setText(QString());
        j.ID.setFocus();
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &j.ID; }));
        bool stayed = false;
        whileUp<QMessageBox>([] { AskYesNo(QStringLiteral("Go on?"), MsgIcon::Question, Answer::No); },
                             [&](QMessageBox&) {
                                 typeKey(a.keysym, a.key, a.mods);
                                 typeText(digits);
                             },
                             &stayed);
        ASSERT_FALSE(stayed);
        RealKeysTaken(60000);
        EXPECT_TRUE(WaitUntil([&] { return j.ID.text() == digits; }, 60000))
            << "the ID box holds \"" << j.ID.text().toStdString() << "\"";
    }

    // The station's own questions and its Keyboard Error, on a judged student: Keep Scores leaves
    // the keys in the ID box, Enter New Scores in judge 1's line A; Keyboard Error's Done (Alt+D)
    // posts the student, and the ID box takes the keys.
    const QString id = Students().StudentList.cell(0, StudentCol::ID);
    const auto stored = [&](QChar letter, const std::function<QString()>& typedInto) {
        j.ID.setText(id);
        j.ID.setFocus();
        bool stayed = false;
        whileUp<QMessageBox>([&] { j.Go.push(); },
                             [&](QMessageBox&) {
                                 typeLetter(letter, Qt::AltModifier);
                                 typeText(digits);
                             },
                             &stayed);
        ASSERT_FALSE(stayed);
        RealKeysTaken(60000);
        EXPECT_TRUE(WaitUntil([&] { return typedInto() == digits; }, 60000)) << "it holds \"" << typedInto().toStdString() << "\"";
    };
    {
        SCOPED_TRACE("Scores have been found, Alt+K");
        j.ID.setFocus();
        stored('K', [&] { return j.ID.text(); });
    }
    ListBox& grid = j.Scores;
    {
        SCOPED_TRACE("Scores have been found, Alt+E");
        stored('E', [&] { return grid.cell(0, GridCol::raw(1)); });
    }
    SCOPED_TRACE("Keyboard Error, Alt+D");
    ASSERT_TRUE(grid.editing());
    // Every other raw cell holds a score: the one typed above, too high, is the one to correct.
    for (int line = 0; line < grid.rowCount() - 1; ++line)
        for (int judge = 1; judge <= 3; ++judge)
            if (line != 0 || judge != 1) grid.setCell(line, GridCol::raw(judge), QStringLiteral("10"));
    bool stayed = false;
    QStringList captions;
    whileUp<KeyboardErrorWindow>([&] { j.AcceptScores.push(); },
                                 [&](KeyboardErrorWindow& up) {
                                     captions << up.Done.text() << up.Abort.text();
                                     typeText(QStringLiteral("12"));
                                     typeLetter('D', Qt::AltModifier);
                                     typeText(digits);
                                 },
                                 &stayed);
    EXPECT_EQ(captions, QStringList({QStringLiteral("&Done"), QStringLiteral("&Abort")}));
    ASSERT_FALSE(stayed) << "Alt+D did not push Done";
    RealKeysTaken(60000);
    EXPECT_TRUE(WaitUntil([&] { return j.ID.text() == digits; }, 60000)) << "the ID box holds \"" << j.ID.text().toStdString() << "\"";
    EXPECT_EQ(grid.cell(0, GridCol::raw(1)), QStringLiteral("12"));
}

// The presses of a key the program has had, each repeat of a held key one more, counted where the
// window system hands them to a window: a repeat the program keeps from a control is counted too.
class PressesTaken : public QObject {
public:
    explicit PressesTaken(Qt::Key key) : key_(key) { qApp->installEventFilter(this); }
    ~PressesTaken() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && o->isWindowType() && static_cast<QKeyEvent*>(e)->key() == key_) ++count;
        return false;
    }
    int count = 0;

private:
    Qt::Key key_;
};

// A key held down repeats into whatever it brought up: Return held on a judged student's ID brought
// up "Scores have been found…" and one of its repeats answered it (Keep Scores) within a second;
// Return held on the Results window's Email Results typed blank lines into the new e-mail window.
// Neither a box nor a window that a key brought up takes a repeat of it, however busy the computer
// (Qt then gives some repeats as the key let go and pressed again); a new press is for it.
TEST_F(KeysTest, AKeyHeldNeverAnswersTheBoxOrTheWindowItBroughtUp)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: the key is held on the X server, which repeats it";
    buildEvent(true);
    constexpr unsigned kReturn = 0xff0d;
    // Well past the first repeats: the key held about half a second after the box came up.
    constexpr int kRepeats = 12;
    JudgeWindow& j = Judge();
    j.show();
    frameActive();
    {
        SCOPED_TRACE("the station's question about a judged student");
        const ProgramsOwnDialogs own;
        const QString id = Judged().JudgedList.cell(0, JudgedCol::ID);
        j.ID.setText(id);
        j.ID.setFocus();
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &j.ID; }));
        const PressesTaken presses(Qt::Key_Return);
        enum { Coming, Up, Answered } state = Coming;
        int upAt = 0;
        bool stayed = false, came = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Up once it has the keyboard on the X server too: the repeats go to it from then on.
            if (state == Coming && box && box->isVisible() && QApplication::activeWindow() == box &&
                RealHasTheKeyboard(box)) {
                came = true;
                state = Up;
                upAt = presses.count;
            } else if (state == Up && (!box || presses.count >= upAt + kRepeats)) {
                stayed = box && box->isVisible();
                state = Answered;
                RealKey(kReturn, false);
                // A new press answers it: Escape keeps the scores.
                if (stayed) RealKeyClick(0xff1b);
            }
        });
        watch.start(10);
        RealKey(kReturn, true);
        EXPECT_TRUE(WaitForFocus([&] { return state == Answered && !QApplication::activeModalWidget(); }));
        watch.stop();
        if (state != Answered) RealKey(kReturn, false);
        ASSERT_TRUE(RealKeysTaken(60000));
        EXPECT_TRUE(came) << "the question did not come up";
        EXPECT_TRUE(stayed) << "the held Return answered the question";
        // Kept: the station is ready for the next ID.
        EXPECT_TRUE(WaitForFocus([&] { return j.ID.isEnabled() && QApplication::focusWidget() == &j.ID; }));
        EXPECT_EQ(Judged().JudgedList.cell(0, JudgedCol::ID), id);
    }
    {
        SCOPED_TRACE("the e-mail window opened by Email Results");
        ResultsWindow& r = Results();
        ChooseMenuCommand("ViewResults");
        ASSERT_TRUE(r.EmailResultsBtn.isEnabled());
        r.EmailResultsBtn.setFocus();
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &r.EmailResultsBtn; }));
        const PressesTaken presses(Qt::Key_Return);
        bool came = false;
        QString heading, typed;
        dialogs().onModal(QStringLiteral("EmailResults"), [&](Window& w) {
            came = true;
            auto& email = static_cast<EmailResultsWindow&>(w);
            // Counted once the window has the keyboard on the X server too: until the window
            // manager has moved it there the repeats go to the frame, which the window blocks.
            ASSERT_TRUE(WaitForFocus([&] {
                QWidget* focus = QApplication::focusWidget();
                return QApplication::activeWindow() == &email && focus && email.isAncestorOf(focus) &&
                       RealHasTheKeyboard(&email);
            }));
            heading = email.BodyMessage.text();
            const int upAt = presses.count;
            EXPECT_TRUE(WaitUntil([&] { return presses.count >= upAt + kRepeats; }, 60000)) << "Return did not repeat";
            typed = email.BodyMessage.text();
            RealKey(kReturn, false);
            ASSERT_TRUE(RealKeysTaken(60000));
            email.Close11.push();
        });
        RealKey(kReturn, true);
        EXPECT_TRUE(WaitUntil([&] { return came && !EmailResults().isVisible(); }, 60000));
        RealKey(kReturn, false);
        ASSERT_TRUE(RealKeysTaken(60000));
        EXPECT_TRUE(came) << "Email Results did not open the e-mail window";
        EXPECT_EQ(typed, heading) << "the held Return typed into the e-mail window";
    }
}

// Keys the desktop sends to a window of the program that has gone wait and go on to the window in
// front once the program waits for the organiser again. A held Return's repeats (a release and a
// press with one time stamp, as a busy computer gives them) that waited so reached the box that
// came up meanwhile without their time stamps, were taken for a new press, and answered it: Yes,
// its default. They are delivered as typed and answer nothing; a new press does.
TEST_F(KeysTest, AHeldKeysRepeatsThatWaitedBehindAGoneWindowAnswerNoBox)
{
    buildEvent(false);
    frameActive();
    const ProgramsOwnDialogs own;
    const auto key = [](QObject* to, QEvent::Type type, quint64 time) {
        QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        e.setTimestamp(time);
        QCoreApplication::sendEvent(to, &e);
    };
    // A window of the program that has gone, to which the desktop still sends the keys.
    QWindow gone;
    // The server's clock, in milliseconds: each repeat 40 ms after the last.
    quint64 clock = 200000;
    // Return pressed in a window of the program, and held.
    QWidget pressedInWindow;
    QWidget* pressedIn = &pressedInWindow;
    key(pressedIn, QEvent::KeyPress, clock);
    int reachedTheBox = 0;
    bool stayed = false;
    std::optional<Answer> answered;
    QPointer<QWidget> up;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (!up) {
            if (QApplication::activeWindow() != box) {
                if (!onX()) box->activateWindow();
                return;
            }
            up = box;
            // Five repeats, sent to the window that went: they wait, then go on to the box.
            for (int k = 0; k < 5; ++k) {
                clock += 40;
                key(&gone, QEvent::KeyRelease, clock);
                key(&gone, QEvent::KeyPress, clock);
            }
            return;
        }
        if (reachedTheBox < 5) return;
        watch.stop();
        stayed = box->isVisible();
        // Let go, and pressed again: this press is the organiser's answer.
        QWidget* to = box->focusWidget() ? box->focusWidget() : box;
        key(to, QEvent::KeyRelease, clock += 40);
        key(to, QEvent::KeyPress, clock += 90);
        key(to, QEvent::KeyRelease, clock += 60);
    });
    // The repeats reach the box's window once they have waited.
    struct Counter : QObject {
        int* n;
        QPointer<QWidget>* box;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && *box && o == (*box)->windowHandle() &&
                static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
                ++*n;
            return false;
        }
    } counter;
    counter.n = &reachedTheBox;
    counter.box = &up;
    qApp->installEventFilter(&counter);
    watch.start(10);
    answered = AskYesNo(QStringLiteral("Go on?"), MsgIcon::Question, Answer::Yes);
    watch.stop();
    qApp->removeEventFilter(&counter);
    key(pressedIn, QEvent::KeyRelease, clock += 40);
    EXPECT_EQ(reachedTheBox, 5) << "the repeats that waited did not reach the box";
    EXPECT_TRUE(stayed) << "a repeat of the held Return answered the box";
    EXPECT_EQ(answered, Answer::Yes);
}

// Delete Student's questions answered with Alt and a letter: the student goes, and with him the
// row chosen, so the Delete Student button the organiser pushed greys. The keys typed at once go
// where the window gives its keys back to, its list, in order. As the button greyed, Qt gave the
// keys to the sub-window round the window, which is no control, and every key was lost.
TEST_F(KeysTest, KeysTypedRightAfterDeleteStudentIsAnsweredReachTheListNotTheGreyedButton)
{
    if (!onX()) GTEST_SKIP() << "a desktop test: the keys typed at once wait on the X server";
    buildEvent(true);
    const ProgramsOwnDialogs own;
    // Which control each typed digit reached first: the one with its window's focus as it came.
    QStringList reached;
    QString typed;
    struct Reached : QObject {
        QStringList* into = nullptr;
        QString* typed = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            auto* w = qobject_cast<QWidget*>(o);
            if (e->type() != QEvent::KeyPress || !w || w != w->window()->focusWidget()) return false;
            const QString text = static_cast<QKeyEvent*>(e)->text();
            if (text.size() != 1 || !text[0].isDigit()) return false;
            *into << (o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
            *typed += text;
            return false;
        }
    } watch;
    watch.into = &reached;
    watch.typed = &typed;
    const QString digits = QStringLiteral("1234567890");
    StudentsWindow& students = Students();
    ResultsWindow& results = Results();
    struct Case {
        Window& window;
        ListBox& list;
        PushButton& button;
        QString answers;  // the letters, with Alt, of the answers to the questions in turn
    };
    // The results' Delete Student asks twice: Yes, then No (the student stays registered).
    const Case cases[] = {{students, students.StudentList, students.Delete, QStringLiteral("Y")},
                          {results, results.rList, results.Delete, QStringLiteral("YN")}};
    for (const Case& c : cases) {
        c.window.show();
        frameActive();
        ASSERT_TRUE(WaitForFocus([&] { return Window::frontWindow() == &c.window; }));
        c.window.Event_Activate();
        const QString list = ListViewForTests(c.list)->objectName();
        for (const int row : {0, 2}) {
            SCOPED_TRACE(c.window.className().toStdString() + ", row " + std::to_string(row));
            reached.clear();
            typed.clear();
            const int rows = c.list.rowCount();
            ASSERT_GT(rows, row);
            c.list.setListIndex(row);
            ASSERT_TRUE(c.button.isEnabled());
            c.button.setFocus();
            ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &c.button; }));
            qApp->installEventFilter(&watch);
            // Each question answered once it is up and active, the digits typed right after the
            // last answer; a question still up half a minute later is taken down unanswered.
            qsizetype answered = 0;
            QPointer<QMessageBox> last;
            QElapsedTimer since;
            since.start();
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto* up = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!up || !up->isVisible()) return;
                if (since.elapsed() > 30000) {
                    up->reject();
                    return;
                }
                if (up == last || answered == c.answers.size() || QApplication::activeWindow() != up) return;
                last = up;
                typeLetter(c.answers[answered], Qt::AltModifier);
                if (++answered == c.answers.size()) typeText(digits);
            });
            answer.start(10);
            c.button.push();
            answer.stop();
            ASSERT_EQ(answered, c.answers.size()) << "a question was not asked";
            RealKeysTaken(60000);
            EXPECT_TRUE(WaitUntil([&] { return typed == digits; }, 60000))
                << "the digits reached: " << reached.join(QLatin1Char(' ')).toStdString();
            qApp->removeEventFilter(&watch);
            EXPECT_LT(c.list.rowCount(), rows) << "the student was not deleted";
            EXPECT_EQ(reached.join(QLatin1Char(' ')), QStringList(int(digits.size()), list).join(QLatin1Char(' ')));
        }
        c.window.hide();
    }
}

// The file dialogs' name line, typed into as the organiser does: a name and Return, typed at once,
// once the dialog has read its folder, or once the line offers the names there that begin with
// what is typed (a list below it). Return takes the name every time, in the open dialog and in the
// save dialog alike.
TEST_F(KeysTest, ReturnInTheFileDialogsNameLineTakesTheNameTyped)
{
    frameActive();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"Region Honors.TVd", "Region Honors 2.TVd", "Regional.TVd"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("event\n");
    }
    const ProgramsOwnDialogs own;
    enum class When { AtOnce, FolderRead, NamesOffered };
    for (const bool save : {false, true}) {
        // Open: a file there; save: a new name that begins as the files there do (the dialog adds
        // the suffix).
        const QString typed = save ? QStringLiteral("Region") : QStringLiteral("Region Honors.TVd");
        const QString expected = folder.filePath(save ? QStringLiteral("Region.TVd") : typed);
        for (const When when : {When::AtOnce, When::FolderRead, When::NamesOffered}) {
            for (int round = 1; round <= 3; ++round) {
                SCOPED_TRACE(std::string(save ? "save" : "open") +
                             (when == When::AtOnce       ? ", typed at once"
                              : when == When::FolderRead ? ", the folder read"
                                                         : ", the names offered") +
                             ", round " + std::to_string(round));
                bool stayed = false;
                bool offered = false;
                QString chosen;
                whileUp<QFileDialog>(
                    [&] {
                        chosen = save ? Dialogs().saveFile(QStringLiteral("Save"), folder.filePath(QStringLiteral("x.TVd")),
                                                           QString(), QStringLiteral("TVd"), QString())
                                      : Dialogs().openFileIn(folder.path(), QStringLiteral("Open"), QString());
                    },
                    [&](QFileDialog& d) {
                        auto* line = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                        auto* files = d.findChild<QAbstractItemView*>(QStringLiteral("listView"));
                        ASSERT_TRUE(line && files);
                        line->setFocus();
                        line->clear();
                        if (when != When::AtOnce)
                            ASSERT_TRUE(WaitUntil([&] { return files->model()->rowCount(files->rootIndex()) >= 3; }, 60000))
                                << "the dialog never read its folder";
                        QString rest = typed;
                        if (when == When::NamesOffered) {
                            typeText(typed.left(1));
                            rest = typed.mid(1);
                            offered = WaitUntil([&] { return line->completer() && line->completer()->popup()->isVisible(); }, 60000);
                        }
                        typeText(rest);
                        typeKey(0xff0d, Qt::Key_Return);
                    },
                    &stayed);
                if (when == When::NamesOffered) EXPECT_TRUE(offered) << "the name line offered no names";
                EXPECT_FALSE(stayed) << "Return did nothing";
                if (!stayed) EXPECT_EQ(chosen, expected);
            }
        }
    }
}

// The buttons a window holds as its own, each counting its pushes in place of its action, for as
// long as the count lives.
class PushCount {
public:
    explicit PushCount(Window& window)
    {
        for (PushButton* b : window.findChildren<PushButton*>()) {
            const QObject* holder = b->parent();
            while (holder && !qobject_cast<const Window*>(holder)) holder = holder->parent();
            if (holder != &window) continue;
            saved_.push_back({b, b->Action});
            b->Action = [this, b] { ++pushes_[b->objectName()]; };
        }
    }
    ~PushCount()
    {
        for (auto& [button, action] : saved_)
            if (button) button->Action = action;
    }
    std::map<QString, int> pushes() const { return pushes_; }

private:
    std::vector<std::pair<QPointer<PushButton>, std::function<void()>>> saved_;
    std::map<QString, int> pushes_;
};

// Return with the focus on a button pushes that button and nothing else, in the windows that give
// Return a meaning of their own (a default action, a button that stands for the form) as well:
// their meaning is for the fields.
TEST_F(KeysTest, ReturnPushesTheFocusedButtonInWindowsThatGiveReturnAMeaningOfTheirOwn)
{
    buildEvent(true);
    const QString judgedId = Judged().JudgedList.cell(0, JudgedCol::ID);
    // Return on `button`, with the focus moved there in its window that has the keys.
    const auto returnOn = [this](Window& window, PushButton& button) {
        SCOPED_TRACE(button.objectName().toStdString());
        ASSERT_TRUE(button.isVisible() && button.isEnabled());
        if (window.isWindow()) {
            window.activateWindow();
            ASSERT_TRUE(WaitForFocus([&] { return QApplication::activeWindow() == &window; }));
        } else {
            frameActive();
        }
        const PushCount count(window);
        button.setFocus();
        ASSERT_TRUE(WaitForFocus([&] { return QApplication::focusWidget() == &button; }));
        press(Qt::Key_Return);
        EXPECT_EQ(count.pushes(), (std::map<QString, int>{{button.objectName(), 1}}));
    };

    // The judging station: Go is its default button, and the ID box is filled.
    JudgeWindow& judge = Judge();
    judge.show();
    judge.ID.setText(judgedId);
    ASSERT_TRUE(judge.Go.isDefault());
    returnOn(judge, judge.AdjustScores);

    // Adjust Score over the student on screen, his stored scores kept: Finished stands for the
    // dialog.
    dialogs().answer(QStringLiteral("Scores have been found for"), QStringLiteral("Keep Scores"));
    judge.Go.push();
    ASSERT_EQ(judge.ScoreStudent.cell(0, ScoreStudentCol::ID), judgedId);
    bool adjusting = false;
    dialogs().onModal(QStringLiteral("AdjustScore"), [&](Window& w) {
        adjusting = true;
        auto& adjust = static_cast<AdjustScoreWindow&>(w);
        adjust.AdjustmentNumber.setText(QStringLiteral("5"));
        returnOn(adjust, adjust.Clear);
        returnOn(adjust, adjust.CloseMe);
        adjust.CloseMe.push();
    });
    judge.AdjustScores.push();
    EXPECT_TRUE(adjusting) << "Adjust Score did not come up";

    // The record forms: Return in their fields adds the record.
    Students().show();
    Students().Add_Action();
    AddRecordWindow& add = AddRecord();
    ASSERT_TRUE(add.visible());
    returnOn(add, add.Close2);
    returnOn(add, add.AddClose);
    add.close();

    bool directorForm = false;
    dialogs().onModal(QStringLiteral("DirectorAddRecord"), [&](Window& w) {
        directorForm = true;
        auto& form = static_cast<DirectorAddRecordWindow&>(w);
        returnOn(form, form.Close2);
        form.hide();
    });
    Director().show();
    Director().Add_Action();
    EXPECT_TRUE(directorForm) << "Add Director Records did not come up";
}

} // namespace
