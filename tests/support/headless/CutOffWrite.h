#pragma once
// A write stopped as a program killed at that moment would stop it: the new copy whole, just
// before it takes the file's name. The writer's own note and copy are left beside the file.

#include "platform/core/Files.h"

#include <QByteArray>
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
