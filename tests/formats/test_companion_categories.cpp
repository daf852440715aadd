// The companion categories file's layout without any window: the bytes a new file and an
// appended event get, the line ends, the reading of names and codes, and values that would
// make the file read back as another event.

#include "formats/CompanionCategories.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Goes both into the events built here and, through fixture(), into the expected bytes, so
// changing it moves both sides of a comparison together. The inputs in ShortAndOddFiles spell
// their version line out and don't follow it.
const QString kVersion = QStringLiteral("7.1");

QByteArray fixture(const char* name)
{
    // The macro and the text after it are joined as adjacent literals at compile time, so
    // TESSIVAR_TEST_DATA has to expand to a string literal.
    QFile f(QStringLiteral(TESSIVAR_TEST_DATA "/companion/") + QString::fromLatin1(name));
    // The placeholder text appears in a failed comparison and names the cause, where an empty
    // array would look like a writer that produced nothing.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing fixture>");
    QByteArray b = f.readAll();
    b.replace("{version}", kVersion.toUtf8());
    return b;
}

// Expects text with bare LF ends: a CRLF input would come out as CR CR LF when the end asked for
// is CRLF. The array is taken by value, so the caller's bytes stay as they were.
QByteArray withLineEnds(QByteArray lfText, const QByteArray& eol)
{
    lfText.replace("\n", eol);
    return lfText;
}

// The event of new.txt: four written categories with gaps in their numbers, three of the four
// director fields named, two student fields, early allowed.
CompanionEvent springHonors()
{
    CompanionEvent e;
    e.version = kVersion;
    e.serverDirectory = QStringLiteral("CVMEA");
    e.emailAddress = QStringLiteral("reg@example.org");
    e.eventName = QStringLiteral("Spring Honors");
    // The number written to the file is the one stored here, not the position in the list:
    // categories[2] is Trumpet and becomes the line "7-Trumpet".
    e.categories = {{0, QStringLiteral("Flute")},
                    {2, QStringLiteral("Clarinet")},
                    {7, QStringLiteral("Trumpet")},
                    {12, QStringLiteral("Percussion")}};
    e.directorFields = {{{QStringLiteral("Association Number"), true},
                         {QString(), false},
                         {QStringLiteral("Fax"), false},
                         {QStringLiteral("Region"), true}}};
    e.studentFields = {{QStringLiteral("Shirt Size"), true}, {QStringLiteral("Instrument Make"), false}};
    e.allowEarly = true;
    e.eventCode = QStringLiteral("SPHB");
    return e;
}

// The second event of appended.txt: no address, no student fields, late allowed too.
CompanionEvent winterChoir()
{
    // Version, server directory, categories and director fields are inherited, so a change to
    // springHonors() also changes the second block that appended.txt has to match.
    CompanionEvent e = springHonors();
    e.eventName = QStringLiteral("Winter Choir");
    e.emailAddress.clear();
    e.studentFields.clear();
    e.allowLate = true;
    e.eventCode = QStringLiteral("WNCH");
    return e;
}

// --- Writing ---------------------------------------------------------------------------------

TEST(CompanionWriter, NewFileIsTheHeaderAndOneBlockWithLfLineEnds)
{
    const Result<QByteArray> written = WriteCompanionFile(springHonors());
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    EXPECT_EQ(written.value, fixture("new.txt"));
    // Equality alone would pass if the fixture and the output both held CRs, for example after a
    // checkout that converts line ends. This looks at the output by itself.
    EXPECT_FALSE(written.value.contains('\r'));
    EXPECT_TRUE(written.value.endsWith("SPHB\n"));
}

