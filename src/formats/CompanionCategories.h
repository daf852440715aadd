#pragma once
// The companion categories file ("Categories.txt"): what the remote registration service
// learns of an event's categories and registration options. One file can hold several
// events: a new file is a two-line header and one event block; later events are appended as
// further blocks. One value per line:
//
//   header   program version ("7.1") | server directory
//   block    e-mail address | "+=+" event name | one "r-Name" line per written category |
//            "!Extras!" | four director fields (label, True/False) | number of student
//            fields | the student fields (label, True/False) | early allowed (True/False) |
//            late allowed (True/False) | event code
//
// Reading names and codes back relies on the layout alone: the first event's name is line 3
// (counting from 0) after its first three characters; every later line that begins with
// "+=+" starts another event, and the line two above it is the code of the event before;
// the last line is the last event's code. Hence no value may break a line, and no value
// other than a name line may begin with "+=+": the writer refuses such a value rather than
// make a file that reads back as another event.

#include "formats/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QIODevice;

// The marker that begins every event's name line.
inline constexpr char kCompanionEventMark[] = "+=+";

// True when a value written on a line of its own would read back as the start of an event.
bool StartsCompanionEvent(const QString& value);

struct CompanionField {
    QString label;
    bool required = false;
};

struct CompanionCategory {
    int row = 0;  // the category's row in the event's category table, written unpadded
    QString name;
};

// One event as the file carries it. Values are written as they stand, except that any line
// break inside one becomes a blank.
struct CompanionEvent {
    QString version;          // header line 0 (a new file only)
    QString serverDirectory;  // header line 1 (a new file only)
    QString emailAddress;
    QString eventName;
    QList<CompanionCategory> categories;  // the active categories that are not secondary
    std::array<CompanionField, 4> directorFields;
    QList<CompanionField> studentFields;
    bool allowEarly = false;
    bool allowLate = false;
    QString eventCode;
};

// A new file: the header and the event's block, each line ended by LF.
Result<QByteArray> WriteCompanionFile(const CompanionEvent& event);

// An existing file with the event's block added at its end, without a header. The old bytes
// are kept as they are; the block takes the line end the old file uses (LF, CRLF or CR), and
// an old last line without its line end gets one first.
Result<QByteArray> AppendCompanionEvent(const QByteArray& existing, const CompanionEvent& event);

// The events a file names, in file order.
struct CompanionEvents {
    QStringList lines;  // every line of the file
    QStringList names;
    QStringList codes;
};

// Names and codes by the reading rule above. Fewer than four lines hold no event.
CompanionEvents FindCompanionEvents(const QStringList& lines);

// Reads a file's bytes (UTF-8, or Latin-1 when they are not valid UTF-8; LF, CRLF or CR line
// ends). A short or empty file is no error: it names no event.
Result<CompanionEvents> ReadCompanionEvents(const QByteArray& bytes);
// The same from an open device, read to its end; an unreadable device is an error.
Result<CompanionEvents> ReadCompanionEvents(QIODevice& device);
