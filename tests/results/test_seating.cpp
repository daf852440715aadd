// Ranking and seating: plain seating by the group counts, grade-restricted seating, the
// heading clicks and the name and school orders.

#include "ResultsFixture.h"

#include "app/App.h"
#include "schedule/LinkTags.h"
#include "results/PrintResultsWindow.h"
#include "scoring/JudgedWindow.h"
#include "setup/SetupWindow.h"

namespace {

// A part of the dialog's text. It picks the scripted answer and also filters the recorded
// messages, so if the program's wording changes, both uses fail together.
const QString kWarning = QStringLiteral("group count definitions are missing");

// One result row to add. The category is a row index of the set-up's Category list, counted from
// 0, the same index that setCounts takes. The default grade lets the plain cases leave it out.
struct Student {
    const char* id;
    int category;
    double score;
    const char* grade = "10";
};

// --- plain seating ------------------------------------------------------------------------

struct PlainCase {
    const char* name;
    QStringList counts;  // of category 1
    std::vector<Student> students;
    QStringList ids;     // expected order
    // Runs parallel to ids: entry n is the seat of the n-th student after ranking, and an empty
    // string means unseated.
    QStringList seats;   // expected Group cells
};

class PlainSeatingTest : public ResultsTest {};

TEST_F(PlainSeatingTest, SeatsEachCategoryByItsGroupCounts)
{
    // Seats are dealt in ranked order, one group after the other. In the first case the scores
    // rank 90, 80, 70, 60; Honor takes two, Concert one, and the fourth student stays blank. A
    // count of 0, text or a negative number gives a group no seats, so the best student starts at
    // 001-Concert. 99999999999 does not fit a 32-bit integer and still has to act as a large
    // count, not wrap round to a small or negative one.
    const std::vector<PlainCase> cases = {
        {"more students than seats", {"2", "1"},
         {{"1001", 1, 80}, {"1002", 1, 90}, {"1003", 1, 70}, {"1004", 1, 60}},
         {"1002", "1001", "1003", "1004"}, {"001-Honor", "002-Honor", "001-Concert", ""}},
        {"fewer students than seats", {"3", "2"},
         {{"1001", 1, 80}, {"1002", 1, 90}},
         {"1002", "1001"}, {"001-Honor", "002-Honor"}},
        {"a count of 0 seats nobody", {"0", "2"},
         {{"1001", 1, 80}, {"1002", 1, 90}, {"1003", 1, 70}},
         {"1002", "1001", "1003"}, {"001-Concert", "002-Concert", ""}},
        {"a count that is no number", {"many", "1"},
         {{"1001", 1, 80}, {"1002", 1, 90}},
         {"1002", "1001"}, {"001-Concert", ""}},
        {"a negative count seats nobody and moves no later group", {"-2", "2"},
         {{"1001", 1, 80}, {"1002", 1, 90}, {"1003", 1, 70}},
         {"1002", "1001", "1003"}, {"001-Concert", "002-Concert", ""}},
        {"a huge count", {"99999999999", "5"},
         {{"1001", 1, 80}, {"1002", 1, 90}, {"1003", 1, 70}},
         {"1002", "1001", "1003"}, {"001-Honor", "002-Honor", "003-Honor"}},
        {"categories by number, each from 001", {"1", "1"},
         {{"1001", 2, 99}, {"1002", 1, 50}, {"1003", 1, 60}, {"1004", 2, 40}},
         {"1003", "1002", "1001", "1004"}, {"001-Honor", "001-Concert", "001-Honor", "002-Honor"}},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Three categories are made though most cases fill just category 1. The neighbours get
        // other counts, so reading the wrong Category row changes the seats. The last case uses
        // category 2 as well: its counts of 2 and 2 put both of its students in Honor, while
        // category 1 with 1 and 1 splits its pair.
        makeEvent({"Honor", "Concert"}, 3);
        setCounts(0, {"1", "1"});
        setCounts(1, c.counts);
        setCounts(2, {"2", "2"});
        // Empties the list so that ids() and seats() describe this case's rows alone.
        results().deleteAllRows();
        for (const Student& s : c.students) addStudent(QString::fromLatin1(s.id), s.category, s.score);
        Results().GroupEm();
        EXPECT_EQ(ids(), c.ids);
        EXPECT_EQ(seats(), c.seats);
    }
}

TEST_F(PlainSeatingTest, RunsFollowTheSortedListAndTheCountsThatExist)
{
    makeEvent({"Honor", "Concert"}, 3);
    // Two seats in each group for each category. The three students below fill Honor and reach
    // Concert only if they are counted as one run; split runs would each begin again at 001-Honor.
    for (int r = 0; r < 3; ++r) setCounts(r, {"2", "2"});

    // References that differ in case make one run.
    addStudent(QStringLiteral("1001"), 1, 90);
    const int upper = addStudent(QStringLiteral("1002"), 1, 80);
    // Only the cell's text changes, from "01-Cat 1" to capitals. The row keeps the ranking key
    // that addStudent gave it and so still sorts between the other two.
    results().setCell(upper, ResultsCol::Category, reference(1).toUpper());
    addStudent(QStringLiteral("1003"), 1, 70);
    Results().GroupEm();
    EXPECT_EQ(seats(), (QStringList{"001-Honor", "002-Honor", "001-Concert"}));

    // A category whose rows the sort splits (a row whose key names another category) is
    // seated as two runs, each from 001.
    results().deleteAllRows();
    addStudent(QStringLiteral("1001"), 1, 90);
    const int stray = addStudent(QStringLiteral("1002"), 2, 95);
    addStudent(QStringLiteral("1003"), 1, 80);
    // Changing the reference after the row was added leaves its ranking key in category 2. The
    // sort goes by the key and the seating by the reference, which is how the two can disagree.
    results().setCell(stray, ResultsCol::Category, reference(1));
    const int between = addStudent(QStringLiteral("1004"), 2, 99);
    (void)between;
    // Sorted: 1001, 1003 (cat 1), then 1004 (cat 2), 1002 (key of cat 2, reference of cat 1).
    Results().GroupEm();
    EXPECT_EQ(ids(), (QStringList{"1001", "1003", "1004", "1002"}));
    // The last row belongs to category 1 again, but 1004 stands between it and the first run, so
    // numbering restarts: 001-Honor, not 001-Concert.
    EXPECT_EQ(seats(), (QStringList{"001-Honor", "002-Honor", "001-Honor", "001-Honor"}));

    // A reference whose number names no category row stays unseated.
    results().deleteAllRows();
    const int unknown = addStudent(QStringLiteral("1001"), 1, 90);
    // The event has category rows 0 to 2, so number 17 finds none and there are no counts to seat
    // by.
    results().setCell(unknown, ResultsCol::Category, QStringLiteral("17-Harp"));
    Results().GroupEm();
    EXPECT_EQ(seats(), QStringList{""});

    // A group column without its group row (a group just removed) seats nobody.
    results().deleteAllRows();
    addStudent(QStringLiteral("1001"), 1, 90);
    addStudent(QStringLiteral("1002"), 1, 80);
    addStudent(QStringLiteral("1003"), 1, 70);
    ::Setup().Groups.removeRow(2);
    // Category 1 still has a count of 2 in its Concert column, but the row that named the group is
    // gone. Honor seats its two as before and the third student is left blank.
    Results().GroupEm();
    EXPECT_EQ(seats(), (QStringList{"001-Honor", "002-Honor", ""}));

    // No group columns at all.
    ::Setup().Category.setColumnCount(CategoryCol::FirstGroup);
    Results().GroupEm();
    // The rows still held the seats of the pass before, so these blanks also show that a pass
    // clears old seats even when there is nothing to deal out.
    EXPECT_EQ(seats(), (QStringList{"", "", ""}));
}

TEST_F(PlainSeatingTest, WarnsOnceAboutMissingCountsAndNeverWhileAFileIsRead)
{
    makeEvent({"Honor", "Concert"}, 3);
    // Three cells are blank across two categories, yet one message is expected for the whole pass,
    // not one per cell or category.
    setCounts(0, {"1", ""});
    setCounts(1, {"", ""});
    setCounts(2, {"2", "2"});
    // The student is in category 2, whose counts are complete. He must be seated in spite of the
    // warning: missing counts elsewhere do not stop the pass.
    addStudent(QStringLiteral("1001"), 2, 90);
    dialogs().answer(kWarning);
    Results().GroupEm();
    EXPECT_EQ(dialogs().messages.filter(kWarning).size(), 1);
    EXPECT_EQ(seats(), QStringList{"001-Honor"});

    // Inactive categories and secondary (card) categories are not asked for counts.
    ::Setup().Category.setCellCheck(0, CategoryCol::Active, false);
    ::Setup().Category.setCellTag(1, 0, QStringLiteral("Secondary"));
    // With row 0 inactive and row 1 secondary, only row 2 is still asked for counts, and its
    // counts are complete. The total of messages therefore stays at 1.
    Results().GroupEm();
    EXPECT_EQ(dialogs().messages.filter(kWarning).size(), 1);

    ::Setup().Category.setCellTag(1, 0, QString());
    // Row 1 has just lost its secondary mark, so its blank counts would bring the warning back.
    // The flag alone holds it off here.
    Judged().OpeningFiles.setValue(true);
    Results().GroupEm();
    // Put back at once, since the flag lives in the Judged window and not in this test; left on,
    // it would silence later warnings too.
    Judged().OpeningFiles.setValue(false);
    EXPECT_EQ(dialogs().messages.filter(kWarning).size(), 1);
    EXPECT_EQ(seats(), QStringList{"001-Honor"});
}

TEST_F(PlainSeatingTest, HeadingClicks)
{
    makeEvent({"Honor"}, 2);
    setCounts(0, {"1"});
    setCounts(1, {"2"});
    // Scores of different lengths tell the key from the shown text. As text, "9.50" would come
    // first in descending order; the key pads the number, as in 0009.50, 0010.00 and 0100.00, so
    // text order and number order agree.
    addStudent(QStringLiteral("1001"), 1, 9.5);
    addStudent(QStringLiteral("1002"), 1, 10);
    addStudent(QStringLiteral("1003"), 1, 100);
    ListBox& list = results();

    // The Score heading sorts by the ranking key: 100 before 10 before 9.50, descending.
    list.setColumnSortDirection(ResultsCol::Score, -1);
    list.pressHeader(ResultsCol::Score);
    EXPECT_EQ(ids(), (QStringList{"1003", "1002", "1001"}));
    // Nobody has been seated yet, and sorting by score must not seat anyone.
    EXPECT_EQ(seats(), (QStringList{"", "", ""}));
    list.setColumnSortDirection(ResultsCol::Score, 1);
    list.pressHeader(ResultsCol::Score);
    EXPECT_EQ(ids(), (QStringList{"1001", "1002", "1003"}));

    // The Group heading ranks and seats everything.
    list.pressHeader(ResultsCol::Group);
    EXPECT_EQ(ids(), (QStringList{"1003", "1002", "1001"}));
    EXPECT_EQ(seats(), (QStringList{"001-Honor", "002-Honor", ""}));
}

TEST_F(PlainSeatingTest, NameAndSchoolOrders)
{
    makeEvent({"Honor"}, 3);
    struct Row {
        const char* id;
        const char* first;
        const char* last;
        const char* school;
        int category;
    };
    // 1001 and 1003 share both names and differ in category; 1002 and 1004 mix the letter case.
    // The school cell ends in the grade, which has to be cut off before schools are compared.
    const Row rows[] = {
        {"1001", "Ann", "Berg", "Zeta High-10", 1},
        {"1002", "bob", "berg", "Alpha High-12", 1},
        {"1003", "Ann", "Berg", "Alpha High-09", 2},
        {"1004", "Cy", "Abel", "alpha high-11", 1},
    };
    for (const Row& r : rows) {
        // Equal scores, so that the score cannot explain any of the orders below.
        const int i = addStudent(QString::fromLatin1(r.id), r.category, 50);
        results().setCell(i, ResultsCol::FirstName, QString::fromLatin1(r.first));
        results().setCell(i, ResultsCol::LastName, QString::fromLatin1(r.last));
        results().setCell(i, ResultsCol::School, QString::fromLatin1(r.school));
    }
    // Last name, first name, category; letter case aside.
    results().setColumnSortDirection(ResultsCol::LastName, 1);
    results().pressHeader(ResultsCol::LastName);
    EXPECT_EQ(ids(), (QStringList{"1004", "1001", "1003", "1002"}));
    // School without its grade, then the name: the grade does not order the schools.
    results().setColumnSortDirection(ResultsCol::School, 1);
    results().pressHeader(ResultsCol::School);
    // The three Alpha High rows count as one school and fall back to the names: Abel, Ann Berg,
    // bob berg. Comparing the grades would have put 1003 (09) first, and comparing letter case
    // would have put 1004 after Zeta High.
    EXPECT_EQ(ids(), (QStringList{"1004", "1003", "1002", "1001"}));
}

// Students equal on the whole ranking key are seated lower ID first, whatever order their rows
// stand in: the seats never change with unrelated work that moves the rows.
TEST_F(PlainSeatingTest, ACompleteTieIsSeatedLowerIdFirstInAnyRowOrder)
{
    struct TieCase {
        const char* name;
        std::vector<Student> students;  // in the order the rows stand
        QStringList ids;
        QStringList seats;
    };
    const QStringList inOrder{"001-Honor", "002-Honor", "001-Concert", "002-Concert"};
    // Each case has 1001 to 1004 or a like set with at least two equal scores. In the fourth, 999
    // must come before 1000, though as text "1000" is the smaller. In the last, two tied pairs of
    // different categories are interleaved, and each pair is ordered within its own category.
    const std::vector<TieCase> cases = {
        {"the lower ID first in the rows", {{"1003", 1, 90}, {"1001", 1, 80}, {"1002", 1, 80}, {"1004", 1, 70}},
         {"1003", "1001", "1002", "1004"}, inOrder},
        {"the higher ID first in the rows", {{"1002", 1, 80}, {"1004", 1, 70}, {"1001", 1, 80}, {"1003", 1, 90}},
         {"1003", "1001", "1002", "1004"}, inOrder},
        {"three tied in reverse", {{"1004", 1, 80}, {"1003", 1, 80}, {"1002", 1, 80}, {"1001", 1, 90}},
         {"1001", "1002", "1003", "1004"}, inOrder},
        {"IDs compare as numbers", {{"1000", 1, 80}, {"999", 1, 80}, {"1001", 1, 90}, {"1002", 1, 70}},
         {"1001", "999", "1000", "1002"}, inOrder},
        {"only the tied rows are reordered",
         {{"2002", 2, 80}, {"1002", 1, 80}, {"2001", 2, 80}, {"1001", 1, 80}},
         {"1001", "1002", "2001", "2002"}, {"001-Honor", "002-Honor", "001-Honor", "002-Honor"}},
    };
    for (const TieCase& c : cases) {
        SCOPED_TRACE(c.name);
        makeEvent({"Honor", "Concert"}, 3);
        for (int r = 0; r < 3; ++r) setCounts(r, {"2", "2"});
        results().deleteAllRows();
        for (const Student& s : c.students) addStudent(QString::fromLatin1(s.id), s.category, s.score);
        // Goes through the button, the way a user starts the ranking, while other tests call
        // GroupEm directly.
        Results().SortGroups.push();
        EXPECT_EQ(ids(), c.ids);
        EXPECT_EQ(seats(), c.seats);
        // Ranked again from the other way round: the same seats.
        std::vector<int> reversed(size_t(results().rowCount()));
        // For four rows this gives 3, 2, 1, 0. After the first pass the tied rows already stand
        // lower ID first, so a sort that merely kept their order would pass a second time; turning
        // the list round takes that help away.
        for (size_t r = 0; r < reversed.size(); ++r) reversed[r] = int(reversed.size() - 1 - r);
        results().permuteRows(reversed);
        Results().SortGroups.push();
        EXPECT_EQ(ids(), c.ids);
        EXPECT_EQ(seats(), c.seats);
    }
}

// A linked category's cards are judged on their own but seat nobody: the student is seated
// through his primary category only, whatever counts its (grey) group cells were given, plain
// or naming grades.
TEST_F(PlainSeatingTest, ALinkedCategoryIsNeverSeatedWhateverItsGroupCellsHold)
{
    // "2-10" means two seats for grade 10 and turns on the grade-restricted pass, so both ways of
    // seating have to skip the linked categories. The linked rows are of grade 10 and would
    // otherwise qualify.
    for (const QStringList& counts : {QStringList{"2", "2"}, QStringList{"2-10", "2"}}) {
        SCOPED_TRACE(counts.join(u' ').toStdString());
        makeEvent({"Honor", "Concert"}, 4);
        // Cat 0 the primary (Percussion), Cat 1 and Cat 2 its linked cards (Snare, Mallets),
        // Cat 3 a category of its own.
        ListBox& cat = ::Setup().Category;
        cat.setCellTag(0, CategoryLinkTag::Kind, QStringLiteral("Primary"));
        cat.setCellTag(0, CategoryLinkTag::FirstLinked, 1);
        cat.setCellTag(0, CategoryLinkTag::FirstLinked + 1, 2);
        for (int r : {1, 2}) {
            // The kind is in lower case here and still has to mark the category as linked.
            cat.setCellTag(r, CategoryLinkTag::Kind, QStringLiteral("secondary"));
            cat.setCellTag(r, CategoryLinkTag::FirstLinked, QStringLiteral("0"));
        }
        for (int r = 0; r < 4; ++r) setCounts(r, counts);
        results().deleteAllRows();
        // Wes and Ada: their combined primary rows and their two cards each.
        addStudent(QStringLiteral("1001"), 0, 90, QStringLiteral("10"), QStringLiteral("Primary"), QStringLiteral("1001"));
        addStudent(QStringLiteral("1004"), 0, 80, QStringLiteral("10"), QStringLiteral("Primary"), QStringLiteral("1004"));
        // The last argument ties a card to its student: cards 1002 and 1003 both carry 1001, the
        // ID of the combined row.
        addStudent(QStringLiteral("1002"), 1, 95, QStringLiteral("10"), QStringLiteral("Secondary"), QStringLiteral("1001"));
        addStudent(QStringLiteral("1005"), 1, 75, QStringLiteral("10"), QStringLiteral("Secondary"), QStringLiteral("1004"));
        addStudent(QStringLiteral("1003"), 2, 85, QStringLiteral("10"), QStringLiteral("Secondary"), QStringLiteral("1001"));
        addStudent(QStringLiteral("1006"), 2, 70, QStringLiteral("10"), QStringLiteral("Secondary"), QStringLiteral("1004"));
        addStudent(QStringLiteral("2001"), 3, 60);
        Results().SortGroups.push();
        EXPECT_EQ(ids(), (QStringList{"1001", "1004", "1002", "1005", "1003", "1006", "2001"}));
        // 1002 has the highest score of the whole list, 95, and would be 001-Honor if linked
        // categories were seated. Only the primary category and category 3 hand out seats, and
        // each starts from 001.
        EXPECT_EQ(seats(), (QStringList{"001-Honor", "002-Honor", "", "", "", "", "001-Honor"}));
    }
}

// --- grade-restricted seating ---------------------------------------------------------------

struct GradeCase {
    const char* name;
    QStringList groups;
    QStringList counts;  // of category 1
    // Given in ranked order, so any difference between this list and ids comes from the grade pass
    // moving rows and not from the sort.
    std::vector<Student> students;  // best first
    QStringList ids;
    QStringList seats;
};

class GradeSeatingTest : public ResultsTest {};

TEST_F(GradeSeatingTest, FillsEachGroupWithTheBestEligibleStudents)
{
    // A count reads seats, hyphen, grades. In the first case "2-12" passes over 1001 (grade 11)
    // and takes 1002 and 1004; Concert then seats those left over in ranked order, and the rows
    // are moved to match the seats. A group that finds nobody stays empty without using up
    // numbers. Numbering carries on over neighbouring groups only if the whole name is equal, so
    // Band runs to 003 but 1st Band and 2nd Band each start at 001.
    const std::vector<GradeCase> cases = {
        {"grades 12 only, then anyone", {"Honor", "Concert"}, {"2-12", "3"},
         {{"1001", 1, 95, "11"}, {"1002", 1, 90, "12"}, {"1003", 1, 85, "10"}, {"1004", 1, 80, "12"}, {"1005", 1, 75, "09"}},
         {"1002", "1004", "1001", "1003", "1005"},
         {"001-Honor", "002-Honor", "001-Concert", "002-Concert", "003-Concert"}},
        {"a restricted group nobody fits", {"Honor", "Concert"}, {"2-9", "2"},
         {{"1001", 1, 95, "10"}, {"1002", 1, 90, "11"}, {"1003", 1, 85, "12"}},
         {"1001", "1002", "1003"}, {"001-Concert", "002-Concert", ""}},
        {"a student is never taken twice", {"Honor", "Concert"}, {"1-10", "2-10"},
         {{"1001", 1, 95, "10"}, {"1002", 1, 90, "10"}, {"1003", 1, 85, "10"}, {"1004", 1, 80, "11"}},
         {"1001", "1002", "1003", "1004"}, {"001-Honor", "001-Concert", "002-Concert", ""}},
        {"a zero-seat group before a restricted one", {"Honor", "Concert"}, {"0", "2-11"},
         {{"1001", 1, 95, "10"}, {"1002", 1, 90, "11"}, {"1003", 1, 85, "12"}, {"1004", 1, 80, "11"}},
         {"1002", "1004", "1001", "1003"}, {"001-Concert", "002-Concert", "", ""}},
        {"neighbouring groups of one name count on", {"Band", "Band"}, {"1-11", "2"},
         {{"1001", 1, 95, "10"}, {"1002", 1, 90, "11"}, {"1003", 1, 85, "12"}},
         {"1002", "1001", "1003"}, {"001-Band", "002-Band", "003-Band"}},
        {"groups whose names end alike count apart", {"1st Band", "2nd Band"}, {"1-11", "2"},
         {{"1001", 1, 95, "10"}, {"1002", 1, 90, "11"}, {"1003", 1, 85, "12"}},
         {"1002", "1001", "1003"}, {"001-1st Band", "001-2nd Band", "002-2nd Band"}},
        {"a one-digit grade matches no listed grade", {"Honor", "Concert"}, {"1-9", "1"},
         {{"1001", 1, 95, "-9"}, {"1002", 1, 90, "09"}},
         {"1002", "1001"}, {"001-Honor", "001-Concert"}},
        {"one row that fits", {"Honor"}, {"1-9"}, {{"1001", 1, 95, "09"}}, {"1001"}, {"001-Honor"}},
        {"one row that does not", {"Honor"}, {"1-9"}, {{"1001", 1, 95, "10"}}, {"1001"}, {""}},
        {"a huge restricted count", {"Honor"}, {"2000000000-10"},
         {{"1001", 1, 95, "10"}, {"1002", 1, 90, "11"}, {"1003", 1, 85, "10"}},
         {"1001", "1003", "1002"}, {"001-Honor", "002-Honor", ""}},
    };
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(c.name);
        makeEvent(c.groups, 2);
        // One count per group, as the cases differ in their number of groups. Category 0 has no
        // students, but blank counts there would raise the warning.
        setCounts(0, QStringList(c.groups.size(), QStringLiteral("1")));
        setCounts(1, c.counts);
        results().deleteAllRows();
        for (const Student& s : c.students)
            addStudent(QString::fromLatin1(s.id), s.category, s.score, QString::fromLatin1(s.grade));
        Results().GroupEm();
        EXPECT_EQ(ids(), c.ids);
        EXPECT_EQ(seats(), c.seats);
    }
}

