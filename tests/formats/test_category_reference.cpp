// How a student's category cell is read: a reference's number and name, and a category held as
// written, whose hyphens belong to its name; and which of the event's categories a text is.

#include "formats/CategoryReference.h"

#include <gtest/gtest.h>

namespace {

constexpr int kBeyondAnyTable = -2;  // a number larger than any category table, however large

TEST(CategoryReference, OnlyALeadingNumberAndItsHyphenArePrefix)
{
    const struct {
        const char* cell;
        int number;
        const char* name;
    } cases[] = {
        {"07-Trumpet", 7, "Trumpet"},
        {"7-Trumpet", 7, "Trumpet"},
        {" 07-Trumpet", 7, "Trumpet"},
        {"05-Bass-Clarinet", 5, "Bass-Clarinet"},
        {"Bass-Clarinet", -1, "Bass-Clarinet"},
        {"Mezzo-Soprano", -1, "Mezzo-Soprano"},
        {"1st Alto", -1, "1st Alto"},
        {"27-1st Alto", 27, "1st Alto"},
        {"Alto Saxophone", -1, "Alto Saxophone"},
        {"Flute ", -1, "Flute "},
        {"07 Trumpet", -1, "07 Trumpet"},
        {"7 - Trumpet", -1, "7 - Trumpet"},
        {"-Trumpet", -1, "-Trumpet"},
        {"x7-Trumpet", -1, "x7-Trumpet"},
        {"07-", 7, ""},
        {"", -1, ""},
        // A number no category table reaches is still a prefix, its name still the name.
        {"99999999999-Flute", kBeyondAnyTable, "Flute"},
    };
    for (const auto& c : cases) {
        const QString cell = QString::fromUtf8(c.cell);
        if (c.number == kBeyondAnyTable)
            EXPECT_GT(CategoryReferenceNumber(cell), 100000) << c.cell;
        else
            EXPECT_EQ(CategoryReferenceNumber(cell), c.number) << c.cell;
        EXPECT_EQ(CategoryNameOf(cell), QString::fromUtf8(c.name)) << c.cell;
    }
}

// An event whose names begin with numbers, hold hyphens, and one whose row 2 is "Part Choir", so
// that "2-Part Choir" could be misread as a reference of row 2.
CategoryLookup eventCategories()
{
    return CategoryLookup({
        {"Clarinet", true},          // 0
        {"Bass-Clarinet", true},     // 1
        {"Part Choir", true},        // 2
        {"Trumpet", true},           // 3
        {"2-Part Choir", true},      // 4
        {"4-Mallet Marimba", true},  // 5
        {"Flute 2", true},           // 6
        {"Tuba", false},             // 7
        {"Mezzo-Soprano", true},     // 8
        {"Snare", false},            // 9
        {"Snare", true},             // 10
        {"", true},                  // 11: a row not yet named
        {"10-Snare", false},         // 12: a name that is another row's reference
    });
}

TEST(CategoryLookup, AWholeNameIsItsCategoryAndARowNumberOnlyFrontsTheRowItNames)
{
    const CategoryLookup categories = eventCategories();
    const struct {
        const char* text;
        int row;            // rowOf
        int referenceRow;   // referenceRow
        const char* name;   // nameOf
    } cases[] = {
        // A whole name, letter case and outer blanks aside, whatever its front looks like.
        {"2-Part Choir", 4, -1, "2-Part Choir"},
        {"2-part choir", 4, -1, "2-Part Choir"},
        {"  2-PART CHOIR ", 4, -1, "2-Part Choir"},
        {"4-Mallet Marimba", 5, -1, "4-Mallet Marimba"},
        {"Bass-Clarinet", 1, -1, "Bass-Clarinet"},
        {"bass-clarinet", 1, -1, "Bass-Clarinet"},
        {"Mezzo-Soprano", 8, -1, "Mezzo-Soprano"},
        {"Flute 2", 6, -1, "Flute 2"},
        {"Clarinet ", 0, -1, "Clarinet"},
        // A reference: the number names the row whose name the rest is.
        {"02-Part Choir", 2, 2, "Part Choir"},
        {"04-2-Part Choir", 4, 4, "2-Part Choir"},
        {"4-2-part choir", 4, 4, "2-Part Choir"},
        {"05-4-Mallet Marimba", 5, 5, "4-Mallet Marimba"},
        {"01-Bass-Clarinet", 1, 1, "Bass-Clarinet"},
        {" 03-Trumpet ", 3, 3, "Trumpet"},
        // A number that names another row: the name after it decides.
        {"37-2-Part Choir", 4, -1, "2-Part Choir"},
        {"9-Trumpet", 3, -1, "Trumpet"},
        {"6-Part Choir", 2, -1, "Part Choir"},
        {"99999999999-Clarinet", 0, -1, "Clarinet"},
        // Of two rows of one name the active one is meant, unless the reference names the other.
        {"Snare", 10, -1, "Snare"},
        {"09-Snare", 9, 9, "Snare"},
        // A whole name wins over the reference it looks like.
        {"10-Snare", 12, -1, "10-Snare"},
        // An inactive category is still one of the event.
        {"Tuba", 7, -1, "Tuba"},
        {"17-Tuba", 7, -1, "Tuba"},
        {"07-Tuba", 7, 7, "Tuba"},
        // No category: a name is never cut at a hyphen inside it, nor read after a second prefix.
        {"Clarinet-Bass", -1, -1, "Clarinet-Bass"},
        {"Bass Clarinet", -1, -1, "Bass Clarinet"},
        {"Mallet Marimba", -1, -1, "Mallet Marimba"},
        {"Mezzo", -1, -1, "Mezzo"},
        {"9-4-Part Choir", -1, -1, "4-Part Choir"},
        {"07 Trumpet", -1, -1, "07 Trumpet"},
        {"-Trumpet", -1, -1, "-Trumpet"},
        {"2-", -1, -1, ""},
        {"11-", -1, -1, ""},
        {"", -1, -1, ""},
        {"   ", -1, -1, ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(categories.rowOf(text), c.row) << c.text;
        EXPECT_EQ(categories.referenceRow(text), c.referenceRow) << c.text;
        EXPECT_EQ(categories.nameOf(text), QString::fromUtf8(c.name)) << c.text;
    }
    // The form a student of a row holds reads back as that row, but for row 10's, "10-Snare",
    // which row 12 carries as its whole name.
    for (int r = 0; r < categories.count(); ++r)
        if (!categories.at(r).name.isEmpty())
            EXPECT_EQ(categories.referenceRow(categories.reference(r)), r == 10 ? -1 : r) << r;
    EXPECT_EQ(categories.reference(4), QStringLiteral("04-2-Part Choir"));
    EXPECT_EQ(CategoryLookup().rowOf(QStringLiteral("2-Part Choir")), -1);
}

// A category added to the event never takes the students of one there already: "2-Part Choir"
// stays 2-Part Choir when "Part Choir" comes, wherever it stands.
TEST(CategoryLookup, ACategoryAddedTakesNoStudentOfAnother)
{
    const QStringList sent{"2-Part Choir", "2-Part choir", "37-2-Part Choir", "4-Mallet Marimba", "Bass-Clarinet"};
    QList<EventCategory> before;
    for (int r = 0; r < 37; ++r) before.append({QStringLiteral("Category %1").arg(r), true});
    before.append({"2-Part Choir", true});  // 37
    before.append({"4-Mallet Marimba", true});
    before.append({"Bass-Clarinet", true});
    const CategoryLookup without(before);
    for (int at : {2, 4, 43}) {
        QList<EventCategory> after = before;
        if (at < after.size()) after[at] = {"Part Choir", true};
        else {
            while (after.size() < at) after.append({QStringLiteral("More %1").arg(after.size()), true});
            after.append({"Part Choir", true});
        }
        after.append({"Mallet Marimba", true});
        after.append({"Clarinet", true});
        const CategoryLookup with(after);
        for (const QString& text : sent) {
            EXPECT_EQ(with.rowOf(text), without.rowOf(text)) << text.toStdString() << " at " << at;
            EXPECT_EQ(with.nameOf(text), without.nameOf(text)) << text.toStdString() << " at " << at;
        }
    }
}

// A text reads two ways when it is one row's whole name and another row's reference; a name
// clashes when it makes such a text, in the padded or the companion file's form, from either side.
TEST(CategoryLookup, ANameThatIsAnotherRowsReferenceReadsTwoWays)
{
    const CategoryLookup categories = eventCategories();
    const struct {
        const char* text;
        int asName;       // -1: reads one way only
        int asReference;
    } cases[] = {
        {"2-Part Choir", 4, 2},    // row 2's reference as the companion file writes it
        {" 2-part choir ", 4, 2},
        {"10-Snare", 12, 10},      // row 10's own reference, padded or not
        {"02-Part Choir", -1, -1}, // the program's form of row 2's reference is no row's name
        {"37-2-Part Choir", -1, -1},
        {"4-Mallet Marimba", -1, -1},  // row 4 is not Mallet Marimba
        {"Part Choir", -1, -1},
        {"9-Trumpet", -1, -1},
        {"", -1, -1},
    };
    for (const auto& c : cases) {
        int asName = -1, asReference = -1;
        const bool two = categories.readsTwoWays(QString::fromUtf8(c.text), &asName, &asReference);
        EXPECT_EQ(two, c.asName >= 0) << c.text;
        if (!two) continue;
        EXPECT_EQ(asName, c.asName) << c.text;
        EXPECT_EQ(asReference, c.asReference) << c.text;
    }

    // Either side of a clash finds the other, and the text that reads two ways.
    const struct {
        int row;
        int clash;
        const char* text;
    } rows[] = {
        {2, 4, "2-Part Choir"}, {4, 2, "2-Part Choir"}, {10, 12, "10-Snare"}, {12, 10, "10-Snare"},
        {0, -1, ""},            {5, -1, ""},            {6, -1, ""},          {11, -1, ""},
    };
    for (const auto& r : rows) {
        QString text;
        EXPECT_EQ(categories.clashingRow(r.row, &text), r.clash) << r.row;
        if (r.clash >= 0) EXPECT_EQ(text, QString::fromUtf8(r.text)) << r.row;
    }
    // With leading zeros the program never writes, a name is still row 1's reference.
    const CategoryLookup padded({{"Oboe", true}, {"Trumpet", true}, {"001-trumpet", false}});
    EXPECT_EQ(padded.clashingRow(2), 1);
    EXPECT_EQ(padded.clashingRow(1), 2);
    EXPECT_EQ(padded.clashingRow(0), -1);
}

} // namespace
