#pragma once
// Steps of the set-up wizard's category page as the organiser takes them, for the tests that
// set an event up through the wizard.

#include <QString>
#include <QStringList>

#include <vector>

class ScriptedDialogs;

// A category as the organiser fills in its row: the active box ticked (as a click does), the
// judges, the drop box and the seats of the first two groups.
struct WizardCategory {
    int row;
    const char* judges;
    bool drop;
    const char* top;
    const char* second;
};
void FillWizardCategories(const std::vector<WizardCategory>& categories);

// Makes the category in row `primary` a primary category whose students also play the named
// categories: a double-click on its row, the card-link dialog's choice of the names, and the
// links overview, which opens at once, closed again.
void LinkWizardCategories(ScriptedDialogs& dialogs, int primary, const QStringList& names);