TEST_F(GradeSeatingTest, OtherBlocksAndRowsKeepTheirPlainSeats)
{
    makeEvent({"Honor", "Concert"}, 4);
    setCounts(0, {"1", "1"});
    // The only count that names grades. It turns the grade pass on, which then has to leave the
    // blocks of categories 2 and 3 with their plain seats.
    setCounts(1, {"1-12", "1"});
    setCounts(2, {"1", "1"});  // unrestricted: plain seats
    setCounts(3, {"1", "1"});
    addStudent(QStringLiteral("1001"), 1, 95, QStringLiteral("11"));
    addStudent(QStringLiteral("1002"), 1, 90, QStringLiteral("12"));
    addStudent(QStringLiteral("2001"), 2, 95, QStringLiteral("11"));
    addStudent(QStringLiteral("2002"), 2, 90, QStringLiteral("12"));
    addStudent(QStringLiteral("2003"), 2, 80, QStringLiteral("12"));
    // A block whose name the set-up does not know is seated by its reference's number.
    const int renamed = addStudent(QStringLiteral("3001"), 3, 95, QStringLiteral("11"));
    // No category is called Old Name, so the number 03 has to lead to category row 3 and its
    // counts.
    results().setCell(renamed, ResultsCol::Category, QStringLiteral("03-Old Name"));
    // Linked secondary rows neither start nor end a block; cells and tags travel.
    const int secondary = addStudent(QStringLiteral("1003"), 1, 92, QStringLiteral("12"), QStringLiteral("Secondary"),
                                     QStringLiteral("1009"));
    results().setCellTag(secondary, ResultsTag::RelationalKey, QStringLiteral("tag of 1003"));
    Results().GroupEm();
    EXPECT_EQ(ids(), (QStringList{"1003", "1001", "1002", "2001", "2002", "2003", "3001"}));
    // Category 1 ranks 1001 (95), 1003 (92), 1002 (90). Honor wants grade 12 and takes 1003, the
    // better of the two, Concert takes 1001, and 1002 is left over. In category 2 the grades play
    // no part: 2001 of grade 11 gets Honor.
    EXPECT_EQ(seats(), (QStringList{"001-Honor", "001-Concert", "", "001-Honor", "001-Concert", "", "001-Honor"}));
    // 1003 moved from second place to first, so finding its tags and its school in row 0 shows
    // that the whole row travelled.
    EXPECT_EQ(ListModel::tagText(results().cellTag(0, ResultsTag::RelationalKey)), QStringLiteral("tag of 1003"));
    EXPECT_EQ(ListModel::tagText(results().cellTag(0, ResultsTag::LinkKey)), QStringLiteral("1009"));
    EXPECT_EQ(results().cell(0, ResultsCol::School), QStringLiteral("North-12"));

    // A restricted block ranked 1002 (12) then 1001 (11) whose reference neither names nor
    // numbers a category keeps plain seats.
    results().deleteAllRows();
    addStudent(QStringLiteral("1001"), 1, 95, QStringLiteral("11"));
    addStudent(QStringLiteral("1002"), 1, 90, QStringLiteral("12"));
    for (int r = 0; r < 2; ++r) results().setCell(r, ResultsCol::Category, QStringLiteral("01-Gone"));
    ::Setup().Category.removeRow(3);
    ::Setup().Category.removeRow(2);
    ::Setup().Category.removeRow(1);
    // Only category row 0 is left, and its grade count turns the pass on. The number 01 in the
    // references now points past the last row.
    setCounts(0, {"1-10", "1"});
    Results().GroupEm();
    EXPECT_EQ(ids(), (QStringList{"1001", "1002"}));
    EXPECT_EQ(seats(), (QStringList{"", ""}));
}

