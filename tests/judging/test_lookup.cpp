// The Judge window as the organiser meets it, the look-up of a typed ID, the score grid built
// from the category's set-up, and the grid's colours.

#include "JudgingFixture.h"

#include "app/App.h"
#include "mail/SchoolMail.h"
#include "roster/AddRecordWindow.h"
#include "platform/Keys.h"
#include "roster/FindAStudentWindow.h"
#include "rostertools/NoShowsWindow.h"
#include "schedule/LinkTags.h"
#include "schedule/LinksWindow.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {

class LookupTest : public JudgingTest {};

// The event with the longest names a registration brings on its first two students.
class LongNameLookupTest : public JudgingTest {
protected:
    FullEventSize eventSize() const override
    {
        FullEventSize size = smallSize();
        size.longNames = 2;
        return size;
    }
    // The tool tip the student row shows over a cell, as the pointer resting there brings it.
    static QString toolTipOver(QTableView* view, int column)
    {
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
        const QPoint at = view->visualRect(view->model()->index(0, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

TEST_F(LookupTest, TheWindowIsTheStationAsDesigned)
{
    JudgeWindow& j = J();
    EXPECT_EQ(j.width(), 889);
    EXPECT_EQ(j.height(), 495);
    EXPECT_EQ(j.title(), QStringLiteral("Judge - ") + QString::fromLatin1(kFullEventName));
    EXPECT_TRUE(j.KBoard.value());
    EXPECT_EQ(j.Scanner.text(), QStringLiteral("Scanner Off."));
    EXPECT_TRUE(j.Go.isEnabled());
    EXPECT_TRUE(j.Go.isDefault());
    EXPECT_FALSE(j.AcceptScores.isEnabled());
    EXPECT_FALSE(j.AbortScoring.isEnabled());
    EXPECT_FALSE(j.PrintNow.isEnabled());
    EXPECT_TRUE(j.ID.isEnabled());
    // The tools are out of reach: hidden, or below the window's height.
    for (QWidget* w : {static_cast<QWidget*>(&j.ScoreAll), static_cast<QWidget*>(&j.CTags), static_cast<QWidget*>(&j.ReScore)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    for (QWidget* w : {static_cast<QWidget*>(&j.ErrorLog), static_cast<QWidget*>(&j.RandomScores),
                       static_cast<QWidget*>(&j.PrimaryHasBeenAdjusted)})
        EXPECT_GE(w->geometry().top(), 495) << w->objectName().toStdString();
    // Every working control lies inside the window.
    for (QWidget* w : {static_cast<QWidget*>(&j.ID), static_cast<QWidget*>(&j.Go), static_cast<QWidget*>(&j.PrintEach),
                       static_cast<QWidget*>(&j.GroupBox1), static_cast<QWidget*>(&j.AcceptScores),
                       static_cast<QWidget*>(&j.PrintMissingReceipts), static_cast<QWidget*>(&j.Scanner),
                       static_cast<QWidget*>(&j.AdjustmentMsg), static_cast<QWidget*>(&j.AdjustScores)})
        EXPECT_TRUE(QRect(0, 0, 889, 495).contains(w->geometry())) << w->objectName().toStdString();

    // A close hides the window; it comes back as it was.
    go(plainId(1));
    ASSERT_EQ(j.ScoreStudent.rowCount(), 1);
    EXPECT_TRUE(j.close() == false);
    EXPECT_FALSE(j.visible());
    App().dispatchCommand(QStringLiteral("ViewJudge"));
    EXPECT_TRUE(Judge().visible());
    EXPECT_EQ(&Judge(), &j);
    EXPECT_EQ(j.ScoreStudent.cell(0, 0), plainId(1));
}

TEST_F(LookupTest, TheTypedIdIsFoundAsTheStoredIdsFirstFourCharacters)
{
    const QString id = plainId(2);
    ListBox& roster = Students().StudentList;
    const int row = rowWithId(roster, 0, id);
    roster.setCell(row, 0, id + QLatin1Char('*'));  // a fixed-slot ID

    go(id);
    ASSERT_EQ(J().ScoreStudent.rowCount(), 1);
    EXPECT_EQ(J().ScoreStudent.cell(0, 0), id + QLatin1Char('*'));

    // The typed side is never cut; a short one matches only a stored text that is exactly it.
    for (const QString& typed : {id + QLatin1Char('*'), id.left(2)}) {
        J().IDReady();
        dialogs().answer(QStringLiteral("Student ID#") + typed + QStringLiteral(" was not found."));
        go(typed);
        EXPECT_EQ(J().ScoreStudent.rowCount(), 0) << typed.toStdString();
        EXPECT_EQ(grid().rowCount(), 0);
        EXPECT_TRUE(J().ID.text().isEmpty());
        EXPECT_TRUE(J().ID.isEnabled());
        EXPECT_TRUE(J().Go.isDefault());
    }
}

TEST_F(LongNameLookupTest, TheStudentRowStaysWholeAndInViewWithTheLongestNames)
{
    const ListBox& roster = Students().StudentList;
    int row = -1;
    for (int r = 0; r < roster.rowCount() && row < 0; ++r)
        if (roster.cell(r, StudentCol::LastName).size() == 60) row = r;
    ASSERT_GE(row, 0);
    const QString first = roster.cell(row, StudentCol::FirstName);
    const QString last = roster.cell(row, StudentCol::LastName);
    go(roster.cell(row, StudentCol::ID));
    ASSERT_EQ(J().ScoreStudent.cell(0, ScoreStudentCol::LastName), last);

    // At the window's design size the whole row is in the list's view, ID to Judge, with no
    // scroll bar over it.
    ASSERT_EQ(J().width(), 889);
    ASSERT_EQ(J().height(), 495);
    QTableView* view = ListViewForTests(J().ScoreStudent);
    ASSERT_NE(view, nullptr);
    Pump(20);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    const QRect seen = view->viewport()->rect();
    for (int c = ScoreStudentCol::ID; c <= ScoreStudentCol::Jdg; ++c) {
        const QRect cell = view->visualRect(view->model()->index(0, c));
        EXPECT_TRUE(seen.contains(cell)) << "column " << c << ": cell " << cell.x() << "," << cell.y() << " "
                                         << cell.width() << "x" << cell.height() << " in " << seen.width() << "x"
                                         << seen.height();
        // Every heading is readable.
        const QString heading = J().ScoreStudent.heading(c);
        EXPECT_GE(view->horizontalHeader()->sectionSize(c), view->fontMetrics().horizontalAdvance(heading))
            << heading.toStdString();
    }
    // The long names are cut to their columns; the pointer on one shows it whole.
    const QFontMetrics metrics(view->font());
    EXPECT_LT(view->columnWidth(ScoreStudentCol::LastName), metrics.horizontalAdvance(last));
    EXPECT_EQ(toolTipOver(view, ScoreStudentCol::LastName), last);
    EXPECT_EQ(toolTipOver(view, ScoreStudentCol::FirstName), first);
    // A text that fits needs no tip.
    EXPECT_EQ(toolTipOver(view, ScoreStudentCol::Gd), QString());
    QToolTip::hideText();

    // The next student, with short names, gets his columns back at their own widths.
    int plain = -1;
    for (int r = 0; r < roster.rowCount() && plain < 0; ++r)
        if (RecordKind(roster, r).isEmpty() && roster.cell(r, StudentCol::LastName).size() <= 6 &&
            roster.cell(r, StudentCol::FirstName).size() <= 6)
            plain = r;
    ASSERT_GE(plain, 0);
    J().AbortScoring.push();
    go(roster.cell(plain, StudentCol::ID));
    Pump(20);
    const QString shortLast = J().ScoreStudent.cell(0, ScoreStudentCol::LastName);
    ASSERT_EQ(shortLast, roster.cell(plain, StudentCol::LastName));
    EXPECT_GE(view->columnWidth(ScoreStudentCol::LastName), metrics.horizontalAdvance(shortLast));
    EXPECT_EQ(toolTipOver(view, ScoreStudentCol::LastName), QString());
    QToolTip::hideText();
}

TEST_F(LookupTest, TheRosterAnswersBeforeTheLinkListsAndHiddenRecordsAreStillFound)
{
    const QString secondary = secondaryIdsOf(primaryId()).first();
    ListBox& master = Links().Secondary;
    const int copy = rowWithId(master, 0, secondary);
    ASSERT_GE(copy, 0);
    master.setCell(copy, StudentCol::FirstName, QStringLiteral("MasterCopy"));
    go(secondary);
    EXPECT_NE(J().ScoreStudent.cell(0, StudentCol::FirstName), QStringLiteral("MasterCopy"));
    EXPECT_EQ(tag(J().ScoreStudent, 0, 0), kSecondaryKind);
    EXPECT_EQ(tag(J().ScoreStudent, 0, LinkTag::Key), primaryId());
    J().AbortScoring.push();

    // Secondaries hidden from the roster: the master copy answers, tags and all.
    Students().Secondaries.push();
    ASSERT_FALSE(Students().SecondariesShowing.value());
    ASSERT_EQ(rowWithId(Students().StudentList, 0, secondary), -1);
    go(secondary);
    ASSERT_EQ(J().ScoreStudent.rowCount(), 1);
    EXPECT_EQ(J().ScoreStudent.cell(0, StudentCol::FirstName), QStringLiteral("MasterCopy"));
    EXPECT_EQ(tag(J().ScoreStudent, 0, LinkTag::Key), primaryId());
    EXPECT_EQ(grid().rowCount(), 4);
}

TEST_F(LookupTest, TheGridFollowsTheCategorysScoreSetAndJudges)
{
    setScoreSet(0, {{"Tone", "20", 'A'}, {"Rhythm", "20", 'B'}, {"Pitch", "20", 'C'}, {"Style", "20", 'D'}, {"Scales", "20", 'E'}});
    setCategory(1, 3, true);
    go(plainId(1));
    QStringList labels;
    for (int r = 0; r < grid().rowCount(); ++r) labels << grid().cell(r, 0);
    EXPECT_EQ(labels, QStringList({"A", "B", "C", "D", "E", "TL"}));
    EXPECT_EQ(J().ScoreLines, 4);
    EXPECT_EQ(J().JudgeCount, 3);
    EXPECT_TRUE(J().Drop);
    EXPECT_TRUE(grid().cellBold(5, GridCol::Label));
    EXPECT_TRUE(grid().cellBold(5, GridCol::Total));
    EXPECT_FALSE(grid().cellBold(0, GridCol::Label));
    // Entry is open on judge 1, line A.
    EXPECT_TRUE(J().AcceptScores.isEnabled());
    EXPECT_TRUE(J().AcceptScores.isDefault());
    EXPECT_TRUE(J().AbortScoring.isEnabled());
    EXPECT_FALSE(J().ID.isEnabled());
    EXPECT_FALSE(J().Go.isEnabled());
    EXPECT_TRUE(grid().editing());

    // A value of "0" counts as a line in use; two judges never drop.
    J().AbortScoring.push();
    setScoreSet(0, {{"Tone", "20", 'A'}, {"Rhythm", "20", 'B'}, {"Pitch", "20", 'C'}, {"Style", "20", 'D'}, {"Scales", "20", 'E'},
                    {"Bonus", "0", 'F'}});
    setCategory(1, 2, true);
    go(plainId(1));
    EXPECT_EQ(grid().rowCount(), 7);
    EXPECT_EQ(grid().cell(5, 0), QStringLiteral("F"));
    EXPECT_EQ(J().JudgeCount, 2);
    EXPECT_FALSE(J().Drop);
}

TEST_F(LookupTest, ACategoryTheGridCannotServeIsRefusedByName)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString message;
    };
    const QString ref = ::Setup().categoryReference(2);
    const Case cases[] = {
        {"no judges", [] { setCategory(2, 0, false); }, QStringLiteral("Category %1 must have 1 to 5 judges.")},
        {"six judges", [] { setCategory(2, 6, false); }, QStringLiteral("Category %1 must have 1 to 5 judges.")},
        {"no score set", [] { setCategory(2, 3, true, 0); }, QStringLiteral("Category %1 has no score set.")},
        {"a set beyond the sets", [] { setCategory(2, 3, true, 7); }, QStringLiteral("Category %1 has no score set.")},
        {"lines with a gap",
         [] {
             setCategory(2, 3, true);
             setScoreSet(0, {{"Tone", "20", 'A'}, {"Rhythm", "20", 'B'}, {"Style", "20", 'D'}});
         },
         QStringLiteral("The score set of category %1 must use lines A, B, C... without a gap.")},
        {"no line in use",
         [] {
             setCategory(2, 3, true);
             setScoreSet(0, {});
         },
         QStringLiteral("The score set of category %1 must use lines A, B, C... without a gap.")},
        // Unticked: the Scoring page lists the category no more, so the organiser is told what
        // it is, whatever of its set-up has gone with it.
        {"unticked, its score set gone",
         [] {
             setCategory(2, 3, true, 0);
             ::Setup().Category.setCellCheck(2, CategoryCol::Active, false);
         },
         QStringLiteral("Category %1 is not active, so it has no judge room and no score set. Please make it active "
                        "at View/Setup/Categories and give it a score set at View/Setup/Scoring, or give the student "
                        "an active category with Edit Student.")},
        {"unticked, no judges",
         [] {
             setCategory(2, 0, false);
             ::Setup().Category.setCellCheck(2, CategoryCol::Active, false);
         },
         QStringLiteral("Category %1 is not active, so it has no judge room and no score set.")},
    };
    for (const Case& c : cases) {
        c.arrange();
        dialogs().answer(c.message.arg(ref));
        go(plainId(2));
        EXPECT_EQ(grid().rowCount(), 0) << c.what;
        EXPECT_EQ(J().ScoreStudent.rowCount(), 0) << c.what;
        EXPECT_TRUE(J().ID.isEnabled()) << c.what;
        EXPECT_TRUE(J().Go.isDefault()) << c.what;
        EXPECT_FALSE(J().AcceptScores.isEnabled()) << c.what;
        setScoreSet(0, {{"Rhythm", "15", 'C'}, {"Tone", "20", 'A'}, {"Intonation", "15", 'B'}});
        ::Setup().Category.setCellCheck(2, CategoryCol::Active, true);
    }

}

// A student whose category is none of the set-up's (a category a registration file named, a row
// number with another category's name) is refused by his category's text; the category its
// leading number happens to name is never used, even where it could build a grid.
TEST_F(LookupTest, ACategoryNotInTheSetUpIsRefusedAndNeverReadAsAnother)
{
    setCategory(0, 3, true, 1);
    setCategory(2, 3, true, 1);
    const QString name2 = ::Setup().Category.cell(2, CategoryCol::Name);
    const char* const unknown[] = {"Clarinet", "77-Nowhere", "02-Clarinet", "02", "-" , ""};
    int n = 0;
    for (const char* category : unknown) {
        const QString reference = QString::fromLatin1(category);
        const QString id = QString::number(5550 + n++);
        addRecord({id, "Zed", "Null", reference, "School 001", "10"});
        dialogs().answer(QStringLiteral("Category ") + reference +
                         QStringLiteral(" is not in the event's set-up. Please check View/Setup/Categories."));
        go(id);
        EXPECT_EQ(dialogs().pending(), 0) << category;
        EXPECT_EQ(grid().rowCount(), 0) << category;
        EXPECT_EQ(J().ScoreStudent.rowCount(), 0) << category;
        EXPECT_TRUE(J().ID.isEnabled()) << category;
        EXPECT_TRUE(J().ID.text().isEmpty()) << category;
        EXPECT_TRUE(J().Go.isDefault()) << category;
        EXPECT_FALSE(J().AcceptScores.isEnabled()) << category;
    }

    // The category's own name in other letters, or its number without the leading zero, is
    // that category.
    for (const QString& reference : {QStringLiteral("02-") + name2.toUpper(), QStringLiteral("2-") + name2}) {
        const QString id = QString::number(5550 + n++);
        addRecord({id, "Ann", "Other", reference, "School 001", "10"});
        go(id);
        EXPECT_EQ(grid().rowCount(), 4) << reference.toStdString();
        EXPECT_TRUE(J().AcceptScores.isEnabled()) << reference.toStdString();
        J().AbortScoring.push();
    }
}

// A student whose category text is no reference of the set-up is told why in the words the
// import, the reschedule and the e-mails use for the same text: an unticked category is "not
// active" whether it is held by a name that begins with another row's number ("3-Octave
// Handbells" while row 3 is Flute) or by its plain name, and a text that reads as two categories
// names both.
TEST_F(LookupTest, AStudentIsRefusedWithTheReasonHisCategoryTextGivesEverywhere)
{
    ListBox& category = ::Setup().Category;
    const QString name3 = category.cell(3, CategoryCol::Name);
    const QString notActive = QStringLiteral(
        " is not active, so it has no judge room and no score set. Please make it active at View/Setup/Categories "
        "and give it a score set at View/Setup/Scoring, or give the student an active category with Edit Student.");
    const struct {
        QString name;     // a category added, unticked
        QString held;     // the student's category cell
        QString message;  // after "Category " and the cell
        QString why;      // the reason the rooms give
    } cases[] = {
        {QStringLiteral("3-Octave Handbells"), QStringLiteral("3-Octave Handbells"), notActive,
         QStringLiteral("it is not active")},
        {QStringLiteral("Choir"), QStringLiteral("Choir"), notActive, QStringLiteral("it is not active")},
        {QStringLiteral("3-") + name3, QStringLiteral("3-") + name3,
         QStringLiteral(" cannot be scored: it reads as two categories, 3-") + name3 + QStringLiteral(" and ") + name3 +
             QStringLiteral(". Please check View/Setup/Categories."),
         QStringLiteral("it reads as two categories, 3-") + name3 + QStringLiteral(" and ") + name3},
    };
    int n = 0;
    for (const auto& c : cases) {
        category.addRow({QString(), QString(), c.name});
        const QString id = QString::number(5600 + n++);
        addRecord({id, "Zed", "Null", c.held, "School 001", "10"});
        QString why;
        EXPECT_TRUE(JudgeRooms().of(c.held, &why).isEmpty()) << c.held.toStdString();
        EXPECT_EQ(why, c.why) << c.held.toStdString();
        dialogs().answer(QStringLiteral("Category ") + c.held + c.message);
        go(id);
        EXPECT_EQ(dialogs().pending(), 0) << c.held.toStdString();
        EXPECT_EQ(grid().rowCount(), 0) << c.held.toStdString();
        EXPECT_FALSE(J().AcceptScores.isEnabled()) << c.held.toStdString();
    }
}

TEST_F(LookupTest, AbortAndBeginAgainLeaveNothingBehind)
{
    go(plainId(3));
    setRaws({{"10", "20", "30"}});
    J().AbortScoring.push();
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(J().ScoreStudent.rowCount(), 1);  // the record stays until the next look-up
    EXPECT_TRUE(J().ID.text().isEmpty());
    EXPECT_TRUE(J().ID.isEnabled());
    EXPECT_TRUE(J().Go.isDefault());
    EXPECT_EQ(judged().rowCount(), 0);

    // Abandoning with nobody on screen only marks the abandonment.
    J().ScoreStudent.deleteAllRows();
    J().AbortPressed = false;
    J().BeginAgain();
    EXPECT_TRUE(J().AbortPressed);
    EXPECT_EQ(J().FormCount, 0);
    EXPECT_TRUE(J().CardOldID.isEmpty());
    EXPECT_EQ(grid().rowCount(), 0);
}

TEST_F(LookupTest, AnUnknownIdClearsTheScoredLineWithTheStudentRow)
{
    // A student posted: his row and his "Scored:" line are on screen.
    score(plainId(3), {{"10", "20", "30"}, {"10", "20", "30"}, {"10", "20", "30"}});
    ASSERT_EQ(J().ScoreStudent.rowCount(), 1);
    ASSERT_TRUE(J().ScoredTime.text().startsWith(QStringLiteral("Scored: ")));
    // While the message is up, nothing of him is left on screen.
    bool seen = false;
    dialogs().answer(QStringLiteral("Student ID#9999 was not found."), QStringLiteral("OK"), [&] {
        seen = true;
        EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
        EXPECT_EQ(J().ScoredTime.text(), QString());
        EXPECT_EQ(grid().rowCount(), 0);
    });
    go(QStringLiteral("9999"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
    EXPECT_EQ(J().ScoredTime.text(), QString());
}

TEST_F(LookupTest, ReturnInTheIdFieldPushesGo)
{
    J().ID.setFocus();
    QTest::keyClicks(&J().ID, plainId(4));
    QTest::keyClick(&J().ID, Qt::Key_Return);
    EXPECT_EQ(J().ScoreStudent.cell(0, 0), plainId(4));
    EXPECT_EQ(grid().rowCount(), 4);
}

TEST_F(LookupTest, GridColoursAsATable)
{
    const QColor nothing;
    EXPECT_EQ(J().gridCellColor(0, 0), nothing);  // an empty grid paints nothing

    go(plainId(1));  // three judges, three lines
    setRaws({{"10", "20", "30"}, {"40", "45", "50"}, {"1", "2", "3"}});
    J().calculateWeighedScores();
    // Judge 3's total is the lowest and judge 2's the highest.
    ASSERT_TRUE(J().isDropped(2) && J().isDropped(3) && !J().isDropped(1));
    const int dropped = 3;
    const int tl = 3;
    J().red = {1, tl, 2 * dropped};
    struct Case {
        int row, column;
        QColor colour;
    };
    const QColor red(255, 0, 0), grey(150, 150, 150), white(255, 255, 255), salmon(255, 102, 102),
        orange(255, 204, 102), cream(255, 255, 200), cyan(200, 255, 255), lilac(200, 200, 255), dark(161, 161, 161);
    const Case cases[] = {
        {tl, 2 * dropped, red},            // the error cell beats the dropped judge's grey
        {0, 2 * dropped - 1, grey},        // a dropped judge's columns on every row
        {tl, 2 * dropped - 1, grey},
        {0, 7, white},                     // columns of judges the category does not have
        {tl, 10, white},
        {5, 0, white},                     // rows below the grid
        {9, 11, white},
        {tl, 0, salmon},
        {tl, 11, salmon},
        {1, 0, orange},
        {1, 11, cream},
        {tl, 2, cream},                    // a judge total
        {1, 2, cyan},                      // a weighted score
        {1, 1, lilac},                     // a raw score
        {tl, 1, dark},                     // the total row's raw cells
    };
    for (const Case& c : cases) EXPECT_EQ(J().gridCellColor(c.row, c.column), c.colour) << c.row << "," << c.column;
}


TEST_F(LookupTest, TheFindDialogSendsTheOrganiserToJudging)
{
    J().hide();
    ListBox& roster = Students().StudentList;
    const QString id = plainId(5);
    const int row = rowWithId(roster, 0, id);
    roster.setCell(row, 0, id + QLatin1Char('*'));  // the ID's first four characters are sent
    roster.setListIndex(row);
    FindAStudent().Scores.push();
    EXPECT_TRUE(J().visible());
    EXPECT_EQ(J().ScoreStudent.cell(0, 0), id + QLatin1Char('*'));
    EXPECT_TRUE(J().AcceptScores.isEnabled());
}

// A student registered straight into a linked card's category (category 8, auditioned only on
// the cards of category 0's students) has no judge room. The reschedule names him with the
// reason, the station refuses him as it refuses a student of an unticked category (saying why
// and what to do), both e-mails to his school say he has no audition and why, and the no-show
// list counts him as never scheduled. A linked student's card of that category is scored as
// before.
TEST_F(LookupTest, AStudentRegisteredIntoALinkedCardsCategoryIsNotScored)
{
    const ListBox& category = ::Setup().Category;
    const int card = 8;
    ASSERT_TRUE(LinkTagIs(category.cellTag(card, CategoryLinkTag::Kind), kSecondaryKind));
    ASSERT_EQ(category.cell(card, CategoryCol::JudgeRoom), QString());
    ASSERT_TRUE(::Setup().isPrimaryCategory(0));
    const QString cardRef = ::Setup().categoryReference(card);
    const QString why = category.cell(card, CategoryCol::Name) + QStringLiteral(" is judged as part of ") +
                        category.cell(0, CategoryCol::Name);
    const ListBox& roster = Students().StudentList;
    const QString school = roster.cell(0, StudentCol::School);
    addRecord({"5555", "Sam", "Drum", cardRef, school, "10"});
    dialogs().answer(QStringLiteral("5555 Sam Drum, %1: \"%2\" (%3)").arg(school, cardRef, why));
    ::Setup().Reschedule();
    ASSERT_EQ(dialogs().pending(), 0);
    const int sam = rowWithId(roster, StudentCol::ID, QStringLiteral("5555"));
    ASSERT_GE(sam, 0);
    ASSERT_EQ(roster.cell(sam, StudentCol::Jdg), QString());
    ASSERT_TRUE(RecordKind(roster, sam).isEmpty());

    const int beeps = dialogs().beeps;
    dialogs().answer(QStringLiteral("Category %1 has no judge room of its own: %2. Student ID#5555 is not scored. "
                                    "Please give the student the category %3 with Edit Student")
                         .arg(cardRef, why, category.cell(0, CategoryCol::Name)));
    go(QStringLiteral("5555"));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_GT(dialogs().beeps, beeps);
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(J().ScoreStudent.rowCount(), 0);
    EXPECT_TRUE(J().ID.isEnabled());
    EXPECT_TRUE(J().ID.text().isEmpty());
    EXPECT_TRUE(J().Go.isDefault());
    EXPECT_FALSE(J().AcceptScores.isEnabled());
    EXPECT_EQ(judged().rowCount(), 0);
    EXPECT_EQ(results().rowCount(), 0);

    // His school is told the same in the results and in the registration e-mail.
    const SchoolMailLists lists{roster, results(), judged()};
    const SchoolMailIndex index(lists);
    const QString told = QStringLiteral("5555  Sam Drum  %1  No audition (no judge room: %2).")
                             .arg(category.cell(card, CategoryCol::Name), why);
    SchoolMailOptions options;
    options.results = true;
    const QString resultsMail = ComposeSchoolBody(QStringLiteral("DF"), QStringLiteral("DL"), school, options, lists, index).text;
    options.results = false;
    options.includeIDs = true;
    const QString registrationMail = ComposeSchoolBody(QStringLiteral("DF"), QStringLiteral("DL"), school, options, lists, index).text;
    for (const QString& body : {resultsMail, registrationMail}) EXPECT_TRUE(body.contains(told)) << body.toStdString();

    // The no-show list counts him apart, as never scheduled, and lists him nowhere.
    Results().NoShows2.push();
    NoShowsWindow& noShows = NoShows();
    noShows.CatList.setListIndex(0);
    EXPECT_TRUE(noShows.MissingCount.text().endsWith(QStringLiteral("   Never scheduled: 1")))
        << noShows.MissingCount.text().toStdString();
    EXPECT_LT(rowWithId(noShows.Missing, MissingCol::ID, QStringLiteral("5555")), 0);
    noShows.Close.push();

    // A linked student's card of the same category is scored as before.
    QString linkedCard;
    for (const QString& id : secondaryIdsOf(primaryId()))
        if (J().categoryOf(id) == cardRef) linkedCard = id;
    ASSERT_FALSE(linkedCard.isEmpty());
    score(linkedCard, {{"40", "30", "20"}, {"41", "31", "21"}, {"42", "32", "22"}});
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_GE(rowWithId(judged(), 0, linkedCard), 0);
    EXPECT_GE(rowWithId(results(), ResultsCol::ID, linkedCard), 0);
}

} // namespace
