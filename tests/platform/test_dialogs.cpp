// The program's own file and printer dialogs (Qt's), as the organiser meets them: each belongs
// to the window it comes from, and that window may go while the dialog is up (an event cleared,
// a dialog window closed by code). The dialog then goes with it, and the caller is told that
// nothing was chosen.

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/PrintDialog.h"
#include "platform/Printers.h"
#include "platform/Window.h"
#include "support/headless/EventWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace {

class OwnerWindow : public Window {
public:
    OwnerWindow() : Window(QStringLiteral("Owner"), QStringLiteral("Owner"), 300, 200, Kind::Dialog) {}
};

// Shows a modal window of its own that the dialogs will belong to, and closes it as soon as a
// dialog of type D is up over it.
template <class D>
void closeOwnerUnder(const std::function<void()>& ask)
{
    QPointer<OwnerWindow> owner = new OwnerWindow;
    owner->setWindowModality(Qt::ApplicationModal);
    owner->QWidget::show();
    ASSERT_EQ(QApplication::activeModalWidget(), owner.data());
    bool sawDialog = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!qobject_cast<D*>(QApplication::activeModalWidget())) return;
        sawDialog = true;
        watch.stop();
        if (owner) owner->close();
    });
    watch.start(10);
    ask();
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(WaitUntil([&] { return owner.isNull(); }, 60000));
}

// Each kind of file dialog the program shows, asked with its caption.
struct FileDialogAsk {
    const char* what;
    std::function<QString()> ask;
};
const std::vector<FileDialogAsk>& fileDialogAsks()
{
    static const std::vector<FileDialogAsk> asks = {
        {"save", [] { return Dialogs().saveFile(QStringLiteral("Save As"), QStringLiteral("Event.tvd"), QString(), QStringLiteral("tvd"), QString()); }},
        {"open", [] { return Dialogs().openFile(QStringLiteral("Open"), QString()); }},
        {"open in", [] { return Dialogs().openFileIn(QDir::tempPath(), QStringLiteral("Open"), QString()); }},
        {"folder", [] { return Dialogs().selectFolder(QStringLiteral("Choose a folder")); }},
    };
    return asks;
}

TEST(ProgramDialogsTest, AFileDialogWhoseWindowGoesAnswersNothing)
{
    SetDialogProvider(nullptr);  // the program's own, Qt's dialogs
    for (const FileDialogAsk& c : fileDialogAsks()) {
        SCOPED_TRACE(c.what);
        QString chosen = QStringLiteral("unanswered");
        closeOwnerUnder<QFileDialog>([&] { chosen = c.ask(); });
        EXPECT_EQ(chosen, QString());
    }
}

// Qt's file dialog keeps the folders it showed and its view in a settings file of Qt's: that file
// is kept in the program's preferences folder (under the program's home, where the tests put
// every folder), never in the user's configuration folder; and the dialog is Qt's own, never a
// desktop's, which keeps lists of recent files of its own.
TEST(ProgramDialogsTest, AFileDialogKeepsItsSettingsInTheProgramsFolders)
{
    SetDialogProvider(nullptr);  // the program's own, Qt's dialogs
    QTemporaryDir home, config;
    ASSERT_TRUE(home.isValid() && config.isValid());
    const auto setFor = [](const char* name, const QByteArray& value, bool wasSet) {
        if (wasSet) qputenv(name, value);
        else qunsetenv(name);
    };
    const bool hadHome = qEnvironmentVariableIsSet("TESSIVAR_HOME"), hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray oldHome = qgetenv("TESSIVAR_HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    setFor("TESSIVAR_HOME", QFile::encodeName(home.path()), true);
    setFor("XDG_CONFIG_HOME", QFile::encodeName(config.path()), true);
    const auto restore = qScopeGuard([&] {
        setFor("TESSIVAR_HOME", oldHome, hadHome);
        setFor("XDG_CONFIG_HOME", oldConfig, hadConfig);
    });
    for (const FileDialogAsk& c : fileDialogAsks()) {
        SCOPED_TRACE(c.what);
        const QString settings = QDir(home.path()).filePath(QStringLiteral("Preferences/QtProject.conf"));
        QFile::remove(settings);
        bool qtsOwn = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            watch.stop();
            qtsOwn = d->testOption(QFileDialog::DontUseNativeDialog);
            d->reject();
        });
        watch.start(10);
        EXPECT_EQ(c.ask(), QString());
        EXPECT_TRUE(qtsOwn);
        EXPECT_TRUE(QFileInfo::exists(settings)) << "the dialog's settings in the program's preferences folder";
        EXPECT_EQ(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(QLatin1Char(' ')),
                  QString())
            << "nothing in the user's configuration folder";
    }
}

