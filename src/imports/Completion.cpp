#include "imports/Completion.h"

void CompleteImportedStudents()
{
    // The import completion pass assigns rooms, slots and times; it is not built yet.
}
