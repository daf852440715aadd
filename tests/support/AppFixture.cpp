/*
 * Puts a freshly started application under each test, takes it down again, and lets tests act on
 * it as its user would. SetUp prepares the home folder and the scripted dialogs and printers
 * before the application starts; TearDown clears a pending quit before it resets. The helpers that
 * act on a list, a page or a menu work on the one shared application, so what one changes the next
 * one meets. Pump turns the event loop for a set time, while PumpUntil turns it until a condition
 * holds or a limit passes.
 */
#include "support/AppFixture.h"

#include "app/App.h"
#include "judging/JudgeWindow.h"
#include "platform/Frame.h"
#include "platform/ListBox.h"
#include "platform/Menu.h"
#include "platform/Window.h"
#include "platform/core/Files.h"
#include "setup/SetupWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>

QString TestHome()
{
    // Made at the first call and kept, so that each later call names the same folder; it is
    // removed as the executable ends.
    static QTemporaryDir dir;
    static bool set = false;
    if (!set) {
        qputenv("TESSIVAR_HOME", dir.path().toUtf8());
        set = true;
    }
    return dir.path();
}

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    // The body runs before the clock is looked at, so Pump(0) still makes one pass.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Sent by hand, since processEvents does not deliver deferred deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (ms > 0) QThread::msleep(2);
    } while (t.elapsed() < ms);
}

Waited PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // One last look once the time is up: a state reached during the final Pump still counts as
        // met.
        if (t.elapsed() >= timeoutMs) return done() ? Waited::met(t.elapsed()) : Waited::timedOut(t.elapsed());
        Pump();
        QThread::msleep(1);
    }
    return Waited::met(t.elapsed());
}

namespace {
// A widget as a failure names it: its name or its class, and its window's title.
std::string Described(const QWidget* w)
{
    if (!w) return "none";
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (const QWidget* window = w->window(); window && window != w && !window->windowTitle().isEmpty())
        name += QStringLiteral(" in \"%1\"").arg(window->windowTitle());
    else if (!w->windowTitle().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(w->windowTitle());
    return name.toStdString();
}
} // namespace

::testing::AssertionResult WaitForFocus(const std::function<bool()>& state, int timeoutMs)
{
    const Waited waited = WaitUntil(state, timeoutMs);
    ::testing::AssertionResult result(waited);
    if (!waited) {
        const Window* front = Window::frontWindow();
        result << "; the focus on " << Described(QApplication::focusWidget()) << ", the active window "
               << Described(QApplication::activeWindow()) << ", the front window "
               << (front ? front->title().toStdString() : std::string("none"));
        if (const Frame* frame = Frame::instance())
            result << ", the area's active window " << Described(frame->area()->activeSubWindow());
    }
    return result;
}

void ClearTheQuit()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

QLineEdit* OpenCellEditor(const ListBox& list)
{
    // Hidden editors may be among the list's children, so the first visible one is taken.
    for (QLineEdit* e : ListViewForTests(list)->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

void ShowSetupPage(int page)
{
    SetupWindow& setup = ::Setup();
    setup.TabNum.setText(QString::number(page));
    setup.TabPanel1.setValue(page);
    setup.show();
    Pump();
}

void TypeIntoCell(ListBox& list, int row, int column, const QString& text, bool commit)
{
    list.editCell(row, column);
    Pump();
    QLineEdit* editor = OpenCellEditor(list);
    // A failed ASSERT returns from this helper alone: the caller goes on, with the failure on
    // record.
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    if (commit) QTest::keyClick(editor, Qt::Key_Return);
    Pump();
}

void AppTest::SetUp()
{
    // Called for its effect on the environment, ahead of DesktopFolder and the start of the
    // application.
    TestHome();
    // The test home lasts the whole executable: an earlier test's automatic backups would be
    // another file's newer work to this test's event of the same name, and kept aside with a word.
    QDir desktop(DesktopFolder());
    for (const QString& backup : desktop.entryList({QStringLiteral("AutoBackup--*")}, QDir::Files | QDir::Hidden))
        desktop.remove(backup);
    dialogs_ = std::make_unique<DialogScript>();
    printers_ = std::make_unique<PrinterScript>();
    ResetApp();
    ASSERT_TRUE(App().startUp());
}

void AppTest::TearDown()
{
    // Asked before ResetApp, which replaces the application that knows of the quit.
    if (App().hasQuit()) ClearTheQuit();
    dialogs_.reset();
    ResetApp();
    printers_.reset();
}

QString AppTest::home() const { return TestHome(); }

bool RunEnded(int timeoutMs)
{
    return PumpUntil([] { return !Judge().receiptRunning() && !Judge().rescoreRunning(); }, timeoutMs);
}

void ChooseMenuCommand(const char* item)
{
    App().Event_EnableMenuItems();
    MenuItem* command = App().menuBar().find(QString::fromLatin1(item));
    ASSERT_NE(command, nullptr) << item;
    ASSERT_TRUE(command->enabled()) << item;
    command->action()->trigger();
}

std::vector<QuitPath> QuitPaths()
{
    // Each way looks up App() or Setup() when it is called, so the list may be built before the
    // application it is to close.
    return {
        {"File > Quit", [] { App().menuBar().choose(*App().menuBar().find(QStringLiteral("FileQuit"))); }, false},
        {"the frame's close box", [] { App().frame()->close(); }, false},
        {"Exit Tessivar", [] { ::Setup().ExitSetup.push(); }, true},
    };
}
