/*
 * Sets up the event that import tests start from, turns list rows into text they can compare, and
 * writes the files they import.
 */
#include "ImportTest.h"

#include <QFile>

const QString ImportTest::kEventName = QStringLiteral("Spring Festival 2025");

void ImportTest::SetUp()
{
    RosterTest::SetUp();
    buildEvent(FullEventSize{.rooms = 8, .judges = 3, .directors = 0, .plainStudents = 0, .linkGroups = 0,
                             .primaryCategories = 0, .judged = false, .settings = true});
    ::Setup().Groups.setCell(0, 1, kEventName);
    ::Setup().Category.setCell(3, CategoryCol::Name, QStringLiteral("Clarinet"));
    ::Setup().Category.setCell(7, CategoryCol::Name, QStringLiteral("Trumpet"));
}

QStringList ImportTest::rowsOf(const ListModel& list, int first, int last)
{
    // Both ends count, so 0 and 3 give four cells; a negative last means the list's last column.
    if (last < 0) last = list.columnCount() - 1;
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = first; c <= last; ++c) cells << list.cell(r, c);
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

// The eol goes only between lines: "a" and "b" give a, eol, b, so a closing line end needs an
// empty last string.
QString ImportTest::writeLines(const QStringList& lines, const QString& eol)
{
    // Counting up first names the files f1.txt, f2.txt and so on, so a later call in the same test
    // leaves earlier files intact.
    const QString path = files_.filePath(QStringLiteral("f%1.txt").arg(++fileCount_));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.join(eol).toUtf8());
    return path;
}
