/*
 * Pins down the text helpers by example: reading numbers, truth words and schedule times out of
 * loose text, writing numbers through masks, and splitting, comparing and escaping text. Most
 * tests are a table of inputs with expected results, walked by one loop that names the input when
 * a row fails, so a new case is usually just a new row. The tests share no state and can run in
 * any order. Some check two helpers against each other, as when a schedule time is written and
 * read back, so a change to one side of such a pair shows up there too.
 */
#include "platform/core/Text.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <cmath>
#include <limits>

namespace {

// Val reads the longest number at the start of a text and ignores the rest. It gives 0 when there
// is none, so a caller cannot tell "0" from "abc" by the result.
TEST(TextVal, ReadsTheNumberATextBeginsWith)
{
    struct Case {
        const char* text;
        double value;
    };
    // Leading blanks are skipped, but a blank after the sign ends the reading, so "- 3" is 0. A
    // comma ends it too: "1,000" is 1. An E counts only when digits follow it, with or without a
    // sign between: "2.5E-1x" is 0.25, while "3E-Flute" stays 3. A second point stops the number,
    // so "1.2.3" is 1.2.
    const Case cases[] = {
        {"", 0},          {"abc", 0},          {".40", 0.4},        {"24-9,10", 24},
        {"7-Flute", 7},   {"07-Trumpet", 7},   {"-3x", -3},         {"+5", 5},
        {"  12.5 pts", 12.5}, {"\t8", 8},      {"-.5", -0.5},       {"3.", 3},
        {".", 0},         {"-", 0},            {"- 3", 0},          {"1e3", 1000},
        {"2.5E-1x", 0.25}, {"3E-Flute", 3},    {"4e", 4},           {"1,000", 1},
        {"0085.50", 85.5}, {"9999", 9999},     {"d9998.5", 0},      {"1.2.3", 1.2},
        {"254.50*028.50", 254.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

// EXPECT_EQ demands the very same double here, where the table above allows the few last-place
// steps of EXPECT_DOUBLE_EQ. A reader that builds up its result by repeated multiplying by ten
// could pass that table and fail here.
TEST(TextVal, ReadsDecimalsExactlyAndSurvivesExtremes)
{
    // The nearest double to the written decimal, as the compiler would read it.
    EXPECT_EQ(Val("0.1"), 0.1);
    EXPECT_EQ(Val("2.675"), 2.675);
    // Overflow gives the largest finite double, not infinity, so later arithmetic and comparisons
    // still have a finite number to work on.
    EXPECT_EQ(Val("1e999"), std::numeric_limits<double>::max());
    EXPECT_EQ(Val("-1e999"), -std::numeric_limits<double>::max());
    EXPECT_EQ(Val("1e-999"), 0.0);
    // Digits of other scripts are not numbers here.
    EXPECT_EQ(Val(QString::fromUtf8("\u0663")), 0.0);
}

// Neither the exponent nor the count of digits decides alone whether a number is out of range: the
// place of the first nonzero digit and the exponent must be added up first.
TEST(TextVal, NumbersOutOfRangeGoByTheirMagnitude)
{
    const double max = std::numeric_limits<double>::max();
    // With 323 zeros after the point, the 1 stands for 1e-324. That is less than half the smallest
    // double, about 4.9e-324, so it rounds to zero.
    const QString zeros323(323, QLatin1Char('0'));
    const QString zeros400(400, QLatin1Char('0'));
    struct Case {
        QString text;
        double value;
    };
    // Two rows show the sum at work: a 1 with 400 zeros is 1e400, and "e-500" brings it to 1e-100;
    // a 1 after "0." and 400 zeros is 1e-401, and "e400" brings it to 0.1. Exponents too long for
    // an integer type must still act by their sign and size instead of wrapping round.
    const Case cases[] = {
        // Tiny numbers underflow to zero, whatever their exponent says.
        {QStringLiteral("0.") + zeros323 + QStringLiteral("1"), 0.0},
        {QStringLiteral("-0.") + zeros323 + QStringLiteral("1"), 0.0},
        {QStringLiteral("0.") + zeros400 + QStringLiteral("1e+5"), 0.0},
        {QStringLiteral("1e-99999999999999999999999"), 0.0},
        // Huge numbers overflow to the largest value, their sign kept.
        {QStringLiteral("1") + zeros400 + QStringLiteral("e-0"), max},
        {QStringLiteral("1") + zeros400 + QStringLiteral("e-50"), max},
        {QStringLiteral("-1") + zeros400 + QStringLiteral("e-0"), -max},
        {QStringLiteral("123") + zeros400 + QStringLiteral("x"), max},
        {QStringLiteral("0.") + zeros400 + QStringLiteral("1e99999999999999999999"), max},
        {QStringLiteral("-1e+99999999999999999999"), -max},
        // Many digits that still make a number in range read as that number.
        {QStringLiteral("1") + zeros400 + QStringLiteral("e-500"), 1e-100},
        {QStringLiteral("0.") + zeros400 + QStringLiteral("1e400"), 1e-1},
        {QStringLiteral("4.9e-324"), std::numeric_limits<double>::denorm_min()},
        {QStringLiteral("1.7976931348623157e308"), max},
    };
    for (const Case& c : cases) {
        // The texts run to hundreds of characters, so the trace shows the first 12 and the length.
        SCOPED_TRACE(c.text.left(12).toStdString() + "... (" + std::to_string(c.text.size()) + " characters)");
        // This comparison takes 0.0 and -0.0 as equal, so the sign of a zero needs the separate
        // signbit check after the loop.
        EXPECT_DOUBLE_EQ(Val(c.text), c.value);
    }
    // The sign of a tiny negative number is kept on its zero.
    EXPECT_TRUE(std::signbit(Val(QStringLiteral("-0.") + zeros323 + QStringLiteral("1"))));
}

// IntVal follows Val's rule for the leading number, then drops the fraction: -3.9 gives -3, not
// -4. The range must be checked before the conversion, because casting a double that int cannot
// hold is undefined in C++.
TEST(TextVal, IntValTruncatesTowardZeroAndSaturates)
{
    EXPECT_EQ(IntVal("3.9"), 3);
    EXPECT_EQ(IntVal("-3.9"), -3);
    EXPECT_EQ(IntVal("07-Trumpet"), 7);
    EXPECT_EQ(IntVal(""), 0);
    EXPECT_EQ(IntVal("1e20"), std::numeric_limits<int>::max());
    EXPECT_EQ(IntVal("-1e20"), std::numeric_limits<int>::min());
    EXPECT_EQ(IntVal("2147483647"), 2147483647);
}

// Only the word "true" counts as true, in any case and with blanks around it. Everything else
// tried here, "1" and "yes" included, reads as false and not as an error.
TEST(TextBool, WordsTrueAndFalse)
{
    EXPECT_EQ(BoolText(true), "true");
    EXPECT_EQ(BoolText(false), "false");
    EXPECT_TRUE(TextBool("true"));
    EXPECT_TRUE(TextBool("TRUE"));
    EXPECT_TRUE(TextBool(" True \t"));
    EXPECT_FALSE(TextBool("false"));
    EXPECT_FALSE(TextBool(""));
    EXPECT_FALSE(TextBool("1"));
    EXPECT_FALSE(TextBool("truex"));
    EXPECT_FALSE(TextBool("yes"));
}

// In a mask, 0 forces a digit and # shows one only when it is needed, so 0.5 is ".50" under "#.00"
// but "0.50" under "0.00".
TEST(TextFormatNumber, EveryMaskTheProgramUses)
{
    struct Case {
        double value;
        const char* mask;
        const char* text;
    };
    // A mask sets the least width, never a limit: 12345.678 under "0000.00" keeps all five whole
    // digits and gives "12345.68". The zero padding matters for the ranking keys, since texts of
    // equal width sort in the order of their numbers. With "#.##" the point goes when no decimals
    // are left, so 5 is "5", and 0 under "#" is an empty text.
    const Case cases[] = {
        // weighted scores and totals, no leading zero
        {9.9, "#.00", "9.90"},       {0.02, "#.00", ".02"},        {254.5, "#.00", "254.50"},
        {0.5, "#.00", ".50"},        {0, "#.00", ".00"},           {33.0 * 15 / 50, "#.00", "9.90"},
        {99.995, "#.00", "100.00"},  {5, "#.00", "5.00"},
        {254.5, "####.00", "254.50"}, {87.5, "####.00", "87.50"},  {0, "####.00", ".00"},
        {12345.5, "####.00", "12345.50"},
        // ranking key fields
        {254.5, "0000.00", "0254.50"}, {0.5, "0000.00", "0000.50"}, {85.5, "0000.00", "0085.50"},
        {0, "0000.00", "0000.00"},     {12345.678, "0000.00", "12345.68"},
        {85.5, "000.00", "085.50"},    {28.5, "000.00", "028.50"},  {0, "000.00", "000.00"},
        {175, "0.00", "175.00"},       {0.5, "0.00", "0.50"},       {0, "0.00", "0.00"},
        // standardized scores and totals
        {9998.5, "0000.0", "9998.5"},  {9997, "0000.0", "9997.0"},
        {19997, "00000.0", "19997.0"}, {9998.5, "00000.0", "09998.5"}, {0, "00000.0", "00000.0"},
        {39996.5, "0000000.0", "0039996.5"},
        // counters, versions, IDs
        {7, "00", "07"},      {92, "00", "92"},      {123, "00", "123"},     {5, "000", "005"},
        {0, "000", "000"},    {7, "0000", "0007"},   {1001, "0000", "1001"}, {12, "00000", "00012"},
        {1001, "####", "1001"},
        // byte counts
        {5000000 / 1048576.0, "0.0", "4.8"}, {1048577 / 1048576.0, "0.0", "1.0"},
        {0.25, "0.0", "0.3"},                {2048 / 1024.0, "0", "2"},
        {1025 / 1024.0, "0", "1"},           {2.5, "0", "3"},           {0.4, "0", "0"},
        {0, "0", "0"},
        // optional digits and grouping
        {7, "#", "7"},             {0, "#", ""},              {0.5, "#", "1"},
        {1234567, "#,###", "1,234,567"}, {999, "#,###", "999"}, {1000, "#,###", "1,000"},
        {123456, "#,###", "123,456"},    {1234.5, "#,##0.00", "1,234.50"}, {0, "#,##0.00", "0.00"},
        {5, "#.##", "5"},          {5.1, "#.##", "5.1"},      {0.456, "#.##", ".46"},
        {3.25, "#.0", "3.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, QString::fromLatin1(c.mask)), QString::fromLatin1(c.text))
            << c.value << " with " << c.mask;
}

TEST(TextFormatNumber, RoundsTheDecimalValueHalfAwayFromZero)
{
    // Each of these lies just below the half in binary; the written decimal is a half.
    EXPECT_EQ(FormatNumber(2.675, "#.00"), "2.68");
    EXPECT_EQ(FormatNumber(1.005, "#.00"), "1.01");
    EXPECT_EQ(FormatNumber(1.015, "0.00"), "1.02");
    EXPECT_EQ(FormatNumber(8.345, "0000.00"), "0008.35");
    // The sum is stored as slightly more than 0.3, and that excess must not reach the text.
    EXPECT_EQ(FormatNumber(0.1 + 0.2, "0.00"), "0.30");
    EXPECT_EQ(FormatNumber(0.15, "0.0"), "0.2");
    // Sums of weighted scores (multiples of 0.02) drift in binary but not here.
    double sum = 0;
    // Each step adds 0.66, so a thousand of them make 660 apart from the error gathered on the
    // way.
    for (int k = 0; k < 1000; ++k)
        sum += 0.02 * 33;
    EXPECT_EQ(FormatNumber(sum, "0000.00"), "0660.00");
    // Carries run through every digit.
    EXPECT_EQ(FormatNumber(9999.995, "0000.00"), "10000.00");
    // 0.96 rounds to ten tenths, so the carry must cross the point into the whole digits.
    EXPECT_EQ(FormatNumber(0.96, "0.0"), "1.0");
    EXPECT_EQ(FormatNumber(1e15, "#.00"), "1000000000000000.00");
    EXPECT_EQ(FormatNumber(1e-9, "0.00"), "0.00");
}

// Rounding works on the magnitude and the sign is added afterwards, so -2.5 becomes -3, just as
// 2.5 becomes 3.
TEST(TextFormatNumber, NegativeNumbersAndSignPositions)
{
    EXPECT_EQ(FormatNumber(-5, "#.00"), "-5.00");
    EXPECT_EQ(FormatNumber(-0.5, "#.00"), "-.50");
    EXPECT_EQ(FormatNumber(-2.5, "0"), "-3");
    EXPECT_EQ(FormatNumber(-2.675, "#.00"), "-2.68");
    EXPECT_EQ(FormatNumber(-3.5, "0000.00"), "-0003.50");
    EXPECT_EQ(FormatNumber(-1234.5, "#,###.00"), "-1,234.50");
    // A value that rounds to zero has no sign.
    EXPECT_EQ(FormatNumber(-0.004, "#.00"), ".00");
    EXPECT_EQ(FormatNumber(-0.0, "0"), "0");
    // Explicit sign positions.
    EXPECT_EQ(FormatNumber(3, "-#.00"), "3.00");
    EXPECT_EQ(FormatNumber(-3, "-#.00"), "-3.00");
    // A plus in the mask shows the sign of positive numbers as well, while the minus in "-#.00"
    // shows only for negative ones. In "0-" the sign stands behind the digits.
    EXPECT_EQ(FormatNumber(2, "+0.0"), "+2.0");
    EXPECT_EQ(FormatNumber(-2, "+0.0"), "-2.0");
    EXPECT_EQ(FormatNumber(-4, "0-"), "4-");
    // Literals around the digits stay; without a sign position the minus leads.
    EXPECT_EQ(FormatNumber(5, "$#.00"), "$5.00");
    EXPECT_EQ(FormatNumber(-5, "$#.00"), "-$5.00");
    EXPECT_EQ(FormatNumber(12, "0 KB"), "12 KB");
}

// An empty mask writes the number plainly with the decimals it has. NaN and infinity are written
// as zero under the mask, so no "nan" or "inf" reaches the text. 1e300 is written out in full, 301
// digits without an exponent.
TEST(TextFormatNumber, OddInputs)
{
    EXPECT_EQ(FormatNumber(2.5, ""), "2.5");
    EXPECT_EQ(FormatNumber(85, ""), "85");
    EXPECT_EQ(FormatNumber(std::nan(""), "0.00"), "0.00");
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), "#.00"), ".00");
    EXPECT_EQ(FormatNumber(1e300, "0").size(), 301);
}

TEST(TextCaseInsensitive, CompareAndSearch)
{
    EXPECT_TRUE(CiEquals("Trumpet", "TRUMPET"));
    EXPECT_TRUE(CiEquals(QString::fromUtf8("ÉCOLE"), QString::fromUtf8("école")));
    EXPECT_FALSE(CiEquals("Trumpet", "Trumpets"));
    EXPECT_TRUE(CiContains("Late Card", "CARD"));
    EXPECT_FALSE(CiContains("Late Card", "cards"));
    EXPECT_TRUE(CiContains("abc", ""));
    // The optional third argument is where the search starts, yet the result still counts from the
    // start of the text: from 2, "BC" is found at 4.
    EXPECT_EQ(CiIndexOf("abcABC", "BC"), 1);
    EXPECT_EQ(CiIndexOf("abcABC", "BC", 2), 4);
    EXPECT_EQ(CiIndexOf("abcABC", "x"), -1);
    // By character code "a" comes after "Z"; with case ignored it comes before. The tests expect
    // exactly -1, 0 or 1, not just a sign.
    EXPECT_EQ(CiCompare("a", "Z"), -1);
    EXPECT_EQ(CiCompare("zebra", "Apple"), 1);
    EXPECT_EQ(CiCompare("Secondary", "SECONDARY"), 0);
    EXPECT_EQ(CiCompare("", "a"), -1);
}

// A line end closes a line and does not open another, so "a\n" is one line and an empty text has
// none. "\r\n" counts as one end, but "\n\r" as two, which leaves an empty line between them.
TEST(TextSplitLines, AllLineEnds)
{
    struct Case {
        const char* text;
        QStringList lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\rc", {"a", "b", "c"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"x\r\n\r\n", {"x", ""}},
        {"tab\there\r\n", {"tab\there"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(QString::fromLatin1(c.text)), c.lines) << QByteArray(c.text).toPercentEncoding().constData();
}

// Accepted are an hour from 1 to 12 in one or two digits, a colon, two minute digits up to 59 and
// directly after them a or p in either case. Blanks may stand only around the whole. Anything else
// gives no value, which differs from 0 minutes.
TEST(TextScheduleTime, StrictReader)
{
    struct Case {
        const char* text;
        std::optional<int> minutes;
    };
    // "p" adds 12 hours except to hour 12: "1:30p" is 810 minutes and "12:30p" is 750. "12:30a" is
    // 750 as well, as hour 12 is never turned into 0.
    const Case cases[] = {
        {"9:00a", 9 * 60},        {"9:00A", 9 * 60},        {" 9:00a ", 9 * 60},
        {"09:15a", 9 * 60 + 15},  {"1:30p", 13 * 60 + 30},  {"11:59P", 23 * 60 + 59},
        {"12:30p", 12 * 60 + 30}, {"12:30a", 12 * 60 + 30}, {"12:00P", 12 * 60},
        {"1:05a", 65},            {"10:00a", 600},
        {"1:5a", {}},   {"13:00p", {}}, {"0:30a", {}},  {"00:30a", {}}, {"9:60a", {}},
        {"9:00", {}},   {"9:00am", {}}, {"9:00 am", {}}, {"9:00 a", {}}, {"9 :00a", {}},
        {"9.00a", {}},  {"", {}},       {"a", {}},      {"123:00a", {}}, {"9:000a", {}},
        {"9:0xa", {}},  {"+9:00a", {}}, {"9:00x", {}},  {"1:00 PM", {}}, {"9:00a9", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseScheduleTime(QString::fromLatin1(c.text)), c.minutes) << c.text;
}

TEST(TextScheduleTime, ComparableAndWrittenForms)
{
    // The comparable form is hours times 100 plus minutes: 570 minutes are 9 hours and 30, so 930.
    // It keeps the order of times, but differences between two such numbers are not minutes.
    EXPECT_EQ(ScheduleHhmm(9 * 60 + 30), 930);
    EXPECT_EQ(ScheduleHhmm(13 * 60 + 15), 1315);
    EXPECT_EQ(ScheduleHhmm(*ParseScheduleTime("12:30a")), 1230);
    EXPECT_EQ(ScheduleHhmm(*ParseScheduleTime("12:30p")), 1230);
    EXPECT_LT(ScheduleHhmm(*ParseScheduleTime("11:00a")), ScheduleHhmm(*ParseScheduleTime("12:30a")));

    EXPECT_EQ(FormatScheduleTime(9 * 60 + 5), "9:05a");
    EXPECT_EQ(FormatScheduleTime(13 * 60 + 30), "1:30p");
    EXPECT_EQ(FormatScheduleTime(12 * 60), "12:00p");
    EXPECT_EQ(FormatScheduleTime(12 * 60 + 59), "12:59p");
    // Minute 15 is written "12:15a", which the reader takes as 735. This is why the loop below
    // starts at 60: the first hour of the day does not survive writing and reading back.
    EXPECT_EQ(FormatScheduleTime(15), "12:15a");
    EXPECT_EQ(FormatScheduleTime(23 * 60 + 59), "11:59p");
    // Minutes outside one day wrap round: 1500 less 1440 is 60, so "1:00a", and -30 becomes 1410,
    // so "11:30p".
    EXPECT_EQ(FormatScheduleTime(24 * 60 + 60), "1:00a");
    EXPECT_EQ(FormatScheduleTime(-30), "11:30p");

    // Every time from 1:00a to 11:59p reads back as written.
    for (int m = 60; m < 24 * 60; ++m)
        ASSERT_EQ(ParseScheduleTime(FormatScheduleTime(m)), m) << m;
}

// An unset tag and a null string both read as an empty text, so callers need no check beforehand.
// Whole doubles lose their decimals, so 9999.0 and the integer 9999 give the same text; negative
// zero loses its sign, and 1e20 is written without an exponent.
TEST(TextTags, StringValueOfTag)
{
    EXPECT_EQ(StringValueOfTag(QVariant()), "");
    EXPECT_EQ(StringValueOfTag(QVariant(QString())), "");
    EXPECT_EQ(StringValueOfTag(QVariant(QString("Primary"))), "Primary");
    EXPECT_EQ(StringValueOfTag(QVariant(9999)), "9999");
    EXPECT_EQ(StringValueOfTag(QVariant(-4)), "-4");
    EXPECT_EQ(StringValueOfTag(QVariant(qlonglong(1234567890123))), "1234567890123");
    EXPECT_EQ(StringValueOfTag(QVariant(9999.0)), "9999");
    EXPECT_EQ(StringValueOfTag(QVariant(9998.5)), "9998.5");
    EXPECT_EQ(StringValueOfTag(QVariant(0.1)), "0.1");
    EXPECT_EQ(StringValueOfTag(QVariant(-0.0)), "0");
    EXPECT_EQ(StringValueOfTag(QVariant(1e20)), "100000000000000000000");
    EXPECT_EQ(StringValueOfTag(QVariant(true)), "true");
    EXPECT_EQ(StringValueOfTag(QVariant(false)), "false");
}

} // namespace

namespace {

// A text from a file or a server, as every message quotes it: what cannot be shown plainly is
// escaped, so that the organiser sees what is there and nothing acts on the screen.
TEST(TextShown, EscapesWhatCannotBeShownAndKeepsTheRest)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("Adams Middle School.txt"), QStringLiteral("Adams Middle School.txt")},
        {QString::fromUtf8("Zoë – Ünterberg ♪ 𝄞.tvd"), QString::fromUtf8("Zoë – Ünterberg ♪ 𝄞.tvd")},
        {QStringLiteral("a\rb\nc\td"), QStringLiteral("a\\rb\\nc\\td")},
        {QStringLiteral("\x1b[2J\x07\x7f"), QStringLiteral("\\x1B[2J\\x07\\x7F")},
        {QString::fromUtf16(u"nul\u0000x", 5), QStringLiteral("nul\\x00x")},
        {QString::fromUtf16(u"evil\u202Etxt.exe"), QStringLiteral("evil\\u202Etxt.exe")},
        {QString::fromUtf16(u"line\u2028para\u2029end"), QStringLiteral("line\\u2028para\\u2029end")},
        {QString::fromUtf16(u"\u0085\u200B"), QStringLiteral("\\x85\\u200B")},
        {QString(QChar(0xD834)) + QStringLiteral("lone"), QStringLiteral("\\uD834lone")},
        {QStringLiteral("tag") + QString::fromUcs4(U"\U000E0041"), QStringLiteral("tag\\U000E0041")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ShownText(c.text), c.shown);
    }

    // A cap keeps what fits of the shown form, never half of a pair or of an escape, and says
    // that more followed.
    EXPECT_EQ(ShownText(QString(500, u'x'), 400), QString(400, u'x') + QStringLiteral("..."));
    // The clef takes two UTF-16 units, and after 39 letters only one is free, so it is dropped
    // whole. The y behind it is not moved up into the gap.
    EXPECT_EQ(ShownText(QString(39, u'x') + QString::fromUcs4(U"\U0001D11E") + u'y', 40),
              QString(39, u'x') + QStringLiteral("..."));
    EXPECT_EQ(ShownText(QStringLiteral("short"), 40), QStringLiteral("short"));
    // The carriage return takes two characters in the shown form, so "a" and the escape need 3: a
    // cap of 2 keeps only "a", and a cap of 3 keeps both.
    EXPECT_EQ(ShownText(QStringLiteral("a\rb"), 2), QStringLiteral("a..."));
    EXPECT_EQ(ShownText(QStringLiteral("a\rb"), 3), QStringLiteral("a\\r..."));
    // The dots come on top of the cap: ten escapes of four characters fill the 40, and three dots
    // make 43.
    EXPECT_EQ(ShownText(QString(100, QChar(7)), 40).size(), 43);
}

} // namespace
