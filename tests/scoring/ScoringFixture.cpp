/*
 * Prepares a started program for tests of judged cards, with rows written straight into the judged
 * and results lists. SetUp attaches model testers to those lists and the statistics list, and they
 * watch the changes the row helpers make until TearDown drops them. buildEvent is a separate step,
 * as SetUp makes no event of its own. The row helpers return the new row's index, for later reads
 * or changes.
 */
#include "ScoringFixture.h"

#include "platform/core/Text.h"
#include "scoring/StatisticsWindow.h"
#include "setup/SetupWindow.h"

void ScoringTest::SetUp()
{
    AppTest::SetUp();
    // Fatal mode ends the run at the first inconsistency a tester finds, instead of only logging
    // it.
    for (ListModel* m : std::initializer_list<ListModel*>{&Judged().JudgedList, &Results().rList, &Statistics().StatsList})
        testers_.push_back(
            std::make_unique<QAbstractItemModelTester>(m, QAbstractItemModelTester::FailureReportingMode::Fatal));
}

void ScoringTest::TearDown()
{
    // The testers go first, so none still watches a list while the base class tears down.
    testers_.clear();
    AppTest::TearDown();
}

void ScoringTest::buildEvent(int judges)
{
    const FullEventSize size{.rooms = 4, .judges = judges, .directors = 3, .plainStudents = 0,
        .linkGroups = 0, .primaryCategories = 1, .secondariesPerGroup = 2, .judged = false};
    BuildFullEvent(size);
}

int ScoringTest::addCard(const Card& card)
{
    QStringList cells{card.id, card.score, card.stamp};
    cells << card.raws;
    judged().addRow(cells);
    const int r = judged().lastIndex();
    judged().setCellTag(r, JudgedTag::PrimaryOrSecondaries, card.link);
    judged().setCellTag(r, JudgedTag::Category, card.category);
    judged().setCellTag(r, JudgedTag::Kind, card.kind);
    // The prefix falls as the category number rises: category "04" with a total of 87.5 gives the
    // tag "95-0087.50".
    const QString prefix = FormatNumber(99 - Val(card.category.left(2)), QStringLiteral("00")) + QLatin1Char('-');
    double sum = 0;
    for (int j = 0; j < card.judgeTotals.size(); ++j) {
        judged().setCellTag(r, JudgedTag::judgeTotal(j + 1),
                            prefix + FormatNumber(Val(card.judgeTotals[j]), QStringLiteral("0000.00")));
        sum += Val(card.judgeTotals[j]);
    }
    // A card without judge totals gets no sum tag at all, not a sum of "0000.00".
    if (!card.judgeTotals.isEmpty()) judged().setCellTag(r, JudgedTag::JudgeTotalSum, FormatNumber(sum, QStringLiteral("0000.00")));
    return r;
}

int ScoringTest::addResult(const QString& id, const QString& category, const QString& score, const QString& key,
                           const QString& kind, const QString& link)
{
    results().addRow({QString(), category, id, QStringLiteral("First") + id, QStringLiteral("Last") + id,
                      QStringLiteral("School 001-10"), score, key});
    const int r = results().lastIndex();
    results().setCellTag(r, ResultsTag::Kind, kind);
    results().setCellTag(r, ResultsTag::LinkKey, link);
    return r;
}

QStringList ScoringTest::tagColumn(const ListModel& list, int column) const
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) out << tag(list, r, column);
    return out;
}

QStringList ScoringTest::cellColumn(const ListModel& list, int column) const
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) out << list.cell(r, column);
    return out;
}

int ScoringTest::rowOf(const ListModel& list, int column, const QString& text)
{
    // The match is exact, and the topmost row wins when the text repeats.
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.cell(r, column) == text) return r;
    return -1;
}
