/*
 * Keeps the records of a tree walk: each node holds its pending files and subdirectory paths, and
 * a list finds nodes by path. Files are consumed from the end, while subdirectory paths stay in
 * place behind a moving cursor. The list gives each node a rising serial and hashes names to
 * serials rather than to indexes, so a removal needs no renumbering; a binary search turns a
 * serial back into the current index.
 */
#include "ftp/FTPDirectory.h"

#include "platform/core/Text.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// FTPDirectoryClass

FTPDirectoryClass::FTPDirectoryClass(const QString& name, const QString& parentName, int depth)
    : Name(name), ParentDirectory(parentName), Depth(depth)
{
}

void FTPDirectoryClass::AddFile(const QString& name, qint64 listedSize)
{
    Files.append(name);
    FileSizes.append(listedSize);
}

namespace {

// Removes the first entry equal to name ignoring letter case; its index, or -1.
qsizetype removeFirstEqual(QStringList& list, const QString& name)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (CiEquals(list[i], name)) {
            list.removeAt(i);
            return i;
        }
    }
    return -1;
}

} // namespace

void FTPDirectoryClass::DeleteFile(const QString& name)
{
    const qsizetype at = removeFirstEqual(Files, name);
    // The size at the same index goes too; otherwise later names would be handed out with another
    // file's length.
    if (at >= 0 && at < FileSizes.size())
        FileSizes.removeAt(at);
}

QString FTPDirectoryClass::GetNextFileName() const
{
    return Files.isEmpty() ? QString() : Files.last();
}

QString FTPDirectoryClass::TakeNextFileName(qint64* listedSize)
{
    // The size is taken even when the caller does not ask for it, which keeps both lists the same
    // length.
    const qint64 size = FileSizes.isEmpty() ? qint64(-1) : FileSizes.takeLast();
    if (listedSize)
        *listedSize = size;
    return Files.isEmpty() ? QString() : Files.takeLast();
}

int FTPDirectoryClass::GetFileCount() const
{
    // One file gives 0, so a test for remaining files must be >= 0.
    return int(Files.size()) - 1;
}

void FTPDirectoryClass::AddSubDirectory(const QString& path)
{
    SubDirectories.append(path);
    // The cursor jumps to the new end, so add every path before handing any out. With three paths
    // and two handed out, a fourth would move the cursor from 0 to 3 and those two would come
    // again.
    CurrentSubDirectory = int(SubDirectories.size()) - 1;
}

int FTPDirectoryClass::GetSubDirectoryCount() const
{
    return int(SubDirectories.size()) - 1;
}

QString FTPDirectoryClass::GetNextSubDirectoryName()
{
    const QString name = GetCurrentSubDirectoryName();
    if (CurrentSubDirectory >= 0)
        --CurrentSubDirectory;
    return name;
}

QString FTPDirectoryClass::GetCurrentSubDirectoryName() const
{
    if (CurrentSubDirectory < 0 || CurrentSubDirectory >= SubDirectories.size())
        return {};
    return SubDirectories[CurrentSubDirectory];
}

// With the cursor at 2, removing entry 1 or 2 moves it to 1, while removing entry 3 leaves it
// alone.
void FTPDirectoryClass::DeleteSubDirectory(const QString& path)
{
    // An entry of exactly this path first: its twin in other letter case is
    // another server directory, which must still be handed out.
    qsizetype removed = SubDirectories.indexOf(path);
    if (removed >= 0)
        SubDirectories.removeAt(removed);
    else
        removed = removeFirstEqual(SubDirectories, path);
    // An entry not yet handed out moves the ones before the cursor down by one;
    // the cursor follows, so none of them is skipped or handed out twice.
    if (removed >= 0 && removed <= CurrentSubDirectory)
        --CurrentSubDirectory;
}

// ---------------------------------------------------------------------------
// FTPDirectoryList

FTPDirectoryList::FTPDirectoryList() = default;
FTPDirectoryList::~FTPDirectoryList() = default;
FTPDirectoryList::FTPDirectoryList(FTPDirectoryList&&) noexcept = default;
FTPDirectoryList& FTPDirectoryList::operator=(FTPDirectoryList&&) noexcept = default;

void FTPDirectoryList::Clear()
{
    // The hashes must be emptied with the nodes: a stale serial at the front of a name would hide
    // a node appended later under it. The serial counter runs on, since only its order matters.
    m_nodes.clear();
    m_exact.clear();
    m_folded.clear();
}

int FTPDirectoryList::Append(FTPDirectoryClass node)
{
    const quint64 serial = m_nextSerial++;
    // Copied before the node is moved from below, because both hashes need it as key.
    const QString name = node.GetName();
    m_exact[name].push_back(serial);
    m_folded[name.toCaseFolded()].push_back(serial);
    m_nodes.push_back({serial, std::make_unique<FTPDirectoryClass>(std::move(node))});
    return UpperBound();
}

FTPDirectoryClass* FTPDirectoryList::At(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_nodes[size_t(index)].node.get();
}

const FTPDirectoryClass* FTPDirectoryList::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_nodes[size_t(index)].node.get();
}

// After removals a serial exceeds its index: with serials 0, 2, 3 left, serial 3 is at index 2.
int FTPDirectoryList::indexOfSerial(quint64 serial) const
{
    const auto it = std::lower_bound(m_nodes.begin(), m_nodes.end(), serial,
                                     [](const Entry& e, quint64 s) { return e.serial < s; });
    if (it == m_nodes.end() || it->serial != serial)
        return -1;
    return int(it - m_nodes.begin());
}

int FTPDirectoryList::lowestIndex(const QHash<QString, Serials>& hash,
                                  const QString& key) const
{
    const auto it = hash.constFind(key);
    if (it == hash.cend() || it->empty())
        return -1;
    // Serials are appended in rising order, so the front one belongs to the lowest index.
    return indexOfSerial(it->front());
}

// With "/Pub" at 0 and "/pub" at 1, "/pub" gives 1 and "/PUB" gives 0.
int FTPDirectoryList::GetCurrentDirectoryIndex(const QString& path) const
{
    const int exact = lowestIndex(m_exact, path);
    if (exact >= 0)
        return exact;
    return lowestIndex(m_folded, path.toCaseFolded());
}

FTPDirectoryClass* FTPDirectoryList::Find(const QString& path)
{
    return At(GetCurrentDirectoryIndex(path));
}

void FTPDirectoryList::dropSerial(QHash<QString, Serials>& hash, const QString& key,
                                  quint64 serial)
{
    const auto it = hash.find(key);
    if (it == hash.end())
        return;
    it->removeOne(serial);
    // An emptied key is dropped, so the hash holds only names that still have nodes.
    if (it->empty())
        hash.erase(it);
}

bool FTPDirectoryList::RemoveAt(int index)
{
    if (index < 0 || index >= Count())
        return false;
    // This refers into the vector, so the serial must leave both hashes before the erase below.
    const Entry& entry = m_nodes[size_t(index)];
    const QString name = entry.node->GetName();
    dropSerial(m_exact, name, entry.serial);
    dropSerial(m_folded, name.toCaseFolded(), entry.serial);
    m_nodes.erase(m_nodes.begin() + index);
    return true;
}