// Drives Qt's own save dialog and the boxes after it as the organiser does: each showing of the
// dialog gets the next name typed into its name field and Return (Escape once none is left);
// each box the next answer ("Return" or a button's caption). Records the boxes' texts and the
// file each showing of the dialog started at.
struct SaveDriver {
    QStringList typed;
    QStringList answers;
    QStringList asked;
    QStringList dialogStarts;

    QString run(const QString& defaultName, const QString& extension, bool completeEveryName = true)
    {
        QPointer<QWidget> lastSeen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* up = QApplication::activeModalWidget();
            if (!up || up == lastSeen || !up->isVisible()) return;
            lastSeen = up;
            // Answered once this check has returned: an answer may bring up the next box at once.
            if (auto* d = qobject_cast<QFileDialog*>(up)) {
                dialogStarts << d->selectedFiles().value(0);
                const QString name = typed.isEmpty() ? QString() : typed.takeFirst();
                QTimer::singleShot(0, d, [d, name] {
                    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(edit, nullptr);
                    if (name.isEmpty()) {
                        QTest::keyClick(edit, Qt::Key_Escape);
                        return;
                    }
                    edit->setText(name);
                    QTest::keyClick(edit, Qt::Key_Return);
                });
            } else if (auto* box = qobject_cast<QMessageBox*>(up)) {
                asked << box->text();
                const QString answer = answers.isEmpty() ? QStringLiteral("Return") : answers.takeFirst();
                QTimer::singleShot(0, box, [box, answer] {
                    if (answer == QLatin1String("Return")) {
                        QTest::keyClick(box, Qt::Key_Return);
                        return;
                    }
                    for (QAbstractButton* b : box->buttons())
                        if (QString(b->text()).remove(QLatin1Char('&')) == answer) b->click();
                });
            }
        });
        watch.start(10);
        const QString chosen = AskSaveFile(QStringLiteral("Save"), defaultName, QString(), extension, completeEveryName);
        watch.stop();
        return chosen;
    }
};

void writeFile(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("another event\n");
}

QString replaceQuestion(const QString& path)
{
    return QStringLiteral("The file \"%1\" already exists. Do you want to replace it?").arg(QDir::toNativeSeparators(path));
}

// Saving over a file that is there: the question names the whole path (a file of that name may
// lie in any folder), No is its default, and Return (No) goes back to the dialog at that file;
// Yes there takes it.
TEST(ProgramDialogsTest, TheReplaceQuestionNamesTheWholePathAndReturnKeepsTheFile)
{
    SetDialogProvider(nullptr);  // the program's own, Qt's dialogs
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("ev.TVd"));
    writeFile(existing);
    SaveDriver driver;
    // The organiser types the file's whole path into the name field and presses Return.
    driver.typed = {existing, existing};
    driver.answers = {QStringLiteral("Return"), QStringLiteral("Yes")};
    const QString chosen = driver.run(dir.filePath(QStringLiteral("new.TVd")), QStringLiteral(".TVd"));
    EXPECT_EQ(chosen, existing) << chosen.toStdString();
    EXPECT_EQ(driver.asked, QStringList({replaceQuestion(existing), replaceQuestion(existing)}))
        << driver.asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(driver.dialogStarts, QStringList({dir.filePath(QStringLiteral("new.TVd")), existing}))
        << driver.dialogStarts.join(QLatin1Char('|')).toStdString();
}

// A name the program completes: "x.csv" typed where x.csv and x.csv.TVd both lie is saved as
// x.csv.TVd. One question, about that file (x.csv is not written), and its No goes back to the
// dialog, at the file it named, rather than ending the save.
TEST(ProgramDialogsTest, OneQuestionNamesTheFileTheCompletedNameWrites)
{
    SetDialogProvider(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("x.csv")));
    const QString written = dir.filePath(QStringLiteral("x.csv.TVd"));
    writeFile(written);
    SaveDriver driver;
    driver.typed = {QStringLiteral("x.csv"), QStringLiteral("x.csv")};
    driver.answers = {QStringLiteral("No"), QStringLiteral("Yes")};
    EXPECT_EQ(driver.run(dir.filePath(QStringLiteral("AuditionEvent.TVd")), QStringLiteral(".TVd")), written);
    EXPECT_EQ(driver.asked, QStringList({replaceQuestion(written), replaceQuestion(written)}))
        << driver.asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(driver.dialogStarts.value(1), written);

    // No, then Escape in the dialog: nothing chosen.
    SaveDriver cancelled;
    cancelled.typed = {QStringLiteral("x.csv")};
    cancelled.answers = {QStringLiteral("No")};
    EXPECT_EQ(cancelled.run(dir.filePath(QStringLiteral("AuditionEvent.TVd")), QStringLiteral(".TVd")), QString());
    EXPECT_EQ(cancelled.asked, QStringList({replaceQuestion(written)}));
    EXPECT_EQ(cancelled.dialogStarts.size(), 2);
}

