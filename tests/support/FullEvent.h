#pragma once
// The one generator of whole events, for tests and for every benchmark: an event built in the
// running program with the program's own services, at any size up to an event's ceiling.
//
// The default size is the ceiling: 60 judge rooms of one category each, 5 judges, 300 school
// directors, and every student ID from 1001 to 9999 in use: 5,999 students in plain categories
// and 1,000 in the first five categories, which carry two linked score cards each (a primary
// record and two secondary records per student), all of them judged. Every category but the
// primary ones is scored on one score set of eight lines, arranged out of card order.
//
// Later parts of the program extend it (score sets, real scored cards); there is no second one.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

struct FullEventSize {
    int rooms = 60;                // one active category per room
    int judges = 5;
    int directors = 300;
    int plainStudents = 5999;      // students in categories without links
    int linkGroups = 1000;         // students in primary categories
    int primaryCategories = 5;     // the first rooms' categories carry links
    int secondariesPerGroup = 2;   // linked categories of each primary category (1 to 4)
    int scoreLines = 8;            // lines of the one score set every scored category uses (1 to 12)
    bool judged = true;            // every record judged through the station's posting
    int judgedEvery = 1;           // with judged: every n-th record in roster order (2: half of them)
    int unjudgedRoom = 0;          // with judged: the judge room (1-based) whose records are left
                                   // unscored, as when its cards are judged on another computer
    bool repeatHalf = false;       // the second half of the students repeats the first half (names,
                                   // category, school and grade), as a file imported twice
    // The event's own settings as the organiser gives them: the companion settings with two
    // extra student fields (the roster gains their columns), the e-mail and mail server
    // settings, a tie-break order of its own and the options stored with the event.
    bool settings = false;
    // The first students of the roster (up to two) registered with the longest names a
    // registration brings: a 40-character first name and a 60-character last name, so that
    // printouts meet a name wider than their columns.
    int longNames = 0;
    // The event's name; empty gives kFullEventName. Organisers give names long enough to fill a
    // page's heading line, and the set-up takes them.
    QString eventName;
    // Names as long as organisers give categories and score lines: the first primary category's,
    // its first linked card category's, and card line A's of the score set; empty keeps the
    // generator's own.
    QString primaryCategoryName;
    QString cardCategoryName;
    QString firstScoreLineName;
    // Names the first categories take in place of the set-up's own, by row ("2-Part Choir",
    // "Bass-Clarinet"); an empty entry keeps the set-up's name.
    QStringList categoryNames;

    bool operator==(const FullEventSize&) const = default;
};

// The event's name as the generator gives it.
inline constexpr const char* kFullEventName = "Region Honors Full Event";

// Builds the event into the running program (which must have been started, with an empty
// event): the set-up (groups, categories and their links, rooms, schedule), the directors,
// the roster with IDs from 1001 in roster order, rooms, slots and times, the linked records,
// the counts, and, when judged, every record scored with made-up raw scores and posted as the
// judging station posts it (judged cards, results rows, the primaries' combined rows); with
// settings, the event's settings first. The set-up is made through the wizard's pages and
// handlers and passes their checks; the wizard is left on its first page, as Done leaves it.
void BuildFullEvent(const FullEventSize& size = FullEventSize());

// The links overview opens at once after a Link press: the organiser reads it and closes it,
// and the window manager gives the activation back to the frame (the offscreen platform has
// none to do it).
void CloseLinksOverview();

// The running program's registration as the remote registration service sends it: one data
// file per school director, holding that school's students (first and last name, grade,
// category reference, early/late request), in roster order. Each entry is a file name and
// the file's bytes, for the event named eventName.
struct RemoteDataFile {
    QString name;
    QByteArray bytes;
};
std::vector<RemoteDataFile> RemoteRegistrationFilesOfEvent(const QString& eventName);

// One school's data file as the service writes it, from plain values: the director's fifteen
// fields in the director list's column order (missing ones empty) and each student's first
// name, last name, grade, category and early/late request, as sent.
struct RemoteSchool {
    QStringList director;
    QList<QStringList> students;
};
QByteArray RemoteRegistrationFileBytes(const QString& eventName, const RemoteSchool& school);
