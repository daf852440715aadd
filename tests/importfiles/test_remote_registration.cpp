// Remote-registration data files: the fields as written, every encoding and line-break form,
// the files that are passed over in silence, the damaged files and their reasons, and the
// category references.

#include "ImportFixtures.h"
#include "platform/core/Text.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

#include <random>

namespace {

// The school of remote-variants/*.txt, field for field as the file writes it.
const QStringList kLincoln = {
    QString::fromUtf8("director: Ana | Hernández | Lincoln High School | 1200 Oak St. | Springfield | IL | "
                      "62704 | ahernández@school.example | 555-0100 x214 | 555-0111 | 555-0122 | "
                      "Band Room B |   two spaces either side   |  | Yes"),
    QString::fromUtf8("student: María | Núñez | 9 | 7-Trumpet | E | Jazz band | "),
    QString::fromUtf8("student: Tom | O'Brien | 10 | 07-Trumpet |  |  | Row 3"),
    QString::fromUtf8("student: Lee | Chen | 11 | Flute | L |  Piccolo too  | "),
};

// The single-break file as lines, to be edited by a test and joined again.
QStringList lincolnLines()
{
    return SplitLines(QString::fromUtf8(fixtureBytes("remote-variants/single-lf.txt")));
}

QByteArray joined(const QStringList& lines)
{
    return (lines.join(u'\n') + u'\n').toUtf8();
}

// Line numbers of the single-break file, from 0.
constexpr int kMarkerLine = 0;
constexpr int kEventLine = 4;
constexpr int kExtensionLine = 16;
constexpr int kStudentsLine = 21;
constexpr int kValuesLine = 22;

TEST(RemoteRegistration, EveryEncodingAndLineBreakFormReadsTheSameSchool)
{
    const char* const variants[] = {
        "single-lf.txt",   "doubled-lf.txt",   "utf8-bom.txt", "utf16le-bom.txt", "utf16be-bom.txt",
        "crlf.txt",        "crlf-doubled.txt", "lone-cr.txt",  "latin1.txt",
    };
    for (const char* name : variants) {
        const RemoteFileReading r =
            ReadRemoteRegistration(fixtureBytes(QStringLiteral("remote-variants/") + name), kEvent);
        ASSERT_EQ(r.outcome, RemoteFileReading::Outcome::Registration) << name << ": " << r.reason.toStdString();
        EXPECT_EQ(describe(r.registration), kLincoln) << name;
        EXPECT_EQ(r.registration.school(), "Lincoln High School") << name;
    }
}

// A school's file saved by a Windows editor in its own code page: the apostrophes are
// apostrophes, never invisible controls, in the director's fields and the students' alike.
TEST(RemoteRegistration, WindowsTextKeepsItsApostrophes)
{
    QStringList lines = lincolnLines();
    const qsizetype school = 7;
    ASSERT_EQ(lines.at(school), "Lincoln High School");
    lines[school] = QString::fromUtf8("St. Mary’s School");
    for (QString& line : lines)
        line.replace(QString::fromUtf8("O'Brien"), QString::fromUtf8("O’Neill"));
    // The code page's apostrophe is byte 0x92; the accents of the file stay Latin-1.
    QString text = lines.join(u'\n') + u'\n';
    const QByteArray windows = text.replace(QChar(0x2019), QChar(0x92)).toLatin1();
    ASSERT_TRUE(windows.contains("O\x92Neill") && windows.contains("Hern\xE1ndez"));
    const RemoteFileReading r = ReadRemoteRegistration(windows, kEvent);
    ASSERT_EQ(r.outcome, RemoteFileReading::Outcome::Registration) << r.reason.toStdString();
    EXPECT_EQ(r.registration.school(), QString::fromUtf8("St. Mary’s School"));
    EXPECT_EQ(r.registration.students.at(1).lastName, QString::fromUtf8("O’Neill"));
    EXPECT_EQ(r.registration.students.at(0).firstName, QString::fromUtf8("María"));
}

TEST(RemoteRegistration, OneNonEmptyLineAmongLinesTwoToTenKeepsTheFileSingle)
{
    // Empty header lines and an empty director First Name are no doubled breaks as long as
    // one of lines 2, 4, 6, 8 and 10 holds text.
    QStringList lines = lincolnLines();
    for (int k : {1, 3, 5, 7})
        lines[k].clear();
    const RemoteFileReading r = ReadRemoteRegistration(joined(lines), kEvent);
    ASSERT_EQ(r.outcome, RemoteFileReading::Outcome::Registration) << r.reason.toStdString();
    EXPECT_EQ(r.registration.director.at(0), "");
    EXPECT_EQ(r.registration.school(), "");
    EXPECT_EQ(r.registration.students.size(), 3);
}

// Registrations of random content written by an independent writer in every form read back
// field for field.
TEST(RemoteRegistration, RandomRegistrationsReadBackInEveryForm)
{
    std::mt19937 random(20250314);
    const QStringList words = {QString(),  QStringLiteral("Lee"), QStringLiteral(" x "),
                               QString::fromUtf8("Ñandú"), QStringLiteral("9th"), QStringLiteral("12-Tuba"),
                               QStringLiteral("E"), QString::fromUtf8("€ 5"), QStringLiteral("\t")};
    const auto word = [&] { return words[int(random() % words.size())]; };
    for (int round = 0; round < 200; ++round) {
        const int n = int(random() % 6);
        const int f = 5 + int(random() % 4);
        QStringList lines = {QStringLiteral("warning!!! warning!!! never open remote registration files this way."),
                             QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
                             RemoteEventLine(kEvent.toUpper())};
        QStringList director;
        for (int k = 0; k < 11; ++k) {
            // Lines 6, 8 and 10 are never all empty, else the file reads as doubled.
            director << (k == 0 ? QStringLiteral("First") : word());
            lines << director.last();
        }
        const QString extension = random() % 2 ? QStringLiteral("77") : QString();
        lines << extension;
        for (int k = 0; k < 4; ++k) {
            director << word();
            lines << director.last();
        }
        if (!extension.isEmpty())
            director[8] += QStringLiteral(" x77");
        lines << QString::number(n) << QString::number(f);
        QStringList expected{QStringLiteral("director: ") + director.join(QStringLiteral(" | "))};
        for (int i = 0; i < n; ++i) {
            QStringList values;
            for (int j = 0; j < f; ++j)
                values << word();
            lines << values;
            expected << QStringLiteral("student: ") + values.join(QStringLiteral(" | "));
        }
        lines << QStringLiteral("end");

        QStringList doubled;
        for (const QString& line : lines)
            doubled << line << QString();
        QStringEncoder utf16(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        const QByteArray forms[] = {
            joined(lines),
            (doubled.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
            QByteArray(utf16.encode(lines.join(u'\r'))),
        };
        for (const QByteArray& bytes : forms) {
            const RemoteFileReading r = ReadRemoteRegistration(bytes, kEvent);
            ASSERT_EQ(r.outcome, RemoteFileReading::Outcome::Registration) << r.reason.toStdString();
            ASSERT_EQ(describe(r.registration), expected) << "round " << round;
        }
    }
}

TEST(RemoteRegistration, WhatIsPassedOverAndWhatIsDamaged)
{
    using O = RemoteFileReading::Outcome;
    struct Case {
        const char* what;
        std::function<void(QStringList&)> edit;
        O outcome;
        const char* reason;  // a part of the reason of a damaged file
    };
    const auto set = [](int line, const QString& text) {
        return [=](QStringList& l) { l[line] = text; };
    };
    const auto keep = [](int count) { return [=](QStringList& l) { l = l.mid(0, count); }; };
    const Case cases[] = {
        {"the marker in capitals", set(kMarkerLine, QString::fromLatin1(kRemoteRegistrationMarker).toUpper()),
         O::Registration, ""},
        {"the event name in another case", set(kEventLine, "~`~spring FESTIVAL 2025@#$"), O::Registration, ""},
        {"marks of code 256 or more before the marker",
         [](QStringList& l) { l[0].prepend(QString::fromUtf8("\uFEFF\u4E00")); }, O::Registration, ""},
        {"N with a fraction and words", set(kStudentsLine, "3.9 students"), O::Registration, ""},
        {"no marker", set(kMarkerLine, "Dear organiser,"), O::NotDataFile, ""},
        {"a character below 256 before the marker",
         [](QStringList& l) { l[0].prepend(QString::fromUtf8("é")); }, O::NotDataFile, ""},
        {"the marker with a blank after it", [](QStringList& l) { l[0] += u' '; }, O::NotDataFile, ""},
        {"another event", set(kEventLine, "~`~Winter Clinic 2025@#$"), O::OtherEvent, ""},
        {"another event, cut short",
         [](QStringList& l) { l[kEventLine] = "~`~Winter Clinic 2025@#$"; l = l.mid(0, 12); }, O::OtherEvent, ""},
        {"the marker alone", keep(1), O::Damaged, "too short"},
        {"nine lines", keep(9), O::Damaged, "too short"},
        {"cut before the counts", keep(22), O::Damaged, "too short"},
        {"cut inside the students", keep(40), O::Damaged, "ends before the values of its 3 students"},
        {"no closing line", keep(44), O::Damaged, "ends before the values of its 3 students"},
        {"N below 0", set(kStudentsLine, "-1"), O::Damaged, "number of students (-1) is below 0"},
        {"N beyond 64 bits", set(kStudentsLine, "99999999999999999999"), O::Damaged, "ends before the values"},
        {"N of 1e308", set(kStudentsLine, "1e308"), O::Damaged, "ends before the values"},
        {"N times F beyond 64 bits",
         [](QStringList& l) { l[kStudentsLine] = "4000000000"; l[kValuesLine] = "4000000000"; }, O::Damaged,
         "ends before the values"},
        {"F below 5", set(kValuesLine, "4"), O::Damaged, "values per student (4) is below 5"},
        {"F without a number", set(kValuesLine, "seven"), O::Damaged,
         "number of values per student is \"seven\", not a number"},
        {"a line over 64 KiB", set(30, QString(64 * 1024 + 1, u'x')), O::Damaged, "longer than 65536 characters"},
    };
    for (const Case& c : cases) {
        QStringList lines = lincolnLines();
        c.edit(lines);
        const RemoteFileReading r = ReadRemoteRegistration(joined(lines), kEvent);
        EXPECT_EQ(r.outcome, c.outcome) << c.what << ": " << r.reason.toStdString();
        if (c.outcome == O::Damaged)
            EXPECT_TRUE(r.reason.contains(QLatin1String(c.reason))) << c.what << ": " << r.reason.toStdString();
        else
            EXPECT_TRUE(r.reason.isEmpty()) << c.what;
        if (c.outcome == O::Registration)
            EXPECT_EQ(r.registration.students.size(), 3) << c.what;
    }

    EXPECT_EQ(ReadRemoteRegistration(QByteArray(), kEvent).outcome, O::NotDataFile);
    EXPECT_EQ(ReadRemoteRegistration(fixtureBytes("remote-damaged/truncated.txt"), kEvent).outcome, O::Damaged);
    EXPECT_EQ(ReadRemoteRegistration(fixtureBytes("remote-damaged/absurd-counts.txt"), kEvent).outcome, O::Damaged);
}

TEST(RemoteRegistration, CountsAndExtensionAtTheirEdges)
{
    // N = 0: the director alone, the closing line right after the counts.
    QStringList lines = lincolnLines();
    lines[kStudentsLine] = "0";
    lines.remove(kValuesLine + 1, 3 * 7);
    RemoteFileReading r = ReadRemoteRegistration(joined(lines), kEvent);
    ASSERT_EQ(r.outcome, RemoteFileReading::Outcome::Registration);
    EXPECT_TRUE(r.registration.students.isEmpty());
    EXPECT_EQ(r.registration.director.size(), 15);

    // An empty extension leaves the Office Phone as written.
    lines = lincolnLines();
    lines[kExtensionLine].clear();
    r = ReadRemoteRegistration(joined(lines), kEvent);
    EXPECT_EQ(r.registration.director.at(8), "555-0100");

    // F = 5: no extra fields; 20 of the 21 value lines hold four students.
    lines = lincolnLines();
    lines[kStudentsLine] = "4";
    lines[kValuesLine] = "5";
    lines.removeAt(kValuesLine + 21);
    r = ReadRemoteRegistration(joined(lines), kEvent);
    ASSERT_EQ(r.outcome, RemoteFileReading::Outcome::Registration) << r.reason.toStdString();
    ASSERT_EQ(r.registration.students.size(), 4);
    EXPECT_EQ(r.registration.students.at(1).firstName, "Jazz band");  // María's sixth value
    EXPECT_EQ(r.registration.students.at(1).grade, "Tom");
    EXPECT_EQ(r.registration.students.at(3).firstName, "Chen");
    EXPECT_TRUE(r.registration.students.at(3).extras.isEmpty());

    // Exactly enough lines: 21 values for N = 3, F = 7, then the closing line.
    lines = lincolnLines();
    ASSERT_EQ(lines.size(), 23 + 3 * 7 + 1);
    EXPECT_EQ(ReadRemoteRegistration(joined(lines), kEvent).outcome, RemoteFileReading::Outcome::Registration);
}

// Counts the values after them do not bear out make the whole file damaged, never a school
// without its students: a count line without a number, and values left over or missing.
TEST(RemoteRegistration, CountsTheValuesDoNotBearOutDamageTheFile)
{
    using O = RemoteFileReading::Outcome;
    // The single-break file holds N = 3, F = 7: lines 23 to 43 are the 21 values, line 44
    // the closing line.
    const auto firstStudentOnly = [](QStringList& l) { l.remove(kValuesLine + 1 + 7, 2 * 7); };
    struct Case {
        const char* what;
        std::function<void(QStringList&)> edit;
        qsizetype students;    // -1: damaged
        const char* reason;    // a part of the reason of a damaged file
    };
    const auto count = [](int line, const char* text, std::function<void(QStringList&)> more = {}) {
        return [=](QStringList& l) {
            l[line] = QString::fromUtf8(text);
            if (more)
                more(l);
        };
    };
    const Case cases[] = {
        // Counts read as numbers.
        {"N 3", count(kStudentsLine, "3"), 3, ""},
        {"N 3.0", count(kStudentsLine, "3.0"), 3, ""},
        {"N 3 students", count(kStudentsLine, "3 students"), 3, ""},
        {"N with blanks before it", count(kStudentsLine, "  3"), 3, ""},
        {"F 7.0 values", count(kValuesLine, "7.0 values"), 3, ""},
        {"empty lines after the closing line",
         [](QStringList& l) { l << QString() << QString() << QString(); }, 3, ""},
        {"a line of one blank after the closing line", [](QStringList& l) { l << QStringLiteral(" "); }, 3, ""},
        {"lines of blanks and tabs between empty lines after the closing line",
         [](QStringList& l) { l << QString() << QStringLiteral(" \t ") << QString() << QStringLiteral("  "); }, 3, ""},
        // The end-of-file mark an old editor writes after the last line ends the file.
        {"Ctrl+Z right after the closing line", [](QStringList& l) { l.last() += QChar(0x1A); }, 3, ""},
        {"Ctrl+Z on a line of its own, blank lines around it",
         [](QStringList& l) { l << QString() << QStringLiteral("\x1A") << QStringLiteral(" ") << QStringLiteral("\x1A"); },
         3, ""},
        // A mark with text after it ends nothing: the text is no value the counts take up.
        {"Ctrl+Z with a line after it", [](QStringList& l) { l << QStringLiteral("\x1A") << QStringLiteral("P.S."); },
         -1, "it has 2 more values than its 3 students"},
        // A mark alone on a line among the values is counted as one, and named.
        {"Ctrl+Z alone on a line among the values",
         [](QStringList& l) { l.insert(kValuesLine + 4, QStringLiteral("\x1A")); }, -1,
         "it has 1 more value than its 3 students of 7 values each take up: line"},
        // A count line without a number, one student's values after it.
        {"N many", count(kStudentsLine, "many", firstStudentOnly), -1,
         "number of students is \"many\", not a number"},
        {"N empty", count(kStudentsLine, "", firstStudentOnly), -1, "number of students is \"\", not a number"},
        {"N a sign alone", count(kStudentsLine, "-"), -1, "number of students is \"-\", not a number"},
        {"N words, then the number", count(kStudentsLine, "three (3)"), -1, "not a number"},
        {"N a control character and a long text, shown plainly and cut",
         count(kStudentsLine, "\x1B[2Jmany many many many many many many many many"), -1,
         "number of students is \"\\x1B[2Jmany many many many many many man...\", not a number"},
        {"F empty", count(kValuesLine, ""), -1, "number of values per student is \"\", not a number"},
        // Values the counts leave out.
        {"N 0 with three students after it", count(kStudentsLine, "0"), -1,
         "it has 21 more values than its 0 students of 7 values each take up"},
        {"N 0 with one student after it", count(kStudentsLine, "0", firstStudentOnly), -1,
         "it has 7 more values than its 0 students of 7 values each"},
        {"N one short", count(kStudentsLine, "2"), -1, "it has 7 more values than its 2 students"},
        {"F one short", count(kValuesLine, "6"), -1, "it has 3 more values than its 3 students of 6 values each"},
        {"a line after the closing line", [](QStringList& l) { l << QStringLiteral("P.S. two more next week"); },
         -1, "it has 1 more value than its 3 students"},
        {"a value too many", [](QStringList& l) { l.insert(kValuesLine + 1, QStringLiteral("Zoe")); }, -1,
         "it has 1 more value than"},
        // One student is one, not "1 students".
        {"N 1 with three students after it", count(kStudentsLine, "1"), -1,
         "it has 14 more values than its 1 student of 7 values takes up"},
        {"N 1 with a value missing", count(kStudentsLine, "1", [](QStringList& l) {
             l.remove(kValuesLine + 1, 2 * 7 + 1);
         }),
         -1, "it ends before the values of its 1 student"},
        // Values the counts miss.
        {"N one over", count(kStudentsLine, "4"), -1, "it ends before the values of its 4 students"},
        {"a value missing", [](QStringList& l) { l.removeAt(kValuesLine + 1); }, -1,
         "it ends before the values of its 3 students"},
        // Whatever follows the closing line, the value missing is never made up from it.
        {"a value missing, then two empty lines",
         [](QStringList& l) { l.removeAt(kValuesLine + 1); l << QString() << QString(); }, -1,
         "it ends before the values of its 3 students"},
        {"a value missing, then lines of blanks",
         [](QStringList& l) { l.removeAt(kValuesLine + 1); l << QStringLiteral(" ") << QStringLiteral("\t"); }, -1,
         "it ends before the values of its 3 students"},
        {"the last value missing, then an empty line",
         [](QStringList& l) { l.removeAt(l.size() - 2); l << QString(); }, -1,
         "it ends before the values of its 3 students"},
    };
    for (const Case& c : cases) {
        QStringList lines = lincolnLines();
        c.edit(lines);
        // Single and doubled line breaks alike.
        QStringList doubled;
        for (const QString& line : std::as_const(lines))
            doubled << line << QString();
        for (const QByteArray& bytes : {joined(lines), joined(doubled)}) {
            const RemoteFileReading r = ReadRemoteRegistration(bytes, kEvent);
            if (c.students < 0) {
                EXPECT_EQ(r.outcome, O::Damaged) << c.what;
                EXPECT_TRUE(r.reason.contains(QString::fromUtf8(c.reason))) << c.what << ": " << r.reason.toStdString();
                EXPECT_TRUE(r.registration.director.isEmpty() && r.registration.students.isEmpty()) << c.what;
            } else {
                EXPECT_EQ(r.outcome, O::Registration) << c.what << ": " << r.reason.toStdString();
                EXPECT_EQ(r.registration.students.size(), c.students) << c.what;
            }
        }
    }
}

// A lone end-of-file mark in the middle of a file is no value a school can see: the reason names
// its line as the file was sent (doubled line breaks counted), and every such line.
TEST(RemoteRegistration, ALoneEndOfFileMarkAmongTheValuesIsNamedByItsLine)
{
    struct Case {
        const char* what;
        std::vector<int> at;  // lines (from 0, in the single-break file) given a mark of their own
        const char* mark;
        const char* single;
        const char* doubled;
    } cases[] = {
        {"one mark", {kValuesLine + 4}, "\x1A",
         "it has 1 more value than its 3 students of 7 values each take up: line 27 holds nothing but an "
         "end-of-file mark (Ctrl+Z)",
         "it has 1 more value than its 3 students of 7 values each take up: line 53 holds nothing but an "
         "end-of-file mark (Ctrl+Z)"},
        {"two marks with blanks", {kValuesLine + 1, kValuesLine + 9}, " \x1A\x1A ",
         "it has 2 more values than its 3 students of 7 values each take up: lines 24, 32 hold nothing but an "
         "end-of-file mark (Ctrl+Z)",
         "it has 2 more values than its 3 students of 7 values each take up: lines 47, 63 hold nothing but an "
         "end-of-file mark (Ctrl+Z)"},
    };
    for (const Case& c : cases) {
        QStringList lines = lincolnLines();
        for (int at : c.at)
            lines.insert(at, QString::fromLatin1(c.mark));
        QStringList doubled;
        for (const QString& line : std::as_const(lines))
            doubled << line << QString();
        const RemoteFileReading single = ReadRemoteRegistration(joined(lines), kEvent);
        EXPECT_EQ(single.outcome, RemoteFileReading::Outcome::Damaged) << c.what;
        EXPECT_EQ(single.reason, QString::fromUtf8(c.single)) << c.what;
        const RemoteFileReading twice = ReadRemoteRegistration(joined(doubled), kEvent);
        EXPECT_EQ(twice.reason, QString::fromUtf8(c.doubled)) << c.what;
    }
    // A value too many without a mark says nothing of one.
    QStringList lines = lincolnLines();
    lines.insert(kValuesLine + 1, QStringLiteral("Zoe"));
    EXPECT_EQ(ReadRemoteRegistration(joined(lines), kEvent).reason,
              QStringLiteral("it has 1 more value than its 3 students of 7 values each take up"));
}

TEST(RemoteRegistration, CategoryWithOneDigitOrNoneBecomesTheTwoDigitReference)
{
    QList<EventCategory> rows(40, EventCategory{});
    rows[2] = {"Part Choir", true};
    rows[3] = {"Clarinet", true};
    rows[7] = {"Trumpet", true};
    rows[12] = {"Alto Sax", true};
    rows[14] = {"Bass-Clarinet", true};
    rows[16] = {"Tuba", false};
    rows[27] = {"1st Alto", true};
    rows[37] = {"2-Part Choir", true};
    rows[38] = {"4-Mallet Marimba", false};
    const CategoryLookup categories(rows);
    const std::pair<const char*, const char*> cases[] = {
        {"7-Trumpet", "07-Trumpet"},
        {"7-trumpet", "07-Trumpet"},
        {"07-TRUMPET", "07-Trumpet"},
        {"3-Trumpet", "07-Trumpet"},  // the name decides, not the number sent
        {"12-alto sax", "12-Alto Sax"},
        {"0003-Clarinet", "03-Clarinet"},
        // The bare name, as the service may send it, letter case and outer blanks aside.
        {"Trumpet", "07-Trumpet"},
        {"trumpet", "07-Trumpet"},
        {"ALTO SAX", "12-Alto Sax"},
        {"bass-clarinet", "14-Bass-Clarinet"},
        {"1st alto", "27-1st Alto"},
        {"27-1st Alto", "27-1st Alto"},
        {"Trumpet ", "07-Trumpet"},
        {" Trumpet", "07-Trumpet"},
        {"7-Trumpet ", "07-Trumpet"},
        // A name that begins with a number and a hyphen is read whole, but while it is also row
        // 2's line of the companion file (row 2 being Part Choir) it reads two ways and is kept as
        // sent, for the completion pass to name; with its own row's number it is that row.
        {"2-Part Choir", "2-Part Choir"},
        {"2-part choir", "2-part choir"},
        {"37-2-Part Choir", "37-2-Part Choir"},
        {"38-4-Mallet Marimba", "38-4-Mallet Marimba"},
        {"02-Part Choir", "02-Part Choir"},
        {"Part Choir", "02-Part Choir"},
        // An inactive category, or none, is kept as sent.
        {"Tuba", "Tuba"},
        {"4-Mallet Marimba", "4-Mallet Marimba"},
        {"Mallet Marimba", "Mallet Marimba"},
        {"Alto", "Alto"},
        {"Clarinet-Trumpet", "Clarinet-Trumpet"},
        {"7-Tuba", "7-Tuba"},
        {"7 - Trumpet", "7 - Trumpet"},
        {"-Trumpet", "-Trumpet"},
        {"x7-Trumpet", "x7-Trumpet"},
        {"7-", "7-"},
        {"", ""},
    };
    for (const auto& [sent, kept] : cases)
        EXPECT_EQ(TwoDigitCategoryReference(sent, categories), kept) << sent;
    EXPECT_EQ(TwoDigitCategoryReference("7-Trumpet", CategoryLookup()), "7-Trumpet");
}

} // namespace
