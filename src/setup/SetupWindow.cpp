#include "setup/SetupWindow.h"

SetupWindow::SetupWindow()
    : DataWindow(QStringLiteral("Setup"), QStringLiteral("Setup"), 760, 560,
                 QStringLiteral("Setup - ")),
      Groups(this, QStringLiteral("Groups")),
      Category(this, QStringLiteral("Category")),
      SingleCategory(this, QStringLiteral("SingleCategory")),
      MultipleCategory(this, QStringLiteral("MultipleCategory")),
      Schedule(this, QStringLiteral("Schedule")),
      ScoreLines(this, QStringLiteral("ScoreLines")),
      CategoryScoring(this, QStringLiteral("CategoryScoring")),
      ExitSetupButton(this, QStringLiteral("ExitSetupButton"), 0, 0, 10, 10)
{
    ExitSetupButton.hide();
    Groups.setColumnCount(2);
    Groups.addRow({QStringLiteral("Event Name"), QString()});
}

SetupWindow& Setup() { return windowInstance<SetupWindow>(); }
