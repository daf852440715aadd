/*
 * Builds the text of the messages to schools and of the results file that can go with one. A
 * SchoolMailIndex is made first from the lists; ComposeSchoolBody then walks the rows it holds for
 * one school and writes an opening, an entry per student and, when asked for, the score sheets.
 * The index keeps row numbers, not records, so it must be built anew once rows are added, deleted
 * or sorted. SchoolResultsFileText works without the index and scans the results list itself.
 */
#include "mail/SchoolMail.h"

#include "formats/CategoryReference.h"
#include "platform/ListBox.h"
#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/AddRecordWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/StudentIds.h"
#include "scoring/JudgedWindow.h"

#include <algorithm>

namespace {

const QString kCr(kMailEol);
const QString kTwo = QStringLiteral("  ");

QString tagText(const ListModel& list, int row, int column)
{
    return ListModel::tagText(list.cellTag(row, column));
}

// A typed heading keeps its line breaks, whatever their kind, as the body's own CR.
QString withCrLineEnds(QString text)
{
    // The pairs go first: with the lone line feeds replaced before them, each CR LF would become
    // two CRs and show as an extra blank line.
    text.replace(QStringLiteral("\r\n"), kCr);
    text.replace(QChar(10), kMailEol);
    return text;
}

} // namespace

SchoolMailIndex::SchoolMailIndex(const SchoolMailLists& lists)
{
    const ListModel& students = lists.students;
    // School names are case-folded here and in studentsOf, so "ADAMS" and "Adams" share one entry;
    // both places must fold alike. Row order within a school is kept and becomes the order of the
    // message.
    for (int r = 0; r < students.rowCount(); ++r)
        bySchool_[students.cell(r, StudentCol::School).toCaseFolded()].push_back(r);
    // Read once, with the set-up as the run finds it.
    const JudgeRooms rooms;
    categories_ = rooms.categories();
    for (int r = 0; r < students.rowCount(); ++r)
        if (JudgeRooms::roomless(students, r))
            whyNoAudition_.insert(r, rooms.whyRoomless(students.cell(r, StudentCol::Category)));
    const ListModel& results = lists.results;
    resultsRow_.reserve(results.rowCount());
    // Runs from the last row to the first because a later insert replaces an earlier one: where an
    // ID occurs twice, its topmost row is the one that stays.
    for (int r = results.rowCount() - 1; r >= 0; --r)
        resultsRow_.insert(StudentIdKey(results.cell(r, ResultsCol::ID)), r);
    judgedRow_ = FirstRowById(lists.judged);
}

const std::vector<int>& SchoolMailIndex::studentsOf(const QString& school) const
{
    // Static, because the function returns a reference and an unknown school still needs an empty
    // list that outlives the call.
    static const std::vector<int> none;
    auto it = bySchool_.constFind(school.toCaseFolded());
    return it == bySchool_.constEnd() ? none : *it;
}

QString MailOpening(const QString& first, const QString& last, const QString& school, const QString& heading)
{
    return kCr + QStringLiteral("This message is for ") + first + QLatin1Char(' ') + last + QStringLiteral(", ") +
           school + QStringLiteral("...") + kCr + kCr + withCrLineEnds(heading) + kCr + kCr;
}

QString AdjustmentSuffix(const QString& points, const QString& comment)
{
    // Without points the comment is dropped too. Otherwise "2" with "late" gives " (+2, late)",
    // and "-2" without a comment gives " (-2)".
    if (points.isEmpty()) return {};
    // Set apart from the total, with or without a comment: "55.60-2" would read as one number.
    const QString shown = Val(points) > 0 ? QLatin1Char('+') + points : points;
    if (comment.isEmpty()) return QStringLiteral(" (") + shown + QLatin1Char(')');
    return QStringLiteral(" (") + shown + QStringLiteral(", ") + comment + QLatin1Char(')');
}

