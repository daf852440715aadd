#pragma once
// Writing, reading and merging the event data file, and the files written beside it.

#include "app/App.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The writer of both kinds of save. A normal save asks for the file (a name not ending in
// ".tvd" gets ".TVd"), writes it whole or not at all, and records it as the working file, in
// the recent files and in the file dates; a backup writes the dated backup file. Every failure
// is shown with the file and its reason.
SaveOutcome WriteEventFile(SaveKind kind);

// The day's backup of an event: "AutoBackup--Tessivar Data--<event>--2009.03.07.TVd" on the
// desktop. Characters that cannot stand in a file name (separators, control characters, a
// leading dot) become "_", and a name too long for the file system is cut at its end.
QString AutoBackupPath(const QString& eventName, const QDate& date);

// Every file name that the program makes from an event name, as made for that name: the day's
// backup and the names that the text exports of the judges' scores and of the roster propose.
QStringList FileNamesFromEventName(const QString& eventName);

// The characters from the start of the event name that fit whole in every file name made from
// it (each within kMostFileNameBytes); the name fits when this is the whole name.
QString EventNameThatFits(const QString& eventName);

// The header mark a backup of the event written now carries: the file it continues and the
// receipts waiting to print (see EventIdentity).
QString BackupHeaderMark();

class EventIdentity;

// Writes a backup: whole or not at all, readable by its owner only (it holds the mail password),
// dated `taken` (the program's clock when the event was copied) when that is valid, as a normal
// save is dated by the program's clock. On failure returns false with a sentence naming the file
// and the reason. A backup that took its name while the disk did not confirm that it keeps it is
// written: true, with `error` saying so.
// With `writer` (the event the backup is written from), what stands at `path` holding work no
// file is shown to hold (see KeepsOtherWork) is first set aside under a " (kept)" name and
// `said` says so; what cannot be set aside is not written over, and the write fails.
// `knownFiles`: the event files opened or saved lately (see KnownEventFiles), where that work may
// be found besides.
bool WriteBackupFile(const QString& path, const QByteArray& bytes, QString* error, const QDateTime& taken = {},
                     const EventIdentity* writer = nullptr, QString* said = nullptr,
                     const QStringList& knownFiles = {});

// Whether what stands at `path` (the day's backup) must be kept from the backup `writer` is about
// to write: anything but the work the event `writer` has had before it (see
// EventIdentity::wrote), unless it is a backup whose work a file is found holding: the file where
// the backup says its file lay, or one of `knownFiles` of the backup's identity, holding the very
// event the backup holds (saved since with that work, or nothing done after its save), whichever
// file's event saved it. So it is kept when its file is not found (moved, renamed, a stick taken
// out), holds other work (saved over by another file's event, or changed and saved since), when it
// is a branch's (its place a backup), of an event never saved, or of an older program that
// records no file. `whose` gets the sentence that says why. Reads files only: any thread.
bool KeepsOtherWork(const QString& path, const EventIdentity& writer, QString* whose = nullptr,
                    const QStringList& knownFiles = {});
// The event files opened or saved lately (File > Open Recent), for KeepsOtherWork; GUI thread.
QStringList KnownEventFiles();

// An event file or backup whose last write was cut off after its new copy was written and
// before that copy took the file's name (see CutWritesOf): only a copy that this program's own
// write of this very file left is looked at. The newest one that reads as a whole event file,
// is newer than the file (or stands where there is no file) and is of the file's event becomes
// the file, as the write would have made it; the file it replaces goes to the trash, or stays
// beside it under a plain name where the trash cannot take it. A whole copy of another event is
// kept beside the file under a plain name and does not replace it. Every other copy (cut off
// part-way, older than the file) goes to the trash. A write of the file under way in this
// program is left alone.
// Whole and newer are what the writer's note records where it records them. A write of the file
// that another copy of the program has under way (see WritesUnderWayElsewhere) is left alone
// too, and said. A file of another kind than an event file (`Any`) has no event to compare: only
// a copy whose note records it whole and newer than the file is taken.
struct CutWriteRecovery {
    bool taken = false;  // a copy became the file
    QString said;        // what was taken, kept or could not be done, for the organiser; empty when nothing
};
enum class CutWriteOf { EventFile, Any };
CutWriteRecovery RecoverCutWrite(const QString& path, CutWriteOf kind = CutWriteOf::EventFile);
// Tests: runs `hook` just before the chosen copy takes the file's name (to look at the folder
// then, or to make that step fail); none with an empty one.
void SetBeforeRecoveredCopyTakesItsNameForTests(std::function<void(const QString& copy, const QString& path)> hook);
// The same for every automatic backup on the desktop, of any event and day: the start and every
// offer of a newer backup see the newest backup under its own name. Answers what is to be said.
QString RecoverCutBackups();

// The file dialogs' filter: event files, ".tvd" in any letter case.
QString EventFileFilter();

// The largest file taken for an event file; a full event is a few megabytes.
inline constexpr qint64 kMostEventFileBytes = qint64(256) * 1024 * 1024;
