#pragma once
// Category links: the card-link dialog, which makes a category a primary one with up to four
// secondary categories (each scored on a card of its own), and the window that lists every
// link of the event.
//
// Links live in the cell tags of the set-up's category table, columns 0 to 4 of a row:
//   unlinked   tag 0 empty
//   primary    tag 0 "Primary",   tags 1..n the rows of its n secondary categories (n <= 4)
//   secondary  tag 0 "Secondary", tag 1 the row of its primary category
// Row numbers are integers, or their decimal text in an event read back from a file.

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

#include <QVariant>

// The row a link tag names: its integer value, or -1 when the tag holds no row number or
// names a row the category table no longer has (such tags are ignored by every reader).
int LinkedRow(const QVariant& tag, int rowCount);
// Whether a column-0 link tag reads kind ("Primary", "Secondary"), letter case ignored.
bool LinkTagIs(const QVariant& tag, const char* kind);

// The modal card-link dialog, opened by a double-click on an active, named, unlinked category.
class CardLinkWindow : public Window {
    Q_OBJECT
public:
    CardLinkWindow();

    ListBox Links;  // column 0 the category name, hidden column 1 its row number
    StaticText StaticText1;
    PushButton Close2;
    PushButton Link;

    // The primary category's row, as decimal text; set by the caller once the dialog exists.
    // While empty the selected row of the category table stands for it.
    QString cIndex;

    void Event_Open() override;
    void Links_Open();
    void Link_Action();
    void Close2_Action();
    void LinkCategories();

private:
    int primaryRow() const;
};

CardLinkWindow& CardLink();

// The overview of every primary category and its secondary categories.
class AllLinksWindow : public Window {
    Q_OBJECT
public:
    AllLinksWindow();

    TextArea Links;
    PushButton Close2;

    void Event_Open() override;
    // The overview is rebuilt whenever the window is shown again, so it never lists links
    // that were cleared or made since it was opened.
    void Event_Activate() override;
    void Links_Open();
    void Close2_Action();
    void PopulateWithLinks();
};

AllLinksWindow& AllLinks();
