#pragma once
// The event data file (".tvd"): everything the program knows about one event, as one value
// that the windows are gathered into before a save and applied from after an open.
//
// The file is plain text, one value per line, in a fixed order with no names and no
// checksum; a reader knows what a line is only by its position and by the file's version.
// The order, by section:
//
//   header        three warning lines and an empty line (older files begin at the version)
//   version       "7.1 Version": the writing program's major and minor version
//   settings      automatic backup, the companion settings, the card reader's port text,
//                 the set-up numbers, the results, judging and roster options, the e-mail
//                 options and headings, the mail server settings
//   set-up        the groups, the category table (with headings and tags), the single and
//                 multiple category rooms, the schedule, the category scoring, the score
//                 sets, the tie-break order
//   directors     the director list and its column widths, or "DirectoryMissing"
//   roster        the roster with tags, the ID count, the column widths, the two link
//                 lists, the two visibility flags, the two button captions and the taken-slot
//                 table, or "StudentsMissing"
//   judged        the judged cards with tags between two marker lines, or "JudgedMissing"
//   results       the results with tags, or "ResultsMissing"
//
// A list is stored as a row count, a column count and then every cell row by row, each cell
// optionally followed by its tag. Older files lack whole settings and the tag lines; the
// version gates say which (see FileVersion and ReadEventData).
//
// Every field below is named after the window and control it comes from
// (EventData::Setup.Category is Setup().Category), so that the code that gathers the
// windows into a value and applies a value to the windows reads as a list of assignments.
// A field held in std::optional is a setting that a file may lack: when it is empty after a
// read, the control keeps the value it has (a freshly cleared event's). A Boolean line that
// is neither True nor False also leaves its control as it is. When a value handed to the
// writer leaves such a field empty, the writer stores what a new window holds (the values
// named at each field; texts whose defaults belong to their windows are written empty).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <compare>
#include <optional>
#include <vector>

// One cell of a list: its text, its tag as the file stores it (text; "" when the cell
// carries none) and, for check-box cells, the box's state.
struct DataCell {
    QString text;
    QString tag;
    bool checked = false;

    bool operator==(const DataCell&) const = default;
};

using DataRow = std::vector<DataCell>;

// One list box as the file stores it. `columns` is the list's column count; every row holds
// that many cells after a read. A list that the file stores as a missing-section marker reads
// back with no rows and `columns` 0, which means "keep the list's own columns". `headings`
// are stored for the category table only.
struct DataList {
    int columns = 0;
    QStringList headings;
    std::vector<DataRow> rows;

    bool operator==(const DataList&) const = default;
};

// A score set: twelve lines, each with four fields: the letter, the name, the line value and
// the card index (the row of the score card that feeds the line), all as text.
using DataScoreLine = std::array<QString, 4>;
using DataScoreSet = std::array<DataScoreLine, 12>;

// A row of the companion window's extra director fields: the label and "required".
struct DirectorInputRow {
    QString label;
    bool required = false;

    bool operator==(const DirectorInputRow&) const = default;
};

// A row of the companion window's extra student fields: the field's number, its label and
// "required".
struct StudentInputRow {
    QString number;
    QString label;
    bool required = false;

    bool operator==(const StudentInputRow&) const = default;
};

struct EventData {
    struct AppValues {
        std::optional<bool> AutoSave;  // App().AutoSave; new: true. Files from 6 on.
        bool operator==(const AppValues&) const = default;
    } App;

    // The companion settings for the remote registration service: the CompanionFile window.
    // Versioned files only; ServeDir from 3.3, EmailAddress above 4.0.
    struct CompanionFileValues {
        std::optional<QString> ServeDir;
        // DirectorInput: always four rows in the file; a list without rows is written as four
        // empty, not required rows.
        std::optional<std::array<DirectorInputRow, 4>> DirectorInput;
        // StudentInput; CompanionFile().InputCount is the number of its rows.
        std::optional<std::vector<StudentInputRow>> StudentInput;
        std::optional<bool> AllowEarly;  // new: false
        std::optional<bool> AllowLate;   // new: false
        std::optional<QString> EventCode;
        std::optional<QString> EmailAddress;
        bool operator==(const CompanionFileValues&) const = default;
    } CompanionFile;

    // ChatsworthPort().CurrentPort, written for the record; the card reader's port comes from
    // the preferences, so an open must not apply the one read here. New: "None".
    struct ChatsworthPortValues {
        std::optional<QString> CurrentPort;
        bool operator==(const ChatsworthPortValues&) const = default;
    } ChatsworthPort;

