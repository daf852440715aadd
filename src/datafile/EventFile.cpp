#include "datafile/EventFile.h"

#include "datafile/EventIdentity.h"
#include "datafile/EventMapping.h"
#include "datafile/FileDtsWindow.h"
#include "datafile/RecentFilesWindow.h"
#include "judging/JudgeWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Files.h"
#include "platform/core/FolderItems.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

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

// Where the save dialog starts once the event's own folder has gone: the documents folder, else
// the desktop, else the home folder, the first of them that is a folder. Empty when none is.
QString fallbackFolder()
{
    for (const QString& folder : {DocumentsFolder(), DesktopFolder(), QDir::homePath()})
        if (QFileInfo(folder).isDir()) return QFileInfo(folder).absoluteFilePath();
    return {};
}

// The save dialog's name: the working file's, in the current file's folder while that folder is
// there. Once it has gone (a memory stick taken out), the dialog would open in whatever folder it
// showed last, where a file of the same name may be another event's: it starts in a folder that
// is there instead (fallbackFolder), under a name no file there has.
QString proposedName()
{
    TessivarApp& app = App();
    // A backup opened by itself is a branch of its own: Return never writes it over that backup
    // or over another file, and it is saved as a normal event file.
    if (app.eventFile().branch()) {
        const QString start = fallbackFolder();
        return start.isEmpty() ? app.WorkingFile : UnusedFilePath(start, app.WorkingFile);
    }
    if (app.CurrentFile.isEmpty()) return app.WorkingFile;
    const QDir folder = QFileInfo(app.CurrentFile).absoluteDir();
    if (folder.exists()) return folder.filePath(app.WorkingFile);
    const QString start = fallbackFolder();
    return start.isEmpty() ? app.WorkingFile : UnusedFilePath(start, app.WorkingFile);
}

// Where the save dialog starts, in words, when the event's own folder has gone: the folder
// fallbackFolder chose, with why the ones before it were passed over, or why there is none.
QString whereTheDialogStarts()
{
    const QString start = fallbackFolder();
    const struct {
        QString path;
        const char* words;
    } folders[] = {{DocumentsFolder(), "your documents folder"},
                   {DesktopFolder(), "your desktop folder"},
                   {QDir::homePath(), "your home folder"}};
    QStringList passed;
    for (const auto& f : folders) {
        const QString shown = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(f.words),
                                                              QDir::toNativeSeparators(f.path));
        if (!start.isEmpty() && QFileInfo(f.path).absoluteFilePath() == start) {
            QString text;
            if (!passed.isEmpty())
                text = passed.join(QLatin1Char(' ')) + QLatin1Char(' ');
            return text + QStringLiteral("The save dialog starts in ") + shown + QLatin1Char('.');
        }
        const QFileInfo info(f.path);
        passed << QStringLiteral("The save dialog cannot start in ") + shown +
                      (info.exists() ? QStringLiteral(": a file stands where that folder should be.")
                                     : QStringLiteral(": that folder is not there either."));
    }
    return passed.join(QLatin1Char(' ')) +
           QStringLiteral(" It starts in the folder it showed last: make sure the folder you choose there is this "
                          "event's.");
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
    const QDateTime taken = Now();
    const QString path = AutoBackupPath(name, taken.date());
    QString error, said;
    const QByteArray bytes = WriteEventData(GatherEvent(), ProgramFileVersion(), BackupHeaderMark());
    if (!WriteBackupFile(path, bytes, &error, taken, &App().eventFile(), &said, KnownEventFiles())) {
        MsgBox(error, MsgIcon::Caution);
        return SaveOutcome::Failed;
    }
    if (!error.isEmpty()) MsgBox(error, MsgIcon::Caution);
    if (!said.isEmpty()) MsgBox(said, MsgIcon::Note);
    return SaveOutcome::Saved;
}

// What tells what an event file holds, for the writer's note: the mark of its save. A backup's
// mark tells the file it continues, not what the backup holds, and is no such thing.
QByteArray contentMark(const FileMark& mark)
{
    return mark.backup ? QByteArray() : mark.save.toLatin1();
}

