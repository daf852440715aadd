#pragma once
// The recent event files and the preferences file that keeps them, with the card reader's
// port, from one run to the next. The list lives in this window for the whole run; clearing
// an event leaves the window open.

#include "app/DataWindow.h"
#include "platform/ListBox.h"

#include <vector>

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

    // RecentCol: the file's name, and its save-info (the absolute path in Base64) with, in the
    // tag, the path it resolves to, or none.
    ListBox Recent;

    void Event_Activate() override;
    // A click in column 1 shows the file's name and where it is. Always false.
    bool Recent_CellClick(int row, int column, int x, int y);

    // Reads the preferences file, when there is one: the port choice, then the files. A write of
    // it cut off on the way is put right first; answers what is to be said of that.
    QString OpenPrefs();
    // Puts the file at the top (one row per name, letter case ignored; at most ten from here),
    // then rewrites the preferences file and the Open Recent entries. A failed write of the
    // preferences file is handed back in `error` when one is given, else shown; `inPlace` is set
    // when the file holds the list all the same (the disk did not confirm that it keeps it).
    void AddFileToRecent(const QString& path, QString* error = nullptr, bool* inPlace = nullptr);
    // The list as it stands, and the same put back (and saved): a save that lists its file before
    // it writes takes it out again when nothing was written.
    struct Entry {
        QString name, info, file;
    };
    std::vector<Entry> entries() const;
    void putBack(const std::vector<Entry>& entries, QString* error = nullptr);
    // Rewrites the preferences file: the port choice text, then name and save-info of each
    // file. A failed write is handed back in `error` when one is given, else shown with its
    // reason; `inPlace` as for AddFileToRecent.
    void SavePrefs(QString* error = nullptr, bool* inPlace = nullptr);
    // Gives the Open Recent entries the names and files of the rows.
    void MenuInstallation();

    static QString ConvertFolderItemToString(const QString& path);
    // The file a save-info names, or the empty text when it names none.
    static QString ConvertStringToFolderItem(const QString& text);

    // The preferences file's path.
    static QString prefsPath();
};

RecentFilesWindow& RecentFiles();