    struct SetupValues {
        int jc = 0;       // Setup().jc, the number of judge rooms
        int page = 0;     // Setup().page, the score set shown; kept below the set count
        int Changed = 0;  // Setup().Changed
        int AddCount = 0; // Setup().AddCount
        DataList Groups;            // labels and values; cell (0, 1) is the event name
        DataList Category;          // headings, tags; columns 3 and 5 by `checked` alone
        DataList SingleCategory;
        DataList MultipleCategory;
        DataList Schedule;          // column 0 as category references after a read
        DataList CategoryScoring;
        // Setup().ScoreSets; Setup().ScoreCount is their number, at least 1 in a file (a
        // value without sets is written as one empty set).
        std::vector<DataScoreSet> ScoreSets;
        bool operator==(const SetupValues&) const = default;
    } Setup;

    struct ResultsValues {
        std::optional<bool> RelationalSort;  // new: false. Files from 4.0 on.
        DataList rList;                      // tags
        bool operator==(const ResultsValues&) const = default;
    } Results;

    struct JudgeValues {
        std::optional<bool> PrintEach;  // new: false. Files from 4.0 on.
        bool operator==(const JudgeValues&) const = default;
    } Judge;

    struct StudentsValues {
        std::optional<bool> MyTime;  // new: false. Files from 5.1 on.
        DataList StudentList;        // tags (the link tags)
        int IDCount = 0;
        QString StudentListWidths;   // the roster's column-widths text
        // From 3.5 on, with the roster: the visibility flags (new: true) and the captions of
        // the buttons Students().Primaries and Students().Secondaries (new: "Hide Primaries",
        // "Hide Secondaries").
        std::optional<bool> PrimariesShowing;
        std::optional<bool> SecondariesShowing;
        std::optional<QString> PrimariesCaption;
        std::optional<QString> SecondariesCaption;
        // Students().time, the taken-slot table: room 0 to Setup.jc, slot 0 to 500. A read
        // gives exactly jc + 1 rows of 501 entries; the writer writes exactly that many,
        // missing entries as not taken.
        std::vector<std::vector<bool>> time;
        bool operator==(const StudentsValues&) const = default;
    } Students;

    // The master copies of linked records, stored with the roster from 3.5 on: lists with
    // tags; a list without rows is the single line "0" and reads back with `columns` 0. Empty
    // optionals after a read: the file is older and the lists stay as they are.
    struct LinksValues {
        std::optional<DataList> Primary;
        std::optional<DataList> Secondary;
        bool operator==(const LinksValues&) const = default;
    } Links;

    struct EmailResultsValues {  // all from 5.1 on
        std::optional<QString> ReturnAddress;
        std::optional<bool> IncludeIDs;     // new: false
        std::optional<bool> IncludeTimes;   // new: true
        std::optional<bool> IncludeScores;  // new: true
        std::optional<bool> IncludeChairs;  // new: true
        // Multi-line texts, with "\n" between their lines; a "~" in them reads back as a line
        // end, since the file stores line ends as "~".
        std::optional<QString> ResultsHeading;
        std::optional<QString> RegHeading;
        bool operator==(const EmailResultsValues&) const = default;
    } EmailResults;

    struct SendMailWindowValues {  // all from 5.1 on; the password stands in clear text
        std::optional<bool> authenticateBox;  // new: true
        std::optional<QString> serverFld;
        std::optional<QString> usernameFld;
        std::optional<QString> passwordFld;
        bool operator==(const SendMailWindowValues&) const = default;
    } SendMailWindow;

    // RankTieBreakers().rkTies: four rows of one column, the rule's text and its number as the
    // tag, in tie-break order. Files from 4.2 on; the set-up-only read stops before it.
    struct RankTieBreakersValues {
        std::optional<std::array<DataCell, 4>> rkTies;
        bool operator==(const RankTieBreakersValues&) const = default;
    } RankTieBreakers;

    // The director list comes back with the column count the file gives; the window widens a
    // list of fewer than 13 columns to 13 after taking it.
    struct DirectorValues {
        DataList DirectorList;        // no tags are stored
        QString DirectorListWidths;   // its column-widths text
        bool operator==(const DirectorValues&) const = default;
    } Director;

    struct JudgedValues {
        DataList JudgedList;  // tags
        bool operator==(const JudgedValues&) const = default;
    } Judged;

    bool operator==(const EventData&) const = default;
};

// A file's version: the major and minor numbers of its version line, compared as a pair of
// integers (7.10 is above 7.9). A line without the word "version" is version 0.0.
struct FileVersion {
    int majorNumber = 0;
    int minorNumber = 0;

    auto operator<=>(const FileVersion&) const = default;
    // "7.1", "7.10"
    QString text() const;
};

// The running program's version, as written into every file.
FileVersion ProgramFileVersion();

// The version of a version line: the number it begins with, and the digits after the "."
// that follows it (none: 0); 0.0 when the line does not contain "version" in any letter case.
FileVersion ParseVersionLine(const QString& line);

