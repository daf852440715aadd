#pragma once
// The remote registration import: every data file of a folder (one per school, from the
// remote registration service by e-mail or by the download from its server) becomes a
// director and the school's students, and the completion pass then numbers and schedules
// them. The window also holds the completion pass that ends every import and the reschedule,
// and its flag NoSortWindow: while it is ticked, a press of the roster's Jdg heading sorts
// without asking the secondary-sort question (the completion pass sorts that way).
//
// The folder the download fetched is handed over with OpenDownloadedFolder.

#include "formats/RemoteRegistration.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"
#include "schedule/Linking.h"

#include <QList>
#include <QString>
#include <QStringList>

// The end of the name of a failed or stopped download's folder ("ABCD 2025_03_14 10.22.33
// (incomplete)"): it holds only some of the schools' files and is never imported.
inline const QString kIncompleteDownloadMark = QStringLiteral("(incomplete)");
// The end of the name of a download's folder while its files come ("ABCD 2025_03_14 10.22.33
// (unfinished)"); one left so was never finished (the program was stopped during it): a file
// may be missing or cut short, and it is never imported.
inline const QString kUnfinishedDownloadMark = QStringLiteral("(unfinished)");

class ImportFromEmailsWindow : public Window {
    Q_OBJECT
public:
    ImportFromEmailsWindow();

    // --- Controls ------------------------------------------------------------------------------
    StaticText StaticText3;
    StaticText Dir;        // the chosen folder's name; empty: no folder chosen
    StaticText StaticText4;
    StaticText WorkingOn;  // the item being read: "File#3 name"
    PushButton Directory;
    PushButton Process;
    ListBox FirstStop;     // hidden: the lines of the last data file read
    CheckBox NoSortWindow;  // hidden flag

    // --- Properties ----------------------------------------------------------------------------
    // The folder whose files are imported; empty until one is chosen or handed over.
    QString FilesToImport;
    // Element 0 the folder's absolute path, then the names of its items in listing order.
    QStringList FileList{QString()};

    // --- Operations ----------------------------------------------------------------------------
    // Asks for the folder and lists it.
    void Directory_Action();
    // Imports every listed data file of this event, completes the roster and asks for a
    // backup. Refused, with nothing changed, for the folder of a failed download, a folder
    // that cannot be read, and while the event has students or no name.
    void Process_Action();
    // Lists FilesToImport into Dir and FileList: every item, hidden ones and folders included,
    // by name ignoring case, so that the order of the schools (and so their students' IDs)
    // never depends on the file system. A folder that cannot be read lists nothing, and
    // Process lists it again.
    void GetTheListOfFiles();
    // Take in a school's director record and its students; Process adds what all the files
    // gave to each list at once.
    void EnterDirectorData(const RemoteRegistration& school);
    void EnterStudentData(const RemoteRegistration& school);

    // The hand-off of the download from the remote registration server: shows the Director
    // and Students windows and this window in front, sets FilesToImport to the folder, lists
    // it and disables the Directory button for the life of this window; the organiser then
    // presses Process.
    void OpenDownloadedFolder(const QString& folder);

    // Why Process would refuse now (the event has students, or no name); empty when it may run.
    static QString ProcessRefusal();
    // Why Process refuses the listed folder: it is what a failed or stopped download left, or
    // a download still under way or never finished, and files are missing from it. Empty for
    // any other folder.
    static QString FolderRefusal(const QString& folderName);
    // Why Process refuses a folder that cannot be read (gone, a share unreachable, no
    // permission), with the system's reason. Empty when it can be read.
    static QString UnreadableFolderRefusal(const QString& folderName, const QString& path);
    // The message Process ends with: each data file it could not read, and the case of a
    // folder without a single data file of this event. Empty when there is nothing to tell.
    struct Skipped {
        QString name;
        QString reason;
    };
    static QString SkipMessage(const QList<Skipped>& skipped, int imported, const QString& eventName,
                               const QString& folderName);

    // --- The completion pass (imports/Completion.cpp; CompleteImportedStudents tells what it
    // does and promises) -------------------------------------------------------------------------
    // The whole pass; false, with nothing changed, when the IDs it needs would pass 9999. The
    // secondary records' IDs are collected from the lists as they stand.
    bool completeFiles(bool skipIDs);
    // The same with the secondary records' IDs collected by the caller before it took the
    // secondary records out.
    bool completeFiles(bool skipIDs, SecondaryIds kept);
    // Gives every row without an ID the next free ID, in roster order, above every kept
    // secondary ID.
    void AssignIDs(const SecondaryIds& kept);
    // Judge rooms from the categories, the roster sorted by room, slots from 000 and times.
    void AssignJudPosTime();
    // The position before the first one of the judge-room block that starts at row.
    int FindNextPosition(int row);

private:
    // Rows gathered from the data files, added to the lists in one go each.
    QList<QStringList> directorRows_;
    QList<QStringList> studentRows_;
    CategoryLookup categories_;  // the event's, as Process found them
    // The last listing could not read the folder.
    bool listingFailed_ = false;
};

ImportFromEmailsWindow& ImportFromEmails();
