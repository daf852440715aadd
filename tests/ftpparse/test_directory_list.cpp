// A tree walk's listing into the walk's nodes.

#include "ftp/FTPListing.h"
#include "support/headless/QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// A walk's list with its root node, as a tree walk starts it.
struct Walk
{
    explicit Walk(const QString& root = QStringLiteral("/pub"))
    {
        nodes.Append(FTPDirectoryClass(root, QString()));
    }

    DirectoryListResult parse(const QString& listing, bool nt = false,
                              const QString& cwd = QStringLiteral("/pub"))
    {
        return ParseDirectoryList(listing, nt, cwd, nodes, 0);
    }

    // The root's files in the order a walk takes them (last first), restored.
    QStringList files()
    {
        QStringList out;
        FTPDirectoryClass copy = *nodes.At(0);
        while (copy.GetFileCount() >= 0)
            out.prepend(copy.TakeNextFileName());
        return out;
    }

    QStringList subDirectories()
    {
        QStringList out;
        FTPDirectoryClass copy = *nodes.At(0);
        for (QString s = copy.GetNextSubDirectoryName(); !s.isEmpty();
             s = copy.GetNextSubDirectoryName())
            out.prepend(s);
        return out;
    }

    FTPDirectoryList nodes;
};

struct ListingCase
{
    const char* line;
    bool nt;
    const char* file;      // the file name added, or nullptr
    const char* directory; // the node path added, or nullptr
};

void PrintTo(const ListingCase& c, std::ostream* os)
{
    *os << '"' << c.line << '"' << (c.nt ? " (NT)" : "");
}

class TreeListingLine : public ::testing::TestWithParam<ListingCase>
{
};

TEST_P(TreeListingLine, AddsTheRightEntry)
{
    const ListingCase& c = GetParam();
    Walk walk;
    const DirectoryListResult r = walk.parse(QString::fromUtf8(c.line), c.nt);
    EXPECT_EQ(walk.files(), c.file ? QStringList{QString::fromUtf8(c.file)} : QStringList());
    EXPECT_EQ(walk.subDirectories(),
              c.directory ? QStringList{QString::fromUtf8(c.directory)} : QStringList());
    EXPECT_EQ(walk.nodes.Count(), c.directory ? 2 : 1);
    EXPECT_TRUE(r.RefusedNames.isEmpty());
}

