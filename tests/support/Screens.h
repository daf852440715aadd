#pragma once
// Pictures of the program as the organiser sees it: the whole frame, with every dialog that is
// up drawn over it where the system would centre it. Saved beside the test program, in
// "screens", for a look.

#include <QString>

// Saves the picture as screens/<name>.png; answers the file's path (empty when it failed).
QString SaveScreen(const QString& name);
