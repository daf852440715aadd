// The event data file without any window: hand-written files of every layout read field by
// field, the writer reproducing a file byte for byte, the version gates, the line ends and
// encodings, the partial reads, damaged files, and the merge's reading of judged cards.

#include "formats/EventData.h"

#include <QFile>
#include <QRandomGenerator>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

// Readable texts in failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(TESSIVAR_TEST_DATA "/datafile/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing fixture>");
    return f.readAll();
}

// The lines of an LF file, and back.
QList<QByteArray> linesOf(const QByteArray& lf)
{
    QList<QByteArray> lines = lf.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray joinLines(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + '\n';
    return out;
}

// Line n (from 1) of an LF file replaced.
QByteArray withLine(const QByteArray& lf, int n, const QByteArray& text)
{
    QList<QByteArray> lines = linesOf(lf);
    lines[n - 1] = text;
    return joinLines(lines);
}

// Every character of a message can be shown: no control character, no half of a pair.
bool printable(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (!QChar::isPrint(c))
            return false;
    return true;
}

EventRead read(const QByteArray& bytes, EventReadMode mode = EventReadMode::Full)
{
    EventReadOptions options;
    options.mode = mode;
    options.fileName = QStringLiteral("Spring.tvd");
    return ReadEventData(bytes, options);
}

QString cellText(const DataList& list, int r, int c)
{
    if (r >= int(list.rows.size()) || c >= int(list.rows[size_t(r)].size()))
        return QStringLiteral("<none>");
    return list.rows[size_t(r)][size_t(c)].text;
}

QString cellTag(const DataList& list, int r, int c)
{
    if (r >= int(list.rows.size()) || c >= int(list.rows[size_t(r)].size()))
        return QStringLiteral("<none>");
    return list.rows[size_t(r)][size_t(c)].tag;
}

constexpr FileVersion k62{6, 2};

} // namespace

// ---------------------------------------------------------------------------
// A complete file

