/*
 * Builds the application's menu bar from literal names and captions, and looks its items up again
 * by name. MakeMenuBar1 makes an empty bar and passes it through one builder per menu; a builder
 * appends its title first and then its items, because add finds the menu by name in the bar built
 * so far. The builders work only on the bar they are handed, while the accessors at the end go
 * through App().menuBar() and so need the bar to be installed there. The name strings tie the two
 * halves together and have to agree.
 */
#include "app/MenuBar1.h"

#include "app/App.h"

namespace {
// Appends one item to the named menu; a shortcut of null means none is set at all.
void add(MenuBar& bar, const char* menu, const char* name, const char* caption,
         const char* shortcut)
{
    // Both strings are read as Latin-1, so a name or caption with a character outside it, such as
    // a curly quote, would come out garbled.
    auto item = std::make_unique<MenuItem>(QString::fromLatin1(name), QString::fromLatin1(caption));
    // Set for the items made here, but not for the menu titles or the first Open Recent entry,
    // which are built without this function.
    item->autoEnable = true;
    if (shortcut) item->setKeyboardShortcut(QString::fromLatin1(shortcut));
    // The lookup result is used directly, so title must already have run for this menu. Items keep
    // the order of the calls, and the move leaves item empty: whatever is to be set on it goes
    // before this line.
    bar.find(QString::fromLatin1(menu))->append(std::move(item));
}

// Appends a top-level menu to the bar itself. Its name is the key that later add calls pass as
// their menu argument; the caption plays no part in finding it.
void title(MenuBar& bar, const char* name, const char* caption)
{
    auto item = std::make_unique<MenuItem>(QString::fromLatin1(name), QString::fromLatin1(caption));
    bar.append(std::move(item));
}

// Names and captions are independent: the item shown as Save is named FileSaveAll, and Remote
// Registration Import is FileImportfromEmails. A caption can be reworded without touching the
// accessors, whereas a changed name has to be changed in its accessor too.
void Untitled1(MenuBar& bar)
{
    title(bar, "FileMenu", "&File");
    add(bar, "FileMenu", "FileNew", "New", "Cmd+N");
    add(bar, "FileMenu", "FileOpen", "Open", "Cmd+O");
    add(bar, "FileMenu", "FileRecentFiles", "Open Recent", nullptr);
    {
        // This entry sits one level deeper than add is used for, under Open Recent instead of
        // directly under a menu title, so it is built by hand. It needs FileRecentFiles to have
        // been appended just before.
        auto entry = std::make_unique<MenuItem>(QStringLiteral("RecentFilesFileItem"), QStringLiteral("None"));
        // Entries of this family share one name and are told apart by index; this is the one
        // RecentFilesFileItem(0) asks for.
        entry->index = 0;
        bar.find(QStringLiteral("FileMenu"))->find(QStringLiteral("FileRecentFiles"))->append(std::move(entry));
    }
    add(bar, "FileMenu", "FileSaveAll", "Save", "Cmd+S");
    add(bar, "FileMenu", "FileAutoSave", "Auto Backup", "");
    // No accessor asks for the entries captioned "-", and the name UntitledItem is even used again
    // in the Tools menu. An item that code has to find needs a name of its own.
    add(bar, "FileMenu", "UntitledMenu4", "-", nullptr);
    add(bar, "FileMenu", "FileMergeResults", "Merge Results from Another Computer", "");
    add(bar, "FileMenu", "UntitledSeparator", "-", nullptr);
    add(bar, "FileMenu", "FileImportSetupData", "Import Setup Data", "");
    add(bar, "FileMenu", "ImportSetupDir", "Import Setup/Directory", "");
    add(bar, "FileMenu", "FileImportAllExceptScores", "Import All Except Scores", "");
    add(bar, "FileMenu", "FileImportTextFile", "Import Text File", "");
    add(bar, "FileMenu", "UntitledMenu3", "-", nullptr);
    add(bar, "FileMenu", "FileImportfromEmails", "Remote Registration Import", "Cmd+I");
    add(bar, "FileMenu", "FileDownloadRemoteRegistrationFiles", "Download Remote Registration Files from Server", "");
    add(bar, "FileMenu", "DeleteServerFiles", "Delete Remote Registration Files from Server", "");
    add(bar, "FileMenu", "UntitledMenu2", "-", nullptr);
    add(bar, "FileMenu", "FileCheckForCurrentVersion", "Check For Updates", "");
    add(bar, "FileMenu", "UntitledItem", "-", nullptr);
    add(bar, "FileMenu", "FilePrint", "Print", "Cmd+P");
    add(bar, "FileMenu", "UntitledMenu1", "-", nullptr);
    add(bar, "FileMenu", "FileQuit", "Quit", "Cmd+Q");
}

// Only Paste and Find Student have accessors below; Undo, Cut, Copy and Clear are named in the
// bar, but no function here returns them.
void Untitled2(MenuBar& bar)
{
    title(bar, "EditMenu", "&Edit");
    add(bar, "EditMenu", "EditUndo", "&Undo", "Cmd+Z");
    add(bar, "EditMenu", "UntitledMenu0", "-", nullptr);
    add(bar, "EditMenu", "EditCut", "Cu&t", "Cmd+X");
    add(bar, "EditMenu", "EditCopy", "&Copy", "Cmd+C");
    add(bar, "EditMenu", "EditPaste", "&Paste", "Cmd+V");
    add(bar, "EditMenu", "EditClear", "Clear", "");
    add(bar, "EditMenu", "EditFindStudent", "Find Student", "Cmd+F");
}

// The welcome window's text sends the reader to View/Setup and View/Welcome, so rewording those
// captions calls for a change in that text as well.
void Untitled3(MenuBar& bar)
{
    title(bar, "ViewMenu", "&View");
    add(bar, "ViewMenu", "SetupData", "Setup", "Cmd+Option+E");
    add(bar, "ViewMenu", "DirectorData", "Directors", "Cmd+Option+I");
    add(bar, "ViewMenu", "ShowStudents", "Students", "Cmd+Option+S");
    add(bar, "ViewMenu", "Stats", "Statistics", "Cmd+Option+T");
    add(bar, "ViewMenu", "ViewJudge", "Judge", "Cmd+Option+J");
    add(bar, "ViewMenu", "JudgedShow", "Judged List", "Cmd+Option+U");
    add(bar, "ViewMenu", "ViewResults", "Results", "Cmd+Option+R");
    add(bar, "ViewMenu", "ViewPrintWindow", "Print Window", "Cmd+Option+P");
    add(bar, "ViewMenu", "ViewStudentLinks", "Student Links", "Cmd+Option+Alt L");
    add(bar, "ViewMenu", "ViewSMTP", "SMTP", "");
    add(bar, "ViewMenu", "ViewWelcome", "Welcome!", "");
    add(bar, "ViewMenu", "ViewRecentFiles", "Recent Files", "");
    add(bar, "ViewMenu", "ViewFileDates", "File Dates", "");
}

void Untitled4(MenuBar& bar)
{
    title(bar, "ToolsMenu", "&Tools");
    add(bar, "ToolsMenu", "ToolsSetChatsworthPort", "Set Chatsworth Port", "");
    add(bar, "ToolsMenu", "ToolsForceReaderOn", "Force Reader On", "");
    add(bar, "ToolsMenu", "ToolsCleanGrids", "Clean Grids", "");
    add(bar, "ToolsMenu", "ToolsDeletePrintFile", "Delete Print File", "");
    add(bar, "ToolsMenu", "UntitledItem", "-", nullptr);
    add(bar, "ToolsMenu", "ToolsSaveVersionNumber", "Save Version Number", "");
}

// The welcome text also points to Help/Manual and Help/About, the two captions given here.
void Untitled6(MenuBar& bar)
{
    title(bar, "HelpMenu", "&Help");
    add(bar, "HelpMenu", "About", "About", "");
    add(bar, "HelpMenu", "HelpManual", "Manual", "");
}
} // namespace