namespace {

void pad(QString& out, qsizetype blanks)
{
    // A text wider than its column gives a negative count; it is then written in full, without
    // padding.
    if (blanks > 0) out.resize(out.size() + blanks, QLatin1Char(' '));
}

void appendNumber(QString& out, qsizetype n)
{
    if (n < 10) out += QChar(u'0' + char16_t(n));
    else out += QString::number(n);
}

// Writes the score sheet of data onto the end of out. Views into data, no copies of its
// fields: a full event's sheets are some eighty thousand lines.
void writeScoreLines(QString& out, QStringView data)
{
    const QList<QStringView> records = data.split(QLatin1Char('|'));
    // The label column is as wide as the longest label that has a "~" after it. Record 0, the text
    // before the first "|", is not part of the sheet and both loops skip it.
    qsizetype width = 0;
    for (qsizetype i = 1; i < records.size(); ++i) {
        const qsizetype tilde = records[i].indexOf(QLatin1Char('~'));
        if (tilde > width) width = tilde;
    }
    for (qsizetype i = 1; i < records.size(); ++i) {
        out += QLatin1String("   ");
        // The record after the closing "|" is empty: its line is the indent alone.
        if (records[i].isEmpty()) continue;
        const QList<QStringView> fields = records[i].split(QLatin1Char('~'));
        const QStringView label = fields[0];
        pad(out, width - label.size());
        out += label;
        out += QLatin1String("  ");
        const qsizetype last = fields.size() - 1;
        // Judge values stand at the even fields and the total in the last one.
        // "Tone~x~8.5~y~9.0d~17.5" has last = 5, so f takes 2 and 4 and writes J1 and J2, and
        // field 5 follows as TL.
        for (qsizetype f = 2; f <= last; f += 2) {
            const QStringView value = fields[f];
            const bool dropped = value.endsWith(QLatin1Char('d'), Qt::CaseInsensitive);
            out += QLatin1Char('J');
            appendNumber(out, f / 2);
            out += QLatin1Char(':');
            // A trailing "d" takes the place of one of the two blanks after a value, so columns
            // stay aligned: "8.5" and "9.0d" both get a blank in front, then two blanks and one
            // blank after.
            if (value.size() < (dropped ? 6 : 5)) out += QLatin1Char(' ');
            out += value;
            out += dropped ? QLatin1String(" ") : QLatin1String("  ");
        }
        if (last > 0) {
            const QStringView total = fields[last];
            out += QLatin1String("TL:");
            pad(out, 6 - total.size());
            out += total;
            out += kMailEol;
        }
    }
}

} // namespace

QString CreateScoreLines(const QString& data)
{
    QString block;
    writeScoreLines(block, data);
    return block;
}

void AppendScoreLines(QString& body, const QString& data)
{
    // Must come before the chop, or a student without a sheet would lose the blank line after the
    // entry.
    if (data.isEmpty()) return;
    // Takes off the second of the two CRs that end a student's entry, so the sheet starts right
    // below it. The CR added at the end closes the sheet's last line, which is a bare indent when
    // the data ends in "|".
    body.chop(1);
    writeScoreLines(body, data);
    body += kMailEol;
}

