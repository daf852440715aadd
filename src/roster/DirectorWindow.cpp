#include "roster/DirectorWindow.h"

DirectorWindow::DirectorWindow()
    : DataWindow(QStringLiteral("Director"), QStringLiteral("Directors"), 900, 560,
                 QStringLiteral("Directors - ")),
      DirectorList(this, QStringLiteral("DirectorList"))
{
    DirectorList.setBounds(10, 40, 880, 510);
    DirectorList.setColumnCount(15);
    DirectorList.setHeadings({"First Name", "Last Name", "School", "Address", "City", "State",
                              "Zip", "Email", "Office Phone", "Home Phone", "Cell Phone", "", "",
                              "", ""});
    // View > Directors must reach the application's handler even with this window in front.
    menuHandlers[QStringLiteral("DirectorData")] = [this] { return _DirectorData_Action(); };
}

DirectorWindow& Director() { return windowInstance<DirectorWindow>(); }
