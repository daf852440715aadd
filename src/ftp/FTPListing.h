#pragma once

// The two readers of directory listings.
//
// ParseDirListLine reads one line of a listing into its columns for the server
// file list. ParseDirectoryList reads a whole listing for a tree walk: every
// file becomes a name of the walk's current node, every subdirectory a new node
// of the walk. Both are pure: they read their arguments and touch nothing else.
//
// Lines come in three forms, told apart by their content:
//   Unix:      "-rw-r--r--   1 owner  staff    2048 Mar 14 09:30 report.txt"
//   Windows:   "07-22-09  02:15PM       <DIR>          Spring Entries"
//   bracketed: "- [RWCEAFMS] owner              20480 Apr 02 11:07    results.txt"

#include "ftp/FTPDirectory.h"

#include <QList>
#include <QString>
#include <QStringList>

// The lines of a listing, for the server file list and the tree walks alike.
// CR LF, LF, CR and CR CR LF all end lines, in whatever mixture a server sends
// them: the listing's own line end (CR CR LF when every CR LF has a CR before
// it, else CR LF when it holds one, else LF, else CR) always ends a line; a
// line end of another kind ends one when the text after it opens a listing
// line (an entry, a rights column, the total) or nothing follows it. Otherwise
// the line break belongs to the name before it, which is then refused whole
// instead of being cut into a name the server does not have. The last line
// counts without a line end after it; empty lines are dropped.
QStringList ListingLines(const QString& listing);

// One listing line into its columns; never fails. Lines of fewer than five
// space-separated fields give an empty record.
FTPParsedDirListLineClass ParseDirListLine(const QString& line);

// What ParseDirectoryList did with one listing.
struct DirectoryListResult
{
    // False when the list has no node at the given index; nothing was added.
    bool HasCurrentNode = false;
    int FilesAdded = 0;
    int SubDirectoriesAdded = 0;
    // The listed names that CheckServerName refuses ("x/..", "a\b", a control
    // character, a file named ".."), in the listing's order; such names are
    // never added. A download passes them over and names them; any other walk
    // must end with an error.
    struct Refused
    {
        QString name;
        bool folder = false;
    };
    QList<Refused> RefusedNames;
};

// Reads a tree walk's listing of the directory currentWorkingDirectory (the
// path the server reported) into the walk's nodes: each file name goes to the
// node at currentDirectoryIndex, with the length its line gives (the size
// column of a Unix, bracketed or Windows line; -1 when the line has none, so
// the download cannot tell a cut file from a whole one and takes it as sent); each subdirectory (other than "." and "..")
// becomes a new node named JoinServerPath(currentWorkingDirectory, name),
// appended to dirList and added to the current node's subdirectories, one
// level deeper than the current node. The lines are cut by ListingLines; each
// is read in its own form. nt (the server said it runs Windows) lets lines
// that fit no known form be read by the Windows columns instead of the Unix
// positions.
DirectoryListResult ParseDirectoryList(const QString& listing, bool nt,
                                       const QString& currentWorkingDirectory,
                                       FTPDirectoryList& dirList, int currentDirectoryIndex);
