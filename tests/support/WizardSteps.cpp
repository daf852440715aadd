/*
 * Enters categories and links through the wizard's own handlers, so the code behind a click or
 * double-click runs as well as the cells being set.
 */
#include "support/WizardSteps.h"

#include "platform/ListBox.h"
#include "schedule/CardLinkWindow.h"
#include "setup/SetupWindow.h"
#include "support/FullEvent.h"
#include "support/ScriptedDialogs.h"

void FillWizardCategories(const std::vector<WizardCategory>& categories)
{
    ListBox& cat = Setup().Category;
    for (const WizardCategory& a : categories) {
        cat.setCellCheck(a.row, CategoryCol::Active, true);
        // Runs the click's handler, which finds the box already ticked.
        cat.CellAction(a.row, CategoryCol::Active);
        cat.setCell(a.row, CategoryCol::Judges, QString::fromLatin1(a.judges));
        cat.setCellCheck(a.row, CategoryCol::DropHighLow, a.drop);
        cat.setCell(a.row, CategoryCol::FirstGroup, QString::fromLatin1(a.top));
        cat.setCell(a.row, CategoryCol::FirstGroup + 1, QString::fromLatin1(a.second));
    }
}

void LinkWizardCategories(ScriptedDialogs& dialogs, int primary, const QStringList& names)
{
    // Queued before the double-click below, which brings the dialog up. Rows not named are
    // deselected, so an earlier choice does not stay.
    dialogs.onModal(QStringLiteral("CardLink"), [names](Window& w) {
        auto& d = static_cast<CardLinkWindow&>(w);
        for (int i = 0; i < d.Links.rowCount(); ++i) d.Links.setSelected(i, names.contains(d.Links.cell(i, CardLinkCol::Name)));
        d.Link.push();
    });
    ListBox& cat = Setup().Category;
    // DoubleClick is given no row, so the row is selected first.
    cat.setListIndex(primary);
    cat.DoubleClick();
    CloseLinksOverview();
}
