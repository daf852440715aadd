#pragma once
// The two older registration formats, read apart from the windows:
//
// - the school code file: records of three lines (the school's code, its name, a line not
//   used), each becoming the School text code + "-" + name;
// - the student data file: one student a line, fields separated by ";", each field perhaps
//   in double quotes; at least 18 fields (ID, last name, first name, -, school code, -, grade,
//   -, category number (set-up row + 3), ..., 15 the audition time "9:00:00 AM", 16 "Y" for a
//   fixed slot, 17 the early/late request).
//
// And the arithmetic that turns a student's clock time back into a slot of his room.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The field without one double quote at its start and then one at its end. Not the text
// import's UnquoteField: these files lose a lone quote at either end too ("\"" is empty) and
// keep a doubled quote inside as it is written.
QString QuoteRemoval(const QString& field);

// The School texts of a school code file's lines. A last record missing lines reads them as
// empty; a file without lines is one empty record ("-").
QStringList SchoolCodeTexts(const QStringList& lines);

// The fields a student data line must have.
inline constexpr int kLegacyStudentFields = 18;
// A line's fields, quotes removed.
QStringList LegacyStudentFields(const QString& line);

// A clock time with seconds shortened as the roster writes it: "9:00:00 AM" -> "9:00 AM",
// "10:15:00 PM" -> "10:15 PM". A text of fewer than 8 characters holds no seconds to drop and
// is kept as it is (cutting it would repeat its characters: "9e" is not "9e9e").
QString ShortenClockTime(const QString& time);

// Minutes since midnight of a clock time ("8:00a", "9:00 AM", "1:30 PM"): the hour is the
// number at the start, the minute the number after the last ":", and an hour below 12 of a
// time with a "p" is an afternoon hour (an hour of 12 stays 12). Nothing when that is no time
// of the day: an hour outside 0 to 23 (the "p" counted) or a minute outside 0 to 59.
std::optional<int> LegacyClockMinutes(const QString& time);

struct ScheduleBreak {
    qint64 begin = 0;    // clock minutes
    qint64 minutes = 0;  // its length
};
// The slot position of a clock time in a room that starts at start with per minutes an
// audition: the auditions begun before it, less the auditions each break begun at or
// before it takes (fractions dropped at every step). per must be at least 1.
int LegacySlotPosition(int given, int start, int per, const QList<ScheduleBreak>& breaks);

// The slot a student's clock time takes in a room that begins at the clock time begin, with
// per minutes an audition, the breaks and slotCount slots: nothing when either time is no time of
// the day, per is below 1, or the position is not one of the room's slots (before its start
// or past its last).
std::optional<int> LegacySlot(const QString& time, const QString& begin, int per, const QList<ScheduleBreak>& breaks,
                              int slotCount);