SchoolMailBody ComposeSchoolBody(const QString& first, const QString& last, const QString& school,
                                 const SchoolMailOptions& options, const SchoolMailLists& lists,
                                 const SchoolMailIndex& index)
{
    SchoolMailBody out;
    QString& body = out.text;
    body = MailOpening(first, last, school, options.heading);
    const ListModel& students = lists.students;
    const ListModel& results = lists.results;
    const ListModel& judged = lists.judged;
    const std::vector<int>& rows = index.studentsOf(school);
    for (int s : rows) {
        const QString id = students.cell(s, StudentCol::ID);
        const QString name = students.cell(s, StudentCol::FirstName) + QLatin1Char(' ') +
                             students.cell(s, StudentCol::LastName);
        const QString category = index.categories().nameOf(students.cell(s, StudentCol::Category));
        // A student who was never given a room or time has no audition to show up to: the
        // school is told so, and why, where a time or "No Show." would stand.
        const QString why = index.whyNoAudition(s);
        const QString noAudition = QStringLiteral("No audition (no judge room: ") + why + QStringLiteral(").");
        if (!options.results) {
            // Registration mode leaves secondary records out; results mode lists them like the
            // others.
            if (IsSecondaryRecord(students, s)) continue;
            body += kCr;
            if (options.includeIDs) body += id + kTwo;
            body += name + kTwo + category;
            if (!why.isEmpty())
                body += kTwo + noAudition;
            else if (options.includeTimes)
                body += kTwo + students.cell(s, StudentCol::Time);
            body += kCr;
            continue;
        }
        const int r = index.resultsRow(id);
        if (r < 0) {
            body += id + kTwo + name + kTwo + category + kTwo + (why.isEmpty() ? QStringLiteral("No Show.") : noAudition) +
                    kCr + kCr;
            continue;
        }
        // Set as soon as one student has a results row, even when the options keep the scores out
        // of the message.
        out.scoresFound = true;
        QString totals;
        if (options.includeScores) {
            QString suffix;
            const int j = index.judgedRow(id);
            if (j < 0) {
                // The total still goes out, without an adjustment. The ID is handed back to the
                // caller, once even if the student has several rows, and only when scores are
                // included.
                if (!out.idsNotJudged.contains(id)) out.idsNotJudged.append(id);
            } else {
                suffix = AdjustmentSuffix(AdjustTags::points(judged, j), AdjustTags::comment(judged, j));
            }
            totals = QStringLiteral("  Total: ") + results.cell(r, ResultsCol::Score) + suffix;
        }
        const QString seat = results.cell(r, ResultsCol::Group);
        // The seat holds the chair in its first three characters and the group from the fifth on:
        // "012 Band" gives chair 12 and group "Band". Anything shorter than five characters counts
        // as no group.
        const QString group = seat.mid(4);
        if (!group.isEmpty()) {
            const QString chair = options.includeChairs ? QLatin1Char(' ') + QString::number(IntVal(seat.left(3)))
                                                        : QString();
            body += id + kTwo + name + totals + kTwo + group + QStringLiteral(", ") + category + chair +
                    QLatin1Char('.') + kCr + kCr;
        } else if (CiEquals(tagText(results, r, ResultsTag::Kind), kSecondaryKind)) {
            // A secondary record without a group is normal, so it does not get the "No
            // assignment." of the branch below.
            body += id + kTwo + name + kTwo + category + kTwo + totals + kCr + kCr;
        } else {
            body += id + kTwo + name + kTwo + category + kTwo + totals + kTwo + QStringLiteral("No assignment.") +
                    kCr + kCr;
        }
        // Relies on each branch above ending its entry with two CRs, one of which AppendScoreLines
        // removes.
        if (options.includeAllScores) AppendScoreLines(body, tagText(results, r, ResultsTag::DataString));
    }
    if (rows.empty()) body += QStringLiteral("No students in database.");
    if (options.results && options.includeAllScores)
        body += QStringLiteral("Columns don't line up? Use a mono width font: Courier New, Liberation Mono, etc.");
    return out;
}

QString SchoolResultsFileText(const ListModel& results, const QString& school, const QString& gridHeadings,
                              const QString& eol)
{
    static const QString kSeparator = QStringLiteral("************");
    QString text;
    for (int r = 0; r < results.rowCount(); ++r) {
        const QString schoolGrade = results.cell(r, ResultsCol::School);
        // The cell carries three more characters after the school name: "Adams 12" is compared as
        // "Adams". The lower bound of 0 matters for shorter cells, since left() with a negative
        // length returns the whole text.
        if (!CiEquals(schoolGrade.left(std::max<qsizetype>(0, schoolGrade.size() - 3)), school)) continue;
        if (results.cell(r, ResultsCol::Score).isEmpty()) continue;
        QString data = tagText(results, r, ResultsTag::DataString);
        const qsizetype bar = data.indexOf(QLatin1Char('|'));
        // Puts the headings between the text before the first "|" and the first record. The
        // doubled bar turns into a blank line above them.
        if (bar >= 0) data.replace(bar, 1, QStringLiteral("||") + gridHeadings + QLatin1Char('|'));
        text += eol + data + eol + kSeparator + eol;
    }
    // Done after the loop so that the grid headings are converted along with the data: "~" becomes
    // a tab and "|" a line end.
    text.replace(QLatin1Char('~'), QLatin1Char('\t'));
    text.replace(QLatin1Char('|'), eol);
    // With no matching row the result is a single line end, not an empty string.
    return text + eol;
}
