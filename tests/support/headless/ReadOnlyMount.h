#pragma once
// A folder mounted read-only over itself, for as long as the object lives, as a locked stick or
// a disk the system has made read-only after an error: only where the tests may mount (as
// root); ok() tells, and a test skips in words where it cannot. Files already open for writing
// stay writable; whatever is opened, made or renamed through the folder afterwards is refused
// with the system's "Read-only file system".

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>

class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const QString& folder) : path_(QFile::encodeName(folder))
    {
        if (::mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) != 0) return;
        mounted_ = true;
        ok_ = ::mount(nullptr, path_.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyMount()
    {
        if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    bool ok() const { return ok_; }

private:
    QByteArray path_;
    bool mounted_ = false;
    bool ok_ = false;
};
