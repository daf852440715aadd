// The menu bar as the user meets it: every caption and shortcut, the enabling rules in each
// state of the event, and the dispatch of commands by item name.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/WelcomeWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "judging/JudgeWindow.h"
#include "platform/ListBox.h"
#include "results/ResultsWindow.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupWindow.h"
#include "platform/Frame.h"
#include "support/AppFixture.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <set>
#include <QPointer>
#include <QRegularExpression>
#include <QDir>

namespace {

struct ItemRow {
    const char* menu;
    const char* name;
    const char* caption;
    const char* shortcut;  // as Qt shows it on Linux; "" none
};

// Every item of the bar in order, menu by menu.
const std::vector<ItemRow> kItems = {
    {"FileMenu", "FileNew", "New", "Ctrl+N"},
    {"FileMenu", "FileOpen", "Open", "Ctrl+O"},
    {"FileMenu", "FileRecentFiles", "Open Recent", ""},
    {"FileMenu", "FileSaveAll", "Save", "Ctrl+S"},
    {"FileMenu", "FileAutoSave", "Auto Backup", ""},
    {"FileMenu", "UntitledMenu4", "-", ""},
    {"FileMenu", "FileMergeResults", "Merge Results from Another Computer", ""},
    {"FileMenu", "UntitledSeparator", "-", ""},
    {"FileMenu", "FileImportSetupData", "Import Setup Data", ""},
    {"FileMenu", "ImportSetupDir", "Import Setup/Directory", ""},
    {"FileMenu", "FileImportAllExceptScores", "Import All Except Scores", ""},
    {"FileMenu", "FileImportTextFile", "Import Text File", ""},
    {"FileMenu", "UntitledMenu3", "-", ""},
    {"FileMenu", "FileImportfromEmails", "Remote Registration Import", "Ctrl+I"},
    {"FileMenu", "FileDownloadRemoteRegistrationFiles", "Download Remote Registration Files from Server", ""},
    {"FileMenu", "DeleteServerFiles", "Delete Remote Registration Files from Server", ""},
    {"FileMenu", "UntitledMenu2", "-", ""},
    {"FileMenu", "FileCheckForCurrentVersion", "Check For Updates", ""},
    {"FileMenu", "UntitledItem", "-", ""},
    {"FileMenu", "FilePrint", "Print", "Ctrl+P"},
    {"FileMenu", "UntitledMenu1", "-", ""},
    {"FileMenu", "FileQuit", "Quit", "Ctrl+Q"},
    {"EditMenu", "EditUndo", "&Undo", "Ctrl+Z"},
    {"EditMenu", "UntitledMenu0", "-", ""},
    {"EditMenu", "EditCut", "Cu&t", "Ctrl+X"},
    {"EditMenu", "EditCopy", "&Copy", "Ctrl+C"},
    {"EditMenu", "EditPaste", "&Paste", "Ctrl+V"},
    {"EditMenu", "EditClear", "Clear", ""},
    {"EditMenu", "EditFindStudent", "Find Student", "Ctrl+F"},
    {"ViewMenu", "SetupData", "Setup", "Ctrl+Alt+E"},
    {"ViewMenu", "DirectorData", "Directors", "Ctrl+Alt+I"},
    {"ViewMenu", "ShowStudents", "Students", "Ctrl+Alt+S"},
    {"ViewMenu", "Stats", "Statistics", "Ctrl+Alt+T"},
    {"ViewMenu", "ViewJudge", "Judge", "Ctrl+Alt+J"},
    {"ViewMenu", "JudgedShow", "Judged List", "Ctrl+Alt+U"},
    {"ViewMenu", "ViewResults", "Results", "Ctrl+Alt+R"},
    {"ViewMenu", "ViewPrintWindow", "Print Window", "Ctrl+Alt+P"},
    {"ViewMenu", "ViewStudentLinks", "Student Links", "Ctrl+Alt+L"},
    {"ViewMenu", "ViewSMTP", "SMTP", ""},
    {"ViewMenu", "ViewWelcome", "Welcome!", ""},
    {"ViewMenu", "ViewRecentFiles", "Recent Files", ""},
    {"ViewMenu", "ViewFileDates", "File Dates", ""},
    {"ToolsMenu", "ToolsSetChatsworthPort", "Set Chatsworth Port", ""},
    {"ToolsMenu", "ToolsForceReaderOn", "Force Reader On", ""},
    {"ToolsMenu", "ToolsCleanGrids", "Clean Grids", ""},
    {"ToolsMenu", "ToolsDeletePrintFile", "Delete Print File", ""},
    {"ToolsMenu", "UntitledItem", "-", ""},
    {"ToolsMenu", "ToolsSaveVersionNumber", "Save Version Number", ""},
    {"HelpMenu", "About", "About", ""},
    {"HelpMenu", "HelpManual", "Manual", ""},
};

// Items with a command handler and a place in the bar (titles, separators, Open Recent and
// the platform's editing commands excluded).
std::vector<QString> commandItems()
{
    std::vector<QString> out;
    for (const ItemRow& r : kItems) {
        QString n = QString::fromLatin1(r.name);
        if (QString::fromLatin1(r.caption) == QLatin1String("-")) continue;
        if (n == QLatin1String("FileRecentFiles")) continue;
        if (n.startsWith(QLatin1String("Edit")) && n != QLatin1String("EditPaste") &&
            n != QLatin1String("EditFindStudent"))
            continue;
        out.push_back(n);
    }
    return out;
}

std::set<QString> disabledItems()
{
    App().menuBar().refreshEnabled();
    std::set<QString> out;
    for (const QString& n : commandItems())
        if (!App().menuBar().find(n)->enabled()) out.insert(n);
    return out;
}

class MenuTest : public AppTest {};

TEST_F(MenuTest, BarHoldsEveryMenuAndItemWithCaptionAndShortcut)
{
    MenuBar& bar = App().menuBar();
    const char* titles[][2] = {{"FileMenu", "&File"}, {"EditMenu", "&Edit"}, {"ViewMenu", "&View"},
                               {"ToolsMenu", "&Tools"}, {"HelpMenu", "&Help"}};
    ASSERT_EQ(bar.count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bar.child(i)->name(), QString::fromLatin1(titles[i][0]));
        EXPECT_EQ(bar.child(i)->text(), QString::fromLatin1(titles[i][1]));
        EXPECT_EQ(bar.child(i)->action()->text(), QString::fromLatin1(titles[i][1]));
    }
    std::map<QString, int> position;
    for (const ItemRow& r : kItems) {
        MenuItem* menu = bar.find(QString::fromLatin1(r.menu));
        ASSERT_NE(menu, nullptr);
        int& i = position[QString::fromLatin1(r.menu)];
        MenuItem* item = menu->child(i++);
        ASSERT_NE(item, nullptr) << r.name;
        EXPECT_EQ(item->name(), QString::fromLatin1(r.name));
        EXPECT_EQ(item->text(), QString::fromLatin1(r.caption));
        EXPECT_TRUE(item->autoEnable);
        if (!item->isSeparator()) {
            EXPECT_EQ(item->action()->text(), QString::fromLatin1(r.caption)) << r.name;
            EXPECT_EQ(item->action()->shortcut().toString(), QString::fromLatin1(r.shortcut)) << r.name;
        } else {
            EXPECT_TRUE(item->action()->isSeparator()) << r.name;
        }
    }
    for (auto& [menu, count] : position) EXPECT_EQ(bar.find(menu)->count(), count) << menu.toStdString();

