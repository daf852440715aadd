#pragma once
// Category links: the card-link dialog, which makes a category a primary one with up to four
// secondary categories (each scored on a card of its own), and the window that lists every
// link of the event.
// (How a link is kept in the category table's cell tags: schedule/LinkTags.h.)

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"
#include "schedule/LinkTags.h"

// The columns of CardLink.Links.
namespace CardLinkCol {
enum : int {
    Name = 0,  // the category's name
    Row = 1,   // hidden: the category's row in the set-up's category table
};
}

// The modal card-link dialog, opened by a double-click on an active, named, unlinked category.
class CardLinkWindow : public Window {
    Q_OBJECT
public:
    CardLinkWindow();

    ListBox Links;  // one row per category that can be linked (CardLinkCol)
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
    // Closes the dialog and, when a Link press asked for it, opens the overview at once.
    void endDialog();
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
