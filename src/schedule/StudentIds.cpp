#include "schedule/StudentIds.h"

#include "platform/Dialogs.h"
#include "platform/core/Text.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"

#include <QRegularExpression>

QString StudentsWindow::FindNewId()
{
    // The highest ID by its number: as text, 10000 would sort below 9999 and be handed out
    // again, and an ID typed with a leading zero would outrank every other.
    int highest = 0;
    LinksWindow& links = Links();
    for (const ListBox* list : {&StudentList, &links.Primary, &links.Secondary})
        for (int r = 0; r < list->rowCount(); ++r)
            highest = std::max(highest, IntVal(list->cell(r, StudentCol::ID)));
    return QString::number(std::max(highest + 1, kFirstStudentId));
}

bool NewIdsAvailable(int count)
{
    if (count <= 0) return true;
    const qint64 last = qint64(IntVal(Students().FindNewId())) + count - 1;
    if (last <= kLastStudentId) return true;
    MsgBox(QStringLiteral("There are not enough student IDs left for this student: IDs run from %1 to "
                          "%2. Delete students who no longer take part, or renumber the IDs, to make "
                          "room.")
               .arg(kFirstStudentId)
               .arg(kLastStudentId));
    return false;
}

bool IsWellFormedStudentId(const QString& id)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})\\*?$"));
    const auto m = form.match(id);
    if (!m.hasMatch()) return false;
    const int n = m.captured(1).toInt();
    return n >= kFirstStudentId && n <= kLastStudentId;
}