TEST_F(GradeSeatingTest, OnlyACountNamingGradesSwitchesThePassOn)
{
    makeEvent({"Honor", "Concert"}, 2);
    setCounts(0, {"1", "1"});
    // Both texts mean nine plain seats: a hyphen with nothing after it restricts nothing. The
    // student of grade 11 therefore gets into Honor.
    for (const QString& count : {QStringLiteral("9-"), QStringLiteral("9")}) {
        setCounts(1, {count, "1"});
        results().deleteAllRows();
        addStudent(QStringLiteral("1001"), 1, 95, QStringLiteral("11"));
        Results().GroupEm();
        // Used is filled by the grade pass, so an empty one shows that the pass did not run.
        EXPECT_TRUE(Results().Used.empty()) << count.toStdString();
        EXPECT_EQ(seats(), QStringList{"001-Honor"});
    }
    // The same row is ranked again. Grade 11 is not 9 or 10, so Honor now refuses the student and
    // Concert takes him.
    setCounts(1, {"9-10", "1"});
    Results().GroupEm();
    EXPECT_EQ(Results().Used.size(), 1u);
    EXPECT_EQ(seats(), QStringList{"001-Concert"});

    // Everything up to the hyphen is dropped and the rest is split at the commas. An empty part
    // gives 0, "09" gives 9, and order and repeats are kept. Without any grades after the hyphen
    // the result is a single -1, which differs from the 0 of an empty part.
    EXPECT_EQ(ResultsWindow::FindAcceptedGrades(QStringLiteral("12-9,10,,09")), (std::vector<int>{9, 10, 0, 9}));
    EXPECT_EQ(ResultsWindow::FindAcceptedGrades(QStringLiteral("24-")), std::vector<int>{-1});
}

} // namespace
