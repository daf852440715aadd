// Sorting the roster: one text key per row for each sortable heading, compared ignoring letter
// case; the heading press that asks for the secondary order of a judge-room sort.
//
// Numbers in the keys have fixed widths and last names are padded with dots, so that text
// order is the order of the numbers and of the names: the dot sorts before every letter and
// digit, so Smith comes before Smithers whatever their first names.

#include "roster/StudentsWindow.h"

#include "imports/ImportFromEmailsWindow.h"
#include "platform/core/Text.h"
#include "roster/SecondarySortWindow.h"

namespace {

const QString kDots(30, QLatin1Char('.'));

// The last name followed by its pad: dots that bring it to 30 characters while it is shorter
// than threshold. In the keys of the Last Name and School headings a longer name is followed
// by itself once more, so that it still sorts before the longer names it begins; the duplicate
// search and the roster tools rely on that form.
QString paddedLastName(const QString& last, int threshold, bool repeatLong)
{
    if (last.size() < threshold) return last + kDots.left(30 - int(last.size()));
    return repeatLong ? last + last : last;
}

} // namespace

QString StudentsWindow::TimeSortSting(const ListModel& list, int row, int column)
{
    QString t = list.cell(row, column);
    QString half = t.contains(QLatin1Char('p'), Qt::CaseInsensitive) ? QStringLiteral("pm") : QStringLiteral("am");
    const double hour = Val(t);
    if (hour < 10) t.prepend(QLatin1Char('0'));
    // 12 o'clock is noon in the schedule's times: it sorts between the morning and 1 pm.
    if (hour == 12) half = QStringLiteral("am");
    return half + t.left(5) + list.cell(row, StudentCol::Category).left(2);
}

QString StudentsWindow::StudentList_SortKey(int row, int column) const
{
    const ListModel& l = StudentList;
    auto cell = [&](int c) { return l.cell(row, c); };
    switch (column) {
    case StudentCol::LastName: {
        const QString key = paddedLastName(cell(StudentCol::LastName), 21, true) + cell(StudentCol::FirstName);
        if (RemoveDps.value())
            return key + cell(StudentCol::Gd) + cell(StudentCol::Category) + cell(StudentCol::School);
        return key + cell(StudentCol::Category);
    }
    case StudentCol::Category:
        return cell(StudentCol::Category) + cell(StudentCol::PLc);
    case StudentCol::School:
        return cell(StudentCol::School) + paddedLastName(cell(StudentCol::LastName), 21, true) +
               cell(StudentCol::FirstName);
    case StudentCol::EL: {
        // Early requests, then none, then late ones: an empty request is keyed "F".
        const QString request = cell(StudentCol::EL).isEmpty() ? QStringLiteral("F") : cell(StudentCol::EL);
        return cell(StudentCol::Jdg) + cell(StudentCol::Category).left(2) + request +
               TimeSortSting(l, row, StudentCol::Time);
    }
    case StudentCol::Time:
        return TimeSortSting(l, row, StudentCol::Time);
    case StudentCol::Jdg:
        if (CiEquals(Sort.text(), QStringLiteral("Alphabetical")))
            return cell(StudentCol::Jdg) + cell(StudentCol::Category).left(2) +
                   paddedLastName(cell(StudentCol::LastName), 30, false) + cell(StudentCol::FirstName);
        if (CiEquals(Sort.text(), QStringLiteral("Schedule")))
            return cell(StudentCol::Jdg) + TimeSortSting(l, row, StudentCol::Time) + cell(StudentCol::Category);
        return cell(column);
    default:
        return cell(column);
    }
}

bool StudentsWindow::StudentList_HeaderPressed(int column)
{
    // Any heading press takes the remote registration import window off the screen.
    ImportFromEmailsWindow& import = ImportFromEmails();
    import.hide();
    if (column != StudentCol::Jdg || import.NoSortWindow.value()) return false;
    SecondarySort().showModal();
    ImportFromEmails().close();
    // Cancel leaves the roster in its order.
    return Sort.text().isEmpty();
}

void StudentsWindow::SortRosterBy(int column)
{
    StudentList.setColumnSortDirection(column, 1);
    StudentList.pressHeader(column);
}
