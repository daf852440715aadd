#include "datafile/EventFile.h"

#include "datafile/EventMapping.h"
#include "datafile/FileDtsWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/FolderItems.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kExtension = QStringLiteral(".TVd");
const QString kDefaultName = QStringLiteral("AuditionEvent.TVd");
// What to do when an event file cannot be taken in: nothing of it has been read.
QString openTheBackup()
{
    return kEol + kEol +
           QStringLiteral("Open the latest backup of the event instead: the newest \"AutoBackup--Tessivar Data--…\" "
                          "file on the desktop, or a copy you saved.");
}

// The save dialog's name: the working file's, in the current file's folder while that folder is
// there. Once it has gone (a memory stick taken out), the dialog would open in whatever folder it
// showed last, where a file of the same name may be another event's: it starts in the documents
// folder instead, under a name no file there has.
QString proposedName()
{
    TessivarApp& app = App();
    if (app.CurrentFile.isEmpty()) return app.WorkingFile;
    const QDir folder = QFileInfo(app.CurrentFile).absoluteDir();
    if (folder.exists()) return folder.filePath(app.WorkingFile);
    return UnusedFilePath(DocumentsFolder(), app.WorkingFile);
}

// The folder of the event's own file when that folder is not there any more; empty while it is,
// and when the event has no file of its own (a new event, one imported).
QString goneFolder()
{
    const TessivarApp& app = App();
    const QFileInfo current(app.CurrentFile);
    if (app.CurrentFile.isEmpty() || app.WorkingFile != current.fileName() || current.absoluteDir().exists())
        return {};
    return QDir::toNativeSeparators(current.absolutePath());
}