TEST(EventDataFile, FullFileReadsIntoEveryControl)
{
    const EventRead r = read(fixture("v6_2_full.tvd"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.versioned);
    EXPECT_EQ(r.version, k62);
    EXPECT_EQ(r.through, EventSection::Results);
    EXPECT_TRUE(r.resultsStored);
    const EventData& e = r.event;

    EXPECT_EQ(e.App.AutoSave, false);
    EXPECT_EQ(e.CompanionFile.ServeDir, QString("CVMEA"));
    ASSERT_TRUE(e.CompanionFile.DirectorInput);
    EXPECT_EQ((*e.CompanionFile.DirectorInput)[0], (DirectorInputRow{"Association Number", true}));
    EXPECT_EQ((*e.CompanionFile.DirectorInput)[3], (DirectorInputRow{"Region", true}));
    ASSERT_TRUE(e.CompanionFile.StudentInput);
    ASSERT_EQ(e.CompanionFile.StudentInput->size(), 2u);
    EXPECT_EQ(e.CompanionFile.StudentInput->at(1), (StudentInputRow{"2", "Instrument Make", false}));
    EXPECT_EQ(e.CompanionFile.AllowEarly, true);
    EXPECT_EQ(e.CompanionFile.AllowLate, false);
    EXPECT_EQ(e.CompanionFile.EventCode, QString("SPHB"));
    EXPECT_EQ(e.CompanionFile.EmailAddress, QString("reg@example.org"));
    EXPECT_EQ(e.ChatsworthPort.CurrentPort, QString("0  (COM1)"));

    EXPECT_EQ(e.Setup.ScoreSets.size(), 2u);
    EXPECT_EQ(e.Setup.jc, 1);
    EXPECT_EQ(e.Setup.page, 1);
    EXPECT_EQ(e.Results.RelationalSort, true);
    EXPECT_EQ(e.Judge.PrintEach, false);
    EXPECT_EQ(e.Students.MyTime, false);
    EXPECT_EQ(e.EmailResults.ReturnAddress, QString("office@example.org"));
    EXPECT_EQ(e.EmailResults.IncludeIDs, false);
    EXPECT_EQ(e.EmailResults.IncludeChairs, false);
    EXPECT_EQ(e.EmailResults.ResultsHeading, QString("Results for your school\nCongratulations!"));
    EXPECT_EQ(e.EmailResults.RegHeading, QString("Registration list\n\nPlease check."));
    EXPECT_EQ(e.SendMailWindow.authenticateBox, true);
    EXPECT_EQ(e.SendMailWindow.serverFld, QString("smtp.example.org"));
    EXPECT_EQ(e.SendMailWindow.passwordFld, QString("pa ss~word"));  // only the headings use "~"

    EXPECT_EQ(cellText(e.Setup.Groups, 0, 1), "Spring Honors");
    EXPECT_EQ(cellText(e.Setup.Groups, 2, 1), "Second Band");
    const DataList& cat = e.Setup.Category;
    EXPECT_EQ(cat.columns, 10);
    EXPECT_EQ(cat.headings.last(), "Second Band");
    EXPECT_EQ(cellTag(cat, 0, 0), "Primary");
    EXPECT_EQ(cellTag(cat, 0, 1), "1");
    EXPECT_EQ(cellTag(cat, 1, 1), "0");
    EXPECT_TRUE(cat.rows[0][3].checked);
    EXPECT_FALSE(cat.rows[0][5].checked);
    EXPECT_TRUE(cat.rows[1][5].checked);
    EXPECT_EQ(cellText(cat, 0, 3), "");  // a check-box column keeps no text
    EXPECT_EQ(cellText(cat, 0, 8), "8-9,10");
    EXPECT_EQ(e.Setup.MultipleCategory.columns, 1);
    EXPECT_TRUE(e.Setup.MultipleCategory.rows.empty());
    EXPECT_EQ(cellText(e.Setup.Schedule, 0, 8), "30");
    EXPECT_EQ(cellText(e.Setup.CategoryScoring, 1, 1), "1");
    EXPECT_EQ(e.Setup.ScoreSets[1][1][1], "Scales");
    EXPECT_EQ(e.Setup.ScoreSets[1][11][0], "L");
    EXPECT_EQ(e.Setup.ScoreSets[1][11][3], "11");
    ASSERT_TRUE(e.RankTieBreakers.rkTies);
    EXPECT_EQ((*e.RankTieBreakers.rkTies)[3], (DataCell{"Line D", "3"}));

    EXPECT_EQ(cellText(e.Director.DirectorList, 0, 10), "555-0101");
    EXPECT_EQ(e.Director.DirectorList.columns, 15);
    EXPECT_TRUE(e.Director.DirectorListWidths.startsWith("80,80,120"));

    const DataList& roster = e.Students.StudentList;
    EXPECT_EQ(roster.rows.size(), 3u);
    EXPECT_EQ(cellTag(roster, 2, 1), "00-Flute");
    EXPECT_EQ(cellTag(roster, 1, 9), "1003");
    EXPECT_EQ(cellText(roster, 2, 10), "L");
    EXPECT_EQ(e.Students.IDCount, 1003);
    ASSERT_TRUE(e.Links.Primary && e.Links.Secondary);
    EXPECT_EQ(cellText(*e.Links.Primary, 0, 0), "1002");
    EXPECT_EQ(cellTag(*e.Links.Secondary, 0, 2), "1002");
    EXPECT_EQ(e.Students.PrimariesShowing, true);
    EXPECT_EQ(e.Students.SecondariesCaption, QString("Hide Secondaries"));
    ASSERT_EQ(e.Students.time.size(), 2u);
    EXPECT_TRUE(e.Students.time[0][0] && e.Students.time[0][1] && e.Students.time[1][500]);
    EXPECT_FALSE(e.Students.time[0][2] || e.Students.time[1][0]);

    const DataList& judged = e.Judged.JudgedList;
    EXPECT_EQ(judged.columns, 6);
    EXPECT_EQ(cellText(judged, 1, 2), "3/7/2009 9:12:40 AM");
    EXPECT_EQ(cellTag(judged, 1, 2), "P");
    EXPECT_EQ(cellText(e.Results.rList, 1, 7), "97*0085.50*009.00");
    EXPECT_EQ(cellTag(e.Results.rList, 0, 1), "Primary");
}

TEST(EventDataFile, WriterReproducesAHandWrittenFileByteForByte)
{
    const QByteArray original = fixture("v6_2_full.tvd");
    const EventRead r = read(original);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QByteArray written = WriteEventData(r.event, k62);
    if (written != original) {
        const QList<QByteArray> a = linesOf(original), b = linesOf(written);
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            ASSERT_EQ(a[i], b[i]) << "line " << i + 1;
        ASSERT_EQ(a.size(), b.size());
    }
    // The program's own version goes into the version line.
    EXPECT_TRUE(WriteEventData(r.event).contains("\n" + ProgramFileVersion().text().toUtf8() + " Version\n"));
    EXPECT_TRUE(WriteEventData(r.event, FileVersion{7, 10}).contains("\n7.10 Version\n"));
}

// Line ends and encodings: every form of the same file reads to the same value.
TEST(EventDataFile, LineEndsAndByteOrderMarkReadAlike)
{
    const QByteArray lf = fixture("v6_2_full.tvd");
    const EventRead base = read(lf);
    ASSERT_TRUE(base.ok());
    QByteArray crlf = lf, cr = lf;
    crlf.replace("\n", "\r\n");
    cr.replace("\n", "\r");
    const struct {
        const char* name;
        QByteArray bytes;
    } forms[] = {{"CRLF", crlf}, {"CR", cr}, {"BOM", "\xEF\xBB\xBF" + lf}, {"BOM CRLF", "\xEF\xBB\xBF" + crlf}};
    for (const auto& f : forms) {
        const EventRead r = read(f.bytes);
        ASSERT_TRUE(r.ok()) << f.name << ": " << r.error.toStdString();
        EXPECT_TRUE(r.event == base.event) << f.name;
    }
}

TEST(EventDataFile, Latin1FileReadsAndIsWrittenBackAsUtf8)
{
    const EventRead r = read(fixture("v3_4_latin1.tvd"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(cellText(r.event.Director.DirectorList, 0, 1), QString::fromUtf8("Müller"));
    EXPECT_EQ(cellText(r.event.Students.StudentList, 0, 2), QString::fromUtf8("Núñez"));
    const QByteArray written = WriteEventData(r.event);
    EXPECT_TRUE(written.contains("Stra\xC3\x9F" "e High"));
    EXPECT_FALSE(written.contains("Stra\xDF" "e High"));
    const EventRead again = read(written);
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(cellText(again.event.Students.StudentList, 0, 1), QString::fromUtf8("José"));

    // Saved by a Windows editor: its apostrophe is read as one and written back as UTF-8.
    QByteArray windows = fixture("v3_4_latin1.tvd");
    ASSERT_TRUE(windows.contains("Stra\xDF" "e High"));
    windows.replace("Stra\xDF" "e High", "St. Mary\x92s High");
    const EventRead apostrophe = read(windows);
    ASSERT_TRUE(apostrophe.ok()) << apostrophe.error.toStdString();
    EXPECT_TRUE(WriteEventData(apostrophe.event).contains("St. Mary\xE2\x80\x99s High"));
}

// ---------------------------------------------------------------------------
// Older layouts

// Which settings each layout holds, read from files that put a recognisable value in each.
TEST(EventDataFile, VersionGates)
{
    struct Gate {
        const char* file;
        bool versioned;
        FileVersion version;
        bool autoSave, serveDir, emailAddress, resultOptions, mailSettings, tags, tieBreakers;
        EventSection through;
    };
    const Gate gates[] = {
        {"v6_2_full.tvd", true, {6, 2}, true, true, true, true, true, true, true, EventSection::Results},
        {"v5_0.tvd", true, {5, 0}, false, true, true, true, false, true, true, EventSection::Results},
        {"v4_1.tvd", true, {4, 1}, false, true, true, true, false, true, false, EventSection::Directors},
        {"v4_0.tvd", true, {4, 0}, false, true, false, true, false, true, false, EventSection::Results},
        {"v3_4_latin1.tvd", true, {3, 4}, false, true, false, false, false, false, false, EventSection::Results},
        {"v3_2.tvd", true, {3, 2}, false, false, false, false, false, false, false, EventSection::Results},
        {"unversioned.tvd", false, {0, 0}, false, false, false, false, false, false, false, EventSection::Results},
    };
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.file);
        const EventRead r = read(fixture(g.file));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const EventData& e = r.event;
        EXPECT_EQ(r.versioned, g.versioned);
        EXPECT_EQ(r.version, g.version);
        EXPECT_EQ(e.App.AutoSave.has_value(), g.autoSave);
        EXPECT_EQ(e.CompanionFile.ServeDir.has_value(), g.serveDir);
        EXPECT_EQ(e.CompanionFile.DirectorInput.has_value(), g.versioned);
        EXPECT_EQ(e.CompanionFile.EventCode.has_value(), g.versioned);
        EXPECT_EQ(e.ChatsworthPort.CurrentPort.has_value(), g.versioned);
        EXPECT_EQ(e.CompanionFile.EmailAddress.has_value(), g.emailAddress);
        EXPECT_EQ(e.Results.RelationalSort.has_value(), g.resultOptions);
        EXPECT_EQ(e.Judge.PrintEach.has_value(), g.resultOptions);
        EXPECT_EQ(e.Students.MyTime.has_value(), g.mailSettings);
        EXPECT_EQ(e.SendMailWindow.passwordFld.has_value(), g.mailSettings);
        EXPECT_EQ(cellTag(e.Setup.Category, 0, 0), g.tags ? "Primary" : "");
        EXPECT_EQ(e.RankTieBreakers.rkTies.has_value(), g.tieBreakers);
        EXPECT_EQ(r.through, g.through);
        // Every layout reaches the set-up in step: the groups and the score set read right.
        EXPECT_EQ(cellText(e.Setup.Groups, 1, 1), g.version == k62 ? "Honor Band" : "Band");
        EXPECT_EQ(e.Setup.ScoreSets.back()[11][0], "L");
    }
}

// The values the older files hold land in their own controls, not a line off.
TEST(EventDataFile, OlderFilesReadInStep)
{
    {
        const EventRead r = read(fixture("v5_0.tvd"));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const EventData& e = r.event;
        EXPECT_EQ(e.CompanionFile.ServeDir, QString("srv-50"));
        EXPECT_EQ((*e.CompanionFile.DirectorInput)[1], (DirectorInputRow{"D2", true}));
        EXPECT_EQ(e.CompanionFile.EmailAddress, QString("mail50@example.org"));
        EXPECT_EQ(e.ChatsworthPort.CurrentPort, QString("1  (COM2)"));
        EXPECT_EQ(e.Setup.Changed, 1);
        EXPECT_EQ(e.Setup.AddCount, 2);
        EXPECT_EQ(e.Judge.PrintEach, true);
        EXPECT_EQ((*e.RankTieBreakers.rkTies)[0], (DataCell{"Rule 3", "3"}));
        EXPECT_TRUE(e.Director.DirectorList.rows.empty());
        EXPECT_EQ(e.Links.Primary, DataList{});
        EXPECT_EQ(e.Students.PrimariesShowing, false);
        EXPECT_EQ(e.Students.SecondariesShowing, true);  // "true" in lower case
        EXPECT_EQ(e.Students.PrimariesCaption, QString("0"));
        EXPECT_TRUE(e.Students.time[0][0]);
        // Before the judged markers the cells follow the column count directly.
        EXPECT_EQ(cellText(e.Judged.JudgedList, 0, 2), "3/7/2009 10:00:00 AM");
        EXPECT_EQ(cellTag(e.Judged.JudgedList, 0, 0), "00-Flute");
        EXPECT_FALSE(r.resultsStored);
    }
    {
        // A file that ends right after "directorymissing" (any letter case) ends cleanly.
        const EventRead r = read(fixture("v4_1.tvd"));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.event.CompanionFile.EmailAddress, QString("mail41@example.org"));
        EXPECT_EQ(r.event.CompanionFile.StudentInput->at(0), (StudentInputRow{"1", "Shirt", false}));
        EXPECT_EQ(r.event.ChatsworthPort.CurrentPort, QString("None"));
        EXPECT_EQ(r.event.Judge.PrintEach, true);
    }
    {
        // 4.0 lacks the companion address: the port line follows the event code.
        const EventRead r = read(fixture("v4_0.tvd"));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.event.CompanionFile.EventCode, QString("EC40"));
        EXPECT_EQ(r.event.ChatsworthPort.CurrentPort, QString("None"));
        EXPECT_EQ(r.event.Results.RelationalSort, true);
    }
    {
        // Before tags: no tag lines anywhere, no link parts with the roster.
        const EventRead r = read(fixture("v3_4_latin1.tvd"));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_FALSE(r.event.Links.Primary.has_value());
        EXPECT_FALSE(r.event.Students.PrimariesShowing.has_value());
        EXPECT_EQ(r.event.Students.IDCount, 1001);
        EXPECT_EQ(r.event.Students.StudentListWidths, "40,");
        EXPECT_EQ(r.event.Students.time.size(), 1u);
        EXPECT_TRUE(r.event.Setup.Category.rows[0][3].checked);  // "TRUE"
        EXPECT_FALSE(r.event.Setup.Category.rows[0][5].checked); // "False"
    }
    {
        // The port line of the oldest files stands where the port setting would; it is not a
        // version, and the bare category names of the schedule become references.
        const EventRead r = read(fixture("unversioned.tvd"));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.versionLine, "12  (COM12)");
        EXPECT_EQ(cellText(r.event.Setup.Schedule, 0, 0), "00-Flute,Oboe,Tuba");
    }
}

