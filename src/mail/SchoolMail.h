#pragma once
// The text of the e-mail to one school's director: the registration of the school's students,
// or their results with totals, seats and each judge's score sheet. Everything here is a pure
// function of the lists it is given, so the same lists always give the same bytes.
//
// Line ends in a body are single carriage returns, as a heading typed with line breaks gets
// them too; the mail client turns every line end into CRLF on the wire.

#include "formats/CategoryReference.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class ListModel;

inline const QChar kMailEol = QChar(13);

// What a body holds besides the students: the mode and the options of the e-mail window.
struct SchoolMailOptions {
    bool results = true;          // results; false: registration
    bool includeIDs = false;      // registration
    bool includeTimes = true;     // registration
    bool includeScores = true;    // results: "Total: " and the adjustment
    bool includeChairs = true;    // results: the chair number after the group
    bool includeAllScores = true; // results: every judge's score sheet under the student
    QString heading;              // the body heading, as typed
};

// The lists a body is composed from: the roster, the results, the judged cards.
struct SchoolMailLists {
    const ListModel& students;
    const ListModel& results;
    const ListModel& judged;
};

// Looks made once per send run, so that composing every school's message is one pass over
// each list: the roster rows of each school, and the first results row and first judged card
// of each ID. Keys are folded, since names and IDs compare without regard to letter case.
class SchoolMailIndex {
public:
    explicit SchoolMailIndex(const SchoolMailLists& lists);
    const std::vector<int>& studentsOf(const QString& school) const;
    int resultsRow(const QString& id) const { return resultsRow_.value(id.toCaseFolded(), -1); }
    int judgedRow(const QString& id) const { return judgedRow_.value(id.toCaseFolded(), -1); }
    // For a roster row never given a judge room (so no slot or time): why, as the import's
    // message says it ("it is not active"); empty for a student who has one.
    QString whyNoAudition(int studentRow) const { return whyNoAudition_.value(studentRow); }
    // The event's categories as the run found them, to read each student's category by.
    const CategoryLookup& categories() const { return categories_; }

private:
    CategoryLookup categories_;
    QHash<int, QString> whyNoAudition_;
    QHash<QString, std::vector<int>> bySchool_;
    QHash<QString, int> resultsRow_;
    QHash<QString, int> judgedRow_;
};

struct SchoolMailBody {
    QString text;
    bool scoresFound = false;     // at least one student of the school has a results row
    QStringList idsNotJudged;     // IDs with a results row but no judged card (totals shown bare)
};

// The opening of every body: the greeting and the heading between empty lines.
QString MailOpening(const QString& first, const QString& last, const QString& school,
                    const QString& heading);

// The whole body for the director named first last of school.
SchoolMailBody ComposeSchoolBody(const QString& first, const QString& last, const QString& school,
                                 const SchoolMailOptions& options, const SchoolMailLists& lists,
                                 const SchoolMailIndex& index);

// What follows the total of a student whose score was adjusted by hand: " (+5)", " (-2.5)",
// or " (+5, Late)" with a comment; empty without an adjustment.
QString AdjustmentSuffix(const QString& points, const QString& comment);

// The score sheet of a results data string as fixed-width lines under a student's entry:
// one line per score line and one for the totals, each judge's points and the line total.
// The lines end in CR, except the last (blank) line; see AppendScoreLines.
QString CreateScoreLines(const QString& data);

// Appends the score sheet to a body that ends with the student entry's two CRs: the sheet
// takes the place of the second CR and the body ends in CR again.
void AppendScoreLines(QString& body, const QString& data);

// The text of a school's results file: one block per scored results row of the school, with
// the score sheet laid out in columns under the grid's headings (tab-separated), the blocks
// separated by asterisks, line ends eol.
QString SchoolResultsFileText(const ListModel& results, const QString& school, const QString& gridHeadings,
                              const QString& eol);
