#pragma once
// Student IDs: four digits, 1001 to 9999, each record (secondary records too) its own. An ID
// may end in "*", the mark of a record whose slot stays where it is when rooms are re-dealt.

#include <QString>

constexpr int kFirstStudentId = 1001;
constexpr int kLastStudentId = 9999;

// True when count new IDs, from the next free one on, all stay within 9999; otherwise tells
// the organiser that the event has run out of IDs and answers false.
bool NewIdsAvailable(int count);

// An ID as the organiser may type it: four digits from 1001 to 9999, optionally followed by
// the fixed-slot mark "*".
bool IsWellFormedStudentId(const QString& id);

// Whether two IDs name one student. Every list that holds a student's ID (the roster, the
// linked records' copies and link tags, the judged cards, the results) and everything made from
// them (the e-mail, the No Shows, the receipts and the print file, the statistics) knows him by
// the whole ID he has now, the fixed-slot mark included, letter case ignored. Change An ID keeps
// it so: it leaves the ID of a judged student, or of one waiting at the Judge window, as it is.
inline QString StudentIdKey(const QString& id) { return id.toCaseFolded(); }
inline bool SameStudentId(const QString& a, const QString& b) { return StudentIdKey(a) == StudentIdKey(b); }

// The judging station alone is looser with the ID the organiser types (or a card carries): it
// takes the first record whose ID begins with it, cut to four characters, so that "1234" finds
// "1234*" and a shorter text only an ID that is exactly it. Once found, the student is known
// by his whole ID, as everywhere else.
inline QString StationKey(const QString& id) { return id.left(4); }
