// Fuzz target: both listing readers over arbitrary server text.
//
// Beyond not crashing, it checks what the walks and the server file list rely
// on, and stops at the first breach:
//   - a tree walk gets only names it can use: no empty name, no name that
//     CheckServerName refuses, no "." or ".." directory; every new node is one
//     level below the current one, named by joining the listed directory and
//     such a name, and can be found again by that name;
//   - the counts reported match what was added;
//   - a parsed line's name and time are taken from the line itself, and a
//     line of fewer than five fields gives an empty record.
//
// The same function runs over the seed corpus (tests/data/ftp/listing-seeds)
// in the ordinary test build.

#include "ftp/FTPListing.h"
#include "ftp/FTPPaths.h"
#include "platform/core/Text.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkTreeListing(const QString& listing, bool nt, const QString& cwd)
{
    FTPDirectoryList nodes;
    nodes.Append(FTPDirectoryClass(cwd, QString(), 3));
    const DirectoryListResult r = ParseDirectoryList(listing, nt, cwd, nodes, 0);
    require(r.HasCurrentNode);
    for (const DirectoryListResult::Refused& refused : r.RefusedNames)
        require(CheckServerName(refused.name) == ServerNameUse::Refuse && !ServerNameProblem(refused.name).isEmpty());
    require(nodes.Count() == 1 + r.SubDirectoriesAdded);

    FTPDirectoryClass* root = nodes.At(0);
    require(root->GetFileCount() + 1 == r.FilesAdded);
    require(root->GetSubDirectoryCount() + 1 == r.SubDirectoriesAdded);
    while (root->GetFileCount() >= 0)
        require(CheckServerName(root->TakeNextFileName()) == ServerNameUse::Take);

    for (int i = 1; i < nodes.Count(); ++i) {
        const FTPDirectoryClass* node = nodes.At(i);
        const QString name = node->GetName();
        require(name.startsWith(cwd));
        const QString entry = GetFileFromPath(name);
        require(CheckServerName(entry) == ServerNameUse::Take);
        require(JoinServerPath(cwd, entry) == name);
        require(node->GetParentDirectoryName() == cwd);
        require(node->GetDepth() == 4);
        const FTPDirectoryClass* found = nodes.At(nodes.GetCurrentDirectoryIndex(name));
        require(found && found->GetName() == name);
    }
    // Handing out every subdirectory ends, and never gives an unknown path.
    for (int i = 0; i <= r.SubDirectoriesAdded; ++i) {
        const QString sub = root->GetNextSubDirectoryName();
        require(sub.isEmpty() == (i == r.SubDirectoriesAdded));
        require(sub.isEmpty() || nodes.GetCurrentDirectoryIndex(sub) > 0);
    }
}

void checkLine(const QString& line)
{
    const FTPParsedDirListLineClass r = ParseDirListLine(line);
    require(line.contains(r.Name));
    require(r.ModTime == u"00:00" || line.contains(r.ModTime));
    require(r.Size >= 0);
    require(r.Permissions.size() <= 9);
    if (line.count(u' ') < 4) // fewer than five fields: nothing is read
        require(r.Name.isEmpty() && !r.IsDir && !r.IsFile && r.Size == 0 && r.ModDate.isEmpty()
                && r.ModTime.isEmpty() && r.Permissions.isEmpty());
}

void checkText(const QString& text)
{
    checkTreeListing(text, false, QStringLiteral("/pub"));
    checkTreeListing(text, true, QStringLiteral("/"));
    checkLine(text);
    for (const QString& line : SplitLines(text))
        checkLine(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     qsizetype(size));
    // Servers send Latin-1 by default; UTF-8 reaches characters beyond it.
    checkText(QString::fromLatin1(bytes));
    checkText(QString::fromUtf8(bytes));
    return 0;
}
