#pragma once
// A test that runs against the started program: a fresh application object (frame, menu
// bar, hidden data windows) in a private home folder, with scripted dialogs and printers.

#include "support/ScriptedDialogs.h"
#include "support/ScriptedPrinters.h"
#include "support/headless/EventWait.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class ListBox;
class QLineEdit;

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The private folder that stands for the desktop, preferences and documents.
    QString home() const;
    std::unique_ptr<DialogScript> dialogs_;
    ScriptedDialogs& dialogs() { return **dialogs_; }
    // The printers: a printer dialog nobody expected fails the test (it never opens for real).
    std::unique_ptr<PrinterScript> printers_;
    ScriptedPrinters& printers() { return **printers_; }
};

// A program that quit told the thread's event loops to end: every loop started afterwards (a
// modal window's, a box's) would end at once. A turn of the application's own loop, ended
// straight away, clears that for what follows.
void ClearTheQuit();
// Makes TESSIVAR_HOME point at a temporary folder for the whole test executable.
QString TestHome();
// Runs the event loop for about ms milliseconds: lets what is posted settle. Never a wait for
// work to end, which takes as long as a loaded machine makes it: PumpUntil waits for that.
void Pump(int ms = 0);
// Runs the event loop, the deferred deletions of closed windows included, until `done` holds or
// `timeoutMs` has passed, and says which (see WaitUntil); `done` is looked at between batches of
// events, so met means it holds as the wait returns. The ceiling is generous: it only keeps a
// fault from hanging the test, and a sanitizer build on a busy machine is many times slower.
Waited PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000);
// Waits, as WaitUntil does, until a state of the keyboard focus, the active window or the
// front window holds. The window system hands them on in its own time: on a desktop the window
// manager activates a window a moment after it is shown, raised or another one goes, later on a
// busy machine, and the organiser's next key meets the state as it is by then. Each such check
// waits for it and fails only when it never comes; the failure says where the focus, the active
// window and the front window were at the end.
::testing::AssertionResult WaitForFocus(const std::function<bool()>& state, int timeoutMs = 60000);
// Types the text over a cell of the list in its editor, as the organiser does (the cell's text
// selected first); Return commits it unless `commit` is false, and the cell stays open.
void TypeIntoCell(ListBox& list, int row, int column, const QString& text, bool commit = true);
// The Setup window shown on its page `page` (SetupWindow::Grouping, ::Categories, ...), as the
// organiser leaves it to type into its lists.
void ShowSetupPage(int page);
// The editor open on a cell of the list, in sight; null when none is.
QLineEdit* OpenCellEditor(const ListBox& list);
// The receipt runs and the re-totalling of every card (Re-Score All, a merge) go on from the
// event loop: runs it until none is under way any more, its closing messages said and its
// command's last steps done. Whether it ended within the (generous) ceiling.
bool RunEnded(int timeoutMs = 60000);
// Chooses the menu command named `item` (its item name, "FileMergeResults") as the organiser
// does: the menus are brought up to date first, and a greyed command fails the test.
void ChooseMenuCommand(const char* item);

// The ways out of the program, for a quit asked for while work goes on: File > Quit, the frame's
// close box, and Exit Tessivar on the Set Up window, which first asks whether to exit without
// saving (`setUpExit`).
struct QuitPath {
    const char* path;
    std::function<void()> quit;
    bool setUpExit;
};
std::vector<QuitPath> QuitPaths();
