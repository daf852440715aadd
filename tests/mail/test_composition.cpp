// The body of a school's e-mail, byte for byte: the entry forms under each option, the
// adjustments, the score sheets, and what a school without students gets.

#include "MailFixture.h"

#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "setup/SetupWindow.h"
#include "support/SeatingEvent.h"

#include <gtest/gtest.h>

namespace {

// Fits only a message to the school North with the heading "H". A test that composes for another
// school or another heading has to spell out its own opening.
const QString kOpening = QStringLiteral("\rThis message is for DF DL, North...\r\rH\r\r");

// The arguments run totals, chairs, score sheets. The heading is "H" so that the text matches
// kOpening. The ID option keeps its default here, and the entries of the results e-mail begin with
// the ID all the same.
SchoolMailOptions resultsOptions(bool scores, bool chairs, bool allScores)
{
    SchoolMailOptions o;
    o.results = true;
    o.includeScores = scores;
    o.includeChairs = chairs;
    o.includeAllScores = allScores;
    o.heading = QStringLiteral("H");
    return o;
}

// Sets the same heading "H" and leaves the three score options at their defaults, since these
// messages carry no scores.
SchoolMailOptions registrationOptions(bool ids, bool times)
{
    SchoolMailOptions o;
    o.results = false;
    o.includeIDs = ids;
    o.includeTimes = times;
    o.heading = QStringLiteral("H");
    return o;
}

} // namespace

// Pins both modes on the same two students. The group cell "003-Honor Band" gives both the group's
// name and chair 3, its leading zeros dropped, and "07-Trumpet" is shown without its number.
TEST_F(MailTest, WorkedExamplesOfBothModes)
{
    addStudent("1001", "F1", "L1", "07-Trumpet", "North", "9:00a");
    addStudent("1002", "F2", "L2", "03-Flute", "North", "9:10a");
    addResult("003-Honor Band", "1001", "North", "87.50");
    addJudged("1001");

    const SchoolMailBody results = compose("North", resultsOptions(true, true, false));
    EXPECT_EQ(results.text, cr({"", "This message is for DF DL, North...", "", "H", "",
                                "1001  F1 L1  Total: 87.50  Honor Band, Trumpet 3.", "",
                                "1002  F2 L2  Flute  No Show.", "", ""}));
    EXPECT_TRUE(results.scoresFound);
    // 1002 has no judged card either but is not listed: without a results row there is no total,
    // so no card is missed.
    EXPECT_TRUE(results.idsNotJudged.isEmpty());

    // The blank lines fall differently here: a results entry is followed by two CRs, while a
    // registration entry has one CR before it and one after. That is why two empty strings follow
    // the heading.
    const SchoolMailBody reg = compose("North", registrationOptions(true, true));
    EXPECT_EQ(reg.text, cr({"", "This message is for DF DL, North...", "", "H", "", "",
                            "1001  F1 L1  Trumpet  9:00a", "", "1002  F2 L2  Flute  9:10a", ""}));
}