    // Open Recent starts with the single entry "None", index 0.
    MenuItem* recent = FileRecentFiles();
    ASSERT_EQ(recent->count(), 1);
    EXPECT_EQ(recent->child(0)->name(), QStringLiteral("RecentFilesFileItem"));
    EXPECT_EQ(recent->child(0)->text(), QStringLiteral("None"));
    EXPECT_EQ(RecentFilesFileItem(0), recent->child(0));
    EXPECT_NE(recent->action()->menu(), nullptr);
}

TEST_F(MenuTest, RecentEntriesJoinTheFamilyWithTheNextIndex)
{
    MenuItem* first = RecentFilesFileItem(0);
    MenuItem* second = NewRecentFilesFileItem();
    MenuItem* third = NewRecentFilesFileItem();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->index, 1);
    EXPECT_EQ(third->index, 2);
    EXPECT_EQ(RecentFilesFileItem(0), first);
    EXPECT_EQ(RecentFilesFileItem(2), third);
    EXPECT_EQ(FileRecentFiles()->count(), 3);
    EXPECT_EQ(FileRecentFiles()->menu()->actions().size(), 3);
}

// The Welcome text sends the organiser to commands as "Menu/Command": each names a menu of the
// bar and begins with the caption of a command of that menu.
TEST_F(MenuTest, TheWelcomeTextNamesCommandsByTheirCaptionsInTheirMenus)
{
    const auto plain = [](QString caption) { return caption.remove(u'&').remove(u'!'); };
    const QString text = WelcomeWindow::welcomeText();
    const QRegularExpression named(QStringLiteral("\\b([A-Z][a-z]+)/([A-Z][^.,\\n]*)"));
    int count = 0;
    for (auto m = named.globalMatch(text); m.hasNext(); ++count) {
        const QRegularExpressionMatch at = m.next();
        const QString said = at.captured(0);
        const MenuItem* menu = nullptr;
        for (int i = 0; i < App().menuBar().count(); ++i)
            if (plain(App().menuBar().child(i)->text()) == at.captured(1)) menu = App().menuBar().child(i);
        ASSERT_NE(menu, nullptr) << said.toStdString();
        // The longest caption that the words after the "/" begin with.
        QString found;
        for (int i = 0; i < menu->count(); ++i) {
            const QString caption = plain(menu->child(i)->text());
            const QString rest = at.captured(2);
            if (rest.startsWith(caption) && (rest.size() == caption.size() || rest[caption.size()] == u' ') &&
                caption.size() > found.size())
                found = caption;
        }
        EXPECT_FALSE(found.isEmpty()) << said.toStdString();
        // "File/Open or File/Open Recent": the next name is looked at on its own.
        const QString rest = at.captured(2).mid(found.size());
        if (rest.startsWith(QStringLiteral(" or "))) m = named.globalMatch(text, at.capturedStart(2) + found.size());
    }
    EXPECT_GE(count, 5);
}

