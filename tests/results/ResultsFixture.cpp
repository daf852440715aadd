#include "ResultsFixture.h"

#include "platform/core/Text.h"
#include "setup/SetupWindow.h"

void ResultsTest::SetUp()
{
    AppTest::SetUp();
    tester_ = std::make_unique<QAbstractItemModelTester>(&Results().rList,
                                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
}

void ResultsTest::TearDown()
{
    tester_.reset();
    AppTest::TearDown();
}

void ResultsTest::makeEvent(const QStringList& groups, int categories)
{
    ListBox& g = ::Setup().Groups;
    g.deleteAllRows();
    g.addRow({QString(), QStringLiteral("Spring Festival")});
    for (const QString& name : groups) g.addRow({QString(), name});
    ListBox& c = ::Setup().Category;
    c.deleteAllRows();
    c.setColumnCount(CategoryCol::FirstGroup + int(groups.size()));
    for (int r = 0; r < categories; ++r) {
        c.addRow({QString(), QString(), QStringLiteral("Cat %1").arg(r)});
        c.setCellCheck(r, CategoryCol::Active, true);
    }
}

void ResultsTest::setCounts(int categoryRow, const QStringList& counts)
{
    for (int g = 0; g < counts.size(); ++g)
        ::Setup().Category.setCell(categoryRow, CategoryCol::FirstGroup + g, counts[g]);
}

QString ResultsTest::reference(int categoryRow)
{
    return QStringLiteral("%1-Cat %2").arg(categoryRow, 2, 10, QLatin1Char('0')).arg(categoryRow);
}

int ResultsTest::addStudent(const QString& id, int categoryRow, double score, const QString& grade, const QString& kind,
                            const QString& link)
{
    const QString key = FormatNumber(99 - categoryRow, QStringLiteral("00")) + QLatin1Char('*') +
                        FormatNumber(score, QStringLiteral("0000.00")) + QStringLiteral("*010.00");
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
