// One listing line into its columns, for the server file list.

#include "ftp/FTPListing.h"
#include "support/headless/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct LineCase
{
    const char* line;
    const char* name;
    bool isDir;
    bool isFile;
    qint64 size;
    const char* modDate;
    const char* modTime;
    const char* permissions;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << '"' << c.line << '"';
}

class DirListLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(DirListLine, ReadsEveryColumn)
{
    const LineCase& c = GetParam();
    const FTPParsedDirListLineClass r = ParseDirListLine(QString::fromUtf8(c.line));
    EXPECT_EQ(r.Name, QString::fromUtf8(c.name));
    EXPECT_EQ(r.IsDir, c.isDir);
    EXPECT_EQ(r.IsFile, c.isFile);
    EXPECT_EQ(r.Size, c.size);
    EXPECT_EQ(r.ModDate, QString::fromUtf8(c.modDate));
    EXPECT_EQ(r.ModTime, QString::fromUtf8(c.modTime));
    EXPECT_EQ(r.Permissions, QString::fromUtf8(c.permissions));
}

// The three forms in their usual layouts.
const LineCase kUsualLines[] = {
    {"-rw-r--r--   1 owner  staff    2048 Mar 14 09:30 report.txt", "report.txt", false, true,
     2048, "Mar 14", "09:30", "rw-r--r--"},
    {"-rw-r--r--   1 owner  staff     512 Mar  4 09:30 notes.txt", "notes.txt", false, true, 512,
     "Mar 4", "09:30", "rw-r--r--"},
    {"drwxr-xr-x   2 owner  staff    4096 Nov  7  2008 archive", "archive", true, false, 4096,
     "Nov 7 2008", "00:00", "rwxr-xr-x"},
    {"-rw-r--r--   1 owner  staff   73216 Dec 21  2008 old data.csv", "old data.csv", false,
     true, 73216, "Dec 21 2008", "00:00", "rw-r--r--"},
    {"lrwxrwxrwx   1 owner  staff      11 Jan 30 18:05 current -> archive",
     "current -> archive", true, true, 11, "Jan 30", "18:05", "rwxrwxrwx"},
    {"07-22-09  02:15PM       <DIR>          Spring Entries", "Spring Entries", true, false, 0,
     "07-22-09", "02:15PM", ""},
    {"07-22-09  02:15PM                 8704 entries.txt", "entries.txt", false, true, 8704,
     "07-22-09", "02:15PM", ""},
    {"d [RWCEAFMS] owner                512 Feb 16 18:53    scores", "scores", true, false, 512,
     "Feb 16", "18:53", ""},
    {"- [RWCEAFMS] owner              20480 Apr 02 11:07    results.txt", "results.txt", false,
     true, 20480, "Apr 02", "11:07", ""},
    {"total 24", "", false, false, 0, "", "", ""},
};
INSTANTIATE_TEST_SUITE_P(UsualLayouts, DirListLine, ::testing::ValuesIn(kUsualLines));