// Qt's dialog reads double quotes as marks around several names and kept the quoted word alone
// ("final.txt"). The name typed is one name: the file is written under it, in the dialog's folder,
// with the default suffix added as for any name without one.
TEST(ProgramDialogsTest, ANameTypedWithDoubleQuotesIsSavedAsTyped)
{
    SetDialogProvider(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString typed = QStringLiteral("R\u00e9sultats \"final\" \u00e9t\u00e9");
    const struct {
        const char* what;
        QString typed;
        QString written;
        bool completeEveryName;
    } cases[] = {
        {"completed with .txt", typed, dir.filePath(typed + QStringLiteral(".txt")), true},
        {"the dialog's suffix only", typed, dir.filePath(typed + QStringLiteral(".txt")), false},
        {"with a suffix of its own", QStringLiteral("\"a\" b.csv"), dir.filePath(QStringLiteral("\"a\" b.csv")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveDriver driver;
        driver.typed = {c.typed};
        EXPECT_EQ(driver.run(dir.filePath(QStringLiteral("rList Text File.txt")), QStringLiteral(".txt"),
                             c.completeEveryName),
                  c.written);
        EXPECT_TRUE(driver.asked.isEmpty()) << driver.asked.join(QLatin1Char('|')).toStdString();
    }
    // A file of that name is there: the one question names it.
    writeFile(dir.filePath(typed + QStringLiteral(".txt")));
    SaveDriver driver;
    driver.typed = {typed};
    driver.answers = {QStringLiteral("Yes")};
    EXPECT_EQ(driver.run(dir.filePath(QStringLiteral("rList Text File.txt")), QStringLiteral(".txt")),
              dir.filePath(typed + QStringLiteral(".txt")));
    EXPECT_EQ(driver.asked, QStringList({replaceQuestion(dir.filePath(typed + QStringLiteral(".txt")))}));
}

TEST(ProgramDialogsTest, APrinterDialogWhoseWindowGoesPrintsNothing)
{
    SetPrinterProvider(nullptr);  // the system's printers through the program's dialog
    bool printed = true;
    closeOwnerUnder<PrintDialogWindow>([&] { printed = Printers().printerDialog() != nullptr; });
    EXPECT_FALSE(printed);
    EXPECT_EQ(Printers().errorText(), QString());
}


// A window the system still names active once it is hidden (a dialog just answered, its deletion
// still to come) is no one's owner: a print dialog opened then belongs to a window that stays,
// and the hidden one's deletion while it shows takes nothing with it.
TEST(ProgramDialogsTest, AHiddenWindowOnItsWayOutOwnsNoDialog)
{
    SetPrinterProvider(nullptr);  // the system's printers through the program's dialog
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPointer<OwnerWindow> answered = new OwnerWindow;
    answered->QWidget::show();
    QApplication::setActiveWindow(answered);
    answered->hide();
    if (QApplication::activeWindow() != answered.data()) QApplication::setActiveWindow(answered);
    ASSERT_EQ(QApplication::activeWindow(), answered.data());
    const QString pdf = dir.filePath(QStringLiteral("List.pdf"));
    bool printed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* d = qobject_cast<PrintDialogWindow*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        watch.stop();
        delete answered.data();
        if (!d->isVisible()) return;  // it went with the hidden window
        d->Printer.setListIndex(d->pdfRow());
        d->File.setText(pdf);
        d->Print.push();
    });
    watch.start(10);
    std::unique_ptr<PageGraphics> g = Printers().printerDialog();
    watch.stop();
    delete answered.data();
    if (g) {
        g->drawText(QStringLiteral("List"), 40, 40);
        printed = g->end();
    }
    EXPECT_TRUE(printed) << Printers().errorText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

// A dialog window of the program with a Cancel button, which Escape pushes.
class CancelWindow : public Window {
public:
    CancelWindow()
        : Window(QStringLiteral("CancelWindow"), QStringLiteral("Cancel"), 300, 200, Kind::Dialog),
          Cancel(this, QStringLiteral("Cancel"), 100, 150, 100, 24, QStringLiteral("Cancel"))
    {
        Cancel.Action = [this] { close(); };
    }
    PushButton Cancel;
};

// A key held down goes on repeating into whatever comes up meanwhile: Escape held to stop a run
// closed the run's closing message at once, so the organiser never read how far it got. A box that
// comes up while a key is held takes no repeat of it, whichever box it is; a new press answers it.
// On a busy computer Qt on X gives some repeats as the key let go and pressed again, the two with
// one time stamp (the press had not come in when the release was looked at): those are the key
// held, too, and answered the station's question.
TEST(ProgramDialogsTest, ABoxThatComesUpWhileAKeyIsHeldTakesNoRepeatOfIt)
{
    SetDialogProvider(nullptr);  // the program's own, Qt's boxes
    const auto key = [](QWidget* to, QEvent::Type type, bool repeat, quint64 time) {
        QKeyEvent e(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
        e.setTimestamp(time);
        QApplication::sendEvent(to, &e);
    };
    const struct {
        const char* box;
        std::function<void()> show;
    } boxes[] = {
        {"a message box", [] { MsgBox(QStringLiteral("12 Receipts have been printed.")); }},
        {"a dialog window of the program",
         [] {
             QPointer<CancelWindow> w = new CancelWindow;
             w->showModal();
             if (w) delete w.data();
         }},
    };
    // The server's clock, in milliseconds: each repeat is 40 ms after the last.
    quint64 clock = 100000;
    for (const bool marked : {true, false}) {
        for (const auto& b : boxes) {
            SCOPED_TRACE(std::string(b.box) + (marked ? ", the repeats marked as such" : ", the repeats as a release and a press"));
            // The window Escape is pressed in, and held.
            QWidget pressedIn;
            pressedIn.show();
            QApplication::setActiveWindow(&pressedIn);
            key(&pressedIn, QEvent::KeyPress, false, clock += 500);
            bool stayed = false, answered = false;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                QWidget* up = QApplication::activeModalWidget();
                if (!up || !up->isVisible()) return;
                watch.stop();
                QWidget* to = up->focusWidget() ? up->focusWidget() : up;
                // The key goes on repeating into the box that came up: it stays.
                for (int k = 0; k < 5; ++k) {
                    clock += 40;
                    key(to, QEvent::KeyRelease, marked, clock);
                    key(to, QEvent::KeyPress, marked, clock);
                    QCoreApplication::processEvents();
                }
                stayed = up->isVisible();
                // Let go, and pressed again: this press is for the box.
                key(to, QEvent::KeyRelease, false, clock += 40);
                key(to, QEvent::KeyPress, false, clock += 90);
                answered = true;
            });
            watch.start(10);
            b.show();
            EXPECT_TRUE(answered);
            EXPECT_TRUE(stayed);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            key(&pressedIn, QEvent::KeyRelease, false, clock += 40);
        }
    }
}

// A key typed again is a new press, however close in time: a program or a scanner typing keys
// within one millisecond gave Escape's second press the time stamp of its first release, and with
// another key between them the box that came up took it for Escape held and never closed.
TEST(ProgramDialogsTest, AKeyTypedAgainAfterAnotherKeyAnswersTheBoxWhateverItsTimeStamp)
{
    SetDialogProvider(nullptr);  // the program's own, Qt's boxes
    const quint64 time = 900000;  // every key in the same millisecond
    const auto key = [&](QWidget* to, QEvent::Type type, Qt::Key k) {
        QKeyEvent e(type, k, Qt::NoModifier, QString());
        e.setTimestamp(time);
        QApplication::sendEvent(to, &e);
    };
    QWidget typedIn;
    typedIn.show();
    QApplication::setActiveWindow(&typedIn);
    for (const Qt::Key k : {Qt::Key_Escape, Qt::Key_1}) {
        key(&typedIn, QEvent::KeyPress, k);
        key(&typedIn, QEvent::KeyRelease, k);
    }
    bool pressed = false, stayed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QPointer<QWidget> up = QApplication::activeModalWidget();
        if (!up || !up->isVisible()) return;
        watch.stop();
        QPointer<QWidget> to = up->focusWidget() ? up->focusWidget() : up.data();
        key(to, QEvent::KeyPress, Qt::Key_Escape);
        // The box Escape closed may be gone already: the release goes where the keys are now.
        key(to ? to.data() : &typedIn, QEvent::KeyRelease, Qt::Key_Escape);
        QCoreApplication::processEvents();
        stayed = up && up->isVisible();
        if (stayed) up->close();  // so that a failing run ends
        pressed = true;
    });
    watch.start(10);
    QPointer<CancelWindow> w = new CancelWindow;
    w->showModal();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(stayed) << "Escape typed again did not close the box";
    if (w) delete w.data();
}

