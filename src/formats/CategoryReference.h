#pragma once
// How a student's category cell is read. A category taken by an import or the student form is
// held as a reference: its row number in the category table, a hyphen and its name
// ("07-Trumpet"; an import may send "7-Trumpet"). A category no active category took is held
// as it was written ("Alto Saxophone", "Bass-Clarinet"). Only a number at the start and the
// hyphen right after it make a reference's prefix: any other hyphen is part of the name, so
// "Bass-Clarinet" is never read as "Clarinet", nor "05-Bass-Clarinet" as anything but
// Bass-Clarinet. Every reader of a category cell goes through these two.

#include <QString>

// The number a reference's prefix carries ("07-Trumpet" and " 7-Trumpet" give 7); -1 for a text
// with no such prefix ("Trumpet", "Bass-Clarinet", "07 Trumpet", "").
int CategoryReferenceNumber(const QString& text);

// The category name a cell holds: the text after a reference's prefix, or the whole text as
// written when it has none ("05-Bass-Clarinet" and "Bass-Clarinet" both give "Bass-Clarinet").
QString CategoryNameOf(const QString& text);
