#pragma once
// Remote-registration data files: what the remote registration service sends for one school,
// one value per line.
//
//   line 1       the marker line (kRemoteRegistrationMarker, letter case ignored)
//   lines 2-4    header lines, not read
//   line 5       the event line: "~`~" + the event name + "@#$" (letter case ignored)
//   lines 6-16   the director: First Name, Last Name, School, Address, City, State, Zip,
//                Email, Office Phone, Home Phone, Cell Phone
//   line 17      the office phone's extension
//   lines 18-21  the director's four extra fields
//   line 22      N, the number of students
//   line 23      F, the number of values per student (5 + the event's extra student fields)
//   lines 24 ..  N x F values, student after student: First Name, Last Name, Gd, Category,
//                E/L, then the extra student fields in order
//   last line    a closing line, not read: the last line that holds anything (empty lines
//                and lines of blanks after it are nothing)
//
// A file in which every value is followed by an empty line ("doubled line breaks", known by
// its lines 2, 4, 6, 8 and 10 being empty) is read as if every second line were not there.
//
// Everything here is pure: bytes in, records or a reason out. The window decides what to do
// with a file that is skipped; ReadRemoteRegistrationItem adds the careful reading of one
// item of a folder.

#include "formats/CategoryReference.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

inline constexpr char kRemoteRegistrationMarker[] =
    "WARNING!!! WARNING!!! Never open Remote Registration files this way.";

// Bounds of a data file that is read at all: the largest file and the longest line.
inline constexpr qint64 kRemoteFileMaxBytes = 16 * 1024 * 1024;
inline constexpr qsizetype kRemoteLineMaxChars = 64 * 1024;

// The event line a data file of the named event carries.
QString RemoteEventLine(const QString& eventName);

// One student as the file gives him: every value exactly as written (not trimmed, the grade
// not reformatted, the category as sent; see TwoDigitCategoryReference).
struct RemoteStudent {
    QString firstName;
    QString lastName;
    QString grade;
    QString category;
    QString earlyLate;
    QStringList extras;  // values 5 .. F-1: the event's extra student fields, in order.
                         // A roster with fewer extra columns ignores the rest.
};

// One school's registration.
struct RemoteRegistration {
    // The fifteen director fields in the director list's column order (First Name ..
    // Cell Phone, then the four extra fields). A non-empty extension is already joined to
    // the Office Phone as " x" + extension ("555-0100 x214").
    QStringList director;
    QList<RemoteStudent> students;

    const QString& school() const { return director.at(2); }
};

// What reading one data file gave.
struct RemoteFileReading {
    enum class Outcome {
        Registration,  // a data file of this event: registration holds it
        NotDataFile,   // no marker line: some other file, to be passed over in silence
        OtherEvent,    // a data file of another event: passed over in silence
        Damaged,       // a data file (its marker is there) that cannot be read; see reason
        Unreadable,    // an item that could not be read at all, so it is not known to be a
                       // data file (a pipe, an outward link, no permission); see reason
        Empty,         // a file of 0 bytes: what a download cut off at its start leaves, so
                       // it may well have been a data file; see reason
    };
    Outcome outcome = Outcome::NotDataFile;
    QString reason;  // Damaged and Unreadable: why, as a phrase ("it ends after 12 lines")
    RemoteRegistration registration;
    // The file's lines, doubled line breaks repaired, when it starts with the marker line.
    QStringList lines;
};

// Reads a data file's bytes for the named event. The bytes are decoded by DecodeText (a
// byte-order mark picks UTF-8 or UTF-16, otherwise UTF-8 when valid, else the Windows code
// page) and split into lines by SplitLines (LF, CRLF or a lone CR). Characters of code 256 or
// more at the start of the first line (a stray byte-order mark) are dropped before the marker
// test. Nothing is given unless the whole file is sound: at least 10 lines, every line at most
// kRemoteLineMaxChars, N >= 0, F >= 5, and exactly N x F values between the counts and the
// closing line (empty lines and lines of blanks after the closing line aside), so a file one
// value short is damaged whatever follows it. N and F are read as numbers, the fraction dropped ("3", "3.0" and "3 students" are 3); a count line that holds no number
// ("many", an empty line) makes the file Damaged, as do values the counts leave out.
RemoteFileReading ReadRemoteRegistration(QByteArrayView bytes, const QString& eventName);

// Reads item name of folder as a data file of the named event, never blocking and never
// leaving the folder: a folder item is NotDataFile; a pipe, a device, an outward link or a
// file the system refuses is Unreadable; a file of 0 bytes is Empty; a file over
// kRemoteFileMaxBytes is Damaged when it starts with the marker line and NotDataFile otherwise.
RemoteFileReading ReadRemoteRegistrationItem(const QString& folder, const QString& name,
                                             const QString& eventName);

// A category as sent by the remote service, in the form the roster keeps: a value that names
// an active category of the event, as CategoryLookup reads it (its whole name, letter case and
// outer blanks aside, or a number, a hyphen and a name), becomes that category's reference, its
// set-up row in two digits, a hyphen and its name as the set-up writes it ("7-trumpet" and
// "Trumpet" -> "07-Trumpet" when Trumpet is row 7; "2-Part Choir" -> "37-2-Part Choir" when
// 2-Part Choir is row 37, whatever "Part Choir" is). Any other value, one naming an inactive
// category included, and one that reads as two categories (CategoryLookup::readsTwoWays), is
// returned unchanged.
QString TwoDigitCategoryReference(const QString& value, const CategoryLookup& categories);
