// The text import's file read into the wizard's first table: fields, widths, quotes, blank
// lines and line ends, and the files that are refused.

#include "ImportFixtures.h"
#include "formats/TabImportFile.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The table as the wizard's list shows it: every row as wide as the table.
QList<QStringList> grid(const TabTable& table)
{
    QList<QStringList> out;
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        for (qsizetype c = 0; c < table.columnCount; ++c)
            row << table.cell(r, c);
        out << row;
    }
    return out;
}

void PrintTo(const QList<QStringList>& rows, std::ostream* os)
{
    for (const QStringList& row : rows) {
        ::PrintTo(row, os);
        *os << '\n';
    }
}

// Read, then the blank rows taken away, as the wizard does on leaving step 1.
TabTable loaded(const TabFileReading& reading)
{
    TabTable table = reading.table;
    DropBlankRows(table);
    return table;
}

TEST(TabImportFile, FixtureFiles)
{
    struct Case {
        const char* file;
        qsizetype columns;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"crlf.txt", 4,
         {{"School", "First", "Last", "Category"}, {"Lincoln", "Ana", "Ruiz", "Flute"}, {"Adams", "Bo", "Kim", "Tuba"}}},
        // Fields in the spreadsheet's quotes are read bare; a field of blanks is empty.
        {"quotes.txt", 4,
         {{"Lincoln", "Ana", "Ruiz", "Flute, 1st"}, {"Adams", "", "Kim", "Tuba"}}},
        // Blank lines are no records, between two records as at the end: also a line of tabs
        // only and a line of blanks.
        {"blank-lines.txt", 4, {{"Lincoln", "Ana", "Ruiz", "Flute"}, {"Adams", "Bo", "Kim", "Tuba"}}},
        // Cells holding tabs and line breaks, as a spreadsheet saves them.
        {"quoted-breaks.txt", 5,
         {{"School", "First", "Last", "Category", "Notes"},
          {"Lincoln", "Tab Inside", "Ruiz", "Flute", "plays late"},
          {"Adams", "Bo", "O\"Neil", "Tuba", "two lines three"}}},
        {"ragged.txt", 5, {{"Lincoln", "Ana", "", "", ""}, {"Adams", "Bo", "Kim", "Tuba", "E"}, {"Solo", "", "", "", ""}}},
        // Typed by hand, never quoted: a stray quote and an inch mark two lines further down
        // leave every student on his own line, as written.
        {"stray-quote.txt", 4,
         {{"School", "First", "Last", "Instrument"},
          {"Lakeside", "\"Bud", "Smith", "Flute"},
          {"Lakeside", "Cara", "Lee", "Oboe"},
          {"Hillcrest", "Dan", "Eng", "Cello 3/4 12\""}}},
    };
    for (const Case& c : cases) {
        const TabFileReading reading = ReadTabFile(importData(QStringLiteral("tab/") + c.file));
        ASSERT_TRUE(reading.ok()) << c.file << ": " << reading.error.toStdString();
        const TabTable table = loaded(reading);
        EXPECT_EQ(table.columnCount, c.columns) << c.file;
        EXPECT_EQ(grid(table), c.rows) << c.file;
    }
}