TEST(EventDataFile, VersionLines)
{
    const struct {
        const char* line;
        FileVersion version;
    } cases[] = {
        {"7.1 Version", {7, 1}},   {"7.10 Version", {7, 10}}, {"6.2 version", {6, 2}},
        {"5 Version", {5, 0}},     {"12  (COM12)", {0, 0}},   {"8.2 VERSION", {8, 2}},
        {"  4.05 Version", {4, 5}}, {"Version 7.1", {0, 0}},  {"", {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVersionLine(QString::fromLatin1(c.line)), c.version) << c.line;
    EXPECT_GT((FileVersion{7, 10}), (FileVersion{7, 9}));
    EXPECT_EQ((FileVersion{7, 10}).text(), "7.10");
}

TEST(EventDataFile, NewerFilesAreRefusedUnread)
{
    const QByteArray file = fixture("v6_2_full.tvd");
    const struct {
        const char* line;
        FileVersion program;
        bool newer;
    } cases[] = {
        {"8.2 Version", {7, 1}, true},   {"7.10 Version", {7, 9}, true}, {"7.2 Version", {7, 1}, true},
        {"7.1 Version", {7, 1}, false},  {"6.2 Version", {7, 1}, false}, {"7.9 Version", {7, 10}, false},
    };
    for (const auto& c : cases) {
        EventReadOptions options;
        options.program = c.program;
        const EventRead r = ReadEventData(withLine(file, 5, c.line), options);
        EXPECT_EQ(r.status, c.newer ? EventRead::Status::Newer : EventRead::Status::Read) << c.line;
        if (c.newer) {
            EXPECT_EQ(r.version, ParseVersionLine(QString::fromLatin1(c.line)));
            EXPECT_EQ(r.versionLine, QString::fromLatin1(c.line));
            EXPECT_TRUE(r.event == EventData{});
        }
    }
    // Without the word "version" the line is no version at all, however large its number.
    EventReadOptions options;
    options.program = {1, 0};
    EXPECT_TRUE(ReadEventData(fixture("unversioned.tvd"), options).ok());
}

// ---------------------------------------------------------------------------
// Partial reads

TEST(EventDataFile, PartialReadsStopWhereTheirModeSays)
{
    const QByteArray file = fixture("v6_2_full.tvd");
    {
        const EventRead r = read(file, EventReadMode::SetUp);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.through, EventSection::SetUp);
        EXPECT_EQ(r.event.Setup.ScoreSets.size(), 2u);
        EXPECT_FALSE(r.event.RankTieBreakers.rkTies.has_value());
        EXPECT_TRUE(r.event.Director.DirectorList.rows.empty());
    }
    {
        const EventRead r = read(file, EventReadMode::SetUpAndDirectors);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.through, EventSection::Directors);
        EXPECT_TRUE(r.event.RankTieBreakers.rkTies.has_value());
        EXPECT_EQ(r.event.Director.DirectorList.rows.size(), 1u);
        EXPECT_TRUE(r.event.Students.StudentList.rows.empty());
    }
    {
        const EventRead r = read(file, EventReadMode::AllExceptScores);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.through, EventSection::Roster);
        EXPECT_EQ(r.event.Students.StudentList.rows.size(), 3u);
        EXPECT_TRUE(r.event.Links.Secondary.has_value());
        EXPECT_TRUE(r.event.Judged.JudgedList.rows.empty());
        EXPECT_TRUE(r.event.Results.rList.rows.empty());
    }
    // A set-up import does not look past the score sets, so what lies beyond cannot refuse it.
    QList<QByteArray> lines = linesOf(file);
    lines = lines.mid(0, 235);  // cut inside the tie-break order
    EXPECT_TRUE(read(joinLines(lines), EventReadMode::SetUp).ok());
    EXPECT_FALSE(read(joinLines(lines), EventReadMode::SetUpAndDirectors).ok());
}

