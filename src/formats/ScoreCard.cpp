#include "formats/ScoreCard.h"

#include "platform/core/Text.h"

#include <algorithm>

namespace {

char seven(char c) { return static_cast<char>(static_cast<unsigned char>(c) & 0x7F); }

// The six marks of a character as a number 0..63: bits 4..0 stay, bit 6 moves down to bit 5
// and the markless bit 5 is dropped.
int marksOf(char ch)
{
    const int c = static_cast<unsigned char>(ch) & 0x7F;
    return ((c & 0x40) >> 1) | (c & 0x1F);
}

bool sameIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), b.data(), a.size()) == 0;
}

QString lineLetter(int line) { return QString(QChar(u'A' + line)); }

} // namespace

ReaderModel ReaderModelNamed(const QString& name)
{
    if (CiEquals(name, QStringLiteral("ACP-100"))) return ReaderModel::Acp100;
    if (CiEquals(name, QStringLiteral("ACP-200"))) return ReaderModel::Acp200;
    return ReaderModel::None;
}

QByteArray FrameTerminator(ReaderModel model)
{
    switch (model) {
    case ReaderModel::Acp100: return QByteArrayLiteral("G\r");
    case ReaderModel::Acp200: return QByteArrayLiteral("(\r");
    case ReaderModel::None: break;
    }
    return {};
}

QByteArray ReaderEnableCommand(ReaderModel model)
{
    switch (model) {
    case ReaderModel::Acp100: return QByteArrayLiteral("\x12\x1b" "E\x12" "E");
    case ReaderModel::Acp200: return QByteArrayLiteral("\x1b" "E\r");
    case ReaderModel::None: break;
    }
    return {};
}

QByteArray ReaderDisableCommand(ReaderModel model)
{
    // The ACP-100 disable command ends in DC2 "E" like its enable command.
    switch (model) {
    case ReaderModel::Acp100: return QByteArrayLiteral("\x12\x1b" "D\x12" "E");
    case ReaderModel::Acp200: return QByteArrayLiteral("\x1b" "D\r");
    case ReaderModel::None: break;
    }
    return {};
}

CardBatch FrameBatch(QByteArrayView text, ReaderModel model)
{
    QByteArray masked(text.data(), text.size());
    std::transform(masked.begin(), masked.end(), masked.begin(), seven);

    const QByteArray terminator = FrameTerminator(model);
    QByteArrayView rest(masked);
    if (!terminator.isEmpty()) {
        const qsizetype n = terminator.size();
        while (rest.size() >= n && sameIgnoringCase(rest.first(n), terminator)) rest = rest.sliced(n);
        while (rest.size() >= n && sameIgnoringCase(rest.last(n), terminator)) rest.chop(n);
    }

    CardBatch batch;
    if (rest.size() == kCardLength) {
        batch.kind = CardBatch::Kind::Card;
        batch.card = rest.toByteArray();
    } else {
        batch.kind = rest.size() > kCardLength ? CardBatch::Kind::BadFeed : CardBatch::Kind::Short;
    }
    return batch;
}

QString ScoreLineNotMarked(int line)
{
    return QStringLiteral("Error: Score line %1 has not been marked.").arg(lineLetter(line));
}

QString ScoreLineMarkedMany(int line, int marks)
{
    return QStringLiteral("Error: Score line %1 has %2 marks.").arg(lineLetter(line)).arg(marks);
}

DecodedCard ConvertCard(QByteArrayView card)
{
    int judgeMarks = 0;
    int judge = 0;
    int idMarks = 0;
    std::array<int, 4> digits{};
    std::array<int, 12> lineMarks{};
    std::array<int, 12> lineValue{};

    // A column is read when its pair starts at or before the card's second-last character,
    // so the 111th character never belongs to a column.
    const qsizetype columns = std::min<qsizetype>((card.size() - 1) / 2, kCardColumns);
    for (int c = 1; c <= columns; ++c) {
        // Rows 1..12 are bits 0..11 of the column's mark word.
        const int word = 64 * marksOf(card[2 * c - 1]) + marksOf(card[2 * c - 2]);
        if (word == 0) continue;
        const auto marked = [word](int row) { return (word >> (row - 1)) & 1; };
        if (c == 1) {
            for (int row = 12; row >= 7; --row)
                if (marked(row)) {
                    ++judgeMarks;
                    judge = row - 6;
                }
        } else if (c <= 5) {
            // Walking downwards, the lowest marked digit is the one that stands.
            for (int row = 12; row >= 3; --row)
                if (marked(row)) {
                    ++idMarks;
                    digits[c - 2] = row - 3;
                }
        } else {
            // Walking the columns left to right, the rightmost mark's value stands.
            for (int row = 1; row <= 12; ++row)
                if (marked(row)) {
                    ++lineMarks[row - 1];
                    lineValue[row - 1] = c - 5;
                }
        }
    }

    DecodedCard out;
    bool failed = false;

    if (judgeMarks == 1) {
        out[CardField::Judge] = QString::number(judge);
    } else {
        out[CardField::Judge] = QString::fromLatin1(judgeMarks == 0 ? kJudgeMarkMissing : kJudgeMarksTooMany);
        failed = true;
    }

    // Four marks over the four columns together make an ID, wherever they stand: an empty
    // column reads 0 and a doubled one its lower digit.
    if (idMarks == 4 && digits[0] != 0) {
        out[CardField::ID] = QStringLiteral("%1%2%3%4").arg(digits[0]).arg(digits[1]).arg(digits[2]).arg(digits[3]);
    } else {
        const char* why = idMarks == 0  ? kIDNoMarks
                          : idMarks > 4 ? kIDTooManyMarks
                          : idMarks < 4 ? kIDTooFewMarks
                                        : kIDBelow1000;
        out[CardField::ID] = QString::fromLatin1(why);
        failed = true;
    }

    for (int line = 0; line < 12; ++line) {
        QString& text = out[CardField::LineA + line];
        if (lineMarks[line] == 1) text = QString::number(lineValue[line]);
        else if (lineMarks[line] == 0) text = ScoreLineNotMarked(line);
        else text = ScoreLineMarkedMany(line, lineMarks[line]);
    }

    // Score-line errors are settled line by line later; only an unreadable judge or ID makes
    // the card as a whole a failed one.
    if (failed) out[CardField::Failed] = QString::fromLatin1(kCardFailed);
    return out;
}
