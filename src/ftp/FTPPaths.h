#pragma once

// Path helpers of the tree walks, as pure functions of their texts.
//
// Server paths always use "/". Local folder paths use the session's
// FileDelimiter and end with it ("/" in this program); the helpers take the
// delimiter as an argument so that they work for any single-character one.

#include <QString>

// The parent folder of a local folder path, with its trailing delimiter: the
// path up to and including the last delimiter before the path's last
// character. "" when there is none, and for a delimiter that is not exactly one
// character. "Disk:Events:Spring:" and "Disk:Events:Spring" -> "Disk:Events:".
QString UpOneLocalDirectory(const QString& path, const QString& delimiter);

// The folder part of a local path: the path up to and including its last
// delimiter. A folder path ending in the delimiter comes back unchanged; "" when
// there is none, and for a delimiter that is not exactly one character.
// "Disk:Events:entries.txt" -> "Disk:Events:".
QString GetDirFromPath(const QString& path, const QString& delimiter);

// The text after the last "/" of a server path; the whole path when it holds
// no "/"; "" when it ends with "/".
QString GetFileFromPath(const QString& path);

// A server directory as a walk names its root: trailing "/" removed, so that it
// equals what the server reports for it; "/" itself stays "/".
QString StripTrailingSlash(const QString& path);

// The server path of an entry of a directory: directory + "/" + name, with no
// doubled "/" when the directory already ends in one (the root "/").
QString JoinServerPath(const QString& directory, const QString& name);

// What a walk may do with a name a server listed.
enum class ServerNameUse {
    Take,   // a name that can be used as it stands
    Skip,   // empty: there is nothing to handle
    Refuse, // ".", "..", or holding "/", "\", NUL or a control character: it
            // could name a place outside its folder, so the walk must stop
};
ServerNameUse CheckServerName(const QString& name);

// Why a server's name cannot be a file or folder inside a local folder, in words
// for the organiser ("the name holds \ or /, ..."); "" for a name that
// CheckServerName takes.
QString ServerNameProblem(const QString& name);

// Whether the system's error number, on making a file of a given name in a folder
// that is there and writable, means that the file system will not have that name
// (too long, characters or a form it does not allow) rather than that the folder
// or the disk failed.
bool IsNameRefusal(int systemError);
