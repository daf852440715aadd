#include "scoring/JudgedWindow.h"

#include "platform/Dialogs.h"
#include "roster/StudentsWindow.h"

JudgedWindow::JudgedWindow()
    : DataWindow(QStringLiteral("Judged"), QStringLiteral("Judged"), 900, 560, QStringLiteral("Judged - ")),
      JudgedList(this, QStringLiteral("JudgedList")),
      OpeningFiles(this, QStringLiteral("OpeningFiles"), 10, 10, 100, 20, QStringLiteral("OpeningFiles")),
      Merging(this, QStringLiteral("Merging"), 120, 10, 100, 20, QStringLiteral("Merging"))
{
    OpeningFiles.hide();
    Merging.hide();
    JudgedList.setBounds(10, 40, 880, 510);
    JudgedList.setColumnCount(JudgedCol::Count);
    JudgedList.setHeadings({"ID", "Score", "Scored"});
}

bool JudgedWindow::IsAnythingHidden()
{
    StudentsWindow& s = Students();
    if (s.PrimariesShowing.value() && s.SecondariesShowing.value()) return false;
    MsgBox(QStringLiteral("Before proceeding, go back to the Students Screen and make sure there are no "
                          "Primary or Secondary records hidden."));
    return true;
}

JudgedWindow& Judged() { return windowInstance<JudgedWindow>(); }
