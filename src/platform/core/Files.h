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
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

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

// The digest a write's note records of the bytes it writes (a 256-bit BLAKE2b, in hex), taken
// with the span [at, at + length) left out: a file may carry a mark of its own bytes in that span.
QByteArray WriteDigest(const QByteArray& bytes, qsizetype at = 0, qsizetype length = 0);

// What a write knows already of what it writes and of the file it replaces, so that it neither
// reads that file nor digests its bytes a second time; and what it tells back.
struct WriteKnown {
    // The bytes' digest as WriteDigest takes it, with the span it left out; empty: the write takes
    // it itself.
    QByteArray digest;
    qsizetype digestAt = 0, digestLength = 0;
    // What tells what the file about to be replaced holds (an event file's mark of its save), and
    // how to read it from a file again; empty: the writer reads the file and records the digest of
    // its bytes (never its time alone: a file's time changes with the same bytes).
    QByteArray replacedMark;
    std::function<QByteArray(const QString& path)> markOf;
    // Told back: the new bytes took the file's name. True also when the disk then did not confirm
    // that it keeps them: the write answers false, and its error says that the file holds them.
    bool inPlace = false;
};

// Writes the bytes through a temporary file that replaces the old file only once it is
// complete, so a failure (full disk, missing folder) never destroys the previous copy. On
// failure returns false and, when error is given, a sentence naming the file and the reason.
// Once it is said done, the file is on the disk: the note, then the copy, are synced before the
// copy takes the file's name, and the folder's entry of that name is synced before the note goes.
// A write of the file that another copy of the program has under way at this moment (see
// WritesUnderWayElsewhere) is not written over: the write is refused, in words that say so.
// `cleared`, when given, gets the words for a whole copy newer than the file that an earlier
// cut-off write had left and that this write's success cleared away, and for any such copy kept
// beside the file as the trash could not take it (empty when none).
bool WriteFileBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                    FileAccess access = FileAccess::Default, QString* cleared = nullptr, WriteKnown* known = nullptr);

// Whether a write of the file (WriteFileBytes) can begin: its folder is there and takes new
// files, and no folder or file that may not be written stands in its place. Nothing is opened
// or made. When not, `error` says why, as the write would.
bool FileMayBeWritten(const QString& path, QString* error = nullptr);

// Writes the whole text as UTF-8 through a temporary file that replaces the old
// file only once it is complete, so a failure (full disk, missing folder) never
// destroys the previous copy. On failure returns false and, when error is
// given, a sentence naming the file and the reason. `known` as WriteFileBytes takes it.
bool WriteTextFile(const QString& path, const QString& text, QString* error = nullptr, QString* cleared = nullptr,
                   WriteKnown* known = nullptr);

// A write in progress leaves two files of its own beside the file it replaces, until its new
// copy has taken the file's name: first a note, ".<name>-<six letters>.tessivar-note", which
// names the file and the copy and is made (and synced) before the copy, then the copy itself,
// ".<name>-<the same six letters>.tessivar-copy". The note goes once the copy has taken the
// name. A write cut off on the way (the program killed, the computer switched off) leaves them,
// and the note is what shows that the copy is this program's, made by a write of that very file:
// a file named otherwise, however much it looks like a copy, is never read, moved or removed.
// The note also names the copy of the program that writes (ProgramRun), what the copy is to hold
// once whole (its size and digest) and what the file it is to replace holds (its size, time and
// mark or the digest of its bytes, or that there is none): whether a copy is whole and newer than
// the file is then known from the note, not from the copy's time nor the file's (a memory stick
// keeps times to two seconds, and shows other times in another computer).
// The file a note names is found in whatever letter case the folder takes it: a memory stick
// holds one file under every case of its name.
struct CutWrite {
    QString note;     // absolute path of the note
    QString copy;     // absolute path of the copy the note names (it may not be there)
    QString file;     // absolute path of the file the write was replacing
    QDateTime begun;  // when the write began, by the computer's clock
    // Recorded by the writer (empty in notes of earlier versions of the program):
    QString computer;      // the writing copy's computer, its unique id, its boot and process
    QByteArray computerId, bootId;
    qint64 pid = 0;
    QString program;
    // What the file the copy was to replace held: "none" (no file), or, in notes of earlier
    // versions, its digest; empty when the note tells it by size, time and mark.
    QByteArray replaces;
    qint64 replacedSize = -1, replacedTime = 0;  // its size and time (milliseconds), -1: not recorded
    QByteArray replacedMark;
    qint64 finishedSize = -1;  // the copy's size and digest once it is whole
    QByteArray finishedDigest;
    qsizetype digestAt = 0, digestLength = 0;  // the span the digest leaves out
};
// The cut writes of `path` beside it, the newest first (by when they began); a write of it under
// way in this program, or in another copy of the program that still runs, is not among them.
std::vector<CutWrite> CutWritesOf(const QString& path);
// The writes of `path` that another copy of the program has under way: one that still runs on
// this computer (another account's too), or one on another computer whose note is recent (that
// computer cannot be asked). Their note and copy are that copy's own and are left alone.
std::vector<CutWrite> WritesUnderWayElsewhere(const QString& path);
// Who is writing, in words: "another copy of Tessivar on this computer (process 123)" or "a copy
// of Tessivar on the computer "name"".
QString WriterOf(const CutWrite& write);
// Whether the cut write's copy is whole (the note records it finished, and the copy still holds
// just that) and newer than the file (the file is still the one the write replaced: what it holds
// tells it: the digest of its bytes, or the mark the note records, read by `markOf`; a note of an
// earlier version, or a mark with no `markOf` to read it, goes by the file's size and time). nullopt
// when the note does not say (an earlier version's): the caller goes by what it can read.
std::optional<bool> WholeAndNewer(const CutWrite& cut,
                                  const std::function<QByteArray(const QString& path)>& markOf = {});
