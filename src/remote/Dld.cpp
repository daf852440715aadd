#include "remote/Dld.h"

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

void DeleteFileMethod(const QString& path)
{
    QTimer::singleShot(0, [path] {
        QFileInfo info(path);
        if (!info.exists()) return;
        QString renamed = info.dir().filePath(QStringLiteral("DH") + Stamp14(Now()) + info.fileName());
        if (!QDir().rename(path, renamed)) return;
        MoveToTrash(renamed);
    });
}
