#pragma once
// The full event of the tests' generator, built once into the running program for every
// benchmark that needs it, in a private home folder, with dialogs answered as the organiser
// who wants the work done: Yes where offered, else the default; every save dialog answers
// BenchSavePath().

#include <QString>

void FullEventInProgram();
// The private home folder.
QString BenchHome();
// What the save dialogs answer from now on.
void SetBenchSavePath(const QString& path);