// ---------------------------------------------------------------------------
// The writer

// A value using every field, with clean texts: it reads back equal.
EventData everyField()
{
    EventData e;
    e.App.AutoSave = false;
    e.CompanionFile.ServeDir = "dir";
    e.CompanionFile.DirectorInput = std::array<DirectorInputRow, 4>{{{"a", true}, {"b", false}, {}, {"d", true}}};
    e.CompanionFile.StudentInput = std::vector<StudentInputRow>{{"1", "Shirt", true}, {"2", "Make", false}};
    e.CompanionFile.AllowEarly = true;
    e.CompanionFile.AllowLate = true;
    e.CompanionFile.EventCode = "CODE";
    e.CompanionFile.EmailAddress = "a@b";
    e.ChatsworthPort.CurrentPort = "2  (ttyUSB0)";
    e.Setup.jc = 2;
    e.Setup.page = 1;
    e.Setup.Changed = 1;
    e.Setup.AddCount = -1;
    e.Setup.Groups = {2, {}, {{{"Event Name:"}, {"Ev"}}}};
    e.Setup.Category = {9, {"JDG#", "SCR", "CATEGORY", "A", "Jgs", "D", "Reg", "Aud", "Band"}, {}};
    DataRow cat(9);
    cat[0] = {"01", "Primary"};
    cat[2] = {"Oboe", ""};
    cat[3].checked = true;
    cat[8] = {"4-9,10", ""};
    e.Setup.Category.rows = {cat};
    e.Setup.SingleCategory = {1, {}, {{{"00-Oboe"}}}};
    e.Setup.MultipleCategory = {1, {}, {}};
    e.Setup.Schedule = {3, {}, {{{"00-Oboe"}, {"1"}, {"5"}}}};
    e.Setup.CategoryScoring = {2, {}, {{{"00-Oboe"}, {"0"}}}};
    e.Setup.ScoreSets.resize(2);
    e.Setup.ScoreSets[1][5] = {"F", "Style", "7.5", "5"};
    e.Results.RelationalSort = true;
    e.Judge.PrintEach = true;
    e.Students.MyTime = true;
    e.EmailResults.ReturnAddress = "r@x";
    e.EmailResults.IncludeIDs = true;
    e.EmailResults.IncludeTimes = false;
    e.EmailResults.IncludeScores = false;
    e.EmailResults.IncludeChairs = false;
    e.EmailResults.ResultsHeading = "one\ntwo\n\nfour";
    e.EmailResults.RegHeading = "";
    e.SendMailWindow.authenticateBox = false;
    e.SendMailWindow.serverFld = "smtp";
    e.SendMailWindow.usernameFld = "me";
    e.SendMailWindow.passwordFld = "secret";
    e.RankTieBreakers.rkTies = std::array<DataCell, 4>{{{"r1", "1"}, {"r0", "0"}, {"r3", "3"}, {"r2", "2"}}};
    e.Director.DirectorList = {2, {}, {{{"Ann"}, {"Reed"}}, {{"Bo"}, {""}}}};
    e.Director.DirectorListWidths = "80,80,";
    e.Students.StudentList = {2, {}, {{{"1001", "Primary"}, {"Cy", ""}}}};
    e.Students.IDCount = 1001;
    e.Students.StudentListWidths = "40,40,";
    e.Links.Primary = DataList{2, {}, {{{"1001", "Primary"}, {"Cy", ""}}}};
    e.Links.Secondary = DataList{};
    e.Students.PrimariesShowing = true;
    e.Students.SecondariesShowing = false;
    e.Students.PrimariesCaption = "Hide Primaries";
    e.Students.SecondariesCaption = "Show Secondaries";
    e.Students.time.assign(3, std::vector<bool>(501, false));
    e.Students.time[2][7] = true;
    e.Judged.JudgedList = {3, {}, {{{"1001", "00-Oboe"}, {"80", "3"}, {"3/7/2009 9:00:00 AM", ""}}}};
    e.Results.rList = {2, {}, {{{"1-Band", ""}, {"00-Oboe", "Primary"}}}};
    return e;
}

TEST(EventDataFile, RoundTripOfEveryField)
{
    const EventData e = everyField();
    const QByteArray bytes = WriteEventData(e);
    const EventRead r = read(bytes);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.event == e);
    EXPECT_EQ(WriteEventData(r.event), bytes);
}

