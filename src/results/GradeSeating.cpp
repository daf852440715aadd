// Grade-restricted seating: a group count such as "12-9,10" gives its group twelve seats for
// students of grades 9 and 10 only. It runs after the plain seating of every ranking and,
// when any group count names grades, rebuilds every category block: group after group, each
// seat takes the best-ranked student of the block not seated yet whose grade the group
// accepts; the rest follow unseated, in ranking order.

#include "results/ResultsWindow.h"

#include "formats/CategoryReference.h"
#include "platform/core/Text.h"
#include "setup/SetupWindow.h"

#include <algorithm>
#include <numeric>

namespace {

const QString kSecondary = QStringLiteral("Secondary");

bool isSecondary(const ListModel& list, int row)
{
    return CiEquals(ListModel::tagText(list.cellTag(row, ResultsTag::Kind)), kSecondary);
}

// A student's grade: the last two characters of the school-grade cell.
int gradeOf(const QString& schoolGrade) { return IntVal(schoolGrade.right(2)); }

bool accepts(const std::vector<int>& grades, int grade)
{
    return grades.empty() || grades.front() == -1 || std::find(grades.begin(), grades.end(), grade) != grades.end();
}

// The category row a block is seated by: the category it names (CategoryLookup), else the row
// the reference's number names; -1 when neither exists.
int categoryRowOf(const QString& reference)
{
    const CategoryLookup categories = Setup().categoryLookup();
    const int named = categories.rowOf(reference);
    if (named >= 0) return named;
    const int numbered = CategoryReferenceNumber(reference);
    return numbered >= 0 && numbered < categories.count() ? numbered : -1;
}

} // namespace

bool ResultsWindow::IsGradeRestricted(const QString& groupCount)
{
    return groupCount.contains(QLatin1Char('-')) && !groupCount.endsWith(QLatin1Char('-'));
}

std::vector<int> ResultsWindow::FindAcceptedGrades(const QString& groupCount)
{
    const qsizetype hyphen = groupCount.indexOf(QLatin1Char('-'));
    if (hyphen < 0 || hyphen == groupCount.size() - 1) return {-1};
    std::vector<int> grades;
    for (const QString& piece : groupCount.mid(hyphen + 1).split(QLatin1Char(','))) grades.push_back(IntVal(piece));
    return grades;
}

bool ResultsWindow::AreThereGradeSpecifications() const
{
    const ListBox& cat = Setup().Category;
    const int groups = SeatingGroupCount();
    for (int r = 0; r < cat.rowCount(); ++r)
        for (int g = 1; g <= groups && CategorySeatsStudents(r); ++g)
            if (IsGradeRestricted(cat.cell(r, CategoryCol::GroupBase + g))) return true;
    return false;
}

std::vector<QString> ResultsWindow::CreateGroupArray(int categoryRow) const
{
    const ListBox& cat = Setup().Category;
    std::vector<QString> seats;
    for (int g = 1; g <= SeatingGroupCount(); ++g) {
        const QString name = Setup().Groups.cell(g, 1);
        seats.insert(seats.end(), size_t(GroupSeats(cat.cell(categoryRow, CategoryCol::GroupBase + g))), name);
    }
    return seats;
}

void ResultsWindow::AdjustForGradeLevel()
{
    Used.clear();
    const int n = rList.rowCount();
    if (n == 0 || !AreThereGradeSpecifications()) return;
    Used.assign(static_cast<size_t>(n), 0);

    // Blocks: runs of one category among the rows that are not secondary records'; the rows
    // between a block's first and last row belong to it whatever their kind.
    std::vector<std::pair<int, int>> blocks;
    QString current;
    for (int r = 0; r < n; ++r) {
        if (isSecondary(rList, r)) continue;
        const QString reference = rList.cell(r, ResultsCol::Category);
        if (blocks.empty() || !CiEquals(reference, current)) {
            blocks.push_back({r, r});
            current = reference;
        } else {
            blocks.back().second = r;
        }
    }

    // The new order of every row (rows outside the blocks stay) and the group of each place.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::vector<QString> groupOf(static_cast<size_t>(n));
    std::vector<char> rebuilt(static_cast<size_t>(n), 0);
    for (const auto& [first, last] : blocks) {
        std::vector<int> blockOrder;
        std::vector<QString> blockGroups;
        AdjustForGrades(first, last, blockOrder, blockGroups);
        if (blockOrder.empty()) continue;
        for (int k = 0; k <= last - first; ++k) {
            order[size_t(first + k)] = blockOrder[size_t(k)];
            groupOf[size_t(first + k)] = blockGroups[size_t(k)];
            rebuilt[size_t(first + k)] = 1;
        }
    }
    rList.permuteRows(order);

    // Numbering, block by block: each group from 001; neighbouring groups of one name count
    // on as one run.
    for (const auto& [first, last] : blocks) {
        if (!rebuilt[size_t(first)]) continue;
        QString group;
        int place = 0;
        for (int r = first; r <= last; ++r) {
            const QString& name = groupOf[size_t(r)];
            if (name.isEmpty()) {
                rList.setCell(r, ResultsCol::Group, QString());
                continue;
            }
            if (name != group) {
                group = name;
                place = 0;
            }
            rList.setCell(r, ResultsCol::Group, SeatNumber(++place, name));
        }
    }
}

void ResultsWindow::AdjustForGrades(int first, int last, std::vector<int>& order, std::vector<QString>& groups)
{
    const int categoryRow = categoryRowOf(rList.cell(first, ResultsCol::Category));
    // A category the set-up no longer knows keeps the seats plain seating gave it; a linked
    // category keeps none.
    if (categoryRow < 0 || !CategorySeatsStudents(categoryRow)) return;
    const ListBox& cat = Setup().Category;
    const int size = last - first + 1;
    std::vector<int> grades(static_cast<size_t>(size));
    for (int k = 0; k < size; ++k) grades[size_t(k)] = gradeOf(rList.cell(first + k, ResultsCol::School));

    // One pass over the block per group takes the same students as filling its seats one by
    // one, each seat with the best unused eligible student: the block is in ranking order.
    for (int g = 1; g <= SeatingGroupCount(); ++g) {
        const QString count = cat.cell(categoryRow, CategoryCol::GroupBase + g);
        int seats = std::min(GroupSeats(count), size - int(order.size()));
        if (seats <= 0) continue;
        const std::vector<int> accepted = FindAcceptedGrades(count);
        const QString name = Setup().Groups.cell(g, 1);
        for (int k = 0; k < size && seats > 0; ++k) {
            if (Used[size_t(first + k)] || !accepts(accepted, grades[size_t(k)])) continue;
            Used[size_t(first + k)] = 1;
            order.push_back(first + k);
            groups.push_back(name);
            --seats;
        }
    }
    // The students left over follow, unseated, in ranking order.
    for (int k = 0; k < size; ++k) {
        if (Used[size_t(first + k)]) continue;
        Used[size_t(first + k)] = 1;
        order.push_back(first + k);
        groups.push_back(QString());
    }
}
