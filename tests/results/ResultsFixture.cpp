/*
 * Builds the small events and hand-made results rows that the tests rank, seat and filter. A model
 * tester watches the results list from the moment the program starts until just before it ends.
 * Rows are appended unseated with their ranking key in place, so ranking and seating happen only
 * when a test asks for them.
 */
#include "ResultsFixture.h"

#include "platform/core/Text.h"
#include "setup/SetupWindow.h"
#include "support/SeatingEvent.h"

void ResultsTest::SetUp()
{
    AppTest::SetUp();
    tester_ = std::make_unique<QAbstractItemModelTester>(&Results().rList,
                                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
}

void ResultsTest::TearDown()
{
    // The tester points at the results list's model, so it goes before the base class ends the
    // program.
    tester_.reset();
    AppTest::TearDown();
}

void ResultsTest::makeEvent(const QStringList& groups, int categories)
{
    QStringList names;
    for (int r = 0; r < categories; ++r) names << QStringLiteral("Cat %1").arg(r);
    MakeSeatingEvent(QStringLiteral("Spring Festival"), groups, names);
}

void ResultsTest::setCounts(int categoryRow, const QStringList& counts) { SetGroupCounts(categoryRow, counts); }

QString ResultsTest::reference(int categoryRow) { return CategoryReference(categoryRow); }

int ResultsTest::addStudent(const QString& id, int categoryRow, double score, const QString& grade, const QString& kind,
                            const QString& link)
{
    const QString key = PostedRankingKey(categoryRow, score);
    // The values follow the column order of the results list.
    results().addRow({QString(), reference(categoryRow), id, QStringLiteral("First") + id, QStringLiteral("Last") + id,
                      QStringLiteral("North-") + grade, FormatNumber(score, QStringLiteral("#.00")), key});
    const int r = results().lastIndex();
    results().setCellTag(r, ResultsTag::Kind, kind);
    results().setCellTag(r, ResultsTag::LinkKey, link);
    return r;
}

QStringList ResultsTest::column(int c) const
{
    QStringList out;
    for (int r = 0; r < Results().rList.rowCount(); ++r) out << Results().rList.cell(r, c);
    return out;
}