// Whether a cut write left a whole copy for `path` where no file stands (a first save under a
// new name, cut off as its copy was taking the name): opening that name recovers it.
bool WholeCopyNotedFor(const QString& path);
// When the cut write's copy was written, by the note (the copy's own time for a note of an
// earlier version, which a memory stick may have changed as the copy was renamed).
QDateTime WrittenAt(const CutWrite& cut);
// Whether `a` and `b` name one entry of the folder: the same name, or, in a folder that takes
// names in any letter case (a memory stick), the same name in other letters.
bool SameNameInFolder(const QString& folder, const QString& a, const QString& b);
// A path as one key for the place it names, however it is reached: its links followed, and each
// name in a folder that takes names in any letter case folded, so that two paths give one key
// exactly when they name one place as the folders find names. A folder that tells letter cases
// apart keeps them: "Spring.TVd" and "spring.TVd" there are two files.
QString PlaceKey(const QString& path);
// Whether the two paths reach one file: the same entry (a link, a hard link, a linked folder), or
// one place as the folders find names (another letter case where the folder folds it, which a
// driver may give an entry of its own). False when either names nothing.
bool SameFile(const QString& a, const QString& b);
// The files in the folder that have a cut write beside them (absolute paths).
QStringList FilesWithCutWritesIn(const QString& folder);
// Clears a cut write away: its copy goes to the trash and its note is removed. When the trash
// cannot take the copy (full, on another disk, none at all: a memory stick's), it is kept beside
// the file under a plain name with its time in it ("<name> (cut-off save <time>).<ext>", which
// `beside` gets), so that it is seen and can be said; when it cannot even be renamed both stay,
// so that the copy is still known for what it is. The program's copies are plain files: anything
// else standing under the copy's name (a folder, a link) is not its own and stays where it is.
// True when no note of the write is left beside the file. `inTrash` gets where the copy went there.
bool DiscardCutWrite(const CutWrite& cut, QString* inTrash = nullptr, QString* beside = nullptr);
// The words for a cut write's copy that was not a whole save newer than the file (cut off
// part-way, or older than the file's last save) and that DiscardCutWrite kept beside the file.
QString CutCopyKeptBesideWords(const CutWrite& cut, const QString& beside);
// A plain name beside `path` for a file kept there, not taken yet: its own name with `words` and
// the time in it ("Spring (saved 2027-03-14 09.10.00).TVd").
QString PlainNameBeside(const QString& path, const QString& words, const QDateTime& time);
// Tests: runs `hook` once a write's copy is whole, just before it takes the file's name; a hook
// that answers false stops the write there, as a program killed at that moment would, leaving
// the note and the copy (the write answers false). None with an empty one.
void SetBeforeCopyTakesItsNameForTests(std::function<bool(const QString& copy, const QString& path)> hook);
// Tests: the sync of the folder once a write's copy has taken the file's name answers the error
// number `hook` gives for that folder as the disk's refusal (0: none), as a disk that fails while
// it is written does. None with an empty one.
void SetFolderSyncAfterRenameForTests(std::function<int(const QString& folder)> hook);

// Adds text at the end of a file (created when missing), as WriteTextFile does:
// the file is read, extended and written whole, so it stays one encoding.
bool AppendTextFile(const QString& path, const QString& text, QString* error = nullptr);

// Adds the bytes at the end of a file that is already there, and syncs them to the disk before
// it answers: a line said written outlasts a power cut. For a record that grows a line at a time
// (read whole, it costs its whole length at every line). False, with a sentence naming the file
// and the system's reason in `error`, when the file is not there or the disk refused the bytes or
// the sync.
bool AppendToFileDurably(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Moves a file or folder into the trash. Under TESSIVAR_HOME it goes into
// TrashFolder(), under a new name ("name 2.ext", ...) when the name is taken.
// Returns false when there is nothing at the path or the move fails (a full or read-only trash,
// one on another disk, none at all); true only once the trash holds it whole and nothing is
// left at the path. `where`, when given, gets its path in the trash.
bool MoveToTrash(const QString& path, QString* where = nullptr);