// What the writer mends so that its file reads back: every case writes, reads back without
// error, writes the same bytes again, and the values after the mended one stay in step.
TEST(EventDataFile, WriterWritesOnlyWhatItsReaderReadsBack)
{
    const struct {
        const char* name;
        std::function<void(EventData&)> change;
        std::function<void(const EventData&)> check;
    } cases[] = {
        {"line breaks in one-line values become blanks",
         [](EventData& e) {
             e.CompanionFile.EventCode = "A\r\nB\nC\rD";
             e.Setup.Groups.rows[0][1].text = "Spring\nHonors";
             e.Students.StudentList.rows[0][0].tag = "Pri\nmary";
             e.Setup.Category.headings[2] = "CATE\rGORY";
         },
         [](const EventData& e) {
             EXPECT_EQ(e.CompanionFile.EventCode, QString("A B C D"));
             EXPECT_EQ(cellText(e.Setup.Groups, 0, 1), "Spring Honors");
             EXPECT_EQ(cellTag(e.Students.StudentList, 0, 0), "Pri mary");
             EXPECT_EQ(e.Setup.Category.headings[2], "CATE GORY");
             EXPECT_EQ(e.CompanionFile.EmailAddress, QString("a@b"));
         }},
        {"headings keep their lines through \"~\"",
         [](EventData& e) {
             e.EmailResults.ResultsHeading = "a\r\nb\rc\nd";
             e.EmailResults.RegHeading = "x~y";
         },
         [](const EventData& e) {
             EXPECT_EQ(e.EmailResults.ResultsHeading, QString("a\nb\nc\nd"));
             EXPECT_EQ(e.EmailResults.RegHeading, QString("x\ny"));
             EXPECT_EQ(e.SendMailWindow.authenticateBox, false);
         }},
        {"the student field count is the rows written",
         [](EventData& e) { e.CompanionFile.StudentInput->push_back({"3", "Extra", true}); },
         [](const EventData& e) {
             ASSERT_EQ(e.CompanionFile.StudentInput->size(), 3u);
             EXPECT_EQ(e.CompanionFile.StudentInput->at(2).label, "Extra");
         }},
        {"a value without score sets writes one, and the shown set within the count",
         [](EventData& e) {
             e.Setup.ScoreSets.clear();
             e.Setup.page = 5;
         },
         [](const EventData& e) {
             EXPECT_EQ(e.Setup.ScoreSets.size(), 1u);
             EXPECT_EQ(e.Setup.page, 0);
         }},
        {"the slot table has a row per judge room and a missing entry is free",
         [](EventData& e) {
             e.Setup.jc = 4;
             e.Students.time.resize(1);
             e.Students.time[0][500] = true;
         },
         [](const EventData& e) {
             ASSERT_EQ(e.Students.time.size(), 5u);
             EXPECT_TRUE(e.Students.time[0][500]);
             EXPECT_FALSE(e.Students.time[4][7]);
             EXPECT_EQ(cellText(e.Judged.JudgedList, 0, 0), "1001");
         }},
        {"rows of unequal length are written to the widest",
         [](EventData& e) {
             e.Director.DirectorList.columns = 1;
             e.Director.DirectorList.rows[1].push_back({"Extra"});
             e.Director.DirectorList.rows[1].push_back({"Wider"});
         },
         [](const EventData& e) {
             EXPECT_EQ(e.Director.DirectorList.columns, 4);
             EXPECT_EQ(cellText(e.Director.DirectorList, 1, 3), "Wider");
             EXPECT_EQ(cellText(e.Director.DirectorList, 0, 3), "");
         }},
        {"an empty roster with link rows keeps the links and what follows them",
         [](EventData& e) { e.Students.StudentList.rows.clear(); },
         [](const EventData& e) {
             EXPECT_TRUE(e.Students.StudentList.rows.empty());
             EXPECT_EQ(e.Students.StudentList.columns, 2);
             ASSERT_TRUE(e.Links.Primary.has_value());
             EXPECT_EQ(cellText(*e.Links.Primary, 0, 1), "Cy");
             EXPECT_EQ(e.Students.SecondariesShowing, false);
             EXPECT_EQ(e.Students.SecondariesCaption, QString("Show Secondaries"));
             EXPECT_EQ(e.Students.IDCount, 1001);
             EXPECT_TRUE(e.Students.time[2][7]);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventData e = everyField();
        c.change(e);
        const QByteArray bytes = WriteEventData(e);
        const EventRead r = read(bytes);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        c.check(r.event);
        EXPECT_EQ(WriteEventData(r.event), bytes);
    }
}

TEST(EventDataFile, EmptyListsAreWrittenAsTheirMarkers)
{
    EventData e = everyField();
    e.Director.DirectorList.rows.clear();
    e.Students.StudentList.rows.clear();
    e.Links.Primary->rows.clear();
    e.Judged.JudgedList.rows.clear();
    e.Results.rList.rows.clear();
    const QList<QByteArray> lines = linesOf(WriteEventData(e));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QList<QByteArray>{"DirectoryMissing", "StudentsMissing", "JudgedMissing", "ResultsMissing"}));

    // Students but no directors, no judged cards, but results.
    e = everyField();
    e.Director.DirectorList.rows.clear();
    e.Judged.JudgedList.rows.clear();
    const EventRead r = read(WriteEventData(e));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.event.Students.StudentList.rows.size(), 1u);
    EXPECT_EQ(cellText(r.event.Results.rList, 0, 1), "00-Oboe");
    EXPECT_TRUE(r.resultsStored);
}

// A new event, as a value with nothing set, is the file a new window's values make.
TEST(EventDataFile, UnsetSettingsAreWrittenAsANewWindowHoldsThem)
{
    const QList<QByteArray> lines = linesOf(WriteEventData(EventData{}));
    ASSERT_GT(lines.size(), 60);
    EXPECT_EQ(lines[5], "True");  // automatic backup on
    EXPECT_EQ(lines.mid(7, 8), (QList<QByteArray>{"", "False", "", "False", "", "False", "", "False"}));
    EXPECT_EQ(lines[15], "0");      // no student fields
    EXPECT_EQ(lines[20], "None");   // the port
    EXPECT_EQ(lines[21], "1");      // one score set
    EXPECT_EQ(lines.mid(30, 4), (QList<QByteArray>{"False", "True", "True", "True"}));  // the Include boxes
    const EventRead r = read(joinLines(lines));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.event.EmailResults.IncludeTimes, true);
    EXPECT_EQ(r.event.SendMailWindow.authenticateBox, true);
    EXPECT_EQ(r.event.Setup.ScoreSets.size(), 1u);
}

// ---------------------------------------------------------------------------
// Booleans and the category table's check-box columns