// One student of each kind, under each option; the texts after the opening.
TEST_F(MailTest, EntryFormsUnderEachOption)
{
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "North", "9:00a");
    addStudent("1002", "Ben", "Ito", "03-Flute", "North", "9:10a");
    addStudent("1003", "Cy", "Kim", "12-Oboe Card", "North", "9:20a", "Secondary");
    addStudent("1004", "Di", "Ng", "05-Horn", "North", "9:30a");
    addStudent("1005", "Ed", "Ox", "08-Tuba", "South", "9:40a");
    // Chair 12 shows that a seat of two digits is printed whole, with only the leading zero of
    // "012" gone.
    addResult("012-Honor Band", "1001", "North", "87.50");
    addResult("", "1003", "North", "80.00", "Secondary");
    addResult("", "1004", "North", "70.25");
    // 1005 goes to South with a seat, a total and a card of his own, so any leak into North's
    // message would change the compared text.
    addResult("001-Honor Band", "1005", "South", "99.00");
    for (const char* id : {"1001", "1003", "1004", "1005"}) addJudged(id);

    // The expected entries leave out kOpening, which the loop checks and cuts off before
    // comparing.
    struct Case {
        const char* name;
        SchoolMailOptions options;
        QString entries;
    };
    // A seated student's total stands before the group, and the category follows the group.
    // Without a seat the category comes first, then the total. Where a part is left out its spaces
    // remain: "Oboe Card" keeps two trailing spaces, and "Horn" has four before "No assignment."
    // The secondary record 1003 is never called unassigned in the results and is absent from
    // registration. The chairs option changes nothing but the number after a seated student's
    // category.
    const Case cases[] = {
        {"totals and chairs", resultsOptions(true, true, false),
         "1001  Ann Lee  Total: 87.50  Honor Band, Trumpet 12.\r\r"
         "1002  Ben Ito  Flute  No Show.\r\r"
         "1003  Cy Kim  Oboe Card    Total: 80.00\r\r"
         "1004  Di Ng  Horn    Total: 70.25  No assignment.\r\r"},
        {"neither", resultsOptions(false, false, false),
         "1001  Ann Lee  Honor Band, Trumpet.\r\r"
         "1002  Ben Ito  Flute  No Show.\r\r"
         "1003  Cy Kim  Oboe Card  \r\r"
         "1004  Di Ng  Horn    No assignment.\r\r"},
        {"chairs only", resultsOptions(false, true, false),
         "1001  Ann Lee  Honor Band, Trumpet 12.\r\r"
         "1002  Ben Ito  Flute  No Show.\r\r"
         "1003  Cy Kim  Oboe Card  \r\r"
         "1004  Di Ng  Horn    No assignment.\r\r"},
        {"registration with IDs and times", registrationOptions(true, true),
         "\r1001  Ann Lee  Trumpet  9:00a\r"
         "\r1002  Ben Ito  Flute  9:10a\r"
         "\r1004  Di Ng  Horn  9:30a\r"},
        {"registration bare", registrationOptions(false, false),
         "\rAnn Lee  Trumpet\r"
         "\rBen Ito  Flute\r"
         "\rDi Ng  Horn\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = compose("North", c.options).text;
        // Must hold before the cut below: with a different opening, mid() would start at the wrong
        // character and the comparison would mean nothing. A failure here ends the whole test, so
        // later cases do not run.
        ASSERT_TRUE(text.startsWith(kOpening));
        EXPECT_EQ(text.mid(kOpening.size()), c.entries);
    }
}

// The first part checks the suffix alone: a positive number gains a plus sign, a negative one
// keeps its own sign and zero has none. A comment appears only beside points, so without points
// the suffix is empty.
TEST_F(MailTest, AdjustmentsFollowTheTotal)
{
    EXPECT_EQ(AdjustmentSuffix("5", ""), " (+5)");
    EXPECT_EQ(AdjustmentSuffix("5", "Late"), " (+5, Late)");
    EXPECT_EQ(AdjustmentSuffix("-2.5", ""), " (-2.5)");
    EXPECT_EQ(AdjustmentSuffix("-2.5", "Memory slip"), " (-2.5, Memory slip)");
    EXPECT_EQ(AdjustmentSuffix("0", ""), " (0)");
    EXPECT_EQ(AdjustmentSuffix("", "a comment without points"), "");

    // Through the judged cards: the first card of the ID counts; a student without a card
    // gets a bare total and is named once.
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "North");
    addStudent("1002", "Ben", "Ito", "03-Flute", "North");
    addStudent("1003", "Cy", "Kim", "05-Horn", "North");
    addResult("001-Honor Band", "1001", "North", "90.00");
    addResult("002-Honor Band", "1002", "North", "85.00");
    addResult("003-Honor Band", "1003", "North", "84.00");
    addJudged("1001", "5", "Late");
    // A second card for the same ID. Were it used, the total would be followed by (-9) instead of
    // (+5, Late).
    addJudged("1001", "-9", "");
    addJudged("1002", "-2.5", "");
    // Totals without chairs, so the seat numbers 1 to 3 of the results rows must not follow the
    // category names.
    const SchoolMailBody body = compose("North", resultsOptions(true, false, false));
    EXPECT_TRUE(body.text.contains("1001  Ann Lee  Total: 90.00 (+5, Late)  Honor Band, Trumpet.\r"));
    EXPECT_TRUE(body.text.contains("1002  Ben Ito  Total: 85.00 (-2.5)  Honor Band, Flute.\r"));
    EXPECT_TRUE(body.text.contains("1003  Cy Kim  Total: 84.00  Honor Band, Horn.\r"));
    EXPECT_EQ(body.idsNotJudged, QStringList{"1003"});
    // Without totals nobody's card is looked for.
    EXPECT_TRUE(compose("North", resultsOptions(false, false, false)).idsNotJudged.isEmpty());
}