// Lines that a reader keyed on the first month word or on the last word alone
// would misread, so that the organiser would see, or delete, the wrong name.
const LineCase kMisleadingLines[] = {
    // An owner and a group named like months.
    {"-rw-r--r--   1 jun    May      2048 Mar 14 09:30 report.txt", "report.txt", false, true,
     2048, "Mar 14", "09:30", "rw-r--r--"},
    {"drwxr-xr-x   2 Dec    staff    4096 Nov  7  2008 archive", "archive", true, false, 4096,
     "Nov 7 2008", "00:00", "rwxr-xr-x"},
    {"-rw-r--r--   1 May    12       2048 Mar 14 09:30 notes.txt", "notes.txt", false, true,
     2048, "Mar 14", "09:30", "rw-r--r--"},
    // Month words, days and times inside the name.
    {"-rw-r--r--   1 owner  staff    2048 Mar 14 09:30 Jan 5 2019 minutes.txt",
     "Jan 5 2019 minutes.txt", false, true, 2048, "Mar 14", "09:30", "rw-r--r--"},
    {"07-22-09  02:15PM                 8704 May entries.txt", "May entries.txt", false, true,
     8704, "07-22-09", "02:15PM", ""},
    {"07-22-09  02:15PM       <DIR>          Jun 3 2009", "Jun 3 2009", true, false, 0,
     "07-22-09", "02:15PM", ""},
    // Colons in names and times.
    {"-rw-r--r--   1 owner  staff     120 Mar  5  2019 a:b 10:30.txt", "a:b 10:30.txt", false,
     true, 120, "Mar 5 2019", "00:00", "rw-r--r--"},
    // Two blanks inside a name, in every form.
    {"-rw-r--r--   1 owner  staff     120 Mar  5 10:30 two  blanks.txt", "two  blanks.txt",
     false, true, 120, "Mar 5", "10:30", "rw-r--r--"},
    {"07-22-09  02:15PM                 8704 two  blanks.txt", "two  blanks.txt", false, true,
     8704, "07-22-09", "02:15PM", ""},
    {"- [RWCEAFMS] owner              20480 Apr 02 11:07    final  results.txt",
     "final  results.txt", false, true, 20480, "Apr 02", "11:07", ""},
    {"- [RWCEAFMS] owner              20480 Apr 02 11:07    old results.txt ", "old results.txt ",
     false, true, 20480, "Apr 02", "11:07", ""},
    {"d [RWCEAFMS] owner                512 Feb 16 18:53    spring scores", "spring scores",
     true, false, 512, "Feb 16", "18:53", ""},
};
INSTANTIATE_TEST_SUITE_P(MisleadingNames, DirListLine, ::testing::ValuesIn(kMisleadingLines));

// <DIR> and size columns, short and odd lines.
const LineCase kOddLines[] = {
    {"07-22-09  02:15PM       <dir>          lower", "lower", true, false, 0, "07-22-09",
     "02:15PM", ""},
    {"07-22-09  02:15PM       <Dir>          mixed", "mixed", true, false, 0, "07-22-09",
     "02:15PM", ""},
    {"07-22-09  02:15PM       n/a            odd size", "odd size", false, true, 0, "07-22-09",
     "02:15PM", ""},
    // Nothing after the <DIR> or size column: the whole line is the name.
    {"07-22-09  02:15PM       <DIR>", "07-22-09  02:15PM       <DIR>", true, false, 0,
     "07-22-09", "02:15PM", ""},
    {"", "", false, false, 0, "", "", ""},
    {"a b c d", "", false, false, 0, "", "", ""},
    // A leading blank hides the type column.
    {" -rw-r--r-- 1 owner staff 12 Mar 14 09:30 x", "x", false, false, 12, "Mar 14", "09:30", ""},
    // A carriage return left on the line stays in the name.
    {"-rw-r--r-- 1 owner staff 12 Mar 14 09:30 x\r", "x\r", false, true, 12, "Mar 14", "09:30",
     "rw-r--r--"},
    // The date runs off the end of the line: missing fields read as empty.
    {"-rw-r--r-- 1 owner staff 12 Mar", "", false, true, 12, "Mar  ", "00:00", "rw-r--r--"},
    {"- [RWCEAFMS] owner 20480 Apr 02  ", "", false, true, 20480, "Apr 02", "", ""},
    // Sizes beyond 32 bits, and beyond any integer.
    {"-rw-r--r-- 1 owner staff 5000000000 Mar 14 09:30 big.iso", "big.iso", false, true,
     5000000000LL, "Mar 14", "09:30", "rw-r--r--"},
    {"-rw-r--r-- 1 owner staff 123456789012345678901234567890 Mar 14 09:30 huge", "huge", false,
     true, std::numeric_limits<qint64>::max(), "Mar 14", "09:30", "rw-r--r--"},
};
INSTANTIATE_TEST_SUITE_P(OddLines, DirListLine, ::testing::ValuesIn(kOddLines));

} // namespace
