// Sorting the roster by its headings, by the organiser and from code.

#include "support/RosterFixture.h"

#include "imports/ImportFromEmailsWindow.h"
#include "roster/SecondarySortWindow.h"

#include <QPointer>

namespace {

// ID, First, Last, Category, School, Gd, E/L, Time, PLc, Jdg; ids A to F are 1001 to 1006.
const QStringList kRows[] = {
    {"1001", "Zoe", "Smith", "03-Flute", "Lincoln", "10", "", "9:00 AM", "000", "04"},
    {"1002", "Adam", "Smithers", "01-English Horn", "Adams", "09", "E", "10:30 AM", "002", "02"},
    {"1003", "Cy", "Smith", "01-English Horn", "Lincoln", "11", "L", "8:04 AM", "001", "02"},
    {"1004", "Ann", "Lee", "01-English Horn", "adams", "12", "", "12:15 PM", "000", "02"},
    {"1005", "Bea", "Lee", "03-Flute", "Lincoln", "10", "E", "1:00 PM", "001", "04"},
    {"1006", "Max", "Montgomery-Worthington", "03-Flute", "Lincoln", "10", "", "", "002", "04"},
};

// Sorts a small roster by each heading and compares the resulting row order, written as one letter
// per student, or the sort key itself. The judge heading is special: it asks for a secondary order
// in a modal dialog unless a flag on the import window suppresses the question, and the choice is
// kept in the Sort text. Tests therefore set the handler or the flag before sorting, and refill
// the rows wherever the starting order matters.
class SortingTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        S().show();
    }
    void fill(const std::vector<QStringList>& rows)
    {
        roster().deleteAllRows();
        for (const QStringList& r : rows) roster().addRow(r);
    }
    void fillStandard() { fill(std::vector<QStringList>(std::begin(kRows), std::end(kRows))); }
    // The roster's rows as letters A.. by ID.
    QString order()
    {
        QString out;
        // Row by row, ID 1001 becomes A and 1006 becomes F, so an ID below 1001 or an empty one
        // would give no usable letter.
        for (int r = 0; r < roster().rowCount(); ++r)
            out += QChar(u'A' + (roster().cell(r, StudentCol::ID).toInt() - 1001));
        return out;
    }
    // Answers the secondary-sort question; remembers which order it offered.
    void answerSecondarySort(const char* choice)
    {
        dialogs().onModal(QStringLiteral("SecondarySort"), [this, choice](Window& w) {
            auto& d = static_cast<SecondarySortWindow&>(w);
            // Read before a choice is set below, so it records what the dialog itself proposed.
            offered = d.Alphabetical.value() ? QStringLiteral("Alphabetical") : QStringLiteral("Schedule");
            ++questions;
            if (QLatin1String(choice) == QLatin1String("Cancel")) {
                d.Cancel.push();
                // Cancel has already ended the dialog; going on would choose an order and press
                // Sort as well.
                return;
            }
            (QLatin1String(choice) == QLatin1String("Alphabetical") ? d.Alphabetical : d.Schedule).setValue(true);
            d.Sort.push();
        });
    }
    QString offered;
    // Counts the dialogs actually opened, so a test can tell that a sort by another heading asked
    // nothing.
    int questions = 0;
};

