/*
 * Turns a folder of remote registration files into director and student rows and hands them to the
 * completion pass. A folder arrives through Directory_Action or OpenDownloadedFolder; both set
 * FilesToImport and call GetTheListOfFiles, which fills Dir and FileList. Process_Action first
 * looks for a reason to refuse, then reads the items one by one, and EnterDirectorData and
 * EnterStudentData gather their rows in directorRows_ and studentRows_. The visible lists are
 * touched only after the last file has been read.
 */
#include "imports/ImportFromEmailsWindow.h"

#include "app/App.h"
#include "imports/Completion.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/FolderItems.h"
#include "roster/DirectorWindow.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupWindow.h"

#include <QDir>
#include <QFileInfo>

ImportFromEmailsWindow::ImportFromEmailsWindow()
    : Window(QStringLiteral("ImportFromEmails"), QStringLiteral("Remote Registration Import"), 342, 193),
      StaticText3(this, QStringLiteral("StaticText3"), 20, 14, 100, 20, QStringLiteral("Directory:")),
      Dir(this, QStringLiteral("Dir"), 20, 37, 302, 20),
      StaticText4(this, QStringLiteral("StaticText4"), 20, 69, 100, 20, QStringLiteral("Working on:")),
      WorkingOn(this, QStringLiteral("WorkingOn"), 20, 89, 302, 20),
      Directory(this, QStringLiteral("Directory"), 227, 121, 95, 20, QStringLiteral("Directory")),
      Process(this, QStringLiteral("Process"), 227, 153, 95, 20, QStringLiteral("Process")),
      FirstStop(this, QStringLiteral("FirstStop")),
      NoSortWindow(this, QStringLiteral("NoSortWindow"), 20, 142, 118, 20, QStringLiteral("NoSortWindow"))
{
    FirstStop.setBounds(218, 14, 104, 89);
    FirstStop.setColumnCount(1);
    FirstStop.setVisible(false);
    NoSortWindow.setVisible(false);
    Directory.Action = [this] { Directory_Action(); };
    Process.Action = [this] { Process_Action(); };
}

ImportFromEmailsWindow& ImportFromEmails() { return windowInstance<ImportFromEmailsWindow>(); }

void ImportFromEmailsWindow::Directory_Action()
{
    const QString folder = Dialogs().selectFolder(QStringLiteral("Select the folder of remote registration files"));
    // An empty answer means that no folder was chosen; the earlier folder and its listing stay.
    if (folder.isEmpty()) return;
    FilesToImport = folder;
    GetTheListOfFiles();
}

void ImportFromEmailsWindow::GetTheListOfFiles()
{
    const QFileInfo info(FilesToImport);
    Dir.setText(FilesToImport.isEmpty() ? QString() : QDir(FilesToImport).dirName());
    // Element 0 is written even without a folder, as an empty string, so that FileList.first() can
    // be called at any time and the items start at index 1.
    FileList = QStringList{FilesToImport.isEmpty() ? QString() : info.absoluteFilePath()};
    listingFailed_ = false;
    if (FilesToImport.isEmpty()) return;
    // The failure is remembered because an unreadable folder looks just like an empty one in
    // FileList. Process_Action uses the flag to list the folder again before it imports.
    listingFailed_ = !FolderListingError(FileList.first()).isEmpty();
    for (const FolderItem& item : ListFolderByName(FileList.first())) FileList.append(item.name);
}

void ImportFromEmailsWindow::OpenDownloadedFolder(const QString& folder)
{
    Director().show();
    Students().show();
    show();
    FilesToImport = folder;
    // FilesToImport must be set before this call, which takes the folder from there.
    GetTheListOfFiles();
    Directory.setEnabled(false);
}

QString ImportFromEmailsWindow::ProcessRefusal()
{
    if (App().eventName().isEmpty())
        return QStringLiteral("Remote registration files can only be imported into an event with a name. Open or "
                              "set up the event first. Nothing was imported.");
    if (Students().StudentList.rowCount() > 0)
        return QStringLiteral("Remote registration files can only be imported while the event has no students: "
                              "the import numbers and schedules every student again. Nothing was imported.");
    return QString();
}

QString ImportFromEmailsWindow::FolderRefusal(const QString& folderName)
{
    // Trimming and ignoring case make "ABCD 2025_03_14 10.22.33 (Incomplete) " count as marked
    // too. The trimmed name serves the test alone; the message shows the name as it was given.
    const QString name = folderName.trimmed();
    QString what;
    if (name.endsWith(kIncompleteDownloadMark, Qt::CaseInsensitive))
        what = QStringLiteral("\" is what a failed download left: files are missing from it.");
    else if (name.endsWith(kUnfinishedDownloadMark, Qt::CaseInsensitive))
        what = QStringLiteral("\" is a download that has not finished: it is still under way, or Tessivar was "
                              "stopped during it. Files may be missing from it or cut short.");
    else
        return QString();
    return QStringLiteral("The folder \"") + folderName + what + kEol + kEol +
           QStringLiteral("Download the Remote Registration files again and import the new folder. Nothing was "
                          "imported.");
}

QString ImportFromEmailsWindow::UnreadableFolderRefusal(const QString& folderName, const QString& path)
{
    const QString why = FolderListingError(path);
    if (why.isEmpty()) return QString();
    // Both texts go in with one arg call, so a "%2" inside the folder's name is not taken for the
    // place of the reason.
    return QStringLiteral("The folder \"%1\" cannot be read (%2). Nothing was imported.").arg(folderName, why);
}

