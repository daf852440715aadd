// Score cards from the reader: any bytes, framed for each reader model and decoded, give
// fifteen texts in which every field is either read or carries an error text.

#include "FuzzCheck.h"
#include "formats/ScoreCard.h"
#include "platform/core/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (ReaderModel model : {ReaderModel::None, ReaderModel::Acp100, ReaderModel::Acp200}) {
        const CardBatch batch = FrameBatch(bytes, model);
        check(batch.kind != CardBatch::Kind::Card || batch.card.size() == kCardLength);
        for (char c : batch.card) check((static_cast<unsigned char>(c) & 0x80) == 0);
    }
    // Any text is decoded as far as it goes; an image's fields are read or name their error.
    const DecodedCard card = ConvertCard(bytes);
    for (int f = CardField::Judge; f <= CardField::LineL; ++f) {
        const QString& field = card[size_t(f)];
        check(field.startsWith(QLatin1String(kCardFailed)) || Val(field) >= 1);
    }
    if (card[CardField::Failed] != QLatin1String(kCardFailed)) {
        check(Val(card[CardField::Judge]) >= 1 && Val(card[CardField::Judge]) <= 6);
        check(Val(card[CardField::ID]) >= 1000 && Val(card[CardField::ID]) <= 9999);
    }
    return 0;
}