TEST(TabImportFile, WidthsBlankLinesAndEncodings)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        qsizetype columns;
        QList<QStringList> rows;  // after the blank rows are dropped
    };
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const Case cases[] = {
        {"no tabs", "Lincoln\nAdams\n", 1, {{"Lincoln"}, {"Adams"}}},
        {"two fields, then five", "a\tb\nc\td\te\tf\tg\n", 5, {{"a", "b", "", "", ""}, {"c", "d", "e", "f", "g"}}},
        {"one field more than the columns so far", "a\tb\nc\td\te\n", 3, {{"a", "b", ""}, {"c", "d", "e"}}},
        {"trailing empty fields still widen", "a\t\t\nb\n", 3, {{"a", "", ""}, {"b", "", ""}}},
        {"an empty file", "", 1, {}},
        {"blank lines only", "\n\r\n \t \n", 2, {}},
        {"blank lines in the middle and at the end", "a\n\nb\n\t\t\nc\n\n\n\n", 3,
         {{"a", "", ""}, {"b", "", ""}, {"c", "", ""}}},
        {"a blank line first", "\t\nSchool\tFirst\n", 2, {{"School", "First"}}},
        {"quoted empty fields make a blank line", "a\n\"\"\t\" \"\nb\n", 2, {{"a", ""}, {"b", ""}}},
        {"no line end at the end", "a\tb", 2, {{"a", "b"}}},
        {"lone CR line ends", "a\rb\r", 1, {{"a"}, {"b"}}},
        {"Latin-1", "Caf\xE9\tNu\xF1" "ez\n", 2, {{QString::fromUtf8("Café"), QString::fromUtf8("Nuñez")}}},
        {"Windows text", "St. Mary\x92s School\tO\x92Neill\t\x93Jazz\x94 \x96 Caf\xE9\n", 3,
         {{QString::fromUtf8("St. Mary’s School"), QString::fromUtf8("O’Neill"), QString::fromUtf8("“Jazz” – Café")}}},
        {"UTF-16 with its mark", QByteArray(utf16.encode(QString::fromUtf8("Café\tx\r\n"))), 2,
         {{QString::fromUtf8("Café"), "x"}}},
        {"UTF-8 with its mark", "\xEF\xBB\xBFSchool\tx\n", 2, {{"School", "x"}}},
        // Two schools' files joined: each line in its own encoding, whatever its line end.
        {"UTF-8 lines and a Windows line", "Jos\xC3\xA9 Mu\xC3\xB1oz\tLincoln\r\nO\x92Neill\tCaf\xE9\rZo\xC3\xAB\t\xE2\x82\xAC\n", 2,
         {{QString::fromUtf8("José Muñoz"), "Lincoln"}, {QString::fromUtf8("O’Neill"), QString::fromUtf8("Café")},
          {QString::fromUtf8("Zoë"), QString::fromUtf8("€")}}},
    };
    for (const Case& c : cases) {
        const TabFileReading reading = ReadTabBytes(c.bytes);
        ASSERT_TRUE(reading.ok()) << c.what;
        const TabTable table = loaded(reading);
        EXPECT_EQ(table.columnCount, c.columns) << c.what;
        EXPECT_EQ(grid(table), c.rows) << c.what;
    }
    // Before the blank rows are dropped, an empty file is one empty line.
    EXPECT_EQ(ReadTabBytes("").table.rowCount(), 1);
}

TEST(TabImportFile, QuotedFieldsReadBare)
{
    // A spreadsheet writes a field in double quotes when it holds a comma or a quote (some
    // write every text cell so) and doubles each quote inside. One enclosing pair goes and a
    // doubled quote inside stands for one; a quote anywhere else is the field's own.
    const struct {
        const char* field;
        const char* read;
    } cases[] = {
        {"\"Lakeside High\"", "Lakeside High"},
        {"\"St. Mary's Acad\xC3\xA9mie\"", "St. Mary's Acad\xC3\xA9mie"},
        {"\"O'Brien\"", "O'Brien"},
        {"\"O\"\"Brien\"", "O\"Brien"},
        {"\"Flute, 1st\"", "Flute, 1st"},
        {"  \"Ana\"  ", "Ana"},
        {"\"  Ana \"", "Ana"},
        {"\"\"", ""},
        {"\"\"\"\"", "\""},
        {"\"\"\"Ace\"\"\"", "\"Ace\""},
        {"\"6\" ruler\"", "6\" ruler"},
        {"O\"Neil", "O\"Neil"},
        {"O\"\"Neil", "O\"\"Neil"},
        {"\"Ana", "\"Ana"},
        {"Ana\"", "Ana\""},
        {"\"", "\""},
        {"\"Lakeside\" High", "\"Lakeside\" High"},
    };
    for (const auto& c : cases) {
        const TabFileReading reading = ReadTabBytes(QByteArray("x\t") + c.field + "\ty\n");
        ASSERT_TRUE(reading.ok()) << c.field;
        EXPECT_EQ(reading.table.cell(0, 1), QString::fromUtf8(c.read)) << c.field;
        EXPECT_EQ(reading.table.cell(0, 0), "x") << c.field;
        EXPECT_EQ(reading.table.cell(0, 2), "y") << c.field;
    }
}

