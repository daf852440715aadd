#pragma once
// The event the printing commands' tests print from: three judge rooms of one judge, three
// directors, the given number of plain students, nothing linked; judged or not.

#include "support/FullEvent.h"

inline void BuildSmallRoster(int students, bool judged = false)
{
    FullEventSize size;
    size.rooms = 3;
    size.judges = 1;
    size.directors = 3;
    size.plainStudents = students;
    size.linkGroups = 0;
    size.primaryCategories = 0;
    size.judged = judged;
    BuildFullEvent(size);
}
