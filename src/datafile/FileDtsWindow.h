#pragma once
// The file-dates register: for every event file saved on this computer, the time and name of
// its last save. Opening an older copy of that file brings a warning, so that it is not saved
// over newer work by mistake. A row is the file's, known by its lasting identity (see
// EventIdentity), not by the event's name: files of one event name (last year's, a Save As copy,
// another file's backup set aside) are files of their own, and an older save of one is no older
// copy of another. The register is kept in the documents folder and lives in this window for the
// whole run; clearing an event leaves the window open.

#include "app/DataWindow.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"

// The columns of FileDts.FDates: one row per file.
namespace FileDatesCol {
enum : int {
    EventName = 0,
    Saved = 1,     // the last save's date and time, "yyyy-MM-dd HH:mm:ss": text order is time order
    FileName = 2,  // the saved file's name, without its folder; its tag: the file's identity (none
                   // in a row an earlier version wrote, which stands for every file of its event name)
};
}

class FileDtsWindow : public DataWindow {
    Q_OBJECT
public:
    FileDtsWindow();

    // FileDatesCol: one row per file, by event name from the last, a name's newest first.
    ListBox FDates;
    PushButton CloseMe;
    // The event file being opened, for the check, and the identity of the file it is a save of
    // (a backup: the file it continues).
    QString amf;
    QString amfFile;

    // Reads the register's file, when there is one.
    void LoadFDates();
    // Records a save of the event (under its present name) to the file at path, whose identity
    // is the event's. A failed write of the register's file is handed back in `error` when one is
    // given, else shown; `inPlace` is set when the file holds the register all the same (the disk
    // did not confirm that it keeps it).
    void AddFDates(const QString& path, QString* error = nullptr, bool* inPlace = nullptr);
    // Warns when the file being opened (amf, of identity amfFile) is older than the last recorded
    // save of the same file.
    void CheckFDates();
    // Rewrites the register's file; a failure is handed back in `error` when one is given, else
    // shown, and changes nothing else; `inPlace` as for AddFDates.
    void SaveFDates(QString* error = nullptr, bool* inPlace = nullptr);
    // Drops rows without a date and every row of a file but its newest.
    void CleanOldFiles();
    void CloseMe_Action();
    // Fits the columns to what they hold, so that long file names read whole.
    void Event_Activate() override;

    // The register's file.
    static QString fileDatesPath();
    // A file's modification time as the register writes it.
    static QString fileDate(const QString& path);
};

FileDtsWindow& FileDts();