TEST(CompanionWriter, AppendedBlockTakesTheOldFilesLineEnd)
{
    struct Case {
        const char* label;
        QByteArray eol;
        // False cuts the final line end off the old file. The expected result stays the same, so
        // the append has to complete the event code line before it starts the new block; otherwise
        // the next event's address line would be joined to the code.
        bool lastLineEnded;
    };
    const Case cases[] = {
        {"LF", "\n", true},          {"CRLF", "\r\n", true},          {"CR", "\r", true},
        {"LF, cut", "\n", false},    {"CRLF, cut", "\r\n", false},    {"CR, cut", "\r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray old = withLineEnds(fixture("new.txt"), c.eol);
        // Removes the whole line end, two bytes for CRLF, so that no stray CR is left behind the
        // code.
        if (!c.lastLineEnded) old.chop(c.eol.size());
        const Result<QByteArray> appended = AppendCompanionEvent(old, winterChoir());
        ASSERT_TRUE(appended.ok());
        EXPECT_EQ(appended.value, withLineEnds(fixture("appended.txt"), c.eol));
    }
}

TEST(CompanionWriter, AppendKeepsTheOldBytesAsTheyAre)
{
    // A file saved elsewhere in Latin-1, with a byte-order mark-free "é" in its event name:
    // the old bytes are not re-encoded, the new block is UTF-8.
    QByteArray old = fixture("new.txt");
    // A lone 0xE9 followed by "t" is malformed UTF-8. Decoding and re-encoding the old file would
    // alter it, and the startsWith check below would fail.
    old.replace("Spring Honors", "Printemps \xE9t\xE9");
    CompanionEvent e = winterChoir();
    e.eventName = QString::fromUtf8("Hiver \u00e9t\u00e9");
    const Result<QByteArray> appended = AppendCompanionEvent(old, e);
    ASSERT_TRUE(appended.ok());
    EXPECT_TRUE(appended.value.startsWith(old));
    EXPECT_TRUE(appended.value.contains("+=+Hiver \xC3\xA9t\xC3\xA9\n"));

    // Appending to an empty file gives the block alone.
    const Result<QByteArray> alone = AppendCompanionEvent(QByteArray(), winterChoir());
    ASSERT_TRUE(alone.ok());
    // The leading line end is the empty address line, as winterChoir() clears the address. No
    // version or directory line comes before it: an append writes only the event's block.
    EXPECT_TRUE(alone.value.startsWith("\n+=+Winter Choir\n0-Flute\n"));
}

TEST(CompanionWriter, LineBreaksInsideValuesBecomeBlanks)
{
    CompanionEvent e = springHonors();
    e.eventName = QStringLiteral("Spring\nHonors");
    e.categories[2].name = QStringLiteral("Trum\r\npet");
    e.studentFields[0].label = QStringLiteral("Shirt\rSize");
    e.directorFields[2].label = QString::fromUtf8("Fax\u2028");
    e.serverDirectory = QStringLiteral("CV\nMEA");
    const Result<QByteArray> written = WriteCompanionFile(e);
    ASSERT_TRUE(written.ok());
    const QList<QByteArray> lines = written.value.split('\n');
    // A break left inside a value would add an element to the split, so equal counts show that
    // each value kept to one line. Being an ASSERT, it also guards the indexing below.
    ASSERT_EQ(lines.size(), fixture("new.txt").split('\n').size());
    EXPECT_EQ(lines[1], "CV MEA");
    EXPECT_EQ(lines[3], "+=+Spring Honors");
    // CR LF counts as one break and gives one blank, not two.
    EXPECT_EQ(lines[6], "7-Trum pet");
    // U+2028 is treated as a break as well, and the blank it leaves at the end isn't trimmed.
    EXPECT_EQ(lines[13], "Fax ");
    EXPECT_EQ(lines[18], "Shirt Size");
}

TEST(CompanionWriter, RefusesAValueThatWouldStartAnotherEvent)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each one spoils
        // a fresh springHonors(), so a refusal can come only from that single value.
        void (*spoil)(CompanionEvent&);
    };
    const Case cases[] = {
        {"e-mail address", [](CompanionEvent& e) { e.emailAddress = QStringLiteral("+=+reg@example.org"); }},
        {"director field", [](CompanionEvent& e) { e.directorFields[1].label = QStringLiteral("+=+Winter Choir"); }},
        {"director field", [](CompanionEvent& e) { e.directorFields[3].label = QStringLiteral("+=+"); }},
        {"student field", [](CompanionEvent& e) { e.studentFields[1].label = QStringLiteral("+=+Winter Choir"); }},
        {"event code", [](CompanionEvent& e) { e.eventCode = QStringLiteral("+=+W"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompanionEvent e = springHonors();
        c.spoil(e);
        // Both ways of writing must refuse alike. The value must be empty too, so a caller gets no
        // partial file to save, and the error has to name the kind of value at fault.
        for (const Result<QByteArray>& r : {WriteCompanionFile(e), AppendCompanionEvent(fixture("new.txt"), e)}) {
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.value.isEmpty());
            EXPECT_TRUE(r.error.contains(QString::fromLatin1(c.what))) << r.error.toStdString();
        }
    }
}

// --- Reading names and codes --------------------------------------------------------------------

TEST(CompanionReader, NamesAndCodesOfThreeEventsWhateverTheLineEnds)
{
    for (const QByteArray eol : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        // Shown in hex because the line ends themselves would be invisible in the trace; CRLF
        // appears as 0d0a.
        SCOPED_TRACE(eol.toHex().toStdString());
        const Result<CompanionEvents> read = ReadCompanionEvents(withLineEnds(fixture("three_events.txt"), eol));
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value.names,
                  QStringList({QStringLiteral("Junior Band"), QStringLiteral("Senior Band"), QStringLiteral("Jazz Night")}));
        EXPECT_EQ(read.value.codes, QStringList({QStringLiteral("JRBD"), QStringLiteral("SRBD"), QStringLiteral("JAZZ")}));
        EXPECT_EQ(read.value.lines.size(), 53);
        // The lines keep the mark that names drops, and the index counts from zero with the header
        // lines included.
        EXPECT_EQ(read.value.lines[19], QStringLiteral("+=+Senior Band"));
    }
}

