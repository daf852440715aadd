/*
 * Makes the bytes a card reader would send and follows the commands sent to it. CardImage collects
 * the marks by column and packs each column into two characters, and FrameCard puts the model's
 * terminators round the result. ReaderCommands keeps track of whether the reader has been switched
 * on or off.
 */
#include "support/headless/CardImages.h"

namespace {

// A character holding six marks (bits 0..5 of v stand for rows bits 0..4 and 6 of the code).
char markChar(int v, bool bit5)
{
    // Rows 1 and 6 are v = 0x21 and give 0x41, "A"; with bit5 set they give 0x61, "a", which holds
    // the same marks.
    return static_cast<char>((bit5 ? 0x20 : 0) | ((v & 0x20) << 1) | (v & 0x1F));
}

void mark(std::array<int, 56>& words, int column, int row)
{
    // Places off the card are dropped silently, so a card with values out of range can still be
    // built.
    if (column >= 1 && column <= 55 && row >= 1 && row <= 12) words[column] |= 1 << (row - 1);
}

} // namespace

CardMarks CardMarks::clean(int judge, const QString& id, const QList<int>& values)
{
    CardMarks m;
    m.judges = {judge};
    for (int i = 0; i < 4 && i < id.size(); ++i) m.idDigits[i] = {id[i].digitValue()};
    for (int k = 0; k < values.size() && k < 12; ++k) m.lines[k] = {values[k]};
    return m;
}

QByteArray CardImage(const CardMarks& m)
{
    std::array<int, 56> words{};  // words[c]: the marks of column c, row r in bit r - 1
    for (int j : m.judges) mark(words, 1, j + 6);
    // Digit 0 goes to row 3 and digit 9 to row 12, in columns 2 to 5.
    for (int c = 0; c < 4; ++c)
        for (int d : m.idDigits[c]) mark(words, 2 + c, d + 3);
    for (int line = 0; line < 12; ++line)
        for (int value : m.lines[line]) mark(words, value + 5, line + 1);
    for (const auto& [column, row] : m.stray) mark(words, column, row);

    QByteArray image;
    // Two characters for each of 55 columns, and the closing one.
    image.reserve(111);
    for (int c = 1; c <= 55; ++c) {
        image.append(markChar(words[c] & 63, m.bit5));  // rows 1..6
        image.append(markChar(words[c] >> 6, m.bit5));  // rows 7..12
    }
    image.append(m.last);
    return image;
}

QByteArray SimTerminator(SimModel model) { return model == SimModel::Acp100 ? "G\r" : "(\r"; }

QByteArray SimEnable(SimModel model)
{
    return model == SimModel::Acp100 ? QByteArray("\x12\x1b\x45\x12\x45") : QByteArray("\x1b\x45\x0d");
}

QByteArray SimDisable(SimModel model)
{
    return model == SimModel::Acp100 ? QByteArray("\x12\x1b\x44\x12\x45") : QByteArray("\x1b\x44\x0d");
}

QByteArray FrameCard(const QByteArray& image, SimModel model, FrameStyle style)
{
    QByteArray t = SimTerminator(model);
    // Changes only the "G" terminator, as "(" has no lower case.
    if (style.lowerCase) t = t.toLower();
    return t.repeated(style.leading) + image + t.repeated(style.trailing);
}

QByteArray Noise(QRandomGenerator& rng, int length, NoiseKind kind)
{
    QByteArray bytes(length, '\0');
    for (char& b : bytes) {
        NoiseKind k = kind;
        if (k == NoiseKind::Mixed) k = static_cast<NoiseKind>(rng.bounded(3));
        switch (k) {
        case NoiseKind::Random: b = static_cast<char>(rng.bounded(128)); break;
        case NoiseKind::HighBit: b = static_cast<char>(0x80 | rng.bounded(128)); break;
        case NoiseKind::Nul:
        case NoiseKind::Mixed: b = '\0'; break;
        }
    }
    return bytes;
}

void ReaderCommands::take(const QByteArray& bytes)
{
    received_ += bytes;
    pending_ += bytes;
    const QByteArray on = SimEnable(model_);
    const QByteArray off = SimDisable(model_);
    // Bytes are kept in pending_ between calls, so a command split over two of them is still
    // recognised once its end arrives.
    while (!pending_.isEmpty()) {
        if (pending_.startsWith(on)) {
            accepting_ = true;
            pending_.remove(0, on.size());
        } else if (pending_.startsWith(off)) {
            accepting_ = false;
            pending_.remove(0, off.size());
        } else if (on.startsWith(pending_) || off.startsWith(pending_)) {
            break;  // the start of a command; the rest is still on its way
        } else {
            // No command starts here, so one byte goes and the search resumes at the next; a stray
            // byte before a command does not hide it.
            pending_.remove(0, 1);
        }
    }
}