TEST(MenuOwnership, EveryMenuGoesWithItsBar)
{
    // Menus, submenus (Open Recent) and recent entries added later are owned by the bar, so
    // that none of them outlives it: each start of the program would otherwise leak them.
    std::vector<QPointer<QMenu>> menus;
    {
        std::unique_ptr<MenuBar> bar = MakeMenuBar1();
        MenuItem* recent = bar->find(QStringLiteral("FileRecentFiles"));
        ASSERT_NE(recent, nullptr);
        ASSERT_NE(recent->menu(), nullptr);
        bar->installClone(std::make_unique<MenuItem>(QStringLiteral("RecentFilesFileItem"), QStringLiteral("b.tsv")));
        std::function<void(MenuItem*)> walk = [&](MenuItem* m) {
            for (const auto& c : m->children()) {
                if (c->menu()) {
                    menus.emplace_back(c->menu());
                    EXPECT_NE(c->menu()->parent(), nullptr) << c->name().toStdString();
                }
                walk(c.get());
            }
        };
        walk(bar.get());
    }
    for (const QPointer<QMenu>& m : menus) EXPECT_TRUE(m.isNull());
}

TEST_F(MenuTest, EnablingRulesFollowTheStateOfTheEvent)
{
    using S = std::set<QString>;
    // At start-up: no name, no students, keyboard input.
    EXPECT_EQ(disabledItems(),
              (S{"FileImportTextFile", "FileImportfromEmails", "FileDownloadRemoteRegistrationFiles",
                 "FileMergeResults", "ToolsForceReaderOn", "FileCheckForCurrentVersion"}));

    // A named event without students: the registration imports open up.
    ::Setup().Groups.setCell(0, GroupsCol::Name, QStringLiteral("Spring Honors"));
    EXPECT_EQ(disabledItems(), (S{"FileMergeResults", "ToolsForceReaderOn", "FileCheckForCurrentVersion"}));

    // One student: the registration imports close again; merge still needs results.
    Students().StudentList.addRow({QStringLiteral("1001"), QStringLiteral("Ann")});
    EXPECT_EQ(disabledItems(),
              (S{"FileImportTextFile", "FileImportfromEmails", "FileDownloadRemoteRegistrationFiles",
                 "FileMergeResults", "ToolsForceReaderOn", "FileCheckForCurrentVersion"}));

    Results().rList.addRow({QString(), QStringLiteral("01-Flute"), QStringLiteral("1001")});
    Judge().ChatsworthACP100.setChecked(true);
    EXPECT_EQ(disabledItems(),
              (S{"FileImportTextFile", "FileImportfromEmails", "FileDownloadRemoteRegistrationFiles",
                 "FileCheckForCurrentVersion"}));

    Judge().KBoard.setChecked(true);
    EXPECT_TRUE(disabledItems().count(QStringLiteral("ToolsForceReaderOn")));
}

TEST_F(MenuTest, ResultsFilterDisablesAllButFileDates)
{
    NewRecentFilesFileItem();
    RecentFiles().Recent.addRow({QStringLiteral("a.tvd")});
    RecentFiles().Recent.addRow({QStringLiteral("b.tvd")});
    App().FilterOpen = true;
    std::set<QString> disabled = disabledItems();
    for (const QString& n : commandItems())
        EXPECT_EQ(disabled.count(n) == 1, n != QLatin1String("ViewFileDates")) << n.toStdString();
    EXPECT_FALSE(RecentFilesFileItem(0)->enabled());
    EXPECT_FALSE(RecentFilesFileItem(1)->enabled());
    EXPECT_TRUE(App().menuBar().find(QStringLiteral("EditUndo"))->enabled());

    // The first refresh after the filter closes gives everything back.
    App().FilterOpen = false;
    EXPECT_FALSE(disabledItems().count(QStringLiteral("FileQuit")));
    EXPECT_TRUE(RecentFilesFileItem(1)->enabled());
}

