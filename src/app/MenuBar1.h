#pragma once
// The menu bar: five menus of named items. Code finds an item by its name through the
// accessors below; a chosen item reaches its command by the same name.

#include "platform/Menu.h"

// Builds the bar with its five menus.
std::unique_ptr<MenuBar> MakeMenuBar1();

// A new entry of the Open Recent family, joined after the last one with the next index.
MenuItem* NewRecentFilesFileItem();

// Item accessors: the item of that name in the application's menu bar.
MenuItem* RecentFilesFileItem(int index);
MenuItem* FileNew();
MenuItem* FileOpen();
MenuItem* FileRecentFiles();
MenuItem* FileSaveAll();
MenuItem* FileAutoSave();
MenuItem* FileMergeResults();
MenuItem* FileImportSetupData();
MenuItem* ImportSetupDir();
MenuItem* FileImportAllExceptScores();
MenuItem* FileImportTextFile();
MenuItem* FileImportfromEmails();
MenuItem* FileDownloadRemoteRegistrationFiles();
MenuItem* DeleteServerFiles();
MenuItem* FileCheckForCurrentVersion();
MenuItem* FilePrint();
MenuItem* FileQuit();
MenuItem* EditPaste();
MenuItem* EditFindStudent();
MenuItem* SetupData();
MenuItem* DirectorData();
MenuItem* ShowStudents();
MenuItem* Stats();
MenuItem* ViewJudge();
MenuItem* JudgedShow();
MenuItem* ViewResults();
MenuItem* ViewPrintWindow();
MenuItem* ViewStudentLinks();
MenuItem* ViewSMTP();
MenuItem* ViewWelcome();
MenuItem* ViewRecentFiles();
MenuItem* ToolsSetChatsworthPort();
MenuItem* ToolsForceReaderOn();
MenuItem* ToolsCleanGrids();
MenuItem* ToolsSaveVersionNumber();
MenuItem* About();
MenuItem* HelpManual();
