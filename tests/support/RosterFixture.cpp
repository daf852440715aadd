/*
 * Attaches Qt's model testers to four of the program's lists for the length of a test and drives
 * the program through its own windows. The base class has to start the program before the testers
 * can attach; with Fatal reporting, a list that breaks the model rules aborts the test program.
 * The lookups scan from the top, so the first match counts.
 */
#include "support/RosterFixture.h"

#include "app/App.h"
#include "platform/core/Text.h"

void RosterTest::SetUp()
{
    AppTest::SetUp();
    for (ListModel* m : std::initializer_list<ListModel*>{&Students().StudentList, &Links().Primary,
                                                          &Links().Secondary, &Director().DirectorList})
        testers_.push_back(std::make_unique<QAbstractItemModelTester>(
            m, QAbstractItemModelTester::FailureReportingMode::Fatal));
}

void RosterTest::TearDown()
{
    // The testers watch lists of the running program, so they go before the base class takes it
    // down.
    testers_.clear();
    AppTest::TearDown();
}

FullEventSize RosterTest::smallSize()
{
    return FullEventSize{.rooms = 4, .judges = 3, .directors = 3, .plainStudents = 0, .linkGroups = 0,
        .primaryCategories = 1, .secondariesPerGroup = 2, .judged = false};
}

void RosterTest::buildEvent(const FullEventSize& size)
{
    BuildFullEvent(size);
    Students().show();
}

QString RosterTest::ref(const QString& name)
{
    // The leading :: is needed: googletest's Test class has a private Setup() of its own, which
    // would be found first.
    const ListBox& cat = ::Setup().Category;
    for (int r = 0; r < cat.rowCount(); ++r)
        if (cat.cell(r, CategoryCol::Name) == name) return ::Setup().categoryReference(r);
    ADD_FAILURE() << "no category " << name.toStdString();
    return {};
}

int RosterTest::rowOf(const ListModel& list, const QString& id)
{
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.cell(r, StudentCol::ID) == id) return r;
    return -1;
}

int RosterTest::addStudent(const QString& first, const QString& last, const QString& category,
                           const QString& school, const QString& grade, const QString& request)
{
    S().Add.push();
    AddRecordWindow& d = AddRecord();
    d.Input.setCell(0, InputCol::Value, first);
    d.Input.setCell(1, InputCol::Value, last);
    d.Input.setCell(2, InputCol::Value, grade);
    // A category or school that its list lacks leaves the dialog's own selection as it was.
    for (int i = 0; i < d.Categories.listCount(); ++i)
        if (d.Categories.list(i) == category) d.Categories.setListIndex(i);
    for (int i = 0; i < d.Schools.listCount(); ++i)
        if (d.Schools.list(i) == school) d.Schools.setListIndex(i);
    if (request == QLatin1String("E")) d.Early.setValue(true);
    if (request == QLatin1String("L")) d.Late.setValue(true);
    d.AddClose.push();
    return roster().listIndex();
}

bool RosterTest::requestsBackup(const std::function<void()>& action)
{
    // A real backup still being written would take the remembered request when it ends.
    App().waitForBackup(120000);
    App().AutoSave = true;
    // Cleared beforehand so that an earlier request is not counted as the action's.
    Judge().MissedBackup = false;
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupRed());
    action();
    Judge().SaveMonitor.setFillColor(JudgeWindow::backupGreen());
    const bool requested = Judge().MissedBackup;
    Judge().MissedBackup = false;
    return requested;
}

void RosterTest::hideKind(const QString& kind)
{
    // Rows are marked first and removed in one call, so row numbers hold while the kinds are read.
    std::vector<char> drop(size_t(roster().rowCount()), 0);
    for (int r = 0; r < roster().rowCount(); ++r) drop[size_t(r)] = CiEquals(RecordKind(roster(), r), kind);
    roster().removeRows(drop);
    (kind == kPrimaryKind ? S().PrimariesShowing : S().SecondariesShowing).setValue(false);
}