// The whole file for a value: UTF-8, every line ended by LF. Every count comes from what
// follows it, every one-line value has its line breaks turned into blanks, and the e-mail
// headings their line breaks into "~", so that the reader gets back exactly what was written.
// A roster without rows is written as "StudentsMissing" only when the link lists are empty as
// well; otherwise as a section of no rows, which keeps the link lists and what follows them.
// `headerMark` is the header's fourth line (empty when not given): readers ignore what it holds,
// and the program keeps there which file a write is (see datafile/EventIdentity.h).
QByteArray WriteEventData(const EventData& event, FileVersion version = ProgramFileVersion(),
                          const QString& headerMark = QString());

// How much of a file a read takes in. Full reads it all; the imports stop after the score
// sets (SetUp), after the directors, or after the roster.
enum class EventReadMode { Full = 0, SetUp = 1, SetUpAndDirectors = 2, AllExceptScores = 3 };

// The last section a read took in (the position it passed, whether the file held the section
// or its marker). A file may end cleanly before the directors, the roster, the judged cards or
// the results; those sections then stay empty. The window side runs its own steps by it: the
// score display, the companion columns and the stale-file check once the set-up is in; the
// roster window shown past the tie-break order; the roster's count past the roster; and, only
// when `resultsStored`, the column fitting and blank-row removal after the results.
enum class EventSection { SetUp, TieBreakers, Directors, Roster, Judged, Results };

struct EventReadOptions {
    EventReadMode mode = EventReadMode::Full;
    QString fileName;  // named in the error text
    FileVersion program = ProgramFileVersion();
};

struct EventRead {
    enum class Status {
        Read,     // `event` holds what the file holds, up to `through`
        Newer,    // written by a newer program than `options.program`: nothing was read
        Damaged,  // a count, a marker or the end of the file is wrong: nothing may be applied
    };
    Status status = Status::Damaged;
    QString error;              // Damaged: one sentence naming the file and the fault
    QString damage;             // Damaged: the fault alone ("the file ends inside the roster")
    // Damaged: the line from which the file no longer reads as an event file, which the error
    // names with the counts at or before it as where the fault may lie; 0 when the fault has no
    // line (the file ends early).
    qsizetype damageLine = 0;
    bool damageBeyondTheEnd = false;  // that line's count asks for more lines than the file holds
    QString versionLine;
    QString headerMark;         // the header's fourth line; empty in a file without the header
    bool versioned = false;     // the version line contains "version"
    FileVersion version;        // 0.0 when not versioned
    EventSection through = EventSection::SetUp;
    bool resultsStored = false; // the results came as a section, not as "ResultsMissing"
    EventData event;            // the staging value; apply it only when status is Read

    bool ok() const { return status == Status::Read; }
};

// Reads a file's bytes: UTF-8, or Latin-1 when they are not valid UTF-8, a leading byte-order
// mark dropped; LF, CRLF or a lone CR end a line. Older versions are read with their gates.
// Refused as damaged: a count that is not a decimal number, is negative or asks for more lines
// than remain; rows without columns; a column or judge-room count above 10,000 (no list comes
// near it, so only damage writes one); a score-set count below 1; wrong judged marker lines;
// the end of the file inside a section. A shown score set past the count is brought back to
// the last set.
EventRead ReadEventData(const QByteArray& bytes, const EventReadOptions& options = {});

// A schedule room's category list in category-reference form: a text holding a "-" is
// already in that form; otherwise each ","-separated part that equals a category's name
// (letter case ignored; the first such row) becomes its two-digit row number, "-" and the
// name as the row spells it. Older files hold bare names there.
QString ckCategory(const QString& text, const DataList& categories);

// The judged cards of another computer's file of the same event, for a merge: the file is read
// whole, as File > Open reads it (a file of a later version by this version's layout), and its
// judged cards come with `columns` cells and tags each. A whole file without judged cards
// ("JudgedMissing") has no cards and no error, and so has a file older than the judged markers,
// whose cards the merge never took. Refused, with a message naming the file, and no cards: a
// damaged file; a file that ends before its judged section (a copy cut short); a file whose
// event name is not `eventName` (letter case and outer spaces aside); a judged column count
// other than `columns`.
struct JudgedCards {
    QString error;  // empty when the cards may be merged
    std::vector<DataRow> rows;
    // That file's student records, where its station finds a student: the roster's rows, then
    // the master copies of the primary and then of the secondary linked records.
    std::vector<DataRow> students;

    bool ok() const { return error.isEmpty(); }
};
JudgedCards ReadJudgedCards(const QByteArray& bytes, int columns, const QString& fileName, const QString& eventName);

// The file's marker lines.
inline constexpr char kEventFileWarning[] = "WARNING!!! WARNING!!! Never open Tessivar files this way.";
inline constexpr char kBeginJudged[] = "~!@BeginJudged#$%";
inline constexpr char kEndJudged[] = "~!@EndJudged#$%";
