#pragma once
// What a chapter of the manual puts on the page, read from its Markdown by the manual's own few
// rules, apart from the Markdown reader that lays it out, so that the two can be held against
// each other: the organiser types what the manual prints, and a "*", "~", "`", "_", "#" or "\"
// the page drops or turns into a style is a command he cannot follow.
//
// The manual writes its Markdown plainly: headings, paragraphs, lists ("-" or "1."), tables,
// code (fenced or indented), pictures, and inside the text only **bold**, *italics* and `code`.
// Everything else prints as written; a character that Markdown would take for a mark is written
// with a backslash before it ("1002\*") or put in a code span. The marks are read strictly, so
// that whatever could be taken two ways is a fault of the source to mend: a "*" that is not half
// of a "**" pair or of italics that begin and end at a word, a "**" never closed, an "_" at a
// word's edge, a backquote that opens no code span, a backslash at the end of a line, an HTML
// entity, a line of dashes.

#include <QList>
#include <QString>

// A piece of the text that is printed in one run: a heading, a paragraph, a list item's
// paragraph, a table cell, a code block's line, a picture's caption.
struct ManualPassage {
    int line = 0;  // where it begins in the chapter, from 1
    QString text;  // as it is printed; white space as in the source
};

struct ManualTextFault {
    int line = 0;
    QString message;
};

struct ManualText {
    QList<ManualPassage> passages;
    QList<ManualTextFault> faults;
};

ManualText ReadManualText(const QString& markdown);
