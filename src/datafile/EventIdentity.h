#pragma once
// Which file the open event is: the one answer that the automatic backups, the newer backup
// offered at an open and the receipt jobs kept across a restart all go by.
//
// A path does not tell a file: the same file is reached through a linked folder or in another
// letter case, and is renamed or moved outside the program; two files of one event name (last
// year's, a test copy, a Save As copy) are not one file. So every write the program makes of an
// event file carries, on the header's fourth line (which every reader passes over), a mark:
//
//   - the file's lasting identity: kept by every save to the same file, new for a save to
//     another file (Save As), shared by copies made outside the program;
//   - the save's own identity, taken from what the save wrote: what a file held when it was
//     written is told from what a copy of it went on to hold;
//   - the students whose receipt marks were set by print jobs that had not printed yet;
//   - where the file was when it was written.
//
// A copy made outside the program carries the mark of the file it was copied from. Where it
// lies tells them apart: a file whose mark names another place, where a file of the same
// identity still lies, is a copy, and a file of its own (see PlacedMark). A file found at its
// own place however reached (a linked folder, another letter case), or whose place holds no
// such file any more (renamed or moved), is the file the mark names.
//
// A backup carries the mark of the file it continues (the file the event was opened from or
// last saved to, and where that file lies, or, for a new event never saved, the event's own
// identity and no save). It is that file's newer work only when both identities are the file's.
// A backup opened by itself is a branch of its own: it continues no file, its backups carry a
// save of the branch's own that no file holds (so they are no file's newer work) and the place of
// the backup it was opened from, and a save of it makes a file of its own.
//
// A file an older program wrote has no mark: its identities are taken from its bytes, so that
// it keeps them however it is reached, until the program writes it with a mark.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct EventData;
struct EventRead;
struct WriteKnown;

struct FileMark {
    bool backup = false;  // an automatic backup: the identities are those of the file it continues
    QString file;         // the file's lasting identity; empty: no file (nothing read)
    QString save;         // the save's own; empty for a new event never saved
    QStringList waiting;  // IDs whose receipt marks were set by print jobs not yet printed
    QString place;        // the file's absolute path when written (a backup: its file's); empty: not known
    bool derived = false; // no mark on disk: the identities were taken from the bytes

    bool sameSave(const FileMark& o) const { return !file.isEmpty() && file == o.file && save == o.save; }
};

// The header line that carries the mark.
QString HeaderMarkLine(const FileMark& mark);
// The bytes a normal save writes of the event, and the save's own identity set in `mark`; the
// digest that identity is taken from given to the writer in `known` (see WriteKnown).
QByteArray SavedEventBytes(const EventData& event, FileMark& mark, WriteKnown* known = nullptr);
// The mark of a file read whole: its header's, or, without one, taken from its bytes.
FileMark MarkOf(const EventRead& read, const QByteArray& bytes);
// The mark of the file at `path` as it is on disk; `file` empty when there is none or it is no
// event file.
FileMark MarkOnDisk(const QString& path);
// The mark of the file at `path` as the file it is there: a file whose mark names another place,
// where a file of that identity lies, is a copy of it and gets an identity of its own (the same
// each time it is found there); otherwise the mark as it stands. Backups and unmarked files are
// taken as they stand.
FileMark PlacedMark(const FileMark& mark, const QString& path);
// Whether the name is one the automatic backups are written or set aside under.
bool IsBackupFileName(const QString& fileName);
// Whether two event files or backups, read whole, hold the same event: the same bytes but for
// the mark, which tells whose they are and not what they hold.
bool SameEventHeld(const QByteArray& a, const QByteArray& b);

class EventIdentity {
public:
    EventIdentity();
    // The event was cleared (File > New, an import, an open under way): a new event, with an
    // identity of its own and no file.
    void clear();
    // A full open applied the event of the file at `path` with this mark (see PlacedMark);
    // `byItself`: the file is a backup opened by itself, a branch of its own. `applied`: the
    // backup whose event was applied in the file's place, when it was.
    void opened(const FileMark& mark, const QString& path, bool byItself, const QString& applied = {});
    // The mark a normal save to `path` writes over the file now there (`onDisk`, see
    // PlacedMark): the event's lasting identity when that file is the event's own, or the event
    // was never saved to a file; a new one for any other file. SavedEventBytes gives it the
    // save's identity.
    FileMark markForSave(const FileMark& onDisk, const QStringList& waiting, const QString& path) const;
    // That save is on disk.
    void saved(const FileMark& written);
    // The mark a backup of the event writes.
    FileMark markForBackup(const QStringList& waiting) const;
    // Whether `backup` holds newer work of the file whose mark is `file`: it was written by
    // this program from that file as it is now. A backup and a file an older program wrote go
    // together by the older rule (the event's name, which the caller has matched).
    static bool continues(const FileMark& backup, const FileMark& file);
    // Whether `backup` (a mark on disk) is work the organiser has had before him in this run of
    // the program, which the event's next backup may write over: written from this event or
    // from one cleared in this run (after the save question), the backup it was opened from or
    // applied in its file's place, or a backup of a file opened in this run (offered then).
    bool wrote(const FileMark& backup, const QString& backupPath) const;
    // The event was opened from a backup by itself and not saved since.
    bool branch() const { return branch_; }
    // Whose the receipt jobs kept across a restart are.
    QString owner() const;
    // The identity of the file the event was opened from or saved to; empty for a new event.
    QString fileIdentity() const { return save_.isEmpty() ? QString() : file_; }

private:
    QString file_;
    QString save_;
    QString place_;            // where the event's file (a branch: its backup) lies; empty: none
    bool branch_ = false;
    QStringList own_;          // the identities ("file save") the events of this run had
    QString openedBackup_;     // the backup opened by itself, or applied in its file's place
};
