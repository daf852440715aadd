// Decoding card images: every row of every column read back from cards the simulated reader
// builds from their marks, every error text, and random images.

#include "formats/ScoreCard.h"
#include "support/headless/CardImages.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Checks how a card's marks become its fifteen texts, by turning a CardMarks into an image with
// CardImage and passing that through ConvertCard. Most tests start from a clean or blank set of
// marks, change what matters and compare texts by their CardField position. Some edit or generate
// the image's characters directly, for bit 7, doubled columns and odd lengths. The random tests
// widen this: expectWellFormed judges arbitrary images by the form of their texts alone, while
// well-marked cards must give back the values they were built from.
DecodedCard decode(const CardMarks& m) { return ConvertCard(CardImage(m)); }

QString notMarked(char letter) { return QStringLiteral("Error: Score line %1 has not been marked.").arg(letter); }

// A card carrying only what a test gives it.
CardMarks blank() { return CardMarks{}; }

TEST(CardDecode, EveryJudgeRowReadsItsJudge)
{
    for (int judge = 1; judge <= 6; ++judge) {
        const DecodedCard card = decode(CardMarks::clean(judge, "1234", {}));
        EXPECT_EQ(card[CardField::Judge], QString::number(judge));
        // An empty Failed text means that judge and ID were both read; the twelve unmarked lines
        // of this card do not set it.
        EXPECT_EQ(card[CardField::Failed], "");
    }
}

TEST(CardDecode, EveryIdRowOfEveryIdColumnReadsItsDigit)
{
    for (int column = 0; column < 4; ++column)
        for (int digit = 0; digit <= 9; ++digit) {
            QString id = QStringLiteral("5555");
            id[column] = QChar(u'0' + digit);
            const DecodedCard card = decode(CardMarks::clean(1, id, {}));
            // A 0 in the thousands column makes 0555, which is below 1000 and reads as an error; a
            // 0 in a later column, as in 5055, is an ordinary digit.
            const QString expected = column == 0 && digit == 0 ? QStringLiteral("Error: ID") : id;
            EXPECT_EQ(card[CardField::ID], expected) << "column " << column << " digit " << digit;
        }
}

TEST(CardDecode, EveryLineInEveryScoreColumnReadsItsValue)
{
    for (int line = 0; line < 12; ++line)
        for (int value = 1; value <= 50; ++value) {
            CardMarks m = CardMarks::clean(3, "4321", {});
            m.lines[line] = {value};
            const DecodedCard card = decode(m);
            for (int other = 0; other < 12; ++other) {
                const QString expected = other == line ? QString::number(value) : notMarked(char('A' + other));
                ASSERT_EQ(card[CardField::LineA + other], expected) << "line " << line << " value " << value;
            }
            ASSERT_EQ(card[CardField::Judge], "3");
            ASSERT_EQ(card[CardField::ID], "4321");
        }
}

TEST(CardDecode, AFullyMarkedCard)
{
    const DecodedCard card = decode(CardMarks::clean(5, "9876", {1, 50, 25, 7, 8, 9, 10, 11, 12, 13, 14, 44}));
    // The order is the card's own: failure, judge, ID, then lines A to L. Comparing the whole card
    // also catches a text that lands in the wrong element.
    const DecodedCard expected{"",  "5",  "9876", "1",  "50", "25", "7",  "8",
                               "9", "10", "11",   "12", "13", "14", "44"};
    EXPECT_EQ(card, expected);
}

struct ErrorCase {
    const char* what;
    CardMarks marks;
    // Index of the element to look at. CardField values serve as plain offsets, so line C is LineA
    // + 2.
    int field;
    QString text;
};