TEST_F(MailTest, WhichStudentsAndWhichResultsRow)
{
    // Case differs between the director's school and the roster's; the first results row of
    // an ID wins; another school's students never appear.
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "NORTH high");
    addStudent("1009", "Zed", "Oz", "07-Trumpet", "South");
    addResult("002-Honor Band", "1001", "North High", "91.00");
    // A later row for 1001, whose group, chair 5 and 11.00 must all be ignored in favour of the
    // row above.
    addResult("005-Concert Band", "1001", "North High", "11.00");
    addResult("001-Honor Band", "1009", "South", "99.00");
    addJudged("1001");
    addJudged("1009");
    const QString text = compose("North High", resultsOptions(true, true, false)).text;
    EXPECT_TRUE(text.contains("1001  Ann Lee  Total: 91.00  Honor Band, Trumpet 2.\r\r"));
    EXPECT_FALSE(text.contains("Concert Band"));
    EXPECT_FALSE(text.contains("1009"));
    EXPECT_FALSE(text.contains("99.00"));
}

TEST_F(MailTest, SchoolsWithoutStudents)
{
    // No students at all: the note, and in results mode with score sheets the font hint, with
    // no break between them or after them.
    EXPECT_EQ(compose("Empty", resultsOptions(true, true, true)).text,
              QStringLiteral("\rThis message is for DF DL, Empty...\r\rH\r\r") + "No students in database." +
                  "Columns don't line up? Use a mono width font: Courier New, Liberation Mono, etc.");
    // The same empty school in registration mode gets the note alone, because the font hint
    // belongs to the score sheets.
    EXPECT_EQ(compose("Empty", registrationOptions(true, true)).text,
              QStringLiteral("\rThis message is for DF DL, Empty...\r\rH\r\rNo students in database."));
    // Only secondary records: registration lists nobody, and says nothing about it.
    addStudent("1001", "Ann", "Lee", "12-Oboe Card", "Card School", "9:00a", "Secondary");
    // The note depends on the school having no student record at all, not on the list coming out
    // empty. One secondary record is enough to suppress it, and the text ends right after the
    // heading.
    EXPECT_EQ(compose("Card School", registrationOptions(true, true)).text,
              QStringLiteral("\rThis message is for DF DL, Card School...\r\rH\r\r"));
}

TEST_F(MailTest, TypedHeadingBreaksBecomeCr)
{
    // The heading holds all three kinds of line break. "\r\n" has to count as one break, or an
    // empty line would appear between "Line two" and "Line three".
    SchoolMailOptions o = registrationOptions(false, false);
    o.heading = QStringLiteral("Line one\nLine two\r\nLine three\rEnd");
    EXPECT_EQ(compose("Empty", o).text,
              QStringLiteral("\rThis message is for DF DL, Empty...\r\rLine one\rLine two\rLine three\rEnd\r\r"
                             "No students in database."));
}

// --- Score sheets --------------------------------------------------------------------------

