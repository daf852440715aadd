#include "platform/core/FolderItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString sizeText(qint64 bytes)
{
    constexpr qint64 kb = 1024;
    if (bytes % (kb * kb) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (kb * kb));
    if (bytes % kb == 0)
        return QStringLiteral("%1 KB").arg(bytes / kb);
    return QStringLiteral("%1 bytes").arg(bytes);
}

FileRead refused(FileRead::Status status, const QString& reason)
{
    FileRead r;
    r.status = status;
    r.reason = reason;
    return r;
}

FileRead tooLarge(QByteArray head, qint64 maxBytes)
{
    FileRead r = refused(FileRead::Status::TooLarge,
                         QStringLiteral("it is larger than %1").arg(sizeText(maxBytes)));
    head.truncate(kFileHeadBytes);
    r.bytes = std::move(head);
    return r;
}

// What was read, up to one byte past the bound: the file, or too large.
FileRead finished(QByteArray bytes, qint64 maxBytes)
{
    if (bytes.size() > maxBytes)
        return tooLarge(std::move(bytes), maxBytes);
    FileRead r;
    r.status = FileRead::Status::Read;
    r.bytes = std::move(bytes);
    return r;
}

bool isInside(const QString& canonicalPath, const QString& canonicalFolder)
{
    if (canonicalFolder == QLatin1String("/"))
        return canonicalPath.startsWith(canonicalFolder) && canonicalPath.size() > 1;
    return canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

#ifdef Q_OS_UNIX
QString systemReason(int err)
{
    return QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(err)));
}

// Opens only what is a regular file at the moment it is opened: the type is checked before
// (so a pipe or a device is never opened at all) and again on the open descriptor (so an
// item swapped in between is caught). O_NONBLOCK keeps even that swap from waiting.
FileRead readRegular(const QByteArray& target, qint64 maxBytes, bool noFollow)
{
    struct stat st {};
    if (::stat(target.constData(), &st) != 0)
        return refused(FileRead::Status::Unreadable, systemReason(errno));
    if (S_ISDIR(st.st_mode))
        return refused(FileRead::Status::Folder, QStringLiteral("it is a folder"));
    if (!S_ISREG(st.st_mode))
        return refused(FileRead::Status::NotRegular, QStringLiteral("it is not a plain file"));

    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (noFollow)
        flags |= O_NOFOLLOW;
    const int fd = ::open(target.constData(), flags);
    if (fd < 0)
        return refused(FileRead::Status::Unreadable, systemReason(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0)
        return refused(FileRead::Status::Unreadable, systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return refused(FileRead::Status::NotRegular, QStringLiteral("it is not a plain file"));

    // A file known to be too large is only sampled. Otherwise the size from fstat is only a
    // hint: the file may grow while it is read, so the loop stops one byte past the bound
    // whatever the size said.
    const bool knownTooLarge = st.st_size > maxBytes;
    const qint64 limit = knownTooLarge ? kFileHeadBytes : maxBytes + 1;
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(limit, std::max<qint64>(st.st_size, 0) + 1)));
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= limit)
                break;
            bytes.resize(qsizetype(std::min<qint64>(limit, std::max<qint64>(got * 2, 4096))));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return refused(FileRead::Status::Unreadable, systemReason(errno));
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(qsizetype(got));
    return knownTooLarge ? tooLarge(std::move(bytes), maxBytes) : finished(std::move(bytes), maxBytes);
}
#else
FileRead readRegular(const QString& target, qint64 maxBytes)
{
    const QFileInfo info(target);
    if (info.isDir())
        return refused(FileRead::Status::Folder, QStringLiteral("it is a folder"));
    if (!info.isFile())
        return refused(FileRead::Status::NotRegular, QStringLiteral("it is not a plain file"));
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return refused(FileRead::Status::Unreadable,
                       QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(FileRead::Status::Unreadable,
                       QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    return finished(std::move(bytes), maxBytes);
}
#endif

} // namespace

QString FolderListingError(const QString& folder)
{
    if (folder.isEmpty())
        return QStringLiteral("No folder was given");
#ifdef Q_OS_UNIX
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::closedir(dir);
    return QString();
#else
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("No such file or directory");
    if (!info.isDir())
        return QStringLiteral("Not a directory");
    if (!info.isReadable())
        return QStringLiteral("Permission denied");
    return QString();
#endif
}

QList<FolderItem> ListFolderByName(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    const QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);

    // Keys built once; a stable sort of indices on a strict order, ties broken by the
    // exact name so that "Readme" and "README" always come in the same order.
    std::vector<QString> keys;
    keys.reserve(size_t(names.size()));
    for (const QString& name : names)
        keys.push_back(name.toCaseFolded());
    std::vector<qsizetype> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseSensitive);
        return c != 0 ? c < 0 : names[a] < names[b];
    });

    QList<FolderItem> items;
    items.reserve(names.size());
    for (const qsizetype k : order) {
        const QFileInfo info(dir.filePath(names[k]));  // follows links for the kind
        FolderItem item;
        item.name = names[k];
        item.kind = info.isDir() ? FolderItemKind::Folder
                    : info.isFile() ? FolderItemKind::File
                                    : FolderItemKind::Other;
        items.append(item);
    }
    return items;
}

FileRead ReadBoundedFile(const QString& path, qint64 maxBytes, const QString& within)
{
    maxBytes = std::max<qint64>(maxBytes, 0);
    const QFileInfo info(path);
    QString target = info.absoluteFilePath();
    if (!within.isEmpty()) {
        const QString folder = QFileInfo(within).canonicalFilePath();
        target = info.canonicalFilePath();
        if (target.isEmpty())
            return refused(FileRead::Status::Unreadable,
                           info.isSymLink() ? QStringLiteral("it is a link to nothing")
                                            : QStringLiteral("it no longer exists"));
        if (folder.isEmpty() || !isInside(target, folder))
            return refused(FileRead::Status::OutsideFolder,
                           QStringLiteral("it is a link to a place outside the folder"));
    }
#ifdef Q_OS_UNIX
    // The resolved path has no link left in it, so refusing links on open catches one
    // put in its place since.
    return readRegular(QFile::encodeName(target), maxBytes, !within.isEmpty());
#else
    return readRegular(target, maxBytes);
#endif
}
