#pragma once
// Reading a folder that someone else filled (a download, a folder of e-mailed files) without
// trusting what is in it. The listing names every item, hidden ones included, in an order
// that does not depend on the file system; reading an item never blocks and never reads
// more than a bound: a named pipe, a device or a socket is never opened, a link that leads
// out of the folder is never followed, and a huge file is refused after its first bytes.

#include <QByteArray>
#include <QList>
#include <QString>

enum class FolderItemKind {
    File,    // a regular file, or a link to one
    Folder,  // a folder, or a link to one
    Other,   // a named pipe, socket, device or broken link
};

struct FolderItem {
    QString name;
    FolderItemKind kind = FolderItemKind::Other;
};

// Every item of the folder, hidden ones included ("." and ".." excepted), ordered by name
// with letter case ignored; names that differ only in case come in the order of their exact
// text. A missing or unreadable folder gives an empty list.
QList<FolderItem> ListFolderByName(const QString& folder);
// Why the folder cannot be listed, in the system's words ("No such file or directory", "Not a
// directory", "Permission denied"); empty when it can. An empty listing of a folder that
// cannot be listed is no empty folder.
QString FolderListingError(const QString& folder);

// What reading one file gave.
struct FileRead {
    enum class Status {
        Read,           // bytes holds the whole file
        TooLarge,       // more than the bound; bytes holds the start of the file, at most
                        // kFileHeadBytes of it
        Folder,         // a folder, or a link to one: never opened
        NotRegular,     // a named pipe, a socket or a device: never opened
        OutsideFolder,  // a link that leads out of the folder it was listed in: not followed
        Unreadable,     // missing, a broken link, no permission, a read error
    };
    Status status = Status::Unreadable;
    QByteArray bytes;
    QString reason;  // why the file was not read, as a phrase ("it is larger than 16 MB")

    bool ok() const { return status == Status::Read; }
};

// How much of a file that is too large is still handed back, so that a caller can tell what
// kind of file it was refused.
inline constexpr qint64 kFileHeadBytes = 64 * 1024;

// Reads the file at path, at most maxBytes of it. When within names a folder, the file must
// lie inside it once every link is resolved; otherwise links are followed wherever they lead.
// Only a regular file is ever opened, and it is opened without waiting, so nothing here can
// hang on a pipe nobody writes to.
FileRead ReadBoundedFile(const QString& path, qint64 maxBytes, const QString& within = QString());
