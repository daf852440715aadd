#pragma once
// Score cards as the card reader sends them: the reader models and their command bytes, the
// framing of a batch of reader text, and the decoding of one card image into its fifteen
// texts. Pure code on bytes: nothing here touches a port, a window or a dialog.
//
// A card image is 111 characters of 7-bit text. Characters 1 to 110 are 55 columns of two
// characters; character 111 is never read. Each character carries six marks in bits 6, 4, 3,
// 2, 1 and 0 (bit 5 carries none, so a blank has no marks). A column's twelve rows, from the
// bottom: rows 1-6 are the first character's bits 0, 1, 2, 3, 4, 6; rows 7-12 the second
// character's bits 0, 1, 2, 3, 4, 6.
//
//   column 1       the judge number: judge j is row j + 6 (the first character is not read)
//   columns 2-5    the student ID, thousands digit first: digit d is row d + 3
//                  (rows 1 and 2 are not read)
//   columns 6-55   score values: a mark in column c on row k gives line k (A = 1 .. L = 12)
//                  the value c - 5

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// The card reader models the station can drive. Anything else is None: no frame terminator,
// no commands.
enum class ReaderModel { None, Acp100, Acp200 };

// The model named by a text ("ACP-100" or "ACP-200", letter case ignored); None otherwise.
ReaderModel ReaderModelNamed(const QString& name);

// The two characters with which the model ends (and may begin) every card it sends:
// "G" CR for the ACP-100, "(" CR for the ACP-200, nothing for None.
QByteArray FrameTerminator(ReaderModel model);

// The commands that put the reader into accept mode and take it out again; each is written
// in one piece. Empty for None.
QByteArray ReaderEnableCommand(ReaderModel model);
QByteArray ReaderDisableCommand(ReaderModel model);

inline constexpr int kCardLength = 111;
inline constexpr int kCardColumns = 55;

// What one batch of reader text holds once the frame terminators are cut off both ends.
struct CardBatch {
    enum class Kind {
        Card,     // exactly one card image
        BadFeed,  // more than one card's worth (two cards at once, another model's frame ...)
        Short,    // less than a card: not a card at all
    };
    Kind kind = Kind::Short;
    QByteArray card;  // the 111-character image when kind is Card
};

// Frames one batch: every character is taken as 7-bit text (bit 7 cleared, NUL kept as a
// character), then the model's terminator is cut off the front as often as it stands there
// and off the end likewise, letter case ignored ("g" CR ends an ACP-100 card too). A
// terminator inside the text is left alone.
CardBatch FrameBatch(QByteArrayView text, ReaderModel model);

// The fifteen texts of a decoded card.
using DecodedCard = std::array<QString, 15>;

// Where each field stands in a decoded card.
namespace CardField {
inline constexpr int Failed = 0;  // "Error" when the judge number or the ID failed
inline constexpr int Judge = 1;   // "1" to "6", or an error text
inline constexpr int ID = 2;      // four digits, the first not 0, or an error text
inline constexpr int LineA = 3;   // lines A (3) to L (14): "1" to "50", or an error text
inline constexpr int LineL = 14;
} // namespace CardField

// The error texts. Every one begins with "Error", so its numeric value is 0 and later steps
// tell a read field from a failed one by that value alone.
inline constexpr char kCardFailed[] = "Error";
inline constexpr char kJudgeMarkMissing[] = "Error: Judge number mark missing.";
inline constexpr char kJudgeMarksTooMany[] = "Error: Too many judge number marks.";
inline constexpr char kIDNoMarks[] = "Error: ID has no marks.";
inline constexpr char kIDTooManyMarks[] = "Error: ID has too many marks.";
inline constexpr char kIDTooFewMarks[] = "Error: ID has too few marks.";
inline constexpr char kIDBelow1000[] = "Error: ID";
// "Error: Score line C has not been marked." for line 2 (A = 0).
QString ScoreLineNotMarked(int line);
// "Error: Score line C has 3 marks." for line 2 (A = 0).
QString ScoreLineMarkedMany(int line, int marks);

// Decodes a card image. Every field is decoded, whether or not the student's score set uses
// it, and decoding never stops early: a field not marked exactly once gets its error text.
// With several marks the ID column's lowest digit and a line's rightmost value are kept,
// which only matters to the corrections that follow. Meant for 111-character images; a
// shorter text decodes the columns it has, a longer one its first 55 columns.
DecodedCard ConvertCard(QByteArrayView card);