TEST(EventDataFile, BooleansThatAreNeitherLeaveTheirControl)
{
    const QByteArray file = fixture("v6_2_full.tvd");
    // Line 6 is the automatic backup.
    const struct {
        int line;
        const char* text;
        std::optional<bool> expected;
    } cases[] = {{6, "TRUE", true}, {6, "false", false}, {6, "yes", std::nullopt},
                 {6, "", std::nullopt}, {6, " True", std::nullopt}};
    for (const auto& c : cases) {
        const EventRead r = read(withLine(file, c.line, c.text));
        ASSERT_TRUE(r.ok()) << c.text;
        EXPECT_EQ(r.event.App.AutoSave, c.expected) << c.text;
        EXPECT_EQ(r.event.Results.RelationalSort, true) << c.text;  // still in step
    }
    // In the category table "true"/"false" in any case set the box of columns 3 and 5 only.
    const int activeOfRow0 = 73, jgsOfRow0 = 75;  // value lines of cells (0, 3) and (0, 4)
    EventRead r = read(withLine(withLine(file, activeOfRow0, "maybe"), jgsOfRow0, "true"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(cellText(r.event.Setup.Category, 0, 3), "maybe");
    EXPECT_FALSE(r.event.Setup.Category.rows[0][3].checked);
    EXPECT_EQ(cellText(r.event.Setup.Category, 0, 4), "true");
    r = read(withLine(file, activeOfRow0, "FALSE"));
    EXPECT_FALSE(r.event.Setup.Category.rows[0][3].checked);
}

TEST(EventDataFile, CategoryReferencesForOlderSchedules)
{
    DataList categories;
    auto row = [](const char* name) {
        DataRow r(8);
        r[2].text = QString::fromLatin1(name);
        return r;
    };
    categories.rows = {row("Piccolo"), row("Clarinet"), row("Bassoon"), row("Flute")};
    for (int k = 4; k < 12; ++k)
        categories.rows.push_back(row(""));
    categories.rows.push_back(row("Oboe"));
    categories.rows.push_back(row("Flute"));
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Flute,Oboe,Tuba", "03-Flute,12-Oboe,Tuba"}, {"flute", "03-Flute"},
        {"03-Flute,Oboe", "03-Flute,Oboe"},           {"Alto-Sax,Flute", "Alto-Sax,Flute"},
        {"Flute, Oboe", "03-Flute, Oboe"},            {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ckCategory(QString::fromLatin1(c.in), categories), QString::fromLatin1(c.out)) << c.in;
}

// ---------------------------------------------------------------------------
// Damaged files

TEST(EventDataFile, DamagedCountsAndMarkersRefuseTheFile)
{
    const QByteArray file = fixture("v6_2_full.tvd");
    // Lines of the fixture: 16 the student field count, 28 the score-set count, 29 the judge
    // rooms, 47 the groups' row count, 55 the category table's row count, 56 its column count,
    // 241 the director row count, 259 the roster row count, 1383 the judged row count.
    const struct {
        int line;
        const char* text;
        const char* says;
    } cases[] = {
        {16, "two", "not a count"},
        {16, "-1", "not a count"},
        {16, "9999", "more lines than the file holds"},
        {28, "0", "below 1"},
        {28, "abc", "not a count"},
        {28, "100000", "more lines than the file holds"},
        {29, "-1", "not a count"},
        {29, "20000", "far more"},
        {29, "500", "more lines than the file holds"},
        {47, "3x", "not a count"},
        {47, "", "not a count"},
        {47, "2147483648", "more lines than the file holds"},
        {47, "99999999999999999999", "more lines than the file holds"},
        {55, "1000000", "more lines than the file holds"},
        {56, "0", "rows but no columns"},
        {56, "2000000000", "far more"},
        {241, "1 row", "not a count"},
        {259, "400", "more lines than the file holds"},
        {1383, "30", "more lines than the file holds"},
        {1385, "~!@BeginJudged", "marker"},
        {1410, "1-Honor Band", "marker"},
    };
    for (const auto& c : cases) {
        const EventRead r = read(withLine(file, c.line, c.text));
        EXPECT_EQ(r.status, EventRead::Status::Damaged) << c.line << " " << c.text;
        EXPECT_TRUE(r.error.contains("Spring.tvd")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(c.says))) << c.line << ": " << r.error.toStdString();
        EXPECT_TRUE(r.event == EventData{});
    }
}

// A count changed by damage is read as it stands: the reading goes out of step and fails only
// further on, where a line cannot be what the changed count led to. The message names that line,
// says that the file does not read as an event file from there on, and that the fault may lie in
// a count on it or before it; the merge says the same of the other computer's file. A file that
// merely ends early has no such line.
TEST(EventDataFile, ADamagedCountIsSoughtAtOrBeforeTheLineWhereReadingWentOutOfStep)
{
    const QByteArray file = fixture("v6_2_full.tvd");
    const auto outOfStep = [](qsizetype line, bool beyondTheEnd = false) {
        return QStringLiteral("The file does not read as an event file from line %1 on; the fault may lie in a "
                              "count on that line or on any line before it%2.")
            .arg(line)
            .arg(beyondTheEnd ? QStringLiteral(", or the file may have been cut short") : QString());
    };
    // Line 259 the roster's row count (3), line 55 the category table's.
    const struct {
        int line;
        const char* text;
    } changed[] = {{259, "2"}, {259, "4"}, {55, "3"}};
    for (const auto& c : changed) {
        SCOPED_TRACE(c.line);
        const QByteArray damaged = withLine(file, c.line, c.text);
        const EventRead r = read(damaged);
        ASSERT_EQ(r.status, EventRead::Status::Damaged);
        EXPECT_GE(r.damageLine, c.line);
        EXPECT_TRUE(r.error.endsWith(QStringLiteral(". ") + outOfStep(r.damageLine, r.damageBeyondTheEnd)))
            << r.error.toStdString();
        const JudgedCards cards = ReadJudgedCards(damaged, 6, "Other.tvd", QStringLiteral("Spring Honors"));
        EXPECT_TRUE(cards.error.startsWith("The file \"Other.tvd\" cannot be merged: ")) << cards.error.toStdString();
        EXPECT_TRUE(cards.error.endsWith(QStringLiteral(". ") + outOfStep(r.damageLine, r.damageBeyondTheEnd)))
            << cards.error.toStdString();
    }
    // A file cut short inside a list names the list's count, which may be the fault as well.
    const EventRead cut = read(joinLines(linesOf(file).mid(0, 100)));
    ASSERT_EQ(cut.status, EventRead::Status::Damaged);
    EXPECT_TRUE(cut.error.endsWith(QStringLiteral(". ") + outOfStep(55, true))) << cut.error.toStdString();
    // One cut where no count leads past its end has no line to name.
    const EventRead ended = read(joinLines(linesOf(file).mid(0, 10)));
    ASSERT_EQ(ended.status, EventRead::Status::Damaged);
    EXPECT_EQ(ended.damageLine, 0);
    EXPECT_FALSE(ended.error.contains(QStringLiteral("does not read as an event file from line")))
        << ended.error.toStdString();
}

// Cut after every line: only the four places between the last sections end cleanly.
TEST(EventDataFile, FilesCutAnywhereElseAreDamaged)
{
    const QList<QByteArray> lines = linesOf(fixture("v6_2_full.tvd"));
    const qsizetype directors = 240, roster = 258, judged = 1382, results = 1410;  // lines before each
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const EventRead r = read(joinLines(lines.mid(0, n)));
        const bool clean = n == directors || n == roster || n == judged || n == results;
        ASSERT_EQ(r.ok(), clean) << "cut after line " << n << ": " << r.error.toStdString();
        if (!clean)
            ASSERT_TRUE(r.error.contains("damaged")) << r.error.toStdString();
    }
    EXPECT_EQ(read(joinLines(lines.mid(0, directors))).through, EventSection::TieBreakers);
    EXPECT_EQ(read(joinLines(lines.mid(0, roster))).through, EventSection::Directors);
    EXPECT_EQ(read(joinLines(lines.mid(0, judged))).through, EventSection::Roster);
    const EventRead beforeResults = read(joinLines(lines.mid(0, results)));
    EXPECT_EQ(beforeResults.through, EventSection::Judged);
    EXPECT_FALSE(beforeResults.resultsStored);
    EXPECT_EQ(beforeResults.event.Judged.JudgedList.rows.size(), 2u);
}

