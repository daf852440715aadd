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
