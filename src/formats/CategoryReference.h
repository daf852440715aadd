#pragma once
// How a student's category cell is read. A category taken by an import or the student form is
// held as a reference: its row number in the category table, a hyphen and its name
// ("07-Trumpet"; an import may send "7-Trumpet"). A category no active category took is held
// as it was written ("Alto Saxophone", "Bass-Clarinet", "2-Part Choir").
//
// Which category a cell is can only be told against the event's categories, since a name may
// itself begin with a number and a hyphen ("2-Part Choir", "4-Mallet Marimba"): CategoryLookup
// reads it so. The two text helpers below only split a text whose front is known to be a
// reference's number (one the program wrote from a row: a results row, a score-set link).

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

// The number a reference's prefix carries ("07-Trumpet" and " 7-Trumpet" give 7); -1 for a text
// with no such prefix ("Trumpet", "Bass-Clarinet", "07 Trumpet", ""). "2-Part Choir" gives 2:
// whether that 2 is a row number or part of a name only the categories can tell.
int CategoryReferenceNumber(const QString& text);

// The text after a reference's prefix, or the whole text as written when it has none
// ("05-Bass-Clarinet" and "Bass-Clarinet" both give "Bass-Clarinet").
QString CategoryNameOf(const QString& text);

// One category of the event, at its row of the category table.
struct EventCategory {
    QString name;  // as the set-up writes it
    bool active = false;
};

// The event's categories, and the one rule by which a category text is read against them:
//   1. a text that is the whole name of a category (letter case and outer blanks aside) is that
//      category: "2-Part Choir" and " 2-part choir " are 2-Part Choir, whatever "Part Choir" is;
//   2. otherwise a leading number and its hyphen are a reference's prefix: the text is that row
//      when the rest is that row's name ("37-2-Part Choir" while row 37 is 2-Part Choir);
//   3. otherwise, the prefix read off, the rest is the category of that whole name, whatever
//      row the number gives ("7-Trumpet" is Trumpet at row 12);
//   4. any other text names no category ("Bass-Clarinet" while there is only Clarinet).
// Where two rows carry one name (an event whose set-up is being corrected) the first active one
// is meant, else the first. A row without a name is no category.
class CategoryLookup {
public:
    CategoryLookup() = default;
    explicit CategoryLookup(QList<EventCategory> categories);

    // The row the text is read as; -1 when it names no category.
    int rowOf(const QString& text) const;
    // The row whose reference the text is (rule 2): its number gives that row and the rest is the
    // row's name, while the whole text is no category's name; -1 otherwise.
    int referenceRow(const QString& text) const;
    // The name a text is read as: the set-up's name of the category it names, or, naming none,
    // the text after a reference's prefix (or the whole text), outer blanks taken off.
    QString nameOf(const QString& text) const;
    // The reference a student of row r holds: two digits (more past 99), a hyphen and its name.
    QString reference(int row) const;

    // Whether the text reads two ways: as the whole name of one row (rule 1) and, its number and
    // the rest, as the reference of another (rule 2), as "2-Part Choir" does while row 2 is "Part
    // Choir" and another row is named "2-Part Choir". rowOf settles it by the whole name; a
    // caller that takes a student's category from it names the student instead. The two rows go
    // to asName and asReference.
    bool readsTwoWays(const QString& text, int* asName = nullptr, int* asReference = nullptr) const;
    // A row whose name would read two ways together with row r's: row r's name is that row's
    // reference, or that row's name is row r's (in either form, "02-Part Choir" or the
    // companion file's "2-Part Choir"). The text that reads two ways goes to text. -1 for none.
    int clashingRow(int row, QString* text = nullptr) const;

    int count() const { return int(categories_.size()); }
    const EventCategory& at(int row) const { return categories_.at(row); }

private:
    // The row of that name (outer blanks and letter case aside): the first active one, else
    // the first; -1 for none.
    int rowNamed(QStringView name) const;
    QList<EventCategory> categories_;
};

// CategoryLookup::referenceRow for a caller that reads the names where they stand: count rows,
// nameAt(r) the name of row r.
int CategoryReferenceRow(const QString& text, int count, const std::function<QString(int)>& nameAt);