// Nothing follows the results. A count one too small (the results' 2 made 1) leaves the last row
// after them: the file is damaged, and is not read as whole without that row, nor merged from.
// The first line left over is named. The imports read only the first part of a file and are not
// concerned; empty lines at the very end hold nothing and are no damage.
TEST(EventDataFile, LinesAfterTheResultsRefuseTheFile)
{
    const QByteArray file = fixture("v6_2_full.tvd");
    ASSERT_EQ(linesOf(file).size(), 1444);
    // Line 1411 the results' row count; each row is 8 cells with their tags.
    const struct {
        const char* what;
        QByteArray bytes;
        qsizetype line;
        const char* says;
    } cases[] = {
        {"a results count one too small", withLine(file, 1411, "1"),
         1429, "16 lines follow the results, where the file should end (from line 1429 on)"},
        {"one line more", file + "1003\n", 1445, "a line follows the results, where the file should end (line 1445)"},
        {"a line after empty ones", file + "\n\nx\n\n", 1445,
         "4 lines follow the results, where the file should end (from line 1445 on)"},
        {"a line after \"ResultsMissing\"", joinLines(linesOf(file).mid(0, 1410)) + "ResultsMissing\nx\n", 1412,
         "a line follows the results"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EventRead r = read(c.bytes);
        ASSERT_EQ(r.status, EventRead::Status::Damaged);
        EXPECT_EQ(r.damageLine, c.line);
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(c.says))) << r.error.toStdString();
        EXPECT_TRUE(r.event == EventData{});
        const JudgedCards cards = ReadJudgedCards(c.bytes, 6, "Other.tvd", QStringLiteral("Spring Honors"));
        EXPECT_TRUE(cards.error.startsWith("The file \"Other.tvd\" cannot be merged: ")) << cards.error.toStdString();
        EXPECT_TRUE(cards.rows.empty());
        for (const EventReadMode mode :
             {EventReadMode::SetUp, EventReadMode::SetUpAndDirectors, EventReadMode::AllExceptScores})
            EXPECT_TRUE(read(c.bytes, mode).ok()) << int(mode);
    }
    const EventRead padded = read(file + "\n\n");
    ASSERT_TRUE(padded.ok()) << padded.error.toStdString();
    EXPECT_EQ(padded.event.Results.rList.rows.size(), 2u);
}

// Garbage and mangled copies never crash the reader and end either read or refused.
TEST(EventDataFile, GarbageNeverCrashesTheReader)
{
    QRandomGenerator random(20090307);
    const QByteArray file = fixture("v6_2_full.tvd");
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        if (round % 3 == 0) {
            bytes.resize(random.bounded(4000));
            for (char& b : bytes)
                b = char(random.bounded(256));
        } else {
            bytes = file;
            for (int k = 0; k < 1 + round % 7; ++k) {
                const int at = random.bounded(int(bytes.size()));
                if (round % 3 == 1)
                    bytes[at] = char(random.bounded(256));
                else
                    bytes.insert(at, QByteArray::number(random.bounded(1, 2000000000)));
            }
        }
        const EventRead r = read(bytes);
        EXPECT_TRUE(r.ok() || r.status == EventRead::Status::Damaged || r.status == EventRead::Status::Newer);
        if (r.status == EventRead::Status::Damaged) {
            EXPECT_FALSE(r.error.isEmpty());
            EXPECT_TRUE(printable(r.error)) << r.error.toStdString();
        }
    }
    EXPECT_EQ(read(QByteArray()).status, EventRead::Status::Damaged);
    EXPECT_EQ(read("\xEF\xBB\xBF").status, EventRead::Status::Damaged);
}

