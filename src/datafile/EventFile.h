#pragma once
// Writing the event data file.

#include "app/App.h"

// Writes the event data file (a normal save asks for the file; a backup writes the backup
// file). Reports its own failures.
SaveOutcome WriteEventFile();
