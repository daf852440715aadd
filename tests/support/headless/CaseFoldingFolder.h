#pragma once
// A folder that takes a file's name in any letter case, as a memory stick's does: a small FAT
// image made for the test and mounted through FUSE for as long as the object lives, a driver
// that gives each spelling of a name an entry of its own, as a stick's driver may. Only where
// the tests may mount (as root, /dev/fuse, mkfs.fat and fusefat installed by scripts/setup);
// ok() tells, and why() says in words what was missing, for the test to skip with.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/mount.h>
#include <sys/stat.h>

class CaseFoldingFolder {
public:
    explicit CaseFoldingFolder(const QString& mountPoint)
        : mountPoint_(QDir::cleanPath(mountPoint)), image_(mountPoint_ + QStringLiteral(".img"))
    {
        QDir().mkpath(mountPoint_);
        if (!run(QStringLiteral("mkfs.fat"), {QStringLiteral("-C"), image_, QStringLiteral("8192")})) return;
        // The driver answers once the folder is mounted, and goes on serving it in the background.
        // The system keeps what it learnt of each spelling's entry for no time: else a file looked
        // at under one spelling just after a write under another shows its size and time from
        // before, for up to a second, and the tests would depend on how fast they run.
        if (!run(QStringLiteral("fusefat"), {QStringLiteral("-o"),
                                             QStringLiteral("rw+,attr_timeout=0,entry_timeout=0,negative_timeout=0"),
                                             image_, mountPoint_}))
            return;
        mounted_ = true;
        struct stat mounted {}, parent {};
        if (::stat(QFile::encodeName(mountPoint_).constData(), &mounted) != 0 ||
            ::stat(QFile::encodeName(QFileInfo(mountPoint_).absolutePath()).constData(), &parent) != 0 ||
            mounted.st_dev == parent.st_dev) {
            why_ = QStringLiteral("fusefat answered but mounted nothing at ") + mountPoint_;
            return;
        }
        folder_ = QDir(mountPoint_).filePath(QStringLiteral("Stick"));
        ok_ = QDir().mkpath(folder_);
        if (!ok_) why_ = QStringLiteral("no folder could be made on the mounted FAT image");
    }
    ~CaseFoldingFolder()
    {
        if (mounted_) ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
        QFile::remove(image_);
    }
    CaseFoldingFolder(const CaseFoldingFolder&) = delete;
    CaseFoldingFolder& operator=(const CaseFoldingFolder&) = delete;
    bool ok() const { return ok_; }
    // Why there is no such folder, for the test's skip.
    QString why() const
    {
        return QStringLiteral("no FAT image can be mounted through FUSE here (it needs root, /dev/fuse, mkfs.fat and "
                              "fusefat): ") +
               why_;
    }
    // A folder on the image.
    QString folder() const { return folder_; }

private:
    bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForStarted(30000)) {
            why_ = program + QStringLiteral(" could not be started");
            return false;
        }
        const bool finished = process.waitForFinished(120000);
        if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
        why_ = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }

    QString mountPoint_, image_, folder_, why_;
    bool mounted_ = false;
    bool ok_ = false;
};
