#pragma once

// Folders the program uses and whole-file text reading and writing.
//
// The desktop, preferences, documents, data and trash folders come from the
// system's standard locations. When the environment variable TESSIVAR_HOME names a
// folder, all five are its sub-folders "Desktop", "Preferences", "Documents",
// "Data" and "Trash" instead, created on demand: tests set it so that they never
// touch the real desktop. The program's folder is the executable's folder unless
// TESSIVAR_PROGRAM_DIR names another.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

QString DesktopFolder();
QString PreferencesFolder();
QString DocumentsFolder();
QString ProgramFolder();
QString TrashFolder();
// The program's own writable folder for files it keeps between runs (the application's data
// location), created on demand. The program's folder itself may not be writable.
QString DataFolder();

// A path in the folder for a file of that name that is not taken: the name itself, or
// "name 2.ext", "name 3.ext" ... when it is.
QString UnusedFilePath(const QString& folder, const QString& fileName);
// The same for a name made of `base` and `tail` (a suffix, a mark): base + tail, else
// base + " 2" + tail, " 3" ... A link that points nowhere counts as taken.
QString UnusedPath(const QString& folder, const QString& base, const QString& tail);
// Whether something (a file, a folder, a link even to nothing) stands at the path.
bool PathTaken(const QString& path);

// The most bytes of UTF-8 that one file's name (not its path) may take on the file systems the
// program writes to.
inline constexpr int kMostFileNameBytes = 255;

// The characters from the start of the text that take at most `bytes` bytes of UTF-8; a
// character is never cut (a pair of UTF-16 halves stays whole).
QString FittingStart(const QString& text, qsizetype bytes);

// `before` + `name` + `after` as one file's name: the name is cut at its end, at a whole
// character, as far as the whole needs to take at most kMostFileNameBytes of UTF-8.
QString FitFileName(const QString& before, const QString& name, const QString& after);

// The whole text of a file, decoded by DecodeText (a byte-order mark, else UTF-8
// when valid, else Latin-1). Line ends are left as they are (see SplitLines).
// nullopt when the file cannot be read.
std::optional<QString> ReadTextFile(const QString& path);

// The whole content of a file as it stands; nullopt when it cannot be read.
std::optional<QByteArray> ReadFileBytes(const QString& path);

// Who may read a written file: as the folder's default gives, or its owner alone (for
// files that hold a password).
enum class FileAccess { Default, OwnerOnly };

// Writes the bytes through a temporary file that replaces the old file only once it is
// complete, so a failure (full disk, missing folder) never destroys the previous copy. On
// failure returns false and, when error is given, a sentence naming the file and the reason.
bool WriteFileBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                    FileAccess access = FileAccess::Default);

// Writes the whole text as UTF-8 through a temporary file that replaces the old
// file only once it is complete, so a failure (full disk, missing folder) never
// destroys the previous copy. On failure returns false and, when error is
// given, a sentence naming the file and the reason.
bool WriteTextFile(const QString& path, const QString& text, QString* error = nullptr);

// A write that was cut off between writing the new copy and putting it in place (the program
// killed, the computer switched off at that moment) leaves that copy beside the file, under
// the name every writer here gives it: the file's own name, a dot and six letters
// ("roster.txt.EOtmAE"). File dialogs filter such names out, so nobody would find it.
//
// Whether `name` is such a copy's name for a file named `fileName`.
bool IsLeftoverCopyName(const QString& name, const QString& fileName);
// The leftover copies of `path` in its folder (plain files only), the newest first.
QStringList LeftoverCopiesOf(const QString& path);
// Moves the leftover copies of `path` to the trash. A name of that form could still be a file
// of the user's, so nothing is deleted outright; one that cannot be moved stays where it is.
// A copy that a write of `path` under way in this program is making is left alone. Every
// writer here calls it once its new file is in place: a copy left over by an earlier write is
// older than that file.
void DiscardLeftoverCopies(const QString& path);
// Whether a write of `path` is under way in this program (its copy is not a leftover).
bool WriteUnderWay(const QString& path);

// Adds text at the end of a file (created when missing), as WriteTextFile does:
// the file is read, extended and written whole, so it stays one encoding.
bool AppendTextFile(const QString& path, const QString& text, QString* error = nullptr);

// Moves a file or folder into the trash. Under TESSIVAR_HOME it goes into
// TrashFolder(), under a new name ("name 2.ext", ...) when the name is taken.
// Returns false when there is nothing at the path or the move fails.
bool MoveToTrash(const QString& path);