TEST(TabImportFile, AQuotedFieldIsOneFieldOverTabsAndLineBreaks)
{
    // A spreadsheet saves a cell holding a tab or a line break in quotes. The field is read
    // whole, its tabs and line breaks as blanks, and the fields after it keep their columns;
    // the rows are the table before the blank rows are dropped. Each file quotes a whole field
    // on one line somewhere, as a spreadsheet's does (see the next test for files that don't).
    struct Case {
        const char* what;
        QByteArray bytes;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"a tab inside", "Lincoln\t\"Tab\tInside\"\tDoe\t10\tFlute\n",
         {{"Lincoln", "Tab Inside", "Doe", "10", "Flute"}}},
        {"a line break in a notes cell", "\"Lincoln\"\tAna\t\"plays\nlate\"\tFlute\nAdams\tBo\t\tTuba\n",
         {{"Lincoln", "Ana", "plays late", "Flute"}, {"Adams", "Bo", "", "Tuba"}}},
        {"CRLF inside, in a CRLF file", "\"Lincoln\"\tAna\t\"plays\r\nlate\"\tFlute\r\nAdams\tBo\t\tTuba\r\n",
         {{"Lincoln", "Ana", "plays late", "Flute"}, {"Adams", "Bo", "", "Tuba"}}},
        {"a lone CR inside", "\"Lincoln\"\tAna\t\"plays\rlate\"\tFlute\rAdams\tBo\r",
         {{"Lincoln", "Ana", "plays late", "Flute"}, {"Adams", "Bo"}}},
        {"an empty line inside, and a break at either end", "\"a\"\t\"\none\n\ntwo\n\"\tb\n",
         {{"a", "one  two", "b"}}},
        {"doubled quotes beside a break", "\"say \"\"hi\"\"\nthere\"\tx\n", {{"say \"hi\" there", "x"}}},
        {"doubled quotes before a tab", "\"6\"\"\tby 8\"\tx\n", {{"6\" by 8", "x"}}},
        {"two fields over three lines", "\"a\nb\"\t\"c\nd\"\te\n\"f\"\n", {{"a b", "c d", "e"}, {"f"}}},
        {"blanks around the quotes", "  \"a\tb\"  \tc\n", {{"a b", "c"}}},
        {"a quoted field at the end without a line end", "\"x\"\t\"a\nb\"", {{"x", "a b"}}},
        {"a blank line after a spanning record stays a row", "\"a\nb\"\n\n\"c\"\n", {{"a b"}, {}, {"c"}}},
        // A quote that no quote closes is text of its line: nothing after it is swallowed.
        {"an opening quote never closed", "\"Ana\tRuiz\nBo\tKim\n", {{"\"Ana", "Ruiz"}, {"Bo", "Kim"}}},
        {"quoted words inside a field", "\"Lakeside\" High\tx\n\"Second\tline\"\ty\n",
         {{"\"Lakeside\" High", "x"}, {"Second line", "y"}}},
        {"a stray quote before a later quoted field", "\"Ana\tb\nc\t\"d\te\"\n", {{"\"Ana", "b"}, {"c", "d e"}}},
    };
    for (const Case& c : cases) {
        const TabFileReading reading = ReadTabBytes(c.bytes);
        ASSERT_TRUE(reading.ok()) << c.what << ": " << reading.error.toStdString();
        EXPECT_EQ(reading.table.rows, c.rows) << c.what;
    }
}

