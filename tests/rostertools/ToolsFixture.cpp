/*
 * Builds the event before each test, then lets tests add students, put models under a tester and
 * read the roster and link lists back as text. Two snapshots taken around an action can be
 * compared to show what it changed. The testers last until teardown.
 */
#include "ToolsFixture.h"

#include "platform/core/Text.h"
#include "results/ResultsWindow.h"

void ToolsTest::SetUp()
{
    RosterTest::SetUp();
    buildEvent(eventSize());
}

void ToolsTest::TearDown()
{
    // Testers go first, so none is still attached to a model while the base class tears down.
    testers_.clear();
    RosterTest::TearDown();
}

void ToolsTest::watch(QAbstractItemModel& model)
{
    // In Fatal mode a broken model rule ends the whole test program, not just the current test.
    testers_.push_back(
        std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal));
}

QStringList ToolsTest::allRecords()
{
    QStringList lines;
    for (const ListModel* list : {static_cast<const ListModel*>(&Students().StudentList),
                                  static_cast<const ListModel*>(&Links().Primary),
                                  static_cast<const ListModel*>(&Links().Secondary)}) {
        // The count line gives even an empty list an entry.
        lines << list->name() + QStringLiteral(": ") + QString::number(list->rowCount());
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->cell(r, c) + QLatin1Char('|') + ListModel::tagText(list->cellTag(r, c));
            lines << list->name() + QLatin1Char(' ') + cells.join(QLatin1Char('\t'));
        }
    }
    return lines;
}

QStringList ToolsTest::recordSet()
{
    QStringList lines = allRecords();
    lines.sort();
    return lines;
}

int ToolsTest::rowOf(const ListModel& list, const QString& first, const QString& category)
{
    // Case matters and the topmost match wins: "Anna" skips "ANNA".
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.cell(r, StudentCol::FirstName) == first && list.cell(r, StudentCol::Category).endsWith(category))
            return r;
    return -1;
}

void ToolsTest::scoreResult(const QString& id)
{
    Results().rList.addRow({QString(), QString(), id, QStringLiteral("Scored"), QStringLiteral("Student"),
                            QStringLiteral("School 001-10"), QStringLiteral("90.00")});
}

void ToolsTest::addPupils(int n, const QString& category, const QString& school, const QString& last)
{
    // Numbers are padded to two digits, so 1 gives "Pupil 01" but 100 gives "Pupil 100".
    for (int i = 1; i <= n; ++i)
        addStudent(QStringLiteral("Pupil %1").arg(i, 2, 10, QLatin1Char('0')), last, category, school);
}