// Worked through for Time: F has none and comes first, then C at 8:04, A at 9:00, B at 10:30, D at
// 12:15 and E at 1:00 PM, giving FCABDE. For Gd, B has 09, then A, E and F share 10 and keep their
// order, then C and D.
TEST_F(SortingTest, EveryHeadingOrdersByItsKey)
{
    const struct {
        int column;
        const char* order;
        const char* why;
    } cases[] = {
        {StudentCol::LastName, "DEFCAB", "last name, first name; Smith before Smithers; a long name in its place"},
        {StudentCol::Category, "DCBAEF", "category, then slot"},
        {StudentCol::School, "DBEFCA", "school ignoring case, then last and first name"},
        {StudentCol::EL, "BDCEFA", "room, category, early before none before late, then time"},
        {StudentCol::Time, "FCABDE", "time of day, no time first, noon after the morning"},
        {StudentCol::ID, "ABCDEF", "the list's own order of the texts"},
        {StudentCol::FirstName, "BDECFA", "the list's own order of the texts"},
        {StudentCol::Gd, "BAEFCD", "the texts, equal ones in their order"},
        {StudentCol::PLc, "ADCEBF", "the texts, equal ones in their order"},
    };
    for (const auto& c : cases) {
        // Equal rows keep the order they had, so each case must start from the same rows; sorting
        // on from the last result would change the expected letters.
        fillStandard();
        S().SortRosterBy(c.column);
        EXPECT_EQ(order(), QString::fromLatin1(c.order)) << "column " << c.column << ": " << c.why;
    }
}

// Room 02 holds B, C and D, room 04 holds A, E and F, and the rooms never mix. Alphabetical gives
// Lee, Smith, Smithers in the first, hence DCB; Schedule goes by time, hence CBD, and puts F, who
// has no time, first in the second room.
TEST_F(SortingTest, JudgeRoomSortAsksForTheSecondaryOrder)
{
    fillStandard();
    answerSecondarySort("Alphabetical");
    S().SortRosterBy(StudentCol::Jdg);
    EXPECT_EQ(offered, QStringLiteral("Schedule"));
    EXPECT_EQ(S().Sort.text(), QStringLiteral("Alphabetical"));
    EXPECT_EQ(order(), QStringLiteral("DCBEFA"));

    // The dialog keeps the last choice for the next question.
    fillStandard();
    answerSecondarySort("Schedule");
    S().SortRosterBy(StudentCol::Jdg);
    EXPECT_EQ(offered, QStringLiteral("Alphabetical"));
    EXPECT_EQ(order(), QStringLiteral("CBDFAE"));

    // Cancel: the roster keeps its order and the order choice is emptied.
    fillStandard();
    // Sorting by Time first gives an order unlike both the standard rows and either judge order,
    // so an unchanged roster after Cancel can be told apart from a new sort.
    S().SortRosterBy(StudentCol::Time);
    answerSecondarySort("Cancel");
    S().SortRosterBy(StudentCol::Jdg);
    EXPECT_EQ(order(), QStringLiteral("FCABDE"));
    EXPECT_TRUE(S().Sort.text().isEmpty());
    // One question for each of the three judge sorts; the sort by Time asked none.
    EXPECT_EQ(questions, 3);
}

TEST_F(SortingTest, PressesByCodeWithEachFlag)
{
    // The completion pass's press: no question, the order Sort holds.
    ImportFromEmails().NoSortWindow.setValue(true);
    fillStandard();
    S().Sort.setText(QStringLiteral("Schedule"));
    S().SortRosterBy(StudentCol::Jdg);
    EXPECT_EQ(order(), QStringLiteral("CBDFAE"));
    // With no secondary order chosen only the room decides here: B, C, D and then A, E, F stay as
    // they were filled.
    S().Sort.setText(QString());
    fillStandard();
    S().SortRosterBy(StudentCol::Jdg);
    EXPECT_EQ(order(), QStringLiteral("BCDAEF"));
    ImportFromEmails().NoSortWindow.setValue(false);

    // The duplicate search: records that agree but for letter case stand together.
    fill({{"1001", "Ann", "Lee", "01-English Horn", "Lincoln", "10"},
          {"1002", "Ann", "Lee", "01-English Horn", "Adams", "10"},
          {"1003", "ann", "LEE", "01-English Horn", "lincoln", "10"}});
    // Names and category agree but for letter case and the school is not part of the order, so all
    // three rows tie and keep their places.
    S().SortRosterBy(StudentCol::LastName);
    EXPECT_EQ(order(), QStringLiteral("ABC"));
    // This flag brings the school into the last-name order. Adams moves ahead, and the two Lincoln
    // rows, which differ only in case, end up next to each other.
    S().RemoveDps.setValue(true);
    S().SortRosterBy(StudentCol::LastName);
    S().RemoveDps.setValue(false);
    EXPECT_EQ(order(), QStringLiteral("BAC"));
}

