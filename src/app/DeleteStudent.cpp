// Removing a student's rows from every list that holds them, by ID.

#include "app/App.h"

#include "platform/core/Text.h"
#include "results/ResultsWindow.h"
#include "roster/StudentsWindow.h"
#include "schedule/LinksWindow.h"
#include "schedule/StudentIds.h"
#include "scoring/JudgedWindow.h"

#include <algorithm>
#include <utility>

void TessivarApp::DeleteStudentAllRecords(const QStringList& ids, int firstList)
{
    LinksWindow& links = Links();
    // Each list with the column that holds the student's ID, in the order of the list numbers.
    const std::pair<ListBox*, int> lists[] = {{&Students().StudentList, 0},
                                              {&Judged().JudgedList, 0},
                                              {&Results().rList, 2},
                                              {&links.Primary, 0},
                                              {&links.Secondary, 0}};
    for (const QString& id : ids) {
        if (id.isEmpty()) continue;
        for (int i = std::max(firstList, 0); i < 5; ++i) {
            ListBox& list = *lists[i].first;
            for (int r = 0; r < list.rowCount(); ++r) {
                if (SameStudentId(list.cell(r, lists[i].second), id)) {
                    list.removeRow(r);
                    break;
                }
            }
        }
    }
    Students().UpdateRegAudCounts();
}