// A quote closed on a later line joins lines only where the file shows it was quoted as a
// spreadsheet quotes: a whole field in quotes closed on its own line, or a doubled quote inside
// quotes. A file typed by hand keeps every line a record of its own, whatever its quotes hold.
// Every record read over several lines, and every one whose quote a later line could have
// closed, is named by its lines and the field holding the quote.
TEST(TabImportFile, AQuoteLeftOpenNeverJoinsRecordsOfTheirOwn)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QList<QStringList> rows;
        QList<TabSpannedRecord> spanned;
        // The records whose quote a later line could have closed, read as they stand.
        QList<TabSpannedRecord> unjoined;
    };
    const QByteArray cara = "Lakeside\tCara\tLee\tOboe\n";
    const Case cases[] = {
        {"a nickname's opening quote ending a line, an inch mark ending the next line's first field",
         "5'11\"\tLakeside\tBo\tSmith\t\"Bud\n6'2\"\tLakeside\tCara\tLee\n",
         {{"5'11\"", "Lakeside", "Bo", "Smith", "\"Bud"}, {"6'2\"", "Lakeside", "Cara", "Lee"}},
         {},
         {{0, 1, 1, 4}}},
        {"a stray quote in a middle column, an inch mark two lines down",
         "Lakeside\t\"Bud\tSmith\tFlute\n" + cara + "Hillcrest\tDan\tEng\tCello 3/4 12\"\n",
         {{"Lakeside", "\"Bud", "Smith", "Flute"}, {"Lakeside", "Cara", "Lee", "Oboe"},
          {"Hillcrest", "Dan", "Eng", "Cello 3/4 12\""}},
         {},
         {{0, 1, 1, 1}}},
        {"a stray quote in the last column, where the joined record would fill every cell",
         "Lakeside\tBud\tSmith\t\"Flute\n" + cara + "Hillcrest\tDan\tEng\tCello 12\"\n",
         {{"Lakeside", "Bud", "Smith", "\"Flute"}, {"Lakeside", "Cara", "Lee", "Oboe"}, {"Hillcrest", "Dan", "Eng", "Cello 12\""}},
         {},
         {{0, 1, 1, 3}}},
        {"a notes cell over two lines in a file that quotes nothing else",
         "Lincoln\tAna\t\"plays\nlate\"\tFlute\nAdams\tBo\n",
         {{"Lincoln", "Ana", "\"plays"}, {"late\"", "Flute"}, {"Adams", "Bo"}},
         {},
         {{0, 1, 1, 2}}},
        {"a cell with a tab and a line break in a file that quotes nothing else",
         "Ana\t\"a\tb\nc\"\ty\n",
         {{"Ana", "\"a", "b"}, {"c\"", "y"}},
         {},
         {{0, 1, 1, 1}}},
        // The file quotes as a spreadsheet does: its cells over several lines are one field.
        {"a notes cell over two lines, the file quoting a school", "\"Lincoln\"\tAna\t\"plays\nlate\"\tFlute\nAdams\tBo\n",
         {{"Lincoln", "Ana", "plays late", "Flute"}, {"Adams", "Bo"}},
         {{0, 1, 2, 2}},
         {}},
        {"a stray quote before a quoted line break further down, the file quoting a school",
         "Lakeside\t\"Bud\tFlute\n" + cara + "\"Hillcrest\"\tDan\t\"plays\nlate\"\n",
         {{"Lakeside", "\"Bud", "Flute"}, {"Lakeside", "Cara", "Lee", "Oboe"}, {"Hillcrest", "Dan", "plays late"}},
         {{2, 3, 4, 2}},
         {}},
        {"a cell with a tab and a line break, the file quoting a tab elsewhere",
         "\"Tab\tInside\"\tx\nAna\t\"a\tb\nc\"\ty\nBo\tz\n",
         {{"Tab Inside", "x"}, {"Ana", "a b c", "y"}, {"Bo", "z"}},
         {{1, 2, 3, 1}},
         {}},
        {"a cell with a tab and a line break, the file doubling a quote elsewhere",
         "Ana\t\"a\tb\nc\"\ty\n\"O\"\"Neil\"\tz\n",
         {{"Ana", "a b c", "y"}, {"O\"Neil", "z"}},
         {{0, 1, 2, 1}},
         {}},
        {"a doubled quote in the very cell over two lines", "Ana\t\"say \"\"hi\"\"\nthere\"\tx\n",
         {{"Ana", "say \"hi\" there", "x"}},
         {{0, 1, 2, 1}},
         {}},
        {"two spanning records, a blank line between", "\"a\n\nb\"\n\n\"x\"\t\"c\r\nd\"\n",
         {{"a  b"}, {}, {"x", "c d"}},
         {{0, 1, 3, 0}, {2, 5, 6, 1}},
         {}},
    };
    for (const Case& c : cases) {
        const TabFileReading reading = ReadTabBytes(c.bytes);
        ASSERT_TRUE(reading.ok()) << c.what << ": " << reading.error.toStdString();
        EXPECT_EQ(reading.table.rows, c.rows) << c.what;
        EXPECT_EQ(reading.spanned, c.spanned) << c.what;
        EXPECT_EQ(reading.unjoined, c.unjoined) << c.what;
    }
}