// A file that is no event file at all (a picture given the event file's extension) is refused
// with a message the organiser can read: the file's name first, that it is not an event file
// or is damaged, then what the reader found, every character of it one that can be shown.
TEST(EventDataFile, AFileThatIsNoEventFileSaysSoInPrintableText)
{
    const QByteArray png("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x01\x00", 20);
    const struct {
        const char* what;
        QByteArray bytes;
        QString name;
        const char* says;
    } cases[] = {
        {"a picture", png, QStringLiteral("Picture.TVd"), "on line 2"},
        {"binary bytes", QByteArray("\x00\x01\x02garbage\xff\xfe", 12), QStringLiteral("Picture.TVd"),
         "is not a version line such as"},
        // A file of a line or two that only bears the extension: the line is what is wrong, not
        // the item the reader had got to when the file ended.
        {"one line of text", QByteArray("hello\n"), QStringLiteral(".TVd"),
         "its first line (\"hello\") is not a version line such as \"7.1 Version\", with which an event file begins, "
         "and the file ends after 1 line."},
        {"two lines", QByteArray("hello\r\n3\r\n"), QStringLiteral("notes.TVd"), "and the file ends after 2 lines."},
        // A spreadsheet's tab-delimited export chosen in its place: the missing version line is
        // what is wrong, named first, not the count the reader took line 2 for.
        {"a tab-delimited export", QByteArray("School\tFirst Name\tLast Name\r\nLincoln High\tAnna\tBell\r\n"),
         QStringLiteral("students.txt"),
         "cannot be opened: its first line (\"School\\tFirst Name\\tLast Name\") is not a version line such as "
         "\"7.1 Version\", with which an event file begins, and the count of the score sets on line 2 "
         "(\"Lincoln High\\tAnna\\tBell\") is not a count."},
        // A versioned file cut before its set-up is still told where it ends.
        {"a version line alone", QByteArray("7.1 Version\n"), QStringLiteral("Cut.TVd"), "the file ends inside"},
        {"control characters in a count", withLine(fixture("v6_2_full.tvd"), 47, "\x07\x1b[2J\t3"),
         QStringLiteral("Picture.TVd"), "is not a count"},
        // The quoted line is cut at 40 characters, here inside a pair of UTF-16 halves.
        {"a count cut inside a character pair",
         withLine(fixture("v6_2_full.tvd"), 47, QString(39, u'x').append(QStringView(u"\U0001D11E")).toUtf8()),
         QStringLiteral("Picture.TVd"), "is not a count"},
        {"an empty file", QByteArray(), QStringLiteral("Picture.TVd"), "it is empty"},
        {"a name with a tab", png, QStringLiteral("Pic\tture.TVd"), "on line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventReadOptions options;
        options.fileName = c.name;
        const EventRead r = ReadEventData(c.bytes, options);
        ASSERT_EQ(r.status, EventRead::Status::Damaged);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("The file \"") +
                                       (c.name.contains(u'\t') ? QStringLiteral("Pic\\tture.TVd") : c.name) +
                                       QStringLiteral("\" is not a Tessivar event file (or is damaged) and cannot be "
                                                      "opened: ")))
            << r.error.toStdString();
        // A text that ends with a full stop is the end of the message: nothing follows it.
        const QString says = QString::fromLatin1(c.says);
        if (says.endsWith(u'.'))
            EXPECT_TRUE(r.error.endsWith(says)) << r.error.toStdString();
        else
            EXPECT_TRUE(r.error.contains(says)) << r.error.toStdString();
        EXPECT_TRUE(r.error.endsWith(u'.')) << r.error.toStdString();
        EXPECT_TRUE(printable(r.error)) << r.error.toStdString();
    }
}

// ---------------------------------------------------------------------------
// The merge's reading of another file's judged cards

TEST(EventDataFile, JudgedCardsForAMerge)
{
    const QByteArray file = fixture("v6_2_full.tvd");
    const QString event = QStringLiteral("Spring Honors");
    // The event's name as another organiser typed it: letter case and outer spaces aside.
    for (const QString& name : {event, QStringLiteral("  spring HONORS ")}) {
        const JudgedCards cards = ReadJudgedCards(file, 6, "Other.tvd", name);
        ASSERT_TRUE(cards.ok()) << cards.error.toStdString();
        ASSERT_EQ(cards.rows.size(), 2u);
        EXPECT_EQ(cards.rows[1][0], (DataCell{"1002", "00-Flute"}));
        EXPECT_EQ(cards.rows[1][5], (DataCell{"9", ""}));
    }
    const QList<QByteArray> lines = linesOf(file);
    // Line 1383 the judged section's row count, then its column count and the begin marker.
    ASSERT_EQ(lines[1384], QByteArray(kBeginJudged));
    const struct {
        const char* name;
        QByteArray bytes;
        int columns;
        const char* says;
    } refused[] = {
        {"another column count", file, 63, "6 columns where this event's have 63"},
        // The count that the file is too short for is named on its own line.
        {"cut inside a card", joinLines(lines.mid(0, 1400)), 6,
         "the row count of the judged cards on line 1383 asks for more lines than the file holds"},
        // Cut inside the roster's table of taken times: said as a file that ends early, not as a
        // count read long before.
        {"cut inside the taken times", joinLines(lines.mid(0, 1300)), 6,
         "the file ends early, inside the judge rooms' taken times"},
        {"cut before the end marker", joinLines(lines.mid(0, 1409)), 6, "more lines than the file holds"},
        {"no end marker", withLine(file, 1410, "1-Honor Band"), 6, "marker"},
        {"a row count that is no number", withLine(file, 1383, "two"), 6, "not a count"},
        // Cut short before the judged section: neither its begin marker nor "JudgedMissing".
        {"cut before the judged cards", joinLines(lines.mid(0, 1382)), 6, "ends before its judged cards"},
        {"damaged before the judged cards", withLine(file, 47, "many"), 6, "not a count"},
    };
    for (const auto& c : refused) {
        const JudgedCards cards = ReadJudgedCards(c.bytes, c.columns, "Other.tvd", event);
        EXPECT_FALSE(cards.ok()) << c.name;
        EXPECT_TRUE(cards.rows.empty()) << c.name;
        EXPECT_TRUE(cards.error.startsWith("The file \"Other.tvd\" cannot be merged: ")) << cards.error.toStdString();
        EXPECT_TRUE(cards.error.contains(QString::fromLatin1(c.says))) << c.name << ": " << cards.error.toStdString();
    }
    // A file of another event, whole as it is.
    {
        const JudgedCards cards = ReadJudgedCards(file, 6, "Other.tvd", QStringLiteral("Spring Honors 2027"));
        EXPECT_TRUE(cards.rows.empty());
        EXPECT_EQ(cards.error, QStringLiteral("The file \"Other.tvd\" is a file of the event \"Spring Honors\", not of "
                                              "\"Spring Honors 2027\": it cannot be merged. Nothing was added."));
    }
    // Whole files without judged cards add nothing and are no error: "JudgedMissing", and a
    // file older than the judged markers.
    const QByteArray noCards = joinLines(lines.mid(0, 1382) + QList<QByteArray>{"JudgedMissing", "ResultsMissing"});
    EXPECT_TRUE(ReadEventData(noCards).ok());
    for (const auto& [what, bytes, name] :
         {std::tuple{"JudgedMissing", noCards, "Spring Honors"}, std::tuple{"v5_0.tvd", fixture("v5_0.tvd"), "Old Event"},
          std::tuple{"v4_0.tvd", fixture("v4_0.tvd"), "Old Event"}}) {
        const JudgedCards cards = ReadJudgedCards(bytes, 3, "Other.tvd", QString::fromLatin1(name));
        EXPECT_TRUE(cards.ok()) << what << ": " << cards.error.toStdString();
        EXPECT_TRUE(cards.rows.empty()) << what;
    }
}
