#include "ImportTest.h"

const QString ImportTest::kEventName = QStringLiteral("Spring Festival 2025");

void ImportTest::SetUp()
{
    RosterTest::SetUp();
    FullEventSize size;
    size.rooms = 8;
    size.judges = 3;
    size.directors = 0;
    size.plainStudents = 0;
    size.linkGroups = 0;
    size.primaryCategories = 0;
    size.judged = false;
    size.settings = true;
    buildEvent(size);
    ::Setup().Groups.setCell(0, 1, kEventName);
    ::Setup().Category.setCell(3, CategoryCol::Name, QStringLiteral("Clarinet"));
    ::Setup().Category.setCell(7, CategoryCol::Name, QStringLiteral("Trumpet"));
}

QStringList ImportTest::rowsOf(const ListModel& list, int first, int last)
{
    if (last < 0) last = list.columnCount() - 1;
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = first; c <= last; ++c) cells << list.cell(r, c);
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}
