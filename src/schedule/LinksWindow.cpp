/*
 * Sets up the window over the two master lists and wires its buttons; the lists double as working
 * storage that slot searches and scrambles reach through Links(), whether or not the window is on
 * screen.
 */
#include "schedule/LinksWindow.h"

#include "app/App.h"

LinksWindow::LinksWindow()
    : DataWindow(QStringLiteral("Links"), QStringLiteral("Links"), 1005, 571, QString()),
      StaticText1(this, QStringLiteral("StaticText1"), 25, 14, 100, 20, QStringLiteral("Primary")),
      Primary(this, QStringLiteral("Primary")),
      StaticText2(this, QStringLiteral("StaticText2"), 519, 14, 100, 20, QStringLiteral("Secondary")),
      Secondary(this, QStringLiteral("Secondary")),
      cTag(this, QStringLiteral("cTag"), 25, 518, 80, 20, QStringLiteral("Cell Tag")),
      cTag2(this, QStringLiteral("cTag2"), 519, 518, 80, 20, QStringLiteral("Cell Tag")),
      Close2(this, QStringLiteral("Close2"), 905, 531, 80, 20, QStringLiteral("Close"))
{
    Primary.setBounds(25, 46, 475, 446);
    Secondary.setBounds(519, 44, 466, 448);
    // One column is only the starting width; FollowRosterColumns raises it to the roster's.
    for (ListBox* list : {&Primary, &Secondary}) {
        list->setColumnCount(1);
        list->setHasHeading(false);
    }
    cTag.setVisible(false);
    cTag2.setVisible(false);
    cTag.Action = [this] { cTag_Action(); };
    cTag2.Action = [this] { cTag2_Action(); };
    Close2.Action = [this] { Close2_Action(); };
}

void LinksWindow::Event_Activate()
{
    DataWindow::Event_Activate();
    App().columnize(Primary);
    App().columnize(Secondary);
}

void LinksWindow::cTag_Action() { App().ShowHideCellTags(Primary); }

void LinksWindow::cTag2_Action() { App().ShowHideCellTags(Secondary); }

// Hides and clears nothing, because FindTimePosition still reads the primary records' slots from
// these lists.
void LinksWindow::Close2_Action() { hide(); }

void LinksWindow::FollowRosterColumns()
{
    // Each list is compared on its own: with a 30-column roster, a list at 1 goes to 30 while one
    // at 32 stays.
    const int n = Students().StudentList.columnCount();
    for (ListBox* list : {&Primary, &Secondary})
        if (list->columnCount() < n) list->setColumnCount(n);
}

LinksWindow& Links() { return windowInstance<LinksWindow>(); }