TEST(CardDecode, ErrorTexts)
{
    // Each case changes a card that otherwise reads well: judge 2, ID 2468, lines A and B marked
    // 10 and 20. Lines C to L start unmarked, so the line cases can use C and L without clearing
    // them first.
    auto with = [](auto change) {
        CardMarks m = CardMarks::clean(2, "2468", {10, 20});
        change(m);
        return m;
    };
    const std::vector<ErrorCase> cases = {
        {"no judge mark", with([](CardMarks& m) { m.judges = {}; }), CardField::Judge,
         "Error: Judge number mark missing."},
        {"two judge marks", with([](CardMarks& m) { m.judges = {1, 5}; }), CardField::Judge,
         "Error: Too many judge number marks."},
        {"judge marked only in the rows column 1 does not read",
         with([](CardMarks& m) {
             m.judges = {};
             // All of rows 1 to 6 are marked and the judge still counts as missing, because column
             // 1 is read from its other six rows, 7 to 12.
             for (int row = 1; row <= 6; ++row) m.stray.append({1, row});
         }),
         CardField::Judge, "Error: Judge number mark missing."},
        {"no ID mark", with([](CardMarks& m) { m.idDigits = {}; }), CardField::ID, "Error: ID has no marks."},
        {"five ID marks", with([](CardMarks& m) { m.idDigits[1] = {4, 7}; }), CardField::ID,
         "Error: ID has too many marks."},
        {"three ID marks", with([](CardMarks& m) { m.idDigits[3] = {}; }), CardField::ID,
         "Error: ID has too few marks."},
        {"one ID mark", with([](CardMarks& m) { m.idDigits = {QList<int>{1}, {}, {}, {}}; }), CardField::ID,
         "Error: ID has too few marks."},
        {"ID 0999", with([](CardMarks& m) { m.idDigits = {QList<int>{0}, {9}, {9}, {9}}; }), CardField::ID,
         "Error: ID"},
        {"ID marks in rows 1 and 2 are not seen",
         with([](CardMarks& m) {
             // The ID takes columns 2 to 5, so column 4 is the tens. Digits begin at row 3; the
             // two marks above it are not counted and the total stays at three.
             m.idDigits[2] = {};
             m.stray = {{4, 1}, {4, 2}};
         }),
         CardField::ID, "Error: ID has too few marks."},
        {"line marked twice", with([](CardMarks& m) { m.lines[2] = {3, 25}; }), CardField::LineA + 2,
         "Error: Score line C has 2 marks."},
        {"line marked three times", with([](CardMarks& m) { m.lines[11] = {1, 2, 50}; }), CardField::LineL,
         "Error: Score line L has 3 marks."},
        {"line not marked", with([](CardMarks&) {}), CardField::LineA + 2, "Error: Score line C has not been marked."},
    };
    for (const ErrorCase& c : cases) {
        const DecodedCard card = decode(c.marks);
        EXPECT_EQ(card[c.field], c.text) << c.what;
        // Judge and ID decide whether the card as a whole fails. A line's error stays in that
        // line's element, so Failed must be empty for it.
        const bool cardFails = c.field == CardField::Judge || c.field == CardField::ID;
        EXPECT_EQ(card[CardField::Failed], cardFails ? "Error" : "") << c.what;
    }
}

TEST(CardDecode, IdMarksCountOverTheFourColumnsTogether)
{
    // Thousands 1, hundreds marked 2 and 5, tens unmarked, units 7: the doubled column reads
    // its lower digit and the empty one 0.
    CardMarks m = CardMarks::clean(1, "1000", {});
    // The count looks at the total alone: 1 + 2 + 0 + 1 makes four marks, so the digits are read
    // as they stand.
    m.idDigits = {QList<int>{1}, {2, 5}, {}, {7}};
    EXPECT_EQ(decode(m)[CardField::ID], "1207");
    EXPECT_EQ(decode(CardMarks::clean(1, "1000", {}))[CardField::ID], "1000");
}

TEST(CardDecode, ALineMarkedOnlyInTheLastColumnIsFifty)
{
    CardMarks m = CardMarks::clean(1, "1234", {});
    // The value 50 sits in the characters at 108 and 109, just before the unread last one. A scan
    // that stopped a column early would report line A as unmarked.
    m.lines[0] = {50};
    m.lines[1] = {8, 30};
    const DecodedCard card = decode(m);
    EXPECT_EQ(card[CardField::LineA], "50");
    EXPECT_EQ(card[CardField::LineA + 1], "Error: Score line B has 2 marks.");
}