TEST_F(MenuTest, ShortcutIsCheckedAgainstTheRulesWhenItFires)
{
    // The menu was last refreshed with the filter open; the shortcut comes after it closed.
    App().FilterOpen = true;
    App().menuBar().refreshEnabled();
    App().FilterOpen = false;
    ::Setup().hide();
    App().frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(App().frame()));
    QTest::keyClick(App().frame(), Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    Pump();
    EXPECT_TRUE(::Setup().visible());

    // And the other way round: enabled at the last refresh, disabled when it fires.
    ::Setup().hide();
    App().menuBar().refreshEnabled();
    App().FilterOpen = true;
    QTest::keyClick(App().frame(), Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    Pump();
    EXPECT_FALSE(::Setup().visible());
    App().FilterOpen = false;
}

TEST_F(MenuTest, ViewCommandsShowTheExistingHiddenWindows)
{
    struct { const char* item; Window* window; } rows[] = {
        {"SetupData", &::Setup()}, {"ShowStudents", &Students()}, {"ViewJudge", &Judge()},
        {"ViewResults", &Results()}, {"ViewRecentFiles", &RecentFiles()},
    };
    for (auto& r : rows) {
        EXPECT_FALSE(r.window->visible());
        App().menuBar().find(QString::fromLatin1(r.item))->action()->trigger();
        EXPECT_TRUE(r.window->visible()) << r.item;
        EXPECT_EQ(Window::frontWindow(), r.window) << r.item;
    }
    // Directors in front of itself: the window's own handler passes the command on.
    Director().show();
    EXPECT_TRUE(App().dispatchCommand(QStringLiteral("DirectorData")) == false);
    EXPECT_TRUE(Director().visible());
}

TEST_F(MenuTest, CommandsWithQuestionsAskAndObeyTheAnswer)
{
    // Clean Grids: only Yes cleans.
    Students().StudentList.addRow({QStringLiteral("1001")});
    Students().StudentList.addRow({QString()});
    dialogs().answer(QStringLiteral("Would you like to remove empty grid rows?"), QStringLiteral("No"));
    App()._ToolsCleanGrids_Action();
    EXPECT_EQ(Students().StudentList.rowCount(), 2);
    dialogs()
        .answer(QStringLiteral("Would you like to remove empty grid rows?"), QStringLiteral("Yes"))
        .answer(QStringLiteral("StudentList: 1"))
        .answer(QStringLiteral("Blank Rows automatically removed: 1"));
    App()._ToolsCleanGrids_Action();
    EXPECT_EQ(Students().StudentList.rowCount(), 1);

    // Import Text File without an active category is refused.
    ::Setup().Category.setColumnCount(8);
    ::Setup().Category.addRow({QString(), QString(), QStringLiteral("Flute")});
    dialogs().answer(QStringLiteral("Please setup Tessivar before importing."));
    EXPECT_TRUE(App()._FileImportTextFile_Action());

    // Merge answered Cancel does nothing more.
    dialogs().answer(QStringLiteral("merge results from another computer"), QStringLiteral("Cancel"));
    App()._FileMergeResults_Action();
    EXPECT_TRUE(RunEnded());

    // Open Recent with only "None".
    dialogs().answer(QStringLiteral("There are no recent files."));
    EXPECT_TRUE(App()._RecentFilesFileItem_Action(0));
    // An entry whose file has gone names it with its folder and asks nothing else.
    MenuItem* e = NewRecentFilesFileItem();
    e->setText(QStringLiteral("Gone.tvd"));
    e->tag = home() + QStringLiteral("/Gone.tvd");
    const QString gone = QStringLiteral("This file could not be found: \n") + QDir::toNativeSeparators(e->tag.toString());
    dialogs().answer(gone);
    EXPECT_FALSE(App()._RecentFilesFileItem_Action(1));
    // "None" on an entry other than the first is an ordinary entry.
    e->setText(QStringLiteral("None"));
    dialogs().answer(gone);
    App()._RecentFilesFileItem_Action(1);

    // Help > Manual without the manual beside the program.
    dialogs().answer(QStringLiteral("The Tessivar Manual was not found."));
    App()._HelpManual_Action();
}

TEST_F(MenuTest, SaveIsRefusedWhileABackupIsBeingWritten)
{
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupRed());
    dialogs().answer(QStringLiteral("An Auto-Backup is in progress. Please wait a second or two and try saving again."));
    EXPECT_TRUE(App()._FileSaveAll_Action());
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupGreen());
}

} // namespace
