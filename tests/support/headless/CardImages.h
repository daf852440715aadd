#pragma once
// Score cards for the simulated card reader: marks as a judge makes them, turned into the
// image the reader sends, framed as either model frames it; the reader's side of its
// commands; line noise. Written from the card's layout and the reader's protocol alone,
// without the program's decoder or constants, so that tests check the program against the
// layout rather than against itself. Qt Core only: the reader process uses it too.

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <array>
#include <utility>

enum class SimModel { Acp100, Acp200 };

struct CardMarks {
    QList<int> judges;                   // judge numbers marked in column 1 (1..6)
    std::array<QList<int>, 4> idDigits;  // digits marked in each ID column, thousands first
    std::array<QList<int>, 12> lines;    // values (1..50) marked on lines A..L
    QList<std::pair<int, int>> stray;    // further marks as (column 1..55, row 1..12)
    char last = ' ';                     // the 111th character, which the decoder never reads
    bool bit5 = true;                    // set the markless bit 5 in every character

    // A well-marked card: one judge mark, one mark per ID digit, and one value on each of
    // the first values.size() lines.
    static CardMarks clean(int judge, const QString& id, const QList<int>& values);
};

// The 111-character image of a card.
QByteArray CardImage(const CardMarks& marks);

QByteArray SimTerminator(SimModel model);  // "G" CR, "(" CR
QByteArray SimEnable(SimModel model);      // the reader's accept-mode command
QByteArray SimDisable(SimModel model);

struct FrameStyle {
    int leading = 0;         // terminators before the card
    int trailing = 1;        // terminators after it
    bool lowerCase = false;  // "g" CR in place of "G" CR
};
QByteArray FrameCard(const QByteArray& image, SimModel model, FrameStyle style = {});

// Line noise: random 7-bit bytes, bytes with bit 7 set, NULs, or a mix of all three.
enum class NoiseKind { Random, HighBit, Nul, Mixed };
QByteArray Noise(QRandomGenerator& rng, int length, NoiseKind kind);

// The reader's side of the command bytes: logs every byte the station sends and follows
// accept mode by the commands of its own model. Bytes that make no command of its model are
// logged and otherwise ignored.
class ReaderCommands {
public:
    explicit ReaderCommands(SimModel model) : model_(model) {}
    void take(const QByteArray& bytes);
    const QByteArray& received() const { return received_; }
    bool accepting() const { return accepting_; }

private:
    SimModel model_;
    QByteArray received_;
    QByteArray pending_;
    bool accepting_ = false;
};