TEST(CardDecode, ABlankCard)
{
    DecodedCard expected;
    expected[0] = "Error";
    expected[1] = "Error: Judge number mark missing.";
    expected[2] = "Error: ID has no marks.";
    for (int line = 0; line < 12; ++line) expected[3 + line] = notMarked(char('A' + line));
    EXPECT_EQ(decode(blank()), expected);
    // A space is 0x20, which sets bit 5 alone. That bit carries no mark, so 111 spaces decode like
    // a blank card.
    EXPECT_EQ(ConvertCard(QByteArray(111, ' ')), expected);
    EXPECT_EQ(ConvertCard(QByteArray(111, '\0')), expected);  // NUL characters carry no marks
}

TEST(CardDecode, AJudgeErrorFailsTheCardWhileLineErrorsDoNot)
{
    CardMarks m = CardMarks::clean(1, "3333", {5, 5, 5, 5, 5, 5, 5});  // five lines unmarked
    // The seven values fill lines A to G. H to L hold errors, yet the card passes because judge
    // and ID were read.
    EXPECT_EQ(decode(m)[CardField::Failed], "");
    m.judges = {};
    EXPECT_EQ(decode(m)[CardField::Failed], "Error");
}

TEST(CardDecode, OneColumnReadAsJudgeIdAndScoreColumn)
{
    // First character "b" (rows 2 and 6), second "1" (rows 7 and 11).
    QByteArray image = CardImage(blank());
    // Two characters make a column: the first carries rows 1 to 6, the second rows 7 to 12.
    // Leaving bit 5 aside, 'b' (0x62) sets bits 1 and 6 and '1' (0x31) sets bits 0 and 4. In the
    // judge column rows 2 and 6 are ignored, and rows 7 and 11 are one mark too many.
    image[0] = 'b';
    image[1] = '1';
    EXPECT_EQ(ConvertCard(image)[CardField::Judge], "Error: Too many judge number marks.");

    // As the thousands column: rows 6, 7 and 11 are digits 3, 4 and 8; with one more mark
    // (digit 6 in the units column) the ID has four marks and the column reads its lowest
    // digit, 3.
    CardMarks units;
    units.idDigits[3] = {6};
    image = CardImage(units);
    // A digit is its row less 3, and row 2 lies above the digits, so it is not counted. The empty
    // hundreds and tens read 0, which gives 3006.
    image[2] = 'b';
    image[3] = '1';
    EXPECT_EQ(ConvertCard(image)[CardField::ID], "3006");

    // As column 10: lines B, F, G and K get the value 5.
    image = CardImage(blank());
    // Column 10 starts at character 2 * (10 - 1) = 18 and stands for 10 - 5 = 5. Here all twelve
    // rows count, row 1 being line A, so the four marks fall on four different lines and none is
    // doubled.
    image[18] = 'b';
    image[19] = '1';
    const DecodedCard card = ConvertCard(image);
    for (int line = 0; line < 12; ++line) {
        const bool marked = line == 1 || line == 5 || line == 6 || line == 10;
        EXPECT_EQ(card[CardField::LineA + line], marked ? "5" : notMarked(char('A' + line))) << line;
    }
}

TEST(CardDecode, WhatDoesNotCarryMarksIsNotRead)
{
    const CardMarks m = CardMarks::clean(4, "7315", {12, 34, 46});
    const DecodedCard expected = decode(m);

    CardMarks otherLast = m;  // the 111th character
    otherLast.last = '\x7f';
    EXPECT_EQ(decode(otherLast), expected);

    CardMarks noBit5 = m;
    noBit5.bit5 = false;
    EXPECT_EQ(decode(noBit5), expected);

    QByteArray highBit = CardImage(m);  // bit 7, which the line's parity may leave set
    for (char& c : highBit) c = static_cast<char>(c | 0x80);
    EXPECT_EQ(ConvertCard(highBit), expected);
}

