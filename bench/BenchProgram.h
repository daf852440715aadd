#pragma once
// The started program that every benchmark on a whole event runs in: one per run, in a
// private home folder, with dialogs answered as the organiser who wants the work done.

#include "support/FullEvent.h"

#include <QString>

// Starts the program once (later calls do nothing). Saves go to one file in the private folder
// until SetBenchSavePath names another.
void StartBenchProgram();
// The private home folder.
QString BenchHome();
// What the save dialogs answer from now on.
void SetBenchSavePath(const QString& path);
// What the open-file dialogs answer from now on (at first nothing: the dialog is cancelled).
void SetBenchOpenPath(const QString& path);

// Makes the program hold the full event of the generator at its default size, judged or not
// (the tools that reschedule refuse once judging has begun). The event held already is kept
// when it is the one asked for; another one is cleared first. Automatic backups are off, so
// that the benchmarks time their work, not the backup writer; the roster is shown.
void HoldFullEvent(bool judged);

// Clears the event and builds one of the given size; the next HoldFullEvent builds its own
// again. For benchmarks that need another size, or that change the event they time.
void HoldEventOfSize(const FullEventSize& size);

// Makes the program hold the event of the given size, kept when it is the one held already
// (HoldFullEvent with any size). A benchmark that changes the event it holds says so with
// HeldEventChanged, so that the next one builds it afresh.
void HoldEvent(const FullEventSize& size);
void HeldEventChanged();

// Empties what a registration import fills (the roster, its links, the directors), leaving the
// held event as a new event with only its set-up, as the organiser meets the imports and the
// download of the registration files. The caller says HeldEventChanged.
void EmptyRegistration();

// Does what the event loop would do once a command has returned: the posted events sent (the
// windows closed since deleted). Benchmarks run no event loop; without this the posted events
// of every pass would pile up, and each one that comes slows down every later post and delete.
void SettleEventLoop();
