// How a student's category cell is read: a reference's number and name, and a category held as
// written, whose hyphens belong to its name.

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

} // namespace