// Every element of a decoded card is one of the texts it may hold, and element 0 says
// whether the judge or the ID failed.
void expectWellFormed(const DecodedCard& card)
{
    static const QRegularExpression judge(QStringLiteral("^[1-6]$"));
    static const QRegularExpression id(QStringLiteral("^[1-9][0-9]{3}$"));
    static const QRegularExpression value(QStringLiteral("^([1-9]|[1-4][0-9]|50)$"));
    // A line has fifty columns, so the count in its error runs from 2 to 50; a single mark is a
    // value, and no mark has its own wording.
    static const QRegularExpression lineError(
        QStringLiteral("^Error: Score line ([A-L]) has (not been marked|([2-9]|[1-4][0-9]|50) marks)\\.$"));
    const QStringList judgeErrors = {kJudgeMarkMissing, kJudgeMarksTooMany};
    const QStringList idErrors = {kIDNoMarks, kIDTooManyMarks, kIDTooFewMarks, kIDBelow1000};

    const bool judgeRead = judge.match(card[1]).hasMatch();
    const bool idRead = id.match(card[2]).hasMatch();
    ASSERT_TRUE(judgeRead || judgeErrors.contains(card[1])) << card[1].toStdString();
    ASSERT_TRUE(idRead || idErrors.contains(card[2])) << card[2].toStdString();
    ASSERT_EQ(card[0], judgeRead && idRead ? "" : "Error");
    for (int line = 0; line < 12; ++line) {
        const QString& text = card[3 + line];
        const QRegularExpressionMatch err = lineError.match(text);
        // The captured letter ties an error to its own line: a text naming line B in line A's
        // element has the right form but is still refused.
        ASSERT_TRUE(value.match(text).hasMatch() || (err.hasMatch() && err.captured(1) == QChar(u'A' + line)))
            << text.toStdString();
    }
}

TEST(CardDecode, RandomImagesAlwaysGiveFifteenWellFormedTexts)
{
    // The fixed seed draws the same images on each run, so a failure can be repeated.
    QRandomGenerator rng(20240611);
    for (int i = 0; i < 20000; ++i) {
        QByteArray image(111, '\0');
        const int top = i % 2 ? 256 : 128;  // half with bit 7 noise
        for (char& c : image) c = static_cast<char>(rng.bounded(top));
        expectWellFormed(ConvertCard(image));
    }
    // Texts of other lengths decode what they hold without reading past their end.
    for (int length : {0, 1, 2, 3, 10, 110, 112, 300}) {
        QByteArray text(length, '\0');
        for (char& c : text) c = static_cast<char>(rng.bounded(256));
        // An empty text must still yield all fifteen elements. 110 is one character short of a
        // card and 112 is one over.
        expectWellFormed(ConvertCard(text));
    }
}

TEST(CardDecode, RandomWellMarkedCardsReadBackTheirMarks)
{
    QRandomGenerator rng(7);
    for (int i = 0; i < 2000; ++i) {
        // The upper limits are excluded, so judges run from 1 to 6, IDs from 1000 to 9999 and
        // scores from 1 to 50, the ranges that decode without an error.
        const int judge = rng.bounded(1, 7);
        const QString id = QString::number(rng.bounded(1000, 10000));
        QList<int> values;
        for (int k = 0; k < 12; ++k) values.append(rng.bounded(1, 51));
        const DecodedCard card = decode(CardMarks::clean(judge, id, values));
        ASSERT_EQ(card[CardField::Failed], "");
        ASSERT_EQ(card[CardField::Judge], QString::number(judge));
        ASSERT_EQ(card[CardField::ID], id);
        for (int k = 0; k < 12; ++k) ASSERT_EQ(card[CardField::LineA + k], QString::number(values[k]));
    }
}

} // namespace