TEST_F(SortingTest, AHeadingPressHidesTheImportWindow)
{
    fillStandard();
    ImportFromEmails().show();
    S().SortRosterBy(StudentCol::FirstName);
    EXPECT_FALSE(ImportFromEmails().visible());
    // After a question it is closed: the next use starts afresh.
    QPointer<ImportFromEmailsWindow> before(&ImportFromEmails());
    answerSecondarySort("Schedule");
    S().SortRosterBy(StudentCol::Jdg);
    // Lets pending events run, so that a deletion put off until then has happened before the
    // check.
    Pump();
    EXPECT_TRUE(before.isNull() || before->isClosed());
}

TEST_F(SortingTest, LastNamesArePaddedToThirty)
{
    // Twenty letters take ten dots to reach thirty.
    const QString twenty = QStringLiteral("Abcdefghijklmnopqrst");
    const QString longName = twenty + QStringLiteral("uv");  // 22 characters
    // Already longer than thirty, so the judge key adds no dots and does not cut it either.
    const QString veryLong = longName + QStringLiteral("wxyzabcdef");  // 32 characters
    fill({{"1001", "Al", twenty, "01-English Horn", "S", "10", "", "", "", "02"},
          {"1002", "Al", longName, "01-English Horn", "S", "10", "", "", "", "02"},
          {"1003", "Al", veryLong, "01-English Horn", "S", "10", "", "", "", "02"}});
    // The judge key depends on this text: with Alphabetical the last and first name follow the
    // room and the category number, 02 and 01 making the leading 0201.
    S().Sort.setText(QStringLiteral("Alphabetical"));
    const struct {
        int row;
        int column;
        QString key;
    } cases[] = {
        {0, StudentCol::LastName, twenty + QString(10, QLatin1Char('.')) + QStringLiteral("Al01-English Horn")},
        {1, StudentCol::LastName, longName + longName + QStringLiteral("Al01-English Horn")},
        {1, StudentCol::School, QStringLiteral("S") + longName + longName + QStringLiteral("Al")},
        {1, StudentCol::Jdg, QStringLiteral("0201") + longName + QString(8, QLatin1Char('.')) + QStringLiteral("Al")},
        {2, StudentCol::Jdg, QStringLiteral("0201") + veryLong + QStringLiteral("Al")},
    };
    for (const auto& c : cases) EXPECT_EQ(S().StudentList_SortKey(c.row, c.column), c.key);
}

// The key is am or pm, the time with a two-digit hour, then the category number. The padding puts
// 9:00 before 10:30 when compared as text. The noon hour is keyed as am12, which places it after
// the morning and before pm01. An empty time gives am0 and the category number, ahead of the timed
// rows here.
TEST_F(SortingTest, TimeKeyAsATable)
{
    const struct {
        const char* time;
        const char* key;
    } cases[] = {{"9:00a", "am09:0007"},    {"10:30a", "am10:3007"},  {"12:15p", "am12:1507"},
                 {"1:00p", "pm01:0007"},    {"", "am007"},            {"10:45 AM", "am10:4507"},
                 {"1:15 PM", "pm01:1507"},  {"12:05 PM", "am12:0507"}};
    // The category supplies the 07 that ends every expected key; only the Time cell changes from
    // case to case.
    roster().addRow({QStringLiteral("1001"), QString(), QString(), QStringLiteral("07-Trumpet")});
    for (const auto& c : cases) {
        roster().setCell(0, StudentCol::Time, QString::fromLatin1(c.time));
        EXPECT_EQ(StudentsWindow::TimeSortSting(roster(), 0, StudentCol::Time), QString::fromLatin1(c.key)) << c.time;
    }
}

} // namespace
