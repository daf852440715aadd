// Score cards: 10,000 framed cards, as the reader sends them, framed and decoded.

#include "formats/CardFramer.h"
#include "formats/ScoreCard.h"
#include "support/headless/CardImages.h"
#include "support/headless/ManualTimer.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCards = 10000;

// Every student ID of a full event, judges 1 to 5 in turn, twelve marked lines each.
const std::vector<QByteArray>& framedCards()
{
    static const std::vector<QByteArray> cards = [] {
        QRandomGenerator rng(2024);
        std::vector<QByteArray> out;
        out.reserve(kCards);
        for (int i = 0; i < kCards; ++i) {
            QList<int> values;
            for (int k = 0; k < 12; ++k) values.append(rng.bounded(1, 51));
            const QString id = QString::number(1001 + i % 8999);
            out.push_back(FrameCard(CardImage(CardMarks::clean(1 + i % 5, id, values)), SimModel::Acp100));
        }
        return out;
    }();
    return cards;
}

void BM_FrameAndDecode10000Cards(benchmark::State& state)
{
    const std::vector<QByteArray>& cards = framedCards();
    for (auto _ : state) {
        int decoded = 0;
        for (const QByteArray& text : cards) {
            const CardBatch batch = FrameBatch(text, ReaderModel::Acp100);
            const DecodedCard card = ConvertCard(batch.card);
            decoded += card[CardField::Failed].isEmpty();
        }
        if (decoded != kCards) state.SkipWithError("a card did not decode");
    }
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_FrameAndDecode10000Cards)->Unit(benchmark::kMillisecond);

// The whole byte path: each card arrives in two pieces, the line falls quiet, the batch is
// framed and decoded.
void BM_ReaderBytesToDecodedCards10000(benchmark::State& state)
{
    const std::vector<QByteArray>& cards = framedCards();
    auto* quiet = new ManualTimer;
    CardFramer framer{std::unique_ptr<OneShotTimer>(quiet)};
    int decoded = 0;
    framer.HandOver = [&](const QByteArray& batch) {
        decoded += ConvertCard(FrameBatch(batch, ReaderModel::Acp100).card)[CardField::Failed].isEmpty();
    };
    for (auto _ : state) {
        decoded = 0;
        for (const QByteArray& text : cards) {
            framer.feed(QByteArrayView(text).first(60));
            framer.feed(QByteArrayView(text).sliced(60));
            quiet->fire();
        }
        if (decoded != kCards) state.SkipWithError("a card did not decode");
    }
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_ReaderBytesToDecodedCards10000)->Unit(benchmark::kMillisecond);

} // namespace