// A message with a long list (the schools a stopped run did not reach, about 290 of them) is taller
// than a laptop's screen as Qt lays it out: its OK button stood below the edge. Every box stands
// wholly on the screen with its buttons; the list scrolls inside it, whole. Every line is readable
// whole inside the box: one long line (the e-mail run's stop message names the schools one after
// the other) wraps at the box's width, never runs on past its right edge. A short message keeps
// the size Qt gives it.
TEST(ProgramDialogsTest, EveryBoxFitsTheScreenALongListScrollingInsideIt)
{
    SetDialogProvider(nullptr);  // the program's own, Qt's boxes
    QStringList schools;
    for (int k = 1; k <= 290; ++k) schools << QStringLiteral("School %1").arg(k, 3, 10, QLatin1Char('0'));
    const QString oneAList = QStringLiteral("Sending was stopped with Escape after 10 of 300 messages. These schools "
                                            "did not get theirs:") +
                             kEol + kEol + schools.join(kEol);
    const QString oneLine = QStringLiteral("Sending was stopped with Escape after 17 of 300 messages; 17 of them went.") +
                            kEol + kEol + QStringLiteral("These schools did not get theirs: ") +
                            schools.mid(7).join(QStringLiteral(", ")) + QStringLiteral(".") + kEol + kEol +
                            QStringLiteral("To send them theirs, choose each of them under Send to: and press Send Now.");
    // A shorter one line, whose box is no taller than the screen.
    const QString fortySchools = QStringLiteral("These schools did not get theirs: ") +
                                 schools.mid(0, 40).join(QStringLiteral(", ")) + QStringLiteral(".");
    for (const QString& text : {oneAList, oneLine, fortySchools, QStringLiteral("All Scores have been recalculated.")}) {
        SCOPED_TRACE(text.left(40).toStdString());
        bool seen = false;
        QElapsedTimer up;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (!up.isValid()) up.start();
            const QRect screen = box->screen()->availableGeometry();
            QAbstractButton* ok = box->buttons().value(0);
            const auto okOnTheScreen = [&] { return ok && screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())); };
            // Placed and framed by the window manager first, where there is one: on a busy
            // computer its word on where the box stands comes in its own time (a generous
            // ceiling: a window manager that frames nothing leaves the box as it is, and a box
            // that does not fit never comes to). Its frame as the desktop has it now: the widget's
            // own figure for it is taken once, maybe before the window manager framed the box.
            const auto framed = [&] { return box->windowHandle() ? box->windowHandle()->frameGeometry() : box->frameGeometry(); };
            if (QGuiApplication::platformName() == QLatin1String("xcb") && up.elapsed() < 60000 &&
                (framed().height() == box->geometry().height() || !screen.contains(framed()) || !okOnTheScreen()))
                return;
            watch.stop();
            seen = true;
            EXPECT_TRUE(screen.contains(framed())) << framed().y() << " " << framed().height() << " after "
                                                   << up.elapsed() << " ms";
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(okOnTheScreen()) << "OK at " << ok->mapToGlobal(QPoint(0, 0)).x() << ","
                                         << ok->mapToGlobal(QPoint(0, 0)).y() << " " << ok->width() << "x"
                                         << ok->height() << ", the screen " << screen.width() << "x"
                                         << screen.height();
            EXPECT_TRUE(ok->isVisible());
            // The whole text is in the box, and every line of it is laid out inside the part of
            // the box in sight: no wider than the label, and the label no wider than what shows
            // of it (the box, or the area it scrolls in).
            QLabel* shown = nullptr;
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == text) shown = label;
            ASSERT_NE(shown, nullptr);
            const QWidget* view = shown->parentWidget() == box ? box : shown->parentWidget();
            const QRect inSight = QRect(view->mapTo(box, QPoint(0, 0)), view->size()).intersected(box->rect());
            const QRect label(shown->mapTo(box, QPoint(0, 0)), shown->size());
            EXPECT_GE(label.left(), inSight.left());
            EXPECT_LE(label.right(), inSight.right()) << "the label runs on past the box's right edge";
            const int widest = shown->wordWrap() ? shown->minimumSizeHint().width() : shown->sizeHint().width();
            EXPECT_LE(widest, shown->width()) << "a line is wider than its label";
            if (shown->wordWrap()) EXPECT_LE(shown->heightForWidth(shown->width()), shown->height());
            ok->click();
        });
        watch.start(20);
        // As the stop message says it, beside the caution sign.
        MsgBox(text, MsgIcon::Caution);
        EXPECT_TRUE(seen);
    }
}

}  // namespace
