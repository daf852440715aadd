#pragma once
// A write stopped as a program killed at that moment would stop it: the new copy whole, just
// before it takes the file's name. The writer's own note and copy are left beside the file.

#include "platform/core/Files.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

// Answers the path of the copy left beside `path`; empty when the write failed before it.
inline QString CutOffWrite(const QString& path, const QByteArray& bytes)
{
    QString copy;
    SetBeforeCopyTakesItsNameForTests([&](const QString& c, const QString&) {
        copy = c;
        return false;
    });
    WriteFileBytes(path, bytes);
    SetBeforeCopyTakesItsNameForTests({});
    return copy;
}

// Makes the note of the cut write whose copy is `copy` say what the note of a write begun at
// `begun` says. False when there is no such note.
inline bool SetCutWriteBegun(const QString& copy, const QDateTime& begun)
{
    const QString tail = QStringLiteral(".tessivar-copy");
    if (!copy.endsWith(tail)) return false;
    QFile note(copy.chopped(tail.size()) + QStringLiteral(".tessivar-note"));
    if (!note.open(QIODevice::ReadOnly)) return false;
    QByteArray text = note.readAll();
    note.close();
    const QByteArray key = "\nbegun\t";
    const qsizetype at = text.indexOf(key);
    const qsizetype end = at < 0 ? -1 : text.indexOf('\n', at + 1);
    if (end < 0) return false;
    text.replace(at + key.size(), end - at - key.size(), begun.toUTC().toString(Qt::ISODateWithMs).toUtf8());
    return note.open(QIODevice::WriteOnly | QIODevice::Truncate) && note.write(text) == text.size();
}