TEST(TabImportFile, ARefusedRecordIsNamedByItsFileLines)
{
    const QByteArray wide = QByteArray("x") + QByteArray("\tx").repeated(kTabFileMaxFields);
    // Lines 1 and 2 are one record; the wide line is the file's line 3, the list's row 2.
    TabFileReading r = ReadTabBytes("\"a\nb\"\t\"c\"\n" + wide + "\n");
    EXPECT_EQ(r.error, "line 3 has 1001 fields, more than 1000");
    EXPECT_EQ(r.table.rowCount(), 0);
    // A wide record over lines 2 to 4.
    r = ReadTabBytes("\"a\"\n\"b\n\nc\"\t" + wide + "\nd\n");
    EXPECT_EQ(r.error, "the record on lines 2 to 4 has 1002 fields, more than 1000");
}

TEST(TabImportFile, CellsOutsideTheTableReadEmpty)
{
    const TabTable table = ReadTabBytes("a\tb\nc\n").table;
    EXPECT_EQ(table.cell(0, 1), "b");
    for (const auto& [row, column] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {1, 1}, {0, 2}, {0, 1000000}})
        EXPECT_EQ(table.cell(row, column), "") << row << "," << column;
}

TEST(TabImportFile, RefusedFiles)
{
    // A thousand fields are a wide spreadsheet; a thousand and one are refused, on any line.
    const QByteArray wide = QByteArray("x") + QByteArray("\tx").repeated(kTabFileMaxFields - 1);
    const TabFileReading ok = ReadTabBytes("a\n" + wide + "\n");
    ASSERT_TRUE(ok.ok()) << ok.error.toStdString();
    EXPECT_EQ(ok.table.columnCount, kTabFileMaxFields);

    const TabFileReading tooWide = ReadTabBytes("a\n" + wide + "\t\n");
    EXPECT_FALSE(tooWide.ok());
    EXPECT_EQ(tooWide.error, "line 2 has 1001 fields, more than 1000");
    EXPECT_EQ(tooWide.table.rowCount(), 0);

    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile big(dir.filePath("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kTabFileMaxBytes + 1));
    big.close();
    for (const QString& path : {dir.filePath("missing.txt"), dir.path(), fifo, big.fileName()}) {
        const TabFileReading r = ReadTabFile(path);
        EXPECT_FALSE(r.ok()) << path.toStdString();
        EXPECT_EQ(r.table.rowCount(), 0) << path.toStdString();
    }
}

} // namespace
