#include "schedule/CardLinkWindow.h"

#include "platform/Dialogs.h"
#include "platform/RunHold.h"
#include "platform/core/Text.h"
#include "setup/SetupWindow.h"

namespace {

const char* kCardLinkHelp =
    "If you need more than 12 lines for scoring a category, you're in the right place! This "
    "module allows cards to be linked for additional scoring criteria.\n\n"
    "For Example: Percussionist audition on Tympani, Snare, and Mallets. Each judge needs 10 "
    "lines.\n\n"
    "Set up percussion as your primary category with three subs: tympani, snare and mallets. "
    "You'll be able to setup score values later.\n\n"
    "The primary category is in the heading of this window. To choose the sub categories, "
    "Ctrl-Click the categories to the left. (Command-Click on Macs.) You must choose at least "
    "two. Ctrl-Click again to un-choose the category.\n\n"
    "If you don't see the categories you need, close this window and add the categories. Make "
    "sure you check the active categories in the \"A\" column.";

} // namespace

// --- The card-link dialog ------------------------------------------------------------------

CardLinkWindow::CardLinkWindow()
    : Window(QStringLiteral("CardLink"), QStringLiteral("Card Link"), 513, 473, Window::Kind::Dialog),
      Links(this, QStringLiteral("Links")),
      StaticText1(this, QStringLiteral("StaticText1"), 218, 14, 275, 407, QString::fromUtf8(kCardLinkHelp), true),
      Close2(this, QStringLiteral("Close2"), 291, 433, 80, 20, QStringLiteral("Close")),
      Link(this, QStringLiteral("Link"), 383, 433, 80, 20, QStringLiteral("Link"))
{
    Links.setBounds(20, 14, 186, 439);
    Links.setColumnCount(2);
    Links.setHasHeading(false);
    Links.setMultiSelect(true);
    Links.setColumnWidths(QStringLiteral("*,0,"));
    Links.setColumnHidden(CardLinkCol::Row, true);
    for (int c = 0; c < Links.columnCount(); ++c) Links.setColumnSortDirection(c, 0);

    Close2.Action = [this] { Close2_Action(); };
    Link.Action = [this] { Link_Action(); };
}

int CardLinkWindow::primaryRow() const
{
    const ListBox& category = Setup().Category;
    const int p = cIndex.isEmpty() ? category.listIndex() : IntVal(cIndex);
    return p >= 0 && p < category.rowCount() ? p : -1;
}

void CardLinkWindow::Event_Open()
{
    Links_Open();
    setTitle(QStringLiteral("Create Sub-Categories for ") + Setup().Category.cell(primaryRow(), CategoryCol::Name));
}

void CardLinkWindow::Links_Open()
{
    // Offered: every active category other than the primary that is not linked yet, in
    // category order.
    const ListBox& category = Setup().Category;
    const int p = primaryRow();
    Links.deleteAllRows();
    for (int r = 0; r < category.rowCount(); ++r) {
        if (!category.cellCheck(r, CategoryCol::Active) || r == p) continue;
        if (!ListModel::tagText(category.cellTag(r, CategoryLinkTag::Kind)).isEmpty()) continue;
        Links.addRow({category.cell(r, CategoryCol::Name), QString::number(r)});
    }
}

void CardLinkWindow::Link_Action()
{
    // A run reads the categories, their links among them, from its start to its end.
    if (RefusedWhileRunning(QStringLiteral("Linking categories"))) return;
    LinkCategories();
}

void CardLinkWindow::Close2_Action() { endDialog(); }

void CardLinkWindow::endDialog()
{
    // Every Link press asks for the overview: it opens as the dialog goes, showing the links
    // just made (or, after a refused press, the links as they are). It is opened here and
    // nowhere later, so that a request left over never brings it up over another page.
    close();
    SetupWindow& setup = Setup();
    if (!setup.SLinks.value()) return;
    setup.SLinks.setValue(false);
    AllLinks().show();
}

void CardLinkWindow::LinkCategories()
{
    SetupWindow& setup = Setup();
    if (SetupWindow::judgingHasBegun()) {
        Beep();
        MsgBox(QStringLiteral("Linking categories is not allowed after judging has begun."));
        return;
    }
    setup.SLinks.setValue(true);
    setup.Changed = 1;

    if (Links.selCount() > 4) {
        MsgBox(QStringLiteral("You may not link more than 4 cards to a primary category."));
        return;
    }

    ListBox& category = setup.Category;
    const int p = primaryRow();
    if (p >= 0) {
        int k = 0;
        for (int i = 0; i < Links.rowCount(); ++i) {
            if (!Links.selected(i)) continue;
            const int s = LinkedRow(Links.cell(i, CardLinkCol::Row), category.rowCount());
            if (s < 0 || s == p) continue;
            category.setCellTag(s, CategoryLinkTag::Kind, kSecondaryKind);
            category.setCellTag(s, CategoryLinkTag::FirstLinked, p);
            ++k;
            category.setCellTag(p, k, s);
            category.setCellTag(p, CategoryLinkTag::Kind, kPrimaryKind);
        }
        // A secondary category has no judge room of its own: its JDG# goes at once.
        setup.JudgeNumToCat();
    }
    endDialog();
}

CardLinkWindow& CardLink() { return windowInstance<CardLinkWindow>(); }

// --- The overview of all links -------------------------------------------------------------

AllLinksWindow::AllLinksWindow()
    : Window(QStringLiteral("AllLinks"), QStringLiteral("Showing All Links"), 300, 307, Window::Kind::Dialog),
      Links(this, QStringLiteral("Links"), 20, 14, 260, 238),
      Close2(this, QStringLiteral("Close2"), 200, 267, 80, 20, QStringLiteral("Close"))
{
    Links.setReadOnly(true);
    // Return, Escape and Space close the overview as soon as it comes up.
    Close2.setDefault(true);
    Close2.setFocus();
    Close2.Action = [this] { Close2_Action(); };
}

void AllLinksWindow::Event_Open() { Links_Open(); }

void AllLinksWindow::Event_Activate() { PopulateWithLinks(); }

void AllLinksWindow::Links_Open() { PopulateWithLinks(); }

void AllLinksWindow::Close2_Action() { close(); }

void AllLinksWindow::PopulateWithLinks()
{
    const ListBox& category = Setup().Category;
    const int rows = category.rowCount();
    QString text;
    for (int r = 0; r < rows; ++r) {
        if (!LinkTagIs(category.cellTag(r, CategoryLinkTag::Kind), kPrimaryKind)) continue;
        text += category.cell(r, CategoryCol::Name) + QStringLiteral(" (Primary)") + kEol;
        for (int j = 1; j < category.columnCount(); ++j) {
            const QVariant tag = category.cellTag(r, j);
            if (ListModel::tagText(tag).isEmpty()) break;
            // A tag that names no existing row (a table cut short by hand) is passed over.
            const int s = LinkedRow(tag, rows);
            if (s < 0) continue;
            text += QStringLiteral("   ") + category.cell(s, CategoryCol::Name) + QStringLiteral(" (Secondary)") + kEol;
        }
    }
    Links.setText(text);
}

AllLinksWindow& AllLinks() { return windowInstance<AllLinksWindow>(); }