// The caller receives ownership of the bar; nothing here installs it in the application. The order
// of the calls is the order in which the menus are appended: File, Edit, View, Tools, Help.
std::unique_ptr<MenuBar> MakeMenuBar1()
{
    auto bar = std::make_unique<MenuBar>(QStringLiteral("MenuBar1"));
    Untitled1(*bar);
    Untitled2(*bar);
    Untitled3(*bar);
    Untitled4(*bar);
    Untitled6(*bar);
    return bar;
}

// The entry starts with the same name and caption as the first one. No index is set here: the
// entry is moved into installClone, and the numbering is left to that call.
MenuItem* NewRecentFilesFileItem()
{
    auto entry = std::make_unique<MenuItem>(QStringLiteral("RecentFilesFileItem"), QStringLiteral("None"));
    return App().menuBar().installClone(std::move(entry));
}

MenuItem* RecentFilesFileItem(int index)
{
    return App().menuBar().find(QStringLiteral("RecentFilesFileItem"), index);
}
// This accessor and those after it ask the bar again at every call and keep no pointer. The string
// repeats the builder's by hand, so the compiler does not notice when the two stop matching.
MenuItem* FileNew() { return App().menuBar().find(QStringLiteral("FileNew")); }
MenuItem* FileOpen() { return App().menuBar().find(QStringLiteral("FileOpen")); }
MenuItem* FileRecentFiles() { return App().menuBar().find(QStringLiteral("FileRecentFiles")); }
MenuItem* FileSaveAll() { return App().menuBar().find(QStringLiteral("FileSaveAll")); }
// This is the menu item only: the switch itself is the AutoSave flag of App(), and the window that
// changes it is AutoSaveWindow().
MenuItem* FileAutoSave() { return App().menuBar().find(QStringLiteral("FileAutoSave")); }
MenuItem* FileMergeResults() { return App().menuBar().find(QStringLiteral("FileMergeResults")); }
MenuItem* FileImportSetupData() { return App().menuBar().find(QStringLiteral("FileImportSetupData")); }
MenuItem* ImportSetupDir() { return App().menuBar().find(QStringLiteral("ImportSetupDir")); }
MenuItem* FileImportAllExceptScores() { return App().menuBar().find(QStringLiteral("FileImportAllExceptScores")); }
MenuItem* FileImportTextFile() { return App().menuBar().find(QStringLiteral("FileImportTextFile")); }
MenuItem* FileImportfromEmails() { return App().menuBar().find(QStringLiteral("FileImportfromEmails")); }
MenuItem* FileDownloadRemoteRegistrationFiles() { return App().menuBar().find(QStringLiteral("FileDownloadRemoteRegistrationFiles")); }
MenuItem* DeleteServerFiles() { return App().menuBar().find(QStringLiteral("DeleteServerFiles")); }
MenuItem* FileCheckForCurrentVersion() { return App().menuBar().find(QStringLiteral("FileCheckForCurrentVersion")); }
MenuItem* FilePrint() { return App().menuBar().find(QStringLiteral("FilePrint")); }
MenuItem* FileQuit() { return App().menuBar().find(QStringLiteral("FileQuit")); }
MenuItem* EditPaste() { return App().menuBar().find(QStringLiteral("EditPaste")); }
MenuItem* EditFindStudent() { return App().menuBar().find(QStringLiteral("EditFindStudent")); }
// Returns the menu item; the set-up window is reached through Setup().
MenuItem* SetupData() { return App().menuBar().find(QStringLiteral("SetupData")); }
MenuItem* DirectorData() { return App().menuBar().find(QStringLiteral("DirectorData")); }
MenuItem* ShowStudents() { return App().menuBar().find(QStringLiteral("ShowStudents")); }
MenuItem* Stats() { return App().menuBar().find(QStringLiteral("Stats")); }
MenuItem* ViewJudge() { return App().menuBar().find(QStringLiteral("ViewJudge")); }
MenuItem* JudgedShow() { return App().menuBar().find(QStringLiteral("JudgedShow")); }
MenuItem* ViewResults() { return App().menuBar().find(QStringLiteral("ViewResults")); }
MenuItem* ViewPrintWindow() { return App().menuBar().find(QStringLiteral("ViewPrintWindow")); }
MenuItem* ViewStudentLinks() { return App().menuBar().find(QStringLiteral("ViewStudentLinks")); }
MenuItem* ViewSMTP() { return App().menuBar().find(QStringLiteral("ViewSMTP")); }
// The item in the View menu, whereas Welcome() returns the window.
MenuItem* ViewWelcome() { return App().menuBar().find(QStringLiteral("ViewWelcome")); }
MenuItem* ViewRecentFiles() { return App().menuBar().find(QStringLiteral("ViewRecentFiles")); }
MenuItem* ToolsSetChatsworthPort() { return App().menuBar().find(QStringLiteral("ToolsSetChatsworthPort")); }
MenuItem* ToolsForceReaderOn() { return App().menuBar().find(QStringLiteral("ToolsForceReaderOn")); }
MenuItem* ToolsCleanGrids() { return App().menuBar().find(QStringLiteral("ToolsCleanGrids")); }
MenuItem* ToolsSaveVersionNumber() { return App().menuBar().find(QStringLiteral("ToolsSaveVersionNumber")); }
// The item in the Help menu, whereas AboutWindow() returns the window.
MenuItem* About() { return App().menuBar().find(QStringLiteral("About")); }
MenuItem* HelpManual() { return App().menuBar().find(QStringLiteral("HelpManual")); }
