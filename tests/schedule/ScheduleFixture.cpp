/*
 * Builds the small event the schedule tests run on and gives them ways to act on it and read it
 * back. Set-up runs the base fixture first, then fills the event, and the helpers work on that
 * shared roster. Some drive the real view and dialog, as a user would, while shareRoom writes
 * cells directly. The readers turn lists into strings, so that a test can compare the state before
 * and after a step.
 */
#include "ScheduleFixture.h"

#include "platform/core/Text.h"

#include <QTableView>
#include <QTest>

#include <algorithm>

void ScheduleTest::SetUp()
{
    RosterTest::SetUp();
    buildEvent(scheduleSize());
    // Mouse clicks go to the view's viewport, so the window has to be on screen first; a failure
    // here skips the test body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ListViewForTests(roster())));
}

FullEventSize ScheduleTest::scheduleSize()
{
    FullEventSize size = smallSize();
    size.plainStudents = 10;
    size.linkGroups = 4;
    size.primaryCategories = 2;
    return size;
}

void ScheduleTest::clickRow(int row, bool ctrl)
{
    QTableView* view = ListViewForTests(roster());
    const QModelIndex cell = roster().index(row, StudentCol::FirstName);
    // Scrolling comes before visualRect, since a row out of view has a rectangle outside the
    // viewport and the click would miss it.
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier,
                      view->visualRect(cell).center());
}

int ScheduleTest::rowOfStudent(const ListModel& list, const QString& first, const QString& category)
{
    // Category cells carry a prefix before the name, hence endsWith; the first match wins.
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.cell(r, StudentCol::FirstName) == first && list.cell(r, StudentCol::Category).endsWith(category))
            return r;
    return -1;
}

QStringList AllRecords()
{
    QStringList lines;
    for (const ListModel* list : {static_cast<const ListModel*>(&Students().StudentList),
                                  static_cast<const ListModel*>(&Links().Primary),
                                  static_cast<const ListModel*>(&Links().Secondary)}) {
        QStringList rows;
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->cell(r, c) + QLatin1Char('|') + ListModel::tagText(list->cellTag(r, c));
            rows << cells.join(QLatin1Char('\t'));
        }
        // The name and count head each list, so a record that moves between lists shows up as a
        // difference.
        lines << list->name() + QStringLiteral(": ") + QString::number(list->rowCount());
        lines += rows;
    }
    return lines;
}

std::map<QString, QStringList> ScheduleTest::byStudent(const ListModel& list, const std::vector<int>& columns)
{
    std::map<QString, QStringList> out;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c : columns) cells << list.cell(r, c);
        // Two records with the same first name and category share a key, and the later row
        // replaces the earlier.
        out[list.cell(r, StudentCol::FirstName) + QLatin1Char('/') + list.cell(r, StudentCol::Category)] = cells;
    }
    return out;
}

void ScheduleTest::shareRoom(const QString& category, const QString& withCategory)
{
    ListBox& cat = ::Setup().Category;
    const int from = ::Setup().categoryRowOf(ref(category));
    const int to = ::Setup().categoryRowOf(ref(withCategory));
    cat.setCell(from, CategoryCol::JudgeRoom, cat.cell(to, CategoryCol::JudgeRoom));
    // Students already in the category follow it to the new room; their slots and times are not
    // rewritten here.
    for (int r = 0; r < roster().rowCount(); ++r)
        if (roster().cell(r, StudentCol::Category) == ref(category))
            roster().setCell(r, StudentCol::Jdg, AddRecordWindow::JudgeRoomOf(to));
}

void ScheduleTest::moveToCategory(int row, const QString& reference)
{
    roster().setListIndex(row);
    S().ChangeStudent.push();
    AddRecordWindow& d = AddRecord();
    for (int i = 0; i < d.Categories.listCount(); ++i)
        if (d.Categories.list(i) == reference) d.Categories.setListIndex(i);
    d.AddNew.push();
}

int ScheduleTest::listed(const QString& kind)
{
    int n = 0;
    for (int r = 0; r < roster().rowCount(); ++r) n += CiEquals(RecordKind(roster(), r), kind);
    return n;
}

void PlainRosterTest::SetUp()
{
    RosterTest::SetUp();
    FullEventSize size = smallSize();
    size.plainStudents = 6;
    buildEvent(size);
}
