#pragma once
// A folder that takes a file's name in any letter case, as a memory stick's does: a small file
// system mounted for as long as the object lives, only where the tests may mount (as root) and
// the system folds names (tmpfs with case folding); ok() tells, and a test skips in words where
// it cannot.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

class CaseFoldingFolder {
public:
    explicit CaseFoldingFolder(const QString& mountPoint) : path_(QFile::encodeName(mountPoint))
    {
        QDir().mkpath(mountPoint);
        if (::mount("tessivar-test", path_.constData(), "tmpfs", 0, "casefold") != 0) return;
        mounted_ = true;
        // Folding is a folder's own setting, given while it is empty.
        folder_ = QDir(mountPoint).filePath(QStringLiteral("Stick"));
        if (!QDir().mkpath(folder_)) return;
        const int fd = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_CASEFOLD_FL;
            ok_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
    }
    ~CaseFoldingFolder()
    {
        if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    }
    CaseFoldingFolder(const CaseFoldingFolder&) = delete;
    CaseFoldingFolder& operator=(const CaseFoldingFolder&) = delete;
    bool ok() const { return ok_; }
    // The folder that folds letter case.
    QString folder() const { return folder_; }

private:
    QByteArray path_;
    QString folder_;
    bool mounted_ = false;
    bool ok_ = false;
};