TEST(CompanionReader, ShortAndOddFiles)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        QStringList names;
        QStringList codes;
    };
    // A code is the last line of its event's block, just ahead of the next event's address line.
    // In "mark mid-block" the second mark is at index 6, so "x" at 5 is an address and A's code is
    // "C1" at 4, while B's is the final line. The first name loses three characters whatever they
    // are, which turns "Solo Night" into "o Night". A closing line end adds no further line, or
    // "CODE\n" would give an empty code. The literal after the byte-order mark is split because
    // "\xBF7" would be read as one longer escape.
    const Case cases[] = {
        {"empty", "", {}, {}},
        {"header only", "7.1\nDIR\n", {}, {}},
        {"three lines", "7.1\nDIR\nme@x.org\n", {}, {}},
        // Line 3 is the first name line without looking at its mark.
        {"no mark on line 3", "7.1\nDIR\nme@x.org\nSolo Night\nCODE", {"o Night"}, {"CODE"}},
        {"empty code line", "7.1\nDIR\n\n+=+Solo Night\n!Extras!\n\n", {"Solo Night"}, {""}},
        // A mark further down starts an event wherever it stands.
        {"mark mid-block", "7.1\nD\ne\n+=+A\nC1\nx\n+=+B\nZZ", {"A", "B"}, {"C1", "ZZ"}},
        {"byte-order mark", "\xEF\xBB\xBF" "7.1\nD\ne\n+=+A\nCODE\n", {"A"}, {"CODE"}},
        {"Latin-1", "7.1\nD\ne\n+=+F\xEAte\nCODE\n", {QString::fromUtf8("F\u00eate")}, {"CODE"}},
        {"Windows text", "7.1\nD\ne\n+=+St. Mary\x92s \x93Jazz\x94 Night\nCODE\n",
         {QString::fromUtf8("St. Mary’s “Jazz” Night")}, {"CODE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<CompanionEvents> read = ReadCompanionEvents(c.bytes);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value.names, c.names);
        EXPECT_EQ(read.value.codes, c.codes);
    }
}

TEST(CompanionReader, ReadsFromAnOpenDeviceOnly)
{
    QByteArray bytes = fixture("three_events.txt");
    // Constructing a QBuffer doesn't open it. The reader is expected to report failure rather than
    // open the device itself. Both buffers point at bytes, which has to outlive them.
    QBuffer closed(&bytes);
    const Result<CompanionEvents> refused = ReadCompanionEvents(closed);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.value.names.isEmpty());

    QBuffer open(&bytes);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    const Result<CompanionEvents> read = ReadCompanionEvents(open);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value.codes.size(), 3);
}

// --- Round trips ---------------------------------------------------------------------------------

TEST(CompanionRoundTrip, HostileButAllowedValuesReadBackAsTheEventsWritten)
{
    // Values that come close to the event mark without beginning a line with it.
    CompanionEvent first = springHonors();
    // Written as "+=++=+Gala"; the reader may strip the mark only once to get this name back.
    first.eventName = QStringLiteral("+=+Gala");  // a name line carries the mark anyway
    // The leading blank alone keeps the mark off the start of the line, so trimming the value on
    // writing would split the event in two.
    first.emailAddress = QStringLiteral(" +=+reg@example.org");
    // Allowed only if breaks are replaced before the mark is looked for: the line becomes "
    // +=+Winter Choir", which no longer begins with it.
    first.directorFields[0].label = QStringLiteral("\n+=+Winter Choir");  // the break becomes a blank
    first.directorFields[1].label = QStringLiteral("Winter +=+ Choir");
    first.studentFields[0].label = QStringLiteral("+=");
    first.studentFields[1].label = QStringLiteral("\r\n");
    first.categories[1].name = QStringLiteral("+=+Oboe");  // written after "2-"
    first.serverDirectory = QStringLiteral("+=+DIR");        // a header line is never read as an event
    first.eventCode = QStringLiteral("G+=+");

    CompanionEvent second = winterChoir();
    // Text that looks like a section line must not disturb where the reader finds names and codes.
    second.directorFields[2].label = QStringLiteral("!Extras!");
    second.studentFields = {{QStringLiteral("0"), true}, {QStringLiteral("+ =+"), false}};

    CompanionEvent third = winterChoir();
    third.eventName = QStringLiteral("Jazz\nNight");
    third.eventCode = QStringLiteral("JAZ\n");

    Result<QByteArray> file = WriteCompanionFile(first);
    ASSERT_TRUE(file.ok());
    for (const CompanionEvent* e : {&second, &third}) {
        // Each append takes the previous result as its old file, so the third event is added to a
        // file that already holds two.
        file = AppendCompanionEvent(file.value, *e);
        ASSERT_TRUE(file.ok()) << file.error.toStdString();
    }
    const Result<CompanionEvents> read = ReadCompanionEvents(file.value);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value.names, QStringList({QStringLiteral("+=+Gala"), QStringLiteral("Winter Choir"),
                                             QStringLiteral("Jazz Night")}));
    // "JAZ\n" comes back as "JAZ ": the break turned into a blank on writing, and the reader keeps
    // trailing blanks in a code.
    EXPECT_EQ(read.value.codes, QStringList({QStringLiteral("G+=+"), QStringLiteral("WNCH"), QStringLiteral("JAZ ")}));
}

} // namespace