QString ImportFromEmailsWindow::SkipMessage(const QList<Skipped>& skipped, int imported, const QString& eventName,
                                            const QString& folderName)
{
    QStringList parts;
    // This part needs a folder: with none chosen, an import of nothing is not reported as a folder
    // without files. When both parts apply, a blank line stands between them.
    if (imported == 0 && !folderName.isEmpty())
        parts << QStringLiteral("No remote registration file of the event \"%1\" was found in the folder \"%2\".")
                     .arg(eventName, folderName);
    if (!skipped.isEmpty()) {
        QStringList lines{QStringLiteral("These files were not imported:")};
        for (const Skipped& s : skipped) lines << s.name + QStringLiteral(": ") + s.reason;
        parts << lines.join(kEol);
    }
    return parts.join(kEol + kEol);
}

void ImportFromEmailsWindow::EnterDirectorData(const RemoteRegistration& school)
{
    directorRows_.append(school.director);
}

void ImportFromEmailsWindow::EnterStudentData(const RemoteRegistration& school)
{
    // The row is as wide as the roster is now, and put drops a value whose column lies beyond it.
    // With 12 columns, index 11 is the last one filled; an extra that would land on 12 is left out
    // instead of writing past the end of the row.
    const int columns = Students().StudentList.columnCount();
    for (const RemoteStudent& s : school.students) {
        QStringList row(columns);
        auto put = [&](int c, const QString& v) {
            if (c < columns) row[c] = v;
        };
        put(StudentCol::FirstName, s.firstName);
        put(StudentCol::LastName, s.lastName);
        put(StudentCol::Gd, s.grade);
        // The reference is looked up in categories_, so Process_Action must fill that before the
        // first file is read.
        put(StudentCol::Category, TwoDigitCategoryReference(s.category, categories_));
        put(StudentCol::EL, s.earlyLate);
        put(StudentCol::School, school.school());
        for (qsizetype k = 0; k < s.extras.size(); ++k) put(StudentCol::Extra + int(k), s.extras.at(k));
        studentRows_.append(std::move(row));
    }
}

void ImportFromEmailsWindow::Process_Action()
{
    if (RefusedWhileEventHeld(QStringLiteral("Process"))) return;
    // The refusals are tried in order and only the first is told. They all come before anything is
    // cleared or added, which is what lets their messages say that nothing was imported.
    QString refusal = FolderRefusal(Dir.text());
    if (refusal.isEmpty()) refusal = ProcessRefusal();
    // Without a folder there is no path to test; the file loop below is skipped for the same
    // reason.
    if (refusal.isEmpty() && !Dir.text().isEmpty()) refusal = UnreadableFolderRefusal(Dir.text(), FileList.first());
    if (!refusal.isEmpty()) {
        MsgBox(refusal);
        return;
    }
    // A folder that could not be read when it was chosen is read as it is now.
    if (listingFailed_) GetTheListOfFiles();
    // The button stays disabled until the lists are complete, and is enabled again whether or not
    // the completion succeeds.
    Process.setEnabled(false);
    const QString eventName = App().eventName();

    categories_ = Setup().categoryLookup();
    // Rows are gathered afresh for each run, so nothing from an earlier one can be added twice.
    directorRows_.clear();
    studentRows_.clear();

    QList<Skipped> skipped;
    QStringList lastLines;
    int imported = 0;
    if (!Dir.text().isEmpty()) {
        const QString folder = FileList.first();
        // The loop starts at 1 because element 0 is the folder's path. The index is also the
        // number shown, so the first item reads "File#1".
        for (qsizetype j = 1; j < FileList.size(); ++j) {
            const QString& name = FileList.at(j);
            WorkingOn.setText(QStringLiteral("File#%1 %2").arg(QString::number(j), name));
            // The loop does not return to the event loop between files, so the label is painted at
            // once to show the progress.
            WorkingOn.repaint();
            RemoteFileReading reading = ReadRemoteRegistrationItem(folder, name, eventName);
            // An item that gave no lines leaves the earlier ones in place, so FirstStop ends with
            // the last file that had any.
            if (!reading.lines.isEmpty()) lastLines = std::move(reading.lines);
            // Only a data file that could not be used is reported. With three registrations, one
            // damaged file and one file of another event, imported is 3 and the message names the
            // damaged file alone.
            switch (reading.outcome) {
            case RemoteFileReading::Outcome::Registration:
                ++imported;
                EnterDirectorData(reading.registration);
                EnterStudentData(reading.registration);
                break;
            case RemoteFileReading::Outcome::Damaged:
            case RemoteFileReading::Outcome::Unreadable:
            case RemoteFileReading::Outcome::Empty:
                skipped.append({name, reading.reason});
                break;
            case RemoteFileReading::Outcome::NotDataFile:
            case RemoteFileReading::Outcome::OtherEvent:
                break;
            }
        }
    }
    FirstStop.deleteAllRows();
    QList<QStringList> lineRows;
    lineRows.reserve(lastLines.size());
    for (const QString& line : std::as_const(lastLines)) lineRows.append(QStringList{line});
    FirstStop.addRows(lineRows);

    ListBox& roster = Students().StudentList;
    ListBox& directors = Director().DirectorList;
    // The counts are taken before any row is added, since they mark where this import's rows
    // begin: with 4 directors listed, the new ones start at row 4. CompleteImportOrTakeItBack
    // depends on them.
    const int rosterBefore = roster.rowCount();
    const int directorsBefore = directors.rowCount();
    roster.addRows(studentRows_);
    directors.addRows(DirectorRowsNotListed(directorRows_));
    directorRows_.clear();
    studentRows_.clear();

    // A backup is asked for only when the completion succeeded.
    if (CompleteImportOrTakeItBack(rosterBefore, directorsBefore)) Judge().RunBackupThread();
    Process.setEnabled(true);

    const QString told = SkipMessage(skipped, imported, eventName, Dir.text());
    if (!told.isEmpty()) MsgBox(told);
}
