#pragma once
// Pictures of the program as the organiser sees it: the whole frame with every window of its
// own (the dialogs) drawn where they stand over it. Saved beside the test program, in
// "screens", for a look.

#include <QString>

// Saves the picture as screens/<name>.png; answers the file's path (empty when it failed).
QString SaveScreen(const QString& name);