const ListingCase kTreeLines[] = {
    // Usual Unix lines: time and year columns, names with blanks.
    {"drwxr-xr-x   2 user group     4096 Jan 15 10:30 old logs", false, nullptr, "/pub/old logs"},
    {"-rw-r--r--   1 user group      120 Mar  5  2019 a.txt", false, "a.txt", nullptr},
    {"drwxr-xr-x   3 user group     4096 Dec  1 09:00 ..", false, nullptr, nullptr},
    {"drwxr-xr-x   3 user group     4096 Dec  1 09:00 .", false, nullptr, nullptr},
    {"lrwxrwxrwx   1 user group        9 Feb  2 11:11 cur -> a.txt", false, nullptr, nullptr},
    {"total 24", false, nullptr, nullptr},
    {"crw-rw-rw-   1 root root    1,   3 Feb  2 11:11 null", false, nullptr, nullptr},
    {"Drwxr-xr-x   2 user group     4096 Jan 15 10:30 Upper", false, nullptr, "/pub/Upper"},
    // Names holding what the columns look like: colons, month words, spacing.
    {"-rw-r--r--   1 user group      120 Mar  5  2019 a:b.txt", false, "a:b.txt", nullptr},
    {"-rw-r--r--   1 user group      120 Mar  5 10:30 12:00 meeting", false, "12:00 meeting",
     nullptr},
    {"-rw-r--r--   1 user group      120 Dec  5  2019 x Jan y", false, "x Jan y", nullptr},
    {"-rw-r--r--   1 user group      120 Dec  5  2019 Jan 1 2020", false, "Jan 1 2020", nullptr},
    {"-rw-r--r--   1 user group      120 Mar  5 10:30 two  blanks ", false, "two  blanks ",
     nullptr},
    {"-rw-r--r--   1 user group      120 Mar  5 10:30  leading blank", false, " leading blank",
     nullptr},
    // Owners and groups named like months.
    {"-rw-r--r--   1 Jan      Feb          120 Mar  5 10:30 notes.txt", false, "notes.txt",
     nullptr},
    {"-rw-r--r--   1 may      12          120 Mar  5 10:30 notes.txt", false, "notes.txt",
     nullptr},
    {"-rw-r--r--   1 May      12         2048 Mar  5 10:30 notes.txt", false, "notes.txt",
     nullptr},
    {"-rw-r--r-- May 12 2048 Mar  5 10:30 no links", false, "no links", nullptr},
    // Windows lines, with and without the server having said it runs Windows.
    {"07-22-09  02:15PM       <DIR>          Spring Entries", true, nullptr, "/pub/Spring Entries"},
    {"07-22-09  02:15PM       <DIR>          Spring Entries", false, nullptr,
     "/pub/Spring Entries"},
    {"07-22-09  02:15PM                 8704 entries.txt", false, "entries.txt", nullptr},
    {"07-22-09  02:15PM                 8704 readdir.c", true, "readdir.c", nullptr},
    {"07-22-09  02:15PM                 8704 two  blanks.txt", true, "two  blanks.txt", nullptr},
    {"2009-07-22  14:15       <dir>          lower", false, nullptr, "/pub/lower"},
    {"07-22-09  02:15PM       <DIR>          ..", true, nullptr, nullptr},
    {"07-22-09  02:15PM       <DIR>          ", true, nullptr, nullptr},
    // A Unix listing from a server that said it runs Windows.
    {"-rw-r--r--   1 1000     1000         120 Mar  5 10:30 a.txt", true, "a.txt", nullptr},
    // Columns in no known layout: Windows columns when the server runs Windows,
    // the Unix positions otherwise.
    {"Jul-22-09  02:15PM  <DIR>  misc", true, nullptr, "/pub/misc"},
    {"Jul-22-09  02:15PM  <DIR>  misc", false, nullptr, nullptr},
    {"-rw-r--r--   1 user group      120 2019-03-05 10:30 iso.txt", false, "iso.txt", nullptr},
    // Entries with no name.
    {"-rw-r--r--   1 user group      120 Mar  5 10:30", false, nullptr, nullptr},
    {"-rw-r--r--   1 user group      120 Mar  5 10:30 ", false, nullptr, nullptr},
    {"", false, nullptr, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Lines, TreeListingLine, ::testing::ValuesIn(kTreeLines));

TEST(TreeListing, WorkedListingFillsTheNodes)
{
    Walk walk;
    const DirectoryListResult r = walk.parse(QStringLiteral(
        "total 24\r\n"
        "drwxr-xr-x   2 user group     4096 Jan 15 10:30 old logs\r\n"
        "-rw-r--r--   1 user group      120 Mar  5  2019 a.txt\r\n"
        "drwxr-xr-x   3 user group     4096 Dec  1 09:00 ..\r\n"
        "drwxr-xr-x   2 user group     4096 Jan 15 10:30 Spring\r\n"
        "lrwxrwxrwx   1 user group        9 Feb  2 11:11 cur -> a.txt\r\n"
        "-rw-r--r--   1 user group      120 Mar  5  2019 b.txt\r\n"));
    EXPECT_TRUE(r.HasCurrentNode);
    EXPECT_EQ(r.FilesAdded, 2);
    EXPECT_EQ(r.SubDirectoriesAdded, 2);
    EXPECT_EQ(walk.files(), QStringList({"a.txt", "b.txt"}));
    EXPECT_EQ(walk.subDirectories(), QStringList({"/pub/old logs", "/pub/Spring"}));
    EXPECT_EQ(walk.nodes.At(0)->GetCurrentSubDirectoryName(), QStringLiteral("/pub/Spring"));

    // New nodes in listing order, each knowing its parent and its depth.
    ASSERT_EQ(walk.nodes.Count(), 3);
    const FTPDirectoryClass* logs = walk.nodes.At(1);
    EXPECT_EQ(logs->GetName(), QStringLiteral("/pub/old logs"));
    EXPECT_EQ(logs->GetParentDirectoryName(), QStringLiteral("/pub"));
    EXPECT_EQ(logs->GetDepth(), 1);
    EXPECT_EQ(walk.nodes.GetCurrentDirectoryIndex(QStringLiteral("/pub/spring")), 2);

    // The child's own listing lands in the child's node, one level deeper.
    ParseDirectoryList(
        QStringLiteral("drwxr-xr-x 2 u g 4096 Jan 15 10:30 2009\r\n-rw-r--r-- 1 u g 5 Jan 15 10:30 x\r\n"),
        false, QStringLiteral("/pub/Spring"), walk.nodes, 2);
    EXPECT_EQ(walk.nodes.At(2)->GetNextFileName(), QStringLiteral("x"));
    EXPECT_EQ(walk.nodes.At(3)->GetName(), QStringLiteral("/pub/Spring/2009"));
    EXPECT_EQ(walk.nodes.At(3)->GetParentDirectoryName(), QStringLiteral("/pub/Spring"));
    EXPECT_EQ(walk.nodes.At(3)->GetDepth(), 2);
}

TEST(TreeListing, EveryLineEndGivesTheSameEntries)
{
    const QStringList lines = {
        "drwxr-xr-x   2 user group     4096 Jan 15 10:30 old logs",
        "07-22-09  02:15PM                 8704 entries.txt",
        "-rw-r--r--   1 user group      120 Mar  5  2019 a.txt",
        "d [RWCEAFMS] owner                512 Feb 16 18:53    scores",
        "-rw-r--r--   1 user group      120 Mar  5  2019 last.txt",
    };
    Walk expected;
    expected.parse(lines.join(u'\n') + u'\n');
    ASSERT_EQ(expected.files(), QStringList({"entries.txt", "a.txt", "last.txt"}));
    ASSERT_EQ(expected.subDirectories(), QStringList({"/pub/old logs", "/pub/scores"}));

    // Every line end ends a line, in whatever mixture a server writes them: CR CR LF (a few
    // servers), LF and CR LF by turns, CR and LF.
    const std::vector<std::vector<const char*>> mixtures = {
        {"\n"}, {"\r\n"}, {"\r"}, {"\r\r\n"}, {"\n", "\r\n"}, {"\r\n", "\n"}, {"\r\r\n", "\r\n"},
        {"\r", "\n", "\r\n"},
    };
    for (const auto& ends : mixtures) {
        for (const bool finalEnd : {true, false}) {
            QString listing;
            QByteArray shown;
            for (qsizetype k = 0; k < lines.size(); ++k) {
                const char* end = ends[size_t(k) % ends.size()];
                listing += lines[k];
                if (k + 1 < lines.size() || finalEnd) listing += QLatin1String(end);
                shown += QByteArray(end).toPercentEncoding() + ' ';
            }
            SCOPED_TRACE(shown.toStdString() + (finalEnd ? " with" : " without") + " a final line end");
            Walk walk;
            walk.parse(listing);
            EXPECT_EQ(walk.files(), expected.files());
            EXPECT_EQ(walk.subDirectories(), expected.subDirectories());
        }
    }

    // Blank lines between entries, and a listing of blank lines only, add nothing.
    Walk blanks;
    blanks.parse(QStringLiteral("\r\n\r\n\n\r"));
    EXPECT_EQ(blanks.nodes.Count(), 1);
    EXPECT_EQ(blanks.files(), QStringList());
    Walk gaps;
    gaps.parse(QStringLiteral("\r\n\n") + lines.join(QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(gaps.files(), expected.files());

    // A CR before only some CR LFs ends its line too: no name keeps it.
    Walk someCr;
    const DirectoryListResult r = someCr.parse(QStringLiteral("-rw-r--r-- 1 u g 1 Mar  5 10:30 a.txt\r\r\n"
                                                              "-rw-r--r-- 1 u g 1 Mar  5 10:30 b.txt\r\n"));
    EXPECT_TRUE(r.RefusedNames.isEmpty());
    EXPECT_EQ(someCr.files(), QStringList({"a.txt", "b.txt"}));
}

// The one line splitter of the server file list and the tree walks: every line end ends a
// line, except a line break that only cuts a name, which stays in it.
TEST(ListingLines, EveryLineEndEndsALineButOneInsideAName)
{
    const QString a = QStringLiteral("-rw-r--r-- 1 u g 1 Mar  5 10:30 a.txt");
    const QString b = QStringLiteral("-rw-r--r-- 1 u g 1 Mar  5 10:30 b.txt");
    const QString win = QStringLiteral("07-22-09  02:15PM       <DIR>          Spring Entries");
    const struct {
        QString listing;
        QStringList lines;
    } cases[] = {
        {a + "\n" + b + "\r\n" + win + "\n", {a, b, win}},
        {"total 2\n" + a + "\r\n" + b, {"total 2", a, b}},
        {a + "\r" + b + "\n\n" + win + "\r\r\n", {a, b, win}},
        {"\r\n\n" + a + "\r\n\r\n", {a}},
        // A break inside a name: the rest of the name opens no line.
        {a + "\nname\r\n" + b + "\r\n", {a + "\nname", b}},
        {a + "\r\r" + "data.txt\n" + b + "\n", {a + "\r\rdata.txt", b}},
        {a + "\r\r\n" + b + "\r\n", {a, b}},
        {QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listing.toUtf8().toPercentEncoding(" -:.<>").toStdString());
        EXPECT_EQ(ListingLines(c.listing), c.lines);
    }

    // In a tree walk such a name is refused whole; the other files are taken.
    Walk cut;
    const DirectoryListResult r = cut.parse(a + "\n" + "-rw-r--r-- 1 u g 1 Mar  5 10:30 evil\nname\r\n" + b + "\n");
    ASSERT_EQ(r.RefusedNames.size(), 1);
    EXPECT_EQ(r.RefusedNames[0].name, QStringLiteral("evil\nname"));
    EXPECT_EQ(cut.files(), QStringList({"a.txt", "b.txt"}));
}

TEST(TreeListing, UnsafeNamesAreRefusedAndNeverAdded)
{
    Walk walk;
    const DirectoryListResult r = walk.parse(QStringLiteral(
        "-rw-r--r-- 1 u g 1 Mar  5 10:30 ok.txt\n"
        "drwxr-xr-x 2 u g 1 Mar  5 10:30 x/..\n"
        "-rw-r--r-- 1 u g 1 Mar  5 10:30 a\\b\n"
        "-rw-r--r-- 1 u g 1 Mar  5 10:30 ..\n"
        "-rw-r--r-- 1 u g 1 Mar  5 10:30 tab\there\n"
        "drwxr-xr-x 2 u g 1 Mar  5 10:30 ..\n"
        "-rw-r--r-- 1 u g 1 Mar  5 10:30 /abs\n"));
    // Every one is given, in the listing's order and with its kind, so that a download
    // can name each one it passes over.
    QStringList refused;
    for (const DirectoryListResult::Refused& entry : r.RefusedNames)
        refused << (entry.folder ? "folder " : "file ") + entry.name;
    EXPECT_EQ(refused, QStringList({"folder x/..", "file a\\b", "file ..", "file tab\there", "file /abs"}));
    EXPECT_EQ(walk.files(), QStringList({"ok.txt"}));
    EXPECT_EQ(walk.nodes.Count(), 1);

    // Every refused name is caught on its own; the directory ".." of a listing
    // is no refusal.
    for (const QString& bad : {QStringLiteral("a\\b"), QStringLiteral("/abs"),
                               QStringLiteral("tab\there"), QString::fromUtf16(u"nul\u0000x", 5)}) {
        Walk one;
        const DirectoryListResult r = one.parse(QStringLiteral("-rw-r--r-- 1 u g 1 Mar  5 10:30 ") + bad);
        ASSERT_EQ(r.RefusedNames.size(), 1);
        EXPECT_EQ(r.RefusedNames[0].name, bad);
    }
}

// A line in no known date layout is read by positions from the month of the
// last line that named one: here the colon in the group is passed over.
TEST(TreeListing, PositionRuleTakesTheMonthOfAnEarlierLine)
{
    Walk walk;
    walk.parse(QStringLiteral("-rw-r--r-- 1 user group 1 Mar  5 10:30 a\r\n"
                              "total 2\r\n"
                              "-rw-r--r-- 1 user g:x 1 05.03. 10:30 b\r\n"));
    EXPECT_EQ(walk.files(), QStringList({"a", "b"}));

    Walk alone;
    alone.parse(QStringLiteral("-rw-r--r-- 1 user g:x 1 05.03. 10:30 b\r\n"));
    EXPECT_EQ(alone.files(), QStringList({"05.03. 10:30 b"}));
}

// The length a line gives its file travels with the name, so the download can tell a file
// cut short; a line without a size column gives none (-1), and a deleted entry takes its
// length with it.
TEST(TreeListing, FilesKeepTheLengthTheirLineGives)
{
    const struct
    {
        const char* line;
        qint64 size;
    } cases[] = {
        {"-rw-r--r--   1 user group      366 Mar 14 10:00 RHFE_Lincoln_High.txt", 366},
        {"-rw-r--r--   1 user group      120 Mar  5  2019 year.txt", 120},
        {"-rw-r--r--   1 may      12          120 Mar  5 10:30 owner like a month.txt", 120},
        {"-rw-r--r-- May 12 2048 Mar  5 10:30 no links", 2048},
        {"- [RWCEAFMS] owner                  5 Apr 02 11:07    b  c.txt", 5},
        {"07-22-09  02:15PM                 8704 windows.txt", 8704},
        {"-rw-r--r--   1 user group 99999999999999999999999 Mar  5 10:30 huge.txt",
         std::numeric_limits<qint64>::max()},
        {"-rw-r--r--   1 user group Mar 14 10:00 no size column.txt", -1},
        {"-rw-r--r--   1 user group      1k Mar 14 10:00 size in words.txt", -1},
        {"-rw-r--r--   1 user group      120 2019-03-05 10:30 iso.txt", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Walk walk;
        walk.parse(QString::fromUtf8(c.line));
        FTPDirectoryClass* root = walk.nodes.At(0);
        ASSERT_EQ(root->GetFileCount(), 0);
        qint64 size = 0;
        EXPECT_FALSE(root->TakeNextFileName(&size).isEmpty());
        EXPECT_EQ(size, c.size);
    }

    FTPDirectoryClass node(QStringLiteral("/pub"), QString());
    node.AddFile(QStringLiteral("a"), 1);
    node.AddFile(QStringLiteral("b"), 2);
    node.AddFile(QStringLiteral("c"));
    node.DeleteFile(QStringLiteral("B"));
    qint64 size = 0;
    EXPECT_EQ(node.TakeNextFileName(&size), QStringLiteral("c"));
    EXPECT_EQ(size, -1);
    EXPECT_EQ(node.TakeNextFileName(&size), QStringLiteral("a"));
    EXPECT_EQ(size, 1);
}

TEST(TreeListing, JoinsTheRootWithoutDoublingTheSlash)
{
    Walk walk(QStringLiteral("/"));
    walk.parse(QStringLiteral("drwxr-xr-x 2 u g 1 Mar  5 10:30 DataArea"), false,
               QStringLiteral("/"));
    EXPECT_EQ(walk.subDirectories(), QStringList({"/DataArea"}));
    EXPECT_EQ(walk.nodes.GetCurrentDirectoryIndex(QStringLiteral("/DataArea")), 1);
}

TEST(TreeListing, NoCurrentNodeChangesNothing)
{
    Walk walk;
    for (const int index : {-1, 1, 7}) {
        const DirectoryListResult r =
            ParseDirectoryList(QStringLiteral("drwxr-xr-x 2 u g 1 Mar  5 10:30 sub\n"
                                              "-rw-r--r-- 1 u g 1 Mar  5 10:30 f\n"),
                               false, QStringLiteral("/pub"), walk.nodes, index);
        EXPECT_FALSE(r.HasCurrentNode);
        EXPECT_EQ(r.FilesAdded + r.SubDirectoriesAdded, 0);
    }
    EXPECT_EQ(walk.nodes.Count(), 1);
    EXPECT_EQ(walk.files(), QStringList());
}

} // namespace