TEST_F(MailTest, ScoreSheetLayout)
{
    // In the data "|" ends a line and "~" parts its fields; the part before the first "|" is a
    // header and is not drawn. After the label come pairs of a raw score and a judge's score, then
    // the total. "Tone~40~8.00~45~9.00~17.00" shows 8.00, 9.00 and 17.00, and leaves out the raw
    // 40 and 45.
    struct Case {
        const char* name;
        QString data;
        QString lines;
    };
    // Labels are right-aligned to the longest one plus three spaces: with "Technique" that is 12
    // characters, so "Tone" gets eight spaces. A judge's score of up to four characters gets one
    // space before it, a "d" not counted, and the "d" takes one of the two spaces that follow. The
    // total is padded to six characters, and longer numbers push the line wider instead of being
    // cut. The sheet ends in three spaces after its last CR, but a header alone gives nothing.
    const Case cases[] = {
        {"two judges", "hdr~x|Tone~40~8.00~45~9.00~17.00|Technique~30~6.00~35~7.00~13.00|Total~~14.00~~16.00~30.00|",
         "        Tone  J1: 8.00  J2: 9.00  TL: 17.00\r"
         "   Technique  J1: 6.00  J2: 7.00  TL: 13.00\r"
         "       Total  J1:14.00  J2:16.00  TL: 30.00\r"
         "   "},
        {"a dropped judge", "h|Total~~87.50~~85.00d~~90.25~177.75|",
         "   Total  J1:87.50  J2:85.00d J3:90.25  TL:177.75\r   "},
        {"three and six characters", "h|Air~0~.00~50~100.50~100.50|",
         "   Air  J1: .00  J2:100.50  TL:100.50\r   "},
        {"a short dropped value and a long total", "h|Total~~5.00d~~1234.50~1239.50|",
         "   Total  J1: 5.00d J2:1234.50  TL:1239.50\r   "},
        {"one judge", "h|Tone~40~8.00|Total~~8.00~8.00|",
         "    Tone  J1: 8.00  TL:  8.00\r   Total  J1: 8.00  TL:  8.00\r   "},
        {"a header alone", "header only", ""},
        {"a label without fields", "h|Comment|", "   Comment     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateScoreLines(c.data), c.lines);
        // In a body the sheet takes the place of the entry's second CR.
        QString body = QStringLiteral("entry\r\r");
        AppendScoreLines(body, c.data);
        EXPECT_EQ(body, QStringLiteral("entry\r") + c.lines + QStringLiteral("\r"));
    }
    // Without any sheet data the body must stay as it was, so that the blank line after the entry
    // survives.
    QString body = QStringLiteral("entry\r\r");
    AppendScoreLines(body, QString());
    EXPECT_EQ(body, "entry\r\r");
}

TEST_F(MailTest, ScoreSheetsUnderTheirStudents)
{
    addStudent("1001", "Ann", "Lee", "07-Trumpet", "North");
    addStudent("1002", "Ben", "Ito", "03-Flute", "North");
    addStudent("1003", "Cy", "Kim", "05-Horn", "North");
    addResult("001-Honor Band", "1001", "North", "17.00", "", "h|Tone~40~8.00~45~9.00~17.00|");
    // A result without sheet data: 1003's entry keeps its ordinary ending while 1001's is followed
    // by a sheet.
    addResult("", "1003", "North", "9.00");
    for (const char* id : {"1001", "1003"}) addJudged(id);
    // The three spaces that end the sheet form the separating line before the next student. The
    // font hint comes once, after the last entry, however few students have a sheet.
    EXPECT_EQ(compose("North", resultsOptions(true, false, true)).text,
              kOpening +
                  "1001  Ann Lee  Total: 17.00  Honor Band, Trumpet.\r"
                  "   Tone  J1: 8.00  J2: 9.00  TL: 17.00\r   \r"
                  "1002  Ben Ito  Flute  No Show.\r\r"
                  "1003  Cy Kim  Horn    Total: 9.00  No assignment.\r\r"
                  "Columns don't line up? Use a mono width font: Courier New, Liberation Mono, etc.");
}

// --- The results file ----------------------------------------------------------------------

TEST_F(MailTest, ResultsFileText)
{
    addResult("001-Honor Band", "1001", "North", "17.00", "", "1001~Ann|Tone~40~8.00~45~9.00~17.00|Total~~8.00~~9.00~17.00|");
    addResult("", "1002", "NORTH", "", "", "1002~Ben|Tone~1~1.00|");  // no score: left out
    addResult("", "1003", "North", "5.00", "", "1003~Cy");            // a header alone
    addResult("", "1004", "South", "9.00", "", "1004~Di|Tone~9~9.00|");
    // The school is passed as "north" to show that letter case does not matter. The column heading
    // and the line ending are the caller's, so the expected text uses plain newlines instead of
    // the e-mail's CR.
    const QString text = SchoolResultsFileText(Results().rList, "north", "H1\tH2", "\n");
    // Each "~" becomes a tab, and the raw scores stay, unlike in the e-mail's sheet. The header
    // gives the student's first line, and a row of asterisks closes each student. 1003, with a
    // header alone, gets no column heading. One newline ends the whole text.
    EXPECT_EQ(text, QStringLiteral("\n1001\tAnn\n\nH1\tH2\nTone\t40\t8.00\t45\t9.00\t17.00\n"
                                   "Total\t\t8.00\t\t9.00\t17.00\n\n************\n"
                                   "\n1003\tCy\n************\n"
                                   "\n"));
    // For a school without results only that closing newline is left, so the text is never quite
    // empty.
    EXPECT_EQ(SchoolResultsFileText(Results().rList, "Nobody", "H", "\n"), "\n");
}

// A category whose name begins with a number and a hyphen is named whole in both e-mails, whether
// the student holds its reference or, never placed, the name as it was sent (its letter case
// aside): never as the category its front would give, "Part Choir" or none.
TEST_F(MailTest, ANameThatBeginsWithANumberIsNamedWhole)
{
    // The order matters, because references count the categories from 0. "Part Choir" stands at 2,
    // so "2-Part choir" misread as a reference would find it; the right category stands at 3,
    // hence "03-2-Part Choir" below.
    MakeSeatingEvent(QStringLiteral("Spring"), {QStringLiteral("Honor Band")},
                     {QStringLiteral("Oboe"), QStringLiteral("Clarinet"), QStringLiteral("Part Choir"),
                      QStringLiteral("2-Part Choir"), QStringLiteral("4-Mallet Marimba")});
    ListBox& category = ::Setup().Category;
    // Every category gets a room first, so that 4-Mallet Marimba is refused for being inactive and
    // not for want of a room.
    for (int r = 0; r < category.rowCount(); ++r) category.setCell(r, CategoryCol::JudgeRoom, QString::number(r + 1));
    category.setCellCheck(4, CategoryCol::Active, false);
    addStudent("1001", "Ann", "Lee", "03-2-Part Choir", "North", "9:00a");
    addStudent("1002", "Bea", "Ito", "2-Part choir", "North");
    addStudent("1003", "Cy", "Ma", "4-Mallet Marimba", "North");
    ListBox& roster = Students().StudentList;
    // Empties the judge cell of the second and third students, who are then reported as having no
    // room. Ann keeps hers and gets an ordinary entry.
    for (int r : {1, 2}) roster.setCell(r, StudentCol::Jdg, QString());
    addResult("001-Honor Band", "1001", "North", "88.00");
    addJudged("1001");

    const QString results = compose("North", resultsOptions(true, true, false)).text;
    // The CRs at both ends pin whole lines. Bea's line is left open after "no judge room: ", so
    // the reason given to her is not checked here.
    for (const char* line : {"\r1001  Ann Lee  Total: 88.00  Honor Band, 2-Part Choir 1.\r",
                             "\r1002  Bea Ito  2-Part Choir  No audition (no judge room: ",
                             "\r1003  Cy Ma  4-Mallet Marimba  No audition (no judge room: it is not active).\r"})
        EXPECT_TRUE(results.contains(QString::fromUtf8(line))) << line << "\n" << results.toStdString();
    const QString registration = compose("North", registrationOptions(false, true)).text;
    for (const char* line : {"\rAnn Lee  2-Part Choir  9:00a\r", "\rBea Ito  2-Part Choir  No audition (no judge room: ",
                             "\rCy Ma  4-Mallet Marimba  No audition (no judge room: it is not active).\r"})
        EXPECT_TRUE(registration.contains(QString::fromUtf8(line))) << line << "\n" << registration.toStdString();
    // Bea's name was sent with a small "c"; both messages must show the category's own spelling.
    EXPECT_FALSE((results + registration).contains(QStringLiteral("Part choir")));
    // The two leading spaces matter: they find a name that lost its "4-", while the full name has
    // a hyphen before "Mallet" and does not match.
    EXPECT_FALSE((results + registration).contains(QStringLiteral("  Mallet Marimba")));
}
