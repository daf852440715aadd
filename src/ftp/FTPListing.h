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

#include <QString>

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
    // The first listed name that CheckServerName refuses ("x/..", "a\b", a
    // control character, a file named ".."); such names are never added, and
    // a walk that finds one here must end with an error. "" when none.
    QString RefusedName;
};

// Reads a tree walk's listing of the directory currentWorkingDirectory (the
// path the server reported) into the walk's nodes: each file name goes to the
// node at currentDirectoryIndex; each subdirectory (other than "." and "..")
// becomes a new node named JoinServerPath(currentWorkingDirectory, name),
// appended to dirList and added to the current node's subdirectories, one
// level deeper than the current node. Lines end with the listing's own line
// end (CR LF when it holds one, else LF, else CR), so that a name holding a
// CR or LF is refused whole, never cut into another name; each line is read
// in its own form. nt (the server said it runs Windows) lets lines
// that fit no known form be read by the Windows columns instead of the Unix
// positions.
DirectoryListResult ParseDirectoryList(const QString& listing, bool nt,
                                       const QString& currentWorkingDirectory,
                                       FTPDirectoryList& dirList, int currentDirectoryIndex);