QByteArray contentMarkOnDisk(const QString& path)
{
    return contentMark(MarkOnDisk(path));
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
                   kEol + kEol + QStringLiteral("Choose where to save the event. ") + whereTheDialogStarts(),
               MsgIcon::Caution);
    const QString path = AskSaveFile(QStringLiteral("Save"), proposedName(), EventFileFilter(), kExtension);
    if (path.isEmpty()) return SaveOutcome::Cancelled;
    // The file keeps the event's identity when it is the event's own file however the dialog
    // reached it; another file (Save As) becomes a file of its own.
    const FileMark onDisk = MarkOnDisk(path);
    FileMark mark = app.eventFile().markForSave(PlacedMark(onDisk, path), Judge().receiptsWaitingToPrint(), path);
    // Listed before a byte is written: a save cut off before its copy took the file's name leaves
    // the event only in that copy, and the file is opened from this list to recover it.
    QString prefs, dates;
    bool prefsInPlace = false, datesInPlace = false;
    const std::vector<RecentFilesWindow::Entry> listed = RecentFiles().entries();
    RecentFiles().AddFileToRecent(path, &prefs, &prefsInPlace);
    // What the writer knows already: the digest the save's mark is taken from, and what the file it
    // replaces holds (its mark, read above from its first lines).
    WriteKnown known;
    known.replacedMark = contentMark(onDisk);
    known.markOf = contentMarkOnDisk;
    QString error, cleared;
    const QByteArray bytes = SavedEventBytes(GatherEvent(), mark, &known);
    const bool written = WriteFileBytes(path, bytes, &error, FileAccess::Default, &cleared, &known);
    if (!written && !known.inPlace) {
        // Nothing was saved: the list is as it was, unless the write left a whole copy for the name
        // (opening it from the list recovers it).
        if (!WholeCopyNotedFor(path)) RecentFiles().putBack(listed);
        MsgBox(error, MsgIcon::Caution);
        return SaveOutcome::Failed;
    }
    // The file holds the save, even where the disk did not confirm that it keeps it: the event is
    // the file as saved, and what is on the disk is said.
    app.eventFile().saved(mark);
    if (!written) MsgBox(error, MsgIcon::Caution);
    if (!cleared.isEmpty()) MsgBox(cleared, MsgIcon::Caution);
    // The file is dated by the program's clock, as every other time the program records: the
    // register of saved files compares these dates when a file is opened again.
    {
        QFile saved(path);
        if (saved.open(QIODevice::ReadWrite)) saved.setFileTime(Now(), QFileDevice::FileModificationTime);
    }
    app.WorkingFile = QFileInfo(path).fileName();
    app.CurrentFile = path;
    // The program's own records of the save: one that cannot be written is said as such, after
    // the word that the event itself was saved.
    FileDts().AddFDates(path, &dates, &datesInPlace);
    if (!prefs.isEmpty() || !dates.isEmpty()) {
        QString text = QStringLiteral("The event was saved to \"%1\".").arg(QDir::toNativeSeparators(path));
        // A record that took its name though the disk did not confirm it was saved: its words
        // alone say what is on the disk.
        if (!prefs.isEmpty())
            text += kEol + kEol +
                    (prefsInPlace ? QString()
                                  : QStringLiteral("The list of recent files (File > Open Recent) was not saved. ")) +
                    prefs;
        if (!dates.isEmpty())
            text += kEol + kEol +
                    (datesInPlace ? QString()
                                  : QStringLiteral("The dates of saved files (View > File Dates), which warn when an "
                                                   "older copy of the event is opened, were not saved. ")) +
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

namespace {

// The event name as part of a file's name: separators, control characters and a leading dot
// made "_".
QString nameInFileName(const QString& eventName)
{
    QString name;
    name.reserve(eventName.size());
    for (const QChar c : eventName) {
        const bool bad = c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ||
                         c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        name += bad ? QChar(u'_') : c;
    }
    if (name.startsWith(u'.')) name[0] = u'_';
    return name;
}

// An event file's name made from the event name: "<event>.TVd".
QString eventFileName(const QString& eventName)
{
    const QString name = nameInFileName(eventName.trimmed());
    return name.isEmpty() ? kDefaultName : FitFileName(QString(), name, kExtension);
}

} // namespace

QString AutoBackupPath(const QString& eventName, const QDate& date)
{
    const QString name = nameInFileName(eventName);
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

namespace {

// Sets the backup at `path` aside beside it under the same name with " (kept)" added (" (kept)
// 2", ... when taken), where no backup is ever written. The kept path; empty, with the reason,
// when it could not be moved.
QString keepAside(const QString& path, QString* reason)
{
    const QFileInfo info(path);
    const QString kept = UnusedPath(info.absolutePath(), info.completeBaseName() + QStringLiteral(" (kept)"),
                                    QLatin1Char('.') + info.suffix());
    QFile moved(path);
    if (!moved.rename(kept)) {
        *reason = moved.errorString();
        return {};
    }
    return kept;
}

// Whether a file holds the event the backup at `path` (whose mark is `there`) holds: the file
// where the backup says its file lay, whatever its identity now (saved over with that work), or
// one of `knownFiles` of the backup's identity (a new event's first save, which its earlier
// backups do not know the place of). Its own work in another backup is not a file's.
bool heldInAFile(const QString& path, const FileMark& there, const QStringList& knownFiles)
{
    QStringList candidates;
    if (!there.place.isEmpty()) candidates << there.place;
    for (const QString& known : knownFiles)
        if (MarkOnDisk(known).file == there.file) candidates << known;
    std::optional<QByteArray> held;
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (!info.isFile() || SameFile(candidate, path) || IsBackupFileName(info.fileName())) continue;
        if (MarkOnDisk(candidate).backup) continue;
        if (!held) {
            const FileRead backup = ReadBoundedFile(path, kMostEventFileBytes);
            if (!backup.ok()) return false;
            held = backup.bytes;
        }
        const FileRead file = ReadBoundedFile(candidate, kMostEventFileBytes);
        if (file.ok() && SameEventHeld(*held, file.bytes)) return true;
    }
    return false;
}

} // namespace

bool KeepsOtherWork(const QString& path, const EventIdentity& writer, QString* whose, const QStringList& knownFiles)
{
    const QFileInfo info(path);
    // An empty file holds no work (a write cut off before its first byte by another program).
    if (!info.isFile() || info.isSymLink() || info.size() == 0) return false;
    const FileMark there = MarkOnDisk(path);
    if (there.file.isEmpty() || writer.wrote(there, path)) return false;
    // A backup of this program whose work a file is found holding, whoever saved it there; what
    // the file and the backup record of their times tells nothing (a save and a backup in one
    // second, a clock ahead on another computer).
    if (!there.derived && there.backup && heldInAFile(path, there, knownFiles)) return false;
    const QString shownPath = ShownText(QDir::toNativeSeparators(path));
    const QString shownPlace = ShownText(QDir::toNativeSeparators(there.place));
    QString words;
    if (there.derived) {
        words = QStringLiteral("The automatic backup \"%1\" was written by an earlier version of the program, which "
                               "does not record the file it was written from: nothing shows that a file holds its work.")
                    .arg(shownPath);
    } else if (!there.backup) {
        words = QStringLiteral("The event file \"%1\" bears the automatic backup's name: it holds work that may be in no "
                               "other file.")
                    .arg(shownPath);
    } else if (there.save.isEmpty()) {
        words = QStringLiteral("The automatic backup \"%1\" holds the work of an event that was never saved to a file.")
                    .arg(shownPath);
    } else if (there.place.isEmpty()) {
        words = QStringLiteral("The automatic backup \"%1\" does not record where the file it was written from lay: "
                               "nothing shows that a file holds its work.")
                    .arg(shownPath);
    } else if (!QFileInfo(there.place).isFile()) {
        words = QStringLiteral("The automatic backup \"%1\" was written from the file \"%2\", which is not where it was "
                               "saved (moved, renamed, or on a disk not connected now): nothing shows that a file "
                               "holds its work.")
                    .arg(shownPath, shownPlace);
    } else if (SameFile(there.place, path) || MarkOnDisk(there.place).backup ||
               IsBackupFileName(QFileInfo(there.place).fileName())) {
        words = QStringLiteral("The automatic backup \"%1\" holds work done in a backup opened by itself, which no "
                               "file holds.")
                    .arg(shownPath);
    } else {
        words = QStringLiteral("The automatic backup \"%1\" was written from the file \"%2\" and holds work that file "
                               "does not hold as it is now.")
                    .arg(shownPath, shownPlace);
    }
    if (whose) *whose = words;
    return true;
}

QStringList KnownEventFiles()
{
    QStringList files;
    for (const RecentFilesWindow::Entry& e : RecentFiles().entries()) files << e.file;
    return files;
}

bool WriteBackupFile(const QString& path, const QByteArray& bytes, QString* error, const QDateTime& taken,
                     const EventIdentity* writer, QString* said, const QStringList& knownFiles)
{
    // A desktop removed since the start is made again.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The day's backup bears the event's name, whichever file of that name it was written from:
    // work under it that no file is shown to hold is set aside, never written over.
    if (QString whose; writer && KeepsOtherWork(path, *writer, &whose, knownFiles)) {
        QString reason;
        const QString kept = keepAside(path, &reason);
        if (kept.isEmpty()) {
            if (error)
                *error = whose + QLatin1Char(' ') +
                         QStringLiteral("It could not be set aside (%1), so this backup was not written over it. Move "
                                        "that backup to another folder; the next backups are then written.")
                             .arg(reason);
            return false;
        }
        if (said)
            *said = whose + QLatin1Char(' ') +
                    QStringLiteral("It is kept as \"%1\", and the backups of the event you are working on are "
                                   "written under the usual name. Open the kept backup with File > Open to see its "
                                   "work.")
                        .arg(ShownText(QDir::toNativeSeparators(kept)));
    }
    // A refused folder sync after the rename leaves the backup in place: it is written, and the
    // words say that the disk has not confirmed it.
    WriteKnown known;
    if (!WriteFileBytes(path, bytes, error, FileAccess::OwnerOnly, nullptr, &known) && !known.inPlace) return false;
    // The opening of the event's file compares this date with the file's.
    if (taken.isValid()) {
        QFile written(path);
        if (written.open(QIODevice::ReadWrite)) written.setFileTime(taken, QFileDevice::FileModificationTime);
    }
    return true;
}

QString BackupHeaderMark()
{
    return HeaderMarkLine(App().eventFile().markForBackup(Judge().receiptsWaitingToPrint()));
}

SaveOutcome WriteEventFile(SaveKind kind)
{
    return kind == SaveKind::Backup ? writeBackup() : writeNormal();
}

// --- A write cut off before its copy took the file's name ----------------------------------

namespace {

// The event name a read gave.
QString eventNameOf(const EventRead& read)
{
    const auto& rows = read.event.Setup.Groups.rows;
    if (rows.size() <= size_t(GroupsRow::EventName) || rows[GroupsRow::EventName].size() <= size_t(GroupsCol::Name))
        return {};
    return rows[GroupsRow::EventName][GroupsCol::Name].text;
}

// What an event file holds, as far as telling a cut write's copy goes: whether it reads to its
// end (one from a newer program counts: it is whole, and the open says what it needs), and the
// event it is of (none when a newer program wrote it).
struct WholeFile {
    bool whole = false;
    std::optional<QString> event;
};

WholeFile readWhole(const QString& path)
{
    const FileRead file = ReadBoundedFile(path, kMostEventFileBytes);
    if (!file.ok()) return {};
    const EventRead read = ReadEventData(file.bytes, {EventReadMode::Full, path, ProgramFileVersion()});
    if (read.ok()) return {true, eventNameOf(read)};
    return {read.status == EventRead::Status::Newer, std::nullopt};
}

// Event names are one event's when they differ only in letter case and outer spaces.
bool sameEvent(const QString& a, const QString& b)
{
    return CiEquals(a.trimmed(), b.trimmed());
}

QDateTime modifiedAt(const QString& path)
{
    return QFileInfo(path).lastModified();
}

qint64 msecsOf(const QString& path)
{
    return modifiedAt(path).toMSecsSinceEpoch();
}

QString shown(const QString& path)
{
    return ShownText(QDir::toNativeSeparators(path));
}

QString cutOff(const QString& path)
{
    return QStringLiteral("The last save of \"%1\" was cut off as it finished (the program or the computer stopped "
                          "at that moment).")
        .arg(shown(path));
}

// The words for a whole copy that could not take the file's name: the file is as it was.
QString notPutInPlace(const CutWrite& cut, const QString& reason)
{
    const bool fileThere = QFileInfo(cut.file).isFile();
    return cutOff(cut.file) + QLatin1Char(' ') +
           QStringLiteral("Its new copy \"%1\", written at %2, is whole, but it cannot be put in the file's place: %3.")
               .arg(shown(cut.copy), SqlDateTime(WrittenAt(cut)), reason) +
           kEol + kEol +
           (fileThere ? QStringLiteral("The file is left as it was saved at %1, and nothing was moved. ")
                            .arg(SqlDateTime(modifiedAt(cut.file)))
                      : QStringLiteral("Nothing was moved. ")) +
           QStringLiteral("To use the later work, copy \"%1\" to a folder you can write to and open it there.")
               .arg(shown(cut.copy));
}

// A whole copy of another event than the file's (a Save As over another event's file, cut off):
// it does not replace that file, and is kept beside it under a plain name.
QString setAsideOtherEvent(const CutWrite& cut, const QString& copyEvent, const QString& fileEvent)
{
    const QString words = cutOff(cut.file) + QLatin1Char(' ') +
                          QStringLiteral("Its new copy, written at %1, holds the event \"%2\", not the event \"%3\" "
                                         "that the file holds, so it was not put in the file's place.")
                              .arg(SqlDateTime(WrittenAt(cut)), ShownText(copyEvent), ShownText(fileEvent));
    const QString kept = PlainNameBeside(cut.file, QStringLiteral("unfinished save"), WrittenAt(cut));
    if (std::rename(QFile::encodeName(cut.copy).constData(), QFile::encodeName(kept).constData()) != 0)
        return words + QLatin1Char(' ') +
               QStringLiteral("It is left where it is, as \"%1\" (%2).").arg(shown(cut.copy), qt_error_string(errno));
    QFile::remove(cut.note);
    return words + QLatin1Char(' ') + QStringLiteral("It is kept beside the file as \"%1\".").arg(shown(kept));
}

std::function<void(const QString& copy, const QString& path)>& beforeCopyTakesItsName()
{
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

// Puts the chosen copy in the file's place, in one step (a rename over it), so that no failure or
// crash on the way leaves the place empty. What the file held is kept first under a second name
// in a folder of its own beside it (a second name for the same bytes, or a copy where the disk
// has no such names); once the copy is in place it goes to the trash, or, where the trash cannot
// take it, stays beside the file under a plain name. Answers the words for the organiser.
QString putInPlace(const CutWrite& cut, bool& taken)
{
    const QString& path = cut.file;
    const QFileInfo file(path);
    const bool fileThere = file.isFile();
    // Taken before the copy takes the name: a note of an earlier version has only the copy's time.
    const QDateTime writtenAt = WrittenAt(cut);
    const QDateTime savedAt = modifiedAt(path);
    QString aside, kept;
    auto clearAside = [&] {
        if (!kept.isEmpty()) QFile::remove(kept);
        if (!aside.isEmpty()) QDir().rmdir(aside);
    };
    if (fileThere) {
        QTemporaryDir dir(file.absoluteDir().filePath(QStringLiteral(".Tessivar recovery-XXXXXX")));
        if (!dir.isValid()) return notPutInPlace(cut, dir.errorString());
        dir.setAutoRemove(false);
        aside = dir.path();
        kept = dir.filePath(file.fileName());
        if (::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0 &&
            (!QFile::copy(path, kept) || QFileInfo(kept).size() != file.size())) {
            const QString reason = QStringLiteral("the file as it was could not be kept first");
            clearAside();
            return notPutInPlace(cut, reason);
        }
    }
    if (beforeCopyTakesItsName()) beforeCopyTakesItsName()(cut.copy, path);
    if (std::rename(QFile::encodeName(cut.copy).constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        clearAside();
        // A copy gone meanwhile (another program, a failing disk) is nothing to say: the file is
        // as it was, and the note is cleared away the next time.
        if (!PathTaken(cut.copy)) return {};
        return notPutInPlace(cut, qt_error_string(error));
    }
    QFile::remove(cut.note);
    taken = true;
    // Dated as the save itself dates the file it writes, by when that save was made: the moment
    // the copy took the name (which a memory stick may record) is no time of the save, and the
    // offer of a newer backup and the stale-copy warning compare the file's date.
    {
        QFile put(path);
        if (put.open(QIODevice::ReadWrite)) put.setFileTime(writtenAt, QFileDevice::FileModificationTime);
    }
    QString words = cutOff(path) + QLatin1Char(' ') +
                    QStringLiteral("Its new copy, written at %1, is whole and is now the file.")
                        .arg(SqlDateTime(writtenAt));
    if (!fileThere) return words;
    words += kEol + kEol;
    QString inTrash;
    if (MoveToTrash(kept, &inTrash)) {
        words += QStringLiteral("The file as it was before, saved at %1, is in the trash as \"%2\".")
                     .arg(SqlDateTime(savedAt), shown(inTrash));
    } else {
        const QString beside = PlainNameBeside(path, QStringLiteral("saved"), savedAt);
        if (std::rename(QFile::encodeName(kept).constData(), QFile::encodeName(beside).constData()) == 0)
            words += QStringLiteral("The file as it was before, saved at %1, could not go to the trash: it is kept "
                                    "beside the file as \"%2\".")
                         .arg(SqlDateTime(savedAt), shown(beside));
        else
            return words + QStringLiteral("The file as it was before, saved at %1, could not go to the trash: it is "
                                          "kept as \"%2\".")
                               .arg(SqlDateTime(savedAt), shown(kept));
    }
    QDir().rmdir(aside);
    return words;
}

} // namespace

void SetBeforeRecoveredCopyTakesItsNameForTests(std::function<void(const QString& copy, const QString& path)> hook)
{
    beforeCopyTakesItsName() = std::move(hook);
}

CutWriteRecovery RecoverCutWrite(const QString& path, CutWriteOf kind)
{
    CutWriteRecovery result;
    QStringList said;
    // Another copy of the program saving the file at this moment: its copy is its own.
    for (const CutWrite& other : WritesUnderWayElsewhere(path))
        said << QStringLiteral("%1 began saving \"%2\" at %3 and has not finished. Its new copy is left alone, and "
                               "the file is read as it was last saved: open it again once that save has finished to "
                               "see its work.")
                    .arg(WriterOf(other), shown(path), SqlDateTime(other.begun.toLocalTime()));
    const std::vector<CutWrite> cuts = CutWritesOf(path);
    if (cuts.empty()) {
        result.said = said.join(kEol + kEol);
        return result;
    }
    const bool event = kind == CutWriteOf::EventFile;
    const bool fileThere = QFileInfo(path).isFile();
    const qint64 fileTime = fileThere ? msecsOf(path) : 0;
    // Only a whole file tells its event; one that does not read is replaced by the write's copy.
    const WholeFile file = fileThere && event ? readWhole(path) : WholeFile{};
    const CutWrite* chosen = nullptr;
    // The newest write first: the first whole copy newer than the file, of the file's event, is
    // the write that was cut. The others (cut off part-way, older than the file) are this
    // program's unfinished copies and are cleared away. The writer's note says which copy is
    // whole and newer; a note of an earlier version does not, and the copy is read and dated.
    for (const CutWrite& cut : cuts) {
        const QFileInfo copy(cut.copy);
        const std::optional<bool> byNote =
            chosen ? std::optional<bool>(false) : WholeAndNewer(cut, event ? contentMarkOnDisk : nullptr);
        const bool candidate = !chosen && copy.isFile() && !copy.isSymLink() &&
                               (byNote ? *byNote : event && !(fileThere && msecsOf(cut.copy) <= fileTime));
        const WholeFile read = !candidate ? WholeFile{} : event ? readWhole(cut.copy) : WholeFile{true, std::nullopt};
        if (!read.whole) {
            // Of no use to the file, it goes to the trash; where the trash cannot take it, it is
            // kept beside the file, and that is said.
            QString beside;
            DiscardCutWrite(cut, nullptr, &beside);
            if (!beside.isEmpty()) said << CutCopyKeptBesideWords(cut, beside);
        } else if (file.event && read.event && !sameEvent(*file.event, *read.event)) {
            said << setAsideOtherEvent(cut, *read.event, *file.event);
        } else {
            chosen = &cut;
        }
    }
    if (chosen) said << putInPlace(*chosen, result.taken);
    said.removeAll(QString());
    result.said = said.join(kEol + kEol);
    return result;
}

QString RecoverCutBackups()
{
    static const QRegularExpression backupName(
        QStringLiteral("^AutoBackup--Tessivar Data--.*--\\d{4}\\.\\d{2}\\.\\d{2}\\.TVd$"));
    QStringList said;
    for (const QString& file : FilesWithCutWritesIn(DesktopFolder())) {
        if (!backupName.match(QFileInfo(file).fileName()).hasMatch()) continue;
        const CutWriteRecovery r = RecoverCutWrite(file);
        if (!r.said.isEmpty()) said << r.said;
    }
    return said.join(kEol + kEol);
}


// --- A newer backup of the event being opened ---------------------------------------------------

namespace {

QString timeOf(const QString& path)
{
    return SqlDateTime(QFileInfo(path).lastModified());
}

// The newest automatic backup on the desktop (any day's) written from the file whose mark is
// `file`, of the event `eventName`; or empty. Another file's backup of the same event name (last
// year's file, a copy saved under another name) is none of this file's.
QString newestBackupOf(const QString& eventName, const FileMark& file)
{
    if (eventName.isEmpty()) return {};
    // The names differ only in their date: the sample's date marks where it stands.
    const QString tail = QStringLiteral("2000.01.01") + kExtension;
    const QString sample = QFileInfo(AutoBackupPath(eventName, QDate(2000, 1, 1))).fileName();
    if (!sample.endsWith(tail)) return {};
    const QString prefix = sample.left(sample.size() - tail.size());
    static const QRegularExpression dated(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}\\.TVd$"));
    const QDir desktop(DesktopFolder());
    QString newest;
    for (const QFileInfo& f : desktop.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = f.fileName();
        if (!name.startsWith(prefix) || !dated.match(name.mid(prefix.size())).hasMatch()) continue;
        if (!newest.isEmpty() && f.lastModified() <= QFileInfo(newest).lastModified()) continue;
        if (EventIdentity::continues(MarkOnDisk(f.absoluteFilePath()), file)) newest = f.absoluteFilePath();
    }
    return newest;
}

// A full open of an event file whose own automatic backup is newer (a program that stopped after
// the backup and before the next save): the organiser chooses between them, and nothing is
// opened or changed before he has. The backup is never removed. Answers false when the open must
// end here (Cancel, a backup that cannot be read or set aside); otherwise `read` and `source`
// are what to apply: the file's, or the backup's in their place.
bool offerNewerBackup(const QString& path, const QByteArray& fileBytes, const FileMark& fileMark, EventRead& read,
                      QString& source)
{
    TessivarApp& app = App();
    source = path;
    const QString eventName = eventNameOf(read);
    // A backup being written finishes first: it is the one compared. One whose write was cut
    // off (the program stopped as it put it in place) is put in place first.
    app.waitForBackup();
    if (const QString said = RecoverCutBackups(); !said.isEmpty()) MsgBox(said, MsgIcon::Caution);
    const QString backup = newestBackupOf(eventName, fileMark);
    if (backup.isEmpty() || QFileInfo(backup) == QFileInfo(path)) return true;
    const FileRead backupFile = ReadBoundedFile(backup, kMostEventFileBytes);
    // The backup carries on the very save the file holds: it holds newer work unless it holds the
    // same event (nothing was done after the save). The files' times tell nothing here: a backup
    // written in the second of the save, or a file dated by a clock that runs ahead.
    if (backupFile.ok() && SameEventHeld(backupFile.bytes, fileBytes)) return true;

    // No save or backup is written while the organiser chooses: a backup of this event would
    // write over the one he is asked about.
    const bool heldBefore = app.BlockFromMultipleSaves;
    app.BlockFromMultipleSaves = true;
    const int pushed = AskCustom(
        QStringLiteral("The automatic backup of the event \"%1\" is newer than the file you are opening. It may "
                       "hold work done after the file was saved (cards posted, receipts printed).")
                .arg(ShownText(eventName)) +
            kEol + kEol +
            QStringLiteral("The file \"%1\" was saved at %2.").arg(ShownText(QDir::toNativeSeparators(path)), timeOf(path)) +
            kEol +
            QStringLiteral("The backup \"%1\" was written at %2.")
                .arg(ShownText(QDir::toNativeSeparators(backup)), timeOf(backup)) +
            kEol + kEol + QStringLiteral("Open the backup instead? Nothing is deleted either way."),
        QString(), MsgIcon::Caution,
        {QStringLiteral("Open Backup"), QStringLiteral("Open File"), QStringLiteral("Cancel")}, 0, 2);
    app.BlockFromMultipleSaves = heldBefore;
    if (pushed == 0) {
        const QString shownBackup = QDir::toNativeSeparators(backup);
        EventRead backupRead;
        if (backupFile.ok())
            backupRead = ReadEventData(backupFile.bytes, {EventReadMode::Full, shownBackup, ProgramFileVersion()});
        if (!backupFile.ok()) {
            MsgBox(QStringLiteral("The backup \"%1\" cannot be opened: %2. Nothing was opened.")
                       .arg(ShownText(shownBackup), backupFile.reason),
                   MsgIcon::Caution);
            return false;
        }
        if (backupRead.status == EventRead::Status::Newer) {
            app.VersionTest(backupRead.versionLine, QFileInfo(backup).fileName());
            return false;
        }
        if (!backupRead.ok()) {
            Beep();
            MsgBox(backupRead.error + kEol + kEol + QStringLiteral("Nothing was opened."), MsgIcon::Caution);
            return false;
        }
        read = std::move(backupRead);
        source = backup;
        return true;
    }
    if (pushed != 1) return false;
    // The older file it is. The next backups of the event write today's backup file: a newer
    // backup under that name is set aside first, under a name no backup takes, and kept.
    if (QFileInfo(backup) != QFileInfo(AutoBackupPath(eventName, Now().date()))) return true;
    QString reason;
    const QString kept = keepAside(backup, &reason);
    if (kept.isEmpty()) {
        MsgBox(QStringLiteral("The newer backup \"%1\" could not be set aside (%2), and the next automatic backup "
                              "would write over it. Nothing was opened: copy the backup elsewhere first.")
                   .arg(ShownText(QDir::toNativeSeparators(backup)), reason),
               MsgIcon::Caution);
        return false;
    }
    MsgBox(QStringLiteral("The newer backup is kept as \"%1\": the next automatic backups of this event do not "
                          "write over it.")
               .arg(ShownText(QDir::toNativeSeparators(kept))),
           MsgIcon::Note);
    return true;
}

} // namespace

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
    // The last save of the file may have been cut off as its new copy took the file's name (the
    // program or the computer stopped at that moment): that copy is the file the save made.
    if (const CutWriteRecovery r = RecoverCutWrite(path); !r.said.isEmpty()) MsgBox(r.said, MsgIcon::Caution);
    const FileRead file = ReadBoundedFile(path, kMostEventFileBytes);
    EventRead read;
    if (file.ok()) read = ReadEventData(file.bytes, {mode, shownPath, ProgramFileVersion()});
    // Which file this is, however it was reached: its backups and its kept receipt jobs go by it.
    // A copy made outside the program is a file of its own; a backup opened by itself is a
    // branch of its own, which no other backup continues.
    const bool full = read.ok() && mode == EventReadMode::Full;
    const FileMark onDisk = full ? MarkOf(read, file.bytes) : FileMark{};
    const bool backupByItself = full && (onDisk.backup || IsBackupFileName(name));
    const FileMark fileMark = backupByItself ? onDisk : PlacedMark(onDisk, path);
    // The stale-copy warning compares the file with the saves of the file it is a save of (a
    // backup: of the file it continues), as its mark records it: a copy of it too.
    FileDts().amfFile = read.ok() ? (full ? onDisk : MarkOf(read, file.bytes)).file : QString();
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
    } else if (QString source;
               mode != EventReadMode::Full || backupByItself ||
               offerNewerBackup(path, file.bytes, fileMark, read, source)) {
        // Only a good read replaces the open event, and it starts from a cleared one, so that
        // nothing of the other event (its linked records, its settings) is mixed in.
        CloseOpenAllWindows();
        Judged().OpeningFiles.setValue(true);
        RecentFiles().AddFileToRecent(path);
        // Only a full open makes the file the one that saves go to.
        if (mode == EventReadMode::Full) {
            WorkingFile = name;
            CurrentFile = path;
            // A backup opened in the file's place continues that file.
            eventFile().opened(fileMark, path, backupByItself, source == path ? QString() : source);
            // A branch is saved under the event's name, as a file of its own.
            if (backupByItself) WorkingFile = eventFileName(eventNameOf(read));
        }
        // A backup opened in the file's place is applied, and the file stays the event's own:
        // the next File > Save offers to write the newer work back to it.
        ApplyEvent(read, mode, source.isEmpty() ? path : source);
        Judged().OpeningFiles.setValue(false);
        // Receipts sent before the program last stopped count as printed only once the print
        // system says they printed.
        // What was applied (the file, or its backup) names the receipts that were waiting when it
        // was written.
        if (mode == EventReadMode::Full) Judge().followKeptReceiptJobs(MarkOf(read, QByteArray()).waiting, fileMark.derived);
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
    WriteKnown known;
    if (!WriteTextFile(path, v + QLatin1Char('\n'), &error, nullptr, &known)) {
        MsgBox(error, MsgIcon::Caution);
        // Taken its name though the disk did not confirm it: the file holds the number.
        if (!known.inPlace) return;
    }
    MsgBox(QStringLiteral("The text file TessivarVersion.txt has been created on your desktop. It contains the "
                          "version number of the Tessivar that you are using: ") +
           v + kEol + kEol + QDir::toNativeSeparators(path));
}
