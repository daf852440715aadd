#pragma once

#include "app/DataWindow.h"
#include "platform/ListBox.h"

class RecentFilesWindow : public DataWindow {
    Q_OBJECT
public:
    RecentFilesWindow();
    // Reads the preferences file (card-reader port and recent files), when there is one.
    void OpenPrefs();
    // Newest first, at most 10 rows: the file's name, and its path in the tag of column 1.
    ListBox Recent;
};

RecentFilesWindow& RecentFiles();
