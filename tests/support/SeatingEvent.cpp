/*
 * Fills the set-up's group and category lists with a small event, MakeSeatingEvent first because
 * it clears them and makes the columns SetGroupCounts writes to, and builds reference and ranking
 * texts from a category's row.
 */
#include "SeatingEvent.h"

#include "platform/core/Text.h"
#include "setup/SetupWindow.h"

void MakeSeatingEvent(const QString& event, const QStringList& groups, const QStringList& categories)
{
    ListBox& g = Setup().Groups;
    g.deleteAllRows();
    // Row 0 is the event itself; the groups follow from row 1.
    g.addRow({QString(), event});
    for (const QString& name : groups) g.addRow({QString(), name});
    ListBox& c = Setup().Category;
    c.deleteAllRows();
    c.setColumnCount(CategoryCol::FirstGroup + int(groups.size()));
    for (int r = 0; r < categories.size(); ++r) {
        c.addRow({QString(), QString(), categories[r]});
        c.setCellCheck(r, CategoryCol::Active, true);
    }
}

void SetGroupCounts(int categoryRow, const QStringList& counts)
{
    for (int g = 0; g < counts.size(); ++g) Setup().Category.setCell(categoryRow, CategoryCol::FirstGroup + g, counts[g]);
}

QString CategoryReference(int categoryRow)
{
    return QStringLiteral("%1-").arg(categoryRow, 2, 10, QLatin1Char('0')) +
           Setup().Category.cell(categoryRow, CategoryCol::Name);
}

QString PostedRankingKey(int categoryRow, double total)
{
    // Row 7 with a total of 85.5 gives "92*0085.50*010.00"; the fixed widths let text order follow
    // the numbers.
    return FormatNumber(99 - categoryRow, QStringLiteral("00")) + QLatin1Char('*') +
           FormatNumber(total, QStringLiteral("0000.00")) + QStringLiteral("*010.00");
}
