#pragma once

// The records that directory listings fill: one node per server directory of a
// tree walk (tree download, tree delete), the list of a walk's nodes, and the
// record of one parsed listing line.
//
// A walk keeps every node in one FTPDirectoryList, in the order the listings
// found them. A node knows its files still to be handled, the full paths of its
// subdirectories and a cursor that hands those out from the last found to the
// first; nodes refer to each other only by path. Every lookup is guarded: an
// index outside the list gives no node, an empty list gives an empty name.

#include <QHash>
#include <QVarLengthArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class FTPDirectoryClass
{
public:
    // name: the directory's full server path, also its key in the walk's list;
    // parentName: the parent's full path, empty for the root. depth: how many
    // levels below the walk's root the directory lies (0 for the root).
    FTPDirectoryClass(const QString& name, const QString& parentName, int depth = 0);

    // ----- Files still to be handled, served from the end
    // listedSize: the length the listing gave the file, -1 when it gave none.
    void AddFile(const QString& name, qint64 listedSize = -1);
    // Removes the first entry equal to name, ignoring letter case; nothing when
    // none is equal.
    void DeleteFile(const QString& name);
    // The last entry, which stays; "" when there is none.
    QString GetNextFileName() const;
    // Removes and returns the last entry; "" when there is none. A walk takes its
    // files this way, so names that differ only in letter case are each handled
    // exactly once. listedSize, when given, receives the entry's listed length
    // (-1: none).
    QString TakeNextFileName(qint64* listedSize = nullptr);
    // The index of the last entry: -1 when none is left.
    int GetFileCount() const;

    // ----- Subdirectories, handed out from the last found to the first
    // Appends a full path and points the cursor at it.
    void AddSubDirectory(const QString& path);
    // The index of the last entry (-1 when there is none), whatever the cursor.
    int GetSubDirectoryCount() const;
    // The entry at the cursor, then the cursor moves one entry towards the front;
    // "" once every entry has been handed out.
    QString GetNextSubDirectoryName();
    // The entry the next GetNextSubDirectoryName will give; the cursor stays.
    QString GetCurrentSubDirectoryName() const;
    // Removes the first entry equal to path, else the first equal ignoring
    // letter case. Entries not yet handed out are still each handed out once.
    void DeleteSubDirectory(const QString& path);

    QString GetName() const { return Name; }
    QString GetParentDirectoryName() const { return ParentDirectory; }
    int GetDepth() const { return Depth; }
    // The cursor: index of the subdirectory handed out next, -1 when none is left.
    int GetCurrentSubDirectoryIndex() const { return CurrentSubDirectory; }

private:
    QStringList Files;
    QList<qint64> FileSizes; // parallel to Files
    QString Name;
    QStringList SubDirectories;
    int CurrentSubDirectory = -1;
    QString ParentDirectory;
    int Depth = 0;
};

// The nodes of one walk in the order they were found. Lookups by path go
// through two hashes (exact and letter-case folded), so a walk over thousands of
// directories never scans the list; removing a node keeps the order of the rest.
class FTPDirectoryList
{
public:
    FTPDirectoryList();
    ~FTPDirectoryList();
    FTPDirectoryList(FTPDirectoryList&&) noexcept;
    FTPDirectoryList& operator=(FTPDirectoryList&&) noexcept;

    void Clear();
    // Appends a node and gives its index.
    int Append(FTPDirectoryClass node);
    int Count() const { return int(m_nodes.size()); }
    bool IsEmpty() const { return m_nodes.empty(); }
    // The last index: -1 when the list is empty.
    int UpperBound() const { return Count() - 1; }
    // The node at index, or nullptr when index lies outside the list. The
    // pointer stays valid until that node is removed or the list cleared.
    FTPDirectoryClass* At(int index);
    const FTPDirectoryClass* At(int index) const;
    // The index of the node named path: the lowest index of an exact match, else
    // the lowest of a match ignoring letter case; -1 when none matches.
    int GetCurrentDirectoryIndex(const QString& path) const;
    // The node named path as GetCurrentDirectoryIndex finds it, or nullptr.
    FTPDirectoryClass* Find(const QString& path);
    // Removes the node at index; later nodes move down by one. False when index
    // lies outside the list.
    bool RemoveAt(int index);

private:
    // Serials of the nodes of one name, ascending; one name rarely has more
    // than two nodes, so they stay inline.
    using Serials = QVarLengthArray<quint64, 2>;
    struct Entry
    {
        quint64 serial; // grows with every append, so the list stays sorted by it
        std::unique_ptr<FTPDirectoryClass> node;
    };
    int indexOfSerial(quint64 serial) const;
    static void dropSerial(QHash<QString, Serials>& hash, const QString& key,
                           quint64 serial);
    int lowestIndex(const QHash<QString, Serials>& hash, const QString& key) const;

    std::vector<Entry> m_nodes;
    quint64 m_nextSerial = 0;
    QHash<QString, Serials> m_exact;
    QHash<QString, Serials> m_folded;
};

// One line of a long-form directory listing broken into its columns. A field
// the line does not give keeps its default.
struct FTPParsedDirListLineClass
{
    QString Name;
    bool IsDir = false;   // also set for a symbolic link
    bool IsFile = false;  // also set for a symbolic link
    qint64 Size = 0;      // bytes; a larger number than qint64 holds reads as its maximum
    QString ModTime;      // as listed; "00:00" where the line gives a year
    QString ModDate;      // month and day (and year), or the Windows date column
    QString Permissions;  // the nine rights characters of a Unix line
};