SaveOutcome writeBackup()
{
    const QString name = App().eventName();
    if (name.isEmpty()) return SaveOutcome::Refused;  // no backup of an unnamed event
    const QString path = AutoBackupPath(name, Now().date());
    QString error;
    if (!WriteBackupFile(path, WriteEventData(GatherEvent()), &error)) {
        MsgBox(error, MsgIcon::Caution);
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

SaveOutcome writeNormal()
{
    TessivarApp& app = App();
    if (app.WorkingFile.isEmpty()) app.WorkingFile = kDefaultName;
    const QString gone = goneFolder();
    if (!gone.isEmpty())
        MsgBox(QStringLiteral("The folder \"%1\" that held this event's file \"%2\" is not there any more (a memory "
                              "stick taken out, a disk or network folder no longer connected).")
                       .arg(ShownText(gone), ShownText(app.WorkingFile)) +
                   kEol + kEol +
                   QStringLiteral("Choose where to save the event. The save dialog starts in your documents "
                                  "folder \"%1\".")
                       .arg(QDir::toNativeSeparators(DocumentsFolder())),
               MsgIcon::Caution);
    QString path = Dialogs().saveFile(QStringLiteral("Save"), proposedName(), EventFileFilter(),
                                      QStringLiteral("TVd"));
    if (path.isEmpty()) return SaveOutcome::Cancelled;
    path = WithExtensionAsked(path, kExtension);
    if (path.isEmpty()) return SaveOutcome::Cancelled;
    path = QFileInfo(path).absoluteFilePath();
    QString error;
    if (!WriteFileBytes(path, WriteEventData(GatherEvent()), &error)) {
        MsgBox(error, MsgIcon::Caution);
        return SaveOutcome::Failed;
    }
    // The file is dated by the program's clock, as every other time the program records: the
    // register of saved files compares these dates when a file is opened again.
    {
        QFile saved(path);
        if (saved.open(QIODevice::ReadWrite)) saved.setFileTime(Now(), QFileDevice::FileModificationTime);
    }
    app.WorkingFile = QFileInfo(path).fileName();
    app.CurrentFile = path;
    // The program's own records of the save come after it: a record that cannot be written is
    // said as such, after the word that the event itself was saved.
    QString prefs, dates;
    RecentFiles().AddFileToRecent(path, &prefs);
    FileDts().AddFDates(path, &dates);
    if (!prefs.isEmpty() || !dates.isEmpty()) {
        QString text = QStringLiteral("The event was saved to \"%1\".").arg(QDir::toNativeSeparators(path));
        if (!prefs.isEmpty())
            text += kEol + kEol + QStringLiteral("The list of recent files (File > Open Recent) was not saved. ") + prefs;
        if (!dates.isEmpty())
            text += kEol + kEol +
                    QStringLiteral("The dates of saved files (View > File Dates), which warn when an older copy of "
                                   "the event is opened, were not saved. ") +
                    dates;
        MsgBox(text, MsgIcon::Caution);
    }
    return SaveOutcome::Saved;
}

} // namespace

QString EventFileFilter()
{
    // Every letter case of the extension, for file systems that tell them apart.
    QStringList patterns;
    for (int bits = 0; bits < 8; ++bits) {
        QString p = QStringLiteral("*.");
        p += (bits & 1) ? QLatin1Char('T') : QLatin1Char('t');
        p += (bits & 2) ? QLatin1Char('V') : QLatin1Char('v');
        p += (bits & 4) ? QLatin1Char('D') : QLatin1Char('d');
        patterns << p;
    }
    return QStringLiteral("Tessivar data (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString AutoBackupPath(const QString& eventName, const QDate& date)
{
    QString name;
    name.reserve(eventName.size());
    for (const QChar c : eventName) {
        const bool bad = c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ||
                         c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        name += bad ? QChar(u'_') : c;
    }
    if (name.startsWith(u'.')) name[0] = u'_';
    // An event name too long for a file name (the set-up refuses one, an older file may hold
    // one) is cut, so that the event still gets its backup.
    const QString file = FitFileName(QStringLiteral("AutoBackup--Tessivar Data--"), name,
                                     QStringLiteral("--") + date.toString(QStringLiteral("yyyy.MM.dd")) + kExtension);
    return QDir(DesktopFolder()).filePath(file);
}

QStringList FileNamesFromEventName(const QString& eventName)
{
    return {QFileInfo(AutoBackupPath(eventName, Now().date())).fileName(), JudgedWindow::ScoresFileName(eventName),
            Students().textFileName(eventName, false), Students().textFileName(eventName, true)};
}

QString EventNameThatFits(const QString& eventName)
{
    // What the file names add to the event name, measured on the names themselves.
    qsizetype added = 0;
    for (const QString& name : FileNamesFromEventName(QStringLiteral("x")))
        added = std::max(added, name.toUtf8().size() - 1);
    return FittingStart(eventName, kMostFileNameBytes - added);
}

bool WriteBackupFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // A desktop removed since the start is made again.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFileBytes(path, bytes, error, FileAccess::OwnerOnly);
}

SaveOutcome WriteEventFile(SaveKind kind)
{
    return kind == SaveKind::Backup ? writeBackup() : writeNormal();
}

// --- Opening ------------------------------------------------------------------------------

bool TessivarApp::OpenAll()
{
    const auto mode = EventReadMode(std::clamp(setupOnly, 0, 3));
    QString path = FileToOpen;
    FileToOpen.clear();
    if (path.isEmpty()) path = Dialogs().openFile(QStringLiteral("Open"), EventFileFilter());
    if (path.isEmpty()) {
        setupOnly = 0;
        return false;
    }
    path = QFileInfo(path).absoluteFilePath();
    const QString name = QFileInfo(path).fileName();

    // A file that cannot be taken is named with its folder: copies of one event lie in many
    // folders, and the organiser has to know which copy it was.
    const QString shownPath = QDir::toNativeSeparators(path);
    const FileRead file = ReadBoundedFile(path, kMostEventFileBytes);
    EventRead read;
    if (file.ok()) read = ReadEventData(file.bytes, {mode, shownPath, ProgramFileVersion()});
    bool applied = false;
    if (!file.ok()) {
        MsgBox(QStringLiteral("The file \"%1\" cannot be opened: %2.").arg(ShownText(shownPath), file.reason) +
                   openTheBackup(),
               MsgIcon::Caution);
    } else if (read.status == EventRead::Status::Newer) {
        VersionTest(read.versionLine, name);
    } else if (read.status == EventRead::Status::Damaged) {
        Beep();
        MsgBox(read.error + openTheBackup(), MsgIcon::Caution);
    } else {
        // Only a good read replaces the open event, and it starts from a cleared one, so that
        // nothing of the other event (its linked records, its settings) is mixed in.
        CloseOpenAllWindows();
        Judged().OpeningFiles.setValue(true);
        RecentFiles().AddFileToRecent(path);
        // Only a full open makes the file the one that saves go to.
        if (mode == EventReadMode::Full) {
            WorkingFile = name;
            CurrentFile = path;
        }
        ApplyEvent(read, mode, path);
        Judged().OpeningFiles.setValue(false);
        applied = true;
    }
    setupOnly = 0;
    return applied;
}

bool TessivarApp::VersionTest(const QString& versionLine, const QString& fileName)
{
    const FileVersion file = ParseVersionLine(versionLine);
    const FileVersion program = ProgramFileVersion();
    if (!(file > program)) return false;
    Beep();
    MsgBox(QStringLiteral("OPERATION NOT ALLOWED: You are attempting to use an old version of Tessivar to "
                          "open a data file created with a newer version.") +
           kEol + kEol + ShownText(fileName) + QStringLiteral(" was created with Tessivar ") + file.text() + QStringLiteral(".") +
           kEol + kEol + QStringLiteral("This version of Tessivar is ") + program.text() + QStringLiteral(".") +
           kEol + kEol + QStringLiteral("You can download the latest version of Tessivar at ") +
           QString::fromLatin1(kWebAddress) + QStringLiteral("."));
    return true;
}

bool TessivarApp::Import(int n)
{
    setupOnly = n;
    if (!OpenAll()) return false;
    // The imported event has no registrations and no results of its own yet.
    SetupWindow& s = Setup();
    for (int r = 0; r < s.Category.rowCount(); ++r) {
        s.Category.setCell(r, CategoryCol::Registered, QString());
        s.Category.setCell(r, CategoryCol::Auditioned, QString());
    }
    for (int r = 0; r < s.Schedule.rowCount(); ++r) s.Schedule.setCell(r, ScheduleCol::Count, QString());
    return true;
}

// --- The version number --------------------------------------------------------------------

QString TessivarApp::GetVersionNumber()
{
    auto part = [](int n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); };
    return part(TESSIVAR_VERSION_MAJOR, 3) + QLatin1Char('.') + part(TESSIVAR_VERSION_MINOR, 3) + QLatin1Char('.') +
           part(TESSIVAR_VERSION_BUG, 5) + QLatin1Char('.') + part(TESSIVAR_VERSION_BUILD, 5);
}

void TessivarApp::SaveVNumber()
{
    if (AskYesNo(QStringLiteral("Would you like to save the version number of Tessivar in a text file?"),
                 MsgIcon::Question, Answer::No) != Answer::Yes)
        return;
    const QString v = GetVersionNumber();
    const QString path = QDir(DesktopFolder()).filePath(QStringLiteral("TessivarVersion.txt"));
    QString error;
    if (!WriteTextFile(path, v + QLatin1Char('\n'), &error)) {
        MsgBox(error, MsgIcon::Caution);
        return;
    }
    MsgBox(QStringLiteral("The text file TessivarVersion.txt has been created on your desktop. It contains the "
                          "version number of the Tessivar that you are using: ") +
           v);
}
