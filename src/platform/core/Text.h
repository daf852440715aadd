#pragma once

// Value helpers on texts: numbers read from and written to texts, booleans as
// words, case-insensitive comparison, line splitting and schedule times.
// Every subsystem reads and writes its cells through these, so they are kept
// in one place and behave the same everywhere.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The number a text begins with: leading blanks are skipped, then an optional
// sign, digits, an optional decimal point with digits and an optional exponent
// (only when a digit follows the "e", so "3E-Flute" reads 3). A text that does
// not begin with a number reads 0: "" -> 0, "abc" -> 0, ".40" -> 0.4,
// "24-9,10" -> 24, "7-Flute" -> 7, "-3x" -> -3. Values too large for a double
// read as the largest finite double of that sign.
double Val(const QString& s);

// The whole part of Val(s), truncated toward zero, clamped to the int range.
int IntVal(const QString& s);

// The number a text begins with, read as Val reads it, as an exact decimal scaled by
// 10^digits with the digits beyond dropped (toward zero): ScaledVal("7.5", 3) is 7500,
// ScaledVal("-0.125", 2) is -12, ScaledVal("1e2", 1) is 1000. For sums and products of decimal
// cells (minutes per audition times a slot number) that a double would round off. Values
// beyond the qint64 range saturate. digits is 0 to 18.
qint64 ScaledVal(const QString& s, int digits);

// Booleans as the words "true" and "false"; reading accepts "true" in any
// letter case with surrounding blanks, everything else is false.
QString BoolText(bool b);
bool TextBool(const QString& s);

// A number written with a mask:
//   '0'  a digit that is always written (leading zeros pad to the count of '0's
//        before the point; trailing zeros after the point are kept);
//   '#'  a digit written only when significant: "#.00" writes 0.5 as ".50" and
//        0 as ".00"; "#" writes 0 as "" (use "0" for counts);
//   '.'  the decimal point; the value is rounded half away from zero to the
//        number of '0'/'#' after it, on the decimal text of the value (so 2.675
//        rounds to 2.68, not to the 2.67 its binary value would give);
//   ','  anywhere before the point: thousands separators ("#,###").
// Other characters before or after the digit placeholders are written as they
// stand, except '-' and '+' there, which are sign positions: '-' writes "-" for
// a negative value and nothing otherwise, '+' writes "+" or "-". Without a sign
// position a negative value gets a leading "-". A value that rounds to zero is
// never written with a minus sign. An empty mask, or one without placeholders,
// writes the value's plain decimal text. NaN and infinities are written as 0.
QString FormatNumber(double v, const QString& mask);

// Case-insensitive comparison and search.
bool CiEquals(const QString& a, const QString& b);
bool CiContains(const QString& hay, const QString& needle);
int CiIndexOf(const QString& hay, const QString& needle, int from = 0);
int CiCompare(const QString& a, const QString& b); // -1, 0 or 1

// The text of a file's bytes. A byte-order mark decides the encoding: EF BB BF is UTF-8,
// FF FE UTF-16 little-endian, FE FF UTF-16 big-endian (the mark itself is dropped). Without
// one, and after a UTF-8 mark, the bytes are UTF-8 when they are valid UTF-8; otherwise each
// line is UTF-8 where it is valid UTF-8 and the Windows office code page where not
// (DecodeWindowsText), so a file from an older system or a Windows editor never fails to read,
// and one joined from both keeps the letters of each. In whatever encoding, the controls U+0080 to U+009F, which no
// organiser's text holds, read as the code page's marks they stand for in a Windows file that a
// converter took for Latin-1 ("O\u0092Neill" reads "O’Neill"). Line ends are left as they are
// (see SplitLines).
QString DecodeText(QByteArray bytes);
// Bytes in the Windows office code page (Windows-1252): Latin-1 below 0x80 and from 0xA0 on;
// 0x80 to 0x9F are its typographic marks (0x92 ’, 0x93 “, 0x94 ”, 0x96 –, 0x80 €), and its
// five undefined bytes there (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as U+FFFD.
QString DecodeWindowsText(QByteArrayView bytes);
// The text with the controls U+0080 to U+009F read as the code page's marks at those bytes (as
// DecodeWindowsText reads them): a Windows file that a converter took for Latin-1 (a web form,
// a mail program) carries its apostrophes and quotes so, and nobody's names or notes hold those
// controls.
QString WindowsMarksForControls(QString text);

// The lines of a text: LF, CRLF and a lone CR all end a line; a line end at
// the very end does not make an extra empty line; "" gives no lines.
QStringList SplitLines(const QString& text);
// A text from a file or a server (a name, a line, a reply) as every message quotes it: each
// character that cannot be shown plainly is written as an escape, so that the organiser sees
// what is there and nothing in it acts on the screen or hides a line break: "\r", "\n", "\t",
// "\x1B" for the other codes below 0x100, "\u202E" for a format character, a line or
// paragraph separator, a lone half of a UTF-16 pair, a private or unassigned code, and
// "\U000E0041" for such a code beyond 0xFFFF. With most above 0, a text whose shown form is
// longer keeps what fits in most characters (never half of a pair or of an escape) and "..."
// says that more followed.
QString ShownText(const QString& text, qsizetype most = 0);

// The text as one line: every line break (CRLF counting as one) and, when tabsToo, every tab
// becomes one blank. For values written into line- or tab-delimited files.
QString OneLine(const QString& s, bool tabsToo);

// Schedule times such as "9:00a" and "12:30P": hour 1 to 12 (one or two
// digits, "09" allowed), a colon, exactly two minute digits 00 to 59, then "a"
// or "p" in either case and nothing else (surrounding blanks are ignored).
// The result is minutes since midnight in 24-hour terms: "p" adds 12 hours to
// the hours 1 to 11, and an hour of 12 stays 12 with both "a" and "p"
// (12:30a and 12:30p are both 750, the program's convention for these times).
std::optional<int> ParseScheduleTime(const QString& s);

// Minutes since midnight as the comparable hhmm number (750 -> 1230).
int ScheduleHhmm(int minutes);

// Minutes since midnight as a schedule time: "9:05a", "1:30p", "12:00p";
// from 12:00 on the half is "p"; the hour 0 is written 12 ("12:15a").
// Values outside one day are taken modulo 24 hours.
QString FormatScheduleTime(int minutes);

// The text of a cell tag: empty or invalid -> "", numbers as plain decimal text
// (whole numbers without ".0"), texts as they are, booleans "true"/"false".
QString StringValueOfTag(const QVariant& tag);
