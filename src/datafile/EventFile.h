#pragma once
// Writing, reading and merging the event data file, and the files written beside it.

#include "app/App.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The writer of both kinds of save. A normal save asks for the file (a name not ending in
// ".tvd" gets ".TVd"), writes it whole or not at all, and records it as the working file, in
// the recent files and in the file dates; a backup writes the dated backup file. Every failure
// is shown with the file and its reason.
SaveOutcome WriteEventFile(SaveKind kind);

// The day's backup of an event: "AutoBackup--Tessivar Data--<event>--2009.03.07.TVd" on the
// desktop. Characters that cannot stand in a file name (separators, control characters, a
// leading dot) become "_".
QString AutoBackupPath(const QString& eventName, const QDate& date);

// Writes a backup: whole or not at all, readable by its owner only (it holds the mail
// password). On failure returns false with a sentence naming the file and the reason.
bool WriteBackupFile(const QString& path, const QByteArray& bytes, QString* error);

// The file dialogs' filter: event files, ".tvd" in any letter case.
QString EventFileFilter();

// The largest file taken for an event file; a full event is a few megabytes.
inline constexpr qint64 kMostEventFileBytes = qint64(256) * 1024 * 1024;
