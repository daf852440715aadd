#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"

// The columns of RecentFiles.Recent: newest first, at most ten rows.
namespace RecentCol {
enum : int {
    Name = 0,  // the file's name, the caption of its Open Recent entry
    File = 1,  // its tag holds the file itself
};
}

class RecentFilesWindow : public DataWindow {
    Q_OBJECT
public:
    RecentFilesWindow();
    // Reads the preferences file (card-reader port and recent files), when there is one.
    void OpenPrefs();
    // Rewrites the preferences file: the card reader's port choice, then each recent file's
    // name and reference, one value a line.
    void SavePrefs();
    // RecentCol
    ListBox Recent;
};

RecentFilesWindow& RecentFiles();
